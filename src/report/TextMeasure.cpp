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

namespace {
// The widths kept per font; past this the list starts again, so a report of a million different
// codes does not grow without end.
constexpr qsizetype WidthsKept = 1 << 16;
// A line this much narrower than its box stays one line: Qt's line breaking adds the same advances
// in fixed point, and the margin keeps their rounding from ever deciding.
constexpr double FitMargin = 1.0;

// Characters Qt's line breaking treats apart from their advance (tabs, separators, soft hyphens,
// controls): a text holding one is broken by Qt itself.
bool plainLine(const QString& line)
{
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0xAD || u == 0x2028 || u == 0x2029 || (u >= 0x200B && u <= 0x200D))
            return false;
    }
    return true;
}
} // namespace

TextMeasure::Entry& TextMeasure::entry(const ReportFont& font)
{
    if (m_last && m_last->report == font)
        return *m_last;
    for (const auto& e : m_fonts)
        if (e->report == font) {
            m_last = e.get();
            return *e;
        }
    auto e = std::make_unique<Entry>();
    e->report = font;
    e->font = font.toQFont();
    e->metrics = std::make_shared<QFontMetricsF>(e->font, &m_device);
    e->lineHeight = int(std::ceil(e->metrics->lineSpacing()));
    m_last = e.get();
    m_fonts.push_back(std::move(e));
    return *m_last;
}

// Characters that shape to one glyph of their own advance in the report fonts, with kerning off:
// printable ASCII, CJK ideographs and punctuation, full-width forms.
bool additive(char16_t u)
{
    return (u >= 0x20 && u < 0x7F) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F)
        || (u >= 0xFF01 && u <= 0xFF5E) || u == 0xFFE5;
}

double TextMeasure::summedWidth(Entry& e, const QString& line)
{
    if (e.advances.empty())
        e.advances.assign(0x10000, -1.0);
    double sum = 0;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (!additive(u))
            return -1;
        double& a = e.advances[u];
        if (a < 0)
            a = e.metrics->horizontalAdvance(QString(c));
        sum += a;
    }
    return sum;
}

bool TextMeasure::surelyFits(Entry& e, const QString& line, double width)
{
    const double sum = summedWidth(e, line);
    if (sum >= 0 && sum <= width - FitMargin) {
        if (qEnvironmentVariableIsSet("QX_CHECK_WIDTHS")) {
            const double real = e.metrics->horizontalAdvance(line);
            if (std::fabs(real - sum) > 1e-9)
                qWarning("width mismatch %s: %f %f", qPrintable(line), real, sum);
        }
        return true;
    }
    return lineWidth(e, line) <= width - FitMargin;
}

double TextMeasure::lineWidth(Entry& e, const QString& line)
{
    auto it = e.widths.constFind(line);
    if (it != e.widths.cend())
        return *it;
    if (e.widths.size() >= WidthsKept)
        e.widths.clear();
    const double w = e.metrics->horizontalAdvance(line);
    e.widths.insert(line, w);
    return w;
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
    Entry& e = entry(font);
    const QFont& f = e.font;
    QStringList out;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            out.append(QString());
            continue;
        }
        if (plainLine(para) && surelyFits(e, para, width)) {
            out.append(para.trimmed());
            continue;
        }
        const std::pair<int, QString> key {width, para};
        if (auto known = e.broken.constFind(key); known != e.broken.cend()) {
            out.append(*known);
            continue;
        }
        QStringList broken;
        QTextLayout layout(para, f, &m_device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            broken.append(para.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (e.broken.size() >= WidthsKept)
            e.broken.clear();
        e.broken.insert(key, broken);
        out.append(broken);
    }
    return out;
}

int TextMeasure::width(const QString& text, const ReportFont& font)
{
    Entry& e = entry(font);
    double widest = 0;
    if (!text.contains(QLatin1Char('\n')))
        widest = lineWidth(e, text);
    else
        for (const QString& line :
            QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
            widest = std::max(widest, lineWidth(e, line));
    return int(std::ceil(widest));
}

double TextMeasure::shrinkFloor(double pointSize)
{
    return std::min(pointSize, std::max(3.0, pointSize / 2));
}

ReportFont TextMeasure::fitting(const QString& text, const ReportFont& font, int width, bool* fits)
{
    ReportFont f = font;
    // Most texts fit at their own size: told apart without shaping them.
    const auto fitsAt = [this, &text, width](const ReportFont& at) {
        if (!text.contains(QLatin1Char('\n')) && surelyFits(entry(at), text, width))
            return true;
        return this->width(text, at) <= width;
    };
    bool ok = fitsAt(f);
    // From the half point below the size (7.3 goes to 7, 7 to 6.5), so every shrunk size is a
    // whole number of half points.
    const double floor = shrinkFloor(font.pointSize);
    for (double size = std::ceil(font.pointSize * 2) / 2 - 0.5; !ok && size >= floor - 1e-9; size -= 0.5) {
        f.pointSize = size;
        ok = fitsAt(f);
    }
    if (fits)
        *fits = ok;
    return f;
}
