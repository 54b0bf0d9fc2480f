/*
 * Edits a change record together with the asset it concerns and the values before the change.
 * ChangeEditorBase supplies the inputs for the values after the change; this class adds the rest
 * and extends record() and showRecord() in step, so a field added to one is needed in the other.
 * Picking an asset runs the form through record(), TakeAssetByCode and showRecord(). After a save
 * with the register box ticked, m_assetsChanged is told.
 */
#include "TfrmAssetBGedit.h"

#include "CaptionedFieldGrid.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "NumberEdit.h"
#include "TDLGassetXZ.h"
#include "TabOrder.h"
#include "TfrmAssetEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAssetBGedit::TfrmAssetBGedit(DataServices& dm, DataGrid* records, QWidget* parent)
    : ChangeEditorBase(dm, records, parent)
{
    setObjectName(QStringLiteral("TfrmAssetBGedit"));
    setWindowTitle(QStringLiteral("资产变更记录 - 编辑"));
    edtZCcode = lineEdit("edtZCcode");
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    // Kept out of the focus chain, so Tab goes from the code straight to the name.
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    edtZCname = lineEdit("edtZCname");
    edtspec = lineEdit("edtspec");
    edtspec->setReadOnly(true);
    edtspec->setFocusPolicy(Qt::NoFocus);
    edtGBcode = lineEdit("edtGBcode");
    cbbUseState = combo("cbbUseState", "usestate");
    cbbUser = combo("cbbUser", "user");
    cbbUseDept = combo("cbbUseDept", "usedept");
    edtAddress = lineEdit("edtAddress");
    ceOriginValue = money("ceOriginValue");
    rceAmount = quantity("rceAmount");
    for (QWidget* w :
        std::initializer_list<QWidget*> {edtZCname, cbbUseState, cbbUser, cbbUseDept, edtAddress})
        w->setProperty("imeMode", QStringLiteral("chinese"));

    auto* panel = new QWidget(this);
    auto* grid = new CaptionedFieldGrid(2, panel);
    grid->fitCaptions(QStringLiteral("其他变更 信    息："));
    grid->add(0, 0, QStringLiteral("资产编号："), CaptionedFieldGrid::inRow({edtZCcode, SpeedButton2}));
    grid->add(0, 1, QStringLiteral("资产名称："), edtZCname);
    grid->add(1, 0, QStringLiteral("规格型号："), edtspec);
    grid->add(1, 1, QStringLiteral("国标编码："), edtGBcode);
    grid->add(2, 0, QStringLiteral("变更日期："), dtpBGdate);
    grid->add(3, 0, QStringLiteral("变更原因："), BGmem, 2);
    const std::array<std::pair<const char*, std::pair<QWidget*, QWidget*>>, 6> pairs = {{
        {"使用情况：", {cbbUseState, cbbBGuseState}},
        {"保 管 员：", {cbbUser, cbbBGuser}},
        {"使用部门：", {cbbUseDept, cbbBGuseDept}},
        {"存放地点：", {edtAddress, edtBGaddress}},
        {"原    值：", {ceOriginValue, ceBGoriginValue}},
        {"数    量：", {rceAmount, rceBGamount}},
    }};
    int row = 4;
    // Each pair takes one row, old value left and new value right: the six pairs fill rows 4 to 9
    // and leave row at 10 for what follows.
    for (const auto& [caption, fields] : pairs) {
        grid->add(row, 0, QString::fromUtf8(caption), fields.first);
        grid->add(row, 1, QStringLiteral("变 更 后："), fields.second);
        ++row;
    }
    QLabel* other = grid->add(row++, 0, QStringLiteral("其他变更 信    息"), QTmem, 2);
    other->setText(QStringLiteral("其他变更\n信    息："));
    // The applicant does not advance row, so the approver lands beside it on row 11; the remark
    // then takes 12 and the check box 13.
    grid->add(row, 0, QStringLiteral("申 请 人："), cbbSTemp);
    grid->add(row++, 1, QStringLiteral("批 准 人："), edtPZemp);
    grid->add(row++, 0, QStringLiteral("备    注："), Memo1, 2);
    grid->addField(row, 0, CheckBox2);
    bodyLayout()->addWidget(panel);

    registerField(ChangeRecordField::Code, edtZCcode);
    registerField(ChangeRecordField::Name, edtZCname);
    // Old and new value follow each other as they stand on a row. The specification, which takes
    // no focus, is left out.
    SetTabOrder(QList<QWidget*> {edtZCcode, edtZCname, edtGBcode, dtpBGdate, BGmem, cbbUseState,
        cbbBGuseState, cbbUser, cbbBGuser, cbbUseDept, cbbBGuseDept, edtAddress, edtBGaddress, ceOriginValue,
        ceBGoriginValue, rceAmount, rceBGamount, QTmem, cbbSTemp, Memo1, CheckBox2, Button1, Button2});
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmAssetBGedit::SpeedButton2Click);
    // Comes last because it writes to the fields made above. During construction the virtual calls
    // stop at this class.
    clearFields();
}

ChangeRecord TfrmAssetBGedit::record() const
{
    ChangeRecord r = ChangeEditorBase::record();
    r.code = edtZCcode->text();
    r.name = edtZCname->text();
    r.spec = edtspec->text();
    r.gbCode = edtGBcode->text();
    // Filled by position: the order must be that of the members, use state, user, department,
    // address, value, amount. Swapped texts would still compile.
    r.before = {cbbUseState->currentText(), cbbUser->currentText(), cbbUseDept->currentText(),
        edtAddress->text(), ceOriginValue->value(), rceAmount->value()};
    return r;
}

void TfrmAssetBGedit::showRecord(const ChangeRecord& r)
{
    ChangeEditorBase::showRecord(r);
    edtZCcode->setText(r.code);
    edtZCname->setText(r.name);
    edtspec->setText(r.spec);
    edtGBcode->setText(r.gbCode);
    cbbUseState->setCurrentText(r.before.useState);
    cbbUser->setCurrentText(r.before.user);
    cbbUseDept->setCurrentText(r.before.useDept);
    edtAddress->setText(r.before.address);
    ceOriginValue->setValue(r.before.originValue);
    rceAmount->setValue(r.before.amount);
}

void TfrmAssetBGedit::clearFields()
{
    m_editRow = {};
    showRecord(NewChangeRecord(QDate::currentDate()));
}

void TfrmAssetBGedit::SpeedButton2Click()
{
    // The picker starts from the code typed so far and is given a way to open the asset editor.
    const QString code = PickAsset(m_dm, this, edtZCcode->text(),
        [this](QWidget* picker) { TfrmAssetEdit::ShowStandalone(m_dm, picker); });
    if (code.trimmed().isEmpty())
        return;
    // Works on a copy of what the fields hold, so entries that the lookup does not replace are
    // kept, and a failed lookup leaves the form as it was.
    ChangeRecord r = record();
    if (TakeAssetByCode(m_dm, code, &r))
        showRecord(r);
}

ChangeSaveOptions TfrmAssetBGedit::saveOptions() const
{
    ChangeSaveOptions o;
    o.applyToRegister = CheckBox2->isChecked();
    return o;
}

void TfrmAssetBGedit::recordSaved(const RecordSaveResult& result)
{
    // An empty std::function throws when called, so it is tested too. Without the tick the
    // register was not asked to change and nobody is told.
    if (CheckBox2->isChecked() && m_assetsChanged)
        m_assetsChanged();
}

QWidget* TfrmAssetBGedit::firstField() const
{
    return edtZCcode;
}
