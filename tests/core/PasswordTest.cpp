#include "PassScramble.h"
#include "PasswordHash.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(PassScramble, GetPassUndoesSavePass)
{
    const QStringList cases
        = {QString(), "sa", "P@ss w0rd ", QStringLiteral("密码'%_[\";"), QString(300, QLatin1Char('x'))};
    for (const QString& plain : cases) {
        const QString stored = SavePass(plain);
        EXPECT_EQ(GetPass(stored), plain) << plain.toStdString();
        if (!plain.isEmpty()) {
            EXPECT_FALSE(stored.contains(plain)) << "stored in the clear: " << plain.toStdString();
        }
    }
    EXPECT_EQ(SavePass(""), "");
    EXPECT_EQ(GetPass(""), "");
    // A password typed into Config.ini by hand is taken as it stands.
    EXPECT_EQ(GetPass("plainsecret"), "plainsecret");
}

TEST(PasswordHash, VerifiesExactlyTheHashedPassword)
{
    const QString stored = PasswordHash::hash(QStringLiteral("Secret 密码"));
    ASSERT_TRUE(PasswordHash::isHash(stored));
    EXPECT_TRUE(PasswordHash::verify(stored, QStringLiteral("Secret 密码")));
    EXPECT_FALSE(PasswordHash::verify(stored, QStringLiteral("secret 密码")));
    EXPECT_FALSE(PasswordHash::verify(stored, QStringLiteral("Secret 密码 ")));
    EXPECT_FALSE(PasswordHash::verify(stored, QString()));
    // Two hashes of one password differ (salted), both verify.
    EXPECT_NE(PasswordHash::hash("a"), PasswordHash::hash("a"));

    const QString empty = PasswordHash::hash(QString());
    EXPECT_TRUE(PasswordHash::verify(empty, QString()));
    EXPECT_FALSE(PasswordHash::verify(empty, "x"));
    // No stored value is the empty password; a value that is no hash matches nothing.
    EXPECT_TRUE(PasswordHash::verify(QString(), QString()));
    EXPECT_FALSE(PasswordHash::verify(QString(), "x"));
    EXPECT_FALSE(PasswordHash::verify("x", "x"));
}
