/*
 * Runs a DataGrid against a real table and checks what an operator would see: cell texts, sorting,
 * markers, searching, selection, colours and footer sums. Most checks loop over KeyModes, opening
 * the same query once with an empty key, where the grid holds whole rows, and once with F_ID,
 * where a KeyedRowSource holds keys and fetches rows as needed; both must behave alike. The later
 * tests look at the keyed source alone: its order, its windows and its partly read key list. The
 * grid is a fixture member and outlives each round of a loop, so state left by one round meets the
 * next.
 */
#include "DataGrid.h"
#include "DateText.h"
#include "GridTestData.h"
#include "KeyedRowSource.h"
#include "NumberFormat.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QAbstractItemModelTester>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString AllAssets = QStringLiteral("select * from t_Assets where (1=1)");
// F_ID follows the order of insertion here, which is what the tests mean by the statement's order.
const QList<RowOrder> ById = {{QStringLiteral("F_ID")}};

// The same visible behaviour is expected whether the grid holds the rows or only their keys.
const QStringList KeyModes = {QString(), QStringLiteral("F_ID")};

// Six columns, with a fixed text in the footer of F_code and a sum under F_OriginValue. F_ID and
// F_delFlag are left out on purpose of the checks that read them: grid.value() reaches fields of
// the row that have no column.
QList<GridColumn> assetColumns()
{
    GridColumn code {"F_code", "编码"};
    code.footerKind = FooterKind::Text;
    code.footerValue = QStringLiteral("合  计");
    GridColumn value {"F_OriginValue", "原值"};
    value.displayFormat = QStringLiteral("￥,0.00");
    value.footerKind = FooterKind::Sum;
    return {code, {"F_name", "名称"}, {"F_useDept", "使用部门"}, value, {"F_buyDate", "购入日期"},
        {"F_memo2", "备注"}};
}

} // namespace

class DataGridTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(InsertAssets(t.dm(), MixedAssets()));
        grid.setColumns(assetColumns());
        grid.resize(900, 300);
    }

    // Reads the codes from top to bottom of the grid, so the result shows the current sort and not
    // the order of the table.
    QStringList codes()
    {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.value(r, "F_code").toString();
        return out;
    }

    // Opens the whole table in F_ID order; an empty key asks for whole rows, any other for the
    // keyed source. The ASSERTs return only from this helper, so a test goes on after a failure
    // here.
    void openAll(const QString& key)
    {
        ASSERT_TRUE(grid.open(t.dm(), RowQuery {AllAssets, {}, key, ById}));
        // A keyed open must really hold only keys, or the large-list path goes untested.
        ASSERT_EQ(dynamic_cast<KeyedRowSource*>(grid.model()->rows()) != nullptr, !key.isEmpty());
    }

    ScriptedHost host;
    DataGrid grid;
};

