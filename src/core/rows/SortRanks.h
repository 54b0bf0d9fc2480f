#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The values of one sort column, row by row, turned into ranks: whole numbers that compare as the
// lists order the values, equal values sharing one. NULL comes first, then numbers by value, then
// texts, then raw bytes. Texts of a text column follow TextCollation (pinyin, without regard to
// case); other values compare by their text as SQLite's NOCASE does (A-Z folded, then bytes),
// which puts the ISO texts of dates and times in time order. Each distinct text gets its key once,
// so a column of a million rows that repeats a few thousand names costs a few thousand collation
// keys and a sort of integers.
class SortRanks
{
public:
    explicit SortRanks(bool textColumn)
        : m_textColumn(textColumn)
    {
    }

    // The value of the next row.
    void add(const QVariant& value);
    // The same, the value given as the server's text of it (UTF-8; for a number column, the
    // text of the number, which then ranks as the number), or NULL: ranked as add() ranks it,
    // each distinct text decoded once.
    void addText(const char* utf8, int size, bool number);
    void addNull() { m_rows.push_back({Null, 0}); }
    // One rank per row, in the order the rows were added. Leaves nothing behind.
    std::vector<quint32> ranks();

    // One number per row that orders the rows as the columns' ranks do, the first column first,
    // each ascending or (descending[c]) descending. columns is emptied on the way.
    static std::vector<quint64> combine(
        std::vector<std::vector<quint32>>& columns, const std::vector<bool>& descending);

private:
    enum Kind : quint8 { Null, Number, Text, Bytes };
    struct Entry
    {
        Kind kind;
        quint32 index; // into m_numbers, or the id of a distinct text or byte string
    };
    struct ViewHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    quint32 textId(std::string_view utf8);
    quint32 bytesId(const QByteArray& bytes);
    // The collation keys of the distinct texts, by id.
    std::vector<QByteArray> textKeys() const;
    // Dense ranks of keys (by index), from first, in byte order; *next is past the last.
    static std::vector<quint32> rankKeys(const std::vector<QByteArray>& keys, quint32 first, quint32* next);

    bool m_textColumn;
    std::vector<Entry> m_rows;
    std::vector<double> m_numbers;
    // The distinct texts, by their UTF-8 bytes, to their ids; m_texts[id] is the text of id. Their
    // collation keys are made once every row is in, several at a time.
    std::unordered_map<std::string, quint32, ViewHash, std::equal_to<>> m_textIds;
    std::vector<const std::string*> m_texts;
    QHash<QByteArray, quint32> m_bytesIds;
    std::vector<QByteArray> m_bytes;
};
