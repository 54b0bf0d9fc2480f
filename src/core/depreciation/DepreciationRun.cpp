#include "DepreciationRun.h"

#include "ColumnStoreRowSource.h"
#include "DepreciationEngine.h"
#include "DepreciationGroupSums.h"
#include "Dialect.h"
#include "RecordFilterSql.h"
#include "SchemaModel.h"
#include "SqlValue.h"

#include <QSqlField>
#include <QSqlRecord>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// The copied columns, in the order of the statement and of the result.
const char* const CopiedColumns[] = {"F_code", "F_name", "F_type", "F_useDept", "F_begDate", "F_OriginValue",
    "F_endValue", "F_method", "F_useYears"};
constexpr int Copied = int(std::size(CopiedColumns));
// These positions serve the row read, the result record and CopiedColumns alike, so a change to
// that list's order has to be made here too.
enum CopiedIndex { BegDate = 4, OriginValue = 5, EndValue = 6, Method = 7, UseYears = 8 };

// What a grouped run reads: the engine's inputs, then the grouping column and the quantity.
const char* const EngineColumns[] = {"F_begDate", "F_OriginValue", "F_endValue", "F_method", "F_useYears"};
constexpr int EngineRead = int(std::size(EngineColumns));

// Where the engine's inputs are in a row read.
struct Inputs
{
    int begDate, originValue, endValue, method, useYears;
};
// With the positions held as data, one callback can read both statement layouts.
constexpr Inputs CopiedInputs {BegDate, OriginValue, EndValue, Method, UseYears};
constexpr Inputs GroupInputs {0, 1, 2, 3, 4};

constexpr qint64 ProgressEvery = 8192;

// A date read fast: SQLite hands dates back as "yyyy-MM-dd[ hh:mm:ss]" text, a million of which
// QDate::fromString would parse slower than they are read.
QDate dateOf(const QVariant& v)
{
    if (const QString* held = SqlValue::stringIn(v)) {
        const QString& s = *held;
        auto digit = [&s](int i) { return s.at(i).unicode() - '0'; };
        auto isDigit = [&s](int i) { return s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9'; };
        // Only the first ten characters count: "2024-03-15 08:30:00" gives 2024-03-15. An
        // impossible day such as 2024-02-30 gives an invalid QDate, which skipOf() treats as no
        // start date.
        if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-') && isDigit(0)
            && isDigit(1) && isDigit(2) && isDigit(3) && isDigit(5) && isDigit(6) && isDigit(8) && isDigit(9))
            return QDate(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3),
                digit(5) * 10 + digit(6), digit(8) * 10 + digit(9));
    }
    // Values that hold no string, and texts of another shape, take the general conversion.
    return SqlValue::toDate(v);
}

// The numbers the fast reader hands out, read without QVariant's general conversion; anything
// else (a text in a number column, a whole number beyond int) goes through it as before.
double realOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    if (v.typeId() == QMetaType::LongLong)
        return double(*static_cast<const qlonglong*>(v.constData()));
    return SqlValue::toDouble(v);
}

int wholeOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong) {
        const qlonglong i = *static_cast<const qlonglong*>(v.constData());
        if (i >= INT_MIN && i <= INT_MAX)
            return int(i);
    }
    return SqlValue::toInt(v);
}

bool flagOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong) {
        const qlonglong i = *static_cast<const qlonglong*>(v.constData());
        if (i >= INT_MIN && i <= INT_MAX)
            return i != 0;
    }
    return SqlValue::toBool(v);
}

// Methods are few distinct texts: each is looked up once, and later rows find theirs among the
// texts met so far by comparing code units (rows come by code, so the methods of neighbouring
// rows differ as often as not).
class MethodCache
{
public:
    DepreciationMethod of(const QVariant& v)
    {
        if (v.isNull())
            return DepreciationMethod::None;
        const QString* held = SqlValue::stringIn(v);
        const QString text = held ? QString() : v.toString();
        const QString& t = held ? *held : text;
        for (const Known& k : m_known)
            if (t.size() == k.text.size()
                && std::memcmp(t.constData(), k.text.constData(), size_t(t.size()) * 2) == 0)
                return k.method;
        const DepreciationMethod method = DepreciationEngine::methodOf(t);
        // Beyond a few texts a column of free text would make the search longer than the lookup.
        if (m_known.size() < 16)
            m_known.push_back({t, method});
        return method;
    }

private:
    struct Known
    {
        QString text;
        DepreciationMethod method;
    };
    std::vector<Known> m_known;
};

