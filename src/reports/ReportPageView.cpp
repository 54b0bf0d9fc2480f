/*
 * Draws one report page scaled from logical units to screen pixels and scrolls over it. The paint
 * code, the scroll ranges and the zoom calculations share m_paper, m_zoom and the Desk margin, so
 * a change to the paper or the zoom must be followed by updateScrollBars() before positions are
 * read again. The view does not turn pages itself: the wheel emits pageStep or zoomStep, and the
 * page keys are passed on to the parent.
 */
#include "ReportPageView.h"

#include "PagePainter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// Desk around the paper, in screen pixels.
constexpr int Desk = 12;
} // namespace

ReportPageView::ReportPageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

// The highlight belongs to the page being replaced, so it is dropped here and callers set a new
// one afterwards. Without a page the last paper size stays, which keeps the fit calculations
// working. The scroll position is left to the caller.
void ReportPageView::setPage(std::optional<ReportPage> page)
{
    m_page = std::move(page);
    m_highlight = QRect();
    if (m_page)
        m_paper = m_page->size;
    updateScrollBars();
    viewport()->update();
}

void ReportPageView::setPaperSize(const QSize& size)
{
    if (size.isValid())
        m_paper = size;
    updateScrollBars();
    viewport()->update();
}

double ReportPageView::scale() const
{
    return PagePainter::scaleFor(logicalDpiX() * m_zoom);
}

QSize ReportPageView::paperPixels() const
{
    const double s = scale();
    return QSize(qRound(m_paper.width() * s), qRound(m_paper.height() * s));
}

void ReportPageView::setZoom(double zoom)
{
    // The lower bound keeps the scale above zero.
    zoom = qBound(0.05, zoom, 8.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // Keep the middle of what was in view in the middle.
    const QSize before = paperPixels();
    // The middle of the view as a fraction of paper plus desk. With 800 pixel paper, a 400 pixel
    // view and the bar at 212 this is (212 + 200) / 824 = 0.5; at double zoom the bar goes to 0.5
    // * 1624 - 200 = 612.
    const double fx = before.width() > 0
        ? (horizontalScrollBar()->value() + viewport()->width() / 2.0) / (before.width() + 2 * Desk)
        : 0;
    const double fy = before.height() > 0
        ? (verticalScrollBar()->value() + viewport()->height() / 2.0) / (before.height() + 2 * Desk)
        : 0;
    m_zoom = zoom;
    // The new ranges must be in place first, since a scroll bar clamps setValue() to its range.
    updateScrollBars();
    const QSize after = paperPixels();
    horizontalScrollBar()->setValue(qRound(fx * (after.width() + 2 * Desk) - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(qRound(fy * (after.height() + 2 * Desk) - viewport()->height() / 2.0));
    viewport()->update();
}

double ReportPageView::fitWidthZoom() const
{
    // The vertical scroll bar stays when the page is fitted to the width.
    const int room = viewport()->width() - 2 * Desk
        + (verticalScrollBar()->isVisible() ? 0 : -verticalScrollBar()->sizeHint().width());
    return qMax(1, room) / (PagePainter::scaleFor(logicalDpiX()) * m_paper.width());
}

double ReportPageView::wholePageZoom() const
{
    // Space taken by visible scroll bars is added back, because a page shown whole needs neither
    // bar. The tighter of the two directions decides the zoom.
    const int w = viewport()->width() + (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
    const int h
        = viewport()->height() + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
    const double unit = PagePainter::scaleFor(logicalDpiX());
    return qMin(
        qMax(1, w - 2 * Desk) / (unit * m_paper.width()), qMax(1, h - 2 * Desk) / (unit * m_paper.height()));
}

void ReportPageView::setHighlight(const QRect& box)
{
    m_highlight = box;
    viewport()->update();
}

void ReportPageView::ensureVisible(const QRect& box)
{
    const double s = scale();
    // Scroll positions count from the outer edge of the desk, so the scaled box is shifted by
    // Desk.
    const QRect r(qRound(box.x() * s) + Desk, qRound(box.y() * s) + Desk, qRound(box.width() * s),
        qRound(box.height() * s));
    const int margin = 40;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Scrolls just far enough to leave the margin around the box. When the box is too large for
    // the view, qMin prefers its left edge, and likewise its top edge below.
    if (r.left() - margin < h->value())
        h->setValue(r.left() - margin);
    else if (r.right() + margin > h->value() + viewport()->width())
        h->setValue(qMin(r.left() - margin, r.right() + margin - viewport()->width()));
    if (r.top() - margin < v->value())
        v->setValue(r.top() - margin);
    else if (r.bottom() + margin > v->value() + viewport()->height())
        v->setValue(qMin(r.top() - margin, r.bottom() + margin - viewport()->height()));
}

void ReportPageView::scrollToY(int y)
{
    // Leaves the wanted height 20 pixels below the upper edge of the view.
    verticalScrollBar()->setValue(qRound(y * scale()) + Desk - 20);
}

void ReportPageView::scrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void ReportPageView::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ReportPageView::updateScrollBars()
{
    const QSize paper = paperPixels();
    const QSize room = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // 800 pixel paper in a 500 pixel view gives a range of 0 to 324; paper that fits with its desk
    // gives 0 to 0.
    h->setRange(0, qMax(0, paper.width() + 2 * Desk - room.width()));
    h->setPageStep(room.width());
    v->setRange(0, qMax(0, paper.height() + 2 * Desk - room.height()));
    v->setPageStep(room.height());
}

QPoint ReportPageView::origin() const
{
    const QSize paper = paperPixels();
    // A page narrower than the window stands in the middle.
    const int x = paper.width() + 2 * Desk <= viewport()->width() ? (viewport()->width() - paper.width()) / 2
                                                                  : Desk - horizontalScrollBar()->value();
    return QPoint(x, Desk - verticalScrollBar()->value());
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    if (!m_page)
        return;
    const QPoint o = origin();
    const QRect paper(o, paperPixels());
    // The shadow is painted before the paper, which leaves a 3 pixel strip at the right and
    // bottom.
    p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
    p.fillRect(paper, Qt::white);
    p.save();
    // Clip and offset are set in pixels, so both come before the scaling; after it the painter
    // works in the page's logical units.
    p.setClipRect(paper);
    p.translate(o);
    const double s = scale();
    p.scale(s, s);
    PagePainter::paint(p, *m_page);
    // The highlight box is in logical units too, and its fill is translucent so that the found
    // text stays readable.
    if (!m_highlight.isEmpty()) {
        p.setPen(QPen(QColor(0xE0, 0x60, 0x00), 4));
        p.setBrush(QColor(0xFF, 0xD0, 0x00, 0x60));
        p.drawRect(QRectF(m_highlight));
    }
    p.restore();
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportPageView::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        if (dy != 0)
            Q_EMIT zoomStep(dy > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QScrollBar* v = verticalScrollBar();
    // A notch that reaches the end stops there, and the next one asks for the neighbouring page.
    // On a page that fits the view minimum equals maximum, so every notch asks for one.
    if (dy < 0 && v->value() == v->maximum()) {
        Q_EMIT pageStep(1);
        event->accept();
        return;
    }
    if (dy > 0 && v->value() == v->minimum()) {
        Q_EMIT pageStep(-1);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportPageView::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event goes on to the parent widget, which is how the preview dialog receives
    // it.
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Pages, not screens: the window turns them.
        event->ignore();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}
