#include "PagePainter.h"

#include "Barcode.h"
#include "ReportElement.h"
#include "ReportPage.h"
#include "ReportUnits.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QLineF>
#include <QPainter>
#include <QRawFont>
#include <QtMath>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// A report font as the painter needs it, made once: building a QFont and finding its raw font for
// every cell of a long report costs more than drawing the cell.
struct Fonts
{
    ReportFont report;
    QFont font;
    QRawFont raw;
};

const Fonts& fontsOf(const ReportFont& font)
{
    thread_local std::vector<std::unique_ptr<Fonts>> known;
    thread_local Fonts* last = nullptr;
    if (last && last->report == font)
        return *last;
    for (const auto& f : known)
        if (f->report == font)
            return *(last = f.get());
    auto f = std::make_unique<Fonts>();
    f->report = font;
    f->font = font.toQFont();
    f->raw = QRawFont::fromFont(f->font);
    last = f.get();
    known.push_back(std::move(f));
    return *last;
}

// One line in the glyphs of the font's own character map, unshaped. Qt shapes a Latin run of the
// CJK fonts with glyph alternates that the character map does not hold, and its PDF writer names
// glyphs only through that map: "ZC000001" would read back as "ZC". The map's glyphs have the same
// advances, so the line measures as laid out. Empty when the font lacks a character (Qt's font
// fallback then draws the line) or the alignment needs Qt's own layout.
struct MappedLine
{
    QGlyphRun run;
    QPointF origin; // of the baseline
    double width = 0;
    bool valid = false;
};

MappedLine mapped(const Fonts& fonts, const QRectF& box, int horizontal, const QString& line)
{
    MappedLine out;
    const QRawFont& raw = fonts.raw;
    if (fonts.font.italic() || (horizontal & Qt::AlignJustify) || line.isEmpty() || !raw.isValid())
        return out;
    const QList<quint32> glyphs = raw.glyphIndexesForString(line);
    if (glyphs.isEmpty() || glyphs.contains(0u))
        return out;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    double x = 0;
    for (const QPointF& a : advances) {
        positions.append(QPointF(x, 0));
        x += a.x();
    }
    double left = box.left();
    if (horizontal & Qt::AlignRight)
        left = box.right() - x;
    else if (horizontal & Qt::AlignHCenter)
        left = box.left() + (box.width() - x) / 2;
    const double ascent = raw.ascent();
    const double baseline = box.top() + (box.height() - (ascent + raw.descent())) / 2 + ascent;
    out.run.setRawFont(raw);
    out.run.setGlyphIndexes(glyphs);
    out.run.setPositions(positions);
    out.origin = QPointF(left, baseline);
    out.width = x;
    out.valid = true;
    return out;
}

void drawMapped(QPainter& p, const QFont& font, const MappedLine& line)
{
    p.drawGlyphRun(line.origin, line.run);
    if (font.underline()) {
        const QFontMetricsF m(font);
        const double y = line.origin.y() + m.underlinePos();
        p.save();
        p.setPen(QPen(p.pen().color(), qMax(1.0, m.lineWidth())));
        p.drawLine(QPointF(line.origin.x(), y), QPointF(line.origin.x() + line.width, y));
        p.restore();
    }
}

void frame(QPainter& p, const QRectF& r, int sides, int width, const QColor& colour)
{
    if (!sides)
        return;
    const QPen pen(colour, width);
    if (p.pen() != pen)
        p.setPen(pen);
    // The sides in one call, in the same order: the PDF writer then writes them as one path with
    // one stroke instead of a path, a stroke and the painter's state checks for each side, and a
    // long list's pages are mostly cell frames.
    QLineF lines[4];
    int n = 0;
    if (sides & ReportElement::Left)
        lines[n++] = QLineF(r.topLeft(), r.bottomLeft());
    if (sides & ReportElement::Top)
        lines[n++] = QLineF(r.topLeft(), r.topRight());
    if (sides & ReportElement::Right)
        lines[n++] = QLineF(r.topRight(), r.bottomRight());
    if (sides & ReportElement::Bottom)
        lines[n++] = QLineF(r.bottomLeft(), r.bottomRight());
    if (n)
        p.drawLines(lines, n);
}

