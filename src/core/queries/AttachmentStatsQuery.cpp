#include "AttachmentStatsQuery.h"

#include "CategoryTree.h"
#include "DeptRestriction.h"
#include "OperState.h"
#include "RecordFilterSql.h"

using namespace RecordFilterSql;

namespace {

// Named as the result's own columns: SQLite would find the ordering's F_code ambiguous beside the
// record's.
const QString kAssetColumns
    = QStringLiteral("t.F_code as F_code,t.F_name as F_name,t.F_type as F_type,t.F_spec as F_spec,"
                     "t.F_useState as F_useState,t.F_user as F_user,t.F_useDept as F_useDept");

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

// The record (alias alias, with its columns selected) left-joined to its asset, the asset not
// disposed, within the operator's departments and narrowed by the asset fields.
RowQuery attachedRows(const QString& table, const QString& alias, const QString& recordColumns,
    const AttachedAssetFilter& f, const OperState& oper, const Dialect& dialect)
{
    const SqlCondition dept = DeptRestriction::Condition(oper, QStringLiteral("t.F_useDept"));
    // The key carries its name as an alias so that the ordering's F_ID is the record's. A missing
    // asset has a NULL flag and passes; "not disposed" is spelled without isNull() so that
    // PostgreSQL estimates it from the column's statistics.
    RowQuery s {QStringLiteral("select %1.F_ID as F_ID, %2,%3 from %4 as %1 left join t_assets as t on "
                               "%1.F_mainID = t.F_mainID where (t.F_delFlag is null or t.F_delFlag = 0)")
                    .arg(alias, kAssetColumns, recordColumns, table)
            + dept.sql,
        dept.params, QStringLiteral("F_ID"), {{QStringLiteral("F_code")}, {QStringLiteral("F_ID")}}};
    addFields(&s, dialect,
        {{f.code, "t.F_code", "Code", true}, {f.name, "t.F_name", "Name"}, {f.spec, "t.F_spec", "Spec"},
            {f.gbCode, "t.F_GBcode", "GBcode"}, {f.useDept, "t.F_UseDept", "UseDept"},
            {f.useState, "t.F_useState", "UseState", true}, {f.user, "t.F_User", "User"}});
    if (!f.category.trimmed().isEmpty()) {
        // The category and what lies below it, never a sibling whose name begins the same.
        const SqlCondition c = CategorySubtreeCondition(
            dialect, QStringLiteral("t.F_type"), f.category.trimmed(), QStringLiteral("Type"));
        s.sql += c.sql;
        s.params.insert(c.params);
    }
    return s;
}

} // namespace

RowQuery AccessoryStatsRows(const AccessoryStatsFilter& f, const OperState& oper, const Dialect& dialect)
{
    RowQuery s = attachedRows(QStringLiteral("t_setREC"), QStringLiteral("s"),
        QStringLiteral("s.F_code as s_code,s.F_name as s_name,s.F_spec as S_spec,s.F_address as s_address,"
                       "s.F_unit as s_unit,s.F_amount as s_amount,s.F_price as s_price,"
                       "s.F_totalprice as s_totalprice,s.F_memo1 as s_memo1"),
        f.asset, oper, dialect);
    addFields(&s, dialect,
        {{f.code, "s.F_code", "Pcode", true}, {f.name, "s.F_name", "Pname"}, {f.spec, "s.F_spec", "Pspec"},
            {f.address, "s.F_Address", "Paddress"}});
    return s;
}

RowQuery DocumentStatsRows(const DocumentStatsFilter& f, const OperState& oper, const Dialect& dialect)
{
    RowQuery s = attachedRows(QStringLiteral("t_FileREC"), QStringLiteral("fl"),
        QStringLiteral("fl.F_FileDate as fl_fileDate,fl.F_filetype as fl_fileType,"
                       "fl.F_fileName as Fl_fileName,fl.F_empName as fl_empName,fl.F_address as fl_address,"
                       "fl.F_memo1 as fl_memo1,fl.F_memo2 as fl_memo2"),
        f.asset, oper, dialect);
    f.dates.addTo(&s.sql, &s.params, QStringLiteral("fl.F_FileDate"), QStringLiteral("FileDate"));
    addFields(&s, dialect,
        {{f.fileType, "fl.F_filetype", "FileType", true}, {f.fileName, "fl.F_fileName", "FileName"},
            {f.empName, "fl.F_empName", "EmpName", true}, {f.address, "fl.F_address", "FileAddress"},
            {f.content, "fl.F_memo1", "Content"}});
    return s;
}
