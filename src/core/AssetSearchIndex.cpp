#include "AssetSearchIndex.h"

#include "AssetListQuery.h"
#include "DataServices.h"
#include "DbTransaction.h"
#include "SqliteBusyWait.h"
#include "TextFold.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <limits>
#include <utility>
#include <vector>

namespace AssetSearchIndex {

namespace {

const QString TextTable = QStringLiteral("t_assetSearchText");
const QString PendingTable = QStringLiteral("t_assetSearchPending");
const QString IndexTable = QStringLiteral("t_assetSearch");
constexpr int Items = 8;

// Assets brought in per round: read first, then written, so no statement reads a table while
// another writes it.
constexpr int Chunk = 5000;
// Noted assets a keystroke brings in before it searches; the rest are candidates meanwhile.
constexpr int KeystrokeCatchUp = 2000;
// The share of the register above which the scan is the faster way: it reads each page of
// t_assets once, in order, where each candidate is looked up by its key, at six to eight times
// the scan's cost a row (search_bench at 1,000,000 assets).
constexpr double IndexShare = 0.10;

QStringList searchColumns()
{
    QStringList columns;
    for (int item = 1; item <= Items; ++item)
        columns << QuickSearchColumn(item);
    return columns;
}

void appendHex(QString* out, char32_t c)
{
    static const char digits[] = "0123456789abcdef";
    for (int shift = 20; shift >= 0; shift -= 4)
        *out += QLatin1Char(digits[(c >> shift) & 0xF]);
}

// Appends the token of the pair (first, second) in column item; second 0 is the end of the text.
void appendToken(QString* out, int item, char32_t first, char32_t second)
{
    *out += QLatin1Char(char('g' + item - 1));
    appendHex(out, first);
    appendHex(out, second);
}

QString pairToken(int item, char32_t first, char32_t second)
{
    QString t;
    appendToken(&t, item, first, second);
    return t;
}

// Appends the tokens of one column's folded text, each after a blank.
void appendTokens(QString* out, int item, const QString& folded)
{
    const QList<uint> points = folded.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        *out += QLatin1Char(' ');
        appendToken(out, item, points[i], i + 1 < points.size() ? points[i + 1] : 0);
    }
}

bool fail(const QSqlQuery& q, const QString& what, QString* error)
{
    if (error)
        *error = what + QStringLiteral(": ") + q.lastError().text();
    return false;
}

bool exec(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    return q.exec(sql) || fail(q, sql, error);
}

QString documentOf(const QStringList& folded)
{
    QString doc;
    qsizetype length = 0;
    for (const QString& f : folded)
        length += f.size();
    doc.reserve(14 * length);
    for (int item = 1; item <= Items; ++item)
        appendTokens(&doc, item, folded[item - 1]);
    return doc;
}

struct Noted
{
    qint64 id = 0;
    bool indexed = false;
    QStringList before; // the folded texts the index holds
    bool exists = false;
    QStringList now; // the asset's texts as stored
};

// Brings up to limit noted assets in (all when limit < 0), inside the caller's transaction.
bool bringIn(QSqlDatabase db, int limit, QString* error, int* done)
{
    const QStringList columns = searchColumns();
    QStringList s, a;
    for (const QString& c : columns) {
        s << QStringLiteral("s.") + c;
        a << QStringLiteral("a.") + c;
    }
    const QString readSql
        = QStringLiteral(
            "select p.F_ID, s.F_ID, %1, a.F_ID, %2 from %3 p left join %4 s on s.F_ID = p.F_ID "
            "left join t_assets a on a.F_ID = p.F_ID where p.F_ID > :after order by p.F_ID limit :n")
              .arg(s.join(QLatin1String(", ")), a.join(QLatin1String(", ")), PendingTable, TextTable);
    QStringList holders;
    for (int i = 0; i < Items; ++i)
        holders << QStringLiteral("?");
    QSqlQuery read(db), drop(db), dropText(db), add(db), addText(db), forget(db);
    read.setForwardOnly(true);
    if (!read.prepare(readSql))
        return fail(read, readSql, error);
    const std::pair<QSqlQuery*, QString> statements[] = {
        {&drop,
            QStringLiteral("insert into %1 (%1, rowid, F_tokens) values ('delete', ?, ?)").arg(IndexTable)},
        {&dropText, QStringLiteral("delete from %1 where F_ID = ?").arg(TextTable)},
        {&add, QStringLiteral("insert into %1 (rowid, F_tokens) values (?, ?)").arg(IndexTable)},
        {&addText,
            QStringLiteral("insert into %1 (F_ID, %2) values (?, %3)")
                .arg(TextTable, columns.join(QLatin1String(", ")), holders.join(QLatin1String(", ")))},
        {&forget, QStringLiteral("delete from %1 where F_ID <= ?").arg(PendingTable)},
    };
    for (const auto& [query, sql] : statements)
        if (!query->prepare(sql))
            return fail(*query, sql, error);
    int count = 0;
    qint64 after = std::numeric_limits<qint64>::min();
    std::vector<Noted> round;
    while (limit < 0 || count < limit) {
        const int n = limit < 0 ? Chunk : qMin(Chunk, limit - count);
        read.bindValue(QStringLiteral(":after"), after);
        read.bindValue(QStringLiteral(":n"), n);
        if (!read.exec())
            return fail(read, readSql, error);
        round.clear();
        while (read.next()) {
            Noted r;
            r.id = read.value(0).toLongLong();
            r.indexed = !read.value(1).isNull();
            r.exists = !read.value(2 + Items).isNull();
            for (int c = 0; c < Items; ++c) {
                r.before << read.value(2 + c).toString();
                r.now << FoldText(read.value(3 + Items + c).toString());
            }
            round.push_back(std::move(r));
        }
        read.finish();
        if (round.empty())
            break;
        for (const Noted& r : round) {
            if (r.indexed) {
                drop.addBindValue(r.id);
                drop.addBindValue(documentOf(r.before));
                dropText.addBindValue(r.id);
                if (!drop.exec() || !dropText.exec())
                    return fail(drop.lastError().isValid() ? drop : dropText,
                        QStringLiteral("the search index"), error);
            }
            if (!r.exists)
                continue;
            add.addBindValue(r.id);
            add.addBindValue(documentOf(r.now));
            addText.addBindValue(r.id);
            for (const QString& t : r.now)
                addText.addBindValue(t);
            if (!add.exec() || !addText.exec())
                return fail(
                    add.lastError().isValid() ? add : addText, QStringLiteral("the search index"), error);
        }
        after = round.back().id;
        forget.addBindValue(after);
        if (!forget.exec())
            return fail(forget, QStringLiteral("the search index's notes"), error);
        count += int(round.size());
    }
    if (done)
        *done = count;
    return true;
}

int countOf(QSqlDatabase db, const QString& sql, bool* ok)
{
    QSqlQuery q(db);
    *ok = q.exec(sql) && q.next();
    return *ok ? q.value(0).toInt() : 0;
}

} // namespace

