/*
 * Checks that lendings and returns of one asset from two connections take effect one after the
 * other. Two tests hold a transaction open on the fixture's connection, start the competing save
 * in another thread, confirm that it waits, then commit and look at what it made of the new state.
 * The remaining test lets two saves race over several rounds. Results written by the other threads
 * are read only once those threads are through.
 */
#include "AssetCard.h"
#include "BorrowRecord.h"
#include "DbTransaction.h"
#include "ScriptedHost.h"
#include "SqlValue.h"
#include "TestDb.h"
#include "Workstation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

// Two workstations lending and returning pieces of one asset at the same moment.
namespace {

const QDate kToday(2024, 3, 15);

struct LendOutcome
{
    RecordSaveResult result;
    // Holds the quantity still available when the save asks instead of storing; it stays empty
    // when there was nothing to ask.
    std::optional<double> beyond;
};

} // namespace

class ConcurrentLendingTest : public DbTest
{
protected:
    int addAsset(double amount)
    {
        AssetCard c = NewAssetCard(kToday);
        c.code = QStringLiteral("L1");
        c.name = QStringLiteral("projector");
        c.amount = amount;
        const AssetSaveResult r = SaveAssetCard(t.dm(), c, {}, "admin", kToday);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.id;
    }
    BorrowRecord lending(int asset, double amount)
    {
        BorrowRecord r = NewBorrowRecord(kToday);
        r.asset.mainId = asset;
        r.asset.name = QStringLiteral("projector");
        r.borrower = QStringLiteral("b");
        r.amount = amount;
        return r;
    }
    // Static and working only on the connection passed in, so it can run in another thread without
    // touching the fixture's own connection.
    static LendOutcome lend(DataServices& dm, const BorrowRecord& r, std::optional<double> accepted = {})
    {
        BorrowSaveOptions o;
        o.checkAvailable = true;
        // The quantity the operator was told and agreed to exceed; empty means that nobody has
        // been asked yet.
        o.acceptedAvailable = accepted;
        LendOutcome out;
        out.result = SaveBorrowRecord(dm, r, {}, o, &out.beyond);
        return out;
    }
    int lentRows() { return t.dm().QueryInt("select count(*) from t_AssetJY"); }

    ScriptedHost host;
};

TEST_P(ConcurrentLendingTest, ALendingWaitingForAnotherSeesItAndAsksWithWhatIsTrulyLeft)
{
    const int asset = addAsset(1);
    // This workstation's save of a lending of the last piece has read the asset and written the
    // row, not yet committed, when the other one lends the same piece.
    std::optional<DbTransaction> tx(t.db());
    ASSERT_TRUE(tx->ok());
    QSqlQuery q(t.db());
    // Reads the asset with the engine's row lock added, as the first step of the unfinished
    // lending; the competing save is expected to wait on it.
    ASSERT_TRUE(
        t.dm().run(q, "select * from t_assets where F_ID = :id" + t.dialect().lockRows(), {{"id", asset}}));
    // Closes the result set before the next statement runs on the same connection.
    q.finish();
    ASSERT_TRUE(t.dm().ExecSql("insert into t_AssetJY (F_mainID, F_ZCname, F_amount, F_flag) "
                               "values (:id, 'projector', 1, 0)",
        {{"id", asset}}));
    LendOutcome other;
    OtherWorkstation ws(t, [&](DataServices& dm) { other = lend(dm, lending(asset, 1)); });
    // A blocked thread cannot announce that it is waiting, so the test allows it a fixed time to
    // get there.
    QThread::msleep(700);
    EXPECT_FALSE(ws.done()) << "the other lending waits for this one";
    ASSERT_TRUE(tx->commit());
    ws.join();
    ASSERT_TRUE(ws.opened());
    EXPECT_FALSE(other.result.saved());
    ASSERT_TRUE(other.beyond.has_value()) << "the other workstation is asked";
    // One piece in stock less the one just lent leaves 0. A save that had counted before waiting
    // would have found 1 and asked nothing.
    EXPECT_EQ(*other.beyond, 0) << "with the quantity left after this lending";
    EXPECT_EQ(lentRows(), 1);

    // Told so, the operator may still lend; an answer given when more was left does not do.
    EXPECT_FALSE(lend(t.dm(), lending(asset, 1), 0.5).result.saved());
    // The accepted quantity equals what is left, so the lending is stored although it goes beyond
    // the stock; two rows now stand against one piece.
    const LendOutcome agreed = lend(t.dm(), lending(asset, 1), 0);
    EXPECT_TRUE(agreed.result.saved()) << agreed.result.message.toStdString();
    EXPECT_FALSE(agreed.beyond.has_value());
    EXPECT_EQ(lentRows(), 2);
}

