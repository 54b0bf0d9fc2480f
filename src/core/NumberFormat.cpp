/*
 * Turns numbers and dates into text by a display pattern, and turns the same pattern into a
 * spreadsheet number format. The constructor decides once whether the pattern is a date; otherwise
 * it parses up to three sections separated by semicolons: positive, negative and zero. Formatting
 * a number picks a section, rounds the value to that section's decimals as digit strings, and lets
 * the section's tokens place those digits among the literals. Date patterns are not parsed but
 * walked again at each use. Empty and date patterns leave the section list empty, so code that
 * indexes it has to rule them out first.
 */
#include "NumberFormat.h"

#include <QLocale>
#include <cmath>

namespace {

// Either mark opens quoted text and only the same mark closes it, so one kind can stand inside the
// other.
bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// Splits at ";" outside quoted text.
QStringList splitSections(const QString& pattern)
{
    // The quotes stay in the pieces because parseSection still has to see them. The result has at
    // least one entry, even for an empty pattern, which callers rely on when they take the first.
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (isQuote(c)) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Digits of a non-negative value rounded to frac decimals, halves away from zero on the shortest
// decimal text of the value (what an operator sees typed), not on its binary expansion.
void roundDigits(double value, int frac, QString* intDigits, QString* fracDigits)
{
    const QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const int dot = s.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? s : s.left(dot);
    QString fp = dot < 0 ? QString() : s.mid(dot + 1);
    if (fp.size() > frac) {
        // The first dropped digit alone decides. For 9.995 to two decimals, "995" is cut to "99"
        // and rounds up.
        const bool up = fp[frac] >= QLatin1Char('5');
        fp.truncate(frac);
        if (up) {
            // The carry runs through fraction and integer digits as one string: "9" and "99" join
            // to "999", turn into "000", get a leading 1, and split again into "10" and "00".
            QString all = ip + fp;
            int k = all.size() - 1;
            for (; k >= 0; --k) {
                if (all[k] == QLatin1Char('9')) {
                    all[k] = QLatin1Char('0');
                } else {
                    all[k] = QChar(all[k].unicode() + 1);
                    break;
                }
            }
            if (k < 0)
                all.prepend(QLatin1Char('1'));
            ip = all.left(all.size() - frac);
            fp = all.right(frac);
        }
    } else {
        // Padding keeps the fraction exactly frac digits long in this branch too; apply and
        // showsWhole trim the optional zeros themselves.
        fp = fp.leftJustified(frac, QLatin1Char('0'));
    }
    int lead = 0;
    while (lead < ip.size() - 1 && ip[lead] == QLatin1Char('0'))
        ++lead;
    *intDigits = ip.mid(lead);
    *fracDigits = fp;
}

// Tests the digits after rounding, so a small value that rounds away counts as zero. Two empty
// strings count as zero as well.
bool allZero(const QString& a, const QString& b)
{
    for (const QChar c : a + b)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

QString defaultText(double value)
{
    // Negative zero would come out as "-0", hence the check that follows.
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// Text a spreadsheet number format shows literally.
QString excelLiteral(const QString& text)
{
    QString out, run;
    auto flush = [&] {
        if (!run.isEmpty())
            out += QLatin1Char('"') + run + QLatin1Char('"');
        run.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            // A double quote cannot stand inside a quoted run, so the run is closed first and the
            // mark is written with a backslash: 5" becomes "5"\".
            flush();
            out += QLatin1String("\\\"");
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

// A date pattern has a doubled y, m or d outside quotes and no digit placeholder outside quotes.
// One 0 or # settles it as a number, whatever letters stand around it.
bool isDatePattern(const QString& pattern)
{
    QChar quote;
    bool dateLetters = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (isQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            return false;
        } else if (i + 1 < pattern.size() && c.toLower() == pattern[i + 1].toLower()) {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d'))
                dateLetters = true;
        }
    }
    return dateLetters;
}

} // namespace

NumberFormat::NumberFormat(const QString& pattern)
    : m_pattern(pattern)
{
    // An empty pattern gets no sections; format then falls back to the plain shortest text.
    if (pattern.isEmpty())
        return;
    m_isDate = isDatePattern(pattern);
    if (m_isDate)
        return;
    const QStringList parts = splitSections(pattern);
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        m_sections.push_back(parseSection(parts[i]));
        // Kept in step with m_sections by index. The first section counts as given even when
        // empty, since the others fall back to it; an empty second or third one is marked as not
        // given.
        m_sectionGiven.push_back(i == 0 || !parts[i].isEmpty());
    }
}

// Breaks one section into tokens and counts its places. For "#,##0.0#" that gives four integer
// places with one mandatory, and two fraction places with one mandatory.
NumberFormat::Section NumberFormat::parseSection(const QString& text)
{
    Section s;
    bool afterPoint = false;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            s.tokens.push_back({Token::Literal, QChar(), literal});
        literal.clear();
    };
    int firstZero = -1; // index among integer placeholders of the first "0"
    int lastFracZero = -1; // index among fraction placeholders of the last "0"
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isQuote(c)) {
            const int end = text.indexOf(c, i + 1);
            literal += text.mid(i + 1, (end < 0 ? text.size() : end) - i - 1);
            // Stops on the closing quote, which the loop's own increment then passes. An unclosed
            // quote runs to the end of the text.
            i = end < 0 ? text.size() : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            flush();
            s.hasDigits = true;
            if (afterPoint) {
                if (c == QLatin1Char('0'))
                    lastFracZero = s.maxFrac;
                ++s.maxFrac;
                s.tokens.push_back({Token::FracDigit, c, {}});
            } else {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = s.intPlaces;
                ++s.intPlaces;
                s.tokens.push_back({Token::IntDigit, c, {}});
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            flush();
            afterPoint = true;
            s.tokens.push_back({Token::Point, QChar(), {}});
        } else if (c == QLatin1Char(',')) {
            // A comma outside quotes produces no token: wherever it stands, it switches on
            // grouping by thousands for the whole section.
            s.grouping = true;
        } else {
            literal += c;
        }
    }
    flush();
    // Every integer place from the first "0" on is mandatory; fraction places up to the last "0".
    s.minInt = firstZero < 0 ? 0 : s.intPlaces - firstZero;
    s.minFrac = lastFracZero + 1;
    return s;
}

QString NumberFormat::apply(const Section& s, const QString& intDigits, const QString& fracDigits)
{
    // A lone zero counts as no digits, so 0.5 shows as ".5" under "#.##"; a mandatory place puts
    // the zero back just below.
    QString digits = intDigits == QLatin1String("0") ? QString() : intDigits;
    if (digits.size() < s.minInt)
        digits = QString(s.minInt - digits.size(), QLatin1Char('0')) + digits;
    QString frac = fracDigits;
    while (frac.size() > s.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    const int len = digits.size();
    QString out;
    auto putDigit = [&](int k) {
        out += digits[k];
        // Counted from the right end of the digits, not of the output, so literals between places
        // do not shift the grouping.
        const int fromRight = len - 1 - k;
        if (s.grouping && fromRight > 0 && fromRight % 3 == 0)
            out += QLatin1Char(',');
    };
    int intPlace = 0, fracPlace = 0;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::IntDigit: {
            // Placeholders take digits from the right; the first one takes any excess as well.
            const int d = len - s.intPlaces + intPlace;
            if (intPlace == 0) {
                for (int k = 0; k <= d; ++k)
                    putDigit(k);
            } else if (d >= 0) {
                putDigit(d);
            }
            ++intPlace;
            break;
        }
        case Token::Point:
            // Without integer places, as in ".00", no token would write the integer digits, so
            // they go out before the point: 12.5 gives "12.50".
            if (s.intPlaces == 0)
                for (int k = 0; k < len; ++k)
                    putDigit(k);
            // The point goes when no decimals are left, so 3 under "0.##" is "3" and not "3.".
            if (!frac.isEmpty())
                out += QLatin1Char('.');
            break;
        case Token::FracDigit:
            if (fracPlace < frac.size())
                out += frac[fracPlace];
            ++fracPlace;
            break;
        case Token::Literal:
            out += t.text;
            break;
        }
    }
    return out;
}

