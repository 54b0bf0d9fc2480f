#pragma once

#include "SpreadsheetReader.h"

#include <QHash>
#include <QList>
#include <QString>

// A workbook of the older binary kind (.xls, BIFF), read through FreeXL. Dates come as date
// cells where the cell's format says so; texts in UTF-8 whatever the file's code page. Formulas
// give their cached results, error values included (found beside FreeXL, which has none).
class XlsReader : public SpreadsheetReader
{
public:
    ~XlsReader() override;
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, QString* error);

    QStringList sheetNames() const override { return m_sheets; }
    bool readSheet(int sheet, const RowHandler& row, QString* error) override;

private:
    XlsReader() = default;
    QString m_path;
    const void* m_handle = nullptr;
    QStringList m_sheets;
    QList<QHash<quint32, QString>> m_errors; // per sheet, formulas whose result is an error
};
