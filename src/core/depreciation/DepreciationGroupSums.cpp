/*
 * Adds figures up under text labels and turns the totals into a row source ordered by label. A
 * label is looked up first by its exact spelling and then by its case-folded form, and both hashes
 * lead into the one vector of groups. rows() only reads that vector, so adding may go on
 * afterwards.
 */
#include "DepreciationGroupSums.h"

#include "ColumnStoreRowSource.h"
#include "SqlValue.h"
#include "TextCollation.h"

#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace {

// A sum that a row with an absurd value made infinite or undefined shows as 0 rather than as
// "inf" or "nan" in a grid cell.
double shown(double v)
{
    return std::isfinite(v) ? v : 0;
}

} // namespace

void DepreciationGroupSums::add(const QVariant& label, const double (&values)[Sums])
{
    // The label is read in place; only a new spelling is copied.
    const QString* held = SqlValue::stringIn(label);
    const QString other = held ? QString() : SqlValue::text(label);
    const QString& spelling = held ? *held : other;
    size_t g = 0;
    const auto known = m_bySpelling.constFind(spelling);
    if (known != m_bySpelling.cend()) {
        g = known.value();
    } else {
        const QString folded = spelling.toCaseFolded();
        const auto same = m_byFolded.constFind(folded);
        if (same != m_byFolded.cend()) {
            g = same.value();
        } else {
            // The hashes hold an index rather than a pointer, because push_back may move the
            // groups in memory.
            g = m_groups.size();
            m_groups.push_back({spelling, {}});
            m_byFolded.insert(folded, g);
        }
        // After "Pump", a first "PUMP" arrives through its folded form and is remembered here, so
        // the next one needs no folding.
        m_bySpelling.insert(spelling, g);
    }
    for (int i = 0; i < Sums; ++i)
        m_groups[g].sums[i] += values[i];
}

std::unique_ptr<ColumnStoreRowSource> DepreciationGroupSums::rows() const
{
    std::vector<const Group*> ordered;
    ordered.reserve(m_groups.size());
    for (const Group& g : m_groups)
        ordered.push_back(&g);
    // Stable, so labels that compare as equal keep the order in which they were first met.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const Group* a, const Group* b) { return TextCollation::compare(a->label, b->label) < 0; });

    QSqlRecord record;
    record.append(QSqlField(QStringLiteral("F_name"), QMetaType(QMetaType::QString)));
    for (const char* c : {"F_amount", "F_OriginValue", "F_endValue", "F_leijiZJ", "F_endZJ", "F_rate"})
        record.append(QSqlField(QLatin1String(c), QMetaType(QMetaType::Double)));
    auto out = std::make_unique<ColumnStoreRowSource>();
    out->start(record);
    QVariant values[Sums + 2];
    for (const Group* g : ordered) {
        values[0] = g->label;
        for (int i = 0; i < Sums; ++i)
            values[i + 1] = shown(g->sums[i]);
        const double original = g->sums[OriginValue];
        // Accumulated 250 on an original value of 1000 gives 25. The zero test comes before the
        // division.
        values[Sums + 1] = original == 0 ? 0.0 : shown(g->sums[Accumulated] / original * 100);
        out->append(values);
    }
    out->finish();
    return out;
}
