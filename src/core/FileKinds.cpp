#include "FileKinds.h"

#include <QFileInfo>

namespace {

QString lowerSuffix(const QString& name)
{
    // "a.tar.JPG" has the extension ".jpg"; a name without a dot has none.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder: "a.b/c" has its dot at 1 and its slash
    // at 3, so no extension.
    const int slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return dot > slash ? name.mid(dot).toLower() : QString();
}

} // namespace

int ImageKindOfFile(const QString& name)
{
    const QString ext = lowerSuffix(name);
    if (ext == QLatin1String(".bmp"))
        return 1;
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return 2;
    if (ext == QLatin1String(".gif"))
        return 3;
    return 0;
}

bool IsJpegFile(const QString& name)
{
    return ImageKindOfFile(name) == 2;
}

QString StoredFileLimitText()
{
    return QStringLiteral("超过 %1 MB").arg(MaxStoredFileBytes / (1024 * 1024));
}
