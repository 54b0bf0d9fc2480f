/*
 * Checks how an asset card is validated, stored and read back. The AssetCardTest cases run once
 * for each database engine: DbTest supplies the database as t, SaveAssetCard writes a card, and
 * row fetches the stored record for LoadAssetCard to turn back into a card. An empty RowRef makes
 * a save an insert, one holding an id makes it an edit. Refusals and failures come back in the
 * AssetSaveResult, while host records messages shown on the way. The AssetCardRules cases at the
 * end need no database and check dates, defaults and amounts alone.
 */
#include "AssetCard.h"
#include "DateText.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// A fixed day passed wherever the code needs today, so that results do not depend on the clock.
const QDate kToday(2024, 3, 15);

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A card with a distinct value in every field, texts padded where the card trims them.
AssetCard fullCard()
{
    AssetCard c = NewAssetCard(kToday);
    c.code = " A-100 ";
    c.name = text(" 联想笔记本 ");
    c.gbCode = " GB7 ";
    c.spec = " T14 ";
    // A raw string, so the backslashes are literal. Without its trailing blank it equals the path
    // of the second category stored by SetUp.
    c.type = text(R"(\\电脑\笔记本 )");
    c.buildDate = {QDate(2020, 1, 31), true};
    c.memo1 = text(" 16G内存 ");
    c.factory = text(" 联想 ");
    c.address = text(" 三楼 ");
    c.user = text(" 张三 ");
    c.useDept = text(" 财务部 ");
    c.useState = text(" 在用 ");
    c.amount = 3;
    c.price = 2.5;
    c.unit = text(" 台 ");
    // Consistent with the fields around it: 2.5 times 3 is 7.5, and 5 percent of that is the end
    // value 0.375.
    c.originValue = 7.5;
    c.rate = 5;
    c.endValue = 0.375;
    c.addType = text(" 购入 ");
    c.begDate = QDate(2021, 6, 1);
    c.method = text(" 平均年限法 ");
    c.useYears = 8;
    c.memo2 = text(" 备注 保留空白 ");
    c.delFlag = true;
    // Padded as well, but absent from the list in trimmed(): these fields must come back with
    // their blanks.
    for (int i = 0; i < 6; ++i)
        c.zf[i] = QStringLiteral(" z%1 ").arg(i);
    c.sz = {1.25, -2, 1e6};
    // A given date, a date not given, and the earliest date that still counts as given.
    c.rq = {CardDate {QDate(2022, 2, 28), true}, CardDate::none(kToday), CardDate {QDate(1901, 8, 14), true}};
    return c;
}

// The card as it reads back: trimmed where trimming applies.
AssetCard trimmed(AssetCard c)
{
    // The pointers refer to the parameter, which is a copy, so the caller's card keeps its blanks.
    // The remarks in memo2 are left out because they are stored as typed.
    for (QString* s : {&c.code, &c.name, &c.gbCode, &c.spec, &c.type, &c.memo1, &c.factory, &c.address,
             &c.user, &c.useDept, &c.useState, &c.unit, &c.addType, &c.method})
        *s = s->trimmed();
    return c;
}

} // namespace

class AssetCardTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns from that function only, so without this check the
        // inserts below would run against a database that was not set up.
        if (IsSkipped())
            return;
        // The category the full card names is a stored one.
        for (const auto& [code, name, path] :
            {std::tuple {"001", "电脑", R"(\\电脑)"}, std::tuple {"001001", "笔记本", R"(\\电脑\笔记本)"}})
            ASSERT_TRUE(t.dm().ExecSql("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                                       "values (:c, :n, :p, 'type')",
                {{"c", code}, {"n", text(name)}, {"p", text(path)}}));
    }
    // Gives an empty record when the query fails or the row is missing. Tests that must tell this
    // apart check isEmpty() first.
    QSqlRecord row(int id)
    {
        QSqlQuery q(t.db());
        q.prepare("select * from t_assets where F_ID = :id");
        q.bindValue(":id", id);
        if (!q.exec() || !q.next())
            return {};
        return q.record();
    }
    // Goes through SaveAssetCard itself, so the row has the form a user's card would have. A
    // failed save marks the test but does not stop it, and the id is returned regardless.
    int insertAsset(const QString& code, const QString& name = "x")
    {
        const AssetSaveResult r = SaveAssetCard(t.dm(), named(code, name), {}, "seed", kToday);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.id;
    }
    // The smallest card that passes the checks: a name is set here and the years of use come from
    // the defaults.
    static AssetCard named(const QString& code, const QString& name = "x")
    {
        AssetCard c = NewAssetCard(kToday);
        c.code = code;
        c.name = name;
        return c;
    }
    int count() { return t.dm().QueryInt("select count(*) from t_assets"); }

    // Refusals and failures are meant to reach the caller through the result, so most tests expect
    // this record to stay empty.
    ScriptedHost host;
};

TEST_P(AssetCardTest, ANewCardIsStoredCompleteTrimmedAndKeyedByItsOwnIdentity)
{
    const AssetCard card = fullCard();
    const AssetSaveResult r = SaveAssetCard(t.dm(), card, {}, "clerk", kToday);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    const QSqlRecord rec = row(r.id);
    ASSERT_FALSE(rec.isEmpty());
    EXPECT_EQ(LoadAssetCard(rec, kToday), trimmed(card));
    // A new row's F_mainID equals its own F_ID, which the database assigns; the second insert
    // below confirms it for another id.
    EXPECT_EQ(SqlValue::toInt(rec.value("F_mainID")), r.id);
    EXPECT_EQ(DateText::Text(rec.value("F_editDate")), "2024-03-15");
    EXPECT_EQ(SqlValue::text(rec.value("F_empName")), "clerk");
    EXPECT_EQ(DateText::Text(rec.value("F_RQ2")), "1900-08-14") << "a date not given is the placeholder";
    EXPECT_EQ(SqlValue::text(rec.value("F_memo2")), card.memo2) << "remarks are kept as typed";

    const int second = insertAsset("");
    EXPECT_EQ(t.dm().QueryInt("select F_mainID from t_assets where F_ID = :id", {{"id", second}}), second);
    EXPECT_NE(second, r.id);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(AssetCardTest, AnEditRewritesTheCardButKeepsItsKeyAndCreationDate)
{
    const int id = insertAsset("A1", "old");
    // Values that a save would not produce by itself, so that an edit overwriting either of them
    // shows.
    ASSERT_TRUE(t.dm().ExecSql(
        "update t_assets set F_mainID = 77, F_editDate = '2001-01-02' where F_ID = :id", {{"id", id}}));
    AssetCard card = fullCard();
    // The day passed differs from kToday and from the stored date, so neither may turn up in
    // F_editDate afterwards.
    const AssetSaveResult r = SaveAssetCard(t.dm(), card, RowRef {id}, "editor", QDate(2030, 1, 1));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.id, id);
    const QSqlRecord rec = row(id);
    EXPECT_EQ(LoadAssetCard(rec, kToday), trimmed(card));
    EXPECT_EQ(SqlValue::toInt(rec.value("F_mainID")), 77);
    EXPECT_EQ(DateText::Text(rec.value("F_editDate")), "2001-01-02");
    EXPECT_EQ(SqlValue::text(rec.value("F_empName")), "editor");
    EXPECT_EQ(count(), 1);
}

