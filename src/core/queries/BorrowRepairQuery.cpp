#include "BorrowRepairQuery.h"

#include "CategoryTree.h"
#include "ChangeRecordQuery.h"
#include "Dialect.h"
#include "OperState.h"
#include "RecordFilterSql.h"

using namespace RecordFilterSql;

namespace {

const char* pick(std::initializer_list<const char*> names, int index)
{
    return index >= 0 && index < int(names.size()) ? names.begin()[index] : nullptr;
}

QString column(const char* name)
{
    return name ? QString::fromLatin1(name) : QString();
}

// A management list's search and value-list filters on its statement.
void addListFilters(RowQuery* s, const Dialect& dialect, const QString& searched, const QString& text,
    const QString& compared, bool listAll, const QString& listValue)
{
    const QString trimmed = text.trimmed();
    if (!searched.isEmpty() && !trimmed.isEmpty())
        AddSubstring(&s->sql, &s->params, dialect, {searched}, QStringLiteral("QueryText"), trimmed);
    if (!listAll && !compared.isEmpty())
        AddEquals(&s->sql, &s->params, {compared}, QStringLiteral("ListValue"), listValue);
}

struct Field
{
    const QString& text;
    const char* column;
    const char* name;
    bool prefix = false;
};

void addFields(RowQuery* s, const Dialect& dialect, std::initializer_list<Field> fields)
{
    for (const Field& f : fields) {
        const QString text = f.text.trimmed();
        if (text.isEmpty())
            continue;
        if (f.prefix)
            AddPrefix(&s->sql, &s->params, dialect, QLatin1String(f.column), QLatin1String(f.name), text);
        else
            AddSubstring(
                &s->sql, &s->params, dialect, {QLatin1String(f.column)}, QLatin1String(f.name), text);
    }
}

} // namespace

QString BorrowListSearchColumn(int queryType)
{
    return column(
        pick({"F_ZCcode", "F_ZCname", "F_spec", "F_GBcode", "F_JYname", "F_empname", "F_memo1"}, queryType));
}

QString BorrowListValueColumn(int listType)
{
    return column(pick({"F_useState", "F_user", "F_useDept", "F_JYdept"}, listType));
}

QString RepairListSearchColumn(int queryType)
{
    return column(
        pick({"F_ZCcode", "F_ZCname", "F_spec", "F_GBcode", "F_memo1", "F_memo2", "F_memo3"}, queryType));
}

QString RepairListValueColumn(int listType)
{
    return column(pick({"F_useState", "F_user", "F_useDept", "F_STemp", "F_PZemp"}, listType));
}

QString RecordValueListSql(const QString& table, const QString& column)
{
    // Only the program's own table and column names reach here, never operator text.
    return QStringLiteral("select distinct %2 as F_name from %1 where F_mainID in (select F_ID from T_Assets "
                          "where isNull(F_delFlag,0) = 0) and (%2 <> '') order by %2")
        .arg(table, column);
}

