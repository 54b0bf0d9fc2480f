/*
 * Stands in for the user: what the program shows or opens is recorded, and what it asks is
 * answered from lists the test filled beforehand. Answers are taken from the front and used up, so
 * their order must match the order of the questions. An empty list gives the declining result, so
 * a forgotten answer cannot hang a test.
 */
#include "ScriptedHost.h"

std::function<int(QObject*, QStringList&)> ScriptedHost::s_typeInput;

void ScriptedHost::setTypeInput(std::function<int(QObject* dialog, QStringList& inputs)> typeInput)
{
    s_typeInput = std::move(typeInput);
}

ScriptedHost::ScriptedHost()
{
    // install hands back the host it replaces, and the destructor reinstalls that one; nested
    // hosts must therefore go in reverse order.
    m_previous = HostServices::install(this);
}

ScriptedHost::~ScriptedHost()
{
    HostServices::install(m_previous);
}

int ScriptedHost::showMess(const QString& text, int kind)
{
    messages.append({text, kind});
    // Plain notices return here without using up an answer, so a test queues answers for real
    // questions alone.
    if (kind != MessQuestion && kind != MessConfirm && kind != MessReconnect)
        return 0;
    return answers.isEmpty() ? MessNo : answers.takeFirst();
}

bool ScriptedHost::inputText(const QString&, const QString& prompt, QString* value, InputEcho echo)
{
    inputBoxes.append({prompt, echo});
    if (inputs.isEmpty())
        return false;
    const QString v = inputs.takeFirst();
    if (v.isEmpty())
        return false;
    *value = v;
    return true;
}

QString ScriptedHost::chooseOpenFile(const QString&, const QString&, const QString&)
{
    return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

QString ScriptedHost::chooseSaveFile(const QString&, const QString&, const QString&)
{
    return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

QString ScriptedHost::chooseSaveFileAs(
    const QString& title, const QString& suggested, const QString& filter, QString* chosenFilter)
{
    // A filter is used up only when the caller asks for one, and even if the empty path that
    // follows cancels the save.
    if (chosenFilter)
        *chosenFilter = saveFilters.isEmpty() ? QString() : saveFilters.takeFirst();
    return chooseSaveFile(title, suggested, filter);
}

QString ScriptedHost::chooseFolder(const QString&, const QString&)
{
    return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

QString ScriptedHost::chooseColour(const QString&, const QString&)
{
    return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

bool ScriptedHost::openWithDefaultProgram(const QString& path)
{
    opened << path;
    return openSucceeds;
}

bool ScriptedHost::openUrl(const QString& url)
{
    opened << url;
    return openSucceeds;
}

bool ScriptedHost::startProgram(const QString& program, const QStringList&)
{
    started << program;
    return true;
}

QStringList ScriptedHost::texts() const
{
    QStringList out;
    for (const auto& m : messages)
        out << m.first;
    return out;
}

int ScriptedHost::runDialog(QObject* dialog)
{
    // The script leaves the list before it runs, so a dialog opened from inside it gets the next
    // one.
    if (!dialogs.isEmpty())
        return dialogs.takeFirst()(dialog);
    // Without widgets there is no dialog to type into: it is rejected (0).
    return s_typeInput ? s_typeInput(dialog, inputs) : 0;
}
