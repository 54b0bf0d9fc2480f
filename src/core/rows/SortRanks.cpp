#include "SortRanks.h"

#include "SqlValue.h"
#include "TextCollation.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace {

// values replaced by their dense ranks from 0, in the same order.
void denseRank(std::vector<quint64>* values)
{
    std::vector<quint64> distinct = *values;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (quint64& v : *values)
        v = quint64(std::lower_bound(distinct.begin(), distinct.end(), v) - distinct.begin());
}

} // namespace

void SortRanks::add(const QVariant& value)
{
    if (value.isNull()) {
        m_rows.push_back({Null, 0});
        return;
    }
    const int type = value.metaType().id();
    // A text column orders whatever it holds as text, numbers among them, as the server-side
    // order of the lists does.
    if (m_textColumn) {
        m_rows.push_back({Text, textId(SqlValue::text(value))});
    } else if (SqlValue::isNumberType(type)) {
        m_rows.push_back({Number, quint32(m_numbers.size())});
        m_numbers.push_back(value.toDouble());
    } else if (type == QMetaType::QByteArray) {
        m_rows.push_back({Bytes, bytesId(value.toByteArray())});
    } else {
        m_rows.push_back({Text, textId(value.toString())});
    }
}

void SortRanks::addText(const char* utf8, int size, bool number)
{
    if (number && !m_textColumn) {
        // As the number the text reads as (0 when it reads as none), the way a variant's text does.
        m_rows.push_back({Number, quint32(m_numbers.size())});
        m_numbers.push_back(QByteArrayView(utf8, size).toDouble());
        return;
    }
    const std::string_view bytes(utf8, size_t(size));
    const auto it = m_utf8Ids.find(bytes);
    if (it != m_utf8Ids.end()) {
        m_rows.push_back({Text, it->second});
        return;
    }
    const quint32 id = textId(QString::fromUtf8(utf8, size));
    m_utf8Ids.emplace(std::string(bytes), id);
    m_rows.push_back({Text, id});
}

quint32 SortRanks::textId(const QString& text)
{
    const auto it = m_textIds.constFind(text);
    if (it != m_textIds.cend())
        return it.value();
    const quint32 id = quint32(m_keyEnds.size());
    if (m_textColumn) {
        m_keys += TextCollation::sortKey(text);
    } else {
        QByteArray folded = text.toUtf8();
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        m_keys += folded;
    }
    m_keyEnds.push_back(m_keys.size());
    m_textIds.insert(text, id);
    return id;
}

quint32 SortRanks::bytesId(const QByteArray& bytes)
{
    const auto it = m_bytesIds.constFind(bytes);
    if (it != m_bytesIds.cend())
        return it.value();
    const quint32 id = quint32(m_keyEnds.size());
    m_keys += bytes;
    m_keyEnds.push_back(m_keys.size());
    m_bytesIds.insert(bytes, id);
    return id;
}

std::vector<quint32> SortRanks::rankKeys(const std::vector<quint32>& ids, quint32 first, quint32* next) const
{
    const auto key = [this](quint32 id) {
        const qsizetype from = id == 0 ? 0 : m_keyEnds[id - 1];
        return std::string_view(m_keys.constData() + from, size_t(m_keyEnds[id] - from));
    };
    std::vector<quint32> sorted = ids;
    std::sort(sorted.begin(), sorted.end(), [&](quint32 a, quint32 b) { return key(a) < key(b); });
    std::vector<quint32> rank(m_keyEnds.size());
    quint32 r = first;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && key(sorted[i]) != key(sorted[i - 1]))
            ++r;
        rank[sorted[i]] = r;
    }
    *next = sorted.empty() ? first : r + 1;
    return rank;
}

std::vector<quint32> SortRanks::ranks()
{
    quint32 next = 1; // 0 is NULL

    std::vector<std::pair<double, quint32>> byValue;
    byValue.reserve(m_numbers.size());
    for (size_t i = 0; i < m_numbers.size(); ++i)
        byValue.emplace_back(m_numbers[i], quint32(i));
    std::sort(byValue.begin(), byValue.end());
    std::vector<quint32> numberRank(m_numbers.size());
    for (size_t i = 0; i < byValue.size(); ++i) {
        if (i > 0 && byValue[i].first != byValue[i - 1].first)
            ++next;
        numberRank[byValue[i].second] = next;
    }
    if (!byValue.empty())
        ++next;

    std::vector<quint32> ids;
    ids.reserve(size_t(m_textIds.size()));
    for (auto it = m_textIds.cbegin(); it != m_textIds.cend(); ++it)
        ids.push_back(it.value());
    std::vector<quint32> keyRank = rankKeys(ids, next, &next);
    ids.clear();
    for (auto it = m_bytesIds.cbegin(); it != m_bytesIds.cend(); ++it)
        ids.push_back(it.value());
    const std::vector<quint32> bytesRank = rankKeys(ids, next, &next);
    for (const quint32 id : ids)
        keyRank[id] = bytesRank[id];

    std::vector<quint32> out;
    out.reserve(m_rows.size());
    for (const Entry& e : m_rows) {
        switch (e.kind) {
        case Null:
            out.push_back(0);
            break;
        case Number:
            out.push_back(numberRank[e.index]);
            break;
        case Text:
        case Bytes:
            out.push_back(keyRank[e.index]);
            break;
        }
    }
    *this = SortRanks(m_textColumn);
    return out;
}

std::vector<quint64> SortRanks::combine(
    std::vector<std::vector<quint32>>& columns, const std::vector<bool>& descending)
{
    std::vector<quint64> out;
    int used = 0; // bits the combined numbers take so far
    for (size_t c = 0; c < columns.size(); ++c) {
        std::vector<quint32>& ranks = columns[c];
        const quint32 top = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end());
        const int bits = std::bit_width(top);
        if (out.empty())
            out.assign(ranks.size(), 0);
        // The ranks of the columns so far, side by side, until the next would not fit: then the
        // combined numbers are ranked afresh, which needs no more bits than a row number.
        if (used + bits > 64) {
            denseRank(&out);
            used = std::bit_width(out.empty() ? 0 : *std::max_element(out.begin(), out.end()));
        }
        for (size_t r = 0; r < out.size(); ++r)
            out[r] = (out[r] << bits) | (descending[c] ? top - ranks[r] : ranks[r]);
        used += bits;
        std::vector<quint32>().swap(ranks);
    }
    return out;
}
