#pragma once

#include "DataServices.h"

// A complete statement, ordering included, with its named parameters: what the builders of the
// query lists and the code lists return, run as it is.
struct SqlStatement
{
    QString sql;
    SqlParams params;
};
