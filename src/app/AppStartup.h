#pragma once

#include <QString>

class QApplication;

// The program's start-up: splash, data module and connection, main window, login, message
// loop. Returns the exit code.
int RunQuorvex(QApplication& app, const QString& appDir);

// Application-wide look: the Chinese font and the application title.
void ApplyApplicationLook(QApplication& app);
