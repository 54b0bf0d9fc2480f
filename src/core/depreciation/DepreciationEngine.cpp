#include "DepreciationEngine.h"

#include "DateText.h"

#include <algorithm>
#include <climits>

const std::array<DepreciationEngine::MethodFragment, 4>& DepreciationEngine::methodFragments()
{
    static const std::array<MethodFragment, 4> fragments {{
        {"不计提", DepreciationMethod::None},
        {"双倍余额", DepreciationMethod::DoubleDeclining},
        {"总和", DepreciationMethod::SumOfYears},
        {"平均", DepreciationMethod::StraightLine},
    }};
    return fragments;
}

DepreciationMethod DepreciationEngine::methodOf(const QString& text, bool isNull)
{
    if (isNull)
        return DepreciationMethod::None;
    static const auto texts = [] {
        std::array<QString, 4> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = QString::fromUtf8(methodFragments()[i].text);
        return out;
    }();
    for (size_t i = 0; i < texts.size(); ++i)
        if (text.contains(texts[i]))
            return methodFragments()[i].method;
    return DepreciationMethod::Other;
}

bool DepreciationEngine::depreciates(DepreciationMethod method)
{
    return method == DepreciationMethod::StraightLine || method == DepreciationMethod::SumOfYears
        || method == DepreciationMethod::DoubleDeclining;
}

DepreciationEngine::Skip DepreciationEngine::skipOf(const DepreciationAsset& asset)
{
    if (asset.method == DepreciationMethod::None)
        return Skip::NotDepreciated;
    if (depreciates(asset.method) && asset.usefulYears <= 0)
        return Skip::NoUsefulLife;
    // Lists show no date before the threshold: the placeholder of a date never entered.
    static const QDate firstShown = QDate::fromString(DateText::DisplayThreshold(), Qt::ISODate);
    if (!asset.inUse.isValid() || asset.inUse < firstShown)
        return Skip::NoStartDate;
    return Skip::None;
}

namespace {

// A month of the calendar as one number, so months compare and step by arithmetic.
int monthIndex(const QDate& date)
{
    int year = 0;
    int month = 0;
    date.getDate(&year, &month, nullptr);
    return year * 12 + month;
}

// The first month in which a disposed asset no longer counts; INT_MAX when it always counts,
// INT_MIN when it never does.
int firstUncountedMonth(const DepreciationAsset& asset)
{
    if (!asset.disposed)
        return INT_MAX;
    if (!asset.disposedOn.isValid())
        return INT_MIN;
    return monthIndex(asset.disposedOn);
}

} // namespace

bool DepreciationEngine::countsIn(const DepreciationAsset& asset, int year, int month)
{
    return year * 12 + month < firstUncountedMonth(asset);
}

int DepreciationEngine::monthCount(const QDate& inUse, int year, int month)
{
    return year * 12 + month - monthIndex(inUse);
}

int DepreciationEngine::yearMonthsOf(int months)
{
    const int t = months % 12; // the sign of M, as truncating division leaves it
    return t == 0 ? 12 : t;
}

int DepreciationEngine::lifeYearOf(int months)
{
    return (months - 1) / 12 + 1;
}

double DepreciationEngine::power(double r, int n)
{
    double p = 1;
    for (int i = 0; i < n; ++i)
        p *= r;
    return p;
}

DepreciationMonth DepreciationEngine::month(const DepreciationAsset& asset, int year, int month)
{
    if (!asset.inUse.isValid()) {
        DepreciationMonth m;
        m.net = asset.original;
        return m;
    }
    return monthAt(asset, monthCount(asset.inUse, year, month), skipOf(asset) == Skip::None);
}

