/*
 * Lists the results of one stocktake, previews its reports and starts the follow-up work on chosen
 * rows. The outcome drop-down steers the form: its value 99 switches the columns and rowQuery to
 * the list of extra codes, while the other values go into the item filter. Rows are listed by the
 * base class through tbQueryClick; the totals line is read separately by showCounts. Reports run
 * their own queries on the stocktake id, so the filters on screen do not narrow them. Applying and
 * registering set m_applied, which the opener can read through appliedAny.
 */
#include "TfrmStocktakeResult.h"

#include "CommandCodes.h"
#include "FormParts.h"
#include "HostServices.h"
#include "OperState.h"
#include "ReportJob.h"
#include "Rights.h"
#include "SqlQuerySource.h"
#include "SqlValue.h"
#include "Stocktake.h"
#include "StocktakeApply.h"
#include "StocktakeResults.h"
#include "TfrmAssetDel.h"
#include "TfrmAssetEdit.h"
#include "TfrmStocktakeApply.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

// The outcome drop-down: caption and the filter's value; the last entry is the 盘盈 list.
const QList<QPair<const char*, int>>& outcomes()
{
    // The values 0 to 4 are also the indexes into byOutcome in showCounts, and 0 is what
    // disposeClick expects in F_outcome. The 99 is matched literally in extras(), so both places
    // must change together.
    static const QList<QPair<const char*, int>> list
        = {{"全部", StocktakeResultFilter::All}, {"有差异", StocktakeResultFilter::Discrepancies},
            {"盘亏", 0}, {"相符", 1}, {"位置不符", 2}, {"部门不符", 3}, {"保管人不符", 4}, {"盘盈", 99}};
    return list;
}

} // namespace

// Static because the constructor passes the result to the base class before this object exists.
QueryListForm::Settings TfrmStocktakeResult::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("stocktakeResult");
    s.templateName = QStringLiteral("frStocktakeDiff");
    s.exportTitle = QStringLiteral("盘点结果");
    s.datePrefix = QStringLiteral("盘点");
    s.multiSelect = true;
    return s;
}

TfrmStocktakeResult::TfrmStocktakeResult(DataServices& dm, int stocktakeId, bool mayApply, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
    , m_id(stocktakeId)
{
    setObjectName(QStringLiteral("frmStocktakeResult"));
    StocktakeHeader h;
    Stocktake::Load(dm, stocktakeId, &h);
    // The two-argument arg() fills both places in one pass, so a stocktake name that itself
    // contains "%2" is left as it is.
    setWindowTitle(QStringLiteral("盘点结果 - %1（%2）").arg(h.name, StocktakeState::Caption(h.state)));

    cbbOutcome = new QComboBox(this);
    cbbOutcome->setObjectName(QStringLiteral("cbbOutcome"));
    for (const auto& o : outcomes())
        cbbOutcome->addItem(QString::fromUtf8(o.first), o.second);
    addFilter(QStringLiteral("盘点结果："), cbbOutcome);
    cbbDept = new QComboBox(this);
    cbbDept->setObjectName(QStringLiteral("cbbDept"));
    cbbDept->setEditable(true);
    addFilter(QStringLiteral("使用部门："), cbbDept);
    addFilter(QStringLiteral("编号或名称："), edtText = NamedLineEdit("edtText"));
    lblCounts = new QLabel(this);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    newFilterRow();
    addFilter(QStringLiteral("统计："), lblCounts, 3);

    tbSheet = addCommand(QStringLiteral("tbSheet"), QStringLiteral("盘点表"), false);
    connect(tbSheet, &QAction::triggered, this, &TfrmStocktakeResult::sheetClick);
    // Without the right, or for a voided stocktake, these three actions are not created and their
    // pointers stay null; test them before use.
    if (mayApply && h.state != StocktakeState::Voided) {
        tbApply = addCommand(QStringLiteral("tbApply"), QStringLiteral("处理盘点结果"), false);
        connect(tbApply, &QAction::triggered, this, &TfrmStocktakeResult::applyClick);
        tbRegister = addCommand(QStringLiteral("tbRegister"), QStringLiteral("盘盈登记"), true);
        connect(tbRegister, &QAction::triggered, this, &TfrmStocktakeResult::registerClick);
        tbDispose = addCommand(QStringLiteral("tbDispose"), QStringLiteral("盘亏报废"), true);
        connect(tbDispose, &QAction::triggered, this, &TfrmStocktakeResult::disposeClick);
    }
    // Connected after the box was filled, so adding the first entry does not trigger it. The
    // choice changes only the columns here; rowQuery reads it when the list is next queried.
    connect(cbbOutcome, &QComboBox::currentIndexChanged, this, [this] { setColumnsFor(extras()); });
    // Covers the query button only. Code that calls tbQueryClick directly has to call showCounts
    // itself, as formShowing and applyClick do.
    connect(tbQuery, &QAction::triggered, this, [this] { showCounts(); });
    setColumnsFor(false);
}

void TfrmStocktakeResult::formShowing()
{
    // The blank entry goes in first and so becomes the current one: the form opens with no
    // department text. Departments without a name are skipped below, as they would only repeat
    // this entry.
    cbbDept->addItem(QString());
    for (const StocktakeResults::DeptShare& d : StocktakeResults::Read(dm(), m_id).depts)
        if (!d.dept.isEmpty())
            cbbDept->addItem(d.dept);
    // Deferred to the event loop, so the first query runs after this method has returned. With
    // this form as the context object, the call is dropped if the form is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        tbQueryClick();
        showCounts();
    });
}

