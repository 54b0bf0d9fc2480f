#pragma once

#include <QString>

// The largest file a document or a picture stores in the database (100 MB): larger ones are
// refused rather than read whole into memory on every workstation that opens them.
inline constexpr qint64 MaxStoredFileBytes = qint64(100) * 1024 * 1024;
// "超过 100 MB": what the refusals of a too large document or picture say of it.
QString StoredFileLimitText();

// Picture kinds by file name: 1 ".bmp", 2 ".jpg" or ".jpeg", 3 ".gif", 0 anything else
// (the extension compared in lower case).
int ImageKindOfFile(const QString& name);
// True exactly when the extension, in lower case, is ".jpg" or ".jpeg".
bool IsJpegFile(const QString& name);
