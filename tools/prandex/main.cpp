// The database setup tool. With --batch it works from the command line only; otherwise it
// shows its window with the given values filled in. --connect is the network connection mode.
// --depreciation and --depreciation-year print a depreciation result as CSV, without a window.
#include "AppPaths.h"
#include "CommandCodes.h"
#include "DepreciationExport.h"
#include "HostServices.h"
#include "SetupActions.h"
#include "TfrmSetup.h"
#include "WidgetHostServices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTextStream>

#include <optional>

#include <termios.h>
#include <unistd.h>

namespace {

// Returns the exit code so that main can write "return fail(...)". The text goes to the error
// stream, which keeps it out of a CSV on standard output.
int fail(const QString& text)
{
    QTextStream(stderr) << text << Qt::endl;
    return 1;
}

// One line from standard input; at a terminal it is asked for without echo (twice when a new
// password is being set).
bool readPassword(const QString& prompt, bool twice, QString* password, QString* problem)
{
    // The stream reads ahead into its own buffer, so with piped input any lines after the first
    // are lost when it is destroyed. A run can therefore take just one password from standard
    // input, which the operator check in main enforces.
    QTextStream in(stdin);
    // Piped input gives one line without a prompt, and twice is ignored: a script has nobody to
    // ask again.
    if (!::isatty(STDIN_FILENO)) {
        *password = in.readLine();
        return true;
    }
    QTextStream err(stderr);
    termios saved {};
    ::tcgetattr(STDIN_FILENO, &saved);
    // Only the echo flag is cleared in the copy, so line editing such as backspace still works
    // while typing. The untouched saved settings are put back afterwards.
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    err << prompt << Qt::flush;
    const QString first = in.readLine();
    QString second = first;
    if (twice) {
        err << Qt::endl << QStringLiteral("再输入一次：") << Qt::flush;
        second = in.readLine();
    }
    // With echo off the Enter key leaves no line break on the screen, so one is printed here.
    err << Qt::endl;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // Compared after the terminal has its echo back, so this early return does not leave it
    // silent. When twice is false, second is a copy of first and the test cannot fail.
    if (first != second) {
        *problem = QStringLiteral("两次输入的恢复密码不一致。");
        return false;
    }
    *password = first;
    return true;
}

} // namespace

