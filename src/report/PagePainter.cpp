#include "PagePainter.h"

#include "Barcode.h"
#include "ReportElement.h"
#include "ReportPage.h"
#include "ReportUnits.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QtMath>
#include <cmath>
#include <iterator>

namespace {

// Draws one line with the glyphs of the font's own character map, unshaped. Qt shapes a Latin run
// of the CJK fonts with glyph alternates that the character map does not hold, and its PDF writer
// names glyphs only through that map: "ZC000001" would read back as "ZC". The map's glyphs have the
// same advances, so the line measures as laid out. False when the font lacks a character (Qt's
// font fallback then draws the line) or the alignment needs Qt's own layout.
bool drawMapped(QPainter& p, const QFont& font, const QRectF& box, int horizontal, const QString& line)
{
    if (font.italic() || (horizontal & Qt::AlignJustify) || line.isEmpty())
        return false;
    thread_local QHash<QString, QRawFont> raws;
    const QString key = font.key();
    auto it = raws.find(key);
    if (it == raws.end())
        it = raws.insert(key, QRawFont::fromFont(font));
    const QRawFont& raw = *it;
    if (!raw.isValid())
        return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(line);
    if (glyphs.isEmpty() || glyphs.contains(0u))
        return false;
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
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.drawGlyphRun(QPointF(left, baseline), run);
    if (font.underline()) {
        const QFontMetricsF m(font);
        const double y = baseline + m.underlinePos();
        p.save();
        p.setPen(QPen(p.pen().color(), qMax(1.0, m.lineWidth())));
        p.drawLine(QPointF(left, y), QPointF(left + x, y));
        p.restore();
    }
    return true;
}

void frame(QPainter& p, const QRectF& r, int sides, int width, const QColor& colour)
{
    if (!sides)
        return;
    p.setPen(QPen(colour, width));
    if (sides & ReportElement::Left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & ReportElement::Top)
        p.drawLine(r.topLeft(), r.topRight());
    if (sides & ReportElement::Right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (sides & ReportElement::Bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void text(QPainter& p, const PageItem& it)
{
    const QRectF r(it.rect);
    if (it.fill.isValid())
        p.fillRect(r, it.fill);
    p.save();
    p.setClipRect(r.adjusted(-1, -1, 1, 1));
    p.setFont(it.font.toQFont());
    p.setPen(it.color);
    const double block = double(it.lines.size()) * it.lineHeight;
    double y = r.top() + PageItem::PadY;
    if (it.alignment & Qt::AlignVCenter)
        y = r.top() + (r.height() - block) / 2;
    else if (it.alignment & Qt::AlignBottom)
        y = r.bottom() - PageItem::PadY - block;
    const int horizontal
        = it.alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
    for (const QString& line : it.lines) {
        const QRectF lineBox(r.left() + PageItem::PadX, y, r.width() - 2 * PageItem::PadX, it.lineHeight);
        const int h = horizontal ? horizontal : Qt::AlignLeft;
        if (!drawMapped(p, it.font.toQFont(), lineBox, h, line))
            p.drawText(lineBox, h | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += it.lineHeight;
    }
    p.restore();
    frame(p, r, it.frame, it.lineWidth, it.color);
}

void picture(QPainter& p, const PageItem& it)
{
    QRectF target(it.rect);
    if (it.fill.isValid())
        p.fillRect(target, it.fill);
    if (it.keepAspect && !it.image.isNull()) {
        QSizeF s = QSizeF(it.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.center() - QPointF(s.width() / 2, s.height() / 2), s);
    }
    p.drawImage(target, it.image);
    frame(p, QRectF(it.rect), it.frame, it.lineWidth, it.color);
}

void check(QPainter& p, const PageItem& it)
{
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
