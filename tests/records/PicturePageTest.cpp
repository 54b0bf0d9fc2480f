/*
 * A page showing the pictures of one asset is driven through add, replace, rename and delete, with
 * file choices, names, answers and dialogs supplied in advance through the scripted host. The
 * fixture stores one asset and opens the page on it; rows inserted directly by addRow appear in
 * the list only after setAsset reloads it. Most checks compare three things: the rows in the
 * database, the captions in the list and the messages shown. The row version matters throughout,
 * since a write is refused when the stored version is no longer the one the list was loaded with.
 */
#include "PicturePage.h"
#include "CommandCodes.h"
#include "CommandHost.h"
#include "DataGrid.h"
#include "PictureThumbnails.h"
#include "ScriptedHost.h"
#include "TDLGeditCurList.h"
#include "TestDb.h"
#include "TfrmImageDisp.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QImage solid(int w, int h, const QColor& colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Qt reads GIF but can't write it, so the bytes are given here instead of being made by picture().
const QByteArray kGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// Records the command codes the page asks for without carrying them out. A test that expects a
// command to take effect must call the page's method itself.
class Commands : public CommandHost
{
public:
    QAction* action(int) const override { return nullptr; }
    void setCommand(int, const std::function<void()>&) override { }
    bool allowed(int) const override { return true; }
    bool runCommand(int code) override
    {
        ran << code;
        return true;
    }
    QWidget* commandWindow() override { return nullptr; }
    QList<int> ran;
};

} // namespace

class PicturePageTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name) values ('A1', 'a')"));
        // The id is known only after the insert, hence the second statement. With both columns
        // equal, one number serves as the asset's id and as the F_mainID of its pictures.
        ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_mainID = F_ID"));
        asset = t.dm().QueryInt("select F_ID from t_assets");
        openAssets("select * from t_assets");
        page.setChosen(true);
        page.open();
    }
    void openAssets(const char* sql) { ASSERT_TRUE(assets.open(t.dm(), QString::fromLatin1(sql))); }
    // The file is closed when f goes out of scope, so its bytes are on disk before a test uses the
    // returned path.
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = QDir(t.dir()).filePath(text(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The format alone decides the content, whatever extension the name has. This lets a test
    // write a file called .bmp that holds PNG data.
    QString picture(const char* name, const QImage& image, const char* format)
    {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&b, format));
        return write(name, bytes);
    }
    // Answers the name dialog: checks what it proposes, then types answer and presses OK.
    void nameAs(const QString& proposed, const QString& answer)
    {
        // The handler runs later, when the page opens its dialog, so both strings are captured by
        // value; references to the parameters would dangle by then.
        host.dialogs << [proposed, answer](QObject* d) {
            auto* dialog = qobject_cast<TDLGeditCurList*>(d);
            EXPECT_TRUE(dialog);
            if (!dialog)
                return 0;
            EXPECT_EQ(dialog->Label1->text(), text("请输入图片的名称："));
            EXPECT_EQ(dialog->edtCurValue->text(), proposed);
            dialog->edtCurValue->setText(answer);
            dialog->Button1Click();
            return dialog->result();
        };
    }
    struct Row
    {
        int id = 0;
        QString caption, ext;
        QByteArray data;
        int version = 0;
    };
    // Reads the table afresh on each call. Ordering by F_ID makes at(0) the row inserted first and
    // constLast() the newest.
    QList<Row> rows()
    {
        QList<Row> out;
        QSqlQuery q(t.db());
        EXPECT_TRUE(t.dm().OpenQuery(
            "select F_ID, F_caption, F_fileExt, F_SETimage, F_rowver from t_imageREC order by F_ID", q));
        while (q.next())
            out << Row {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                q.value(3).toByteArray(), q.value(4).toInt()};
        return out;
    }
    // Goes straight to the database, past the page, so the list doesn't know the row until
    // setAsset is called. The highest id is the new row, as ids rise and nothing else inserts in
    // between.
    int addRow(const QString& caption, const QString& ext, const QImage& image, const char* format)
    {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, format);
        EXPECT_TRUE(t.dm().ExecSql("insert into t_imageREC (F_mainID, F_caption, F_fileExt, F_SETimage) "
                                   "values (:m, :c, :e, :d)",
            {{"m", asset}, {"c", caption}, {"e", ext}, {"d", bytes}}));
        return t.dm().QueryInt("select max(F_ID) from t_imageREC");
    }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < page.ListView2->count(); ++i)
            out << page.ListView2->item(i)->text();
        return out;
    }
    // The row is made current and also selected explicitly, because the page's commands refuse to
    // work without a selection. The row must exist, since item(row) is dereferenced.
    void select(int row)
    {
        page.ListView2->setCurrentRow(row);
        page.ListView2->item(row)->setSelected(true);
    }
    // The viewer's part in a replace: loads path (unless empty) and saves, or cancels.
    void viewer(const QString& path, bool save = true)
    {
        host.dialogs << [path, save](QObject* d) {
            auto* v = qobject_cast<TfrmImageDisp*>(d);
            EXPECT_TRUE(v);
            if (!v)
                return 0;
            if (!path.isEmpty())
                EXPECT_TRUE(v->loadFile(path));
            (save ? v->ActSave : v->ActCancel)->trigger();
            return v->result();
        };
    }

    ScriptedHost host;
    Commands commands;
    DataGrid assets;
    // The page is given commands and assets, so it is declared after them: it is built later and
    // destroyed before they go.
    PicturePage page {DetailPageContext {t.dm(), commands, &assets}, nullptr};
    int asset = 0;
};

