/*
 * Stored picture bytes are followed on their way to a list of thumbnails: decoding, placing and
 * drawing on an 80 x 80 tile, then loading one asset's rows into the list. The first group of
 * tests needs no database and checks geometry, pixels and decoding rules directly. The second
 * group fills the picture table and calls ShowThumbnails, checking captions, row ids, messages and
 * the mouse pointer. Expected icons are built with the same drawing functions, so the second group
 * relies on what the first one proves.
 */
#include "PictureThumbnails.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QListWidget>
#include <QPalette>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage solid(int w, int h, const QColor& colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Compares channel by channel. With the default tolerance, a blue of 230 accepts 227 to 233. Frame
// and background pixels are checked with 0, JPEG pixels with 8 because that format is lossy.
bool near(QRgb a, const QColor& b, int tolerance = 3)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// QImage equality also compares the pixel format, so the icon is converted to RGB32 before it is
// set against a tile.
QImage iconImage(const QListWidgetItem* item)
{
    return item->icon().pixmap(QSize(80, 80)).toImage().convertToFormat(QImage::Format_RGB32);
}

// The red and blue values lie far apart, so swapped channels would fall outside the tolerance.
const QColor kPicture(20, 40, 230);
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);

} // namespace

TEST(PictureThumbnails, PicturesMapToTheirRectangleInsideSunkenFrame)
{
    struct Case
    {
        QSize size;
        QRect rect;
    };
    // h = shorter * 64 / longer (truncated), centred by (64 - h) / 2 on the shorter axis.
    const Case cases[] = {{{160, 120}, {8, 16, 64, 48}}, {{120, 160}, {16, 8, 48, 64}},
        {{100, 33}, {8, 29, 64, 21}}, {{33, 100}, {29, 8, 21, 64}}, {{64, 64}, {8, 8, 64, 64}},
        {{3000, 2000}, {8, 19, 64, 42}}, {{5, 7}, {17, 8, 45, 64}}};
    // Taken from the running palette, so the expected background follows the platform's theme.
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.size.width()) + "x" + std::to_string(c.size.height());
        // The 64 pixel picture area starts at 8. For 100 x 33 the height is 33 * 64 / 100 = 21,
        // the offset (64 - 21) / 2 = 21 and the top 8 + 21 = 29. Small pictures are enlarged as
        // well: 5 x 7 becomes 45 x 64.
        EXPECT_EQ(ThumbnailPictureRect(c.size), c.rect) << name;
        const QImage tile = ThumbnailImage(solid(c.size.width(), c.size.height(), kPicture));
        ASSERT_EQ(tile.size(), QSize(80, 80)) << name;
        const QRect r = c.rect;
        const QPoint centre = r.center();
        // Tile: raised outline, button face inside.
        EXPECT_TRUE(near(tile.pixel(0, 0), kWhite, 0)) << name;
        // White at the top left and grey at the bottom right make the tile look raised. The frame
        // round the picture has the two colours the other way round and so looks sunken.
        EXPECT_TRUE(near(tile.pixel(79, 79), kGrey, 0)) << name;
        EXPECT_TRUE(near(tile.pixel(3, 3), face, 0)) << name;
        EXPECT_TRUE(near(tile.pixel(76, 76), face, 0)) << name;
        // The picture fills its rectangle to each corner.
        for (const QPoint& p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), centre})
            EXPECT_TRUE(near(tile.pixel(p), kPicture)) << name << " at " << p.x() << "," << p.y();
        // Sunken outline one pixel outside, background one further out.
        EXPECT_TRUE(near(tile.pixel(r.left() - 1, r.top() - 1), kGrey, 0)) << name;
        // QRect::right() and bottom() are the last pixels inside, so adding 1 gives the first one
        // outside. For 160 x 120 the picture ends at (71, 63) and this reads (72, 64).
        EXPECT_TRUE(near(tile.pixel(r.right() + 1, r.bottom() + 1), kWhite, 0)) << name;
        EXPECT_TRUE(near(tile.pixel(r.left() - 1, centre.y()), kGrey, 0)) << name;
        EXPECT_TRUE(near(tile.pixel(centre.x(), r.bottom() + 1), kWhite, 0)) << name;
        for (const QPoint& p : {QPoint(centre.x(), r.top() - 2), QPoint(centre.x(), r.bottom() + 2),
                 QPoint(r.left() - 2, centre.y()), QPoint(r.right() + 2, centre.y())})
            EXPECT_TRUE(near(tile.pixel(p), face, 0)) << name << " at " << p.x() << "," << p.y();
    }
}

