// Twenty phones scanning at once into a stocktake of the whole register, each on its own
// keep-alive TLS connection to the phones' server over loopback: the time from sending a scan
// to its acknowledgement (p50, p99), against two floors measured in the same run (the same core
// scan called directly, and an HTTPS round trip that touches no database), and the lateness of a
// timer on the window's thread meanwhile, which is what the person at the workstation feels.

#include "AssetCodeKey.h"
#include "BenchLists.h"
#include "BenchRegister.h"
#include "DataServices.h"
#include "DbConnection.h"
#include "DbTransaction.h"
#include "OperState.h"
#include "PhoneCertificate.h"
#include "PhoneService.h"
#include "PhoneTestClient.h"
#include "Stocktake.h"
#include "StocktakeScan.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace Bench;

namespace {

// Takes the samples by value, so the sort leaves the caller's order alone. The index is p times
// the count, rounded down and held to the last element: for 20 samples and p 0.99, 19.8 gives
// index 19, the largest. No samples give -1, which the report prints as it is.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The scalar query spares a register reused from an earlier run the update. Otherwise all missing
// keys are filled in one transaction, and the commit is tried only if the update succeeded; false
// ends the run for this engine.
bool fillCodeKeys(DataServices& dm)
{
    if (dm.QueryInt(QStringLiteral("select count(*) from t_assets where F_codeKey is null")) == 0)
        return true;
    DbTransaction tx(dm.database());
    return dm.ExecSql(QStringLiteral("update t_assets set F_codeKey = lower(F_code) where F_codeKey is null"))
        && tx.commit();
}

// The benchmark's stocktakes go between runs. On PostgreSQL a delete of a million rows runs the
// audit trail's row triggers for minutes; the benchmark's own rows need no trail, so they are
// truncated there.
void clearStocktakes(DataServices& dm)
{
    if (dm.dialect().isPostgres()) {
        dm.ExecSql(
            QStringLiteral("truncate t_stocktakeItem, t_stocktakeExtra, t_stocktakeTotal, t_stocktake"));
        // PostgreSQL refuses vacuum inside a transaction block, so no transaction may be open on
        // this connection when the function is called.
        dm.ExecSql(QStringLiteral("vacuum analyze t_stocktakeItem"));
        return;
    }
    for (const char* table : {"t_stocktakeItem", "t_stocktakeExtra", "t_stocktakeTotal", "t_stocktake"})
        dm.ExecSql(QStringLiteral("delete from %1").arg(QLatin1String(table)));
}

// Runs the window's event loop until done() holds, measuring how late a 10 ms timer fires.
std::vector<double> runLoopUntil(const std::function<bool()>& done)
{
    std::vector<double> late;
    QEventLoop loop;
    QElapsedTimer since;
    since.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // Lateness is counted from the previous tick: 13 ms after it gives 3. A tick that comes
        // early counts as 0 rather than as a negative value.
        late.push_back(qMax(0.0, since.nsecsElapsed() / 1e6 - 10.0));
        since.restart();
        // The condition is tested only on a tick, on this thread, so even one that already holds
        // costs a first tick of about 10 ms. There is no time limit: the call returns only once
        // done() is true.
        if (done())
            loop.quit();
    });
    tick.start();
    loop.exec();
    return late;
}

