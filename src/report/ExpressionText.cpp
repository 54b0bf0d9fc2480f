/*
 * Splits a text object's content once, in the constructor, into an ordered list of literal and
 * expression parts, then prints it as often as needed by walking that list. Printing and the
 * questions about the content use the same list, so nothing is parsed again.
 */
#include "ExpressionText.h"

#include "ReportValue.h"

ExpressionText::ExpressionText(const QString& content, const QString& pattern, QString* error)
    : m_pattern(pattern)
{
    int pos = 0;
    QString literal;
    while (pos < content.size()) {
        const int open = content.indexOf(QLatin1Char('['), pos);
        if (open < 0) {
            literal += content.mid(pos);
            break;
        }
        // The closing bracket skips brackets inside quotes.
        int close = -1;
        // A null quote means outside quotes; inside, only the same quote character ends the run,
        // so [FORMAT(x, ']')] closes at its last bracket.
        QChar quote;
        for (int i = open + 1; i < content.size(); ++i) {
            const QChar c = content[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char(']')) {
                close = i;
                break;
            }
        }
        if (close < 0) {
            literal += content.mid(pos);
            break;
        }
        literal += content.mid(pos, open - pos);
        const QString source = content.mid(open + 1, close - open - 1);
        QString why;
        Expression e = Expression::parse(source, &why);
        if (!e.isValid()) {
            // Only the first bad expression's reason is kept, provided error comes in empty; later
            // ones do not overwrite it.
            if (error && error->isEmpty())
                *error = why;
            // The bad text joins the pending literal, brackets included, so content whose
            // expressions are all bad counts as constant.
            literal += content.mid(open, close - open + 1);
        } else {
            // An empty literal is not stored: singleValue needs "[Page]" to give exactly one part.
            if (!literal.isEmpty())
                m_parts.append(Part {literal, {}, false});
            literal.clear();
            m_parts.append(Part {{}, e, true});
        }
        pos = close + 1;
    }
    if (!literal.isEmpty())
        m_parts.append(Part {literal, {}, false});
}

QString ExpressionText::evaluate(ExpressionContext& context) const
{
    QString out;
    for (const Part& p : m_parts)
        out += p.isExpression ? ReportValue::text(p.expression.evaluate(context), m_pattern) : p.literal;
    return out;
}

QVariant ExpressionText::singleValue(ExpressionContext& context) const
{
    if (m_parts.size() != 1 || !m_parts[0].isExpression)
        return {};
    return m_parts[0].expression.evaluate(context);
}

bool ExpressionText::isConstant() const
{
    for (const Part& p : m_parts)
        if (p.isExpression)
            return false;
    return true;
}

bool ExpressionText::usesPageCount() const
{
    for (const Part& p : m_parts)
        if (p.isExpression && p.expression.usesPageCount())
            return true;
    return false;
}

QList<Expression*> ExpressionText::expressions()
{
    // The pointers reach into m_parts, so they hold only while that list is neither changed nor
    // destroyed.
    QList<Expression*> out;
    for (Part& p : m_parts)
        if (p.isExpression)
            out.append(&p.expression);
    return out;
}
