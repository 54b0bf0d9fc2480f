#include "AssetListQuery.h"

#include "CategoryTree.h"
#include "DeptRestriction.h"
#include "Dialect.h"
#include "OperState.h"

QString QuickSearchColumn(int item)
{
    static const char* columns[]
        = {nullptr, "F_code", "F_name", "F_spec", "F_factory", "F_GBcode", "F_memo1", "F_address", "F_memo2"};
    return item >= 1 && item <= 8 ? QString::fromLatin1(columns[item]) : QString();
}

QString ItemListColumn(int kind)
{
    static const char* columns[] = {"F_useDept", "F_useState", "F_user", "F_addType", "F_Method"};
    return kind >= 0 && kind <= 4 ? QString::fromLatin1(columns[kind]) : QString();
}

AssetListStatement RestrictedAssetStatement(const QString& head, const OperState& oper)
{
    const SqlCondition dept = DeptRestriction::Condition(oper);
    return AssetListStatement {head + dept.sql, dept.params};
}

void AddLikeCondition(QString* where, SqlParams* params, const Dialect& dialect, const QString& column,
    const QString& name, const QString& pattern)
{
    *where += QStringLiteral(" and ") + dialect.textLike(column, name, pattern, params);
}

void AddEqualsCondition(
    QString* where, SqlParams* params, const QString& column, const QString& name, const QString& value)
{
    if (value.isEmpty())
        *where += QStringLiteral(" and isNull(%1,'') = :%2").arg(column, name);
    else
        *where += QStringLiteral(" and %1 = :%2").arg(column, name);
    params->insert(name, value);
}

AssetListStatement BuildAssetList(const AssetListFilter& f, const OperState& oper, const Dialect& dialect)
{
    AssetListStatement s
        = RestrictedAssetStatement(QStringLiteral("select * from t_Assets where (1=1) "), oper);

    const QString searchColumn = QuickSearchColumn(f.searchItem);
    if (!searchColumn.isEmpty()) {
        // The index narrows the rows the substring test reads to its candidates, and the assets
        // written since it was last brought up to date.
        if (dialect.isSQLite() && !f.searchMatch.isEmpty()) {
            s.where += QStringLiteral(" and F_ID in (select rowid from t_assetSearch where t_assetSearch "
                                      "match :QuickMatch union all select F_ID from t_assetSearchPending)");
            s.params.insert(QStringLiteral("QuickMatch"), f.searchMatch);
            s.windowsByKeys = true;
        }
        // An empty text matches every row, as the substring test of an empty text does.
        AddLikeCondition(&s.where, &s.params, dialect, searchColumn, QStringLiteral("QuickText"),
            QLatin1Char('%') + Dialect::escapeLike(f.searchText.trimmed()) + QLatin1Char('%'));
    }

    if (f.navPage == 0) {
        const QString column = ItemListColumn(f.listType);
        if (!f.listAll && !column.isEmpty())
            AddEqualsCondition(&s.where, &s.params, column, QStringLiteral("ItemValue"), f.listValue);
    } else if (f.navPage == 1 && !f.categoryRoot) {
        const SqlCondition c = CategorySubtreeCondition(
            dialect, QStringLiteral("F_type"), f.categoryPath, QStringLiteral("TypePath"));
        s.where += c.sql;
        s.params.insert(c.params);
    }

    // Written so that PostgreSQL estimates it (as isNull(F_delFlag,0) = 0 it guesses one asset in
    // two hundred, and a long list's first rows are then read as if the rows wanted were few).
    if (!f.includeDisposed)
        s.where += QStringLiteral(" and (F_delFlag is null or F_delFlag = 0)");
    return s;
}
