// Measures the audit trail on SQLite and on PostgreSQL (the server named by QUORVEX_TEST_PG, as
// for the tests):
//   - an asset card save and a change record save (applied to the register) with the trail and
//     without it (its triggers dropped, its context table put aside), alternating rounds, the
//     median save of each: the trail may add at most 20 %;
//   - a trail of N rows (10,000,000 by default) in one chain: an asset's history opened as the
//     list opens it (a grid keyed by F_ID in chain order) against an indexed count(*) of the
//     same statement (at most 2 x), and the chain's walk against a bare read of the same rows
//     through the same driver (at most 2 x).
//
//   audit_bench [--trail N] [--saves N] [--runs N] [--part history|verify|saves|all]
//               [--engine sqlite|postgres|both] [--dir FOLDER] [--keep]
#include "AssetCard.h"
#include "AuditChain.h"
#include "AuditTrailQuery.h"
#include "AuditTriggers.h"
#include "AuditVerify.h"
#include "BenchLists.h"
#include "BenchRegister.h"
#include "ChangeRecord.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "OperState.h"
#include "RowVersion.h"
#include "SchemaModel.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Bench;

namespace {

constexpr int Assets = 1000;
const QDate kToday(2024, 3, 15);

// With the trail: its triggers and its context table as the setup tool makes them. Without: no
// trigger, and the context table renamed, so that the transactions see a database without a
// trail and neither tell the triggers who writes nor seal anything.
bool setTrail(QSqlDatabase db, const Dialect& d, bool on)
{
    const SchemaModel& model = SchemaModel::builtin();
    bool ok = true;
    if (on) {
        ok = exec(db, QStringLiteral("alter table t_auditCtxOff rename to t_auditCtx"));
        for (const QString& sql : AuditTriggers::createSql(model, d))
            ok = ok && exec(db, sql);
    } else {
        for (const SchemaTable& t : model.tables())
            for (const QString& sql : AuditTriggers::dropSql(t, d))
                ok = ok && exec(db, sql);
        ok = ok && exec(db, QStringLiteral("alter table t_auditCtx rename to t_auditCtxOff"));
    }
    AuditChain::forget(db);
    return ok;
}

// The seconds of each of `saves` saves of one asset's card, added to *times, the name and the
// model (规格型号) changed each time, as an editor saves them.
bool cardSaves(DataServices& dm, int id, int saves, int round, std::vector<double>* times)
{
    for (int i = 0; i < saves; ++i) {
        QElapsedTimer t;
        t.start();
        if (!SaveRenamedCard(dm, id, round, i, kToday))
            return false;
        times->push_back(seconds(t));
    }
    return true;
}

// The same for change records of the asset, applied to the register (a new keeper and
// department each time).
bool changeSaves(DataServices& dm, int id, int saves, int round, std::vector<double>* times)
{
    for (int i = 0; i < saves; ++i) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(dm.database());
        dm.run(q, QStringLiteral("select * from t_assets where F_ID = :id"), {{QStringLiteral("id"), id}});
        q.next();
        const QSqlRecord asset = q.record();
        q.finish();
        ChangeRecord r = NewChangeRecord(kToday);
        TakeAssetValues(&r, [&asset](const QString& f) { return asset.value(f); });
        r.after.user = QStringLiteral("保管员 %1-%2").arg(round).arg(i);
        r.after.useDept = i % 2 ? QStringLiteral("财务部") : QStringLiteral("办公室");
        ChangeSaveOptions apply;
        apply.applyToRegister = true;
        if (!SaveChangeRecord(dm, r, {}, apply).saved())
            return false;
        times->push_back(seconds(t));
    }
    return true;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Rounds with and without the trail alternate; the figure of each kind is the median of all its
// saves, which the other work on the machine (a commit waiting for the disk) moves least.
bool measureSaves(DataServices& dm, const Dialect& d, int saves)
{
    constexpr int Rounds = 4;
    std::vector<double> card[2], change[2];
    const int id = dm.QueryInt(QStringLiteral("select min(F_ID) from t_assets where F_delFlag = 0"));
    for (int round = 0; round < 2 * Rounds; ++round) {
        // Rounds alternate, beginning with the trail as the setup tool left it.
        const int on = round % 2 == 0 ? 1 : 0;
        if (round > 0 && !setTrail(dm.database(), d, on != 0))
            return false;
        if (!cardSaves(dm, id, saves, round, &card[on]) || !changeSaves(dm, id, saves, round, &change[on])) {
            std::printf("  A SAVE FAILED: %s\n", qPrintable(dm.lastError()));
            setTrail(dm.database(), d, true);
            return false;
        }
    }
    if (!setTrail(dm.database(), d, true))
        return false;
    bool ok = true;
    std::printf("  saves, the median of %d rounds of %d of each kind\n", Rounds, saves);
    const struct
    {
        const char* label;
        const std::vector<double>* s;
    } rows[] = {{"asset card save", card}, {"change record save (applied)", change}};
    for (const auto& r : rows) {
        const double without = median(r.s[0]), with = median(r.s[1]);
        const double added = without > 0 ? (with / without - 1) * 100 : 0;
        std::printf("  %-32s without %7.3f ms  with %7.3f ms  %+6.1f %%  %s\n", r.label, without * 1000,
            with * 1000, added, added <= 20 ? "ok" : "OVER");
        ok = ok && added <= 20;
    }
    return ok;
}

// A trail of `rows` rows in one chain, over the register's assets, unless a kept run left it.
bool fillTrail(QSqlDatabase db, const Dialect& d, int rows)
{
    static const QStringList fields = {"F_name", "F_useDept", "F_user", "F_Address", "F_useState", "F_spec"};
    static const QStringList people = {"admin", "王伟", "李芳", "张娜", "刘敏", "陈静"};
    QByteArray previous = AuditChain::genesisHash();
    qlonglong seq = 0;
    Dice dice(20270105);
    const bool ok = KeepOrFill(db, d, QStringLiteral("t_audit"),
        {QStringLiteral("F_seq"), QStringLiteral("F_time"), QStringLiteral("F_oper"),
            QStringLiteral("F_station"), QStringLiteral("F_command"), QStringLiteral("F_table"),
            QStringLiteral("F_key"), QStringLiteral("F_mainID"), QStringLiteral("F_action"),
            QStringLiteral("F_field"), QStringLiteral("F_old"), QStringLiteral("F_new"),
            QStringLiteral("F_hash")},
        rows, 70, [&] {
            const int asset = 1 + dice.pick(Assets);
            const QString field = fields[dice.pick(fields.size())];
            QVariant v[12] = {++seq,
                QDateTime(QDate(2022, 1, 1), QTime(8, 0))
                    .addSecs(seq * 7)
                    .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                people[dice.pick(people.size())], QStringLiteral("WS-%1").arg(dice.pick(12)),
                QStringLiteral("202 修改"), QStringLiteral("t_assets"), QString::number(asset), asset,
                QStringLiteral("修改"), field, QStringLiteral("旧值 %1").arg(dice.pick(1000)),
                QStringLiteral("新值 %1").arg(dice.pick(1000))};
            previous = AuditChain::rowHash(previous, v, 12);
            QVariantList out;
            for (const QVariant& x : v)
                out << x;
            out << QString::fromLatin1(previous);
            return out;
        });
    if (!ok)
        return false;
    if (seq == 0)
        return true; // kept: its end is in t_auditHead already
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update t_auditHead set F_seq = ?, F_hash = ? where F_ID = 1"));
    q.addBindValue(seq);
    q.addBindValue(QString::fromLatin1(previous));
    return q.exec();
}

// An asset's history, opened as its list opens it.
bool measureHistory(DataServices& dm, int runs)
{
    // An asset's history, opened as its list opens it.
    AuditTrailFilter f;
    f.mainId = Assets / 2;
    const RowQuery rq = AuditTrailRows(f, OperState(), dm.dialect());
    int count = 0;
    const double floor = CountFloor(dm, rq, &count);
    DataGrid grid;
    grid.setColumns({{"F_seq", "序号"}, {"F_time", "操作时间"}, {"F_oper", "操作员"}, {"F_field", "字段"},
        {"F_old", "原值"}, {"F_new", "新值"}});
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!grid.open(dm, rq)) {
            std::printf("  THE HISTORY DID NOT OPEN\n");
            return false;
        }
        for (int r = 0; r < qMin(40, grid.rowCount()); ++r)
            (void)grid.value(r, QStringLiteral("F_new"));
        const double s = seconds(t);
        best = best < 0 ? s : qMin(best, s);
    }
    double ratio = floor > 0 ? best / floor : 0;
    std::printf("  %-32s %8d rows  count(*) %8.2f ms  opened %8.2f ms  %5.2f x  %s\n", "an asset's history",
        grid.rowCount(), floor * 1000, best * 1000, ratio, ratio <= 2 ? "ok" : "OVER");
    return ratio <= 2 && grid.rowCount() == count;
}

