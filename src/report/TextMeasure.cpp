#include "TextMeasure.h"

#include "ReportUnits.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

TextMeasure::TextMeasure()
    : m_device(8, 8, QImage::Format_ARGB32)
{
    m_device.setDotsPerMeterX(ReportUnits::DotsPerMetre);
    m_device.setDotsPerMeterY(ReportUnits::DotsPerMetre);
}

TextMeasure::Entry& TextMeasure::entry(const ReportFont& font)
{
    const QString key = QStringLiteral("%1|%2|%3%4%5")
                            .arg(font.family)
                            .arg(font.pointSize)
                            .arg(font.bold)
                            .arg(font.italic)
                            .arg(font.underline);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        Entry e;
        e.font = font.toQFont();
        e.metrics = std::make_shared<QFontMetricsF>(e.font, &m_device);
        e.lineHeight = int(std::ceil(e.metrics->lineSpacing()));
        it = m_fonts.insert(key, e);
    }
    return *it;
}

int TextMeasure::lineHeight(const ReportFont& font)
{
    return entry(font).lineHeight;
}

QStringList TextMeasure::lines(const QString& text, const ReportFont& font, int width, bool wrap)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList paragraphs = plain.split(QLatin1Char('\n'));
    if (!wrap || width <= 0)
        return paragraphs;
    const QFont& f = entry(font).font;
    QStringList out;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            out.append(QString());
            continue;
        }
        QTextLayout layout(para, f, &m_device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out.append(para.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return out;
}

int TextMeasure::width(const QString& text, const ReportFont& font)
{
    const QFontMetricsF& m = *entry(font).metrics;
    double widest = 0;
    for (const QString& line :
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
        widest = std::max(widest, m.horizontalAdvance(line));
    return int(std::ceil(widest));
}

double TextMeasure::shrinkFloor(double pointSize)
{
    return std::min(pointSize, std::max(3.0, pointSize / 2));
}

ReportFont TextMeasure::fitting(const QString& text, const ReportFont& font, int width, bool* fits)
{
    ReportFont f = font;
    bool ok = this->width(text, f) <= width;
    // From the half point below the size (7.3 goes to 7, 7 to 6.5), so every shrunk size is a
    // whole number of half points.
    const double floor = shrinkFloor(font.pointSize);
    for (double size = std::ceil(font.pointSize * 2) / 2 - 0.5; !ok && size >= floor - 1e-9; size -= 0.5) {
        f.pointSize = size;
        ok = this->width(text, f) <= width;
    }
    if (fits)
        *fits = ok;
    return f;
}
