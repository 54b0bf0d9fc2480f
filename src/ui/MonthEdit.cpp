/*
 * Collects the characters of a month typed over a date field in m_typed and turns them into a date
 * only once they name a whole month. keyPressEvent starts and feeds the buffer, monthOf reads it,
 * and finish empties it and either sets the date or drops the text. While the buffer is empty,
 * keys go to QDateEdit, except a digit that starts a month.
 */
#include "MonthEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

MonthEdit::MonthEdit(QWidget* parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM"));
    setCalendarPopup(true);
}

// Two month digits match at once ("202406", "2024-06"). "2024-6" matches only with final, and
// "20246" never, since the one-digit form needs a separator. Day 31 with "2024-02" gives
// 2024-02-29.
QDate MonthEdit::monthOf(const QString& text, bool final, int day)
{
    static const QRegularExpression whole(QStringLiteral("^(\\d{4})[-/.]?(\\d{2})$"));
    static const QRegularExpression shortMonth(QStringLiteral("^(\\d{4})[-/.](\\d{1})$"));
    QRegularExpressionMatch m = whole.match(text);
    if (!m.hasMatch() && final)
        m = shortMonth.match(text);
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    if (month < 1 || month > 12)
        return {};
    const QDate first(year, month, 1);
    return first.isValid() ? QDate(year, month, qMin(day, first.daysInMonth())) : QDate();
}

void MonthEdit::showText(const QString& text)
{
    // Shown without the date edit reading it: it would take the text section by section.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(int(text.size()));
}

void MonthEdit::finish()
{
    const QString typed = m_typed;
    // Emptied before setDate, whose change signal may run slots that read typed().
    m_typed.clear();
    const QDate month = monthOf(typed, true, date().day());
    const QDate shown = date();
    // A month outside the allowed range is dropped, not moved to the nearest limit.
    if (month.isValid() && month >= minimumDate() && month <= maximumDate())
        setDate(month);
    // The field's own text again (setDate redraws it only when the date changed).
    showText(textFromDateTime(QDateTime(date(), QTime())));
    // With the date unchanged the whole text is selected, so the next digit starts a month again.
    if (date() == shown)
        lineEdit()->selectAll();
}

void MonthEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool character = text.size() == 1
        && (text[0].isDigit() || text[0] == QLatin1Char('-') || text[0] == QLatin1Char('/')
            || text[0] == QLatin1Char('.'));
    const QLineEdit* line = lineEdit();
    const bool over = line->hasSelectedText() && line->selectedText() == line->text();
    const bool atStart = !line->hasSelectedText() && line->cursorPosition() == 0;
    if (m_typed.isEmpty()) {
        if (!character || !text[0].isDigit() || !(over || atStart)) {
            QDateEdit::keyPressEvent(event);
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        finish();
        QDateEdit::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        m_typed = QStringLiteral("-"); // names no month: the field shows its own again
        finish();
        return;
    case Qt::Key_Backspace:
        m_typed.chop(1);
        showText(m_typed);
        if (m_typed.isEmpty())
            finish();
        return;
    default:
        break;
    }
    // Seven characters hold the longest form, "2024-06". Other keys, arrows included, are
    // swallowed while a month is being typed.
    if (!character || m_typed.size() >= 7) {
        event->accept();
        return;
    }
    m_typed += text;
    showText(m_typed);
    // A whole month is taken at once; "2024-6" waits for a second digit or the end of typing.
    if (monthOf(m_typed, false, 1).isValid())
        finish();
    event->accept();
}

void MonthEdit::focusOutEvent(QFocusEvent* event)
{
    if (!m_typed.isEmpty())
        finish();
    QDateEdit::focusOutEvent(event);
}
