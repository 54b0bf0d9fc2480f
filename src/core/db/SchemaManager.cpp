#include "SchemaManager.h"

#include "AssetCodeKey.h"
#include "AssetSearchIndex.h"
#include "AuditChain.h"
#include "AuditTriggers.h"
#include "DbTransaction.h"
#include "PasswordHash.h"
#include "SchemaModel.h"
#include "SeedData.h"
#include "SqlValue.h"

#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kVersionTable = QStringLiteral("qx_schema");

} // namespace

SchemaManager::SchemaManager(QSqlDatabase db, Dialect dialect)
    : m_db(db)
    , m_dialect(dialect)
{
}

bool SchemaManager::exec(const QString& sql, QString* error, const QVariantMap& params) const
{
    QSqlQuery q(m_db);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql); // DDL cannot be prepared on PostgreSQL
    } else {
        ok = q.prepare(sql);
        for (auto it = params.cbegin(); ok && it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), m_dialect.bindable(it.value()));
        ok = ok && q.exec();
    }
    if (!ok) {
        if (error)
            *error = sql + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    return true;
}

int SchemaManager::count(const QString& sql, const QVariantMap& params) const
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), m_dialect.bindable(it.value()));
    if (!q.exec() || !q.next())
        return -1;
    return SqlValue::toInt(q.value(0));
}

bool SchemaManager::tableExists(const QString& table) const
{
    if (m_dialect.isSQLite())
        return count(QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                                    "and lower(name) = lower(:t)"),
                   {{QStringLiteral("t"), table}})
            > 0;
    return count(QStringLiteral("select count(*) from information_schema.tables "
                                "where table_schema = current_schema() and table_name = lower(:t)"),
               {{QStringLiteral("t"), table}})
        > 0;
}

bool SchemaManager::columnExists(const QString& table, const QString& column) const
{
    const QSqlRecord rec = m_db.record(m_dialect.isPostgres() ? table.toLower() : table);
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SchemaManager::indexExists(const QString& name) const
{
    if (m_dialect.isSQLite())
        return count(QStringLiteral("select count(*) from sqlite_master where type = 'index' "
                                    "and lower(name) = lower(:n)"),
                   {{QStringLiteral("n"), name}})
            > 0;
    return count(QStringLiteral("select count(*) from pg_indexes where schemaname = current_schema() "
                                "and indexname = lower(:n)"),
               {{QStringLiteral("n"), name}})
        > 0;
}

int SchemaManager::version() const
{
    if (tableExists(kVersionTable)) {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("select max(F_version) from ") + kVersionTable) && q.next())
            return SqlValue::toInt(q.value(0));
        return 0;
    }
    return tableExists(QStringLiteral("t_assets")) && tableExists(QStringLiteral("OperList")) ? 0 : -1;
}

bool SchemaManager::upgrade(QString* error)
{
    if (m_dialect.isPostgres()) {
        // Text columns compare without regard to case, as the original database did.
        if (!exec(QStringLiteral("create extension if not exists citext"), error))
            return false;
        // Trigram indexes make the quick search fast; pg_trgm is trusted on PostgreSQL 13 and
        // later, so a database owner may create it. Where it cannot be had (an older server, no
        // contrib package, a user without the right) the searches scan, and nothing else changes.
        // Outside the transaction: a failed statement would abort it.
        exec(QStringLiteral("create extension if not exists pg_trgm"), nullptr);
    }
    m_notices.clear();
    DbTransaction tx(m_db);
    if (!tx.ok()) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    if (!ensureTables(error) || !ensureIndexes(error) || !seed(error) || !fillAssetCodeKeys(error)
        || !ensureAuditTrail(error))
        return false;
    if (m_dialect.isSQLite() && !AssetSearchIndex::Ensure(m_db, error))
        return false;
    if (!tableExists(kVersionTable)
        && !exec(QStringLiteral("create table %1 (F_version integer)").arg(kVersionTable), error))
        return false;
    if (!exec(QStringLiteral("delete from ") + kVersionTable, error)
        || !exec(QStringLiteral("insert into %1 (F_version) values (:v)").arg(kVersionTable), error,
            {{QStringLiteral("v"), CurrentVersion}}))
        return false;
    if (!tx.commit()) {
        if (error)
            *error = tx.commitError().isValid() ? tx.commitError().text() : m_db.lastError().text();
        AuditChain::forget(m_db);
        return false;
    }
    // The connection's transactions from now on meet the trail this upgrade may have begun.
    AuditChain::forget(m_db);
    return true;
}

