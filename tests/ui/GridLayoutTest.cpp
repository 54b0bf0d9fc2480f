/*
 * Checks that grid layouts travel between cfg_Grid and a DataGrid without loss. Each test starts
 * with a grid that has the two designed columns; LoadGridLayout replaces them from the stored rows
 * of a key, and SaveGridLayout writes the current ones back. Database contents are read
 * independently through storedRows, and messages to the user are collected by the scripted host.
 * The failure test closes the connection, so it has to load its layout before that.
 */
#include "DataGrid.h"
#include "DataGridLayout.h"
#include "GridTestData.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

const QList<GridColumn> Designed = {{"F_code", "编码"}, {"F_name", "名称"}};

} // namespace

class GridLayoutTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        grid.setColumns(Designed);
    }

    // The stored rows of a key, as the database holds them.
    QList<QVariantMap> storedRows(const QString& key)
    {
        // Rows with an empty or NULL field name are filtered out, since NULL <> '' is not true in
        // SQL. The key is compared as given, so callers pass it in lower case.
        QList<QVariantMap> rows;
        QSqlQuery q(t.db());
        EXPECT_TRUE(t.dm().run(q,
            "select F_FieldName, F_Caption, F_Width, F_Visible, F_Order from cfg_Grid "
            "where F_name = :k and F_FieldName <> '' order by F_Order",
            {{"k", key}}));
        while (q.next())
            rows.append({{"field", SqlValue::text(q.value(0))}, {"caption", SqlValue::text(q.value(1))},
                {"width", SqlValue::toInt(q.value(2))}, {"visible", SqlValue::toBool(q.value(3))},
                {"order", SqlValue::toInt(q.value(4))}});
        return rows;
    }

    ScriptedHost host;
    DataGrid grid;
};

TEST_P(GridLayoutTest, LoadsTheStoredColumnsWhateverTheKeysLetterCase)
{
    const QList<QVariantMap> stored = storedRows("assetmain");
    // Without stored rows the loop below would check nothing and the test would pass for no
    // reason.
    ASSERT_FALSE(stored.isEmpty());
    LoadGridLayout(t.dm(), &grid, "AssetMain");
    const QList<GridColumn> columns = grid.columns();
    ASSERT_EQ(columns.size(), stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(columns[i].field, stored[i]["field"].toString());
        EXPECT_EQ(columns[i].caption, stored[i]["caption"].toString());
        EXPECT_EQ(columns[i].visible, stored[i]["visible"].toBool());
        // Qt reports size 0 for a hidden header section, so the stored width is compared for
        // visible columns only.
        if (columns[i].visible) {
            EXPECT_EQ(columns[i].width, stored[i]["width"].toInt());
        }
        EXPECT_EQ(grid.view()->horizontalHeader()->isSectionHidden(grid.columnIndex(columns[i].field)),
            !columns[i].visible);
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(GridLayoutTest, KeysWithoutUsableRowsKeepTheDesignedColumns)
{
    // Three kinds of unusable field name: empty, NULL and blanks. A key with only such rows must
    // behave like an unknown key.
    ASSERT_TRUE(t.dm().ExecSql("insert into cfg_Grid (F_name, F_FieldName, F_Caption, F_Order) values "
                               "('blank', '', 'x', 0), ('blank', NULL, 'y', 1), ('blank', '  ', 'z', 2)"));
    for (const QString key : {"nosuchgrid", "blank"}) {
        LoadGridLayout(t.dm(), &grid, key);
        EXPECT_EQ(grid.columns().size(), Designed.size()) << key.toStdString();
        EXPECT_EQ(grid.columns()[0].field, "F_code");
        EXPECT_EQ(grid.columns()[1].caption, QStringLiteral("名称"));
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(GridLayoutTest, SavedChangesIncludingAMovedColumnComeBackOnLoad)
{
    LoadGridLayout(t.dm(), &grid, "detail1");
    QList<GridColumn> before = grid.columns();
    // The changes below use the entries up to before[3].
    ASSERT_GE(before.size(), 4);
    QHeaderView* header = grid.view()->horizontalHeader();
    // Drag the first column to the third place, resize the second, hide the fourth, rename one.
    header->moveSection(0, 2);
    const QString moved = before[0].field;
    // Moving a section changes its visual position but not its logical index. The header and the
    // grid are addressed by logical index here, so each column is looked up by its field name.
    header->resizeSection(grid.columnIndex(before[1].field), 123);
    grid.setColumnVisible(grid.columnIndex(before[3].field), false);
    GridColumn renamed = grid.column(grid.columnIndex(before[1].field));
    renamed.caption = QStringLiteral("新标题");
    renamed.displayFormat = QStringLiteral("0.##");
    grid.setColumn(grid.columnIndex(before[1].field), renamed);
    const QList<GridColumn> saved = grid.columns();
    // columns() follows the order on screen: after the move the first three are before[1],
    // before[2], before[0].
    EXPECT_EQ(saved[2].field, moved);

    SaveGridLayout(t.dm(), &grid, "Detail1");
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(storedRows("detail1")[2]["field"].toString(), moved) << "F_Order holds the new position";

    // A fresh grid with other columns makes sure that what is compared comes from the database and
    // not from the grid that was changed.
    DataGrid again;
    again.setColumns(Designed);
    LoadGridLayout(t.dm(), &again, "detail1");
    EXPECT_EQ(again.columns(), saved);
}

TEST_P(GridLayoutTest, FailuresAreReportedAndChangeNothing)
{
    LoadGridLayout(t.dm(), &grid, "detail1");
    const QList<GridColumn> columns = grid.columns();
    // The first load ran on the open connection, so the grid holds a real layout that the failing
    // load could damage.
    t.closeConnection();
    LoadGridLayout(t.dm(), &grid, "assetmain");
    EXPECT_EQ(grid.columns(), columns);
    SaveGridLayout(t.dm(), &grid, "detail1");
    const QPair<QString, int> failure {QStringLiteral("操作失败，请检查数据连接... "), int(MessError)};
    // One for the load, then one per column: a failing column does not stop the others.
    EXPECT_EQ(host.messages.size(), 1 + columns.size());
    for (const auto& m : host.messages)
        EXPECT_EQ(m, failure);
}

// Instantiates the parameterized tests above, which would not run otherwise.
QX_INSTANTIATE_ENGINES(GridLayoutTest);
