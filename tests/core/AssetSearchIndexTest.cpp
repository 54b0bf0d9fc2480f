/*
 * Runs the same searches by plain scan and through the index, and fails wherever the two list
 * different keys. The fixture fills the register with awkward texts, and the tests then change it
 * by SQL, card save, import, renumbering and clearing. Writes are first noted as pending and later
 * brought in by a catch-up, so the first test compares both before and after that step. The later
 * tests cover other filters and sums, the schema upgrade, and a search made while another
 * connection is writing. Where the engine is not SQLite the index is expected to stay out of the
 * statement, and the comparisons still have to hold.
 */
#include "AssetSearchIndex.h"
#include "AssetCard.h"
#include "AssetListQuery.h"
#include "DataClearing.h"
#include "DbTransaction.h"
#include "ImportCheck.h"
#include "ImportField.h"
#include "ImportPreview.h"
#include "ImportWriter.h"
#include "KeyedRowSource.h"
#include "OperState.h"
#include "OrganisationSettings.h"
#include "RowVersion.h"
#include "SchemaManager.h"
#include "SheetTable.h"
#include "SpreadsheetReader.h"
#include "SqliteBusyWait.h"
#include "TestDb.h"
#include "TextFold.h"
#include "Workstation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The quick search through the index finds exactly what the scan finds, whatever wrote the
// register since: the index only narrows the rows the search's own condition reads.
class AssetSearchIndexTest : public DbTest
{
protected:
    // Inserts by plain SQL, past the card editor, so whatever notes the asset for the index must
    // work in the database itself. A default QVariant binds as NULL, which is how the row without
    // texts is made. The fixed department 技术部 and value 10 are what the sums test later changes
    // for some rows.
    void addAsset(const QVariant& code, const QVariant& name, const QVariant& address = {})
    {
        ASSERT_TRUE(t.dm().ExecSql(
            QStringLiteral("insert into t_assets (F_code, F_name, F_address, F_useDept, "
                           "F_OriginValue, F_useYears, F_delFlag) values (:c, :n, :a, '技术部', 10, 5, 0)"),
            {{"c", code}, {"n", name}, {"a", address}}));
    }
    // Makes 19 assets: 18 named ones coded ZC0001 to ZC0018, then ZC9999 whose name and address
    // are NULL. The names mix case pairs, full-width letters, LIKE wildcards, a quote and an empty
    // text, so that folding, escaping and missing values are all exercised by one register.
    void addRegister()
    {
        const char* names[]
            = {"ÄÖZ1", "äöz2", "ＡＢＣ９", "abc9", "DELL 电脑", "电脑桌", "50% 投影", "ΟΔΟΣ", "it's_ok", "",
                "Straße", "投", "a_b%c", "ǅ 二合字母", "笔记本电脑 A1", "ς 终", "K 开尔文", "脑电图 电脑"};
        int i = 0;
        for (const char* n : names)
            addAsset(QStringLiteral("ZC%1").arg(++i, 4, 10, QLatin1Char('0')), u(n), u("3号楼201"));
        addAsset(QStringLiteral("ZC9999"), QVariant(), QVariant()); // NULL texts
    }
    // The keys a statement lists, in its order.
    std::vector<qint64> keys(const AssetListStatement& s)
    {
        std::vector<qint64> out;
        QSqlQuery q(t.db());
        EXPECT_TRUE(t.dm().run(q, s.sql(), s.params)) << t.dm().lastError().toStdString();
        while (q.next())
            out.push_back(q.value("F_ID").toLongLong());
        return out;
    }
    // Each search, through the index (its candidates forced, whatever share they are) and through
    // Prepare, lists what the scan lists.
    void expectSameAsScan(const char* when)
    {
        // item picks the searched column and text is what the operator types, before trimming and
        // folding.
        struct Case
        {
            int item;
            const char* text;
        };
        // One-character texts take the prefix form of the index query, longer ones the pair form.
        // The text 电脑电 is there for a false candidate: the name 脑电图 电脑 holds both its pairs, 电脑
        // and 脑电, but not the three characters in a row, so the search's own condition must still
        // drop it. 新电视 and 影仪 d fit no name at first and begin to match after later writes.
        const Case cases[] = {{2, "电"}, {2, "a"}, {2, "%"}, {2, "_"}, {2, "'"}, {2, "k"}, {2, "σ"},
            {2, "电脑"}, {2, "äÖ"}, {2, "ss"}, {2, "50"}, {2, "%_"}, {2, "ǆ"}, {2, " 电脑 "}, {2, "dell 电"},
            {2, "ABC9"}, {2, "it's_"}, {2, "ΟΔΟ"}, {2, "straß"}, {2, "本电脑 a"}, {2, "b%c"}, {2, "电脑电"},
            {2, "新电视"}, {2, "影仪 d"}, {2, "没有的"}, {2, ""}, {1, "zc00"}, {1, "9"}, {7, "号楼2"},
            {8, "x"}};
        // Counts the statements that really name the index table. Without it the comparisons would
        // also pass if the forced query were ignored and both sides scanned.
        int indexed = 0;
        for (const Case& c : cases) {
            AssetListFilter f;
            f.searchItem = c.item;
            f.searchText = u(c.text);
            const std::vector<qint64> scan = keys(BuildAssetList(f, OperState(), t.dialect()));
            AssetListFilter forced = f;
            // The match text must be trimmed and folded before it is cut into pairs, as this call
            // bypasses Prepare. For " 电脑 " the untrimmed text would ask for pairs with a space in
            // them.
            forced.searchMatch = AssetSearchIndex::MatchQuery(c.item, FoldText(f.searchText.trimmed()));
            const AssetListStatement viaIndex = BuildAssetList(forced, OperState(), t.dialect());
            indexed += viaIndex.where.contains(QLatin1String("t_assetSearch"));
            EXPECT_EQ(keys(viaIndex), scan) << when << ": " << c.text;
            // Here Prepare decides by itself what to put into the filter, so only the result is
            // compared and not the route taken.
            AssetListFilter prepared = f;
            AssetSearchIndex::Prepare(t.dm(), &prepared);
            EXPECT_EQ(keys(BuildAssetList(prepared, OperState(), t.dialect())), scan)
                << when << ": " << c.text;
        }
        // Only SQLite has the index; every search with a text goes through it there.
        EXPECT_EQ(indexed, t.dialect().isSQLite() ? int(std::size(cases)) - 1 : 0) << when;
    }
    // Brings pending assets into the index and requires that none is left on SQLite. The call
    // itself must succeed on the other engine too, where the pending table is not queried.
    void catchUp()
    {
        QString error;
        ASSERT_TRUE(AssetSearchIndex::CatchUp(t.dm(), -1, &error)) << error.toStdString();
        if (t.dialect().isSQLite())
            EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assetSearchPending"), 0);
    }
    // Takes the rows through the whole import: file, sheet, field mapping, preview, check and
    // commit. The headings must be ones Preselect recognises and the rows must raise no issue, or
    // the helper stops before writing.
    void importRows(const QString& csv)
    {
        const QString path = t.dir() + QStringLiteral("/in.csv");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(csv.toUtf8());
        // Closed before the reader opens the path, so that buffered text has reached the file.
        f.close();
        QString error;
        auto reader = SpreadsheetReader::open(path, &error);
        ASSERT_TRUE(reader) << error.toStdString();
        SheetTable sheet;
        ASSERT_TRUE(sheet.load(*reader, 0, {}, &error)) << error.toStdString();
        bool ok = false;
        QList<ImportField> fields = ImportMapping::Load(t.dm(), QStringLiteral("t_Assets"), &ok);
        ASSERT_TRUE(ok);
        ImportMapping::Preselect(fields, sheet.headings());
        ImportPreview preview;
        preview.build(&sheet, fields);
        const ImportRegister known = ImportCheck::LoadRegister(t.dm(), &ok);
        const ImportCheckResult check = ImportCheck::Run(preview, true, known);
        ASSERT_TRUE(check.issues.isEmpty());
        const ImportCommitResult r = ImportWriter::Commit(t.dm(), QStringLiteral("t_Assets"), preview,
            QStringLiteral("管理员"), QDate(2024, 5, 6), {}, &check);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
};

// Pins the token format that stored texts and queries must share; if one side changed alone,
// searches would silently miss rows.
TEST(AssetSearchIndexTokens, EveryCharacterBeginsOneTokenAndAQueryAsksForItsPairs)
{
    // Column letter, then the pair's code points in hexadecimal; the end of the text is 0.
    EXPECT_EQ(AssetSearchIndex::Tokens(2, u("电脑")), QStringLiteral("h007535008111 h008111000000"));
    // A single character has no pair, so it is asked for as a prefix: h007535* meets
    // h007535008111, the token that 电脑 stores for its first character.
    EXPECT_EQ(AssetSearchIndex::MatchQuery(2, u("电")), QStringLiteral("h007535*"));
    // The query has no token for b followed by the end of text, unlike a stored text. With one, ab
    // would be found only at the end of a value.
    EXPECT_EQ(AssetSearchIndex::MatchQuery(1, u("ab")), QStringLiteral("g000061000062"));
    // The pair aa occurs twice in aaa but is asked for once.
    EXPECT_EQ(AssetSearchIndex::MatchQuery(8, u("aaa")), QStringLiteral("n000061000061"));
    // Items 0 and 9 have no column letter and give an empty query, as an empty text does.
    EXPECT_EQ(AssetSearchIndex::MatchQuery(0, u("ab")), QString());
    EXPECT_EQ(AssetSearchIndex::MatchQuery(9, u("ab")), QString());
    EXPECT_EQ(AssetSearchIndex::MatchQuery(2, QString()), QString());
}

TEST_P(AssetSearchIndexTest, FindsWhatTheScanFindsAfterEveryKindOfWrite)
{
    // The order of the steps matters: each comparison runs on the state left by the writes before
    // it, first with pending rows and then with the pending list emptied.
    addRegister();
    expectSameAsScan("noted, not yet brought in");
    catchUp();
    expectSameAsScan("brought in");

    // Another client's plain writes: a rename (also of case only), a text set to NULL, a delete.
    ASSERT_TRUE(t.dm().ExecSql(u("update t_assets set F_name = 'DELL 笔记本' where F_name = '电脑桌'")));
    // Changes one letter's case and adds 新电视, so a search that had found nothing now has to find
    // this asset.
    ASSERT_TRUE(t.dm().ExecSql(u("update t_assets set F_name = 'abC9 新电视' where F_name = 'abc9'")));
    // The old text's tokens must stop matching even though there is no new text to replace them.
    ASSERT_TRUE(t.dm().ExecSql(u("update t_assets set F_name = null where F_name = 'Straße'")));
    ASSERT_TRUE(t.dm().ExecSql(u("delete from t_assets where F_name = '50% 投影'")));
    expectSameAsScan("edited by SQL");
    catchUp();
    expectSameAsScan("edited by SQL, brought in");

    // The card editor's save.
    const int id = t.dm().QueryInt(u("select F_ID from t_assets where F_name = 'ΟΔΟΣ'"));
    QSqlQuery q(t.db());
    ASSERT_TRUE(t.dm().run(q, "select * from t_assets where F_ID = :id", {{"id", id}}) && q.next());
    AssetCard card = LoadAssetCard(q.record(), QDate(2024, 5, 6));
    // The row version belongs to the same read as the card; the save compares it to notice a
    // change made in between.
    const RowRef seen = RowRef::fromFields(q.value("F_ID"), q.value("F_rowver"));
    // Ends the select before the save, since an open read statement on SQLite can get in the way
    // of a write. The record and the version have to be taken from the query before this.
    q.finish();
    card.name = u("投影仪 DELL");
    const AssetSaveResult saved = SaveAssetCard(t.dm(), card, seen, u("管理员"), QDate(2024, 5, 6));
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    expectSameAsScan("saved by the card");

    // An import's bulk insert, then the codes renumbered.
    importRows(u("资产编号,资产名称\nIMP1,导入的电脑\nIMP2,50% 投影 ss\n"));
    expectSameAsScan("imported");
    // Empties the pending list first, so that what is pending afterwards comes from the
    // renumbering alone.
    catchUp();
    ASSERT_EQ(OrganisationSettings::RenumberAssets(t.dm()), OrganisationSettings::RenumberOutcome::Done);
    expectSameAsScan("renumbered");
    catchUp();
    expectSameAsScan("renumbered, brought in");

    // Data clearing empties the register; the index lets go of it whole.
    DataClearing::Choice assets {};
    // The other choices stay false from the value initialisation, so this clears one group and not
    // the rest.
    assets[0] = true;
    ASSERT_TRUE(DataClearing::Clear(t.dm(), assets));
    catchUp();
    expectSameAsScan("cleared");
    // Adding after the clearing shows that the index still takes new assets once it has been
    // emptied.
    addAsset(u("N1"), u("新电脑"));
    expectSameAsScan("cleared, then added");
}

// The search's other conditions combine with the index's candidates: the department restriction,
// a navigation filter and the disposed filter give the same count and footer sum either way.
TEST_P(AssetSearchIndexTest, CombinesWithTheListsOtherConditionsAndKeepsTheSums)
{
    // With keys 1 to 19, the next two updates leave 12 addressed assets in 技术部, of which 4, 8 and
    // 16 are marked disposed. The other department gets value 7 instead of 10, so a row leaking in
    // from there would change the sum as well as the count.
    addRegister();
    ASSERT_TRUE(
        t.dm().ExecSql(u("update t_assets set F_useDept = '财务部', F_OriginValue = 7 where F_ID % 3 = 0")));
    ASSERT_TRUE(t.dm().ExecSql(u("update t_assets set F_delFlag = 1 where F_ID % 4 = 0")));
    catchUp();
    OperState oper;
    oper.DeptFlag = 1;
    oper.OperDept = u("技术部");
    // Both settings run, because the index's candidates must be narrowed by the disposed filter in
    // the same way as scanned rows.
    for (const bool disposed : {false, true}) {
        AssetListFilter f;
        f.searchItem = 7;
        f.searchText = u("号楼");
        f.listAll = false;
        f.listType = 0;
        f.listValue = u("技术部");
        f.includeDisposed = disposed;
        AssetListFilter indexed = f;
        indexed.searchMatch = AssetSearchIndex::MatchQuery(7, FoldText(f.searchText));
        KeyedRowSource scan, viaIndex;
        QString error;
        ASSERT_EQ(scan.open(t.dm(), BuildAssetList(f, oper, t.dialect()).query(), {"F_OriginValue"}, &error),
            KeyedRowSource::Outcome::Ok)
            << error.toStdString();
        ASSERT_EQ(viaIndex.open(
                      t.dm(), BuildAssetList(indexed, oper, t.dialect()).query(), {"F_OriginValue"}, &error),
            KeyedRowSource::Outcome::Ok)
            << error.toStdString();
        // Two empty lists would agree on everything below, so the scan has to find something
        // first.
        EXPECT_GT(scan.count(), 0);
        EXPECT_EQ(viaIndex.count(), scan.count()) << disposed;
        const int field = scan.fieldIndex("F_OriginValue");
        EXPECT_EQ(viaIndex.sum(field), scan.sum(field)) << disposed;
        // Compares position by position, which checks the order as well as the set of rows.
        for (int r = 0; r < scan.count(); ++r)
            EXPECT_EQ(viaIndex.identity(r), scan.identity(r));
    }
}

// The upgrade of a register without the index (an older schema) fills it for the assets there, and
// an upgrade after assets were written past the triggers brings those in too.
TEST_P(AssetSearchIndexTest, TheUpgradeFillsTheIndexForTheAssetsThere)
{
    if (!t.dialect().isSQLite())
        GTEST_SKIP() << "only SQLite has the index";
    // Takes the index out before the assets are added, so nothing can have noted them and the
    // upgrade has to find them by itself.
    for (const QString& sql : AssetSearchIndex::DropSql())
        ASSERT_TRUE(t.dm().ExecSql(sql)) << sql.toStdString();
    addRegister();
    QString error;
    ASSERT_TRUE(SchemaManager(t.db(), t.dialect()).upgrade(&error)) << error.toStdString();
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assetSearchPending"), 0);
    // One text row per asset is expected, including the asset whose texts are NULL.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assetSearchText"),
        t.dm().QueryInt("select count(*) from t_assets"));
    expectSameAsScan("upgraded");

