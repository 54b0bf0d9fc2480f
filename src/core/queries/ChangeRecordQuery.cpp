/*
 * Builds the parameterised selects over t_BGrec for a management list and a query list, along with
 * the current-asset condition both of them start from. Each row builder takes kHead plus that
 * condition, then appends date, text and value conditions to the same sql and params. Parameter
 * names within one statement must therefore differ, or a later insert replaces an earlier value.
 * The Build functions turn the resulting RowQuery into one statement with its parameters.
 */
#include "ChangeRecordQuery.h"

#include "Dialect.h"
#include "OperState.h"
#include "RecordFilterSql.h"

namespace {

// The always-true test lets every later condition be appended with a leading " and ".
const QString kHead = QStringLiteral("select * from t_BGrec where (1=1)");

using RecordFilterSql::AddEquals;
using RecordFilterSql::AddSubstring;

QStringList columns(std::initializer_list<const char*> names)
{
    return RecordFilterSql::Columns(names);
}

} // namespace

// The flag test sits in parentheses so that its "or" cannot bypass the asset match: with
// nullIsCurrent it reads (qx_a.F_delFlag is null or qx_a.F_delFlag = 0), without it
// (qx_a.F_delFlag = 0). The three-argument arg() fills all places in one pass, so a % inside the
// department text is not substituted again.
SqlCondition CurrentAssetRecords(const OperState& oper, const QString& column, bool nullIsCurrent)
{
    // Qualified with qx_a because t_BGrec has an F_useDept of its own; the subquery must go on
    // exposing the column under that name.
    const SqlCondition dept = DeptRestriction::Condition(oper, QStringLiteral("qx_a.F_useDept"));
    // "not disposed" spelled so that PostgreSQL can estimate it from the column's statistics: as
    // isNull(F_delFlag,0) = 0 it guesses one asset in two hundred and joins a million records
    // by a loop of index lookups.
    return SqlCondition {
        QStringLiteral(" and exists (select 1 from (select F_mainID as qx_asset, F_delFlag, "
                       "F_useDept from t_assets) qx_a where qx_a.qx_asset = %1 "
                       "and (%2qx_a.F_delFlag = 0)%3)")
            .arg(column, nullIsCurrent ? QStringLiteral("qx_a.F_delFlag is null or ") : QString(), dept.sql),
        dept.params};
}

QStringList ChangeListSearchColumns(int queryType)
{
    switch (queryType) {
    case 0:
        return columns({"F_ZCcode"});
    case 1:
        return columns({"F_ZCname"});
    case 2:
        return columns({"F_spec"});
    case 3:
        return columns({"F_GBcode"});
    case 4:
        return columns({"F_Address", "F_BGaddress"});
    case 5:
        return columns({"F_BGmem"});
    case 6:
        return columns({"F_Memo1"});
    default:
        return {};
    }
}

QStringList ChangeListValueColumns(int listType)
{
    switch (listType) {
    case 0:
        return columns({"F_useState", "F_BGuseState"});
    case 1:
        return columns({"F_user", "F_BGuser"});
    case 2:
        return columns({"F_useDept", "F_BGuseDept"});
    case 3:
        return columns({"F_STemp"});
    case 4:
        return columns({"F_PZemp"});
    default:
        return {};
    }
}

RowQuery ChangeListRows(const ChangeListFilter& f, const OperState& oper, const Dialect& dialect)
{
    const SqlCondition current = CurrentAssetRecords(oper);
    RowQuery s {kHead + current.sql, current.params, QStringLiteral("F_ID"),
        {{QStringLiteral("F_BGdate")}, {QStringLiteral("F_ID")}}};
    f.dates.addTo(&s.sql, &s.params, QStringLiteral("F_BGdate"), QStringLiteral("BGdate"));

    // An empty text would match every record: the condition is left out instead.
    const QString text = f.text.trimmed();
    const QStringList searched = ChangeListSearchColumns(f.queryType);
    // A query type outside 0..6 gives no columns, and AddSubstring would then append " and ()",
    // which is not valid SQL.
    if (!searched.isEmpty() && !text.isEmpty())
        AddSubstring(&s.sql, &s.params, dialect, searched, QStringLiteral("QueryText"), text);

    const QStringList compared = ChangeListValueColumns(f.listType);
    // An empty listValue is still compared when listAll is off: it selects the records whose
    // column is empty or NULL.
    if (!f.listAll && !compared.isEmpty())
        AddEquals(&s.sql, &s.params, compared, QStringLiteral("ListValue"), f.listValue);
    return s;
}

SqlStatement BuildChangeList(const ChangeListFilter& filter, const OperState& oper, const Dialect& dialect)
{
    const RowQuery rows = ChangeListRows(filter, oper, dialect);
    return {rows.statement(), rows.params};
}

RowQuery ChangeQueryRows(const ChangeQueryFilter& f, const OperState& oper, const Dialect& dialect)
{
    const SqlCondition current = CurrentAssetRecords(oper);
    RowQuery s {kHead + current.sql, current.params, QStringLiteral("F_ID"),
        {{QStringLiteral("F_ZCcode")}, {QStringLiteral("F_ID")}}};
    f.dates.addTo(&s.sql, &s.params, QStringLiteral("F_BGdate"), QStringLiteral("BGdate"));

    // Each row ties a filter text to its columns and a parameter base name: UseState has two
    // columns and so binds UseStateA and UseStateB. The texts are references into f, not copies.
    const struct
    {
        const QString& text;
        QStringList columns;
        const char* name;
    } fields[] = {
        {f.code, columns({"F_ZCcode"}), "Code"},
        {f.name, columns({"F_ZCname"}), "Name"},
        {f.spec, columns({"F_spec"}), "Spec"},
        {f.gbCode, columns({"F_GBcode"}), "GBcode"},
        {f.useState, columns({"F_useState", "F_BGuseState"}), "UseState"},
        {f.user, columns({"F_user", "F_BGuser"}), "User"},
        {f.useDept, columns({"F_useDept", "F_BGuseDept"}), "UseDept"},
        {f.applicant, columns({"F_STemp"}), "STemp"},
        {f.address, columns({"F_Address", "F_BGaddress"}), "Address"},
    };
    for (const auto& field : fields) {
        const QString text = field.text.trimmed();
        if (!text.isEmpty())
            AddSubstring(&s.sql, &s.params, dialect, field.columns, QString::fromLatin1(field.name), text);
    }
    return s;
}

SqlStatement BuildChangeQuery(const ChangeQueryFilter& filter, const OperState& oper, const Dialect& dialect)
{
    const RowQuery rows = ChangeQueryRows(filter, oper, dialect);
    return {rows.statement(), rows.params};
}
