#pragma once

#include "DataServices.h"

#include <QString>

// Inserts one row into table with the columns and values of columns (each name is a column of
// the program's own, bound under the same name) and returns its new F_ID; 0 when the database
// refused the row or gave no identity (dm.lastDbError() tells why). Belongs inside the caller's
// transaction; query is left finished.
int InsertRecord(DataServices& dm, QSqlQuery& query, const QString& table, const SqlParams& columns);
