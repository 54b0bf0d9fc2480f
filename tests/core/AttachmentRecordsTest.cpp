/*
 * Checks how accessories, documents and pictures are saved against an asset, and how a stored
 * document is opened again from a temporary copy. SetUp saves one asset, and the tests attach
 * records to its key, read the rows back by SQL and use a temporary folder as the operator's disk.
 * Edits pass the key and row version seen earlier, so a save can tell that someone else has
 * changed the row. File content travels from the source path into the database and back out into
 * the copy, with limits on size and on the length of the name.
 */
#include "AccessoryRecord.h"
#include "AssetCard.h"
#include "AttachedRecordSave.h"
#include "DocumentRecord.h"
#include "PictureStore.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Returns the path so that a file can be written and named in one expression. The QFile closes as
// it goes out of scope, so the content is on disk when the caller uses the path.
QString writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

// A file that cannot be opened reads as empty, so comparisons with it should expect some content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The name reaches the disk, so it is cut to its last part after a slash or a backslash, on
// whatever platform the test runs. Forbidden and control characters are dropped, not replaced, and
// dots and spaces go from both ends: "  .hidden. " becomes hidden. When nothing is left, as for
// "..", the name is 文档.
TEST(DocumentTempName, KeepsOnlyAPlainFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"合同.pdf", "合同.pdf"},
        {"../../etc/passwd", "passwd"},
        {"C:\\docs\\..\\说明书.doc", "说明书.doc"},
        {"a?b*c|d<e>f:g\"h.txt", "abcdefgh.txt"},
        {"..", "文档"},
        {"  .hidden. ", "hidden"},
        {"line\nbreak\t.txt", "linebreak.txt"},
        {"", "文档"},
        {"报告 2024.xlsx", "报告 2024.xlsx"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(DocumentTempName(text(name)), text(expected)) << name;
}

// Gives each test a database with one saved asset and an empty folder for files.
class AttachmentRecordsTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        AssetCard c = NewAssetCard(QDate(2024, 3, 15));
        c.code = "A1";
        c.name = "x";
        const RecordSaveResult r = SaveAssetCard(t.dm(), c, {}, "seed", QDate(2024, 3, 15));
        ASSERT_TRUE(r.saved());
        asset = r.id;
    }
    // A table name cannot be a bound parameter and is put into the text, while the key is bound. A
    // missing row gives an empty record.
    QSqlRecord row(const QString& table, int id)
    {
        QSqlQuery q(t.db());
        q.prepare(QStringLiteral("select * from %1 where F_ID = :id").arg(table));
        q.bindValue(":id", id);
        if (!q.exec() || !q.next())
            return {};
        return q.record();
    }
    // Reads the version as it is now, which plays an editor that opens the record at this moment.
    // Call it before the competing write to get a stale reference.
    RowRef seen(const QString& table, int id)
    {
        const QSqlRecord r = row(table, id);
        return RowRef::fromFields(r.value("F_ID"), r.value("F_rowver"));
    }
    DocumentRecord document(const QString& name, const QString& location = {})
    {
        DocumentRecord d;
        d.date = QDate(2024, 5, 6);
        d.name = name;
        d.location = location;
        return d;
    }

    ScriptedHost host;
    // The folder and what the tests put into it are removed with the fixture.
    QTemporaryDir files;
    int asset = 0;
};

TEST_P(AttachmentRecordsTest, AnAccessoryIsStoredTrimmedAndItsEditChecksTheVersion)
{
    EXPECT_DOUBLE_EQ(AccessoryTotal(12.5, 4), 50);
    // The texts carry spaces on both sides to show which are trimmed: the memo " keep " comes back
    // unchanged. The total is 48 although 12.5 times 4 is 50, so the save must keep the given
    // total and not work it out again.
    AccessoryRecord a {" P1 ", text(" 电源 "), " 65W ", text(" 个 "), text(" 深圳 "), 12.5, 4, 48, " keep "};
    const RecordSaveResult saved = SaveAccessory(t.dm(), a, {}, asset);
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    const QSqlRecord stored = row("t_setREC", saved.id);
    EXPECT_EQ(LoadAccessoryRecord([&](const QString& f) { return stored.value(f); }),
        (AccessoryRecord {"P1", text("电源"), "65W", text("个"), text("深圳"), 12.5, 4, 48, " keep "}));
    EXPECT_EQ(SqlValue::toInt(stored.value("F_mainID")), asset);

    // Taken before the other user's update, so the save below works from an outdated version.
    const RowRef opened = seen("t_setREC", saved.id);
    // Raises F_rowver along with the name, since the version is what the save compares.
    ASSERT_TRUE(t.dm().ExecSql("update t_setREC set F_name = 'other', F_rowver = F_rowver + 1"));
    a.name = "mine";
    EXPECT_TRUE(SaveAccessory(t.dm(), a, opened, asset).stale);
    // The refused save must leave the other user's name in place.
    EXPECT_EQ(SqlValue::text(row("t_setREC", saved.id).value("F_name")), "other");
}

