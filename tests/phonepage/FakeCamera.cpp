/*
 * Composes one still frame, the picture centred on grey, and writes it repeatedly as raw
 * YUV4MPEG2. The luma and chroma planes are built once, and the same bytes serve every frame. A
 * failed open or flush returns false with the reason in why.
 */
#include "FakeCamera.h"

#include <QFile>
#include <QPainter>

namespace FakeCamera {

bool WriteY4m(const QString& path, const QImage& picture, QString* why, int width, int height, int frames)
{
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(QColor(120, 120, 115));
    if (!picture.isNull()) {
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // At 640x480 the box is 576x432, so a 1000x1000 picture becomes 432x432, drawn at (104,
        // 24).
        const QImage fitted
            = picture.scaled(width * 9 / 10, height * 9 / 10, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage((width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted);
    }
    const QImage grey = frame.convertToFormat(QImage::Format_Grayscale8);
    QByteArray luma;
    luma.reserve(width * height);
    // Copied row by row because QImage pads scan lines to four bytes, while the file's planes are
    // unpadded.
    for (int y = 0; y < height; ++y)
        luma.append(reinterpret_cast<const char*>(grey.constScanLine(y)), width);
    // 4:2:0 chroma at the neutral value: a grey picture.
    const QByteArray chroma(2 * ((width + 1) / 2) * ((height + 1) / 2), char(128));

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *why = f.errorString();
        return false;
    }
    f.write(QStringLiteral("YUV4MPEG2 W%1 H%2 F10:1 Ip A1:1 C420jpeg\n").arg(width).arg(height).toLatin1());
    for (int i = 0; i < frames; ++i) {
        f.write("FRAME\n");
        f.write(luma);
        f.write(chroma);
    }
    if (!f.flush()) {
        *why = f.errorString();
        return false;
    }
    return true;
}

} // namespace FakeCamera
