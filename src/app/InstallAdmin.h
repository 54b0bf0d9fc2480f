#pragma once

#include <functional>

class CommandHost;
class TdmData;

// Gives the system administration commands their forms: company information, custom settings,
// the work log viewer and data clearing. settingsSaved runs after the custom settings form closes,
// for the register to show the captions and decimals it may have changed.
void InstallAdmin(CommandHost& host, TdmData& dm, std::function<void()> settingsSaved = {});
