#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Message kinds of ShowMess.
// MessConfirm is the system box titled "系统提示" with 确定 and 取消 (answered as yes and no);
// MessSystemError the system box titled "错误" with the error icon; MessReconnect a warning with
// "重新连接" (answered as yes) and "取消".
enum MessKind {
    MessInfo = 0,
    MessQuestion = 1,
    MessWarning = 2,
    MessError = 3,
    MessConfirm = 4,
    MessSystemError = 5,
    MessReconnect = 6
};
// Answers of a question (kind 1).
enum MessResult { MessYes = 1, MessNo = 2 };
// How an input box shows what is typed: as typed, or masked (passwords).
enum class InputEcho { Normal, Password };

// Every modal interaction of the program with the person or the desktop goes through this
// interface: message boxes, input boxes, file and folder choosers, opening a file with its
// default program, starting another program and running the program's own modal dialogs. The widget
// implementation lives in the user interface layer; tests install a scripted one.
class HostServices
{
public:
    virtual ~HostServices() = default;

    // Kind 0 information, 1 question (returns MessYes or MessNo), 2 warning, 3 error, 4 confirm,
    // 5 system error, 6 the offer to reconnect (MessYes or MessNo).
    virtual int showMess(const QString& text, int kind) = 0;
    // Returns false when cancelled. A Password box shows masks instead of what is typed.
    virtual bool inputText(const QString& title, const QString& prompt, QString* value, InputEcho echo) = 0;
    bool inputText(const QString& title, const QString& prompt, QString* value)
    {
        return inputText(title, prompt, value, InputEcho::Normal);
    }
    // Empty when cancelled. filter in Qt notation ("Excel文件 (*.xls)").
    virtual QString chooseOpenFile(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& title, const QString& suggested, const QString& filter) = 0;
    // As chooseSaveFile; *chosenFilter gets the filter chosen in the dialog, empty when it tells
    // none (the default, which asks chooseSaveFile).
    virtual QString chooseSaveFileAs(
        const QString& title, const QString& suggested, const QString& filter, QString* chosenFilter);
    virtual QString chooseFolder(const QString& title, const QString& dir) = 0;
    // A colour as "#rrggbb", starting from initial; empty when cancelled (the default).
    virtual QString chooseColour(const QString& title, const QString& initial);
    // Opens a document with the desktop's default program; false when nothing could open it.
    virtual bool openWithDefaultProgram(const QString& path) = 0;
    // Opens a document with the desktop's default program without waiting for it. The desktop's
    // opener may learn only after a while that no program takes the file; failed then runs, on
    // the main thread, at once or later. By default openWithDefaultProgram's answer decides.
    virtual void openDocument(const QString& path, std::function<void()> failed);
    // Opens a web address in the desktop's browser; false when nothing could open it.
    virtual bool openUrl(const QString& url) = 0;
    // Starts a program without waiting for it; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& args) = 0;
    // Runs a modal dialog (a QDialog) and returns its result: 1 accepted, 0 rejected. The desktop
    // shows it and waits for the person; a script fills it and presses its buttons, so the
    // dialog's own checks run either way.
    virtual int runDialog(QObject* dialog) = 0;

    // The services in force. Never null: a silent fallback answers "no" until one is installed.
    static HostServices& instance();
    // Installs services (not owned); nullptr restores the fallback. Returns the previous ones.
    static HostServices* install(HostServices* services);
};

// The program-wide message box.
int ShowMess(const QString& text, int kind);
