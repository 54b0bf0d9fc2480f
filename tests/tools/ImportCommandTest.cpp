#include "SetupActions.h"
#include "TestDb.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ImportCommandTest : public DbTest
{
protected:
    QString csv(const char* text)
    {
        // The path is the same for each call, so a second call replaces the first file; a test
        // must be done with the earlier text by then.
        const QString path = folder.filePath(QStringLiteral("move.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }
    int count() { return t.dm().QueryInt(QStringLiteral("select count(*) from t_assets")); }
    QTemporaryDir folder;
};

// The command line import lists every refused cell and imports nothing until none is left.
TEST_P(ImportCommandTest, RefusedCellsAreListedAndNothingIsImportedUntilCorrected)
{
    QStringList refused;
    QString msg;
    const QString bad = csv("某单位资产\n编码,名称,启用日期,原值\nA1,甲,2012年3月5日,100\nA2,乙,明天,1e\n"
                            "a1,丙,,\n");
    EXPECT_FALSE(SetupActions::importFile(t.settings(), t.dir(), bad, {}, 0, "admin", false, &refused, &msg));
    EXPECT_EQ(refused,
        QStringList(
            {QString::fromUtf8("4\t启用日期\t明天\t不是日期"), QString::fromUtf8("4\t原值\t1e\t不是数字"),
                QString::fromUtf8("5\t编码\ta1\t资产编号与表中第 3 行重复")}));
    EXPECT_TRUE(msg.contains(QString::fromUtf8("有 3 个单元格"))) << msg.toStdString();
    EXPECT_EQ(count(), 0);

    EXPECT_FALSE(SetupActions::importFile(
        t.settings(), t.dir(), bad, QStringLiteral("nosuch"), 0, "admin", false, &refused, &msg));
    EXPECT_TRUE(msg.contains(QString::fromUtf8("没有工作表"))) << msg.toStdString();
    EXPECT_FALSE(SetupActions::importFile(t.settings(), t.dir(), bad, {}, 1, "admin", false, &refused, &msg))
        << "the title row names no mapped column";

    const QString good
        = csv("某单位资产\n编码,名称,启用日期,原值\nA1,甲,2012年3月5日,100\nA2,乙,,\"1,000\"\n,,,5\n");
    ASSERT_TRUE(SetupActions::importFile(t.settings(), t.dir(), good, {}, 2, "admin", false, &refused, &msg))
        << msg.toStdString();
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_TRUE(msg.startsWith(QString::fromUtf8("已导入 2 行资产资料。"))) << msg.toStdString();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(
        t.dm().QueryString(QStringLiteral("select F_begDate from t_assets where F_code = 'A1'")).left(10),
        QStringLiteral("2012-03-05"));
}

// A first import of a whole register into a new database, whose category tree is empty: without
// the flag every row is refused and the message names the flag; with it one pass imports all.
TEST_P(ImportCommandTest, AFirstImportIntoAnEmptyTreeAddsItsCategoriesWithTheFlag)
{
    QByteArray text = "编码,名称,资产分类\n";
    const int rows = 10000;
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("Z%1,资产%1,设备%2\\类%3\n").arg(i).arg(i % 5).arg(i % 20).toUtf8();
    const QString path = csv(text.constData());
    QStringList refused;
    QString msg;
    EXPECT_FALSE(
        SetupActions::importFile(t.settings(), t.dir(), path, {}, 0, "admin", false, &refused, &msg));
    EXPECT_EQ(refused.size(), rows);
    EXPECT_TRUE(msg.contains("--add-categories")) << msg.toStdString();
    EXPECT_EQ(count(), 0);

    ASSERT_TRUE(SetupActions::importFile(t.settings(), t.dir(), path, {}, 0, "admin", true, &refused, &msg))
        << msg.toStdString();
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(count(), rows);
    // Five top-level categories and twenty below them (each "类n" lies under one "设备m").
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_treecode where F_flag = 'type'"), 25);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_treecode where F_flag = 'type' and F_code = '001'"), 1);
    EXPECT_EQ(t.dm().QueryString("select F_type from t_assets where F_code = 'Z7'"),
        QString::fromUtf8("\\\\设备2\\类7"));
    EXPECT_TRUE(msg.contains(QString::fromUtf8("已添加资产类别"))) << msg.toStdString();
}

// A register row an older writer stored without a code key still counts as taking its code.
TEST_P(ImportCommandTest, ACodeOfARowStoredWithoutAKeyIsAlreadyTaken)
{
    ASSERT_TRUE(
        t.dm().ExecSql("insert into t_assets (F_code, F_codeKey, F_name) values ('OLD-1', NULL, 'x')"));
    QStringList refused;
    QString msg;
    EXPECT_FALSE(SetupActions::importFile(
        t.settings(), t.dir(), csv("编码,名称\nold-1,甲\nN2,乙\n"), {}, 0, "admin", false, &refused, &msg));
    EXPECT_EQ(refused, QStringList(QString::fromUtf8("2\t编码\told-1\t资产编号已在资产资料中")));
    EXPECT_EQ(count(), 1);
}

// A UTF-8 mark before GB18030 lines, or a GB18030 file with one UTF-8 line, imports nothing and
// says which line does not decode, instead of importing garbled text.
TEST_P(ImportCommandTest, AFileMixingEncodingsIsRefusedNamingTheLine)
{
    QStringEncoder gb("GB18030");
    const QByteArray gbLines = gb.encode(QString::fromUtf8("编码,名称\nA1,甲\nA2,乙\n"));
    const QByteArray cases[][2] = {
        {"\xEF\xBB\xBF" + gbLines, "第 1 行"},
        {gbLines + QString::fromUtf8("A3,台式机\n").toUtf8(), "第 4 行"},
    };
    for (const auto& c : cases) {
        QStringList refused;
        QString msg;
        const QString path = csv(c[0].constData());
        EXPECT_FALSE(
            SetupActions::importFile(t.settings(), t.dir(), path, {}, 0, "admin", false, &refused, &msg));
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c[1]))) << msg.toStdString();
        EXPECT_FALSE(msg.contains(QString::fromUtf8("已导入"))) << msg.toStdString();
        EXPECT_EQ(count(), 0);
    }
}

QX_INSTANTIATE_ENGINES(ImportCommandTest);
