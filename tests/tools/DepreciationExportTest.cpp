/*
 * Tests the depreciation CSV from the inside and from the outside. The fixture fills a test
 * database with three assets that cost the same but differ in department, name or method, and with
 * one active and one disabled operator. Direct tests parse a period and export into a memory
 * buffer, then compare lines or errors. The last two start the setup tool as a separate process on
 * the same database and judge it by exit code, standard output and standard error, so rights and
 * passwords must be stored before the process starts.
 */
#include "DepreciationExport.h"
#include "CommandCodes.h"
#include "PasswordHash.h"
#include "TestDb.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

const char* const kMonthHeading
    = "类别,资产编号,资产名称,入帐日期,资产原值,残值,使用年限,折旧方法,本月折旧,累计折旧,净值";

} // namespace

class DepreciationExportTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp() ends only that function. Without this
        // check the inserts below would go on against a database that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        struct Asset
        {
            const char *code, *name, *dept, *method;
        };
        // A1 is the only asset of the operators' department. A2 has a comma and double quotes in
        // its name, so its CSV field must be quoted and the quotes doubled. A3 uses another
        // method, whose monthly amount falls from year to year.
        const Asset assets[] = {{"A1", "电脑", "技术部", "平均年限法"},
            {"A2", "Desk, \"big\"", "财务部", "平均年限法"}, {"A3", "椅子", "财务部", "年数总和法"}};
        for (const Asset& a : assets)
            ASSERT_TRUE(
                t.dm().ExecSql("insert into t_assets (F_code, F_name, F_useDept, F_type, F_method, "
                               "F_OriginValue, F_endValue, F_useYears, F_begDate) values (:c, :n, :d, "
                               ":t, :m, 12000, 0, 5, :b)",
                    {{"c", u8(a.code)}, {"n", u8(a.name)}, {"d", u8(a.dept)}, {"t", u8("\\\\电子\\电脑")},
                        {"m", u8(a.method)}, {"b", QDate(2020, 1, 10)}}));
        // Only the name and F_Flag differ between the two, so a refusal of "gone" comes from the
        // flag and not from its department or password.
        const struct
        {
            const char* name;
            int disabled;
        } operators[] = {{"tech", 0}, {"gone", 1}};
        for (const auto& o : operators)
            ASSERT_TRUE(t.dm().ExecSql(
                "insert into OperList (F_Name, F_PassWord, F_Flag, F_dept, F_deptFlag, "
                "F_deptQX) values (:n, :p, :f, :d, 1, '')",
                {{"n", u8(o.name)}, {"p", PasswordHash::hash("x")}, {"f", o.disabled}, {"d", u8("技术部")}}));
    }

    // Gives the operator one right, looked up by command code but stored under its name in Limits.
    // A missing operator is added first, enabled and with an empty F_PassWord; an existing one
    // keeps its row, so "tech" keeps the password "x" from SetUp().
    void grant(const char* oper, int right)
    {
        ASSERT_TRUE(t.dm().ExecSql("insert into OperList (F_Name, F_PassWord, F_Flag) select :n, '', 0 "
                                   "where not exists (select 1 from OperList where F_Name = :n)",
            {{"n", u8(oper)}}));
        ASSERT_TRUE(t.dm().ExecSql("insert into OperLimit (F_OperName, F_lmtName) "
                                   "select :n, F_name from Limits where F_code = :c",
            {{"n", u8(oper)}, {"c", QString::number(right)}}));
    }

    // The CSV lines written, or the error after "!".
    QStringList run(const char* period, const char* oper = "admin")
    {
        DepreciationExport::Request r;
        r.operatorName = u8(oper);
        QString error;
        // Four bytes mean a year, as in "2021"; other lengths, as in "2021-03", go to the month
        // parser.
        const bool parsed = QByteArray(period).size() == 4
            ? DepreciationExport::parseYear(u8(period), &r, &error)
            : DepreciationExport::parseMonth(u8(period), &r, &error);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The second element is what had already reached the buffer, so a caller can check that a
        // refused request left no partial output.
        if (!parsed || !DepreciationExport::write(t.settings(), t.dir(), r, &out, &error))
            return {"!" + error, QString::fromUtf8(out.data())};
        // CRLF ends each line instead of separating two, so the split leaves one empty piece at
        // the end. Taking it off leaves the heading and the asset lines.
        QStringList lines = QString::fromUtf8(out.data()).split("\r\n");
        EXPECT_EQ(lines.takeLast(), QString()) << "every line ends with CRLF";
        return lines;
    }
};

