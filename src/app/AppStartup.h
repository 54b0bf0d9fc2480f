#pragma once

class AppPaths;
class QApplication;

// The program's start-up: splash, data module and connection, main window, login, message
// loop. Returns the exit code.
int RunQuorvex(QApplication& app, const AppPaths& paths);
