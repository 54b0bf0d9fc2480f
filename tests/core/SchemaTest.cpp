#include "AssetCard.h"
#include "AssetListQuery.h"
#include "BorrowRepairQuery.h"
#include "ChangeRecordQuery.h"
#include "DbConnection.h"
#include "OperState.h"
#include "PasswordHash.h"
#include "SchemaManager.h"
#include "SchemaModel.h"
#include "TestDb.h"

#include <QRegularExpression>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>

// Each test opens its own TestDb, since the starting content differs: Empty for the upgrades, the
// default, with the tables in place, for the text comparison.
class SchemaTest : public EngineTest
{
};

TEST_P(SchemaTest, CreatesEveryTableIndexAndTheRowsTheProgramExpects)
{
    TestDb t(GetParam(), TestDb::Content::Empty);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    SchemaManager schema(t.db(), t.dialect());
    EXPECT_EQ(schema.version(), -1);
    QString err;
    ASSERT_TRUE(schema.upgrade(&err)) << err.toStdString();
    EXPECT_EQ(schema.version(), SchemaManager::CurrentVersion);

    const SchemaModel& model = SchemaModel::builtin();
    for (const SchemaTable& table : model.tables()) {
        for (const SchemaColumn& c : table.columns) {
            EXPECT_TRUE(schema.columnExists(table.name, c.name))
                << table.name.toStdString() << "." << c.name.toStdString();
        }
    }
    // The test server has pg_trgm, so PostgreSQL gets the trigram indexes too.
    EXPECT_EQ(schema.trigramIndexes(), t.dialect().isPostgres());
    for (const SchemaIndex& i : model.indexes()) {
        EXPECT_EQ(schema.indexExists(i.name()), i.existsOn(t.dialect())) << i.name().toStdString();
        // Longer names would be cut by PostgreSQL and then not be found again.
        EXPECT_LE(i.name().size(), 63) << i.name().toStdString();
    }
    // Run again, it finds everything in place (a cut index name would be created twice and fail).
    ASSERT_TRUE(schema.upgrade(&err)) << err.toStdString();
    for (const char* attached : {"t_setREC", "t_imageREC", "t_FileREC", "t_BGrec", "t_AssetXL", "t_AssetJY"})
        EXPECT_TRUE(schema.indexExists(QStringLiteral("ix_%1_f_mainid").arg(attached).toLower())) << attached;

    DataServices& dm = t.dm();
    EXPECT_EQ(dm.QueryInt("select count(*) from Limits where F_flag = 1"), 43);
    EXPECT_EQ(
        dm.QueryInt("select count(distinct F_code) from Limits where F_code >= '101' and F_code <= '505'"),
        41);
    EXPECT_EQ(
        dm.QueryString("select F_name from Limits where F_code = '505'"), QStringLiteral("连接网络数据库"));
    EXPECT_EQ(dm.QueryInt("select count(*) from KeyValue"), 15);
    EXPECT_EQ(dm.QueryString("select F_Value from KeyValue order by F_ID"), QStringLiteral("字符项一"));
    EXPECT_EQ(dm.ComboItems("select F_name from cfg_stat order by F_ID"),
        QStringList({"资产类别", "资产名称", "增加方式", "使用部门", "使用情况", "存放地点", "保管人员"}));
    EXPECT_EQ(dm.QueryInt("select count(*) from SysInfo"), 1);
    EXPECT_GT(
        dm.QueryInt("select count(*) from cfg_import where F_tablename = 't_Assets' and F_iFlag = 1"), 30);
    for (const char* key : {"assetmain", "detail1", "detail3", "detail4", "detail5", "detail6", "assetbgman",
             "assetBGcxtj", "assetdeltj", "assetjyman", "assetwxman", "assetJYcxtj", "assetwxcxtj",
             "assetzjtj", "assetNDzjtj", "assetdetailtj", "assetpjdetailtj", "assetwddetailtj", "cltstatcx",
             "awokegl1", "rzlistgl"})
        EXPECT_GT(dm.QueryInt(
                      "select count(*) from cfg_Grid where F_name = :k and F_FieldName <> ''", {{"k", key}}),
            0)
            << key;
    // The administrator starts with an empty password, stored as a hash.
    const QString pw = dm.QueryString("select F_PassWord from OperList where F_Name = 'ADMIN'");
    EXPECT_TRUE(PasswordHash::isHash(pw));
    EXPECT_TRUE(PasswordHash::verify(pw, QString()));
}

