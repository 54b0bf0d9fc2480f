/*
 * Lists the stocktakes the current operator gets from Stocktake::ListQuery and starts everything
 * that can be done with one: counting, viewing results, finishing, voiding, deleting and printing
 * place labels. The handlers that need a stocktake take its id from currentId and stop if there is
 * none. After their work they call requery, which reloads the rows and goes back to the same
 * stocktake, so the list shows what the dialog or operation changed.
 */
#include "TfrmStocktakeList.h"

#include "FormParts.h"
#include "HostServices.h"
#include "OperState.h"
#include "ReportJob.h"
#include "SqlQuerySource.h"
#include "SqlValue.h"
#include "Stocktake.h"
#include "StocktakeResults.h"
#include "TfrmStocktakeCount.h"
#include "TfrmStocktakeEdit.h"
#include "TfrmStocktakeResult.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QGroupBox>
#include <QSqlQuery>
#include <QTimer>

// Called while the base class is still being constructed, so it must not use any member of this
// class.
QueryListForm::Settings TfrmStocktakeList::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("stocktakeList");
    s.exportTitle = QStringLiteral("盘点任务");
    return s;
}

// mayApply is only handed on to the result window. The applied callback may be empty; resultClick
// tests it before the call.
TfrmStocktakeList::TfrmStocktakeList(
    DataServices& dm, bool mayApply, std::function<void()> applied, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
    , m_mayApply(mayApply)
    , m_applied(std::move(applied))
{
    setObjectName(QStringLiteral("frmStocktakeList"));
    setWindowTitle(QStringLiteral("资产盘点 - 盘点任务"));
    // The last argument is true for the commands that work on the current row; creating a
    // stocktake and printing labels also work on an empty list.
    tbNew = addCommand(QStringLiteral("tbNew"), QStringLiteral("新建"), false);
    tbCount = addCommand(QStringLiteral("tbCount"), QStringLiteral("盘点"), true);
    tbResult = addCommand(QStringLiteral("tbResult"), QStringLiteral("盘点结果"), true);
    tbFinish = addCommand(QStringLiteral("tbFinish"), QStringLiteral("完成盘点"), true);
    tbVoid = addCommand(QStringLiteral("tbVoid"), QStringLiteral("作废"), true);
    tbDelete = addCommand(QStringLiteral("tbDelete"), QStringLiteral("删除"), true);
    tbLabels = addCommand(QStringLiteral("tbLabels"), QStringLiteral("地点标签"), false);
    connect(tbNew, &QAction::triggered, this, &TfrmStocktakeList::newClick);
    connect(tbCount, &QAction::triggered, this, &TfrmStocktakeList::countClick);
    connect(tbResult, &QAction::triggered, this, &TfrmStocktakeList::resultClick);
    connect(tbFinish, &QAction::triggered, this, &TfrmStocktakeList::finishClick);
    connect(tbVoid, &QAction::triggered, this, &TfrmStocktakeList::voidClick);
    connect(tbDelete, &QAction::triggered, this, &TfrmStocktakeList::deleteClick);
    connect(tbLabels, &QAction::triggered, this, &TfrmStocktakeList::labelsClick);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this] { countClick(); });
    GroupBox1->hide();

    GridColumn name = ListColumn("F_name", "盘点名称", 200);
    name.footerKind = FooterKind::Text;
    name.footerValue = QStringLiteral("合  计");
    // The handlers also read F_state and F_rowver from the current row, though neither is a column
    // here, so the query has to keep returning both.
    DBGridEh1->setColumns(
        {ListColumn("F_ID", "编号", 50), name, ListColumn("F_date", "盘点日期", 90, "yyyy-MM-dd"),
            ListColumn("F_stateText", "状态", 60), ListColumn("F_expected", "应盘", 70),
            ListColumn("F_counted", "已盘", 70), ListColumn("F_empName", "建立人", 80),
            ListColumn("F_makeTime", "建立时间", 140, "yyyy-MM-dd hh:mm:ss"),
            ListColumn("F_finishTime", "完成时间", 140, "yyyy-MM-dd hh:mm:ss")});
}

// The zero timer puts the query off until control is back in the event loop. With this as its
// context, the call is dropped if the window is destroyed first.
void TfrmStocktakeList::formShowing()
{
    // The list is short: it opens with its rows.
    QTimer::singleShot(0, this, [this] { tbQueryClick(); });
}

RowQuery TfrmStocktakeList::rowQuery() const
{
    return Stocktake::ListQuery(CurOper());
}

// Tells the user to choose a stocktake when the grid is empty or the row has no positive id.
// Callers therefore just return on a result of 0 or less, without a message of their own.
int TfrmStocktakeList::currentId() const
{
    const int id = DBGridEh1->rowCount() > 0 ? SqlValue::toInt(DBGridEh1->value(QStringLiteral("F_ID"))) : 0;
    if (id <= 0)
        ShowMess(QStringLiteral("请先选择一个盘点任务！"), MessInfo);
    return id;
}

// Reloading comes first, as the row is looked up among the new rows. An id of 0 skips the lookup.
void TfrmStocktakeList::requery(int id)
{
    tbQueryClick();
    if (id > 0)
        DBGridEh1->locate(QStringLiteral("F_ID"), id);
}

