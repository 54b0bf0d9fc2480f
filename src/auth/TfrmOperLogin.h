#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class DataServices;
class IniFile;
class LoginCheck;
class QComboBox;
class QLineEdit;
class QPushButton;

// The login dialog. At start-up (ReLogin false) cancelling or a fourth wrong password ends the
// program; at a re-login they keep the current login.
class TfrmOperLogin : public QDialog
{
    Q_OBJECT
public:
    enum class Result { LoggedIn, Cancelled, Refused };

    TfrmOperLogin(DataServices& dm, IniFile* config, bool reLogin, QWidget* parent = nullptr);
    ~TfrmOperLogin() override;

    // Runs after a successful check, before the dialog closes: the login state is loaded and
    // the caller applies it (status bar, rights).
    std::function<void()> onLoggedIn;

    Result result() const { return m_result; }

    QComboBox* cbbOperName;
    QLineEdit* edtPassWord;
    QPushButton* btnOk;
    QPushButton* btnCancel;

public Q_SLOTS:
    void btnOkClick();
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();

    DataServices& m_dm;
    IniFile* m_config;
    bool m_reLogin;
    std::unique_ptr<LoginCheck> m_check;
    Result m_result = Result::Cancelled;
};

// Shows the login dialog modally. Returns how it ended.
TfrmOperLogin::Result ShowOperLogin(DataServices& dm, IniFile* config, bool reLogin,
    const std::function<void()>& onLoggedIn, QWidget* parent = nullptr);
