/*
 * Lists the lines of LogREC and deletes a listed set of them. The listing, the highest-key lookup
 * and the deletion all take their conditions from one helper, so the same filter selects the same
 * lines in each. Clear further limits itself by lastKey and by the number of lines listed, and
 * commits only when its delete removed exactly that many.
 */
#include "WorkLogQuery.h"

#include "DbTransaction.h"
#include "Dialect.h"
#include "RecordFilterSql.h"

#include <QSqlQuery>

namespace WorkLogQuery {

namespace {

// The conditions of the list, after "where".
SqlStatement Conditions(const Dialect& dialect, const WorkLogFilter& f)
{
    SqlStatement s;
    // Dates are kept as "yyyy-MM-dd" texts, so the unticked ends are texts far out.
    s.sql = QStringLiteral("F_OperDate between :fromDate and :toDate");
    // Both ends are always bound because the "between" names both parameters; it includes the
    // from-day and the to-day.
    s.params.insert(QStringLiteral("fromDate"),
        f.from.isValid() ? f.from.toString(Qt::ISODate) : QStringLiteral("1900-08-14"));
    s.params.insert(
        QStringLiteral("toDate"), f.to.isValid() ? f.to.toString(Qt::ISODate) : QStringLiteral("3000-08-14"));
    if (!f.operatorName.trimmed().isEmpty())
        RecordFilterSql::AddSubstring(&s.sql, &s.params, dialect, {QStringLiteral("F_EmpName")},
            QStringLiteral("emp"), f.operatorName.trimmed());
    if (!f.operation.trimmed().isEmpty())
        RecordFilterSql::AddPrefix(&s.sql, &s.params, dialect, QStringLiteral("F_OperType"),
            QStringLiteral("oper"), f.operation.trimmed());
    return s;
}

} // namespace

RowQuery List(const Dialect& dialect, const WorkLogFilter& filter)
{
    const SqlStatement s = Conditions(dialect, filter);
    return RowQuery {
        QStringLiteral("select F_ID, F_EmpName, F_OperType, F_OperDate, F_OperTime from LogREC where ")
            + s.sql,
        s.params, QStringLiteral("F_ID"),
        {{QStringLiteral("F_OperDate"), false, true}, {QStringLiteral("F_OperTime"), false, true},
            {QStringLiteral("F_ID")}}};
}

SqlStatement Rows(const Dialect& dialect, const WorkLogFilter& filter)
{
    const RowQuery q = List(dialect, filter);
    SqlStatement s;
    s.sql = q.statement();
    s.params = q.params;
    return s;
}

// Returns -1 when the query fails. When no line matches, max() yields one NULL row, which converts
// to 0.
qint64 LastKey(DataServices& dm, const WorkLogFilter& filter)
{
    const SqlStatement s = Conditions(dm.dialect(), filter);
    QSqlQuery q(dm.database());
    if (!dm.run(q, QStringLiteral("select max(F_ID) from LogREC where ") + s.sql, s.params) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

ClearOutcome Clear(DataServices& dm, const WorkLogFilter& filter, int listed, QString* error)
{
    SqlStatement s = Conditions(dm.dialect(), filter);
    s.sql = QStringLiteral("delete from LogREC where ") + s.sql;
    // A negative lastKey sets no key limit, whereas 0 does: with the 0 that LastKey gives for an
    // empty list, lines with positive keys written since are left alone.
    if (filter.lastKey >= 0) {
        // A line written after the list was read is not one of the listed lines. Keys grow with
        // every line written; the stamps come from each workstation's own clock.
        s.sql += QStringLiteral(" and F_ID <= :lastKey");
        s.params.insert(QStringLiteral("lastKey"), filter.lastKey);
    }
    // The delete runs inside a transaction so that its row count can be checked before the commit.
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        if (error)
            *error = dm.database().lastError().text();
        return ClearOutcome::Failed;
    }
    QSqlQuery q(dm.database());
    if (!dm.run(q, s.sql, s.params, error))
        return ClearOutcome::Failed;
    // With 40 lines listed, one of which another workstation has already removed, the delete
    // affects 39 and the function returns ListChanged without reaching the commit; error is not
    // set in this case.
    if (q.numRowsAffected() != listed)
        return ClearOutcome::ListChanged;
    if (!tx.commit()) {
        if (error)
            *error = tx.commitError().text();
        return ClearOutcome::Failed;
    }
    return ClearOutcome::Cleared;
}

} // namespace WorkLogQuery
