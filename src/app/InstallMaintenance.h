#pragma once

#include <functional>

class AssetRegister;
class DataServices;
class IniFile;
class TFrmMain;
class TdmData;

// The data maintenance commands of the main window ("数据备份恢复", "压缩修复数据库") and the
// automatic backup when the window is shown and when it closes. afterReconnect shows the data
// again once a restore has replaced the database.
void InstallMaintenance(TFrmMain& main, TdmData& dm, std::function<void()> afterReconnect);

// Reads again everything the running program keeps from the database, for when a restore has put
// another database under it: the login state (organisation, own department and restriction,
// custom settings and decimals, number patterns), the operator's rights, the custom captions and
// the category tree; then lists the register again. Code lists are read when a box is entered.
void ReadDatabaseAgain(TFrmMain& main, AssetRegister& reg, DataServices& dm, IniFile* config);
