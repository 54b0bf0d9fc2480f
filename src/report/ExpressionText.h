#pragma once

#include "Expression.h"
#include "NumberFormat.h"

#include <QList>
#include <QString>

// The content of a text object: literal text with expressions in square brackets
// ("合计：[SUM(frxDM.F_price)]"). Each expression's value is printed by the object's display
// pattern. A bracket that does not close is printed as it stands.
class ExpressionText
{
public:
    ExpressionText() = default;
    // Parses the content; a bad expression prints as its own text and is described in error.
    ExpressionText(const QString& content, const QString& pattern, QString* error);

    QString evaluate(ExpressionContext& context) const;
    // The single expression's value when the content is exactly one expression (for exports that
    // keep numbers as numbers); invalid otherwise.
    QVariant singleValue(ExpressionContext& context) const;
    bool isConstant() const;
    // True when the content is exactly one expression.
    bool isSingle() const { return m_parts.size() == 1 && m_parts[0].isExpression; }
    const NumberFormat& pattern() const { return m_pattern; }
    bool usesPageCount() const;
    QList<Expression*> expressions();

private:
    struct Part
    {
        QString literal;
        Expression expression;
        bool isExpression = false;
    };
    QList<Part> m_parts;
    NumberFormat m_pattern;
};
