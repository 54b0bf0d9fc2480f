#pragma once

#include "PageRenderer.h"

#include <QStringList>

// One picture file per page (PNG, JPEG or BMP by the format given): the first page at the path,
// page n at the path with "_n" before the extension.
class ImageRenderer : public PageRenderer
{
public:
    explicit ImageRenderer(const QByteArray& format, int dpi = 150)
        : m_format(format)
        , m_dpi(dpi)
    {
    }
    bool begin(const QString& path, QString* error) override;
    bool page(const ReportPage& page, QString* error) override;
    bool finish(QString* error) override;
    void cancel() override;

    static QString pathOfPage(const QString& path, int number);

private:
    QByteArray m_format;
    int m_dpi;
    QString m_path;
    QStringList m_written;
};
