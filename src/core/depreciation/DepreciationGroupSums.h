#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class ColumnStoreRowSource;

// The month figures of many assets summed by one of their attributes (the grouped statistics).
// Values that differ only in case are one group, as the database compares texts; the group
// shows the first spelling met. NULL and the empty text are the one group without a label.
class DepreciationGroupSums
{
public:
    enum Sum { Amount, OriginValue, EndValue, Accumulated, Net, Sums };

    void add(const QVariant& label, const double (&values)[Sums]);

    // F_name (the label), F_amount, F_OriginValue, F_endValue, F_leijiZJ and F_endZJ (the sums),
    // and F_rate: the accumulated depreciation as a percentage of the original value (0 when the
    // original value sums to 0). Ordered by the label.
    std::unique_ptr<ColumnStoreRowSource> rows() const;

private:
    struct Group
    {
        QString label;
        double sums[Sums] = {};
    };
    std::vector<Group> m_groups;
    // Each spelling met, and each case-folded form, to its group: a spelling seen before is
    // found without folding it again.
    QHash<QString, size_t> m_bySpelling;
    QHash<QString, size_t> m_byFolded;
};
