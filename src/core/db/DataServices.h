#pragma once

#include "Dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

// Named parameters of a statement: name (without the colon) to value.
using SqlParams = QVariantMap;

// The shared statement services every form uses on the one connection. Each reports a
// database failure once with its fixed message (ShowMess kind 3) and returns its failure
// value; nothing is thrown. Statements may be written in the original SQL Server dialect
// (see Dialect::translate); every value from an operator is a named parameter.
class DataServices
{
public:
    DataServices() = default;
    DataServices(QSqlDatabase db, Dialect dialect);
    virtual ~DataServices() = default;

    void attach(QSqlDatabase db, Dialect dialect);
    QSqlDatabase database() const { return m_db; }
    const Dialect& dialect() const { return m_dialect; }

    // The operator written into work-log lines (empty before the first login).
    // It is also the operator of the connection's audit trail.
    void setOperName(const QString& name);
    const QString& operName() const { return m_operName; }

    // Runs a command. False on failure ("操作失败，请检查数据连接... ").
    bool ExecSql(const QString& sql, const SqlParams& params = {});
    // Deletes the row of a program table by F_ID. True also when no such row exists.
    bool DeleteById(const QString& table, int id);
    // First column of the first row as text; empty when no row, NULL or on failure.
    QString QueryString(const QString& sql, const SqlParams& params = {});
    // First column of the first row as a whole number; 0 when no row, NULL or on failure.
    int QueryInt(const QString& sql, const SqlParams& params = {});
    // Opens the caller's query; on failure ("打开操作失败，请检查数据连接... ") it stays closed.
    bool OpenQuery(const QString& sql, QSqlQuery& query, const SqlParams& params = {});
    // The non-blank texts of the first column in order (blanks kept, duplicates kept).
    // On failure the message is shown and ok is false; the rows read so far are returned.
    QStringList ComboItems(const QString& sql, const SqlParams& params = {}, bool* ok = nullptr);
    // Appends a line to the work log; failures are ignored.
    void WriteLog(const QString& text);

    // Prepares and runs a statement on query with the parameters bound. No message.
    bool run(QSqlQuery& query, const QString& sql, const SqlParams& params, QString* error = nullptr);
    // Runs a statement and hands each row to row(values, count): whole numbers as qlonglong,
    // reals as double, texts as QString, NULL as a null QVariant. Meant for statements of very
    // many rows: on SQLite the connection is read directly, without the per-value work of
    // QSqlQuery. The values are the reader's until the next row; row may take them (move them
    // out). No message.
    using RowVisitor = std::function<void(QVariant* values, int count)>;
    bool readRows(
        const QString& sql, const SqlParams& params, const RowVisitor& row, QString* error = nullptr);
    // The same, for a reader that may stop early: row returns false to stop (still a success).
    using StoppableRowVisitor = std::function<bool(QVariant* values, int count)>;
    bool readRowsUntil(const QString& sql, const SqlParams& params, const StoppableRowVisitor& row,
        QString* error = nullptr);
    // The text of the last database error met by a service.
    const QString& lastError() const { return m_lastError; }
    // The same as the database reported it (kind and engine code), for telling refusals apart.
    const QSqlError& lastDbError() const { return m_lastDbError; }

