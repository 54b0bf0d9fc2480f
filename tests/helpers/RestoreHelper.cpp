// Restores a SQLite backup as the program does, for the tests that kill a restore half-way:
//
//   restore_helper FOLDER DATABASE BACKUP [STEP]
//
// FOLDER and DATABASE name the live database as Config.ini does. Each step done is written to
// standard output ("checked", "replaced"); with STEP the helper then waits there to be killed.
#include "DatabaseRestore.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: restore_helper FOLDER DATABASE BACKUP [checked|replaced]\n");
        return 2;
    }
    ConnectionSettings s;
    s.engine = Engine::SQLite;
    s.database = args[2];
    const QString stopAt = args.value(4);
    auto reached = [&](const char* step) {
        std::printf("%s\n", step);
        std::fflush(stdout);
        while (stopAt == QLatin1String(step))
            QThread::sleep(1);
    };
    DatabaseRestore r(s, args[1]);
    QString why;
    if (!r.check(args[3], &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    reached("checked");
    if (!r.replace(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    reached("replaced");
    r.finish();
    return 0;
}
