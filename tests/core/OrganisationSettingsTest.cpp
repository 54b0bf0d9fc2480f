/*
 * Checks the organisation's settings: which email addresses look plausible, how a homepage gets
 * its scheme, and how company details, custom settings and new asset codes are stored. The first
 * two are tested without a database. The others save through DataServices and then read the result
 * back, in part with plain queries of their own.
 */
#include "OrganisationSettings.h"
#include "TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(OrganisationSettings, PlausibleEmailAddresses)
{
    const std::pair<const char*, bool> cases[] = {
        {"info@example.com", true},
        {"a.b-c_d@mail.example.cn", true},
        {"x@ab.cde", true},
        {"x@abc.de", false}, // two letters after the first dot
        {"x@ab.de.com", true}, // what follows the first dot counts whole
        {"x@abcd.e", false},
        {"@example.com", false},
        {"info.example.com", false},
        {"in..fo@example.com", false},
        {"张三@example.com", false},
        {"a b@example.com", false},
        {"x@abc", false},
        {"", false},
    };
    for (const auto& [text, plausible] : cases)
        EXPECT_EQ(OrganisationSettings::PlausibleEmail(QString::fromUtf8(text)), plausible) << text;
}

TEST(OrganisationSettings, HomepageGetsAScheme)
{
    EXPECT_EQ(OrganisationSettings::HomepageUrl(" www.example.com "), "http://www.example.com");
    EXPECT_EQ(OrganisationSettings::HomepageUrl("https://example.com"), "https://example.com");
    EXPECT_EQ(OrganisationSettings::HomepageUrl("http://example.com"), "http://example.com");
    EXPECT_EQ(OrganisationSettings::HomepageUrl(""), "");
}

class OrganisationSettingsTest : public DbTest
{
protected:
    // Joins code and code key of each asset in identity order, so one comparison shows that both
    // columns changed together.
    QStringList codes()
    {
        QSqlQuery q(t.db());
        EXPECT_TRUE(q.exec("select F_code, F_codeKey from t_assets order by F_ID"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString();
        return out;
    }
};

TEST_P(OrganisationSettingsTest, CompanyDetailsAndCustomSettingsAreStored)
{
    CompanyDetails d;
    d.name = QString::fromUtf8("  星河机械厂 ");
    d.email = "info@example.com";
    d.profile = "O'Brien";
    ASSERT_TRUE(OrganisationSettings::SaveCompany(t.dm(), d));
    const CompanyDetails back = OrganisationSettings::LoadCompany(t.dm());
    EXPECT_EQ(back.name, QString::fromUtf8("星河机械厂"));
    EXPECT_EQ(back.profile, "O'Brien");

    // Sixteen entries, because setting n sits at index n and index 0 stays unused.
    QStringList values(16);
    for (int n = 1; n <= 15; ++n)
        values[n] = QStringLiteral("v%1").arg(n);
    ASSERT_TRUE(OrganisationSettings::SaveCustomSettings(t.dm(), values, true));
    QSqlQuery q(t.db());
    ASSERT_TRUE(q.exec("select F_Value from KeyValue order by F_ID"));
    int n = 0;
    // The increment comes first, so the first row is compared with values[1]. The loop could also
    // end early on too few rows, which is why n is checked afterwards.
    while (q.next() && n < 15)
        EXPECT_EQ(q.value(0).toString(), values[++n]);
    EXPECT_EQ(n, 15);
    EXPECT_EQ(t.dm().QueryInt("select count(*) from SysInfo where F_awokeFlag = 1"), 1);
}

TEST_P(OrganisationSettingsTest, RenumberingGivesEightDigitsOrRefuses)
{
    // The second asset's new code is the first one's present code.
    ASSERT_TRUE(t.dm().ExecSql(
        "insert into t_assets (F_ID, F_code, F_codeKey) values (1, '00000025', '00000025'), (25, 'A', 'a')"));
    // Identity 1 gives 00000001 and identity 25 gives 00000025, a code that asset 1 still holds
    // when the work begins. The renumbering has to get past that overlap.
    ASSERT_EQ(OrganisationSettings::RenumberAssets(t.dm()), OrganisationSettings::RenumberOutcome::Done);
    EXPECT_EQ(codes(), QStringList({"00000001/00000001", "00000025/00000025"}));

    ASSERT_TRUE(
        t.dm().ExecSql("insert into t_assets (F_ID, F_code, F_codeKey) values (123456789, 'B', 'b')"));
    // 123456789 has nine digits and cannot fit into eight.
    EXPECT_EQ(
        OrganisationSettings::RenumberAssets(t.dm()), OrganisationSettings::RenumberOutcome::IdentityTooLong);
    // A refusal leaves every row as it was, including those that would have fitted.
    EXPECT_EQ(codes(), QStringList({"00000001/00000001", "00000025/00000025", "B/b"}));
}

QX_INSTANTIATE_ENGINES(OrganisationSettingsTest);
