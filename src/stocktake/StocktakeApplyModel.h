#pragma once

#include "StocktakeApply.h"

#include <QAbstractTableModel>
#include <QList>

// The results still to be applied, each with a check box: the rows the clerk chooses for the
// apply dialog, and the count and value of what is chosen (kept as the boxes change, so a
// whole-register stocktake's list does not sum itself again on every click).
class StocktakeApplyModel : public QAbstractTableModel
{
public:
    enum Column { Result, Code, Name, Dept, Booked, Counted, Value, ColumnCount };
    enum Kind { Moves, Losses };

    explicit StocktakeApplyModel(QObject* parent = nullptr);

    void setRows(const QList<StocktakeApplyRow>& rows);
    const StocktakeApplyRow& row(int r) const { return m_rows[r].row; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static Kind kindOf(const StocktakeApplyRow& r) { return r.outcome == 0 ? Losses : Moves; }
    // Checks or clears every row of a kind.
    void setKindChosen(Kind kind, bool chosen);
    void setAllChosen(bool chosen);
    bool isChosen(int r) const { return m_rows[r].chosen; }
    int rowsOf(Kind kind) const { return m_total[kind]; }
    int chosenOf(Kind kind) const { return m_chosen[kind]; }
    double chosenValue() const { return m_chosenValue; }
    // The identities of the chosen rows of a kind, in the list's order.
    QList<int> chosenIds(Kind kind) const;

private:
    struct Entry
    {
        StocktakeApplyRow row;
        bool chosen = false;
    };
    void choose(int r, bool chosen);

    QList<Entry> m_rows;
    int m_total[2] = {0, 0};
    int m_chosen[2] = {0, 0};
    double m_chosenValue = 0;
};
