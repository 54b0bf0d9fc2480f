#include "BarcodeReader.h"

#include <QImage>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace {

// The image in grey, no wider or taller than side.
QImage Grey(const QImage& image, int side)
{
    QImage grey = image;
    if (grey.width() > side || grey.height() > side)
        grey = grey.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return grey.convertToFormat(QImage::Format_Grayscale8);
}

void Read(const QImage& grey, ZXing::BarcodeFormats formats, QStringList* codes)
{
    if (grey.isNull())
        return;
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    // Without the hard search: a frame that holds no code (most of a phone's frames) takes about
    // a third of the time, and the next frame a moment later is the second try. The label's QR
    // code reads at any turn; a bar code turned by a right angle is tried as well.
    hints.setTryHarder(false);
    hints.setTryRotate(true);
    hints.setMaxNumberOfSymbols(8);
    const ZXing::ImageView view(
        grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const QString text = QString::fromStdString(result.text());
        if (!text.isEmpty() && !codes->contains(text))
            codes->append(text);
    }
}

} // namespace

QStringList BarcodeReader::decode(const QImage& image)
{
    if (image.isNull() || image.width() < 8 || image.height() < 8)
        return {};
    QStringList codes;
    Read(Grey(image, MaxSide), ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix, &codes);
    if (!codes.isEmpty())
        return codes;
    // zxing-cpp 1.4 as Debian builds it keeps an assertion in the merging of bar code lines that
    // aborts the whole program on some large pictures of bar codes (seen from about 2,200 pixels
    // across). Bar codes are therefore only looked for when no QR code was found (our labels all
    // carry one) and at a size well below that, where a phone's frame is anyway.
    Read(Grey(image, MaxLinearSide),
        ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::EAN13
            | ZXing::BarcodeFormat::EAN8,
        &codes);
    return codes;
}
