#include "PictureStore.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace PictureStore;

TEST(PictureStoreNames, NamesSplitAtTheFirstDotForTheCaptionAndTheLastForTheExtension)
{
    struct Case
    {
        const char* path;
        const char* caption;
        const char* ext;
    };
    // Directories are cut off first, at a slash or a backslash, so the dots in /dir.with.dots/ do
    // not count. 铭牌.2024.JPEG gives 铭牌 up to the first dot and .JPEG from the last; the 2024
    // between them lands in neither part.
    const Case cases[] = {{"/home/u/外观.jpg", "外观", ".jpg"}, {"C:\\照片\\铭牌.2024.JPEG", "铭牌", ".JPEG"},
        {"a.b.c.Png", "a", ".Png"}, {"noext", "noext", ""}, {"/dir.with.dots/photo", "photo", ""},
        {".hidden.bmp", "", ".bmp"}, {"x.", "x", "."}};
    for (const Case& c : cases) {
        EXPECT_EQ(CaptionOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.caption)) << c.path;
        EXPECT_EQ(ExtensionOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.ext)) << c.path;
    }
}

TEST(PictureStoreNames, BitmapsAndJpegPhotosAreReEncodedAndEverythingElseKeptAsItIs)
{
    // Letter case is ignored and the extension is compared as a whole: .jpg.png is no JPEG
    // although it begins like one.
    const std::pair<const char*, Encoding> cases[]
        = {{".bmp", Encoding::Bitmap}, {".BMP", Encoding::Bitmap}, {".jpg", Encoding::Jpeg},
            {".JPEG", Encoding::Jpeg}, {".png", Encoding::AsFile}, {".gif", Encoding::AsFile},
            {".webp", Encoding::AsFile}, {"", Encoding::AsFile}, {".jpg.png", Encoding::AsFile}};
    for (const auto& [ext, encoding] : cases)
        EXPECT_EQ(EncodingOf(QString::fromLatin1(ext)), encoding) << ext;
}

class PictureStoreTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The assets the pictures belong to: a picture is stored only for a stored asset.
        for (const int mainId : {1, 3, 7})
            ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_mainID) values (:c, :m)",
                {{"c", QStringLiteral("P%1").arg(mainId)}, {"m", mainId}}));
    }
    struct Row
    {
        QString caption, ext;
        QByteArray data;
        int mainId = 0, version = 0;
    };
    Row row(int id)
    {
        QSqlQuery q(t.db());
        EXPECT_TRUE(t.dm().OpenQuery("select F_caption, F_fileExt, F_SETimage, F_mainID, F_rowver "
                                     "from t_imageREC where F_ID = :id",
            q, {{"id", id}}));
        if (!q.next())
            return {};
        return {q.value(0).toString(), q.value(1).toString(), q.value(2).toByteArray(), q.value(3).toInt(),
            q.value(4).toInt()};
    }
    int count() { return t.dm().QueryInt("select count(*) from t_imageREC"); }

    ScriptedHost host;
    const QByteArray bytes {"\x89PNG\r\n\x1a\n and the rest", 24};
};

