#pragma once

#include <functional>

class CommandHost;
class DataServices;

// The main window's "导入资产资料": the spreadsheet import wizard for the asset table.
// afterImport shows the register again once rows came in.
void InstallImport(CommandHost& host, DataServices& dm, std::function<void()> afterImport);
