/*
 * Each test writes a small CSV, takes it through load(), check() and commit(), and then queries
 * the tables for what was stored or left alone. load() fills the fixture's sheet, fields and
 * preview; check() and commit() both read that preview, so load() comes first and an edit made in
 * between is seen by the next call. A check result can be handed on to commit() or left out, which
 * makes the writer convert the values on its own. Changes by other users are played by a second
 * connection, by raw SQL or by a saved card.
 */
#include "AssetCard.h"
#include "AssetCodeKey.h"
#include "ImportCheck.h"
#include "ImportField.h"
#include "ImportPreview.h"
#include "ImportWriter.h"
#include "ScriptedHost.h"
#include "SheetTable.h"
#include "SpreadsheetReader.h"
#include "TestDb.h"
#include "Workstation.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Headings, names and expected messages are Chinese literals held as UTF-8, so they have to be
// decoded as such; a Latin-1 conversion would turn each byte into a character of its own.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The path from a sheet to the register: mapping, preview, checks and the one-transaction commit.
class ImportCommitTest : public DbTest
{
protected:
    // Loads CSV lines (UTF-8) as the sheet and builds the preview through the stored mapping.
    void load(const QString& csv)
    {
        // The same file name serves each load, and Truncate empties it first, so a test may load a
        // second sheet without remains of the first.
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        QFile f(path);
        // ASSERT macros need a function returning void, and they leave load() only: the calling
        // test goes on, with the failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(csv.toUtf8());
        // Closing flushes the buffered bytes; the reader below opens the file by path and could
        // otherwise find it incomplete.
        f.close();
        QString error;
        auto reader = SpreadsheetReader::open(path, &error);
        ASSERT_TRUE(reader) << error.toStdString();
        ASSERT_TRUE(sheet.load(*reader, 0, {}, &error)) << error.toStdString();
        bool ok = false;
        // The mapping is read anew on each load, so the sources chosen for an earlier sheet are
        // not carried over. Preselect needs the headings and therefore follows sheet.load, and the
        // preview is built from the finished fields.
        fields = ImportMapping::Load(t.dm(), QStringLiteral("t_Assets"), &ok);
        ASSERT_TRUE(ok);
        ImportMapping::Preselect(fields, sheet.headings());
        preview.build(&sheet, fields);
    }
    ImportCheckResult check()
    {
        // The register is loaded on every call, so a check sees what the test or another
        // connection has stored since the last one. The function returns a value, which rules out
        // ASSERT here; EXPECT records a failed load and goes on.
        bool ok = false;
        const ImportRegister known = ImportCheck::LoadRegister(t.dm(), &ok);
        EXPECT_TRUE(ok);
        return ImportCheck::Run(preview, true, known);
    }
    // User and date are fixed here, and the test of the written rows looks for them again in
    // F_empName and F_editDate. An empty progress means that nobody can cancel; a progress that
    // returns false stops the import.
    ImportCommitResult commit(
        const std::function<bool(int, int)>& progress = {}, const ImportCheckResult* checked = nullptr)
    {
        return ImportWriter::Commit(t.dm(), QStringLiteral("t_Assets"), preview, QStringLiteral("管理员"),
            QDate(2024, 5, 6), progress, checked);
    }
    QString value(const char* column, const QString& code)
    {
        // A column name cannot be bound as a parameter, so it is put into the statement text,
        // while the code is bound.
        return t.dm().QueryString(
            QStringLiteral("select %1 from t_assets where F_code = :c").arg(QLatin1String(column)),
            {{QStringLiteral("c"), code}});
    }
    void addCategory(const char* code, const char* path)
    {
        // A path starts with two backslashes and has one between levels, each doubled again in the
        // literals. The name is what follows the last backslash: \\电子设备\计算机 gives 计算机, and the top
        // level \\电子设备 gives 电子设备.
        const QString p = u(path);
        ASSERT_TRUE(
            t.dm().ExecSql(QStringLiteral("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                                          "values (:c, :n, :p, 'type')"),
                {{QStringLiteral("c"), u(code)},
                    {QStringLiteral("n"), p.mid(p.lastIndexOf(QLatin1Char('\\')) + 1)},
                    {QStringLiteral("p"), p}}));
    }
    // Counts blank rows too, so a row that the clean-up should have removed shows up as one too
    // many.
    int count() { return t.dm().QueryInt(QStringLiteral("select count(*) from t_assets")); }
    std::string reasons(const ImportCheckResult& r)
    {
        // Each issue becomes "sheet row/field/value/reason", and the issues are joined by "|", so
        // one comparison covers their number, order and wording, and "" means no issues. Sheet
        // rows count the heading line: preview row 0 is sheet row 2.
        QStringList out;
        for (const ImportIssue& i : r.issues)
            out << QStringLiteral("%1/%2/%3/%4")
                       .arg(preview.sheetRowNumber(i.row))
                       .arg(preview.fields().at(i.column).field, i.value, i.reason);
        return out.join(QLatin1Char('|')).toStdString();
    }

    QTemporaryDir dir;
    // The preview is given the address of this table. Members are destroyed in reverse order, so
    // declared here the sheet outlives the preview.
    SheetTable sheet;
    QList<ImportField> fields;
    ImportPreview preview;
    ScriptedHost host;
};

TEST_P(ImportCommitTest, MappingFollowsTheSchemaOrderAndPreselectsByCaptionOrColumn)
{
    load(u("名称,F_Rate,编码,购入日期,无关\nx,5,A,2012-3-5,q\n"));
    // The list holds the table's fields, not the sheet's columns: five headings were loaded, and a
    // field that matches none of them stays in the list with an empty source.
    ASSERT_EQ(fields.size(), 36);
    EXPECT_EQ(fields.at(0).field, u("F_code"));
    EXPECT_EQ(fields.at(0).source, u("编码")) << "the caption \"编    码\" without its blanks";
    EXPECT_EQ(fields.at(1).source, u("名称"));
    EXPECT_EQ(fields.at(2).source, QString()) << "no heading for 资产分类: nothing kept";
    const int rate = preview.columnOf(u("F_Rate"));
    EXPECT_EQ(fields.at(rate).source, u("F_Rate")) << "the column's own name";
    EXPECT_EQ(fields.at(rate).type, ColumnType::Int);
    EXPECT_EQ(preview.rowCount(), 1);
}

TEST_P(ImportCommitTest, NothingMappedGivesNoRows)
{
    // Neither heading is a caption or a column name. The sheet does have a data row, yet the
    // preview shows none as long as no field has a source.
    load(u("甲,乙\n1,2\n"));
    EXPECT_FALSE(preview.anyMapped());
    EXPECT_EQ(preview.rowCount(), 0);
}

TEST_P(ImportCommitTest, BadValuesAndRepeatedCodesAreListedBeforeAnythingIsWritten)
{
    // A code saved at another workstation after this one opened the register.
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    // Raw SQL bypasses the saving of a card, so the code key has to be supplied here. The sheet's
    // REG-1 differs from this Reg-1 in case only and must still be found.
    ASSERT_TRUE(other.dm().ExecSql(QStringLiteral("insert into t_assets (F_code, F_codeKey, F_name) "
                                                  "values (:c, :k, 'x')"),
        {{QStringLiteral("c"), u("Reg-1")}, {QStringLiteral("k"), AssetCodeKey(u("Reg-1"))}}));
    load(u("编码,名称,原值,购入日期,预计使用年限\n"
           "A1,甲,1000,2012-03-05,5\n"
           "a1,乙,一千,2012-02-30,0\n"
           "REG-1,丙,,,\n"
           ",,,,4\n"
           "B2,,5,,\n"
           ",,x,,\n"));
    const ImportCheckResult r = check();
    // Sheet row 3 collects four issues: no such day as 30 February, a number written in words,
    // zero years, and a1 repeating A1 of row 2 regardless of case. Issues go by sheet row but not
    // by sheet column: the purchase date comes before the original value, and the repeated code
    // follows the bad values.
    EXPECT_EQ(reasons(r),
        std::string(
            "3/F_buyDate/2012-02-30/不是日期|3/F_OriginValue/一千/不是数字|3/F_UseYears/0/折旧年限不能为零"
            "|3/F_code/a1/资产编号与表中第 2 行重复"
            "|4/F_code/REG-1/资产编号已在资产资料中"
            "|6/F_name//资产名称不能为空"
            "|7/F_OriginValue/x/不是数字"));
    // These are preview indexes, so 3 is sheet row 5. Index 5 lacks code and name as well, but its
    // value x cannot be read as a number, which makes it an issue above and keeps it out of this
    // list.
    EXPECT_EQ(r.blankRows, QList<int>({3})) << "the row without code and name is named, not refused";
    EXPECT_EQ(count(), 1);

    // Corrected in the preview, the rows pass.
    preview.setText(1, preview.columnOf(u("F_code")), u("A2"));
    // A thousands separator is accepted, unlike the number in words it replaces. The date below is
    // a leap day in Chinese notation and is read back further down as 2012-02-29.
    preview.setText(1, preview.columnOf(u("F_OriginValue")), u("1,000"));
    preview.setText(1, preview.columnOf(u("F_buyDate")), u("2012年2月29日"));
    preview.setText(1, preview.columnOf(u("F_UseYears")), u("3"));
    // Takes out REG-1 and the row with x. The rows behind move up, so B2, at index 4 until now, is
    // addressed as 3 in the next line.
    preview.removeRows({2, 5});
    preview.setText(3, preview.columnOf(u("F_name")), u("丁"));
    const ImportCheckResult again = check();
    EXPECT_EQ(reasons(again), "");
    const ImportCommitResult done = commit();
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    // A1, A2 and B2. The row without code and name is still in the preview but is not counted, and
    // Reg-1 makes the fourth stored row.
    EXPECT_EQ(done.inserted, 3);
    EXPECT_EQ(count(), 4);
    // Only the first ten characters are compared, as a time may follow the date, depending on the
    // engine.
    EXPECT_EQ(
        t.dm().QueryString(QStringLiteral("select F_buyDate from t_assets where F_code = 'A2'")).left(10),
        u("2012-02-29"));
}

TEST_P(ImportCommitTest, RowsAreWrittenAsTheCardWritesThemAndTheCleanUpRuns)
{
    // Rows the clean-up repairs: a blank one and a card without link or residual value.
    ASSERT_TRUE(t.dm().ExecSql(QStringLiteral("insert into t_assets (F_code, F_name) values ('', NULL), "
                                              "('OLD', 'old')")));
    // The quotes keep the comma of 10,000 from splitting the cell. The three rows differ in what
    // is known of the residual value: a rate only, neither rate nor value, and both.
    load(u("编码,名称,原值,净残值率(%),净值,数    量\n"
           "C1,机床,\"10,000\",5,,2\n"
           "C2,车床,2000,,,\n"
           "C3,钻床,3000,4,77,\n"
           ",,,,,9\n"));
    ASSERT_EQ(reasons(check()), "");
    const ImportCommitResult r = commit();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.inserted, 3);
    EXPECT_EQ(count(), 4) << "the blank rows, stored and imported, are gone";
    // Hides the fixture's value() within this test, so that codes can be passed as plain literals.
    auto value = [this](const char* column, const char* code) {
        return t.dm().QueryString(
            QStringLiteral("select %1 from t_assets where F_code = :c").arg(QLatin1String(column)),
            {{QStringLiteral("c"), u(code)}});
    };
    // 5 % of 10000 is 500. For C3 the rate would give 4 % of 3000, which is 120, so the 77
    // expected below shows that the given value wins over the rate.
    EXPECT_EQ(value("F_EndValue", "C1"), u("500")) << "residual value from the rate, as the card computes it";
    EXPECT_EQ(value("F_EndValue", "C2"), u("0")) << "no rate: 0 by the clean-up";
    EXPECT_EQ(value("F_EndValue", "C3"), u("77")) << "a residual value given is kept";
    EXPECT_EQ(value("F_EndValue", "OLD"), u("0"));
    EXPECT_EQ(value("F_codeKey", "C1"), AssetCodeKey(u("C1")).toString());
    EXPECT_EQ(value("F_empName", "C1"), u("管理员"));
    EXPECT_EQ(value("F_editDate", "C1").left(10), u("2024-05-06"));
    EXPECT_EQ(value("F_delFlag", "C1"), u("0"));
    EXPECT_EQ(value("F_amount", "C1"), u("2"));
    // All four rows, so the clean-up has also linked OLD, which was stored before the import.
    EXPECT_EQ(t.dm().QueryInt(QStringLiteral("select count(*) from t_assets where F_mainID = F_ID")), 4);
    EXPECT_EQ(t.dm().QueryInt(QStringLiteral("select count(*) from t_assets where F_rowver is null")), 0);
}

