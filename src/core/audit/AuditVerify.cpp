#include "AuditVerify.h"

#include "AuditChain.h"
#include "DataServices.h"
#include "SqlValue.h"

#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Columns of the walk: F_ID, the hashed fields in their order, F_hash.
constexpr int kHashed = 12;

AuditCheck endOfChain(DataServices& dm, qlonglong rows, const QByteArray& previous);

// "审计记录第 a 行已被删除。" or "审计记录第 a 行至第 b 行已被删除。"
QString removedText(qlonglong first, qlonglong last)
{
    return first == last ? QStringLiteral("审计记录第 %1 行已被删除。").arg(first)
                         : QStringLiteral("审计记录第 %1 行至第 %2 行已被删除。").arg(first).arg(last);
}

AuditCheck finding(AuditCheck::Finding f, qlonglong rows, qlonglong seq, qlonglong id, const QString& text)
{
    AuditCheck c;
    c.finding = f;
    c.rows = rows;
    c.seq = seq;
    c.id = id;
    c.text = text;
    return c;
}

// The quick pass: reads the chain once and hashes its rows on all cores (a row's hash needs only
// its content and the stored hash of the row before). True when every row is in place and gives
// its hash; *end gets the last position and hash. Any doubt is left to the exact walk.
bool quickPass(DataServices& dm, const QString& sql, qlonglong* rows, QByteArray* end, QString* error)
{
    const unsigned cores = qBound(1u, std::thread::hardware_concurrency(), 8u);
    constexpr size_t Batch = 16384;
    std::vector<QByteArray> contents, stored;
    contents.reserve(Batch);
    stored.reserve(Batch);
    std::atomic<bool> sound {true};
    auto check = [&] {
        const size_t n = contents.size();
        std::vector<std::thread> workers;
        const size_t share = (n + cores - 1) / cores;
        for (unsigned w = 0; w < cores && w * share < n; ++w)
            workers.emplace_back([&, w] {
                for (size_t i = w * share; i < qMin(n, (w + 1) * share) && sound; ++i)
                    if (AuditChain::digest(contents[i]) != stored[i])
                        sound = false;
            });
        for (std::thread& t : workers)
            t.join();
        contents.clear();
        stored.clear();
    };
    QByteArray previous = AuditChain::genesisHash();
    qlonglong expected = 1;
    const bool read = dm.readRowsUntil(
        sql, {},
        [&](QVariant* v, int) {
            if (v[1].toLongLong() != expected)
                return sound = false;
            QByteArray hash = v[kHashed + 1].toString().toLatin1();
            contents.push_back(AuditChain::rowContent(previous, v + 1, kHashed));
            stored.push_back(hash);
            previous = std::move(hash);
            ++expected;
            if (contents.size() == Batch)
                check();
            return bool(sound);
        },
        error);
    if (!contents.empty())
        check();
    *rows = expected - 1;
    *end = previous;
    return read && sound;
}

} // namespace

