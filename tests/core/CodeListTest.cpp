/*
 * Checks reading and editing the code lists kept in t_code, where F_type holds the key of a list.
 * Rows are mostly inserted with plain SQL, so untrimmed, blank and null names reach the table as
 * they are; CodeListNames and SaveCodeListEdits then have to cope with them. The collected
 * messages tell a quiet success from a reported failure.
 */
#include "CodeList.h"
#include "ScriptedHost.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

class CodeListTest : public DbTest
{
protected:
    // Takes a variant so that a null name can be stored as well as an empty one.
    void add(const QVariant& name, const QString& key)
    {
        ASSERT_TRUE(
            t.dm().ExecSql("insert into t_code (F_name, F_type) values (:n, :k)", {{"n", name}, {"k", key}}));
    }
    QStringList sortedNames(const QString& key)
    {
        // Starts as false, so the call has to report success itself.
        bool ok = false;
        QStringList names = CodeListNames(t.dm(), key, &ok);
        EXPECT_TRUE(ok) << key.toStdString();
        // Sorting keeps the tests from depending on the order in which the names are read.
        names.sort();
        return names;
    }

    ScriptedHost host;
};

TEST_P(CodeListTest, NamesOfTheKeyOnceEachWithoutBlanks)
{
    for (const char* name : {"在用", "闲置", "在用"})
        add(QString::fromUtf8(name), "usestate");
    add(QString(""), "usestate");
    add(QString("   "), "usestate");
    // A variant of string type without a value binds as NULL, a different case from the empty
    // string above.
    add(QVariant(QMetaType(QMetaType::QString)), "usestate");
    add(QString::fromUtf8("台"), "unit");

    EXPECT_EQ(sortedNames("usestate"), QStringList({QString::fromUtf8("在用"), QString::fromUtf8("闲置")}));
    EXPECT_EQ(sortedNames("unit"), QStringList({QString::fromUtf8("台")}));
    EXPECT_EQ(sortedNames("user"), QStringList());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(CodeListTest, EntriesAreStoredWithoutOuterBlanks)
{
    // Inserted directly, so the trailing blank really is in the table before the rename.
    add(QString::fromUtf8("旧 "), "unit");
    const int stored = t.dm().QueryInt("select F_ID from t_code where F_type = 'unit'");
    add("gone", "unit");
    const int gone = t.dm().QueryInt("select F_ID from t_code where F_name = 'gone'");
    CodeListEdits edits;
    edits.renamed.append({stored, QString::fromUtf8(" 台 ")});
    edits.added << QString::fromUtf8("\t件 ") << QString::fromUtf8("套");
    edits.deleted << gone;
    ASSERT_TRUE(SaveCodeListEdits(t.dm(), "unit", edits));
    QSqlQuery q(t.db());
    // The renamed row keeps its F_ID and comes first; the added ones follow in the order they were
    // given.
    ASSERT_TRUE(q.exec("select F_name from t_code where F_type = 'unit' order by F_ID"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    EXPECT_EQ(
        names, QStringList({QString::fromUtf8("台"), QString::fromUtf8("件"), QString::fromUtf8("套")}));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(CodeListTest, TheKeyIsAValueNeverStatementText)
{
    add(QString("O'Brien"), "o'key");
    // This row would be found if the key "user' --" below were pasted into the statement, its
    // quote ending the text and the rest becoming a comment.
    add(QString("other"), "user");
    const SqlStatement s = CodeListNamesStatement("o'key");
    EXPECT_FALSE(s.sql.contains("o'key"));
    EXPECT_EQ(s.params.value("CodeKey").toString(), "o'key");

    EXPECT_EQ(sortedNames("o'key"), QStringList({"O'Brien"}));
    EXPECT_EQ(sortedNames("x' or 'a' = 'a"), QStringList()) << "a quote cannot widen the condition";
    EXPECT_EQ(sortedNames("user' --"), QStringList());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(CodeListTest, AFailedReadIsReportedAndToldApartFromAnEmptyList)
{
    add(QString("a"), "unit");
    t.db().close();
    // Starts as true, so only the failed read can turn it to false; an empty list alone could also
    // mean a key without entries.
    bool ok = true;
    EXPECT_TRUE(CodeListNames(t.dm(), "unit", &ok).isEmpty());
    EXPECT_FALSE(ok);
    // A PostgreSQL connection that went away is a lost connection, told as one.
    EXPECT_EQ(host.texts(),
        QStringList({GetParam() == Engine::PostgreSQL ? DataServices::lostText(false)
                                                      : QString::fromUtf8("操作失败，请检查数据连接... ")}));
}

QX_INSTANTIATE_ENGINES(CodeListTest);
