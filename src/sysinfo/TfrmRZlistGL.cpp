#include "TfrmRZlistGL.h"

#include "CodeListCombo.h"
#include "FormHelpers.h"
#include "FormParts.h"
#include "GridPrint.h"
#include "HostServices.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>

// Must stay static: the constructor calls it to feed the base class, before this object's own
// members exist.
QueryListForm::Settings TfrmRZlistGL::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("rzlistgl");
    s.exportTitle = QStringLiteral("工作日志列表");
    s.headingSort = DataGrid::HeadingSort::Sort;
    return s;
}

TfrmRZlistGL::TfrmRZlistGL(DataServices& dm, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
{
    setObjectName(QStringLiteral("frmRZlistGL"));
    setWindowTitle(QStringLiteral("工作日志管理"));
    tbDel = addCommand(QStringLiteral("tbDel"), QStringLiteral("清除"), true);
    // The viewer prints the grid itself: it has no report to design.
    tbSet->setVisible(false);
    connect(tbDel, &QAction::triggered, this, &TfrmRZlistGL::tbDelClick);

    addDateRange(QStringLiteral("操作日期："));
    cbbOperType = NamedCodeCombo(dm, "", "cbbOperType");
    cbbOperType->setItemSource([&dm](bool* ok) {
        return dm.ComboItems(
            QStringLiteral("select distinct F_operType from LogRec where F_operType <> '' "), {}, ok);
    });
    // The condition is the text typed: completing "登录" to the first entry it begins with would
    // narrow the search to that one operation.
    cbbOperType->setCompleter(nullptr);
    addFilter(QStringLiteral("操作类型："), cbbOperType);
    cbbEmpName = NamedCodeCombo(dm, "", "cbbEmpName");
    cbbEmpName->setItemSource([&dm](bool* ok) {
        return dm.ComboItems(
            QStringLiteral("select distinct F_empName from LogRec where F_EmpName <> '' "), {}, ok);
    });
    addFilter(QStringLiteral("操 作 员："), cbbEmpName);

    DBGridEh1->setColumns({ListColumn("F_EmpName", "操作员", 90), ListColumn("F_OperType", "操作类型", 260),
        ListColumn("F_OperDate", "操作日期", 90, "", 1), ListColumn("F_OperTime", "操作时间", 80, "", 1)});
}

WorkLogFilter TfrmRZlistGL::filter() const
{
    // Index 0 is the range the constructor adds with addDateRange; without that call there would
    // be no element to read.
    const DateRangeFilter dates = dateRanges().at(0).filter();
    WorkLogFilter f;
    // A bound that is switched off leaves the default value in the filter, so each end of the
    // range can be open on its own.
    if (dates.fromOn)
        f.from = dates.from;
    if (dates.toOn)
        f.to = dates.to;
    f.operatorName = cbbEmpName->currentText();
    f.operation = cbbOperType->currentText();
    return f;
}

void TfrmRZlistGL::takeListing() const
{
    // Read just before the list: "清除" keeps what was written afterwards. A line written between
    // this and the list is listed but not cleared, which the clearing's count notices.
    m_listed = filter();
    m_listed.lastKey = WorkLogQuery::LastKey(dm(), m_listed);
    m_queried = true;
}

RowQuery TfrmRZlistGL::rowQuery() const
{
    takeListing();
    return WorkLogQuery::List(dm().dialect(), m_listed);
}

void TfrmRZlistGL::enableResultCommands(bool enabled)
{
    // The base class goes first, since it sets the commands by the flag; the loop then overrides
    // it for these five.
    QueryListForm::enableResultCommands(enabled);
    // Navigation and printing are there from the start; clearing and export need a list.
    for (QAction* a : {tbFirst, tbPrior, tbNext, tbLast, tbPrint})
        a->setEnabled(true);
}

void TfrmRZlistGL::tbPrintClick()
{
    if (!m_queried || DBGridEh1->rowCount() == 0)
        return;
    PrintGrid(DBGridEh1, QStringLiteral("工作日志列表"), 1, QStringLiteral("date"), QString());
}

void TfrmRZlistGL::tbDelClick()
{
    if (!m_queried)
        return;
    if (ShowMess(QStringLiteral("真的要清除当前所有工作日志记录吗？"), MessQuestion) != MessYes)
        return;
    QString error;
    // The row count on show goes along so that a log changed since listing can be told apart. Only
    // Cleared empties the grid and the count; the other outcomes leave the list standing.
    switch (WorkLogQuery::Clear(dm(), m_listed, DBGridEh1->rowCount(), &error)) {
    case WorkLogQuery::ClearOutcome::Cleared:
        DBGridEh1->close();
        StatusPanels[2]->setText(QStringLiteral("记录数/0"));
        break;
    case WorkLogQuery::ClearOutcome::ListChanged:
        ShowMess(QStringLiteral("工作日志在列出之后已有变化，没有清除任何记录。请重新查询后再清除。"),
            MessWarning);
        break;
    case WorkLogQuery::ClearOutcome::Failed:
        ShowMess(DataServices::deleteFailText() + error, MessError);
        break;
    }
}
