/*
 * Counts scanned codes into a stocktake, singly (Scan) or as a list (ScanBatch), and takes a count
 * back (Undo). All three check the right, open a transaction and call openCheck before they write.
 * A code is looked for among the expected rows, then in the register, and is otherwise kept as an
 * extra code. Writes are conditional, so of two workstations counting the same code one wins and
 * the other is told who was first. For expected rows t_stocktakeTotal changes in the same
 * transaction, which keeps the totals in step with the rows.
 */
#include "StocktakeScan.h"

#include "AssetCodeKey.h"
#include "AuditChain.h"
#include "DbTransaction.h"
#include "DeptRestriction.h"
#include "OperState.h"
#include "RecordSaveResult.h"
#include "SqlValue.h"
#include "Stocktake.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <memory>

namespace StocktakeScan {

namespace {

// Fixed width down to the second; storedTime relies on midnight ending in " 00:00:00".
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Blanks at the ends and letter case make no difference between what was counted and what is
// booked.
bool same(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// For input or a state the operator can be told about; failed() below stands for the database and
// carries the general text. scanIn's callers end the transaction without a commit on both.
ScanResult refused(const QString& message, const QString& code = {})
{
    ScanResult r;
    r.outcome = ScanOutcome::Refused;
    r.message = message;
    r.code = code;
    return r;
}

ScanResult failed(const QString& code = {})
{
    ScanResult r;
    r.outcome = ScanOutcome::Failed;
    r.message = RecordSaveFailText();
    r.code = code;
    return r;
}

// Empty when the stocktake may be counted into, else why not. Inside the writing transaction:
// on PostgreSQL the row is held in share mode, so a finish or delete on another workstation
// waits for this transaction (and a scan after it sees the new state).
QString openCheck(DataServices& dm, QSqlQuery& q, int id, bool* failure)
{
    *failure = false;
    // Read under the lock and not before it, so the state seen here still holds when the counts
    // are written.
    QString sql = QStringLiteral("select F_state from t_stocktake where F_ID = :Id");
    if (dm.dialect().isPostgres())
        sql += QStringLiteral(" for share");
    if (!dm.run(q, sql, {{QStringLiteral("Id"), id}})) {
        *failure = true;
        // The text is filled on failure too, so Undo and ScanBatch can test it alone; Scan looks
        // at the flag first to report Failed and not Refused.
        return RecordSaveFailText();
    }
    if (!q.next())
        return Stocktake::GoneText();
    // Finished and voided are the states that block counting; the others pass.
    const int state = SqlValue::toInt(q.value(0));
    q.finish();
    if (state == StocktakeState::Finished)
        return Stocktake::FinishedText();
    if (state == StocktakeState::Voided)
        return Stocktake::VoidedText();
    return {};
}

// Expects the code already trimmed. A code of exactly MaxCodeLength characters is accepted.
QString checkCode(const QString& code)
{
    if (code.isEmpty())
        return QStringLiteral("请扫描或输入资产编号！");
    if (code.size() > MaxCodeLength)
        return QStringLiteral("编号过长（超过 %1 个字符），不是资产编号！").arg(MaxCodeLength);
    return {};
}

// A field the count left blank is not compared, so a bare code gives Match. The first difference
// decides: with both place and department differing, the outcome is WrongPlace. A counted place
// against a blank booked one is a difference as well.
ScanOutcome decide(const ScanInput& in, const QString& dept, const QString& address, const QString& user)
{
    if (!in.address.trimmed().isEmpty() && !same(in.address, address))
        return ScanOutcome::WrongPlace;
    if (!in.dept.trimmed().isEmpty() && !same(in.dept, dept))
        return ScanOutcome::WrongDept;
    if (!in.user.trimmed().isEmpty() && !same(in.user, user))
        return ScanOutcome::WrongKeeper;
    return ScanOutcome::Match;
}

QString countedMessage(ScanResult* r)
{
    switch (r->outcome) {
    case ScanOutcome::Match:
        return QStringLiteral("相符");
    case ScanOutcome::WrongPlace:
        return QStringLiteral("位置不符：账面地点 %1").arg(r->expectedAddress);
    case ScanOutcome::WrongDept:
        return QStringLiteral("部门不符：账面部门 %1").arg(r->expectedDept);
    case ScanOutcome::WrongKeeper:
        return QStringLiteral("保管人不符：账面保管人 %1").arg(r->expectedUser);
    default:
        return {};
    }
}

// Turns a result into a repeat, whatever it said before. The ref is cleared because this scan
// wrote nothing that Undo could take back; the count belongs to whoever is named.
void alreadyCounted(ScanResult* r, const QString& by, const QString& at)
{
    r->outcome = ScanOutcome::AlreadyCounted;
    r->countedBy = by;
    r->countedAt = at;
    r->ref = {};
    r->message = QStringLiteral("重复：%1 已于 %2 盘点过").arg(by, at);
}

struct Counter
{
    QString name;
    QString time;
};

Counter counterOf(const OperState& oper, const ScanInput& in)
{
    // A count file can name who counted; otherwise it is the operator. The name is cut to 50
    // characters, so an overlong one is shortened here and does not make the write fail.
    const QString by = in.counter.trimmed().isEmpty() ? oper.OperName.trimmed() : in.counter.trimmed();
    const QDateTime at = in.time.isValid() ? in.time : QDateTime::currentDateTime();
    return {by.left(50), at.toString(kTimeFormat)};
}

// Moves one expected row of a department from one outcome to another in the stocktake's counts.
// The lower outcome's row is written first whichever way the row moves, so that two workstations
// writing the same department's counts take their locks in one order.
bool moveCount(DataServices& dm, QSqlQuery& q, int sid, const QString& dept, double value, int from, int to)
{
    // For a count 0 to 2, row 0 loses one and then row 2 gains one; for its undo 2 to 0, row 0
    // gains first and row 2 loses after. from and to must differ: with equal values both passes
    // would add one.
    for (int outcome : {qMin(from, to), qMax(from, to)}) {
        const int delta = outcome == to ? 1 : -1;
        // Changes rows that exist and inserts none, so the totals row of the department and
        // outcome has to be there already. The asset's value moves with the count.
        if (!dm.run(q,
                QStringLiteral(
                    "update t_stocktakeTotal set F_count = F_count + :Delta, F_value = F_value + :Value "
                    "where F_stocktakeID = :Sid and F_useDept = :Dept and F_outcome = :Outcome"),
                {{QStringLiteral("Delta"), delta}, {QStringLiteral("Value"), delta * value},
                    {QStringLiteral("Sid"), sid}, {QStringLiteral("Dept"), dept},
                    {QStringLiteral("Outcome"), outcome}}))
            return false;
    }
    q.finish();
    return true;
}

// Reads who counted a row first.
bool readCounter(DataServices& dm, QSqlQuery& q, const QString& table, const SqlParams& key, ScanResult* r)
{
    // Used after a conditional write found the row taken. The table name goes into the SQL as
    // text, so it must be one of this file's fixed names. No row counts as a failure too, since
    // the write has just met one.
    if (!dm.run(q,
            QStringLiteral(
                "select F_countEmp, F_countTime from %1 where F_stocktakeID = :Sid and F_codeKey = :Key")
                .arg(table),
            key)
        || !q.next())
        return false;
    alreadyCounted(r, SqlValue::text(q.value(0)), SqlValue::text(q.value(1)));
    q.finish();
    return true;
}

// The scan inside the caller's transaction, the stocktake checked open. Failed means the
// transaction is to be rolled back.
ScanResult scanIn(DataServices& dm, QSqlQuery& q, const OperState& oper, int sid, const ScanInput& in)
{
    const QString code = in.code.trimmed();
    const QString bad = checkCode(code);
    // The code shown back is cut, so a whole block of text scanned by mistake does not fill the
    // message.
    if (!bad.isEmpty())
        return refused(bad, code.left(MaxCodeLength));
    ScanResult r;
    r.code = code;
    // All three look-ups go by this key and not by the spelling scanned; the result later shows
    // the booked spelling.
    const SqlParams key {{QStringLiteral("Sid"), sid}, {QStringLiteral("Key"), AssetCodeKey(code)}};
    const Counter who = counterOf(oper, in);

    // Two expected rows can share a key; by the order the one with the lowest F_ID is counted, and
    // scanBatchIn makes the same choice.
    if (!dm.run(q,
            QStringLiteral(
                "select F_ID, F_code, F_name, F_useDept, F_Address, F_user, F_outcome, F_countEmp, "
                "F_countTime, F_rowver, isNull(F_OriginValue,0) from t_stocktakeItem where "
                "F_stocktakeID = :Sid and F_codeKey = :Key order by F_ID"),
            key))
        return failed(code);
    if (q.next()) {
        const int itemId = SqlValue::toInt(q.value(0));
        r.code = SqlValue::text(q.value(1));
        r.name = SqlValue::text(q.value(2));
        r.expectedDept = SqlValue::text(q.value(3));
        r.expectedAddress = SqlValue::text(q.value(4));
        r.expectedUser = SqlValue::text(q.value(5));
        const int outcome = SqlValue::toInt(q.value(6));
        const QString by = SqlValue::text(q.value(7));
        const QString at = SqlValue::text(q.value(8));
        const int version = SqlValue::toInt(q.value(9));
        const double value = SqlValue::toDouble(q.value(10));
        // Everything needed has been copied out, as q runs the next statements.
        q.finish();
        // An asset the operator may not see is not his to count, whatever the stocktake holds.
        const SqlCondition visible = DeptRestriction::Condition(oper);
        // An empty condition means no restriction. Otherwise its text is appended straight after a
        // "where" clause and so has to begin with its own "and".
        if (!visible.sql.isEmpty()) {
            SqlParams p = visible.params;
            p.insert(QStringLiteral("Id"), itemId);
            if (!dm.run(q, QStringLiteral("select 1 from t_stocktakeItem where F_ID = :Id") + visible.sql, p))
                return failed(code);
            const bool seen = q.next();
            q.finish();
            if (!seen) {
                // A fresh result, so the name, booked place, department and keeper already read
                // into r do not reach an operator who may not see the asset.
                ScanResult outside;
                outside.outcome = ScanOutcome::NotInStocktake;
                outside.code = code;
                outside.message = QStringLiteral("不在您可以盘点的范围内");
                return outside;
            }
        }
        // 0 means not yet counted. This catches the usual repeat; the condition in the update
        // below catches one that arrives in between.
        if (outcome > 0) {
            alreadyCounted(&r, by, at);
            return r;
        }
        r.outcome = decide(in, r.expectedDept, r.expectedAddress, r.expectedUser);
        // Written only while nobody has counted the row: on PostgreSQL a second workstation's
        // update waits for the first's and then finds the row counted.
        if (!dm.run(q,
                QStringLiteral(
                    "update t_stocktakeItem set F_outcome = :Outcome, F_countAddress = :Addr, "
                    "F_countDept = :Dept, F_countUser = :User, F_countEmp = :By, F_countTime = :At, "
                    "F_rowver = F_rowver + 1 where F_ID = :Id and F_outcome = 0"),
                {{QStringLiteral("Outcome"), int(r.outcome)}, {QStringLiteral("Addr"), in.address.trimmed()},
                    {QStringLiteral("Dept"), in.dept.trimmed()}, {QStringLiteral("User"), in.user.trimmed()},
                    {QStringLiteral("By"), who.name}, {QStringLiteral("At"), who.time},
                    {QStringLiteral("Id"), itemId}}))
            return failed(code);
        // Another workstation counted the row between the read and the update. Nothing was
        // written, so the totals stay untouched and the first counter is reported.
        if (q.numRowsAffected() != 1) {
            q.finish();
            if (!readCounter(dm, q, QStringLiteral("t_stocktakeItem"), key, &r))
                return failed(code);
            return r;
        }
        q.finish();
        // A counted row leaves outcome 0, where the uncounted ones are totalled, for its new
        // outcome.
        if (!moveCount(dm, q, sid, r.expectedDept, value, 0, int(r.outcome)))
            return failed(code);
        // The update raised F_rowver by one, so a row read at version 4 is now at 5, and 5 is what
        // Undo must present.
        r.ref = {ScanRef::Item, itemId, version + 1};
        r.message = countedMessage(&r);
        return r;
    }
    q.finish();

    // Not expected: an asset of the register outside the scope, or a code the register lacks.
    if (!dm.run(q,
            QStringLiteral(
                "select F_code, F_name, F_useDept, isNull(F_delFlag,0) from t_assets where F_codeKey = :Key"),
            {{QStringLiteral("Key"), key.value(QStringLiteral("Key"))}}))
        return failed(code);
    if (q.next()) {
        // Nothing is written for a code the register knows: it is told to the operator but not
        // kept as an extra code.
        r.outcome = ScanOutcome::NotInStocktake;
        r.code = SqlValue::text(q.value(0));
        r.name = SqlValue::text(q.value(1));
        r.expectedDept = SqlValue::text(q.value(2));
        const bool disposed = SqlValue::toInt(q.value(3)) != 0;
        q.finish();
        r.message = disposed ? QStringLiteral("不在本次盘点范围内：该资产已报废")
                             : QStringLiteral("不在本次盘点范围内");
        return r;
    }
    q.finish();

    // 盘盈: kept once per code. ON CONFLICT lets a second workstation's insert of the same code
    // wait for the first and then do nothing, instead of failing the transaction.
    if (!dm.run(q,
            QStringLiteral("insert into t_stocktakeExtra (F_stocktakeID, F_code, F_codeKey, F_countAddress, "
                           "F_countDept, F_countUser, F_countEmp, F_countTime, F_memo, F_applied, F_rowver) "
                           "values (:Sid, :Code, :Key, :Addr, :Dept, :User, :By, :At, :Note, 0, 0) "
                           "on conflict do nothing returning F_ID"),
            {{QStringLiteral("Sid"), sid}, {QStringLiteral("Code"), code},
                {QStringLiteral("Key"), key.value(QStringLiteral("Key"))},
                {QStringLiteral("Addr"), in.address.trimmed().left(255)},
                {QStringLiteral("Dept"), in.dept.trimmed().left(50)},
                {QStringLiteral("User"), in.user.trimmed().left(50)}, {QStringLiteral("By"), who.name},
                {QStringLiteral("At"), who.time}, {QStringLiteral("Note"), in.note.trimmed().left(255)}}))
        return failed(code);
    // No returned id means the code was kept before, in an earlier scan or on another workstation,
    // so this is a repeat.
    if (!q.next()) {
        q.finish();
        if (!readCounter(dm, q, QStringLiteral("t_stocktakeExtra"), key, &r))
            return failed(code);
        return r;
    }
    const int extraId = SqlValue::toInt(q.value(0));
    q.finish();
    r.outcome = ScanOutcome::Extra;
    // Version 0 is the F_rowver the insert has just written.
    r.ref = {ScanRef::Extra, extraId, 0};
    r.message = QStringLiteral("盘盈：账上没有此编号，已记录");
    return r;
}

// A count's time as a later scan reads it back: PostgreSQL gives a timestamp, which SqlValue shows
// as the date alone at midnight; SQLite gives the text as written.
QString storedTime(const DataServices& dm, const QString& at)
{
    // On PostgreSQL "2024-03-05 00:00:00" becomes "2024-03-05", while "2024-03-05 14:30:00" stays
    // as it is. A repeat within a batch thus names the time just as one read back from the table
    // does.
    return dm.dialect().isPostgres() && at.endsWith(QLatin1String(" 00:00:00")) ? at.left(10) : at;
}

// A statement prepared once and run for many rows of a batch.
class Prepared
{
public:
    // A failed prepare is remembered and comes out as a failed run, so callers have one place to
    // check.
    Prepared(DataServices& dm, const QString& sql)
        : m_dm(dm)
        , m_q(dm.database())
    {
        m_ok = m_q.prepare(dm.dialect().translate(sql));
    }
    bool run(const SqlParams& params)
    {
        if (!m_ok)
            return false;
        // Values stay bound between runs, so each run should pass the full set of names; one left
        // out would keep the previous row's value.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            m_q.bindValue(QLatin1Char(':') + it.key(), m_dm.dialect().bindable(it.value()));
        return m_q.exec();
    }
    QSqlQuery& query() { return m_q; }

private:
    DataServices& m_dm;
    QSqlQuery m_q;
    bool m_ok = false;
};

// The rows of a table of the stocktake (or of the register) whose folded code is among keys, read
// in slices that stay below every engine's limit on bound values; each row to visit.
bool readByKeys(DataServices& dm, const QString& selectFrom, const SqlParams& fixed,
    const QList<QString>& keys, const std::function<void(QVariant*)>& visit, const SqlCondition& extra = {})
{
    // 1000 keys are read as 400, 400 and 200. With no keys no statement runs, which avoids an
    // empty "in ()". Keys should be distinct, as one found in two slices would have its rows
    // visited twice.
    constexpr int slice = 400;
    for (int from = 0; from < keys.size(); from += slice) {
        SqlParams p = fixed;
        p.insert(extra.params);
        QStringList holders;
        for (int i = from; i < qMin(int(keys.size()), from + slice); ++i) {
            // Numbered from K0 again in each slice, so full slices have the same SQL text. The
            // fixed and extra parameters must not use these names.
            holders << QStringLiteral(":K%1").arg(i - from);
            p.insert(QStringLiteral("K%1").arg(i - from), keys[i]);
        }
        QString error;
        // The extra condition is appended after the place marker has been filled, so a percent
        // sign in it is left alone.
        if (!dm.readRows(
                selectFrom.arg(holders.join(QLatin1Char(','))) + extra.sql, p,
                [&visit](QVariant* v, int) { visit(v); }, &error))
            return false;
    }
    return true;
}

// The counts and extra codes a batch has decided but not yet written, written a slice at a time:
// on PostgreSQL by one statement per slice (a round trip per counted row cost more than all the
// rest of a count file), on SQLite, where a statement costs no round trip, row by row through
// statements prepared once. Each write happens only where the row is still uncounted (the code
// still unkept), so a row another workstation counted since the look-up is told apart.
class PendingWrites
{
public:
    struct Count
    {
        // An index and not a pointer, because the result list is still growing while writes are
        // pending.
        int result = 0; // index in the batch's results
        QString key;
        int id = 0;
        int outcome = 0;
        QString addr, dept, user, by, at;
    };
    struct Keep
    {
        int result = 0;
        QString code, key, addr, dept, user, by, at, note;
    };

    PendingWrites(DataServices& dm, int sid)
        : m_dm(dm)
        , m_sid(sid)
        , m_pg(dm.dialect().isPostgres())
    {
    }
    void add(const Count& c) { m_counts << c; }
    void add(const Keep& k) { m_keeps << k; }
    int size() const { return int(m_counts.size() + m_keeps.size()); }
    const QList<Count>& counts() const { return m_counts; }
    const QList<Keep>& keeps() const { return m_keeps; }
    // The prepared statements are kept for the next slice.
    void clear()
    {
        m_counts.clear();
        m_keeps.clear();
    }

    // Writes what is pending: *countedIds gets the expected rows written, *keptIds the new extra
    // rows' ids by folded code. False on a database failure.
    bool write(QSet<int>* countedIds, QHash<QString, int>* keptIds)
    {
        // Both ways report the same: whatever was asked for but is absent from the two sets had
        // been written by someone else. After false the sets may be partly filled and the
        // transaction is to be rolled back.
        return m_pg ? writeTogether(countedIds, keptIds) : writeEach(countedIds, keptIds);
    }

private:
    bool writeTogether(QSet<int>* countedIds, QHash<QString, int>* keptIds)
    {
        QSqlQuery q(m_dm.database());
        if (!m_counts.isEmpty()) {
            QJsonArray rows;
            // The short names are matched by name with the column list after "as v" in the
            // statement, so both must change together. The time travels as text and becomes a
            // timestamp there.
            for (const Count& c : std::as_const(m_counts))
                rows.append(QJsonObject {{QStringLiteral("id"), c.id}, {QStringLiteral("o"), c.outcome},
                    {QStringLiteral("addr"), c.addr}, {QStringLiteral("dept"), c.dept},
                    {QStringLiteral("usr"), c.user}, {QStringLiteral("emp"), c.by},
                    {QStringLiteral("at"), c.at}});
            if (!m_dm.run(q,
                    QStringLiteral(
                        "update t_stocktakeItem as t set F_outcome = v.o, F_countAddress = v.addr, "
                        "F_countDept = v.dept, F_countUser = v.usr, F_countEmp = v.emp, F_countTime = v.at, "
                        "F_rowver = t.F_rowver + 1 from json_to_recordset(cast(:Rows as json)) as v(id "
                        "integer, "
                        "o integer, addr text, dept text, usr text, emp text, at timestamp) "
                        "where t.F_ID = v.id and t.F_outcome = 0 returning t.F_ID"),
                    {{QStringLiteral("Rows"),
                        QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}}))
                return false;
            // "returning" lists just the rows that were still at outcome 0, which is how the lost
            // ones are found without a second query.
            while (q.next())
                countedIds->insert(SqlValue::toInt(q.value(0)));
            q.finish();
        }
        if (!m_keeps.isEmpty()) {
            QJsonArray rows;
            int n = 0;
            // n carries the position in the list, since a record set has no order of its own for
            // the "order by" to use.
            for (const Keep& k : std::as_const(m_keeps))
                rows.append(QJsonObject {{QStringLiteral("n"), n++}, {QStringLiteral("code"), k.code},
                    {QStringLiteral("k"), k.key}, {QStringLiteral("addr"), k.addr},
                    {QStringLiteral("dept"), k.dept}, {QStringLiteral("usr"), k.user},
                    {QStringLiteral("emp"), k.by}, {QStringLiteral("at"), k.at},
                    {QStringLiteral("note"), k.note}});
            // In the list's order, so the extra rows' ids follow it as row-by-row inserts would.
            if (!m_dm.run(q,
                    QStringLiteral(
                        "insert into t_stocktakeExtra (F_stocktakeID, F_code, F_codeKey, F_countAddress, "
                        "F_countDept, F_countUser, F_countEmp, F_countTime, F_memo, F_applied, F_rowver) "
                        "select :Sid, v.code, v.k, v.addr, v.dept, v.usr, v.emp, v.at, v.note, 0, 0 "
                        "from json_to_recordset(cast(:Rows as json)) as v(n integer, code text, k text, "
                        "addr text, dept text, usr text, emp text, at timestamp, note text) order by v.n "
                        "on conflict do nothing returning F_ID, F_codeKey"),
                    {{QStringLiteral("Sid"), m_sid},
                        {QStringLiteral("Rows"),
                            QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}}))
                return false;
            // Told apart by folded code, as the rows had no id before the insert; codes already
            // kept return nothing.
            while (q.next())
                keptIds->insert(SqlValue::text(q.value(1)), SqlValue::toInt(q.value(0)));
            q.finish();
        }
        return true;
    }

    bool writeEach(QSet<int>* countedIds, QHash<QString, int>* keptIds)
    {
        if (!m_counts.isEmpty()) {
            // Prepared at the first slice that needs it and used for the rest of the batch.
            if (!m_count)
                m_count = std::make_unique<Prepared>(m_dm,
                    QStringLiteral(
                        "update t_stocktakeItem set F_outcome = :Outcome, F_countAddress = :Addr, "
                        "F_countDept = :Dept, F_countUser = :User, F_countEmp = :By, F_countTime = :At, "
                        "F_rowver = F_rowver + 1 where F_ID = :Id and F_outcome = 0"));
            for (const Count& c : std::as_const(m_counts)) {
                if (!m_count->run({{QStringLiteral("Outcome"), c.outcome}, {QStringLiteral("Addr"), c.addr},
                        {QStringLiteral("Dept"), c.dept}, {QStringLiteral("User"), c.user},
                        {QStringLiteral("By"), c.by}, {QStringLiteral("At"), c.at},
                        {QStringLiteral("Id"), c.id}}))
                    return false;
                // 0 means the row was no longer at outcome 0; it stays out of the set and is
                // looked up by the caller.
                if (m_count->query().numRowsAffected() == 1)
                    countedIds->insert(c.id);
            }
        }
        if (!m_keeps.isEmpty()) {
            if (!m_keep)
                m_keep = std::make_unique<Prepared>(m_dm,
                    QStringLiteral(
                        "insert into t_stocktakeExtra (F_stocktakeID, F_code, F_codeKey, F_countAddress, "
                        "F_countDept, F_countUser, F_countEmp, F_countTime, F_memo, F_applied, F_rowver) "
                        "values (:Sid, :Code, :Key, :Addr, :Dept, :User, :By, :At, :Note, 0, 0) "
                        "on conflict do nothing returning F_ID"));
            for (const Keep& k : std::as_const(m_keeps)) {
                if (!m_keep->run({{QStringLiteral("Sid"), m_sid}, {QStringLiteral("Code"), k.code},
                        {QStringLiteral("Key"), k.key}, {QStringLiteral("Addr"), k.addr},
                        {QStringLiteral("Dept"), k.dept}, {QStringLiteral("User"), k.user},
                        {QStringLiteral("By"), k.by}, {QStringLiteral("At"), k.at},
                        {QStringLiteral("Note"), k.note}}))
                    return false;
                if (m_keep->query().next())
                    keptIds->insert(k.key, SqlValue::toInt(m_keep->query().value(0)));
                // Ends the statement before the next run or the commit; with "returning" it would
                // otherwise remain open on its result.
                m_keep->query().finish();
            }
        }
        return true;
    }

    DataServices& m_dm;
    int m_sid = 0;
    bool m_pg = false;
    QList<Count> m_counts;
    QList<Keep> m_keeps;
    std::unique_ptr<Prepared> m_count, m_keep;
};

// A batch's scans inside the caller's transaction, the stocktake checked open: the same outcomes,
// messages and writes as one scanIn after the other, but the look-ups read in slices of many codes,
// the writes made a slice at a time (PendingWrites), and the kept counts written once per
// department and outcome. False when the transaction is to be rolled back.
bool scanBatchIn(
    DataServices& dm, const OperState& oper, int sid, const QList<ScanInput>& inputs, QList<ScanResult>* out)
{
    // What the look-up found for an expected row. outcome, by and at are changed as the batch goes
    // on, so a later repeat in the same list sees the count before it is written.
    struct Item
    {
        int id = 0;
        QString code, name, dept, address, user;
        int outcome = 0;
        QString by, at;
        int version = 0;
        double value = 0;
        // Stays true without a department restriction; otherwise set by the second look-up.
        bool visible = true;
    };
    struct Known
    {
        QString code, name, dept;
        bool disposed = false;
    };
    // Holds both the codes kept before this batch and those the batch itself adds, with their
    // first counter.
    struct Extra
    {
        QString by, at;
    };
    // The list is cut into slices, the set drops repeats: a code listed three times is looked up
    // once. Bad codes are passed over here and get their refusal in the main loop.
    QList<QString> keys;
    QSet<QString> seen;
    for (const ScanInput& in : inputs) {
        const QString code = in.code.trimmed();
        if (!checkCode(code).isEmpty())
            continue;
        const QString key = AssetCodeKey(code).toString();
        if (!seen.contains(key)) {
            seen.insert(key);
            keys << key;
        }
    }
    const SqlParams sidParam {{QStringLiteral("Sid"), sid}};
    QHash<QString, Item> items;
    if (!readByKeys(dm,
            QStringLiteral(
                "select F_ID, F_code, F_name, F_useDept, F_Address, F_user, F_outcome, F_countEmp, "
                "F_countTime, F_rowver, isNull(F_OriginValue,0), F_codeKey from t_stocktakeItem "
                "where F_stocktakeID = :Sid and F_codeKey in (%1)"),
            sidParam, keys, [&items](QVariant* v) {
                const QString key = SqlValue::text(v[11]);
                const int id = SqlValue::toInt(v[0]);
                // As a single scan, the first of the list's rows with the code.
                if (items.contains(key) && items[key].id < id)
                    return;
                items[key] = {id, SqlValue::text(v[1]), SqlValue::text(v[2]), SqlValue::text(v[3]),
                    SqlValue::text(v[4]), SqlValue::text(v[5]), SqlValue::toInt(v[6]), SqlValue::text(v[7]),
                    SqlValue::text(v[8]), SqlValue::toInt(v[9]), SqlValue::toDouble(v[10]), true};
            }))
        return false;
    const SqlCondition visible = DeptRestriction::Condition(oper);
    // The same codes are read again under the operator's restriction; an expected row that does
    // not come back is one he may not count.
    if (!visible.sql.isEmpty() && !items.isEmpty()) {
        QSet<int> shown;
        if (!readByKeys(
                dm,
                QStringLiteral(
                    "select F_ID from t_stocktakeItem where F_stocktakeID = :Sid and F_codeKey in (%1)"),
                sidParam, keys, [&shown](QVariant* v) { shown.insert(SqlValue::toInt(v[0])); }, visible))
            return false;
        for (Item& i : items)
            i.visible = shown.contains(i.id);
    }
    // Codes not on the expected list need two more look-ups, in the register and among the extra
    // codes. For a list of expected codes alone neither runs.
    QList<QString> others;
    for (const QString& k : std::as_const(keys))
        if (!items.contains(k))
            others << k;
    QHash<QString, Known> known;
    QHash<QString, Extra> extras;
    if (!others.isEmpty()
        && (!readByKeys(dm,
                QStringLiteral(
                    "select F_code, F_name, F_useDept, isNull(F_delFlag,0), F_codeKey from t_assets "
                    "where F_codeKey in (%1)"),
                {}, others,
                [&known](QVariant* v) {
                    known.insert(SqlValue::text(v[4]),
                        {SqlValue::text(v[0]), SqlValue::text(v[1]), SqlValue::text(v[2]),
                            SqlValue::toInt(v[3]) != 0});
                })
            || !readByKeys(dm,
                QStringLiteral("select F_countEmp, F_countTime, F_codeKey from t_stocktakeExtra "
                               "where F_stocktakeID = :Sid and F_codeKey in (%1)"),
                sidParam, others, [&extras](QVariant* v) {
                    extras.insert(SqlValue::text(v[2]), {SqlValue::text(v[0]), SqlValue::text(v[1])});
                })))
        return false;

    // The kept counts' changes per department and outcome, written at the end in one order.
    QMap<QPair<QString, int>, QPair<int, double>> moved;
    QSqlQuery q(dm.database());
    PendingWrites pending(dm, sid);
    // The codes whose write is pending, and the later results of the batch that repeat one of them
    // (told "already counted" by this batch): told again who was first should the write find the
    // row counted on another workstation meanwhile.
    QSet<QString> pendingKeys;
    QHash<QString, QList<int>> repeats;
    // Corrects results already in the list, so a code listed twice but counted first elsewhere
    // names the other workstation both times and not this batch.
    auto tellAgain = [&](const QString& key, const ScanResult& first) {
        for (int i : repeats.value(key))
            alreadyCounted(&(*out)[i], first.countedBy, first.countedAt);
    };
    // Writes the slice and then settles it: rows really written go into the totals, the others
    // turn into repeats. Results were added beforehand on the assumption that the write succeeds,
    // so this is where a wrong guess is put right.
    auto flush = [&]() -> bool {
        QSet<int> countedIds;
        QHash<QString, int> keptIds;
        if (!pending.write(&countedIds, &keptIds))
            return false;
        for (const PendingWrites::Count& c : pending.counts()) {
            ScanResult& r = (*out)[c.result];
            Item& item = items[c.key];
            if (countedIds.contains(c.id)) {
                // Counting an asset of value 100 in department A as matching adds (-1, -100) under
                // (A, 0) and (1, 100) under (A, 1). Lost rows never get here, so the totals follow
                // what was written.
                auto& from = moved[{item.dept, 0}];
                from.first -= 1;
                from.second -= item.value;
                auto& to = moved[{item.dept, c.outcome}];
                to.first += 1;
                to.second += item.value;
                continue;
            }
            // Counted on another workstation since the look-up (PostgreSQL): told who was first.
            if (!readCounter(dm, q, QStringLiteral("t_stocktakeItem"),
                    {{QStringLiteral("Sid"), sid}, {QStringLiteral("Key"), c.key}}, &r))
                return false;
            // Any value above 0 marks the row as counted; with by and at replaced, repeats further
            // down the list name the real first counter.
            item.outcome = int(ScanOutcome::AlreadyCounted);
            item.by = r.countedBy;
            item.at = r.countedAt;
            tellAgain(c.key, r);
        }
        for (const PendingWrites::Keep& k : pending.keeps()) {
            ScanResult& r = (*out)[k.result];
            // The id of an extra row exists only after the insert, so its ref is filled here,
            // while that of an expected row was set with its result.
            if (auto id = keptIds.constFind(k.key); id != keptIds.cend()) {
                r.ref = {ScanRef::Extra, *id, 0};
                continue;
            }
            if (!readCounter(dm, q, QStringLiteral("t_stocktakeExtra"),
                    {{QStringLiteral("Sid"), sid}, {QStringLiteral("Key"), k.key}}, &r))
                return false;
            extras.insert(k.key, {r.countedBy, r.countedAt});
            tellAgain(k.key, r);
        }
        // All three go together: once the slice is settled the names in items and extras are
        // final, and later repeats need no correction.
        pending.clear();
        pendingKeys.clear();
        repeats.clear();
        return true;
    };
    constexpr int slice = 400;
    for (const ScanInput& in : inputs) {
        // Tested before the next code is taken, so at most 400 writes are pending. With 1000 new
        // codes it flushes ahead of the 401st and the 801st, and the last 200 follow after the
        // loop.
        if (pending.size() >= slice && !flush())
            return false;
        const QString code = in.code.trimmed();
        const QString bad = checkCode(code);
        // Each input adds exactly one result, refused ones included, so out->size() before the
        // append is the index of the result being made.
        if (!bad.isEmpty()) {
            *out << refused(bad, code.left(MaxCodeLength));
            continue;
        }
        ScanResult r;
        r.code = code;
        const QString key = AssetCodeKey(code).toString();
        const Counter who = counterOf(oper, in);
        if (auto it = items.find(key); it != items.end()) {
            Item& item = *it;
            r.code = item.code;
            r.name = item.name;
            r.expectedDept = item.dept;
            r.expectedAddress = item.address;
            r.expectedUser = item.user;
            // Tested ahead of the repeat below, so an asset out of the operator's range does not
            // reveal who counted it.
            if (!item.visible) {
                ScanResult outside;
                outside.outcome = ScanOutcome::NotInStocktake;
                outside.code = code;
                outside.message = QStringLiteral("不在您可以盘点的范围内");
                *out << outside;
                continue;
            }
            if (item.outcome > 0) {
                // The first count is not written yet and may still lose to another workstation;
                // flush then rewrites this result as well.
                if (pendingKeys.contains(key))
                    repeats[key] << int(out->size());
                alreadyCounted(&r, item.by, item.at);
                *out << r;
                continue;
            }
            r.outcome = decide(in, item.dept, item.address, item.user);
            // Blank fields are stored as blank. The outcome stands as decided here and is written
            // under the condition that the row is still uncounted.
            pending.add(PendingWrites::Count {int(out->size()), key, item.id, int(r.outcome),
                in.address.trimmed(), in.dept.trimmed(), in.user.trimmed(), who.name, who.time});
            pendingKeys.insert(key);
            // As written, unless the write finds the row counted meanwhile (flush says so then).
            item.outcome = int(r.outcome);
            item.by = who.name;
            item.at = storedTime(dm, who.time);
            // Handed out ahead of the write on the strength of its condition; if the row was taken
            // meanwhile, alreadyCounted clears it in flush.
            r.ref = {ScanRef::Item, item.id, item.version + 1};
            r.message = countedMessage(&r);
            *out << r;
            continue;
        }
        // The same order as scanIn: expected list, register, extra codes. A code registered since
        // it was kept as extra is therefore reported as outside the stocktake.
        if (auto k = known.constFind(key); k != known.cend()) {
            r.outcome = ScanOutcome::NotInStocktake;
            r.code = k->code;
            r.name = k->name;
            r.expectedDept = k->dept;
            r.message = k->disposed ? QStringLiteral("不在本次盘点范围内：该资产已报废")
                                    : QStringLiteral("不在本次盘点范围内");
            *out << r;
            continue;
        }
        if (auto e = extras.constFind(key); e != extras.cend()) {
            if (pendingKeys.contains(key))
                repeats[key] << int(out->size());
            alreadyCounted(&r, e->by, e->at);
            *out << r;
            continue;
        }
        // Cut to the lengths scanIn uses for the same columns, so both ways store the same text.
        pending.add(PendingWrites::Keep {int(out->size()), code, key, in.address.trimmed().left(255),
            in.dept.trimmed().left(50), in.user.trimmed().left(50), who.name, who.time,
            in.note.trimmed().left(255)});
        pendingKeys.insert(key);
        // Makes a second occurrence of the code in this list a repeat and not a second insert.
        extras.insert(key, {who.name, storedTime(dm, who.time)});
        r.outcome = ScanOutcome::Extra;
        r.message = QStringLiteral("盘盈：账上没有此编号，已记录");
        *out << r;
    }
    // The last, partly filled slice. It has to come before the totals, as flush is what fills
    // moved.
    if (pending.size() > 0 && !flush())
        return false;
    // In department and outcome order, the order every scan takes these rows in.
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        if (it.value().first == 0)
            continue;
        // One statement per department and outcome: 300 matching assets of one department take two
        // updates here, against 600 when scanned singly.
        if (!dm.run(q,
                QStringLiteral(
                    "update t_stocktakeTotal set F_count = F_count + :Delta, F_value = F_value + :Value "
                    "where F_stocktakeID = :Sid and F_useDept = :Dept and F_outcome = :Outcome"),
                {{QStringLiteral("Delta"), it.value().first}, {QStringLiteral("Value"), it.value().second},
                    {QStringLiteral("Sid"), sid}, {QStringLiteral("Dept"), it.key().first},
                    {QStringLiteral("Outcome"), it.key().second}}))
            return false;
    }
    q.finish();
    return true;
}

} // namespace

QString PlacePrefix()
{
    // Shared by printing and reading. Labels already on the walls carry it, so a change would
    // leave them unreadable as places.
    return QStringLiteral("QXLOC:");
}

// " qxloc: Room 5 " gives "Room 5". A label with nothing behind the prefix is still a label, with
// an empty place. On false, place is left as it was.
bool ParsePlaceLabel(const QString& text, QString* place)
{
    const QString t = text.trimmed();
    if (!t.startsWith(PlacePrefix(), Qt::CaseInsensitive))
        return false;
    *place = t.mid(PlacePrefix().size()).trimmed();
    return true;
}

// The counterpart of ParsePlaceLabel: reading this text gives the trimmed place back.
QString PlaceLabelText(const QString& place)
{
    return PlacePrefix() + place.trimmed();
}

QString OutcomeCaption(int outcome)
{
    switch (outcome) {
    // 0 is the stored value of a row not yet counted. Outcomes without a caption, Refused among
    // them, give an empty text, so BatchSummary has its own word for that one.
    case 0:
        return QStringLiteral("盘亏");
    case int(ScanOutcome::Match):
        return QStringLiteral("相符");
    case int(ScanOutcome::WrongPlace):
        return QStringLiteral("位置不符");
    case int(ScanOutcome::WrongDept):
        return QStringLiteral("部门不符");
    case int(ScanOutcome::WrongKeeper):
        return QStringLiteral("保管人不符");
    case int(ScanOutcome::AlreadyCounted):
        return QStringLiteral("重复");
    case int(ScanOutcome::NotInStocktake):
        return QStringLiteral("不在本次盘点范围");
    case int(ScanOutcome::Extra):
        return QStringLiteral("盘盈");
    }
    return {};
}

// Does one scan from start to end: code, right, transaction, state of the stocktake, count,
// commit. The code is checked first because that needs no database.
ScanResult Scan(DataServices& dm, const OperState& oper, int stocktakeId, const ScanInput& input)
{
    const QString code = input.code.trimmed();
    const QString bad = checkCode(code);
    if (!bad.isEmpty())
        return refused(bad);
    if (!Stocktake::MayCount(dm, oper))
        return refused(Stocktake::NoCountRightText(), code);
    DbTransaction tx(dm.database());
    if (!tx.ok())
        return failed(code);
    QSqlQuery q(dm.database());
    bool failure = false;
    const QString closed = openCheck(dm, q, stocktakeId, &failure);
    // Asked before the text, since openCheck fills the text in both cases and a database failure
    // must not look like a closed stocktake.
    if (failure)
        return failed(code);
    if (!closed.isEmpty())
        return refused(closed, code);
    ScanResult r = scanIn(dm, q, oper, stocktakeId, input);
    // Neither is committed, so nothing a failed scan had begun to write is kept.
    if (r.outcome == ScanOutcome::Failed || r.outcome == ScanOutcome::Refused)
        return r;
    if (!r.counted())
        return r; // nothing was written; the transaction ends unchanged
    if (!tx.commit())
        return failed(code);
    return r;
}

QString Undo(DataServices& dm, const OperState& oper, int stocktakeId, const ScanRef& ref)
{
    // Repeats, refusals and codes outside the stocktake carry no ref and end here, before any
    // right or state is checked.
    if (ref.table == ScanRef::None)
        return QStringLiteral("这次扫描没有记录，无需撤销。");
    if (!Stocktake::MayCount(dm, oper))
        return Stocktake::NoCountRightText();
    DbTransaction tx(dm.database());
    if (!tx.ok())
        return RecordSaveFailText();
    QSqlQuery q(dm.database());
    bool failure = false;
    const QString closed = openCheck(dm, q, stocktakeId, &failure);
    if (!closed.isEmpty())
        return closed;
    // The version from the scan is the guard: if the row was changed since, by an apply for
    // instance, the write below does not match and the undo is refused.
    const RowRef row {ref.id, ref.version};
    RowVersion::Outcome o;
    QString dept;
    double value = 0;
    int outcome = 0;
    if (ref.table == ScanRef::Item) {
        // What the count moves back, read before the guarded write (a stale version writes nothing
        // and moves nothing).
        if (!dm.run(q,
                QStringLiteral("select F_useDept, isNull(F_OriginValue,0), F_outcome from t_stocktakeItem "
                               "where F_ID = :Id and F_stocktakeID = :Sid"),
                {{QStringLiteral("Id"), ref.id}, {QStringLiteral("Sid"), stocktakeId}}))
            return RecordSaveFailText();
        if (q.next()) {
            dept = SqlValue::text(q.value(0));
            value = SqlValue::toDouble(q.value(1));
            outcome = SqlValue::toInt(q.value(2));
        }
        q.finish();
        // Puts the row back as if never counted. Outcome 0 is what makes it open to a new scan;
        // the cleared name and time keep no trace of the first.
        o = RowVersion::Update(dm, q, QStringLiteral("t_stocktakeItem"), row,
            QStringLiteral("F_outcome = 0, F_countAddress = NULL, F_countDept = NULL, F_countUser = NULL, "
                           "F_countEmp = NULL, F_countTime = NULL"),
            {});
    } else {
        // An extra row exists only because of the scan, so undoing removes it, and the same code
        // can be kept again later.
        o = RowVersion::Delete(dm, q, QStringLiteral("t_stocktakeExtra"), row);
    }
    if (o == RowVersion::Outcome::Failed)
        return RecordSaveFailText();
    if (o != RowVersion::Outcome::Done)
        return QStringLiteral("这次盘点记录已被其他操作改变，不能撤销。");
    // Runs after the guarded write has succeeded, so a refused undo leaves the totals alone. An
    // outcome of 0 has nothing to move and would break moveCount's rule that both ends differ.
    if (ref.table == ScanRef::Item && outcome > 0 && !moveCount(dm, q, stocktakeId, dept, value, outcome, 0))
        return RecordSaveFailText();
    if (!tx.commit())
        return RecordSaveFailText();
    return {};
}

int BatchResult::count(ScanOutcome o) const
{
    int n = 0;
    for (const ScanResult& r : results)
        n += r.outcome == o ? 1 : 0;
    return n;
}

// Counts a whole list in one transaction, with place labels in the list setting the place for the
// codes behind them. Either all results stand or none: on a database failure the list is emptied,
// so nothing is shown that was not stored.
BatchResult ScanBatch(
    DataServices& dm, const OperState& oper, int stocktakeId, const QList<ScanInput>& inputs)
{
    BatchResult b;
    if (!Stocktake::MayCount(dm, oper)) {
        b.message = Stocktake::NoCountRightText();
        return b;
    }
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        b.message = RecordSaveFailText();
        return b;
    }
    QSqlQuery q(dm.database());
    bool failure = false;
    const QString closed = openCheck(dm, q, stocktakeId, &failure);
    // Covers a failed read as well, as the text is filled then too.
    if (!closed.isEmpty()) {
        b.message = closed;
        return b;
    }
    QString place;
    bool placeSet = false;
    QList<ScanInput> counted;
    counted.reserve(inputs.size());
    for (const ScanInput& in : inputs) {
        QString labelled;
        // A label gives no result of its own, so results can be fewer than inputs. For label Room
        // 5, A1, A2 with its own place Hall, B1: A1 and B1 get Room 5 and A2 keeps Hall. An empty
        // label ends the place set before it.
        if (ParsePlaceLabel(in.code, &labelled)) {
            place = labelled;
            placeSet = true;
            continue;
        }
        counted << in;
        // Changes the copy just added; codes ahead of the first label keep a blank place, which
        // decide does not compare.
        if (placeSet && counted.last().address.trimmed().isEmpty())
            counted.last().address = place;
    }
    b.results.reserve(counted.size());
    // The rows keep who counted each and when; the trail keeps one row that says what the list or
    // file counted, as for the making of the expected list. A row of the trail per changed field of
    // every count would cost far more than the counts (about five per row of a count file).
    if (!AuditChain::setBulk(dm.database(), true)
        || !scanBatchIn(dm, oper, stocktakeId, counted, &b.results)) {
        b.results.clear();
        b.message = RecordSaveFailText();
        return b;
    }
    // Bulk mode is ended first, so the one summary row is written to the trail in the ordinary
    // way, and it is committed together with the counts it describes.
    if (!AuditChain::setBulk(dm.database(), false)
        || !AuditChain::addRow(dm.database(), QStringLiteral("t_stocktakeItem"), stocktakeId, {},
            AuditChain::summaryAction(), QStringLiteral("批量盘点"), {}, BatchSummary(b))) {
        b.results.clear();
        b.message = RecordSaveFailText();
        return b;
    }
    // Reached with a full list of results; they are dropped, because without the commit none of
    // them was stored.
    if (!tx.commit()) {
        b.results.clear();
        b.message = RecordSaveFailText();
        return b;
    }
    b.ok = true;
    b.message = BatchSummary(b);
    return b;
}

