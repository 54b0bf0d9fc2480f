/*
 * Folds texts with Qt's Unicode case folding and answers questions about single code points from
 * tables. The tables are computed from Qt's own mappings on first use, so they agree with the
 * folding of the texts, and are only read afterwards.
 */
#include "TextFold.h"

#include <QList>
#include <vector>

namespace {

// Letters with case end well below this; everything above folds to itself.
constexpr char32_t CasedLimit = 0x20000;

struct FoldTables
{
    std::vector<bool> changes = std::vector<bool>(CasedLimit);
    std::vector<bool> reached = std::vector<bool>(CasedLimit);
    QString lowerSide;
    QString foldedSide;
};

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c < 0xE000;
}

FoldTables buildTables()
{
    FoldTables t;
    std::vector<char32_t> foldOfLower(CasedLimit, 0);
    for (char32_t c = 0; c < CasedLimit; ++c) {
        if (isSurrogate(c))
            continue;
        const QString s = QString::fromUcs4(&c, 1);
        const QList<uint> folded = s.toCaseFolded().toUcs4();
        if (folded.size() != 1 || folded[0] == c)
            continue;
        const char32_t f = folded[0];
        t.changes[c] = true;
        // A pair within ASCII is left out: K to k marks nothing, while the Kelvin sign U+212A
        // marks k.
        if (f < CasedLimit && (f >= 0x80 || c >= 0x80))
            t.reached[f] = true;
        // Records where lowercasing and folding differ: final sigma U+03C2 is its own lowercase
        // but folds to U+03C3.
        const QList<uint> lower = s.toLower().toUcs4();
        if (lower.size() != 1 || lower[0] == f || lower[0] >= CasedLimit)
            continue;
        char32_t& known = foldOfLower[lower[0]];
        // Zero means not yet recorded. The first fold wins, so each lowercase character stands
        // once in lowerSide, opposite its fold at the same index.
        if (known == 0) {
            known = f;
            t.lowerSide += QString::fromUcs4(reinterpret_cast<const char32_t*>(&lower[0]), 1);
            t.foldedSide += QString::fromUcs4(&f, 1);
        }
    }
    return t;
}

const FoldTables& tables()
{
    static const FoldTables t = buildTables();
    return t;
}

} // namespace

QString FoldKey(const QString& text)
{
    return text.trimmed().toCaseFolded();
}

QString FoldText(const QString& text)
{
    return text.toCaseFolded();
}

bool FoldChanges(char32_t c)
{
    return c < CasedLimit && tables().changes[c];
}

bool FoldReachedFromElsewhere(char32_t c)
{
    return c < CasedLimit && tables().reached[c];
}

void FoldBeyondLowercase(QString* lowercase, QString* folded)
{
    *lowercase = tables().lowerSide;
    *folded = tables().foldedSide;
}
