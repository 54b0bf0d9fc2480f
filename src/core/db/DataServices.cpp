#include "DataServices.h"

#include "DatabaseHealth.h"
#include "DbTransaction.h"
#include "HostServices.h"
#include "SqlValue.h"
#include "SqliteRows.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The error a statement gets while the connection is lost: it is not sent to the server.
QSqlError lostError()
{
    return QSqlError(QString(), QStringLiteral("connection to the database lost"), QSqlError::ConnectionError,
        QStringLiteral("08006"));
}

// Runs f at the next turn of the event loop while the services still exist.
void later(const std::shared_ptr<char>& token, std::function<void()> f)
{
    std::weak_ptr<char> alive = token;
    QTimer::singleShot(0, [alive, f = std::move(f)] {
        if (alive.lock())
            f();
    });
}

} // namespace

bool IsConnectionLoss(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    // Class 08 is the connection exceptions; 57P01-57P03 a session ended by the server's
    // shutdown, crash or start-up, or by pg_terminate_backend (as a restore ends the others).
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01")
        || code == QLatin1String("57P02") || code == QLatin1String("57P03"))
        return true;
    return error.type() == QSqlError::ConnectionError;
}

bool IsStatementTimeout(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    // PostgreSQL: 57014 is also an operator's cancel, which this program never sends; 55P03 a
    // lock timeout. SQLite: SQLITE_BUSY (5, and its extended codes) after the busy timeout.
    if (code == QLatin1String("57014") || code == QLatin1String("55P03"))
        return true;
    bool numeric = false;
    const int n = code.toInt(&numeric);
    return numeric && (n & 0xff) == 5 && error.databaseText().contains(QLatin1String("locked"));
}

DataServices::DataServices(QSqlDatabase db, Dialect dialect)
    : m_db(db)
    , m_dialect(dialect)
    , m_attachedOpen(db.isOpen())
{
}

void DataServices::setOperName(const QString& name)
{
    m_operName = name;
    AuditChain::setOperator(m_db, name);
}

void DataServices::attach(QSqlDatabase db, Dialect dialect)
{
    m_db = db;
    m_dialect = dialect;
    m_lost = false;
    m_lostByRestore = false;
    m_damageJustTold = false;
    m_attachedOpen = m_db.isOpen();
    if (m_dialect.isPostgres() && m_db.isOpen()) {
        // A server built without ICU has none of its collations; the searches and the lists'
        // order then follow the database's own locale rather than failing.
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("select count(*) from pg_collation "
                                  "where collname in ('und-x-icu', 'zh-x-icu')"))
            && q.next())
            m_dialect.setHasIcu(q.value(0).toInt() == 2);
    }
}

const QString& DataServices::failText()
{
    static const QString t = QStringLiteral("操作失败，请检查数据连接... ");
    return t;
}

const QString& DataServices::deleteFailText()
{
    static const QString t = QStringLiteral("删除操作失败，请检查数据连接... ");
    return t;
}

const QString& DataServices::openFailText()
{
    static const QString t = QStringLiteral("打开操作失败，请检查数据连接... ");
    return t;
}

QString DataServices::lostText(bool byRestore)
{
    if (byRestore)
        return QStringLiteral("与数据库的连接已断开：数据库已被其他工作站恢复。\n"
                              "已打开窗口中输入的内容仍然保留；重新连接后将重新读取数据，"
                              "恢复前看到的资料可能已经改变。");
    return QStringLiteral("与数据库的连接已断开（数据库服务器可能已重新启动，或网络中断）。\n"
                          "已打开窗口中输入的内容仍然保留；服务器可用后请重新连接。");
}

QString DataServices::timeoutText(int seconds)
{
    return QStringLiteral("数据库操作超过 %1 秒仍未完成，已放弃。\n"
                          "可能有其他工作站正在修改同一资料，请稍后再试。")
        .arg(seconds);
}

void DataServices::setReconnect(
    std::function<bool(QString*)> reconnect, std::function<bool()> restoredElsewhere)
{
    m_reconnect = std::move(reconnect);
    m_restoredElsewhere = std::move(restoredElsewhere);
}

bool DataServices::reconnect(QString* why)
{
    if (!m_reconnect) {
        if (why)
            *why = QStringLiteral("no way to reconnect");
        return false;
    }
    if (!m_reconnect(why))
        return false;
    m_lost = false;
    m_lostByRestore = false;
    return true;
}

void DataServices::transactionFailed(const QSqlError& error)
{
    m_damageJustTold = false;
    noteFailure(error, nullptr);
}

void DataServices::reportFailure(const QString& text)
{
    // The failure may have met the driver directly (a transaction's begin or commit).
    if (noticeLoss())
        return;
    failed(text);
}

void DataServices::markLost()
{
    m_lost = true;
    m_lostByRestore = m_restoredElsewhere && m_restoredElsewhere();
    tellLoss();
}