// An older database: the original program's tables without a version, an index and a column
// missing, a table absent, and data in it. The upgrade adds what is missing and keeps the data.
TEST_P(SchemaTest, UpgradesAnOlderDatabaseInPlace)
{
    TestDb t(GetParam(), TestDb::Content::Empty);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    const Dialect d = t.dialect();
    const SchemaModel& model = SchemaModel::builtin();
    QSqlQuery q(t.db());
    if (d.isPostgres()) {
        ASSERT_TRUE(q.exec("create extension if not exists citext"));
    }
    for (const SchemaTable& table : model.tables()) {
        if (table.name == "t_client")
            continue;
        SchemaTable older = table;
        if (table.name == "t_assets")
            older.columns.removeIf([](const SchemaColumn& c) { return c.name == "F_RQ3"; });
        // The original work log has no key.
        if (table.name == "LogREC")
            older.columns.removeIf([](const SchemaColumn& c) { return c.name == "F_ID"; });
        ASSERT_TRUE(q.exec(model.createTableSql(older, d)));
    }
    for (const char* line : {"('admin', 'first', '2024-03-02', '08:00:00')",
             "('admin', 'second', '2024-03-01', '09:00:00')", "('李四', 'third', '2024-03-02', '08:00:00')"})
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into LogREC (F_EmpName, F_OperType, F_OperDate, F_OperTime) "
                                  "values ")
                + QString::fromUtf8(line)));
    ASSERT_TRUE(q.exec("insert into t_assets (F_mainID, F_code, F_name) values (1, 'OLD1', 'old card')"));
    ASSERT_TRUE(q.exec("insert into Limits (F_name, F_code, F_flag) values ('公司信息', '101', 1)"));
    ASSERT_TRUE(q.exec("insert into OperList (F_Name, F_PassWord) values ('Admin', '')"));
    ASSERT_TRUE(q.exec("insert into cfg_Grid (F_name, F_FieldName, F_Caption, F_Order) "
                       "values ('assetmain', 'F_code', 'my caption', 0)"));
    ASSERT_TRUE(q.exec("insert into KeyValue (F_Value) values ('我的字段')"));

    SchemaManager schema(t.db(), d);
    EXPECT_EQ(schema.version(), 0);
    QString err;
    ASSERT_TRUE(schema.upgrade(&err)) << err.toStdString();
    ASSERT_TRUE(schema.upgrade(&err)) << "a second run changes nothing: " << err.toStdString();
    EXPECT_EQ(schema.version(), SchemaManager::CurrentVersion);
    EXPECT_TRUE(schema.columnExists("t_assets", "F_RQ3"));
    EXPECT_TRUE(schema.tableExists("t_client"));
    for (const SchemaIndex& i : model.indexes())
        EXPECT_EQ(schema.indexExists(i.name()), i.existsOn(d)) << i.name().toStdString();

    DataServices& dm = t.dm();
    EXPECT_EQ(dm.QueryString("select F_name from t_assets where F_code = 'OLD1'"), "old card");
    EXPECT_EQ(dm.QueryInt("select count(*) from Limits"), 43) << "existing rights kept, missing ones added";
    EXPECT_EQ(dm.QueryInt("select count(*) from OperList"), 1)
        << "the administrator exists in any letter case";
    EXPECT_EQ(dm.QueryInt("select count(*) from cfg_Grid where F_name = 'assetmain'"), 1)
        << "a stored layout is the operator's: not replaced";
    EXPECT_GT(dm.QueryInt("select count(*) from cfg_Grid where F_name = 'detail1'"), 0);
    EXPECT_EQ(dm.QueryInt("select count(*) from KeyValue"), 15);
    EXPECT_EQ(dm.QueryString("select F_Value from KeyValue order by F_ID"), QStringLiteral("我的字段"));
    // The log lines kept, each with its own key, numbered in the order they were written; new
    // lines get the next numbers.
    EXPECT_EQ(dm.ComboItems("select F_OperType || '/' || F_EmpName from LogREC order by F_ID"),
        QStringList({"first/admin", "second/admin", QStringLiteral("third/李四")}));
    EXPECT_EQ(dm.QueryInt("select count(distinct F_ID) from LogREC"), 3);
    ASSERT_TRUE(dm.ExecSql("insert into LogREC (F_EmpName, F_OperType) values ('admin', 'fourth')"));
    EXPECT_EQ(dm.QueryString("select F_OperType from LogREC order by F_ID desc"), "fourth");
}