TEST_P(ImportCommitTest, AFailureInTheMiddleOrACancelLeavesTheRegisterAsItWas)
{
    ASSERT_TRUE(t.dm().ExecSql(QStringLiteral("insert into t_assets (F_code, F_name) values (NULL, NULL)")));
    // Enough rows for several batches; a repeated code the checks were not asked about sits in a
    // late one, so the database refuses the import after earlier batches went in.
    QString csv = u("编码,名称\n");
    for (int i = 0; i < 200; ++i)
        csv += QStringLiteral("K%1,n\n").arg(i);
    // Differs from K7 in case only, so it is the code key that collides. It is the 201st data row,
    // at index 200.
    csv += u("k7,repeat\n");
    load(csv);
    const ImportCommitResult failed = commit();
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.isEmpty());
    // Counts the rows sent before the failure, not rows kept: the rollback has removed them, as
    // the next count shows.
    EXPECT_GT(failed.inserted, 0) << "earlier batches had been sent";
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(t.dm().QueryInt(QStringLiteral("select count(*) from t_assets where F_mainID is null")), 1)
        << "nor did the clean-up run";

    // Removes the k7 row; K0 to K199 at indexes 0 to 199 stay and can be imported.
    preview.removeRows({200});
    int calls = 0;
    // Lets the first progress call pass and refuses the second, so the cancel arrives with the
    // import under way and not before its start.
    const ImportCommitResult cancelled = commit([&calls](int, int) { return ++calls < 2; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(count(), 1);

    const ImportCommitResult done = commit();
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_EQ(count(), 200) << "the stored blank row is removed by the clean-up";
}

TEST_P(ImportCommitTest, CategoriesMustBeStoredOnesAndAreWrittenAsTheirPaths)
{
    // 台式机 is the last level of two paths, 001001001 and 002001, so the bare name is ambiguous,
    // while 计算机 occurs once and is enough by itself.
    addCategory("001", "\\\\电子设备");
    addCategory("001001", "\\\\电子设备\\计算机");
    addCategory("001001001", "\\\\电子设备\\计算机\\台式机");
    addCategory("002", "\\\\办公设备");
    addCategory("002001", "\\\\办公设备\\台式机");
    load(u("编码,资产分类,名称\n"
           "P1,\\\\电子设备\\计算机\\台式机,全路径\n"
           "P2, 电子设备\\计算机 ,无前导\n"
           "P3,计算机,唯一名称\n"
           "P4,台式机,两处同名\n"
           "P5,运输设备\\轿车,不存在\n"
           "P6,,无类别\n"
           "P7,\\\\办公设备\\台式机,同名但全路径\n"));
    const ImportCheckResult r = check();
    EXPECT_EQ(reasons(r),
        std::string(
            "5/F_type/台式机/有多个名为“台式机”的类别，请写出类别的完整路径"
            "|6/F_type/运输设备\\轿车/类别“运输设备\\轿车”不存在，请先在资产类别中添加，或改为已有的类别"));
    EXPECT_TRUE(r.values.isEmpty()) << "no values are kept for a refused import";
    // No check result is passed, so the refusal comes from the writer's own conversion. P1 is
    // valid and is still not stored: one bad category holds back the whole sheet.
    ImportCommitResult refused = commit();
    EXPECT_FALSE(refused.ok) << "the writer converts and refuses on its own too";
    EXPECT_EQ(count(), 0);

    // Index 3 is P4. It is changed before P5 at index 4 is removed, and nothing behind it is
    // addressed afterwards.
    preview.setText(3, preview.columnOf(u("F_type")), u("办公设备\\台式机"));
    preview.removeRows({4});
    const ImportCheckResult again = check();
    ASSERT_EQ(reasons(again), "");
    const ImportCommitResult done = commit({}, &again);
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_EQ(value("F_type", u("P1")), u("\\\\电子设备\\计算机\\台式机"));
    EXPECT_EQ(value("F_type", u("P2")), u("\\\\电子设备\\计算机"));
    EXPECT_EQ(value("F_type", u("P3")), u("\\\\电子设备\\计算机"));
    EXPECT_EQ(value("F_type", u("P4")), u("\\\\办公设备\\台式机"));
    EXPECT_EQ(value("F_type", u("P6")), QString());
    EXPECT_EQ(value("F_type", u("P7")), u("\\\\办公设备\\台式机"));
}

// A first import into a tree that lacks the sheet's categories: when they are all that is
// refused, they are added with the category editor's codes in the import's own transaction.
TEST_P(ImportCommitTest, MissingCategoriesAloneCanBeAddedWithTheRows)
{
    addCategory("001", "\\\\电子设备");
    load(u("编码,资产分类,名称\n"
           "M1,电子设备\\计算机\\台式机,甲\n"
           "M2,\\\\ 家具 ,乙\n"
           "M3,电子设备\\计算机,丙\n"
           "M4,家具,丁\n"
           "M5,电子设备,戊\n"));
    const ImportCheckResult r = check();
    EXPECT_TRUE(r.onlyMissingCategories()) << reasons(r);
    // M1 to M4 each have an issue, but only three categories are missing: 家具 is named twice, once
    // with blanks and leading backslashes, and is listed once. The list keeps the order of first
    // appearance, which puts 台式机 before its parent 计算机.
    EXPECT_EQ(r.issues.size(), 4);
    EXPECT_EQ(r.missingCategories,
        QStringList({u("\\\\电子设备\\计算机\\台式机"), u("\\\\家具"), u("\\\\电子设备\\计算机")}));

    // With the categories as given, the rows check clean; the categories come with the rows.
    bool ok = false;
    const ImportRegister known = ImportCheck::LoadRegister(t.dm(), &ok);
    const ImportCheckResult again
        = ImportCheck::Run(preview, true, ImportCheck::WithCategories(known, r.missingCategories));
    ASSERT_EQ(reasons(again), "");
    const ImportCommitResult done = ImportWriter::Commit(t.dm(), QStringLiteral("t_Assets"), preview,
        QStringLiteral("管理员"), QDate(2024, 5, 6), {}, &again, r.missingCategories);
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_EQ(done.inserted, 5);
    EXPECT_EQ(value("F_type", u("M1")), u("\\\\电子设备\\计算机\\台式机"));
    EXPECT_EQ(value("F_type", u("M2")), u("\\\\家具"));
    EXPECT_EQ(value("F_type", u("M4")), u("\\\\家具"));
    // Codes as the category editor gives new children: the parent's code and the next number.
    QStringList tree;
    t.dm().readRows("select F_code, F_likecode from t_treecode where F_flag = 'type' order by F_code", {},
        [&tree](const QVariant* v, int) { tree << v[0].toString() + " " + v[1].toString(); });
    // 计算机 has 001001 and its child 001001001, although the child was listed first: a parent must
    // exist before a code can be built on it. At the top level 001 is taken, so 家具 becomes 002.
    EXPECT_EQ(tree,
        QStringList({u("001 \\\\电子设备"), u("001001 \\\\电子设备\\计算机"),
            u("001001001 \\\\电子设备\\计算机\\台式机"), u("002 \\\\家具")}));

    // Another refusal beside them: nothing is offered.
    load(u("编码,资产分类,名称\nN1,车辆,甲\nM1,车辆,重复\n"));
    // 车辆 is missing in both rows, but M1 is stored by now, and the repeated code is an issue that
    // adding categories would not cure.
    const ImportCheckResult mixed = check();
    EXPECT_FALSE(mixed.onlyMissingCategories()) << reasons(mixed);
}

// The added categories belong to the import's transaction: an import that fails adds none.
TEST_P(ImportCommitTest, CategoriesAddedForAFailedImportAreNotKept)
{
    load(u("编码,资产分类,名称\nK1,车辆\\轿车,甲\n"));
    const ImportCheckResult r = check();
    // Neither level exists, and only the full path is listed, not 车辆 by itself.
    ASSERT_EQ(r.missingCategories, QStringList(u("\\\\车辆\\轿车")));
    const ImportCheckResult clean
        = ImportCheck::Run(preview, true, ImportCheck::WithCategories({}, r.missingCategories));
    ASSERT_EQ(reasons(clean), "");
    // Another workstation stores the code after the checks: the insert fails on the code key.
    AssetCard c = NewAssetCard(QDate(2024, 5, 6));
    c.code = "K1";
    c.name = u("先到");
    ASSERT_TRUE(SaveAssetCard(t.dm(), c, {}, "x", QDate(2024, 5, 6)).saved());
    const ImportCommitResult failed = ImportWriter::Commit(t.dm(), QStringLiteral("t_Assets"), preview,
        QStringLiteral("管理员"), QDate(2024, 5, 6), {}, &clean, r.missingCategories);
    EXPECT_FALSE(failed.ok);
    // Neither 轿车 nor its parent 车辆 remains, and the one asset counted below is the other
    // workstation's card.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_treecode where F_flag = 'type'"), 0);
    EXPECT_EQ(count(), 1);
}

TEST_P(ImportCommitTest, ACategoryDeletedAfterTheChecksRefusesTheImport)
{
    addCategory("001", "\\\\电子设备");
    addCategory("002", "\\\\办公设备");
    load(u("编码,名称,资产分类\nQ1,甲,电子设备\nQ2,乙,办公设备\n"));
    const ImportCheckResult r = check();
    ASSERT_EQ(reasons(r), "");
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    ASSERT_TRUE(other.dm().ExecSql(QStringLiteral("delete from t_treecode where F_code = '002'")));
    // The first pass hands over values converted while 办公设备 was still stored; the second has the
    // writer convert them itself. Both must notice the deletion, and Q1 with its valid category
    // must not go in alone. The cast gives both list elements one type, without which the loop
    // does not compile.
    for (const ImportCheckResult* checked : {&r, static_cast<const ImportCheckResult*>(nullptr)}) {
        const ImportCommitResult done = commit({}, checked);
        EXPECT_FALSE(done.ok);
        EXPECT_TRUE(done.error.contains(u("办公设备"))) << done.error.toStdString();
        EXPECT_EQ(count(), 0);
    }
}

TEST_P(ImportCommitTest, MissingYearsOfUseGetTheCardsDefault)
{
    load(u("编码,名称,预计使用年限\nY1,甲,\nY2,乙,7\n"));
    ImportCheckResult r = check();
    ASSERT_EQ(reasons(r), "");
    ASSERT_TRUE(commit({}, &r).ok);
    // The expected value is taken from a new card, so import and card cannot drift apart
    // unnoticed.
    EXPECT_EQ(value("F_UseYears", u("Y1")), QString::number(NewAssetCard(QDate(2024, 1, 1)).useYears));
    EXPECT_EQ(value("F_UseYears", u("Y2")), u("7"));

    // Not in the sheet at all: the same default.
    load(u("编码,名称\nY3,丙\n"));
    // The second load has replaced the preview, so only Y3 is imported and Y1 and Y2 do not count
    // as repeated.
    r = check();
    ASSERT_EQ(reasons(r), "");
    ASSERT_TRUE(commit({}, &r).ok);
    EXPECT_EQ(value("F_UseYears", u("Y3")), u("3"));
}

TEST_P(ImportCommitTest, AnEditAfterTheChecksIsWrittenNotTheCheckedValue)
{
    load(u("编码,名称,原值\nE1,甲,100\nE2,乙,200\n"));
    const ImportCheckResult r = check();
    ASSERT_EQ(reasons(r), "");
    // The check result still holds 200 for E2. The writer has to notice that the row has changed
    // since and convert the new text, while E1 is untouched.
    preview.setText(1, preview.columnOf(u("F_OriginValue")), u("250"));
    const ImportCommitResult done = commit({}, &r);
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_EQ(value("F_OriginValue", u("E1")), u("100"));
    EXPECT_EQ(value("F_OriginValue", u("E2")), u("250"));
}

// Parameterised tests run only once they are instantiated; this gives each test above its database
// engines.
QX_INSTANTIATE_ENGINES(ImportCommitTest);
