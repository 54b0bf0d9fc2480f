/*
 * Creates stocktakes and carries them through their life: Create copies the assets in scope into a
 * list of their own and seeds the totals, Finish and Void close an open one, and Delete removes it
 * with its rows. Each of these checks the operator's right first, then does its writes in one
 * transaction and returns early, before the commit, when a step fails. Changes to an existing
 * stocktake read its state through lockedState and then write under the version the caller saw.
 * Scope lists are stored as newline-joined text, and the same cleaning runs before they become SQL
 * conditions. The department restriction decides which assets are copied and which stocktakes can
 * be listed or deleted.
 */
#include "Stocktake.h"

#include "AuditChain.h"

#include "CategoryTree.h"
#include "CommandCodes.h"
#include "DbTransaction.h"
#include "OperState.h"
#include "RecordInsert.h"
#include "Rights.h"
#include "SqlValue.h"

#include <QSqlQuery>

namespace StocktakeState {

// A number outside the three states gives a null string. ListQuery spells the same captions in its
// SQL, so a changed caption has to be changed in both places.
QString Caption(int state)
{
    switch (state) {
    case Open:
        return QStringLiteral("进行中");
    case Finished:
        return QStringLiteral("已完成");
    case Voided:
        return QStringLiteral("已作废");
    }
    return {};
}

} // namespace StocktakeState

