#pragma once

#include <QString>

class DataGrid;
struct TableDescription;

// Spreadsheet export of a grid through TableWriter. The sheet is named by the title; row 1 holds
// the headings at the grid's column positions (a hidden column leaves its spreadsheet column
// empty); each row of the grid follows in the grid's order with the stored values, written by
// TableWriter's rules.
class GridExport
{
public:
    // The grid's shown columns, in screen order at their screen positions, with its rows.
    static TableDescription describe(DataGrid* grid, const QString& title);
    // Writes the workbook (or CSV, for a ".csv" path) to path. False with the reason in error.
    static bool write(DataGrid* grid, const QString& title, const QString& path, QString* error);
};

// Asks where to save (the title as the default name), writes the workbook and opens it with the
// desktop's spreadsheet program when visible. When no program opens it, an information names the
// file it was written to and says that no program here opens .xlsx files; an export that fails is
// an error titled "错误" with the file and the reason. True when the file was written.
bool ExportGridToExcel(DataGrid* grid, const QString& title, bool visible = true);
