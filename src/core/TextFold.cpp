#include "TextFold.h"

QString FoldKey(const QString& text)
{
    return text.trimmed().toCaseFolded();
}