    // A lost connection (the server was restarted, the network failed, or another workstation's
    // restore ended this session) is a state, not a string of failures: from the statement
    // that finds it on, every statement fails at once without a message of its own, and the
    // operator is told once per action what happened (naming a restore when the reconnect hook
    // knows of one) and offered "重新连接". Nothing reconnects by itself; typed values stay in
    // the forms, whose statements work again once reconnect() succeeded.
    bool connectionLost() const { return m_lost; }
    bool lostByRestore() const { return m_lostByRestore; }
    // How the connection is reopened and everything read from the database read again (the
    // data module's); restoredElsewhere tells, after a loss, whether another workstation
    // restored the database meanwhile. Without a reconnect the loss is told without the offer.
    void setReconnect(
        std::function<bool(QString* why)> reconnect, std::function<bool()> restoredElsewhere = {});
    // Runs the reconnect hook; on success the connection is no longer lost. False with why.
    bool reconnect(QString* why);
    // Statements that wait longer than this many seconds (for another workstation's
    // uncommitted write, say) are given up with a message; 0 waits without end. Applied to
    // the connection by the caller (DbConnection); kept here for the message.
    void setStatementTimeout(int seconds) { m_timeoutSeconds = seconds; }
    int statementTimeout() const { return m_timeoutSeconds; }
    // Whether the failure at hand has been told already (damage, a lost connection, a statement
    // given up after the timeout): the caller then shows no message of its own.
    bool failureTold() const { return m_damageJustTold; }
    // A transaction of the caller's could not be begun: kept and told as a failed statement
    // would be (a lost connection, or on SQLite another workstation's lock held past the
    // timeout). No message of its own otherwise.
    void transactionFailed(const QSqlError& error);
    // Shows a caller's failure message unless failureTold() or the failure turns out to be a
    // lost connection (noticeLoss()).
    void reportFailure(const QString& text);
    // After a failure that met the driver without the services (a transaction's begin or
    // commit): whether the connection is gone. If so it is lost from now on and told as run()
    // tells it; true also while it is lost.
    bool noticeLoss();
    // A connection no person sits at (the phones' server on a thread of its own): failures are
    // kept for the caller (lastError, connectionLost) and never shown, as there is nobody to
    // answer a message box and boxes belong to the GUI thread. A lost connection is not offered
    // a reconnect; the caller decides.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    bool unattended() const { return m_unattended; }
    // Runs around each statement: started(true) before, started(false) after (a busy cursor).
    void setStatementWatch(std::function<void(bool started)> watch) { m_watch = std::move(watch); }

    // The database file is damaged: the operator is told once (naming the file and the way out),
    // and from now on the connection only reads. findings: what the engine reported.
    void markDamaged(const QStringList& findings = {});
    bool damaged() const { return m_damaged; }

    static const QString& failText(); // "操作失败，请检查数据连接... "
    static const QString& deleteFailText(); // "删除操作失败，请检查数据连接... "
    static const QString& openFailText(); // "打开操作失败，请检查数据连接... "
    // What the operator is told of a lost connection; byRestore names another workstation's
    // restore.
    static QString lostText(bool byRestore);
    // What the operator is told of a statement given up after seconds.
    static QString timeoutText(int seconds);

private:
    // ShowMess, unless the connection is unattended (then answered "no").
    int tell(const QString& text, int kind);
    // Shows a failure: the damage text once the file is known to be damaged, nothing when the
    // failure at hand has just been reported as damage.
    void failed(const QString& text);
    // Keeps a failed statement's error (error and lastError), and marks the file damaged when
    // the engine says so, the connection lost or the statement timed out.
    void noteFailure(const QSqlError& dbError, QString* error);
    // Tells the loss (once per action) and runs the reconnect when the operator asks for it.
    void tellLoss(const QString& lead = {});
    void markLost();
    void tellTimeout();
    // readRowsUntil through QSqlQuery.
    bool readQueryRows(
        const QString& sql, const SqlParams& params, const StoppableRowVisitor& row, QString* error);
    // A statement begins or ends (the statement watch, outermost statement only).
    void watch(bool started);

    QSqlDatabase m_db;
    Dialect m_dialect;
    QString m_operName;
    QString m_lastError;
    QSqlError m_lastDbError;
    bool m_damaged = false;
    bool m_damageJustTold = false;
    bool m_lost = false;
    bool m_attachedOpen = false;
    bool m_lostByRestore = false;
    bool m_unattended = false;
    // The loss or timeout was told during the current turn of the event loop.
    bool m_toldThisTurn = false;
    int m_timeoutSeconds = 0;
    int m_running = 0;
    std::function<bool(QString*)> m_reconnect;
    std::function<bool()> m_restoredElsewhere;
    std::function<void(bool)> m_watch;
    // Deferred work checks that the services still exist.
    std::shared_ptr<char> m_token = std::make_shared<char>();
};

// Whether a PostgreSQL failure says the session is gone: the server shut down or was
// restarted, the session was ended (as a restore ends the others), or the network failed.
bool IsConnectionLoss(const QSqlError& error);
// Whether a statement was given up after the statement timeout (PostgreSQL) or after waiting
// the busy timeout for another connection's lock (SQLite).
bool IsStatementTimeout(const QSqlError& error);