// A database of version 3 (no code key, no row versions) into which an import put one code on
// several cards: it upgrades, the first card of each code takes the key, the others still open
// and are named for an operator to resolve; their next save meets the duplicate-code check.
TEST_P(SchemaTest, AVersion3DatabaseWithRepeatedCodesUpgradesAndNamesThem)
{
    TestDb t(GetParam(), TestDb::Content::Empty);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    const Dialect d = t.dialect();
    const SchemaModel& model = SchemaModel::builtin();
    QSqlQuery q(t.db());
    if (d.isPostgres())
        ASSERT_TRUE(q.exec("create extension if not exists citext"));
    for (const SchemaTable& table : model.tables()) {
        SchemaTable v3 = table;
        v3.columns.removeIf(
            [](const SchemaColumn& c) { return c.name == "F_codeKey" || c.name == "F_rowver"; });
        ASSERT_TRUE(q.exec(model.createTableSql(v3, d)));
    }
    ASSERT_TRUE(q.exec("create table qx_schema (F_version integer)"));
    ASSERT_TRUE(q.exec("insert into qx_schema (F_version) values (3)"));
    // With the null code below these make 7 cards but 3 keys: nat-1, shared by three cards once
    // spaces are trimmed and case is dropped, and one each for B-7 and C-9. Empty and null codes
    // get no key.
    const char* codes[] = {"NAT-1", "B-7", "nat-1 ", "", "NAT-1", "C-9"};
    for (const char* code : codes)
        ASSERT_TRUE(t.dm().ExecSql("insert into t_assets (F_code, F_name) values (:c, 'imported')",
            {{"c", QString::fromUtf8(code)}}));
    ASSERT_TRUE(q.exec("insert into t_assets (F_code, F_name) values (NULL, 'no code')"));

    SchemaManager schema(t.db(), d);
    EXPECT_EQ(schema.version(), 3);
    QString err;
    ASSERT_TRUE(schema.upgrade(&err)) << err.toStdString();
    EXPECT_EQ(schema.version(), SchemaManager::CurrentVersion);
    ASSERT_EQ(schema.notices().size(), 1);
    const QString notice = schema.notices().first();
    // The notice gives each spelling once and counts the cards besides the one that took the key:
    // three cards less one is 2.
    EXPECT_TRUE(notice.contains("“NAT-1”/“nat-1 ”（另有 2 张卡片）")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("B-7")) << notice.toStdString();

    DataServices& dm = t.dm();
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets"), 7) << "every card is kept";
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_rowver = 0"), 7);
    EXPECT_EQ(dm.QueryInt("select min(F_ID) from t_assets where F_codeKey = 'nat-1'"),
        dm.QueryInt("select min(F_ID) from t_assets"))
        << "the oldest card keeps its code";
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_codeKey is not null"), 3);

    // A later card with that code is refused; a repeated card resolves by taking its own code.
    EXPECT_EQ(SaveAssetCard(
                  dm,
                  [] {
                      AssetCard c = NewAssetCard(QDate(2024, 1, 1));
                      c.code = "Nat-1";
                      c.name = "new";
                      return c;
                  }(),
                  {}, "x", QDate(2024, 1, 1))
                  .field,
        AssetCardField::Code);
    // Picks the fifth inserted card, which spells the code exactly like the first but lost the key
    // to it.
    const int repeated = dm.QueryInt("select max(F_ID) from t_assets where F_code = 'NAT-1'");
    QSqlQuery r(t.db());
    ASSERT_TRUE(dm.OpenQuery("select * from t_assets where F_ID = :id", r, {{"id", repeated}}) && r.next());
    AssetCard card = LoadAssetCard(r.record(), QDate(2024, 1, 1));
    r.finish();
    card.useYears = 5; // the import left none
    // Saving with the code unchanged is refused because the first card holds the key, even though
    // this row already carried that code.
    EXPECT_EQ(SaveAssetCard(dm, card, RowRef {repeated}, "x", QDate(2024, 1, 1)).field, AssetCardField::Code);
    card.code = "NAT-2";
    EXPECT_TRUE(SaveAssetCard(dm, card, RowRef {repeated}, "x", QDate(2024, 1, 1)).saved());

    // The database is at the current version by now, so the search for repeats is not tied to a
    // version step. notices() holds the latest run only: one entry, now counting just the nat-1
    // card with the trailing space.
    ASSERT_TRUE(schema.upgrade(&err)) << err.toStdString();
    ASSERT_EQ(schema.notices().size(), 1) << "the card still repeating the code is named again";
    EXPECT_TRUE(schema.notices().first().contains("（另有 1 张卡片）"))
        << schema.notices().first().toStdString();
}

