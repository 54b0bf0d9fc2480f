#pragma once

#include <QString>

// Picture kinds by file name: 1 ".bmp", 2 ".jpg" or ".jpeg", 3 ".gif", 0 anything else
// (the extension compared in lower case).
int ImageKindOfFile(const QString& name);
// True exactly when the extension, in lower case, is ".jpg" or ".jpeg".
bool IsJpegFile(const QString& name);
