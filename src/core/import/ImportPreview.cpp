/*
 * Presents a sheet as an editable list of rows without changing the sheet. A row index passed in
 * is a position in m_rows, translated to a data row before the sheet or the edits are consulted.
 * Removing rows shifts the later positions, so an index must not be kept across removeRows.
 */
#include "ImportPreview.h"

#include "SheetTable.h"

#include <algorithm>

void ImportPreview::build(const SheetTable* sheet, const QList<ImportField>& fields)
{
    // The lists below are appended to, so they must start empty. fields must not be this preview's
    // own fields(), which this call empties.
    clear();
    m_sheet = sheet;
    m_fields = fields;
    const QStringList headings = sheet ? sheet->headings() : QStringList();
    for (const ImportField& f : m_fields)
        m_source << (f.source.isEmpty() ? -1 : int(headings.indexOf(f.source)));
    if (!sheet || !anyMapped())
        return;
    m_rows.reserve(sheet->dataCount());
    for (int i = 0; i < sheet->dataCount(); ++i)
        m_rows << i;
}

void ImportPreview::clear()
{
    m_sheet = nullptr;
    m_fields.clear();
    m_source.clear();
    m_rows.clear();
    m_edits.clear();
    ++m_revision;
}

bool ImportPreview::anyMapped() const
{
    return std::any_of(m_source.cbegin(), m_source.cend(), [](int s) { return s >= 0; });
}

SheetCell ImportPreview::cell(int r, int c) const
{
    const int dataRow = m_rows.at(r);
    if (!m_edits.isEmpty()) {
        // An edit wins even where the field has no sheet column, and an empty edit hides the
        // sheet's value.
        const auto edit = m_edits.constFind(key(dataRow, c));
        if (edit != m_edits.cend())
            return edit->isEmpty() ? SheetCell() : SheetCell::ofText(*edit);
    }
    const int source = m_source.at(c);
    return source >= 0 ? m_sheet->cell(dataRow, source) : SheetCell();
}

int ImportPreview::sheetRowNumber(int r) const
{
    return m_sheet->dataRowNumber(m_rows.at(r));
}

void ImportPreview::setText(int r, int c, const QString& text)
{
    m_edits.insert(key(m_rows.at(r), c), text);
    ++m_revision;
}

void ImportPreview::removeRows(QList<int> rows)
{
    // Going from the highest index down keeps the remaining ones valid: of 2 and 5, row 5 goes
    // first. Duplicates are dropped, or a repeated index would also remove the row that moved up.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows) {
        if (r >= 0 && r < m_rows.size())
            m_rows.removeAt(r);
    }
    ++m_revision;
}

int ImportPreview::columnOf(const QString& field) const
{
    for (int c = 0; c < m_fields.size(); ++c) {
        if (m_fields.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}
