#include "RowPipeline.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Rows of a text and a number, pushed the way a reader does: the same two slots for every row.
void pushRows(RowPipeline& pipe, int rows)
{
    QVariant cells[2];
    for (int r = 0; r < rows; ++r) {
        cells[0] = QStringLiteral("资产%1").arg(r);
        cells[1] = r;
        pipe.push(cells);
        // The pipe took them: what the reader writes next cannot reach a row already pushed.
        cells[0] = QStringLiteral("overwritten");
    }
}

} // namespace

TEST(RowPipelineTest, EveryRowArrivesOnceInOrderWithItsValues)
{
    // Sizes around the batch length: a partial last batch, exact batches, and many batches.
    for (const int rows : {0, 1, 1023, 1024, 1025, 50000}) {
        std::vector<int> seen;
        bool valuesMatch = true;
        {
            RowPipeline pipe(2, [&](QVariant* values, int count) {
                const int n = values[1].toInt();
                valuesMatch
                    = valuesMatch && count == 2 && values[0].toString() == QStringLiteral("资产%1").arg(n);
                seen.push_back(n);
            });
            pushRows(pipe, rows);
            pipe.finish();
            ASSERT_EQ(int(seen.size()), rows) << rows << " rows pushed";
        }
        EXPECT_TRUE(valuesMatch) << rows;
        for (int r = 0; r < rows; ++r)
            ASSERT_EQ(seen[size_t(r)], r) << rows << " rows pushed";
    }
}

TEST(RowPipelineTest, GivingUpWithoutFinishingStopsTheWorker)
{
    // A cancelled read leaves rows behind; the pipe must neither hang nor consume after it is gone.
    std::atomic<int> consumed {0};
    {
        RowPipeline pipe(2, [&](QVariant*, int) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            ++consumed;
        });
        pushRows(pipe, 20000);
    }
    const int atEnd = consumed.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(consumed.load(), atEnd);
    EXPECT_LE(atEnd, 20000);
}
