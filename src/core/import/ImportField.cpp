/*
 * Builds the list of importable fields for a table and ties each to a spreadsheet heading. Load
 * joins the stored mapping rows with the built-in schema, which supplies the type, length and
 * order; Preselect then needs the sheet's headings and rewrites only the source of each field.
 */
#include "ImportField.h"

#include "DataServices.h"
#include "SchemaModel.h"
#include "SheetTable.h"
#include "SqlValue.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace ImportMapping {

QList<ImportField> Load(DataServices& dm, const QString& table, bool* ok)
{
    QList<ImportField> fields;
    const SchemaTable* schema = SchemaModel::builtin().table(table);
    QSqlQuery q(dm.database());
    const bool opened = dm.OpenQuery(QStringLiteral("select S_Field, F_FieldName, F_Field from cfg_import "
                                                    "where F_tablename = :Table and F_iFlag = 1"),
        q, {{QStringLiteral("Table"), table}});
    if (ok)
        *ok = opened;
    // A table unknown to the schema gives an empty list while ok stays true, as the query itself
    // succeeded.
    if (!opened || !schema)
        return fields;
    QHash<QString, int> position;
    for (int i = 0; i < schema->columns.size(); ++i)
        position.insert(schema->columns.at(i).name.toLower(), i);
    while (q.next()) {
        const SchemaColumn* column = schema->column(SqlValue::text(q.value(0)).trimmed());
        if (!column || column->type == ColumnType::Identity || column->type == ColumnType::Blob)
            continue;
        // The schema's spelling of the column name is taken, so the sort below finds it in
        // position.
        fields.append({column->name, SqlValue::text(q.value(1)), SqlValue::text(q.value(2)).trimmed(),
            column->type, column->length});
    }
    std::stable_sort(fields.begin(), fields.end(), [&](const ImportField& a, const ImportField& b) {
        return position.value(a.field.toLower()) < position.value(b.field.toLower());
    });
    return fields;
}

void Preselect(QList<ImportField>& fields, const QStringList& headings)
{
    QHash<QString, QString> byKey;
    // Of two headings with the same key, the later one wins.
    for (const QString& h : headings)
        byKey.insert(SheetTable::matchKey(h), h);
    for (ImportField& f : fields) {
        if (!f.source.isEmpty() && headings.contains(f.source))
            continue;
        // The stored source is tried again by key first, then the caption, then the column name. A
        // miss returns an empty string, which clears the source.
        f.source = byKey.value(SheetTable::matchKey(f.source));
        if (f.source.isEmpty())
            f.source = byKey.value(SheetTable::matchKey(f.caption));
        if (f.source.isEmpty())
            f.source = byKey.value(SheetTable::matchKey(f.field));
    }
}

} // namespace ImportMapping
