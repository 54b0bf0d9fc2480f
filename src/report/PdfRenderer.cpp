/*
 * Writes report pages into one PDF. begin() opens a chain in which the PDF writer feeds the
 * Unicode filter and the filter feeds the save file, page() draws with a single painter that stays
 * active from page to page, and finish() closes the chain in that order before it commits the
 * file. cancel() drops everything and also runs on destruction.
 */
#include "PdfRenderer.h"

#include "OutputFile.h"
#include "PagePainter.h"
#include "PdfUnicodeFilter.h"
#include "ReportPage.h"

#include <QPageLayout>
#include <QPdfWriter>

namespace {
constexpr int Resolution = 600;

// The paper as it stands upright: the layout's orientation turns it, so a landscape page given
// with its width first would be turned back to portrait and cut off at the right.
QPageSize pageSizeOf(const ReportPage& page)
{
    // Page sizes are in 0.1 mm: 2970 x 2100 gives 210 x 297 mm here, and the landscape layout
    // turns it.
    const double shorter = qMin(page.size.width(), page.size.height()) / 10.0;
    const double longer = qMax(page.size.width(), page.size.height()) / 10.0;
    return QPageSize(QSizeF(shorter, longer), QPageSize::Millimeter);
}
} // namespace

PdfRenderer::PdfRenderer() = default;
PdfRenderer::~PdfRenderer()
{
    cancel();
}

bool PdfRenderer::begin(const QString& path, QString* error)
{
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    m_filter = std::make_unique<PdfUnicodeFilter>(m_file.get());
    m_writer = std::make_unique<QPdfWriter>(m_filter.get());
    m_writer->setResolution(Resolution);
    m_writer->setCreator(QStringLiteral("Quorvex"));
    return true;
}

bool PdfRenderer::page(const ReportPage& page, QString* error)
{
    const QPageLayout layout(pageSizeOf(page),
        page.size.width() > page.size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // QPdfWriter opens its first page when the painter begins, so the layout has to be set before
    // that; for later pages it is set before newPage(), which starts the page with it.
    if (m_pages == 0) {
        m_writer->setPageLayout(layout);
        if (!m_painter.begin(m_writer.get())) {
            if (error)
                *error = QStringLiteral("无法写入 PDF");
            return false;
        }
    } else {
        m_writer->setPageLayout(layout);
        m_writer->newPage();
    }
    ++m_pages;
    // The painter is shared by all pages, so without save and restore the scale would multiply
    // from page to page.
    m_painter.save();
    const double s = PagePainter::scaleFor(Resolution);
    m_painter.scale(s, s);
    PagePainter::paint(m_painter, page);
    m_painter.restore();
    return true;
}

bool PdfRenderer::finish(QString* error)
{
    if (m_pages == 0) {
        if (error)
            *error = QStringLiteral("报表没有页可输出");
        cancel();
        return false;
    }
    m_painter.end();
    // The filter can flush its held bytes only after the painter and writer have sent their last
    // ones.
    m_writer.reset();
    if (!m_filter->finish()) {
        if (error)
            *error = m_file->errorString();
        cancel();
        return false;
    }
    m_filter.reset();
    return CommitOutputFile(m_file, error);
}

void PdfRenderer::cancel()
{
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    m_filter.reset();
    CancelOutputFile(m_file);
}
