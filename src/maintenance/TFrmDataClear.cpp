/*
 * Lets the operator tick groups of tables and has DataClearing empty them after a confirmation.
 * The captions, the boxes and the choice passed on share one order, so a box's position decides
 * what it clears. The form stays open after success and failure alike, until it is closed with
 * Button2.
 */
#include "TFrmDataClear.h"

#include "DataServices.h"
#include "HostServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDataClear::TFrmDataClear(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("FrmDataClear"));
    setWindowTitle(QStringLiteral("数据清理"));

    auto* banner = new QLabel(QStringLiteral("数据清理"));
    QFont big = banner->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    banner->setFont(big);
    auto* note
        = new QLabel(QStringLiteral("    清理掉不需要的数据，及测试数据，数据被清理将不能恢复，请做好备份"));
    note->setWordWrap(true);

    auto* group = new QGroupBox;
    auto* grid = new QGridLayout(group);
    const QStringList& captions = DataClearing::Captions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* box = new QCheckBox(captions[i]);
        // Names count from 1 while the list counts from 0: the box at index 3 is "CheckBox4" and
        // stands at row 1, column 1 of the two-column grid.
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        CheckBoxes << box;
        grid->addWidget(box, i / 2, i % 2);
    }
    // clicked comes from the operator alone, not from setChecked(), so Button3Click() and
    // Button4Click() do not set off the first box's rule. At least one caption must exist for this
    // index.
    connect(CheckBoxes[0], &QCheckBox::clicked, this, &TFrmDataClear::CheckBox1Click);

    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QLatin1String(name));
        // Keeps Enter from pressing a focused button, which matters most for the one that deletes
        // data.
        b->setAutoDefault(false);
        return b;
    };
    Button3 = button("Button3", "全选");
    Button4 = button("Button4", "不选");
    Button1 = button("Button1", "确定");
    Button2 = button("Button2", "关闭");
    connect(Button1, &QPushButton::clicked, this, &TFrmDataClear::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TFrmDataClear::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFrmDataClear::Button4Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(note);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void TFrmDataClear::Button3Click()
{
    for (QCheckBox* b : std::as_const(CheckBoxes))
        b->setChecked(true);
}

void TFrmDataClear::Button4Click()
{
    for (QCheckBox* b : std::as_const(CheckBoxes))
        b->setChecked(false);
}

// Copies the first box's state, ticked or not, to the boxes that DataClearing ties to it. It works
// one way: those boxes can be changed afterwards without touching the first.
void TFrmDataClear::CheckBox1Click()
{
    for (int i = 0; i < CheckBoxes.size(); ++i)
        if (DataClearing::FollowsFirst(i))
            CheckBoxes[i]->setChecked(CheckBoxes[0]->isChecked());
}

void TFrmDataClear::Button1Click()
{
    if (ShowMess(QStringLiteral(
                     "数据清理，将删除所有列表框所选中的所有数据表的数据，\n建议您在清理之前，备份当前数据，"
                     "真的要清除当前数据吗？"),
            MessQuestion)
        != MessYes)
        return;
    // Starts with every entry false, so an entry without a box clears nothing; the loop's double
    // limit keeps the index within both the list and the array.
    DataClearing::Choice chosen {};
    for (int i = 0; i < CheckBoxes.size() && i < DataClearing::Boxes; ++i)
        chosen[size_t(i)] = CheckBoxes[i]->isChecked();
    if (DataClearing::Clear(m_dm, chosen))
        ShowMess(QStringLiteral("数据清理成功！"), MessInfo);
    else
        ShowMess(QStringLiteral("操作失败，请检查连接..."), MessError);
}
