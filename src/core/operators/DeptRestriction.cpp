/*
 * Limits queries and the department picker to the departments an operator may see. The operator's
 * DeptFlag chooses the mode: 1 is the operator's own department, 2 is the list in DeptQX, and
 * other values add no limit. Condition() turns this into an SQL fragment with bound values, using
 * ParseList() to split the list, and DeptPicker() reuses that fragment to fill its items.
 */
#include "DeptRestriction.h"

#include "CodeList.h"
#include "OperState.h"

namespace DeptRestriction {

namespace {

// Besides the ASCII comma and semicolon, this takes their full-width forms and the ideographic
// comma, as typed with a Chinese input method.
bool isSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QChar(0xFF0C) || c == QChar(0x3001) || c == QLatin1Char(';')
        || c == QChar(0xFF1B);
}

// The quote that closes an opening quote, or a null character when c opens none.
QChar closingQuote(QChar c)
{
    switch (c.unicode()) {
    case '\'':
        return QLatin1Char('\'');
    case '"':
        return QLatin1Char('"');
    case '`':
        return QLatin1Char('`');
    case 0x2018: // ‘
        return QChar(0x2019);
    case 0x201C: // “
        return QChar(0x201D);
    default:
        return QChar();
    }
}

} // namespace

// Quoted and bare names may be mixed, and order is kept. 'O'Brien','A, B' gives O'Brien and "A,
// B": the quote before B of Brien is followed by neither a separator nor the end, so it belongs to
// the name.
QStringList ParseList(const QString& text)
{
    QStringList out;
    auto add = [&out](const QString& name) {
        const QString n = name.trimmed();
        if (!n.isEmpty() && !out.contains(n))
            out << n;
    };
    const int n = text.size();
    int i = 0;
    while (i < n) {
        while (i < n && (text[i].isSpace() || isSeparator(text[i])))
            ++i;
        if (i >= n)
            break;
        const QChar close = closingQuote(text[i]);
        if (!close.isNull()) {
            // A closing quote is one followed by a separator or the end; a doubled quote inside
            // is an apostrophe of the name (the picker writes names as they are).
            QString name;
            int j = i + 1;
            bool closed = false;
            for (; j < n; ++j) {
                if (text[j] != close) {
                    name += text[j];
                    continue;
                }
                if (j + 1 < n && text[j + 1] == close) {
                    name += close;
                    ++j;
                    continue;
                }
                int k = j + 1;
                while (k < n && text[k].isSpace())
                    ++k;
                if (k >= n || isSeparator(text[k])) {
                    closed = true;
                    i = k;
                    break;
                }
                name += text[j];
            }
            if (closed) {
                add(name);
                continue;
            }
            // i still points at the opening quote because only a closed name moves it. The rest is
            // then read as bare text, so 'A,B gives A and B.
            ++i; // an unmatched quote is ignored
        }
        const int start = i;
        // Only a separator ends a bare name, so "Ward 3, ICU" gives "Ward 3" and "ICU".
        while (i < n && !isSeparator(text[i]))
            ++i;
        QString name = text.mid(start, i - start).trimmed();
        // A missing apostrophe on one side only ('A or A').
        while (!name.isEmpty() && !closingQuote(name.front()).isNull())
            name.remove(0, 1);
        while (!name.isEmpty()
            && (name.back() == QLatin1Char('\'') || name.back() == QLatin1Char('"')
                || name.back() == QChar(0x2019) || name.back() == QChar(0x201D)))
            name.chop(1);
        add(name);
    }
    return out;
}

// The fragment starts with " and", so it must follow an existing where clause, and that statement
// must not use parameters named DeptR0, DeptR1 and so on itself. The column goes into the SQL text
// as it is; department names are bound.
SqlCondition Condition(const OperState& state, const QString& column)
{
    SqlCondition c;
    if (state.DeptFlag == 1) {
        const QString dept = state.OperDept;
        if (dept.isEmpty()) {
            c.sql = QStringLiteral(" and isNull(%1,'') = ''").arg(column);
        } else {
            // A NULL department never equals a non-empty one: the plain comparison keeps the index.
            c.sql = QStringLiteral(" and %1 = :DeptR0").arg(column);
            c.params.insert(QStringLiteral("DeptR0"), dept);
        }
    } else if (state.DeptFlag == 2) {
        const QStringList names = ParseList(state.DeptQX);
        // An empty list matches no row; "in ()" would not be valid SQL.
        if (names.isEmpty()) {
            c.sql = QStringLiteral(" and 1 = 0");
        } else {
            // Two names give "in (:DeptR0,:DeptR1)", one parameter for each.
            QStringList holders;
            for (int i = 0; i < names.size(); ++i) {
                holders << QStringLiteral(":DeptR%1").arg(i);
                c.params.insert(QStringLiteral("DeptR%1").arg(i), names[i]);
            }
            c.sql = QStringLiteral(" and %1 in (%2)").arg(column, holders.join(QLatin1Char(',')));
        }
    }
    return c;
}

Picker DeptPicker(DataServices& dm, const OperState& state)
{
    Picker p;
    if (state.DeptFlag == 1) {
        p.text = state.OperDept;
        p.enabled = false;
    } else if (state.DeptFlag == 2) {
        SqlStatement depts = CodeListNamesStatement(QStringLiteral("usedept"));
        const SqlCondition c = Condition(state, QStringLiteral("F_name"));
        depts.params.insert(c.params);
        // The condition is appended to the end of the list statement, and its parameters were
        // merged in above, so text and values stay matched.
        p.items = dm.ComboItems(depts.sql + c.sql, depts.params);
    } else {
        p.items = CodeListNames(dm, QStringLiteral("usedept"));
    }
    return p;
}

} // namespace DeptRestriction