QString NumberFormat::format(double value) const
{
    if (m_pattern.isEmpty() || m_isDate || std::isnan(value) || std::isinf(value))
        return defaultText(value);
    // The sign is taken off here and comes back only through the negative section or the minus
    // added below.
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    const bool negGiven = m_sections.size() > 1 && m_sectionGiven[1];
    const Section& first = m_sections[0];
    const Section& chosen = negative && negGiven ? m_sections[1] : first;
    QString ip, fp;
    roundDigits(magnitude, chosen.maxFrac, &ip, &fp);
    // Checked after rounding, so -0.004 under "0.00" shows "0.00" without a minus. The digits are
    // made anew because the zero section may have a different number of decimals.
    if (allZero(ip, fp)) {
        const Section& zero = m_sections.size() > 2 && m_sectionGiven[2] ? m_sections[2] : first;
        roundDigits(0.0, zero.maxFrac, &ip, &fp);
        return apply(zero, ip, fp);
    }
    // A negative section that is given must show the sign itself: -5 under "0;(0)" is "(5)".
    if (negative && !negGiven)
        return QLatin1Char('-') + apply(first, ip, fp);
    return apply(chosen, ip, fp);
}

// Replaces the third section by an empty quoted text. That section counts as given because its
// text is not empty, yet it yields no tokens, so zero shows nothing. "0.0" becomes 0.0;;"" and
// negatives still fall back to the first section with a minus.
QString NumberFormat::blankingZero(const QString& pattern)
{
    QStringList parts = splitSections(pattern);
    if (parts[0].isEmpty())
        parts[0] = QStringLiteral("0.##########");
    return parts[0] + QLatin1Char(';') + parts.value(1) + QStringLiteral(";\"\"");
}