TEST_P(AssetCardTest, RefusalsNameTheFieldAndWriteNothing)
{
    const int a1 = insertAsset("A1");
    const int b2 = insertAsset("B2");
    const QString duplicate = text("资产编号重复，请重新输入！");
    namespace F = AssetCardField;
    // An editId of 0 stands for a new card; any other value is the row being edited.
    struct Case
    {
        const char* what;
        AssetCard card;
        int editId;
        QString field;
        QString message;
    };
    // Blanks and a tab count as no name, so the check looks at the trimmed text.
    AssetCard noName = named("C3", " \t ");
    AssetCard noYears = named("C3");
    noYears.useYears = 0;
    // The duplicate check must ignore surrounding blanks and letter case: "  A1 " and "a1" both
    // clash with the stored "A1". The last card breaks two rules at once, and the expected field
    // fixes which is reported first.
    const std::vector<Case> cases = {
        {"blank name", noName, 0, F::Name, text("当前资产名称不能为空！")},
        {"years of use 0", noYears, 0, F::UseYears, text("当前折旧年限不能为零，\n请补充完整！")},
        {"new card, existing code", named("A1"), 0, F::Code, duplicate},
        {"new card, code with blanks", named("  A1 "), 0, F::Code, duplicate},
        {"new card, code in other case", named("a1"), 0, F::Code, duplicate},
        {"edit, another asset's code", named("B2"), a1, F::Code, duplicate},
        {"name checked before the code", named("A1", ""), 0, F::Name, text("当前资产名称不能为空！")},
    };
    for (const Case& c : cases) {
        const AssetSaveResult r = SaveAssetCard(t.dm(), c.card, RowRef {c.editId}, "clerk", kToday);
        EXPECT_FALSE(r.saved()) << c.what;
        EXPECT_EQ(r.field, c.field) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.kind, MessInfo) << c.what;
    }
    // The seven refused saves leave the two seeded rows, and the one under edit keeps its code.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(t.dm().QueryString("select F_code from t_assets where F_ID = :id", {{"id", a1}}), "A1");
    EXPECT_EQ(t.dm().QueryString("select F_code from t_assets where F_ID = :id", {{"id", b2}}), "B2");
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(AssetCardTest, OwnCodeAndEmptyCodesAreNoDuplicates)
{
    const int a1 = insertAsset("A1");
    // Trimmed, the code equals the one already in this row, so the duplicate check has to leave
    // out the row being edited.
    AssetCard same = named(" A1 ", "renamed");
    EXPECT_TRUE(SaveAssetCard(t.dm(), same, RowRef {a1}, "clerk", kToday).saved());
    EXPECT_TRUE(SaveAssetCard(t.dm(), named(""), {}, "clerk", kToday).saved());
    // Blanks are trimmed to the empty code before storing. Together with the save above this makes
    // two rows with an empty code, and neither blocks the other.
    EXPECT_TRUE(SaveAssetCard(t.dm(), named("   "), {}, "clerk", kToday).saved());
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_code = ''"), 2);
    EXPECT_EQ(t.dm().QueryString("select F_name from t_assets where F_ID = :id", {{"id", a1}}), "renamed");
}

TEST_P(AssetCardTest, ACopyKeepsTheCodeAndIsRefusedUntilItChanges)
{
    const int id = SaveAssetCard(t.dm(), fullCard(), {}, "clerk", kToday).id;
    ASSERT_GT(id, 0);
    AssetCard copy = LoadAssetCard(row(id), kToday);
    // Without a RowRef the loaded card is a new asset, so its code clashes with the row it was
    // read from.
    const AssetSaveResult refused = SaveAssetCard(t.dm(), copy, {}, "clerk", kToday);
    EXPECT_EQ(refused.field, AssetCardField::Code);
    copy.code = "A-101";
    const AssetSaveResult saved = SaveAssetCard(t.dm(), copy, {}, "clerk", kToday);
    ASSERT_TRUE(saved.saved());
    AssetCard stored = LoadAssetCard(row(saved.id), kToday);
    // The changed code is put back for the comparison, so any other difference between the two
    // cards fails the test.
    stored.code = "A-100";
    EXPECT_EQ(stored, LoadAssetCard(row(id), kToday)) << "the copy holds every other value of the original";
}

