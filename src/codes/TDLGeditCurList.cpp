/*
 * Asks for one text in a modal dialog that runs through the host services. AskColumnValue presets
 * the edit, shows the dialog and returns the text, and AskValue does the same under another title.
 * Button1Click checks the text before it accepts, refusing blank input and the name of a file in
 * the pictures folder, and otherwise leaves the dialog open for another try.
 */
#include "TDLGeditCurList.h"
#include "AppPaths.h"

#include "HostServices.h"
#include "WidgetHostServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDLGeditCurList::TDLGeditCurList(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("批量修改当前列"));
    Label1 = new QLabel(QStringLiteral("请输入要填写的字段值："), this);
    edtCurValue = new QLineEdit(this);
    edtCurValue->setMinimumWidth(280);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(edtCurValue);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TDLGeditCurList::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TDLGeditCurList::imagesDir() const
{
    // Looked up on each call, so a folder set later, or a change of the program's paths, takes
    // effect at the next check.
    return m_imagesDir.isEmpty() ? AppPaths::current().imagesFolder() : m_imagesDir;
}

void TDLGeditCurList::SetPrompt(const QString& text)
{
    if (Label1->text() != text)
        Label1->setText(text);
}

QString TDLGeditCurList::AskColumnValue(const QString& preset)
{
    edtCurValue->setText(preset);
    DispFormPos(this, 1);
    edtCurValue->selectAll();
    edtCurValue->setFocus();
    // Button1Click refuses blank text, so an empty return from the shown dialog stands for a
    // cancel.
    return HostServices::instance().runDialog(this) == QDialog::Accepted ? edtCurValue->text() : QString();
}

QString TDLGeditCurList::AskValue(const QString& preset)
{
    setWindowTitle(QStringLiteral("提示 "));
    return AskColumnValue(preset);
}

void TDLGeditCurList::Button1Click()
{
    const QString text = edtCurValue->text();
    QString message;
    // Trimming serves the test alone; the returned text keeps its blanks. The file check is
    // skipped for text with a slash, so "3/4" passes, while "a.jpg" is refused when the folder
    // holds a file of that name. A subfolder of that name does not count.
    if (text.trimmed().isEmpty())
        message = QStringLiteral("当前输入不能为空！");
    else if (!text.contains(QLatin1Char('/')) && QFileInfo(QDir(imagesDir()).filePath(text)).isFile())
        message = QStringLiteral("当前文件名已经存在，请更换图片名！");
    if (!message.isEmpty()) {
        ShowMess(message, MessInfo);
        edtCurValue->setFocus();
        return;
    }
    accept();
}