void TfrmStocktakeList::newClick()
{
    TfrmStocktakeEdit editor(dm(), this);
    editor.ShowEditor(RecordEditorBase::ModeNew);
    // The id is still 0 if the editor was closed without a successful save, and the list is then
    // left as it was.
    if (editor.createdId() > 0)
        requery(editor.createdId());
}

void TfrmStocktakeList::countClick()
{
    const int id = currentId();
    if (id <= 0)
        return;
    // The state is the one loaded with the row. A double click on a row ends up here too, so a
    // stocktake that is not open gives this message instead of the counting window.
    if (SqlValue::toInt(DBGridEh1->value(QStringLiteral("F_state"))) != StocktakeState::Open) {
        ShowMess(
            QStringLiteral("该盘点任务已经%1，不能再盘点；可以查看盘点结果。")
                .arg(StocktakeState::Caption(SqlValue::toInt(DBGridEh1->value(QStringLiteral("F_state"))))),
            MessInfo);
        return;
    }
    TfrmStocktakeCount form(dm(), id, this);
    DispFormPos(&form, 0);
    HostServices::instance().runDialog(&form);
    requery(id);
}

// Unlike countClick this does not look at the state, so results can be opened for a stocktake that
// is no longer open.
void TfrmStocktakeList::resultClick()
{
    const int id = currentId();
    if (id <= 0)
        return;
    TfrmStocktakeResult form(dm(), id, m_mayApply, this);
    DispFormPos(&form, 0);
    HostServices::instance().runDialog(&form);
    // Calling an empty std::function throws, hence the second test. The callback runs once after
    // the window closes, however many results were applied in it.
    if (form.appliedAny() && m_applied)
        m_applied();
    requery(id);
}

void TfrmStocktakeList::finishClick()
{
    const int id = currentId();
    if (id <= 0)
        return;
    if (ShowMess(QStringLiteral("完成盘点后不能再盘点，确定完成“%1”吗？")
                     .arg(DBGridEh1->value(QStringLiteral("F_name")).toString()),
            MessQuestion)
        != MessYes)
        return;
    // The row is identified by its id together with the F_rowver the list loaded. An empty return
    // means success; otherwise it is the text to show.
    const QString why = Stocktake::Finish(dm(), CurOper(),
        RowRef::fromFields(
            DBGridEh1->value(QStringLiteral("F_ID")), DBGridEh1->value(QStringLiteral("F_rowver"))));
    if (!why.isEmpty())
        ShowMess(why, MessWarning);
    // Reloads after a refusal as well, so that the next attempt carries the current F_rowver.
    requery(id);
}

void TfrmStocktakeList::voidClick()
{
    const int id = currentId();
    if (id <= 0)
        return;
    if (ShowMess(QStringLiteral("作废后不能再盘点，也不能处理其结果，确定作废吗？"), MessQuestion) != MessYes)
        return;
    // Same pattern as finishClick: id and row version go in, a refusal text or nothing comes back,
    // and the list is reloaded either way.
    const QString why = Stocktake::Void(dm(), CurOper(),
        RowRef::fromFields(
            DBGridEh1->value(QStringLiteral("F_ID")), DBGridEh1->value(QStringLiteral("F_rowver"))));
    if (!why.isEmpty())
        ShowMess(why, MessWarning);
    requery(id);
}

void TfrmStocktakeList::deleteClick()
{
    const int id = currentId();
    if (id <= 0)
        return;
    if (ShowMess(QStringLiteral("删除盘点任务会同时删除它的全部盘点记录，确定删除吗？"), MessQuestion)
        != MessYes)
        return;
    const QString why = Stocktake::Delete(dm(), CurOper(),
        RowRef::fromFields(
            DBGridEh1->value(QStringLiteral("F_ID")), DBGridEh1->value(QStringLiteral("F_rowver"))));
    if (!why.isEmpty())
        ShowMess(why, MessWarning);
    // The deleted row can no longer be found, so no id is passed.
    requery(0);
}

// Reads the id directly instead of through currentId, because having no row is a valid case here
// and must not bring up the message. A query that fails to open ends the command before any
// preview.
void TfrmStocktakeList::labelsClick()
{
    // The places of the chosen stocktake, or of the whole register without one.
    const int id = DBGridEh1->rowCount() > 0 ? SqlValue::toInt(DBGridEh1->value(QStringLiteral("F_ID"))) : 0;
    const RowQuery rq = StocktakeResults::PlaceLabelQuery(id);
    QSqlQuery q(dm().database());
    if (!dm().OpenQuery(rq.statement(), q, rq.params))
        return;
    // The source takes over the query, while the job holds only a pointer to the source. Both must
    // therefore live until PreviewReport returns.
    SqlQuerySource places(std::move(q));
    ReportJob job;
    job.templateName = QStringLiteral("frStocktakePlaceLabel");
    job.sources.insert(QStringLiteral("frxDM"), &places);
    // Answers the one variable known here with the operator's company name; any other name gets an
    // invalid QVariant.
    job.variables = [](const QString& name) -> QVariant {
        if (name == QLatin1String("sCurKHname"))
            return CurOper().CompanyName;
        return {};
    };
    PreviewReport(this, job);
}