// 12000 over 5 years is 200 a month. An asset entered in January 2020 starts in February, so March
// 2021 is its 14th month: 14 times 200 is 2800, and 9200 is left. For A3 the first twelve months
// take 5/15 of 12000, or 4000, and the next twelve 4/15, or 3200, which is 266.666667 a month; two
// of those bring the total to 4533.333333.
TEST_P(DepreciationExportTest, AMonthIsTheHeadingOfTheGridAndOneQuotedLinePerAsset)
{
    EXPECT_EQ(run("2021-03"),
        QStringList(
            {u8(kMonthHeading), u8("\\\\电子\\电脑,A1,电脑,2020-01-10,12000,0,5,平均年限法,200,2800,9200"),
                u8("\\\\电子\\电脑,A2,\"Desk, \"\"big\"\"\",2020-01-10,12000,0,5,平均年限法,200,2800,9200"),
                u8("\\\\电子\\电脑,A3,椅子,2020-01-10,12000,0,5,年数总和法,266.666667,4533.333333,7466."
                   "666667")}));
}

TEST_P(DepreciationExportTest, AYearHasTheTwelveMonthsAndTheTotal)
{
    const QStringList lines = run("2021");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
        u8("类别,资产编号,资产名称,入帐日期,资产原值,残值,使用年限,一月,二月,三月,四月,五月,六月,七月,八月,"
           "九月,"
           "十月,十一月,十二月,年度折旧,折旧方法"));
    // The year 2021 lies wholly inside A1's five years, so all twelve months carry 200 and the
    // total is 2400.
    EXPECT_EQ(lines[1],
        u8("\\\\电子\\电脑,A1,电脑,2020-01-10,12000,0,5,200,200,200,200,200,200,200,200,200,200,200,200,2400,"
           "平均年限法"));
}

// "tech" sees only its own department, so A1 alone remains under the heading. A refused name also
// gives two elements, but there they are the error and the empty output from the early return of
// run().
TEST_P(DepreciationExportTest, TheOperatorsRestrictionAppliesAndAnUnknownOneIsRefused)
{
    const QStringList tech = run("2021-03", "tech");
    ASSERT_EQ(tech.size(), 2);
    EXPECT_TRUE(tech[1].contains(",A1,")) << tech[1].toStdString();
    for (const char* refused : {"nobody", "gone", ""}) {
        const QStringList r = run("2021-03", refused);
        ASSERT_EQ(r.size(), 2) << refused;
        EXPECT_TRUE(r[0].startsWith(u8("!操作员“"))) << r[0].toStdString();
        EXPECT_TRUE(r[1].isEmpty()) << "nothing written for " << refused;
    }
}

// Each case names its parser instead of going through run(), which picks by length and would never
// send "2021-03" to parseYear(). Blanks around the text and a one-digit month are accepted; a
// two-digit year, another separator or an added day is refused.
TEST(DepreciationExport, APeriodIsAMonthOrAYearAsWrittenOrIsRefusedWithAMessage)
{
    struct Case
    {
        const char* text;
        bool year;
        int y, m; // 0: refused
    };
    const Case cases[] = {
        {"2021-03", false, 2021, 3},
        {"2021-3", false, 2021, 3},
        {" 2021-12 ", false, 2021, 12},
        {"2021-13", false, 0, 0},
        {"2021-00", false, 0, 0},
        {"21-03", false, 0, 0},
        {"2021/03", false, 0, 0},
        {"2021-03-01", false, 0, 0},
        {"1900-08", false, 0, 0},
        {"", false, 0, 0},
        {"2021", true, 2021, 0},
        {"202", true, 0, 0},
        {"二〇二一", true, 0, 0},
        {"2021-03", true, 0, 0},
    };
    for (const Case& c : cases) {
        DepreciationExport::Request r;
        QString error;
        const bool ok = c.year ? DepreciationExport::parseYear(u8(c.text), &r, &error)
                               : DepreciationExport::parseMonth(u8(c.text), &r, &error);
        EXPECT_EQ(ok, c.y != 0) << c.text;
        if (ok) {
            EXPECT_EQ(r.year, c.y) << c.text;
            EXPECT_EQ(r.month, c.m) << c.text;
            EXPECT_EQ(r.wholeYear, c.year) << c.text;
        } else {
            EXPECT_TRUE(error.contains(u8(c.text).trimmed().isEmpty() ? u8("格式不正确") : u8(c.text)))
                << c.text;
        }
    }
}

// The program itself, as a script runs it: CSV alone on standard output, exit codes that say
// whether it worked.
TEST_P(DepreciationExportTest, TheSetupToolPrintsTheCsvAndFailsWithAMessage)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the command line is the same on both engines";
    const QStringList base = {"--dir", t.dir(), "--driver", "sqlite", "--database", t.settings().database};
    struct Case
    {
        QStringList args;
        int exitCode;
        const char* outStart;
        const char* errPart;
    };
    // The yearly table needs a statistics right besides the correct password; without this grant
    // the second case would exit 1.
    grant("tech", Cmd::Statistics);
    const Case cases[] = {
        {{"--depreciation", "2021-03"}, 0, kMonthHeading, ""},
        {{"--depreciation-year", "2021", "--operator", "tech", "--operator-password-env", "QX_TECH_PW"}, 0,
            "类别,资产编号", ""},
        {{"--depreciation", "2021-13"}, 1, "", "2021-13"},
        {{"--depreciation", "2021-03", "--operator", "nobody"}, 1, "", "nobody"},
    };
    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QX_TECH_PW", "x");
        p.setProcessEnvironment(env);
        p.start(QString::fromLocal8Bit(QX_PRANDEX), base + c.args);
        // Closing the channel gives the tool an end of input, so it cannot sit waiting for a
        // password until the timeout below.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000)) << c.args.join(' ').toStdString();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString() << err.toStdString();
        if (*c.outStart) {
            EXPECT_TRUE(out.startsWith(u8(c.outStart))) << out.toStdString() << err.toStdString();
        } else {
            EXPECT_TRUE(out.isEmpty()) << "nothing but the CSV on standard output: " << out.toStdString();
        }
        EXPECT_TRUE(err.contains(u8(c.errPart))) << err.toStdString();
    }
}

