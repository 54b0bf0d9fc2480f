/*
 * Checks a whole preview in memory before anything is written. Run() converts the cells row by row
 * through ImportFieldConverter, then, for assets, applies the row rules and looks for repeated
 * codes in the register and in earlier rows. LoadRegister() supplies the code keys and categories
 * it compares with. Problems are collected rather than ending the run, and the converted values
 * are kept only when there are none.
 */
#include "ImportCheck.h"

#include "AssetCodeKey.h"
#include "AssetImportRules.h"
#include "DataServices.h"
#include "ImportConversion.h"
#include "ImportField.h"
#include "ImportPreview.h"
#include "SqlValue.h"

#include <QHash>

namespace ImportCheck {

bool IsAssetTable(const QString& table)
{
    return table.compare(QLatin1String("t_assets"), Qt::CaseInsensitive) == 0;
}

QSet<QString> RegisterCodeKeys(DataServices& dm, bool* ok)
{
    QSet<QString> keys;
    // Rows an older writer stored without a key count by their code's key.
    *ok = dm.readRows(
        QStringLiteral("select F_codeKey, F_code from t_assets"), {}, [&keys](const QVariant* values, int) {
            QVariant key = values[0];
            if (key.isNull())
                key = AssetCodeKey(SqlValue::text(values[1]));
            // A code that yields no key is left out, so it can never count as a repeat.
            if (!key.isNull())
                keys.insert(key.toString());
        });
    return keys;
}

ImportRegister LoadRegister(DataServices& dm, bool* ok)
{
    ImportRegister known;
    known.codeKeys = RegisterCodeKeys(dm, ok);
    // The categories are read only after the codes succeeded; otherwise a second successful read
    // would hide the first failure in ok.
    if (*ok)
        known.categories = ImportCategories::Load(dm, ok);
    return known;
}

// Works on its own copy, so the caller's register stays as loaded. The added paths resolve like
// stored ones in the next Run().
ImportRegister WithCategories(ImportRegister known, const QStringList& paths)
{
    for (const QString& p : paths)
        known.categories.add(p);
    return known;
}

int DefaultUseYears()
{
    return AssetImportRules::DefaultUseYears();
}

ImportCheckResult Run(const ImportPreview& preview, bool assets, const ImportRegister& known,
    const std::function<bool(int, int)>& progress)
{
    ImportCheckResult result;
    const QSet<QString>& registerKeys = known.codeKeys;
    const ImportFieldConverter converter(preview.fields(), assets, &known.categories);
    const AssetImportRules::Columns at
        = assets ? AssetImportRules::Find(preview) : AssetImportRules::Columns {};
    const int codeColumn = at.code;
    const int nameColumn = at.name;
    const int yearsColumn = at.useYears;
    const int typeColumn = at.type;
    QSet<QString> missingSeen; // folded paths

    QHash<QString, int> firstRowOfKey;
    const int rows = preview.rowCount();
    const int columns = preview.columnCount();
    // The values lie row by row, cell (r, c) at r * columns + c. The cast comes before the
    // multiplication, as 100,000 rows of 30,000 columns would overflow an int.
    result.values.reserve(qsizetype(rows) * columns);
    for (int r = 0; r < rows; ++r) {
        // For 4500 rows this reports 0, 2000 and 4000, never the full count. A cancelled result
        // keeps revision -1 and may hold partial issues and values.
        if (progress && (r % 2000) == 0 && !progress(r, rows)) {
            result.cancelled = true;
            return result;
        }
        auto issue = [&](int c, const QString& reason) {
            result.issues.append({r, c, preview.cell(r, c).display(), reason});
        };
        QString code;
        QString name;
        // Stays -1 when there is no years column or its cell did not convert.
        int years = -1;
        bool converted = true;
        for (int c = 0; c < columns; ++c) {
            ImportConversion::Result v = converter.convert(preview.cell(r, c), c);
            if (!v.ok()) {
                issue(c, v.reason);
                // The reason text alone does not tell a missing category from an ambiguous one or
                // a failed conversion, so the cell is converted and resolved again here.
                if (c == typeColumn) {
                    // The category is looked up by the converted text, as the converter does.
                    const ImportField& f = preview.fields().at(c);
                    const ImportConversion::Result raw
                        = ImportConversion::convert(preview.cell(r, c), f.type, f.length);
                    const QString text = raw.value.toString();
                    if (raw.ok() && known.categories.resolve(text).missing) {
                        const QString path = ImportCategories::NewPath(text);
                        // Marks the issue appended just above, so no other may be added in
                        // between. A text of backslashes only gives no path and cannot be added as
                        // a category.
                        result.issues.last().missingCategory = !path.isEmpty();
                        // Spellings that differ only in case count once, and the first one met is
                        // the path kept.
                        if (!path.isEmpty() && !missingSeen.contains(path.toCaseFolded())) {
                            missingSeen.insert(path.toCaseFolded());
                            result.missingCategories << path;
                        }
                    }
                }
                converted = false;
                // A null holds the place of the refused value, keeping later cells at their
                // positions.
                result.values.append(QVariant());
                continue;
            }
            if (c == codeColumn)
                code = v.value.toString();
            else if (c == nameColumn)
                name = v.value.toString();
            else if (c == yearsColumn && !v.value.isNull())
                years = v.value.toInt();
            // The move comes last because code, name and years are read from the value above.
            result.values.append(std::move(v.value));
        }
        if (!assets)
            continue;
        if (AssetImportRules::IsBlank(code, name)) {
            // A blank row with a refused cell is not listed, as it already has an issue. A listed
            // row still has its values in the list, so row positions hold.
            if (converted)
                result.blankRows.append(r);
            continue;
        }
        AssetImportRules::CheckRow(at, name, years, issue);
        const QVariant key = AssetCodeKey(code);
        if (key.isNull())
            continue;
        const QString k = key.toString();
        // A code found in the register is not remembered as a first row, so each row repeating it
        // gets this same reason.
        if (registerKeys.contains(k)) {
            issue(codeColumn, QStringLiteral("资产编号已在资产资料中"));
        } else {
            // The first row stays the reference: with one code in rows 2, 5 and 9, both 5 and 9
            // name row 2.
            const auto first = firstRowOfKey.constFind(k);
            if (first != firstRowOfKey.cend())
                issue(codeColumn,
                    QStringLiteral("资产编号与表中第 %1 行重复").arg(preview.sheetRowNumber(*first)));
            else
                firstRowOfKey.insert(k, r);
        }
    }
    if (result.issues.isEmpty())
        result.revision = preview.revision();
    else
        result.values.clear();
    return result;
}

} // namespace ImportCheck

