// Times the spreadsheet import of a generated .xlsx of 100,000 rows and 36 columns (the asset
// mapping's columns) against floors measured in the same run:
//   reading: SheetTable::load through the .xlsx reader, next to a bare token scan of the same
//            sheet's XML (unzipped and tokenised, nothing kept);
//   import:  reading, mapping, conversion, checks and the one-transaction commit, next to that scan
//            plus a bare prepared insert of the same rows (values already in memory) in one
//            transaction on the same engine;
// with the peak resident memory of the import. Each phase runs in a process of its own (this
// program again, with --phase and --file), so that the import's peak is its own and not what the
// floor's phase left allocated.
//
//   import_bench [--rows 100000] [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
//   import_bench --phase floor|import --file WORKBOOK --engine sqlite|postgres
#include "BenchRegister.h"
#include "DataServices.h"
#include "DbTransaction.h"
#include "ImportCheck.h"
#include "ImportField.h"
#include "ImportPreview.h"
#include "ImportWriter.h"
#include "SheetTable.h"
#include "SpreadsheetReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>
#include <xlsxwriter.h>
#include <zip.h>

using namespace Bench;

namespace {

// The workbook's categories, stored in the register before the import: named by their names, as
// a register kept in a spreadsheet usually names them.
constexpr int kCategories = 60;
QString categoryName(int i)
{
    return QStringLiteral("类别%1").arg(i);
}

bool storeCategories(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "insert into t_treecode (F_code, F_name, F_likecode, F_flag) values (?, ?, ?, 'type')")))
        return false;
    for (int i = 0; i < kCategories; ++i) {
        q.addBindValue(QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        q.addBindValue(categoryName(i));
        q.addBindValue(QStringLiteral("\\\\") + categoryName(i));
        if (!q.exec())
            return false;
    }
    return true;
}

// The workbook: a title row, the mapping's captions as headings, then rows of typed cells.
bool writeWorkbook(const QString& path, const QList<ImportField>& fields, int rows)
{
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "资产");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    worksheet_write_string(ws, 0, 0, "固定资产导入", nullptr);
    for (int c = 0; c < fields.size(); ++c)
        worksheet_write_string(ws, 1, lxw_col_t(c), fields.at(c).caption.toUtf8().constData(), nullptr);
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 2);
        for (int c = 0; c < fields.size(); ++c) {
            const ImportField& f = fields.at(c);
            const lxw_col_t col = lxw_col_t(c);
            switch (f.type) {
            case ColumnType::Float:
                worksheet_write_number(ws, row, col, 1000 + (r % 977) * 1.25, nullptr);
                break;
            case ColumnType::Int:
                worksheet_write_number(ws, row, col, 3 + r % 5, nullptr);
                break;
            case ColumnType::DateTime: {
                lxw_datetime dt = {2000 + r % 20, 1 + r % 12, 1 + r % 28, 0, 0, 0};
                worksheet_write_datetime(ws, row, col, &dt, date);
                break;
            }
            default: {
                QString text;
                if (f.field.compare(QLatin1String("F_code"), Qt::CaseInsensitive) == 0)
                    text = QStringLiteral("IMP%1").arg(r, 7, 10, QLatin1Char('0'));
                else if (f.field.compare(QLatin1String("F_type"), Qt::CaseInsensitive) == 0)
                    text = categoryName(r % kCategories);
                else
                    text = QStringLiteral("%1 %2").arg(f.caption.simplified()).arg(r % 101);
                worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr);
            }
            }
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Unzips the first sheet and walks its XML tokens, keeping nothing.
double bareScan(const QString& path, long* tokens)
{
    // Returns -1 if the archive does not open. The time includes opening and closing it.
    QElapsedTimer t;
    t.start();
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return -1;
    zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
    QXmlStreamReader xml;
    char buffer[1 << 16];
    long n = 0;
    zip_int64_t got = 0;
    // A missing sheet entry leaves f null and skips the loop, so the token count is 0.
    while (f && (got = zip_fread(f, buffer, sizeof buffer)) > 0) {
        xml.addData(QByteArray(buffer, int(got)));
        while (!xml.atEnd()) {
            xml.readNext();
            // This error only means that the 64 KB fed so far is used up. The parser goes on from
            // the same place after the next addData, so the token is not counted and the next
            // chunk is read.
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                break;
            ++n;
        }
    }
    if (f)
        zip_fclose(f);
    // Releases the archive without trying to write anything back.
    zip_discard(z);
    *tokens = n;
    return seconds(t);
}

