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
#include <optional>
#include <vector>

DataServices::DataServices(QSqlDatabase db, Dialect dialect)
    : m_db(db)
    , m_dialect(dialect)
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

bool DataServices::run(QSqlQuery& query, const QString& sql, const SqlParams& params, QString* error)
{
    query.finish();
    m_damageJustTold = false;
    const QString text = m_dialect.translate(sql);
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
    if (!m_damaged && !m_dialect.isPostgres() && DatabaseHealth::IsDamage(m_lastDbError))
        markDamaged({m_lastError});
    if (error)
        *error = m_lastError;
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
    if (!m_dialect.isPostgres() && m_db.isOpen()) {
        SqlParams bound;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            bound.insert(it.key(), m_dialect.bindable(it.value()));
        QString text;
        int code = 0;
        switch (SqliteRows::Read(m_db, m_dialect.translate(sql), bound, row, &text, &code)) {
        case SqliteRows::Result::Done:
            return true;
        case SqliteRows::Result::Failed:
            noteFailure(QSqlError(QString(), text, QSqlError::StatementError, QString::number(code)), error);
            return false;
        case SqliteRows::Result::NoHandle:
            break;
        }
    }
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
    if ((own && !own->ok()) || !run(q, sql, params) || (own && !own->commit())) {
        if (own && !own->commitError().text().isEmpty())
            m_lastError = own->commitError().text();
        failed(failText());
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
    if ((own && !own->ok())
        || !run(q,
            QStringLiteral("delete from ") + table + QStringLiteral(" where F_ID = ") + QString::number(id),
            {})
        || (own && !own->commit())) {
        failed(deleteFailText());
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
    ShowMess(DatabaseHealth::DamageText(m_db.databaseName()), MessError);
    m_damageJustTold = true;
}

void DataServices::failed(const QString& text)
{
    if (m_damageJustTold) {
        m_damageJustTold = false;
        return;
    }
    ShowMess(m_damaged ? DatabaseHealth::DamageText(m_db.databaseName()) : text, MessError);
}
