// The study market feed's publishing side with a reader thread running against it (the tsan
// preset checks the locking): eviction and the gap flag, the tape ring, the gamma strike
// window, withdrawal, the closed gate, and the root lookup that takes the contract published
// last.
#include "studies/StudyMarketFeed.h"

#include "market/GexRecords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quorvane;
using namespace quorvane::studies;

namespace {

// Reads every stream of a few symbols in a loop until stopped, as a study thread would.
class FeedReader {
public:
    // The thread starts in the body, once all members are initialised, and captures this, so the
    // object has to stay in place until the destructor has joined it.
    explicit FeedReader(std::vector<QString> symbols) : m_symbols(std::move(symbols)) {
        m_thread = std::thread([this] {
            // Both results live outside the loop, so a read is handed an object that still holds
            // the answer for the previous symbol.
            MarketTapeRead tape;
            MarketGammaRead gamma;
            while (!m_stop.load()) {
                for (const QString& s : m_symbols) {
                    StudyMarketFeed::instance().readDepth(s);
                    StudyMarketFeed::instance().readTape(s, 64, tape);
                    StudyMarketFeed::instance().readGamma(s, 32, gamma);
                    if (gamma.found && gamma.gamma)
                        m_seenStrikes.fetch_add(gamma.gamma->strikes.size());
                }
                // Counted only after all symbols have been read, so one step stands for a full
                // pass over the three streams.
                m_rounds.fetch_add(1);
            }
        });
    }
    // The flag must be set before the join, or the join would wait forever. The loop looks at it
    // only between rounds, so the last round is finished first.
    ~FeedReader() {
        m_stop.store(true);
        m_thread.join();
    }
    // Counts from the value at the call, and the round then in progress may have begun earlier.
    // With m_rounds at 7 and n = 3 it returns at 10, which proves only two full rounds begun after
    // the call.
    void waitRounds(int n) {
        const int start = m_rounds.load();
        while (m_rounds.load() < start + n)
            std::this_thread::yield();
    }

private:
    std::vector<QString> m_symbols;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rounds{0};
    // Adding up the sizes makes the reader dereference the gamma snapshot while the test thread
    // publishes.
    std::atomic<size_t> m_seenStrikes{0};
    std::thread m_thread;
};

// The feed is one instance shared by the tests, so each test starts from an emptied feed with its
// gate open and leaves it emptied and closed. A FeedReader local to a test body is joined before
// TearDown runs.
class StudyMarketFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        feed().reset();
        feed().openGate();
        setMarketNowMsForTest(1'700'000'000'000);
    }
    void TearDown() override {
        feed().reset();
        feed().closeGate();
        setMarketNowMsForTest(0);
    }
    static StudyMarketFeed& feed() { return StudyMarketFeed::instance(); }
};

// Only mid is filled in, because it is the one value by which the tests tell books apart.
MarketDepthBookPtr bookAt(double mid) {
    auto b = std::make_shared<MarketDepthBook>();
    b->mid = mid;
    return b;
}

} // namespace

TEST_F(StudyMarketFeedTest, TheThirtyThirdSymbolEvictsTheLeastRecentAndMarksLaterTapesWithAGap) {
    // Names that are no contract of one another, so a lookup can only find the symbol itself.
    const auto name = [](int i) { return QStringLiteral("Q%1Z").arg(i); };
    FeedReader reader({name(0), name(32), "ES"}); // a read touches an entry too: Q1Z is left alone
    // Q0Z to Q31Z fill 32 entries in rising time order, which makes Q0Z the oldest until it is
    // published again below.
    for (int i = 0; i < 32; ++i)
        feed().publishTradeBatch({{name(i), 1.0, 1.0, true}}, 1000 + i);
    feed().publishTradeBatch({{name(0), 2.0, 1.0, true}}, 2000); // Q0Z is recent again
    reader.waitRounds(3);
    // The reader has asked for the unpublished Q32Z and ES by now. Had a read created an entry,
    // the feed would already have passed 32 and this count would not be 0.
    EXPECT_EQ(feed().evictions(), 0u);
    feed().publishTradeBatch({{name(32), 1.0, 1.0, true}}, 3000);
    EXPECT_EQ(feed().evictions(), 1u);

    MarketTapeRead tape;
    feed().readTape(name(1), 10, tape);
    EXPECT_FALSE(tape.found) << "Q1Z was the least recently touched";
    feed().readTape(name(2), 10, tape);
    ASSERT_TRUE(tape.found);
    EXPECT_FALSE(tape.gap) << "an entry from before the eviction keeps its history";
    feed().readTape(name(32), 10, tape);
    ASSERT_TRUE(tape.found);
    EXPECT_TRUE(tape.gap) << "a tape begun after an eviction of tape cannot claim a full history";
}

// Of 4100 prints the ring drops the first four, indices 0 to 3. The oldest one left is index 4 at
// 5000 + 4 = 5004, and the newest is index 4099 at 9099.
TEST_F(StudyMarketFeedTest, TheTapeRingKeepsTheNewest4096Prints) {
    FeedReader reader({"ES"});
    std::vector<MarketTrade> batch;
    for (int i = 0; i < 4100; ++i)
        batch.push_back({QStringLiteral("ES"), 5000.0 + i, 1.0, i % 2 == 0});
    feed().publishTradeBatch(batch, 5000);
    reader.waitRounds(3);
    MarketTapeRead tape;
    // The request for 5000 is larger than the ring, so it is the ring that limits the result.
    feed().readTape("ES", 5000, tape);
    ASSERT_TRUE(tape.found);
    EXPECT_EQ(tape.ringCount, 4096u);
    EXPECT_EQ(tape.agedOut, 4u);
    ASSERT_EQ(tape.prints.size(), 4096u);
    EXPECT_EQ(tape.prints.front().price, 5004.0);
    EXPECT_EQ(tape.prints.back().price, 5000.0 + 4099);
    // This 5000 is the time passed with the batch, not a price; the prints carry no time of their
    // own.
    EXPECT_EQ(tape.prints.back().timeMs, 5000);
}

