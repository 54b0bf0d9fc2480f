#pragma once

#include "KeyListReads.h"

#include <QHash>
#include <QVariant>
#include <list>
#include <memory>
#include <vector>

// The rows of a keyed list read by windows of keys passed as bound parameters, the windows read
// last kept. A window is about one screen: the first rows of a refresh come with a single
// statement, and a larger one makes every keystroke of a search wait for rows nobody sees yet.
class KeyWindowCache
{
public:
    static constexpr int WindowRows = 64;
    static constexpr int WindowsKept = 64;
    // Windows read at once by a reader going down the rows.
    static constexpr int ReadAhead = 8;

    using Row = std::vector<QVariant>;

    // Whether the window of row r is held, so that reading it needs no key past those held.
    bool holds(int r) const { return m_windows.contains(r / WindowRows); }
    void clear();
    // Row r of the list of count rows whose keys in their order are keys; nullptr for a row with
    // no data (deleted since its key was read, or past the keys) and on a database error, which
    // sets *failed (nothing is reported here). *read tells whether a statement was run.
    const Row* row(const KeyListStatement& list, const std::vector<qint64>& keys, int count, int r,
        bool* failed, bool* read);

private:
    struct Window
    {
        std::vector<Row> rows;
    };

    Window* fetch(const KeyListStatement& list, const std::vector<qint64>& keys, int count, int window,
        bool* failed, bool* read);

    QHash<int, std::shared_ptr<Window>> m_windows;
    std::list<int> m_recent;
    // The window read last (the front of m_recent): a reader going down the rows asks it for
    // every value of its rows.
    int m_lastWindow = -1;
    Window* m_last = nullptr;
    // The last window the last statement read.
    int m_lastRead = -2;
};
