#pragma once

#include "Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// Creates the database's tables, indexes and the rows the program expects, and upgrades an
// older database in place. Only the setup tool and tests call it: the program itself never
// creates tables.
class SchemaManager
{
public:
    // Version written by this build. Older databases are upgraded to it.
    // 2: trigram indexes for the quick search.
    // 3: indexes for the navigation filters (item lists, category ranges).
    // 4: one asset per code (a folded code key with a unique index); row versions on the tables
    //    the editors write.
    // 5: indexes that give the change lists their order columns without reading the table, in the
    //    order of the assets they are checked against.
    // 6: the same for the borrow query and the repair lists.
    // 7: a key on the work log and an index in its order, so its viewer reads keys, not lines.
    // 8: indexes in the record lists' default orders, so that a long list's first rows come from
    //    an index instead of a sort of every row (PostgreSQL).
    // 9: the same for the record lists ordered by date and for the repair query (PostgreSQL).
    // 10: stocktakes (t_stocktake, its expected list and the codes found beyond it), and the rights
    //    to count and to apply a count's results.
    // 11: the audit trail (t_audit and its chain, triggers on every audited table) and the right
    //    to view it (108).
    // 12: the quick search's index on SQLite (AssetSearchIndex), filled for the assets there.
    // 14: the audit triggers in the cheaper form they have now (SQLite compiles a table's
    //    triggers into every statement on it; PostgreSQL chains a write's rows in one statement).
    //    The chain's rows and hashes are as before, so a trail upgraded keeps verifying.
    static constexpr int CurrentVersion = 14;

    SchemaManager(QSqlDatabase db, Dialect dialect);

    // -1: not a database of this program (no register tables); 0: tables of the original
    // program without a version; n: the version this program's setup tool wrote.
    int version() const;

    // Creates what is missing (tables, columns, indexes, seed rows) and stamps the version.
    // Safe to run on an empty database, an older one and a current one; keeps all data.
    // One transaction: on failure nothing is changed and error says why.
    // Data the upgrade had to leave as it found it is described in notices() afterwards.
    bool upgrade(QString* error);
    // What the last upgrade() found that needs an operator, one text per finding, for the setup
    // tool to show (e.g. asset codes held by more than one asset); empty when nothing.
    const QStringList& notices() const { return m_notices; }

    bool tableExists(const QString& table) const;
    bool columnExists(const QString& table, const QString& column) const;
    bool indexExists(const QString& name) const;
    // True when the trigram indexes of the quick search can be built (PostgreSQL with pg_trgm
    // installed in the database); without them those searches scan the table.
    bool trigramIndexes() const;

private:
    bool exec(const QString& sql, QString* error, const QVariantMap& params = {}) const;
    int count(const QString& sql, const QVariantMap& params = {}) const;
    bool ensureTables(QString* error);
    bool addIdentity(const struct SchemaTable& t, const struct SchemaColumn& c, QString* error);
    bool ensureIndexes(QString* error);
    bool seed(QString* error);
    using RowFilter = std::function<bool(const struct SeedTable&, const QVariantList&)>;
    bool insertSeedRows(const QString& table, const RowFilter& wanted, QString* error);
    bool seedMissingRows(const QString& table, const QStringList& keyColumns, QString* error);
    bool seedEmptyTable(const QString& table, QString* error);
    bool seedGridLayouts(QString* error);
    bool seedKeyValues(QString* error);
    bool seedAdministrator(QString* error);
    bool fillAssetCodeKeys(QString* error);
    bool ensureAuditTrail(QString* error);

    QSqlDatabase m_db;
    Dialect m_dialect;
    QStringList m_notices;
};
