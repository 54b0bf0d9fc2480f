#include "PgRows.h"

#include <QByteArray>
#include <QSqlDriver>
#include <cmath>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace PgRows {

namespace {

PGconn* handleOf(const QSqlDatabase& db)
{
    // The driver's handle is a PGconn*, which Qt's type registry names by the struct behind the
    // typedef.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid()
            && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0)
        ? *static_cast<PGconn* const*>(handle.constData())
        : nullptr;
}

// The characters of a placeholder's name, as Qt's drivers read them.
bool nameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// A value as the server's text input of it; bytes travel as they are (format 1).
struct Param
{
    QByteArray bytes;
    bool null = true;
    bool binary = false;
};

Param param(const QVariant& value)
{
    Param p;
    if (value.isNull())
        return p;
    p.null = false;
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        p.bytes = value.toByteArray();
        p.binary = true;
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isnan(d))
            p.bytes = QByteArrayLiteral("NaN");
        else if (std::isinf(d))
            p.bytes = d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        else
            p.bytes = QByteArray::number(d, 'g', 17); // every double read back as itself
        break;
    }
    default:
        p.bytes = value.toString().toUtf8();
        break;
    }
    return p;
}

struct ResultClear
{
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultClear>;

} // namespace

QString Numbered(const QString& sql, QStringList* names)
{
    names->clear();
    QString out;
    out.reserve(sql.size() + 8);
    QChar closing;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            out += c;
            ++i;
        } else if (c == QLatin1Char(':') && (i == 0 || sql[i - 1] != QLatin1Char(':')) && i + 1 < n
            && nameChar(sql[i + 1])) {
            qsizetype end = i + 2;
            while (end < n && nameChar(sql[end]))
                ++end;
            // Each use its own number, as the driver numbers them: the server then infers each
            // one's type from where it stands.
            names->append(sql.mid(i + 1, end - i - 1));
            out += QLatin1Char('$') + QString::number(names->size());
            i = end;
        } else {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                closing = c;
            out += c;
            ++i;
        }
    }
    return out;
}

Result Read(const QSqlDatabase& db, const QString& sql, const QVariantMap& params,
    const std::function<bool(const Value* values, int count)>& row, Failure* failure)
{
    PGconn* h = db.isOpen() ? handleOf(db) : nullptr;
    if (!h)
        return Result::NoHandle;
    if (PQtransactionStatus(h) == PQTRANS_ACTIVE || PQisBusy(h))
        return Result::Busy;
    const auto failed = [&](const PGresult* r) {
        if (failure) {
            failure->text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(h)).trimmed();
            failure->sqlState = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
            failure->connectionBad = PQstatus(h) == CONNECTION_BAD;
        }
        return Result::Failed;
    };

    QStringList names;
    const QByteArray text = Numbered(sql, &names).toUtf8();
    std::vector<Param> bound;
    bound.reserve(size_t(names.size()));
    for (const QString& name : names)
        bound.push_back(param(params.value(name)));
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : bound) {
        values.push_back(p.null ? nullptr : p.bytes.constData());
        lengths.push_back(int(p.bytes.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    if (!PQsendQueryParams(h, text.constData(), int(bound.size()), nullptr, values.data(), lengths.data(),
            formats.data(), 0))
        return failed(nullptr);
    // One row at a time: the client library would otherwise keep every row of the result at once.
    PQsetSingleRowMode(h);

    std::vector<Value> current;
    bool reading = true;
    ResultPtr error;
    while (PGresult* raw = PQgetResult(h)) {
        ResultPtr r(raw);
        switch (PQresultStatus(raw)) {
        case PGRES_SINGLE_TUPLE: {
            if (!reading)
                break; // the reader stopped; the rest of the rows are let go by
            const int columns = PQnfields(raw);
            current.resize(size_t(qMax(columns, 1)));
            for (int c = 0; c < columns; ++c) {
                Value& v = current[size_t(c)];
                v.null = PQgetisnull(raw, 0, c);
                v.data = PQgetvalue(raw, 0, c);
                v.size = PQgetlength(raw, 0, c);
            }
            reading = row(current.data(), columns);
            break;
        }
        case PGRES_TUPLES_OK: // the end of the rows
        case PGRES_COMMAND_OK:
            break;
        default:
            if (!error)
                error = std::move(r);
            break;
        }
    }
    if (error)
        return failed(error.get());
    if (PQstatus(h) == CONNECTION_BAD)
        return failed(nullptr);
    return Result::Done;
}

} // namespace PgRows