// The chain's end and the writer's context have one row each, and the audited tables get
// triggers derived from the description as it stands now (columns added since included).
bool SchemaManager::ensureAuditTrail(QString* error)
{
    if (count(QStringLiteral("select count(*) from t_auditHead")) == 0
        && !exec(QStringLiteral("insert into t_auditHead (F_ID, F_seq, F_hash) values (1, 0, :h)"), error,
            {{QStringLiteral("h"), QString::fromLatin1(AuditChain::genesisHash())}}))
        return false;
    if (count(QStringLiteral("select count(*) from t_auditCtx")) == 0
        && !exec(QStringLiteral("insert into t_auditCtx (F_ID, F_txn, F_bulk) values (1, '', 0)"), error))
        return false;
    // The triggers are dropped before they are made again: no notice for each that is not there yet.
    if (m_dialect.isPostgres() && !exec(QStringLiteral("set local client_min_messages = warning"), error))
        return false;
    for (const QString& sql : AuditTriggers::createSql(SchemaModel::builtin(), m_dialect))
        if (!exec(sql, error))
            return false;
    return true;
}

bool SchemaManager::ensureTables(QString* error)
{
    const SchemaModel& model = SchemaModel::builtin();
    for (const SchemaTable& t : model.tables()) {
        if (!tableExists(t.name)) {
            if (!exec(model.createTableSql(t, m_dialect), error))
                return false;
            continue;
        }
        for (const SchemaColumn& c : t.columns) {
            if (columnExists(t.name, c.name))
                continue;
            if (c.type == ColumnType::Identity) {
                if (!addIdentity(t, c, error))
                    return false;
                continue;
            }
            if (!exec(model.addColumnSql(t, c, m_dialect), error))
                return false;
        }
    }
    return true;
}

bool SchemaManager::addIdentity(const SchemaTable& t, const SchemaColumn& c, QString* error)
{
    const SchemaModel& model = SchemaModel::builtin();
    // PostgreSQL numbers the rows already there as it adds the column.
    if (m_dialect.isPostgres())
        return exec(model.addColumnSql(t, c, m_dialect), error);
    // SQLite cannot add a key column to a table: the rows move to a new table that has it, in
    // the order they were written, and take their numbers there. The old table's indexes go
    // with it; ensureIndexes makes them again on the new one.
    const QString old = QStringLiteral("qx_rebuild_") + t.name;
    QStringList kept;
    for (const SchemaColumn& col : t.columns)
        if (col.type != ColumnType::Identity && columnExists(t.name, col.name))
            kept << col.name;
    const QString columns = kept.join(QLatin1String(", "));
    return exec(QStringLiteral("alter table %1 rename to %2").arg(t.name, old), error)
        && exec(model.createTableSql(t, m_dialect), error)
        && (kept.isEmpty()
            || exec(QStringLiteral("insert into %1 (%2) select %2 from %3 order by rowid")
                        .arg(t.name, columns, old),
                error))
        && exec(QStringLiteral("drop table ") + old, error);
}

