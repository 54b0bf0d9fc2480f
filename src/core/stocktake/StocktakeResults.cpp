/*
 * Builds the queries behind the results list, the discrepancy report and the location labels, and
 * reads the running totals of a stocktake. Most functions return a RowQuery with its SQL,
 * parameters and order and run nothing themselves; Read and PlaceNames go to the database. Figures
 * per department come from t_stocktakeTotal, which the scans keep up to date, so they need no pass
 * over the item rows. The report's totals are the master rows, whose F_useDept selects the rows of
 * the detail and extra queries.
 */
#include "StocktakeResults.h"

#include "SqlValue.h"
#include "StocktakeScan.h"

#include <QSqlQuery>

namespace StocktakeResults {

RowQuery ItemQuery(const Dialect& dialect, int stocktakeId, const StocktakeResultFilter& f)
{
    RowQuery rq;
    rq.sql = QStringLiteral(
        "select F_ID, F_assetID, F_code, F_name, F_spec, F_type, F_useDept, F_Address, F_user, F_useState, "
        "F_OriginValue, "
        "F_outcome, case F_outcome when 0 then '盘亏' when 1 then '相符' when 2 then '位置不符' "
        "when 3 then '部门不符' when 4 then '保管人不符' end as F_result, F_countAddress, F_countDept, "
        "F_countUser, F_countEmp, F_countTime, case when F_applied = 1 then '已处理' else '' end as "
        "F_appliedText, F_rowver from t_stocktakeItem where F_stocktakeID = :Sid");
    rq.params.insert(QStringLiteral("Sid"), stocktakeId);
    // Three cases: -2 keeps all rows but the matching ones, 0 to 4 keeps one outcome, and -1 meets
    // neither test and adds no condition.
    if (f.outcome == StocktakeResultFilter::Discrepancies) {
        rq.sql += QStringLiteral(" and F_outcome <> 1");
    } else if (f.outcome >= 0) {
        rq.sql += QStringLiteral(" and F_outcome = :Outcome");
        rq.params.insert(QStringLiteral("Outcome"), f.outcome);
    }
    if (!f.dept.trimmed().isEmpty()) {
        rq.sql += QStringLiteral(" and F_useDept = :Dept");
        rq.params.insert(QStringLiteral("Dept"), f.dept.trimmed());
    }
    if (!f.text.trimmed().isEmpty()) {
        // Escaping comes before the outer percent signs are added, since those two must stay
        // wildcards while typed ones must not.
        const QString pattern = QLatin1Char('%') + Dialect::escapeLike(f.text.trimmed()) + QLatin1Char('%');
        // The brackets hold the "or" together, so a hit on the name cannot bypass the stocktake,
        // outcome and department conditions.
        rq.sql += QStringLiteral(" and (%1 or %2)")
                      .arg(dialect.textLike(
                               QStringLiteral("F_code"), QStringLiteral("TextC"), pattern, &rq.params),
                          dialect.textLike(
                              QStringLiteral("F_name"), QStringLiteral("TextN"), pattern, &rq.params));
    }
    rq.keyField = QStringLiteral("F_ID");
    rq.orderBy = {{QStringLiteral("F_ID")}};
    return rq;
}

RowQuery ExtraQuery(int stocktakeId)
{
    RowQuery rq;
    rq.sql = QStringLiteral(
        "select F_ID, F_code, F_countAddress, F_countDept, F_countUser, F_countEmp, F_countTime, F_memo, "
        "case when F_applied = 1 then '已处理' else '' end as F_appliedText, F_rowver from t_stocktakeExtra "
        "where F_stocktakeID = :Sid");
    rq.params.insert(QStringLiteral("Sid"), stocktakeId);
    rq.keyField = QStringLiteral("F_ID");
    rq.orderBy = {{QStringLiteral("F_ID")}};
    return rq;
}

Totals Read(DataServices& dm, int stocktakeId)
{
    Totals t;
    const SqlParams p {{QStringLiteral("Sid"), stocktakeId}};
    QString error;
    const bool items = dm.readRows(
        QStringLiteral("select F_useDept, F_outcome, F_count, F_value from t_stocktakeTotal "
                       "where F_stocktakeID = :Sid order by 1, 2"),
        p,
        [&t](QVariant* v, int) {
            const QString dept = SqlValue::text(v[0]);
            // A new share starts where the department changes, which works because the rows come
            // sorted by department; unsorted, one department would be split into several shares.
            if (t.depts.isEmpty() || t.depts.last().dept != dept) {
                t.depts.append(DeptShare {});
                t.depts.last().dept = dept;
            }
            // Clamped because it indexes byOutcome, which has five places.
            const int outcome = qBound(0, SqlValue::toInt(v[1]), 4);
            const int n = SqlValue::toInt(v[2]);
            const double value = SqlValue::toDouble(v[3]);
            // The row is added to its department and to the grand total in one pass. A department
            // with outcome 0 (3 rows, value 300) and outcome 1 (7 rows, value 900) ends with
            // expected 10, counted 7, value 1200 and missingValue 300.
            for (DeptShare* s : {&t.depts.last(), &t.all}) {
                s->expected += n;
                s->byOutcome[outcome] += n;
                s->value += value;
                if (outcome == 0)
                    s->missingValue += value;
                else
                    s->counted += n;
            }
        },
        &error);
    // ok is still false here and depts may be partly filled, so the figures are to be used only
    // once ok is set.
    if (!items)
        return t;
    QSqlQuery q(dm.database());
    if (!dm.run(q, QStringLiteral("select count(*) from t_stocktakeExtra where F_stocktakeID = :Sid"), p)
        || !q.next())
        return t;
    t.extras = SqlValue::toInt(q.value(0));
    t.ok = true;
    return t;
}

QString ExtraRowName()
{
    // The same text is written out in ReportTotalsQuery and compared in ReportExtraQuery; all
    // three must change together, or the last row would find no codes.
    return QStringLiteral("（盘盈）");
}

RowQuery ReportTotalsQuery(int stocktakeId)
{
    RowQuery rq;
    // The "group by" in the second half matters: without it count(*) over no rows would still give
    // a row, so a stocktake with no extra codes would show an empty last line. F_last (0 or 1)
    // sorts that line behind the departments whatever its name. Its codes are put under F_counted,
    // with 0 expected.
    rq.sql = QStringLiteral(
        "select * from (select F_useDept, sum(F_count) as F_expected, "
        "sum(case when F_outcome > 0 then F_count else 0 end) as F_counted, "
        "sum(case when F_outcome = 1 then F_count else 0 end) as F_match, "
        "sum(case when F_outcome = 2 then F_count else 0 end) as F_place, "
        "sum(case when F_outcome = 3 then F_count else 0 end) as F_dept, "
        "sum(case when F_outcome = 4 then F_count else 0 end) as F_keeper, "
        "sum(case when F_outcome = 0 then F_count else 0 end) as F_missing, "
        "sum(F_value) as F_value, "
        "sum(case when F_outcome = 0 then F_value else 0 end) as F_missingValue, 0 as F_last "
        "from t_stocktakeTotal where F_stocktakeID = :Sid group by F_useDept "
        "union all select '（盘盈）', 0, count(*), 0, 0, 0, 0, 0, 0, 0, 1 from t_stocktakeExtra "
        "where F_stocktakeID = :Sid2 group by F_stocktakeID) t");
    // The stocktake is bound under two names, one for each half of the union.
    rq.params = {{QStringLiteral("Sid"), stocktakeId}, {QStringLiteral("Sid2"), stocktakeId}};
    rq.orderBy = {{QStringLiteral("F_last")}, {QStringLiteral("F_useDept")}};
    return rq;
}

RowQuery ReportDetailQuery(int stocktakeId)
{
    // Along the index of department, outcome and F_ID: a department's first rows come without a
    // sort of all of them.
    RowQuery rq;
    rq.sql = QStringLiteral(
        "select F_ID, F_code, F_name, case F_outcome when 0 then '盘亏' when 2 then '位置不符' "
        "when 3 then '部门不符' when 4 then '保管人不符' end as F_result, F_Address, F_countAddress, "
        "F_useDept, F_countDept, F_user, F_countUser, F_OriginValue, F_countEmp from t_stocktakeItem "
        "where F_stocktakeID = :Sid and F_useDept = :F_useDept and F_outcome <> 1");
    // The department starts empty and takes the value of the master row; its name must equal the
    // F_useDept column of ReportTotalsQuery.
    rq.params = {{QStringLiteral("Sid"), stocktakeId}, {QStringLiteral("F_useDept"), QString()}};
    rq.orderBy = {{QStringLiteral("F_outcome")}, {QStringLiteral("F_ID")}};
    return rq;
}

RowQuery ReportExtraQuery(int stocktakeId)
{
    RowQuery rq;
    // The last condition does not depend on the row: for a department's master row it is false and
    // the list is empty, for the row of extra codes it is true and lists them all.
    rq.sql = QStringLiteral(
        "select F_ID, F_code, F_countAddress, F_countDept, F_countUser, F_countEmp, F_countTime, F_memo "
        "from t_stocktakeExtra where F_stocktakeID = :Sid and :F_useDept = '（盘盈）'");
    rq.params = {{QStringLiteral("Sid"), stocktakeId}, {QStringLiteral("F_useDept"), QString()}};
    rq.orderBy = {{QStringLiteral("F_ID")}};
    return rq;
}

RowQuery PlaceLabelQuery(int stocktakeId)
{
    RowQuery rq;
    // Taken from the scanner's own prefix, so that ParsePlaceLabel recognises the printed labels.
    // It is placed inside a quoted SQL literal and must therefore hold no single quote.
    const QString prefix = StocktakeScan::PlacePrefix();
    if (stocktakeId > 0) {
        // Grouping gives one label per distinct place; rows with a null or empty place are
        // dropped, as their label would carry the prefix alone.
        rq.sql
            = QStringLiteral("select F_Address, '%1' || F_Address as F_label from t_stocktakeItem "
                             "where F_stocktakeID = :Sid and isNull(F_Address,'') <> '' group by F_Address")
                  .arg(prefix);
        rq.params.insert(QStringLiteral("Sid"), stocktakeId);
    } else {
        rq.sql = QStringLiteral("select F_Address, '%1' || F_Address as F_label from t_assets "
                                "where isNull(F_Address,'') <> '' group by F_Address")
                     .arg(prefix);
    }
    rq.orderBy = {{QStringLiteral("F_Address")}};
    return rq;
}

QStringList PlaceNames(DataServices& dm, int stocktakeId)
{
    return dm.ComboItems(
        QStringLiteral("select F_Address from t_stocktakeItem where F_stocktakeID = :Sid and "
                       "isNull(F_Address,'') <> '' group by F_Address order by F_Address"),
        {{QStringLiteral("Sid"), stocktakeId}});
}

} // namespace StocktakeResults
