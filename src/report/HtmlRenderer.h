#pragma once

#include "PageRenderer.h"

#include <QSaveFile>
#include <memory>

// One HTML file: each page a box of the paper's size with its objects placed in millimetres;
// pictures and bar codes embedded as PNG.
class HtmlRenderer : public PageRenderer
{
public:
    ~HtmlRenderer() override { cancel(); }
    bool begin(const QString& path, QString* error) override;
    bool page(const ReportPage& page, QString* error) override;
    bool finish(QString* error) override;
    void cancel() override;

private:
    std::unique_ptr<QSaveFile> m_file;
};
