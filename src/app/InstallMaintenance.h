#pragma once

#include <functional>

class TFrmMain;
class TdmData;

// The data maintenance commands of the main window ("数据备份恢复", "压缩修复数据库") and the
// automatic backup when the window is shown and when it closes. afterReconnect shows the data
// again once a restore has replaced the database.
void InstallMaintenance(TFrmMain& main, TdmData& dm, std::function<void()> afterReconnect);
