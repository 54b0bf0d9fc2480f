#pragma once

#include "SpreadsheetReader.h"

#include <QList>
#include <QString>
#include <QStringList>

struct zip;

// A workbook of the newer kind (.xlsx), read from its zip parts: the workbook and its
// relationships for the sheets, the shared strings, the styles for telling dates from numbers
// (built-in formats 14-22, 27-36, 45-47, 50-58 and custom formats with y, m or d), and each
// sheet's XML streamed token by token. Formulas give their cached values; inline strings, booleans
// and error values are kept as such.
class XlsxReader : public SpreadsheetReader
{
public:
    ~XlsxReader() override;
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, QString* error);

    QStringList sheetNames() const override { return m_names; }
    bool readSheet(int sheet, const RowHandler& row, QString* error) override;

    // Whether a number format shows a date or a time: its built-in id, or its code.
    static bool isDateFormat(int id, const QString& code);
    // The column (from 0) of a cell reference ("AB12" gives 27); -1 when it names none.
    static int columnOfReference(QStringView ref);

private:
    XlsxReader() = default;
    bool readWorkbook(QString* error);
    bool readSharedStrings(QString* error);
    bool readStyles(QString* error);

    QString m_path;
    zip* m_zip = nullptr;
    QStringList m_names;
    QStringList m_parts; // the sheets' part names, in the order of m_names
    QStringList m_shared;
    QList<bool> m_dateStyle; // per cell format (the s attribute)
    bool m_date1904 = false;
};
