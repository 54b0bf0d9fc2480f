/*
 * Turns a grid into a TableDescription and has TableWriter save it. ExportGridToExcel drives the
 * whole path: it asks for a file name, writes, and then optionally opens the result. Cell values
 * are not copied into the description but fetched through a callback while the writer runs.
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
    for (int p = 0; p < columns.size(); ++p) {
        // Hidden columns are skipped but p still advances, so the later ones keep their screen
        // positions. A width of 70 pixels becomes 10 characters; 14 would give 2 and is raised to
        // 4.
        if (!columns[p].visible)
            continue;
        // Spreadsheet widths count characters of about seven pixels.
        table.columns << TableColumn {columns[p].caption, p, columns[p].field, columns[p].displayFormat,
            qMax(4.0, columns[p].width / 7.0)};
        modelColumns << grid->columnIndex(columns[p].field);
    }
    DataGridModel* model = grid->model();
    table.rowCount = grid->rowCount();
    // Maps the description's column number to the model's. The callback holds a plain pointer to
    // the model, so the description is usable only while that model exists.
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
    // A name such as "report.v2" becomes "report.v2.xlsx". An .xlsx ending in any letter case is
    // kept.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    QString error;
    if (!GridExport::write(grid, title, path, &error)) {
        ShowMess(QStringLiteral("导出文件保存失败：") + QDir::toNativeSeparators(path), MessError);
        return false;
    }
    if (visible) {
        // Nothing on the desktop may take the file: say so, and where it is kept.
        host.openDocument(path, [path] {
            ShowMess(QStringLiteral("系统中的MS Excel软件没有安装或安装不正确！\n导出的文件已保存在：")
                    + QDir::toNativeSeparators(path),
                MessError);
        });
    }
    // Reports the write alone; a failure to open the document does not change it.
    return true;
}
