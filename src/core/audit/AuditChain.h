#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

// The audit trail's side of every write transaction. The triggers the setup tool puts on every
// audited table (AuditTriggers) add rows in the transaction of the write; DbTransaction, which
// every write service runs in, hands them who writes (begin) and, on SQLite, seals the
// transaction's rows into the chain just before it commits (seal): numbered, each hashed over its
// content and the previous row's hash. A row that cannot be sealed fails the commit, so no write
// stands without its trail; rows written past the program's transactions (another client) stay
// unsealed, and AuditVerify reports them. PostgreSQL's triggers chain their rows as they write
// them, under the lock of the chain's end, with who writes from the session's settings.
//
// The context is kept per connection (by Qt connection name), so two workstations in one test
// process, each on its own connection, write as themselves.
class AuditChain
{
public:
    // Who a connection writes as: its operator (empty before the first login), the workstation's
    // name, and the command being run (empty outside a command).
    static void setOperator(const QSqlDatabase& db, const QString& oper);
    static void setStation(const QSqlDatabase& db, const QString& station);
    // Sets the command and returns the one it replaces.
    static QString setCommand(const QSqlDatabase& db, const QString& command);
    static QString command(const QSqlDatabase& db);
    // All three at once, to write as the same writer on another connection (a restore's own).
    struct Writer
    {
        QString oper, station, command;
    };
    static Writer writer(const QSqlDatabase& db);
    static void setWriter(const QSqlDatabase& db, const Writer& writer);
    // This computer's name, the default workstation of every connection.
    static QString defaultStation();

    // Called by DbTransaction just after its BEGIN: tells the triggers this transaction's token
    // and writer (on PostgreSQL the writer only, and only when it changed) and, on PostgreSQL,
    // takes the lock of the chain's end, so that every transaction of the program takes it
    // before any other lock. False (and the transaction is to be given up) when the database
    // refused.
    static bool begin(const QSqlDatabase& db, QSqlError* error = nullptr);
    // PostgreSQL: begins the transaction and takes the chain's end in one round trip, when the
    // session already knows who writes (the usual case from a connection's second write on).
    // Begun: the transaction is open and begin() is done. Refused: the database refused, nothing
    // is left open. Elsewhere: not possible here (SQLite, no trail yet, the writer changed, the
    // connection busy); DbTransaction then begins as usual and calls begin().
    enum class Opening { Begun, Refused, Elsewhere };
    static Opening beginWithEnd(const QSqlDatabase& db, QSqlError* error = nullptr);
    // Called by DbTransaction just before its COMMIT: numbers and hashes the transaction's rows
    // (SQLite; nothing is left to do on PostgreSQL).
    static bool seal(const QSqlDatabase& db, QString* error = nullptr);
    // Called by DbTransaction when its transaction has ended, committed or not.
    static void ended(const QSqlDatabase& db, bool committed);
    // Whether a DbTransaction is open on the connection.
    static bool inTransaction(const QSqlDatabase& db);

    // Bulk work (import, clearing) inside an open transaction: the triggers stay silent while it
    // is on, and the work writes its summary with addRow instead. Off again at the end of the
    // transaction.
    static bool setBulk(const QSqlDatabase& db, bool on, QString* error = nullptr);
    // Adds a row of the trail by hand (a summary of bulk work) to the open transaction, chained
    // as the triggers' rows are. key and mainId may be null.
    static bool addRow(const QSqlDatabase& db, const QString& table, const QVariant& key,
        const QVariant& mainId, const QString& action, const QString& field, const QVariant& oldValue,
        const QVariant& newValue, QString* error = nullptr);

    // Forgets what is known of a connection's database (whether it has a trail), after the
    // schema changed under it.
    static void forget(const QSqlDatabase& db);

    // The fields a row's hash covers, in this order, each as stored (null stays null).
    static QStringList hashedColumns();
    // SHA-256 (lower-case hex) of the previous row's hash and the row's fields: each field
    // length-prefixed, a null apart from an empty text, so no two rows hash alike by shifting
    // text between fields.
    static QByteArray rowHash(const QByteArray& previousHash, const QVariant* fields, int count);
    // The same in two steps: the bytes hashed, and their hash.
    static QByteArray rowContent(const QByteArray& previousHash, const QVariant* fields, int count);
    static QByteArray digest(const QByteArray& content);
    // The hash the chain starts from.
    static QByteArray genesisHash();

    // The texts of the trail's actions.
    static QString insertAction(); // "新增"
    static QString updateAction(); // "修改"
    static QString deleteAction(); // "删除"
    static QString summaryAction(); // "批量"
};
