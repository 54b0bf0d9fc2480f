#pragma once

#include <functional>

class CommandHost;
class DataServices;

// Gives the 盘点 menu's commands their forms: 资产盘点 (the stocktakes, counting and results) and
// 处理盘点结果 (the same, with the apply offered). applied: run once results went into the
// register (the register's list is read again).
void InstallStocktake(CommandHost& host, DataServices& dm, std::function<void()> applied);