    // Without the insert trigger the next asset is neither indexed nor pending. A pending count of
    // 0 would therefore prove nothing, and the search for 电脑 in the comparison is what shows that
    // the upgrade found it.
    ASSERT_TRUE(t.dm().ExecSql("drop trigger qx_search_i_t_assets"));
    addAsset(u("N2"), u("触发器外的电脑"));
    ASSERT_TRUE(SchemaManager(t.db(), t.dialect()).upgrade(&error)) << error.toStdString();
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assetSearchPending"), 0);
    expectSameAsScan("written past the triggers, upgraded");
}

// A keystroke does not wait for another workstation's write to bring the index up to date: the
// assets noted since are searched as candidates, and found.
TEST_P(AssetSearchIndexTest, AKeystrokeDuringAnotherWorkstationsWriteFindsTheNotedAssets)
{
    if (!t.dialect().isSQLite())
        GTEST_SKIP() << "only SQLite has the index";
    addRegister();
    catchUp();
    // Leaves exactly one asset pending, the one that the search below must find.
    addAsset(u("N1"), u("刚加的投影仪"));
    Workstation other(t);
    ASSERT_TRUE(other.ok()) << other.error();
    // Holds the other connection's write transaction open. The pointer allows it to be ended in
    // the middle of the test.
    auto writing = std::make_unique<DbTransaction>(other.dm().database());
    ASSERT_TRUE(writing->ok());
    AssetListFilter f;
    f.searchItem = 2;
    f.searchText = u("投影仪");
    QElapsedTimer timer;
    timer.start();
    AssetSearchIndex::Prepare(t.dm(), &f);
    // Waiting for the lock would take up to the full busy timeout; staying under half of it shows
    // that Prepare gave up or went on without waiting.
    EXPECT_LT(timer.elapsed(), SqliteBusyWait::TimeoutMs / 2);
    // Still pending, so the asset found below cannot have come from a catch-up.
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assetSearchPending"), 1);
    // Set directly so that the next check goes through the index, whatever Prepare left in the
    // filter.
    f.searchMatch = AssetSearchIndex::MatchQuery(2, f.searchText);
    // The register's 50% 投影 and 投 share characters with the search but do not contain 投影仪, so one
    // row is right.
    EXPECT_EQ(keys(BuildAssetList(f, OperState(), t.dialect())).size(), 1u);
    // Destroying the uncommitted transaction frees the write lock, and the next Prepare can bring
    // the asset in.
    writing.reset();
    AssetSearchIndex::Prepare(t.dm(), &f);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from t_assetSearchPending"), 0);
}

QX_INSTANTIATE_ENGINES(AssetSearchIndexTest);
