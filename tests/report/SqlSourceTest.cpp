/*
 * Runs real queries through SqlQuerySource and checks the lines a report prints from them. The
 * fixture adds three assets, each test builds a small template in code, and the document reads the
 * rows through the source it was given. What matters here is repeated reading: for a second pass,
 * for each master row, and after the table has gone.
 */
#include "ReportBuild.h"
#include "SqlQuerySource.h"
#include "TestDb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SqlSourceTest : public DbTest
{
protected:
    // A skip in the base SetUp returns from that function only, so it is checked here before the
    // database is used. The rows become A1 to A3 with prices 1.5, 3 and 4.5, which add up to 9.
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        QSqlQuery q(t.db());
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(q.prepare("insert into t_assets (F_code, F_name, F_price) values (?, ?, ?)"));
            q.addBindValue(QStringLiteral("A%1").arg(i));
            q.addBindValue(QStringLiteral("资产%1").arg(i));
            q.addBindValue(i * 1.5);
            ASSERT_TRUE(q.exec());
        }
    }
};

} // namespace

TEST_P(SqlSourceTest, AForwardOnlyQueryIsRunAgainForTheSecondPass)
{
    QSqlQuery q(t.db());
    // A forward-only result cannot be moved back to its first row, so a second pass has to execute
    // the statement again.
    q.setForwardOnly(true);
    ASSERT_TRUE(q.exec("select F_code, F_name, F_price from t_assets order by F_code"));
    SqlQuerySource src(q);
    ReportTemplate r;
    r.bands = {MakeBand(ReportBand::Kind::MasterData, 50,
                   {TextAt(0, 0, 900, 50, QStringLiteral("[frxDM.F_code] [frxDM.F_name] [frxDM.F_price]"))},
                   QStringLiteral("frxDM")),
        MakeBand(ReportBand::Kind::PageFooter, 50,
            {TextAt(0, 0, 900, 50, QStringLiteral("共[TotalPages]页 合计[SUM(frxDM.F_price)]"))})};
    ReportDocument doc(r);
    doc.setSource(QStringLiteral("frxDM"), &src);
    const QStringList expected = {QStringLiteral("A1 资产1 1.5"), QStringLiteral("A2 资产2 3"),
        QStringLiteral("A3 资产3 4.5"), QStringLiteral("共1页 合计9")};
    EXPECT_EQ(AllLines(doc), expected);
    // Counting pages and then writing them reads the rows twice.
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Csv, dir.filePath("a.csv"), {}, &error))
        << error.toStdString();
    QFile f(dir.filePath("a.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each printed line is one CSV row here, and SkipEmptyParts drops the empty piece after a
    // closing line break.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), expected);
}

TEST_P(SqlSourceTest, ADetailQueryIsRunForEachMasterRow)
{
    QSqlQuery parts(t.db());
    ASSERT_TRUE(parts.exec("select F_ID, F_code from t_assets order by F_code"));
    QSqlQuery master(t.db());
    // Leaving out A2 makes a detail that ignores its master show up: only 资产1 and 资产3 may be
    // printed.
    ASSERT_TRUE(master.exec("select F_ID, F_code from t_assets where F_code <> 'A2' order by F_code"));
    QSqlQuery detail(t.db());
    // Prepared but not executed, because :id has no value until a master row is current.
    // followMaster then supplies it from that row's F_ID.
    ASSERT_TRUE(detail.prepare("select F_name from t_assets where F_ID = :id"));
    SqlQuerySource masterSource(master);
    SqlQuerySource detailSource(detail);
    detailSource.followMaster(QStringLiteral("F_ID"), QStringLiteral(":id"));
    ReportTemplate r;
    r.bands = {MakeBand(ReportBand::Kind::MasterData, 50,
                   {TextAt(0, 0, 500, 50, QStringLiteral("[frxMain.F_code]"))}, QStringLiteral("frxMain")),
        MakeBand(ReportBand::Kind::DetailData, 50,
            {TextAt(0, 0, 500, 50, QStringLiteral("-[frxDetail1.F_name]"))}, QStringLiteral("frxDetail1"))};
    ReportDocument doc(r);
    doc.setSource(QStringLiteral("frxMain"), &masterSource);
    doc.setSource(QStringLiteral("frxDetail1"), &detailSource);
    EXPECT_EQ(AllLines(doc),
        QStringList({QStringLiteral("A1"), QStringLiteral("-资产1"), QStringLiteral("A3"),
            QStringLiteral("-资产3")}));
    EXPECT_TRUE(detailSource.lastError().isEmpty()) << detailSource.lastError().toStdString();
}

QX_INSTANTIATE_ENGINES(SqlSourceTest);

// Uses a table of its own that can be dropped between two reads without touching the fixture's
// data.
TEST_P(SqlSourceTest, AQueryThatCannotBeRunAgainFailsTheExportAndIsReported)
{
    ASSERT_TRUE(t.dm().ExecSql("create table t_scratch (F_code varchar(10))"));
    ASSERT_TRUE(t.dm().ExecSql("insert into t_scratch (F_code) values ('S1')"));
    QSqlQuery q(t.db());
    q.setForwardOnly(true);
    ASSERT_TRUE(q.exec("select F_code from t_scratch"));
    SqlQuerySource src(q);
    ReportTemplate r;
    r.bands = {MakeBand(ReportBand::Kind::MasterData, 50,
        {TextAt(0, 0, 900, 50, QStringLiteral("[frxDM.F_code]"))}, QStringLiteral("frxDM"))};
    ReportDocument doc(r);
    doc.setSource(QStringLiteral("frxDM"), &src);
    // The first read succeeds and leaves no notes, so the failure below can only come from reading
    // again.
    EXPECT_EQ(AllLines(doc), QStringList({QStringLiteral("S1")}));
    EXPECT_TRUE(doc.notes().isEmpty());

    // The export reads the rows again, and the table is gone meanwhile.
    q.finish();
    // The finish above releases the result first, since an engine such as SQLite refuses to drop a
    // table that a running select still uses.
    ASSERT_TRUE(t.dm().ExecSql("drop table t_scratch"));
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(doc.exportTo(ReportDocument::Format::Csv, dir.filePath("a.csv"), {}, &error));
    // Only the start is compared, because the rest of the message depends on the database engine.
    EXPECT_TRUE(error.startsWith(QStringLiteral("数据源 frxDM 读取失败："))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("a.csv"))) << "no short file that looks complete";
    // The failure has to reach the notes as well, in the same words that exportTo returned.
    EXPECT_EQ(doc.notes().value(0), error);
}
