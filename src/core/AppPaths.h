#pragma once

#include <QString>

class IniFile;
struct ConnectionSettings;

// Where the program's files are. Two layouts:
// - beside the executable (the build folder, or a copied folder): everything, the shipped files
//   and the ones written at run time, lies in the executable's folder, as it always has;
// - installed: the executable is in PREFIX/bin and the shipped files in PREFIX/share/quorvex,
//   which the operator cannot write. Config.ini, the embedded database, the "temp" folder and
//   edited report templates are then the operator's own, in the per-user data folder
//   ($XDG_DATA_HOME/quorvex, usually ~/.local/share/quorvex), and /etc/quorvex/Config.ini may
//   hold settings for every operator of the machine.
// The layout is decided by whether PREFIX/share/quorvex exists beside the executable's folder,
// never by trying to write (root may write anywhere, and a trial write leaves traces).
class AppPaths
{
public:
    // programDir: the executable's folder. userDir: the per-user data folder an installed
    // program uses (empty: $XDG_DATA_HOME/quorvex). sharedConfig: the file for every operator
    // of an installed program (empty: /etc/quorvex/Config.ini).
    static AppPaths resolve(
        const QString& programDir, const QString& userDir = {}, const QString& sharedConfig = {});

    // The paths of this run: set by the program at start, else resolved from the executable.
    static const AppPaths& current();
    static void setCurrent(const AppPaths& paths);

    bool installed() const { return m_installed; }
    const QString& programDir() const { return m_programDir; }
    // The shipped files (templates, help pages, the import sample): read only when installed.
    const QString& shareDir() const { return m_shareDir; }
    // Where the files written at run time go; the setup tool's --dir.
    const QString& dataDir() const { return m_dataDir; }

    // The operator's Config.ini, which every write goes to.
    QString configFile() const;
    // The file of settings for every operator; empty beside the executable.
    const QString& sharedConfigFile() const { return m_sharedConfig; }
    // Binds ini to configFile(), with sharedConfigFile() answering what the operator's file does
    // not hold ([DBconn] only as a whole: see IniFile::setShared). False as IniFile::open.
    bool openConfig(IniFile* ini) const;

    // Makes the data folder when it is missing, readable by its owner only (it holds Config.ini
    // and the database). False with the reason.
    bool makeDataDir(QString* why) const;

    // Stored documents are written here to be opened.
    QString tempFolder() const;
    // The templates that come with the program, and the folder edited ones are saved in (the
    // same folder beside the executable).
    QString shippedReportFolder() const;
    QString userReportFolder() const;
    // The folder a template is read from: the operator's edited copy when there is one.
    QString reportFolderFor(const QString& templateName) const;
    // True when the operator's edited copy stands in for a shipped template of that name.
    bool reportOverridden(const QString& templateName) const;

    // Drops the operator's edited copy, so the shipped template is used again. False with the
    // reason; beside the executable there is no shipped copy to go back to, and nothing is done.
    bool removeEditedReport(const QString& templateName, QString* why) const;

    // A shipped document (help page, readme) by file name.
    QString documentFile(const QString& name) const;
    QString importSample() const;
    // The pictures the operator names (a data folder).
    QString imagesFolder() const;
    // The setup tool: beside the executable when it is there, else its bare name (found on PATH).
    QString setupTool() const;

    // True when the settings name an embedded database whose file does not exist yet and would
    // be the operator's own (in the data folder of an installed program): the one case in which
    // the program offers to create it. A file elsewhere (a shared folder not mounted, say) is
    // never replaced by an empty one, and beside the executable the setup tool does it.
    bool offersNewDatabase(const ConnectionSettings& settings) const;

private:
    bool m_installed = false;
    QString m_programDir;
    QString m_shareDir;
    QString m_dataDir;
    QString m_sharedConfig;
};
