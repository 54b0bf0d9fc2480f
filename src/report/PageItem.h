#pragma once

#include "ReportFont.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

struct ReportElement;

// One positioned primitive of a laid-out page, in logical units (0.1 mm) from the page's top
// left. Texts come broken into lines, so every output draws the same lines.
struct PageItem
{
    enum class Kind { Text, Line, Rect, Picture, Barcode, Check, Chart };
    // Inner space of a text box, in logical units.
    static constexpr int PadX = 5;
    static constexpr int PadY = 3;

    Kind kind = Kind::Text;
    QRect rect;
    // Text: its lines and their spacing.
    QStringList lines;
    // The text before it was broken into lines, for the outputs that hold values rather than
    // paper (spreadsheets, CSV); unset where only the lines are known.
    QString whole;
    bool hasWhole = false;
    int lineHeight = 0;
    ReportFont font;
    int alignment = 0;
    int frame = 0; // ReportElement::Frame sides
    int lineWidth = 2;
    QColor color = QColor(Qt::black);
    QColor fill; // none when invalid
    // Barcode: the data and the symbology; check box: its state.
    QString data;
    QString symbology;
    bool checked = false;
    // Chart: its title (in data) and its slices, in row order.
    QList<std::pair<QString, double>> slices;
    // Picture.
    QImage image;
    bool keepAspect = true;
    // A text that is exactly one value: the value and its pattern, so spreadsheets keep numbers.
    QVariant value;
    QString format;

    QString text() const { return lines.join(QLatin1Char('\n')); }
    // The text as one value: the whole text, or the lines joined by blanks.
    QString cellText() const { return hasWhole ? whole : lines.join(QLatin1Char(' ')); }

    // The item of an element with its kind, box and look (frame, line, colours, font, alignment,
    // symbology) but no content yet: the page and the designer's canvas draw an element alike.
    static PageItem styledAs(const ReportElement& element);
};
