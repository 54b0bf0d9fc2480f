#pragma once

#include "PageRenderer.h"

#include <QPainter>

class QPrinter;

// The pages of a report onto a printer (or the print dialog's PDF file), drawn as the preview
// draws them. The printer is set up by the caller (the print dialog); the path of begin() is not
// used. cancel() aborts the job, so a cancelled print leaves nothing half-printed in the queue.
class PrintRenderer : public PageRenderer
{
public:
    explicit PrintRenderer(QPrinter* printer);
    ~PrintRenderer() override;
    bool begin(const QString& path, QString* error) override;
    bool page(const ReportPage& page, QString* error) override;
    bool finish(QString* error) override;
    void cancel() override;

    int pagesPrinted() const { return m_pages; }

private:
    QPrinter* m_printer;
    QPainter m_painter;
    int m_pages = 0;
};
