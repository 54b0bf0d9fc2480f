/*
 * Edits program-wide settings held as numbered KeyValue places: 1 to 12 are the custom captions
 * and 13 to 15 the decimals of quantity, price and amount. FormShow fills the controls from
 * CurOper, and Button2Click writes them to the database first and to CurOper only after that
 * succeeded, so both stay in step. The input method goes to the ini file instead. Renumbering by
 * btnZCcodeClick takes effect at once, and closing the dialog does not undo it.
 */
#include "TfrmZDYset.h"

#include "DataServices.h"
#include "FormHelpers.h"
#include "HostServices.h"
#include "IniFile.h"
#include "OperState.h"
#include "OrganisationSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The input method frameworks a Linux desktop may have.
QStringList InstalledInputMethods()
{
    // An input method counts as present when its program file exists. With none found the list is
    // empty, and a name can still be typed into the combo.
    QStringList out;
    const std::pair<const char*, const char*> known[]
        = {{"/usr/bin/fcitx5", "fcitx5"}, {"/usr/bin/fcitx", "fcitx"}, {"/usr/bin/ibus-daemon", "ibus"}};
    for (const auto& [program, name] : known)
        if (QFile::exists(QLatin1String(program)))
            out << QLatin1String(name);
    return out;
}

} // namespace

// Both config and renumbered may be left empty: the input method then lasts for the session only,
// and nothing is run after renumbering. The ini file is not owned here and must outlive the
// dialog.
TfrmZDYset::TfrmZDYset(DataServices& dm, IniFile* config, std::function<void()> renumbered, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_config(config)
    , m_renumbered(std::move(renumbered))
{
    setObjectName(QStringLiteral("frmZDYset"));
    setWindowTitle(QStringLiteral("自定义设置"));
    auto* explain
        = new QLabel(QStringLiteral("固定资产信息中的自定义项目，根据你的需要，可以自定义字段名称 \n"
                                    "字符项1--字符项6为文本型;  数值项1--数值项3为数值型;  \n"
                                    "日期项1--日期项3为日期型"));
    explain->setFrameShape(QFrame::StyledPanel);

    PageControl1 = new QTabWidget;
    auto* custom = new QWidget;
    auto* grid = new QFormLayout(custom);
    const char* const labels[] = {"字符项一：", "字符项二：", "字符项三：", "字符项四：", "字符项五：",
        "字符项六：", "数值项一：", "数值项二：", "数值项三：", "日期项一：", "日期项二：", "日期项三："};
    for (int i = 0; i < 12; ++i) {
        auto* e = new QLineEdit;
        // Numbers restart in each group: i 0 to 5 gives 1 to 6, i 6 to 8 gives 1 to 3, and i 9 to
        // 11 gives 1 to 3. For i = 7 the name is edtSZ2, with the label of the second numeric
        // item.
        const int n = i < 6 ? i + 1 : i < 9 ? i - 5 : i - 8;
        e->setObjectName((i < 6 ? QStringLiteral("edtZF%1")
                : i < 9         ? QStringLiteral("edtSZ%1")
                                : QStringLiteral("edtRQ%1"))
                             .arg(n));
        // The order of appending ties the editors to their places: Captions[i] belongs to KeyValue
        // place i + 1, so Captions[7] is place 8. Reordering the rows would move stored captions
        // to other fields.
        Captions << e;
        grid->addRow(QString::fromUtf8(labels[i]), e);
    }
    auto* other = new QWidget;
    auto* form = new QFormLayout(other);
    auto spin = [](const char* name) {
        auto* s = new QSpinBox;
        s->setObjectName(QLatin1String(name));
        // QSpinBox clamps what it is given, so a stored 12 shows as 8, and Button2Click would then
        // save 8.
        s->setRange(0, 8);
        return s;
    };
    form->addRow(QStringLiteral("数    量："), rsAmount = spin("rsAmount"));
    form->addRow(QStringLiteral("单    价："), rsPrice = spin("rsPrice"));
    form->addRow(QStringLiteral("金    额："), rsTotal = spin("rsTotal"));
    cbbImeName = new QComboBox;
    cbbImeName->setObjectName(QStringLiteral("cbbImeName"));
    // Needed for setEditText in FormShow, which must be able to show a stored name that is not
    // among the installed ones.
    cbbImeName->setEditable(true);
    cbbImeName->addItems(InstalledInputMethods());
    form->addRow(QStringLiteral("默认中文输入法"), cbbImeName);
    cbZCcode = new QCheckBox(QStringLiteral("自动生成资产编号"));
    cbZCcode->setObjectName(QStringLiteral("cbZCcode"));
    btnZCcode = new QPushButton(QStringLiteral("重新生成资产编号"));
    btnZCcode->setObjectName(QStringLiteral("btnZCcode"));
    btnZCcode->setAutoDefault(false);
    auto* numbering = new QHBoxLayout;
    numbering->addWidget(cbZCcode);
    numbering->addWidget(btnZCcode);
    numbering->addStretch();
    form->addRow(numbering);
    // toggled is emitted only when the state changes. The box starts unticked, so FormShow setting
    // it to unticked emits nothing, and FormShow must set the button's visibility itself.
    connect(cbZCcode, &QCheckBox::toggled, btnZCcode, &QWidget::setVisible);
    connect(btnZCcode, &QPushButton::clicked, this, &TfrmZDYset::btnZCcodeClick);
    PageControl1->addTab(custom, QStringLiteral("自定义项目"));
    PageControl1->addTab(other, QStringLiteral(" 其他设置 "));
    PageControl1->setCurrentIndex(1);

    Button2 = new QPushButton(QStringLiteral("确定"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("关闭"));
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {Button2, Button3})
        b->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &TfrmZDYset::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explain);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    EnterMovesFocus::install(this);
}