// The walk against a bare read of the same rows.
bool measureWalk(DataServices& dm, int rows, int runs)
{
    const QString sql
        = QStringLiteral("select F_ID, %1, F_hash from t_audit where F_seq is not null order by F_seq")
              .arg(AuditChain::hashedColumns().join(QLatin1String(", ")));
    double scan = -1, walk = -1;
    qlonglong read = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        qlonglong n = 0, touched = 0;
        dm.readRows(sql, {}, [&](QVariant* v, int c) {
            for (int k = 0; k < c; ++k)
                touched += v[k].isNull() ? 0 : 1;
            ++n;
        });
        const double s = seconds(t);
        scan = scan < 0 ? s : qMin(scan, s);
        read = n + (touched < 0 ? 1 : 0);
        t.restart();
        const AuditCheck check = AuditVerify::run(dm);
        const double w = seconds(t);
        walk = walk < 0 ? w : qMin(walk, w);
        if (!check.holds()) {
            std::printf("  THE CHAIN DOES NOT HOLD: %s\n", qPrintable(check.text));
            return false;
        }
    }
    const double ratio = scan > 0 ? walk / scan : 0;
    std::printf("  %-32s %8lld rows  bare scan %7.3f s  walked %7.3f s  %5.2f x  %s\n", "--verify-audit",
        read, scan, walk, ratio, ratio <= 2 ? "ok" : "OVER");
    return ratio <= 2 && read == rows;
}

