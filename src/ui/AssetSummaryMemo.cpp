/*
 * Joins the summary lines with line breaks into the memo; a null memo is ignored.
 */
#include "AssetSummaryMemo.h"

#include "AssetSummary.h"

#include <QPlainTextEdit>

void FillAssetSummary(QPlainTextEdit* memo, const std::function<QVariant(const QString& field)>& value)
{
    if (memo)
        memo->setPlainText(AssetSummaryLines(value).join(QLatin1Char('\n')));
}