bool DataServices::noticeLoss()
{
    if (m_lost) {
        tellLoss();
        return true;
    }
    if (!m_dialect.isPostgres() || !m_attachedOpen)
        return false;
    bool gone = !m_db.isOpen();
    if (!gone) {
        // A statement error inside a transaction answers with its SQLSTATE; a dead session
        // answers with none.
        QSqlQuery probe(m_db);
        gone = !probe.exec(QStringLiteral("select 1")) && probe.lastError().nativeErrorCode().isEmpty();
    }
    if (gone)
        markLost();
    return gone;
}

void DataServices::watch(bool started)
{
    if (!m_watch)
        return;
    // Statements run inside a statement's row visitor count with the outer one.
    if (started && m_running++ == 0)
        m_watch(true);
    else if (!started && --m_running == 0)
        m_watch(false);
}

int DataServices::tell(const QString& text, int kind)
{
    if (m_unattended)
        return MessNo;
    return ShowMess(text, kind);
}

void DataServices::tellLoss(const QString& lead)
{
    m_damageJustTold = true;
    if (m_toldThisTurn)
        return;
    m_toldThisTurn = true;
    // Every statement of the action that met the loss fails at once; the next action hears of
    // it again (and may ask to reconnect then). The action ends after the message box, whose
    // own event loop must not end it.
    const auto endOfAction = [this] { later(m_token, [this] { m_toldThisTurn = false; }); };
    if (!m_reconnect) {
        tell(lead + lostText(m_lostByRestore), MessWarning);
        endOfAction();
        return;
    }
    const int answer = tell(lead + lostText(m_lostByRestore), MessReconnect);
    endOfAction();
    if (answer != MessYes)
        return;
    // Not under the statement that failed: its caller still holds the old connection's queries
    // and may be in the middle of reading a list that the reconnect reads again.
    later(m_token, [this] {
        QString why;
        if (reconnect(&why)) {
            tell(QStringLiteral("已重新连接数据库，数据已重新读取。请重新执行刚才的操作。"), MessInfo);
            return;
        }
        m_lost = true;
        m_toldThisTurn = false;
        tellLoss(QStringLiteral("重新连接失败：") + why + QLatin1Char('\n'));
    });
}

void DataServices::tellTimeout()
{
    m_damageJustTold = true;
    if (m_toldThisTurn)
        return;
    m_toldThisTurn = true;
    tell(timeoutText(m_timeoutSeconds), MessWarning);
    later(m_token, [this] { m_toldThisTurn = false; });
}

bool DataServices::run(QSqlQuery& query, const QString& sql, const SqlParams& params, QString* error)
{
    query.finish();
    m_damageJustTold = false;
    if (m_lost) {
        noteFailure(lostError(), error);
        return false;
    }
    const QString text = m_dialect.translate(sql);
    watch(true);
    bool ok = m_db.isOpen();
    if (ok && params.isEmpty()) {
        // PostgreSQL cannot prepare every kind of statement (DDL); without values nothing needs it.
        ok = query.exec(text);
    } else if (ok) {
        ok = query.prepare(text);
        for (auto it = params.cbegin(); ok && it != params.cend(); ++it)
            query.bindValue(QLatin1Char(':') + it.key(), m_dialect.bindable(it.value()));
        ok = ok && query.exec();
    }
    watch(false);
    if (!ok) {
        noteFailure(query.lastError(), error);
        query.finish();
        query.clear();
    }
    return ok;
}

void DataServices::noteFailure(const QSqlError& dbError, QString* error)
{
    m_lastDbError = m_db.isOpen() ? dbError : QSqlError();
    m_lastError = m_db.isOpen() ? m_lastDbError.text() : QStringLiteral("connection closed");
    if (error)
        *error = m_lastError;
    if (!m_damaged && !m_dialect.isPostgres() && DatabaseHealth::IsDamage(m_lastDbError))
        markDamaged({m_lastError});
    if (m_lost) {
        tellLoss();
        return;
    }
    if (m_dialect.isPostgres() && m_attachedOpen) {
        // The driver closes a connection whose server went away; a socket that failed gives no
        // SQLSTATE, which noticeLoss() tells from a statement error.
        if (IsConnectionLoss(m_lastDbError) || !m_db.isOpen()) {
            markLost();
            return;
        }
        if (m_lastDbError.nativeErrorCode().isEmpty() && noticeLoss())
            return;
    }
    if (IsStatementTimeout(m_lastDbError))
        tellTimeout();
}

bool DataServices::readRows(
    const QString& sql, const SqlParams& params, const RowVisitor& row, QString* error)
{
    return readRowsUntil(
        sql, params,
        [&row](QVariant* values, int count) {
            row(values, count);
            return true;
        },
        error);
}