TEST_P(AssetCardTest, PlaceholderDatesLoadAsNotGivenAndSaveBackUnchanged)
{
    const int id = insertAsset("D1");
    // Covers the placeholder itself, NULL, and both sides of the limit: 1901-08-14 is a real date,
    // the day before it is not.
    ASSERT_TRUE(t.dm().ExecSql("update t_assets set F_buildDate = '1900-08-14', F_begDate = '1900-08-14', "
                               "F_RQ1 = NULL, F_RQ2 = '1901-08-14', F_RQ3 = '1901-08-13' where F_ID = :id",
        {{"id", id}}));
    const AssetCard card = LoadAssetCard(row(id), kToday);
    EXPECT_EQ(card.buildDate, CardDate::none(kToday));
    EXPECT_EQ(card.begDate, kToday) << "the booking date has no check box: it shows today";
    EXPECT_EQ(card.rq[0], CardDate::none(kToday));
    EXPECT_EQ(card.rq[1], (CardDate {QDate(1901, 8, 14), true}));
    EXPECT_EQ(card.rq[2], CardDate::none(kToday));

    ASSERT_TRUE(SaveAssetCard(t.dm(), card, RowRef {id}, "clerk", kToday).saved());
    const QSqlRecord rec = row(id);
    // Dates not given are written as the one placeholder, so the NULL in F_RQ1 and the 1901-08-13
    // in F_RQ3 become 1900-08-14 too.
    EXPECT_EQ(DateText::Text(rec.value("F_buildDate")), "1900-08-14");
    EXPECT_EQ(DateText::Text(rec.value("F_RQ1")), "1900-08-14");
    EXPECT_EQ(DateText::Text(rec.value("F_RQ2")), "1901-08-14");
    EXPECT_EQ(DateText::Text(rec.value("F_RQ3")), "1900-08-14");
    // The booking date was loaded as today, so saving replaces its placeholder with a real date.
    EXPECT_EQ(DateText::Text(rec.value("F_begDate")), "2024-03-15");
}

TEST_P(AssetCardTest, AFailedWriteLeavesNoRowAndReportsTheFailure)
{
    // The insert itself succeeds; setting F_mainID afterwards fails, so the insert must go too.
    QSqlQuery q(t.db());
    // The trigger fires on updates that set F_mainID and leaves the insert alone. PostgreSQL needs
    // a separate trigger function, while SQLite takes the statement inline.
    if (t.engine() == Engine::SQLite) {
        ASSERT_TRUE(q.exec("create trigger no_main before update of F_mainID on t_assets "
                           "begin select raise(abort, 'refused'); end"));
    } else {
        ASSERT_TRUE(q.exec("create function no_main() returns trigger language plpgsql as "
                           "$$ begin raise exception 'refused'; end $$"));
        ASSERT_TRUE(q.exec("create trigger no_main before update of F_mainID on t_assets "
                           "for each row execute function no_main()"));
    }
    const AssetSaveResult r = SaveAssetCard(t.dm(), fullCard(), {}, "clerk", kToday);
    EXPECT_FALSE(r.saved());
    EXPECT_TRUE(r.field.isEmpty()) << "a write failure names no field to correct";
    EXPECT_EQ(r.message, text("保存失败，请检测数据库连接！"));
    EXPECT_EQ(r.kind, MessError);
    // No row remains, which shows that the insert and the update share one transaction.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assets where F_code = 'A-100'"), 0);
}

TEST_P(AssetCardTest, SavingAnAssetDeletedMeanwhileIsRefusedNotASuccess)
{
    const int id = insertAsset("E1");
    ASSERT_TRUE(t.dm().DeleteById("t_assets", id));
    // The update matches no row. That is no SQL error, so the save has to notice the missing row
    // itself.
    const AssetSaveResult r = SaveAssetCard(t.dm(), named("E1", "edited"), RowRef {id}, "clerk", kToday);
    EXPECT_FALSE(r.saved());
    EXPECT_TRUE(r.field.isEmpty());
    EXPECT_EQ(r.message, text("该记录已被其他操作员删除，无法保存。"));
    EXPECT_FALSE(r.stale) << "nothing is left to reload";
    EXPECT_EQ(count(), 0);
}

