/*
 * Edits one repair together with the asset it is for. showRecord() and record() mirror each other
 * over the eight asset boxes, while the base class handles the repair's own fields. Picking an
 * asset passes through both: the form is read into a record, the asset part is replaced, and the
 * record is shown again. The save options are left at their defaults, unlike an editor that takes
 * its asset from a list.
 */
#include "TfrmAssetWXedit.h"

#include "CaptionedFieldGrid.h"
#include "CodeListCombo.h"
#include "NumberEdit.h"
#include "TDLGassetXZ.h"
#include "TabOrder.h"
#include "TfrmAssetEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAssetWXedit::TfrmAssetWXedit(DataServices& dm, DataGrid* records, QWidget* parent)
    : RepairEditorBase(dm, records, parent)
{
    setObjectName(QStringLiteral("TfrmAssetWXedit"));
    setTitles(QStringLiteral("资产维修记录 - 新增"), QStringLiteral("资产维修记录 - 修改"));
    edtZCcode = lineEdit("edtZCcode");
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    // Without focus a click leaves the cursor in the box being edited; the button is also left out
    // of the tab order below.
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    edtZCname = lineEdit("edtZCname");
    edtZCname->setProperty("imeMode", QStringLiteral("chinese"));
    // The true makes these boxes read-only: they show what belongs to the picked asset, and just
    // the code and name above can be typed.
    edtspec = lineEdit("edtspec", true);
    edtGBcode = lineEdit("edtGBcode", true);
    edtPZmem = lineEdit("edtPZmem", true);
    edtUseState = lineEdit("edtUseState", true);
    edtUser = lineEdit("edtUser", true);
    edtUseDept = lineEdit("edtUseDept", true);

    auto* panel = new QWidget(this);
    auto* grid = new CaptionedFieldGrid(2, panel);
    grid->fitCaptions(QStringLiteral("资产编号："));
    grid->add(0, 0, QStringLiteral("资产编号："), CaptionedFieldGrid::inRow({edtZCcode, SpeedButton2}));
    grid->add(0, 1, QStringLiteral("资产名称："), edtZCname);
    grid->add(1, 0, QStringLiteral("规格型号："), edtspec);
    grid->add(1, 1, QStringLiteral("国标编码："), edtGBcode);
    grid->add(2, 0, QStringLiteral("详细配置："), edtPZmem, 2);
    grid->add(3, 0, QStringLiteral("使用情况："), edtUseState);
    grid->add(3, 1, QStringLiteral("保 管 员："), edtUser);
    grid->add(4, 0, QStringLiteral("使用部门："), edtUseDept);
    grid->add(5, 0, QStringLiteral("送修日期："), dtpSendDate);
    grid->add(6, 0, QStringLiteral("故障描述："), Memo1, 2);
    grid->add(7, 0, QStringLiteral("维修日期："), dtpWXdate);
    grid->add(7, 1, QStringLiteral("维修费用："), ceWXprice);
    grid->add(8, 0, QStringLiteral("修理描述："), Memo2, 2);
    grid->add(9, 0, QStringLiteral("备注信息："), Memo3, 2);
    grid->add(10, 0, QStringLiteral("申 请 人："), cbbSTemp);
    grid->add(10, 1, QStringLiteral("批 准 人："), edtPZemp);
    bodyLayout()->addWidget(panel);

    registerField(RecordAssetField::Code, edtZCcode);
    registerField(RecordAssetField::Name, edtZCname);
    // Follows the layout row by row, left to right, and ends with the two base buttons. A field
    // added to the grid has to be put in here at the matching place.
    SetTabOrder(
        QList<QWidget*> {edtZCcode, edtZCname, edtspec, edtGBcode, edtPZmem, edtUseState, edtUser, edtUseDept,
            dtpSendDate, Memo1, dtpWXdate, ceWXprice, Memo2, Memo3, cbbSTemp, edtPZemp, Button1, Button2});
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmAssetWXedit::SpeedButton2Click);
    // Called at the end because showing a record writes to the boxes created above. By now virtual
    // calls reach this class's overrides, which they would not do from the base constructor.
    clearFields();
}

RepairRecord TfrmAssetWXedit::record() const
{
    RepairRecord r = RepairEditorBase::record();
    r.asset.code = edtZCcode->text();
    r.asset.name = edtZCname->text();
    // The read-only boxes are read back as well, so the asset columns on screen go into the record
    // as shown. A column added to showRecord() needs its line here too, or the text shown for it
    // would not get back into the record.
    r.asset.spec = edtspec->text();
    r.asset.gbCode = edtGBcode->text();
    r.asset.config = edtPZmem->text();
    r.asset.useState = edtUseState->text();
    r.asset.user = edtUser->text();
    r.asset.useDept = edtUseDept->text();
    return r;
}

void TfrmAssetWXedit::showRecord(const RepairRecord& r)
{
    RepairEditorBase::showRecord(r);
    edtZCcode->setText(r.asset.code);
    edtZCname->setText(r.asset.name);
    edtspec->setText(r.asset.spec);
    edtGBcode->setText(r.asset.gbCode);
    edtPZmem->setText(r.asset.config);
    edtUseState->setText(r.asset.useState);
    edtUser->setText(r.asset.user);
    edtUseDept->setText(r.asset.useDept);
}

void TfrmAssetWXedit::SpeedButton2Click()
{
    const QString code = PickAsset(m_dm, this, edtZCcode->text(),
        [this](QWidget* picker) { TfrmAssetEdit::ShowStandalone(m_dm, picker); });
    if (code.trimmed().isEmpty())
        return;
    // Taken from the form first, so that a fault description or cost already typed survives
    // showRecord(), which rewrites the boxes. If no copy can be taken for the code, nothing on the
    // form changes.
    RepairRecord r = record();
    if (TakeAssetCopyByCode(m_dm, code, &r.asset))
        showRecord(r);
}

RepairSaveOptions TfrmAssetWXedit::saveOptions() const
{
    return {};
}

QWidget* TfrmAssetWXedit::firstField() const
{
    return edtZCcode;
}