// Parses the pattern on each call; for many values with one pattern, keeping a NumberFormat object
// avoids that.
QString NumberFormat::format(const QString& pattern, double value)
{
    return NumberFormat(pattern).format(value);
}

QString NumberFormat::formatDate(const QDateTime& value) const
{
    if (!value.isValid())
        return {};
    QString out;
    bool afterHour = false;
    const QString& p = m_pattern;
    for (int i = 0; i < p.size();) {
        const QChar c = p[i];
        if (isQuote(c)) {
            const int end = p.indexOf(c, i + 1);
            out += p.mid(i + 1, (end < 0 ? p.size() : end) - i - 1);
            // This loop has no increment of its own, so the closing quote is skipped here.
            i = end < 0 ? p.size() : end + 1;
            continue;
        }
        // A run of the same letter in either case is one field, and its length sets the width: the
        // 5th of March gives "5.3" for "d.m" and "05.03" for "dd.mm".
        int n = 1;
        while (i + n < p.size() && p[i + n].toLower() == c.toLower())
            ++n;
        const QChar l = c.toLower();
        const QDate d = value.date();
        const QTime t = value.time();
        auto num
            = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
        if (l == QLatin1Char('y')) {
            out += n <= 2 ? num(d.year() % 100, 2) : num(d.year(), 4);
        } else if (l == QLatin1Char('m') && !afterHour) {
            // An m means the month unless an hour came just before it. In "dd.mm.yyyy hh:mm" the
            // first mm is the month and the second the minutes; n is minutes anywhere.
            out += num(d.month(), n >= 2 ? 2 : 1);
        } else if (l == QLatin1Char('m') || l == QLatin1Char('n')) {
            out += num(t.minute(), n >= 2 ? 2 : 1);
        } else if (l == QLatin1Char('d')) {
            out += num(d.day(), n >= 2 ? 2 : 1);
        } else if (l == QLatin1Char('h')) {
            out += num(t.hour(), n >= 2 ? 2 : 1);
        } else if (l == QLatin1Char('s')) {
            out += num(t.second(), n >= 2 ? 2 : 1);
        } else {
            out += p.mid(i, n);
        }
        // Separators and literals leave the flag alone, so the colon in "hh:mm" does not break the
        // link; any other date or time letter ends it.
        if (l == QLatin1Char('h'))
            afterHour = true;
        else if (QStringLiteral("ymdns").contains(l))
            afterHour = false;
        i += n;
    }
    return out;
}

