/*
 * Folds a code into its key, an empty key becoming NULL.
 */
#include "AssetCodeKey.h"

#include "TextFold.h"

QVariant AssetCodeKey(const QString& code)
{
    const QString key = FoldKey(code);
    return key.isEmpty() ? QVariant() : QVariant(key);
}
