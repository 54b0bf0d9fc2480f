#pragma once

#include "ReportFont.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Measures text on a device of fixed resolution (one pixel a logical unit) with unhinted fonts,
// so the same data breaks into the same lines and pages on every machine and every output.
class TextMeasure
{
public:
    TextMeasure();

    int lineHeight(const ReportFont& font);
    // The lines of a text in a box of that inner width: its own line breaks, and with wrap,
    // breaks at word boundaries (anywhere in Chinese text) to fit.
    QStringList lines(const QString& text, const ReportFont& font, int width, bool wrap);
    // The width of the text's widest line, in logical units.
    int width(const QString& text, const ReportFont& font);
    // The font at the largest size, in steps of half a point down to shrinkFloor(), at which every
    // line of the text fits the width. When none does, the font at the smallest step and *fits
    // false.
    ReportFont fitting(const QString& text, const ReportFont& font, int width, bool* fits = nullptr);
    // Below this a shrunk text stops being legible: half the size, not under 3 points.
    static double shrinkFloor(double pointSize);

private:
    struct Entry
    {
        ReportFont report;
        QFont font;
        int lineHeight = 0;
        std::shared_ptr<QFontMetricsF> metrics;
        // Widths of the lines met so far: a long report prints the same departments, places and
        // names on row after row, and shaping a text costs far more than looking it up.
        QHash<QString, double> widths;
        // Advances of single characters by code (negative until measured), for texts whose
        // width is the sum of them.
        std::vector<double> advances;
        // Paragraphs broken into lines by Qt, by the width they were broken to: the categories
        // and places of a register repeat on every page.
        QHash<std::pair<int, QString>, QStringList> broken;
    };
    Entry& entry(const ReportFont& font);
    double lineWidth(Entry& e, const QString& line);
    // The line's width as the sum of its characters' advances, when its characters are of the
    // scripts that shape one glyph a character; negative otherwise.
    double summedWidth(Entry& e, const QString& line);
    // True when the line is certainly no wider than width (false also when unsure).
    bool surelyFits(Entry& e, const QString& line, double width);

    QImage m_device;
    // A report has a handful of fonts: a short list beats hashing a key for every cell.
    std::vector<std::unique_ptr<Entry>> m_fonts;
    Entry* m_last = nullptr;
};
