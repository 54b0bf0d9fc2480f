#pragma once

#include "DataServices.h"

#include <QVariantMap>

// Asset rows for the grid tests: each map names columns of t_assets and their values.
bool InsertAssets(DataServices& dm, const QList<QVariantMap>& rows);

// Four assets whose names, departments, values and dates exercise sorting (a NULL, two names
// equal but for case, a tie), the date display rule (the placeholder, the day before and the
// first shown day) and the disposed flag.
QList<QVariantMap> MixedAssets();

#include <ostream>

// Failure messages show texts as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
