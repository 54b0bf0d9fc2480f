#pragma once

#include "Dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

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

    // The database file is damaged: the operator is told once (naming the file and the way out),
    // and from now on the connection only reads. findings: what the engine reported.
    void markDamaged(const QStringList& findings = {});
    bool damaged() const { return m_damaged; }

    static const QString& failText(); // "操作失败，请检查数据连接... "
    static const QString& deleteFailText(); // "删除操作失败，请检查数据连接... "
    static const QString& openFailText(); // "打开操作失败，请检查数据连接... "

private:
    // Shows a failure: the damage text once the file is known to be damaged, nothing when the
    // failure at hand has just been reported as damage.
    void failed(const QString& text);
    // Keeps a failed statement's error (error and lastError), and marks the file damaged when
    // the engine says so.
    void noteFailure(const QSqlError& dbError, QString* error);

    QSqlDatabase m_db;
    Dialect m_dialect;
    QString m_operName;
    QString m_lastError;
    QSqlError m_lastDbError;
    bool m_damaged = false;
    bool m_damageJustTold = false;
};
