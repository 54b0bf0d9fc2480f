#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

// One from/to date pair of a query list, each end with its own check mark: an unticked end sets
// no bound.
struct DateRangeFilter
{
    bool fromOn = false;
    QDate from;
    bool toOn = false;
    QDate to;

    // Appends to where, for each ticked end with a valid date, " and column >= :nameFrom" or
    // " and column < :nameTo", the dates bound as "yyyy-MM-dd" text. The upper bound is the day
    // after the to-date, so the whole to-day counts whatever time of day a stored value carries.
    void addTo(QString* where, QVariantMap* params, const QString& column, const QString& name) const;
};
