#include "PictureThumbnails.h"

#include "DataServices.h"
#include "FileKinds.h"
#include "HostServices.h"
#include "SqlValue.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygon>
#include <QSqlQuery>

namespace {

constexpr int kTile = 80;
constexpr int kMargin = 8;
constexpr int kBox = 64;

// A one-pixel outline: raised (style 1: white top-left, grey bottom-right) or sunken.
void Draw3DFrame(QPainter& painter, int left, int top, int style, int height, int width)
{
    const QColor grey(128, 128, 128);
    const QColor first = style == 1 ? QColor(Qt::white) : grey;
    const QColor second = style == 1 ? grey : QColor(Qt::white);
    painter.save();
    painter.setPen(QPen(first, 1));
    painter.drawLine(left + width, top, left, top);
    painter.drawLine(left, top, left, top + height);
    painter.setPen(QPen(second, 1));
    painter.drawLine(left, top + height, left + width, top + height);
    painter.drawLine(left + width, top + height, left + width, top);
    painter.restore();
}

// Busy pointer for the lifetime of the object, lifted while a message waits for the operator:
// a busy pointer over a modal box would tell him to wait instead of to answer.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void showMess(const QString& text, int kind)
    {
        QGuiApplication::restoreOverrideCursor();
        ShowMess(text, kind);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
};

} // namespace

QRect ThumbnailPictureRect(const QSize& pictureSize)
{
    const int w = pictureSize.width(), h = pictureSize.height();
    if (w <= 0 || h <= 0)
        return {};
    if (w >= h) {
        const int side = h * kBox / w;
        return QRect(kMargin, kMargin + (kBox - side) / 2, kBox, side);
    }
    const int side = w * kBox / h;
    return QRect(kMargin + (kBox - side) / 2, kMargin, side, kBox);
}

QImage ThumbnailImage(const QImage& picture)
{
    QImage tile(kTile, kTile, QImage::Format_RGB32);
    tile.fill(QGuiApplication::palette().color(QPalette::Button));
    QPainter p(&tile);
    Draw3DFrame(p, 0, 0, 1, kTile - 1, kTile - 1);
    if (picture.isNull())
        return tile;
    const QRect target = ThumbnailPictureRect(picture.size());
    // Scaling once with filtering keeps large photos legible; drawing stretched would alias. A
    // sliver whose shorter side rounds to nothing keeps just its frame.
    if (!target.isEmpty())
        p.drawImage(
            target.topLeft(), picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    Draw3DFrame(p, target.left() - 1, target.top() - 1, 2, target.height() + 1, target.width() + 1);
    return tile;
}

QImage GifPlaceholderImage()
{
    // A neutral "picture" sign: sky, a sun and two hills on a light card.
    QImage image(kBox, kBox, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.setBrush(QColor(214, 226, 238));
    p.drawRect(QRectF(9, 13, 46, 38));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 200, 90));
    p.drawEllipse(QPointF(43, 23), 5, 5);
    p.setBrush(QColor(130, 160, 130));
    p.drawPolygon(QPolygon({QPoint(10, 50), QPoint(25, 30), QPoint(38, 50)}));
    p.setBrush(QColor(100, 135, 105));
    p.drawPolygon(QPolygon({QPoint(28, 50), QPoint(42, 35), QPoint(54, 50)}));
    return image;
}

bool DecodeStoredPicture(const QString& fullName, const QByteArray& data, QImage* picture)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const int kind = ImageKindOfFile(fullName);
    if (kind == 1 || kind == 2) {
        // BMP and JPEG pictures are re-encoded by their extension when stored, so other content
        // under these extensions is damage, not a format to guess.
        QImageReader reader(&buffer, kind == 2 ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("bmp"));
        reader.setAutoDetectImageFormat(false);
        *picture = reader.read();
        return !picture->isNull();
    }
    // Any other picture is kept as the file's own bytes and read by what they are.
    QImageReader reader(&buffer);
    *picture = reader.read();
    // GIF rows of older versions hold no picture: they show the placeholder.
    if (picture->isNull() && kind == 3)
        *picture = GifPlaceholderImage();
    return !picture->isNull();
}

QString PictureReadErrorText(const QString& fileName)
{
    return QStringLiteral("读取文件：") + fileName + QStringLiteral("时发生错误！") + QLatin1Char('\n')
        + QStringLiteral("该文件不是标准格式的文件，或者该文件已经被损坏！");
}

void SetUpPictureList(QListWidget* list)
{
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kTile, kTile));
    list->setGridSize(QSize(90, 120));
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragEnabled(false);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
}

bool ShowThumbnails(DataServices& dm, int mainId, QListWidget* list)
{
    list->clear();
    BusyCursor busy;
    QSqlQuery q(dm.database());
    q.setForwardOnly(true);
    if (!dm.run(q, QStringLiteral("select * from t_ImageREC where F_mainID = :F_mainID"),
            {{QStringLiteral("F_mainID"), mainId}})) {
        busy.showMess(DataServices::openFailText(), MessError);
        return false;
    }
    while (q.next()) {
        const QString caption = SqlValue::text(q.value(QStringLiteral("F_caption")));
        const QString fullName = caption + SqlValue::text(q.value(QStringLiteral("F_fileExt")));
        QImage picture;
        if (!DecodeStoredPicture(fullName, q.value(QStringLiteral("F_SETimage")).toByteArray(), &picture)) {
            busy.showMess(PictureReadErrorText(fullName), MessError);
            continue;
        }
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(ThumbnailImage(picture))), caption, list);
        item->setData(PictureIdRole, SqlValue::toInt(q.value(QStringLiteral("F_ID"))));
        item->setData(PictureVersionRole, SqlValue::toInt(q.value(QStringLiteral("F_rowver"))));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable & ~Qt::ItemIsDragEnabled);
    }
    return true;
}
