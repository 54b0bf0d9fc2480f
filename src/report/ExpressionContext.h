#pragma once

#include <QString>
#include <QVariant>

// What an expression reads while it is evaluated: the current rows, the form's variables, the
// page being laid out and the running sums.
class ExpressionContext
{
public:
    enum class Builtin { Page, TotalPages, Date, Time, Line };

    virtual ~ExpressionContext() = default;
    // A field of a named source's current row; invalid when there is no such source or field.
    virtual QVariant field(const QString& source, const QString& field) = 0;
    virtual QVariant variable(const QString& name) = 0;
    virtual QVariant builtin(Builtin which) = 0;
    // The running value of an aggregate by the slot the paginator gave it.
    virtual QVariant aggregate(int slot) = 0;
};
