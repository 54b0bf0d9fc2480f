#pragma once

#include "PageRenderer.h"

#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A workbook with one sheet: the rows of every page one after another, numbers as numbers
// under the object's pattern translated into a spreadsheet format.
class XlsxRenderer : public PageRenderer
{
public:
    ~XlsxRenderer() override { cancel(); }
    bool begin(const QString& path, QString* error) override;
    bool page(const ReportPage& page, QString* error) override;
    bool finish(QString* error) override;
    void cancel() override;

private:
    lxw_format* numberFormat(const QString& pattern, bool integral);

    QString m_path;
    QString m_temp;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QHash<QString, lxw_format*> m_formats;
    int m_row = 0;
};
