#pragma once

class CommandHost;
class TdmData;

// Gives the system administration commands their forms: company information, custom settings,
// the work log viewer and data clearing.
void InstallAdmin(CommandHost& host, TdmData& dm);
