/*
 * Operates the form for clearing data by its check boxes and buttons. One test follows how ticks
 * spread between boxes, the other whether the rows of a table go after a yes and stay after a no,
 * with ScriptedHost giving the answers.
 */
#include "TFrmDataClear.h"

#include "ScriptedHost.h"
#include "TestDb.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

class TFrmDataClearTest : public DbTest
{
protected:
    QList<bool> ticks(const TFrmDataClear& f)
    {
        QList<bool> out;
        for (QCheckBox* b : f.CheckBoxes)
            out << b->isChecked();
        return out;
    }
    ScriptedHost host;
};

TEST_P(TFrmDataClearTest, TheFirstBoxCarriesTheRecordBoxesWithIt)
{
    TFrmDataClear form(t.dm());
    ASSERT_EQ(form.CheckBoxes.size(), 10);
    EXPECT_EQ(form.CheckBoxes[6]->text(), QString::fromUtf8("资产维修"));
    // Ticked beforehand to show that box 8 lies outside the group: boxes 1 to 6 follow the first
    // box on and off, while 8 keeps its tick through both clicks.
    form.CheckBoxes[8]->setChecked(true);
    form.CheckBoxes[0]->click();
    EXPECT_EQ(ticks(form), QList<bool>({true, true, true, true, true, true, true, false, true, false}));
    form.CheckBoxes[0]->click();
    EXPECT_EQ(
        ticks(form), QList<bool>({false, false, false, false, false, false, false, false, true, false}));
    form.Button3->click();
    EXPECT_EQ(ticks(form), QList<bool>(10, true));
    form.Button4->click();
    EXPECT_EQ(ticks(form), QList<bool>(10, false));
}

TEST_P(TFrmDataClearTest, ClearingAsksFirstAndReports)
{
    ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code) values ('A1')"));
    TFrmDataClear form(t.dm());
    form.CheckBoxes[0]->click();
    host.answers = {MessNo};
    form.Button1->click();
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets"), 1);
    // The tick from before the refusal is still needed here, as nothing sets it again.
    host.answers = {MessYes};
    form.Button1->click();
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets"), 0);
    // last() on an empty list is undefined, so the assertion comes first.
    ASSERT_FALSE(host.messages.isEmpty());
    EXPECT_EQ(host.messages.last().first, QString::fromUtf8("数据清理成功！"));
}

QX_INSTANTIATE_ENGINES(TFrmDataClearTest);