bool DataServices::readRowsUntil(
    const QString& sql, const SqlParams& params, const StoppableRowVisitor& row, QString* error)
{
    m_damageJustTold = false;
    if (m_lost) {
        noteFailure(lostError(), error);
        return false;
    }
    if (!m_dialect.isPostgres() && m_db.isOpen()) {
        SqlParams bound;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            bound.insert(it.key(), m_dialect.bindable(it.value()));
        QString text;
        int code = 0;
        watch(true);
        const SqliteRows::Result read
            = SqliteRows::Read(m_db, m_dialect.translate(sql), bound, row, &text, &code);
        watch(false);
        switch (read) {
        case SqliteRows::Result::Done:
            return true;
        case SqliteRows::Result::Failed:
            noteFailure(QSqlError(QString(), text, QSqlError::StatementError, QString::number(code)), error);
            return false;
        case SqliteRows::Result::NoHandle:
            break;
        }
    }
    // The rows are read as the statement runs: all of it counts as one statement.
    watch(true);
    const bool ok = readQueryRows(sql, params, row, error);
    watch(false);
    return ok;
}

bool DataServices::readQueryRows(
    const QString& sql, const SqlParams& params, const StoppableRowVisitor& row, QString* error)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!run(q, sql, params, error))
        return false;
    const int columns = q.record().count();
    std::vector<QVariant> values(size_t(qMax(columns, 1)));
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            values[size_t(c)] = q.value(c);
        if (!row(values.data(), columns))
            return true;
    }
    if (q.lastError().isValid()) {
        noteFailure(q.lastError(), error);
        return false;
    }
    return true;
}

bool DataServices::ExecSql(const QString& sql, const SqlParams& params)
{
    // A command given outside a transaction runs in one of its own, which seals its audit rows.
    std::optional<DbTransaction> own;
    if (!AuditChain::inTransaction(m_db))
        own.emplace(m_db);
    QSqlQuery q(m_db);
    if (own && !own->ok()) {
        // The begin met the driver without run(): a lost connection is told as run() tells it.
        reportFailure(failText());
        return false;
    }
    if (!run(q, sql, params)) {
        failed(failText());
        return false;
    }
    if (own && !own->commit()) {
        if (!own->commitError().text().isEmpty())
            m_lastError = own->commitError().text();
        reportFailure(failText());
        return false;
    }
    return true;
}

bool DataServices::DeleteById(const QString& table, int id)
{
    std::optional<DbTransaction> own;
    if (!AuditChain::inTransaction(m_db))
        own.emplace(m_db);
    // The table is always one of the program's own names, never operator text.
    QSqlQuery q(m_db);
    if (own && !own->ok()) {
        reportFailure(deleteFailText());
        return false;
    }
    if (!run(q,
            QStringLiteral("delete from ") + table + QStringLiteral(" where F_ID = ") + QString::number(id),
            {})) {
        failed(deleteFailText());
        return false;
    }
    if (own && !own->commit()) {
        reportFailure(deleteFailText());
        return false;
    }
    return true;
}

QString DataServices::QueryString(const QString& sql, const SqlParams& params)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!run(q, sql, params)) {
        failed(failText());
        return {};
    }
    return q.next() ? SqlValue::text(q.value(0)) : QString();
}

int DataServices::QueryInt(const QString& sql, const SqlParams& params)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!run(q, sql, params)) {
        failed(failText());
        return 0;
    }
    return q.next() ? SqlValue::toInt(q.value(0)) : 0;
}

bool DataServices::OpenQuery(const QString& sql, QSqlQuery& query, const SqlParams& params)
{
    if (!run(query, sql, params)) {
        failed(openFailText());
        return false;
    }
    return true;
}

QStringList DataServices::ComboItems(const QString& sql, const SqlParams& params, bool* ok)
{
    QStringList items;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!run(q, sql, params)) {
        failed(failText());
        if (ok)
            *ok = false;
        return items;
    }
    while (q.next()) {
        const QString s = SqlValue::text(q.value(0));
        if (!s.trimmed().isEmpty())
            items << s;
    }
    if (q.lastError().isValid()) {
        m_lastError = q.lastError().text();
        failed(failText());
        if (ok)
            *ok = false;
        return items;
    }
    if (ok)
        *ok = true;
    return items;
}

void DataServices::WriteLog(const QString& text)
{
    QSqlQuery q(m_db);
    const QDateTime now = QDateTime::currentDateTime();
    run(q,
        QStringLiteral("insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) "
                       "values(:EmpName,:OperType,:OperDate,:OperTime)"),
        {{QStringLiteral("EmpName"), m_operName}, {QStringLiteral("OperType"), text},
            {QStringLiteral("OperDate"), now.toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("OperTime"), now.toString(QStringLiteral("hh:mm:ss"))}});
}

void DataServices::markDamaged(const QStringList& findings)
{
    if (!m_damaged) {
        m_damaged = true;
        // The engine itself refuses every write from now on, whichever code path tries one.
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("pragma query_only = 1"));
        if (!findings.isEmpty())
            qWarning().noquote() << "damaged database file" << m_db.databaseName()
                                 << findings.join(QLatin1Char(' '));
    }
    tell(DatabaseHealth::DamageText(m_db.databaseName()), MessError);
    m_damageJustTold = true;
}

void DataServices::failed(const QString& text)
{
    if (m_damageJustTold) {
        m_damageJustTold = false;
        return;
    }
    tell(m_damaged ? DatabaseHealth::DamageText(m_db.databaseName()) : text, MessError);
}