TEST_F(StudyMarketFeedTest, GammaKeepsTheStrikeWindowAroundSpotAndWithdrawsAnEmptyPayload) {
    FeedReader reader({"SPY", "QQQ"});
    // Strikes 1 to 1000 go in and 512 stay. Around 700.2 that is 256 below (445 to 700) and 256
    // above (701 to 956). A spot of 0 has no strikes below it, so the window is the lowest 512,
    // still full size.
    const struct {
        double spot;
        double first, last;
    } cases[] = {{700.2, 445, 956}, {0, 1, 512}};
    for (const auto& c : cases) {
        QList<GexStrike> strikes;
        for (int s = 1000; s >= 1; --s) // published out of order; stored ascending
            strikes.append(GexStrike{static_cast<double>(s), 1.0 * s});
        QList<RavozivGexLevel> levels;
        for (int i = 0; i < 70; ++i)
            levels.append(RavozivGexLevel{100.0 + i, QStringLiteral("L%1").arg(i), i % 9});
        GexSummary summary;
        summary.spot = c.spot;
        summary.regime = QStringLiteral("negative");
        summary.updatedAt = QStringLiteral("2026-01-14T15:00:00.000Z");
        feed().publishGamma("SPY", strikes, levels, summary, 9000);
        reader.waitRounds(2);
        MarketGammaRead read;
        // Asking for 1000 strikes, more than are kept, makes the feed's own limit show in the
        // result.
        feed().readGamma("SPY", 1000, read);
        ASSERT_TRUE(read.found);
        // Fatal on a mismatch, because front() and back() below need a non-empty list.
        ASSERT_EQ(read.gamma->strikes.size(), 512u);
        EXPECT_EQ(read.gamma->strikes.front().strike, c.first) << c.spot;
        EXPECT_EQ(read.gamma->strikes.back().strike, c.last) << c.spot;
        EXPECT_EQ(read.gamma->strikesDropped, 488u);
        EXPECT_EQ(read.gamma->lines.size(), 64u);
        EXPECT_EQ(read.gamma->linesDropped, 6u);
        // The regime is published as text and read back as a number; "negative" gives 2.
        EXPECT_EQ(read.gamma->regime, 2);
        // This is updatedAt turned into milliseconds since 1970 in UTC, not the 9000 passed to
        // publishGamma.
        EXPECT_EQ(read.gamma->asOfMs, 1768402800000);
    }

    // No strikes and no levels: a known symbol loses its snapshot, an unknown one is not made.
    feed().publishGamma("SPY", QList<GexStrike>{}, QList<RavozivGexLevel>{}, GexSummary{}, 9100);
    feed().publishGamma("QQQ", QList<GexStrike>{}, QList<RavozivGexLevel>{}, GexSummary{}, 9100);
    reader.waitRounds(2);
    MarketGammaRead read;
    feed().readGamma("SPY", 10, read);
    EXPECT_FALSE(read.found);
    feed().readGamma("QQQ", 10, read);
    EXPECT_FALSE(read.found);
    MarketTapeRead tape;
    feed().publishTradeBatch({{QStringLiteral("SPY"), 1.0, 1.0, true}}, 9200);
    feed().readTape("SPY", 1, tape);
    EXPECT_TRUE(tape.found); // the entry itself stayed
}

TEST_F(StudyMarketFeedTest, AClosedGateStoresNothing) {
    feed().closeGate();
    feed().publishDepthBook("ES", bookAt(5000), 1000);
    feed().publishTradeBatch({{QStringLiteral("ES"), 1.0, 1.0, true}}, 1000);
    // One strike makes this a real payload. An empty one would count as a withdrawal and store
    // nothing even with the gate open.
    feed().publishGamma("ES", QList<GexStrike>{GexStrike{5000}}, QList<RavozivGexLevel>{}, GexSummary{}, 1000);
    EXPECT_EQ(feed().fedBits(), 0u);
    EXPECT_FALSE(feed().readDepth("ES").found);
    MarketTapeRead tape;
    feed().readTape("ES", 1, tape);
    EXPECT_FALSE(tape.found);
}

TEST_F(StudyMarketFeedTest, ARootLookupTakesTheContractPublishedLast) {
    FeedReader reader({"ES"});
    // ESZ5 books have mid 1 and ESH6 books mid 2, so the mid names the contract found. The first
    // case shows that publishing a contract again makes it the latest; the other two swap the
    // order, so the names alone cannot decide the result.
    const struct {
        const char* order[3];
        double wantMid;
    } cases[] = {{{"ESZ5", "ESH6", "ESZ5"}, 1}, {{"ESZ5", "ESH6", nullptr}, 2}, {{"ESH6", "ESZ5", nullptr}, 1}};
    for (const auto& c : cases) {
        // Without this, contracts from the previous case would still be there to answer the
        // lookup.
        feed().reset();
        // Incremented before each use, so the books get times 1001, 1002 and 1003 and no two tie.
        int64_t t = 1000;
        for (const char* s : c.order)
            if (s)
                feed().publishDepthBook(s, bookAt(QString::fromLatin1(s) == "ESZ5" ? 1 : 2), ++t);
        reader.waitRounds(2);
        const MarketDepthRead read = feed().readDepth("ES");
        ASSERT_TRUE(read.found);
        EXPECT_EQ(read.book->mid, c.wantMid) << c.order[0] << "," << c.order[1];
    }
}
