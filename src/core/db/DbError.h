#pragma once

class QSqlError;

// Whether a statement was refused for repeating a value a unique index holds (PostgreSQL's
// SQLSTATE 23505, SQLite's unique constraint), as opposed to any other database failure.
bool IsUniqueViolation(const QSqlError& error);
