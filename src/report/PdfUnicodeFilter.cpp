#include "PdfUnicodeFilter.h"

#include "ReportFont.h"

#include <QFont>
#include <QRawFont>

namespace {

const QByteArray MapBegin = QByteArrayLiteral("begincmap");
const QByteArray MapEnd = QByteArrayLiteral("endcmap");
// Beyond this a "begincmap" was a chance run of bytes in binary data, not a character map.
constexpr qsizetype MapLimit = 8 * 1024 * 1024;

bool isRadical(uint c)
{
    return c >= 0x2E80 && c <= 0x2FDF;
}

// For each radical, the ideograph the report font draws with the same glyph; the Kangxi radicals
// also carry their ideograph as a compatibility decomposition, which serves any font.
QHash<char16_t, char16_t> buildRadicalTable()
{
    QHash<char16_t, char16_t> table;
    QString radicals;
    for (char16_t c = 0x2E80; c <= 0x2FDF; ++c)
        radicals.append(QChar(c));
    const QRawFont raw = QRawFont::fromFont(ReportFont().toQFont());
    if (raw.isValid()) {
        const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
        // A Kangxi radical and its supplement form may share one glyph: both are named.
        QHash<quint32, QList<char16_t>> byGlyph;
        for (qsizetype i = 0; i < radicalGlyphs.size() && i < radicals.size(); ++i)
            if (radicalGlyphs[i])
                byGlyph[radicalGlyphs[i]].append(radicals[i].unicode());
        QString ideographs;
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs.append(QChar(c));
        const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
        for (qsizetype i = 0; i < glyphs.size() && i < ideographs.size(); ++i) {
            const auto it = byGlyph.constFind(glyphs[i]);
            if (it == byGlyph.constEnd())
                continue;
            for (char16_t radical : *it)
                if (!table.contains(radical))
                    table.insert(radical, ideographs[i].unicode());
        }
    }
    for (char16_t c = 0x2F00; c <= 0x2FD5; ++c) {
        const QString d = QChar(c).decomposition();
        if (!table.contains(c) && d.size() == 1)
            table.insert(c, d[0].unicode());
    }
    return table;
}

// "<XXXX>" at pos with four hex digits: its value, or -1.
int hexToken(const QByteArray& s, qsizetype pos)
{
    if (pos + 5 >= s.size() || s[pos] != '<' || s[pos + 5] != '>')
        return -1;
    bool ok = false;
    const uint v = s.mid(pos + 1, 4).toUInt(&ok, 16);
    return ok ? int(v) : -1;
}

void putHex(QByteArray* s, qsizetype pos, char16_t v)
{
    const QByteArray hex = QByteArray::number(uint(v), 16).toUpper().rightJustified(4, '0');
    s->replace(pos + 1, 4, hex);
}

} // namespace

PdfUnicodeFilter::PdfUnicodeFilter(QIODevice* target)
    : m_target(target)
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

char16_t PdfUnicodeFilter::ideographOf(char16_t radical)
{
    static const QHash<char16_t, char16_t> table = buildRadicalTable();
    return table.value(radical, 0);
}

QByteArray PdfUnicodeFilter::corrected(const QByteArray& cmap)
{
    QByteArray out = cmap;
    qsizetype from = 0;
    while (true) {
        const qsizetype begin = out.indexOf("beginbfrange", from);
        if (begin < 0)
            break;
        const qsizetype end = out.indexOf("endbfrange", begin);
        if (end < 0)
            break;
        // Entries: "<lo> <hi> <first>" (one glyph, or a run of consecutive characters) and
        // "<lo> <hi> [<c1> <c2> ...]". A run that holds a radical is left: naming it right would
        // change the map's length, and real text never holds ten radicals in code order.
        qsizetype line = out.indexOf('\n', begin) + 1;
        while (line > 0 && line < end) {
            const qsizetype next = out.indexOf('\n', line);
            const qsizetype stop = next < 0 ? end : next;
            const int lo = hexToken(out, line);
            const int hi = hexToken(out, line + 7);
            const qsizetype third = line + 14;
            if (lo >= 0 && hi >= 0 && third < stop) {
                if (out[third] == '[') {
                    for (qsizetype p = out.indexOf('<', third); p >= 0 && p < stop;
                         p = out.indexOf('<', p + 6)) {
                        const int c = hexToken(out, p);
                        if (c >= 0 && isRadical(uint(c)))
                            if (const char16_t u = ideographOf(char16_t(c)))
                                putHex(&out, p, u);
                    }
                } else if (lo == hi) {
                    const int c = hexToken(out, third);
                    if (c >= 0 && isRadical(uint(c)))
                        if (const char16_t u = ideographOf(char16_t(c)))
                            putHex(&out, third, u);
                }
            }
            line = next < 0 ? -1 : next + 1;
        }
        from = end;
    }
    return out;
}

bool PdfUnicodeFilter::pass(const QByteArray& bytes)
{
    if (bytes.isEmpty() || m_failed)
        return !m_failed;
    if (m_target->write(bytes) != bytes.size())
        m_failed = true;
    return !m_failed;
}

qint64 PdfUnicodeFilter::writeData(const char* data, qint64 len)
{
    m_held.append(data, len);
    while (true) {
        if (!m_inMap) {
            const qsizetype at = m_held.indexOf(MapBegin);
            if (at < 0) {
                // Keep back what could be the start of the marker split across two writes.
                const qsizetype keep = qMin(m_held.size(), MapBegin.size() - 1);
                if (!pass(m_held.left(m_held.size() - keep)))
                    return -1;
                m_held.remove(0, m_held.size() - keep);
                return len;
            }
            if (!pass(m_held.left(at)))
                return -1;
            m_held.remove(0, at);
            m_inMap = true;
        }
        const qsizetype end = m_held.indexOf(MapEnd);
        if (end < 0) {
            if (m_held.size() > MapLimit) {
                m_inMap = false;
                if (!pass(m_held))
                    return -1;
                m_held.clear();
            }
            return len;
        }
        const qsizetype size = end + MapEnd.size();
        if (!pass(corrected(m_held.left(size))))
            return -1;
        m_held.remove(0, size);
        m_inMap = false;
    }
}

bool PdfUnicodeFilter::finish()
{
    pass(m_held);
    m_held.clear();
    m_inMap = false;
    return !m_failed;
}
