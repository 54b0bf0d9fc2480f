/*
 * Turns a grid into a table description, has TableWriter write it and reports the outcome to the
 * user. ExportGridToExcel asks for the path and calls write, which calls describe; cell values are
 * not copied up front but fetched from the model through a callback while writing.
 */
#include "GridExport.h"

#include "DataGrid.h"
#include "DataGridModel.h"
#include "HostServices.h"
#include "TableWriter.h"

#include <QDir>
#include <QFileInfo>

TableDescription GridExport::describe(DataGrid* grid, const QString& title)
{
    TableDescription table;
    table.title = title;
    const QList<GridColumn> columns = grid->columns();
    QList<int> modelColumns;
    // p also counts hidden columns, while modelColumns grows only with shown ones. With A shown, B
    // hidden and C shown, C keeps position 2 but is entry 1 of both lists.
    for (int p = 0; p < columns.size(); ++p) {
        if (!columns[p].visible)
            continue;
        // Spreadsheet widths count characters of about seven pixels.
        table.columns << TableColumn {columns[p].caption, p, columns[p].field, columns[p].displayFormat,
            qMax(4.0, columns[p].width / 7.0)};
        modelColumns << grid->columnIndex(columns[p].field);
    }
    DataGridModel* model = grid->model();
    table.rowCount = grid->rowCount();
    // The callback holds a bare model pointer, so the description must not outlive the grid or a
    // change of its rows. Its column argument indexes the shown columns.
    table.value
        = [model, modelColumns](int row, int column) { return model->value(row, modelColumns[column]); };
    return table;
}

bool GridExport::write(DataGrid* grid, const QString& title, const QString& path, QString* error)
{
    return TableWriter::write(describe(grid, title), path, error);
}

bool ExportGridToExcel(DataGrid* grid, const QString& title, bool visible)
{
    if (!grid)
        return false;
    HostServices& host = HostServices::instance();
    QString path = host.chooseSaveFile(
        QStringLiteral("导出"), title + QStringLiteral(".xlsx"), QStringLiteral("Excel文件 (*.xlsx)"));
    if (path.isEmpty())
        return false;
    // "list.csv" becomes "list.csv.xlsx", so this route does not reach the CSV format; "LIST.XLSX"
    // stays as it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    QString error;
    if (!GridExport::write(grid, title, path, &error)) {
        ShowMess(QStringLiteral("导出文件保存失败：%1\n%2").arg(QDir::toNativeSeparators(path), error),
            MessSystemError);
        return false;
    }
    const QString written = QStringLiteral("已导出到：") + QDir::toNativeSeparators(path);
    if (!visible) {
        ShowMess(written, MessInfo);
        return true;
    }
    // The spreadsheet program shows the workbook; when the desktop has none, the workbook is
    // still written: say where it is, as news, not as a failure.
    host.openDocument(path,
        [written] { ShowMess(written + QStringLiteral("\n本机没有能打开 .xlsx 文件的程序。"), MessInfo); });
    return true;
}
