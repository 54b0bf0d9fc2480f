#include "BarcodeReader.h"
#include "Barcode.h"
#include "LabelImages.h"
#include "PagePainter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

std::string Sorted(QStringList list)
{
    list.sort();
    return list.join(QLatin1Char(' ')).toStdString();
}

// What the reader finds, in its order, as one line for the failure message.
std::string Read(const QImage& image)
{
    return BarcodeReader::decode(image).join(QLatin1Char(' ')).toStdString();
}

// Short and long codes, digits only, and one Code 128 cannot hold (the label's QR code can).
const QStringList AssetCodes
    = {QStringLiteral("ZC000001"), QStringLiteral("2024000815"), QStringLiteral("BG-20240105-0001"),
        QStringLiteral("A-1"), QStringLiteral("ZC-2024/07-88"), QStringLiteral("固资01")};

} // namespace

TEST(BarcodeReader, TheShippedLabelSheetsReadBackAsTheirCodes)
{
    EXPECT_EQ(Sorted(BarcodeReader::decode(LabelImages::AssetLabels(AssetCodes))), Sorted(AssetCodes));
    const QStringList places
        = {QStringLiteral("一号楼"), QStringLiteral("B-201 仓库"), QStringLiteral("财务部/3F")};
    QStringList labels;
    for (const QString& p : places)
        labels.append(QStringLiteral("QXLOC:") + p);
    EXPECT_EQ(Sorted(BarcodeReader::decode(LabelImages::PlaceLabels(places))), Sorted(labels));
}

TEST(BarcodeReader, EverySymbologyTheLabelsPrintIsRead)
{
    const struct
    {
        const char* symbology;
        const char* data;
        QSize box;
    } cases[] = {
        {"code128", "ZC-2024/07-88", {600, 100}},
        {"code39", "ZC000001", {900, 100}},
        {"ean13", "6901234567892", {500, 150}},
        {"qr", "固资01", {200, 200}},
        {"qr", "QXLOC:二号楼 302室", {200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbology);
        Barcode code;
        QString error;
        ASSERT_TRUE(code.encode(QString::fromLatin1(c.symbology), QString::fromUtf8(c.data), &error))
            << error.toStdString();
        // Drawn as a label prints it: the box in tenths of a millimetre, at 200 dpi.
        const double s = PagePainter::scaleFor(200);
        QImage image(int((c.box.width() + 40) * s), int((c.box.height() + 40) * s), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(s, s);
        code.paint(p, QRectF(QPointF(20, 20), QSizeF(c.box)));
        p.end();
        EXPECT_EQ(Read(image), std::string(c.data));
    }
}

TEST(BarcodeReader, APhotoOfALabelIsRead)
{
    // As a phone held by hand takes it: smaller, turned a few degrees, grainy, dim, JPEG.
    const QImage asset = LabelImages::FirstLabel(LabelImages::AssetLabels({QStringLiteral("ZC-2024/07-88")}));
    const QImage place = LabelImages::FirstLabel(LabelImages::PlaceLabels({QStringLiteral("一号楼")}));
    const struct
    {
        double scale;
        double degrees;
        int noise;
        int quality;
    } photos[] = {{0.6, 4, 20, 60}, {0.55, -6, 30, 45}, {1.0, 2.5, 40, 30}};
    for (const auto& ph : photos) {
        SCOPED_TRACE(ph.degrees);
        EXPECT_EQ(
            Read(LabelImages::PhotoOf(asset, ph.scale, ph.degrees, ph.noise, ph.quality)), "ZC-2024/07-88");
        EXPECT_EQ(
            Read(LabelImages::PhotoOf(place, ph.scale, ph.degrees, ph.noise, ph.quality)), "QXLOC:一号楼");
    }
}

TEST(BarcodeReader, AnImageWithoutACodeGivesNothing)
{
    QImage noise(800, 600, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, rng.generate() | 0xff000000u);
    QImage black(1000, 1000, QImage::Format_Grayscale8);
    black.fill(0);
    QImage clear(640, 480, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QImage mono(300, 300, QImage::Format_Mono);
    mono.fill(1);
    // A label photo cut short in transit is no image at all.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    LabelImages::AssetLabels({QStringLiteral("ZC000001")}).save(&buffer, "JPEG", 80);
    const QImage cut = QImage::fromData(jpeg.left(200), "JPEG");
    const struct
    {
        const char* what;
        QImage image;
    } cases[] = {
        {"null", QImage()},
        {"one pixel", QImage(1, 1, QImage::Format_RGB32)},
        {"a sliver", QImage(5000, 3, QImage::Format_RGB32)},
        {"noise", noise},
        {"black", black},
        {"transparent", clear},
        {"mono", mono},
        {"cut short", cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.image), "");
    }
}

TEST(BarcodeReader, AHugeImageIsReadAtAReducedSize)
{
    // A 48-megapixel photo of a label sheet: read after scaling down, not at full size.
    const QImage sheet = LabelImages::AssetLabels({QStringLiteral("ZC000001")}, 200);
    QImage huge = sheet.scaled(8000, 6000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(Read(huge), "ZC000001");
    // Bar codes alone drawn that large (where the decoder library can abort) are read too.
    Barcode bars;
    QString error;
    ASSERT_TRUE(bars.encode(QStringLiteral("code128"), QStringLiteral("ZC-2024/07-88"), &error));
    for (const int width : {2400, 3200, 6000}) {
        SCOPED_TRACE(width);
        QImage big(width, width / 4, QImage::Format_RGB32);
        big.fill(Qt::white);
        // A label's bar code 100 mm wide, as printed, photographed that large.
        QPainter p(&big);
        p.scale(width / 1100.0, width / 1100.0);
        bars.paint(p, QRectF(50, 50, 1000, 150));
        p.end();
        EXPECT_EQ(Read(big), "ZC-2024/07-88");
    }
    QImage blank(8000, 6000, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(Read(blank), "");
}