// Settings come from Config.ini and are overridden by the flags; then either the window runs or
// the requested steps do. The steps have a fixed order whatever the order of the flags: test,
// create, demo, write config, restore password, backup, import, stocktake, audit check, CSV. The
// first failure ends the run with exit code 1, and what earlier steps did stays done.
int main(int argc, char** argv)
{
    // The command line mode needs no display.
    bool batch = false;
    // The raw arguments are scanned by hand because QApplication loads its platform plugin in the
    // constructor, before the parser can run. The prefix tests also match a value joined on, as in
    // --depreciation=2021-03, and the longer name --depreciation-year.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--batch" || arg.startsWith("--depreciation") || arg.startsWith("--backup")
            || arg == "--set-restore-password" || arg.startsWith("--import") || arg == "--stocktake-import"
            || arg == "--verify-audit")
            batch = true;
    }
    // A platform the user has set in the environment is respected; offscreen is chosen only when
    // there is none.
    if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Prandex"));
    QApplication::setDesktopFileName(QStringLiteral("quorvex-setup"));
    // The icon built into the program is the fallback for an icon theme that lacks this name.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("quorvex-setup"), QIcon(QStringLiteral(":/quorvex-setup.svg"))));
    ApplyApplicationLook(app, QStringLiteral("Quorvex 数据库安装配置"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Quorvex 数据库安装配置工具"));
    p.addHelpOption();
    const AppPaths& paths = AppPaths::current();
    const QCommandLineOption dirOpt(QStringLiteral("dir"),
        QStringLiteral("Folder of Config.ini and of an embedded database given by a relative name "
                       "(default: beside the program, or ~/.local/share/quorvex when installed)."),
        QStringLiteral("folder"), paths.dataDir());
    const QCommandLineOption driverOpt(
        QStringLiteral("driver"), QStringLiteral("sqlite or postgres."), QStringLiteral("name"));
    const QCommandLineOption serverOpt(
        QStringLiteral("server"), QStringLiteral("Database server."), QStringLiteral("host"));
    const QCommandLineOption portOpt(
        QStringLiteral("port"), QStringLiteral("Server port."), QStringLiteral("n"));
    const QCommandLineOption dbOpt(QStringLiteral("database"),
        QStringLiteral("Catalogue (PostgreSQL) or file (SQLite)."), QStringLiteral("name"));
    const QCommandLineOption userOpt(
        QStringLiteral("user"), QStringLiteral("Login."), QStringLiteral("name"));
    const QCommandLineOption pwEnvOpt(QStringLiteral("password-env"),
        QStringLiteral("Read the password from this environment variable."), QStringLiteral("variable"));
    const QCommandLineOption sslModeOpt(QStringLiteral("sslmode"),
        QStringLiteral("Encryption: disable, prefer, require, verify-ca or verify-full."),
        QStringLiteral("mode"));
    const QCommandLineOption sslRootCertOpt(QStringLiteral("sslrootcert"),
        QStringLiteral("Root certificate that verify-ca and verify-full check the server against."),
        QStringLiteral("file"));
    const QCommandLineOption createOpt(
        QStringLiteral("create"), QStringLiteral("Create or upgrade the database."));
    const QCommandLineOption demoOpt(
        QStringLiteral("demo"), QStringLiteral("Fill a demo register of n assets."), QStringLiteral("n"));
    const QCommandLineOption writeOpt(
        QStringLiteral("write-config"), QStringLiteral("Write [DBconn] to Config.ini."));
    const QCommandLineOption testOpt(QStringLiteral("test"), QStringLiteral("Test the connection."));
    const QCommandLineOption batchOpt(
        QStringLiteral("batch"), QStringLiteral("No window: do what the flags say."));
    const QCommandLineOption connectOpt(
        QStringLiteral("connect"), QStringLiteral("Connection mode: choose the network database only."));
    const QCommandLineOption backupOpt(QStringLiteral("backup"),
        QStringLiteral("Write today's backup (dpYYYYMMDD.back) into this folder; implies --batch."),
        QStringLiteral("folder"));
    const QCommandLineOption keepOpt(QStringLiteral("keep-backups"),
        QStringLiteral("With --backup: keep only the newest n backup files of the folder."),
        QStringLiteral("n"));
    const QCommandLineOption restorePwOpt(QStringLiteral("set-restore-password"),
        QStringLiteral("Set the restore password, read from standard input (asked for at a terminal)."));
    const QCommandLineOption monthOpt(QStringLiteral("depreciation"),
        QStringLiteral("Print the depreciation of a month as CSV (no window)."), QStringLiteral("yyyy-MM"));
    const QCommandLineOption yearOpt(QStringLiteral("depreciation-year"),
        QStringLiteral("Print the depreciation table of a year as CSV (no window)."), QStringLiteral("yyyy"));
    const QCommandLineOption operatorOpt(QStringLiteral("operator"),
        QStringLiteral("Operator doing the work of --depreciation, --depreciation-year, --import and "
                       "--backup (default admin): he must hold the right of that form, and his "
                       "department restriction applies. His password is read from standard input."),
        QStringLiteral("name"), QStringLiteral("admin"));
    const QCommandLineOption operatorPwEnvOpt(QStringLiteral("operator-password-env"),
        QStringLiteral("Read the operator's password from this environment variable instead."),
        QStringLiteral("variable"));
    const QCommandLineOption importOpt(QStringLiteral("import"),
        QStringLiteral("Import a spreadsheet (.xlsx, .xls, .csv) into the asset register with the stored "
                       "mapping; refused cells are printed and nothing is imported then; implies --batch."),
        QStringLiteral("file"));
    const QCommandLineOption sheetOpt(QStringLiteral("sheet"),
        QStringLiteral("With --import: the sheet to read (default the first)."), QStringLiteral("name"));
    const QCommandLineOption headingOpt(QStringLiteral("heading-row"),
        QStringLiteral("With --import: the row holding the headings (default the one with the captions)."),
        QStringLiteral("n"));
    const QCommandLineOption verifyAuditOpt(QStringLiteral("verify-audit"),
        QStringLiteral("Check the audit trail's chain: report the first row changed, inserted or removed "
                       "(exit 1), or that the chain holds; implies --batch."));
    const QCommandLineOption addCategoriesOpt(QStringLiteral("add-categories"),
        QStringLiteral("With --import: when the only refused cells name categories the tree lacks, add "
                       "those categories in the import's transaction and import."));
    p.addOptions({importOpt, sheetOpt, headingOpt, addCategoriesOpt, verifyAuditOpt});
    const QCommandLineOption stocktakeOpt(QStringLiteral("stocktake-import"),
        QStringLiteral(
            "Count the count file FILE (.csv, .xlsx, .xls: code, and optionally place, time, counter) "
            "into stocktake ID as --operator, whose password is read from standard input (asked for "
            "at a terminal) or from --operator-password-env; refused rows are printed and nothing is "
            "counted then; implies --batch."),
        QStringLiteral("ID"));
    const QCommandLineOption placeOpt(QStringLiteral("place"),
        QStringLiteral("With --stocktake-import: the counting place of rows without one."),
        QStringLiteral("place"));
    p.addOptions({stocktakeOpt, placeOpt});
    // This only feeds the help text. The parser accepts any number of positional arguments, so the
    // count is checked below.
    p.addPositionalArgument(
        QStringLiteral("FILE"), QStringLiteral("With --stocktake-import: the count file."));
    p.addOptions({dirOpt, driverOpt, serverOpt, portOpt, dbOpt, userOpt, pwEnvOpt, createOpt, demoOpt,
        writeOpt, testOpt, batchOpt, connectOpt, sslModeOpt, sslRootCertOpt, backupOpt, keepOpt, restorePwOpt,
        monthOpt, yearOpt, operatorOpt, operatorPwEnvOpt});
    // On --help or an unknown option this call ends the program itself. Below it the option names
    // are known to be valid, but their values are still unchecked text.
    p.process(app);

    // A relative folder is resolved against the current directory. The comparisons with dataDir(),
    // here and in readConfig, are made on this absolute form.
    const QString dir = QDir(p.value(dirOpt)).absolutePath();
    // The operator's data folder of an installed program may not be there yet.
    if (dir == paths.dataDir())
        paths.makeDataDir(nullptr);
    QString problem;
    // The file's values are the base and each flag replaces one field. With --port 5433 alone, the
    // server, database and login still come from Config.ini, and --write-config would save that
    // mixture.
    ConnectionSettings s = SetupActions::readConfig(dir, &problem);
    // The window says so in its log; the command line may be about to correct it.
    const bool exporting = p.isSet(monthOpt) || p.isSet(yearOpt);
    if ((p.isSet(batchOpt) || exporting) && !problem.isEmpty())
        QTextStream(stderr) << "Config.ini: " << problem << Qt::endl;
    if (p.isSet(driverOpt) && !Dialect::fromName(p.value(driverOpt), &s.engine))
        return fail(QStringLiteral("unknown driver: ") + p.value(driverOpt));
    if (p.isSet(serverOpt))
        s.server = p.value(serverOpt);
    if (p.isSet(portOpt)) {
        bool ok = false;
        s.port = p.value(portOpt).toInt(&ok);
        // Valid ports are 1 to 65535. "abc" fails through ok, while "0" and "65536" are numbers
        // and fail the range test.
        if (!ok || s.port <= 0 || s.port > 65535)
            return fail(QStringLiteral("bad port: ") + p.value(portOpt));
    }
    if (p.isSet(dbOpt))
        s.database = p.value(dbOpt);
    if (p.isSet(userOpt))
        s.user = p.value(userOpt);
    if (p.isSet(sslModeOpt) && !PgSsl::modeFromName(p.value(sslModeOpt), &s.sslMode))
        return fail(QStringLiteral("unknown sslmode: ") + p.value(sslModeOpt));
    if (p.isSet(sslRootCertOpt))
        s.sslRootCert = p.value(sslRootCertOpt);
    if (p.isSet(pwEnvOpt))
        s.password = qEnvironmentVariable(p.value(pwEnvOpt).toLocal8Bit().constData());

    // Checked before anything is done, so a mistyped period changes nothing.
    DepreciationExport::Request request;
    request.operatorName = p.value(operatorOpt);
    // Both options would fill the same request, and a run prints one CSV.
    if (p.isSet(monthOpt) && p.isSet(yearOpt))
        return fail(QStringLiteral("--depreciation and --depreciation-year cannot be given together."));
    QString bad;
    if (p.isSet(monthOpt) && !DepreciationExport::parseMonth(p.value(monthOpt), &request, &bad))
        return fail(bad);
    if (p.isSet(yearOpt) && !DepreciationExport::parseYear(p.value(yearOpt), &request, &bad))
        return fail(bad);

    // Zero tells the import to find the heading row by its captions. An explicit 0 is refused
    // below, so the value can only mean that the option was not given.
    int headingRow = 0;
    if (p.isSet(headingOpt)) {
        bool ok = false;
        headingRow = p.value(headingOpt).toInt(&ok);
        if (!ok || headingRow <= 0)
            return fail(QStringLiteral("bad heading row: ") + p.value(headingOpt));
    }

    // Filled and checked here except for the password, which is added only after the operator has
    // been allowed to count.
    SetupActions::StocktakeImport count;
    if (p.isSet(stocktakeOpt)) {
        bool ok = false;
        count.stocktakeId = p.value(stocktakeOpt).toInt(&ok);
        if (!ok || count.stocktakeId <= 0)
            return fail(QStringLiteral("bad stocktake: ") + p.value(stocktakeOpt));
        // With "--stocktake-import 5 counts.csv" the option takes 5 as the stocktake and
        // counts.csv is the single positional argument. No file, or two, is refused.
        if (p.positionalArguments().size() != 1)
            return fail(QStringLiteral("--stocktake-import needs one count file."));
        count.path = p.positionalArguments().constFirst();
        count.operatorName = p.value(operatorOpt);
        count.place = p.value(placeOpt);
    }

    // The flags --test, --create, --demo and --write-config do not suppress the window by
    // themselves; they act when --batch or one of the options tested here is also given.
    if (!p.isSet(batchOpt) && !exporting && !p.isSet(backupOpt) && !p.isSet(restorePwOpt)
        && !p.isSet(importOpt) && !p.isSet(stocktakeOpt) && !p.isSet(verifyAuditOpt)) {
        WidgetHostServices host;
        HostServices::install(&host);
        TfrmSetup form(dir, p.isSet(connectOpt));
        form.setSettings(s);
        form.show();
        const int rc = app.exec();
        // host is a local of this block, so it is uninstalled before it goes out of scope;
        // otherwise the installed pointer would outlive the object.
        HostServices::install(nullptr);
        return rc;
    }

    // Standard output carries the CSV alone when there is one; what the other flags report goes
    // to the error stream then.
    QTextStream out(exporting ? stderr : stdout);
    // Shared by the steps and by the operator check: whichever ran last has left its report or its
    // reason here.
    QString msg;

    // The work of a form is the operator's, as in the window: his password, asked for once (never
    // taken from the command line, where every user of the machine could read it), then the
    // form's right before each piece of work.
    std::optional<QString> operatorPassword;
    // The password is kept between calls but the right is checked for each command. A run with
    // --backup and --import asks once and then tests two rights. On false, msg holds the reason.
    auto allowed = [&](int command) {
        if (!operatorPassword) {
            QString password;
            if (p.isSet(operatorPwEnvOpt)) {
                const QByteArray variable = p.value(operatorPwEnvOpt).toLocal8Bit();
                // An unset variable is an error, while one set to an empty value passes on as an
                // empty password, which checkOperator then judges.
                if (!qEnvironmentVariableIsSet(variable.constData())) {
                    msg = QStringLiteral("环境变量 %1 没有设置。").arg(p.value(operatorPwEnvOpt));
                    return false;
                }
                password = qEnvironmentVariable(variable.constData());
            } else if (p.isSet(restorePwOpt)) {
                msg = QStringLiteral("--set-restore-password 从标准输入读取恢复密码，"
                                     "操作员的密码请用 --operator-password-env 给出。");
                return false;
            } else if (!readPassword(QStringLiteral("操作员 %1 的密码：").arg(p.value(operatorOpt)), false,
                           &password, &msg)) {
                return false;
            }
            // Stored before it has been verified. A wrong password is not asked for again, since
            // the callers below end the run when the check fails.
            operatorPassword = password;
        }
        return SetupActions::checkOperator(s, dir, p.value(operatorOpt), *operatorPassword, command, &msg);
    };
    if (p.isSet(testOpt)) {
        const bool ok = SetupActions::testConnection(s, dir, &msg);
        // Printed before the result is looked at, so success and failure both report on the same
        // stream.
        out << msg << Qt::endl;
        if (!ok)
            return 1;
    }
    // Runs ahead of --demo because fillDemo needs a database whose tables exist; "--create --demo
    // 50" thus works on an empty server.
    if (p.isSet(createOpt)) {
        if (!SetupActions::createOrUpgrade(s, dir, &msg))
            return fail(msg);
        out << msg << Qt::endl;
    }
    if (p.isSet(demoOpt)) {
        bool ok = false;
        const int n = p.value(demoOpt).toInt(&ok);
        if (!ok || n <= 0)
            return fail(QStringLiteral("bad demo size: ") + p.value(demoOpt));
        if (!SetupActions::fillDemo(s, dir, n, &msg))
            return fail(msg);
        out << msg << Qt::endl;
    }
    // Placed after the test and the creation, whose failures return earlier, so combined flags do
    // not save settings that have just failed.
    if (p.isSet(writeOpt)) {
        if (!SetupActions::writeConfig(s, dir, &msg))
            return fail(msg);
        out << msg << Qt::endl;
    }
    if (p.isSet(restorePwOpt)) {
        QString password;
        // The new password is asked for twice at a terminal, because a typing error would
        // otherwise be stored unnoticed. Either call leaves its reason in msg.
        if (!readPassword(QStringLiteral("恢复密码："), true, &password, &msg)
            || !SetupActions::setRestorePassword(dir, password, &msg))
            return fail(msg);
        out << msg << Qt::endl;
    }
    if (p.isSet(backupOpt)) {
        // Zero keeps all backups. As --keep-backups 0 is refused, it only stands for the option
        // being absent.
        int keep = 0;
        if (p.isSet(keepOpt)) {
            bool ok = false;
            keep = p.value(keepOpt).toInt(&ok);
            if (!ok || keep <= 0)
                return fail(QStringLiteral("bad number of backups to keep: ") + p.value(keepOpt));
        }
        // The right is tested first and the || stops there, so a refused operator causes no folder
        // or file to be created.
        if (!allowed(Cmd::BackupRestore) || !SetupActions::backup(s, dir, p.value(backupOpt), keep, &msg))
            return fail(msg);
        out << msg << Qt::endl;
    }
    if (p.isSet(importOpt)) {
        if (!allowed(Cmd::ImportAssets))
            return fail(msg);
        QStringList refused;
        const bool ok = SetupActions::importFile(s, dir, p.value(importOpt), p.value(sheetOpt), headingRow,
            p.value(operatorOpt), p.isSet(addCategoriesOpt), &refused, &msg);
        // The refused cells are printed before the result is examined, because they accompany a
        // failed import. They form a tab-separated table of row, column, value and reason under
        // this heading.
        if (!refused.isEmpty())
            out << QStringLiteral("行\t列\t值\t原因") << Qt::endl;
        for (const QString& line : std::as_const(refused))
            out << line << Qt::endl;
        if (!ok)
            return fail(msg);
        out << msg << Qt::endl;
    }
    if (p.isSet(stocktakeOpt)) {
        if (!allowed(Cmd::Stocktake))
            return fail(msg);
        // Safe to dereference: allowed returns true only after operatorPassword has been filled.
        // stocktakeImport uses it to check the login again on its own connection.
        count.password = *operatorPassword;
        QStringList refused;
        const bool ok = SetupActions::stocktakeImport(s, dir, count, &refused, &msg);
        if (!refused.isEmpty())
            out << QStringLiteral("行\t列\t值\t原因") << Qt::endl;
        for (const QString& line : std::as_const(refused))
            out << line << Qt::endl;
        if (!ok)
            return fail(msg);
        out << msg << Qt::endl;
    }
    // Asks for no operator. Exit code 1 covers a broken chain as well as a trail that could not be
    // read, and the printed message says which.
    if (p.isSet(verifyAuditOpt)) {
        const bool holds = SetupActions::verifyAudit(s, dir, &msg);
        out << msg << Qt::endl;
        if (!holds)
            return 1;
    }
    if (exporting) {
        // The right follows the kind of period: the yearly table and the monthly depreciation are
        // separate commands, so holding one does not grant the other.
        if (!allowed(request.wholeYear ? Cmd::YearlyDepreciation : Cmd::Depreciation))
            return fail(msg);
        QFile csv;
        // Opened on the existing standard output handle, which the QFile does not own and will not
        // close.
        if (!csv.open(stdout, QIODevice::WriteOnly))
            return fail(csv.errorString());
        QString note;
        if (!DepreciationExport::write(s, dir, request, &csv, &msg, &note))
            return fail(msg);
        // Assets that could not be computed are reported on the error stream, so the CSV stays
        // parseable. The note does not change the exit code.
        if (!note.isEmpty())
            QTextStream(stderr) << note << Qt::endl;
    }
    // Reached only when no requested step has failed, so a script can rely on exit code 0.
    return 0;
}
