/*
 * Assembles the condition text and bound values for the asset detail statistics. The build step
 * starts from the department restriction and appends to that same SqlCondition, first the text
 * fields from a table, then the two date ranges by way of DateRangeFilter.
 */
#include "DetailStatsFilter.h"

#include "DateRangeFilter.h"
#include "RecordFilterSql.h"

namespace {

// The bounds an unticked end stands for: earlier and later than any date an asset carries.
const QDate kNoLowerBound(1900, 8, 14);
const QDate kNoUpperBound(3000, 8, 14);

// Once the range is on, an unticked end still gets a far-out bound instead of none. A NULL date
// fails any comparison, so assets without the date drop out even when both ends are unticked.
void addDates(SqlCondition* c, const DetailStatsFilter::Dates& d, const QString& column, const QString& name)
{
    if (!d.on)
        return;
    const DateRangeFilter range {
        true, d.fromOn ? d.from : kNoLowerBound, true, d.toOn ? d.to : kNoUpperBound};
    range.addTo(&c->sql, &c->params, column, name);
}

} // namespace

SqlCondition DetailStatsFilter::build(const Dialect& dialect, const OperState& oper) const
{
    SqlCondition c = DeptRestriction::Condition(oper, QStringLiteral("t.F_useDept"));
    enum class Match { Prefix, Contains };
    const struct
    {
        const QString& text;
        const char* column;
        Match match;
    } texts[] = {
        {code, "t.F_code", Match::Prefix},
        {name, "t.F_name", Match::Contains},
        {spec, "t.F_spec", Match::Contains},
        {factory, "t.F_factory", Match::Prefix},
        {gbCode, "t.F_GBcode", Match::Contains},
        {memo1, "t.F_memo1", Match::Prefix},
        {useDept, "t.F_useDept", Match::Contains},
        {useState, "t.F_useState", Match::Prefix},
        {user, "t.F_user", Match::Contains},
        {address, "t.F_address", Match::Contains},
    };
    int n = 0;
    for (const auto& t : texts) {
        const QString value = t.text.trimmed();
        // The number advances before the empty check, so a field keeps its parameter name
        // whichever others are blank: factory is dt3 even when it is the only one filled in.
        const QString param = QStringLiteral("dt%1").arg(n++);
        if (value.isEmpty())
            continue;
        const QString column = QLatin1String(t.column);
        if (t.match == Match::Prefix)
            RecordFilterSql::AddPrefix(&c.sql, &c.params, dialect, column, param, value);
        else
            RecordFilterSql::AddSubstring(&c.sql, &c.params, dialect, {column}, param, value);
    }
    addDates(&c, buildDates, QStringLiteral("t.F_buildDate"), QStringLiteral("dtBuild"));
    addDates(&c, begDates, QStringLiteral("t.F_begDate"), QStringLiteral("dtBeg"));
    return c;
}

QStringList DetailStatsFilter::extraColumns()
{
    return RecordFilterSql::Columns({"F_addtype", "F_address", "F_useState", "F_user", "F_amount", "F_spec",
        "F_factory", "F_GBcode", "F_memo1", "F_buildDate"});
}
