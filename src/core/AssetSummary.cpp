/*
 * Turns one asset card into display lines by asking the caller's value function for each column as
 * its line is built, keeping no state between calls. Plain columns go through SqlValue::text, the
 * quantity and residual value through a number pattern, and the two dates through a threshold test
 * that can drop their line.
 */
#include "AssetSummary.h"

#include "DateText.h"
#include "NumberFormat.h"
#include "SqlValue.h"

namespace {

// A formatted number, or nothing for NULL: an unknown quantity must not read as 0.
QString formatted(const QVariant& v, const QString& pattern)
{
    return v.isNull() ? QString() : NumberFormat::format(pattern, SqlValue::toDouble(v));
}

} // namespace

QStringList AssetSummaryLines(const std::function<QVariant(const QString& field)>& value)
{
    const auto text = [&](const char* field) { return SqlValue::text(value(QLatin1String(field))); };
    // The list is a parameter because it is declared only after this lambda. Labels hold Chinese
    // text and so need fromUtf8, while the column names are plain ASCII.
    const auto laterDate = [&](const char* label, const char* field, QStringList& lines) {
        const QVariant v = value(QLatin1String(field));
        // A date that fails the test adds no line at all, so the result has 18 to 20 lines and
        // later items have no fixed index.
        if (DateText::LaterThanThreshold(v))
            lines << QString::fromUtf8(label) + DateText::Text(v);
    };

    QStringList lines;
    lines << QString();
    lines << QStringLiteral("  资产编号:") + text("F_code");
    lines << QStringLiteral("  资产名称:") + text("F_name");
    lines << QStringLiteral("  类    型:") + text("F_type");
    lines << QStringLiteral("  规格型号:") + text("F_spec");
    lines << QStringLiteral("  制造厂家:") + text("F_factory");
    lines << QStringLiteral("  国标编号:") + text("F_GBcode");
    lines << QStringLiteral("  详细配置:") + text("F_memo1");
    laterDate("  出厂日期:", "F_buildDate", lines);
    lines << QStringLiteral("  使用部门:") + text("F_useDept");
    lines << QStringLiteral("  使用情况:") + text("F_useState");
    lines << QStringLiteral("  存放地点:") + text("F_address");
    // The unit is appended without a blank: 3 with unit 台 reads 3台.
    const QString amount = formatted(value(QStringLiteral("F_amount")), QStringLiteral(",0.##;-,0.##"));
    lines << QStringLiteral("  数    量:") + amount + text("F_unit");
    lines << QStringLiteral("  原    值:") + text("F_OriginValue");
    lines << QStringLiteral("  增加方式:") + text("F_addType");
    laterDate("  入帐日期:", "F_begDate", lines);
    // A NULL residual value leaves the bare label, distinct from a stored zero.
    const QString residual
        = formatted(value(QStringLiteral("F_endValue")), QStringLiteral("￥,0.00;-￥,0.00"));
    lines << QStringLiteral("  净 残 值:") + residual;
    lines << QStringLiteral("  折旧方法:") + text("F_method");
    lines << QStringLiteral("  使用年限:") + text("F_useYears");
    lines << QStringLiteral("  保 管 员:") + text("F_user");
    return lines;
}
