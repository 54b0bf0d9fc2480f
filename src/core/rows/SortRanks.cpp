#include "SortRanks.h"

#include "SqlValue.h"
#include "TextCollation.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <thread>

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
        const QByteArray text = SqlValue::text(value).toUtf8();
        m_rows.push_back({Text, textId(std::string_view(text.constData(), size_t(text.size())))});
    } else if (SqlValue::isNumberType(type)) {
        m_rows.push_back({Number, quint32(m_numbers.size())});
        m_numbers.push_back(value.toDouble());
    } else if (type == QMetaType::QByteArray) {
        m_rows.push_back({Bytes, bytesId(value.toByteArray())});
    } else {
        const QByteArray text = value.toString().toUtf8();
        m_rows.push_back({Text, textId(std::string_view(text.constData(), size_t(text.size())))});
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
    m_rows.push_back({Text, textId(std::string_view(utf8, size_t(size)))});
}

quint32 SortRanks::textId(std::string_view utf8)
{
    const auto it = m_textIds.find(utf8);
    if (it != m_textIds.end())
        return it->second;
    const quint32 id = quint32(m_texts.size());
    m_texts.push_back(&m_textIds.emplace(std::string(utf8), id).first->first);
    return id;
}

quint32 SortRanks::bytesId(const QByteArray& bytes)
{
    const auto it = m_bytesIds.constFind(bytes);
    if (it != m_bytesIds.cend())
        return it.value();
    const quint32 id = quint32(m_bytes.size());
    m_bytes.push_back(bytes);
    m_bytesIds.insert(bytes, id);
    return id;
}

std::vector<QByteArray> SortRanks::textKeys() const
{
    std::vector<QByteArray> keys(m_texts.size());
    if (!m_textColumn) {
        // As SQLite's NOCASE compares: A-Z folded, then the bytes.
        for (size_t i = 0; i < keys.size(); ++i) {
            QByteArray folded(m_texts[i]->data(), qsizetype(m_texts[i]->size()));
            for (char& c : folded)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            keys[i] = folded;
        }
        return keys;
    }
    // A collation key costs about a microsecond, and a column of names may hold hundreds of
    // thousands of distinct ones: those are shared among a few threads (each its own collator).
    const auto make = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            keys[i] = TextCollation::sortKey(
                QString::fromUtf8(m_texts[i]->data(), qsizetype(m_texts[i]->size())));
    };
    constexpr size_t PerThread = 20000;
    const size_t threads = std::clamp<size_t>(keys.size() / PerThread, 1, 4);
    std::vector<std::thread> helpers;
    const size_t share = (keys.size() + threads - 1) / threads;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(make, t * share, std::min(keys.size(), (t + 1) * share));
    make(0, std::min(keys.size(), share));
    for (std::thread& h : helpers)
        h.join();
    return keys;
}

std::vector<quint32> SortRanks::rankKeys(const std::vector<QByteArray>& keys, quint32 first, quint32* next)
{
    const auto key
        = [&keys](quint32 id) { return std::string_view(keys[id].constData(), size_t(keys[id].size())); };
    std::vector<quint32> sorted(keys.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = quint32(i);
    std::sort(sorted.begin(), sorted.end(), [&](quint32 a, quint32 b) { return key(a) < key(b); });
    std::vector<quint32> rank(keys.size());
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

    const std::vector<quint32> textRank = rankKeys(textKeys(), next, &next);
    const std::vector<quint32> bytesRank = rankKeys(m_bytes, next, &next);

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
            out.push_back(textRank[e.index]);
            break;
        case Bytes:
            out.push_back(bytesRank[e.index]);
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
