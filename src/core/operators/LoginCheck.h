#pragma once

#include <QString>

class DataServices;

// The password check of the login dialog, without its window. Three wrong passwords are
// answered, the fourth ends the attempt.
class LoginCheck
{
public:
    enum class Outcome {
        EmptyName, // "请选择用户！"
        NoSuchOperator, // not in OperList, or disabled: "此操作员并不存在，请重新选择操作员！"
        WrongPassword, // "用户名或密码不正确，请重新输入！"
        Refused, // the fourth wrong password
        Failed, // the operator could not be looked up: the database failure has been reported
        Success,
    };

    explicit LoginCheck(DataServices& dm)
        : m_dm(dm)
    {
    }

    // Checks a name (blanks around it ignored) and a password (exact). A database error while
    // reading the stored password counts as a wrong password, never as an empty one; a failed
    // look-up of the operator, or a lost connection, is Failed and counts as no attempt.
    Outcome check(const QString& name, const QString& password);
    int failCount() const { return m_failCount; }

    // Whether the operator may do, without a window, the work of the command (a right code, Cmd::):
    // the same name and password check as the login, then the command's right as the main window
    // decides it (the administrator holds all; a command shown to everyone still needs its top
    // menu). False with the refusal for the operator in refusal.
    bool allowsCommand(const QString& name, const QString& password, int command, QString* refusal);

    static constexpr int MaxFailures = 4;

private:
    DataServices& m_dm;
    int m_failCount = 0;
};
