#pragma once

#include <QDate>
#include <QString>
#include <array>

// The depreciation methods an asset card offers, as the engine tells them apart.
enum class DepreciationMethod {
    None, // no method stored, or "不计提折旧": never depreciated, never listed
    StraightLine, // "平均年限法"
    SumOfYears, // "年数总和法"
    DoubleDeclining, // "双倍余额递减法"
    Other, // a text naming none of them: listed, charged only once its life has ended
};

// What the engine needs of an asset.
struct DepreciationAsset
{
    double original = 0; // O, "原值"
    double residual = 0; // E, the residual value
    int usefulYears = 0; // U
    QDate inUse; // the month it was put into use; months are counted from it
    DepreciationMethod method = DepreciationMethod::None;
    bool disposed = false;
    QDate disposedOn; // the disposal date; none means the disposal is not dated
};

// An asset's figures for one month of the calendar.
struct DepreciationMonth
{
    int months = 0; // M: month boundaries from the month put into use to this month
    int yearMonths = 0; // T: months of the current year of life elapsed (1..12 once M > 0)
    int lifeYear = 0; // Y: the current year of life
    double charge = 0; // C, "本月折旧"
    double accumulated = 0; // A, "累计折旧" up to and including the month
    double net = 0; // N, the net value after the month
};

// The charge, accumulated depreciation and net value of a double declining balance month.
struct DdbValues
{
    double charge = 0;
    double accumulated = 0;
    double net = 0;
};

// Monthly depreciation under the three methods, in plain arithmetic: the month statistics, the
// detail and grouped statistics and the yearly table all compute through it.
//
// Depreciation starts with the month after the month put into use. Under straight line each
// month of the life charges (O - E) / (U * 12); under the sum of the years' digits year Y
// charges (O - E) * (U - Y + 1) / (U * (U + 1) / 2), a twelfth each month; under double
// declining balance year k charges 2 / U of the book value at its start, and the last two years
// share one straight line over what is left above the residual value. The last month of life
// (M = U * 12) carries its charge; after it the asset is fully depreciated (A = O - E, N = E).
class DepreciationEngine
{
public:
    // A fragment of a stored method text and the method a text holding it names.
    struct MethodFragment
    {
        const char* text; // UTF-8
        DepreciationMethod method;
    };
    // The fragments in the order they are looked for ("不计提" first, then "双倍余额", "总和",
    // "平均"): the first one a text holds names its method. Statements that pick assets by their
    // method are made from these, so they and the engine cannot disagree.
    static const std::array<MethodFragment, 4>& methodFragments();
    // The method a stored text names, found by its fragment (methodFragments()); a text holding
    // none names DepreciationMethod::Other. isNull: the column holds no text at all.
    static DepreciationMethod methodOf(const QString& text, bool isNull = false);
    static bool depreciates(DepreciationMethod method);

    // Why an asset is left out of a computation; None when it takes part.
    enum class Skip {
        None,
        NotDepreciated, // no method, or "不计提折旧"
        NoUsefulLife, // a depreciating method with a useful life of 0 years or less
        NoStartDate, // no date put into use (the placeholder before 1901-08-14 means none)
    };
    static Skip skipOf(const DepreciationAsset& asset);

    // Whether a disposed asset still counts in a month: before the month of its disposal it
    // does, from that month on (or when the disposal has no date) it does not.
    static bool countsIn(const DepreciationAsset& asset, int year, int month);

    // M for a month of the calendar: (year - start year) * 12 + (month - start month).
    static int monthCount(const QDate& inUse, int year, int month);
    // T and Y for a month count.
    static int yearMonthsOf(int months);
    static int lifeYearOf(int months);

    // The asset's figures for the month. An asset that skipOf() leaves out gets M, T and Y only.
    static DepreciationMonth month(const DepreciationAsset& asset, int year, int month);

    // The charges of the twelve months of a calendar year, each the month's charge as month()
    // computes it; months from the disposal on are 0. False (and no charges) for a method text
    // that names no method.
    static bool yearCharges(const DepreciationAsset& asset, int year, std::array<double, 12>* charges);

    // Double declining balance for life year Y of U, month count M with T months elapsed in the
    // year. It never charges a negative amount and never takes the net value below E: the month
    // that reaches E charges what remains above it, the later months nothing. A life of one
    // year charges (O - E) / 12 in each of its twelve months.
    static DdbValues CalcDDBValues(int U, int Y, int M, int T, double O, double E);

    // r to the power n by n multiplications; n <= 0 gives 1.
    static double power(double r, int n);

private:
    // month() for a month count; computed false gives M, T and Y only.
    static DepreciationMonth monthAt(const DepreciationAsset& asset, int months, bool computed);
    static DdbValues ddbUnclamped(int U, int Y, int M, int T, double O, double E);
};
