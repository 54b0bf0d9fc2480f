#include "CodeList.h"

SqlStatement CodeListNamesStatement(const QString& key)
{
    return {QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = :CodeKey"),
        {{QStringLiteral("CodeKey"), key}}};
}

QStringList CodeListNames(DataServices& dm, const QString& key, bool* ok)
{
    const SqlStatement s = CodeListNamesStatement(key);
    return dm.ComboItems(s.sql, s.params, ok);
}
