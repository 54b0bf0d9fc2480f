/*
 * Keeps a double apart from the text of a line edit and swaps that text between a formatted and a
 * plain form as the focus comes and goes. Typing passes the validator and then typed(), which
 * updates m_value; setValue() goes the other way, through showValue(). The two do not loop,
 * because setText() does not emit textEdited. The validator reads m_allowed by address, so
 * focusInEvent() can widen the limit for one edit.
 */
#include "NumberEdit.h"

#include "NumberFormat.h"

#include <QFocusEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace {

int fractionLength(const QString& text)
{
    const int point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size()) - point - 1;
}

// A plain number with no more decimals than the field allows. A value that came with more (an
// imported price, a computed original value) can still be shortened without retyping it all.
class NumberValidator : public QValidator
{
public:
    NumberValidator(const int* allowed, QObject* parent)
        : QValidator(parent)
        , m_allowed(allowed)
    {
    }
    State validate(QString& input, int&) const override
    {
        static const QRegularExpression number(QStringLiteral("^-?\\d*(\\.\\d*)?$"));
        if (!number.match(input).hasMatch())
            return Invalid;
        if (*m_allowed >= 0 && fractionLength(input) > *m_allowed)
            return Invalid;
        // "12." has a fraction length of 0 and passes the check above, so a field of whole numbers
        // has to refuse the point itself.
        if (*m_allowed == 0 && input.contains(QLatin1Char('.')))
            return Invalid;
        // Unfinished text such as "-" counts as acceptable too, since QLineEdit holds back
        // returnPressed for anything less.
        return Acceptable;
    }

private:
    const int* m_allowed;
};

} // namespace

NumberEdit::NumberEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberValidator(&m_allowed, this));
    connect(this, &QLineEdit::textEdited, this, &NumberEdit::typed);
    showValue();
}

void NumberEdit::setValue(double value)
{
    const bool changed = value != m_value;
    m_value = value;
    showValue();
    if (changed)
        Q_EMIT valueChanged(m_value);
}

void NumberEdit::setDisplayPattern(const QString& pattern)
{
    m_pattern = pattern;
    showValue();
    // minimumSizeHint() measures with the pattern, so the layout has to ask for it again.
    updateGeometry();
}

void NumberEdit::setDecimals(int decimals)
{
    m_decimals = decimals;
    m_allowed = decimals;
}

void NumberEdit::typed(const QString& text)
{
    // "", "-" and "." are steps on the way to a number: they stand for 0 until more is typed.
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    const double value = ok ? v : 0;
    if (value != m_value) {
        m_value = value;
        Q_EMIT valueChanged(m_value);
    }
}

void NumberEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!isReadOnly() && event->reason() != Qt::PopupFocusReason) {
        const QString plain = plainText();
        // With 2 decimals set and the value 1.2345, 4 are let through, so the text put in below
        // stays editable; -1 stays unlimited.
        m_allowed = m_decimals < 0 ? -1 : qMax(m_decimals, fractionLength(plain));
        setText(plain);
        selectAll();
    }
}

void NumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Opening the context menu also takes the focus; the text being typed has to survive that.
    if (event->reason() != Qt::PopupFocusReason)
        showValue();
}

void NumberEdit::showValue()
{
    if (hasFocus() && !isReadOnly())
        setText(plainText());
    else
        setText(m_pattern.isEmpty() ? plainText() : NumberFormat::format(m_pattern, m_value));
    setCursorPosition(0);
}

QString NumberEdit::plainText() const
{
    // The shortest digits that read back as the same double, and no exponent, which the validator
    // would refuse.
    return QString::number(m_value, 'f', QLocale::FloatingPointShortest);
}

QSize NumberEdit::minimumSizeHint() const
{
    const QSize base = QLineEdit::minimumSizeHint();
    constexpr double widest = -99999999.9999;
    const QString shown
        = m_pattern.isEmpty() ? QString::number(widest, 'f', 4) : NumberFormat::format(m_pattern, widest);
    const QMargins tm = textMargins();
    // The line edit keeps a 2-pixel margin on each side of its text, and one for the cursor.
    const int textWidth = fontMetrics().horizontalAdvance(shown) + tm.left() + tm.right() + 2 * 2 + 1;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QSize needed
        = style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(textWidth, base.height()), this);
    return {qMax(base.width(), needed.width()), base.height()};
}

QSize NumberEdit::sizeHint() const
{
    return QLineEdit::sizeHint().expandedTo(minimumSizeHint());
}