TEST_P(AssetCardTest, ALostConnectionIsAFailure)
{
    // Closed after SetUp, so the schema and categories were stored normally and the save is the
    // first thing to fail.
    t.db().close();
    const AssetSaveResult r = SaveAssetCard(t.dm(), named("F1"), {}, "clerk", kToday);
    EXPECT_FALSE(r.saved());
    EXPECT_TRUE(r.field.isEmpty()) << "a write failure names no field to correct";
    EXPECT_EQ(r.message, text("保存失败，请检测数据库连接！"));
    // The checks run inside the transaction, which cannot begin: nothing else is reported. A
    // PostgreSQL connection that went away is a lost connection, which the services tell once
    // (the editor then adds nothing).
    if (GetParam() == Engine::PostgreSQL)
        EXPECT_EQ(
            host.messages, (QList<QPair<QString, int>> {{DataServices::lostText(false), int(MessWarning)}}));
    else
        EXPECT_TRUE(host.messages.isEmpty());
}

QX_INSTANTIATE_ENGINES(AssetCardTest);

TEST(AssetCardRules, EmptyDateRule)
{
    struct Case
    {
        QVariant stored;
        CardDate expected;
    };
    // The same date may arrive as text, with or without a time, or as QDate or QDateTime,
    // depending on the driver. Unreadable text counts as not given instead of raising an error.
    const std::vector<Case> cases = {
        {QVariant(), CardDate::none(kToday)},
        {QString(""), CardDate::none(kToday)},
        {QString("1900-08-14"), CardDate::none(kToday)},
        {QString("1900-08-14 00:00:00"), CardDate::none(kToday)},
        {QString("1901-08-13"), CardDate::none(kToday)},
        {QString("1901-08-14"), {QDate(1901, 8, 14), true}},
        {QString("2024-02-29 00:00:00"), {QDate(2024, 2, 29), true}},
        {QDateTime(QDate(2023, 12, 31), QTime(0, 0)), {QDate(2023, 12, 31), true}},
        {QDate(1900, 8, 14), CardDate::none(kToday)},
        {QString("not a date"), CardDate::none(kToday)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardDate::fromStored(c.stored, kToday), c.expected) << c.stored.toString().toStdString();
    // Writing mirrors reading: a date not given is stored as the placeholder, which fromStored
    // turns back into none.
    EXPECT_EQ(CardDate::none(kToday).storedText(), "1900-08-14");
    EXPECT_EQ((CardDate {QDate(2024, 1, 5), true}).storedText(), "2024-01-05");
}

TEST(AssetCardRules, NewCardDefaults)
{
    const AssetCard c = NewAssetCard(kToday, text("财务部"));
    EXPECT_EQ(c.useDept, text("财务部"));
    EXPECT_EQ(c.useYears, 3);
    // The depreciation method starts empty although the years of use are preset to 3.
    EXPECT_TRUE(c.method.isEmpty());
    EXPECT_EQ(c.begDate, kToday);
    EXPECT_EQ(c.buildDate, CardDate::none(kToday));
    for (const CardDate& d : c.rq)
        EXPECT_EQ(d, CardDate::none(kToday));
}

TEST(AssetCardRules, OriginalAndResidualValues)
{
    // Price times amount, then the rate as a percentage: 7.5 times 5 / 100 is 0.375. An amount of
    // 0 makes both values 0 whatever the price.
    EXPECT_DOUBLE_EQ(AssetOriginalValue(2.5, 3), 7.5);
    EXPECT_DOUBLE_EQ(AssetResidualValue(7.5, 5), 0.375);
    EXPECT_DOUBLE_EQ(AssetResidualValue(AssetOriginalValue(1234.5678, 0), 5), 0);
}