// Each case pairs a file with the name the dialog should propose and the format that should end up
// stored. The proposal stops at the first dot while the extension starts at the last one, with its
// case kept: 铭牌.2024.JPG gives 铭牌 and .JPG. The typed names contain quotes, slashes and wildcards
// to show that a caption is stored literally.
TEST_P(PicturePageTest, AddStoresBitmapsAndJpegReEncodedAndOtherPicturesAsTheirOwnBytes)
{
    const QImage image = solid(24, 18, QColor(20, 40, 230));
    struct Case
    {
        QString path;
        QString proposed, answer, ext;
        const char* storedFormat;
        bool ownBytes;
    };
    const Case cases[] = {{picture("门.png", image, "PNG"), text("门"), text("门"), ".png", "png", true},
        {picture("铭牌.2024.JPG", image, "JPEG"), text("铭牌"), text("铭牌 \"正面\""), ".JPG", "jpeg", false},
        {picture("背面.bmp", image, "PNG"), text("背面"), text("a/b\\c*?%_'"), ".bmp", "bmp", false},
        {write("动画.gif", kGif), text("动画"), text("动画"), ".gif", "gif", true}};
    for (const Case& c : cases) {
        // The path answers the file choice and the queued handler answers the name dialog, so both
        // must be in place before add() runs.
        host.inputs << c.path;
        nameAs(c.proposed, c.answer);
        page.add();
        const Row stored = rows().constLast();
        EXPECT_EQ(stored.caption, c.answer);
        EXPECT_EQ(stored.ext, c.ext);
        // QBuffer takes a non-const array. It is opened read-only, so the stored bytes aren't
        // changed.
        QBuffer buffer(const_cast<QByteArray*>(&stored.data));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The reader gets no file name, so the format is detected from the bytes. For 背面.bmp,
        // which holds PNG data, it must be bmp, which proves the picture was encoded again.
        EXPECT_EQ(reader.format(), QByteArray(c.storedFormat)) << c.ext.toStdString();
        QFile file(c.path);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(stored.data == file.readAll(), c.ownBytes) << c.ext.toStdString();
        QImage shown;
        EXPECT_TRUE(DecodeStoredPicture(stored.caption + stored.ext, stored.data, &shown));
        EXPECT_EQ(page.ListView2->currentItem()->text(), c.answer) << "the new picture is selected";
    }
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(captions().size(), 4);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(PicturePageTest, ADamagedFileOrOneThatIsNoPictureIsRefusedAndNothingStored)
{
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    solid(50, 50, Qt::red).save(&b, "PNG");
    // The first 40 bytes of a PNG still hold its signature and header (8 + 25 = 33 bytes) but no
    // complete pixel data, so a check of the signature alone would let this file pass.
    const QString paths[] = {write("坏.jpg", "this is no picture"), write("截断.png", png.left(40)),
        write("说明.txt", "plain text"), write("空.bmp", QByteArray())};
    for (const QString& path : paths) {
        host.messages.clear();
        // The second input would be consumed if a name were asked for. Finding it still queued
        // after add() shows that the file was refused first.
        host.inputs << path << text("名字");
        page.add();
        EXPECT_EQ(host.messages,
            (QList<QPair<QString, int>> {{PictureReadErrorText(QDir::toNativeSeparators(path)), 3}}))
            << path.toStdString();
        EXPECT_EQ(host.inputs.size(), 1) << "no name is asked for";
        host.inputs.clear();
    }
    EXPECT_TRUE(rows().isEmpty());
}

TEST_P(PicturePageTest, ABlankNameOrNoFileCancelsAndNoAssetIsTold)
{
    const QString path = picture("门.png", solid(4, 4, Qt::red), "PNG");
    // A null string cancels the name dialog silently, while blanks bring a message; that is why
    // just one text is expected after both attempts.
    host.inputs << path << QString();
    page.add();
    host.inputs << path << QStringLiteral("   ");
    page.add();
    EXPECT_EQ(host.texts(), QStringList {text("当前输入不能为空！")});
    page.add(); // no file chosen
    EXPECT_TRUE(rows().isEmpty());

    // No id is negative, so the asset list is empty and the page has no asset to add to.
    openAssets("select * from t_assets where F_ID < 0");
    host.messages.clear();
    page.add();
    EXPECT_EQ(host.messages, (QList<QPair<QString, int>> {{text("请先选择要增加图片的资产！"), 0}}));
}

TEST_P(PicturePageTest, EmptyListAndNoSelectionAreToldForEachCommand)
{
    struct Case
    {
        void (PicturePage::*command)();
        const char* empty;
        const char* unselected;
    };
    const Case cases[] = {
        {&PicturePage::edit, "此表为空，没有配件图片需要修改！", "没有图片选择，请选择需要修改的配件图片！"},
        {&PicturePage::rename, "此表为空，没有配件图片名称需要修改！",
            "没有图片选择，请选择需要更名的配件图片！"},
        {&PicturePage::remove, "此表为空，没有图片信息记录需要删除！",
            "没有图片选择，请选择需要删除的配件图片！"}};
    // Each command runs twice, first on an empty list and then with one row that nobody selected.
    // The two situations have their own text and message kind.
    for (const Case& c : cases) {
        host.messages.clear();
        (page.*c.command)();
        addRow("a", ".png", solid(3, 3, Qt::red), "PNG");
        page.setAsset();
        (page.*c.command)();
        EXPECT_EQ(host.messages, (QList<QPair<QString, int>> {{text(c.empty), 3}, {text(c.unselected), 0}}));
        // Emptying the table and reloading gives the next command an empty list again.
        ASSERT_TRUE(t.dm().ExecSql("delete from t_imageREC"));
        page.setAsset();
    }
    EXPECT_TRUE(page.implements(Cmd::DetailNew));
    EXPECT_TRUE(page.implements(Cmd::DetailEdit));
    EXPECT_TRUE(page.implements(Cmd::DetailRename));
    EXPECT_FALSE(page.implements(Cmd::DetailReturn));
}

TEST_P(PicturePageTest, ReplaceWritesOnlyWhenTheViewerBringsAnotherFileName)
{
    // The row to be replaced sits between two others, so a write to the wrong row or a changed
    // list order would be noticed.
    addRow("前", ".jpg", solid(8, 8, Qt::red), "JPEG");
    const int id = addRow(text("外观"), ".jpg", solid(10, 10, Qt::red), "JPEG");
    addRow("后", ".jpg", solid(8, 8, Qt::red), "JPEG");
    page.setAsset();
    const Row before = rows().at(1);
    // The name says BMP but the content is PNG, which makes the later check for a real bitmap
    // meaningful.
    const QString bmp = picture("新图.BMP", solid(12, 6, Qt::blue), "PNG");
    const QString png = picture("另一.张.png", solid(7, 5, Qt::green), "PNG");
    // Caption and extension together match the stored row, though the picture differs in size and
    // colour. No write is expected, so the decision rests on the name and not on the content.
    const QString same = picture("外观.jpg", solid(30, 30, Qt::green), "JPEG");

    // Cancelled, or the same full name: the row stays as stored.
    select(1);
    viewer(bmp, false);
    page.edit();
    viewer(same);
    page.edit();
    EXPECT_EQ(rows().at(1).data, before.data);
    EXPECT_EQ(rows().at(1).version, before.version);

    // The double click only reaches the recording command host, so this viewer stays queued until
    // edit() is called below.
    viewer(bmp);
    page.ListView2->itemDoubleClicked(page.ListView2->item(1));
    EXPECT_EQ(commands.ran, QList<int> {Cmd::DetailEdit}) << "a double click runs 修改";
    page.edit();
    Row r = rows().at(1);
    // The id is unchanged: the picture is replaced in its row, not deleted and inserted anew.
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.caption, text("新图"));
    EXPECT_EQ(r.ext, QStringLiteral(".BMP"));
    QImage stored;
    // A .bmp name is decoded as a bitmap only, so success here means the PNG content was
    // converted.
    ASSERT_TRUE(DecodeStoredPicture("x.bmp", r.data, &stored)) << "re-encoded as a bitmap";
    EXPECT_EQ(stored.size(), QSize(12, 6));
    // The list is expected to return to the replaced row, still selected. The next edit() relies
    // on this, as it makes no selection of its own.
    EXPECT_EQ(page.ListView2->currentRow(), 1);
    EXPECT_TRUE(page.ListView2->currentItem()->isSelected());

    viewer(png);
    page.edit();
    r = rows().at(1);
    // The caption ends at the first dot and the extension starts at the last, so 另一.张.png loses
    // its middle part.
    EXPECT_EQ(r.caption, text("另一"));
    EXPECT_EQ(r.ext, QStringLiteral(".png"));
    QFile file(png);
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(r.data, file.readAll()) << "a PNG is stored as the file it is";
    EXPECT_EQ(captions(), QStringList({text("前"), text("另一"), text("后")}));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(PicturePageTest, RenameChangesTheCaptionOnlyAndKeepsUpWithItsVersion)
{
    addRow(text("外观"), ".jpg", solid(10, 10, Qt::red), "JPEG");
    page.setAsset();
    const QByteArray data = rows().at(0).data;
    select(0);
    // The renames follow each other without a reload by the test. Each one succeeds only if the
    // page holds the version left by the one before.
    for (const char* name : {"正面 'A'", "a/b*?", "最后"}) {
        nameAs(page.ListView2->item(0)->text(), text(name));
        page.rename();
        EXPECT_EQ(rows().at(0).caption, text(name));
        EXPECT_EQ(page.ListView2->item(0)->text(), text(name));
    }
    nameAs(text("最后"), text("最后"));
    page.rename();
    // Three real renames leave the version at 3; a fourth write would have made it 4.
    EXPECT_EQ(rows().at(0).version, 3) << "the same name writes nothing";
    EXPECT_EQ(rows().at(0).data, data);
    EXPECT_EQ(rows().at(0).ext, QStringLiteral(".jpg"));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(PicturePageTest, AWriteOnARowChangedElsewhereIsRefusedAndTheListShowsWhatIsStored)
{
    const int id = addRow(text("外观"), ".jpg", solid(10, 10, Qt::red), "JPEG");
    page.setAsset();
    select(0);
    // Plays a second user: caption and version change in the database while the list still shows
    // the old ones.
    ASSERT_TRUE(
        t.dm().ExecSql("update t_imageREC set F_caption = :c, F_rowver = F_rowver + 1 where F_ID = :id",
            {{"c", text("别处改的")}, {"id", id}}));

    // The dialog still proposes the outdated caption, since the conflict comes to light only when
    // the page writes.
    nameAs(text("外观"), text("这里改的"));
    page.rename();
    EXPECT_EQ(host.messages, (QList<QPair<QString, int>> {{RowChangedText(), 2}}));
    EXPECT_EQ(captions(), QStringList {text("别处改的")});

    // The rebuilt list carries the new version: the next write goes through.
    select(0);
    viewer(picture("新.bmp", solid(4, 4, Qt::blue), "BMP"));
    // Only the version moves this time and the caption stays, yet the replace is refused too: the
    // version decides, not the visible content.
    ASSERT_TRUE(t.dm().ExecSql("update t_imageREC set F_rowver = F_rowver + 1"));
    page.edit();
    EXPECT_EQ(host.messages.size(), 2);
    EXPECT_EQ(host.messages.value(1).first, RowChangedText());
    EXPECT_EQ(rows().at(0).caption, text("别处改的"));
}

TEST_P(PicturePageTest, DeleteAsksWithTheCaptionAndRemovesOnlyOnYes)
{
    addRow(text("外观"), ".jpg", solid(10, 10, Qt::red), "JPEG");
    addRow(text("铭牌"), ".png", solid(10, 10, Qt::red), "PNG");
    page.setAsset();
    select(1);
    host.answers << MessNo;
    page.remove();
    EXPECT_EQ(rows().size(), 2);
    host.answers << MessYes;
    page.remove();
    // The same question twice shows that both calls asked, and that the selection survived the
    // first answer, no.
    EXPECT_EQ(host.texts(), QStringList(2, text("真的要删除当前图片 “铭牌”吗？")));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().at(0).caption, text("外观"));
    EXPECT_EQ(captions(), QStringList {text("外观")});
}

QX_INSTANTIATE_ENGINES(PicturePageTest);
