// The symbols as drawn: what a reader needs round them.

#include "Barcode.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The dark pixels' bounds of a symbol drawn in a box filling an image that size.
QRect inkOf(const QString& symbology, const QString& data, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        EXPECT_TRUE(Barcode::draw(p, QRectF(QPointF(0, 0), QSizeF(size)), symbology, data));
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST(Barcode, AQrCodeKeepsFourLightModulesInsideItsBoxOnEverySide)
{
    // A label sets the code against its frame and its text: the light margin is the symbol's own.
    // Square and oblong boxes, short and long data (a larger symbol of more modules).
    const struct
    {
        const char* data;
        QSize box;
    } cases[] = {
        {"ZC000001", {290, 290}},
        {"ZC000001", {400, 290}},
        {"BG-20240105-0001 固定资产 台式计算机", {300, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        Barcode b;
        ASSERT_TRUE(b.encode(QStringLiteral("qr"), QString::fromUtf8(c.data), nullptr));
        const QRect ink = inkOf(QStringLiteral("qr"), QString::fromUtf8(c.data), c.box);
        ASSERT_FALSE(ink.isEmpty());
        // The symbol is drawn square: its module is its inked width over its modules.
        const double module = double(ink.width()) / b.modulesAcross();
        const double least = Barcode::QrQuietModules * module - 1;
        EXPECT_GE(ink.left(), least);
        EXPECT_GE(ink.top(), least);
        EXPECT_GE(c.box.width() - 1 - ink.right(), least);
        EXPECT_GE(c.box.height() - 1 - ink.bottom(), least);
        // And no smaller than that margin requires.
        EXPECT_GE(module * (b.modulesAcross() + 2 * Barcode::QrQuietModules),
            qMin(c.box.width(), c.box.height()) - 2);
    }
}