TEST_P(SchemaTest, TextComparesWithoutRegardToCase)
{
    TestDb t(GetParam());
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    DataServices& dm = t.dm();
    ASSERT_TRUE(
        dm.ExecSql("insert into t_assets (F_code, F_name, F_type) values ('Ab-1', 'Laptop', '\\\\IT\\PC')"));
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_code = :c", {{"c", "AB-1"}}), 1);
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_name like :p", {{"p", "%TOP%"}}), 1);
    // Without the C++ escapes the stored text is \\IT\PC and the pattern \\it\%. PostgreSQL's LIKE
    // takes a backslash as an escape by default, which would turn the % into a plain character, so
    // the row is found only if backslashes count literally.
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_type like :p", {{"p", "\\\\it\\%"}}), 1);
    EXPECT_EQ(dm.QueryInt("select count(*) from OperList where F_Name = 'ADMIN'"), 1);
}

// A user who may create tables but not extensions (pg_trgm needs the database's CREATE right):
// the schema installs without the trigram indexes and the quick search still finds its rows.
// SQLite scans the register: trigram indexes are PostgreSQL's.
class SchemaTestOnPostgreSQL : public SchemaTest
{
};

TEST_P(SchemaTestOnPostgreSQL, WithoutPgTrgmTheSchemaInstallsAndTheQuickSearchScans)
{
    TestDb t(GetParam(), TestDb::Content::Empty);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    // Roles belong to the whole PostgreSQL server, not to one database, so a random name keeps
    // runs apart. Id128 yields only hex digits, so the role and password can be joined into the
    // SQL below without quoting trouble.
    const QString role = "qx_plain_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    // Removes the role also when an ASSERT returns early. The order matters: PostgreSQL refuses to
    // drop a role that still owns tables or holds grants, so drop owned comes first. Declared
    // after t, the object is destroyed while t still exists.
    struct DropRole
    {
        QSqlDatabase db;
        QString role;
        ~DropRole()
        {
            QSqlQuery q(db);
            q.exec("drop owned by " + role);
            q.exec("drop role if exists " + role);
        }
    } dropRole {t.db(), role};
    QSqlQuery q(t.db());
    // Created over the test's own connection, since the plain role may not create extensions; the
    // upgrade then finds citext in place.
    ASSERT_TRUE(q.exec("create extension if not exists citext"));
    ASSERT_TRUE(q.exec(QStringLiteral("create role %1 login password '%2'").arg(role, password)));
    ASSERT_TRUE(q.exec("grant create on schema public to " + role));

    ConnectionSettings plain = t.settings();
    plain.user = role;
    plain.password = password;
    // Qt keeps connections by name, so a separate name leaves the TestDb connection untouched for
    // q and dropRole.
    const QString conn = "qx_plain_" + role;
    QString err;
    ASSERT_TRUE(DbConnection::open(plain, t.dir(), conn, DbConnection::Need::Server, &err))
        << err.toStdString();
    {
        // The braces end db, schema and dm before the connection is closed; Qt expects no live
        // handles when a connection is removed. The false keeps this call from opening the
        // connection, which DbConnection::open has already done.
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        SchemaManager schema(db, t.dialect());
        ASSERT_TRUE(schema.upgrade(&err)) << err.toStdString();
        EXPECT_FALSE(schema.trigramIndexes());
        EXPECT_FALSE(schema.indexExists("ix_t_assets_f_name_trgm"));
        EXPECT_TRUE(schema.indexExists("ix_t_assets_f_code"));

        DataServices dm(db, t.dialect());
        ASSERT_TRUE(dm.ExecSql("insert into t_assets (F_code, F_name) values ('A1', 'Laptop 电脑')"));
        AssetListFilter f;
        f.searchItem = 2;
        // Matches Laptop 电脑 from the t of top onward, so the search has to look inside a word and
        // ignore letter case.
        f.searchText = QStringLiteral("TOP 电");
        const AssetListStatement s = BuildAssetList(f, OperState(), t.dialect());
        // s.where stands as a whole select here, so its rows are counted through a subquery.
        EXPECT_EQ(dm.QueryInt("select count(*) from (" + s.where + ") x", s.params), 1);
    }
    DbConnection::close(conn);
}

