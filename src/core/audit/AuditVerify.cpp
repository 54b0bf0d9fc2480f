#include "AuditVerify.h"

#include "AuditChain.h"
#include "AuditChainRows.h"
#include "DataServices.h"
#include "SqlValue.h"

#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <optional>
#include <sodium.h>
#include <string>
#include <string_view>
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

// A batch of the quick pass: the rows' hashed fields encoded as AuditChain::rowContent encodes
// them (after the previous hash), each followed by its stored hash.
struct ChainBatch
{
    QByteArray previous; // the stored hash of the row before the batch's first
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> ends; // per row: where its fields and its hash end
};

bool hashesHold(const ChainBatch& b, const std::atomic<bool>& sound)
{
    const char* at = b.bytes.data();
    const char* previous = b.previous.constData();
    size_t previousSize = size_t(b.previous.size());
    size_t from = 0;
    for (size_t i = 0; i < b.ends.size() && sound; ++i) {
        const auto [fieldsEnd, hashEnd] = b.ends[i];
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_state state;
        crypto_hash_sha256_init(&state);
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(previous), previousSize);
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>("|"), 1);
        crypto_hash_sha256_update(
            &state, reinterpret_cast<const unsigned char*>(at + from), fieldsEnd - from);
        crypto_hash_sha256_final(&state, digest);
        char hex[2 * crypto_hash_sha256_BYTES + 1];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        if (hashEnd - fieldsEnd != 2 * crypto_hash_sha256_BYTES
            || std::memcmp(hex, at + fieldsEnd, hashEnd - fieldsEnd) != 0)
            return false;
        previous = at + fieldsEnd;
        previousSize = hashEnd - fieldsEnd;
        from = hashEnd;
    }
    return true;
}

// The quick pass: reads the chain once, in order, straight from the connection, and hashes its
// rows on the other cores while it reads on (a row's hash needs only its content and the stored
// hash of the row before). The reading thread checks the numbering and copies each row's bytes
// into the encoding hashed; the workers hash whole batches. True when every row is in place and
// gives its hash; *end gets the last position and hash. Any doubt (a connection without a native
// handle included) is left to the exact walk, which reads the rows as the rest of the program
// does.
bool quickPass(DataServices& dm, const QString& sql, qlonglong* rows, QByteArray* end)
{
    constexpr int Columns = kHashed + 2; // F_ID, the hashed fields, F_hash
    constexpr size_t Batch = 8192;
    const size_t inFlight = qBound(2u, std::thread::hardware_concurrency(), 8u);
    std::atomic<bool> sound {true};
    std::deque<std::future<void>> running;
    ChainBatch batch;
    batch.previous = AuditChain::genesisHash();
    QByteArray lastHash = batch.previous;
    auto handOn = [&] {
        while (running.size() >= inFlight) {
            running.front().get();
            running.pop_front();
        }
        ChainBatch next;
        next.previous = lastHash;
        next.bytes.reserve(batch.bytes.size());
        next.ends.reserve(Batch);
        std::swap(next, batch);
        running.push_back(std::async(std::launch::async, [&sound, b = std::move(next)] {
            if (!hashesHold(b, sound))
                sound = false;
        }));
    };
    qlonglong expected = 1;
    char number[24];
    const AuditChainRows::Result read = AuditChainRows::Read(
        dm.database(), sql,
        [&](const AuditChainRows::Field* f, int count) {
            if (count != Columns || f[1].null
                || std::string_view(f[1].data, size_t(f[1].size))
                    != std::string_view(
                        number, size_t(std::snprintf(number, sizeof number, "%lld", expected))))
                return sound = false;
            std::string& out = batch.bytes;
            for (int c = 1; c <= kHashed; ++c) {
                if (f[c].null) {
                    out += "-;";
                    continue;
                }
                out += std::to_string(f[c].size);
                out += ':';
                out.append(f[c].data, size_t(f[c].size));
            }
            const size_t fieldsEnd = out.size();
            out.append(f[Columns - 1].data ? f[Columns - 1].data : "", size_t(f[Columns - 1].size));
            batch.ends.emplace_back(fieldsEnd, out.size());
            ++expected;
            if (batch.ends.size() == Batch) {
                lastHash = QByteArray(f[Columns - 1].data, f[Columns - 1].size);
                handOn();
            }
            return bool(sound);
        },
        nullptr);
    if (!batch.ends.empty() && sound) {
        const auto [fieldsEnd, hashEnd] = batch.ends.back();
        lastHash = QByteArray(batch.bytes.data() + fieldsEnd, qsizetype(hashEnd - fieldsEnd));
        handOn();
    }
    for (std::future<void>& f : running)
        f.get();
    *rows = expected - 1;
    *end = lastHash;
    return read == AuditChainRows::Result::Done && sound;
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
    if (quickPass(dm, sql, &out.rows, &previous))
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
