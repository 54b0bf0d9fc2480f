#pragma once

#include "ConnectionSettings.h"

#include <QString>

// What the setup tool does, without its window: used by the dialog, the command line and tests.
namespace SetupActions {

// Opens a connection to the server (the catalogue may be missing) and closes it again.
bool testConnection(const ConnectionSettings& s, const QString& dir, QString* message);

// Creates the catalogue when it is missing, then creates or upgrades the tables and the rows
// the program expects. message tells what was done or why it failed.
bool createOrUpgrade(const ConnectionSettings& s, const QString& dir, QString* message);

// Fills the demo register (refused when the register already holds assets).
bool fillDemo(const ConnectionSettings& s, const QString& dir, int assets, QString* message);

// Writes [DBconn] into dir/Config.ini (password scrambled, file readable by its owner only).
// A root certificate path the driver could not be given is refused, the file left as it was.
bool writeConfig(const ConnectionSettings& s, const QString& dir, QString* message);

// Writes today's backup file (dp + yyyyMMdd + .back) of the database into folder, creating the
// folder, then keeps only the newest `keep` backup files there (all when keep is 0).
bool backup(
    const ConnectionSettings& s, const QString& dir, const QString& folder, int keep, QString* message);

// Walks the audit trail's chain: true with a message that it holds; false with the first row
// found changed, inserted or removed (or why the trail could not be read).
bool verifyAudit(const ConnectionSettings& s, const QString& dir, QString* message);

// Imports a spreadsheet into the asset register with the stored mapping, as the import wizard
// would, the rows written as operName's. refused gets one line per refused cell (row, column,
// value, reason, tab-separated); while there is any, nothing is imported. sheet empty: the first;
// headingRow 0: found by the mapping's captions. addCategories: categories the tree lacks, when
// they are all that is refused, are added in the import's transaction.
bool importFile(const ConnectionSettings& s, const QString& dir, const QString& path, const QString& sheet,
    int headingRow, const QString& operName, bool addCategories, QStringList* refused, QString* message);

// Whether the operator may do the work of the command (Cmd:: code) from the command line: he
// exists, is not disabled, gives his password (admin's empty one as at login) and holds the
// command's right as the main window decides it. False with the refusal in message.
bool checkOperator(const ConnectionSettings& s, const QString& dir, const QString& name,
    const QString& password, int command, QString* message);

// Counts a count file into stocktake id as the counting window's import does, for handheld
// terminals that sync by file. The operator logs in with his password as at the login dialog and
// needs the right to count and a stocktake within his department restriction. refused gets one
// line per refused cell (row, column, value, reason, tab-separated); while there is any, nothing
// is counted. place: the counting place of rows without one.
struct StocktakeImport
{
    int stocktakeId = 0;
    QString path;
    QString operatorName;
    QString password;
    QString place;
};
bool stocktakeImport(const ConnectionSettings& s, const QString& dir, const StocktakeImport& request,
    QStringList* refused, QString* message);

// Stores the restore password's hash in dir/Config.ini.
bool setRestorePassword(const QString& dir, const QString& password, QString* message);

// Reads [DBconn] from dir/Config.ini (defaults when there is none). problem, when given, gets
// what in the file was not understood (empty when nothing), so the tool can say so.
ConnectionSettings readConfig(const QString& dir, QString* problem = nullptr);

} // namespace SetupActions
