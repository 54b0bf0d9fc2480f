/*
 * Reads the array text in one pass from left to right, one element per round of the loop. A round
 * begins with i on the element's first character and leaves it on the comma or closing brace
 * behind it. The index end marks the closing brace, which no element may run past.
 */
#include "PgArrayText.h"

namespace PgArrayText {

bool Parse(QStringView text, std::vector<QVariant>* out)
{
    out->clear();
    if (text.size() < 2 || text.front() != QLatin1Char('{') || text.back() != QLatin1Char('}'))
        return false;
    const qsizetype end = text.size() - 1;
    qsizetype i = 1;
    if (i == end)
        return true;
    QString element;
    while (true) {
        element.clear();
        if (text[i] == QLatin1Char('"')) {
            for (++i;; ++i) {
                if (i >= end)
                    return false;
                if (text[i] == QLatin1Char('\\')) {
                    if (++i >= end)
                        return false;
                    // Taken literally whatever it is, so an escaped quote does not end the
                    // element.
                    element += text[i];
                } else if (text[i] == QLatin1Char('"')) {
                    ++i;
                    break;
                } else {
                    element += text[i];
                }
            }
            out->push_back(QVariant(element));
        } else {
            const qsizetype start = i;
            while (i < end && text[i] != QLatin1Char(','))
                ++i;
            const QStringView bare = text.sliced(start, i - start);
            // Empty text has to be quoted, so {a,,b} and {a,} both fail here, as does a nested
            // array.
            if (bare.isEmpty() || bare.contains(QLatin1Char('"')) || bare.contains(QLatin1Char('{')))
                return false;
            if (bare.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                out->push_back(QVariant());
            else
                out->push_back(QVariant(bare.toString()));
        }
        if (i == end)
            return true;
        if (text[i] != QLatin1Char(','))
            return false;
        ++i;
    }
}

} // namespace PgArrayText