bool Exists(QSqlDatabase db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return false;
    bool ok = false;
    return countOf(db,
               QStringLiteral("select count(*) from sqlite_master where type = 'table' and name in "
                              "('t_assetSearch', 't_assetSearchText', 't_assetSearchPending')"),
               &ok)
        == 3;
}

bool Ensure(QSqlDatabase db, QString* error)
{
    const bool existed = Exists(db);
    const QStringList columns = searchColumns();
    QStringList textColumns;
    for (const QString& c : columns)
        textColumns << c + QStringLiteral(" text");
    // A changed text is noted as the audit trail tells it, byte for byte: a change of case is a
    // change of what the index holds only beyond A-Z, but is cheap to note.
    QStringList changed = {QStringLiteral("old.F_ID is not new.F_ID")};
    for (const QString& c : columns)
        changed << QStringLiteral("old.%1 is not new.%1 collate binary").arg(c);
    const QString note
        = QStringLiteral("insert or ignore into %1 (F_ID) values (%2.F_ID);").arg(PendingTable);
    const QStringList sql = {
        QStringLiteral("create table if not exists %1 (F_ID integer primary key, %2)")
            .arg(TextTable, textColumns.join(QLatin1String(", "))),
        QStringLiteral("create table if not exists %1 (F_ID integer primary key)").arg(PendingTable),
        // Contentless: t_assetSearchText holds what each asset's tokens were made from, so that
        // they can be taken out again; no positions, no sizes: the tokens are only looked up.
        // The prefix of a column and one character has an index of its own, which answers a
        // search of one character without merging the lists of every pair it begins.
        QStringLiteral("create virtual table if not exists %1 using fts5(F_tokens, content='', "
                       "tokenize='ascii', detail='none', columnsize=0, prefix='7')")
            .arg(IndexTable),
        QStringLiteral("drop trigger if exists qx_search_i_t_assets"),
        QStringLiteral("drop trigger if exists qx_search_u_t_assets"),
        QStringLiteral("drop trigger if exists qx_search_d_t_assets"),
        QStringLiteral("create trigger qx_search_i_t_assets after insert on t_assets begin %1 end")
            .arg(note.arg(QStringLiteral("new"))),
        QStringLiteral("create trigger qx_search_u_t_assets after update of F_ID, %1 on t_assets when %2 "
                       "begin %3 %4 end")
            .arg(columns.join(QLatin1String(", ")), changed.join(QLatin1String(" or ")),
                note.arg(QStringLiteral("old")), note.arg(QStringLiteral("new"))),
        QStringLiteral("create trigger qx_search_d_t_assets after delete on t_assets begin %1 end")
            .arg(note.arg(QStringLiteral("old"))),
    };
    for (const QString& s : sql)
        if (!exec(db, s, error))
            return false;
    // Assets the index has not seen and entries of assets gone: all of them when it is new.
    const QString missing = existed
        ? QStringLiteral(" where not exists (select 1 from %1 s where s.F_ID = a.F_ID)").arg(TextTable)
        : QString();
    if (!exec(db,
            QStringLiteral("insert or ignore into %1 (F_ID) select F_ID from t_assets a%2")
                .arg(PendingTable, missing),
            error)
        || !exec(db,
            QStringLiteral("insert or ignore into %1 (F_ID) select F_ID from %2 s "
                           "where not exists (select 1 from t_assets a where a.F_ID = s.F_ID)")
                .arg(PendingTable, TextTable),
            error))
        return false;
    return bringIn(db, -1, error, nullptr);
}

