/*
 * Adapts the shared repair editor to the asset that is current in the grid m_assets. The inherited
 * widgets are laid out in two columns, and voucher buttons are put in front of Button1. The asset
 * grid supplies the summary whenever a record is shown, the id when one is saved and part of the
 * voucher's texts. A null grid is tolerated throughout: the summary gets invalid values, the id
 * becomes 0 and printing does nothing.
 */
#include "TfrmAssetWXedit1.h"

#include "CaptionedFieldGrid.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "NumberEdit.h"
#include "NumberFormat.h"
#include "OperState.h"
#include "ReportJob.h"
#include "TabOrder.h"
#include "VoucherTexts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by printing and designing through voucherJob(), so the layout being edited is the one
// that gets printed.
const QString kVoucher = QStringLiteral("frAssetWX");

ReportJob voucherJob()
{
    ReportJob job;
    job.templateName = kVoucher;
    // The job carries texts and variables but no rows, so an absence of rows must not stop it.
    job.requireRows = false;
    job.variables = [](const QString& name) {
        return name == QLatin1String("sCurKHname") ? QVariant(CurOper().CompanyName) : QVariant();
    };
    return job;
}

} // namespace

TfrmAssetWXedit1::TfrmAssetWXedit1(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent)
    : RepairEditorBase(dm, records, parent)
    , m_assets(assets)
{
    setObjectName(QStringLiteral("TfrmAssetWXedit1"));
    setTitles(QStringLiteral("固定资产维修记录 - 新增"), QStringLiteral("固定资产维修记录 - 修改"));
    Memo4 = summaryMemo();
    Memo4->setObjectName(QStringLiteral("Memo4"));

    auto* panel = new QWidget(this);
    // Two caption and field pairs to a row. The memos take the trailing 2 and have a row to
    // themselves, while rows 2 and 5 hold two fields each.
    auto* grid = new CaptionedFieldGrid(2, panel);
    grid->fitCaptions(QStringLiteral("送修日期："));
    grid->add(0, 0, QStringLiteral("送修日期："), dtpSendDate);
    grid->add(1, 0, QStringLiteral("故障描述："), Memo1, 2);
    grid->add(2, 0, QStringLiteral("维修日期："), dtpWXdate);
    grid->add(2, 1, QStringLiteral("维修费用："), ceWXprice);
    grid->add(3, 0, QStringLiteral("修理描述："), Memo2, 2);
    grid->add(4, 0, QStringLiteral("备注信息："), Memo3, 2);
    grid->add(5, 0, QStringLiteral("申 请 人："), cbbSTemp);
    grid->add(5, 1, QStringLiteral("批 准 人："), edtPZemp);
    bodyLayout()->addWidget(panel);
    // Spare height collects under the panel instead of pulling its rows apart.
    bodyLayout()->addStretch(1);

    Button3 = new QPushButton(QStringLiteral("单据打印"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("单据设置"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    for (QPushButton* b : {Button3, Button4}) {
        b->setAutoDefault(false);
        // Looked up again for each button, as the first insertion has already moved Button1 one
        // place on.
        bottomBarLayout()->insertWidget(bottomBarLayout()->indexOf(Button1), b);
    }
    connect(Button3, &QPushButton::clicked, this, &TfrmAssetWXedit1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmAssetWXedit1::Button4Click);

    // Follows the rows from left to right, so the cost comes straight after the repair date. The
    // voucher buttons are not part of the chain.
    SetTabOrder(QList<QWidget*> {
        dtpSendDate, Memo1, dtpWXdate, ceWXprice, Memo2, Memo3, cbbSTemp, edtPZemp, Button1, Button2});
    clearFields();
}

void TfrmAssetWXedit1::showRecord(const RepairRecord& r)
{
    // The base class fills the repair's own fields; the summary comes from the asset grid, not
    // from the record.
    RepairEditorBase::showRecord(r);
    const DataGrid* assets = m_assets;
    showAssetSummary([assets](const QString& f) { return assets ? assets->value(f) : QVariant(); });
}

RepairSaveOptions TfrmAssetWXedit1::saveOptions() const
{
    RepairSaveOptions o;
    // toInt() also yields 0 for an empty or non-numeric value, so such an id looks the same as a
    // missing grid.
    o.asset.assetId = m_assets ? m_assets->value(QStringLiteral("F_ID")).toInt() : 0;
    o.asset.snapshotAsset = true;
    o.checkName = false;
    // The page's "修改" opens approved repairs too; the list's rule does not apply here.
    o.refuseApproved = false;
    return o;
}

QWidget* TfrmAssetWXedit1::firstField() const
{
    return dtpSendDate;
}

QHash<QString, QString> TfrmAssetWXedit1::voucherTexts() const
{
    const RepairRecord r = record();
    const QString day = QStringLiteral("yyyy-MM-dd");
    QHash<QString, QString> texts = VoucherAssetTexts(r.asset.code, r.asset.name, r.asset.spec, m_assets);
    // An invalid date turns into an empty text. The cost uses a fixed pattern whose part after the
    // semicolon is for negative amounts.
    texts.insert({
        {QStringLiteral("memSendDate"), r.sendDate.toString(day)},
        {QStringLiteral("memMemo1"), r.fault.trimmed()},
        {QStringLiteral("memWXdate"), r.repairDate.toString(day)},
        {QStringLiteral("memWXprice"), NumberFormat(QStringLiteral("￥,0.##;-￥,0.##")).format(r.cost)},
        {QStringLiteral("memMemo2"), r.repairText.trimmed()},
        {QStringLiteral("memMemo3"), r.memo.trimmed()},
        {QStringLiteral("memSTemp"), r.applicant.trimmed()},
        {QStringLiteral("memPZemp"), r.approver.trimmed()},
    });
    return texts;
}

void TfrmAssetWXedit1::Button3Click()
{
    if (!m_assets || m_assets->rowCount() == 0)
        return;
    ReportJob job = voucherJob();
    job.texts = voucherTexts();
    PreviewReport(this, job);
}

void TfrmAssetWXedit1::Button4Click()
{
    // Needs no current asset, because designing the template fills in no texts.
    ReportJob job = voucherJob();
    job.keepVariables = true;
    DesignReport(this, job);
}
