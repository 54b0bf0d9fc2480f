/*
 * Checks the expression language of report texts apart from any layout. ExpressionText splits a
 * content into literal text and bracketed expressions, and evaluating it asks an ExpressionContext
 * for fields, variables, built-ins and aggregate slots; here a fake context answers with fixed
 * values. The other tests parse bare expressions and look at the errors, aggregates and page count
 * use they report.
 */
#include "Expression.h"
#include "ExpressionText.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Unknown sources, fields and variables answer with an invalid QVariant, which the cases expect to
// print as nothing. Dates are given as strings, so a date format has to recognise them.
class FakeContext : public ExpressionContext
{
public:
    QVariant field(const QString& source, const QString& field) override
    {
        if (source != QLatin1String("frxDM"))
            return {};
        if (field == QLatin1String("F_price"))
            return 1234.5;
        if (field == QLatin1String("F_amount"))
            return qlonglong(3);
        if (field == QLatin1String("F_name") || field == QStringLiteral("名称"))
            return QStringLiteral("电脑");
        if (field == QLatin1String("F_buyDate"))
            return QStringLiteral("2012-03-01");
        if (field == QLatin1String("F_noDate"))
            return QStringLiteral("1900-08-14");
        return {};
    }
    QVariant variable(const QString& name) override
    {
        return name == QLatin1String("sCurKHname") ? QVariant(QStringLiteral("某公司")) : QVariant();
    }
    QVariant builtin(Builtin which) override
    {
        switch (which) {
        case Builtin::Page:
            return 2;
        case Builtin::TotalPages:
            return 5;
        case Builtin::Date:
            return QDate(2024, 1, 31);
        default:
            return 7;
        }
    }
    // Slot 0 serves the SUM case and slot 1 the COUNT case, matching the slots the test hands out.
    QVariant aggregate(int slot) override { return slot == 0 ? QVariant(99.5) : QVariant(qlonglong(4)); }
};

} // namespace

TEST(ExpressionTest, EachKindOfExpressionPrintsItsValue)
{
    // Worked values: 1234.5 * 3 - 3.5 = 3700 and -(3 + 1) / 2 = -2. A missing field counts as 0 in
    // a sum, division by zero prints nothing, 1900-08-14 prints as no date, and content that does
    // not parse is printed as it stands.
    const struct
    {
        const char* content;
        const char* format;
        const char* expected;
    } cases[] = {
        {"[frxDM.F_name]", "", "电脑"},
        {"[frxDM.\"名称\"]", "", "电脑"},
        {"[frxDM.F_price]", "￥,0.00##;-￥,0.00##", "￥1,234.50"},
        {"[frxDM.F_price]", "", "1234.5"},
        {"[frxDM.F_buyDate]", "yyyy年MM月dd日", "2012年03月01日"},
        {"[frxDM.F_buyDate]", "", "2012-03-01"},
        {"[frxDM.F_noDate]", "", ""},
        {"[frxDM.F_missing]", "", ""},
        {"[sCurKHname]资产", "", "某公司资产"},
        {"[memoDate]", "", ""},
        {"第[Page]页 共[TotalPages#]页", "", "第2页 共5页"},
        {"[Date]", "", "2024-01-31"},
        {"[Line]", "", "7"},
        {"[frxDM.F_price * frxDM.F_amount - 3.5]", "", "3700"},
        {"[-(frxDM.F_amount + 1) / 2]", "", "-2"},
        {"[frxDM.F_amount / 0]", "", ""},
        {"['编号：' + frxDM.F_amount]", "", "编号：3"},
        {"[frxDM.F_name + '-' + 'A''B']", "", "电脑-A'B"},
        {"[frxDM.F_missing + 1]", "", "1"},
        {"合计：[SUM(frxDM.F_price)]", "0.00", "合计：99.50"},
        {"[COUNT()]件", "", "4件"},
        {"[FORMAT(frxDM.F_price, '0.0') + '元']", "", "1234.5元"},
        {"[no closing", "", "[no closing"},
        {"[1 +]", "", "[1 +]"},
    };
    for (const auto& c : cases) {
        QString error;
        ExpressionText text(QString::fromUtf8(c.content), QString::fromUtf8(c.format), &error);
        // SUM and COUNT read the slots the paginator would give them, in order of appearance.
        int slot = 0;
        // Slots must be set before evaluate, which passes them to aggregate().
        for (Expression* e : text.expressions())
            for (const auto& agg : e->aggregates())
                agg->slot = agg->isCount ? 1 : slot++;
        FakeContext ctx;
        EXPECT_EQ(text.evaluate(ctx).toStdString(), std::string(c.expected)) << c.content;
    }
}

TEST(ExpressionTest, SyntaxErrorsAreDescribed)
{
    const char* bad[] = {"1 +", "(1", "'open", "frxDM.", "NOSUCH(1)", "FORMAT(1)", "1 2", "@"};
    for (const char* b : bad) {
        // Fresh for each input, so a message left from the previous one cannot satisfy the check.
        QString error;
        EXPECT_FALSE(Expression::parse(QString::fromUtf8(b), &error).isValid()) << b;
        EXPECT_FALSE(error.isEmpty()) << b;
    }
}

TEST(ExpressionTest, AggregatesNameTheirArgumentsAndBands)
{
    QString error;
    const Expression e
        = Expression::parse(QStringLiteral("SUM(frxDetail1.F_wxPrice, DetailData1) + COUNT()"), &error);
    ASSERT_TRUE(e.isValid()) << error.toStdString();
    // Listed in order of appearance. The second argument of SUM names the band whose rows are
    // added up; COUNT takes none here.
    const auto aggs = e.aggregates();
    ASSERT_EQ(aggs.size(), 2);
    EXPECT_FALSE(aggs[0]->isCount);
    EXPECT_EQ(aggs[0]->band, QStringLiteral("DetailData1"));
    EXPECT_TRUE(aggs[1]->isCount);
    // Page count use is reported even when TotalPages is just one operand of a larger expression.
    EXPECT_TRUE(Expression::parse(QStringLiteral("'x' + TotalPages"), &error).usesPageCount());
}
