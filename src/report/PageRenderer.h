#pragma once

#include <QString>

struct ReportPage;

// An output that takes a report's pages one at a time, so no output holds the whole report.
// Nothing is left at the path unless finish() succeeds.
class PageRenderer
{
public:
    virtual ~PageRenderer() = default;
    virtual bool begin(const QString& path, QString* error) = 0;
    virtual bool page(const ReportPage& page, QString* error) = 0;
    virtual bool finish(QString* error) = 0;
    // Drops what was written so far.
    virtual void cancel() = 0;
};
