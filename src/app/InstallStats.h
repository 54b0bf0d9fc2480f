#pragma once

class CommandHost;
class DataServices;

// Gives the statistics menu's commands, and the depreciation statistics of 资产折旧, their forms.
void InstallStats(CommandHost& host, DataServices& dm);