namespace Stocktake {

namespace {

// " and col in (:P0,:P1)" for a list of names; nothing for an empty one.
void addInList(SqlCondition* c, const QString& column, const QString& param, const QStringList& names)
{
    // An empty list means no narrowing, so no condition is added; an "in ()" would match no row at
    // all, if the database accepted it.
    if (names.isEmpty())
        return;
    QStringList holders;
    for (int i = 0; i < names.size(); ++i) {
        const QString p = param + QString::number(i);
        holders << QLatin1Char(':') + p;
        // The key is the bare name; the colon belongs to the placeholder in the SQL text alone.
        c->params.insert(p, names[i]);
    }
    c->sql += QStringLiteral(" and %1 in (%2)").arg(column, holders.join(QLatin1Char(',')));
}

// Going through the stored form and back gives the condition the same names that Create stores:
// trimmed, without empties, duplicates dropped, and a name holding a line break split in two.
QStringList cleaned(const QStringList& names)
{
    return SplitList(JoinList(names));
}

// An administrator is accepted before the rights are looked up; for anyone else the trimmed
// operator name is the key.
bool hasRight(DataServices& dm, const OperState& oper, int code)
{
    return oper.isAdmin() || Rights::HasLimit(dm, oper.OperName.trimmed(), code);
}

// The statement's condition restricted to the department list, " and " removed.
QString bare(const QString& condition)
{
    // Cuts the first five characters unseen, so the condition must begin with " and "; an empty
    // one has to be caught by the caller. " and a = 1 and b = 2" becomes "a = 1 and b = 2", which
    // the callers put in brackets or join with "or".
    return condition.mid(QStringLiteral(" and ").size());
}

// The stocktake's state inside a writing transaction; -1 when it is gone, -2 on a failure.
int lockedState(DataServices& dm, QSqlQuery& q, int id)
{
    QString sql = QStringLiteral("select F_state from t_stocktake where F_ID = :Id");
    // On PostgreSQL the row stays locked until the transaction ends, so another transaction cannot
    // change the state between this read and the caller's write. Other dialects get the plain
    // select.
    if (dm.dialect().isPostgres())
        sql += QStringLiteral(" for update");
    if (!dm.run(q, sql, {{QStringLiteral("Id"), id}}))
        return -2;
    const int state = q.next() ? SqlValue::toInt(q.value(0)) : -1;
    // Ends the result set so that the caller can run its next statement on the same query object.
    q.finish();
    return state;
}

// Shared by Finish and Void: only an open stocktake changes state. An empty string means success,
// anything else is the message for the operator.
QString setState(DataServices& dm, const OperState& oper, const RowRef& ref, int state)
{
    if (!MayCount(dm, oper))
        return NoCountRightText();
    DbTransaction tx(dm.database());
    if (!tx.ok())
        return RecordSaveFailText();
    QSqlQuery q(dm.database());
    const int now = lockedState(dm, q, ref.id);
    // The two negative codes must be handled before the comparison with Open; they are not Open
    // either and would be reported as voided.
    if (now == -2)
        return RecordSaveFailText();
    if (now == -1)
        return GoneText();
    if (now != StocktakeState::Open)
        return now == StocktakeState::Finished ? QStringLiteral("该盘点任务已经完成。")
                                               : QStringLiteral("该盘点任务已经作废。");
    SqlParams p {{QStringLiteral("State"), state}};
    QString sets = QStringLiteral("F_state = :State");
    // Only finishing records a time; voiding leaves F_finishTime as it was.
    if (state == StocktakeState::Finished) {
        sets += QStringLiteral(", F_finishTime = :At");
        p.insert(QStringLiteral("At"), QDateTime::currentDateTime());
    }
    // The lock covers this transaction only. The version in ref covers the time since the caller
    // read the row, so a stocktake changed in between is refused here.
    const RowVersion::Outcome o = RowVersion::Update(dm, q, QStringLiteral("t_stocktake"), ref, sets, p);
    const RecordSaveResult r = RowVersion::SaveResult(o, ref.id);
    if (!r.saved())
        return r.message;
    if (!tx.commit())
        return RecordSaveFailText();
    return {};
}

} // namespace

// The lists are joined by "and", the names within one list by "or" or "in". Depts {A, B} with user
// {C} gives " and F_useDept in (:ScopeDept0,:ScopeDept1) and F_user in (:ScopeUser0)". The caller
// needs a "where" clause in front of it; an empty scope gives an empty string.
SqlCondition ScopeCondition(const Dialect& dialect, const StocktakeScope& scope, const QString& prefix)
{
    SqlCondition c;
    addInList(&c, prefix + QStringLiteral("F_useDept"), QStringLiteral("ScopeDept"), cleaned(scope.depts));
    addInList(
        &c, prefix + QStringLiteral("F_Address"), QStringLiteral("ScopeAddr"), cleaned(scope.addresses));
    addInList(&c, prefix + QStringLiteral("F_user"), QStringLiteral("ScopeUser"), cleaned(scope.users));
    const QStringList types = cleaned(scope.categories);
    if (!types.isEmpty()) {
        QStringList any;
        for (int i = 0; i < types.size(); ++i) {
            // Each category brings its own parameters, so each needs its own name prefix. The
            // underscore keeps "ScopeType1_" and "ScopeType11_" apart whatever is appended to
            // them.
            const SqlCondition t = CategorySubtreeCondition(
                dialect, prefix + QStringLiteral("F_type"), types[i], QStringLiteral("ScopeType%1_").arg(i));
            any << bare(t.sql);
            c.params.insert(t.params);
        }
        // The brackets are needed because "and" binds tighter than "or": without them the other
        // conditions would apply to the first or last category only.
        c.sql += QStringLiteral(" and (%1)").arg(any.join(QStringLiteral(" or ")));
    }
    return c;
}

// The first spelling wins, since duplicates are compared without regard to case: {" Lab ", "lab",
// "", "Store"} becomes "Lab" and "Store" on two lines.
QString JoinList(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) {
        const QString t = n.trimmed();
        if (!t.isEmpty() && !out.contains(t, Qt::CaseInsensitive))
            out << t;
    }
    return out.join(QLatin1Char('\n'));
}

// Trims and removes duplicates again rather than relying on the text having come from JoinList.
// Empty text gives an empty list, which is a scope that does not narrow.
QStringList SplitList(const QString& text)
{
    QStringList out;
    for (const QString& n : text.split(QLatin1Char('\n'))) {
        const QString t = n.trimmed();
        if (!t.isEmpty() && !out.contains(t, Qt::CaseInsensitive))
            out << t;
    }
    return out;
}

bool MayCount(DataServices& dm, const OperState& oper)
{
    return hasRight(dm, oper, Cmd::Stocktake);
}