bool runEngine(
    Engine engine, int rows, int clients, int scansEach, int pauseMs, const QString& dir, bool keep)
{
    BenchDatabase bench(engine, rows, dir, keep);
    // An engine that the bench reports as skipped counts as success, so it does not turn the exit
    // code to failure.
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    if (!fillCodeKeys(dm))
        return false;
    std::printf("\n%s, %d assets, %d phones, %d scans each, %d ms between a phone's scans\n",
        bench.engineName(), rows, clients, scansEach, pauseMs);
    OperState admin;
    admin.OperName = QStringLiteral("admin");
    // A kept database may still hold the stocktakes of an earlier run, so they are removed before
    // the new one is made.
    clearStocktakes(dm);
    const Stocktake::CreateResult made
        = Stocktake::Create(dm, admin, QStringLiteral("手机盘点"), QDate(2024, 12, 31), {});
    if (!made.created()) {
        std::printf("  THE STOCKTAKE WAS NOT MADE: %s\n", qPrintable(made.message));
        return false;
    }
    // The items have just been inserted in bulk; fresh statistics let PostgreSQL's planner choose
    // its plans for their real number.
    if (dm.dialect().isPostgres())
        dm.ExecSql(QStringLiteral("vacuum analyze t_stocktakeItem"));
    const int total = clients * scansEach;
    const int floorScans = qMin(500, total);
    // Takes codes spread over the whole stocktake instead of its first rows. With 4000 phone
    // scans, 500 direct ones and 1,000,000 expected items the step is 1000000 / 4502 = 222, which
    // yields about 4504 codes if F_ID runs without gaps. The lower bound of 1 keeps the modulo
    // from dividing by zero on a small register.
    const QStringList codes = dm.ComboItems(
        QStringLiteral("select F_code from t_stocktakeItem where F_stocktakeID = :i and F_ID % :step = 0"),
        {{QStringLiteral("i"), made.id},
            {QStringLiteral("step"), qMax(1, made.expected / (total + floorScans + 2))}});
    if (codes.size() < total + floorScans) {
        std::printf("  too few codes: %lld\n", qlonglong(codes.size()));
        return false;
    }

    // Floor 1: the same scan, called directly on a connection of this thread.
    std::vector<double> direct;
    for (int i = 0; i < floorScans; ++i) {
        ScanInput in;
        // The first total codes belong to the phones and the direct scans use those after them, so
        // no phone meets an asset already scanned here.
        in.code = codes[total + i];
        QElapsedTimer t;
        t.start();
        StocktakeScan::Scan(dm, admin, made.id, in);
        direct.push_back(t.nsecsElapsed() / 1e6);
    }

    // Declared before the service, so the folder is removed only after the service has been
    // destroyed.
    QTemporaryDir certs;
    PhoneServerOptions o;
    o.stocktakeId = made.id;
    o.oper = admin;
    o.address = QHostAddress::LocalHost;
    o.dialect = bench.dialect();
    // The benchmark drives the phones as fast as the server answers: no rate limit applies.
    o.limits.sessionRate = 1e6;
    o.limits.sessionBurst = 1000000;
    const ConnectionSettings settings = bench.settings();
    const QString base = bench.baseDir();
    // Settings and folder are captured by value, so the callback does not depend on these locals.
    // It opens connections apart from dm's: a Qt SQL connection may be used only in the thread
    // that created it.
    o.open = [settings, base](const QString& name, QString* why) {
        return DbConnection::open(settings, base, name, DbConnection::Need::Existing, why);
    };
    QString why;
    PhoneService service;
    // The order matters: LoadOrCreate fills o.identity, which start() then receives within o.
    // Either failure leaves its reason in why.
    if (!PhoneCertificate::LoadOrCreate(certs.path(), {}, &o.identity, &why) || !service.start(o, &why)) {
        std::printf("  THE SERVER DID NOT START: %s\n", qPrintable(why));
        return false;
    }
    const QSslCertificate pinned = service.certificate();
    const quint16 port = service.port();
    std::vector<QByteArray> sessions;
    for (int c = 0; c < clients; ++c) {
        runLoopUntil([&] { return !service.pairUrl().isEmpty(); });
        PhoneTestClient phone(port, pinned);
        // Kept for two uses: the part after "#p=" is the pairing code ("x#p=abc" gives "abc"), and
        // the wait at the end of the loop compares against it, so the next phone does not pair
        // with a code already used.
        const QString before = service.pairUrl();
        const auto r = phone.post("/api/pair",
            {{"pair", before.section(QStringLiteral("#p="), 1)},
                {"device", QStringLiteral("bench %1").arg(c)}});
        if (r.status != 200) {
            std::printf("  PAIRING FAILED: %d\n", r.status);
            return false;
        }
        // Sessions are stored in pairing order, so index c is the session that phone thread c
        // sends with.
        sessions.push_back(r.json().value("session").toString().toLatin1());
        runLoopUntil([&] { return service.pairUrl() != before; });
    }

    // Floor 2: an HTTPS round trip on a warm connection that reads no database.
    std::vector<double> roundTrip;
    {
        PhoneTestClient phone(port, pinned);
        // Connecting before the clock starts keeps the TLS handshake out of the figures.
        phone.connect();
        for (int i = 0; i < floorScans; ++i) {
            QElapsedTimer t;
            t.start();
            phone.send("GET", "/api/recent", {}, sessions[0]);
            roundTrip.push_back(t.nsecsElapsed() / 1e6);
        }
    }

    // Guards acks alone; the three counters are atomic. Each phone collects its times in its own
    // vector and takes the lock once at its end, so waiting for it never enters a measured time.
    std::mutex lock;
    std::vector<double> acks;
    std::atomic<int> finished {0};
    std::atomic<int> failures {0};
    std::atomic<int> countedAnswers {0};
    std::vector<std::thread> threads;
    QElapsedTimer wall;
    wall.start();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            // The index c is captured by value because the loop goes on changing it; the rest is
            // captured by reference, so these locals must outlive the threads.
            PhoneTestClient phone(port, pinned);
            std::vector<double> mine;
            if (phone.connect())
                for (int i = 0; i < scansEach; ++i) {
                    // Each phone has its own block of codes: with 200 scans each, phone 3 takes
                    // 600 to 799. No two phones scan the same asset.
                    const QString code = codes[c * scansEach + i];
                    QElapsedTimer t;
                    t.start();
                    const auto r = phone.post("/api/scan",
                        {{"id", QStringLiteral("%1-%2").arg(c).arg(i)}, {"code", code}, {"place", "一号楼"}},
                        sessions[size_t(c)]);
                    // Taken before the answer is parsed. The repeat sent further down reuses the
                    // same id, and neither its time nor its answer is recorded.
                    mine.push_back(t.nsecsElapsed() / 1e6);
                    const QString outcome = r.json().value("outcome").toString();
                    // A scan can fail with status 200, so the outcome is checked too. Of the
                    // remaining answers only those with a non-empty "undo" are taken as counted;
                    // they are compared with the database at the end.
                    if (r.status != 200 || outcome == "failed" || outcome == "refused")
                        ++failures;
                    else if (!r.json().value("undo").toString().isEmpty())
                        ++countedAnswers;
                    // Every tenth scan is sent twice, as after a lost answer: counted once.
                    if (i % 10 == 0)
                        phone.post("/api/scan",
                            {{"id", QStringLiteral("%1-%2").arg(c).arg(i)}, {"code", code},
                                {"place", "一号楼"}},
                            sessions[size_t(c)]);
                    // The pause lies outside the acknowledgement times but inside the wall clock,
                    // so it lowers the reported scans per second.
                    if (pauseMs > 0)
                        QThread::msleep(pauseMs);
                }
            std::lock_guard<std::mutex> g(lock);
            acks.insert(acks.end(), mine.begin(), mine.end());
            // Raised last, once the times are merged, and also when the connection failed, so that
            // such a phone does not keep the window's loop waiting.
            ++finished;
        });
    // Waiting in the event loop rather than in join() keeps this thread free to fire the timer
    // whose lateness is measured.
    const std::vector<double> late = runLoopUntil([&] { return finished == clients; });
    const double seconds = wall.nsecsElapsed() / 1e9;
    for (std::thread& t : threads)
        t.join();
    service.stop();
    // The direct scans marked items in the same stocktake and are taken off: 4500 items with an
    // outcome less 500 direct scans leave 4000 for the phones.
    const int counted
        = dm.QueryInt(QStringLiteral(
                          "select count(*) from t_stocktakeItem where F_stocktakeID = :i and F_outcome > 0"),
              {{QStringLiteral("i"), made.id}})
        - floorScans;

    const double p50 = percentile(acks, 0.5), p99 = percentile(acks, 0.99);
    const double d99 = percentile(direct, 0.99), r99 = percentile(roundTrip, 0.99);
    const double l99 = percentile(late, 0.99),
                 lmax = late.empty() ? -1 : *std::max_element(late.begin(), late.end());
    // The verdict needs both the p99 target and no failed or refused scan.
    std::printf("  %-44s %8d scans  p50 %6.2f ms  p99 %6.2f ms  (target p99 <= 100 ms)  %s\n",
        "phone scan acknowledged, 20 phones at once", int(acks.size()), p50, p99,
        p99 <= 100 && failures == 0 ? "ok" : "OVER");
    std::printf("  %-44s %8.0f scans/s over %.2f s; %d failed or refused\n", "throughput",
        acks.size() / seconds, seconds, int(failures));
    std::printf(
        "  %-44s %8d counted in the stocktake, %d acknowledged as counted (retries counted once)  %s\n",
        "counts written", counted, int(countedAnswers), counted == countedAnswers ? "ok" : "DIFFERENT");
    // The ratio is printed as 0 when the floor is not positive, which also covers the -1 of an
    // empty sample.
    std::printf("  %-44s %8d scans  p50 %6.2f ms  p99 %6.2f ms  (phone p99 %5.1f x this)\n",
        "floor: the same scan called directly", int(direct.size()), percentile(direct, 0.5), d99,
        d99 > 0 ? p99 / d99 : 0);
    std::printf("  %-44s %8d calls  p50 %6.2f ms  p99 %6.2f ms  (phone p99 %5.1f x this)\n",
        "floor: one HTTPS call without the database", int(roundTrip.size()), percentile(roundTrip, 0.5), r99,
        r99 > 0 ? p99 / r99 : 0);
    std::printf("  %-44s %8d ticks p99 %6.2f ms  max %6.2f ms late  (target p99 <= 20 ms)  %s\n",
        "window's 10 ms timer during the run", int(late.size()), l99, lmax, l99 <= 20 ? "ok" : "OVER");
    if (!keep)
        clearStocktakes(dm);
    // Missed targets and differing counts show only in the printed verdicts; false is kept for a
    // run that could not be set up.
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"rows", "Number of generated assets.", "N", "1000000"},
            {"phones", "Phones scanning at once.", "N", "20"}, {"scans", "Scans of each phone.", "N", "200"},
            {"pause", "Milliseconds between a phone's scans.", "MS", "0"}},
        [](const QCommandLineParser& parser) {
            const int rows = parser.value("rows").toInt();
            // Text that is not a number converts to 0, so these limits turn it into 1 phone, 10
            // scans or no pause. At least one phone is needed because the HTTPS floor uses the
            // first session.
            const int phones = qMax(1, parser.value("phones").toInt());
            const int scans = qMax(10, parser.value("scans").toInt());
            const int pause = qMax(0, parser.value("pause").toInt());
            return ForEachEngine(parser,
                       [&](Engine e, const QString& dir, bool keep) {
                           return runEngine(e, rows, phones, scans, pause, dir, keep);
                       })
                ? 0
                : 1;
        });
}
