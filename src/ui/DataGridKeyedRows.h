#pragma once

#include "DataGridRows.h"
#include "DataServices.h"

#include <QHash>
#include <list>
#include <memory>
#include <vector>

// The rows of a statement with a unique whole-number key (F_ID): only the keys are held, in the
// grid's order; row data is fetched on demand by windows of keys passed as bound parameters, and
// a bounded number of windows is kept. Count and sums come from the server, sorting is an ORDER
// BY of the same statement, so a list of a million assets opens, scrolls and sorts without ever
// holding its rows.
class DataGridKeyedRows : public DataGridRows
{
public:
    enum class Outcome { Ok, Failed, NotKeyed };

    // Rows per window, and windows kept.
    static constexpr int WindowRows = 128;
    static constexpr int WindowsKept = 32;

    // Runs the statement's key list and the sums of sumFields. NotKeyed when the statement has no
    // such field or its ordering cannot be carried over (the caller then loads the rows instead);
    // Failed on a database error (error says why; nothing is reported here).
    Outcome open(DataServices& dm, const QString& sql, const SqlParams& params, const QString& keyField,
        const QStringList& sumFields, QString* error);

    int count() const override { return int(m_keys.size()); }
    QVariant value(int row, int field) override;
    bool sort(const QList<SortKey>& keys) override;
    QVariant sum(int field) override;
    int find(int field, const QVariant& value, int from) override;
    int findPrefix(int field, const QString& text, int from) override;
    qint64 identity(int row) const override { return row >= 0 && row < count() ? m_keys[size_t(row)] : -1; }
    int rowOfIdentity(qint64 identity) const override;

    // Splits a statement into its body and the terms of its final ORDER BY (empty when none).
    static void splitOrderBy(const QString& sql, QString* body, QString* orderTerms);

private:
    using Row = std::vector<QVariant>;
    struct Window
    {
        std::vector<Row> rows;
    };

    QString quoted(int field) const;
    QString from() const;
    // Keys of the rows (unordered) that a condition on the statement selects.
    bool keysWhere(const QString& condition, const SqlParams& extra, QSet<qint64>* keys);
    bool readKeys(const QString& orderBy, std::vector<qint64>* keys, QString* error);
    const Row* row(int r);
    Window* fetch(int window);
    void reportOnce();

    DataServices* m_dm = nullptr;
    QString m_body;
    QString m_orderTerms;
    SqlParams m_params;
    int m_keyField = -1;
    std::vector<qint64> m_keys;
    std::vector<qint64> m_statementKeys;
    QHash<int, std::shared_ptr<Window>> m_windows;
    std::list<int> m_recent;
    QHash<int, QVariant> m_sums;
    bool m_reported = false;
};
