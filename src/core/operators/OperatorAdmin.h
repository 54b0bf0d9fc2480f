#pragma once

#include <QString>
#include <QStringList>

class DataServices;

// Saving and deleting operators, without the editor's window.
namespace OperatorAdmin {

struct Record
{
    int id = 0; // 0 for a new operator
    QString name;
    QString password; // as typed
    QString dept;
    QString mem;
    bool disabled = false;
    int deptFlag = 0;
    QString deptQX;
};

enum class SaveResult { Saved, EmptyName, PasswordMismatch, Duplicate, Declined, Failed };

// Validates and writes one operator with its grants in one transaction, showing the editor's
// messages. Stored passwords are hashes: keepPassword (editing with both password fields left
// empty) keeps the stored one, otherwise the typed password is stored. Mode 2 with an empty
// department list asks before saving, since that operator would see no assets.
SaveResult Save(
    DataServices& dm, Record record, const QString& repeated, bool keepPassword, const QStringList& grants);

enum class PasswordChange { Changed, WrongOldPassword, Mismatch, Failed };

// Changes the stored password of an operator after checking the old one, showing the password
// dialog's messages. The new password and its repetition are compared without the blanks around
// them; the new one is stored (hashed) as typed. No such operator changes nothing (Failed).
PasswordChange ChangePassword(DataServices& dm, const QString& operName, const QString& oldPass,
    const QString& newPass, const QString& repeated);

// The right names of an operator (matched by name as the database compares text).
QStringList Grants(DataServices& dm, const QString& name);

} // namespace OperatorAdmin
