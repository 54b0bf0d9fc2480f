/*
 * Lets the user tick departments and turns the ticks into a quoted, comma-separated text.
 * SelectDeptString is the whole round trip: load fills the list and ticks what the old text names,
 * the dialog runs modally, and resultText builds the new text from the ticks. The old text is only
 * read for the pre-ticking.
 */
#include "TDLGselectDeptSTR.h"

#include "DataServices.h"
#include "FormHelpers.h"
#include "HostServices.h"
#include "WidgetHostServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

bool DeptPreTicked(const QString& current, const QString& name)
{
    QString s = current;
    // U+FF0C is the full-width comma. The replacement works on a copy, so the caller's text stays
    // as it was.
    s.replace(QChar(0xFF0C), QLatin1Char(','));
    s = QLatin1Char(',') + s + QLatin1Char(',');
    return s.contains(name);
}

TDLGselectDeptSTR::TDLGselectDeptSTR(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TDLGselectDeptSTR"));
    setWindowTitle(QStringLiteral("部门选择 "));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("请从以下列表中勾选所需项目："), this));
    clbItemList = new QListWidget(this);
    clbItemList->setObjectName(QStringLiteral("clbItemList"));
    MakeTwoColumnList(clbItemList, 150, 12);
    top->addWidget(clbItemList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TDLGselectDeptSTR::load(DataServices& dm, const QString& current)
{
    // Clearing first lets load be called again without doubling the entries.
    clbItemList->clear();
    const QStringList names
        = dm.ComboItems(QStringLiteral("select F_name from T_code where F_type = 'usedept' order by F_ID"));
    for (const QString& n : names) {
        // Passing the list to the constructor appends the item and gives the list its ownership.
        auto* item = new QListWidgetItem(n, clbItemList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(DeptPreTicked(current, n) ? Qt::Checked : Qt::Unchecked);
    }
    return !names.isEmpty();
}

QString TDLGselectDeptSTR::resultText() const
{
    // Starts with an opening quote, and each name adds itself plus the separator ',' with the
    // quotes on both sides. For A and B this gives 'A','B',' and cutting two characters leaves
    // 'A','B'. With nothing ticked only the single quote is there, and chop empties a text shorter
    // than its count.
    QString r = QStringLiteral("'");
    for (int i = 0; i < clbItemList->count(); ++i)
        if (clbItemList->item(i)->checkState() == Qt::Checked)
            r += clbItemList->item(i)->text() + QStringLiteral("','");
    r.chop(2);
    return r;
}

QString SelectDeptString(DataServices& dm, const QString& current, QWidget* parent)
{
    TDLGselectDeptSTR dlg(parent);
    if (!dlg.load(dm, current)) {
        ShowMess(QStringLiteral("没有项目选择！"), MessInfo);
        return current;
    }
    DispFormPos(&dlg, 1);
    // Accepting with no ticks returns an empty text and so clears the old one; cancelling returns
    // the old one.
    return dlg.exec() == QDialog::Accepted ? dlg.resultText() : current;
}