RowQuery BorrowListRows(const BorrowListFilter& f, const OperState& oper, const Dialect& dialect)
{
    const SqlCondition current = CurrentAssetRecords(oper, QStringLiteral("F_mainID"), false);
    RowQuery s {QStringLiteral("select * from t_AssetJY where (1=1)") + current.sql, current.params,
        QStringLiteral("F_ID"), {{QStringLiteral("F_JYdate")}, {QStringLiteral("F_ID")}}};
    f.dates.addTo(&s.sql, &s.params, QStringLiteral("F_JYdate"), QStringLiteral("JYdate"));
    addListFilters(&s, dialect, BorrowListSearchColumn(f.queryType), f.text,
        BorrowListValueColumn(f.listType), f.listAll, f.listValue);
    if (!f.includeReturned || f.overdueOnly)
        s.sql += QStringLiteral(" and F_flag = 0");
    if (f.overdueOnly) {
        // Dates before the threshold mean "no planned date" and are never overdue.
        s.sql += QStringLiteral(" and F_NHdate >= :NoneBefore and F_NHdate < :Today");
        s.params.insert(QStringLiteral("NoneBefore"), QStringLiteral("1901-08-14"));
        s.params.insert(QStringLiteral("Today"), f.today.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return s;
}

RowQuery RepairListRows(const RepairListFilter& f, const OperState& oper, const Dialect& dialect)
{
    const SqlCondition current = CurrentAssetRecords(oper);
    RowQuery s {QStringLiteral("select * from t_AssetXL where (1=1)") + current.sql, current.params,
        QStringLiteral("F_ID"), {{QStringLiteral("F_sendDate")}, {QStringLiteral("F_ID")}}};
    f.dates.addTo(&s.sql, &s.params, QStringLiteral("F_sendDate"), QStringLiteral("SendDate"));
    addListFilters(&s, dialect, RepairListSearchColumn(f.queryType), f.text,
        RepairListValueColumn(f.listType), f.listAll, f.listValue);
    return s;
}

RowQuery BorrowQueryRows(const BorrowQueryFilter& f, const OperState& oper, const Dialect& dialect)
{
    const SqlCondition current = CurrentAssetRecords(oper);
    RowQuery s {QStringLiteral("select * from t_AssetJY where (1=1)") + current.sql, current.params,
        QStringLiteral("F_ID"), {{QStringLiteral("F_ZCcode")}, {QStringLiteral("F_ID")}}};
    f.dates.addTo(&s.sql, &s.params, QStringLiteral("F_JYdate"), QStringLiteral("JYdate"));
    f.returnDates.addTo(&s.sql, &s.params, QStringLiteral("F_GHdate"), QStringLiteral("GHdate"));
    addFields(&s, dialect,
        {{f.code, "F_ZCcode", "Code"}, {f.name, "F_ZCname", "Name"}, {f.spec, "F_spec", "Spec"},
            {f.gbCode, "F_GBcode", "GBcode"}, {f.useState, "F_useState", "UseState"},
            {f.user, "F_user", "User"}, {f.useDept, "F_useDept", "UseDept"},
            {f.borrower, "F_JYname", "JYname"}, {f.borrowDept, "F_JYdept", "JYdept"}});
    const QString address = f.address.trimmed();
    if (!address.isEmpty()) {
        // The lending keeps no location: the asset's own is searched, under names of its own so
        // that the record's unqualified F_mainID still names the record.
        QString where;
        AddSubstring(&where, &s.params, dialect, {QStringLiteral("qx_l.qx_address")},
            QStringLiteral("Address"), address);
        s.sql += QStringLiteral(
                     " and exists (select 1 from (select F_mainID as qx_place, F_Address as qx_address "
                     "from t_assets) qx_l where qx_l.qx_place = F_mainID")
            + where + QLatin1Char(')');
    }
    return s;
}

RowQuery RepairQueryRows(const RepairQueryFilter& f, const OperState& oper, const Dialect& dialect)
{
    const SqlCondition dept = DeptRestriction::Condition(oper, QStringLiteral("t.F_useDept"));
    // "Not disposed, or no asset at all" spelled so that PostgreSQL can estimate it from the
    // column's statistics: as isNull(t.F_delFlag,0) = 0 it guesses one repair in two hundred and
    // reads every asset into a hash to find a long list's first few thousand rows.
    // The key carries its name as an alias: SQLite reads a bare F_ID in the ordering as the
    // repair's only then, not as either table's.
    RowQuery s {
        QStringLiteral("select xl.F_ID as F_ID, t.F_code,t.F_name,t.F_type,t.F_spec,t.F_useState,t.F_user, "
                       "t.F_useDept,xl.F_sendDate,xl.F_memo1,xl.F_wxDate,xl.F_wxprice,xl.F_memo2, "
                       "xl.F_memo3,xl.F_STemp,xl.F_PZemp from t_assetXL as xl left join t_assets as t "
                       "on xl.F_mainID = t.F_ID Where (t.F_delFlag is null or t.F_delFlag = 0) ")
            + dept.sql,
        dept.params, QStringLiteral("F_ID"),
        {{QStringLiteral("F_code"), false, false, true}, {QStringLiteral("F_ID")}}};
    f.dates.addTo(&s.sql, &s.params, QStringLiteral("xl.F_sendDate"), QStringLiteral("SendDate"));
    f.repairDates.addTo(&s.sql, &s.params, QStringLiteral("xl.F_wxDate"), QStringLiteral("WXdate"));
    // The descriptions are matched as typed, blanks and all.
    if (!f.fault.trimmed().isEmpty())
        AddSubstring(
            &s.sql, &s.params, dialect, {QStringLiteral("xl.F_memo1")}, QStringLiteral("Fault"), f.fault);
    if (!f.repairText.trimmed().isEmpty())
        AddSubstring(&s.sql, &s.params, dialect, {QStringLiteral("xl.F_memo2")}, QStringLiteral("Repair"),
            f.repairText);
    if (!f.category.trimmed().isEmpty()) {
        // The category and what lies below it, never a sibling whose name begins the same.
        const SqlCondition c = CategorySubtreeCondition(
            dialect, QStringLiteral("t.F_type"), f.category.trimmed(), QStringLiteral("Type"));
        s.sql += c.sql;
        s.params.insert(c.params);
    }
    addFields(&s, dialect,
        {{f.code, "t.F_code", "Code", true}, {f.name, "t.F_name", "Name"}, {f.spec, "t.F_spec", "Spec"},
            {f.factory, "t.F_factory", "Factory", true}, {f.gbCode, "t.F_GBcode", "GBcode"},
            {f.config, "t.F_Memo1", "Config", true}, {f.useDept, "t.F_UseDept", "UseDept"},
            {f.useState, "t.F_useState", "UseState", true}, {f.user, "t.F_User", "User"},
            {f.address, "t.F_Address", "Address"}});
    return s;
}
