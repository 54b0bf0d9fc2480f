/*
 * Shows and edits one operator: name, department, password, disabled flag, department restriction
 * and the list of granted rights. The constructor builds the form and fills the rights list, then
 * loadOperator() puts in the stored values when an existing operator is edited. Changes stay in
 * the widgets until BitBtn1Click() gathers them into a record and hands it to OperatorAdmin::Save,
 * whose result decides whether the dialog closes or which field gets the focus. ShowLimitEditor()
 * runs the dialog and passes the saved name back to the caller.
 */
#include "TFrmLimitGl.h"

#include "CodeListCombo.h"
#include "DeptModeButtons.h"
#include "FormHelpers.h"
#include "HostServices.h"
#include "OperatorAdmin.h"
#include "SqlValue.h"
#include "StandardIcon.h"
#include "TDLGselectDeptSTR.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

// An operatorId of 0 means a new operator: nothing is loaded, and the password fields get no hint
// that they may stay empty.
TFrmLimitGl::TFrmLimitGl(DataServices& dm, int operatorId, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_id(operatorId)
{
    setObjectName(QStringLiteral("TFrmLimitGl"));
    setWindowTitle(QStringLiteral("操作员"));
    auto* top = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    cbbName = new CodeListCombo(m_dm, QStringLiteral("user"), this);
    cbbName->setObjectName(QStringLiteral("cbbName"));
    cbbName->lineEdit()->setMaxLength(50);
    cbbName->setProperty("imeMode", QStringLiteral("chinese"));
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    MakePasswordEdit(edtPassWord);
    edtRepPass = new QLineEdit(this);
    edtRepPass->setObjectName(QStringLiteral("edtRepPass"));
    MakePasswordEdit(edtRepPass);
    cbbDept = new CodeListCombo(m_dm, QStringLiteral("usedept"), this);
    cbbDept->setObjectName(QStringLiteral("cbbDept"));
    cbbDept->lineEdit()->setMaxLength(50);
    cbbDept->setProperty("imeMode", QStringLiteral("chinese"));
    CheckBox1 = new QCheckBox(QStringLiteral("用户禁用"), this);
    Mem1 = new QPlainTextEdit(this);
    Mem1->setObjectName(QStringLiteral("Mem1"));
    Mem1->setProperty("imeMode", QStringLiteral("chinese"));
    Mem1->setMaximumHeight(80);
    form->addRow(QStringLiteral("用户名称："), cbbName);
    form->addRow(QStringLiteral("初始密码："), edtPassWord);
    form->addRow(QStringLiteral("密码确认："), edtRepPass);
    form->addRow(QStringLiteral("所在部门："), cbbDept);
    form->addRow(QString(), CheckBox1);
    form->addRow(QStringLiteral("详细描述："), Mem1);
    left->addLayout(form);

    auto* modeBox = new QGroupBox(this);
    auto* modeGrid = new QGridLayout(modeBox);
    rgDeptFlag = AddDeptModeButtons(modeBox, modeGrid, 2, true);
    cbeDeptQX = new QLineEdit(modeBox);
    cbeDeptQX->setObjectName(QStringLiteral("cbeDeptQX"));
    cbeDeptQX->setMaxLength(255);
    QAction* pick
        = cbeDeptQX->addAction(StandardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("部门选择"));
    // The three mode buttons in two columns take grid rows 0 and 1, so the department field goes
    // into row 2 and spans both columns.
    modeGrid->addWidget(cbeDeptQX, 2, 0, 1, 2);
    // Its room is kept while it is hidden, so choosing a mode moves no other field.
    QSizePolicy keep = cbeDeptQX->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    cbeDeptQX->setSizePolicy(keep);
    cbeDeptQX->setVisible(false);
    left->addWidget(modeBox);
    top->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("权限属性："), this));
    clbOperLimt = new QListWidget(this);
    clbOperLimt->setObjectName(QStringLiteral("clbOperLimt"));
    MakeTwoColumnList(clbOperLimt, 150, 20);
    right->addWidget(clbOperLimt);
    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("全选"), this);
    auto* none = new QPushButton(QStringLiteral("不选"), this);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field would
    // then click one of them. Here Enter is left to EnterMovesFocus, installed below.
    for (QPushButton* b : {all, none, save, close})
        b->setAutoDefault(false);
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    right->addLayout(buttons);
    top->addLayout(right, 4);

    connect(all, &QPushButton::clicked, this, [this] { setAllRights(true); });
    connect(none, &QPushButton::clicked, this, [this] { setAllRights(false); });
    connect(save, &QPushButton::clicked, this, &TFrmLimitGl::BitBtn1Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(rgDeptFlag, &QButtonGroup::idClicked, this, &TFrmLimitGl::rgDeptFlagClick);
    connect(pick, &QAction::triggered, this, &TFrmLimitGl::cbeDeptQXButtonClick);
    EnterMovesFocus::install(this);

    // A null F_flag counts as 0, so only rights explicitly flagged 1 are offered. The list must be
    // complete before loadOperator() runs, which ticks existing items and adds none.
    for (const QString& right :
        m_dm.ComboItems(QStringLiteral("select F_name from limits where isNull(F_flag,0) = 1"))) {
        // The item adds itself to the list, which then owns it. Its check box is drawn only once a
        // check state has been set, so the unchecked state is set explicitly.
        auto* item = new QListWidgetItem(right, clbOperLimt);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (m_id != 0)
        loadOperator();
}

// Called once, at the end of the constructor, as it needs the finished widgets. When the query
// fails or finds no row, the fields stay as the constructor left them.
void TFrmLimitGl::loadOperator()
{
    QSqlQuery q(m_dm.database());
    if (!m_dm.OpenQuery(
            QStringLiteral("select F_Name, F_dept, F_Flag, F_Mem, F_deptFlag, F_deptQX from OperList "
                           "where F_ID = :ID"),
            q, {{QStringLiteral("ID"), m_id}})
        || !q.next())
        return;
    cbbName->setEditText(SqlValue::text(q.value(0)));
    cbbDept->setEditText(SqlValue::text(q.value(1)));
    CheckBox1->setChecked(SqlValue::toBool(q.value(2)));
    Mem1->setPlainText(SqlValue::text(q.value(3)));
    // The group has buttons for ids 0 to 2 only, and button() returns null for another id. A
    // stored 7 therefore becomes 2 and a stored -1 becomes 0 before the button is used.
    const int mode = qBound(0, SqlValue::toInt(q.value(4)), 2);
    rgDeptFlag->button(mode)->setChecked(true);
    cbeDeptQX->setText(mode == 2 ? SqlValue::text(q.value(5)) : QString());
    // Setting a radio button from code does not emit idClicked, so rgDeptFlagClick() is not run
    // and the visibility has to be set here.
    cbeDeptQX->setVisible(mode == 2);
    q.finish();
    // The stored password is a hash and cannot be shown: empty fields keep it.
    const QString hint = QStringLiteral("不修改请留空");
    edtPassWord->setPlaceholderText(hint);
    edtRepPass->setPlaceholderText(hint);
    // Grants are looked up by the operator's name, not the id, so the name field must have been
    // filled first. Matching against the list ignores case.
    const QStringList grants = OperatorAdmin::Grants(m_dm, cbbName->currentText());
    for (int i = 0; i < clbOperLimt->count(); ++i)
        if (grants.contains(clbOperLimt->item(i)->text(), Qt::CaseInsensitive))
            clbOperLimt->item(i)->setCheckState(Qt::Checked);
}

// Changes only the ticks on screen; closing the dialog without saving discards them.
void TFrmLimitGl::setAllRights(bool checked)
{
    for (int i = 0; i < clbOperLimt->count(); ++i)
        clbOperLimt->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TFrmLimitGl::rgDeptFlagClick()
{
    // Hiding the field does not clear it: going from mode 2 to 0 and back brings the same
    // departments up again.
    cbeDeptQX->setVisible(rgDeptFlag->checkedId() == 2);
}

void TFrmLimitGl::cbeDeptQXButtonClick()
{
    // No check for a cancelled picker is needed, because it then returns the text it was given.
    cbeDeptQX->setText(SelectDeptString(m_dm, cbeDeptQX->text(), this));
}

void TFrmLimitGl::BitBtn1Click()
{
    OperatorAdmin::Record r;
    r.id = m_id;
    r.name = cbbName->currentText();
    r.password = edtPassWord->text();
    r.dept = cbbDept->currentText();
    r.mem = Mem1->toPlainText();
    r.disabled = CheckBox1->isChecked();
    // checkedId() is -1 when no button is checked; that is stored as mode 0.
    r.deptFlag = qMax(0, rgDeptFlag->checkedId());
    // Passed on in every mode, so a list typed in mode 2 still reaches Save after a switch to mode
    // 0.
    r.deptQX = cbeDeptQX->text();
    QStringList grants;
    for (int i = 0; i < clbOperLimt->count(); ++i)
        if (clbOperLimt->item(i)->checkState() == Qt::Checked)
            grants << clbOperLimt->item(i)->text();
    // The old password is kept only for an existing operator with both fields empty. If just the
    // confirmation is filled in, keep is false and Save receives both texts. For a new operator it
    // is false even when both are empty.
    const bool keep = m_id != 0 && edtPassWord->text().isEmpty() && edtRepPass->text().isEmpty();
    using R = OperatorAdmin::SaveResult;
    switch (OperatorAdmin::Save(m_dm, r, edtRepPass->text(), keep, grants)) {
    case R::Saved:
        // Set before accept() ends the dialog, as ShowLimitEditor() reads it right after exec()
        // returns.
        m_savedName = r.name.trimmed();
        accept();
        return;
    // From here on the dialog stays open with everything typed still in place, and the focus goes
    // to the field to correct.
    case R::EmptyName:
    case R::Duplicate:
        cbbName->setFocus();
        return;
    case R::PasswordMismatch:
        edtRepPass->setFocus();
        return;
    case R::Declined:
        cbeDeptQX->setFocus();
        return;
    case R::Failed:
        return;
    }
}

// An empty result means that nothing was saved, so a caller can tell a closed dialog from a saved
// operator.
QString ShowLimitEditor(DataServices& dm, int operatorId, QWidget* parent)
{
    TFrmLimitGl dlg(dm, operatorId, parent);
    DispFormPos(&dlg, 1);
    return dlg.exec() == QDialog::Accepted ? dlg.savedName() : QString();
}
