#pragma once

#include <QString>
#include <QVariant>

enum class Engine { SQLite, PostgreSQL };

// Column kinds of the schema description. Key: text compared exactly, for keys core computes
// (already folded), so that a unique index over it means what the key means. Version: a row
// version, an integer that is never NULL and starts at 0.
enum class ColumnType { Identity, Int, Float, DateTime, Bit, Text, Memo, Blob, Key, Version };

// What differs between the database engines. Statements in this program are written in the
// dialect of the original SQL Server database (isNull, Len, Left, Right, top, getdate(), bracketed
// names); translate() turns them into the engine's own. Where an engine needs a form of its own
// to use its indexes, the statement builders ask for the fragment (textLike(), rangeOperand()).
// Values are bound through bindable() so dates and booleans are stored the same way whichever
// engine holds them.
class Dialect
{
public:
    explicit Dialect(Engine engine = Engine::SQLite)
        : m_engine(engine)
    {
    }

    Engine engine() const { return m_engine; }
    // Whether the PostgreSQL server has ICU collations ("und-x-icu", "zh-x-icu"). Without them
    // case folding and ordering follow the database's own locale. Assumed until
    // DataServices::attach() has asked the server.
    bool hasIcu() const { return m_icu; }
    void setHasIcu(bool icu) { m_icu = icu; }
    bool isSQLite() const { return m_engine == Engine::SQLite; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }
    // Qt SQL driver name.
    QString qtDriver() const;
    // "sqlite" or "postgres", as written in Config.ini.
    QString name() const;
    static bool fromName(const QString& name, Engine* engine);

    // Rewrites SQL Server idioms outside string literals. Text inside quotes is never touched.
    QString translate(const QString& sql) const;

    // A value as it is bound: booleans as 0/1, dates and times as this program stores them, a
    // null QString as empty text (only a null QVariant binds NULL).
    QVariant bindable(const QVariant& value) const;

    // DDL type of a column.
    QString columnType(ColumnType type) const;

    // Escapes %, _ and the escape character itself for a LIKE pattern used with likeEscape().
    static QString escapeLike(const QString& text);
    // The ESCAPE clause that goes with escapeLike().
    static QString likeEscape() { return QStringLiteral(" escape '!'"); }

    // The condition that column, NULL taken as empty text, matches pattern (escaped with
    // escapeLike(), wildcards placed by the caller) after both are case-folded as FoldText()
    // folds; the values it needs are added to params under names beginning with param. Every
    // substring and prefix search of the lists is written with it, so that the same rows match on
    // every engine and PostgreSQL's trigram indexes still answer them.
    QString textLike(
        const QString& column, const QString& param, const QString& pattern, QVariantMap* params) const;
    // What a list ordered by the text expr is ordered by: Chinese by pinyin, other letters
    // alphabetically, without regard to case. Used in ORDER BY only; NULL stays NULL.
    QString textOrder(const QString& expr) const;
    // column as the operand of a half-open range [prefix, successor) that is to hold exactly the
    // values beginning with prefix: compared without regard to case and code point by code point,
    // whatever the database's collation. The schema's "range" indexes are built on it.
    QString rangeOperand(const QString& column) const;

    // The sum of the numbers expr gives over a statement's rows: a float on SQLite (total(),
    // which is 0 for no rows and never overflows), the exact sum on PostgreSQL (NULL for none).
    QString sumOf(const QString& expr) const;
    // expr ordered by its bytes, as SQLite orders every text: what a fixed-width text of digits
    // is ordered by, so that each engine can take it along an index in that order.
    QString byteOrder(const QString& expr) const;
    // What follows an ORDER BY term so that NULL is the smallest value, as SQLite has it.
    QString nullsSmallest(bool descending) const;
    // expr as an operand the planner takes for a filter only, never as a way into an index: on
    // SQLite a bare bound on a key would make it walk the table by its key instead of the
    // narrower index a list is read through (the unary plus keeps the bound a filter).
    QString filterOnly(const QString& expr) const;

    // The clause ending a select that locks the rows it reads until the transaction ends, so a
    // check of them and the write it guards see no other workstation's write in between. Empty on
    // SQLite, where DbTransaction takes the database's write lock before the first read.
    QString lockRows() const { return isPostgres() ? QStringLiteral(" for update") : QString(); }
    // The SQL of the current local date and time.
    QString now() const;
    // The whole number of calendar days from the date of from to the date of to, times of day
    // ignored (negative when to lies before from); NULL when either is NULL. from and to are
    // SQL expressions: columns, parameters, or what monthEnd() gives.
    QString dayDifference(const QString& from, const QString& to) const;
    // The last day of the month that lies months (an SQL expression of whole months) after the
    // month of the date expression date.
    QString monthEnd(const QString& date, const QString& months) const;

    // The names of the functions every SQLite connection of this program has (see
    // SqliteTextFunctions); they appear only in statements, never in the schema.
    static QString sqliteFoldFunction() { return QStringLiteral("qx_fold"); }
    static QString sqliteOrderFunction() { return QStringLiteral("qx_order"); }

private:
    Engine m_engine;
    bool m_icu = true;
};