QSqlField field(const QString& name, QMetaType::Type type)
{
    return QSqlField(name, QMetaType(type));
}

// A copied asset column keeps its kind, so a quantity sums and aligns as a number even when
// every row holds NULL.
QMetaType::Type assetColumnType(const QString& name)
{
    const SchemaTable* assets = SchemaModel::builtin().table(QStringLiteral("t_assets"));
    // A column the schema does not know is treated as text.
    const SchemaColumn* column = assets ? assets->column(name) : nullptr;
    switch (column ? column->type : ColumnType::Text) {
    case ColumnType::Int:
    case ColumnType::Identity:
    case ColumnType::Version:
        return QMetaType::Int;
    case ColumnType::Float:
        return QMetaType::Double;
    case ColumnType::DateTime:
        return QMetaType::QDateTime;
    case ColumnType::Bit:
        return QMetaType::Bool;
    default:
        return QMetaType::QString;
    }
}

// The figures of a month or year result, worked out from the stored inputs of a row (the same
// values the run computed them from, so they cannot drift from the sums) rather than stored:
// a year's thirteen numbers a row would take more than the rest of the row.
class Figures : public ColumnStoreRowSource::DerivedFields
{
public:
    Figures(bool yearly, int year, int month, int first)
        : m_yearly(yearly)
        , m_year(year)
        , m_month(month)
        , m_first(first)
    {
    }

    QVariant value(const ColumnStoreRowSource& rows, quint32 stored, int field) const override
    {
        // A row is read cell by cell (a grid line, an exported line): its figures are worked
        // out once.
        if (stored != m_row) {
            fill(rows, stored);
            m_row = stored;
        }
        const int k = field - m_first;
        return k >= 0 && size_t(k) < m_values.size() ? m_values[size_t(k)] : QVariant();
    }

    // Per stored row: the method the engine found, and (yearly) the disposal day, 0 for none.
    std::vector<quint8> methods;
    std::vector<qint32> disposals;

private:
    void fill(const ColumnStoreRowSource& rows, quint32 stored) const
    {
        DepreciationAsset a;
        a.method = DepreciationMethod(methods[stored]);
        a.original = SqlValue::toDouble(rows.stored(stored, OriginValue));
        a.residual = SqlValue::toDouble(rows.stored(stored, EndValue));
        a.usefulYears = SqlValue::toInt(rows.stored(stored, UseYears));
        a.inUse = SqlValue::toDate(rows.stored(stored, BegDate));
        m_values.fill(QVariant());
        m_values[0] = QVariant(qint64(a.usefulYears) * 12);
        if (!m_yearly) {
            const DepreciationMonth m = DepreciationEngine::month(a, m_year, m_month);
            m_values[1] = QVariant(qint64(m.months));
            m_values[2] = QVariant(qint64(m.yearMonths));
            m_values[3] = QVariant(qint64(m.lifeYear));
            m_values[4] = QVariant(m.charge);
            m_values[5] = QVariant(m.accumulated);
            m_values[6] = QVariant(m.net);
            return;
        }
        if (const qint32 day = disposals[stored]) {
            a.disposed = true;
            a.disposedOn = QDate::fromJulianDay(day);
        }
        std::array<double, 12> charges {};
        if (!DepreciationEngine::yearCharges(a, m_year, &charges))
            return; // a method text naming no method: the months and the total stay empty
        double total = 0;
        for (size_t k = 0; k < charges.size(); ++k) {
            m_values[k + 1] = QVariant(charges[k]);
            total += charges[k];
        }
        m_values[13] = QVariant(total);
    }

    bool m_yearly;
    int m_year;
    int m_month;
    int m_first;
    // The figures of the row read last: F_useMonths, then the month's six or the year's
    // thirteen.
    mutable quint32 m_row = UINT32_MAX;
    mutable std::array<QVariant, 14> m_values;
};

} // namespace

DepreciationRun::DepreciationRun() = default;
DepreciationRun::~DepreciationRun() = default;

