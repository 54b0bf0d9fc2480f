#include "Dialect.h"

#include "TextFold.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QRegularExpression>

QString Dialect::qtDriver() const
{
    return isSQLite() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString Dialect::name() const
{
    return isSQLite() ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

bool Dialect::fromName(const QString& name, Engine* engine)
{
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n == QLatin1String("sqlite") || n == QLatin1String("sqlite3")) {
        *engine = Engine::SQLite;
        return true;
    }
    if (n == QLatin1String("postgres") || n == QLatin1String("postgresql") || n == QLatin1String("pg")) {
        *engine = Engine::PostgreSQL;
        return true;
    }
    return false;
}

QString Dialect::sumOf(const QString& expr) const
{
    return (isSQLite() ? QStringLiteral("total(") : QStringLiteral("sum(")) + expr + QLatin1Char(')');
}

QString Dialect::byteOrder(const QString& expr) const
{
    return isSQLite() ? expr : QStringLiteral("cast(%1 as text) collate \"C\"").arg(expr);
}

QString Dialect::nullsSmallest(bool descending) const
{
    if (isSQLite())
        return {};
    return descending ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first");
}

QString Dialect::filterOnly(const QString& expr) const
{
    return isSQLite() ? QLatin1Char('+') + expr : expr;
}

QString Dialect::now() const
{
    return isSQLite() ? QStringLiteral("datetime('now','localtime')") : QStringLiteral("localtimestamp(0)");
}

QString Dialect::dayDifference(const QString& from, const QString& to) const
{
    // SQLite keeps dates as text; both sides are cut to their date before the Julian days are
    // taken, so the difference of two midnights is exact.
    if (isSQLite())
        return QStringLiteral("cast(julianday(date(%2)) - julianday(date(%1)) as integer)").arg(from, to);
    return QStringLiteral("(cast(%2 as date) - cast(%1 as date))").arg(from, to);
}

QString Dialect::monthEnd(const QString& date, const QString& months) const
{
    // From the first of the month on, adding months never runs past a month's end; the day
    // before the first of the following month is the one wanted.
    if (isSQLite())
        return QStringLiteral("date(%1, 'start of month', '+' || ((%2) + 1) || ' months', '-1 day')")
            .arg(date, months);
    return QStringLiteral("cast(date_trunc('month', %1) + ((%2) + 1) * interval '1 month' - interval '1 day' "
                          "as date)")
        .arg(date, months);
}

namespace {

// pattern with every literal character that a server's ILIKE might not pair with its folded
// partners made a one-character wildcard: what the trigram index is asked for. Folding keeps
// the number of characters (but for U+0130, which folds to itself), so each row whose folded
// text matches the folded pattern also matches this one under any server locale.
QString widenedPattern(const QString& folded)
{
    QString out;
    out.reserve(folded.size());
    const QList<uint> points = folded.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        char32_t c = points[i];
        if (c == U'%' || c == U'_') {
            out += QChar(c);
            continue;
        }
        if (c == U'!' && i + 1 < points.size())
            c = points[++i];
        if (FoldReachedFromElsewhere(c))
            out += QLatin1Char('_');
        else if (c == U'%' || c == U'_' || c == U'!')
            out += QLatin1Char('!') + QChar(c);
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

} // namespace

QString Dialect::textLike(
    const QString& column, const QString& param, const QString& pattern, QVariantMap* params) const
{
    const QString folded = FoldText(pattern);
    params->insert(param, folded);
    if (isSQLite()) {
        // NOCASE and LIKE fold A-Z only; the registered function folds every letter.
        return sqliteFoldFunction() + QStringLiteral("(isNull(%1,'')) like :%2").arg(column, param)
            + likeEscape();
    }
    // The trigram indexes are built on exactly coalesce(<column>::text,'') and answer ILIKE under
    // the database's collation, whose case rules depend on the server's locale: they are asked
    // for a pattern wide enough for any locale, and the rows they give are then compared folded
    // under ICU's locale-independent rules.
    const QString wide = param + QStringLiteral("Wide");
    params->insert(wide, widenedPattern(folded));
    const QString text = QStringLiteral("coalesce(%1::text,'')").arg(column);
    QString lowered = m_icu ? QStringLiteral("lower(%1 collate \"und-x-icu\")").arg(text)
                            : QStringLiteral("lower(%1)").arg(text);
    // Lowercasing is folding but for a few letters (final sigma, the micro sign, long s, ...);
    // those the pattern could meet are mapped too, each costing a pass over the text.
    QString lowerSide, foldedSide;
    FoldBeyondLowercase(&lowerSide, &foldedSide);
    const QList<uint> lowers = lowerSide.toUcs4(), folds = foldedSide.toUcs4();
    const QList<uint> wanted = folded.toUcs4();
    for (qsizetype i = 0; i < lowers.size() && i < folds.size(); ++i) {
        if (!wanted.contains(folds[i]))
            continue;
        const char32_t from = lowers[i], to = folds[i];
        lowered = QStringLiteral("replace(%1, '%2', '%3')")
                      .arg(lowered, QString::fromUcs4(&from, 1), QString::fromUcs4(&to, 1));
    }
    return QStringLiteral("(%1 ilike :%2%3 and %4 like :%5%3)").arg(text, wide, likeEscape(), lowered, param);
}

QString Dialect::textOrder(const QString& expr) const
{
    if (isSQLite())
        return sqliteOrderFunction() + QLatin1Char('(') + expr + QLatin1Char(')');
    // The lowercase form made once per row, as citext would compare it, but sorted as plain text,
    // which PostgreSQL sorts by abbreviated ICU keys instead of lowercasing at each comparison.
    return m_icu ? QStringLiteral("lower(%1::text) collate \"zh-x-icu\"").arg(expr) : expr;
}

QString Dialect::rangeOperand(const QString& column) const
{
    // SQLite's NOCASE folds ASCII letters and then compares bytes, which for UTF-8 is code point
    // order. citext folds case and then orders by the collation it is given; only "C" keeps a
    // prefix's values together under every server locale.
    if (isPostgres())
        return column + QStringLiteral(" collate \"C\"");
    return column;
}

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Index of the quote closing the string literal that opens at i ('' is an escaped quote), or
// end when the literal is not closed.
int literalEnd(const QString& s, int i, int end)
{
    for (++i; i < end; ++i) {
        if (s[i] == QLatin1Char('\'')) {
            if (i + 1 < end && s[i + 1] == QLatin1Char('\''))
                ++i;
            else
                return i;
        }
    }
    return end;
}

// Index just past the parenthesis closing the one at open, or -1.
int matchParen(const QString& s, int open)
{
    int depth = 0;
    for (int i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            i = literalEnd(s, i, s.size());
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0)
                return i + 1;
        }
    }
    return -1;
}

