/*
 * Writes operators with their grants and changes stored passwords, telling the user about refused
 * input through message boxes. Save runs its checks in order and returns at the first that fails,
 * before anything is written; the operator row and its grants then go through one transaction.
 * Grants are tied to an operator by name, not by F_ID, so Save and Grants both use the trimmed
 * name. Passwords reach the database only as hashes, and an empty hash counts as a failure.
 */
#include "OperatorAdmin.h"

#include "DataServices.h"
#include "DbTransaction.h"
#include "DeptRestriction.h"
#include "HostServices.h"
#include "PasswordHash.h"
#include "SqlValue.h"
#include "TextFold.h"

#include <QSqlQuery>

namespace OperatorAdmin {

SaveResult Save(
    DataServices& dm, Record r, const QString& repeated, bool keepPassword, const QStringList& grants)
{
    // Trimmed first, since the empty check, the duplicate check, the operator row and the grants
    // all use this value.
    r.name = r.name.trimmed();
    if (r.name.isEmpty()) {
        ShowMess(QStringLiteral("操作员名称不能为空！"), MessInfo);
        return SaveResult::EmptyName;
    }
    // Compared exactly, and also when the stored password is kept: two fields left empty are equal
    // and pass.
    if (repeated != r.password) {
        ShowMess(QStringLiteral("验正码不正确，请重新确认输入！"), MessInfo);
        return SaveResult::PasswordMismatch;
    }
    // Names are compared by their folded keys here rather than by the database, whose engines fold
    // letters differently; the operator list is short.
    int found = 0;
    QSqlQuery names(dm.database());
    if (!dm.OpenQuery(QStringLiteral("select F_ID, F_Name from OperList order by F_ID"), names))
        return SaveResult::Failed;
    const QString key = FoldKey(r.name);
    while (found == 0 && names.next())
        if (FoldKey(SqlValue::text(names.value(1))) == key)
            found = SqlValue::toInt(names.value(0));
    // A new operator may match no row, while an edited one may match its own: saving F_ID 5 passes
    // when found is 0 or 5 and is a duplicate when found is 3.
    if ((r.id == 0 && found > 0) || (r.id != 0 && found > 0 && found != r.id)) {
        ShowMess(QStringLiteral("操作员名称重复，请重新输入！"), MessInfo);
        return SaveResult::Duplicate;
    }
    // The list is stored only in mode 2; saving in another mode clears what was listed before. The
    // question below rests on the parsed names, so a text that yields no name counts as empty too.
    r.deptQX = r.deptFlag == 2 ? r.deptQX.trimmed() : QString();
    if (r.deptFlag == 2 && DeptRestriction::ParseList(r.deptQX).isEmpty()
        && ShowMess(QStringLiteral("没有列出任何部门，该操作员将看不到任何资产。仍要保存吗？"), MessQuestion)
            != MessYes)
        return SaveResult::Declined;

    SqlParams p {{QStringLiteral("Name"), r.name}, {QStringLiteral("Mem"), r.mem},
        {QStringLiteral("Flag"), r.disabled}, {QStringLiteral("Dept"), r.dept.trimmed()},
        {QStringLiteral("DeptFlag"), r.deptFlag}, {QStringLiteral("DeptQX"), r.deptQX}};
    // A new operator has no stored password to keep, so keepPassword has no effect when id is 0.
    const bool writePassword = r.id == 0 || !keepPassword;
    if (writePassword) {
        // Hashed before the transaction begins, so a failure here returns with nothing written.
        const QString hash = PasswordHash::hash(r.password);
        if (hash.isEmpty()) {
            ShowMess(QStringLiteral("保存失败，请检测数据库连接！"), MessError);
            return SaveResult::Failed;
        }
        p.insert(QStringLiteral("Pass"), hash);
    }
    QString sql;
    if (r.id == 0) {
        sql = QStringLiteral(
            "insert into OperList (F_Name, F_password, F_mem, F_flag, F_Dept, F_deptFlag, F_deptQX) "
            "values (:Name, :Pass, :Mem, :Flag, :Dept, :DeptFlag, :DeptQX)");
    } else {
        // The password assignment is put in only when Pass was added to the parameters, so the
        // statement and its parameters stay in step. Without it the stored hash is left untouched.
        sql = QStringLiteral(
            "update OperList set F_Name = :Name, %1F_mem = :Mem, F_flag = :Flag, F_Dept = :Dept, "
            "F_deptFlag = :DeptFlag, F_deptQX = :DeptQX where F_ID = :ID")
                  .arg(writePassword ? QStringLiteral("F_password = :Pass, ") : QString());
        p.insert(QStringLiteral("ID"), r.id);
    }

    DbTransaction tx(dm.database());
    QSqlQuery q(dm.database());
    // Each step runs only if the ones before it succeeded. The grants under this name are deleted
    // and written anew, so the list passed in is the complete set: a right left out is withdrawn,
    // and an empty list leaves none.
    bool ok = tx.ok() && dm.run(q, sql, p)
        && dm.run(q, QStringLiteral("delete from OperLimit where F_OperName = :Name"),
            {{QStringLiteral("Name"), r.name}});
    for (int i = 0; ok && i < grants.size(); ++i)
        ok = dm.run(q, QStringLiteral("insert into OperLimit (F_OperName, F_lmtName) values (:Name, :Right)"),
            {{QStringLiteral("Name"), r.name}, {QStringLiteral("Right"), grants[i]}});
    // The commit is reached only when every insert succeeded; its own failure is reported like
    // that of any other step.
    ok = ok && tx.commit();
    if (!ok) {
        ShowMess(QStringLiteral("保存失败，请检测数据库连接！"), MessError);
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

QStringList Grants(DataServices& dm, const QString& name)
{
    return dm.ComboItems(QStringLiteral("select F_lmtName from OperLimit where F_OperName = :Name"),
        {{QStringLiteral("Name"), name.trimmed()}});
}

PasswordChange ChangePassword(DataServices& dm, const QString& operName, const QString& oldPass,
    const QString& newPass, const QString& repeated)
{
    QSqlQuery q(dm.database());
    if (!dm.OpenQuery(QStringLiteral("select F_ID, F_PassWord from OperList where F_Name = :Name"), q,
            {{QStringLiteral("Name"), operName}})
        || !q.next())
        return PasswordChange::Failed;
    const int id = SqlValue::toInt(q.value(0));
    const QString stored = SqlValue::text(q.value(1));
    // The row's values are copied out by now, so the result is released before the update runs.
    q.finish();
    // The old password is checked before the new ones are compared, so when both are wrong the
    // user hears only about the old one.
    if (!PasswordHash::verify(stored, oldPass)) {
        ShowMess(QStringLiteral("旧口令输入错误，不能更改！"), MessWarning);
        return PasswordChange::WrongOldPassword;
    }
    if (newPass.trimmed() != repeated.trimmed()) {
        ShowMess(QStringLiteral("新口令错误，不能更改！"), MessInfo);
        return PasswordChange::Mismatch;
    }
    const QString hash = PasswordHash::hash(newPass);
    // An empty hash stops the condition before the update, so the stored password stays as it was.
    // The update goes by the F_ID read above, not by name.
    if (hash.isEmpty()
        || !dm.ExecSql(QStringLiteral("update OperList set F_PassWord = :Pass where F_ID = :ID"),
            {{QStringLiteral("Pass"), hash}, {QStringLiteral("ID"), id}}))
        return PasswordChange::Failed;
    ShowMess(QStringLiteral("更改口令成功！"), MessInfo);
    return PasswordChange::Changed;
}

} // namespace OperatorAdmin
