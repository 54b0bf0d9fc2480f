#include "BarcodeReader.h"

#include <QImage>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

QStringList BarcodeReader::decode(const QImage& image)
{
    if (image.isNull() || image.width() < 8 || image.height() < 8)
        return {};
    QImage gray = image;
    if (gray.width() > MaxSide || gray.height() > MaxSide)
        gray = gray.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    gray = gray.convertToFormat(QImage::Format_Grayscale8);
    if (gray.isNull())
        return {};

    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::Code128
        | ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8
        | ZXing::BarcodeFormat::DataMatrix);
    // Without the hard search: a frame that holds no code (most of a phone's frames) takes about
    // a third of the time, and the next frame a moment later is the second try. The label's QR
    // code reads at any turn; a bar code turned by a right angle is tried as well.
    hints.setTryHarder(false);
    hints.setTryRotate(true);
    hints.setMaxNumberOfSymbols(8);
    const ZXing::ImageView view(
        gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    QStringList codes;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const QString text = QString::fromStdString(result.text());
        if (!text.isEmpty() && !codes.contains(text))
            codes.append(text);
    }
    return codes;
}