// Splits the arguments between the parentheses at open..close-1 at top-level commas.
QStringList splitArgs(const QString& s, int open, int close)
{
    QStringList out;
    int depth = 0, start = open + 1;
    for (int i = open + 1; i < close - 1; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            i = literalEnd(s, i, close - 1);
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            out << s.mid(start, i - start);
            start = i + 1;
        }
    }
    out << s.mid(start, close - 1 - start);
    return out;
}

} // namespace

QString Dialect::translate(const QString& sql) const
{
    QString out;
    out.reserve(sql.size() + 16);
    int topLimit = -1;
    const int n = sql.size();
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            // Copy a string literal unchanged.
            const int j = literalEnd(sql, i, n);
            out += sql.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('[')) {
            // [Name] is a quoted name; names are case-insensitive, so drop the brackets.
            const int close = sql.indexOf(QLatin1Char(']'), i);
            const QString inner = close > 0 ? sql.mid(i + 1, close - i - 1) : QString();
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            if (close > 0 && plain.match(inner).hasMatch()) {
                out += inner;
                i = close + 1;
                continue;
            }
        }
        if (c.isLetter() && (i == 0 || !isIdentChar(sql[i - 1]))) {
            int j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            const QString lower = word.toLower();
            int k = j;
            while (k < n && sql[k].isSpace())
                ++k;
            const bool call = k < n && sql[k] == QLatin1Char('(');
            if (call && lower == QLatin1String("isnull")) {
                out += QLatin1String("coalesce");
                i = j;
                continue;
            }
            if (call && lower == QLatin1String("len")) {
                out += QLatin1String("length");
                i = j;
                continue;
            }
            if (call && lower == QLatin1String("getdate")) {
                const int close = matchParen(sql, k);
                if (close > 0) {
                    out += now();
                    i = close;
                    continue;
                }
            }
            if (call && lower == QLatin1String("right") && isSQLite()) {
                const int close = matchParen(sql, k);
                if (close > 0) {
                    const QStringList args = splitArgs(sql, k, close);
                    if (args.size() == 2) {
                        out += QLatin1String("substr(") + translate(args[0]) + QLatin1String(", -(")
                            + translate(args[1]) + QLatin1String("))");
                        i = close;
                        continue;
                    }
                }
            }
            if (call && lower == QLatin1String("left") && isSQLite()) {
                const int close = matchParen(sql, k);
                if (close > 0) {
                    const QStringList args = splitArgs(sql, k, close);
                    if (args.size() == 2) {
                        out += QLatin1String("substr(") + translate(args[0]) + QLatin1String(", 1, ")
                            + translate(args[1]).trimmed() + QLatin1String(")");
                        i = close;
                        continue;
                    }
                }
            }
            if (lower == QLatin1String("top") && topLimit < 0) {
                // "select [distinct] top N" becomes a trailing limit.
                static const QRegularExpression before(
                    QStringLiteral("select\\s+(distinct\\s+)?$"), QRegularExpression::CaseInsensitiveOption);
                static const QRegularExpression count(QStringLiteral("^\\s+(\\d+)\\s"));
                const auto b = before.match(out);
                const auto m = count.match(sql.mid(j));
                if (b.hasMatch() && m.hasMatch()) {
                    topLimit = m.captured(1).toInt();
                    i = j + m.capturedLength(0);
                    continue;
                }
            }
            if (isPostgres() && lower == QLatin1String("like")) {
                // PostgreSQL takes the backslash as LIKE's escape character unless told
                // otherwise; SQL Server and SQLite have none, and category paths are full of
                // backslashes. A single literal or parameter operand without ESCAPE gets "escape ''".
                int e = k;
                if (e < n && sql[e] == QLatin1Char('\'')) {
                    e = literalEnd(sql, e, n) + 1;
                } else if (e < n && sql[e] == QLatin1Char(':')) {
                    ++e;
                    while (e < n && isIdentChar(sql[e]))
                        ++e;
                } else {
                    e = -1;
                }
                if (e > k && e <= n) {
                    int f = e;
                    while (f < n && sql[f].isSpace())
                        ++f;
                    int g = f;
                    while (g < n && isIdentChar(sql[g]))
                        ++g;
                    const QString next = sql.mid(f, g - f).toLower();
                    const bool operandEnds = f >= n || sql[f] == QLatin1Char(')') || g > f;
                    if (next != QLatin1String("escape") && operandEnds
                        && (f >= n || sql[f] != QLatin1Char('+')) && (f >= n || sql[f] != QLatin1Char('|'))) {
                        out += word + sql.mid(j, e - j) + QLatin1String(" escape ''");
                        i = e;
                        continue;
                    }
                }
            }
            out += word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    if (topLimit >= 0) {
        while (out.endsWith(QLatin1Char(';')) || (!out.isEmpty() && out.back().isSpace()))
            out.chop(1);
        out += QLatin1String(" limit ") + QString::number(topLimit);
    }
    return out;
}