QStringList DropSql()
{
    return {QStringLiteral("drop trigger if exists qx_search_i_t_assets"),
        QStringLiteral("drop trigger if exists qx_search_u_t_assets"),
        QStringLiteral("drop trigger if exists qx_search_d_t_assets"),
        QStringLiteral("drop table if exists ") + IndexTable,
        QStringLiteral("drop table if exists ") + TextTable,
        QStringLiteral("drop table if exists ") + PendingTable};
}

bool CatchUp(DataServices& dm, int limit, QString* error, int* done)
{
    if (done)
        *done = 0;
    QSqlDatabase db = dm.database();
    if (!Exists(db))
        return true; // nothing to bring up to date
    DbTransaction tx(db);
    if (!tx.ok()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    bool ok = false;
    const bool empty = countOf(db, QStringLiteral("select not exists (select 1 from t_assets)"), &ok) == 1;
    if (!ok)
        return false;
    if (empty) {
        // Data clearing noted every asset; with none left, the index is emptied whole.
        if (!exec(db, QStringLiteral("delete from ") + TextTable, error)
            || !exec(db, QStringLiteral("insert into %1 (%1) values ('delete-all')").arg(IndexTable), error)
            || !exec(db, QStringLiteral("delete from ") + PendingTable, error))
            return false;
    } else if (!bringIn(db, limit, error, done)) {
        return false;
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.commitError().text();
        return false;
    }
    return true;
}

QString Tokens(int item, const QString& folded)
{
    QString out;
    appendTokens(&out, item, folded);
    return out.mid(1);
}

QString MatchQuery(int item, const QString& folded)
{
    if (item < 1 || item > Items || folded.isEmpty())
        return {};
    const QList<uint> points = folded.toUcs4();
    if (points.size() == 1) {
        // Every character of a text begins one token: the pair it makes with the next or the end.
        QString prefix = pairToken(item, points[0], 0);
        prefix.chop(6);
        return prefix + QLatin1Char('*');
    }
    // Each neighbouring pair of the text must be there; a few suffice to narrow the candidates,
    // which the search's own condition then tests. The last pairs are taken: typing adds to the
    // end, and the first pairs are often the common ones (a brand, a kind of asset).
    QStringList tokens;
    for (qsizetype i = points.size() - 2; i >= 0 && tokens.size() < 4; --i) {
        const QString t = pairToken(item, points[i], points[i + 1]);
        if (!tokens.contains(t))
            tokens << t;
    }
    return tokens.join(QStringLiteral(" AND "));
}

void Prepare(DataServices& dm, AssetListFilter* filter)
{
    filter->searchMatch.clear();
    if (!dm.dialect().isSQLite())
        return;
    const QString match = MatchQuery(filter->searchItem, FoldText(filter->searchText.trimmed()));
    QSqlDatabase db = dm.database();
    if (match.isEmpty() || !Exists(db))
        return;
    bool ok = false;
    if (countOf(db, QStringLiteral("select exists (select 1 from ") + PendingTable + QLatin1Char(')'), &ok)
        == 1) {
        // Not at the price of waiting for another workstation's write: on failure the notes
        // stay candidates, and a later keystroke brings them in.
        SqliteBusyWait::installBrief(db);
        CatchUp(dm, KeystrokeCatchUp, nullptr);
        SqliteBusyWait::install(db);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("select (select count(*) from %1 where %1 match :m) + (select count(*) from %2), "
                       "(select max(F_ID) from %3)")
            .arg(IndexTable, PendingTable, TextTable));
    q.bindValue(QStringLiteral(":m"), match);
    if (!q.exec() || !q.next())
        return;
    const double candidates = q.value(0).toDouble();
    const double assets = q.value(1).toDouble();
    if (candidates <= IndexShare * assets)
        filter->searchMatch = match;
}

} // namespace AssetSearchIndex