QX_INSTANTIATE_ENGINES(SchemaTest);
// TEST_P bodies run only for instantiated suites. The derived fixture is a suite of its own, which
// keeps its test off SQLite.
QX_INSTANTIATE_POSTGRESQL(SchemaTestOnPostgreSQL);

// A long record list takes its first rows from the index made for its default order: an
// index whose terms differ by a collation or a NULL placement from the lists' own is never used,
// and the lists then sort and read every row again.
TEST_P(SchemaTestOnPostgreSQL, TheRecordListsFirstRowsComeFromTheirOrdersIndexes)
{
    TestDb t(GetParam(), TestDb::Content::Empty);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    QString err;
    ASSERT_TRUE(SchemaManager(t.db(), t.dialect()).upgrade(&err)) << err.toStdString();
    DataServices& dm = t.dm();
    const Dialect& d = dm.dialect();
    QSqlQuery q(t.db());
    // An empty table reads fastest without an index: the planner is told to avoid what the
    // indexes spare, so that only a matching index gives it another way.
    ASSERT_TRUE(q.exec("set enable_sort = off"));
    ASSERT_TRUE(q.exec("set enable_seqscan = off"));
    auto plan = [&](const QString& sql) {
        QString out;
        if (!q.exec("explain " + d.translate(sql)))
            return q.lastError().text();
        while (q.next())
            out += q.value(0).toString() + '\n';
        return out;
    };
    // The terms as the keyed lists write them: texts in the lists' order, NULL first.
    auto first = [&](const RowQuery& rq, const QString& column, bool text) {
        const QString term = "q.\"" + column.toLower() + "\"";
        return plan("select q.\"f_id\" from (" + rq.sql + ") q order by " + (text ? d.textOrder(term) : term)
            + " asc nulls first, q.\"f_id\" asc nulls first limit 256");
    };
    const OperState oper;
    const struct
    {
        const char* list;
        QString plan;
        const char* index;
    } cases[] = {
        {"change query", first(ChangeQueryRows({}, oper, d), "F_ZCcode", true),
            "ix_t_bgrec_f_zccode_f_id_order"},
        {"borrow query", first(BorrowQueryRows({}, oper, d), "F_ZCcode", true),
            "ix_t_assetjy_f_zccode_f_id_order"},
        {"change list", first(ChangeListRows({}, oper, d), "F_BGdate", false),
            "ix_t_bgrec_f_bgdate_f_id_order"},
        {"borrow list", first(BorrowListRows({}, oper, d), "F_JYdate", false),
            "ix_t_assetjy_f_jydate_f_id_order"},
        {"repair list", first(RepairListRows({}, oper, d), "F_sendDate", false),
            "ix_t_assetxl_f_senddate_f_id_order"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.plan.contains(QLatin1String(c.index)) && !c.plan.contains(QLatin1String("Sort")))
            << c.list << ":\n"
            << c.plan.toStdString();

    // The repair query orders by the asset's code through an outer join: with no NULL code the
    // list says so, and the assets are walked in code order, each one's repairs then put in
    // order among themselves (an incremental sort, never one of every row).
    const RowQuery repairs = RepairQueryRows({}, oper, d);
    const QString repairPlan = plan("select q.\"f_id\" from (" + repairs.sql
        + ") q where q.\"f_code\" is not null "
          "order by "
        + d.textOrder("q.\"f_code\"") + " asc nulls first, q.\"f_id\" asc nulls first limit 256");
    EXPECT_TRUE(repairPlan.contains(QLatin1String("ix_t_assets_f_code_order"))
        && !repairPlan.contains(QRegularExpression(QStringLiteral("(^|-> +)Sort "))))
        << repairPlan.toStdString();
}

// The description's index kinds: the lists' order and carried columns are PostgreSQL's only;
// a misspelt kind or a carried column the table lacks is an error with its line.
TEST(SchemaModelTest, ListOrderAndIncludedColumns)
{
    SchemaModel m;
    QString err;
    ASSERT_TRUE(m.parse("table t\n  F_ID identity\n  F_code text 50\n  F_day datetime\n  F_price float\n"
                        "index t F_code,F_ID order\nindex t F_day include F_price,F_code\n",
        &err))
        << err.toStdString();
    const Dialect pg(Engine::PostgreSQL);
    const Dialect lite(Engine::SQLite);
    ASSERT_EQ(m.indexes().size(), 2);
    EXPECT_EQ(m.indexes()[0].name(), "ix_t_f_code_f_id_order");
    EXPECT_EQ(m.createIndexSql(m.indexes()[0], pg),
        "create index ix_t_f_code_f_id_order on t ((" + pg.textOrder("F_code")
            + ") nulls first, F_ID nulls first)");
    EXPECT_EQ(m.indexes()[1].name(), "ix_t_f_day_inc_f_price_f_code");
    EXPECT_EQ(m.createIndexSql(m.indexes()[1], pg),
        "create index ix_t_f_day_inc_f_price_f_code on t (F_day) include (F_price, F_code)");
    for (const SchemaIndex& i : m.indexes())
        EXPECT_TRUE(m.createIndexSql(i, lite).isEmpty()) << i.name().toStdString();

    for (const char* bad : {"index t F_code sorted", "index t F_day include F_none", "index t F_day include",
             "index t F_code trigram include F_day", "index t F_code unique order"}) {
        err.clear();
        EXPECT_FALSE(m.parse(QStringLiteral("table t\n  F_ID identity\n  F_code text 50\n  F_day datetime\n")
                + QString::fromLatin1(bad),
            &err))
            << bad;
        EXPECT_TRUE(err.startsWith("line 5:")) << bad << ": " << err.toStdString();
    }
}