// True when some section has decimal places and all of them are optional, as in "0.##" but not
// "0.0#".
bool NumberFormat::hasOptionalDecimalsOnly() const
{
    for (const Section& s : m_sections)
        if (s.maxFrac > 0 && s.minFrac == 0)
            return true;
    return false;
}

// Whether the value shows no decimals once rounded and trimmed the way format does it: 2.001 under
// "0.##" does, 2.5 does not, and under "0.00" nothing does.
bool NumberFormat::showsWhole(double value) const
{
    if (m_sections.empty())
        return false;
    const bool negGiven = m_sections.size() > 1 && m_sectionGiven[1];
    const Section& s = value < 0 && negGiven ? m_sections[1] : m_sections[0];
    QString ip, fp;
    roundDigits(std::fabs(value), s.maxFrac, &ip, &fp);
    while (fp.size() > s.minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    return fp.isEmpty();
}

QString NumberFormat::excelSection(const Section& s, bool integral)
{
    // A spreadsheet keeps the point even when the optional decimals after it are empty, so 3 under
    // "0.##" would read "3.". For integral values the point and such decimals are left out;
    // mandatory decimals stay.
    const bool withFraction = s.maxFrac > 0 && !(integral && s.minFrac == 0);
    QString out;
    bool intDone = false;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::IntDigit:
            // The integer places are written together at the first one, since the comma has to be
            // set among all of them.
            if (!intDone) {
                QString places;
                for (const Token& u : s.tokens)
                    if (u.kind == Token::IntDigit)
                        places += u.digit;
                if (s.grouping) {
                    // The spreadsheet groups only when a comma stands among digit places.
                    places = places.rightJustified(4, QLatin1Char('#'));
                    // A single "0" with grouping is first widened to "###0", which leaves room for
                    // the comma: "#,##0".
                    places.insert(places.size() - 3, QLatin1Char(','));
                }
                out += places;
                intDone = true;
            }
            break;
        case Token::Point:
            if (withFraction)
                out += QLatin1Char('.');
            break;
        case Token::FracDigit:
            if (withFraction)
                out += t.digit;
            break;
        case Token::Literal:
            out += excelLiteral(t.text);
            break;
        }
    }
    return out;
}

QString NumberFormat::excelFormat(bool integral) const
{
    // "@" is the spreadsheet's text format.
    if (m_pattern.isEmpty())
        return QStringLiteral("@");
    if (m_isDate) {
        QString out;
        for (int i = 0; i < m_pattern.size(); ++i) {
            const QChar c = m_pattern[i];
            const QChar l = c.toLower();
            if (isQuote(c)) {
                const int end = m_pattern.indexOf(c, i + 1);
                out += excelLiteral(m_pattern.mid(i + 1, (end < 0 ? m_pattern.size() : end) - i - 1));
                i = end < 0 ? m_pattern.size() : end;
            } else if (l == QLatin1Char('n')) {
                out += QLatin1Char('m'); // minutes: the spreadsheet tells them from months by the hour
            } else if (QStringLiteral("ymdhs").contains(l)) {
                out += l;
            } else if (QStringLiteral("-/:. ").contains(c)) {
                out += c;
            } else {
                // Other characters are quoted, so the spreadsheet does not read them as format
                // codes.
                out += excelLiteral(QString(c));
            }
        }
        return out;
    }
    // For 0.0;;"" the result is "0.0;-0.0;", whose empty last section hides zeros in the
    // spreadsheet too.
    QStringList parts;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        // An empty section falls back to the first; for negatives that means a leading minus,
        // which the spreadsheet adds only when there is no negative section at all.
        if (m_sectionGiven[i])
            parts << excelSection(m_sections[i], integral);
        else
            parts << (i == 1 ? QStringLiteral("-") : QString()) + excelSection(m_sections[0], integral);
    }
    return parts.join(QLatin1Char(';'));
}
