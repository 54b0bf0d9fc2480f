#include "TextMeasure.h"
#include "ReportUnits.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Qt's own answers on the measuring device, without any shortcut: the lines of a paragraph broken
// by QTextLayout, and whether a text fits a width by its shaped advance.
struct Reference
{
    QImage device {8, 8, QImage::Format_ARGB32};
    Reference()
    {
        device.setDotsPerMeterX(ReportUnits::DotsPerMetre);
        device.setDotsPerMeterY(ReportUnits::DotsPerMetre);
    }
    double advance(const QString& text, const ReportFont& font)
    {
        return QFontMetricsF(font.toQFont(), &device).horizontalAdvance(text);
    }
    QStringList lines(const QString& text, const ReportFont& font, int width)
    {
        QStringList out;
        QTextLayout layout(text, font.toQFont(), &device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return out;
    }
};

// Latin pairs that fonts kern or join, codes and amounts, Chinese, full-width forms, and texts Qt
// treats apart (a tab, a soft hyphen, blanks at the ends).
const QStringList Texts
    = {QStringLiteral("office affluent fjord"), QStringLiteral("AVAWAY To Ty LT"), QStringLiteral("ZC000001"),
        QStringLiteral("联想ThinkPad X1 Carbon"), QStringLiteral("资产分类/办公设备/电脑"),
        QStringLiteral("￥1,234,567.00"), QStringLiteral("全角：ＡＢＣ１２３，。"), QStringLiteral("a\tb c"),
        QStringLiteral("soft\u00ADhyphen word"), QStringLiteral("  blanks at the ends  "),
        QStringLiteral("2024-03-15")};

} // namespace

// Every width from a little under a text to a little over it, where a shortcut that guessed would
// break a line Qt keeps whole (or the other way round) or pick another size.
TEST(TextMeasureTest, LinesAndShrunkSizesAreQtsOwnAtEveryWidthAroundTheText)
{
    Reference qt;
    ReportFont bold;
    bold.pointSize = 10;
    bold.bold = true;
    ReportFont small;
    small.pointSize = 9;
    for (const ReportFont& font : {small, bold}) {
        TextMeasure measure;
        for (int pass = 0; pass < 2; ++pass) // the second pass answers from what the first kept
            for (const QString& text : Texts) {
                const int natural = int(std::ceil(qt.advance(text, font)));
                std::vector<int> widths;
                for (int d = -4; d <= 4; ++d)
                    widths.insert(widths.end(), {natural + d, natural * 3 / 4 + d});
                for (const int width : widths) {
                    EXPECT_EQ(measure.lines(text, font, width, true), qt.lines(text, font, width))
                        << qPrintable(text) << " at " << width;
                    bool fits = false;
                    const ReportFont shrunk = measure.fitting(text, font, width, &fits);
                    // Down by half points from the size, as far as the floor, until the text fits.
                    ReportFont at = font;
                    bool ok = std::ceil(qt.advance(text, at)) <= width;
                    for (double size = std::ceil(font.pointSize * 2) / 2 - 0.5;
                         !ok && size >= TextMeasure::shrinkFloor(font.pointSize) - 1e-9; size -= 0.5) {
                        at.pointSize = size;
                        ok = std::ceil(qt.advance(text, at)) <= width;
                    }
                    EXPECT_DOUBLE_EQ(shrunk.pointSize, at.pointSize) << qPrintable(text) << " at " << width;
                    EXPECT_EQ(fits, ok) << qPrintable(text) << " at " << width;
                }
            }
    }
}