bool TfrmStocktakeResult::extras() const
{
    return cbbOutcome->currentData().toInt() == 99;
}

void TfrmStocktakeResult::setColumnsFor(bool extraList)
{
    // The code column with its footer caption is shared by both lists. The sum footer belongs to
    // the original value, a column that only the item list has.
    GridColumn code = ListColumn("F_code", "资产编号", 110);
    code.footerKind = FooterKind::Text;
    code.footerValue = QStringLiteral("合  计");
    if (extraList) {
        DBGridEh1->setColumns(
            {code, ListColumn("F_countAddress", "盘点地点", 140), ListColumn("F_countDept", "盘点部门", 100),
                ListColumn("F_countUser", "保管人", 80), ListColumn("F_countEmp", "盘点人", 80),
                ListColumn("F_countTime", "盘点时间", 140, "yyyy-MM-dd hh:mm:ss"),
                ListColumn("F_memo", "备注", 160), ListColumn("F_appliedText", "处理", 60)});
        return;
    }
    GridColumn value = ListColumn("F_OriginValue", "原值", 100, "￥,0.00");
    value.footerKind = FooterKind::Sum;
    DBGridEh1->setColumns({code, ListColumn("F_name", "资产名称", 140),
        ListColumn("F_result", "盘点结果", 80), ListColumn("F_useDept", "使用部门", 90),
        ListColumn("F_Address", "存放地点", 120), ListColumn("F_user", "保管人", 70),
        ListColumn("F_countAddress", "盘点地点", 120), ListColumn("F_countDept", "盘点部门", 90),
        ListColumn("F_countUser", "盘点保管人", 80), value, ListColumn("F_useState", "使用情况", 70),
        ListColumn("F_spec", "规格型号", 100), ListColumn("F_countEmp", "盘点人", 70),
        ListColumn("F_countTime", "盘点时间", 140, "yyyy-MM-dd hh:mm:ss"),
        ListColumn("F_appliedText", "处理", 60)});
}

RowQuery TfrmStocktakeResult::rowQuery() const
{
    // The list of extra codes is selected by stocktake alone; the department and text boxes have
    // no effect on it.
    if (extras())
        return StocktakeResults::ExtraQuery(m_id);
    StocktakeResultFilter f;
    f.outcome = cbbOutcome->currentData().toInt();
    // The box is editable, so this is the text as typed, which need not be one of the offered
    // departments.
    f.dept = cbbDept->currentText();
    f.text = edtText->text();
    return StocktakeResults::ItemQuery(dm().dialect(), m_id, f);
}

