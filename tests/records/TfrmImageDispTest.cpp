/*
 * Drives the image viewer form through its actions, slots and key presses and checks its widgets,
 * file name and picture. The scripted host holds queues with what a user would answer: a handler
 * for the modal dialog, a file path, a save filter. An answer must be queued before the call that
 * asks for it. The fixture first opens the form through ShowPicture with such a handler, then
 * shows it as a plain window, so the tests can inspect it without an event loop of their own.
 */
#include "TfrmImageDisp.h"
#include "PictureThumbnails.h"
#include "ScriptedHost.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QImage solid(int w, int h, const QColor& colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Separators come out as "|", so one list comparison checks the grouping of the commands as well
// as their order.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

// The smallest GIF: one transparent pixel.
const QByteArray kGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// Members are built in this order and destroyed in reverse, so the host exists before the form and
// is still there when the form goes.
class ImageViewer : public ::testing::Test
{
protected:
    void show(const QImage& picture, const QString& name = QStringLiteral("外观.jpg"))
    {
        // ShowPicture can write to the picture it is given, as the last test shows, so it gets a
        // copy. Both locals end with this call, and the tests go on reading the picture from the
        // form.
        QImage p = picture;
        QString out;
        host.dialogs << [](QObject*) { return 0; };
        form.ShowPicture(name, &p, &out);
        form.resize(640, 480);
        form.show();
    }
    void key(int k)
    {
        // sendEvent delivers before it returns and does not take ownership, so the event may live
        // on the stack and its effect can be checked at once.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(form.ScrollBox1, &press);
    }
    QString status(int i) const { return form.StatusPanels[i]->text(); }
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    ScriptedHost host;
    QTemporaryDir dir;
    TfrmImageDisp form;
};

} // namespace

TEST_F(ImageViewer, CommandsMenusAndContextMenuCarryTheirCaptions)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("图像显示"));
    const QList<QMenu*> menus = form.MainMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->title(), QStringLiteral("编辑"));
    EXPECT_EQ(texts(menus[0]->actions()), QStringList({"载入", "输出", "清空", "|", "保存", "取消"}));
    EXPECT_EQ(menus[1]->title(), QStringLiteral("缩放"));
    EXPECT_EQ(texts(menus[1]->actions()), QStringList({"放大", "缩小", "原始尺寸", "|", "全屏"}));
    EXPECT_EQ(texts(form.PopupMenu1->actions()),
        QStringList({"载入", "输出", "清空", "|", "放大", "缩小", "原始尺寸", "全屏", "|", "保存", "取消"}));
    QStringList buttons;
    // A separator's widget is not a QToolButton, so the cast drops it and the list below has no
    // "|".
    for (QAction* a : form.ToolBar1->actions())
        if (auto* b = qobject_cast<QToolButton*>(form.ToolBar1->widgetForAction(a)))
            buttons << b->text();
    EXPECT_EQ(buttons, QStringList({"载入", "输出", "清空", "放大", "缩小", "原始", "全屏", "保存", "取消"}));
}

TEST_F(ImageViewer, FifteenZoomLevelsWithTheEndsDisabled)
{
    // Levels count from 1, so level 9 reads factors[8], which is 1.0, the size a picture opens at.
    const double factors[] = {0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0, 5.0, 7.0, 10.0};
    const char* percents[] = {"5%", "7%", "10%", "15%", "20%", "30%", "50%", "70%", "100%", "150%", "200%",
        "300%", "500%", "700%", "1000%"};
    show(solid(200, 100, Qt::red));
    EXPECT_EQ(form.zoomLevel(), 9);
    EXPECT_EQ(status(0), QStringLiteral("外观.jpg"));
    EXPECT_EQ(status(1), QStringLiteral("200x100"));
    for (int i = 0; i < 8; ++i)
        form.ActMin->trigger();
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE(level);
        EXPECT_DOUBLE_EQ(TfrmImageDisp::ZoomFactor(level), factors[level - 1]);
        EXPECT_EQ(form.zoomLevel(), level);
        EXPECT_EQ(status(2), QString::fromLatin1(percents[level - 1]));
        EXPECT_EQ(
            form.Image1->size(), QSize(qRound(200 * factors[level - 1]), qRound(100 * factors[level - 1])));
        EXPECT_EQ(form.ActMin->isEnabled(), level > 1);
        EXPECT_EQ(form.ActMax->isEnabled(), level < 15);
        EXPECT_EQ(status(1), QStringLiteral("200x100")) << "the size stays the picture's own";
        // On the last pass the action is disabled and trigger() does nothing, so the level is
        // still 15 after the loop.
        form.ActMax->trigger();
    }
    EXPECT_EQ(form.zoomLevel(), 15);
    form.ActOld->trigger();
    EXPECT_EQ(form.zoomLevel(), 9);
    EXPECT_TRUE(form.ActMax->isEnabled());
}