namespace {

// The assets of a scope with the given columns (each a column of the asset table, named by the
// program), then F_delFlag and F_delDate, ordered by the code.
SqlStatement statementOf(const QStringList& read, const DepreciationScope& scope, const QDate& firstUncounted)
{
    QStringList columns;
    for (const QString& c : read)
        columns << QStringLiteral("t.") + c;
    columns << QStringLiteral("t.F_delFlag") << QStringLiteral("t.F_delDate");
    SqlStatement s;
    s.sql = QStringLiteral("select ") + columns.join(QLatin1Char(','))
        + QStringLiteral(" from t_assets t where 1 = 1");
    const SqlCondition charged
        = DepreciationRun::chargedCondition(QStringLiteral("t.F_method"), QStringLiteral("zjMethod"));
    s.sql += charged.sql;
    s.params.insert(charged.params);
    if (!scope.includeDisposed) {
        // A dated disposal from this day on leaves months to count; the engine takes it from here.
        s.sql += QStringLiteral(
            " and (t.F_delFlag is null or t.F_delFlag = 0 or (t.F_delDate is not null and t.F_delDate >= "
            ":firstUncounted))");
        s.params.insert(QStringLiteral("firstUncounted"), firstUncounted);
    }
    s.sql += scope.conditions.sql;
    for (auto it = scope.conditions.params.cbegin(); it != scope.conditions.params.cend(); ++it)
        s.params.insert(it.key(), it.value());
    s.sql += QStringLiteral(" order by t.F_code");
    return s;
}

QStringList columnsOf(const char* const* names, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QLatin1String(names[i]);
    return out;
}

bool isAssetColumn(const QString& name)
{
    // Also false when the schema has no asset table, in which case run() refuses every named
    // column.
    const SchemaTable* assets = SchemaModel::builtin().table(QStringLiteral("t_assets"));
    return assets && assets->column(name);
}

} // namespace

SqlStatement DepreciationRun::assetStatement(const DepreciationScope& scope, const QDate& firstUncounted)
{
    return statementOf(columnsOf(CopiedColumns, Copied) + scope.extraColumns, scope, firstUncounted);
}

SqlStatement DepreciationRun::groupStatement(
    const DepreciationScope& scope, const QString& groupColumn, const QDate& firstUncounted)
{
    // The grouping column lands at position EngineRead and the quantity right after it, where the
    // callback in run() looks for them.
    return statementOf(columnsOf(EngineColumns, EngineRead) << groupColumn << QStringLiteral("F_amount"),
        scope, firstUncounted);
}

namespace {

// "like" with the fragment between wildcards: the fragments hold no wildcard of their own.
QString likeFragment(const QString& column, const QString& name)
{
    return column + QStringLiteral(" like :") + name;
}

} // namespace

SqlCondition DepreciationRun::chargedCondition(const QString& column, const QString& prefix)
{
    SqlCondition c;
    c.sql = QStringLiteral(" and ") + column + QStringLiteral(" is not null");
    int n = 0;
    for (const DepreciationEngine::MethodFragment& f : DepreciationEngine::methodFragments()) {
        if (f.method != DepreciationMethod::None)
            continue;
        const QString name = prefix + QString::number(n++);
        c.sql += QStringLiteral(" and not (") + likeFragment(column, name) + QLatin1Char(')');
        c.params.insert(name, QLatin1Char('%') + QString::fromUtf8(f.text) + QLatin1Char('%'));
    }
    return c;
}

SqlCondition DepreciationRun::depreciatingCondition(const QString& column, const QString& prefix)
{
    SqlCondition c = chargedCondition(column, prefix);
    QStringList any;
    int n = int(c.params.size());
    for (const DepreciationEngine::MethodFragment& f : DepreciationEngine::methodFragments()) {
        if (!DepreciationEngine::depreciates(f.method))
            continue;
        const QString name = prefix + QString::number(n++);
        any << likeFragment(column, name);
        c.params.insert(name, QLatin1Char('%') + QString::fromUtf8(f.text) + QLatin1Char('%'));
    }
    c.sql += QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return c;
}

SqlCondition DepreciationRun::listFilters(const Dialect& dialect, const OperState& oper, const QString& dept,
    const QString& type, const QString& code)
{
    // The operator's department restriction is the starting point and the typed filters are added
    // to it, so they can only narrow it. A filter of nothing but blanks adds no condition. Each
    // has its own parameter name, so all three can be used together.
    SqlCondition c = DeptRestriction::Condition(oper, QStringLiteral("t.F_useDept"));
    if (!dept.trimmed().isEmpty())
        RecordFilterSql::AddPrefix(&c.sql, &c.params, dialect, QStringLiteral("t.F_useDept"),
            QStringLiteral("zjDept"), dept.trimmed());
    if (!type.trimmed().isEmpty())
        RecordFilterSql::AddSubstring(&c.sql, &c.params, dialect, {QStringLiteral("t.F_type")},
            QStringLiteral("zjType"), type.trimmed());
    if (!code.trimmed().isEmpty())
        RecordFilterSql::AddSubstring(&c.sql, &c.params, dialect, {QStringLiteral("t.F_code")},
            QStringLiteral("zjCode"), code.trimmed());
    return c;
}

