/*
 * Parses a report expression into a tree of shared read-only nodes and evaluates the tree against
 * an ExpressionContext. The parser descends by precedence, from additive() through
 * multiplicative() and unary() to primary(), and notes in the Expression the fields, aggregates
 * and page count it meets. Its first error makes parse() return an empty Expression. Parsing and
 * evaluation both recurse, so MaxDepth bounds the nesting of the text as well as the height of
 * operator chains. Aggregates are not computed here; evaluation asks the context for their value
 * by slot.
 */
#include "Expression.h"

#include "NumberFormat.h"
#include "ReportValue.h"
#include "SqlValue.h"

#include <QDateTime>
#include <vector>

// Which members count depends on kind. A fresh node is a null literal, which the parser also
// returns as a placeholder after an error, so callers can read height without a null check.
struct Expression::Node
{
    enum class Kind { Literal, Field, Variable, Builtin, Negate, Binary, Aggregate, Format };
    Kind kind = Kind::Literal;
    QVariant literal;
    QString source;
    QString name;
    ExpressionContext::Builtin builtin = ExpressionContext::Builtin::Page;
    QChar op;
    std::vector<std::shared_ptr<const Node>> args;
    std::shared_ptr<Aggregate> aggregate;
    NumberFormat pattern;
    int height = 1; // the levels of nodes from this one down, for the depth limit
};

using Node = Expression::Node;
using NodePtr = std::shared_ptr<const Node>;

// Recursive descent over the expression's text.
class ExpressionParser
{
public:
    ExpressionParser(const QString& text, Expression* out)
        : m_text(text)
        , m_out(out)
    {
    }

