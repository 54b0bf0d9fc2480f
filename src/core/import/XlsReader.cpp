/*
 * Opens an old binary workbook through FreeXL and hands its rows, as typed cells, to a caller's
 * handler. open() does the checks that apply to the whole file and collects the sheet names and
 * formula errors, both indexed by sheet number. readSheet() then selects a sheet on the shared
 * FreeXL handle and walks its grid cell by cell, so a sheet can be read only after open() has
 * succeeded.
 */
#include "XlsReader.h"

#include "BiffFormulaErrors.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

std::unique_ptr<SpreadsheetReader> XlsReader::open(const QString& path, QString* error)
{
    // The constructor is private, so std::make_unique cannot be used here. Each early return below
    // destroys the reader, and its destructor closes the handle.
    std::unique_ptr<XlsReader> reader(new XlsReader);
    reader->m_path = path;
    const QByteArray name = QFile::encodeName(path);
    const int rc = freexl_open(name.constData(), &reader->m_handle);
    if (rc != FREEXL_OK) {
        // An encrypted workbook of the newer kind is an OLE container without a workbook stream.
        *error = rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? passwordText() : damagedText(path);
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(reader->m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED) {
        *error = passwordText();
        return nullptr;
    }
    unsigned int count = 0;
    if (freexl_get_info(reader->m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        *error = damagedText(path);
        return nullptr;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* sheet = nullptr;
        if (freexl_get_worksheet_name(reader->m_handle, static_cast<unsigned short>(i), &sheet)
            != FREEXL_OK) {
            *error = damagedText(path);
            return nullptr;
        }
        reader->m_sheets << QString::fromUtf8(sheet ? sheet : "");
    }
    // Indexed like m_sheets, so readSheet() can use one sheet number for both.
    reader->m_errors = BiffFormulaErrors::Read(path, int(count));
    return reader;
}

bool XlsReader::readSheet(int sheet, const RowHandler& row, QString* error)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The range check comes first because the cast would turn -1 into sheet 65535.
    if (sheet < 0 || sheet >= m_sheets.size()
        || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        *error = damagedText(m_path);
        return false;
    }
    const QHash<quint32, QString> errors = m_errors.value(sheet);
    SheetRow cells;
    for (unsigned int r = 0; r < rows; ++r) {
        cells.clear();
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK) {
                *error = damagedText(m_path);
                return false;
            }
            SheetCell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell = SheetCell::ofNumber(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell = SheetCell::ofNumber(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_TIME:
                cell = SheetCell::ofText(QString::fromUtf8(v.value.text_value));
                break;
            case FREEXL_CELL_DATE: {
                const QString text = QString::fromLatin1(v.value.text_value);
                // FreeXL gives dates as text, such as "2024-03-05". When that does not make a date
                // cell, the text itself is kept so the value is not lost.
                cell = SheetCell::ofDate(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
                if (cell.isEmpty())
                    cell = SheetCell::ofText(text);
            } break;
            case FREEXL_CELL_DATETIME: {
                const QString text = QString::fromLatin1(v.value.text_value);
                // In "2024-03-05 14:30:00" the first 10 characters are the date and the time
                // starts at index 11, after the space.
                cell = SheetCell::ofDate(QDate::fromString(text.left(10), Qt::ISODate),
                    QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss")));
                if (cell.isEmpty())
                    cell = SheetCell::ofText(text);
            } break;
            default:
                break;
            }
            // Error results arrive from FreeXL as empty cells, so only those are looked up, by row
            // and column from 0.
            if (cell.kind == SheetCell::Kind::Empty && !errors.isEmpty()) {
                const auto e = errors.constFind(BiffFormulaErrors::key(r, c));
                if (e != errors.cend())
                    cell = SheetCell::ofError(*e);
            }
            cells.append(cell);
        }
        // Trailing blanks are cut but inner gaps stay: values in columns 0 and 2 of a five-column
        // sheet give three cells. A row left with none is not reported, though it still counts in
        // the row numbers.
        while (!cells.isEmpty() && cells.constLast().isEmpty())
            cells.removeLast();
        if (!cells.isEmpty() && !row(int(r) + 1, cells))
            return true;
    }
    return true;
}