void text(QPainter& p, const PageItem& it)
{
    const QRectF r(it.rect);
    if (it.fill.isValid())
        p.fillRect(r, it.fill);
    const Fonts& fonts = fontsOf(it.font);
    const double block = double(it.lines.size()) * it.lineHeight;
    double y = r.top() + PageItem::PadY;
    if (it.alignment & Qt::AlignVCenter)
        y = r.top() + (r.height() - block) / 2;
    else if (it.alignment & Qt::AlignBottom)
        y = r.bottom() - PageItem::PadY - block;
    const int horizontal
        = it.alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
    const int h = horizontal ? horizontal : Qt::AlignLeft;
    // The box clips its text. Most cells' lines lie well inside it, and a clip for each of them
    // would be most of what a page of a long list writes: the clip is set only where a line may
    // reach past the box (one Qt lays out itself, one wider than the box, lines below its bottom).
    const QRectF clip = r.adjusted(-1, -1, 1, 1);
    bool inside = y >= r.top() && y + block <= r.bottom();
    std::vector<MappedLine> lines;
    lines.reserve(size_t(it.lines.size()));
    double top = y;
    for (const QString& line : it.lines) {
        const QRectF lineBox(r.left() + PageItem::PadX, top, r.width() - 2 * PageItem::PadX, it.lineHeight);
        lines.push_back(mapped(fonts, lineBox, h, line));
        const MappedLine& m = lines.back();
        if (!line.isEmpty()
            && (!m.valid || m.origin.x() < lineBox.left() || m.origin.x() + m.width > lineBox.right()))
            inside = false;
        top += it.lineHeight;
    }
    if (!inside) {
        p.save();
        p.setClipRect(clip);
    }
    if (p.font() != fonts.font)
        p.setFont(fonts.font);
    // The frame's pen: the glyphs take only its colour, and one pen for both keeps the writer from
    // starting a new graphics state between a cell's text and its frame.
    const QPen pen(it.color, it.lineWidth);
    if (p.pen() != pen)
        p.setPen(pen);
    for (qsizetype i = 0; i < it.lines.size(); ++i) {
        const MappedLine& m = lines[size_t(i)];
        if (m.valid) {
            drawMapped(p, fonts.font, m);
        } else {
            const QRectF lineBox(r.left() + PageItem::PadX, y, r.width() - 2 * PageItem::PadX, it.lineHeight);
            p.drawText(lineBox, h | Qt::AlignVCenter | Qt::TextSingleLine, it.lines[i]);
        }
        y += it.lineHeight;
    }
    if (!inside)
        p.restore();
    frame(p, r, it.frame, it.lineWidth, it.color);
}

void picture(QPainter& p, const PageItem& it)
{
    QRectF target(it.rect);
    if (it.fill.isValid())
        p.fillRect(target, it.fill);
    if (it.keepAspect && !it.image.isNull()) {
        // An image of 100 by 50 in a box of 200 by 200 becomes 200 by 100, centred on the box.
        QSizeF s = QSizeF(it.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.center() - QPointF(s.width() / 2, s.height() / 2), s);
    }
    p.drawImage(target, it.image);
    // The frame follows the item's full rect, not the shrunken target.
    frame(p, QRectF(it.rect), it.frame, it.lineWidth, it.color);
}