// Splits at line ends, tabs and commas or semicolons of either width, but not at blanks: "A1,
// A2;;B 3" gives A1, A2 and "B 3". Repeats are kept, to be reported as such by the batch.
QStringList SplitPastedCodes(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\r\\n\\t,;，；]+"));
    QStringList codes;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString c = part.trimmed();
        if (!c.isEmpty())
            codes << c;
    }
    return codes;
}

// Reads the results alone, so ScanBatch can use it for the trail before ok is set. Three matches
// and one extra code give "共 4 条：相符 3，盘盈 1"; outcomes that did not occur are left out. Failed is
// not listed, since a failed batch has no results.
QString BatchSummary(const BatchResult& r)
{
    QStringList parts;
    for (ScanOutcome o : {ScanOutcome::Match, ScanOutcome::WrongPlace, ScanOutcome::WrongDept,
             ScanOutcome::WrongKeeper, ScanOutcome::Extra, ScanOutcome::AlreadyCounted,
             ScanOutcome::NotInStocktake, ScanOutcome::Refused}) {
        const int n = r.count(o);
        if (n > 0)
            parts << QStringLiteral("%1 %2")
                         .arg(o == ScanOutcome::Refused ? QStringLiteral("无效编号") : OutcomeCaption(int(o)))
                         .arg(n);
    }
    return QStringLiteral("共 %1 条：%2").arg(r.results.size()).arg(parts.join(QStringLiteral("，")));
}

} // namespace StocktakeScan
