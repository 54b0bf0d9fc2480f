#include "CodeList.h"

#include "DbTransaction.h"
#include "HostServices.h"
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

QString CodeListEntryText(const QString& typed)
{
    return typed.trimmed();
}

bool SaveCodeListEdits(DataServices& dm, const QString& key, const CodeListEdits& edits)
{
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        dm.reportFailure(DataServices::failText());
        return false;
    }
    for (int id : edits.deleted)
        if (!dm.ExecSql(QStringLiteral("delete from t_code where F_ID = :id"), {{QStringLiteral("id"), id}}))
            return false;
    for (const auto& [id, name] : edits.renamed)
        if (!dm.ExecSql(QStringLiteral("update t_code set F_name = :name, F_type = :key where F_ID = :id"),
                {{QStringLiteral("name"), CodeListEntryText(name)}, {QStringLiteral("key"), key},
                    {QStringLiteral("id"), id}}))
            return false;
    // New rows are inserted in list order so their numbers keep the order the operator sees.
    for (const QString& name : edits.added)
        if (!dm.ExecSql(QStringLiteral("insert into t_code (F_name, F_type) values (:name, :key)"),
                {{QStringLiteral("name"), CodeListEntryText(name)}, {QStringLiteral("key"), key}}))
            return false;
    if (!tx.commit()) {
        dm.reportFailure(DataServices::failText());
        return false;
    }
    return true;
}