TEST_P(PictureStoreTest, AddStoresCaptionExtensionAndBytesAsGivenEvenWithQuotesSlashesAndWildcards)
{
    // These captions would break a statement put together from text, or act as wildcards in a
    // LIKE; they have to come back letter for letter.
    const QString captions[]
        = {QString::fromUtf8("外观"), QStringLiteral("it's \"front\""), QStringLiteral("a/b\\c"),
            QStringLiteral("50% _x_ * ?"), QStringLiteral("'; drop table t_imageREC; --")};
    for (const QString& caption : captions) {
        const RecordSaveResult r = Add(t.dm(), 7, caption, QStringLiteral(".Png"), bytes);
        ASSERT_TRUE(r.saved()) << caption.toStdString();
        const Row stored = row(r.id);
        EXPECT_EQ(stored.caption, caption);
        EXPECT_EQ(stored.ext, QStringLiteral(".Png"));
        EXPECT_EQ(stored.data, bytes);
        EXPECT_EQ(stored.mainId, 7);
    }
    // One row for each caption also shows that the drop table text was stored, not run.
    EXPECT_EQ(count(), 5);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(PictureStoreTest, ReplaceWritesNameExtensionAndBytesOrKeepsTheBytes)
{
    const int id = Add(t.dm(), 3, QStringLiteral("old"), QStringLiteral(".jpg"), bytes).id;
    Picture seen;
    ASSERT_EQ(Read(t.dm(), id, &seen), ReadOutcome::Found);
    EXPECT_EQ(seen.fullName(), QStringLiteral("old.jpg"));

    ASSERT_TRUE(
        Replace(t.dm(), seen.row, QStringLiteral("new"), QStringLiteral(".BMP"), QByteArray("BMx")).saved());
    // Read again for the version as well as the values: seen.row is outdated after the first
    // Replace, and the second one needs stored.version.
    Row stored = row(id);
    EXPECT_EQ(stored.caption, QStringLiteral("new"));
    EXPECT_EQ(stored.ext, QStringLiteral(".BMP"));
    EXPECT_EQ(stored.data, QByteArray("BMx"));

    // Without bytes the stored ones stay.
    ASSERT_TRUE(
        Replace(t.dm(), {id, stored.version}, QStringLiteral("other"), QStringLiteral(".tga"), std::nullopt)
            .saved());
    stored = row(id);
    EXPECT_EQ(stored.caption, QStringLiteral("other"));
    EXPECT_EQ(stored.ext, QStringLiteral(".tga"));
    EXPECT_EQ(stored.data, QByteArray("BMx"));
}

TEST_P(PictureStoreTest, AStaleRowIsRefusedAndLeftAsStored)
{
    const int id = Add(t.dm(), 3, QStringLiteral("外观"), QStringLiteral(".jpg"), bytes).id;
    // Keeps the version from before the rename and is reused for the three refused writes.
    const RowRef seen {id, row(id).version};
    // Another workstation renames it first.
    ASSERT_TRUE(Rename(t.dm(), seen, QStringLiteral("别处")).saved());

    const RecordSaveResult renamed = Rename(t.dm(), seen, QStringLiteral("这里"));
    EXPECT_FALSE(renamed.saved());
    EXPECT_TRUE(renamed.stale);
    EXPECT_EQ(renamed.message, RowChangedText());
    const RecordSaveResult replaced
        = Replace(t.dm(), seen, QStringLiteral("x"), QStringLiteral(".bmp"), QByteArray("BM"));
    EXPECT_TRUE(replaced.stale);
    EXPECT_EQ(Delete(t.dm(), seen), AssetRegisterService::DeleteOutcome::Changed);
    // Here only Delete reports through the host; the refused Rename and Replace carry their
    // outcome in the result, hence a single message.
    EXPECT_EQ(host.texts(), QStringList {RowChangedDeleteText()});
    const Row stored = row(id);
    EXPECT_EQ(stored.caption, QString::fromUtf8("别处"));
    EXPECT_EQ(stored.data, bytes);

    // Once gone, a write says so and a delete has nothing left to do.
    const RowRef now {id, stored.version};
    ASSERT_EQ(Delete(t.dm(), now), AssetRegisterService::DeleteOutcome::Deleted);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(Rename(t.dm(), now, QStringLiteral("y")).message, RowGoneText());
    Picture gone;
    EXPECT_EQ(Read(t.dm(), id, &gone), ReadOutcome::Gone);
}

TEST_P(PictureStoreTest, AFailedWriteStoresNothing)
{
    t.closeConnection();
    const RecordSaveResult r = Add(t.dm(), 1, QStringLiteral("a"), QStringLiteral(".png"), bytes);
    EXPECT_FALSE(r.saved());
    EXPECT_EQ(r.message, RecordSaveFailText());
    Picture p;
    // Failed, not Gone: a caller must not take an unreachable database for a deleted picture.
    EXPECT_EQ(Read(t.dm(), 1, &p), ReadOutcome::Failed);
}

QX_INSTANTIATE_ENGINES(PictureStoreTest);
