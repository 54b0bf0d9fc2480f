/*
 * Lists the rows of OperList in a grid, shows details of the current row beside it, and starts
 * adding, editing and deleting. Changes to the list end in openList, which runs the query again,
 * moves to a named operator if asked, and refreshes the details through QryTableAfterScroll. The
 * grid's row change signal leads to the same refresh. The editor hands back a name, and that name
 * finds the row again after the reload. No copy of the rows is kept here; each action reads the
 * grid's current row.
 */
#include "TfrmOperGl.h"

#include "DataGrid.h"
#include "DataServices.h"
#include "DeptModeButtons.h"
#include "HostServices.h"
#include "OperState.h"
#include "SqlValue.h"
#include "TFrmLimitGl.h"
#include "WidgetHostServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmOperGl::TfrmOperGl(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("TfrmOperGl"));
    setWindowTitle(QStringLiteral("操作员权限管理"));
    auto* top = new QHBoxLayout(this);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({GridColumn {QStringLiteral("F_Name"), QStringLiteral("操作员"), 140},
        GridColumn {QStringLiteral("F_dept"), QStringLiteral("部门"), 140}});
    DBGridEh1->setHeadingSort(DataGrid::HeadingSort::Off);
    // Disabled operators get the alert colours. They can only appear while CheckBox1 is ticked,
    // because the query in openList otherwise leaves them out.
    DBGridEh1->setRowColorHook([](const DataGridRow& r) -> std::optional<DataGridRowColors> {
        if (SqlValue::toBool(r.value(QStringLiteral("F_Flag"))))
            return DataGrid::alertColors();
        return std::nullopt;
    });
    top->addWidget(DBGridEh1, 3);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("其他描述："), this));
    memMem = new QPlainTextEdit(this);
    memMem->setReadOnly(true);
    memMem->setMaximumHeight(90);
    side->addWidget(memMem);
    auto* modeBox = new QGroupBox(this);
    auto* modeGrid = new QGridLayout(modeBox);
    rgDeptFlag = AddDeptModeButtons(modeBox, modeGrid, 1, false);
    edtDeptQX = new QLineEdit(modeBox);
    edtDeptQX->setReadOnly(true);
    modeGrid->addWidget(edtDeptQX, 3, 0);
    // The field is visible in mode 2 only. Keeping its space while hidden stops the side panel
    // from jumping when the selection moves between operators with different modes.
    QSizePolicy keep = edtDeptQX->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    edtDeptQX->setSizePolicy(keep);
    side->addWidget(modeBox);
    CheckBox1 = new QCheckBox(QStringLiteral("显示禁用操作员"), this);
    side->addWidget(CheckBox1);
    side->addStretch();
    auto* add = new QPushButton(QStringLiteral("新增"), this);
    auto* edit = new QPushButton(QStringLiteral("修改"), this);
    auto* del = new QPushButton(QStringLiteral("删除"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // Without this, Enter in the dialog could press one of these buttons, deletion included.
    for (QPushButton* b : {add, edit, del, close}) {
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    top->addLayout(side, 2);

    connect(add, &QPushButton::clicked, this, &TfrmOperGl::Button1Click);
    connect(edit, &QPushButton::clicked, this, &TfrmOperGl::Button2Click);
    connect(del, &QPushButton::clicked, this, &TfrmOperGl::Button3Click);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &TfrmOperGl::Button2Click);
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, &TfrmOperGl::QryTableAfterScroll);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { openList(); });
    resize(640, 420);
    // Comes last because it fills the grid and the detail widgets, so all of them must exist by
    // now.
    FormShow();
}

void TfrmOperGl::FormShow()
{
    openList();
}

// Builds the query from the state of CheckBox1, so a reload always follows the current filter.
// "where (1=1)" lets the optional condition be appended with a plain "and". A null F_flag counts
// as 0, which means the operator is listed. If the filter hides locateName, as with an operator
// just saved as disabled, the query does not return that row.
void TfrmOperGl::openList(const QString& locateName)
{
    QString sql = QStringLiteral("select * from OperList where (1=1) ");
    if (!CheckBox1->isChecked())
        sql += QStringLiteral("and isNull(F_flag,0) = 0 ");
    sql += QStringLiteral("order by F_ID");
    DBGridEh1->open(m_dm, sql);
    if (!locateName.isEmpty())
        DBGridEh1->locate(QStringLiteral("F_Name"), locateName);
    // Called directly so that the details are also brought up to date, or emptied, when the result
    // has no rows to move to.
    QryTableAfterScroll();
}

// Copies the current row into the detail widgets, or blanks them and selects mode 0 when the grid
// is empty.
void TfrmOperGl::QryTableAfterScroll()
{
    const bool any = DBGridEh1->rowCount() > 0;
    memMem->setPlainText(any ? SqlValue::text(DBGridEh1->value(QStringLiteral("F_Mem"))) : QString());
    // The stored mode is forced into 0 to 2, since it picks a button by id and button() returns
    // null for an unknown one. A stored 5 becomes 2 and a stored -1 becomes 0. The group must
    // therefore hold buttons with the ids 0, 1 and 2.
    const int mode = any ? qBound(0, SqlValue::toInt(DBGridEh1->value(QStringLiteral("F_deptFlag"))), 2) : 0;
    rgDeptFlag->button(mode)->setChecked(true);
    edtDeptQX->setText(mode == 2 ? SqlValue::text(DBGridEh1->value(QStringLiteral("F_deptQX"))) : QString());
    edtDeptQX->setVisible(mode == 2);
}

// Decides by the name in the current row, not by its F_ID. Both callers make sure first that the
// grid has a row.
bool TfrmOperGl::currentIsAdmin() const
{
    return OperState::IsAdminName(SqlValue::text(DBGridEh1->value(QStringLiteral("F_Name"))));
}

void TfrmOperGl::Button1Click()
{
    const QString saved = ShowLimitEditor(m_dm, 0, this);
    if (!saved.isEmpty())
        openList(saved);
}

// Also runs on a double click in the grid, so the checks for an empty list and for the
// administrator belong here and not in the state of the button.
void TfrmOperGl::Button2Click()
{
    if (DBGridEh1->rowCount() == 0) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    if (currentIsAdmin()) {
        ShowMess(QStringLiteral("此用户为系统默认用户，不能修改和编辑！"), MessError);
        return;
    }
    const QString saved
        = ShowLimitEditor(m_dm, SqlValue::toInt(DBGridEh1->value(QStringLiteral("F_ID"))), this);
    // An empty name means nothing was saved; the grid then stays as it is, with its current row.
    if (!saved.isEmpty())
        openList(saved);
}

void TfrmOperGl::Button3Click()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    if (currentIsAdmin()) {
        ShowMess(QStringLiteral("此用户为系统默认用户，不能删除！"), MessError);
        return;
    }
    const QString name = SqlValue::text(DBGridEh1->value(QStringLiteral("F_Name")));
    if (ShowMess(QStringLiteral("真的要删除当前操作员 \"") + name + QStringLiteral("\" 吗？"), MessQuestion)
        != MessYes)
        return;
    // The operator's grants stay in OperLimit; saving an operator of that name replaces them.
    if (m_dm.DeleteById(
            QStringLiteral("OperList"), SqlValue::toInt(DBGridEh1->value(QStringLiteral("F_ID")))))
        openList();
}

void ShowOperatorList(DataServices& dm, QWidget* parent)
{
    TfrmOperGl dlg(dm, parent);
    DispFormPos(&dlg, 1);
    dlg.exec();
}
