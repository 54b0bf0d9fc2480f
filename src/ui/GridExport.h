#pragma once

#include <QString>

class DataGrid;

// Spreadsheet export of a grid (.xlsx). The sheet is named by the title; row 1 holds the headings
// at the grid's column positions (a hidden column leaves its spreadsheet column empty); each row
// of the grid follows with the stored values (not the display texts): numbers as numbers and dates
// as dates under the column's pattern translated into a spreadsheet format, everything else as
// text under the text format "@". The placeholder date 1900-08-14 is left empty.
class GridExport
{
public:
    // Writes the workbook to path. False with the reason in error.
    static bool write(DataGrid* grid, const QString& title, const QString& path, QString* error);
    // A sheet name the spreadsheet accepts: without []:*?/\, at most 31 characters, never empty.
    static QString sheetName(const QString& title);
};

// Asks where to save (the title as the default name), writes the workbook and opens it with the
// desktop's spreadsheet program when visible. When no program opens it, "系统中的MS Excel软件没有
// 安装或安装不正确！" is shown and the file stays where it was saved. True when the file was written.
bool ExportGridToExcel(DataGrid* grid, const QString& title, bool visible = true);