TEST_P(AttachmentRecordsTest, ARecordOfAnAssetDeletedMeanwhileIsRefused)
{
    // Deletes the asset behind the services' back, so the key that the fixture holds now points to
    // nothing.
    ASSERT_TRUE(t.dm().ExecSql("delete from t_assets"));
    const RecordSaveResult r = SaveAccessory(t.dm(), {}, {}, asset);
    EXPECT_EQ(r.message, AttachedAssetGoneText());
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_setREC"), 0);
    EXPECT_EQ(SaveDocument(t.dm(), document("d"), {}, asset).message, AttachedAssetGoneText());
}

TEST_P(AttachmentRecordsTest, ADocumentStoresItsFileOnlyWhenCreated)
{
    // A name of blanks counts as no name, and the result names the field so that the caller can
    // point to it.
    EXPECT_EQ(SaveDocument(t.dm(), document("  "), {}, asset).field, DocumentField::Name);

    const QString first = writeFile(files.filePath("a.pdf"), "%PDF first");
    const RecordSaveResult saved
        = SaveDocument(t.dm(), document(text("说明书.pdf"), " " + first + " "), {}, asset);
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    EXPECT_EQ(row("t_FileREC", saved.id).value("F_fileOLE").toByteArray(), QByteArray("%PDF first"));

    // Edited after browsing another file: the texts change, the stored content stays.
    const QString second = writeFile(files.filePath("b.pdf"), "%PDF second");
    // The edit passes a version read just now, so it is accepted, and its location names a file
    // with different content.
    ASSERT_TRUE(SaveDocument(t.dm(), document("b.pdf", second), seen("t_FileREC", saved.id), asset).saved());
    const QSqlRecord stored = row("t_FileREC", saved.id);
    EXPECT_EQ(SqlValue::text(stored.value("F_Address")), second);
    EXPECT_EQ(stored.value("F_fileOLE").toByteArray(), QByteArray("%PDF first"));

    // A location that is no file stores no content.
    const RecordSaveResult folder = SaveDocument(t.dm(), document("f", files.path()), {}, asset);
    // Saving still succeeds for a folder; the content column is NULL rather than an empty value.
    ASSERT_TRUE(folder.saved());
    EXPECT_TRUE(row("t_FileREC", folder.id).value("F_fileOLE").isNull());
}

