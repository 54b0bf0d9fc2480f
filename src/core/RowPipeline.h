#pragma once

#include <QVariant>
#include <functional>
#include <memory>

// Work on the rows of a long read done on a second thread while the reading goes on, so that
// the database's time and the work's time overlap instead of adding up. The reading thread
// hands each row over with push() (its values are moved, not copied: the strings change
// threads without being counted twice); the worker runs consume on the rows in the order they
// were pushed. With a single processor, or without overlap, the rows are consumed on the
// reading thread as they come.
//
//     RowPipeline pipe(columns, [&](QVariant* values, int count) { ... });
//     dm.readRowsUntil(sql, params, [&](QVariant* values, int count) { pipe.push(values); return true; });
//     pipe.finish(); // every row consumed; what consume wrote may now be read
class RowPipeline
{
public:
    using Consumer = std::function<void(QVariant* values, int count)>;

    RowPipeline(int columns, Consumer consume, bool overlap = true);
    // Without finish(), rows not yet consumed are dropped; the worker is always joined.
    ~RowPipeline();
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;

    // Takes the values of one row of the given number of columns; they are left null.
    void push(QVariant* values);
    // Waits until every pushed row has been consumed.
    void finish();

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};
