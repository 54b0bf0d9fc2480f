/*
 * Paints report pages onto a printer. Call begin first, then page for each sheet, then finish, or
 * cancel to drop the job; m_pages counts the sheets begun.
 */
#include "PrintRenderer.h"

#include "PagePainter.h"
#include "ReportPage.h"

#include <QPrinter>

PrintRenderer::PrintRenderer(QPrinter* printer)
    : m_printer(printer)
{
}

PrintRenderer::~PrintRenderer()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool PrintRenderer::begin(const QString&, QString* error)
{
    m_pages = 0;
    // Pages carry their own margins: the painter starts at the paper's corner.
    m_printer->setFullPage(true);
    if (!m_painter.begin(m_printer)) {
        if (error)
            *error = QStringLiteral("无法开始打印，请检查打印机。");
        return false;
    }
    return true;
}

bool PrintRenderer::page(const ReportPage& page, QString* error)
{
    // Starting the painter already opens the first sheet, so newPage is called from the second on.
    if (m_pages > 0 && !m_printer->newPage()) {
        if (error)
            *error = QStringLiteral("打印机不接受新的一页。");
        return false;
    }
    ++m_pages;
    // Saving and restoring keeps one page's scale from multiplying into the next.
    m_painter.save();
    const double s = PagePainter::scaleFor(m_printer->resolution());
    m_painter.scale(s, s);
    PagePainter::paint(m_painter, page);
    m_painter.restore();
    return true;
}

bool PrintRenderer::finish(QString* error)
{
    // An empty report is aborted and reported as a failure, not ended normally.
    if (m_pages == 0) {
        cancel();
        if (error)
            *error = QStringLiteral("报表没有页可输出");
        return false;
    }
    m_painter.end();
    return true;
}

void PrintRenderer::cancel()
{
    if (m_painter.isActive()) {
        m_printer->abort();
        m_painter.end();
    }
}
