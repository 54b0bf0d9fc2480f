// Test entry of the programs with widgets: a Qt application on the offscreen platform, so
// database drivers, fonts and widgets work without a display, and dialogs that ask for a text
// take the scripted host's inputs.
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Types the next input into the dialog's line edit and presses the default button, so the
// dialog's own checks decide the result; no input (or an empty one) cancels.
int typeInput(QObject* dialog, QStringList& inputs)
{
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedHost::setTypeInput(typeInput);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    DropTestTemplates();
    return rc;
}