TEST(PictureThumbnails, PicturesWithoutAreaDrawNoPicture)
{
    EXPECT_TRUE(ThumbnailPictureRect(QSize(0, 10)).isEmpty());
    const QImage tile = ThumbnailImage(QImage());
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    EXPECT_TRUE(near(tile.pixel(40, 40), face, 0));
    // A full 64 x 64 picture would have its frame corner here, one pixel before 8.
    EXPECT_TRUE(near(tile.pixel(7, 7), face, 0)) << "no frame without a picture";
}

TEST(PictureThumbnails, BitmapsAndJpegAreReadByTheirExtensionOtherPicturesByWhatTheyAre)
{
    const QImage source = solid(40, 30, kPicture);
    const QByteArray jpeg = encoded(source, "JPG"), bmp = encoded(source, "BMP"),
                     png = encoded(source, "PNG");
    const QByteArray garbage("this is no picture at all");
    struct Case
    {
        const char* name;
        QByteArray data;
        bool decoded;
    };
    // Under .bmp, .jpg or .jpeg, in either case, the content must match the extension: a JPEG
    // called a.BMP is refused. Under another extension or none, the content decides, so PNG data
    // called a.tiff is read.
    const Case cases[] = {{"a.jpg", jpeg, true}, {"a.JPEG", jpeg, true}, {"a.bmp", bmp, true},
        {"a", bmp, true}, {"a.BMP", jpeg, false}, {"a.jpg", bmp, false}, {"a.bmp", png, false},
        {"a.png", png, true}, {"a.PNG", png, true}, {"a.tiff", png, true}, {"a", png, true},
        {"a.png", garbage, false}, {"a.png", png.left(30), false}, {"a.jpg", garbage, false},
        {"a.bmp", QByteArray(), false}, {"a.jpg", jpeg.left(8), false}};
    for (const Case& c : cases) {
        QImage picture;
        EXPECT_EQ(DecodeStoredPicture(c.name, c.data, &picture), c.decoded) << c.name;
        // A failed decode must leave the output null, so a caller can't draw half a picture.
        EXPECT_EQ(picture.isNull(), !c.decoded) << c.name;
        if (c.decoded) {
            EXPECT_EQ(picture.size(), source.size()) << c.name;
            EXPECT_TRUE(near(picture.pixel(20, 15), kPicture, 8)) << c.name;
        }
    }
    QImage gif;
    // GIF is the exception among unreadable data: the decode reports success and hands back the
    // placeholder.
    EXPECT_TRUE(DecodeStoredPicture("anim.GIF", garbage, &gif)) << "a GIF row without a picture";
    EXPECT_EQ(gif, GifPlaceholderImage());
    // The smallest GIF, one pixel, shows as itself.
    const QByteArray onePixel
        = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    EXPECT_TRUE(DecodeStoredPicture("anim.gif", onePixel, &gif));
    EXPECT_EQ(gif.size(), QSize(1, 1));
}

