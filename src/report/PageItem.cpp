/*
 * Copies an element's box and look into a new page item, leaving its content to the caller. Fields
 * common to all kinds are copied first, then the switch adds those that only some kinds use; the
 * rest keep PageItem's defaults.
 */
#include "PageItem.h"

#include "ReportElement.h"

PageItem PageItem::styledAs(const ReportElement& e)
{
    PageItem it;
    it.rect = e.geometry;
    it.frame = e.frame;
    it.lineWidth = e.lineWidth;
    it.color = e.color;
    it.fill = e.fill;
    switch (e.kind) {
    case ReportElement::Kind::Text:
        it.kind = Kind::Text;
        it.font = e.font;
        it.alignment = e.alignment;
        break;
    case ReportElement::Kind::Line:
        it.kind = Kind::Line;
        break;
    case ReportElement::Kind::Rect:
        it.kind = Kind::Rect;
        // Overrides the frame copied above: a rectangle has all four sides whatever its element
        // says.
        it.frame = ReportElement::All;
        break;
    case ReportElement::Kind::Picture:
        it.kind = Kind::Picture;
        it.keepAspect = e.keepAspect;
        break;
    case ReportElement::Kind::Barcode:
        it.kind = Kind::Barcode;
        it.symbology = e.symbology;
        break;
    case ReportElement::Kind::Check:
        it.kind = Kind::Check;
        break;
    case ReportElement::Kind::Chart:
        it.kind = Kind::Chart;
        it.font = e.font;
        // A chart has no data string of its own, so this field carries its title.
        it.data = e.title;
        break;
    }
    return it;
}
