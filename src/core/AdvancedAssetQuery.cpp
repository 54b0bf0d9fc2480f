/*
 * Builds the conditions and parameters of two asset searches, without running them. Both begin
 * with RestrictedAssetStatement, which applies the operator's department restriction, and then
 * append further conditions to the same where text and parameter set. The advanced query walks
 * fixed tables of columns, while the picker query adds its few conditions one by one.
 */
#include "AdvancedAssetQuery.h"

#include "CategoryTree.h"
#include "DateRangeFilter.h"
#include "DeptRestriction.h"
#include "Dialect.h"
#include "OperState.h"

namespace {

enum class Match { BeginsWith, Contains };

struct FieldRule
{
    // Loops pair column and input by index alone, so a new AdvancedField needs its row at the
    // matching position; a row left off the end still compiles, with a null column.
    const char* column;
    Match match;
};

// Indexed by AdvancedField.
constexpr FieldRule kFields[AdvancedFieldCount] = {
    {"F_code", Match::BeginsWith},
    {"F_name", Match::Contains},
    {"F_type", Match::Contains},
    {"F_spec", Match::Contains},
    {"F_factory", Match::BeginsWith},
    {"F_GBcode", Match::Contains},
    {"F_Memo1", Match::BeginsWith},
    {"F_UseDept", Match::Contains},
    {"F_useState", Match::BeginsWith},
    {"F_User", Match::Contains},
    {"F_Address", Match::Contains},
    {"F_memo2", Match::Contains},
    {"F_ZF1", Match::Contains},
    {"F_ZF2", Match::Contains},
    {"F_ZF3", Match::Contains},
    {"F_ZF4", Match::Contains},
    {"F_ZF5", Match::Contains},
    {"F_ZF6", Match::Contains},
};

// Indexed by AdvancedDate.
constexpr const char* kDateColumns[AdvancedDateCount]
    = {"F_buildDate", "F_begDate", "F_RQ1", "F_RQ2", "F_RQ3"};

} // namespace

AssetListStatement BuildAdvancedQuery(
    const AdvancedQueryFilter& f, const OperState& oper, const Dialect& dialect)
{
    // The always true (1=1) gives every later " and ..." something to follow, so a form with
    // nothing filled in still yields a valid statement.
    AssetListStatement s
        = RestrictedAssetStatement(QStringLiteral("select * from t_assets where (1=1) "), oper);
    s.orderBy.clear();

    for (int i = 0; i < AdvancedFieldCount; ++i) {
        const QString text = f.texts[size_t(i)].trimmed();
        if (text.isEmpty())
            continue;
        const FieldRule& rule = kFields[i];
        // Escaping comes before the % signs are added; the other way round, the added wildcards
        // would be escaped too and match only literal percent signs.
        const QString escaped = Dialect::escapeLike(text);
        // The index keeps parameter names distinct: a text in Spec (index 3) is compared with
        // F_spec through AdvText3, even if fields 0 to 2 are empty.
        AddLikeCondition(&s.where, &s.params, dialect, QString::fromLatin1(rule.column),
            QStringLiteral("AdvText%1").arg(i),
            rule.match == Match::BeginsWith ? escaped + QLatin1Char('%')
                                            : QLatin1Char('%') + escaped + QLatin1Char('%'));
    }

    // NULL counts as 0 in both branches, so no row falls into both or neither; All adds no
    // condition.
    if (f.disposal == AdvancedQueryFilter::InUse)
        s.where
            += QStringLiteral(" and (F_delFlag is null or F_delFlag = 0)"); // estimated, see BuildAssetList
    else if (f.disposal == AdvancedQueryFilter::Disposed)
        s.where += QStringLiteral(" and isNull(F_delFlag,0) <> 0");

    for (int i = 0; i < AdvancedDateCount; ++i) {
        const AdvancedDateRange& r = f.ranges[size_t(i)];
        if (!r.on)
            continue;
        // Stored values may carry a time of day (imports, older data): the range takes the whole
        // "to" day in and keeps the column's index usable.
        const DateRangeFilter range {r.fromOn, r.from, r.toOn, r.to};
        range.addTo(
            &s.where, &s.params, QString::fromLatin1(kDateColumns[i]), QStringLiteral("Adv%1").arg(i));
    }
    return s;
}

PickerStatement BuildPickerQuery(const PickerFilter& f, const OperState& oper, const Dialect& dialect)
{
    PickerStatement s;
    // The empty where text makes isEmpty() true and sql() an empty string, whatever the search
    // boxes hold.
    if (!f.nodeSelected)
        return s;
    const AssetListStatement head = RestrictedAssetStatement(
        QStringLiteral("select * from T_Assets where (isNull(F_delFlag,0) =0)"), oper);
    // Only the conditions and parameters are taken over, since PickerStatement::query() supplies
    // the ordering.
    s.where = head.where;
    s.params = head.params;

    const QString code = f.code.trimmed();
    if (!code.isEmpty())
        AddLikeCondition(&s.where, &s.params, dialect, QStringLiteral("F_code"), QStringLiteral("PickCode"),
            Dialect::escapeLike(code) + QLatin1Char('%'));
    const QString name = f.name.trimmed();
    if (!name.isEmpty())
        AddLikeCondition(&s.where, &s.params, dialect, QStringLiteral("F_name"), QStringLiteral("PickName"),
            QLatin1Char('%') + Dialect::escapeLike(name) + QLatin1Char('%'));
    const QString spec = f.spec.trimmed();
    if (!spec.isEmpty())
        AddLikeCondition(&s.where, &s.params, dialect, QStringLiteral("F_spec"), QStringLiteral("PickSpec"),
            QLatin1Char('%') + Dialect::escapeLike(spec) + QLatin1Char('%'));
    // With the root selected F_type is not tested at all, so assets without a category are listed
    // as well.
    if (!f.root) {
        const SqlCondition c
            = CategorySubtreeCondition(dialect, QStringLiteral("F_type"), f.path, QStringLiteral("PickType"));
        s.where += c.sql;
        s.params.insert(c.params);
    }
    return s;
}
