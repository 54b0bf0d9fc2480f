#pragma once

#include "ReportFont.h"
#include "XmlNode.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

// One object of a band. Geometry is in logical units (0.1 mm) relative to the band's top left.
struct ReportElement
{
    enum class Kind { Text, Line, Rect, Picture, Barcode, Check, Chart };
    // Sides of the frame around a text or a picture.
    enum Frame { NoFrame = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

    Kind kind = Kind::Text;
    QString name;
    QRect geometry;
    // Text: literal text with expressions in brackets ("第[Page]页"). Barcode and check box: one
    // expression. Picture: an expression giving image bytes (a blob field), used when set.
    // Chart: the value of a slice, taken from every row of the master band.
    QString content;
    // Display pattern for the values of the expressions (numbers and dates).
    QString format;
    ReportFont font;
    int alignment = int(Qt::AlignLeft | Qt::AlignVCenter);
    int frame = NoFrame;
    int lineWidth = 2; // frames, lines and rectangles, in logical units
    // Text, lines and frames are drawn in color; fill (when valid) paints the box behind them.
    QColor color = QColor(Qt::black);
    QColor fill;
    bool wordWrap = false;
    bool stretch = false; // the element (and its band) grows to show all its lines
    // A text that does not wrap prints on one line in a smaller font when it is too wide for its
    // box, so a number or a date is never broken over two lines.
    bool shrink = false;
    // Picture: a file, relative to the template's folder unless absolute.
    QString file;
    bool keepAspect = true;
    // Barcode: "code128", "qr", "ean13" or "code39".
    QString symbology = QStringLiteral("code128");
    // Chart (a pie of one slice per row of the master band): the expression naming each slice.
    QString label;
    // Chart: the heading printed over the pie.
    QString title;
    std::vector<XmlNode> unknown;

    bool operator==(const ReportElement&) const = default;
};