TEST(PictureThumbnails, PictureListIsLargeIconsOnTheirGrid)
{
    QListWidget list;
    // Dragging is switched on beforehand so that the check below proves the setup turns it off.
    // Icon mode by itself makes a QListView draggable, which is why the setup has to deal with it.
    list.setDragEnabled(true);
    SetUpPictureList(&list);
    EXPECT_EQ(list.viewMode(), QListView::IconMode);
    EXPECT_EQ(list.iconSize(), QSize(80, 80));
    EXPECT_EQ(list.gridSize(), QSize(90, 120));
    EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(list.dragEnabled());
    EXPECT_EQ(list.dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_EQ(list.movement(), QListView::Static);
}

// Records whether the pointer was busy when each message came.
class CursorHost : public ScriptedHost
{
public:
    // The pointer is looked at before the message is passed on, while it is still as the caller
    // left it. overrideCursor() is null when no busy pointer is set.
    int showMess(const QString& text, int kind) override
    {
        busyAtMessage << (QGuiApplication::overrideCursor() != nullptr);
        return ScriptedHost::showMess(text, kind);
    }
    QList<bool> busyAtMessage;
};

class PictureListTest : public DbTest
{
protected:
    // The data is a QVariant so that a test can store NULL as well as bytes. The returned id is
    // the highest one, that of the row just added.
    int add(int mainId, const QString& caption, const QString& ext, const QVariant& data)
    {
        EXPECT_TRUE(t.dm().ExecSql("insert into t_imageREC (F_mainID, F_caption, F_fileExt, F_SETimage) "
                                   "values (:F_mainID, :F_caption, :F_fileExt, :F_SETimage)",
            {{"F_mainID", mainId}, {"F_caption", caption}, {"F_fileExt", ext}, {"F_SETimage", data}}));
        return t.dm().QueryInt("select max(F_ID) from t_imageREC");
    }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }
    QList<int> ids() const
    {
        QList<int> out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->data(PictureIdRole).toInt();
        return out;
    }

    CursorHost host;
    QListWidget list;
    const QImage landscape = solid(160, 120, kPicture), portrait = solid(60, 90, Qt::darkGreen);
};

TEST_P(PictureListTest, CorruptPictureIsSkippedWithItsMessageAndTheOthersShow)
{
    add(7, "外观", ".jpg", encoded(landscape, "JPG"));
    // Starts like a bitmap but has no usable header or pixels, so it is the one row expected to
    // fail.
    add(7, "铭牌", ".bmp", QByteArray("BM but nothing else"));
    add(8, "别的资产", ".jpg", encoded(landscape, "JPG"));
    add(7, "背面", ".bmp", encoded(portrait, "BMP"));
    // The list owns this leftover item. It must be gone afterwards, or captions() would return it
    // first.
    new QListWidgetItem("上一项资产的", &list);

    // One unreadable picture doesn't make the whole call fail; the return value stays true and the
    // remaining rows are shown.
    ASSERT_TRUE(ShowThumbnails(t.dm(), 7, &list));
    EXPECT_EQ(captions(), QStringList({"外观", "背面"}));
    const QList<QPair<QString, int>> expected = {
        {QStringLiteral("读取文件：铭牌.bmp时发生错误！\n该文件不是标准格式的文件，或者该文件已经被损坏！"),
            3}};
    EXPECT_EQ(host.messages, expected);
    EXPECT_EQ(host.busyAtMessage, QList<bool>({false})) << "no busy pointer over the message";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QImage shown;
    ASSERT_TRUE(DecodeStoredPicture("背面.bmp", encoded(portrait, "BMP"), &shown));
    // The expected tile goes through the same decoding and drawing as the icon, so the two can be
    // compared exactly.
    EXPECT_EQ(iconImage(list.item(1)), ThumbnailImage(shown));
    const QImage first = iconImage(list.item(0));
    const QRect r = ThumbnailPictureRect(landscape.size());
    // The middle of the picture area has the picture's colour, and two pixels above its top (16 -
    // 2 = 14) lies the background outside the frame.
    EXPECT_TRUE(near(first.pixel(r.center()), kPicture, 8));
    EXPECT_TRUE(near(
        first.pixel(r.center().x(), r.top() - 2), QGuiApplication::palette().color(QPalette::Button), 0));
}

