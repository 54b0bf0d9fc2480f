#include "ScriptedHost.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

ScriptedHost::ScriptedHost()
{
    m_previous = HostServices::install(this);
}

ScriptedHost::~ScriptedHost()
{
    HostServices::install(m_previous);
}

int ScriptedHost::showMess(const QString& text, int kind)
{
    messages.append({text, kind});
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
    if (!dialogs.isEmpty())
        return dialogs.takeFirst()(dialog);
    auto* d = qobject_cast<QDialog*>(dialog);
    if (!d || inputs.isEmpty())
        return QDialog::Rejected;
    const QString v = inputs.takeFirst();
    auto* edit = d->findChild<QLineEdit*>();
    if (v.isEmpty() || !edit)
        return QDialog::Rejected;
    edit->setText(v);
    d->setResult(QDialog::Rejected);
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
        if (b->isDefault()) {
            b->click();
            break;
        }
    }
    return d->result();
}
