// End to end on the stand-in: paper ES round trips filled by the paper engine from the stand-in's
// own tape (journaled as the paper desk journals them), graded on the fill board against the
// book the stand-in recorded around each fill, and a bracketed one replayed on its one-minute
// bars, everything fetched over loopback as the terminal fetches it.
#include "journal/analytics/JournalAnalyticsView.h"
#include "journal/tests/JournalTestKit.h"

#include "StandinServer.h"
#include "WsGateway.h"
#include "market/PaperTypes.h"
#include "selftest/FixedClock.h"
#include "trading/paper/PaperTradingEngine.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace quorvane;
using quorvane::journaltest::StoreWorld;
using quorvane::testkit::WsGateway;

namespace {

int64_t e2eNowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

struct PinnedClock {
    ~PinnedClock() { fixedNowMsRef() = 0; }
};

} // namespace

TEST(AnalyticsEndToEnd, PaperFillsGradedOnTheStandinsBookAndABracketReplayedOnItsBars) {
    StoreWorld w;
    // The stand-in's books opened twelve minutes ago and have run since.
    const int64_t startNs = e2eNowNs() - int64_t(12) * 60 * 1000000000;
    standin::StandinOptions options;
    options.verbose = false;
    options.market.startNs = startNs;
    options.market.maxCatchUpNs = int64_t(900) * 1000000000;
    standin::StandinServer server(options);
    ASSERT_TRUE(server.start());
    w.box.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    standin::SymbolMarket& es = server.market().symbol(QStringLiteral("ES"));
    std::vector<standin::Trade> tape;
    es.advanceTo(e2eNowNs(), &tape);
    ASSERT_GT(tape.size(), 1000u);

    // The paper book fills from those prints at their own times, journaled as the desk does.
    PinnedClock unpin;
    PaperTradingEngine book;
    QObject::connect(&book, &PaperTradingEngine::fillRecorded, &book, [&](const PaperFill& f) {
        w.store->recordFillAt(f.symbol, f.buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), f.qty, f.price, 0,
                              QString(), 0, QStringLiteral("PAPER"), f.ms, QString(),
                              QStringLiteral("paper:e2e:%1:%2").arg(f.seq).arg(f.ms), 0);
    });
    QObject::connect(&book, &PaperTradingEngine::bracketArmed, &book,
                     [&](const QString& s, double stop, double target) {
                         w.store->recordBracket(s, stop, target, QStringLiteral("PAPER"));
                     });
    const int64_t startMs = startNs / 1000000;
    const int64_t lastUsableMs = e2eNowNs() / 1000000 - 90000; // every graded window is whole by now
    int step = 0;
    for (const standin::Trade& t : tape) {
        const int64_t ms = t.timeNs / 1000000;
        if (ms > lastUsableMs)
            break;
        fixedNowMsRef() = ms;
        book.ingestPrint(QStringLiteral("ES"), t.price, t.size, t.buy, false);
        const int64_t since = ms - startMs;
        if (step == 0 && since >= 60000) {
            book.submit(QStringLiteral("ES"), true, 1, 0, true);
            ++step;
        } else if (step == 1 && since >= 150000) {
            book.submit(QStringLiteral("ES"), false, 1, 0, true);
            ++step;
        } else if (step == 2 && since >= 240000) {
            book.submitAbs(QStringLiteral("ES"), true, 2, 0, true, false, t.price + 2.0, t.price - 2.0);
            ++step;
        }
    }
    if (book.positionFor(QStringLiteral("ES")).quantity != 0) {
        book.flatten(QStringLiteral("ES"));
        book.ingestPrint(QStringLiteral("ES"), tape[tape.size() / 2].price, 1, true, false);
    }
    fixedNowMsRef() = 0;
    TradeFilter closed;
    closed.includeOpen = false;
    const QList<RoundTripTrade> trades = w.store->trades(closed);
    ASSERT_EQ(trades.size(), 2) << "a plain round trip and a bracketed one";

    JournalAnalyticsView view(*w.store);
    view.setFilter(TradeFilter{}, QStringLiteral("ALL"));
    view.setBoardMode(JournalAnalyticsView::FillQualityBoard);
    const int fills = int(view.fillJobs().size());
    ASSERT_GE(fills, 4);
    ASSERT_TRUE(WsGateway::waitFor(
        [&] {
            for (const auto& j : view.fillJobs())
                if (!j.windowDone)
                    return false;
            return true;
        },
        10000));
    EXPECT_EQ(view.fillFetchFailures(), 0);
    EXPECT_EQ(view.fillQuality().graded, fills) << "every paper ES fill graded on the recorded book";
    for (const FillGrade& g : view.fillGrades()) {
        // The arrival the board took is the stand-in's own last book at or before the fill.
        const auto records = es.bookRecords(g.fillMs - 3000, g.fillMs, 100000);
        ASSERT_FALSE(records.empty());
        const standin::BookRecord* r = records.back();
        const double mid = (es.priceOf(r->bidSteps[0]) + es.priceOf(r->askSteps[0])) / 2;
        EXPECT_NEAR(g.arrivalMid, mid, 1e-9);
        EXPECT_LE(std::abs(g.slipTicks), 40) << "a market fill near the touch";
        EXPECT_TRUE(std::isfinite(g.after60s)) << "the whole minute after the fill was recorded";
    }

    view.setBoardMode(JournalAnalyticsView::HeldToPlan);
    ASSERT_EQ(view.planJobs().size(), 1);
    ASSERT_TRUE(WsGateway::waitFor([&] { return view.planJobs().first().done && view.planInFlight() == 0; }, 10000));
    EXPECT_EQ(view.planFailures(), 0);
    ASSERT_EQ(view.planReplays().size(), 1);
    // The same replay over the stand-in's bars read straight from its market.
    const RoundTripTrade& bracketed = view.planJobs().first().trade;
    const int64_t fromSec = bracketed.openMs / 60000 * 60;
    std::vector<MinuteBar> bars;
    for (const standin::Bar& b : es.timeBars(60, fromSec, e2eNowNs() / 1000000000 + 60))
        bars.push_back({b.time * 1000, b.open, b.high, b.low, b.close});
    const PlanReplay expected = replayPlan(bracketed, bars, 0.25);
    const PlanReplay& got = view.planReplays().first();
    EXPECT_NE(got.outcome, NoTape);
    EXPECT_EQ(got.outcome, expected.outcome);
    EXPECT_EQ(got.exitMs, expected.exitMs);
    EXPECT_NEAR(got.exitPrice, expected.exitPrice, 1e-9);
}
