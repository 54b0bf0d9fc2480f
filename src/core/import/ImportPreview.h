#pragma once

#include "ImportField.h"
#include "SheetCell.h"

#include <QHash>
#include <QList>
#include <QString>

class SheetTable;

// The rows about to be imported: one per data row of the sheet, one column per mapping field,
// read through the mapping from the sheet (never copied) with the operator's edits on top. The
// sheet must outlive the preview.
class ImportPreview
{
public:
    // Rows for every data row of sheet when at least one field names a heading of it; none
    // otherwise. Earlier edits and deletions are dropped.
    void build(const SheetTable* sheet, const QList<ImportField>& fields);
    void clear();

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_fields.size()); }
    const QList<ImportField>& fields() const { return m_fields; }
    // Whether column c is fed from the sheet.
    bool mapped(int c) const { return m_source.at(c) >= 0; }
    bool anyMapped() const;

    // The cell as it will be converted: the operator's text where edited, else the sheet's.
    SheetCell cell(int r, int c) const;
    // The row's number in the sheet, for messages.
    int sheetRowNumber(int r) const;

    // The operator's text for a cell (an empty text empties it).
    void setText(int r, int c, const QString& text);
    // Removes rows (indexes of this preview, in any order).
    void removeRows(QList<int> rows);
    // The column of a table field (case aside); -1 when the mapping has none.
    int columnOf(const QString& field) const;
    // Grows with every change of the rows or their values, so that values converted from an
    // earlier state are known to be stale.
    int revision() const { return m_revision; }

private:
    static qint64 key(int dataRow, int c) { return (qint64(dataRow) << 16) | c; }

    const SheetTable* m_sheet = nullptr;
    QList<ImportField> m_fields;
    QList<int> m_source; // per field, the sheet column; -1 when not mapped
    QList<int> m_rows; // data rows of the sheet still in the preview
    QHash<qint64, QString> m_edits; // by data row and column, so deleting rows moves no edit
    int m_revision = 0;
};
