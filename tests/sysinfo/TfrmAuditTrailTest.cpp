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
        EXPECT_TRUE(r.saved());
        return r.id;
    }
    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(TfrmAuditTrailTest, TheWholeTrailFiltersAndAnAssetsHistoryHoldsItsOwnRows)
{
    const int a = add("A1", "车床");
    add("B1", "铣床");
    const int all = t.dm().QueryInt("select count(*) from t_audit");
    {
        TfrmAuditTrail form(t.dm());
        form.show();
        ASSERT_NE(form.edtCode, nullptr);
        form.tbQueryClick();
        EXPECT_EQ(form.DBGridEh1->rowCount(), all);
        form.edtCode->setText(QStringLiteral("A1' or '1'='1"));
        form.tbQueryClick();
        EXPECT_EQ(form.DBGridEh1->rowCount(), 0) << "a quote is text";
        form.edtCode->setText(QStringLiteral("A1"));
        form.tbQueryClick();
        EXPECT_EQ(form.DBGridEh1->rowCount(), 2);
        EXPECT_EQ(form.DBGridEh1->value(0, QStringLiteral("F_assetCode")).toString(), QStringLiteral("A1"));
    }
    TfrmAuditTrail history(t.dm(), a, QStringLiteral("A1"));
    history.show();
    EXPECT_EQ(history.edtCode, nullptr);
    EXPECT_EQ(history.windowTitle(), QString::fromUtf8("资产操作历史 - A1"));
    history.tbQueryClick();
    EXPECT_EQ(history.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_audit"), all) << "the list only reads";
}

QX_INSTANTIATE_ENGINES(TfrmAuditTrailTest);
