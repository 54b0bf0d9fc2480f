/*
 * Checks the generator of demonstration data by querying what it wrote. The first test fills a
 * register of 300 assets, verifies that codes, categories, amounts and attached records agree with
 * each other, and then expects a second fill to be refused. The other test fills separate
 * databases and compares dumps, to show that equal seeds give equal assets. Many checks count the
 * offending rows and expect 0.
 */
#include "DemoData.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QHash>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// Built on EngineTest because the tests create their databases themselves; one of them needs
// three.
class DemoDataTest : public EngineTest
{
};

namespace {

QStringList rows(DataServices& dm, const QString& sql)
{
    QStringList out;
    QSqlQuery q(dm.database());
    // A failed query comes back as a single row with the error text, so a comparison fails and
    // shows the reason.
    if (!dm.run(q, sql, {}))
        return {QStringLiteral("error: ") + dm.lastError()};
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << SqlValue::text(q.value(i));
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

TEST_P(DemoDataTest, FillsAConsistentRegisterOnlyIntoAnEmptyOne)
{
    TestDb t(GetParam());
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    DataServices& dm = t.dm();
    QString err;
    ASSERT_TRUE(DemoData::fill(dm, {300}, &err)) << err.toStdString();

    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets"), 300);
    // Null is asked for separately, because in SQL a comparison with null is not true and such
    // rows would slip through.
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_mainID is null or F_mainID <> F_ID"), 0);
    // 300 different non-empty codes among 300 rows mean that no code is missing or used twice.
    EXPECT_EQ(dm.QueryInt("select count(distinct F_code) from t_assets where F_code <> ''"), 300);
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_type not in "
                          "(select F_likecode from t_treecode where F_flag = 'type')"),
        0);
    EXPECT_EQ(dm.QueryInt("select count(distinct F_Method) from t_assets where F_Method in "
                          "('不计提折旧', '平均年限法', '年数总和法', '双倍余额递减法')"),
        4);
    // Every coded field holds an entry of its list, as the drop-downs would have offered it.
    EXPECT_EQ(
        dm.QueryInt(
            "select count(*) from t_assets a where "
            "not exists (select 1 from t_code c where c.F_type = 'usedept' and c.F_name = a.F_useDept) or "
            "not exists (select 1 from t_code c where c.F_type = 'user' and c.F_name = a.F_user) or "
            "not exists (select 1 from t_code c where c.F_type = 'usestate' and c.F_name = a.F_useState) or "
            "not exists (select 1 from t_code c where c.F_type = 'unit' and c.F_name = a.F_unit) or "
            "not exists (select 1 from t_code c where c.F_type = 'addtype' and c.F_name = a.F_addtype)"),
        0);
    // Half a cent of tolerance absorbs floating point rounding. F_Rate is a percentage: an
    // original value of 2000 at a rate of 5 needs an end value of 100.
    EXPECT_EQ(
        dm.QueryInt("select count(*) from t_assets where abs(F_OriginValue - F_amount * F_price) > 0.005 "
                    "or abs(F_EndValue - F_OriginValue * F_Rate / 100.0) > 0.005 or F_UseYears < 1"),
        0);
    // Makes sure there are disposed assets at all, or the next check would pass on nothing.
    EXPECT_GT(dm.QueryInt("select count(*) from t_assets where F_delFlag = 1"), 0);
    EXPECT_EQ(dm.QueryInt("select count(*) from t_assets where F_delFlag = 1 and (F_delDate is null or "
                          "not exists (select 1 from t_code c where c.F_type = 'deltype' and c.F_name = "
                          "t_assets.F_delType))"),
        0);

