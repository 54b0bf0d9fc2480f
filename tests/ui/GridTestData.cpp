/*
 * Fills t_assets for the grid tests from maps of column names to values, and supplies a small
 * fixed set of such maps.
 */
#include "GridTestData.h"

#include <QDate>
#include <QStringList>

bool InsertAssets(DataServices& dm, const QList<QVariantMap>& rows)
{
    for (const QVariantMap& row : rows) {
        // Names and placeholders grow in the same pass, so they stay paired: a row with F_code and
        // F_name gives (F_code,F_name) values (:F_code,:F_name).
        QStringList names, params;
        SqlParams values;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            names << it.key();
            params << QLatin1Char(':') + it.key();
            values.insert(it.key(), it.value());
        }
        // The first failing insert ends the work with false; rows inserted before it are not
        // removed here.
        if (!dm.ExecSql(QStringLiteral("insert into t_assets (%1) values (%2)")
                            .arg(names.join(QLatin1Char(',')), params.join(QLatin1Char(','))),
                values))
            return false;
    }
    // Runs after the inserts because F_ID exists only once a row is stored. It has no condition,
    // so it touches the whole table.
    return dm.ExecSql(QStringLiteral("update t_assets set F_mainID = F_ID"));
}

QList<QVariantMap> MixedAssets()
{
    const QVariant null;
    return {
        {{"F_code", "A003"}, {"F_name", "bravo"}, {"F_useDept", QStringLiteral("部门B")},
            {"F_OriginValue", 1000.5}, {"F_buyDate", QDate(2012, 3, 1)}, {"F_delFlag", 0}, {"F_memo2", "m1"}},
        {{"F_code", "A001"}, {"F_name", "Alpha"}, {"F_useDept", QStringLiteral("部门A")},
            {"F_OriginValue", 20.0}, {"F_buyDate", QDate(1900, 8, 14)}, {"F_delFlag", 1}, {"F_memo2", null}},
        {{"F_code", "A002"}, {"F_name", "alpha"}, {"F_useDept", null}, {"F_OriginValue", 300.0},
            {"F_buyDate", QDate(1901, 8, 13)}, {"F_delFlag", 0}, {"F_memo2", "m3"}},
        {{"F_code", "A004"}, {"F_name", null}, {"F_useDept", QStringLiteral("部门A")},
            {"F_OriginValue", null}, {"F_buyDate", QDate(1901, 8, 14)}, {"F_delFlag", 0}, {"F_memo2", "m0"}},
    };
}
