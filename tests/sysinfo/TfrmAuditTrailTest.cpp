/*
 * Checks the audit trail window against rows that real saves and updates leave in t_audit. Assets
 * are stored first, then the form is opened on the whole trail or on one asset, and its grid is
 * compared with the database or with expected texts. The filters are set in the edit boxes and
 * take effect on tbQueryClick.
 */
#include "TfrmAuditTrail.h"

#include "AssetCard.h"
#include "DataGrid.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

// The trail's list in its two uses: the whole trail with every filter, an asset's history with
// the asset fixed and no code filter; it only reads.
class TfrmAuditTrailTest : public DbTest
{
protected:
    int add(const char* code, const char* name)
    {
        AssetCard c = NewAssetCard(QDate(2024, 3, 15));
        c.code = QString::fromUtf8(code);
        c.name = QString::fromUtf8(name);
        const AssetSaveResult r = SaveAssetCard(t.dm(), c, {}, QStringLiteral("clerk"), QDate(2024, 3, 15));
        // EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns int.
        EXPECT_TRUE(r.saved());
        return r.id;
    }
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAuditTrailTest, TheWholeTrailFiltersAndAnAssetsHistoryHoldsItsOwnRows)
{
    const int a = add("A1", "车床");
    // A second asset gives the code filter and the history something to leave out.
    add("B1", "铣床");
    const int all = t.dm().QueryInt("select count(*) from t_audit");
    {
        TfrmAuditTrail form(t.dm());
        form.show();
        ASSERT_NE(form.edtCode, nullptr);
        form.tbQueryClick();
        EXPECT_EQ(form.DBGridEh1->rowCount(), all);
        // Pasted into the SQL, this text would close the literal and make the condition true for
        // all rows; taken as a value it matches no code, hence 0.
        form.edtCode->setText(QStringLiteral("A1' or '1'='1"));
        form.tbQueryClick();
        EXPECT_EQ(form.DBGridEh1->rowCount(), 0) << "a quote is text";
        form.edtCode->setText(QStringLiteral("A1"));
        form.tbQueryClick();
        EXPECT_EQ(form.DBGridEh1->rowCount(), 2);
        EXPECT_EQ(form.DBGridEh1->value(0, QStringLiteral("F_assetCode")).toString(), QStringLiteral("A1"));
    }
    // With an asset given, the form runs its query on opening, so no tbQueryClick is needed before
    // the rows are counted.
    TfrmAuditTrail history(t.dm(), a, QStringLiteral("A1"));
    history.show();
    EXPECT_EQ(history.edtCode, nullptr);
    EXPECT_EQ(history.windowTitle(), QString::fromUtf8("资产操作历史 - A1"));
    EXPECT_EQ(history.DBGridEh1->rowCount(), 2) << "an asset's history lists its rows as it opens";
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit"), all) << "the list only reads";
}

// The rows read as the lists name things: tables and fields by their captions, a new record's
// values field by field, a disposal mark as 是 or 否, money as the asset list shows it; and the
// filters take what the list shows.
TEST_P(TfrmAuditTrailTest, TheHistoryReadsInTheListsWordsAndFiltersByThem)
{
    const int a = add("A1", "车床");
    // This goes past SaveAssetCard, yet the trail gains a row for each changed field: name,
    // disposal mark and original value. It has to run before the form opens, which reads the rows
    // then.
    ASSERT_TRUE(t.dm().ExecSql(
        "update t_assets set F_name = :n, F_delFlag = 1, F_OriginValue = 8300 where F_ID = :id",
        {{"n", QString::fromUtf8("数控车床")}, {"id", a}}));
    TfrmAuditTrail history(t.dm(), a, QStringLiteral("A1"));
    history.show();
    const DataGrid* g = history.DBGridEh1;
    QStringList rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (const char* f : {"F_table", "F_action", "F_field", "F_old", "F_new"})
            cells << g->text(r, g->columnIndex(QLatin1String(f)));
        rows << cells.join(QLatin1Char('|'));
    }
    ASSERT_GE(rows.size(), 3) << rows.join('\n').toStdString();
    // A new record has no field and no old value, so two empty cells stand between 新增 and the list
    // of values, giving three bars in a row.
    EXPECT_TRUE(rows.first().startsWith(QString::fromUtf8("资产卡片|新增|||编码：A1；名称：车床；")))
        << rows.first().toStdString();
    EXPECT_TRUE(rows.contains(QString::fromUtf8("资产卡片|修改|名称|车床|数控车床")))
        << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains(QString::fromUtf8("资产卡片|修改|已减少|否|是")))
        << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains(QString::fromUtf8("资产卡片|修改|原值|￥0.00|￥8,300.00")))
        << rows.join('\n').toStdString();

    history.edtField->setText(QString::fromUtf8("名称"));
    history.tbQueryClick();
    // The row for the new asset also mentions 名称, but in its values and not as its field, so the
    // rename alone is found.
    EXPECT_EQ(g->rowCount(), 1) << "the field by its caption";
    history.edtField->setText(QStringLiteral("F_name"));
    history.tbQueryClick();
    EXPECT_EQ(g->rowCount(), 1) << "and by its stored name";
    // The filters apply together; with F_name left in place the table filter would find 1 row, not
    // all of them.
    history.edtField->clear();
    // Part of a caption is enough: 卡片 finds 资产卡片, the table of all this asset's rows.
    history.edtTable->setText(QString::fromUtf8("卡片"));
    history.tbQueryClick();
    EXPECT_EQ(g->rowCount(), int(rows.size()));
    history.edtTable->setText(QString::fromUtf8("变更记录"));
    history.tbQueryClick();
    EXPECT_EQ(g->rowCount(), 0);
}

QX_INSTANTIATE_ENGINES(TfrmAuditTrailTest);
