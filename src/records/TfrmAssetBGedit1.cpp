/*
 * Edits a change of the asset that is current in the register's list, and prints its voucher. The
 * asset list m_assets supplies the summary, the asset id for the save and, while a record is being
 * added, the voucher's values before the change. The fields for the values after the change come
 * from the base class and are laid out here. After a save that applied the change, the callback
 * gets the asset's F_ID so that its owner can show the new values.
 */
#include "TfrmAssetBGedit1.h"

#include "AssetSummaryMemo.h"
#include "CaptionedFieldGrid.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "FormHelpers.h"
#include "NumberEdit.h"
#include "NumberFormat.h"
#include "OperState.h"
#include "ReportJob.h"
#include "SqlValue.h"
#include "TabOrder.h"
#include "VoucherTexts.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAssetBGedit1::TfrmAssetBGedit1(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent)
    : ChangeEditorBase(dm, records, parent)
    , m_assets(assets)
{
    setObjectName(QStringLiteral("TfrmAssetBGedit1"));
    Memo2 = summaryMemo();
    Memo2->setObjectName(QStringLiteral("Memo2"));

    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new CaptionedFieldGrid(1);
    // Fitted to a caption that this grid does not contain: the grid below the group box uses the
    // same one, which gives both the same caption width.
    top->fitCaptions(QStringLiteral("其他变更信息："));
    top->add(0, 0, QStringLiteral("变更日期："), dtpBGdate);
    top->add(1, 0, QStringLiteral("变更原因："), BGmem);
    column->addLayout(top);

    auto* afterBox = new QGroupBox(QStringLiteral("变更后信息："), panel);
    afterBox->setObjectName(QStringLiteral("GroupBox1"));
    auto* after = new CaptionedFieldGrid(2, afterBox);
    after->fitCaptions(QStringLiteral("使用情况："));
    after->add(0, 0, QStringLiteral("使用情况："), cbbBGuseState);
    after->add(0, 1, QStringLiteral("保 管 员："), cbbBGuser);
    after->add(1, 0, QStringLiteral("使用部门："), cbbBGuseDept);
    after->add(1, 1, QStringLiteral("存放地点："), edtBGaddress);
    after->add(2, 0, QStringLiteral("原    值："), ceBGoriginValue);
    after->add(2, 1, QStringLiteral("数    量："), rceBGamount);
    column->addWidget(afterBox);

    auto* rest = new CaptionedFieldGrid(2);
    rest->fitCaptions(QStringLiteral("其他变更信息："));
    rest->add(0, 0, QStringLiteral("其他变更信息："), QTmem, 2);
    rest->add(1, 0, QStringLiteral("申 请 人："), cbbSTemp);
    rest->add(1, 1, QStringLiteral("批 准 人："), edtPZemp);
    rest->add(2, 0, QStringLiteral("备    注："), Memo1, 2);
    rest->addField(3, 0, CheckBox2);
    column->addLayout(rest);
    bodyLayout()->addWidget(panel);

    Button3 = new QPushButton(QStringLiteral("单据打印"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("单据设置"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    // The position of Button1 is looked up again for each button, because every insertion moves
    // it. With Button1 at index 2, Button3 goes to 2 and pushes it to 3, then Button4 goes to 3,
    // so the order is Button3, Button4, Button1.
    for (QPushButton* b : {Button3, Button4}) {
        b->setAutoDefault(false);
        bottomBarLayout()->insertWidget(bottomBarLayout()->indexOf(Button1), b);
    }
    connect(Button3, &QPushButton::clicked, this, &TfrmAssetBGedit1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmAssetBGedit1::Button4Click);

    SetTabOrder(QList<QWidget*> {dtpBGdate, BGmem, cbbBGuseState, cbbBGuser, cbbBGuseDept, edtBGaddress,
        ceBGoriginValue, rceBGamount, QTmem, cbbSTemp, Memo1, CheckBox2, Button1, Button2});
    // Has to come last, since it writes into the widgets created above. Called from a constructor,
    // it runs the versions of this class, not those of a class derived from it.
    clearFields();
}

void TfrmAssetBGedit1::showRecord(const ChangeRecord& r)
{
    // The base fills the change's own fields; the summary is then read from the asset list, not
    // from the record. It therefore shows the asset as listed now, even for an old change. Without
    // a list every field reads as an empty value.
    ChangeEditorBase::showRecord(r);
    const DataGrid* assets = m_assets;
    showAssetSummary([assets](const QString& f) { return assets ? assets->value(f) : QVariant(); });
}

void TfrmAssetBGedit1::clearFields()
{
    m_editRow = {};
    // The applicant, approver and remark start empty too; "将变更应用到资产台帐中" stays as set.
    showRecord(NewChangeRecord(QDate::currentDate()));
}

ChangeSaveOptions TfrmAssetBGedit1::saveOptions() const
{
    ChangeSaveOptions o;
    // The change belongs to the list's current asset at the moment of saving; without a list the
    // id is 0.
    o.assetId = m_assets ? m_assets->value(QStringLiteral("F_ID")).toInt() : 0;
    // This editor has no fields for the values before the change, so the save is told to take them
    // from the asset.
    o.snapshotAsset = true;
    o.checkName = false;
    o.refuseApproved = false;
    o.applyToRegister = CheckBox2->isChecked();
    return o;
}

void TfrmAssetBGedit1::recordSaved(const RecordSaveResult& result)
{
    // Without the tick the save leaves the register alone, and there is nothing to show again.
    if (CheckBox2->isChecked() && m_assetsChanged)
        m_assetsChanged(m_assets->value(QStringLiteral("F_ID")));
}

QWidget* TfrmAssetBGedit1::firstField() const
{
    return dtpBGdate;
}

QHash<QString, QString> TfrmAssetBGedit1::voucherTexts() const
{
    // Taken from the fields, so the voucher prints what is entered now, saved or not.
    const ChangeRecord r = record();
    QHash<QString, QString> texts = VoucherAssetTexts(r.code, r.name, r.spec, m_assets);
    // Before: the record's own values once saved; a record being entered takes the asset's present
    // values when it is saved, so those are what it changes from.
    ChangeValues before = r.before;
    if (!isEditing() && m_assets && m_assets->rowCount() > 0) {
        auto v = [this](const char* field) { return SqlValue::text(m_assets->value(QLatin1String(field))); };
        // The values are matched by position: state, user, department, address, original value,
        // amount. The first four are all texts, so swapping two of them would still compile and
        // print them in the wrong places.
        before = {v("F_useState"), v("F_user"), v("F_useDept"), v("F_Address"),
            SqlValue::toDouble(m_assets->value(QStringLiteral("F_OriginValue"))),
            SqlValue::toDouble(m_assets->value(QStringLiteral("F_amount")))};
    }
    const NumberFormat money(QStringLiteral("￥,0.##;-￥,0.##"));
    // Uses the pattern of the amount field, so the voucher writes amounts the way the editor does.
    const NumberFormat amount(rceBGamount->displayPattern());
    // An after-value of 0 leaves the asset's own: unchanged prints blank, as a blank text does.
    auto changed = [](double v, const NumberFormat& f) { return v > 0 ? f.format(v) : QString(); };
    // Adds to the asset texts, replacing an entry of the same name. Numbers before the change are
    // formatted even when they are 0, while those after it go through changed(): an original value
    // going from 1500 to 0 prints the 1500 and a blank.
    texts.insert({
        {QStringLiteral("memBGDate"), r.date.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("memOldUseState"), before.useState.trimmed()},
        {QStringLiteral("memOldUser"), before.user.trimmed()},
        {QStringLiteral("memOldUseDept"), before.useDept.trimmed()},
        {QStringLiteral("memOldAddress"), before.address.trimmed()},
        {QStringLiteral("memOldOriginValue"), money.format(before.originValue)},
        {QStringLiteral("memOldAmount"), amount.format(before.amount)},
        {QStringLiteral("memBGuseState"), r.after.useState.trimmed()},
        {QStringLiteral("memBGuser"), r.after.user.trimmed()},
        {QStringLiteral("memBGuseDept"), r.after.useDept.trimmed()},
        {QStringLiteral("memBGaddress"), r.after.address.trimmed()},
        {QStringLiteral("memBGoriginValue"), changed(r.after.originValue, money)},
        {QStringLiteral("memBGamount"), changed(r.after.amount, amount)},
        {QStringLiteral("memBGmem"), r.reason.trimmed()},
        {QStringLiteral("memQTmem"), r.otherChanges.trimmed()},
        {QStringLiteral("memSTemp"), r.applicant.trimmed()},
        {QStringLiteral("memPZemp"), r.approver.trimmed()},
    });
    return texts;
}

void TfrmAssetBGedit1::Button3Click()
{
    // The voucher describes the current asset, so without one there is nothing to print.
    if (!m_assets || m_assets->rowCount() == 0)
        return;
    ReportJob job;
    job.templateName = QStringLiteral("frAssetBG");
    // The job has no data source, as everything printed comes from the texts and the variable
    // below, so it must not depend on rows.
    job.requireRows = false;
    job.texts = voucherTexts();
    job.variables = [](const QString& name) {
        // Any other variable name gets an empty QVariant.
        return name == QLatin1String("sCurKHname") ? QVariant(CurOper().CompanyName) : QVariant();
    };
    PreviewReport(this, job);
}

void TfrmAssetBGedit1::Button4Click()
{
    if (!m_assets || m_assets->rowCount() == 0)
        return;
    ReportJob job;
    // The same template that Button3Click() previews, but no texts are passed, so the values being
    // entered do not reach the designer.
    job.templateName = QStringLiteral("frAssetBG");
    job.requireRows = false;
    job.keepVariables = true;
    job.variables = [](const QString& name) {
        return name == QLatin1String("sCurKHname") ? QVariant(CurOper().CompanyName) : QVariant();
    };
    DesignReport(this, job);
}
