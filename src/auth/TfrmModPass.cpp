/*
 * Asks for the old password and the new one twice, then hands the three texts to
 * OperatorAdmin::ChangePassword together with the operator name given at construction. The dialog
 * does no checking of its own and reads only the Mismatch outcome from the result. The name is
 * fixed for the dialog's lifetime, so the label and the change always concern the same operator.
 */
#include "TfrmModPass.h"

#include "DataServices.h"
#include "FormHelpers.h"
#include "OperatorAdmin.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModPass::TfrmModPass(DataServices& dm, const QString& operName, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_operName(operName)
{
    setObjectName(QStringLiteral("TfrmModPass"));
    setWindowTitle(QStringLiteral("更改密码"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("当前操作员：") + operName + QLatin1Char(' '), this));
    auto* group = new QGroupBox(QStringLiteral("更改登录密码"), this);
    auto* form = new QFormLayout(group);
    // The group is the parent of each edit, so Qt deletes the edits with the dialog and the public
    // pointers need no delete.
    auto makeEdit = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        MakePasswordEdit(e);
        return e;
    };
    edtOldPass = makeEdit("edtOldPass");
    edtNewPass = makeEdit("edtNewPass");
    edtAdjustPass = makeEdit("edtAdjustPass");
    form->addRow(QStringLiteral("旧密码："), edtOldPass);
    form->addRow(QStringLiteral("新密码："), edtNewPass);
    form->addRow(QStringLiteral("再输一遍："), edtAdjustPass);
    top->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    // QDialog would otherwise let Enter press an auto-default button, while Enter is meant to go
    // to EnterMovesFocus here.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmModPass::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
    setMinimumWidth(320);
}

void TfrmModPass::btnOkClick()
{
    const OperatorAdmin::PasswordChange result = OperatorAdmin::ChangePassword(
        m_dm, m_operName, edtOldPass->text(), edtNewPass->text(), edtAdjustPass->text());
    if (result == OperatorAdmin::PasswordChange::Mismatch) {
        edtNewPass->clear();
        edtAdjustPass->clear();
    }
    accept();
}
