/*
 * Builds the SQL text and bound values of the three reminder lists; nothing is executed here. Each
 * statement computes the days left in an inner select and filters on that figure outside, because
 * a where clause cannot use an alias of its own select list. The dialect supplies the date
 * arithmetic, and today is bound as text in ISO form.
 */
#include "Reminders.h"

#include "ChangeRecordQuery.h"
#include "DepreciationRun.h"
#include "DeptRestriction.h"
#include "Dialect.h"
#include "OperState.h"

namespace Reminders {

namespace {

const QString kToday = QStringLiteral(":Today");

SqlParams baseParams(int days, const QDate& today)
{
    // A negative count would hide what is due today.
    return {{QStringLiteral("Today"), today.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("Days"), qMax(0, days)}};
}

} // namespace

SqlStatement ClientRows(int days, const QDate& today, const Dialect& dialect)
{
    return {QStringLiteral("select * from (select F_name, F_linkman, F_phone, F_address, F_dqcode, F_dqtype, "
                           "F_dqNum, F_buyDate, F_begDate, F_endDate, F_empname, F_FWname, F_suppler, "
                           "f_awokeDate, %1 as F_num from t_client) qx_c where F_num between 0 and :Days")
                .arg(dialect.dayDifference(kToday, QStringLiteral("f_awokeDate"))),
        baseParams(days, today)};
}

SqlStatement BorrowRows(int days, const QDate& today, const OperState& oper, const Dialect& dialect)
{
    const SqlCondition current = CurrentAssetRecords(oper);
    // Days left has no lower limit here: with 7 days, a return date three days ago gives -3 and is
    // listed. That makes FirstDate necessary, as a placeholder date would otherwise head the list
    // as long overdue.
    SqlStatement s {QStringLiteral("select * from (select F_ID, F_mainID, F_ZCcode, F_ZCname, F_spec, "
                                   "F_JYname, F_JYdept, F_JYdate, F_NHdate, F_amount, %1 as F_num "
                                   "from t_AssetJY where isNull(F_flag,0) = 0 and F_NHdate >= :FirstDate%2) "
                                   "qx_j where F_num <= :Days order by F_num, F_ID")
                        .arg(dialect.dayDifference(kToday, QStringLiteral("F_NHdate")), current.sql),
        baseParams(days, today)};
    // The condition's text is already in the statement, so its values have to be added too or its
    // placeholders stay unbound.
    s.params.insert(current.params);
    // Dates before the first real one stand for "none given".
    s.params.insert(QStringLiteral("FirstDate"), QStringLiteral("1901-08-14"));
    return s;
}

// An asset started on 2020-03-15 with 5 years ends 60 months after March 2020, on 2025-03-31. Seen
// on 2025-03-25 it has 6 days left and is listed for 7 days; once the end has passed, the figure
// is negative and the asset drops out.
SqlStatement LifeEndRows(int days, const QDate& today, const OperState& oper, const Dialect& dialect)
{
    // Depreciation charges month 1 to month F_UseYears*12 after the start month (as the
    // depreciation statistics count them): life ends with the last day of that last month.
    const QString end = dialect.monthEnd(QStringLiteral("F_begDate"), QStringLiteral("F_UseYears * 12"));
    const SqlCondition dept = DeptRestriction::Condition(oper);
    // The methods as the depreciation engine recognises them.
    const SqlCondition methods
        = DepreciationRun::depreciatingCondition(QStringLiteral("F_Method"), QStringLiteral("Method"));
    // All four texts go in with a single arg() call, so a percent sign inside an inserted
    // condition is not taken for a place marker.
    SqlStatement s {
        QStringLiteral(
            "select * from (select F_ID, F_mainID, F_code, F_name, F_spec, F_useDept, F_user, "
            "F_begDate, F_UseYears, F_Method, %1 as F_lifeEnd, %2 as F_num from t_assets "
            "where isNull(F_delFlag,0) = 0 and F_UseYears > 0 and F_begDate >= :FirstDate%3%4) qx_a "
            "where F_num between 0 and :Days order by F_num, F_code")
            .arg(end, dialect.dayDifference(kToday, end), methods.sql, dept.sql),
        baseParams(days, today)};
    s.params.insert(dept.params);
    s.params.insert(methods.params);
    s.params.insert(QStringLiteral("FirstDate"), QStringLiteral("1901-08-14"));
    return s;
}

} // namespace Reminders
