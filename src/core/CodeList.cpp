#include "CodeList.h"

#include "TextFold.h"

#include <QSet>

SqlStatement CodeListNamesStatement(const QString& key)
{
    return {QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = :CodeKey"),
        {{QStringLiteral("CodeKey"), key}}};
}

QStringList CodeListNames(DataServices& dm, const QString& key, bool* ok)
{
    const SqlStatement s = CodeListNamesStatement(key);
    // DISTINCT folds letters as the engine does; entries that differ only in case count once on
    // every engine, the first one met standing for them.
    QStringList names;
    QSet<QString> seen;
    for (const QString& name : dm.ComboItems(s.sql, s.params, ok)) {
        const QString k = FoldKey(name);
        if (!seen.contains(k)) {
            seen.insert(k);
            names << name;
        }
    }
    return names;
}