bool MayApply(DataServices& dm, const OperState& oper)
{
    return hasRight(dm, oper, Cmd::StocktakeApply);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid;
// the other text functions work the same way.
const QString& NoCountRightText()
{
    static const QString t = QStringLiteral("您没有资产盘点的权限！");
    return t;
}

const QString& NoApplyRightText()
{
    static const QString t = QStringLiteral("您没有处理盘点结果的权限！");
    return t;
}

const QString& GoneText()
{
    static const QString t = QStringLiteral("该盘点任务已被删除，不能继续！");
    return t;
}

const QString& FinishedText()
{
    static const QString t = QStringLiteral("该盘点任务已完成，不能再盘点！");
    return t;
}

const QString& VoidedText()
{
    static const QString t = QStringLiteral("该盘点任务已作废，不能再盘点！");
    return t;
}

CreateResult Create(DataServices& dm, const OperState& oper, const QString& name, const QDate& date,
    const StocktakeScope& scope, const QString& memo)
{
    CreateResult r;
    if (!MayCount(dm, oper)) {
        r.message = NoCountRightText();
        return r;
    }
    if (name.trimmed().isEmpty()) {
        r.message = QStringLiteral("请输入盘点名称！");
        return r;
    }
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        r.message = RecordSaveFailText();
        return r;
    }
    QSqlQuery q(dm.database());
    // The header goes in first because the copied rows and the totals carry its id. The scope is
    // stored as text for later display, while the list itself is fixed by the copy below.
    const int id = InsertRecord(dm, q, QStringLiteral("t_stocktake"),
        {{QStringLiteral("F_name"), name.trimmed()}, {QStringLiteral("F_date"), date},
            {QStringLiteral("F_scopeDept"), JoinList(scope.depts)},
            {QStringLiteral("F_scopeType"), JoinList(scope.categories)},
            {QStringLiteral("F_scopeAddress"), JoinList(scope.addresses)},
            {QStringLiteral("F_scopeUser"), JoinList(scope.users)},
            {QStringLiteral("F_state"), int(StocktakeState::Open)},
            {QStringLiteral("F_empName"), oper.OperName.trimmed()},
            {QStringLiteral("F_makeTime"), QDateTime::currentDateTime()},
            {QStringLiteral("F_memo"), memo.trimmed()}, {QStringLiteral("F_rowver"), 0}});
    if (id <= 0) {
        r.message = RecordSaveFailText();
        return r;
    }
    // The expected list in one statement: the register's rows are copied by the engine, never
    // read into the program, so a stocktake of a million assets costs about a bare copy. A row of
    // the audit trail per copied asset would cost as much again: the trail keeps one row that
    // says how many assets the list holds (its counts are recorded scan by scan).
    if (!AuditChain::setBulk(dm.database(), true)) {
        r.message = RecordSaveFailText();
        return r;
    }
    // Both conditions begin with " and " and are appended to the "where" of the copy, so an asset
    // must lie in the scope and also be visible to the operator. Their parameters are merged with
    // Sid into one set.
    const SqlCondition inScope = ScopeCondition(dm.dialect(), scope);
    const SqlCondition visible = DeptRestriction::Condition(oper);
    SqlParams p = inScope.params;
    p.insert(visible.params);
    p.insert(QStringLiteral("Sid"), id);
    if (!dm.run(q,
            QStringLiteral(
                "insert into t_stocktakeItem (F_stocktakeID, F_assetID, F_mainID, F_code, F_codeKey, "
                "F_name, F_spec, F_type, F_useDept, F_Address, F_user, F_useState, F_OriginValue, "
                "F_outcome, F_applied, F_rowver) "
                "select :Sid, F_ID, F_mainID, F_code, F_codeKey, F_name, F_spec, F_type, "
                "isNull(F_useDept,''), "
                "F_Address, F_user, F_useState, F_OriginValue, 0, 0, 0 from t_assets "
                "where isNull(F_delFlag,0) = 0")
                + inScope.sql + visible.sql,
            p)) {
        r.message = RecordSaveFailText();
        return r;
    }
    r.expected = q.numRowsAffected();
    q.finish();
    // Bulk mode covers the copy alone and is switched off before the summary row is added. With
    // 250 rows copied, that row says "预期 250 项".
    if (!AuditChain::setBulk(dm.database(), false)
        || !AuditChain::addRow(dm.database(), QStringLiteral("t_stocktakeItem"), id, {},
            AuditChain::summaryAction(), QStringLiteral("新建盘点任务"), {},
            QStringLiteral("预期 %1 项").arg(r.expected))) {
        r.message = RecordSaveFailText();
        return r;
    }
    // The header row is already inserted at this point; returning before the commit is what keeps
    // an empty stocktake from being stored.
    if (r.expected <= 0) {
        r.message = QStringLiteral("盘点范围内没有资产，请重新选择盘点范围！");
        return r;
    }
    // The counts start as all not counted; a row for every other outcome, so that a scan only
    // ever updates rows that are there.
    const SqlParams sid {{QStringLiteral("Sid"), id}};
    if (!dm.run(q,
            QStringLiteral(
                "insert into t_stocktakeTotal (F_stocktakeID, F_useDept, F_outcome, F_count, F_value) "
                "select :Sid, F_useDept, 0, count(*), sum(isNull(F_OriginValue,0)) from t_stocktakeItem "
                "where F_stocktakeID = :Sid group by F_useDept"),
            sid)) {
        r.message = RecordSaveFailText();
        return r;
    }
    // Reads only the outcome 0 rows, so each pass adds one row per department; without that filter
    // the second pass would also copy the rows of the first. Two departments end with 2 rows from
    // above and 8 from here, 10 in all.
    for (int outcome = 1; outcome <= 4; ++outcome) {
        SqlParams p2 = sid;
        p2.insert(QStringLiteral("Outcome"), outcome);
        if (!dm.run(q,
                QStringLiteral(
                    "insert into t_stocktakeTotal (F_stocktakeID, F_useDept, F_outcome, F_count, F_value) "
                    "select F_stocktakeID, F_useDept, :Outcome, 0, 0 from t_stocktakeTotal "
                    "where F_stocktakeID = :Sid and F_outcome = 0"),
                p2)) {
            r.message = RecordSaveFailText();
            return r;
        }
    }
    q.finish();
    if (!tx.commit()) {
        r.message = RecordSaveFailText();
        return r;
    }
    // Set only after the commit, so created() is false on every earlier return, even when expected
    // already holds a count.
    r.id = id;
    return r;
}

