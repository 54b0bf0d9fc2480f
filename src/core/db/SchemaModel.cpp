/*
 * Reads the line-based description of tables, columns, indexes and audit settings into a model,
 * and turns parts of that model into SQL for a given dialect. parse() checks names as it goes, so
 * the SQL builders can look up an index's table and columns without testing for null. builtin()
 * parses the embedded description once and shares the result. SchemaManager compares it with the
 * database, using the index names made here to tell which indexes are already there.
 */
#include "SchemaModel.h"

#include <QCryptographicHash>

#include <QFile>
#include <QHash>

// The name is derived from the definition, and SchemaManager looks for it to decide whether an
// index must be made. Changing how names are formed would therefore build every renamed index a
// second time beside the old one. An order index on F_a of table T that includes F_b becomes
// ix_t_f_a_order_inc_f_b. Uniqueness adds no suffix, so a plain and a unique index on the same
// columns would share one name.
QString SchemaIndex::name() const
{
    QString suffix;
    if (trigram)
        suffix = QStringLiteral("_trgm");
    else if (range)
        suffix = QStringLiteral("_range");
    else if (listOrder)
        suffix = QStringLiteral("_order");
    if (!included.isEmpty())
        suffix += QStringLiteral("_inc_") + included.join(QLatin1Char('_'));
    const QString full
        = (QStringLiteral("ix_") + table + QLatin1Char('_') + columns.join(QLatin1Char('_')) + suffix)
              .toLower();
    // PostgreSQL cuts names at 63 bytes, and the cut name would not be found again: a long one
    // keeps its beginning and ends with a digest of the whole.
    if (full.size() <= 63)
        return full;
    const QByteArray digest = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Md5).toHex();
    // 54 characters, an underscore and 8 digits of the digest make exactly 63. The digest covers
    // the full name, so long names with the same beginning still differ. Lengths are counted in
    // characters, which equal bytes as long as the names are ASCII.
    return full.left(54) + QLatin1Char('_') + QString::fromLatin1(digest.left(8));
}

