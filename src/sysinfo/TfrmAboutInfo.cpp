/*
 * Builds the about box once in its constructor, from the Product texts and the company name in
 * CurOper; ShowAboutInfo places it and runs it modally. The name is read at construction, so a box
 * opened after the company details were saved shows the new one.
 */
#include "TfrmAboutInfo.h"

#include "OperState.h"
#include "Product.h"
#include "WidgetHostServices.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmAboutInfo::TfrmAboutInfo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAboutInfo"));
    setWindowTitle(QStringLiteral("关于我们"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    auto* name = new QLabel(Product::ProductName().trimmed(), this);
    QFont f = name->font();
    f.setPixelSize(20);
    f.setBold(true);
    name->setFont(f);
    text->addWidget(name);
    text->addWidget(new QLabel(QStringLiteral("版本：") + Product::ProductVersion(), this));
    const QString company = CurOper().CompanyName;
    // With no company name the whole row is left out rather than showing a caption with nothing
    // behind it.
    if (!company.isEmpty())
        text->addWidget(new QLabel(QStringLiteral("使用单位：") + company, this));
    text->addWidget(new QLabel(Product::StatusCaption(), this));
    // Both %1 places receive the address, as target and as visible text. It is escaped because a
    // quote or an ampersand would otherwise break the markup.
    auto* site
        = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(Product::Homepage().toHtmlEscaped()), this);
    // Without this a click would merely emit linkActivated, which nothing here handles.
    site->setOpenExternalLinks(true);
    text->addWidget(site);
    head->addLayout(text, 1);
    top->addLayout(head);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    top->addLayout(row);
    setMinimumWidth(360);
}

void ShowAboutInfo(QWidget* parent)
{
    TfrmAboutInfo dlg(parent);
    DispFormPos(&dlg, 1);
    dlg.exec();
}
