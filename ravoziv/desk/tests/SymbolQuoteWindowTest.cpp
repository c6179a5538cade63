// The quote card against a real engine's bars: waiting without bars, the live card, the verdict
// alpha of its bid and ask as they age, the badge and its fitting, the contract match of books.
#include "desk/SymbolQuoteWindow.h"

#include "DeskTestKit.h"
#include "desk/DeskBars.h"
#include "engine_bridge/EngineHandle.h"
#include "market/NewYorkClock.h"
#include "trading/panels/Freshness.h"

#include <QApplication>
#include <QDate>

#include <tuple>
#include <vector>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

// The bid and ask row: y from 14 + 26 + 34 + 22, baseline 10 lower.
const QRect kBidValue(34, 94, 60, 16);
const QRect kAskValue(124, 94, 60, 16);

std::vector<QuorvaneBar> risingBars(int count, double start) {
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < count; ++i) {
        QuorvaneBar b{};
        b.time = 1786530000 + i * 60;
        b.open = start + i;
        b.close = start + i + 0.5;
        b.high = b.close + 0.25;
        b.low = b.open - 0.25;
        b.volume = 10;
        bars.push_back(b);
    }
    return bars;
}

class QuoteCard : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        card = std::make_unique<SymbolQuoteWindow>(&engine);
        card->resize(300, 260);
        card->show();
        QApplication::processEvents();
    }
    EngineHandle engine;
    std::unique_ptr<SymbolQuoteWindow> card;
};

} // namespace

TEST_F(QuoteCard, WaitsWithoutBarsAndPaintsTheCardWithThem) {
    card->setSymbol(QStringLiteral("DESKQ"));
    QImage img = shot(*card);
    EXPECT_EQ(countNear(img, img.rect(), kLong, 30), 0);
    EXPECT_GT(countNear(img, QRect(10, 110, 120, 30), kTextDimmed, 60), 5) << "Waiting…";

    ingestBars(QStringLiteral("DESKQ"), risingBars(30, 100));
    img = shot(*card);
    EXPECT_EQ(img.pixel(150, 5), QColor(0x0A, 0x0A, 0x0E).rgb());
    // A rising history: the change, the range marker, the line and the dot are in the long colour.
    EXPECT_GT(countNear(img, QRect(0, 150, 300, 110), kLong, 30), 30);
    EXPECT_EQ(countNear(img, img.rect(), kShort, 30), 0);
    // The card recorded the bars it read.
    EXPECT_EQ(freshness::Registry::instance().mark(QStringLiteral("DESKQ")).source, freshness::Source::Bar);
}

TEST_F(QuoteCard, BidAndAskFadeAndBadgeAsTheyAge) {
    ingestBars(QStringLiteral("ES"), risingBars(20, 5000));
    card->setBidAsk(QStringLiteral("ESZ5"), 5019.25, 5019.5); // the contract of the root
    ASSERT_DOUBLE_EQ(card->bid(), 5019.25);
    const QRect badgeArea(200, 94, 90, 16);
    const QColor amber = kLedReconnecting;
    const struct {
        std::int64_t ageMs;
        int minBrightBid; // pixels of the bid in full long colour
        int amberBadge;   // degraded badge pixels
        int redBadge;     // stale badge pixels
    } cases[] = {{1000, 8, 0, 0}, {5000, 8, 1, 0}, {15000, 0, 0, 1}};
    const std::int64_t stamp = card->bidAskStampMs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ageMs);
        fixedNowMsRef() = stamp + c.ageMs;
        const QImage img = shot(*card);
        const int bright = countNear(img, kBidValue, kLong, 20);
        if (c.minBrightBid > 0)
            EXPECT_GE(bright, c.minBrightBid);
        else
            EXPECT_EQ(bright, 0) << "a stale bid is drawn at alpha 140";
        EXPECT_EQ(countNear(img, badgeArea, amber, 40) > 0, c.amberBadge > 0);
        EXPECT_EQ(countNear(img, badgeArea, kLedOffline, 40) > 0, c.redBadge > 0);
    }
    // A stale bid is the long colour blended at 140/255 over the card.
    fixedNowMsRef() = stamp + 15000;
    const QImage stale = shot(*card);
    const QColor bg(0x0A, 0x0A, 0x0E);
    const QColor faded(int(bg.red() + (kLong.red() - bg.red()) * 140 / 255),
                       int(bg.green() + (kLong.green() - bg.green()) * 140 / 255),
                       int(bg.blue() + (kLong.blue() - bg.blue()) * 140 / 255));
    EXPECT_GT(countNear(stale, kBidValue, faded, 24), 5);
}

TEST_F(QuoteCard, BooksOfOtherSymbolsAndEmptyBooks) {
    card->setBidAsk(QStringLiteral("NQ"), 20000, 20001);
    EXPECT_EQ(card->bid(), 0.0);
    EXPECT_EQ(card->bidAskStampMs(), 0);
    card->setBidAsk(QStringLiteral("es"), 5000, -1);
    EXPECT_EQ(card->ask(), 0.0);
    EXPECT_EQ(card->bidAskStampMs(), kNowMs);
    card->setBidAsk(QStringLiteral("ES"), 0, 0);
    EXPECT_EQ(card->bidAskStampMs(), 0);
    card->setBidAsk(QStringLiteral("ES"), 5000, 5001);
    card->setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(card->bid(), 0.0);
    EXPECT_EQ(card->bidAskStampMs(), 0);
    EXPECT_EQ(card->symbolKey(), deskBarKey(QStringLiteral("NQ")));
}

