/*
 * Paints small command icons with QPainter instead of loading image files. DrawnIcon starts from a
 * transparent 64 by 64 pixmap and lets the kind choose the layers; later shapes cover earlier
 * ones, so the front sheet or the pencil has to be drawn last. The helpers take their coordinates
 * in that square.
 */
#include "DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A sheet of paper with a folded corner and a few lines of text, in a 64-unit square.
void drawSheet(QPainter& p, const QRectF& r)
{
    const qreal fold = r.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x55, 0x66, 0x77), 2.5));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(0xdd, 0xe4, 0xec));
    p.drawPolygon(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
        QPointF(r.right(), r.top() + fold)}));
    p.setPen(QPen(QColor(0x8a, 0xa4, 0xc0), 2.5));
    for (int i = 1; i <= 3; ++i) {
        // Spreads the text lines over the area below the fold. For the sheet at top 4 with height
        // 42 and fold 10.2, they fall at about 21.3, 28.3 and 35.4, clear of the bottom edge at
        // 46.
        const qreal y = r.top() + fold + i * (r.height() - fold) / 4.5;
        p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
    }
}

void drawPencil(QPainter& p)
{
    p.save();
    // Moves the origin before turning, so the pencil pivots about (44, 30). The tip at local (-26,
    // 0) lands near (25.6, 11.6), pointing up and left.
    p.translate(44, 30);
    p.rotate(45);
    // Body along the x axis, tip at the left end.
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x10), 2));
    p.setBrush(QColor(0xf2, 0xb8, 0x2e));
    p.drawRect(QRectF(-14, -5, 30, 10));
    p.setBrush(QColor(0xe8, 0x8f, 0x9a));
    p.drawRect(QRectF(16, -5, 7, 10));
    p.setBrush(QColor(0xf5, 0xde, 0xb3));
    p.drawPolygon(QPolygonF({QPointF(-14, -5), QPointF(-26, 0), QPointF(-14, 5)}));
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawPolygon(QPolygonF({QPointF(-21, -2), QPointF(-26, 0), QPointF(-21, 2)}));
    p.restore();
}

} // namespace

QIcon DrawnIcon(DrawnIconKind kind)
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case DrawnIconKind::Copy:
        drawSheet(p, QRectF(6, 4, 34, 42));
        drawSheet(p, QRectF(22, 18, 34, 42));
        break;
    case DrawnIconKind::Edit:
        drawSheet(p, QRectF(8, 6, 38, 52));
        drawPencil(p);
        break;
    }
    // Painting must end before the pixmap is shared with the icon.
    p.end();
    return QIcon(pm);
}