TEST_P(AttachmentRecordsTest, AnEmptyOrOversizedFileIsRefusedAndNothingIsStored)
{
    const QString empty = writeFile(files.filePath("empty.doc"), {});
    QFile big(files.filePath("big.iso"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused.
    ASSERT_TRUE(big.resize(MaxDocumentBytes + 1)); // sparse: nothing is written
    big.close();
    for (const QString& path : {empty, big.fileName()}) {
        const RecordSaveResult r = SaveDocument(t.dm(), document("d", path), {}, asset);
        EXPECT_FALSE(r.saved());
        EXPECT_EQ(r.field, DocumentField::Location);
        // The message has to name the path, so that the operator can tell which file was meant.
        EXPECT_TRUE(r.message.contains(path)) << r.message.toStdString();
    }
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_FileREC"), 0);
}

TEST_P(AttachmentRecordsTest, OpeningUsesTheSourceThenAStoredCopyThatNeverOverwritesAnotherFile)
{
    const QString source = writeFile(files.filePath("src.txt"), "stored content");
    const RecordSaveResult saved = SaveDocument(t.dm(), document(text("../合同.txt"), source), {}, asset);
    ASSERT_TRUE(saved.saved());
    // The test never creates this folder, so preparing the copy has to.
    const QString temp = files.filePath("temp");
    QString error;
    // While the source exists its own path is returned and no copy is needed.
    EXPECT_EQ(PrepareDocumentOpen(t.dm(), saved.id, source, text("../合同.txt"), temp, &error), source);

    // With the source gone, the stored content is the one thing left to open.
    QFile::remove(source);
    const QString copy = PrepareDocumentOpen(t.dm(), saved.id, source, text("../合同.txt"), temp, &error);
    // The ../ of the stored name must not lead out of the temporary folder.
    EXPECT_EQ(copy, QDir(temp).filePath(text("合同.txt")));
    EXPECT_EQ(readFile(copy), QByteArray("stored content"));
    // Opened again: the same copy.
    EXPECT_EQ(PrepareDocumentOpen(t.dm(), saved.id, source, text("合同.txt"), temp, &error), copy);

    // The operator changed the copy: it is kept, and the stored content goes beside it.
    writeFile(copy, "edited by the operator");
    const QString second = PrepareDocumentOpen(t.dm(), saved.id, source, text("合同.txt"), temp, &error);
    EXPECT_EQ(second, QDir(temp).filePath(text("合同(2).txt")));
    EXPECT_EQ(readFile(copy), QByteArray("edited by the operator"));
    EXPECT_EQ(readFile(second), QByteArray("stored content"));

    // Nothing stored and no source: nothing to open, and it is said.
    const RecordSaveResult bare = SaveDocument(t.dm(), document("x.txt", source), {}, asset);
    ASSERT_TRUE(bare.saved());
    // This record was saved after the source had been removed, so it has neither stored content
    // nor a file to fall back on.
    EXPECT_TRUE(PrepareDocumentOpen(t.dm(), bare.id, source, "x.txt", temp, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// A document named longer than a file name may be (86 Chinese characters are 258 bytes) still
// opens: its copy goes under a shortened name that keeps the extension and differs from the
// copy of another long name that begins alike. The stored name stays as typed.
TEST_P(AttachmentRecordsTest, ADocumentWithAVeryLongNameStillOpensFromItsStoredCopy)
{
    // Builds 86 different characters of three bytes each, 258 bytes before the extension is added.
    // The second name differs only after them, where plain cutting would make both names equal.
    QString longName;
    for (int i = 0; i < 86; ++i)
        longName += QChar(0x4E00 + i);
    const QString names[] = {longName + ".docx", longName + text("乙.docx")};
    const QString source = writeFile(files.filePath("src.docx"), "long one");
    const QString temp = files.filePath("temp");
    QStringList copies;
    for (const QString& name : names) {
        const RecordSaveResult saved = SaveDocument(t.dm(), document(name, source), {}, asset);
        ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
        EXPECT_EQ(SqlValue::text(row("t_FileREC", saved.id).value("F_FileName")), name);
        QString error;
        // An empty location rules out the source, so the stored copy is used.
        const QString copy = PrepareDocumentOpen(t.dm(), saved.id, {}, name, temp, &error);
        ASSERT_FALSE(copy.isEmpty()) << error.toStdString();
        EXPECT_EQ(readFile(copy), QByteArray("long one"));
        const QString file = QFileInfo(copy).fileName();
        // The limit is in bytes, so the length is measured after encoding and not in characters.
        EXPECT_LE(file.toUtf8().size(), MaxTempNameBytes) << file.toStdString();
        EXPECT_TRUE(file.endsWith(".docx")) << file.toStdString();
        EXPECT_TRUE(file.startsWith(longName.left(40))) << file.toStdString();
        copies << copy;
    }
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(DocumentTempName(names[0]), DocumentTempName(names[0])) << "the same name, the same copy";
    // Puts a whole emoji, two UTF-16 units, in place of each of 100 characters. That makes 400
    // bytes, so the name must be shortened somewhere among surrogate pairs.
    const QString surrogates
        = QString(100, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("\U0001F600"));
    // These bytes are the replacement character, which the encoder writes for half a pair.
    EXPECT_FALSE(DocumentTempName(surrogates + ".txt").toUtf8().contains("\xEF\xBF\xBD"))
        << "no character is cut in half";
}

// Pictures stop at the limit of documents, with a message that says why.
TEST_P(AttachmentRecordsTest, APictureLargerThanTheLimitIsRefusedAsADocumentIs)
{
    QByteArray big(MaxStoredFileBytes + 1, 'x');
    const RecordSaveResult added = PictureStore::Add(t.dm(), asset, "huge", ".png", big);
    EXPECT_FALSE(added.saved());
    EXPECT_TRUE(added.message.contains(text("超过 100 MB"))) << added.message.toStdString();
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_ImageREC"), 0);
    // A small picture is accepted by the same call, so the refusal above was due to the size. It
    // also gives Replace a row to work on.
    const RecordSaveResult small = PictureStore::Add(t.dm(), asset, "small", ".png", "png bytes");
    ASSERT_TRUE(small.saved());
    const RowRef seen {small.id, t.dm().QueryInt("select F_rowver from t_ImageREC")};
    EXPECT_FALSE(PictureStore::Replace(t.dm(), seen, "huge", ".png", big).saved());
    // The refused replacement must not have changed the caption either.
    EXPECT_EQ(t.dm().QueryString("select F_caption from t_ImageREC"), "small");
}

QX_INSTANTIATE_ENGINES(AttachmentRecordsTest);