DepreciationRun::Outcome DepreciationRun::runMonth(DataServices& dm, const DepreciationScope& scope, int year,
    int month, const Progress& progress, QString* error)
{
    return run(dm, scope, Kind::Month, year, month, progress, error);
}

DepreciationRun::Outcome DepreciationRun::runYear(
    DataServices& dm, const DepreciationScope& scope, int year, const Progress& progress, QString* error)
{
    // The month is a filler: a year run never reads it.
    return run(dm, scope, Kind::Year, year, 1, progress, error);
}

DepreciationRun::Outcome DepreciationRun::runGroups(DataServices& dm, const DepreciationScope& scope,
    const QString& groupColumn, int year, int month, const Progress& progress, QString* error)
{
    // Has to be set before run(), which takes the grouping column from the member for both the
    // name check and the statement.
    m_groupColumn = groupColumn;
    return run(dm, scope, Kind::Groups, year, month, progress, error);
}

DepreciationRun::Outcome DepreciationRun::run(DataServices& dm, const DepreciationScope& scope, Kind kind,
    int year, int month, const Progress& progress, QString* error)
{
    m_rows.reset();
    m_leftOut = 0;
    for (const QString& c :
        scope.extraColumns + QStringList(kind == Kind::Groups ? m_groupColumn : QString()))
        if (!c.isEmpty() && !isAssetColumn(c)) {
            // Column names become statement text: only the asset table's own are taken.
            if (error)
                *error = QStringLiteral("未知的资产字段：") + c;
            return Outcome::Failed;
        }

    QSqlRecord record;
    for (int i = 0; i < Copied; ++i) {
        const QString name = QLatin1String(CopiedColumns[i]);
        QMetaType::Type type = QMetaType::QString;
        if (i == BegDate)
            type = QMetaType::QDate;
        else if (i == OriginValue || i == EndValue)
            type = QMetaType::Double;
        else if (i == UseYears)
            type = QMetaType::Int;
        record.append(field(name, type));
    }
    for (const QString& c : scope.extraColumns)
        record.append(field(c, assetColumnType(c)));
    record.append(field(QStringLiteral("F_useMonths"), QMetaType::Int));
    if (kind == Kind::Month) {
        for (const char* c : {"F_curMonths", "F_ytMonths", "F_curYears"})
            record.append(field(QLatin1String(c), QMetaType::Int));
        for (const char* c : {"F_curZJ", "F_leijiZJ", "F_endZJ"})
            record.append(field(QLatin1String(c), QMetaType::Double));
    } else if (kind == Kind::Year) {
        for (int k = 1; k <= 12; ++k)
            record.append(field(QStringLiteral("F_%1").arg(k), QMetaType::Double));
        record.append(field(QStringLiteral("F_NDzj"), QMetaType::Double));
    }
    auto rows = std::make_unique<ColumnStoreRowSource>();
    rows->start(record);

    const bool grouped = kind == Kind::Groups;
    const Inputs in = grouped ? GroupInputs : CopiedInputs;
    const int passed = grouped ? EngineRead + 2 : Copied + int(scope.extraColumns.size());
    const int delFlag = passed;
    const int delDate = passed + 1;
    // The first day on which a disposal leaves no month of the period to count.
    const QDate firstUncounted = kind == Kind::Year ? QDate(year, 2, 1) : QDate(year, month, 1).addMonths(1);
    const SqlStatement statement = grouped ? groupStatement(scope, m_groupColumn, firstUncounted)
                                           : assetStatement(scope, firstUncounted);
    DepreciationGroupSums groups;
    auto figures = std::make_unique<Figures>(kind == Kind::Year, year, month, passed);
    std::vector<double> sums(size_t(record.count() - passed), 0.0);

    MethodCache methods;
    int leftOut = 0;
    const int columns = delDate + 1;
    auto consume = [&](QVariant* values) {
        DepreciationAsset a;
        a.method = methods.of(values[in.method]);
        if (a.method == DepreciationMethod::None)
            return;
        a.original = realOf(values[in.originValue]);
        a.residual = realOf(values[in.endValue]);
        a.usefulYears = wholeOf(values[in.useYears]);
        a.inUse = dateOf(values[in.begDate]);
        if (!scope.includeDisposed && flagOf(values[delFlag])) {
            a.disposed = true;
            a.disposedOn = dateOf(values[delDate]);
        }
        if (DepreciationEngine::skipOf(a) != DepreciationEngine::Skip::None) {
            ++leftOut;
            return;
        }
        // A disposal ahead of the period's first month leaves nothing to count.
        if (!DepreciationEngine::countsIn(a, year, kind == Kind::Year ? 1 : month))
            return;
        if (grouped) {
            const DepreciationMonth m = DepreciationEngine::month(a, year, month);
            const double groupSums[DepreciationGroupSums::Sums]
                = {SqlValue::toDouble(values[EngineRead + 1]), a.original, a.residual, m.accumulated, m.net};
            groups.add(values[EngineRead], groupSums);
            return;
        }
        // The figures are not stored: the result works them out again from the stored inputs
        // when they are shown (Figures). Only their sums are kept, added up in row order.
        sums[0] += double(qint64(a.usefulYears) * 12);
        if (kind == Kind::Month) {
            const DepreciationMonth m = DepreciationEngine::month(a, year, month);
            sums[1] += double(m.months);
            sums[2] += double(m.yearMonths);
            sums[3] += double(m.lifeYear);
            sums[4] += m.charge;
            sums[5] += m.accumulated;
            sums[6] += m.net;
        } else {
            std::array<double, 12> charges {};
            if (DepreciationEngine::yearCharges(a, year, &charges)) {
                double total = 0;
                for (int k = 0; k < 12; ++k) {
                    sums[size_t(1 + k)] += charges[size_t(k)];
                    total += charges[size_t(k)];
                }
                sums[13] += total;
            }
            figures->disposals.push_back(a.disposed ? qint32(a.disposedOn.toJulianDay()) : 0);
        }
        figures->methods.push_back(quint8(a.method));
        // The copied columns go in as read, the date as a date (four bytes a row, not a text).
        for (int i = 0; i < BegDate; ++i)
            rows->appendText(i, values[i]);
        rows->appendDay(BegDate, a.inUse);
        // The values the engine read go in from what it read, saving a second look at them;
        // NULL stays NULL.
        for (const int i : {OriginValue, EndValue}) {
            if (values[i].isNull())
                rows->appendPart(i, values + i, 1);
            else
                rows->appendReal(i, i == OriginValue ? a.original : a.residual);
        }
        if (values[UseYears].isNull())
            rows->appendPart(UseYears, values + UseYears, 1);
        else
            rows->appendWhole(UseYears, a.usefulYears);
        rows->appendText(Method, values[Method]);
        rows->appendPart(UseYears + 1, values + UseYears + 1, passed - UseYears - 1);
        rows->endRow();
    };

    qint64 read = 0;
    bool cancelled = false;
    const bool ok = dm.readRowsUntil(
        statement.sql, statement.params,
        [&](QVariant* values, int count) {
            if (count < columns)
                return false;
            if (progress && read++ % ProgressEvery == 0 && !progress(read)) {
                cancelled = true;
                return false;
            }
            consume(values);
            return true;
        },
        error);
    if (!ok || cancelled)
        return ok ? Outcome::Cancelled : Outcome::Failed;
    m_leftOut = leftOut;
    if (grouped) {
        m_rows = groups.rows();
        return Outcome::Done;
    }
    figures->methods.shrink_to_fit();
    figures->disposals.shrink_to_fit();
    rows->finish();
    rows->setDerived(passed, std::move(figures), std::move(sums));
    m_rows = std::move(rows);
    return Outcome::Done;
}

std::unique_ptr<RowSource> DepreciationRun::takeRows()
{
    // Ownership passes to the caller, so a second call returns null until another run completes.
    return std::move(m_rows);
}

QString DepreciationRun::leftOutNote() const
{
    // Taking the rows does not change the count, so the note can be asked for before or after
    // takeRows().
    if (m_leftOut == 0)
        return {};
    return QStringLiteral("另有%1项资产因使用年限为0或无入帐日期未计算折旧").arg(m_leftOut);
}
