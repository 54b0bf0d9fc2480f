#pragma once

#include "HostServices.h"

class QApplication;
class QCoreApplication;
class QMessageBox;
class QTranslator;
class QWidget;

// The desktop implementation of the host services: Qt message boxes, dialogs and the
// desktop's default programs.
class WidgetHostServices : public HostServices
{
public:
    int showMess(const QString& text, int kind) override;
    bool inputText(const QString& title, const QString& prompt, QString* value, InputEcho echo) override;
    using HostServices::inputText;
    QString chooseOpenFile(const QString& title, const QString& dir, const QString& filter) override;
    QString chooseColour(const QString& title, const QString& initial) override;
    QString chooseSaveFile(const QString& title, const QString& suggested, const QString& filter) override;
    QString chooseSaveFileAs(const QString& title, const QString& suggested, const QString& filter,
        QString* chosenFilter) override;
    QString chooseFolder(const QString& title, const QString& dir) override;
    bool openWithDefaultProgram(const QString& path) override;
    void openDocument(const QString& path, std::function<void()> failed) override;
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& program, const QStringList& args) override;
    int runDialog(QObject* dialog) override;

    // The title of message boxes (the application's).
    static QString title();
};

// Placement of a form before it is shown. Mode 0: the main window and the large list windows
// (most of the screen, centred). Mode 1: edit and selection dialogs (centred on the active
// window, kept on screen).
void DispFormPos(QWidget* form, int mode);

// Application-wide look: the simplified Chinese font, the title of message boxes and Qt's own
// texts (file dialogs, context menus) in Chinese.
void ApplyApplicationLook(QApplication& app, const QString& title);
// Gives every read-only text field, memo and spin box of the program the platform's read-only look
// (the window colour behind the text, as the desktop shows fields that cannot be typed in), now
// and whenever a field becomes read-only or editable. ApplyApplicationLook installs it.
void InstallReadOnlyLook(QApplication& app);

// The width a window needs for its title to show whole in its frame.
int TitleWidth(const QWidget* window);
// Widens a message box so that its frame shows the title whole (the program's name with its
// edition is longer than most messages).
void FitTitle(QMessageBox* box);

// Installs Qt's Chinese translations when they are installed; nullptr when they are not.
QTranslator* InstallQtTranslations(QCoreApplication& app);
