// The phones' frames decoded in the program (as before) and in quorvex-framedecode: one child kept
// running from frame to frame (what the server does), and a fresh child per frame, against the
// same decoding in the process as the floor. A 1280x720 JPEG holding a QR code, and one holding
// none (most of a phone's frames). Prints ms per frame, best of five runs of 40 frames each.

#include "BarcodeReader.h"
#include "FrameDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QByteArray Frame(bool withCode)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int g = 150 + int(random.bounded(60));
            image.setPixel(x, y, qRgb(g, g, g));
        }
    if (withCode) {
        const ZXing::BitMatrix m
            = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).encode("QX-000123-2024", 300, 300);
        QPainter p(&image);
        p.fillRect(480, 190, 340, 340, Qt::white);
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                if (m.get(x, y))
                    p.fillRect(500 + x, 210 + y, 1, 1, Qt::black);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return jpeg;
}

QStringList InProcess(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return BarcodeReader::decode(reader.read());
}

QStringList ThroughChild(FrameDecoder& decoder, const QByteArray& bytes)
{
    QStringList codes;
    QEventLoop loop;
    decoder.decode(bytes, [&](const QStringList& found) {
        codes = found;
        loop.quit();
    });
    loop.exec();
    return codes;
}

// Best of five runs of 40 frames: ms per frame, and the codes of the last frame.
double Time(const std::function<QStringList()>& decodeOne, QStringList* codes)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 40; ++i)
            *codes = decodeOne();
        best = std::min(best, t.nsecsElapsed() / 1e6 / 40);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const bool withCode : {true, false}) {
        const QByteArray frame = Frame(withCode);
        QStringList a, b, c;
        const double floor = Time([&] { return InProcess(frame); }, &a);
        FrameDecoder decoder({}, 5000);
        ThroughChild(decoder, frame); // starts the child
        const double kept = Time([&] { return ThroughChild(decoder, frame); }, &b);
        const double fresh = Time(
            [&] {
                FrameDecoder once({}, 5000);
                return ThroughChild(once, frame);
            },
            &c);
        std::printf("%s (%lld bytes): in the program %.1f ms/frame; kept child %.1f ms (x%.2f); "
                    "fresh child %.1f ms (x%.2f); codes %s | %s | %s\n",
            withCode ? "frame with a QR code" : "frame without a code", qint64(frame.size()), floor, kept,
            kept / floor, fresh, fresh / floor, qPrintable(a.join(',')), qPrintable(b.join(',')),
            qPrintable(c.join(',')));
    }
    return 0;
}
