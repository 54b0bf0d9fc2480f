#pragma once

#include "ReportTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The properties the designer edits, of elements, bands and the page: how each is read from and
// written into the template, with its checks, and the table the property panel builds its rows
// from. Free functions over the template model; the edits with their undo are TemplateEditor's.
namespace TemplateProperties {

enum class ElementProperty {
    Name,
    X,
    Y,
    Width,
    Height,
    Content,
    Format,
    FontFamily,
    FontSize,
    Bold,
    Italic,
    Underline,
    Alignment,
    Frame,
    LineWidth,
    WordWrap,
    Stretch,
    Shrink, // smaller font to fit the width when the text does not wrap
    File,
    KeepAspect,
    Symbology,
    Color, // "#rrggbb" or a colour name
    Fill // the same, or empty for none
};
enum class BandProperty {
    Name,
    Height,
    Source,
    Condition,
    Columns,
    ColumnWidth,
    ColumnGap,
    NewPage,
    MaxRows,
    KeepTogether
};
enum class PageProperty { Width, Height, Landscape, MarginLeft, MarginTop, MarginRight, MarginBottom };

// How the property panel edits an element property.
enum class Editor {
    Name, // a line, set when it is left
    Millimetres, // a position or a size
    Content, // text with expressions in brackets
    Format, // a display pattern, chosen or typed
    FontFamily,
    FontSize, // points
    Check, // a box captioned with the property's caption
    Alignment, // horizontal and vertical, one drop-down each
    Frame, // a box per side
    Colour,
    ColourOrNone,
    LineWidth, // tenths of a millimetre
    File, // a picture file, typed or chosen
    Symbology
};

// The element kinds a property applies to, as bits (kindBit).
constexpr unsigned kindBit(ReportElement::Kind kind)
{
    return 1u << unsigned(kind);
}
// Every kind, those added later included.
constexpr unsigned AllKinds = ~0u;

// One row of the element page of the property panel, in the panel's order.
struct ElementPropertyInfo
{
    ElementProperty property;
    QString caption; // the row's caption, or a check box's own text
    Editor editor;
    unsigned kinds; // kindBit of each element kind that has the property
    bool sameRow = false; // shown beside the property before it, on that property's row
};
// Every element property the panel shows, in its order.
const QList<ElementPropertyInfo>& elementProperties();
bool appliesTo(const ElementPropertyInfo& info, ReportElement::Kind kind);

QVariant elementValue(const ReportElement& e, ElementProperty property);
QVariant bandValue(const ReportBand& b, BandProperty property);
QVariant pageValue(const ReportTemplate& t, PageProperty property);

// Sets a property of e, an element of report (names are unique across report), after checking
// the value; false with the reason in *why, e unchanged in that property.
bool applyElement(const ReportTemplate& report, ReportElement& e, ElementProperty property,
    const QVariant& value, QString* why);
// The same for a band of report.
bool applyBand(
    const ReportTemplate& report, ReportBand& b, BandProperty property, const QVariant& value, QString* why);
// The paper and margins of t are usable: false with the reason in *why.
bool checkPage(const ReportTemplate& t, QString* why);

// The symbologies a barcode element may name.
QStringList symbologies();
// The caption of a band kind for the designer ("数据", "页眉"...).
QString bandCaption(ReportBand::Kind kind);

// Sizes beyond a metre are typing mistakes, not paper (logical units).
constexpr int MaxExtent = 10000;
// Tenths of a millimetre as the messages write millimetres.
QString mm(int units);

} // namespace TemplateProperties
