#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// A display pattern of the program's grids, reports and exports, in the notation the stored
// layouts and the custom settings use: "0" a mandatory digit, "#" an optional digit, the first
// "." the decimal point, "," anywhere for thousands separators, text in quotes and every other
// character literal; up to three sections "positive;negative;zero". The negative section shows
// the absolute value (it writes its own sign); without one, negatives get "-" in front. A value
// that rounds to zero counts as zero, so "-0.00" never appears. Halves round away from zero on
// the value's shortest decimal form, so 2.675 with "0.00" gives "2.68" as an operator expects.
//
// A pattern may also be a date pattern ("yyyy-MM-dd"): then isDate() is true and formatDate()
// applies it. Parse once and reuse: grids format every painted cell.
class NumberFormat
{
public:
    NumberFormat() = default;
    explicit NumberFormat(const QString& pattern);

    const QString& pattern() const { return m_pattern; }
    bool isEmpty() const { return m_pattern.isEmpty(); }
    // A date or time pattern ("yyyy", "MM", "dd", "hh", "nn", "ss") without digit placeholders.
    bool isDate() const { return m_isDate; }

    // The value shown by the pattern. An empty pattern gives the default text of the number.
    QString format(double value) const;
    // Text of a date by a date pattern; "mm" after "h" and "nn" are minutes, else "mm" is the month.
    QString formatDate(const QDateTime& value) const;

    // The spreadsheet number format of the pattern ("￥,0.00##" gives "\"￥\"#,##0.00##"); "@"
    // for an empty pattern. integral drops the decimal point of optional-only decimals, since a
    // spreadsheet shows "5." for 5 under "0.##" where this program shows "5": the exporter uses it
    // for whole values.
    QString excelFormat(bool integral = false) const;
    // True when the pattern's decimals are all optional ("0.##", "0."), so whole values need the
    // integral spreadsheet format.
    bool hasOptionalDecimalsOnly() const;
    // True when the pattern shows the value without any decimals (5.001 under "0.##").
    bool showsWhole(double value) const;

    // Shorthand for NumberFormat(pattern).format(value).
    static QString format(const QString& pattern, double value);
    // The pattern with a blank zero section, for a figure where 0 means "not given" (a change
    // record's value after the change, 0 when it leaves the asset's own): positives and
    // negatives as before, zero as no text. An empty pattern takes the default text's digits.
    static QString blankingZero(const QString& pattern);

private:
    struct Token
    {
        enum Kind { IntDigit, FracDigit, Point, Literal } kind;
        QChar digit; // '0' or '#'
        QString text;
    };
    struct Section
    {
        std::vector<Token> tokens;
        bool grouping = false;
        int intPlaces = 0; // integer placeholders
        int minInt = 0; // mandatory integer digits
        int maxFrac = 0; // fraction placeholders
        int minFrac = 0; // mandatory fraction digits
        bool hasDigits = false;
    };
    static Section parseSection(const QString& text);
    static QString apply(const Section& s, const QString& intDigits, const QString& fracDigits);
    static QString excelSection(const Section& s, bool integral);

    QString m_pattern;
    bool m_isDate = false;
    // Sections as written; an empty negative or zero section falls back to the first.
    std::vector<Section> m_sections;
    std::vector<bool> m_sectionGiven;
};
