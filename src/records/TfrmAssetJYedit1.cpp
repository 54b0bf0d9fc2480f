/*
 * Adapts the shared lending editor to one asset, the current row of the grid held in m_assets. The
 * constructor arranges the inherited input widgets in a panel, adds two voucher buttons and ends
 * by clearing the form. Showing a record refreshes the asset summary from m_assets, and
 * saveOptions() takes the asset's id from the same grid, so its current row decides which asset is
 * meant. Printing goes through record() and voucherTexts(), while designing passes the template
 * without texts.
 */
#include "TfrmAssetJYedit1.h"

#include "CaptionedFieldGrid.h"
#include "CheckedDateEdit.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "NumberEdit.h"
#include "NumberFormat.h"
#include "OperState.h"
#include "ReportJob.h"
#include "SqlValue.h"
#include "TabOrder.h"
#include "VoucherTexts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

ReportJob voucherJob()
{
    ReportJob job;
    job.templateName = QStringLiteral("frAssetJY");
    job.requireRows = false;
    job.variables = [](const QString& name) {
        // CurOper() is read when the report asks, not when the job is built. Any other variable
        // name gets an invalid QVariant.
        return name == QLatin1String("sCurKHname") ? QVariant(CurOper().CompanyName) : QVariant();
    };
    return job;
}

} // namespace

TfrmAssetJYedit1::TfrmAssetJYedit1(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent)
    : BorrowEditorBase(dm, records, parent)
    , m_assets(assets)
{
    setObjectName(QStringLiteral("TfrmAssetJYedit1"));
    setTitles(QStringLiteral("固定资产借用记录 - 新增"), QStringLiteral("固定资产借用记录 - 修改"));
    Memo4 = summaryMemo();
    Memo4->setObjectName(QStringLiteral("Memo4"));

    auto* panel = new QWidget(this);
    auto* grid = new CaptionedFieldGrid(1, panel);
    grid->fitCaptions(QStringLiteral("备注信息："));
    grid->add(0, 0, QStringLiteral("借 用 人："), edtJYname);
    grid->add(1, 0, QStringLiteral("借用部门："), cbbJYdept);
    grid->add(2, 0, QStringLiteral("借入日期："), dtpJYdate);
    grid->add(3, 0, QStringLiteral("拟还日期："), dtpNHdate);
    grid->add(4, 0, QStringLiteral("借用数量："), rceAmount);
    grid->add(5, 0, QStringLiteral("批 准 人："), edtEmpname);
    grid->add(6, 0, QStringLiteral("备注信息："), Memo1);
    bodyLayout()->addWidget(panel);

    Button3 = new QPushButton(QStringLiteral("单据打印"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("单据设置"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    for (QPushButton* b : {Button3, Button4}) {
        // Push buttons in a dialog are auto-default, so without this Enter could press a voucher
        // button.
        b->setAutoDefault(false);
        // The index is looked up on each pass because every insertion moves Button1. With Button1
        // at 1, Button3 goes to 1, Button1 moves to 2 and Button4 goes to 2, which gives the order
        // Button3, Button4, Button1.
        bottomBarLayout()->insertWidget(bottomBarLayout()->indexOf(Button1), b);
    }
    connect(Button3, &QPushButton::clicked, this, &TfrmAssetJYedit1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmAssetJYedit1::Button4Click);

    SetTabOrder(QList<QWidget*> {
        edtJYname, cbbJYdept, dtpJYdate, dtpNHdate, rceAmount, edtEmpname, Memo1, Button1, Button2});
    // Comes last because it fills the fields through showRecord(), which also reads m_assets.
    clearFields();
}

void TfrmAssetJYedit1::showRecord(const BorrowRecord& r)
{
    BorrowEditorBase::showRecord(r);
    const DataGrid* assets = m_assets;
    showAssetSummary([assets](const QString& f) { return assets ? assets->value(f) : QVariant(); });
}

void TfrmAssetJYedit1::clearFields()
{
    // Drops the row reference of the record shown before, so that a new lending does not carry it.
    m_editRow = {};
    showRecord(NewBorrowRecord(QDate::currentDate()));
}

BorrowSaveOptions TfrmAssetJYedit1::saveOptions() const
{
    BorrowSaveOptions o;
    // Id 0 stands for having no asset grid.
    o.asset.assetId = m_assets ? SqlValue::toInt(m_assets->value(QStringLiteral("F_ID"))) : 0;
    o.asset.snapshotAsset = true;
    o.checkNameAndAmount = false;
    o.refuseApproved = false;
    return o;
}

QWidget* TfrmAssetJYedit1::firstField() const
{
    return edtJYname;
}

QHash<QString, QString> TfrmAssetJYedit1::voucherTexts() const
{
    const BorrowRecord r = record();
    const QString day = QStringLiteral("yyyy-MM-dd");
    // The asset's texts go in first; a key repeated below would take the value given there.
    QHash<QString, QString> texts = VoucherAssetTexts(r.asset.code, r.asset.name, r.asset.spec, m_assets);
    texts.insert({
        {QStringLiteral("memJYname"), r.borrower.trimmed()},
        {QStringLiteral("memJYdept"), r.borrowDept.trimmed()},
        {QStringLiteral("memJYdate"), r.date.toString(day)},
        {QStringLiteral("memNHdate"), r.plannedReturn.isValid() ? r.plannedReturn.toString(day) : QString()},
        {QStringLiteral("memamount"), NumberFormat(rceAmount->displayPattern()).format(r.amount)},
        {QStringLiteral("memEmpname"), r.approver.trimmed()},
        {QStringLiteral("memMemo1"), r.memo.trimmed()},
    });
    return texts;
}

void TfrmAssetJYedit1::Button3Click()
{
    // Without a current asset there is nothing to fill a voucher with.
    if (!m_assets || m_assets->rowCount() == 0)
        return;
    ReportJob job = voucherJob();
    job.texts = voucherTexts();
    PreviewReport(this, job);
}

void TfrmAssetJYedit1::Button4Click()
{
    if (!m_assets || m_assets->rowCount() == 0)
        return;
    ReportJob job = voucherJob();
    job.keepVariables = true;
    DesignReport(this, job);
}