    // A complete expression must use up the whole text: "1 2" parses the 1 and then fails on the
    // leftover 2. error is written only on failure.
    NodePtr run(QString* error)
    {
        NodePtr n = additive();
        skipSpace();
        if (m_error.isEmpty() && m_pos < m_text.size())
            fail(QStringLiteral("多余的内容“%1”").arg(m_text.mid(m_pos)));
        if (!m_error.isEmpty()) {
            // The text is cut short: a hostile one may be very long.
            const QString shown = m_text.size() > 60 ? m_text.left(60) + QStringLiteral("…") : m_text;
            if (error)
                *error = QStringLiteral("表达式“%1”有错：%2").arg(shown, m_error);
            return nullptr;
        }
        return n;
    }

private:
    // Keeps the first message, since later ones are mostly consequences of it, such as a missing
    // bracket after a missing value.
    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }
    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Skips blanks even when c does not follow, so a false answer may still have moved m_pos,
    // though never past anything but blanks.
    bool take(QChar c)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    static bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    // The # is allowed after the first character, so that Page# is read as one name.
    static bool identPart(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
    }

    NodePtr binary(QChar op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Binary;
        n->op = op;
        // Each operator of a chain adds a level: a+b has height 2 and a+b+c has height 3, though
        // the text nests no brackets. Level cannot see this, hence the second limit here.
        n->height = std::max(a->height, b->height) + 1;
        // A long chain of operators is a deep tree for the evaluation; past the limit the chain
        // stops growing (the parse has failed anyway).
        if (n->height > Expression::MaxDepth) {
            fail(Expression::tooDeepText());
            return a;
        }
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    // Counts one level of nesting for as long as it lives.
    class Level
    {
    public:
        explicit Level(ExpressionParser& p)
            : m_p(p)
        {
            // The destructor counts down even for a level that was too deep, so early returns keep
            // the count balanced.
            if (++m_p.m_depth > Expression::MaxDepth)
                m_p.fail(Expression::tooDeepText());
        }
        ~Level() { --m_p.m_depth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        bool tooDeep() const { return m_p.m_depth > Expression::MaxDepth; }

    private:
        ExpressionParser& m_p;
    };

    NodePtr additive()
    {
        const Level level(*this);
        if (level.tooDeep())
            return std::make_shared<Node>();
        NodePtr left = multiplicative();
        // Looping instead of recursing to the right groups from the left: 10-4-3 becomes (10-4)-3
        // = 3. An error ends the loop at once.
        while (m_error.isEmpty()) {
            if (take(QLatin1Char('+')))
                left = binary(QLatin1Char('+'), left, multiplicative());
            else if (take(QLatin1Char('-')))
                left = binary(QLatin1Char('-'), left, multiplicative());
            else
                break;
        }
        return left;
    }

    NodePtr multiplicative()
    {
        NodePtr left = unary();
        while (m_error.isEmpty()) {
            if (take(QLatin1Char('*')))
                left = binary(QLatin1Char('*'), left, unary());
            else if (take(QLatin1Char('/')))
                left = binary(QLatin1Char('/'), left, unary());
            else
                break;
        }
        return left;
    }

    // The minus binds tighter than * and /, so -2*3 is (-2)*3. A run of minus signs recurses here
    // without passing additive(), so it needs a Level of its own.
    NodePtr unary()
    {
        if (take(QLatin1Char('-'))) {
            const Level level(*this);
            auto n = std::make_shared<Node>();
            if (level.tooDeep())
                return n;
            n->kind = Node::Kind::Negate;
            n->args = {unary()};
            n->height = n->args[0]->height + 1;
            return n;
        }
        return primary();
    }

    // Expects m_pos on the opening quote, single or double; the other kind is an ordinary
    // character inside. 'it''s' gives it's.
    QString quoted()
    {
        const QChar q = m_text[m_pos++];
        QString s;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == q) {
                // A doubled quote stands for itself.
                if (m_pos < m_text.size() && m_text[m_pos] == q) {
                    s += q;
                    ++m_pos;
                    continue;
                }
                return s;
            }
            s += c;
        }
        fail(QStringLiteral("引号没有结束"));
        return s;
    }

    // Returns an empty text, without an error, when no name character stands here; the callers
    // that need a name check for that.
    QString identifier()
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && identPart(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // Chooses by the first character after blanks: bracket, quote, digit or point, then name. A
    // name is a field when a point follows, a function when a bracket follows, and otherwise a
    // builtin or a variable.
    NodePtr primary()
    {
        skipSpace();
        auto n = std::make_shared<Node>();
        if (m_pos >= m_text.size()) {
            fail(QStringLiteral("缺少值"));
            return n;
        }
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('(')) {
            ++m_pos;
            NodePtr inner = additive();
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("缺少右括号"));
            return inner;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            n->literal = quoted();
            return n;
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            const int start = m_pos;
            // Takes all digits and points together, so 1.2.3 is refused as one bad number. Without
            // a point the value stays a 64-bit integer, and one too large for that is an error. A
            // sign never gets here; unary() has taken it.
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            const QString digits = m_text.mid(start, m_pos - start);
            if (digits.contains(QLatin1Char('.')))
                n->literal = digits.toDouble(&ok);
            else
                n->literal = digits.toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("数字“%1”无效").arg(digits));
            return n;
        }
        if (!identStart(c)) {
            fail(QStringLiteral("不认识的字符“%1”").arg(c));
            return n;
        }
        const QString name = identifier();
        // Tested before the builtins, so a source named Date can still be read as Date.x. Quotes
        // allow field names that identifier() would cut short, such as one with a blank.
        if (take(QLatin1Char('.'))) {
            skipSpace();
            n->kind = Node::Kind::Field;
            n->source = name;
            if (m_pos < m_text.size()
                && (m_text[m_pos] == QLatin1Char('"') || m_text[m_pos] == QLatin1Char('\'')))
                n->name = quoted();
            else
                n->name = identifier();
            if (n->name.isEmpty())
                fail(QStringLiteral("%1 后缺少字段名").arg(name));
            m_out->m_fields.append({n->source, n->name});
            return n;
        }
        if (take(QLatin1Char('(')))
            return function(name);
        static const struct
        {
            const char* name;
            ExpressionContext::Builtin which;
        } builtins[] = {
            {"Page", ExpressionContext::Builtin::Page},
            {"Page#", ExpressionContext::Builtin::Page},
            {"TotalPages", ExpressionContext::Builtin::TotalPages},
            {"TotalPages#", ExpressionContext::Builtin::TotalPages},
            {"Date", ExpressionContext::Builtin::Date},
            {"Time", ExpressionContext::Builtin::Time},
            {"Line", ExpressionContext::Builtin::Line},
            {"Line#", ExpressionContext::Builtin::Line},
        };
        for (const auto& b : builtins)
            if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) {
                n->kind = Node::Kind::Builtin;
                n->builtin = b.which;
                // Records that the text needs the total number of pages, which Page alone does
                // not.
                if (b.which == ExpressionContext::Builtin::TotalPages)
                    m_out->m_pageCount = true;
                return n;
            }
        // An unknown name is no parse error; the context looks it up at evaluation.
        n->kind = Node::Kind::Variable;
        n->name = name;
        return n;
    }

    // After the opening parenthesis.
    NodePtr function(const QString& name)
    {
        auto n = std::make_shared<Node>();
        const QString upper = name.toUpper();
        if (upper == QLatin1String("SUM") || upper == QLatin1String("COUNT")) {
            auto agg = std::make_shared<Expression::Aggregate>();
            agg->isCount = upper == QLatin1String("COUNT");
            if (!agg->isCount) {
                // The argument is evaluated on its own, row by row, apart from this expression.
                Expression arg;
                // A second parser reads the same text from the same place, so the argument becomes
                // an Expression of its own. It inherits the depth, or brackets inside SUM would
                // start counting from zero again. In SUM(D.x, B) it stops at the comma, and this
                // parser goes on from there.
                ExpressionParser inner(m_text, &arg);
                inner.m_pos = m_pos;
                inner.m_depth = m_depth;
                arg.m_root = inner.additive();
                if (!inner.m_error.isEmpty())
                    fail(inner.m_error);
                m_pos = inner.m_pos;
                // The argument's fields are also listed for the whole expression, whose field list
                // would otherwise lack those used only inside SUM.
                m_out->m_fields.append(arg.m_fields);
                agg->argument = std::make_shared<Expression>(arg);
                if (take(QLatin1Char(',')))
                    agg->band = bandName();
            } else {
                skipSpace();
                // The band is optional: COUNT() leaves it empty, as SUM does without a comma.
                if (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char(')'))
                    agg->band = bandName();
            }
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("%1 缺少右括号").arg(name));
            n->kind = Node::Kind::Aggregate;
            n->aggregate = agg;
            // The list and the node share one Aggregate, so a slot set through the list is the one
            // eval() reads.
            m_out->m_aggregates.append(agg);
            return n;
        }
        if (upper == QLatin1String("FORMAT")) {
            n->kind = Node::Kind::Format;
            n->args = {additive()};
            n->height = n->args[0]->height + 1;
            if (!take(QLatin1Char(',')))
                fail(QStringLiteral("FORMAT 缺少格式"));
            skipSpace();
            if (m_pos < m_text.size()
                && (m_text[m_pos] == QLatin1Char('\'') || m_text[m_pos] == QLatin1Char('"')))
                n->pattern = NumberFormat(quoted());
            else
                fail(QStringLiteral("FORMAT 的格式须用引号"));
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("FORMAT 缺少右括号"));
            return n;
        }
        fail(QStringLiteral("不认识的函数“%1”").arg(name));
        return n;
    }

    QString bandName()
    {
        skipSpace();
        const QString b = identifier();
        if (b.isEmpty())
            fail(QStringLiteral("缺少数据带名"));
        return b;
    }

    const QString& m_text;
    Expression* m_out;
    int m_pos = 0;
    int m_depth = 0;
    QString m_error;
};