TEST_P(ConcurrentLendingTest, OfTwoLendingsOfTheLastPieceAtTheSameMomentOneIsAsked)
{
    const int asset = addAsset(1);
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        // Every round needs the piece to be available again; with an old lending left in place
        // both sides would be asked.
        ASSERT_TRUE(t.dm().ExecSql("delete from t_AssetJY"));
        std::atomic<int> ready {0};
        LendOutcome results[2];
        // The side is copied into the returned function because the parameter is gone by the time
        // the thread runs; the counter and the results are shared by reference and outlive the
        // threads.
        auto save = [&](int side) {
            return [&, side](DataServices& dm) {
                ++ready;
                // Each thread spins until both have arrived, so the two saves start as close
                // together as possible.
                while (ready < 2)
                    std::this_thread::yield();
                results[side] = lend(dm, lending(asset, 1));
            };
        };
        {
            OtherWorkstation a(t, save(0));
            OtherWorkstation b(t, save(1));
        }
        // A sum of 2 would mean the last piece was lent twice, 0 that each save stood in the
        // other's way.
        EXPECT_EQ(int(results[0].result.saved()) + int(results[1].result.saved()), 1) << round;
        const LendOutcome& asked = results[0].result.saved() ? results[1] : results[0];
        ASSERT_TRUE(asked.beyond.has_value()) << round << asked.result.message.toStdString();
        EXPECT_EQ(*asked.beyond, 0) << round;
        EXPECT_EQ(lentRows(), 1) << round;
    }
}

TEST_P(ConcurrentLendingTest, ALendingReturnedAtTwoWorkstationsIsReturnedOnce)
{
    const int asset = addAsset(1);
    const LendOutcome lent = lend(t.dm(), lending(asset, 1));
    ASSERT_TRUE(lent.result.saved());
    const int id = lent.result.id;
    // Read before either return, so both workstations start from the same version of the lending.
    const RowRef opened {id, t.dm().QueryInt("select F_rowver from t_AssetJY")};
    // This workstation's return has written, not yet committed, when the other one returns it too.
    std::optional<DbTransaction> tx(t.db());
    ASSERT_TRUE(tx->ok());
    QSqlQuery q(t.db());
    // Writes the first return under the version check, which moves the row past the version the
    // other side holds.
    ASSERT_EQ(RowVersion::UpdateColumns(t.dm(), q, "t_AssetJY", opened,
                  {{"F_flag", 1}, {"F_empname1", "first"}, {"F_GHdate", "2024-03-15"}}),
        RowVersion::Outcome::Done);
    RecordSaveResult other;
    OtherWorkstation ws(t, [&](DataServices& dm) {
        // Another date and another name than the first return, so an overwrite would be visible in
        // either column.
        other = SaveBorrowReturn(dm, opened, QDate(2024, 3, 16), QStringLiteral("second"), {});
    });
    QThread::msleep(700);
    EXPECT_FALSE(ws.done()) << "the other return waits for this one";
    ASSERT_TRUE(tx->commit());
    ws.join();
    EXPECT_FALSE(other.saved());
    EXPECT_TRUE(other.stale);
    EXPECT_EQ(t.dm().QueryString("select F_empname1 from t_AssetJY"), "first");
    EXPECT_EQ(SqlValue::toDate(t.dm().QueryString("select F_GHdate from t_AssetJY")), QDate(2024, 3, 15));
}

QX_INSTANTIATE_ENGINES(ConcurrentLendingTest);