QVariant Dialect::bindable(const QVariant& value) const
{
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QString:
        // A QString() left empty by a form means empty text, not NULL; NULL is bound only when
        // asked for with a null QVariant.
        if (value.toString().isNull())
            return QString(QLatin1String(""));
        return value;
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        // Dates travel as text on both engines: Qt would send a QDateTime to PostgreSQL in UTC,
        // which shifts a date kept without time zone by the workstation's offset.
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return value;
    }
}

QString Dialect::columnType(ColumnType type) const
{
    const bool lite = isSQLite();
    switch (type) {
    case ColumnType::Identity:
        return lite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                    : QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case ColumnType::Int:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("integer");
    case ColumnType::Float:
        return lite ? QStringLiteral("REAL") : QStringLiteral("double precision");
    case ColumnType::DateTime:
        return lite ? QStringLiteral("DATETIME") : QStringLiteral("timestamp(0)");
    case ColumnType::Bit:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("smallint");
    case ColumnType::Text:
    case ColumnType::Memo:
        return lite ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("citext");
    case ColumnType::Blob:
        return lite ? QStringLiteral("BLOB") : QStringLiteral("bytea");
    case ColumnType::Key:
        return QStringLiteral("text");
    case ColumnType::Version:
        return lite ? QStringLiteral("INTEGER NOT NULL DEFAULT 0")
                    : QStringLiteral("integer not null default 0");
    }
    return {};
}

QString Dialect::escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}