bool SchemaManager::ensureIndexes(QString* error)
{
    const SchemaModel& model = SchemaModel::builtin();
    const bool trigram = trigramIndexes();
    // The lists order texts by an ICU collation where the server has one (DataServices tells);
    // an index in their order must say the same, and cannot name a collation the server lacks.
    Dialect dialect = m_dialect;
    if (dialect.isPostgres())
        dialect.setHasIcu(count(QStringLiteral("select count(*) from pg_collation "
                                               "where collname in ('und-x-icu', 'zh-x-icu')"))
            == 2);
    for (const SchemaIndex& i : model.indexes()) {
        if (!i.existsOn(dialect) || (i.trigram && !trigram) || indexExists(i.name()))
            continue;
        if (!exec(model.createIndexSql(i, dialect), error))
            return false;
    }
    return true;
}

bool SchemaManager::trigramIndexes() const
{
    return m_dialect.isPostgres()
        && count(QStringLiteral("select count(*) from pg_extension where extname = 'pg_trgm'")) > 0;
}

bool SchemaManager::seed(QString* error)
{
    return seedMissingRows(QStringLiteral("Limits"), {QStringLiteral("F_code")}, error)
        && seedGridLayouts(error) && seedEmptyTable(QStringLiteral("cfg_stat"), error)
        && seedMissingRows(
            QStringLiteral("cfg_import"), {QStringLiteral("F_tablename"), QStringLiteral("S_Field")}, error)
        && seedKeyValues(error) && seedEmptyTable(QStringLiteral("SysInfo"), error)
        && seedAdministrator(error);
}

bool SchemaManager::insertSeedRows(const QString& table, const RowFilter& wanted, QString* error)
{
    const SeedTable seed = SeedData::load(table);
    QStringList holders;
    for (int i = 0; i < seed.columns.size(); ++i)
        holders << QStringLiteral(":p%1").arg(i);
    const QString insert
        = QStringLiteral("insert into %1 (%2) values (%3)")
              .arg(table, seed.columns.join(QLatin1Char(',')), holders.join(QLatin1Char(',')));
    for (const QVariantList& row : seed.rows) {
        if (!wanted(seed, row))
            continue;
        QVariantMap params;
        for (int i = 0; i < row.size(); ++i)
            params.insert(QStringLiteral("p%1").arg(i), row[i]);
        if (!exec(insert, error, params))
            return false;
    }
    return true;
}

// Inserts the seed rows whose key columns match no existing row.
bool SchemaManager::seedMissingRows(const QString& table, const QStringList& keyColumns, QString* error)
{
    QStringList conds;
    for (int k = 0; k < keyColumns.size(); ++k)
        conds << QStringLiteral("%1 = :k%2").arg(keyColumns[k]).arg(k);
    const QString exists
        = QStringLiteral("select count(*) from %1 where %2").arg(table, conds.join(QLatin1String(" and ")));
    return insertSeedRows(
        table,
        [&](const SeedTable& seed, const QVariantList& row) {
            QVariantMap keys;
            for (int k = 0; k < keyColumns.size(); ++k)
                keys.insert(QStringLiteral("k%1").arg(k), row.value(seed.columnIndex(keyColumns[k])));
            return count(exists, keys) == 0;
        },
        error);
}

// Inserts the seed rows into a table that holds none.
bool SchemaManager::seedEmptyTable(const QString& table, QString* error)
{
    if (count(QStringLiteral("select count(*) from ") + table) > 0)
        return true;
    return insertSeedRows(
        table, [](const SeedTable&, const QVariantList&) { return true; }, error);
}

// Layouts are delivered per grid; a grid whose layout an operator already has is left alone.
bool SchemaManager::seedGridLayouts(QString* error)
{
    QHash<QString, bool> present;
    return insertSeedRows(
        QStringLiteral("cfg_Grid"),
        [&](const SeedTable& seed, const QVariantList& row) {
            const QString key = row.value(seed.columnIndex(QStringLiteral("F_name"))).toString().toLower();
            if (!present.contains(key))
                present.insert(key,
                    count(QStringLiteral("select count(*) from cfg_Grid where lower(F_name) = :k"),
                        {{QStringLiteral("k"), key}})
                        > 0);
            return !present.value(key);
        },
        error);
}

