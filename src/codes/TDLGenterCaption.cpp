/*
 * Prompts for a node name and returns it, with an optional button that fills the edit from the
 * category tree. The button starts hidden, so a caller that wants it must show it and pass the
 * data services. OK refuses a blank name and keeps the dialog open.
 */
#include "TDLGenterCaption.h"

#include "HostServices.h"
#include "TFrmTreeCodeMan.h"
#include "WidgetHostServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TDLGenterCaption::TDLGenterCaption(QWidget* parent, DataServices* dm)
    : QDialog(parent)
    , m_dm(dm)
{
    setWindowTitle(QStringLiteral("添加01-部门的了类"));
    Label1 = new QLabel(QStringLiteral("节点名称"), this);
    edtCurValue = new QLineEdit(this);
    edtCurValue->setMinimumWidth(260);
    sbtype = new QToolButton(this);
    sbtype->setText(QStringLiteral("..."));
    sbtype->setVisible(false);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(edtCurValue, 1);
    row->addWidget(sbtype);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TDLGenterCaption::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbtype, &QToolButton::clicked, this, &TDLGenterCaption::sbtypeClick);
}

// The edit is left as the caller filled it; selecting its text lets typing replace the preset at
// once.
QString TDLGenterCaption::AskName(const QString& title)
{
    setWindowTitle(title);
    DispFormPos(this, 1);
    edtCurValue->selectAll();
    edtCurValue->setFocus();
    return HostServices::instance().runDialog(this) == QDialog::Accepted ? edtCurValue->text() : QString();
}

void TDLGenterCaption::Button1Click()
{
    if (edtCurValue->text().trimmed().isEmpty()) {
        ShowMess(QStringLiteral("部门名称不能为空！"), MessInfo);
        edtCurValue->setFocus();
        return;
    }
    accept();
}

void TDLGenterCaption::sbtypeClick()
{
    if (!m_dm)
        return;
    // SetTreeMode must come first because it loads the tree that PickCategory shows. On cancel
    // PickCategory returns the path it was given, so the edit can be set without a test.
    TFrmTreeCodeMan picker(*m_dm, this);
    picker.SetTreeMode(TFrmTreeCodeMan::ModePick);
    edtCurValue->setText(picker.PickCategory(edtCurValue->text()));
}