// The header is filled only once a row was read; on false it is left untouched. The value indexes
// follow the column order of the select, so a column added in the middle shifts all those after
// it.
bool Load(DataServices& dm, int id, StocktakeHeader* h)
{
    QSqlQuery q(dm.database());
    if (!dm.run(q,
            QStringLiteral(
                "select F_ID, F_rowver, F_name, F_date, F_scopeDept, F_scopeType, F_scopeAddress, "
                "F_scopeUser, F_state, F_empName, F_makeTime, F_memo from t_stocktake where F_ID = :Id"),
            {{QStringLiteral("Id"), id}})
        || !q.next())
        return false;
    h->id = SqlValue::toInt(q.value(0));
    h->version = SqlValue::toInt(q.value(1));
    h->name = SqlValue::text(q.value(2));
    h->date = SqlValue::toDate(q.value(3));
    h->scope.depts = SplitList(SqlValue::text(q.value(4)));
    h->scope.categories = SplitList(SqlValue::text(q.value(5)));
    h->scope.addresses = SplitList(SqlValue::text(q.value(6)));
    h->scope.users = SplitList(SqlValue::text(q.value(7)));
    h->state = SqlValue::toInt(q.value(8));
    h->maker = SqlValue::text(q.value(9));
    // Text in any other layout gives an invalid QDateTime.
    h->madeAt = QDateTime::fromString(SqlValue::text(q.value(10)), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    h->memo = SqlValue::text(q.value(11));
    return true;
}

// Looks for one row outside the restriction and succeeds when there is none. A stocktake without
// rows, or an id that does not exist, therefore passes, and a database failure counts as not
// allowed.
bool WithinRestriction(DataServices& dm, const OperState& oper, int id)
{
    const SqlCondition c = DeptRestriction::Condition(oper);
    if (c.sql.isEmpty())
        return true;
    // NULL departments read as empty, as the restriction itself reads them.
    SqlCondition r = DeptRestriction::Condition(oper, QStringLiteral("isNull(F_useDept,'')"));
    // With a plain NULL department the negated condition would be neither true nor false, the row
    // would not be found, and the stocktake would pass the check.
    SqlParams p = r.params;
    p.insert(QStringLiteral("Id"), id);
    QSqlQuery q(dm.database());
    if (!dm.run(q,
            QStringLiteral("select 1 from t_stocktakeItem where F_stocktakeID = :Id and not (%1)")
                .arg(bare(r.sql)),
            p))
        return false;
    return !q.next();
}

RowQuery ListQuery(const OperState& oper)
{
    RowQuery rq;
    // "where 1 = 1" gives the restriction, which starts with " and ", something to follow. Outcome
    // 0 means not yet counted, so F_counted takes the rows above 0.
    rq.sql = QStringLiteral(
        "select s.F_ID, s.F_name, s.F_date, s.F_state, case s.F_state when 0 then '进行中' when 1 then "
        "'已完成' "
        "else '已作废' end as F_stateText, s.F_empName, s.F_makeTime, s.F_finishTime, s.F_rowver, "
        "(select count(*) from t_stocktakeItem i where i.F_stocktakeID = s.F_ID) as F_expected, "
        "(select count(*) from t_stocktakeItem i where i.F_stocktakeID = s.F_ID and i.F_outcome > 0) "
        "as F_counted from t_stocktake s where 1 = 1");
    const SqlCondition r = DeptRestriction::Condition(oper, QStringLiteral("isNull(i.F_useDept,'')"));
    if (!r.sql.isEmpty()) {
        // The same test as WithinRestriction, made for each stocktake within the query; the two
        // must stay alike, or the list would show stocktakes that the check refuses.
        rq.sql += QStringLiteral(" and not exists (select 1 from t_stocktakeItem i where i.F_stocktakeID = "
                                 "s.F_ID and not (%1))")
                      .arg(bare(r.sql));
        rq.params = r.params;
    }
    rq.keyField = QStringLiteral("F_ID");
    rq.orderBy = {{QStringLiteral("F_ID"), true}};
    return rq;
}

QString Finish(DataServices& dm, const OperState& oper, const RowRef& stocktake)
{
    return setState(dm, oper, stocktake, StocktakeState::Finished);
}

QString Void(DataServices& dm, const OperState& oper, const RowRef& stocktake)
{
    return setState(dm, oper, stocktake, StocktakeState::Voided);
}

QString Delete(DataServices& dm, const OperState& oper, const RowRef& ref)
{
    if (!MayCount(dm, oper))
        return NoCountRightText();
    // Runs before the transaction, so a refusal here takes no lock.
    if (!WithinRestriction(dm, oper, ref.id))
        return QStringLiteral("该盘点任务含有您无权查看的部门的资产，不能删除！");
    DbTransaction tx(dm.database());
    if (!tx.ok())
        return RecordSaveFailText();
    QSqlQuery q(dm.database());
    const int state = lockedState(dm, q, ref.id);
    if (state == -2)
        return RecordSaveFailText();
    if (state == -1)
        return GoneText();
    const SqlParams id {{QStringLiteral("Id"), ref.id}};
    // Gives -1 on a failure, which keeps a failed count from passing as 0 applied rows and letting
    // the delete go ahead.
    const int applied = [&] {
        if (!dm.run(q,
                QStringLiteral(
                    "select count(*) from t_stocktakeItem where F_stocktakeID = :Id and F_applied = 1"),
                id)
            || !q.next())
            return -1;
        return SqlValue::toInt(q.value(0));
    }();
    q.finish();
    if (applied < 0)
        return RecordSaveFailText();
    // The state itself does not matter: open, finished and voided stocktakes can all be deleted as
    // long as no result was applied.
    if (applied > 0)
        return QStringLiteral("该盘点任务的结果已经处理过，不能删除！可以将它作废。");
    if (!dm.run(q, QStringLiteral("delete from t_stocktakeItem where F_stocktakeID = :Id"), id)
        || !dm.run(q, QStringLiteral("delete from t_stocktakeTotal where F_stocktakeID = :Id"), id)
        || !dm.run(q, QStringLiteral("delete from t_stocktakeExtra where F_stocktakeID = :Id"), id))
        return RecordSaveFailText();
    // The version is checked only here, after the dependent rows are deleted. If the header has
    // changed since the caller read it, the return before the commit keeps those deletions from
    // being committed.
    const RecordSaveResult r
        = RowVersion::SaveResult(RowVersion::Delete(dm, q, QStringLiteral("t_stocktake"), ref), ref.id);
    if (!r.saved())
        return r.message;
    if (!tx.commit())
        return RecordSaveFailText();
    return {};
}

} // namespace Stocktake
