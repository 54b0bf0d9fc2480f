/*
 * Paints a strip of footer cells lined up with the grid's columns. Each paint works from the
 * header's geometry and the model's footer texts, so no layout is kept here. Header and model
 * signals ask for a repaint when columns or rows change; sideways scrolling reaches the strip
 * through DataGrid::syncScrollBar(), which calls update().
 */
#include "DataGridFooter.h"

#include "DataGridModel.h"

#include <QHeaderView>
#include <QPainter>

DataGridFooter::DataGridFooter(DataGridModel* model, QHeaderView* header, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_header(header)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
    connect(model, &QAbstractItemModel::headerDataChanged, this, repaint);
    connect(model, &QAbstractItemModel::layoutChanged, this, repaint);
}

QSize DataGridFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void DataGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(rect().topLeft(), rect().topRight());
    // Section positions are relative to the header; the footer sits under it.
    const int dx = m_header->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(logical))
            continue;
        // The viewport position already has the scroll offset taken off: a section at 300 scrolled
        // by 120 gives 180, plus dx.
        const int x = dx + m_header->sectionViewportPosition(logical);
        const int w = m_header->sectionSize(logical);
        // Sections scrolled wholly out of the strip need no painting.
        if (x + w < 0 || x > width())
            continue;
        const QRect cell(x, 0, w, height());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = m_model->footerText(logical);
        if (text.isEmpty())
            continue;
        const int align = m_model->effectiveAlignment(logical);
        const Qt::Alignment a = Qt::AlignVCenter
            | (align == 1        ? Qt::AlignHCenter
                    : align == 2 ? Qt::AlignRight
                                 : Qt::AlignLeft);
        p.setPen(palette().color(QPalette::ButtonText));
        // Leaves four pixels on either side, so a 90 pixel section has 82 for its text before it
        // is elided.
        const QRect inner = cell.adjusted(4, 0, -4, 0);
        p.drawText(inner, int(a), fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
}