    // Category paths: two backslashes, then the names from the top down joined by one backslash.
    QHash<QString, QStringList> nodes; // code -> name, path
    for (const QString& row :
        rows(dm, "select F_code, F_name, F_likecode from t_treecode where F_flag = 'type'")) {
        const QStringList f = row.split(QLatin1Char('|'));
        // Field 0 becomes the key; the value keeps name and path as its entries 0 and 1.
        nodes.insert(f.value(0), f.mid(1));
    }
    EXPECT_GE(nodes.size(), 20);
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        const QString& code = it.key();
        // Each level of the tree adds three characters to the code, so cutting off the last three
        // gives the parent.
        ASSERT_TRUE(code.size() % 3 == 0 && code.size() > 0) << code.toStdString();
        const QString parentPath
            = code.size() == 3 ? QStringLiteral("\\") : nodes.value(code.left(code.size() - 3)).value(1);
        // A top node 001 starts from a single backslash and gets a second one before its name.
        // Node 001002 takes the path of 001 plus one backslash and its own name. A parent that is
        // not in the table yields an empty path and is caught here.
        ASSERT_FALSE(parentPath.isEmpty()) << "orphan " << code.toStdString();
        EXPECT_EQ(it.value().value(1), parentPath + QLatin1Char('\\') + it.value().value(0))
            << code.toStdString();
    }

    // Attached records belong to existing cards and copy the owning card's code.
    for (const char* table : {"t_setREC", "t_FileREC", "t_BGrec", "t_AssetXL", "t_AssetJY"}) {
        // An empty table would let the following check pass without testing anything.
        EXPECT_GT(dm.QueryInt(QStringLiteral("select count(*) from %1").arg(table)), 0) << table;
        EXPECT_EQ(
            dm.QueryInt(QStringLiteral("select count(*) from %1 r where not exists (select 1 from t_assets a "
                                       "where a.F_mainID = r.F_mainID and a.F_code = r.F_ZCcode)")
                            .arg(table)),
            0)
            << table;
    }
    EXPECT_EQ(dm.QueryInt("select count(*) from t_imageREC r where not exists "
                          "(select 1 from t_assets a where a.F_mainID = r.F_mainID)"),
        0);
    // A returned lending (flag 1) needs a return date no earlier than the lending date, and an
    // open one (flag 0) must have none.
    EXPECT_EQ(
        dm.QueryInt(
            "select count(*) from t_AssetJY where (F_flag = 1 and (F_GHdate is null or F_GHdate < F_JYdate)) "
            "or (F_flag = 0 and F_GHdate is not null) or F_flag not in (0, 1)"),
        0);
    // Both states have to occur, so that neither half of the check above is idle.
    EXPECT_EQ(dm.QueryInt("select count(distinct F_flag) from t_AssetJY"), 2);

    QSqlQuery q(dm.database());
    ASSERT_TRUE(dm.run(q, "select F_fileExt, F_SETimage from t_imageREC", {}));
    int pictures = 0;
    while (q.next()) {
        QImage image;
        // The stored extension begins with a dot: ".png" becomes "PNG", the format name handed to
        // the decoder.
        EXPECT_TRUE(
            image.loadFromData(q.value(1).toByteArray(), q.value(0).toString().mid(1).toUpper().toLatin1()));
        EXPECT_EQ(image.size(), QSize(160, 120));
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
    ASSERT_TRUE(dm.run(q, "select F_ZCcode, F_fileOLE from t_FileREC", {}));
    // Each attached file must mention the code of the card it belongs to.
    while (q.next())
        EXPECT_TRUE(QString::fromUtf8(q.value(1).toByteArray()).contains(q.value(0).toString()));

    // A second run refuses and writes nothing at all.
    const QString tables[] = {"t_assets", "t_code", "t_treecode", "t_setREC", "t_imageREC", "t_AssetJY"};
    QStringList before;
    for (const QString& table : tables)
        before << QString::number(dm.QueryInt("select count(*) from " + table));
    // Emptied so that the text checked below can only come from the refused run.
    err.clear();
    EXPECT_FALSE(DemoData::fill(dm, {300}, &err));
    EXPECT_FALSE(err.isEmpty());
    QStringList after;
    for (const QString& table : tables)
        after << QString::number(dm.QueryInt("select count(*) from " + table));
    EXPECT_EQ(after, before);
}

TEST_P(DemoDataTest, TheSeedAloneDecidesTheRegister)
{
    const QString dump
        = QStringLiteral("select F_code, F_name, F_type, F_spec, F_useDept, F_OriginValue, F_begDate, "
                         "F_Method from t_assets order by F_code");
    // Every call works in a database of its own that is gone on return. A failed assertion leaves
    // only the lambda, with the list still empty, and the size check below then reports it.
    auto fill = [&](DemoData::Options options, QStringList* out) {
        TestDb t(GetParam());
        ASSERT_TRUE(t.ok()) << t.error().toStdString();
        QString err;
        ASSERT_TRUE(DemoData::fill(t.dm(), options, &err)) << err.toStdString();
        *out = rows(t.dm(), dump);
        if (!options.attachments) {
            // The four counts are added up in one query, so a single "0" shows that no attachment
            // was written.
            EXPECT_EQ(rows(t.dm(),
                          "select (select count(*) from t_setREC) + (select count(*) from t_FileREC) + "
                          "(select count(*) from t_imageREC) + (select count(*) from t_AssetJY)"),
                QStringList {"0"});
        }
    };
    QStringList first, again, other;
    fill({40, 7, true}, &first);
    // Same seed but no attachments: making them must not shift the random choices for the assets
    // themselves.
    fill({40, 7, false}, &again);
    fill({40, 8, true}, &other);
    EXPECT_EQ(first.size(), 40);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

QX_INSTANTIATE_ENGINES(DemoDataTest);
