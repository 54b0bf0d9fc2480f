/*
 * Runs the backup action as the command line does, against a real SQLite database and temporary
 * folders. One test covers the file written and the old ones removed, the other the refusals,
 * which must come back as false.
 */
#include "DatabaseBackup.h"
#include "SetupActions.h"
#include "TestDb.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The command line backup writes today's file and keeps only the newest files of the pattern.
TEST(BackupCommand, WritesTodaysFileAndKeepsTheNewest)
{
    TestDb t(Engine::SQLite);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    QTemporaryDir folder;
    for (const char* old : {"dp20000101.back", "dp20000102.back", "dp20000103.back", "keep-me.txt"}) {
        QFile f(folder.filePath(old));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString target = folder.filePath("nested/bak");
    QString msg;
    // Of the four matching files two may stay: today's and the newest old one. The text file does
    // not fit the pattern and must survive.
    ASSERT_TRUE(SetupActions::backup(t.settings(), t.dir(), folder.path(), 2, &msg)) << msg.toStdString();
    const QString today
        = QFileInfo(DatabaseBackup::BackupFileName(folder.path(), QDate::currentDate())).fileName();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
        QStringList({"dp20000103.back", today, "keep-me.txt"}));
    EXPECT_GT(QFileInfo(folder.filePath(today)).size(), 0);

    // A folder that is created on the way.
    ASSERT_TRUE(SetupActions::backup(t.settings(), t.dir(), target, 0, &msg)) << msg.toStdString();
    // Keeping 0 must not remove the backup just written.
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList {today});
}

TEST(BackupCommand, AFolderThatCannotBeMadeFailsWithAMessage)
{
    TestDb t(Engine::SQLite);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    QTemporaryDir folder;
    // A plain file in the middle of the path makes creating the folder impossible, whatever rights
    // the test runs with.
    QFile blocker(folder.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QString msg;
    EXPECT_FALSE(SetupActions::backup(t.settings(), t.dir(), folder.filePath("file/bak"), 0, &msg));
    EXPECT_TRUE(msg.contains("创建失败")) << msg.toStdString();
    EXPECT_FALSE(SetupActions::setRestorePassword(t.dir(), "short", &msg));
    // A refused password must not leave a settings file behind.
    EXPECT_FALSE(QFile::exists(QDir(t.dir()).filePath("Config.ini")));
}