// Every command doing a form's work asks for the operator's password (standard input, or the
// variable a flag names) and the form's right, as the window would; refusals exit 1 and do nothing.
TEST_P(DepreciationExportTest, TheCommandLineAsksForTheOperatorsPasswordAndTheFormsRight)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the command line is the same on both engines";
    grant("boss", Cmd::Depreciation);
    grant("boss", Cmd::BackupRestore);
    // grant() left F_PassWord empty, so a hash is stored here. Being non-ASCII, the password also
    // shows that standard input and the variable decode to the text that was hashed.
    ASSERT_TRUE(t.dm().ExecSql("update OperList set F_PassWord = :p where F_Name = 'boss'",
        {{"p", PasswordHash::hash(u8("秘密"))}}));
    QTemporaryDir folder;
    const QString backups = folder.filePath("backups");
    const QString sheet = folder.filePath("in.csv");
    {
        QFile f(sheet);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("编码,名称\nN1,新\n");
    }
    const QStringList base = {"--dir", t.dir(), "--driver", "sqlite", "--database", t.settings().database};
    struct Case
    {
        const char* what;
        QStringList args;
        QByteArray input; // standard input
        int exitCode;
        const char* errPart;
    };
    // The first two refusals isolate one cause each: tech gives the correct password but lacks the
    // right, boss has the right but gives a wrong password. The exit code is 1 for both, so
    // errPart has to tell them apart.
    const Case cases[] = {
        {"no right for the month", {"--depreciation", "2021-03", "--operator", "tech"}, "x\n", 1,
            "没有“资产折旧”的权限"},
        {"a wrong password", {"--depreciation", "2021-03", "--operator", "boss"}, "x\n", 1, "密码不正确"},
        {"no password at all", {"--depreciation", "2021-03", "--operator", "boss"}, "", 1, "密码不正确"},
        {"disabled", {"--depreciation", "2021-03", "--operator", "gone"}, "x\n", 1, "不存在或已停用"},
        {"the yearly table without any statistics right",
            {"--depreciation-year", "2021", "--operator", "tech"}, "x\n", 1, "固定资产年折旧表"},
        {"a backup without the right", {"--backup", backups, "--operator", "tech"}, "x\n", 1, "数据备份恢复"},
        {"an import without the right", {"--import", sheet, "--operator", "boss"}, u8("秘密\n").toUtf8(), 1,
            "导入资产资料"},
        {"an unset variable",
            {"--depreciation", "2021-03", "--operator", "boss", "--operator-password-env", "QX_NO_SUCH_VAR"},
            "", 1, "QX_NO_SUCH_VAR"},
        {"the month with the right", {"--depreciation", "2021-03", "--operator", "boss"},
            u8("秘密\n").toUtf8(), 0, ""},
        {"the password from a variable",
            {"--depreciation", "2021-03", "--operator", "boss", "--operator-password-env", "QX_BOSS_PW"}, "",
            0, ""},
        {"admin's empty password", {"--depreciation", "2021-03"}, "", 0, ""},
    };
    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QX_BOSS_PW", u8("秘密"));
        p.setProcessEnvironment(env);
        p.start(QString::fromLocal8Bit(QX_PRANDEX), base + c.args);
        p.write(c.input);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000)) << c.what;
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.what << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(u8(c.errPart))) << c.what << ": " << err.toStdString();
        if (c.exitCode != 0)
            EXPECT_TRUE(out.isEmpty()) << c.what << ": " << out.toStdString();
        else
            EXPECT_TRUE(out.startsWith(u8("类别"))) << c.what << ": " << out.toStdString();
    }
    // A folder that was created but left empty also passes; only something inside it would show
    // that the backup ran.
    EXPECT_FALSE(QDir(backups).exists() && !QDir(backups).isEmpty()) << "the refused backup wrote nothing";
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_code = 'N1'"), 0);

    // With the right, the backup is made.
    QProcess p;
    p.start(
        QString::fromLocal8Bit(QX_PRANDEX), base + QStringList {"--backup", backups, "--operator", "boss"});
    p.write(u8("秘密\n").toUtf8());
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The refused run left nothing in the folder, so the single file is the one made by this run.
    EXPECT_EQ(QDir(backups).entryList(QDir::Files).size(), 1);
}

QX_INSTANTIATE_ENGINES(DepreciationExportTest);