AuditCheck AuditVerify::run(DataServices& dm)
{
    const QString sql
        = QStringLiteral("select F_ID, %1, F_hash from t_audit where F_seq is not null order by F_seq")
              .arg(AuditChain::hashedColumns().join(QLatin1String(", ")));
    AuditCheck out;
    QByteArray previous = AuditChain::genesisHash();
    qlonglong expected = 1;
    QString error;
    if (quickPass(dm, sql, &out.rows, &previous, &error))
        return endOfChain(dm, out.rows, previous);
    out.rows = 0;
    previous = AuditChain::genesisHash();
    // A row that fails its hash is inserted, not changed, when the row after it links to the
    // row before it; so the verdict on a failing row waits for the next one.
    struct Suspect
    {
        qlonglong seq = 0, id = 0;
        QByteArray before; // the hash of the row before the suspect
    };
    std::optional<Suspect> suspect;
    bool stopped = false;
    error.clear();
    const bool read = dm.readRowsUntil(
        sql, {},
        [&](QVariant* v, int) {
            const qlonglong id = v[0].toLongLong();
            const qlonglong seq = v[1].toLongLong();
            const QByteArray stored = v[kHashed + 1].toString().toLatin1();
            if (suspect) {
                QVariant shifted[kHashed];
                for (int i = 0; i < kHashed; ++i)
                    shifted[i] = v[i + 1];
                shifted[0] = seq - 1;
                const bool inserted = AuditChain::rowHash(suspect->before, shifted, kHashed) == stored;
                out = inserted ? finding(AuditCheck::Finding::Inserted, out.rows, suspect->seq, suspect->id,
                          QStringLiteral("审计记录第 %1 行（编号 %2）是后来插入的，不在原有的记录链中。")
                              .arg(suspect->seq)
                              .arg(suspect->id))
                               : finding(AuditCheck::Finding::Changed, out.rows, suspect->seq, suspect->id,
                                   QStringLiteral("审计记录第 %1 行（编号 %2）已被修改。")
                                       .arg(suspect->seq)
                                       .arg(suspect->id));
                stopped = true;
                return false;
            }
            if (seq != expected) {
                out = finding(
                    AuditCheck::Finding::Removed, out.rows, expected, 0, removedText(expected, seq - 1));
                stopped = true;
                return false;
            }
            const QByteArray computed = AuditChain::rowHash(previous, v + 1, kHashed);
            if (computed != stored)
                suspect = Suspect {seq, id, previous};
            previous = stored;
            ++expected;
            ++out.rows;
            return true;
        },
        &error);
    if (!read)
        return finding(
            AuditCheck::Finding::Failed, out.rows, 0, 0, QStringLiteral("无法读取审计记录：") + error);
    if (suspect && !stopped)
        return finding(AuditCheck::Finding::Changed, out.rows, suspect->seq, suspect->id,
            QStringLiteral("审计记录第 %1 行（编号 %2）已被修改。").arg(suspect->seq).arg(suspect->id));
    if (stopped)
        return out;
    return endOfChain(dm, out.rows, previous);
}

namespace {

AuditCheck endOfChain(DataServices& dm, qlonglong rows, const QByteArray& previous)
{
    const qlonglong expected = rows + 1;
    AuditCheck out;
    out.rows = rows;
    // The chain's end as the last seal left it: rows cut off the end leave it further on.
    QSqlQuery q(dm.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select F_seq, F_hash from t_auditHead where F_ID = 1")) || !q.next())
        return finding(
            AuditCheck::Finding::Failed, out.rows, 0, 0, QStringLiteral("无法读取审计记录链的末端。"));
    const qlonglong headSeq = q.value(0).toLongLong();
    const QByteArray headHash = q.value(1).toString().toLatin1();
    q.finish();
    if (headSeq > expected - 1)
        return finding(AuditCheck::Finding::Removed, out.rows, expected, 0, removedText(expected, headSeq));
    if (headSeq < expected - 1 || headHash != previous)
        return finding(AuditCheck::Finding::Changed, out.rows, expected - 1, 0,
            QStringLiteral("审计记录链的末端与最后一行不符：第 %1 行之后的记录已被改动。").arg(headSeq));
    const int unsealed = dm.QueryInt(QStringLiteral("select count(*) from t_audit where F_seq is null"));
    if (unsealed > 0) {
        const int first = dm.QueryInt(QStringLiteral("select min(F_ID) from t_audit where F_seq is null"));
        return finding(AuditCheck::Finding::Unsealed, out.rows, 0, first,
            QStringLiteral("有 %1 行审计记录不在记录链中（编号 %2 起），它们不是由本程序写入的。")
                .arg(unsealed)
                .arg(first));
    }
    return finding(AuditCheck::Finding::Holds, out.rows, 0, 0,
        QStringLiteral("审计记录链完整：共 %1 行，未发现修改、插入或删除。").arg(out.rows));
}

} // namespace
