/*
 * Edits one set of company details in a dialog. The first showing runs FormShow, which fills the
 * fields through BitBtn3Click; BitBtn2Click gathers the same fields into a CompanyDetails, stores
 * it and refreshes the company name held in CurOper. BitBtn1Click and BitBtn3Click change only
 * what the fields show, so nothing is stored before BitBtn2Click. Double clicks on the homepage
 * and e-mail fields arrive through eventFilter, because QLineEdit has no signal for them.
 */
#include "TFrmUserInfo.h"

#include "DataServices.h"
#include "FormHelpers.h"
#include "HostServices.h"
#include "OperState.h"
#include "OrganisationSettings.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The object is made without a parent; the form layout it is added to gives it one and so takes
// over its deletion.
QLineEdit* edit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    return e;
}

// The web page and e-mail fields look like links: blue, underlined, a hand over them.
void linkLook(QLineEdit* e)
{
    // font() and palette() give copies or const references, so each change must be set back on the
    // widget to take effect.
    QFont f = e->font();
    f.setUnderline(true);
    e->setFont(f);
    QPalette p = e->palette();
    p.setColor(QPalette::Text, Qt::blue);
    e->setPalette(p);
    e->setCursor(Qt::PointingHandCursor);
}

} // namespace

TFrmUserInfo::TFrmUserInfo(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("FrmUserInfo"));
    setWindowTitle(QStringLiteral("公司信息"));
    PageControl1 = new QTabWidget;
    auto* main = new QWidget;
    auto* form = new QFormLayout(main);
    form->addRow(QStringLiteral("公司名称："), edtCode = edit("edtCode"));
    form->addRow(QStringLiteral("联系地址："), edtName = edit("edtName"));
    form->addRow(QStringLiteral("负责人："), edtManager = edit("edtManager"));
    form->addRow(QStringLiteral("联系电话："), edtPhone = edit("edtPhone"));
    form->addRow(QStringLiteral("手机："), edtMovePhone = edit("edtMovePhone"));
    form->addRow(QStringLiteral("主页："), edtHomepage = edit("edtHomepage"));
    form->addRow(QStringLiteral("电子邮箱："), edtEmail = edit("edtEmail"));
    linkLook(edtHomepage);
    linkLook(edtEmail);
    // Without these two filters the double clicks would go to the line edits alone and neither
    // link would open.
    edtHomepage->installEventFilter(this);
    edtEmail->installEventFilter(this);
    PageControl1->addTab(main, QStringLiteral("主要资料"));
    auto* other = new QWidget;
    auto* form2 = new QFormLayout(other);
    form2->addRow(QStringLiteral("注册法人："), edtEnroler = edit("edtEnroler"));
    Mem = new QPlainTextEdit;
    Mem->setObjectName(QStringLiteral("Mem"));
    form2->addRow(QStringLiteral("公司简介："), Mem);
    PageControl1->addTab(other, QStringLiteral("其他资料"));

    auto button = [](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QLatin1String(name));
        // In a QDialog push buttons are auto-default unless told otherwise, and Enter in a field
        // would then click one of them.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", "重填");
    BitBtn3 = button("BitBtn3", "修改");
    BitBtn2 = button("BitBtn2", "保存");
    BitBtn4 = button("BitBtn4", "关闭");
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmUserInfo::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmUserInfo::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrmUserInfo::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BitBtn1, BitBtn3, BitBtn2, BitBtn4})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    EnterMovesFocus::install(this);
    resize(460, 340);
}

void TFrmUserInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event comes at every showing, not just the first. Without the flag, hiding and
    // showing the dialog again would reload the stored details over text not yet saved.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmUserInfo::FormShow()
{
    ApplyImeName(this, CurOper().ImeName);
    BitBtn3Click();
}

// Empties the fields on both tabs. BitBtn3Click brings the stored values back as long as
// BitBtn2Click has not run in between.
void TFrmUserInfo::BitBtn1Click()
{
    for (QLineEdit* e :
        {edtCode, edtName, edtManager, edtPhone, edtMovePhone, edtHomepage, edtEmail, edtEnroler})
        e->clear();
    Mem->clear();
}

void TFrmUserInfo::BitBtn3Click()
{
    // The field names do not match their content: edtCode holds the company name and edtName the
    // address. BitBtn2Click must keep the same pairing, or a load followed by a save would swap
    // values.
    const CompanyDetails d = OrganisationSettings::LoadCompany(m_dm);
    edtCode->setText(d.name);
    edtName->setText(d.address);
    edtManager->setText(d.manager);
    edtPhone->setText(d.phone);
    edtMovePhone->setText(d.mobile);
    edtHomepage->setText(d.homepage);
    edtEmail->setText(d.email);
    edtEnroler->setText(d.legalPerson);
    Mem->setPlainText(d.profile);
}

void TFrmUserInfo::BitBtn2Click()
{
    CompanyDetails d;
    d.name = edtCode->text();
    d.address = edtName->text();
    d.manager = edtManager->text();
    d.phone = edtPhone->text();
    d.mobile = edtMovePhone->text();
    d.homepage = edtHomepage->text();
    d.email = edtEmail->text();
    d.legalPerson = edtEnroler->text();
    d.profile = Mem->toPlainText();
    // On failure the dialog keeps what was typed and CurOper keeps its old name, so the user can
    // try again.
    if (!OrganisationSettings::SaveCompany(m_dm, d)) {
        ShowMess(DataServices::failText() + m_dm.lastError(), MessError);
        return;
    }
    // The name is read back from the table, where f_code holds it, so the session carries what was
    // stored rather than what was typed.
    CurOper().CompanyName = m_dm.QueryString(QStringLiteral("select f_code from SysInfo"));
    ShowMess(QStringLiteral("当前公司信息设置更改成功！"), MessInfo);
}

void TFrmUserInfo::edtHomepageDblClick()
{
    // An empty result means there is nothing to open, and the double click then passes without a
    // message.
    const QString url = OrganisationSettings::HomepageUrl(edtHomepage->text());
    if (!url.isEmpty())
        HostServices::instance().openUrl(url);
}

void TFrmUserInfo::edtEmailDblClick()
{
    // Trimming affects just the link: the field keeps its spaces, and BitBtn2Click saves the text
    // as it stands. An implausible address is ignored silently.
    const QString address = edtEmail->text().trimmed();
    if (OrganisationSettings::PlausibleEmail(address))
        HostServices::instance().openUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject"));
}

bool TFrmUserInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == edtHomepage)
            edtHomepageDblClick();
        else if (watched == edtEmail)
            edtEmailDblClick();
    }
    // The event is passed on even after a link was opened, so the double click still selects a
    // word in the field.
    return QDialog::eventFilter(watched, event);
}