void TfrmZDYset::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loading again at a later showing would overwrite changes not yet confirmed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmZDYset::FormShow()
{
    const OperState& oper = CurOper();
    ApplyImeName(this, oper.ImeName);
    cbbImeName->setEditText(oper.ImeName);
    for (int i = 0; i < 12; ++i)
        Captions[i]->setText(oper.keyValue(i + 1));
    // A place that holds no whole number shows 0 rather than stopping the form.
    rsAmount->setValue(oper.keyValue(13).trimmed().toInt());
    rsPrice->setValue(oper.keyValue(14).trimmed().toInt());
    rsTotal->setValue(oper.keyValue(15).trimmed().toInt());
    cbZCcode->setChecked(oper.AutoCodeFlag);
    btnZCcode->setVisible(oper.AutoCodeFlag);
}

void TfrmZDYset::Button2Click()
{
    // Sixteen entries let the index equal the place number; entry 0 stays empty and the copy into
    // CurOper below starts at 1.
    QStringList values(16);
    for (int i = 0; i < 12; ++i)
        values[i + 1] = Captions[i]->text();
    values[13] = QString::number(rsAmount->value());
    values[14] = QString::number(rsPrice->value());
    values[15] = QString::number(rsTotal->value());
    QString error;
    // On failure the dialog stays open with its values, and neither CurOper nor the ini file has
    // been touched.
    if (!OrganisationSettings::SaveCustomSettings(m_dm, values, cbZCcode->isChecked(), &error)) {
        ShowMess(DataServices::failText() + error, MessError);
        return;
    }
    OperState& oper = CurOper();
    for (int n = 1; n <= 15; ++n)
        oper.KeyValues[n] = values[n];
    // The display formats are derived from the decimals and must be rebuilt with them, or grids
    // using them would keep the old number of places until they are set anew.
    oper.AmountFormat = BuildNumberFormat(rsAmount->value(), 1);
    oper.PriceFormat = BuildNumberFormat(rsPrice->value(), 2);
    oper.TotalFormat = BuildNumberFormat(rsTotal->value(), 3);
    oper.AutoCodeFlag = cbZCcode->isChecked();
    oper.ImeName = cbbImeName->currentText();
    if (m_config)
        m_config->writeString(QStringLiteral("Config"), QStringLiteral("CurImeName"), oper.ImeName);
    ShowMess(QStringLiteral("当前软件设置更改成功！"), MessInfo);
    accept();
}

void TfrmZDYset::btnZCcodeClick()
{
    // The button is hidden while the box is unticked, but this public method can also be called
    // directly. The tick on screen decides, even if Button2Click has not saved it yet.
    if (!cbZCcode->isChecked())
        return;
    if (ShowMess(QStringLiteral("    启用自动编号，将重新分配原有系统中资产编号，以便以符合 \n"
                                "自动编号的规则，启用之前见意做好备份，以便有问题后，能及时\n"
                                "还原，真的要重新生成启用吗？"),
            MessConfirm)
        != MessYes)
        return;
    QString error;
    switch (OrganisationSettings::RenumberAssets(m_dm, &error)) {
    case OrganisationSettings::RenumberOutcome::Done:
        // The callback runs before the message, so its refresh is already done when the user reads
        // of the success. The other two outcomes skip it.
        if (m_renumbered)
            m_renumbered();
        ShowMess(QStringLiteral("生成资产编号成功！"), MessInfo);
        break;
    case OrganisationSettings::RenumberOutcome::IdentityTooLong:
        ShowMess(QStringLiteral("有资产的内部编号超过八位，重新生成的资产编号会重复，没有重新生成任何编号。"),
            MessWarning);
        break;
    case OrganisationSettings::RenumberOutcome::Failed:
        ShowMess(DataServices::failText() + error, MessError);
        break;
    }
}
