/*
 * Takes an asset off the register in one of two ways: Button2Click() records a disposal with date,
 * type and reason, Button1Click() deletes the asset. Both work on m_asset, the id and version that
 * setAsset() takes from the caller's row, and both ask first. After any outcome but a failure they
 * emit assetListChanged() so that the list can be read again. Buttons 4 and 5 preview and design
 * the disposal slip through runReport().
 */
#include "TfrmAssetDel.h"

#include "AssetDisposal.h"
#include "AssetRegisterService.h"
#include "CaptionedFieldGrid.h"
#include "CodeListCombo.h"
#include "DataServices.h"
#include "DateText.h"
#include "HostServices.h"
#include "OperState.h"
#include "ReportJob.h"
#include "SqlQuerySource.h"
#include "SqlValue.h"
#include "TabOrder.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TfrmAssetDel::TfrmAssetDel(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("TfrmAssetDel"));
    setWindowTitle(QStringLiteral("固定资产清理"));
    buildForm();
    // Needs the widgets from buildForm(). It leaves the dialog with its asset buttons disabled
    // until setAsset() supplies an asset.
    clearAsset();
}

void TfrmAssetDel::buildForm()
{
    auto readOnly = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    edtcode = readOnly("edtcode");
    edtName = readOnly("edtName");
    edtspec = readOnly("edtspec");
    edtFactory = readOnly("edtFactory");
    edtGBcode = readOnly("edtGBcode");
    edtBuildDate = readOnly("edtBuildDate");

    // Both group boxes fit their captions to this text, so their fields line up.
    const QString widestCaption = QStringLiteral("减少日期：");
    auto* info = new QGroupBox(QStringLiteral("资产信息"), this);
    info->setObjectName(QStringLiteral("GroupBox1"));
    auto* infoGrid = new CaptionedFieldGrid(2, info);
    infoGrid->fitCaptions(widestCaption);
    infoGrid->add(0, 0, QStringLiteral("资产编号："), edtcode);
    infoGrid->add(0, 1, QStringLiteral("资产名称："), edtName);
    infoGrid->add(1, 0, QStringLiteral("规格型号："), edtspec);
    infoGrid->add(1, 1, QStringLiteral("制造厂家："), edtFactory);
    infoGrid->add(2, 0, QStringLiteral("国标编码："), edtGBcode);
    infoGrid->add(2, 1, QStringLiteral("出厂日期："), edtBuildDate);

    dtpDelDate = new QDateEdit(this);
    dtpDelDate->setObjectName(QStringLiteral("dtpDelDate"));
    dtpDelDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDelDate->setCalendarPopup(true);
    // Set once: setAsset() and clearAsset() leave date, type and reason as entered, so they carry
    // over to the next asset.
    dtpDelDate->setDate(QDate::currentDate());
    cbbDelType = new CodeListCombo(m_dm, QStringLiteral("deltype"), this);
    cbbDelType->setObjectName(QStringLiteral("cbbDelType"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(64);
    auto* disposal = new QGroupBox(QStringLiteral("资产减少"), this);
    disposal->setObjectName(QStringLiteral("GroupBox2"));
    auto* disposalGrid = new CaptionedFieldGrid(2, disposal);
    disposalGrid->fitCaptions(widestCaption);
    disposalGrid->add(0, 0, QStringLiteral("减少日期："), dtpDelDate);
    disposalGrid->add(0, 1, QStringLiteral("减少方式："), cbbDelType);
    disposalGrid->add(1, 0, QStringLiteral("理    由："), Memo1, 2);

    Label1 = new QLabel(QStringLiteral("如果要直接删除当前固定资产，请点击下面按纽"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // Buttons in a dialog are autoDefault unless told otherwise, and Enter in a field could
        // then press one, such as the one that deletes.
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button("Button1", "删除资料");
    Button2 = button("Button2", "确定");
    Button3 = button("Button3", "关闭");
    Button4 = button("Button4", "打印");
    Button5 = button("Button5", "设置");

    auto* bottom = new QHBoxLayout;
    auto* deleteColumn = new QVBoxLayout;
    deleteColumn->addWidget(Label1);
    deleteColumn->addWidget(Button1, 0, Qt::AlignLeft);
    bottom->addLayout(deleteColumn);
    bottom->addStretch(1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button2, Button3, Button4, Button5})
        buttons->addWidget(b);
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch(1);
    buttonColumn->addLayout(buttons);
    bottom->addLayout(buttonColumn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(disposal);
    layout->addLayout(bottom);

    // The delete button comes last, behind the disposal fields and the other buttons, although it
    // stands at the left of the bottom row.
    SetTabOrder({dtpDelDate, cbbDelType, Memo1, Button2, Button3, Button4, Button5, Button1});
    connect(Button1, &QPushButton::clicked, this, &TfrmAssetDel::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmAssetDel::Button2Click);
    // Closing writes nothing. This button is missing from the lists that clearAsset() and
    // setAsset() switch, so it works without an asset too.
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button4, &QPushButton::clicked, this, &TfrmAssetDel::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmAssetDel::Button5Click);
    resize(560, sizeHint().height());
}

void TfrmAssetDel::setAsset(const AssetFieldReader& field)
{
    // Clearing first means that each early return below leaves an empty form with disabled
    // buttons, not the previous asset's values.
    clearAsset();
    if (!field)
        return;
    // The version is kept with the id, so that disposal and deletion refer to the row as it was
    // shown to the user.
    m_asset = RowRef::fromFields(field(QStringLiteral("F_ID")), field(RowVersion::Column));
    if (!hasAsset())
        return;
    // Kept apart from the edit because both confirmation questions quote it.
    m_name = SqlValue::text(field(QStringLiteral("F_name")));
    edtcode->setText(SqlValue::text(field(QStringLiteral("F_code"))));
    edtName->setText(m_name);
    edtspec->setText(SqlValue::text(field(QStringLiteral("F_spec"))));
    edtFactory->setText(SqlValue::text(field(QStringLiteral("F_factory"))));
    edtGBcode->setText(SqlValue::text(field(QStringLiteral("F_GBcode"))));
    edtBuildDate->setText(DateText::Display(field(QStringLiteral("F_buildDate"))));
    // Reached once an asset is held; the same four buttons are disabled again by clearAsset().
    for (QPushButton* b : {Button1, Button2, Button4, Button5})
        b->setEnabled(true);
}

void TfrmAssetDel::clearAsset()
{
    // The reference goes together with the texts, so no button can act on an asset that is no
    // longer displayed.
    m_asset = {};
    m_name.clear();
    for (QLineEdit* e : {edtcode, edtName, edtspec, edtFactory, edtGBcode, edtBuildDate})
        e->clear();
    for (QPushButton* b : {Button1, Button2, Button4, Button5})
        b->setEnabled(false);
}

void TfrmAssetDel::Button2Click()
{
    // The button is disabled without an asset, but the method also holds when it is called in
    // another way.
    if (!hasAsset())
        return;
    const QString question = QStringLiteral("真的要清理当前资产“") + m_name + QStringLiteral("”吗？");
    if (ShowMess(question, MessQuestion) != MessYes)
        return;
    const AssetDisposal::Outcome o = AssetDisposal::DisposeAsset(
        m_dm, m_asset, dtpDelDate->date(), cbbDelType->currentText(), Memo1->toPlainText());
    // After a failure the dialog stays open with its entries, and the list is not asked to reload.
    if (o == AssetDisposal::Outcome::Failed)
        return;
    // A row changed or deleted meanwhile shows in the list as it is stored now.
    emit assetListChanged();
    // Closes just for a completed disposal. With any other outcome the list is refreshed, but the
    // dialog stays open.
    if (o == AssetDisposal::Outcome::Disposed)
        accept();
}

void TfrmAssetDel::Button1Click()
{
    if (!hasAsset())
        return;
    const QString question = QStringLiteral("真的要删除当前资产“") + m_name + QStringLiteral("“吗？");
    if (ShowMess(question, MessQuestion) != MessYes)
        return;
    // Date, type and reason are not passed: a deletion does not use the disposal fields.
    const AssetRegisterService::DeleteOutcome o = AssetRegisterService::DeleteAsset(m_dm, m_asset);
    if (o == AssetRegisterService::DeleteOutcome::Failed)
        return;
    // Cleared before the signal: a directly connected receiver may call setAsset() with the row
    // that is now current, and clearing afterwards would wipe that asset again. Unlike a disposal,
    // a deletion leaves the dialog open.
    if (o == AssetRegisterService::DeleteOutcome::Deleted)
        clearAsset();
    emit assetListChanged();
}

void TfrmAssetDel::Button4Click()
{
    runReport(false);
}

void TfrmAssetDel::Button5Click()
{
    runReport(true);
}

void TfrmAssetDel::runReport(bool design)
{
    if (!hasAsset())
        return;
    // The row is read again by id instead of using the edits, which hold six of its columns; the
    // template can then use any column of t_assets.
    QSqlQuery q(m_dm.database());
    if (!m_dm.OpenQuery(QStringLiteral("select * from t_assets where F_ID = :ID"), q,
            {{QStringLiteral("ID"), m_asset.id}}))
        return;
    // The job below stores just a pointer to this source, so it has to stay alive until the
    // preview or designer call at the end returns.
    SqlQuerySource asset(std::move(q));
    ReportJob job;
    job.templateName = QStringLiteral("frAssetDel");
    job.sources.insert(QStringLiteral("frxDM"), &asset);
    job.variables = [](const QString& name) -> QVariant {
        if (name == QLatin1String("sCurKHname"))
            return CurOper().CompanyName;
        return {};
    };
    // The slip shows the disposal being entered, not what the row held before.
    if (!design)
        job.texts
            = {{QStringLiteral("memDelDate"), dtpDelDate->date().toString(QStringLiteral("yyyy-MM-dd"))},
                {QStringLiteral("memDelType"), cbbDelType->currentText().trimmed()},
                {QStringLiteral("memDelReason"), Memo1->toPlainText()}};
    // The designer gets the same template and asset row as the preview, but without the texts
    // entered for the disposal.
    if (design)
        DesignReport(this, job);
    else
        PreviewReport(this, job);
}
