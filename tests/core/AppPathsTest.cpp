/*
 * Checks where the program looks for its files and settings in two layouts: installed under a
 * prefix, or run from its build folder. Layout builds either tree in a temporary folder and hands
 * its three paths to AppPaths::resolve, so most tests stay clear of the real home and /etc. The
 * tests then put files into that tree and ask the resolved object about folders, templates, the
 * setup tool and new databases. The last two read settings through IniFile and ConnectionSettings,
 * with shared and personal files present and with neither.
 */
#include "AppPaths.h"
#include "ConnectionSettings.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes the parent folders first, because most of the tree does not exist until a test writes into
// it. A failed ASSERT_TRUE leaves this helper alone: the test is marked failed but the caller runs
// on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with text they know to be non-empty.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder laid out as the package installs the program (PREFIX/bin beside PREFIX/share/quorvex),
// or as the build folder (the executable's folder alone), and a home folder for the operator.
struct Layout
{
    // Only bin, and for the installed layout the template folder, are created on disk. The home
    // folder and the shared file are mere paths until a test writes them, which lets tests check
    // that nothing is created unasked.
    explicit Layout(bool installedLayout)
    {
        bin = root.filePath("prefix/bin");
        QDir().mkpath(bin);
        // This folder is the one difference between the two trees, so it is what the layout has to
        // be recognised by.
        if (installedLayout)
            QDir().mkpath(root.filePath("prefix/share/quorvex/Qr"));
        home = root.filePath("home/.local/share/quorvex");
        shared = root.filePath("etc/quorvex/Config.ini");
    }
    // Resolves afresh on each call, so a test can change the tree and ask again.
    AppPaths paths() const { return AppPaths::resolve(bin, home, shared); }
    QString share() const { return QDir::cleanPath(root.filePath("prefix/share/quorvex")); }

    // Owns the whole tree and deletes it when the Layout goes out of scope.
    QTemporaryDir root;
    QString bin;
    QString home;
    QString shared;
};

// Read and execute for everybody, write for nobody: the folder can still be entered and listed.
constexpr auto kReadOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

} // namespace

TEST(AppPaths, BesideTheExecutableEverythingStaysInItsFolder)
{
    Layout l(false);
    const AppPaths p = l.paths();
    EXPECT_FALSE(p.installed());
    const QString bin = QDir::cleanPath(l.bin);
    EXPECT_EQ(p.dataDir(), bin);
    EXPECT_EQ(p.shareDir(), bin);
    EXPECT_EQ(p.configFile(), bin + "/Config.ini");
    EXPECT_EQ(p.tempFolder(), bin + "/temp");
    EXPECT_EQ(p.shippedReportFolder(), bin + "/Qr");
    // Shipped and personal templates share one folder here, which is why nothing can be overridden
    // in this layout.
    EXPECT_EQ(p.userReportFolder(), bin + "/Qr");
    EXPECT_EQ(p.documentFile("help.html"), bin + "/help.html");
    EXPECT_EQ(p.importSample(), bin + "/sample.xlsx");
    EXPECT_EQ(p.imagesFolder(), bin + "/images");
    // The machine's shared settings are not read by a program run from its build folder.
    EXPECT_TRUE(p.sharedConfigFile().isEmpty());
}

TEST(AppPaths, InstalledTheWrittenFilesAreTheOperatorsAndTheShippedOnesStayInShare)
{
    Layout l(true);
    const AppPaths p = l.paths();
    EXPECT_TRUE(p.installed());
    const QString home = QDir::cleanPath(l.home);
    EXPECT_EQ(p.dataDir(), home);
    EXPECT_EQ(p.shareDir(), l.share());
    EXPECT_EQ(p.configFile(), home + "/Config.ini");
    EXPECT_EQ(p.tempFolder(), home + "/temp");
    EXPECT_EQ(p.imagesFolder(), home + "/images");
    EXPECT_EQ(p.userReportFolder(), home + "/Qr");
    EXPECT_EQ(p.shippedReportFolder(), l.share() + "/Qr");
    EXPECT_EQ(p.documentFile("help.html"), l.share() + "/help.html");
    EXPECT_EQ(p.importSample(), l.share() + "/sample.xlsx");
    EXPECT_EQ(p.sharedConfigFile(), l.shared);
}

// The layout follows the folders alone, whoever runs it: root writes into a read-only folder all
// the same, so asking the file system whether it may write would give root the build layout in
// /usr/bin.
TEST(AppPaths, TheLayoutDoesNotDependOnWhetherTheFoldersCanBeWritten)
{
    for (const bool installedLayout : {true, false}) {
        Layout l(installedLayout);
        const AppPaths writable = l.paths();
        // The same tree is resolved before and after write permission is taken away, and both
        // answers must agree.
        QFile::setPermissions(l.bin, kReadOnly);
        if (installedLayout)
            QFile::setPermissions(l.share(), kReadOnly);
        const AppPaths readOnly = l.paths();
        EXPECT_EQ(readOnly.installed(), installedLayout);
        EXPECT_EQ(readOnly.dataDir(), writable.dataDir());
        EXPECT_EQ(readOnly.configFile(), writable.configFile());
        // Write permission comes back so that the temporary folder can be removed, as deleting
        // entries needs a writable parent. In the build layout the share folder does not exist and
        // the second call simply fails.
        QFile::setPermissions(l.bin, kReadOnly | QFileDevice::WriteOwner);
        QFile::setPermissions(l.share(), kReadOnly | QFileDevice::WriteOwner);
    }
}