ImportFieldConverter::ImportFieldConverter(
    const QList<ImportField>& fields, bool assets, const ImportCategories* categories)
    : m_fields(fields)
    , m_categories(categories)
{
    // Roles are stored in field order, so a column number indexes both lists. Without categories
    // the role falls back to Plain, which keeps convert() from using a null pointer. The
    // categories are not copied and must outlive the converter.
    for (const ImportField& f : fields) {
        Role role = assets ? AssetImportRules::RoleOf(f.field) : Role::Plain;
        if (role == Role::Category && !categories)
            role = Role::Plain;
        m_roles << role;
    }
}

ImportConversion::Result ImportFieldConverter::convert(const SheetCell& cell, int column) const
{
    const ImportField& f = m_fields.at(column);
    ImportConversion::Result v = ImportConversion::convert(cell, f.type, f.length);
    if (!v.ok())
        return v;
    switch (m_roles.at(column)) {
    case Role::Plain:
        break;
    case Role::Category:
        if (!v.value.isNull()) {
            const ImportCategories::Result c = m_categories->resolve(v.value.toString());
            if (!c.ok())
                return {QVariant(), c.reason};
            // A text of blanks resolves to no category and is written as null.
            v.value = c.path.isEmpty() ? QVariant() : QVariant(c.path);
        }
        break;
    case Role::UseYears:
        if (v.value.isNull())
            v.value = ImportCheck::DefaultUseYears();
        break;
    }
    return v;
}

bool ImportCheckResult::onlyMissingCategories() const
{
    // A result without issues answers false, although no issue speaks against it.
    if (issues.isEmpty())
        return false;
    for (const ImportIssue& i : issues) {
        if (!i.missingCategory)
            return false;
    }
    return true;
}