TEST_F(QuoteCard, AStampFarAheadReadsNoDataAndANarrowCardDropsTheBadge) {
    ingestBars(QStringLiteral("ES"), risingBars(20, 5000));
    card->setBidAsk(QStringLiteral("ES"), 5019.25, 5019.5);
    fixedNowMsRef() = card->bidAskStampMs() - 3000;
    QImage img = shot(*card);
    EXPECT_EQ(countNear(img, kBidValue, kLong, 20), 0);
    EXPECT_GT(countNear(img, QRect(200, 94, 90, 16), kTextDimmed, 30), 0) << "NO DATA";

    fixedNowMsRef() = card->bidAskStampMs() + 15000;
    card->resize(190, 260);
    QApplication::processEvents();
    img = shot(*card);
    const int askEnd = 124 + 60;
    EXPECT_EQ(countNear(img, QRect(askEnd, 94, 190 - askEnd, 16), kLedOffline, 40), 0);
}

// A long climb on earlier days, then a day that falls from yesterday's close: the card reads the
// fall (as the watchlist does), not the climb since the history's first bar, and its range is
// the day's, so the marker sits near the day's low rather than near the history's top.
TEST_F(QuoteCard, ChangeAndRangeAreTheDaysNotTheHistorys) {
    constexpr std::int64_t kDay = 86400;
    constexpr std::int64_t kMidnight = 1786492800; // a UTC midnight
    std::vector<QuorvaneBar> bars;
    const auto add = [&](std::int64_t time, double open, double close) {
        QuorvaneBar b{};
        b.time = time;
        b.open = open;
        b.close = close;
        b.high = std::max(open, close) + 0.25;
        b.low = std::min(open, close) - 0.25;
        b.volume = 10;
        bars.push_back(b);
    };
    for (int i = 0; i < 50; ++i) // yesterday: 50 up to 100
        add(kMidnight - kDay + 3600 + i * 60, 50 + i, 51 + i);
    for (int i = 0; i < 6; ++i) // today: 101 down to 95, last 96
        add(kMidnight + 3600 + i * 60, 101 - i, 100 - i);
    add(kMidnight + 3600 + 6 * 60, 95, 96);
    ingestBars(QStringLiteral("DESKD"), bars);

    const SessionQuote q = sessionQuoteOf(QStringLiteral("DESKD"), bars);
    EXPECT_DOUBLE_EQ(q.reference, 100.0) << "yesterday's last close";
    EXPECT_DOUBLE_EQ(q.last, 96.0);
    EXPECT_DOUBLE_EQ(q.high, 101.25);
    EXPECT_DOUBLE_EQ(q.low, 94.75);
    const std::vector<QuorvaneBar> todayOnly(bars.end() - 7, bars.end());
    EXPECT_DOUBLE_EQ(sessionQuoteOf(QStringLiteral("DESKD"), todayOnly).reference, 101.0) << "no earlier day: the day's first open";

    // ES at 21:00 New York in winter (02:00 UTC): the day began at the 18:00 reopen, so the change
    // runs from Monday's 16:59 close and the range holds the evening's bars before the UTC midnight.
    std::vector<QuorvaneBar> es;
    const QDate mon(2027, 1, 4);
    for (const auto& [h, m, close] : {std::tuple{16, 59, 200.0}, {18, 0, 190.0}, {18, 59, 195.0}, {21, 0, 196.0}}) {
        QuorvaneBar b{};
        b.time = newYorkMs(mon, QTime(h, m)) / 1000;
        b.open = b.high = b.low = b.close = close;
        es.push_back(b);
    }
    const SessionQuote evening = sessionQuoteOf(QStringLiteral("ES"), es);
    EXPECT_DOUBLE_EQ(evening.reference, 200.0) << "Monday's close";
    EXPECT_DOUBLE_EQ(evening.low, 190.0) << "the 18:00 reopen's bar is today's";

    card->setSymbol(QStringLiteral("DESKD"));
    const QImage img = shot(*card);
    // The change row (baseline 14 + 26 + 34 + 13) is in the short colour: down 4 from 100.
    const QRect changeRow(10, 74, 200, 18);
    EXPECT_GT(countNear(img, changeRow, kShort, 30), 5);
    EXPECT_EQ(countNear(img, changeRow, kLong, 30), 0);
    // The range marker (y 116..126 over x 38..290): (96 - 94.75) / 6.5 of the way, so left.
    const QRect leftThird(38, 116, 84, 10), rightPart(122, 116, 168, 10);
    EXPECT_GT(countNear(img, leftThird, kShort, 30), 5);
    EXPECT_EQ(countNear(img, rightPart, kShort, 30), 0);
}

TEST(QuoteDecimals, FromTheTick) {
    const struct {
        const char* symbol;
        int decimals;
    } cases[] = {{"ES", 2}, {"6J", 7}, {"ZN", 6}, {"CL", 2}, {"AAPL", 2}, {"YM", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(quotePriceDecimals(QString::fromUtf8(c.symbol)), c.decimals) << c.symbol;
}