QList<ImportField> loadMapping(DataServices& dm, const char* engineName)
{
    bool ok = false;
    const QList<ImportField> mapping = ImportMapping::Load(dm, QStringLiteral("t_Assets"), &ok);
    if (!ok || mapping.size() != 36) {
        std::printf("%s: mapping of %d columns\n", engineName, int(mapping.size()));
        return {};
    }
    return mapping;
}

// The floor: the bare token scan, then the bare insert of the same rows (values already in
// memory) in one transaction, rolled back. Prints "scan S tokens N" and "insert S".
bool floorPhase(Engine engine, const QString& path, const QString& dir)
{
    BenchDatabase bench(engine, 0, dir, false);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    const QList<ImportField> mapping = loadMapping(dm, bench.engineName());
    if (mapping.isEmpty())
        return false;
    long tokens = 0;
    bareScan(path, &tokens); // warms the file cache
    const double scan = bareScan(path, &tokens);

    QList<QVariantList> values;
    {
        QString error;
        auto reader = SpreadsheetReader::open(path, &error);
        SheetTable sheet;
        if (!reader || !sheet.load(*reader, 0, {}, &error))
            return false;
        sheet.setHeadingRow(1);
        QList<ImportField> fields = mapping;
        ImportMapping::Preselect(fields, sheet.headings());
        ImportPreview preview;
        preview.build(&sheet, fields);
        for (int r = 0; r < preview.rowCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < preview.columnCount(); ++c)
                row << preview.cell(r, c).display();
            values << row;
        }
    }
    QStringList columns;
    for (const ImportField& f : mapping)
        columns << f.field;
    QElapsedTimer t;
    t.start();
    {
        DbTransaction tx(bench.db());
        QSqlQuery q(bench.db());
        q.prepare(QStringLiteral("insert into t_assets (%1) values (%2)")
                      .arg(columns.join(QLatin1Char(',')),
                          QStringList(columns.size(), QStringLiteral("?")).join(',')));
        for (const QVariantList& row : std::as_const(values)) {
            for (const QVariant& v : row)
                q.addBindValue(v);
            if (!q.exec()) {
                std::printf("bare insert failed: %s\n", qPrintable(q.lastError().text()));
                return false;
            }
        }
        // Rolled back: nothing stays.
    }
    const double bareInsert = seconds(t);
    std::printf("scan %.3f tokens %ld\ninsert %.3f\n", scan, tokens, bareInsert);
    return true;
}

// The import as the wizard runs it, in a register holding the workbook's categories. Prints
// "read S", "import S" and "peak KB before KB".
bool importPhase(Engine engine, const QString& path, const QString& dir)
{
    BenchDatabase bench(engine, 0, dir, false);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    const QString table = QStringLiteral("t_Assets");
    const QList<ImportField> mapping = loadMapping(dm, bench.engineName());
    {
        // A register kept in --dir by an earlier run starts empty again.
        QSqlQuery q(bench.db());
        q.exec(QStringLiteral("delete from t_assets"));
        q.exec(QStringLiteral("delete from t_treecode"));
    }
    if (mapping.isEmpty() || !storeCategories(bench.db())) {
        std::printf("cannot prepare the register\n");
        return false;
    }
    resetPeak();
    const long before = currentKb();
    QElapsedTimer t;
    t.start();
    QString error;
    auto reader = SpreadsheetReader::open(path, &error);
    SheetTable sheet;
    if (!reader || !sheet.load(*reader, 0, {}, &error)) {
        std::printf("read failed: %s\n", qPrintable(error));
        return false;
    }
    const double read = seconds(t);
    QList<ImportField> fields = mapping;
    QStringList names;
    for (const ImportField& f : fields)
        names << f.caption;
    sheet.setHeadingRow(sheet.guessHeadingRow(names));
    ImportMapping::Preselect(fields, sheet.headings());
    ImportPreview preview;
    preview.build(&sheet, fields);
    bool ok = false;
    const ImportRegister known = ImportCheck::LoadRegister(dm, &ok);
    const ImportCheckResult check = ImportCheck::Run(preview, true, known);
    if (!ok || !check.issues.isEmpty()) {
        std::printf("%d refused cells, first: %s\n", int(check.issues.size()),
            check.issues.isEmpty() ? "" : qPrintable(check.issues.first().reason));
        return false;
    }
    const ImportCommitResult r
        = ImportWriter::Commit(dm, table, preview, QStringLiteral("bench"), QDate::currentDate(), {}, &check);
    const double whole = seconds(t);
    const long peak = peakKb();
    if (!r.ok || r.inserted != preview.rowCount()) {
        std::printf("import failed: %s (%d rows)\n", qPrintable(r.error), r.inserted);
        return false;
    }
    std::printf("read %.3f\nimport %.3f\npeak %ld before %ld\n", read, whole, peak, before);
    return true;
}