const SchemaColumn* SchemaTable::column(const QString& n) const
{
    // The pointer refers into the list itself and holds only until columns are added or the table
    // is moved.
    for (const SchemaColumn& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const SchemaTable* SchemaModel::table(const QString& n) const
{
    for (const SchemaTable& t : m_tables)
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The writable twin of table(), for audit lines that amend a table already read. Appending to
// m_tables may move its elements, so the pointer must not be kept past the current line.
SchemaTable* SchemaModel::tableFor(const QString& n)
{
    for (SchemaTable& t : m_tables)
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Order matters in the text: a column belongs to the last table line above it, and audit and index
// lines may name only tables and columns already read. The old content is dropped first, so after
// a failure the model holds just what came before the bad line.
bool SchemaModel::parse(const QString& text, QString* error)
{
    static const QHash<QString, ColumnType> types = {
        {QStringLiteral("identity"), ColumnType::Identity},
        {QStringLiteral("int"), ColumnType::Int},
        {QStringLiteral("float"), ColumnType::Float},
        {QStringLiteral("datetime"), ColumnType::DateTime},
        {QStringLiteral("bit"), ColumnType::Bit},
        {QStringLiteral("text"), ColumnType::Text},
        {QStringLiteral("memo"), ColumnType::Memo},
        {QStringLiteral("blob"), ColumnType::Blob},
        {QStringLiteral("key"), ColumnType::Key},
        {QStringLiteral("version"), ColumnType::Version},
    };
    m_tables.clear();
    m_indexes.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int ln = 0; ln < lines.size(); ++ln) {
        const QString line = lines[ln].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        auto fail = [&](const QString& why) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(ln + 1).arg(why);
            return false;
        };
        // The first word picks the kind of line, and whatever is no keyword is taken as a column's
        // name. A column can therefore not be called table, audit or index in lower case.
        if (w[0] == QLatin1String("table")) {
            if (w.size() != 2)
                return fail(QStringLiteral("table needs a name"));
            SchemaTable t;
            t.name = w[1];
            m_tables.append(t);
        } else if (w[0] == QLatin1String("audit")) {
            SchemaTable* t = w.size() >= 3 ? tableFor(w[1]) : nullptr;
            if (!t)
                return fail(QStringLiteral("audit of an unknown table"));
            // The column's name is stored as its table declares it, not as the audit line spells
            // it. A second key line replaces the first, while secret lines add up.
            if (w.size() == 3 && w[2] == QLatin1String("off"))
                t->audited = false;
            else if (w.size() == 4 && w[2] == QLatin1String("key") && t->column(w[3]))
                t->auditKey = t->column(w[3])->name;
            else if (w.size() == 4 && w[2] == QLatin1String("secret") && t->column(w[3]))
                t->auditSecret << t->column(w[3])->name;
            else
                return fail(QStringLiteral("audit TABLE off, key COLUMN or secret COLUMN"));
        } else if (w[0] == QLatin1String("index")) {
            if (w.size() < 3 || !table(w[1]))
                return fail(QStringLiteral("index of an unknown table"));
            QStringList rest = w.mid(3);
            SchemaIndex ix;
            ix.table = w[1];
            ix.columns = w[2].split(QLatin1Char(','));
            // For "index T F_a order include F_b" rest is order, include, F_b: include sits at 1,
            // which is 3 - 2, and cutting there leaves the kind alone.
            const qsizetype inc = rest.indexOf(QLatin1String("include"));
            if (inc >= 0) {
                if (inc != rest.size() - 2)
                    return fail(QStringLiteral("include needs one list of columns, last"));
                ix.included = rest[inc + 1].split(QLatin1Char(','));
                rest = rest.mid(0, inc);
            }
            if (rest.size() > 1)
                return fail(QStringLiteral("an index has one kind"));
            // With no word left this is an empty string, which stands for a plain index.
            const QString kind = rest.value(0);
            ix.unique = kind == QLatin1String("unique");
            ix.trigram = kind == QLatin1String("trigram");
            ix.range = kind == QLatin1String("range");
            ix.listOrder = kind == QLatin1String("order");
            if (!kind.isEmpty() && !ix.unique && !ix.trigram && !ix.range && !ix.listOrder)
                return fail(QStringLiteral("unknown index kind ") + kind);
            if (!ix.included.isEmpty() && (ix.trigram || ix.range))
                return fail(QStringLiteral("a trigram or range index includes no columns"));
            // createIndexSql dereferences the column lookups unchecked and relies on this test.
            for (const QString& c : ix.columns + ix.included)
                if (!table(w[1])->column(c))
                    return fail(QStringLiteral("index of an unknown column ") + c);
            if ((ix.trigram || ix.range)
                && (ix.columns.size() != 1
                    || (table(w[1])->column(ix.columns[0])->type != ColumnType::Text
                        && table(w[1])->column(ix.columns[0])->type != ColumnType::Memo)))
                return fail(QStringLiteral("a trigram or range index takes one text column"));
            m_indexes.append(ix);
        } else {
            if (m_tables.isEmpty() || w.size() < 2 || !types.contains(w[1]))
                return fail(QStringLiteral("bad column"));
            // A third word that is absent or not a number gives 0.
            SchemaColumn c {w[0], types.value(w[1]), w.size() > 2 ? w[2].toInt() : 0};
            m_tables.last().columns.append(c);
        }
    }
    return true;
}

const SchemaModel& SchemaModel::builtin()
{
    // The static is initialised once, even with several threads calling. A missing or faulty
    // description ends the program here, so callers always get a fully parsed model.
    static const SchemaModel model = [] {
        SchemaModel m;
        QFile f(QStringLiteral(":/db/schema.txt"));
        if (f.open(QIODevice::ReadOnly)) {
            QString err;
            if (!m.parse(QString::fromUtf8(f.readAll()), &err))
                qFatal("built-in schema: %s", qPrintable(err));
        } else {
            qFatal("built-in schema missing");
        }
        return m;
    }();
    return model;
}

QString SchemaModel::createTableSql(const SchemaTable& t, const Dialect& d) const
{
    QStringList cols;
    for (const SchemaColumn& c : t.columns)
        cols << c.name + QLatin1Char(' ') + d.columnType(c.type);
    return QStringLiteral("create table %1 (%2)").arg(t.name, cols.join(QLatin1String(", ")));
}

QString SchemaModel::addColumnSql(const SchemaTable& t, const SchemaColumn& c, const Dialect& d) const
{
    return QStringLiteral("alter table %1 add column %2 %3").arg(t.name, c.name, d.columnType(c.type));
}

// An index the dialect does not have yields an empty string, which must not be executed;
// ensureIndexes skips such indexes by the same existsOn() test.
QString SchemaModel::createIndexSql(const SchemaIndex& i, const Dialect& d) const
{
    if (i.trigram) {
        // The expression is the one Dialect::translate gives the list builders' substring test,
        // so the planner can match it.
        if (!i.existsOn(d))
            return {};
        return QStringLiteral("create index %1 on %2 using gin ((coalesce(%3::text,'')) gin_trgm_ops)")
            .arg(i.name(), i.table, i.columns[0]);
    }
    if (i.range) {
        if (!i.existsOn(d))
            return {};
        return QStringLiteral("create index %1 on %2 (%3)")
            .arg(i.name(), i.table, d.rangeOperand(i.columns[0]));
    }
    if (!i.existsOn(d))
        return {};
    QStringList keys = i.columns;
    if (i.listOrder) {
        // The terms exactly as the lists write them, or the planner would not match them.
        const SchemaTable* t = table(i.table);
        for (QString& k : keys) {
            const ColumnType type = t->column(k)->type;
            const bool text = type == ColumnType::Text || type == ColumnType::Memo;
            // PostgreSQL takes an expression as an index key only in parentheses. A datetime
            // column F_d becomes "F_d nulls first", while a text column is wrapped in its ordering
            // expression first.
            k = (text ? QLatin1Char('(') + d.textOrder(k) + QLatin1Char(')') : k)
                + QStringLiteral(" nulls first");
        }
    }
    QString sql = QStringLiteral("create %1index %2 on %3 (%4)")
                      .arg(i.unique ? QStringLiteral("unique ") : QString(), i.name(), i.table,
                          keys.join(QLatin1String(", ")));
    if (!i.included.isEmpty())
        sql += QStringLiteral(" include (%1)").arg(i.included.join(QLatin1String(", ")));
    return sql;
}