void TfrmStocktakeResult::showCounts()
{
    const StocktakeResults::Totals t = StocktakeResults::Read(dm(), m_id);
    // After a failed read the label keeps its previous text instead of showing zeros.
    if (!t.ok)
        return;
    // Each arg() fills the lowest place still open, so the calls must follow the order of the
    // sentence, not of the outcome values: byOutcome[0] comes seventh. A missing value of 1234.5
    // is shown as 1234.50.
    lblCounts->setText(QStringLiteral("应盘 %1，已盘 %2：相符 %3，位置不符 %4，部门不符 %5，保管人不符 %6；"
                                      "盘亏 %7（原值 %8）；盘盈 %9")
                           .arg(t.all.expected)
                           .arg(t.all.counted)
                           .arg(t.all.byOutcome[1])
                           .arg(t.all.byOutcome[2])
                           .arg(t.all.byOutcome[3])
                           .arg(t.all.byOutcome[4])
                           .arg(t.all.byOutcome[0])
                           .arg(t.all.missingValue, 0, 'f', 2)
                           .arg(t.extras));
}

// Gathers the data sources for a template and opens it for design or preview. The count sheet
// needs just the item rows; the discrepancy report takes totals as master and two detail sources
// tied to it by F_useDept. A query that cannot be opened ends the method before any report
// appears.
void TfrmStocktakeResult::runReport(const QString& templateName, bool design)
{
    const bool sheet = templateName == QLatin1String("frStocktakeSheet");
    const RowQuery master = sheet ? StocktakeResults::ItemQuery(dm().dialect(), m_id)
                                  : StocktakeResults::ReportTotalsQuery(m_id);
    QSqlQuery mq(dm().database());
    if (!dm().OpenQuery(master.statement(), mq, master.params))
        return;
    SqlQuerySource totals(std::move(mq));
    // Declared outside the block below because the job holds plain pointers to these sources; they
    // must still exist when the report is opened at the end.
    std::unique_ptr<SqlQuerySource> detail;
    std::unique_ptr<SqlQuerySource> extras;
    ReportJob job;
    job.templateName = templateName;
    job.sources.insert(QStringLiteral("frxDM"), &totals);
    if (!sheet) {
        const RowQuery d = StocktakeResults::ReportDetailQuery(m_id);
        QSqlQuery dq(dm().database());
        if (!dm().OpenQuery(d.statement(), dq, d.params))
            return;
        detail = std::make_unique<SqlQuerySource>(std::move(dq));
        detail->followMaster(QStringLiteral("F_useDept"), QStringLiteral(":F_useDept"));
        job.sources.insert(QStringLiteral("frxDetail1"), detail.get());
        const RowQuery e = StocktakeResults::ReportExtraQuery(m_id);
        QSqlQuery eq(dm().database());
        if (!dm().OpenQuery(e.statement(), eq, e.params))
            return;
        extras = std::make_unique<SqlQuerySource>(std::move(eq));
        extras->followMaster(QStringLiteral("F_useDept"), QStringLiteral(":F_useDept"));
        job.sources.insert(QStringLiteral("frxDetail2"), extras.get());
    }
    StocktakeHeader h;
    Stocktake::Load(dm(), m_id, &h);
    // The header is captured by value, so the function does not depend on this local variable.
    // Names it does not know get an invalid QVariant.
    job.variables = [h](const QString& name) -> QVariant {
        if (name == QLatin1String("sCurKHname"))
            return CurOper().CompanyName;
        if (name == QLatin1String("memoDate"))
            return QStringLiteral("盘点任务：%1    盘点日期：%2")
                .arg(h.name, h.date.toString(QStringLiteral("yyyy-MM-dd")));
        return {};
    };
    if (design)
        DesignReport(this, job);
    else
        PreviewReport(this, job);
}

void TfrmStocktakeResult::tbPrintClick()
{
    runReport(QStringLiteral("frStocktakeDiff"), false);
}

