#pragma once

#include "DataServices.h"

#include <QString>

class DataGrid;

// Rebuilds the grid's columns from the stored layout of key (cfg_Grid). A key without usable rows
// leaves the grid's columns as they are. A database failure shows "操作失败，请检查数据连接... "
// and also leaves them. Called when a form opens, before its rows are filled.
void LoadGridLayout(DataServices& dm, DataGrid* grid, const QString& key);

// Stores the grid's columns, at their screen positions, into the rows of key; columns without a
// stored row are left out. Callers ask "真的要保存当前网格设置吗？" first.
void SaveGridLayout(DataServices& dm, DataGrid* grid, const QString& key);
// "保存当前设置": asks "真的要保存当前网格设置吗？" and on yes saves the layout under key.
void AskSaveGridLayout(DataServices& dm, DataGrid* grid, const QString& key);
