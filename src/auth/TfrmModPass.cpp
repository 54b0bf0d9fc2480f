#include "TfrmModPass.h"

#include "DataServices.h"
#include "FormHelpers.h"
#include "HostServices.h"
#include "PasswordHash.h"
#include "SqlValue.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

bool ChangeOperatorPassword(DataServices& dm, const QString& operName, const QString& oldPass,
                            const QString& newPass, const QString& repeated, bool* newPassRejected)
{
    if (newPassRejected)
        *newPassRejected = false;
    QSqlQuery q(dm.database());
    if (!dm.OpenQuery(QStringLiteral("select F_ID, F_PassWord from OperList where F_Name = :Name"), q,
                      {{QStringLiteral("Name"), operName}})
        || !q.next())
        return false;
    const int id = SqlValue::toInt(q.value(0));
    const QString stored = SqlValue::text(q.value(1));
    q.finish();
    if (!PasswordHash::verify(stored, oldPass)) {
        ShowMess(QStringLiteral("旧口令输入错误，不能更改！"), MessWarning);
        return false;
    }
    if (newPass.trimmed() != repeated.trimmed()) {
        ShowMess(QStringLiteral("新口令错误，不能更改！"), MessInfo);
        if (newPassRejected)
            *newPassRejected = true;
        return false;
    }
    const QString hash = PasswordHash::hash(newPass);
    if (hash.isEmpty()
        || !dm.ExecSql(QStringLiteral("update OperList set F_PassWord = :Pass where F_ID = :ID"),
                       {{QStringLiteral("Pass"), hash}, {QStringLiteral("ID"), id}}))
        return false;
    ShowMess(QStringLiteral("更改口令成功！"), MessInfo);
    return true;
}

TfrmModPass::TfrmModPass(DataServices& dm, const QString& operName, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_operName(operName)
{
    setObjectName(QStringLiteral("TfrmModPass"));
    setWindowTitle(QStringLiteral("更改密码"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("当前操作员：") + operName + QLatin1Char(' '), this));
    auto* group = new QGroupBox(QStringLiteral("更改登录密码"), this);
    auto* form = new QFormLayout(group);
    auto makeEdit = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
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
    bool rejected = false;
    ChangeOperatorPassword(m_dm, m_operName, edtOldPass->text(), edtNewPass->text(), edtAdjustPass->text(),
                           &rejected);
    if (rejected) {
        edtNewPass->clear();
        edtAdjustPass->clear();
    }
    accept();
}