// The custom settings are read by position: make sure there are fifteen rows.
bool SchemaManager::seedKeyValues(QString* error)
{
    const SeedTable seed = SeedData::load(QStringLiteral("KeyValue"));
    const int have = count(QStringLiteral("select count(*) from KeyValue"));
    for (int i = qMax(have, 0); i < seed.rows.size(); ++i)
        if (!exec(QStringLiteral("insert into KeyValue (F_Value) values (:v)"), error,
                {{QStringLiteral("v"), seed.rows[i].value(0)}}))
            return false;
    return true;
}

bool SchemaManager::seedAdministrator(QString* error)
{
    if (count(QStringLiteral("select count(*) from OperList where lower(trim(F_Name)) = 'admin'")) > 0)
        return true;
    const QString hash = PasswordHash::hash(QString());
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot hash the administrator's password");
        return false;
    }
    return exec(QStringLiteral("insert into OperList (F_Name, F_PassWord, F_Mem, F_Flag, F_dept, "
                               "F_deptFlag, F_deptQX) values ('admin', :pw, :mem, 0, '', 0, '')"),
        error, {{QStringLiteral("pw"), hash}, {QStringLiteral("mem"), QStringLiteral("系统管理员")}});
}

// Gives every asset with a code and no key its key, oldest first. Where older data (an import,
// two workstations before the key existed) holds one code more than once, the first asset takes
// the key and the others keep none: they still open and list as before, and their next save
// meets the duplicate-code check like any other. The upgrade does not fail on them; notices()
// names the codes so that an operator can give each asset a code of its own.
bool SchemaManager::fillAssetCodeKeys(QString* error)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QHash<QString, QString> taken; // key -> the code of the asset holding it
    if (!q.exec(QStringLiteral("select F_code, F_codeKey from t_assets where F_codeKey is not null"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        taken.insert(q.value(1).toString(), SqlValue::text(q.value(0)));
    q.finish();
    struct Pending
    {
        int id;
        QString code;
        QString key;
    };
    QList<Pending> pending;
    if (!q.exec(QStringLiteral("select F_ID, F_code from t_assets where F_codeKey is null order by F_ID"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const QString code = SqlValue::text(q.value(1));
        const QVariant key = AssetCodeKey(code);
        if (!key.isNull())
            pending.append({SqlValue::toInt(q.value(0)), code, key.toString()});
    }
    q.finish();
    QMap<QString, QStringList> repeated; // key -> its holder's code, then the others' as they are stored
    QMap<QString, int> extra; // key -> assets left without it
    const QString set = QStringLiteral("update t_assets set F_codeKey = :key where F_ID = :id");
    for (const Pending& p : pending) {
        if (taken.contains(p.key)) {
            QStringList& codes = repeated[p.key];
            if (codes.isEmpty())
                codes << taken.value(p.key);
            if (!codes.contains(p.code))
                codes << p.code;
            ++extra[p.key];
            continue;
        }
        if (!exec(set, error, {{QStringLiteral("key"), p.key}, {QStringLiteral("id"), p.id}}))
            return false;
        taken.insert(p.key, p.code);
    }
    if (repeated.isEmpty())
        return true;
    // A setup message, not a listing: past a screenful the count stands for the rest.
    constexpr int kNamed = 20;
    QStringList items;
    for (auto it = repeated.cbegin(); it != repeated.cend() && items.size() < kNamed; ++it)
        items << QStringLiteral("“%1”（另有 %2 张卡片）")
                     .arg(it.value().join(QStringLiteral("”/“")))
                     .arg(extra.value(it.key()));
    QString list = items.join(QStringLiteral("、"));
    if (repeated.size() > kNamed)
        list += QStringLiteral("等共 %1 个编号").arg(repeated.size());
    m_notices << QStringLiteral("以下资产编号被多张资产卡片重复使用：%1。这些卡片仍可正常打开和查询；"
                                "请在资产卡片中为重复的卡片改用各自不同的编号后保存。")
                     .arg(list);
    return true;
}
