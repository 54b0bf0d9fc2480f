#pragma once

#include "ReportPage.h"

#include <QAbstractScrollArea>
#include <optional>

// One laid-out page on screen at a zoom, on a grey desk, with an optional highlighted box (a
// found text). Page keys are left to the window; the wheel with Ctrl asks for a zoom step, and
// turning it past either end of the page asks for the neighbouring page.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    // No page shows the desk only (an empty report).
    void setPage(std::optional<ReportPage> page);
    const std::optional<ReportPage>& page() const { return m_page; }
    // The paper size, for fitting before any page is laid out (logical units).
    void setPaperSize(const QSize& size);

    // 1.0 is the paper's real size on this screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double fitWidthZoom() const;
    double wholePageZoom() const;

    // Box in logical units of the page; empty for none.
    void setHighlight(const QRect& box);
    QRect highlight() const { return m_highlight; }
    // Scrolls so that a box of the page is in view.
    void ensureVisible(const QRect& box);
    // Scrolls so that a height of the page (logical units) is near the top of the view.
    void scrollToY(int y);
    void scrollToTop();
    void scrollToBottom();

Q_SIGNALS:
    void zoomStep(int steps);
    void pageStep(int pages);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Screen pixels per logical unit.
    double scale() const;
    QSize paperPixels() const;
    // The paper's top left in viewport pixels.
    QPoint origin() const;
    void updateScrollBars();

    std::optional<ReportPage> m_page;
    QSize m_paper = QSize(2100, 2970);
    double m_zoom = 1.0;
    QRect m_highlight;
};