void TfrmStocktakeResult::tbSetClick()
{
    runReport(QStringLiteral("frStocktakeDiff"), true);
}

void TfrmStocktakeResult::sheetClick()
{
    runReport(QStringLiteral("frStocktakeSheet"), false);
}

void TfrmStocktakeResult::applyClick()
{
    TfrmStocktakeApply form(dm(), m_id, this);
    // Closing the dialog with OK is not enough: the list is read again only if results were really
    // applied.
    if (HostServices::instance().runDialog(&form) == QDialog::Accepted && form.applied()) {
        m_applied = true;
        tbQueryClick();
        showCounts();
    }
}

// Turns the current extra code into a new asset: the card opens with the scanned code and place,
// and once it is saved the extra is marked as registered. A row whose F_appliedText is filled is
// refused, which prevents a second registration.
void TfrmStocktakeResult::registerClick()
{
    if (!extras() || DBGridEh1->rowCount() == 0) {
        ShowMess(QStringLiteral("请在“盘点结果”中选择“盘盈”，再选中要登记的编号！"), MessInfo);
        return;
    }
    if (!DBGridEh1->value(QStringLiteral("F_appliedText")).toString().isEmpty()) {
        ShowMess(QStringLiteral("这个编号已经登记过。"), MessInfo);
        return;
    }
    // Kept from before the card opens; it names the row to mark and, after the list is read again,
    // the row to return to.
    const int extraId = SqlValue::toInt(DBGridEh1->value(QStringLiteral("F_ID")));
    TfrmAssetEdit card(dm(), nullptr, this);
    DispFormPos(&card, 1);
    card.SetStandalone();
    card.SetNewValues(DBGridEh1->value(QStringLiteral("F_code")).toString(),
        DBGridEh1->value(QStringLiteral("F_countAddress")).toString());
    card.ShowCard(TfrmAssetEdit::ModeNew);
    // No saved asset, for example after a cancelled card, so the extra stays unmarked.
    if (card.savedId() <= 0)
        return;
    // The asset is already saved at this point. A failed mark therefore only warns, and m_applied
    // is set regardless, because the register has changed.
    const QString why = StocktakeApply::MarkExtraRegistered(dm(), CurOper(), m_id, extraId);
    if (!why.isEmpty())
        ShowMess(why, MessWarning);
    m_applied = true;
    tbQueryClick();
    DBGridEh1->locate(QStringLiteral("F_ID"), extraId);
}

void TfrmStocktakeResult::disposeClick()
{
    // The row count is tested before the outcome, so no value is read from an empty list. Only
    // outcome 0, a missing asset, goes on.
    if (extras() || DBGridEh1->rowCount() == 0
        || SqlValue::toInt(DBGridEh1->value(QStringLiteral("F_outcome"))) != 0) {
        ShowMess(QStringLiteral("请先选中一项盘亏的资产！"), MessInfo);
        return;
    }
    // Disposal is the register's own command with its own right.
    if (!CurOper().isAdmin() && !Rights::HasLimit(dm(), CurOper().OperName.trimmed(), Cmd::AssetDispose)) {
        ShowMess(QStringLiteral("您没有报废资产的权限！"), MessWarning);
        return;
    }
    // Read afresh from the register, since the asset may have left it after the count.
    QSqlQuery q(dm().database());
    if (!dm().OpenQuery(QStringLiteral("select * from t_assets where F_ID = :Id"), q,
            {{QStringLiteral("Id"), DBGridEh1->value(QStringLiteral("F_assetID"))}}))
        return;
    if (!q.next()) {
        ShowMess(QStringLiteral("该资产已经不在台帐中。"), MessInfo);
        return;
    }
    // A copy of the row, so the query can be finished before the dialog runs. The form's callback
    // refers to this variable, which is declared before the form and therefore outlives it.
    const QSqlRecord asset = q.record();
    q.finish();
    TfrmAssetDel form(dm(), this);
    form.setAsset([&asset](const QString& field) { return asset.value(field); });
    DispFormPos(&form, 1);
    HostServices::instance().runDialog(&form);
}
