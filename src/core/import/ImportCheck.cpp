/*
 * Collects every reason a preview cannot be imported, without changing the preview or the
 * database. The caller first gathers the register's code keys, then Run walks the preview row by
 * row, converting each cell and, for assets, applying the rules on name, years and code to the
 * converted values. Issues carry preview rows and columns, so they hold only until rows are
 * removed from the preview.
 */
#include "ImportCheck.h"

#include "AssetCodeKey.h"
#include "DataServices.h"
#include "ImportConversion.h"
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
            if (!key.isNull())
                keys.insert(key.toString());
        });
    return keys;
}

ImportCheckResult Run(const ImportPreview& preview, bool assets, const QSet<QString>& registerKeys,
    const std::function<bool(int, int)>& progress)
{
    ImportCheckResult result;
    const int codeColumn = assets ? preview.columnOf(QStringLiteral("F_code")) : -1;
    const int nameColumn = assets ? preview.columnOf(QStringLiteral("F_name")) : -1;
    const int yearsColumn = assets ? preview.columnOf(QStringLiteral("F_UseYears")) : -1;
    // Maps a code key to the preview row where it was first seen.
    QHash<QString, int> firstRowOfKey;
    const int rows = preview.rowCount();
    const int columns = preview.columnCount();
    for (int r = 0; r < rows; ++r) {
        // Asked before rows 0, 2000, 4000 and so on; a cancelled result keeps the issues found up
        // to then.
        if (progress && (r % 2000) == 0 && !progress(r, rows)) {
            result.cancelled = true;
            return result;
        }
        auto issue = [&](int c, const QString& reason) {
            result.issues.append({r, c, preview.cell(r, c).display(), reason});
        };
        QString code;
        QString name;
        // -1 stands for years that are empty or refused, so that only a given 0 is reported below.
        int years = -1;
        bool converted = true;
        for (int c = 0; c < columns; ++c) {
            const ImportField& f = preview.fields().at(c);
            const ImportConversion::Result v
                = ImportConversion::convert(preview.cell(r, c), f.type, f.length);
            if (!v.ok()) {
                issue(c, v.reason);
                converted = false;
                continue;
            }
            if (c == codeColumn)
                code = v.value.toString();
            else if (c == nameColumn)
                name = v.value.toString();
            else if (c == yearsColumn && !v.value.isNull())
                years = v.value.toInt();
        }
        if (!assets)
            continue;
        if (code.isEmpty() && name.isEmpty()) {
            // A refused code or name is also empty here. Such a row has its issue already and must
            // not pass for a blank one.
            if (converted)
                result.blankRows.append(r);
            continue;
        }
        if (name.isEmpty() && nameColumn >= 0)
            issue(nameColumn, QStringLiteral("资产名称不能为空"));
        else if (name.isEmpty())
            issue(codeColumn, QStringLiteral("资产名称没有对应的Excel字段"));
        if (years == 0)
            issue(yearsColumn, QStringLiteral("折旧年限不能为零"));
        const QVariant key = AssetCodeKey(code);
        if (key.isNull())
            continue;
        const QString k = key.toString();
        if (registerKeys.contains(k)) {
            issue(codeColumn, QStringLiteral("资产编号已在资产资料中"));
        } else {
            const auto first = firstRowOfKey.constFind(k);
            // The first row stays the reference: with one code in rows 3, 5 and 9, both 5 and 9
            // are reported as repeating row 3. A code found in the register never gets here.
            if (first != firstRowOfKey.cend())
                issue(codeColumn,
                    QStringLiteral("资产编号与表中第 %1 行重复").arg(preview.sheetRowNumber(*first)));
            else
                firstRowOfKey.insert(k, r);
        }
    }
    return result;
}

} // namespace ImportCheck
