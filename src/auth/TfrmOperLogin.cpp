/*
 * Runs the modal operator login. ShowOperLogin creates the dialog, hands it the caller's callback
 * and returns how it ended. The constructor builds the widgets and finishes with FormCreate, which
 * fills the name list and restores the last name and input method from the settings. btnOkClick
 * gives the entered name and password to the dialog's LoginCheck and turns the outcome into
 * staying open, a refusal or a login. The buttons' handlers store m_result before they end the
 * dialog, so the caller learns the reason from it and not from the return value of exec.
 */
#include "TfrmOperLogin.h"

#include "ComboFill.h"
#include "FormHelpers.h"
#include "HostServices.h"
#include "IniFile.h"
#include "LoginCheck.h"
#include "OperState.h"
#include "WidgetHostServices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The heading picture with its blue text.
class LoginBanner : public QWidget
{
public:
    explicit LoginBanner(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(64);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(0xe8, 0xf1, 0xfb));
        g.setColorAt(1, Qt::white);
        p.fillRect(rect(), g);
        p.setPen(QColor(0, 0, 0xc0));
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        // The text wraps inside a rectangle 14 pixels in from the sides and 6 from top and bottom,
        // since the banner's height is fixed.
        p.drawText(rect().adjusted(14, 6, -14, -6), Qt::AlignVCenter | Qt::TextWordWrap,
            QStringLiteral("请输入正确的操作员编号及密码，系统管理员“admin”，系统初始密码为空："));
        p.setPen(QColor(0xb0, 0xc4, 0xde));
        // With the height fixed at 64 this is row 63, the last one inside the widget; a line at
        // height() would fall outside and not show.
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

} // namespace

