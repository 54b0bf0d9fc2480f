#include "TfrmAssetJYedit.h"

#include "CaptionedFieldGrid.h"
#include "CheckedDateEdit.h"
#include "CodeListCombo.h"
#include "NumberEdit.h"
#include "TDLGassetXZ.h"
#include "TabOrder.h"
#include "TfrmAssetEdit.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAssetJYedit::TfrmAssetJYedit(DataServices& dm, DataGrid* records, QWidget* parent)
    : BorrowEditorBase(dm, records, parent)
{
    setObjectName(QStringLiteral("TfrmAssetJYedit"));
    setTitles(QStringLiteral("资产借用记录 - 新增"), QStringLiteral("资产借用记录 - 修改"));
    edtZCcode = lineEdit("edtZCcode");
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    edtZCname = lineEdit("edtZCname");
    edtZCname->setProperty("imeMode", QStringLiteral("chinese"));
    edtspec = lineEdit("edtspec");
    edtGBcode = lineEdit("edtGBcode");
    edtUseState = lineEdit("edtUseState");
    edtPZmem = lineEdit("edtPZmem");
    edtUser = lineEdit("edtUser");
    edtUseDept = lineEdit("edtUseDept");
    for (QLineEdit* e : {edtspec, edtGBcode, edtUseState, edtPZmem, edtUser, edtUseDept})
        e->setReadOnly(true);

    auto* panel = new QWidget(this);
    auto* grid = new CaptionedFieldGrid(2, panel);
    grid->fitCaptions(QStringLiteral("资产编号："));
    grid->add(0, 0, QStringLiteral("资产编号："), CaptionedFieldGrid::inRow({edtZCcode, SpeedButton2}));
    grid->add(0, 1, QStringLiteral("资产名称："), edtZCname);
    grid->add(1, 0, QStringLiteral("规格型号："), edtspec);
    grid->add(1, 1, QStringLiteral("国标编码："), edtGBcode);
    grid->add(2, 0, QStringLiteral("使用情况："), edtUseState);
    grid->add(2, 1, QStringLiteral("详细配置："), edtPZmem);
    grid->add(3, 0, QStringLiteral("保 管 员："), edtUser);
    grid->add(3, 1, QStringLiteral("使用部门："), edtUseDept);
    grid->add(4, 0, QStringLiteral("借 用 人："), edtJYname);
    grid->add(4, 1, QStringLiteral("借用部门："), cbbJYdept);
    grid->add(5, 0, QStringLiteral("借入日期："), dtpJYdate);
    grid->add(5, 1, QStringLiteral("拟还日期："), dtpNHdate);
    grid->add(6, 0, QStringLiteral("借用数量："), rceAmount);
    grid->add(6, 1, QStringLiteral("批 准 人："), edtEmpname);
    grid->add(7, 0, QStringLiteral("备注信息："), Memo1, 2);
    bodyLayout()->addWidget(panel);

    registerField(RecordAssetField::Code, edtZCcode);
    registerField(RecordAssetField::Name, edtZCname);
    SetTabOrder(
        QList<QWidget*> {edtZCcode, edtZCname, edtspec, edtGBcode, edtUseState, edtPZmem, edtUser, edtUseDept,
            edtJYname, cbbJYdept, dtpJYdate, dtpNHdate, rceAmount, edtEmpname, Memo1, Button1, Button2});
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmAssetJYedit::SpeedButton2Click);
    // Comes last because showRecord() writes to the boxes created above. The virtual call reaches
    // this class's own version here, since the base part is already built.
    clearFields();
}

BorrowRecord TfrmAssetJYedit::record() const
{
    BorrowRecord r = BorrowEditorBase::record();
    // Only code and name are read back. The six read-only boxes are for display, so spec, keeper
    // and the rest keep whatever the base record holds.
    r.asset.code = edtZCcode->text();
    r.asset.name = edtZCname->text();
    return r;
}

void TfrmAssetJYedit::showRecord(const BorrowRecord& r)
{
    BorrowEditorBase::showRecord(r);
    edtZCcode->setText(r.asset.code);
    edtZCname->setText(r.asset.name);
    edtspec->setText(r.asset.spec);
    edtGBcode->setText(r.asset.gbCode);
    edtUseState->setText(r.asset.useState);
    edtPZmem->setText(r.asset.config);
    edtUser->setText(r.asset.user);
    edtUseDept->setText(r.asset.useDept);
}

void TfrmAssetJYedit::clearFields()
{
    // The edit row is dropped first, so that the blank lending, made for today, is not shown
    // against the row edited before.
    m_editRow = {};
    showRecord(NewBorrowRecord(QDate::currentDate()));
}

void TfrmAssetJYedit::SpeedButton2Click()
{
    const QString code = PickAsset(m_dm, this, edtZCcode->text(),
        [this](QWidget* picker) { TfrmAssetEdit::ShowStandalone(m_dm, picker); });
    if (code.trimmed().isEmpty())
        return;
    // Starts from what the form holds now, since showRecord() rewrites the fields: a borrower
    // typed before the asset was picked would otherwise be lost. When no copy can be taken for the
    // code, the form stays as it was.
    BorrowRecord r = record();
    if (TakeAssetCopyByCode(m_dm, code, &r.asset))
        showRecord(r);
}

BorrowSaveOptions TfrmAssetJYedit::saveOptions() const
{
    return {};
}

QWidget* TfrmAssetJYedit::firstField() const
{
    return edtZCcode;
}
