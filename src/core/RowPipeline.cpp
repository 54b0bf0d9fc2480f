#include "RowPipeline.h"

#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Rows travel in batches, so the threads meet once per batch rather than once per row; a few
// batches in flight keep the memory bounded when the work is slower than the reading.
constexpr int BatchRows = 1024;
constexpr size_t BatchesInFlight = 4;

struct Batch
{
    std::vector<QVariant> values;
    int rows = 0;
};

} // namespace

struct RowPipeline::Shared
{
    int columns = 0;
    Consumer consume;
    bool threaded = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> full;
    std::vector<Batch> empty;
    size_t inFlight = 0; // batches made so far (full, empty, filling or being consumed)
    bool closing = false; // no more rows will come
    bool dropping = false; // rows not yet consumed are to be dropped
    Batch filling;
    std::thread worker;

    Batch newBatch()
    {
        Batch b;
        b.values.resize(size_t(BatchRows) * size_t(qMax(columns, 1)));
        return b;
    }

    void consumeBatch(Batch& b)
    {
        for (int r = 0; r < b.rows; ++r) {
            QVariant* row = b.values.data() + size_t(r) * size_t(columns);
            consume(row, columns);
        }
        // The values die on the reading thread, which made them (the next push swaps them out
        // into the reader's row, which it overwrites): memory is freed where it was allocated.
        b.rows = 0;
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !full.empty() || closing || dropping; });
            if (dropping || full.empty())
                return;
            Batch b = std::move(full.front());
            full.pop_front();
            lock.unlock();
            consumeBatch(b);
            lock.lock();
            empty.push_back(std::move(b));
            changed.notify_all();
        }
    }

    // Hands the filling batch to the worker and takes an empty one, waiting while every batch
    // is in use.
    void handOver()
    {
        std::unique_lock<std::mutex> lock(mutex);
        full.push_back(std::move(filling));
        changed.notify_all();
        if (empty.empty() && inFlight < BatchesInFlight) {
            ++inFlight;
            lock.unlock();
            filling = newBatch();
            return;
        }
        changed.wait(lock, [this] { return !empty.empty(); });
        filling = std::move(empty.back());
        empty.pop_back();
    }
};

RowPipeline::RowPipeline(int columns, Consumer consume, bool overlap)
    : m_shared(std::make_unique<Shared>())
{
    Shared& s = *m_shared;
    s.columns = columns;
    s.consume = std::move(consume);
    s.threaded = overlap && QThread::idealThreadCount() > 1;
    if (s.threaded) {
        s.inFlight = 1;
        s.filling = s.newBatch();
        s.worker = std::thread([&s] { s.work(); });
    }
}

RowPipeline::~RowPipeline()
{
    Shared& s = *m_shared;
    if (!s.worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.dropping = true;
    }
    s.changed.notify_all();
    s.worker.join();
}

void RowPipeline::push(QVariant* values)
{
    Shared& s = *m_shared;
    if (!s.threaded) {
        s.consume(values, s.columns);
        return;
    }
    QVariant* slot = s.filling.values.data() + size_t(s.filling.rows) * size_t(s.columns);
    for (int c = 0; c < s.columns; ++c)
        std::swap(slot[c], values[c]);
    if (++s.filling.rows == BatchRows)
        s.handOver();
}

void RowPipeline::finish()
{
    Shared& s = *m_shared;
    if (!s.worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.filling.rows > 0)
            s.full.push_back(std::move(s.filling));
        s.closing = true;
    }
    s.changed.notify_all();
    s.worker.join();
}