void check(QPainter& p, const PageItem& it)
{
    // The square takes the shorter side and sits at the left, centred vertically: a rect of 80 by
    // 40 gives a square of 40 at its left edge.
    const double side = qMin(it.rect.width(), it.rect.height());
    const QRectF box(it.rect.x(), it.rect.y() + (it.rect.height() - side) / 2, side, side);
    p.setPen(QPen(it.color, it.lineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    if (it.checked) {
        const QPointF a(box.left() + side * 0.2, box.top() + side * 0.55);
        const QPointF b(box.left() + side * 0.42, box.top() + side * 0.78);
        const QPointF c(box.left() + side * 0.82, box.top() + side * 0.25);
        p.drawPolyline(QVector<QPointF> {a, b, c});
    }
}

} // namespace

void PagePainter::paintChart(QPainter& p, const PageItem& it)
{
    static const QColor Palette[] = {QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b),
        QColor(0xe1, 0x57, 0x59), QColor(0x76, 0xb7, 0xb2), QColor(0x59, 0xa1, 0x4f),
        QColor(0xed, 0xc9, 0x48), QColor(0xb0, 0x7a, 0xa1), QColor(0xff, 0x9d, 0xa7),
        QColor(0x9c, 0x75, 0x5f), QColor(0xba, 0xb0, 0xac)};
    const QRectF r(it.rect);
    if (it.fill.isValid())
        p.fillRect(r, it.fill);
    // Slices of nothing or less have no angle: they are listed, not drawn.
    double total = 0;
    for (const auto& s : it.slices)
        total += qMax(0.0, s.second);
    PageItem line;
    line.font = it.font;
    line.lineHeight = qCeil(QFontMetricsF(it.font.toQFont()).height()) + 2;
    line.color = it.color;
    double top = r.top();
    if (!it.data.isEmpty()) {
        PageItem title = line;
        title.font.bold = true;
        title.font.pointSize = it.font.pointSize + 2;
        title.lineHeight = qCeil(QFontMetricsF(title.font.toQFont()).height()) + 2;
        title.rect = QRect(int(r.left()), int(top), int(r.width()), title.lineHeight);
        title.lines = QStringList(it.data);
        title.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        text(p, title);
        top += title.lineHeight + 20;
    }
    // The pie on the left, the legend with each slice's share on the right.
    const double legendWidth = r.width() * 0.45;
    const double side = qMax(0.0, qMin(r.width() - legendWidth - 40, r.bottom() - top - 20));
    const QRectF pie(r.left() + 20, top + (r.bottom() - top - side) / 2, side, side);
    p.save();
    p.setPen(QPen(Qt::white, 2));
    double start = 90 * 16;
    for (qsizetype i = 0; i < it.slices.size(); ++i) {
        const double v = qMax(0.0, it.slices[i].second);
        if (total <= 0 || v <= 0)
            continue;
        const double span = -v / total * 360 * 16;
        p.setBrush(Palette[i % std::size(Palette)]);
        p.drawPie(pie, int(std::lround(start)), int(std::lround(span)));
        start += span;
    }
    p.restore();
    const double legendLeft = r.right() - legendWidth;
    double y = top + qMax(0.0, (r.bottom() - top - line.lineHeight * double(it.slices.size())) / 2);
    for (qsizetype i = 0; i < it.slices.size() && y + line.lineHeight <= r.bottom() + 1; ++i) {
        const QRectF swatch(
            legendLeft, y + line.lineHeight * 0.2, line.lineHeight * 0.6, line.lineHeight * 0.6);
        p.fillRect(swatch, Palette[i % std::size(Palette)]);
        PageItem entry = line;
        const double share = total > 0 ? qMax(0.0, it.slices[i].second) / total * 100 : 0;
        entry.rect
            = QRect(int(swatch.right() + 10), int(y), int(r.right() - swatch.right() - 10), line.lineHeight);
        entry.lines = QStringList(
            QStringLiteral("%1  %2%")
                .arg(it.slices[i].first.isEmpty() ? QStringLiteral("（空）") : it.slices[i].first)
                .arg(share, 0, 'f', 1));
        entry.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        text(p, entry);
        y += line.lineHeight;
    }
    frame(p, r, it.frame, it.lineWidth, it.color);
}

double PagePainter::scaleFor(double dpi)
{
    return dpi / ReportUnits::Dpi;
}

void PagePainter::paint(QPainter& p, const ReportPage& page)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem& it : page.items) {
        switch (it.kind) {
        case PageItem::Kind::Text:
            text(p, it);
            break;
        case PageItem::Kind::Line:
            p.setPen(QPen(it.color, it.lineWidth));
            p.drawLine(QPointF(it.rect.x(), it.rect.y()),
                QPointF(it.rect.x() + it.rect.width(), it.rect.y() + it.rect.height()));
            break;
        case PageItem::Kind::Rect:
            p.setPen(QPen(it.color, it.lineWidth));
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            p.drawRect(QRectF(it.rect));
            break;
        case PageItem::Kind::Picture:
            picture(p, it);
            break;
        case PageItem::Kind::Barcode:
            Barcode::draw(p, QRectF(it.rect), it.symbology, it.data);
            break;
        case PageItem::Kind::Check:
            check(p, it);
            break;
        case PageItem::Kind::Chart:
            paintChart(p, it);
            break;
        }
    }
    p.restore();
}