TEST_F(ImageViewer, SixStepsUpFromTheOriginalSizeReachTenTimes)
{
    show(solid(10, 10, Qt::red));
    for (int i = 0; i < 6; ++i)
        form.ActMaxExecute();
    EXPECT_EQ(form.zoomLevel(), 15);
    EXPECT_EQ(status(2), QStringLiteral("1000%"));
    EXPECT_FALSE(form.ActMax->isEnabled());
    form.ActMinExecute();
    EXPECT_TRUE(form.ActMax->isEnabled());
}

TEST_F(ImageViewer, ASmallPictureIsCentredAndALargeOneStartsAtTheTopLeft)
{
    show(solid(100, 80, Qt::red));
    QCoreApplication::processEvents();
    const QSize viewport = form.ScrollBox1->viewport()->size();
    EXPECT_EQ(form.Image1->x(), (viewport.width() - 100) / 2);
    EXPECT_EQ(form.Image1->y(), (viewport.height() - 80) / 2);
    // At level 15 the picture is 1000x800, larger than the 640x480 window both ways, so no
    // centring offset may remain.
    for (int i = 0; i < 6; ++i)
        form.ActMaxExecute();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Image1->pos(), QPoint(0, 0));
}

TEST_F(ImageViewer, KeysScrollAndBringBackTheOriginalSize)
{
    show(solid(400, 400, Qt::red));
    form.ActMaxExecute();
    form.ActMaxExecute();
    form.ActMaxExecute(); // 500%
    QCoreApplication::processEvents();
    QScrollBar* v = form.ScrollBox1->verticalScrollBar();
    QScrollBar* h = form.ScrollBox1->horizontalScrollBar();
    // Three steps up from level 9 reach level 12, factor 3.0, so the picture is 1200 pixels high.
    // The range must exceed one page, or PageDown would be cut short and the next check would
    // fail.
    ASSERT_GT(v->maximum(), v->pageStep());
    key(Qt::Key_PageDown);
    EXPECT_EQ(v->value(), v->pageStep());
    key(Qt::Key_Up);
    EXPECT_EQ(v->value(), v->pageStep() - v->singleStep());
    key(Qt::Key_PageUp);
    EXPECT_EQ(v->value(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(h->value(), h->singleStep());
    key(Qt::Key_Down);
    EXPECT_EQ(v->value(), v->singleStep());
    key(Qt::Key_Left);
    EXPECT_EQ(h->value(), 0);
    // Each pass zooms out first, so every key has a change to undo: the first goes from level 11
    // to 9, the others from 8 to 9.
    for (int k : {Qt::Key_Backspace, Qt::Key_Slash, Qt::Key_Space}) {
        form.ActMinExecute();
        key(k);
        EXPECT_EQ(form.zoomLevel(), 9) << k;
    }
    key(Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()) << "Esc only leaves full screen";
}

TEST_F(ImageViewer, FullScreenHidesTheBarsAndEscReturns)
{
    show(solid(100, 100, Qt::red));
    // Leaves level 9 first; otherwise the check below could not tell that going to full screen
    // resets the zoom.
    form.ActMaxExecute();
    form.ActFull->trigger();
    // isFullScreenView is the form's own state and isFullScreen the window's; both have to change
    // together, here and on leaving.
    EXPECT_TRUE(form.isFullScreenView());
    EXPECT_TRUE(form.isFullScreen());
    EXPECT_FALSE(form.MainMenu->isVisible());
    EXPECT_FALSE(form.ToolBar1->isVisible());
    EXPECT_FALSE(form.StatusBar1->isVisible());
    EXPECT_EQ(form.zoomLevel(), 9);
    // Two pixels beyond the window on each side, so a border that wide falls out of sight.
    EXPECT_EQ(form.ScrollBox1->geometry(), form.rect().adjusted(-2, -2, 2, 2));
    key(Qt::Key_Escape);
    EXPECT_FALSE(form.isFullScreenView());
    EXPECT_FALSE(form.isFullScreen());
    EXPECT_TRUE(form.MainMenu->isVisible());
    EXPECT_TRUE(form.ToolBar1->isVisible());
    EXPECT_TRUE(form.StatusBar1->isVisible());
    EXPECT_TRUE(form.rect().contains(form.ScrollBox1->geometry()));
}

TEST_F(ImageViewer, LoadTakesAnyPictureAndRefusesADamagedFile)
{
    show(solid(20, 20, Qt::red));
    const QString png = file("图.png");
    ASSERT_TRUE(solid(30, 12, Qt::blue).save(png, "PNG"));
    form.ActMaxExecute();
    host.inputs << png;
    form.ActAdd->trigger();
    EXPECT_EQ(form.picture().size(), QSize(30, 12));
    EXPECT_EQ(form.fileName(), png);
    EXPECT_EQ(form.zoomLevel(), 9);
    EXPECT_EQ(status(1), QStringLiteral("30x12"));

    const QString bad = file("坏.jpg");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture here");
    // Closed before loading, so the text has left the buffer and is in the file.
    f.close();
    host.inputs << bad;
    form.ActAddExecute();
    EXPECT_EQ(host.messages.value(0), qMakePair(PictureReadErrorText(QDir::toNativeSeparators(bad)), 3));
    EXPECT_EQ(form.fileName(), png) << "the shown picture stays";
    EXPECT_EQ(form.picture().size(), QSize(30, 12));

    form.ActClearExecute();
    EXPECT_TRUE(form.picture().isNull());
    EXPECT_TRUE(form.fileName().isEmpty());
    EXPECT_TRUE(status(0).isEmpty());
    EXPECT_TRUE(status(1).isEmpty());
}

TEST_F(ImageViewer, ExportWritesByTheTypedExtension)
{
    show(solid(16, 8, Qt::green));
    struct Case
    {
        const char* typed;
        const char* written;
        const char* format;
    };
    const Case cases[] = {{"a.jpg", "a.jpg", "jpeg"}, {"b.JPEG", "b.jpg", "jpeg"}, {"c.bmp", "c.bmp", "bmp"},
        {"d.png", "d.png", "png"}, {"e", "e.jpg", "jpeg"}, {"f.txt", "f.jpg", "jpeg"}};
    for (const Case& c : cases) {
        host.inputs << file(c.typed);
        form.ActExport->trigger();
        // QImageReader needs a handler that can read the data, so a missing file or one in another
        // format fails here. b.JPEG becomes b.jpg, and f.txt has its extension replaced, giving
        // f.jpg.
        QImageReader reader(file(c.written));
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.typed;
        EXPECT_EQ(reader.read().size(), QSize(16, 8)) << c.typed;
    }
    EXPECT_FALSE(QFile::exists(file("f.txt")));

    // GIF goes out only as the GIF file it came from.
    host.inputs << file("g.gif");
    form.ActExportExecute();
    EXPECT_FALSE(QFile::exists(file("g.gif")));
    // One message in all: the six exports above raised none and the refused GIF raised this one.
    EXPECT_EQ(host.messages.size(), 1);
    const QString gif = file("src.gif");
    QFile g(gif);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(kGif);
    g.close();
    ASSERT_TRUE(form.loadFile(gif));
    EXPECT_EQ(form.exportTo(file("h.gif")), file("h.gif"));
    QFile h(file("h.gif"));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    // Byte for byte the loaded file, not a new encoding of its pixels.
    EXPECT_EQ(h.readAll(), kGif);
}

// The filter chosen in the save dialog decides the format and the extension, whatever was typed.
TEST_F(ImageViewer, ExportWritesByTheChosenFilter)
{
    show(solid(16, 8, Qt::green));
    struct Case
    {
        const char* typed;
        const char* filter;
        const char* written;
        const char* format;
    };
    // Two filters share the label "Bitmap Files"; the pattern in brackets decides, so c.bmp with
    // *.jpg first is written as c.jpg.
    const Case cases[]
        = {{"a.jpg", "Bitmap Files (*.bmp)", "a.bmp", "bmp"}, {"b", "Bitmap Files (*.bmp)", "b.bmp", "bmp"},
            {"c.bmp", "Bitmap Files (*.jpg *.jpeg)", "c.jpg", "jpeg"},
            {"d.jpg", "PNG Files (*.png)", "d.png", "png"}};
    for (const Case& c : cases) {
        host.inputs << file(c.typed);
        host.saveFilters << QString::fromLatin1(c.filter);
        form.ActExport->trigger();
        QImageReader reader(file(c.written));
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.typed << " " << c.filter;
        EXPECT_EQ(reader.read().size(), QSize(16, 8)) << c.typed;
    }
    EXPECT_FALSE(QFile::exists(file("a.jpg")));
    EXPECT_FALSE(QFile::exists(file("d.jpg")));
}

TEST_F(ImageViewer, SaveReturnsTheShownPictureAndTheLoadedFileCancelTheGivenName)
{
    const QString png = file("新.png");
    ASSERT_TRUE(solid(5, 6, Qt::blue).save(png, "PNG"));
    struct Case
    {
        bool load, clear, save;
        QString name;
        QSize size;
    };
    // Save hands back what the form holds, down to an empty name and a null image of size 0x0
    // after clearing. Cancel leaves the caller's picture and the given name although another file
    // was loaded.
    const Case cases[] = {{false, false, true, "外观.jpg", {3, 3}}, {true, false, true, png, {5, 6}},
        {true, true, true, "", {0, 0}}, {true, false, false, "外观.jpg", {3, 3}}};
    for (const Case& c : cases) {
        host.dialogs << [&](QObject* d) {
            auto* v = qobject_cast<TfrmImageDisp*>(d);
            EXPECT_TRUE(v);
            // The form is reused, so this also shows that what an earlier case loaded does not
            // carry over.
            EXPECT_EQ(v->fileName(), QStringLiteral("外观.jpg"));
            if (c.load)
                v->loadFile(png);
            if (c.clear)
                v->ActClear->trigger();
            (c.save ? v->ActSave : v->ActCancel)->trigger();
            return v->result();
        };
        QImage picture = solid(3, 3, Qt::red);
        QString name;
        EXPECT_EQ(form.ShowPicture(QStringLiteral("外观.jpg"), &picture, &name), c.save);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(picture.size(), c.size);
    }
}
