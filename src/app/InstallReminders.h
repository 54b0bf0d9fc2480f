#pragma once

class AssetRegister;
class DataServices;
class IniFile;
class TFrmMain;

// Opens the reminder window when the main window is first shown, if the configuration asks for
// it; a lending or an asset opened there becomes the current row of the register.
void InstallReminders(TFrmMain& main, AssetRegister& reg, DataServices& dm, IniFile& config);
