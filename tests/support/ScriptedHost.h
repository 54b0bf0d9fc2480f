#pragma once

#include "HostServices.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

// Host services for tests: records every message and program start, answers questions from a
// script (no when the script is empty) and installs itself for its lifetime.
class ScriptedHost : public HostServices
{
public:
    ScriptedHost();
    ~ScriptedHost() override;

    int showMess(const QString& text, int kind) override;
    bool inputText(const QString& title, const QString& prompt, QString* value, InputEcho echo) override;
    using HostServices::inputText;
    QString chooseOpenFile(const QString& title, const QString& dir, const QString& filter) override;
    QString chooseSaveFile(const QString& title, const QString& suggested, const QString& filter) override;
    // The next of saveFilters is the filter chosen (none left: none told).
    QString chooseSaveFileAs(const QString& title, const QString& suggested, const QString& filter,
        QString* chosenFilter) override;
    QString chooseFolder(const QString& title, const QString& dir) override;
    QString chooseColour(const QString& title, const QString& initial) override;
    bool openWithDefaultProgram(const QString& path) override;
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& program, const QStringList& args) override;
    // Runs the next script of dialogs; without one, a dialog that asks for a text takes the next
    // input: it is typed into the dialog's line edit and the default button is pressed, so the
    // dialog's own checks decide the result (in the test programs with widgets, which install
    // typeInput). No input (or an empty one) cancels.
    int runDialog(QObject* dialog) override;
    // Types the first of inputs into a dialog and returns its result; installed by the test
    // programs with widgets, so that this host itself needs none.
    static void setTypeInput(std::function<int(QObject* dialog, QStringList& inputs)> typeInput);

    // Answers for the coming questions, in order.
    QList<int> answers;
    // Answers for input boxes and choosers (empty text = cancelled).
    QStringList inputs;
    // The filters chosen in the coming save dialogs that tell theirs, in order.
    QStringList saveFilters;
    // How each input box asked (its prompt and echo mode), in order.
    QList<QPair<QString, InputEcho>> inputBoxes;
    bool openSucceeds = true;
    // Scripts for the coming dialogs, in order: each fills its dialog and returns the result.
    QList<std::function<int(QObject*)>> dialogs;

    QList<QPair<QString, int>> messages;
    QStringList started;
    QStringList opened;

    QStringList texts() const;

private:
    HostServices* m_previous;
    static std::function<int(QObject*, QStringList&)> s_typeInput;
};
