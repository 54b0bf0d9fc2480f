#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QPlainTextEdit;

// Replaces the memo's text with the summary of the asset whose columns value answers
// (see AssetSummaryLines); the record editors show it read-only beside their fields.
void FillAssetSummary(QPlainTextEdit* memo, const std::function<QVariant(const QString& field)>& value);
