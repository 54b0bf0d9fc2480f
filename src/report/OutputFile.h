#pragma once

#include <QSaveFile>
#include <QString>

#include <memory>

// The file an export writes through: nothing replaces the target until it is complete.

// Replaces the target with what was written; error gets the reason when that fails. The file is
// let go either way.
bool CommitOutputFile(std::unique_ptr<QSaveFile>& file, QString* error);
// Drops what was written; the target stays as it was.
void CancelOutputFile(std::unique_ptr<QSaveFile>& file);