// config may be null: FormCreate then works with empty settings. dm is kept as a reference and has
// to outlive the dialog. One LoginCheck is created here and serves each attempt made in this
// dialog.
TfrmOperLogin::TfrmOperLogin(DataServices& dm, IniFile* config, bool reLogin, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dm(dm)
    , m_config(config)
    , m_reLogin(reLogin)
    , m_check(std::make_unique<LoginCheck>(dm))
{
    setObjectName(QStringLiteral("TfrmOperLogin"));
    setWindowTitle(QStringLiteral("登录窗口"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 10);
    top->addWidget(new LoginBanner(this));

    auto* group = new QGroupBox(this);
    auto* form = new QFormLayout(group);
    cbbOperName = new QComboBox(group);
    cbbOperName->setObjectName(QStringLiteral("cbbOperName"));
    cbbOperName->setEditable(true);
    // A typed name is used as text and does not become a list entry when Enter is pressed.
    cbbOperName->setInsertPolicy(QComboBox::NoInsert);
    cbbOperName->setProperty("imeMode", QStringLiteral("chinese"));
    edtPassWord = new QLineEdit(group);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    MakePasswordEdit(edtPassWord);
    form->addRow(QStringLiteral("姓  名："), cbbOperName);
    form->addRow(QStringLiteral("密  码："), edtPassWord);
    auto* groupRow = new QHBoxLayout;
    groupRow->setContentsMargins(12, 6, 12, 6);
    groupRow->addWidget(group);
    top->addLayout(groupRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Push buttons in a dialog are auto-default, so Enter in a field would click one of them.
    // Turning this off leaves Enter to the EnterMovesFocus filter installed below.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addSpacing(12);
    top->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfrmOperLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOperLogin::btnCancelClick);
    EnterMovesFocus::install(this);
    setFixedWidth(420);
    ShowTitleOnly(this);
    // Has to come after the widgets exist, because it fills cbbOperName and may focus edtPassWord.
    FormCreate();
}

// Defined here and not in the header because the unique_ptr needs the complete LoginCheck to
// delete it, and the header has a forward declaration.
TfrmOperLogin::~TfrmOperLogin() = default;

void TfrmOperLogin::FormCreate()
{
    // A null F_flag counts as 0, so such operators are listed too; a null or empty name fails the
    // first condition.
    FillComboFromQuery(m_dm,
        QStringLiteral("select F_name from OperList where F_name <> '' and isNull(F_flag,0) = 0 "),
        cbbOperName);
    const QString last = m_config
        ? m_config->readString(QStringLiteral("Config"), QStringLiteral("CurOperName"))
        : QString();
    // Sets the edit text rather than an index, so a remembered name appears even when the list
    // does not contain it; the check decides about it on "确定".
    cbbOperName->setEditText(last);
    CurOper().ImeName
        = m_config ? m_config->readString(QStringLiteral("Config"), QStringLiteral("curImeName")) : QString();
    ApplyImeName(this, CurOper().ImeName);
    // With a name already filled in, the password is the next thing to type.
    if (!last.isEmpty())
        edtPassWord->setFocus();
}

void TfrmOperLogin::btnOkClick()
{
    using O = LoginCheck::Outcome;
    // The name loses surrounding blanks, while the password is passed on exactly as typed, so
    // blanks in it count.
    const QString name = cbbOperName->currentText().trimmed();
    switch (m_check->check(name, edtPassWord->text())) {
    case O::EmptyName:
        ShowMess(QStringLiteral("请选择用户！"), MessInfo);
        cbbOperName->setFocus();
        return;
    case O::NoSuchOperator:
        ShowMess(QStringLiteral("此操作员并不存在，请重新选择操作员！"), MessInfo);
        cbbOperName->setFocus();
        return;
    case O::WrongPassword:
        ShowMess(QStringLiteral("用户名或密码不正确，请重新输入！"), MessInfo);
        edtPassWord->selectAll();
        edtPassWord->setFocus();
        return;
    // Ends the dialog, unlike the three cases above. m_reLogin changes the log entry and the
    // message; the result is Refused either way, and the caller decides what follows.
    case O::Refused:
        if (m_reLogin) {
            m_dm.WriteLog(QStringLiteral("更换操作员失败！"));
            ShowMess(QStringLiteral("更换操作员失败!"), MessError);
        } else {
            m_dm.WriteLog(QStringLiteral("登录失败！"));
            ShowMess(QStringLiteral("非法操作员!"), MessError);
        }
        m_result = Result::Refused;
        QDialog::reject();
        return;
    case O::Failed:
        // Already said (a lost connection offers to reconnect); the dialog stays for another try.
        return;
    case O::Success:
        break;
    }
    // The order matters: the shared state is loaded first, the data services then take the name
    // from it, and the callback runs last so that it finds both in place. The dialog is still open
    // while the callback runs.
    OperState& state = CurOper();
    LoadOperState(m_dm, m_config, name, &state);
    m_dm.setOperName(state.OperName);
    if (onLoggedIn)
        onLoggedIn();
    m_result = Result::LoggedIn;
    QDialog::accept();
}

void TfrmOperLogin::btnCancelClick()
{
    m_result = Result::Cancelled;
    QDialog::reject();
}

void TfrmOperLogin::closeEvent(QCloseEvent* event)
{
    // No close box; Alt+F4 is swallowed. Only the buttons end the dialog (they hide it without
    // a close event).
    event->ignore();
}

void TfrmOperLogin::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own Escape handling would reject directly; going through btnCancelClick gives the
    // key and the button one path that also sets m_result.
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

TfrmOperLogin::Result ShowOperLogin(
    DataServices& dm, IniFile* config, bool reLogin, const std::function<void()>& onLoggedIn, QWidget* parent)
{
    TfrmOperLogin dlg(dm, config, reLogin, parent);
    dlg.onLoggedIn = onLoggedIn;
    DispFormPos(&dlg, 1);
    dlg.exec();
    // This is the dialog's own result(), which hides QDialog::result() and returns the Result
    // enum, not the accept or reject code.
    return dlg.result();
}
