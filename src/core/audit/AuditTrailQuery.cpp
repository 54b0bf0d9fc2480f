/*
 * Builds one select over the numbered rows of t_audit, appending an "and" condition for each
 * filter that is set and collecting the bound values beside the text. Conditions narrow each
 * other, while the alternatives within one filter are joined by "or". Each filter has parameter
 * names of its own, since they all share one map. The outer table is always written as t_audit, so
 * that subqueries reading the same table under an alias stay distinct from it.
 */
#include "AuditTrailQuery.h"

#include "AuditCaptions.h"
#include "AuditChain.h"

#include "DeptRestriction.h"
#include "Dialect.h"
#include "OperState.h"
#include "RecordFilterSql.h"

namespace {

// The condition AddSubstring writes, without its leading " and ".
QString substring(SqlParams* params, const Dialect& dialect, const QStringList& columns, const QString& name,
    const QString& text)
{
    QString where;
    RecordFilterSql::AddSubstring(&where, params, dialect, columns, name, text);
    // Cutting the five characters of " and " leaves a condition that can stand in a list of
    // alternatives. Callers pass trimmed text that is not empty, since an empty condition would
    // leave a dangling "or".
    return where.mid(QStringLiteral(" and ").size());
}

} // namespace

RowQuery AuditTrailRows(const AuditTrailFilter& f, const OperState& oper, const Dialect& dialect)
{
    // The code comes from a scalar subquery, not a join, so rows without a matching asset stay in
    // the list with a null code.
    RowQuery s {
        QStringLiteral("select F_ID, F_seq, F_time, F_oper, F_station, F_command, F_table, F_key, "
                       "F_mainID, (select qx_c.F_code from t_assets qx_c where qx_c.F_ID = t_audit.F_mainID) "
                       "as F_assetCode, F_action, F_field, F_old, F_new from t_audit "
                       "where F_seq is not null"),
        {}, QStringLiteral("F_seq"), {{QStringLiteral("F_seq")}}};
    if (f.mainId > 0) {
        // The exists tests the asset, not the trail row: when the asset is no longer in t_assets
        // or fails the department condition, the whole history comes back empty.
        const SqlCondition dept = DeptRestriction::Condition(oper, QStringLiteral("qx_a.F_useDept"));
        s.sql += QStringLiteral(" and t_audit.F_mainID = :AuditAsset and exists (select 1 from t_assets qx_a "
                                "where qx_a.F_ID = :AuditAsset%1)")
                     .arg(dept.sql);
        s.params.insert(QStringLiteral("AuditAsset"), f.mainId);
        s.params.insert(dept.params);
    }
    f.dates.addTo(&s.sql, &s.params, QStringLiteral("t_audit.F_time"), QStringLiteral("AuditTime"));
    const struct
    {
        const QString& text;
        const char* column;
        const char* name;
    } fields[] = {
        {f.oper, "t_audit.F_oper", "AuditOper"},
        {f.station, "t_audit.F_station", "AuditStation"},
    };
    for (const auto& field : fields) {
        const QString text = field.text.trimmed();
        if (!text.isEmpty())
            RecordFilterSql::AddSubstring(&s.sql, &s.params, dialect, {QString::fromLatin1(field.column)},
                QString::fromLatin1(field.name), text);
    }
    // The list shows tables and fields by their captions: a table or field typed as the list
    // shows it finds its rows as well as one typed as stored.
    static const AuditCaptions captions;
    // Binds a value under a numbered name and returns its placeholder. The callers number by the
    // size of terms, which already holds the substring condition, so the first caption match
    // becomes :AuditTableShown1 and the next :AuditTableShown2.
    auto bound = [&s](const QString& name, int i, const QString& value) {
        const QString param = QStringLiteral("%1%2").arg(name).arg(i);
        s.params.insert(param, value);
        return QLatin1Char(':') + param;
    };
    if (const QString text = f.table.trimmed(); !text.isEmpty()) {
        QStringList terms {substring(
            &s.params, dialect, {QStringLiteral("t_audit.F_table")}, QStringLiteral("AuditTable"), text)};
        for (const QString& table : captions.tablesCaptioned(text))
            terms << QStringLiteral("t_audit.F_table = ")
                    + bound(QStringLiteral("AuditTableShown"), int(terms.size()), table);
        // The parentheses keep the alternatives together; without them "or" would bind looser than
        // the "and" before it and let in rows the other filters exclude.
        s.sql += QStringLiteral(" and (%1)").arg(terms.join(QStringLiteral(" or ")));
    }
    if (const QString text = f.field.trimmed(); !text.isEmpty()) {
        QStringList terms {substring(
            &s.params, dialect, {QStringLiteral("t_audit.F_field")}, QStringLiteral("AuditField"), text)};
        // Table and field are tested as a pair, so a column of the same name in another table does
        // not match by this term.
        for (const auto& [table, field] : captions.fieldsCaptioned(text)) {
            const int i = int(terms.size());
            terms << QStringLiteral("(t_audit.F_table = %1 and t_audit.F_field = %2)")
                         .arg(bound(QStringLiteral("AuditFieldTable"), i, table),
                             bound(QStringLiteral("AuditFieldShown"), i, field));
        }
        s.sql += QStringLiteral(" and (%1)").arg(terms.join(QStringLiteral(" or ")));
    }
    const QString code = f.assetCode.trimmed();
    if (!code.isEmpty()) {
        const QString now = substring(
            &s.params, dialect, {QStringLiteral("qx_n.F_code")}, QStringLiteral("AuditCodeNow"), code);
        // An update of F_code leaves a row with the old and the new code. An asset renumbered from
        // A-1 to B-2 is thus found by either.
        const QString then
            = substring(&s.params, dialect, {QStringLiteral("qx_t.F_old"), QStringLiteral("qx_t.F_new")},
                QStringLiteral("AuditCodeThen"), code);
        // A deleted asset by the whole code its last values hold.
        const QString gone = dialect.textLike(QStringLiteral("qx_d.F_old"), QStringLiteral("AuditCodeGone"),
            (dialect.isPostgres() ? QStringLiteral("%\"F_code\": \"") : QStringLiteral("%\"F_code\":\""))
                + Dialect::escapeLike(code) + QStringLiteral("\"%"),
            &s.params);
        // Whole assets are matched by F_mainID, so the list shows all their rows that pass the
        // other filters, not just those naming the code. A delete keeps the record as JSON in
        // F_old, where PostgreSQL writes a space after the colon and SQLite none. The closing
        // quote in that pattern makes A-1 miss a deleted A-10.
        s.sql += QStringLiteral(" and (t_audit.F_mainID in (select qx_n.F_ID from t_assets qx_n where %1) "
                                "or t_audit.F_mainID in (select qx_t.F_mainID from t_audit qx_t "
                                "where qx_t.F_table = 't_assets' and qx_t.F_field = 'F_code' and %2) "
                                "or t_audit.F_mainID in (select qx_d.F_mainID from t_audit qx_d "
                                "where qx_d.F_table = 't_assets' and qx_d.F_action = '%3' and %4))")
                     .arg(now, then, AuditChain::deleteAction(), gone);
    }
    return s;
}