TEST_P(PictureListTest, ItemsCarryTheirRowIdsInTheOrderOfTheQuery)
{
    const QByteArray jpeg = encoded(landscape, "JPG");
    const int first = add(5, "一", ".jpg", jpeg);
    add(6, "别的", ".jpg", jpeg);
    add(5, "坏", ".jpg", QByteArray("xx"));
    add(5, "三", ".jpg", jpeg);
    add(5, "四", ".JPEG", jpeg);
    // A picture moved to another asset and back may come after the younger ones (PostgreSQL
    // stores the moved row anew): the list follows the query, not the identities.
    for (int mainId : {6, 5})
        ASSERT_TRUE(t.dm().ExecSql(
            "update t_imageREC set F_mainID = :m where F_ID = :id", {{"m", mainId}, {"id", first}}));

    // The test runs the query itself, without an order clause, and takes whatever order the engine
    // returns as the expected one.
    QSqlQuery q(t.db());
    ASSERT_TRUE(
        t.dm().OpenQuery("select * from t_ImageREC where F_mainID = :F_mainID", q, {{"F_mainID", 5}}));
    QList<int> queried;
    QStringList queriedCaptions;
    // The broken row yields no item, so it is left out of the expectation. This also catches ids
    // being assigned by row position, which would be off by one after the gap.
    while (q.next())
        if (q.value("F_caption").toString() != "坏") {
            queried << q.value("F_ID").toInt();
            queriedCaptions << q.value("F_caption").toString();
        }
    ASSERT_EQ(queried.size(), 3);

    ASSERT_TRUE(ShowThumbnails(t.dm(), 5, &list));
    EXPECT_EQ(ids(), queried);
    EXPECT_EQ(captions(), queriedCaptions);
    EXPECT_EQ(host.messages.size(), 1);
}

TEST_P(PictureListTest, GifRowsShowThePlaceholderWithoutReadingTheirData)
{
    add(3, "动画", ".gif", QByteArray("GIF89a truncated"));
    // A null QVariant typed as a byte array is bound as SQL NULL. The mixed case of the extension
    // shows that .Gif counts as GIF too.
    add(3, "空的", ".Gif", QVariant(QMetaType::fromType<QByteArray>()));
    ASSERT_TRUE(ShowThumbnails(t.dm(), 3, &list));
    // Neither truncated nor missing GIF data is reported as an error, unlike a broken bitmap or
    // JPEG.
    EXPECT_TRUE(host.messages.isEmpty());
    ASSERT_EQ(list.count(), 2);
    const QImage placeholder = ThumbnailImage(GifPlaceholderImage());
    EXPECT_EQ(iconImage(list.item(0)), placeholder);
    EXPECT_EQ(iconImage(list.item(1)), placeholder);
}

TEST_P(PictureListTest, FailingStatementLeavesTheListEmptyAndThePointerNormal)
{
    add(3, "外观", ".jpg", encoded(landscape, "JPG"));
    // Without the table the select fails, which forces the error path.
    ASSERT_TRUE(t.dm().ExecSql("drop table t_imageREC"));
    new QListWidgetItem("旧的", &list);
    EXPECT_FALSE(ShowThumbnails(t.dm(), 3, &list));
    // The old item is gone even though nothing could be loaded, so pictures of a previous asset
    // don't remain on view.
    EXPECT_EQ(list.count(), 0);
    const QList<QPair<QString, int>> expected = {{QStringLiteral("打开操作失败，请检查数据连接... "), 3}};
    EXPECT_EQ(host.messages, expected);
    // The error path has to restore the pointer too; otherwise the application would keep looking
    // busy.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Only the PictureListTest cases run per database engine; the PictureThumbnails ones are plain
// tests and run once.
QX_INSTANTIATE_ENGINES(PictureListTest);
