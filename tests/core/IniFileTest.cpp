#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads without the Text flag, so carriage returns would stay visible to the line-end check below.
QString fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(IniFile, SectionsAndKeysMatchWithoutRegardToCase)
{
    IniFile ini;
    ini.parse(QStringLiteral("[DBconn]\nserver=srv1\nDatabase=  Tervanix \n[config]\nibak=2\n"
                             "[Config]\ncurImeName=拼音\n"));
    EXPECT_EQ(ini.readString("dbconn", "SERVER"), "srv1");
    // Values are kept exactly as written, blanks included.
    EXPECT_EQ(ini.readString("DBCONN", "database"), "  Tervanix ");
    EXPECT_EQ(ini.readInt("Config", "IBAK"), 2);
    // A section written twice in different case: the key is found in whichever holds it.
    EXPECT_EQ(ini.readString("CONFIG", "CurImeName"), QStringLiteral("拼音"));
    EXPECT_EQ(ini.readString("Config", "missing", "dflt"), "dflt");
    // The text has no [set] section at all; that gives the default just as a missing key does.
    EXPECT_EQ(ini.readInt("set", "awokeday", 7), 7);
}

TEST(IniFile, WritingReplacesTheKeyInPlaceAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; workstation settings\r\n[Config]\r\nCurOperName=old\r\nother=x = "
                "y\r\n\r\n[set]\r\nawokeflag=1\r\n");
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.readable());
    EXPECT_EQ(ini.readString("config", "other"), "x = y");
    ASSERT_TRUE(ini.writeString("CONFIG", "curopername", QStringLiteral("张三")));
    ASSERT_TRUE(ini.writeString("Config", "curImeName", "ime"));
    // The file has no [DBconn] yet, so this write must create the section too.
    ASSERT_TRUE(ini.writeString("DBconn", "server", "db1"));

    IniFile again(path);
    EXPECT_EQ(again.readString("Config", "CurOperName"), QStringLiteral("张三"));
    EXPECT_EQ(again.readString("Config", "curImeName"), "ime");
    EXPECT_TRUE(again.readBool("set", "awokeflag"));
    EXPECT_EQ(again.readString("dbconn", "server"), "db1");
    const QString text = fileText(path);
    // The file was written with "\r\n"; after the edits its lines end in "\n" alone.
    EXPECT_TRUE(text.startsWith("; workstation settings\n[Config]\n"));
    EXPECT_EQ(text.count("CurOperName", Qt::CaseInsensitive), 1);
    // The new key joins its section, before the blank line that ends it.
    EXPECT_LT(text.indexOf("curImeName"), text.indexOf("[set]"));
}

TEST(IniFile, MissingFileReadsAsDefaultsAndGbkFilesAreRead)
{
    QTemporaryDir dir;
    IniFile missing(dir.filePath("none.ini"));
    // A file that does not exist still counts as readable; exists() tells the two apart.
    EXPECT_TRUE(missing.readable());
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.readString("DBconn", "Database", "Tervanix"), "Tervanix");

    // Files saved by older Windows tools are in the Chinese code page.
    const QString path = dir.filePath("gbk.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Config]\nCurOperName=\xd5\xc5\xc8\xfd\n"); // 张三 in GBK
    // Closing flushes the bytes to disk before IniFile opens the path itself.
    f.close();
    IniFile gbk(path);
    EXPECT_TRUE(gbk.readable());
    EXPECT_EQ(gbk.readString("config", "curopername"), QStringLiteral("张三"));
}

TEST(IniFile, AWriteKeepsWhatAnotherProgramWroteSinceTheFileWasRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; settings\n[config]\nibak=0\n");
    }
    IniFile program(path);
    // The setup tool stores the restore password while the program is open, with a comment and a
    // section of its own.
    {
        IniFile tool(path);
        ASSERT_TRUE(tool.writeString("config", "RestorePassword", "$argon2id$hash"));
        ASSERT_TRUE(tool.writeString("set", "awokeday", "3"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("; kept by hand\n");
    }
    EXPECT_FALSE(program.hasKey("config", "RestorePassword"));
    ASSERT_TRUE(program.writeInt("config", "ibak", 2));
    const QString text = fileText(path);
    EXPECT_TRUE(text.contains("RestorePassword=$argon2id$hash")) << text.toStdString();
    EXPECT_TRUE(text.contains("[set]\nawokeday=3")) << text.toStdString();
    EXPECT_TRUE(text.contains("; kept by hand")) << text.toStdString();
    EXPECT_TRUE(text.contains("ibak=2")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("; settings\n[config]\n"));
    // The program now reads what is on disk, and reload() reads it without writing.
    EXPECT_EQ(program.readString("config", "RestorePassword"), "$argon2id$hash");
    {
        IniFile tool(path);
        ASSERT_TRUE(tool.writeString("config", "RestorePassword", "$argon2id$other"));
    }
    ASSERT_TRUE(program.reload());
    EXPECT_EQ(program.readString("config", "RestorePassword"), "$argon2id$other");
}