TEST_P(DataGridTest, ModelPassesTheItemModelTesterThroughOpenSortAndReopen)
{
    // The tester stays attached to the model through both rounds and aborts at the first broken
    // model rule, so a change of rows or columns without the matching signals ends the run.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const QString& key : KeyModes) {
        SCOPED_TRACE(key.toStdString());
        openAll(key);
        grid.sortBy({{"F_name", true}});
        ASSERT_TRUE(grid.reopen());
        // Columns are replaced while rows are still open, so the tester sees that change too, and
        // only then is the grid closed.
        grid.setColumns(assetColumns());
        grid.close();
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(DataGridTest, CellsFollowTheDateRuleAndTheirPatterns)
{
    // The second name is written in lower case: columns are found whatever the case of the field
    // name.
    const int date = grid.columnIndex("F_buyDate"), value = grid.columnIndex("f_originvalue");
    for (const QString& key : KeyModes) {
        SCOPED_TRACE(key.toStdString());
        openAll(key);
        ASSERT_EQ(grid.rowCount(), 4);
        double sum = 0;
        for (int r = 0; r < grid.rowCount(); ++r) {
            // The stored value is compared with the shown text: dates before 1901-08-14 must show
            // as blank. The test compares texts, which works for year-month-day with leading
            // zeros: "1900-08-14" is below the limit because its fourth character is smaller. An
            // empty text is below it as well.
            const QVariant stored = grid.value(r, "F_buyDate");
            const QString shown
                = DateText::Text(stored) >= QLatin1String("1901-08-14") ? DateText::Text(stored) : QString();
            EXPECT_EQ(grid.text(r, date), shown) << r;
            const QVariant v = grid.value(r, "F_OriginValue");
            EXPECT_EQ(
                grid.text(r, value), v.isNull() ? QString() : NumberFormat::format("￥,0.00", v.toDouble()));
            // Added up from the cell values row by row, to be compared with the footer, which must
            // come to the same total in both modes.
            sum += SqlValue::toDouble(v);
        }
        EXPECT_EQ(grid.footerText(value), NumberFormat::format("￥,0.00", sum));
        EXPECT_EQ(grid.footerText(grid.columnIndex("F_code")), QStringLiteral("合  计"));
    }
}

TEST_P(DataGridTest, SortingOrdersNullsFirstIgnoresCaseAndKeepsTiesInStatementOrder)
{
    struct Case
    {
        QList<GridSortKey> keys;
        QStringList codes;
    };
    // A001 and A002 tie on F_name: they stay in that order both ascending and descending, so a
    // descending sort must not simply reverse the ascending one. A004 comes first ascending and
    // last descending. The empty key list goes back to F_ID order; the case before it leaves A002
    // on top, so a sort that did nothing would be noticed.
    const QList<Case> cases = {
        {{{"F_name", false}}, {"A004", "A001", "A002", "A003"}},
        {{{"F_name", true}}, {"A003", "A001", "A002", "A004"}},
        {{{"F_useDept", false}, {"F_OriginValue", true}}, {"A002", "A001", "A004", "A003"}},
        {{}, {"A003", "A001", "A002", "A004"}},
    };
    for (const QString& key : KeyModes) {
        SCOPED_TRACE(key.toStdString());
        openAll(key);
        for (const Case& c : cases) {
            // The last row is made current because sorting moves it. In the first case that is
            // A004, which the sort by name carries from row 3 to row 0, and the current row has to
            // follow.
            grid.setCurrentRow(grid.rowCount() - 1);
            const QString current = grid.value("F_code").toString();
            grid.sortBy(c.keys);
            EXPECT_EQ(codes(), c.codes);
            EXPECT_EQ(grid.value("F_code").toString(), current) << "the current record stays current";
        }
    }
}

TEST_P(DataGridTest, HeadingClicksCycleMarkersAndSortByTheClickedColumnOnly)
{
    const int name = grid.columnIndex("F_name"), memo = grid.columnIndex("F_memo2");
    using M = DataGridModel::SortMarker;
    for (const QString& key : KeyModes) {
        SCOPED_TRACE(key.toStdString());
        // The first round ends with markers on name and memo. Setting the columns again clears
        // them, so the first click of the second round gives Ascending once more.
        grid.setColumns(assetColumns());
        grid.setHeadingSort(DataGrid::HeadingSort::MemMarkerOnly);
        openAll(key);
        grid.clickHeading(name);
        EXPECT_EQ(grid.marker(name), M::Ascending);
        EXPECT_EQ(codes(), QStringList({"A004", "A001", "A002", "A003"}));
        grid.clickHeading(name);
        EXPECT_EQ(grid.marker(name), M::Descending);
        EXPECT_EQ(codes(), QStringList({"A003", "A001", "A002", "A004"}));
        // A "mem" field changes its marker only; the other marker stays where it was.
        grid.clickHeading(memo);
        EXPECT_EQ(grid.marker(memo), M::Ascending);
        EXPECT_EQ(grid.marker(name), M::Descending);
        EXPECT_EQ(codes(), QStringList({"A003", "A001", "A002", "A004"}));
        grid.clickHeading(grid.columnIndex("F_code"));
        // The rows were in descending name order until here. Were the name marker still counted as
        // a sort key, the codes would not come out plainly ascending.
        EXPECT_EQ(codes(), QStringList({"A001", "A002", "A003", "A004"}));
        EXPECT_EQ(grid.marker(name), M::Descending) << "markers of other columns take no part";
    }
    // Fresh columns carry no markers, so None after the clicks below means that the click did
    // nothing.
    grid.setColumns(assetColumns());
    grid.setHeadingSort(DataGrid::HeadingSort::MemIgnored);
    grid.clickHeading(memo);
    EXPECT_EQ(grid.marker(memo), M::None);
    grid.setHeadingSort(DataGrid::HeadingSort::Off);
    grid.clickHeading(name);
    EXPECT_EQ(grid.marker(name), M::None);
}

TEST_P(DataGridTest, LocateReopenAndSelection)
{
    for (const QString& key : KeyModes) {
        SCOPED_TRACE(key.toStdString());
        openAll(key);
        ASSERT_TRUE(grid.locate("F_code", "A002"));
        EXPECT_EQ(grid.value("F_code").toString(), "A002");
        // F_ID is not among the columns, yet its value can be read and located by, here in another
        // letter case.
        const QVariant id = grid.value("F_ID");
        grid.setCurrentRow(0);
        ASSERT_TRUE(grid.locate("f_id", id));
        EXPECT_EQ(grid.value("F_code").toString(), "A002");
        EXPECT_FALSE(grid.locate("F_code", "none"));
        EXPECT_EQ(grid.value("F_code").toString(), "A002") << "a failed locate does not move";

        grid.selectAll();
        EXPECT_EQ(grid.selectedRows(), QList<int>({0, 1, 2, 3}));
        EXPECT_EQ(grid.selectedRowCount(), 4);

        ASSERT_TRUE(InsertAssets(t.dm(), {{{"F_code", "A005"}}}));
        ASSERT_TRUE(grid.reopen());
        EXPECT_EQ(grid.rowCount(), codes().size());
        EXPECT_TRUE(codes().contains("A005"));
        // Reopening starts at the top again instead of following the record located before.
        EXPECT_EQ(grid.currentRow(), 0);
        // The second round expects exactly four rows in selectAll, so the added one has to go. No
        // reopen is needed, as the next openAll reads the table afresh.
        ASSERT_TRUE(t.dm().ExecSql("delete from t_assets where F_code = 'A005'"));
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(DataGridTest, TypingSearchesTheCurrentColumnFromTheCurrentRow)
{
    for (const QString& key : KeyModes) {
        SCOPED_TRACE(key.toStdString());
        openAll(key);
        grid.show();
        QTableView* view = grid.view();
        view->setFocus();
        // Typing searches the column of the current cell, so the cell must be set in F_name. Row 0
        // holds A003 and the search for "al" has to move down to A001 in row 1.
        view->setCurrentIndex(grid.model()->index(0, grid.columnIndex("F_name")));
        QTest::keyClicks(view, "al");
        EXPECT_EQ(grid.value("F_code").toString(), "A001");
        QTest::qWait(QApplication::keyboardInputInterval() + 50); // a pause starts a new search
        // Without the pause the letter would extend the earlier text to "alB". The match, A003,
        // lies in row 0 above the current row, so the search has to go on from the top after the
        // last row.
        QTest::keyClicks(view, "B");
        EXPECT_EQ(grid.value("F_code").toString(), "A003");
    }
}

TEST_P(DataGridTest, RowColoursComeFromTheHook)
{
    // Set once, before any open, so it must hold for both kinds of row source. It reads F_delFlag,
    // which has no column; nullopt leaves the row without colours of its own, and the model then
    // returns an invalid foreground.
    grid.setRowColorHook([](const DataGridRow& r) -> std::optional<DataGridRowColors> {
        if (SqlValue::toBool(r.value("F_delFlag")))
            return DataGrid::alertColors();
        return std::nullopt;
    });
    for (const QString& key : KeyModes) {
        SCOPED_TRACE(key.toStdString());
        openAll(key);
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QVariant fg = grid.model()->data(grid.model()->index(r, 0), Qt::ForegroundRole);
            EXPECT_EQ(fg.isValid(), SqlValue::toBool(grid.value(r, "F_delFlag"))) << r;
            if (fg.isValid()) {
                EXPECT_EQ(fg.value<QColor>(), QColor(Qt::red));
            }
        }
    }
}

TEST_P(DataGridTest, AFailedOpenIsReportedAndShowsNoRows)
{
    // A good open comes first, so the failing ones have rows to clear and columns to keep.
    openAll(QString());
    const int columns = grid.columnCount();
    for (const QString& key : KeyModes) {
        EXPECT_FALSE(grid.open(t.dm(), RowQuery {"select * from no_such_table", {}, key, ById}));
        EXPECT_EQ(grid.rowCount(), 0);
        EXPECT_FALSE(grid.isOpen());
        EXPECT_EQ(grid.columnCount(), columns);
    }
    const QPair<QString, int> failure {QStringLiteral("打开操作失败，请检查数据连接... "), int(MessError)};
    // One message for each of the two failing opens, in both key modes the same.
    const QList<QPair<QString, int>> expected = {failure, failure};
    EXPECT_EQ(host.messages, expected);
}

TEST_P(DataGridTest, OperatorValuesReachTheStatementAsParameters)
{
    const QString sql
        = QStringLiteral("select * from t_Assets where F_name like :name") + Dialect::likeEscape();
    // Ordering by F_code makes the expected lists independent of the order of insertion.
    const QList<RowOrder> byCode = {{QStringLiteral("F_code")}};
    ASSERT_TRUE(InsertAssets(
        t.dm(), {{{"F_code", "B1"}, {"F_name", "50% off"}}, {{"F_code", "B2"}, {"F_name", "500 off"}}}));
    for (const QString& key : KeyModes) {
        SCOPED_TRACE(key.toStdString());
        // escapeLike makes the typed % a plain character, and the % added after it stays a
        // wildcard. Without the escape the pattern 50%% would find "500 off" (B2) as well as "50%
        // off" (B1).
        ASSERT_TRUE(
            grid.open(t.dm(), RowQuery {sql, {{"name", Dialect::escapeLike("50%") + "%"}}, key, byCode}));
        EXPECT_EQ(codes(), QStringList({"B1"}));
        ASSERT_TRUE(grid.open(t.dm(), RowQuery {sql, {{"name", "%a%"}}, key, byCode}));
        EXPECT_EQ(codes(), QStringList({"A001", "A002", "A003"})) << "the statement's own order is kept";
        grid.sortBy({{"F_code", true}});
        EXPECT_EQ(codes(), QStringList({"A003", "A002", "A001"}));
        // The next round expects the statement's own order again, so the sort is taken off before
        // it.
        grid.sortBy({});
    }
}

// A list ordered by its key gets its keys as one list, in the order the engine met them; an
// index scan in another order must not show through. Every ordering comes out as asked, and one
// the outer statement cannot carry (not a column of the rows) is run as the statement's own.
TEST_P(DataGridTest, AKeyedListKeepsItsStatementOrderWhateverOrderTheEngineReadsIn)
{
    // Codes descend as F_ID ascends, so a scan of the F_code index meets the keys backwards.
    ASSERT_TRUE(InsertAssets(t.dm(), {{{"F_code", "Z9"}}, {{"F_code", "Z8"}}, {{"F_code", "Z7"}}}));
    // The limit 'Z' keeps the fixture's A codes out and leaves the three rows inserted above.
    const QString body = QStringLiteral("select * from t_Assets where F_code >= 'Z' ");
    struct Case
    {
        QList<RowOrder> order;
        QStringList codes;
        bool keyed;
    };
    // F_ID is tried in two letter cases and in both directions. The rows were given no F_useDept,
    // so in the fifth case the descending F_ID decides: Z7, Z8, Z9. The last case orders by an
    // expression; all three codes have length 2, so F_code decides, and the grid must fall back to
    // holding whole rows, hence keyed is false.
    const Case cases[] = {
        {{{"F_ID"}}, {"Z9", "Z8", "Z7"}, true},
        {{{"f_id"}}, {"Z9", "Z8", "Z7"}, true},
        {{{"F_ID", true}}, {"Z7", "Z8", "Z9"}, true},
        {{{"F_code"}}, {"Z7", "Z8", "Z9"}, true},
        {{{"F_useDept"}, {"F_ID", true}}, {"Z7", "Z8", "Z9"}, true},
        {{{"length(F_code)"}, {"F_code"}}, {"Z7", "Z8", "Z9"}, false},
    };
    for (const Case& c : cases) {
        const RowQuery q {body, {}, "F_ID", c.order};
        ASSERT_TRUE(grid.open(t.dm(), q)) << q.orderTerms().toStdString();
        EXPECT_EQ(codes(), c.codes) << q.orderTerms().toStdString();
        // Checks the kind of source as well as the order, since whole rows would give the same
        // codes and hide a keyed open that was not used.
        EXPECT_EQ(dynamic_cast<KeyedRowSource*>(grid.model()->rows()) != nullptr, c.keyed);
    }
}

// A keyed list reads its footer sums in the pass that reads its keys.
TEST_P(DataGridTest, AKeyedListKnowsItsFooterSumsWhenItOpens)
{
    openAll("F_ID");
    const int value = grid.columnIndex("F_OriginValue");
    double sum = 0;
    for (int r = 0; r < grid.rowCount(); ++r)
        sum += SqlValue::toDouble(grid.value(r, "F_OriginValue"));
    const QString expected = NumberFormat::format("￥,0.00", sum);
    // Asked of the model directly, and below through the grid: both must give the same text.
    EXPECT_EQ(grid.model()->footerText(value), expected);
    // After the reopen the test reads no cell before it asks for the footer, so the sum cannot
    // depend on rows fetched for display.
    ASSERT_TRUE(grid.reopen());
    EXPECT_EQ(grid.footerText(value), expected);
}

// Rows are fetched by windows of keys: the rows on both sides of each window's edge show their
// own values.
TEST_P(DataGridTest, AKeyedListShowsTheRowsAtTheEdgesOfItsWindows)
{
    // Row i gets code W plus i in three digits (7 becomes W007) and the value i. With F_ID order,
    // row number, code and value all agree, so a row taken from the wrong place shows at once.
    QList<QVariantMap> rows;
    for (int i = 0; i < 130; ++i)
        rows << QVariantMap {{"F_code", QString("W%1").arg(i, 3, 10, QChar('0'))}, {"F_OriginValue", i}};
    ASSERT_TRUE(InsertAssets(t.dm(), rows));
    const RowQuery q {QStringLiteral("select * from t_Assets where F_code like 'W%'"), {}, "F_ID", ById};
    ASSERT_TRUE(grid.open(t.dm(), q));
    ASSERT_EQ(grid.rowCount(), 130);
    const int code = grid.columnIndex("F_code");
    // Both ends of the list and the rows around 64 and 128; reading upwards makes each step cross
    // from one side to the other.
    for (int r : {0, 1, 62, 63, 64, 65, 126, 127, 128, 129}) {
        EXPECT_EQ(grid.text(r, code), QString("W%1").arg(r, 3, 10, QChar('0'))) << r;
        EXPECT_EQ(SqlValue::toInt(grid.value(r, "F_OriginValue")), r) << r;
    }
}

// The footer sums add up the rows the statement selects with its parameters, not the table.
TEST_P(DataGridTest, FooterSumsCountOnlyTheRowsTheFilterValuesSelect)
{
    // S1 and S2 give 1000 + 200 = 1200. S3 belongs to the other department; had it been counted,
    // the sum would be 1230, and with the fixture's rows something else again.
    ASSERT_TRUE(InsertAssets(t.dm(),
        {{{"F_code", "S1"}, {"F_useDept", "甲部"}, {"F_OriginValue", 1000}},
            {{"F_code", "S2"}, {"F_useDept", "甲部"}, {"F_OriginValue", 200}},
            {{"F_code", "S3"}, {"F_useDept", "乙部"}, {"F_OriginValue", 30}}}));
    const int value = grid.columnIndex("F_OriginValue");
    for (const QString& key : KeyModes) {
        SCOPED_TRACE(key.toStdString());
        // Both values travel as named parameters, so the pass that computes the sums has to bind
        // them just as the one that reads the rows does.
        const RowQuery q {
            QStringLiteral("select * from t_Assets where F_useDept = :Dept and F_code like :Code"),
            {{"Dept", QStringLiteral("甲部")}, {"Code", "S%"}}, key, ById};
        ASSERT_TRUE(grid.open(t.dm(), q));
        EXPECT_EQ(grid.rowCount(), 2);
        EXPECT_EQ(grid.footerText(value), NumberFormat::format("￥,0.00", 1200));
    }
}

QX_INSTANTIATE_ENGINES(DataGridTest);

// A list longer than the rows read with its opening behaves as one read whole: the last row, a
// located row far down, every row selected, a heading click and the way back.
TEST_P(DataGridTest, ALongKeyedListOpensWithItsFirstRowsAndReachesEveryOther)
{
    QList<QVariantMap> rows;
    // Twice the rows read at opening plus 50, so opening cannot have read all keys and the last
    // rows lie well beyond the first batch.
    const int n = 2 * KeyedRowSource::HeadRows + 50;
    // Codes run against F_ID: the first row inserted gets code n, the last gets L0001. Ordered by
    // F_code, row r therefore shows code r + 1 and the value n - 1 - r. Four digits with leading
    // zeros keep text order equal to number order.
    for (int i = 0; i < n; ++i)
        rows << QVariantMap {{"F_code", QString("L%1").arg(n - i, 4, 10, QChar('0'))}, {"F_OriginValue", i}};
    ASSERT_TRUE(InsertAssets(t.dm(), rows));
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const RowQuery q {
        QStringLiteral("select * from t_Assets where F_code like 'L%'"), {}, "F_ID", {{"F_code"}, {"F_ID"}}};
    ASSERT_TRUE(grid.open(t.dm(), q));
    auto* keyed = dynamic_cast<KeyedRowSource*>(grid.model()->rows());
    ASSERT_NE(keyed, nullptr);
    // Only the first keys are there, yet rowCount and the footer below must already cover the
    // whole list.
    EXPECT_FALSE(keyed->keysComplete());
    ASSERT_EQ(grid.rowCount(), n);
    const int code = grid.columnIndex("F_code");
    // The values are 0 to n - 1, which add up to n(n - 1) / 2. The product is formed in double, so
    // it cannot overflow an int.
    EXPECT_EQ(grid.footerText(grid.columnIndex("F_OriginValue")),
        NumberFormat::format("￥,0.00", double(n) * (n - 1) / 2));
    EXPECT_EQ(grid.text(0, code), "L0001");

    // Returning to a row after an edit: a row far down.
    ASSERT_TRUE(grid.locate("F_code", QStringLiteral("L%1").arg(n - 10, 4, 10, QChar('0'))));
    // Codes start at 1 and rows at 0, so code n - 10 stands in row n - 11.
    EXPECT_EQ(grid.currentRow(), n - 11);
    // Finding a row beyond the first batch has completed the key list, which the last row read
    // next relies on.
    EXPECT_TRUE(keyed->keysComplete());
    EXPECT_EQ(grid.text(n - 1, code), QString("L%1").arg(n, 4, 10, QChar('0')));

    ASSERT_TRUE(grid.reopen());
    // Fetched again because the reopened model may hold another source object; the old pointer
    // must not be used after a reopen.
    keyed = dynamic_cast<KeyedRowSource*>(grid.model()->rows());
    ASSERT_FALSE(keyed->keysComplete());
    grid.setMultiSelect(true);
    grid.selectAll();
    EXPECT_EQ(grid.selectedRowCount(), n);
    const QList<int> selected = grid.selectedRows();
    ASSERT_EQ(selected.size(), n);
    // The last row has code n, which was inserted first with value 0.
    EXPECT_EQ(SqlValue::toInt(grid.value(selected.last(), "F_OriginValue")), 0);

    ASSERT_TRUE(grid.reopen());
    // Row 5 holds the value n - 6. Sorted by value it moves to row n - 6, far outside the first
    // batch, and must still be the current one.
    grid.setCurrentRow(5);
    const QVariant current = grid.value("F_ID");
    grid.clickHeading(grid.columnIndex("F_OriginValue"));
    EXPECT_EQ(grid.value("F_ID"), current); // the current row stays on its record
    EXPECT_EQ(SqlValue::toInt(grid.value(0, "F_OriginValue")), 0);
    EXPECT_EQ(SqlValue::toInt(grid.value(n - 1, "F_OriginValue")), n - 1);
    // With no sort keys the list returns to F_code order, which is the reverse of the order by
    // value.
    grid.sortBy({});
    EXPECT_EQ(grid.text(0, code), "L0001");
    EXPECT_EQ(grid.text(n - 1, code), QString("L%1").arg(n, 4, 10, QChar('0')));
    EXPECT_TRUE(host.messages.isEmpty());
}
