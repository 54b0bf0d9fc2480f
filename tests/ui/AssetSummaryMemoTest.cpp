/*
 * Checks that FillAssetSummary replaces the old text of a memo with the lines of
 * AssetSummaryLines, using a map as the record.
 */
#include "AssetSummaryMemo.h"
#include "AssetSummary.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QVariantMap>
#include <gtest/gtest.h>

TEST(AssetSummaryMemo, ReplacesTheMemoTextWithTheSummaryLines)
{
    const QVariantMap row = {{"F_code", "ZC-7"}, {"F_name", "打印机"}, {"F_amount", 2}, {"F_unit", "台"},
        {"F_buildDate", QDate(2015, 3, 4)}};
    // A field absent from the map yields an invalid QVariant, which the summary has to cope with.
    const auto value = [&](const QString& field) { return row.value(field); };
    QPlainTextEdit memo;
    memo.setPlainText("上一张卡片\n的摘要");
    FillAssetSummary(&memo, value);
    const QStringList lines = memo.toPlainText().split('\n');
    EXPECT_EQ(lines, AssetSummaryLines(value));
    EXPECT_EQ(lines.value(0), "");
    EXPECT_EQ(lines.value(1), "  资产编号:ZC-7");
}