bool runEngine(
    Engine engine, int trail, int saves, int runs, const QString& part, const QString& dir, bool keep)
{
    BenchDatabase bench(engine, Assets, dir, keep);
    if (!bench.open())
        return bench.skipped();
    DataServices dm(bench.db(), bench.dialect());
    std::printf("\n%s, %d assets\n", bench.engineName(), Assets);
    // The long trail first (kept from an earlier run when --dir and --keep say so), then the
    // saves on top of it, whose rows are taken off again so that a kept trail stays as long.
    if (!fillTrail(bench.db(), bench.dialect(), trail))
        return false;
    std::printf("  a trail of %d rows\n", trail);
    const bool all = part == QLatin1String("all");
    bool ok = true;
    if (all || part == QLatin1String("history"))
        ok = measureHistory(dm, runs);
    if (all || part == QLatin1String("verify"))
        ok = measureWalk(dm, trail, runs) && ok;
    if (all || part == QLatin1String("saves"))
        ok = measureSaves(dm, bench.dialect(), saves) && ok;
    QSqlQuery q(bench.db());
    q.prepare(QStringLiteral("select F_hash from t_audit where F_seq = ?"));
    q.addBindValue(trail);
    const QString end = q.exec() && q.next() ? q.value(0).toString() : QString();
    q.finish();
    return exec(
               bench.db(), QStringLiteral("delete from t_audit where F_seq > %1 or F_seq is null").arg(trail))
        && exec(bench.db(),
            QStringLiteral("update t_auditHead set F_seq = %1, F_hash = '%2' where F_ID = 1")
                .arg(trail)
                .arg(end))
        && ok;
}

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmark(argc, argv,
        {{"trail", "Number of generated rows of the audit trail.", "N", "10000000"},
            {"saves", "Saves per round of each kind.", "N", "200"},
            {"runs", "Timed openings and walks (the best counts).", "N", "2"},
            {"part", "What to measure: history, verify, saves or all.", "PART", "all"}},
        [](const QCommandLineParser& parser) {
            const int trail = parser.value("trail").toInt();
            const int saves = qMax(1, parser.value("saves").toInt());
            const int runs = qMax(1, parser.value("runs").toInt());
            const QString part = parser.value("part");
            return ForEachEngine(parser,
                       [&](Engine e, const QString& dir, bool keep) {
                           return runEngine(e, trail, saves, runs, part, dir, keep);
                       })
                ? 0
                : 1;
        });
}
