#pragma once

#include "DataServices.h"

// A complete statement, ordering included, with its named parameters: what the builders of the
// query lists return and the lists open as it is.
struct SqlStatement
{
    QString sql;
    SqlParams params;
};