DepreciationMonth DepreciationEngine::monthAt(const DepreciationAsset& asset, int months, bool computed)
{
    DepreciationMonth m;
    const double o = asset.original;
    const double e = asset.residual;
    m.net = o;
    m.months = months;
    m.yearMonths = yearMonthsOf(m.months);
    m.lifeYear = lifeYearOf(m.months);
    if (!computed)
        return m;

    // Whole numbers go into double before they multiply: a life of centuries must not overflow.
    const double u = asset.usefulYears;
    const double b = o - e;
    const int mm = m.months;
    const double y = m.lifeYear;
    if (mm > 0) {
        if (asset.method == DepreciationMethod::StraightLine) {
            m.charge = b / (u * 12);
            m.accumulated = m.charge * mm;
        } else if (asset.method == DepreciationMethod::SumOfYears) {
            // Fractions first, so that a huge value times a long life does not overflow.
            m.charge = b * (2 * (u - y + 1) / (u * (u + 1) * 12));
            // the completed years Y - 1, then the months of the current one
            const double done = y - 1;
            m.accumulated = b * ((2 * done * u - done * done + done) / (u * u + u)) + m.charge * m.yearMonths;
        }
    }
    if (double(mm) > u * 12) {
        m.charge = 0;
        m.accumulated = b;
    }
    m.net = o - m.accumulated;
    if (asset.method == DepreciationMethod::DoubleDeclining) {
        const DdbValues d = CalcDDBValues(asset.usefulYears, m.lifeYear, mm, m.yearMonths, o, e);
        m.charge = d.charge;
        m.accumulated = d.accumulated;
        m.net = d.net;
    }
    return m;
}

bool DepreciationEngine::yearCharges(
    const DepreciationAsset& asset, int year, std::array<double, 12>* charges)
{
    charges->fill(0);
    if (!depreciates(asset.method))
        return false;
    if (skipOf(asset) != Skip::None)
        return true;
    // The start and the disposal are looked up once, not for each month.
    const int january = year * 12 + 1;
    const int firstUncounted = firstUncountedMonth(asset);
    const int m0 = monthCount(asset.inUse, year, 1);
    for (int k = 0; k < 12 && january + k < firstUncounted; ++k)
        (*charges)[size_t(k)] = monthAt(asset, m0 + k, true).charge;
    return true;
}

DdbValues DepreciationEngine::ddbUnclamped(int U, int Y, int M, int T, double O, double E)
{
    const double r = 1 - 2.0 / U;
    DdbValues d;
    if (M <= 0) {
        d.net = O;
    } else if (U - Y > 1) { // an ordinary year
        const double v = O * power(r, Y - 1);
        d.charge = v * (2.0 / U) / 12;
        d.accumulated = O - v + d.charge * T;
        d.net = O - d.accumulated;
    } else if (U - Y == 1) { // the last but one year opens the closing window
        const double v = O * power(r, Y - 1);
        d.charge = (v - E) / 24;
        d.accumulated = O - v + d.charge * T;
        d.net = v - d.charge * T;
    } else if (U - Y == 0) { // the last year: the window's second half
        const double w = Y >= 2 ? O * power(r, Y - 2) : O;
        d.charge = (w - E) / 24;
        d.accumulated = O - w + d.charge * (T + 12);
        d.net = w - d.charge * (T + 12);
    } else { // the life has ended
        d.accumulated = O - E;
        d.net = E;
    }
    return d;
}

DdbValues DepreciationEngine::CalcDDBValues(int U, int Y, int M, int T, double O, double E)
{
    const double b = O - E;
    if (M <= 0 || b <= 0 || U <= 0)
        return DdbValues {0, 0, O};
    if (U - Y < 0 || (U == 1 && M > 12))
        return DdbValues {0, b, E};
    if (U == 1) {
        // The whole life is one year: the closing window would stretch it over 24 months.
        const double c = b / 12;
        return DdbValues {c, c * M, O - c * M};
    }
    if (U - Y <= 1) {
        // The book value that opens the closing window of the last two years. Below E, the
        // ordinary years have already written the asset down to E before the window begins.
        // (Only here is U bounded by the month count, so the power stays a short loop.)
        const double w = O * power(1 - 2.0 / U, U - 2);
        if (w < E)
            return DdbValues {0, b, E};
        return ddbUnclamped(U, Y, M, T, O, E);
    }
    const DdbValues d = ddbUnclamped(U, Y, M, T, O, E);
    if (d.accumulated <= b)
        return d;
    // The month that reaches E charges what is left above it; later months nothing.
    const int before = M - 1;
    const double previous = before <= 0
        ? 0
        : std::min(b, ddbUnclamped(U, lifeYearOf(before), before, yearMonthsOf(before), O, E).accumulated);
    return DdbValues {std::max(0.0, b - previous), b, E};
}