QString Expression::tooDeepText()
{
    return QStringLiteral("嵌套过深（超过 %1 层）").arg(MaxDepth);
}

// On failure a fresh Expression is returned, dropping the fields and aggregates gathered before
// the error. An empty text fails too, as a missing value.
Expression Expression::parse(const QString& text, QString* error)
{
    Expression e;
    ExpressionParser p(text, &e);
    NodePtr root = p.run(error);
    if (!root)
        return Expression();
    e.m_root = std::move(root);
    return e;
}

namespace {

QVariant eval(const Node& n, ExpressionContext& ctx);

// Only + looks at the types: a text on either side joins both as text, while null counts as a
// number, so null + 5 is added. The other operators convert both sides to double.
QVariant arithmetic(QChar op, const QVariant& a, const QVariant& b)
{
    const bool aNum = a.isNull() || SqlValue::isNumberType(a.metaType().id());
    const bool bNum = b.isNull() || SqlValue::isNumberType(b.metaType().id());
    if (op == QLatin1Char('+') && !(aNum && bNum))
        return ReportValue::text(a) + ReportValue::text(b);
    const double x = SqlValue::toDouble(a);
    const double y = SqlValue::toDouble(b);
    switch (op.unicode()) {
    case '+':
        return x + y;
    case '-':
        return x - y;
    case '*':
        return x * y;
    default:
        // A division by zero prints nothing rather than "inf".
        return y == 0 ? QVariant() : QVariant(x / y);
    }
}

// Walks the tree without changing it, so one parsed expression can be evaluated for row after row;
// whatever varies comes from ctx.
QVariant eval(const Node& n, ExpressionContext& ctx)
{
    switch (n.kind) {
    case Node::Kind::Literal:
        return n.literal;
    case Node::Kind::Field:
        return ctx.field(n.source, n.name);
    case Node::Kind::Variable:
        return ctx.variable(n.name);
    case Node::Kind::Builtin:
        return ctx.builtin(n.builtin);
    case Node::Kind::Negate: {
        const QVariant v = eval(*n.args[0], ctx);
        // Null stays null, so negating an empty field does not produce a number.
        return v.isNull() ? v : QVariant(-SqlValue::toDouble(v));
    }
    case Node::Kind::Binary:
        // Both sides are evaluated whatever the operator, and C++ does not fix which goes first,
        // so a context must not depend on the order.
        return arithmetic(n.op, eval(*n.args[0], ctx), eval(*n.args[1], ctx));
    case Node::Kind::Aggregate:
        return ctx.aggregate(n.aggregate->slot);
    case Node::Kind::Format:
        // The result is text, so a + after FORMAT joins instead of adding.
        return ReportValue::text(eval(*n.args[0], ctx), n.pattern);
    }
    return {};
}

} // namespace

// An Expression without a root, such as one from a failed parse, gives an invalid value.
QVariant Expression::evaluate(ExpressionContext& context) const
{
    return m_root ? eval(*m_root, context) : QVariant();
}
