// quorvex-framedecode: reads the phones' frames for the workstation's server in a process of its
// own, so a picture that makes the decoder library abort or hang ends this process and never the
// program. It takes no arguments. Each frame arrives on standard input as a 4-byte big-endian
// length and the JPEG or PNG bytes; each answer leaves on standard output as a 4-byte big-endian
// length and a JSON array of the codes found (UTF-8). It ends when its input ends.
#include "BarcodeReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

bool ReadAll(char* data, size_t size)
{
    return std::fread(data, 1, size, stdin) == size;
}

bool WriteAll(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
}

QByteArray Length(quint32 n)
{
    const char bytes[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(bytes, 4);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // For the tests of the server's side only: a decoder that aborts or hangs on every frame.
    const QByteArray fault = qgetenv(BarcodeReader::FaultVariable);
    for (;;) {
        unsigned char head[4];
        if (!ReadAll(reinterpret_cast<char*>(head), 4))
            return 0;
        const quint32 size
            = quint32(head[0]) << 24 | quint32(head[1]) << 16 | quint32(head[2]) << 8 | head[3];
        if (size > quint32(BarcodeReader::MaxFrameBytes))
            return 2;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (size && !ReadAll(data.data(), size))
            return 0;
        if (fault == "abort")
            std::abort();
        if (fault == "hang")
            std::this_thread::sleep_for(std::chrono::hours(1));
        QJsonArray codes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize pixels = reader.size();
        // A small JPEG can claim a huge picture: such a frame is not decoded.
        if (pixels.isValid() && qint64(pixels.width()) * pixels.height() <= BarcodeReader::MaxFramePixels) {
            const QImage image = reader.read();
            if (!image.isNull())
                for (const QString& c : BarcodeReader::decode(image))
                    codes << c;
        }
        const QByteArray answer = QJsonDocument(codes).toJson(QJsonDocument::Compact);
        if (!WriteAll(Length(quint32(answer.size())) + answer) || std::fflush(stdout) != 0)
            return 0;
    }
}
