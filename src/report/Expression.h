#pragma once

#include "ExpressionContext.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

// A report expression, parsed once and evaluated per row:
//   fields         frxDM.F_name, frxDM."字段名"
//   variables      sCurKHname, memoDate (asked from the form), Page, TotalPages, Date, Time, Line
//   literals       12, 3.5, '文字', "文字"
//   operators      + - * / and parentheses; + joins texts when either side is text
//   functions      SUM(expr [, band]), COUNT([band]), FORMAT(expr, 'pattern')
// NULL counts as 0 in arithmetic and as empty text when joined. There is no script language.
class Expression
{
public:
    // An aggregate inside the expression; the paginator gives it a slot and feeds it rows.
    struct Aggregate
    {
        bool isCount = false;
        std::shared_ptr<const Expression> argument; // null for COUNT
        QString band; // the data band whose rows count; empty for the master band
        int slot = -1;
    };

    Expression() = default;
    // False (and an empty expression) on a syntax error, with the reason in error.
    static Expression parse(const QString& text, QString* error);
    // Parentheses, signs and function calls nest, and operators chain, at most this deep: the
    // parser and the evaluation recurse once per level, and a hostile template must not exhaust
    // the stack of whoever opens it.
    static constexpr int MaxDepth = 200;
    // The reason parse() gives for an expression nested deeper than MaxDepth.
    static QString tooDeepText();

    bool isValid() const { return m_root != nullptr; }
    QVariant evaluate(ExpressionContext& context) const;
    // The aggregates of the expression, to be given slots before it is evaluated.
    QList<std::shared_ptr<Aggregate>> aggregates() const { return m_aggregates; }
    // True when the value depends on the number of pages.
    bool usesPageCount() const { return m_pageCount; }
    // The fields it reads, as (source, field).
    QList<QPair<QString, QString>> fields() const { return m_fields; }

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
    QList<std::shared_ptr<Aggregate>> m_aggregates;
    QList<QPair<QString, QString>> m_fields;
    bool m_pageCount = false;

    friend class ExpressionParser;
};
