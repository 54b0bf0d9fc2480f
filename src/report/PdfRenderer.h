#pragma once

#include "PageRenderer.h"

#include <QPainter>
#include <QSaveFile>
#include <memory>

class PdfUnicodeFilter;
class QPdfWriter;

// PDF with its fonts embedded (subsets), text kept as text that reads back as drawn.
class PdfRenderer : public PageRenderer
{
public:
    PdfRenderer();
    // Defined out of line because deleting m_writer needs the complete QPdfWriter, which is only
    // forward-declared here.
    ~PdfRenderer() override;
    bool begin(const QString& path, QString* error) override;
    bool page(const ReportPage& page, QString* error) override;
    bool finish(QString* error) override;
    void cancel() override;

private:
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<PdfUnicodeFilter> m_filter;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pages = 0;
};
