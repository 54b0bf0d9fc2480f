/*
 * Renders label templates to images and then degrades them, so that a test can try to read a label
 * back. AssetLabels and PlaceLabels turn strings into rows of an in-memory source, which FirstPage
 * binds to the template before painting page one. FirstLabel crops such a sheet and PhotoOf
 * distorts a picture. FirstLabel needs the dpi the sheet was drawn at, since it works out its crop
 * in millimetres.
 */
#include "LabelImages.h"

#include "PagePainter.h"
#include "ReportDocument.h"
#include "TemplateXml.h"
#include "VectorSource.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

namespace {

QImage FirstPage(const QString& templateName, VectorSource& rows, int dpi)
{
    ReportTemplate t;
    QString error;
    QStringList notes;
    // A template that cannot be read ends the process through qFatal, as a missing first page does
    // below.
    if (!TemplateXml::read(
            TemplateXml::pathFor(QStringLiteral(QX_TEMPLATE_DIR), templateName), &t, &error, &notes))
        qFatal("%s", qPrintable(error));
    ReportDocument doc(t, QStringLiteral(QX_TEMPLATE_DIR));
    doc.setSource(QStringLiteral("frxDM"), &rows);
    const std::optional<ReportPage> page = doc.page(0);
    if (!page)
        qFatal("%s: no page", qPrintable(templateName));
    const double s = PagePainter::scaleFor(dpi);
    QImage image(int(page->size.width() * s), int(page->size.height() * s), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper is painted first.
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(s, s);
    PagePainter::paint(p, *page);
    return image;
}

} // namespace

namespace LabelImages {

QImage AssetLabels(const QStringList& codes, int dpi)
{
    QList<QStringList> assets;
    for (const QString& c : codes)
        assets.append({c, QStringLiteral("台式计算机"), QStringLiteral("财务部"), QStringLiteral("张三")});
    return AssetLabels(assets, dpi);
}

QImage AssetLabels(const QList<QStringList>& assets, int dpi)
{
    QList<QVariantList> rows;
    // value() gives an empty string past the end, so a short list leaves its last columns blank.
    for (const QStringList& a : assets)
        rows.append({a.value(0), a.value(1), a.value(2), a.value(3)});
    VectorSource src({QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_useDept"),
                         QStringLiteral("F_user")},
        rows);
    return FirstPage(QStringLiteral("frAssetBq"), src, dpi);
}

QImage PlaceLabels(const QStringList& places, int dpi)
{
    QList<QVariantList> rows;
    for (const QString& p : places)
        rows.append({p, QStringLiteral("QXLOC:") + p});
    VectorSource src({QStringLiteral("F_Address"), QStringLiteral("F_label")}, rows);
    return FirstPage(QStringLiteral("frStocktakePlaceLabel"), src, dpi);
}

QImage FirstLabel(const QImage& sheet, int dpi)
{
    // Both sheets set labels 40 mm high in two columns below the page's top margin: the left
    // half of the page's first 70 mm holds the first label and some white around it.
    const double mm = dpi / 25.4;
    // At 200 dpi 70 mm are 551 pixels; the intersection keeps copy() from padding a shorter page
    // with pixels of its own.
    return sheet.copy(QRect(0, 0, sheet.width() / 2, int(70 * mm)) & sheet.rect());
}

QImage PhotoOf(const QImage& picture, double scale, double degrees, int noise, int jpegQuality, quint32 seed)
{
    QImage img = picture.convertToFormat(QImage::Format_RGB32)
                     .scaled(int(picture.width() * scale), int(picture.height() * scale),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Turned on a grey desk, as a photo shows the label amid its surroundings.
    QImage turned(img.size() + QSize(img.width() / 4, img.height() / 4), QImage::Format_RGB32);
    // The canvas is a quarter larger each way (400 by 200 gives 500 by 250), room for the corners
    // at small angles.
    turned.fill(QColor(150, 150, 140));
    {
        QPainter p(&turned);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the origin to the centre before turning, then drawing from minus half the size,
        // turns the picture about its own middle.
        p.translate(turned.width() / 2.0, turned.height() / 2.0);
        p.rotate(degrees);
        p.drawImage(QPointF(-img.width() / 2.0, -img.height() / 2.0), img);
    }
    // Dim light: the white of the paper is grey, the black of the print is not quite black.
    QRandomGenerator rng(seed);
    for (int y = 0; y < turned.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(turned.scanLine(y));
        for (int x = 0; x < turned.width(); ++x) {
            // Before noise, white 255 becomes 210 and black 0 becomes 30. Noise 10 adds -10 to 10,
            // since bounded(21) yields 0 to 20. Strong noise can leave the byte range, hence the
            // clamp.
            const int grey
                = 30 + qGray(line[x]) * 180 / 255 + (noise ? int(rng.bounded(2 * noise + 1)) - noise : 0);
            const int v = qBound(0, grey, 255);
            line[x] = qRgb(v, v, v);
        }
    }
    // The camera's softness.
    QImage soft = turned
                      .scaled(turned.width() * 2 / 3, turned.height() * 2 / 3, Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation)
                      .scaled(turned.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoding and decoding in memory puts the JPEG artefacts into the returned pixels.
    soft.save(&buffer, "JPEG", jpegQuality);
    return QImage::fromData(jpeg, "JPEG");
}

} // namespace LabelImages