TEST(AppPaths, TheDefaultDataFolderIsTheSameForBothProgramsUnderXdgDataHome)
{
    Layout l(true);
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    const QString xdg = l.root.filePath("xdg");
    QDir().mkpath(xdg);
    qputenv("XDG_DATA_HOME", xdg.toLocal8Bit());
    // With the home and shared paths left out, resolve takes its defaults, and those are what this
    // test is about.
    const AppPaths p = AppPaths::resolve(l.bin);
    // A null value means the variable was not set, so it is removed again instead of being left
    // empty. The environment belongs to the whole process and is restored before the checks, so
    // later tests see what they started with.
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    EXPECT_EQ(p.dataDir(), QDir::cleanPath(xdg + "/quorvex"));
    EXPECT_EQ(p.sharedConfigFile(), "/etc/quorvex/Config.ini");
}

TEST(AppPaths, TheDataFolderIsMadeForItsOwnerOnly)
{
    Layout l(true);
    const AppPaths p = l.paths();
    // Resolving paths must not create the folder, otherwise the permission check below would not
    // test makeDataDir.
    ASSERT_FALSE(QFileInfo::exists(p.dataDir()));
    QString why;
    ASSERT_TRUE(p.makeDataDir(&why)) << why.toStdString();
    EXPECT_TRUE(QFileInfo(p.dataDir()).isDir());
    // The mask picks out read for the group and read and write for others; each of these bits must
    // be clear.
    EXPECT_EQ(QFileInfo(p.dataDir()).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
        0);
    // A file where the folder should be is reported, not taken for the folder.
    Layout blocked(true);
    writeFile(blocked.home, "x");
    EXPECT_FALSE(blocked.paths().makeDataDir(&why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(AppPaths, AnEditedTemplateStandsInForTheShippedOneOfItsName)
{
    Layout l(true);
    const AppPaths p = l.paths();
    // One template ships unedited, the other has both a shipped and an edited copy, so the same
    // calls must give different folders.
    writeFile(p.shippedReportFolder() + "/frAssetList.qxr", "<shipped/>");
    writeFile(p.shippedReportFolder() + "/frAssetCard.qxr", "<shipped/>");
    writeFile(p.userReportFolder() + "/frAssetCard.qxr", "<edited/>");
    EXPECT_EQ(p.reportFolderFor("frAssetList"), p.shippedReportFolder());
    EXPECT_FALSE(p.reportOverridden("frAssetList"));
    EXPECT_EQ(p.reportFolderFor("frAssetCard"), p.userReportFolder());
    EXPECT_TRUE(p.reportOverridden("frAssetCard"));
    // A template that ships nowhere yet is looked for where it would be shipped.
    EXPECT_EQ(p.reportFolderFor("frNew"), p.shippedReportFolder());
    // Going back to the shipped template drops the operator's copy only.
    QString why;
    // Without an edited copy there is nothing to remove: the call fails with a reason and does not
    // touch the shipped file.
    EXPECT_FALSE(p.removeEditedReport("frAssetList", &why));
    EXPECT_FALSE(why.isEmpty());
    ASSERT_TRUE(p.removeEditedReport("frAssetCard", &why)) << why.toStdString();
    // The same object now answers with the shipped folder, so the lookup goes by the files present
    // at the time of the call.
    EXPECT_EQ(p.reportFolderFor("frAssetCard"), p.shippedReportFolder());
    EXPECT_EQ(fileBytes(p.shippedReportFolder() + "/frAssetCard.qxr"), "<shipped/>");

    // Beside the executable the two folders are one: nothing stands in for anything.
    Layout b(false);
    const AppPaths build = b.paths();
    writeFile(build.userReportFolder() + "/frAssetCard.qxr", "<t/>");
    EXPECT_FALSE(build.reportOverridden("frAssetCard"));
    EXPECT_EQ(build.reportFolderFor("frAssetCard"), build.shippedReportFolder());
    // Removing here would delete the only copy of the template, so the call must refuse and the
    // file must survive.
    EXPECT_FALSE(build.removeEditedReport("frAssetCard", &why));
    EXPECT_TRUE(QFile::exists(build.userReportFolder() + "/frAssetCard.qxr"));
}

TEST(AppPaths, TheSetupToolBesideTheProgramElseByItsNameOnThePath)
{
    Layout l(true);
    // The bare name leaves the search to the PATH; a full path is returned once a runnable file
    // stands beside the program.
    EXPECT_EQ(l.paths().setupTool(), "Prandex");
    const QString tool = QDir(l.bin).filePath("Prandex");
    writeFile(tool, "#!/bin/sh\n");
    EXPECT_EQ(l.paths().setupTool(), "Prandex") << "a file that cannot be run is not the tool";
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(l.paths().setupTool(), tool);
}

TEST(AppPaths, ANewDatabaseIsOfferedOnlyForTheOperatorsOwnMissingFile)
{
    Layout l(true);
    const AppPaths p = l.paths();
    // This also creates the data folder. The case named "Existing" has no suffix and must still
    // find this file, so .db is added to the name.
    writeFile(QDir(l.home).filePath("Existing.db"), "x");
    struct Case
    {
        const char* what;
        Engine engine;
        QString database;
        bool offered;
    };
    // Relative names count from the data folder. "../../x.db" climbs from
    // home/.local/share/quorvex to home/.local/x.db, outside that folder, so it is not offered
    // although the file is missing.
    const QList<Case> cases = {
        {"the default name, no file yet", Engine::SQLite, "Tervanix", true},
        {"a relative file in a subfolder", Engine::SQLite, "db/assets.sqlite", true},
        {"the file is there", Engine::SQLite, "Existing", false},
        {"an absolute path elsewhere (a share not mounted)", Engine::SQLite, l.root.filePath("mnt/x.db"),
            false},
        {"a relative path out of the data folder", Engine::SQLite, "../../x.db", false},
        {"a blank name", Engine::SQLite, "  ", false},
        {"a network database", Engine::PostgreSQL, "Tervanix", false},
    };
    for (const Case& c : cases) {
        ConnectionSettings s;
        s.engine = c.engine;
        s.database = c.database;
        EXPECT_EQ(p.offersNewDatabase(s), c.offered) << c.what;
    }
    // The build layout keeps its way: the setup tool prepares the database.
    Layout b(false);
    EXPECT_FALSE(b.paths().offersNewDatabase(ConnectionSettings()));
}

TEST(AppPaths, TheOperatorsSettingsWinKeyByKeyAndTheConnectionAsAWhole)
{
    Layout l(true);
    const AppPaths p = l.paths();
    // The section is [config] here and [Config] in the operator's file, so the two merge correctly
    // only if case is ignored.
    const QByteArray sharedText = "[DBconn]\ndriver=postgres\nserver=db1\nDatabase=Central\n"
                                  "[config]\nibak=2\nrestoreflag=shared\n";
    writeFile(l.shared, sharedText);
    writeFile(p.configFile(), "[Config]\nCurOperName=张三\nrestoreflag=mine\n");

    IniFile ini;
    ASSERT_TRUE(p.openConfig(&ini));
    ConnectionSettings s;
    // The operator's file has no connection section yet, so the whole connection comes from the
    // shared file.
    ASSERT_TRUE(ConnectionSettings::read(ini, &s));
    EXPECT_EQ(s.engine, Engine::PostgreSQL);
    EXPECT_EQ(s.server, "db1");
    EXPECT_EQ(s.database, "Central");
    EXPECT_EQ(ini.readInt("config", "ibak"), 2);
    EXPECT_TRUE(ini.hasKey("CONFIG", "IBAK"));
    // Both files hold this key and the operator's value wins, while ibak above is found in the
    // shared file alone.
    EXPECT_EQ(ini.readString("config", "restoreflag"), "mine");
    EXPECT_EQ(ini.readString("Config", "CurOperName"), QStringLiteral("张三"));

    // Writing goes to the operator's file only.
    ASSERT_TRUE(ini.writeInt("config", "ibak", 3));
    EXPECT_EQ(ini.readInt("config", "ibak"), 3);
    EXPECT_EQ(fileBytes(l.shared), sharedText);

    // Once the operator has a connection of his own, none of the shared one's keys mix into it.
    ASSERT_TRUE(ini.writeString("DBconn", "Database", "Mine"));
    ASSERT_TRUE(ConnectionSettings::read(ini, &s));
    EXPECT_EQ(s.engine, Engine::SQLite);
    EXPECT_EQ(s.server, "(Local)");
    EXPECT_EQ(s.database, "Mine");

    // Read again from the files, as the next start does.
    IniFile again;
    ASSERT_TRUE(p.openConfig(&again));
    EXPECT_EQ(again.readString("DBconn", "server", "none"), "none");
    EXPECT_EQ(again.readInt("config", "ibak"), 3);
}

TEST(AppPaths, WithoutAnyFileTheDefaultsHoldAndNothingIsWritten)
{
    Layout l(true);
    const AppPaths p = l.paths();
    IniFile ini;
    // Opening succeeds with neither file present; missing settings are not an error.
    ASSERT_TRUE(p.openConfig(&ini));
    ConnectionSettings s;
    ASSERT_TRUE(ConnectionSettings::read(ini, &s));
    EXPECT_EQ(s.engine, Engine::SQLite);
    EXPECT_EQ(s.database, "Tervanix");
    EXPECT_EQ(s.sqliteFile(p.dataDir()), QDir::cleanPath(l.home) + "/Tervanix.db");
    // Reading settings must not create the data folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(p.dataDir()));
}
