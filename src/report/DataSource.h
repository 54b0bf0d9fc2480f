#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

// A cursor over the rows a report reads. The paginator calls first() once per pass and then
// next() until it returns false, so a source may stream its rows without holding them.
class DataSource
{
public:
    virtual ~DataSource() = default;

    virtual QStringList fieldNames() const = 0;
    // Field lookup without regard to case; -1 when the rows have no such field.
    int fieldIndex(const QString& name) const;
    // Back to the first row; false when there is none.
    virtual bool first() = 0;
    // On to the next row; false past the last.
    virtual bool next() = 0;
    virtual bool atEnd() const = 0;
    // The current row's value of a field by index; invalid outside the rows.
    virtual QVariant value(int field) const = 0;
    QVariant value(const QString& name) const;

    // A detail source follows its master: called whenever the master moves to another row,
    // before first(). The default reads the same rows for every master row.
    virtual void masterMoved(const DataSource& master) { }
    // The colours a list shows the current row in (a disposed asset in red), for the data band's
    // cells; invalid ones leave the template's own.
    struct RowColors
    {
        QColor text;
        QColor fill;
    };
    virtual RowColors rowColors() const { return {}; }
    // Why reading the rows failed (a query that could not be run again); empty while none did.
    virtual QString lastError() const { return {}; }
};
