#pragma once

#include <QString>

// The reversible scrambling of the connection password kept in Config.ini. It only keeps the
// password from being read at a glance; the file's permissions protect it. Operator passwords
// never use it: they are stored as one-way hashes (PasswordHash).

// Plain text to its stored form. SavePass("") is "".
QString SavePass(const QString& plain);
// Stored form back to plain text. GetPass("") is "". A value that is not in the stored form
// (typed into the file by hand) is taken as the plain password itself.
QString GetPass(const QString& stored);
