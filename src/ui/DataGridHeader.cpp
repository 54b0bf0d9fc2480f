/*
 * Paints the grid's column headings and works out their height. paintSection reads a section's
 * caption from the model, splits it into group and text, draws the group band on top when there is
 * one, then the lower part with the sort marker and the elided text. twoLevels scans the same
 * captions for sizeHint, so a single grouped caption doubles the height of the whole header.
 * Captions and markers are not kept here but read from the model at each paint.
 */
#include "DataGridHeader.h"

#include "DataGridModel.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

DataGridHeader::DataGridHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setTextElideMode(Qt::ElideRight);
}

QString DataGridHeader::caption(int logical) const
{
    return model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
}

QPair<QString, QString> DataGridHeader::split(const QString& caption)
{
    // The last bar separates, so "A|B|C" gives the group "A|B" and the text "C". Without a bar the
    // group is empty, which paintSection takes as a one-level heading.
    const int bar = caption.lastIndexOf(QLatin1Char('|'));
    if (bar < 0)
        return {QString(), caption};
    return {caption.left(bar), caption.mid(bar + 1)};
}

bool DataGridHeader::twoLevels() const
{
    for (int i = 0; i < count(); ++i)
        if (caption(i).contains(QLatin1Char('|')))
            return true;
    return false;
}

QSize DataGridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const int line = fontMetrics().height() + 8;
    // With a font height of 16 a line is 24, so two levels take 48; a single level keeps the base
    // height if that is larger.
    s.setHeight(twoLevels() ? 2 * line : qMax(s.height(), line));
    return s;
}

void DataGridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    if (!rect.isValid())
        return;
    const QPair<QString, QString> parts = split(caption(logical));
    const QString group = parts.first, text = parts.second;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);

    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logical;
    opt.textAlignment = Qt::AlignCenter;
    opt.state |= QStyle::State_Raised;
    if (isEnabled())
        opt.state |= QStyle::State_Enabled;
    opt.position = QStyleOptionHeader::Middle;
    opt.orientation = Qt::Horizontal;

    QRect lower = rect;
    if (!group.isEmpty()) {
        // The group band spans the neighbouring shown columns of the same group; each section
        // paints its own slice of it, so the band reads as one heading.
        const int half = rect.height() / 2;
        int firstVisual = visualIndex(logical), lastVisual = firstVisual;
        // Tells whether the section at a visual position continues the band, and moves the edge
        // only onto shown sections. A hidden section lets the walk go on without becoming an edge,
        // so the band starts and ends at visible columns.
        auto inGroup = [&](int visual, int* edge) {
            const int l = logicalIndex(visual);
            if (isSectionHidden(l))
                return true; // hidden columns do not break a band
            if (split(caption(l)).first != group)
                return false;
            *edge = visual;
            return true;
        };
        for (int v = firstVisual - 1; v >= 0 && inGroup(v, &firstVisual); --v) { }
        for (int v = lastVisual + 1; v < count() && inGroup(v, &lastVisual); ++v) { }
        const int left = sectionViewportPosition(logicalIndex(firstVisual));
        const int right
            = sectionViewportPosition(logicalIndex(lastVisual)) + sectionSize(logicalIndex(lastVisual));
        // Each section of a group computes the same full band; the clip set above keeps only the
        // part inside this section, and the group text stays centred over the whole band.
        QRect band(left, rect.top(), right - left, half);
        opt.rect = band;
        opt.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        painter->drawText(band.adjusted(2, 0, -2, 0), Qt::AlignCenter, group);
        // Taking the remainder instead of a second half covers odd heights: 49 gives a band of 24
        // and a lower part of 25.
        lower = QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    }
    opt.rect = lower;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    const auto marker = DataGridModel::SortMarker(
        model()->headerData(logical, Qt::Horizontal, DataGridModel::MarkerRole).toInt());
    QRect textRect = lower.adjusted(3, 0, -3, 0);
    if (marker != DataGridModel::SortMarker::None) {
        const int size = qMax(5, fontMetrics().height() / 3);
        // The arrow is 2 * size wide and ends 3 pixels before the right edge. With size 6 and a
        // right edge at 100 the centre is 91 and the arrow runs from 85 to 97; the text then ends
        // at 81, clear of it.
        const QPointF c(lower.right() - size - 3, lower.center().y());
        QPainterPath arrow;
        if (marker == DataGridModel::SortMarker::Ascending) {
            arrow.moveTo(c.x() - size, c.y() + size / 2.0);
            arrow.lineTo(c.x() + size, c.y() + size / 2.0);
            arrow.lineTo(c.x(), c.y() - size / 2.0);
        } else {
            arrow.moveTo(c.x() - size, c.y() - size / 2.0);
            arrow.lineTo(c.x() + size, c.y() - size / 2.0);
            arrow.lineTo(c.x(), c.y() + size / 2.0);
        }
        arrow.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, palette().color(QPalette::Dark));
        textRect.setRight(textRect.right() - 2 * size - 4);
    }
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(
        textRect, Qt::AlignCenter, fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, textRect.width())));
    painter->restore();
}
