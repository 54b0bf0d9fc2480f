// Renders a report template over a query of a SQLite database, without any window: for looking at
// a template's pages while it is being made.
//
//   render_report --db FILE --template FILE.qxr --sql SELECT --out FILE.png|.pdf
//                 [--detail N SELECT-with-:id] [--var NAME=VALUE] [--text OBJECT=VALUE] [--pages N]
//
// A detail statement runs once per master row with :id bound to the master row's F_mainID and feeds
// "frxDetailN". PNG output writes the first pages (all of them unless --pages says).
//
// The rows stream as the program's own report path reads them: forward only, each page drawn as
// soon as it is laid out, so a register of a million rows needs no more memory than one of a
// thousand. The page count is taken first only when a text prints it.

#include "ImageRenderer.h"
#include "ReportDocument.h"
#include "SqlQuerySource.h"
#include "TemplateXml.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Hands back 1 so that main can report an error and exit in one statement, return fail(...). The
// message goes through "%s", so a percent sign in SQL or a path is printed as it is.
int fail(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // A tool without windows: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString dbPath, templatePath, sql, out;
    int pages = -1;
    QHash<QString, QString> details, variables, texts;
    for (int i = 1; i + 1 < args.size(); ++i) {
        const QString& a = args[i];
        auto pair = [&](QHash<QString, QString>* into) {
            const QString v = args[++i];
            const int eq = v.indexOf(QLatin1Char('='));
            into->insert(v.left(eq), v.mid(eq + 1));
        };
        if (a == QLatin1String("--db"))
            dbPath = args[++i];
        else if (a == QLatin1String("--template"))
            templatePath = args[++i];
        else if (a == QLatin1String("--sql"))
            sql = args[++i];
        else if (a == QLatin1String("--out"))
            out = args[++i];
        else if (a == QLatin1String("--pages"))
            pages = args[++i].toInt();
        else if (a == QLatin1String("--var"))
            pair(&variables);
        else if (a == QLatin1String("--text"))
            pair(&texts);
        else if (a == QLatin1String("--detail") && i + 2 < args.size()) {
            const QString n = args[++i];
            details.insert(n, args[++i]);
        }
    }
    if (dbPath.isEmpty() || templatePath.isEmpty() || out.isEmpty())
        return fail(
            QStringLiteral("usage: render_report --db FILE --template FILE.qxr --sql SELECT --out FILE"));

    ReportTemplate report;
    QString error;
    QStringList notes;
    if (!TemplateXml::read(templatePath, &report, &error, &notes))
        return fail(error);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dbPath);
    if (!db.open())
        return fail(db.lastError().text());

    std::vector<std::unique_ptr<SqlQuerySource>> sources;
    ReportDocument doc(report, QFileInfo(templatePath).absolutePath());
    if (!sql.isEmpty()) {
        QSqlQuery q(db);
        // A scrollable result would hold every row it has passed; the source runs the statement
        // again for a second pass instead.
        q.setForwardOnly(true);
        if (!q.exec(sql))
            return fail(q.lastError().text());
        sources.push_back(std::make_unique<SqlQuerySource>(q));
        doc.setSource(QStringLiteral("frxDM"), sources.back().get());
    }
    for (auto it = details.begin(); it != details.end(); ++it) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(it.value()))
            return fail(q.lastError().text());
        sources.push_back(std::make_unique<SqlQuerySource>(q));
        sources.back()->followMaster(QStringLiteral("F_mainID"), QStringLiteral(":id"));
        doc.setSource(QStringLiteral("frxDetail") + it.key(), sources.back().get());
    }
    doc.setVariables([&variables](const QString& name) { return QVariant(variables.value(name)); });
    for (auto it = texts.begin(); it != texts.end(); ++it)
        doc.setText(it.key(), it.value());

    int written = 0;
    const auto counted = [&written](int done, int) {
        written = done;
        return true;
    };
    if (out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) && pages > 0) {
        ImageRenderer png("PNG", 100);
        doc.setPageRange(1, pages);
        if (!doc.renderTo(png, out, counted, &error))
            return fail(error);
    } else {
        const auto format = ReportDocument::formatOf(out);
        if (!format)
            return fail(QStringLiteral("unknown output format"));
        if (!doc.exportTo(*format, out, counted, &error))
            return fail(error);
    }
    for (const QString& n : notes + doc.notes())
        std::fprintf(stderr, "note: %s\n", qPrintable(n));
    // The whole report's count when it was taken (a text printed it, or every page was written).
    if (doc.pageCountKnown())
        std::printf("%d pages\n", doc.pageCount());
    else
        std::printf("%d pages written\n", written);
    return 0;
}
