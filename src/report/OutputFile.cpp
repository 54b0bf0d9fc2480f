/*
 * Ends an export's write by committing or dropping its QSaveFile, leaving the caller's pointer
 * null both ways.
 */
#include "OutputFile.h"

bool CommitOutputFile(std::unique_ptr<QSaveFile>& file, QString* error)
{
    const bool ok = file->commit();
    if (!ok && error)
        *error = file->errorString();
    file.reset();
    return ok;
}

void CancelOutputFile(std::unique_ptr<QSaveFile>& file)
{
    if (file)
        file->cancelWriting();
    file.reset();
}
