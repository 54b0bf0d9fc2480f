/*
 * Passes column layouts between a grid and the storage behind GridLayout; a null grid is accepted
 * and nothing is read or written for it.
 */
#include "DataGridLayout.h"

#include "HostServices.h"

#include "DataGrid.h"
#include "GridLayout.h"

void LoadGridLayout(DataServices& dm, DataGrid* grid, const QString& key)
{
    QList<GridColumn> columns;
    // The grid is tested before the read, and an empty list stops here because setColumns would
    // replace the present columns with none.
    if (!grid || !GridLayout::Read(dm, key, &columns) || columns.isEmpty())
        return;
    grid->setColumns(columns);
}

void SaveGridLayout(DataServices& dm, DataGrid* grid, const QString& key)
{
    if (grid)
        GridLayout::Write(dm, key, grid->columns());
}

void AskSaveGridLayout(DataServices& dm, DataGrid* grid, const QString& key)
{
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) == MessYes)
        SaveGridLayout(dm, grid, key);
}
