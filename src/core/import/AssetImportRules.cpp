/*
 * Gives an asset import its column lookup, row checks, residual value and stamps as free functions
 * that keep no state between calls, apart from constants built on first use. Find turns field
 * names into the positions that CheckRow uses to place its refusals. StampColumns and Stamp form a
 * pair joined only by position.
 */
#include "AssetImportRules.h"

#include "AssetCard.h"
#include "AssetCodeKey.h"
#include "ImportPreview.h"

namespace AssetImportRules {

namespace {

bool is(const QString& field, const char* name)
{
    // Case is ignored, so "f_useyears" also gets the UseYears role.
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

Role RoleOf(const QString& field)
{
    if (is(field, "F_type"))
        return Role::Category;
    if (is(field, "F_UseYears"))
        return Role::UseYears;
    return Role::Plain;
}

int DefaultUseYears()
{
    static const int years = NewAssetCard(QDate(2000, 1, 1)).useYears;
    return years;
}

Columns Find(const ImportPreview& preview)
{
    Columns at;
    at.code = preview.columnOf(QStringLiteral("F_code"));
    at.name = preview.columnOf(QStringLiteral("F_name"));
    at.useYears = preview.columnOf(QStringLiteral("F_UseYears"));
    at.type = preview.columnOf(QStringLiteral("F_type"));
    at.originValue = preview.columnOf(QStringLiteral("F_OriginValue"));
    at.rate = preview.columnOf(QStringLiteral("F_Rate"));
    at.endValue = preview.columnOf(EndValueField());
    return at;
}

bool IsBlank(const QString& code, const QString& name)
{
    return code.isEmpty() && name.isEmpty();
}

void CheckRow(const Columns& at, const QString& name, int years,
    const std::function<void(int column, const QString& reason)>& issue)
{
    // Without a name column the refusal goes to the code column instead, as at.name is then -1.
    if (name.isEmpty() && at.name >= 0)
        issue(at.name, QStringLiteral("资产名称不能为空"));
    else if (name.isEmpty())
        issue(at.code, QStringLiteral("资产名称没有对应的Excel字段"));
    if (years == 0)
        issue(at.useYears, QStringLiteral("折旧年限不能为零"));
}

QString EndValueField()
{
    return QStringLiteral("F_EndValue");
}

QVariant ResidualValue(const QVariant& origin, const QVariant& rate)
{
    // Only the rate is tested here; a null origin value counts as 0.
    if (rate.isNull())
        return {};
    return AssetResidualValue(origin.toDouble(), rate.toDouble());
}

const QStringList& StampColumns()
{
    // The order must match the offsets 0 to 3 in Stamp.
    static const QStringList columns = {QStringLiteral("F_codeKey"), QStringLiteral("F_editDate"),
        QStringLiteral("F_empName"), QStringLiteral("F_delFlag")};
    return columns;
}

void Stamp(
    QVariantList& values, qsizetype at, const QString& code, const QDate& today, const QString& operName)
{
    // Assigns by index, so values must already hold at least at + 4 entries.
    values[at] = AssetCodeKey(code);
    values[at + 1] = today;
    values[at + 2] = operName;
    values[at + 3] = false;
}

} // namespace AssetImportRules
