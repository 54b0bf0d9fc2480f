#pragma once

class CommandHost;
class DataServices;

// Gives the statistics menu's commands their forms.
void InstallStats(CommandHost& host, DataServices& dm);