// Runs one phase in a process of its own; its figures by name, empty on a failure (printed).
QHash<QString, double> runPhase(const char* phase, Engine engine, const QString& path, const QString& dir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = {QStringLiteral("--phase"), QLatin1String(phase), QStringLiteral("--file"), path,
        QStringLiteral("--engine"),
        engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres")};
    if (!dir.isEmpty())
        args << QStringLiteral("--dir") << dir;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QHash<QString, double> figures;
    static const QRegularExpression pair(QStringLiteral("(\\w+) ([-0-9.]+)"));
    for (auto it = pair.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        figures.insert(m.captured(1), m.captured(2).toDouble());
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("phase %s failed:\n%s", phase, qPrintable(out));
        return {};
    }
    return figures;
}

bool runBench(Engine engine, int rows, const QString& dir, bool keep)
{
    if (engine == Engine::PostgreSQL && qEnvironmentVariableIsEmpty("QUORVEX_TEST_PG")) {
        std::printf("PostgreSQL: skipped (QUORVEX_TEST_PG not set)\n");
        return true;
    }
    QTemporaryDir tmp(dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/import_bench_XXXXXX")
                                    : QDir(dir).filePath(QStringLiteral("import_bench_XXXXXX")));
    const QString path = tmp.filePath(QStringLiteral("import.xlsx"));
    tmp.setAutoRemove(!keep);
    {
        BenchDatabase bench(engine, 0, dir, false);
        if (!bench.open())
            return bench.skipped();
        DataServices dm(bench.db(), bench.dialect());
        const QList<ImportField> mapping = loadMapping(dm, bench.engineName());
        if (mapping.isEmpty() || !writeWorkbook(path, mapping, rows)) {
            std::printf("cannot write the workbook\n");
            return false;
        }
    }
    const char* name = engine == Engine::SQLite ? "SQLite" : "PostgreSQL";
    std::printf("%s: workbook of %d rows, %.1f MB%s%s\n", name, rows, QFileInfo(path).size() / 1048576.0,
        keep ? ", kept as " : "", keep ? qPrintable(path) : "");
    std::fflush(stdout);
    const QHash<QString, double> floor = runPhase("floor", engine, path, dir);
    const QHash<QString, double> import = runPhase("import", engine, path, dir);
    if (floor.isEmpty() || import.isEmpty())
        return false;
    const double scan = floor.value(QStringLiteral("scan"));
    const double floorAll = scan + floor.value(QStringLiteral("insert"));
    const double read = import.value(QStringLiteral("read"));
    const double whole = import.value(QStringLiteral("import"));
    std::printf("%-10s read   %7.2f s   bare token scan (%.0f tokens) %7.2f s   ratio %.2f (target 1.5)\n",
        name, read, floor.value(QStringLiteral("tokens")), scan, read / scan);
    std::printf("%-10s import %7.2f s   scan + bare insert %7.2f s   ratio %.2f (target 3)\n", name, whole,
        floorAll, whole / floorAll);
    std::printf("%-10s peak memory of the import process %.0f MB (%.0f MB before the import; target 500)\n",
        name, import.value(QStringLiteral("peak")) / 1024.0, import.value(QStringLiteral("before")) / 1024.0);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    AddDatabaseOptions(parser);
    parser.addOption({"rows", "Rows of the workbook.", "N", "100000"});
    parser.addOption({"phase", "Run one phase only (floor or import) on --file.", "PHASE"});
    parser.addOption({"file", "The workbook of a phase.", "FILE"});
    parser.process(app);
    const QString engine = parser.value("engine");
    const QString phase = parser.value("phase");
    if (!phase.isEmpty()) {
        const Engine e = engine == QLatin1String("postgres") ? Engine::PostgreSQL : Engine::SQLite;
        const bool ok = phase == QLatin1String("floor")
            ? floorPhase(e, parser.value("file"), parser.value("dir"))
            : importPhase(e, parser.value("file"), parser.value("dir"));
        std::fflush(stdout);
        return ok ? 0 : 1;
    }
    const int rows = qMax(1, parser.value("rows").toInt());
    bool ok = true;
    if (engine != QLatin1String("postgres"))
        ok = runBench(Engine::SQLite, rows, parser.value("dir"), parser.isSet("keep")) && ok;
    if (engine != QLatin1String("sqlite"))
        ok = runBench(Engine::PostgreSQL, rows, parser.value("dir"), parser.isSet("keep")) && ok;
    return ok ? 0 : 1;
}
