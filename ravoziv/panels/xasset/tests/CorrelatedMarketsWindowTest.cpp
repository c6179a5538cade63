// The correlated markets panel: the complex a symbol opens, quotes and their minutes, history
// seeded one symbol at a time and never over live minutes, the store's cap, engine bars taken
// only at one-minute spacing, the correlations' windows and minimum counts, the dated contract
// that reads its root's seeded minutes, live prints and their flash, the status before the
// first quotes, and the columns at the three widths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <utility>
#include <memory>
#include <vector>

#include "LocaleScope.h"
#include "MachineClock.h"
#include "GlyphRuns.h"
#include "OutsidePanelTestKit.h"
#include "PaintedCaptionFit.h"
#include "core/FrameClock.h"
#include "core/numtext.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/TradeTick.h"
#include "engine_bridge/EngineHandle.h"
#include "panels/xasset/CorrelatedMarketsWindow.h"
#include "selftest/FixedClock.h"
#include "services/SharedNetworkAccess.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::outsidetest;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpRequestRecord;

namespace {

constexpr int64_t kCorrNowMs = 1786492800000; // 2026-08-12 00:00:00 UTC, a whole minute
constexpr int64_t kCorrNowSec = kCorrNowMs / 1000;

// A deterministic random walk: the anchor's shocks, and a partner's that share `beta` of them.
QJsonArray corrWalk(int minutes, double start, double beta, uint64_t seed, int64_t endSec = kCorrNowSec - 60) {
    QJsonArray out;
    double a = start;
    uint64_t x = 88172645463325252ULL, y = seed * 2654435761ULL + 1;
    for (int i = minutes - 1; i >= 0; --i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        y ^= y << 13, y ^= y >> 7, y ^= y << 17;
        const double common = double(x % 2001) / 1000.0 - 1.0;
        const double own = double(y % 2001) / 1000.0 - 1.0;
        a *= std::exp(0.001 * (beta * common + std::sqrt(std::max(0.0, 1 - beta * beta)) * own));
        out.append(QJsonObject{{QStringLiteral("time"), double(endSec - 60LL * i)}, {QStringLiteral("close"), a}});
    }
    return out;
}

QByteArray ohlcOf(const QJsonArray& bars) {
    return QJsonDocument(QJsonObject{{QStringLiteral("ohlc"), bars}}).toJson(QJsonDocument::Compact);
}

class CorrelatedTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kCorrNowMs;
        ASSERT_TRUE(outside.started);
        outside.service.setReply(QStringLiteral("/api/panels/batch-quote"), HttpReply::json(R"({"quotes":[]})"));
        outside.service.setReply(QStringLiteral("/api/chart"), HttpReply::json(R"({"ohlc":[]})"));
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    // Shows the panel and waits for its quotes and the whole history queue.
    bool showAndSeed(CorrelatedMarketsWindow& panel) {
        const int answers = 1 + int(QStringList(QStringList{panel.root()} + panel.currentComplex()).size());
        return answersAfter(&panel, answers, [&] { panel.show(); });
    }
    // Each panel shown at the dock's size, seeded and painted once, as the desk first draws it.
    bool showSeedAndPaint(std::initializer_list<CorrelatedMarketsWindow*> panels) {
        for (CorrelatedMarketsWindow* p : panels) {
            p->resize(520, 640);
            if (!showAndSeed(*p))
                return false;
            p->ensureContentCache(1.0);
        }
        return true;
    }
    OutsideOnLoopback outside;
};

// A quote whose last lies far outside its own day's range (a hostile or broken reply): where the
// last stands in the range reads 0 or 100, never a percentage rounded past any integer
// ("-9223372036854775808%").
TEST_F(CorrelatedTest, ALastFarOutsideItsRangeStandsAtTheRangesEdge) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(900, 640);
    struct Case {
        double last;
        const char* shown;
    };
    for (const Case c : {Case{1e308, "100%"}, Case{1e-300, "0%"}}) {
        SCOPED_TRACE(c.shown);
        panel.onQuotes(QJsonDocument(QJsonObject{{"quotes", QJsonArray{QJsonObject{{"symbol", "ES"},
                                                                                   {"last", c.last},
                                                                                   {"high", 5010.0},
                                                                                   {"low", 4990.0},
                                                                                   {"prev_close", 4995.0}}}}})
                           .toJson(QJsonDocument::Compact));
        const QStringList texts = paneltest::paintedTexts(&panel);
        const QString all = texts.join(QLatin1Char('|'));
        EXPECT_FALSE(all.contains(QLatin1String("9223372036854775808"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral(" \u00b7 %1").arg(QLatin1String(c.shown)))) << all.toStdString();
    }
}

// A day's change the quote sends as null or as a text is no change, never a flat 0.00%: the
// row reads the dash, as when the field is left out; a change of exactly 0 is measured flat and
// reads "0.00%", without the plus of a rise.
TEST_F(CorrelatedTest, AChangeTheQuoteLacksIsNoFlatDay) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    struct Case {
        const char* name;
        QJsonValue change;
        bool measured;
    };
    const Case cases[] = {
        {"null", QJsonValue(QJsonValue::Null), false},
        {"a text", QJsonValue(QStringLiteral("0.5")), false},
        {"left out", QJsonValue(QJsonValue::Undefined), false},
        {"flat", QJsonValue(0.0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject quote{{"symbol", "ES"}, {"last", 5000.25}};
        if (!c.change.isUndefined())
            quote.insert(QStringLiteral("change_pct"), c.change);
        panel.onQuotes(QJsonDocument(QJsonObject{{"quotes", QJsonArray{quote}}}).toJson(QJsonDocument::Compact));
        EXPECT_EQ(panel.anchor().hasChange, c.measured);
        const QStringList painted = paneltest::paintedTexts(&panel);
        const QString all = painted.join(QLatin1Char('|'));
        EXPECT_EQ(painted.contains(QLatin1String("0.00%")), c.measured) << all.toStdString();
        EXPECT_FALSE(all.contains(QLatin1String("+0.00%"))) << all.toStdString();
    }
}

TEST_F(CorrelatedTest, TheComplexOfASymbol) {
    struct ComplexCase {
        const char* symbol;
        const char* root;
        QStringList complex;
        int sectors;
    };
    const ComplexCase cases[] = {
        {"", "ES", {"SPY", "QQQ", "NQ", "YM", "RTY", "VIX"}, 11},
        {"MESZ5", "ES", {"SPY", "QQQ", "NQ", "YM", "RTY", "VIX"}, 11},
        {"BTCUSDT", "BTC", {"ETH-PERP", "SOL-PERP", "NQ", "QQQ"}, 11},
        {"AAPL", "AAPL", {"SPY", "QQQ", "VIX", "NQ"}, 11},
        {"SPY", "SPY", {"QQQ", "VIX", "NQ"}, 11},
        {"XLK", "XLK", {"SPY", "QQQ", "VIX", "NQ"}, 10},
        {"NQ", "NQ", {"QQQ", "XLK", "SPY", "NVDA", "AAPL", "MSFT"}, 10},
        {"CL", "CL", {"XLE", "NG", "DXY", "6E", "SPY"}, 10},
    };
    for (const ComplexCase& c : cases) {
        SCOPED_TRACE(c.symbol);
        SymbolBus bus;
        bus.setSymbol(QLatin1String(c.symbol));
        QStringList emitted;
        CorrelatedMarketsWindow panel(nullptr, &bus);
        EXPECT_EQ(panel.symbol(), *c.symbol ? bus.symbol() : QStringLiteral("ES"));
        EXPECT_EQ(panel.root(), QLatin1String(c.root));
        QStringList complex;
        for (const CorrelatedMarketsWindow::Row& r : panel.complexRows())
            complex.append(r.symbol);
        EXPECT_EQ(complex, c.complex);
        EXPECT_EQ(panel.sectorRows().size(), c.sectors);
        for (const CorrelatedMarketsWindow::Row& r : panel.sectorRows())
            EXPECT_FALSE(complex.contains(r.symbol)) << "listed once";
        EXPECT_EQ(panel.currentComplex().size(), complex.size() + c.sectors);
    }
    // A symbol change rebuilds and says what the feed must carry; the same text changes nothing.
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ES"));
    CorrelatedMarketsWindow panel(nullptr, &bus);
    QList<QStringList> said;
    QObject::connect(&panel, &CorrelatedMarketsWindow::complexChanged, [&](const QStringList& s) { said.append(s); });
    panel.onSymbolChanged(QStringLiteral("ES"));
    EXPECT_TRUE(said.isEmpty());
    bus.setSymbol(QStringLiteral("GC"));
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0].mid(0, 5), (QStringList{"SI", "DXY", "6E", "GLD", "TLT"}));
}

TEST_F(CorrelatedTest, QuotesFillRowsAndMinutesUntilLivePrintsTakeOver) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    outside.service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        HttpReply::json(R"({"quotes":[{"symbol":"es","last":5000.25,"change_pct":0.5,"high":5010,"low":4990,
            "volume":900000,"avg_volume":300000,"open":4995,"prev_close":4975},
            {"symbol":"DXY","last":104.2,"change_pct":-0.1},{"symbol":"XLE","last":90,"volume":5}]})"));
    ASSERT_TRUE(showAndSeed(panel));
    const QList<HttpRequestRecord> quotes = outside.service.requestsFor(QStringLiteral("/api/panels/batch-quote"));
    ASSERT_EQ(quotes.size(), 1);
    const QStringList asked = quotes[0].queryItem(QStringLiteral("symbols")).split(QLatin1Char(','));
    EXPECT_EQ(asked.first(), QStringLiteral("ES"));
    EXPECT_EQ(asked.last(), QStringLiteral("DXY"));
    EXPECT_EQ(asked.size(), 1 + 6 + 11 + 1);

    EXPECT_EQ(panel.anchor().last, 5000.25) << "quote symbols match in any case";
    EXPECT_TRUE(panel.anchor().hasChange);
    EXPECT_EQ(panel.anchor().avgVolume, 300000);
    EXPECT_EQ(panel.dxyRow().symbol, QStringLiteral("DXY"));
    EXPECT_EQ(panel.dxyRow().changePct, -0.1);
    const auto xle = std::find_if(panel.sectorRows().begin(), panel.sectorRows().end(),
                                  [](const auto& r) { return r.symbol == QLatin1String("XLE"); });
    ASSERT_NE(xle, panel.sectorRows().end());
    EXPECT_FALSE(xle->hasChange);
    EXPECT_EQ(panel.series().value(QStringLiteral("ES")).value(kCorrNowSec), 5000.25);
    EXPECT_TRUE(panel.statusText().startsWith(QStringLiteral("LIVE")));

    // A print takes over the price; later quotes update the day and add minutes only.
    // The change is that of the price shown, against the quote's previous close: a print far from
    // the quote never sits beside the quote's own percent.
    panel.setLastTrade(QStringLiteral("ESU6"), 5001.0);
    EXPECT_TRUE(panel.anchor().live);
    EXPECT_EQ(panel.anchor().tickDir, +1);
    EXPECT_FALSE(panel.flashTimerActive()) << "the symbol's own figures in the header draw no flash";
    const double liveChange = (5001.0 / 4975 - 1) * 100;
    EXPECT_DOUBLE_EQ(panel.anchor().changePct, liveChange);
    panel.setLastTrade(QStringLiteral("ES"), 4179.0);
    EXPECT_DOUBLE_EQ(panel.anchor().changePct, (4179.0 / 4975 - 1) * 100) << "a print 16 % down reads 16 % down";
    panel.setLastTrade(QStringLiteral("ES"), 5001.0);
    fixedNowMsRef() = kCorrNowMs + 60000;
    ASSERT_TRUE(answersAfter(&panel, 1, [&] { panel.refreshQuotes(); }));
    EXPECT_EQ(panel.anchor().last, 5001.0);
    EXPECT_DOUBLE_EQ(panel.anchor().changePct, liveChange) << "a later quote keeps the live price's change";
    EXPECT_EQ(panel.series().value(QStringLiteral("ES")).value(kCorrNowSec + 60), 5000.25);
    // The same price again: no flash, no direction change.
    panel.setLastTrade(QStringLiteral("ES"), 5001.0);
    EXPECT_EQ(panel.anchor().tickDir, +1);
    panel.setLastTrade(QStringLiteral("ES"), 0.0);
    EXPECT_EQ(panel.anchor().last, 5001.0) << "a price of zero is no print";

    // A failure keeps the rows and says so.
    outside.service.setReply(QStringLiteral("/api/panels/batch-quote"), HttpReply::json("{}", 404));
    ASSERT_TRUE(answersAfter(&panel, 1, [&] { panel.refreshQuotes(); }));
    EXPECT_EQ(panel.statusText(), QStringLiteral("STALE"));
    EXPECT_DOUBLE_EQ(panel.anchor().changePct, liveChange);
    panel.onQuotes("[]");
    EXPECT_EQ(panel.lastError(), QStringLiteral("bad json"));
    panel.onQuotes("{}");
    EXPECT_EQ(panel.lastError(), QString()) << "an object without quotes is an empty answer";
    EXPECT_EQ(panel.lastQuotesMs(), kCorrNowMs + 60000);
}

// The flash timer repaints 30 times a second: it runs only while a row flashes on a panel that
// is shown. Hidden behind another tab mid-flash it stops at once (nothing paints there to stop
// it); shown, it stops after the last flash's end, and the next changed print starts it again.
TEST_F(CorrelatedTest, TheFlashTimerRunsOnlyWhileARowFlashesOnAShownPanel) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    panel.ensureContentCache(1.0);
    const QString row = panel.complexRows().first().symbol;
    panel.setLastTrade(row, 5000.0);
    EXPECT_FALSE(panel.flashTimerActive()) << "a first print has nothing to differ from";
    panel.setLastTrade(row, 5000.25);
    ASSERT_TRUE(panel.flashTimerActive());
    panel.hide();
    EXPECT_FALSE(panel.flashTimerActive()) << "hidden mid-flash";
    panel.setLastTrade(row, 5000.5);
    EXPECT_FALSE(panel.flashTimerActive()) << "a print on a hidden panel";

    panel.show();
    panel.setLastTrade(row, 5000.75);
    ASSERT_TRUE(panel.flashTimerActive());
    fixedNowMsRef() += 1000;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.flashTimerActive(); }, 20000)) << "the flash has ended";
    panel.setLastTrade(row, 5000.75);
    EXPECT_FALSE(panel.flashTimerActive()) << "the same price again";
    panel.setLastTrade(row, 5000.5);
    EXPECT_TRUE(panel.flashTimerActive()) << "the next move";
}

// A flash repaints the panel 30 times a second while it runs: only a row the last frame painted
// has one to show. The symbol's own figures in the header and a row cut off at the panel's
// bottom are drawn again once for their new price and start no flash frames; a painted row's
// move animates.
TEST_F(CorrelatedTest, OnlyAPaintedRowsMoveStartsFlashFrames) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    // As short as the panel goes: the sector funds at the bottom are cut off.
    panel.resize(panel.minimumSize());
    ASSERT_TRUE(showAndSeed(panel));
    panel.ensureContentCache(1.0);
    const auto cutOff =
        std::find_if(panel.sectorRows().begin(), panel.sectorRows().end(), [](const auto& r) { return !r.shown; });
    ASSERT_NE(cutOff, panel.sectorRows().end()) << "every row fits: the panel is not short enough";
    ASSERT_TRUE(panel.complexRows().first().shown);
    struct Case {
        QString symbol;
        bool flashes;
        const char* what;
    };
    const Case cases[] = {
        {panel.root(), false, "the symbol's own figures"},
        {cutOff->symbol, false, "a row cut off at the bottom"},
        {panel.complexRows().first().symbol, true, "a painted row"},
    };
    for (const Case& c : cases) {
        panel.setLastTrade(c.symbol, 100.0);
        panel.ensureContentCache(1.0);
        fixedNowMsRef() += 1000;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.flashTimerActive(); }, 20000)) << c.what;
        panel.ensureContentCache(1.0);
        const int drawn = panel.regenCount();
        panel.setLastTrade(c.symbol, 100.25);
        EXPECT_EQ(panel.flashTimerActive(), c.flashes) << c.what;
        panel.ensureContentCache(1.0);
        EXPECT_EQ(panel.regenCount(), drawn + 1) << c.what << ": the new price is drawn once";
        if (c.flashes)
            EXPECT_TRUE(QTest::qWaitFor([&] { return panel.regenCount() > drawn + 1; }, 20000))
                << c.what << ": its flash is animated";
    }
}

// A dock often shows only the top of the panel: a painted row below the part in sight takes its
// new price without a wash, so no flash frames run for it and its kept picture is the plain row
// a whole paint draws; a row in sight still flashes.
TEST_F(CorrelatedTest, ARowOutOfSightTakesItsPriceWithoutAFlash) {
    QWidget dock;
    dock.resize(520, 200);
    auto* panel = new CorrelatedMarketsWindow(nullptr, nullptr, &dock);
    panel->resize(520, 640);
    ASSERT_TRUE(answersAfter(panel, 1 + int(QStringList(QStringList{panel->root()} + panel->currentComplex()).size()),
                             [&] { dock.show(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    panel->ensureContentCache(1.0);
    const auto below = std::find_if(panel->sectorRows().begin(), panel->sectorRows().end(),
                                    [](const auto& r) { return r.shown && r.paintedY > 220; });
    ASSERT_NE(below, panel->sectorRows().end()) << "no painted row lies below the part in sight";
    const QString hidden = below->symbol, seen = panel->complexRows().first().symbol;
    const int hiddenY = below->paintedY;
    ASSERT_LT(panel->complexRows().first().paintedY + 18, 200);
    const auto band = [&] { return panel->contentCache().toImage().copy(0, hiddenY, panel->width(), 18); };

    panel->setLastTrade(hidden, 100.0);
    panel->ensureContentCache(1.0);
    panel->setLastTrade(hidden, 100.25);
    EXPECT_FALSE(panel->flashTimerActive()) << "a move below the part in sight";
    panel->ensureContentCache(1.0);
    const QImage kept = band();
    fixedNowMsRef() += 1000;
    panel->markContentDirty();
    panel->ensureContentCache(1.0);
    EXPECT_TRUE(kept == band()) << "the kept row is the plain row a whole paint draws";

    panel->setLastTrade(seen, 5000.0);
    panel->setLastTrade(seen, 5000.25);
    EXPECT_TRUE(panel->flashTimerActive()) << "a move in sight flashes";
}

// The trade fan-out hands its batches in a turn later: the batches that come before the loop
// turns are taken by one queued call, print by print in their order, and while a flash runs
// no call is queued at all: its next frame takes them.
TEST_F(CorrelatedTest, BatchesAreTakenOnceATurnOrByTheNextFlashFrame) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    panel.ensureContentCache(1.0);
    const QString row = panel.complexRows().first().symbol;
    struct CallCount : QObject {
        int calls = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            calls += e->type() == QEvent::MetaCall ? 1 : 0;
            return false;
        }
    } queued;
    panel.installEventFilter(&queued);
    const auto batch = [&](std::initializer_list<double> prices) {
        TradeTickList out;
        for (double p : prices) {
            TradeTick t;
            t.symbol = row;
            t.price = p;
            out.append(t);
        }
        return out;
    };
    panel.takeTradesLater(batch({5000.0}));
    panel.takeTradesLater(batch({4999.0, 5001.0}));
    EXPECT_EQ(panel.complexRows().first().last, 0) << "a turn later";
    QCoreApplication::sendPostedEvents(&panel, QEvent::MetaCall);
    EXPECT_EQ(queued.calls, 1) << "one call for both batches";
    EXPECT_EQ(panel.complexRows().first().last, 5001.0) << "the last print of the last batch";
    EXPECT_EQ(panel.complexRows().first().tickDir, +1) << "each print taken in order";
    ASSERT_TRUE(panel.flashTimerActive());

    queued.calls = 0;
    panel.takeTradesLater(batch({5001.25}));
    QCoreApplication::sendPostedEvents(&panel, QEvent::MetaCall);
    EXPECT_EQ(queued.calls, 0) << "a flash runs: no call";
    EXPECT_EQ(panel.complexRows().first().last, 5001.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.complexRows().first().last == 5001.25; }, 20000))
        << "the next frame takes it";
    EXPECT_EQ(queued.calls, 0);
}

// Prints that come while a flash runs wait for its next frame. When the frames stop before it
// comes (a whole paint finds no wash left, the panel is hidden), those prints are taken a turn
// later, and so is every batch after them: none waits for a frame that is not coming, which
// left a desk's rows at their old prices, and a market whose first print came then never live.
TEST_F(CorrelatedTest, PrintsWaitingForAFrameThatStopsAreTakenATurnLater) {
    struct Case {
        const char* name;
        std::function<void(CorrelatedMarketsWindow&)> stopFrames;
    };
    const Case cases[] = {
        {"a whole paint with no wash left",
         [](CorrelatedMarketsWindow& p) {
             p.markContentDirty();
             p.ensureContentCache(1.0);
         }},
        {"the panel hidden", [](CorrelatedMarketsWindow& p) { p.hide(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CorrelatedMarketsWindow panel(nullptr, nullptr);
        panel.resize(520, 640);
        ASSERT_TRUE(showAndSeed(panel));
        panel.ensureContentCache(1.0);
        const QString row = panel.complexRows().first().symbol;
        const auto print = [&](double price) {
            TradeTick t;
            t.symbol = row;
            t.price = price;
            panel.takeTradesLater(TradeTickList{t});
        };
        const auto lastIs = [&](double price) {
            return QTest::qWaitFor([&] { return panel.complexRows().first().last == price; }, 20000);
        };
        print(5000.0);
        ASSERT_TRUE(lastIs(5000.0));
        print(5000.25);
        ASSERT_TRUE(lastIs(5000.25));
        ASSERT_TRUE(panel.flashTimerActive()) << "a move in sight flashes";

        fixedNowMsRef() += 5000; // the wash is over before the frame that would end it
        print(5000.5);
        c.stopFrames(panel);
        ASSERT_FALSE(panel.flashTimerActive());
        EXPECT_TRUE(lastIs(5000.5)) << "the print that waited for the stopped frame";
        print(5000.75);
        EXPECT_TRUE(lastIs(5000.75)) << "a batch after it";
        EXPECT_EQ(panel.complexRows().first().tickDir, +1);
    }
}

// The fan-out hands the panel the whole tape, most of it other markets' (the desk's watchlist,
// charts and ladders): a batch of only those costs no call, and the rows still take every print
// of theirs in its order, drawn as a panel handed each print at once draws them.
TEST_F(CorrelatedTest, OtherMarketsBatchesCostNoCallAndTheRowsTakeEachOfTheirPrints) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    CorrelatedMarketsWindow twin(nullptr, nullptr);
    ASSERT_TRUE(showSeedAndPaint({&panel, &twin}));
    const QString a = panel.complexRows().at(0).symbol, b = panel.complexRows().at(1).symbol,
                  fund = panel.sectorRows().at(0).symbol, own = panel.root();
    struct CallCount : QObject {
        int calls = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            calls += e->type() == QEvent::MetaCall ? 1 : 0;
            return false;
        }
    } queued;
    panel.installEventFilter(&queued);
    const auto batch = [](std::initializer_list<std::pair<const char*, double>> prints) {
        TradeTickList out;
        for (const auto& [symbol, price] : prints) {
            TradeTick t;
            t.symbol = QString::fromLatin1(symbol);
            t.price = price;
            out.append(t);
        }
        return out;
    };
    const QByteArray ra = a.toLatin1(), rb = b.toLatin1(), rf = fund.toLatin1(), ro = own.toLatin1();
    const TradeTickList others[] = {batch({{"AAPL", 190.5}, {"MSFT", 410.25}}), batch({{"BTCUSDT", 60000}}),
                                    batch({{"TSLA", 250}, {"AAPL", 190.75}, {"GC", 2400.1}})};
    for (const TradeTickList& other : others) {
        panel.takeTradesLater(other);
        QCoreApplication::sendPostedEvents(&panel, QEvent::MetaCall);
    }
    EXPECT_EQ(queued.calls, 0) << "no row takes these prints";
    const TradeTickList run[] = {
        batch({{"AAPL", 191}, {ra.constData(), 600.0}, {"TSLA", 251}}),
        batch({{rb.constData(), 480.0}, {ra.constData(), 600.5}, {"NVDA", 120}, {ra.constData(), 599.75}}),
        batch({{rf.constData(), 230.0}, {ro.constData(), 6000.25}, {"MSFT", 411}}),
        batch({{"AAPL", 192}}),
        batch({{rf.constData(), 230.5}, {rb.constData(), 479.5}, {ro.constData(), 6000.0}}),
    };
    for (const TradeTickList& prints : run) {
        panel.takeTradesLater(prints);
        QCoreApplication::sendPostedEvents(&panel, QEvent::MetaCall);
        for (const TradeTick& t : prints)
            twin.setLastTrade(t.symbol, t.price);
    }
    EXPECT_GE(queued.calls, 1) << "the first batch with a row's print is taken a turn later";
    EXPECT_LE(queued.calls, 1 + int(std::size(run))) << "at most one call a batch";
    const auto sameRows = [&] {
        if (panel.anchor().last != twin.anchor().last)
            return false;
        for (qsizetype i = 0; i < panel.complexRows().size(); ++i)
            if (panel.complexRows()[i].last != twin.complexRows()[i].last)
                return false;
        for (qsizetype i = 0; i < panel.sectorRows().size(); ++i)
            if (panel.sectorRows()[i].last != twin.sectorRows()[i].last)
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(sameRows, 20000)) << "a flash frame takes what came during it";
    EXPECT_EQ(panel.complexRows().at(0).last, 599.75) << "the last of the row's prints, taken in order";
    EXPECT_EQ(panel.complexRows().at(0).tickDir, -1);
    EXPECT_EQ(panel.complexRows().at(1).tickDir, twin.complexRows().at(1).tickDir);
    EXPECT_EQ(panel.sectorRows().at(0).tickDir, twin.sectorRows().at(0).tickDir);
    EXPECT_TRUE(panel.series() == twin.series()) << "every print's minute";
    fixedNowMsRef() += 5000; // past every wash
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.flashTimerActive(); }, 20000));
    panel.ensureContentCache(1.0);
    twin.markContentDirty();
    twin.ensureContentCache(1.0);
    EXPECT_TRUE(panel.contentCache().toImage() == twin.contentCache().toImage());
}

// The symbol's own prints start no flash, so no frame takes them: a fast tape's batch of them is
// worked into the panel's bands once, after its last print, not once a print, and the kept
// picture is what a panel handed each print at once draws.
TEST_F(CorrelatedTest, ABatchOfTheSymbolsOwnPrintsIsMarkedForPaintOnce) {
    outside.service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"prev_close":4975}]})"));
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    CorrelatedMarketsWindow twin(nullptr, nullptr);
    ASSERT_TRUE(showSeedAndPaint({&panel, &twin}));
    TradeTickList batch;
    for (const double price : {5001.0, 5001.25, 5000.75, 5001.5, 5002.0, 5001.75}) {
        TradeTick t;
        t.symbol = panel.root();
        t.price = price;
        batch.append(t);
    }
    const int gatherings = panel.breadthGatherings();
    panel.takeTradesLater(batch);
    QCoreApplication::sendPostedEvents(&panel, QEvent::MetaCall);
    for (const TradeTick& t : batch)
        twin.setLastTrade(t.symbol, t.price);
    EXPECT_FALSE(panel.flashTimerActive()) << "no frame comes for the symbol's own prints";
    EXPECT_EQ(panel.anchor().last, 5001.75);
    EXPECT_EQ(panel.breadthGatherings() - gatherings, 1) << "the bands worked out once for the batch";
    panel.ensureContentCache(1.0);
    twin.ensureContentCache(1.0);
    EXPECT_TRUE(panel.contentCache().toImage() == twin.contentCache().toImage())
        << "the batch drawn as its prints one by one";
    twin.markContentDirty();
    twin.ensureContentCache(1.0);
    EXPECT_TRUE(panel.contentCache().toImage() == twin.contentCache().toImage()) << "and as the panel drawn whole";
}

// While a flash runs, its frames draw the prints that come between them: a busy tape costs one
// paint a frame, not one a print, and the last price is drawn by the next frame. The frames are
// the frame clock's whole frames, which the ladder's and the chart's frames and the watchlist's
// washes run on: a flash wakes the window no more often than they do.
TEST_F(CorrelatedTest, PricesDuringAFlashWaitForItsNextFrame) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    const QString row = panel.complexRows().first().symbol;
    panel.setLastTrade(row, 5000.0);
    panel.ensureContentCache(1.0);
    panel.setLastTrade(row, 5000.25);
    ASSERT_TRUE(panel.flashTimerActive());
    FrameTimer* frameClock = nullptr;
    for (FrameTimer* t : panel.findChildren<FrameTimer*>())
        if (t->isActive() && t->interval() == 33)
            frameClock = t;
    ASSERT_NE(frameClock, nullptr) << "the flash steps on the frame clock";
    int frames = 0;
    QObject::connect(frameClock, &FrameTimer::timeout, &panel, [&] {
        ++frames;
        EXPECT_EQ(frameClock->frameMs() % frames::kFrameMs, 0) << "a step runs on a whole frame";
    });
    QCoreApplication::processEvents();
    const int drawn = panel.regenCount();
    for (int i = 1; i <= 10; ++i) {
        panel.setLastTrade(row, 5000.25 + 0.25 * i);
        QCoreApplication::processEvents();
    }
    EXPECT_LE(panel.regenCount() - drawn, frames) << "no paint between the flash's frames";
    const int afterPrints = panel.regenCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.regenCount() > afterPrints; }, 20000))
        << "the next frame draws the last price";
    EXPECT_EQ(panel.complexRows().first().last, 5002.75);
}

// Most prints repeat the last price: they change nothing painted, so the panel's picture is not
// drawn again for them; a new price is.
// A print that washes one row redraws that row's band of the picture, not the panel: the tables,
// strips and matrix around it stay as drawn. Mid-flash and once the wash is gone, the picture is
// the one a whole paint at that moment draws.
TEST_F(CorrelatedTest, AFlashRedrawsOnlyItsRowAndLeavesTheWholePicture) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    const QString row = panel.complexRows().first().symbol;
    panel.setLastTrade(row, 5000.0);
    panel.ensureContentCache(1.0);
    const auto wholePicture = [&] {
        panel.markContentDirty();
        panel.ensureContentCache(1.0);
        return panel.contentCache().toImage();
    };

    panel.setLastTrade(row, 5000.25);
    ASSERT_TRUE(panel.flashTimerActive());
    panel.ensureContentCache(1.0);
    const QRect band(0, panel.complexRows().first().paintedY, panel.width(), 18);
    EXPECT_EQ(panel.lastRedraw(), QRegion(band)) << "the washed row alone";
    const QImage washed = panel.contentCache().toImage();
    EXPECT_TRUE(washed == wholePicture()) << "a washed row as the whole paint draws it";

    fixedNowMsRef() += 500; // past the wash
    const int drawn = panel.regenCount();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            panel.ensureContentCache(1.0);
            return panel.regenCount() > drawn && !panel.flashTimerActive();
        },
        20000));
    EXPECT_EQ(panel.lastRedraw(), QRegion(band)) << "the wash cleared from its row alone";
    const QImage cleared = panel.contentCache().toImage();
    EXPECT_FALSE(cleared == washed);
    EXPECT_TRUE(cleared == wholePicture()) << "the flash ends on the whole picture";
}

// The correlations are worked out again every 10 s, most times within the minute of the last
// time: a recompute that moves nothing draws nothing, and one that moves a fund's correlations
// draws that fund's row alone, each time leaving the picture the panel drawn whole shows.
TEST_F(CorrelatedTest, ARecomputeDrawsOnlyTheRowsItsCorrelationsMoved) {
    outside.service.setHandler(QStringLiteral("/api/chart"), [](const HttpRequestRecord& r) {
        const QString s = r.queryItem(QStringLiteral("symbol"));
        if (s == QLatin1String("ES"))
            return HttpReply::json(ohlcOf(corrWalk(200, 5000, 1.0, 1)));
        if (s == QLatin1String("SPY"))
            return HttpReply::json(ohlcOf(corrWalk(200, 500, 0.7, 2)));
        if (s == QLatin1String("XLK"))
            return HttpReply::json(ohlcOf(corrWalk(200, 200, 0.6, 3)));
        return HttpReply::json(R"({"ohlc":[]})");
    });
    // Inside the last seeded minute, so that a print there moves that minute's close.
    fixedNowMsRef() = kCorrNowMs - 30000;
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 700);
    ASSERT_TRUE(showAndSeed(panel));
    panel.ensureContentCache(1.0);
    const auto wholePicture = [&] {
        panel.markContentDirty();
        panel.ensureContentCache(1.0);
        return panel.contentCache().toImage();
    };
    const auto fund = [&]() -> const CorrelatedMarketsWindow::Row& {
        for (const CorrelatedMarketsWindow::Row& r : panel.sectorRows())
            if (r.symbol == QLatin1String("XLK"))
                return r;
        return panel.sectorRows().first();
    };
    ASSERT_EQ(fund().symbol, QStringLiteral("XLK"));
    ASSERT_GE(fund().count, 30) << "a correlation the row shows";

    int drawn = panel.regenCount();
    panel.recomputeCorrelations();
    panel.ensureContentCache(1.0);
    EXPECT_EQ(panel.regenCount(), drawn) << "nothing moved, nothing drawn";

    panel.setLastTrade(QStringLiteral("XLK"), 260.0);
    panel.ensureContentCache(1.0);
    ASSERT_TRUE(fund().shown);
    const double before = fund().r;
    drawn = panel.regenCount();
    panel.recomputeCorrelations();
    ASSERT_NE(fund().r, before) << "the print moved the fund's last minute";
    panel.ensureContentCache(1.0);
    EXPECT_GT(panel.regenCount(), drawn);
    EXPECT_EQ(panel.lastRedraw(), QRegion(QRect(0, fund().paintedY, panel.width(), 18))) << "the fund's row alone";
    const QImage partial = panel.contentCache().toImage();
    EXPECT_TRUE(partial == wholePicture()) << "the row as the whole paint draws it";
}

// A flash's frames on a kept picture of more pixels than the panel's (a screen scaled by whole
// pixels): each frame's row, and the row cleared, as the panel drawn whole at that scale.
TEST_F(CorrelatedTest, AFlashsFramesAtEveryPixelRatioLeaveTheWholePicture) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    const QString row = panel.complexRows().at(1).symbol;
    for (const qreal dpr : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(dpr);
        panel.setLastTrade(row, 5000.0 + 10 * dpr);
        panel.markContentDirty();
        panel.ensureContentCache(dpr);
        fixedNowMsRef() += 500;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.flashTimerActive(); }, 20000));
        const auto wholePicture = [&] {
            const QImage kept = panel.contentCache().toImage();
            panel.markContentDirty();
            panel.ensureContentCache(dpr);
            const QImage whole = panel.contentCache().toImage();
            return kept == whole;
        };
        panel.ensureContentCache(dpr);
        ASSERT_TRUE(wholePicture());
        panel.setLastTrade(row, 5000.25 + 10 * dpr);
        ASSERT_TRUE(panel.flashTimerActive());
        // The print's frame, two of the wash's and the one that clears it.
        for (const int stepMs : {0, 40, 40, 500}) {
            SCOPED_TRACE(stepMs);
            fixedNowMsRef() += stepMs;
            const int drawn = panel.regenCount();
            if (stepMs > 0)
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        panel.ensureContentCache(dpr);
                        return panel.regenCount() > drawn;
                    },
                    20000));
            else
                panel.ensureContentCache(dpr);
            EXPECT_TRUE(wholePicture()) << "the frame as the whole paint draws it";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.flashTimerActive(); }, 20000));
    }
}

// A flash draws its row again over each frame's wash with the same texts: they are laid out for
// the frame that brings them, and the frames after it draw them from that layout, to the same
// pixels as the panel drawn whole.
TEST_F(CorrelatedTest, AFlashsFramesLayItsRowsTextsOutOnce) {
    outside.service.setReply(QStringLiteral("/api/panels/batch-quote"),
                             HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000.25,"prev_close":4975},
                                 {"symbol":"SPY","last":500,"change_pct":0.4,"prev_close":498}]})"));
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    const QString row = QStringLiteral("SPY");
    ASSERT_EQ(panel.complexRows().first().symbol, row);
    panel.setLastTrade(row, 500);
    panel.ensureContentCache(1.0);
    fixedNowMsRef() += 500;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.flashTimerActive(); }, 20000));
    panel.ensureContentCache(1.0);

    const int before = panel.rowTextLayouts();
    panel.setLastTrade(row, 500.5);
    ASSERT_TRUE(panel.flashTimerActive());
    panel.ensureContentCache(1.0);
    const int laidOut = panel.rowTextLayouts();
    EXPECT_GT(laidOut, before) << "the new price and move are laid out";
    for (const int stepMs : {40, 40, 500}) {
        SCOPED_TRACE(stepMs);
        fixedNowMsRef() += stepMs;
        const int drawn = panel.regenCount();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                panel.ensureContentCache(1.0);
                return panel.regenCount() > drawn;
            },
            20000));
        EXPECT_EQ(panel.rowTextLayouts(), laidOut) << "a frame of the wash lays out nothing";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.flashTimerActive(); }, 20000));
    const QImage kept = panel.contentCache().toImage();
    panel.markContentDirty();
    panel.ensureContentCache(1.0);
    EXPECT_TRUE(kept == panel.contentCache().toImage()) << "the flash ends on the whole picture";
}

// The symbol's own print changes its strip above the rows and every row's lead over it, and the
// header's age turns each second: those are drawn again, not the column heads, the banners, the
// matrix or the legend. After every input the kept picture is the panel drawn whole, on an
// English desk and on a mirrored Arabic one.
TEST_F(CorrelatedTest, TheSymbolsPrintDrawsItsStripAndTheLeadsNotThePanel) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    outside.service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"high":5010,"low":4990,
            "volume":900000,"avg_volume":300000,"open":4995,"prev_close":4975},
            {"symbol":"NQ","last":18000,"change_pct":0.8,"high":18100,"low":17900,"prev_close":17857,
             "volume":500000,"avg_volume":400000},
            {"symbol":"YM","last":39000,"change_pct":-0.2,"prev_close":39078,"high":39200,"low":38900},
            {"symbol":"RTY","last":2100,"change_pct":0.1,"prev_close":2097.9},
            {"symbol":"XLK","last":200,"change_pct":1.2},{"symbol":"XLU","last":70,"change_pct":-0.4},
            {"symbol":"XLE","last":90,"change_pct":0.3},{"symbol":"DXY","last":104.2,"change_pct":-0.1}]})"));
    struct Desk {
        const char* locale;
        int width;
    };
    // What each step does: a print (symbol, price) after the clock moved on by `laterMs`, and
    // whether only the bands above the rows and the rows' own cells may be drawn again.
    struct Step {
        const char* symbol;
        double price;
        int laterMs;
        bool bandsAndRows;
    };
    const Step steps[] = {{"ES", 5003.0, 0, true},    {"ES", 5003.0, 0, true},     {"NQ", 18010.0, 1500, true},
                          {"ES", 4960.0, 200, true},  {"ES", 4961.25, 2300, true}, {"YM", 38990.0, 0, true},
                          {"ES", 4961.5, 1000, true}, {"XLU", 75.0, 0, false},     {"ES", 4962.0, 600, true}};
    for (const Desk desk : {Desk{"en", 520}, Desk{"ar", 900}}) {
        SCOPED_TRACE(desk.locale);
        setCurrentLocale(QString::fromLatin1(desk.locale));
        fixedNowMsRef() = kCorrNowMs;
        CorrelatedMarketsWindow kept(nullptr, nullptr);
        CorrelatedMarketsWindow whole(nullptr, nullptr);
        for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
            panel->resize(desk.width, 640);
            ASSERT_TRUE(showAndSeed(*panel));
        }
        kept.ensureContentCache(1.0);
        // Column heads, the first banner and its first row: what no symbol's print touches.
        const QRect heads(0, 60, desk.width, 32);
        int step = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(step++);
            fixedNowMsRef() += s.laterMs;
            const int drawn = kept.regenCount();
            for (CorrelatedMarketsWindow* panel : {&kept, &whole})
                panel->setLastTrade(QString::fromLatin1(s.symbol), s.price);
            // While a row's wash runs, its next frame draws what the prints changed.
            if (kept.flashTimerActive())
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        kept.ensureContentCache(1.0);
                        return kept.regenCount() > drawn;
                    },
                    20000));
            kept.ensureContentCache(1.0);
            whole.markContentDirty();
            whole.ensureContentCache(1.0);
            ASSERT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
                << "the kept picture is the panel drawn whole";
            if (kept.regenCount() == drawn || !s.bandsAndRows)
                continue;
            EXPECT_FALSE(kept.lastRedraw().intersects(heads)) << "drawn again: the column heads";
            int area = 0;
            for (const QRect& r : kept.lastRedraw())
                area += r.width() * r.height();
            EXPECT_LT(area, desk.width * 640 / 3);
        }
        EXPECT_GT(kept.regenCount(), 5);
    }
}

// A dock shows part of the panel in its scroll area. A print on a row scrolled out of sight asks
// the window for no repaint (nothing of it could be painted), and the kept picture still takes
// the row: scrolled back, the panel shows it as drawn whole.
TEST_F(CorrelatedTest, APrintOutOfSightAsksForNoRepaintAndShowsWhenScrolledBack) {
    outside.service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"prev_close":4975},
            {"symbol":"SPY","last":500,"change_pct":0.2,"prev_close":499},
            {"symbol":"QQQ","last":430,"change_pct":1.5,"prev_close":423.6},{"symbol":"DXY","last":104.2}]})"));
    QScrollArea area;
    area.resize(540, 220);
    auto* panel = new CorrelatedMarketsWindow(nullptr, nullptr);
    panel->resize(520, 640);
    area.setWidget(panel);
    const int answers = 1 + int(QStringList(QStringList{panel->root()} + panel->currentComplex()).size());
    ASSERT_TRUE(answersAfter(panel, answers, [&] { area.show(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    struct Counts : QObject {
        QWidget* panel = nullptr;
        int requests = 0, paints = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::UpdateRequest)
                ++requests;
            else if (o == panel && e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counts;
    counts.panel = panel;
    area.installEventFilter(&counts);
    panel->installEventFilter(&counts);
    const auto scrollTo = [&](int value) {
        const int painted = counts.paints;
        area.verticalScrollBar()->setValue(value);
        return QTest::qWaitFor([&] { return counts.paints > painted; }, 20000);
    };
    ASSERT_TRUE(scrollTo(area.verticalScrollBar()->maximum())) << "the panel's foot comes into sight";
    QCoreApplication::sendPostedEvents();
    const CorrelatedMarketsWindow::Row& spy = panel->complexRows().first();
    ASSERT_EQ(spy.symbol, QStringLiteral("SPY"));
    ASSERT_TRUE(spy.shown);
    ASSERT_FALSE(panel->visibleRegion().intersects(QRect(0, spy.paintedY, panel->width(), 18)));

    counts.requests = 0;
    // Within the moves the columns' scales already hold: the row's cells alone change.
    panel->setLastTrade(QStringLiteral("SPY"), 499.5);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counts.requests, 0) << "a row out of sight asks for no repaint";
    EXPECT_FALSE(panel->flashTimerActive());
    EXPECT_EQ(spy.last, 499.5);

    ASSERT_TRUE(scrollTo(0)) << "the row comes back into sight";
    const QImage kept = panel->contentCache().toImage();
    ASSERT_EQ(panel->contentCacheArea(), panel->rect()) << "the kept picture still covers the whole panel";
    panel->markContentDirty();
    panel->ensureContentCache(1.0);
    EXPECT_TRUE(kept == panel->contentCache().toImage()) << "the row shows its print";
}

// A dock narrower and lower than the panel keeps only the part in sight, and a row reaches past
// it. Once a row's flash has ended on the kept picture, a print of another market redraws that
// market's row alone, drawing only the cells the kept part reaches; the symbol's own print draws
// only the texts of its strips the kept part reaches; and the picture is the panel drawn whole
// over the part kept: at each width a dock may show, on an English desk and on a
// mirrored Arabic one, where the dock shows the panel's right side and the part kept reaches from
// the panel's corner to it, across every cell.
TEST_F(CorrelatedTest, ARowReachingPastTheKeptPartIsDrawnOnlyForItsOwnChangesAndCells) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    outside.service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"prev_close":4975,"open":4990,
            "high":5010,"low":4980,"volume":900000,"avg_volume":300000},
            {"symbol":"SPY","last":500,"change_pct":0.2,"prev_close":499,"volume":2000000,"avg_volume":900000},
            {"symbol":"QQQ","last":430,"change_pct":1.5,"prev_close":423.6,"volume":900000,"avg_volume":800000},
            {"symbol":"NQ","last":21000,"change_pct":3,"prev_close":20388},{"symbol":"DXY","last":104.2}]})"));
    constexpr int kPanelWidth = 600;
    // The widths a dock shows: two narrower than the panel, and one showing all of it.
    const int shownWidths[] = {220, 400, kPanelWidth + 60};
    struct Desk {
        const char* locale;
        bool keepsPartOfARow;
    };
    for (const Desk desk : {Desk{"en", true}, Desk{"ar", false}}) {
        SCOPED_TRACE(desk.locale);
        setCurrentLocale(QString::fromLatin1(desk.locale));
        std::vector<int> textsPerPaint, stripTexts;
        for (const int shownWidth : shownWidths) {
            SCOPED_TRACE(shownWidth);
            // Each dock's quotes are a moment old, and its flashes end within the second.
            fixedNowMsRef() = kCorrNowMs;
            QScrollArea area;
            area.resize(shownWidth, 260);
            auto* panel = new CorrelatedMarketsWindow(nullptr, nullptr);
            panel->resize(kPanelWidth, 640);
            area.setWidget(panel);
            const int answers = 1 + int(QStringList(QStringList{panel->root()} + panel->currentComplex()).size());
            ASSERT_TRUE(answersAfter(panel, answers, [&] { area.show(); }));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->regenCount() > 0; }, 20000));
            const QRect kept = panel->contentCacheArea();
            if (shownWidth < kPanelWidth && desk.keepsPartOfARow)
                ASSERT_LT(kept.width(), panel->width()) << "the row reaches past the part kept";
            else
                ASSERT_EQ(kept.width(), panel->width());
            // Every part a paint drew while the trader watched.
            struct Redraws : QObject {
                CorrelatedMarketsWindow* panel = nullptr;
                int seenCount = 0;
                QRegion drawn;
                void take() {
                    if (panel->regenCount() != seenCount) {
                        seenCount = panel->regenCount();
                        drawn += panel->lastRedraw();
                    }
                }
                bool eventFilter(QObject*, QEvent* e) override {
                    if (e->type() == QEvent::Paint)
                        take();
                    return false;
                }
            } redraws;
            redraws.panel = panel;
            redraws.seenCount = panel->regenCount();
            panel->installEventFilter(&redraws);
            const auto flashOf = [&](const QString& symbol, double price) {
                const int before = panel->regenCount();
                panel->setLastTrade(symbol, price);
                EXPECT_TRUE(panel->flashTimerActive()) << symbol.toStdString();
                if (!QTest::qWaitFor([&] { return panel->regenCount() > before; }, 20000))
                    return false;
                const int washed = panel->regenCount();
                fixedNowMsRef() += 130; // past the wash
                return QTest::qWaitFor([&] { return !panel->flashTimerActive() && panel->regenCount() > washed; },
                                       20000);
            };
            const CorrelatedMarketsWindow::Row& spy = panel->complexRows().at(0);
            const CorrelatedMarketsWindow::Row& qqq = panel->complexRows().at(1);
            ASSERT_EQ(spy.symbol, QStringLiteral("SPY"));
            ASSERT_EQ(qqq.symbol, QStringLiteral("QQQ"));
            // Both markets' first prints make their rows live, which the panel draws whole. The
            // moves stay within the largest (NQ's), so no column's scale changes after them.
            ASSERT_TRUE(flashOf(QStringLiteral("SPY"), 500.25));
            ASSERT_TRUE(flashOf(QStringLiteral("QQQ"), 430.25));
            ASSERT_TRUE(flashOf(QStringLiteral("SPY"), 500.5));
            QCoreApplication::sendPostedEvents();
            redraws.take();
            redraws.drawn = QRegion();

            const int textsBefore = panel->rowTextsDrawn(), paintsBefore = panel->regenCount();
            ASSERT_TRUE(flashOf(QStringLiteral("QQQ"), 430.5));
            QCoreApplication::sendPostedEvents();
            redraws.take();
            const QRect spyBand(0, spy.paintedY, panel->width(), 18), qqqBand(0, qqq.paintedY, panel->width(), 18);
            EXPECT_TRUE(QRegion(qqqBand).intersected(kept).subtracted(redraws.drawn).isEmpty())
                << "the print's own row, as far as it is kept";
            EXPECT_TRUE(redraws.drawn.subtracted(qqqBand).isEmpty()) << "that row alone";
            EXPECT_FALSE(redraws.drawn.intersects(spyBand)) << "a row whose flash ended is not drawn again";
            // Each paint of the flash draws the row's cells once, washed or clear.
            const int texts = panel->rowTextsDrawn() - textsBefore, paints = panel->regenCount() - paintsBefore;
            ASSERT_GT(paints, 0);
            EXPECT_EQ(texts % paints, 0);
            textsPerPaint.push_back(texts / paints);

            const int runsBefore = panel->stripRunsDrawn(), stripsBefore = panel->statsStripsDrawn();
            const int symbolPaints = panel->regenCount();
            panel->setLastTrade(QStringLiteral("ES"), 5000.5);
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->regenCount() > symbolPaints; }, 20000));
            QCoreApplication::sendPostedEvents();
            ASSERT_GT(panel->statsStripsDrawn(), stripsBefore) << "the symbol's strip";
            stripTexts.push_back(panel->stripRunsDrawn() - runsBefore);

            const QImage shown = panel->contentCache().toImage();
            ASSERT_EQ(panel->contentCacheArea(), kept);
            panel->markContentDirty();
            panel->ensureContentCache(1.0);
            EXPECT_TRUE(shown == panel->contentCache().toImage().copy(kept)) << "the kept part of the whole picture";
            panel->removeEventFilter(&redraws);
        }
        ASSERT_EQ(textsPerPaint.size(), std::size(shownWidths));
        if (desk.keepsPartOfARow) {
            EXPECT_LT(textsPerPaint[0], textsPerPaint[1]) << "a narrower dock draws fewer of the row's cells";
            EXPECT_LT(textsPerPaint[1], textsPerPaint[2]) << "a dock showing the whole row draws all its cells";
            EXPECT_LT(stripTexts[0], stripTexts[1]) << "a narrower dock draws fewer of the strips' texts";
            EXPECT_LT(stripTexts[1], stripTexts[2]);
        } else {
            EXPECT_EQ(textsPerPaint[0], textsPerPaint[2]);
            EXPECT_EQ(textsPerPaint[1], textsPerPaint[2]);
            EXPECT_EQ(stripTexts[0], stripTexts[2]);
            EXPECT_EQ(stripTexts[1], stripTexts[2]);
        }
    }
}

// Each print and flash frame asks whether the panel's frame changed, and the price column's
// width is part of that: only the prices that moved are measured again, and the column still
// fits the widest price as a panel measuring every price finds it, growing and shrinking.
TEST_F(CorrelatedTest, ACheckForChangesMeasuresOnlyThePricesThatMoved) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    ASSERT_GE(panel.complexRows().size(), 2);
    const QString row = panel.complexRows().first().symbol;
    panel.setLastTrade(row, 5000.0);
    panel.ensureContentCache(1.0);
    const int measured = panel.priceMeasures();
    panel.setLastTrade(row, 5000.25);
    panel.ensureContentCache(1.0);
    EXPECT_EQ(panel.priceMeasures(), measured + 1) << "one row's price moved";
    const int washed = panel.regenCount();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            panel.ensureContentCache(1.0);
            return panel.regenCount() > washed;
        },
        20000))
        << "a flash frame";
    EXPECT_EQ(panel.priceMeasures(), measured + 1) << "a flash frame has no new price to measure";

    // A price under ten is written to four decimals, then back to two: the column's decimal
    // point moves left for every row and back again.
    for (const double price : {5.4321, 5000.5}) {
        const int drawn = panel.regenCount();
        panel.setLastTrade(row, price);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                panel.ensureContentCache(1.0);
                return panel.regenCount() > drawn;
            },
            20000))
            << "the next flash frame draws " << price;
    }
    CorrelatedMarketsWindow measuringAll(nullptr, nullptr);
    measuringAll.resize(520, 640);
    ASSERT_TRUE(showAndSeed(measuringAll));
    for (const double price : {5000.0, 5000.25, 5.4321, 5000.5})
        measuringAll.setLastTrade(row, price);
    fixedNowMsRef() += 5000; // no wash in either picture
    for (CorrelatedMarketsWindow* p : {&panel, &measuringAll}) {
        p->markContentDirty();
        p->ensureContentCache(1.0);
    }
    EXPECT_TRUE(panel.contentCache().toImage() == measuringAll.contentCache().toImage());
}

TEST_F(CorrelatedTest, APrintAtTheSamePriceDrawsNothingAgain) {
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    panel.setLastTrade(QStringLiteral("ES"), 5000.0);
    panel.ensureContentCache(1.0);
    const int drawn = panel.regenCount();
    for (int i = 0; i < 5; ++i)
        panel.setLastTrade(QStringLiteral("ES"), 5000.0);
    panel.ensureContentCache(1.0);
    EXPECT_EQ(panel.regenCount(), drawn);
    EXPECT_EQ(panel.anchor().last, 5000.0);
    panel.setLastTrade(QStringLiteral("ES"), 5000.25);
    panel.ensureContentCache(1.0);
    EXPECT_EQ(panel.regenCount(), drawn + 1) << "a new price is drawn";
}

// The header's age turns each second: the symbol's print after it draws the age's slot in the
// header again with its strip, not the title beside it, and the kept picture is the panel drawn
// whole, on an English desk and a mirrored Arabic one.
TEST_F(CorrelatedTest, TheTurningAgeDrawsItsSlotNotTheTitle) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        fixedNowMsRef() = kCorrNowMs;
        CorrelatedMarketsWindow kept(nullptr, nullptr);
        CorrelatedMarketsWindow whole(nullptr, nullptr);
        for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
            panel->resize(520, 640);
            ASSERT_TRUE(showAndSeed(*panel));
            panel->setLastTrade(QStringLiteral("ES"), 5000.0);
        }
        kept.ensureContentCache(1.0);
        const bool mirrored = std::string(locale) == "ar";
        const QRect title = mirrored ? QRect(520 - 200, 0, 191, 22) : QRect(9, 0, 191, 22);
        for (int second = 1; second <= 12; ++second) {
            SCOPED_TRACE(second);
            fixedNowMsRef() += 1000;
            const int drawn = kept.regenCount();
            for (CorrelatedMarketsWindow* panel : {&kept, &whole})
                panel->setLastTrade(QStringLiteral("ES"), second % 2 ? 5000.25 : 5000.0);
            // While a row's wash runs, its next frame draws what the print changed.
            if (kept.flashTimerActive())
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        kept.ensureContentCache(1.0);
                        return kept.regenCount() > drawn;
                    },
                    20000));
            kept.ensureContentCache(1.0);
            ASSERT_GT(kept.regenCount(), drawn) << "the age and the price are drawn";
            EXPECT_TRUE(kept.lastRedraw().intersects(QRect(0, 0, 520, 22))) << "the age";
            EXPECT_FALSE(kept.lastRedraw().intersects(title)) << "drawn again: the title";
            whole.markContentDirty();
            whole.ensureContentCache(1.0);
            ASSERT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
                << "the kept picture is the panel drawn whole";
        }
    }
}

// A quiet tape prints at the last price: the rows stay, but a print in a new second turns the
// header's age as the panel drawn whole reads it, redrawing the age's slot alone and once per
// second. A flash's frames after the age was drawn leave the header as it is.
TEST_F(CorrelatedTest, APrintAtTheLastPriceInANewSecondTurnsTheHeadersAge) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        fixedNowMsRef() = kCorrNowMs;
        CorrelatedMarketsWindow kept(nullptr, nullptr);
        CorrelatedMarketsWindow whole(nullptr, nullptr);
        for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
            panel->resize(520, 640);
            ASSERT_TRUE(showAndSeed(*panel));
            panel->setLastTrade(QStringLiteral("ES"), 5000.0);
            panel->setLastTrade(QStringLiteral("NQ"), 18000.0);
        }
        const int64_t quotedMs = kept.lastQuotesMs();
        ASSERT_GT(quotedMs, 0);
        kept.ensureContentCache(1.0);
        const QRect header(0, 0, 520, 22);
        const auto print = [](const char* symbol, std::initializer_list<double> prices) {
            return [symbol, prices](CorrelatedMarketsWindow& p) {
                for (const double price : prices)
                    p.setLastTrade(QString::fromLatin1(symbol), price);
            };
        };
        enum Drawn { Nothing, TheAgeAlone, TheRestNotTheHeader };
        const struct {
            const char* what;
            int atMs; // on the clock, after the quotes were answered
            std::function<void(CorrelatedMarketsWindow&)> act;
            Drawn drawn;
            bool knows; // the terminal has had a reason to look at the clock since it moved
        } steps[] = {
            {"a second on, the symbol at its last price", 1000, print("ES", {5000.0}), TheAgeAlone, true},
            {"the same second, three more at the last price", 1400, print("ES", {5000.0, 5000.0, 5000.0}), Nothing,
             true},
            {"a second on, a market the panel does not show", 2000, print("AAPL", {190.0}), Nothing, false},
            {"a second on, a partner at its last price", 3000, print("NQ", {18000.0}), TheAgeAlone, true},
            {"the same second, a partner's new price and its flash", 3100, print("NQ", {18000.25}), TheRestNotTheHeader,
             true},
            {"a second on, the partner twice at its new price", 4000, print("NQ", {18000.25, 18000.25}), TheAgeAlone,
             true},
            {"ten seconds on, the symbol at its last price", 14000, print("ES", {5000.0}), TheAgeAlone, true},
            {"the same second, the symbol's new price and its flash", 14500, print("ES", {5000.25}),
             TheRestNotTheHeader, true},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            fixedNowMsRef() = quotedMs + step.atMs;
            const int drawn = kept.regenCount();
            for (CorrelatedMarketsWindow* panel : {&kept, &whole})
                step.act(*panel);
            // Past the wash the print started, within the same second: its frames draw the row.
            if (kept.flashTimerActive() || whole.flashTimerActive()) {
                fixedNowMsRef() += 121;
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return !kept.flashTimerActive() && !whole.flashTimerActive(); }, 20000));
            }
            kept.ensureContentCache(1.0);
            switch (step.drawn) {
            case Nothing:
                EXPECT_EQ(kept.regenCount(), drawn) << "nothing is drawn again";
                break;
            case TheAgeAlone:
                EXPECT_GT(kept.regenCount(), drawn) << "the age is drawn again";
                EXPECT_TRUE(header.contains(kept.lastRedraw().boundingRect())) << "only in the header";
                break;
            case TheRestNotTheHeader:
                EXPECT_GT(kept.regenCount(), drawn) << "what the print changed is drawn again";
                EXPECT_FALSE(kept.lastRedraw().intersects(header)) << "the header drawn again for the same age";
                break;
            }
            if (!step.knows)
                continue;
            // The trader's words: the quotes' age in whole seconds, read afresh.
            const int64_t age = (fixedOrWallNowMs() - quotedMs) / 1000;
            EXPECT_EQ(kept.statusText(), QStringLiteral("LIVE \u00b7 %1s").arg(age));
            whole.markContentDirty();
            whole.ensureContentCache(1.0);
            EXPECT_TRUE(kept.contentCache().toImage().copy(header) == whole.contentCache().toImage().copy(header))
                << "the header reads as the panel drawn whole";
            EXPECT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
                << "the kept picture is the panel drawn whole";
        }
    }
}

// Prints that come while the header's age slot waits to be drawn (out of sight, or before the
// next frame) lay that slot out once per new age, not once a print; the picture drawn afterwards
// is the panel drawn whole.
TEST_F(CorrelatedTest, PrintsInOneSecondLayTheAgesSlotOutOnce) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        fixedNowMsRef() = kCorrNowMs;
        CorrelatedMarketsWindow kept(nullptr, nullptr);
        CorrelatedMarketsWindow whole(nullptr, nullptr);
        for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
            panel->resize(520, 640);
            ASSERT_TRUE(showAndSeed(*panel));
            panel->setLastTrade(QStringLiteral("ES"), 5000.0);
        }
        kept.ensureContentCache(1.0);
        const struct {
            const char* what;
            int seconds; // the clock moves on first
            int prints;
            bool drawn; // the kept picture is drawn after the prints
            int layouts;
        } steps[] = {
            {"a second on, five prints", 1, 5, false, 1},
            {"another second, five prints", 1, 5, false, 1},
            {"the same second, three prints, then drawn", 0, 3, true, 0},
            {"a second on, four prints, drawn", 1, 4, true, 1},
            {"the same second after the drawing", 0, 3, true, 0},
            {"two seconds on, six prints, drawn", 2, 6, true, 1},
        };
        int print = 0;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            fixedNowMsRef() += step.seconds * 1000;
            const int layouts = kept.statusSlotLayouts();
            for (int i = 0; i < step.prints; ++i, ++print)
                for (CorrelatedMarketsWindow* panel : {&kept, &whole})
                    panel->setLastTrade(QStringLiteral("ES"), print % 2 ? 5000.0 : 5000.25);
            EXPECT_EQ(kept.statusSlotLayouts() - layouts, step.layouts) << "the age's slot laid out";
            if (!step.drawn)
                continue;
            kept.ensureContentCache(1.0);
            whole.markContentDirty();
            whole.ensureContentCache(1.0);
            EXPECT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
                << "the kept picture is the panel drawn whole";
        }
    }
}

// Every print and flash frame asks whether the header, the funds' order or the breadth changed.
// The header's words are built again only for a new age, language, answer or symbol; the funds
// are sorted again only when a fund's move changed, and the breadth gathered only when a row's
// or the symbol's move did. After every step the kept picture is the panel drawn whole.
TEST_F(CorrelatedTest, UnchangedInputsBuildNoHeaderWordsSortNoFundsAndGatherNoBreadth) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    struct DarkAfterScope {
        ~DarkAfterScope() { applyTheme(Theme::Dark); }
    } backToDark;
    // SPY and XLU come without a previous close, so their prints leave their moves as quoted.
    outside.service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"prev_close":4975},
            {"symbol":"NQ","last":18000,"change_pct":0.8,"prev_close":17857},
            {"symbol":"SPY","last":500,"change_pct":0.2},
            {"symbol":"XLK","last":200,"change_pct":1.2,"prev_close":197.6},
            {"symbol":"XLU","last":70,"change_pct":-0.4},
            {"symbol":"XLE","last":90,"change_pct":0.3,"prev_close":89.73}]})"));
    CorrelatedMarketsWindow kept(nullptr, nullptr);
    CorrelatedMarketsWindow whole(nullptr, nullptr);
    for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
        panel->resize(520, 640);
        ASSERT_TRUE(showAndSeed(*panel));
    }
    const int64_t quotedMs = kept.lastQuotesMs();
    ASSERT_GT(quotedMs, 0);
    kept.ensureContentCache(1.0);
    const auto print = [](const char* symbol, std::initializer_list<double> prices) {
        return [symbol, prices](CorrelatedMarketsWindow& p) {
            for (const double price : prices)
                p.setLastTrade(QString::fromLatin1(symbol), price);
        };
    };
    const struct {
        const char* what;
        int atMs; // on the clock, after the quotes were answered
        std::function<void(CorrelatedMarketsWindow&)> act;
        int words, sorts, gatherings;
    } steps[] = {
        {"a partner without a close, three prices", 0, print("SPY", {500.1, 500.2, 500.3}), 0, 0, 0},
        {"the same price again", 200, print("SPY", {500.3, 500.3}), 0, 0, 0},
        {"a second on", 1000, print("SPY", {500.4}), 1, 0, 0},
        {"a partner with a close, two prices", 1200, print("NQ", {18010, 18020}), 0, 0, 2},
        {"a fund with a close", 1400, print("XLK", {201}), 0, 1, 1},
        {"a fund without a close", 1600, print("XLU", {70.5}), 0, 0, 0},
        {"the symbol", 1800, print("ES", {5001.25}), 0, 0, 1},
        {"German", 1925, [](CorrelatedMarketsWindow&) { setCurrentLocale(QStringLiteral("de")); }, 1, 0, 0},
        {"the light theme", 1930, [](CorrelatedMarketsWindow&) { applyTheme(Theme::Light); }, 0, 0, 0},
        {"wider", 1935, [](CorrelatedMarketsWindow& p) { p.resize(560, 640); }, 0, 0, 0},
        {"English, a second on, a fund past the first", 2500,
         [](CorrelatedMarketsWindow& p) {
             setCurrentLocale(QStringLiteral("en"));
             p.setLastTrade(QStringLiteral("XLE"), 92); // above XLK
         },
         1, 1, 1},
        {"the same quotes again", 2700,
         [](CorrelatedMarketsWindow& p) { ASSERT_TRUE(answersAfter(&p, 1, [&] { p.refreshQuotes(); })); }, 1, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        fixedNowMsRef() = quotedMs + step.atMs;
        const int words = kept.headerWordings(), sorts = kept.fundSorts(), gatherings = kept.breadthGatherings();
        for (CorrelatedMarketsWindow* panel : {&kept, &whole})
            step.act(*panel);
        // Past any wash the prints started: the frames that clear it ask again too.
        if (kept.flashTimerActive() || whole.flashTimerActive()) {
            fixedNowMsRef() += 121;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.flashTimerActive() && !whole.flashTimerActive(); }, 20000));
        }
        kept.ensureContentCache(1.0);
        EXPECT_EQ(kept.headerWordings() - words, step.words) << "the header's words built";
        EXPECT_EQ(kept.fundSorts() - sorts, step.sorts) << "the funds sorted";
        EXPECT_EQ(kept.breadthGatherings() - gatherings, step.gatherings) << "the breadth gathered";
        whole.markContentDirty();
        whole.ensureContentCache(1.0);
        EXPECT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
            << "the kept picture is the panel drawn whole";
        // Both panels keep an order: the one drawn must still be the funds' moves.
        QList<const CorrelatedMarketsWindow::Row*> funds;
        for (const CorrelatedMarketsWindow::Row& r : whole.sectorRows())
            funds.append(&r);
        std::sort(funds.begin(), funds.end(), [](auto* a, auto* b) { return a->paintedY < b->paintedY; });
        EXPECT_TRUE(std::is_sorted(funds.begin(), funds.end(), [](auto* a, auto* b) {
            if (a->hasChange != b->hasChange)
                return a->hasChange;
            return a->changePct != b->changePct ? a->changePct > b->changePct : a->symbol < b->symbol;
        })) << "the funds drawn in the order of their moves";
    }
}

// A print's flash draws its row again over a new wash each frame with the same figures: a row's
// figures are written only when one of its values changed, never for a frame, a second, a
// language, a theme or a width. After every step the kept picture is the panel drawn whole, and
// every row painted reads its own price and move.
TEST_F(CorrelatedTest, ARowsFiguresAreWrittenOnlyForItsNewValues) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    struct DarkAfterScope {
        ~DarkAfterScope() { applyTheme(Theme::Dark); }
    } backToDark;
    const auto quotes = [](double nqVolume) {
        return HttpReply::json(
            QStringLiteral(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"prev_close":4975},
            {"symbol":"NQ","last":18000,"change_pct":0.8,"prev_close":17857,"high":18100,"low":17900,
             "volume":%1,"avg_volume":300000},
            {"symbol":"SPY","last":500,"change_pct":0.2,"high":502,"low":498,"volume":900000,"avg_volume":1000000},
            {"symbol":"XLK","last":200,"change_pct":1.2,"prev_close":197.6}]})")
                .arg(nqVolume)
                .toUtf8());
    };
    outside.service.setReply(QStringLiteral("/api/panels/batch-quote"), quotes(420000));
    CorrelatedMarketsWindow kept(nullptr, nullptr);
    CorrelatedMarketsWindow whole(nullptr, nullptr);
    for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
        panel->resize(520, 640);
        ASSERT_TRUE(showAndSeed(*panel));
    }
    const int64_t quotedMs = kept.lastQuotesMs();
    ASSERT_GT(quotedMs, 0);
    kept.ensureContentCache(1.0);
    const auto print = [](const char* symbol, std::initializer_list<double> prices) {
        return [symbol, prices](CorrelatedMarketsWindow& p) {
            for (const double price : prices)
                p.setLastTrade(QString::fromLatin1(symbol), price);
        };
    };
    const auto language = [](const char* locale) {
        return [locale](CorrelatedMarketsWindow&) { setCurrentLocale(QString::fromLatin1(locale)); };
    };
    const struct {
        const char* what;
        int atMs; // on the clock, after the quotes were answered
        std::function<void(CorrelatedMarketsWindow&)> act;
        int written;
    } steps[] = {
        {"a partner's print and its flash", 0, print("NQ", {18010}), 1},
        {"the same price again", 200, print("NQ", {18010}), 0},
        {"a second on", 1000, print("NQ", {18010.25}), 1},
        {"a fund's three prices", 1200, print("XLK", {201, 201.5, 202}), 1},
        {"a partner without a close", 1400, print("SPY", {500.5}), 1},
        {"a fund back at its close", 1500, print("XLK", {197.6}), 1},
        {"German", 1600, language("de"), 0},
        {"Arabic", 1700, language("ar"), 0},
        {"English, the light theme", 1800,
         [](CorrelatedMarketsWindow&) {
             setCurrentLocale(QStringLiteral("en"));
             applyTheme(Theme::Light);
         },
         0},
        {"wider", 1900, [](CorrelatedMarketsWindow& p) { p.resize(900, 640); }, 0},
        {"the same quotes again", 2500,
         [](CorrelatedMarketsWindow& p) { ASSERT_TRUE(answersAfter(&p, 1, [&] { p.refreshQuotes(); })); }, 0},
        {"a partner's new volume", 2700,
         [&](CorrelatedMarketsWindow& p) {
             outside.service.setReply(QStringLiteral("/api/panels/batch-quote"), quotes(450000));
             ASSERT_TRUE(answersAfter(&p, 1, [&] { p.refreshQuotes(); }));
         },
         1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        fixedNowMsRef() = quotedMs + step.atMs;
        const int written = kept.rowFigureWritings();
        for (CorrelatedMarketsWindow* panel : {&kept, &whole})
            step.act(*panel);
        // Past any wash the prints started: every frame of it draws its row again.
        if (kept.flashTimerActive() || whole.flashTimerActive()) {
            fixedNowMsRef() += 121;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.flashTimerActive() && !whole.flashTimerActive(); }, 20000));
        }
        kept.ensureContentCache(1.0);
        EXPECT_EQ(kept.rowFigureWritings() - written, step.written) << "rows whose figures were written";
        whole.markContentDirty();
        whole.ensureContentCache(1.0);
        EXPECT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
            << "the kept picture is the panel drawn whole";
        const QString painted = paneltest::paintedTexts(&kept).join(QLatin1Char('|'));
        const CorrelatedMarketsWindow& k = kept;
        for (const QList<CorrelatedMarketsWindow::Row>* rows : {&k.complexRows(), &k.sectorRows()})
            for (const CorrelatedMarketsWindow::Row& r : *rows)
                if (r.shown && r.last > 0 && r.hasChange) {
                    // The price is drawn aligned on its point: its whole part and its cents are two runs.
                    const QString price = QString::number(r.last, 'f', 2);
                    const qsizetype point = price.indexOf(QLatin1Char('.'));
                    EXPECT_TRUE(painted.contains(price.left(point) + QLatin1Char('|') + price.mid(point)))
                        << r.symbol.toStdString() << " " << painted.toStdString();
                    EXPECT_TRUE(painted.contains(
                        numtext::asprintf("%+.2f%%", r.changePct).replace(QLatin1Char('-'), QChar(0x2212))))
                        << r.symbol.toStdString() << " " << painted.toStdString();
                    if (r.volume > 0 && r.avgVolume > 0)
                        EXPECT_TRUE(painted.contains(QString::number(r.volume / r.avgVolume, 'f', 1)))
                            << r.symbol.toStdString() << " " << painted.toStdString();
                }
    }
}

// A print moves a price by cents: the whole part of the new price is mostly one the column
// already measured, and the cents are among the few it has seen. A part's width is taken from
// the font once per font and language, and the kept picture is the panel drawn whole after each
// step and, at the end, a new panel handed the same prints.
TEST_F(CorrelatedTest, APricesPartsAreMeasuredOncePerFontAndLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    struct DarkAfterScope {
        ~DarkAfterScope() { applyTheme(Theme::Dark); }
    } backToDark;
    CorrelatedMarketsWindow kept(nullptr, nullptr);
    CorrelatedMarketsWindow whole(nullptr, nullptr);
    for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
        panel->resize(520, 640);
        ASSERT_TRUE(showAndSeed(*panel));
    }
    kept.ensureContentCache(1.0);
    const QString a = kept.complexRows().at(0).symbol, b = kept.complexRows().at(1).symbol;
    std::vector<std::pair<QString, double>> prints;
    const auto print = [&](const QString& symbol, double price) {
        return [&, symbol, price](CorrelatedMarketsWindow& p) {
            p.setLastTrade(symbol, price);
            if (&p == &kept)
                prints.emplace_back(symbol, price);
        };
    };
    const struct {
        const char* what;
        std::function<void(CorrelatedMarketsWindow&)> act;
        int measured;
    } steps[] = {
        {"a row's first price", print(a, 5000.0), 2},  // "5000", ".00"
        {"its cents move", print(a, 5000.25), 1},      // ".25"
        {"back to a price seen", print(a, 5000.0), 0}, //
        {"another row at a seen price", print(b, 5000.25), 0},
        {"a new whole part", print(a, 5001.25), 1}, // "5001"
        {"four decimals", print(b, 5.4321), 2},     // "5", ".4321"
        {"German", [](CorrelatedMarketsWindow&) { setCurrentLocale(QStringLiteral("de")); }, 5},
        {"English", [](CorrelatedMarketsWindow&) { setCurrentLocale(QStringLiteral("en")); }, 5},
        {"the light theme", [](CorrelatedMarketsWindow&) { applyTheme(Theme::Light); }, 0},
        {"wider", [](CorrelatedMarketsWindow& p) { p.resize(900, 640); }, 0},
        {"a whole part seen before the language changed", print(a, 5000.25), 1}, // "5000"
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int measured = kept.partWidthMeasures();
        for (CorrelatedMarketsWindow* panel : {&kept, &whole})
            step.act(*panel);
        // Past any wash the prints started: every frame of it checks the rows again.
        if (kept.flashTimerActive() || whole.flashTimerActive()) {
            fixedNowMsRef() += 121;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.flashTimerActive() && !whole.flashTimerActive(); }, 20000));
        }
        kept.ensureContentCache(1.0);
        EXPECT_EQ(kept.partWidthMeasures() - measured, step.measured) << "parts measured";
        whole.markContentDirty();
        whole.ensureContentCache(1.0);
        EXPECT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
            << "the kept picture is the panel drawn whole";
    }
    CorrelatedMarketsWindow fresh(nullptr, nullptr);
    fresh.resize(900, 640);
    ASSERT_TRUE(showAndSeed(fresh));
    for (const auto& [symbol, price] : prints)
        fresh.setLastTrade(symbol, price);
    fixedNowMsRef() += 5000; // no wash in either picture
    for (CorrelatedMarketsWindow* p : {&kept, &fresh}) {
        p->markContentDirty();
        p->ensureContentCache(1.0);
    }
    EXPECT_TRUE(kept.contentCache().toImage() == fresh.contentCache().toImage()) << "the kept picture is a new panel's";
}

// The symbol's move changes every row's lead over it, but a small move seldom changes a lead's
// figure or a pixel of its bar: only the REL cells whose drawing changed are drawn again, and the
// kept picture is the panel drawn whole, on an English desk and a mirrored Arabic one.
TEST_F(CorrelatedTest, TheSymbolsMoveRedrawsOnlyTheLeadsItChanged) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    outside.service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"prev_close":4975},
            {"symbol":"NQ","last":18000,"change_pct":0.8,"prev_close":17857},
            {"symbol":"YM","last":39000,"change_pct":-0.2,"prev_close":39078},
            {"symbol":"RTY","last":2100,"change_pct":0.1,"prev_close":2097.9},
            {"symbol":"XLK","last":200,"change_pct":1.2},{"symbol":"XLU","last":70,"change_pct":-0.4},
            {"symbol":"XLE","last":90,"change_pct":0.3}]})"));
    // Six rows lead or lag the symbol; the others show a dash, which no move of it changes.
    const struct {
        const char* what;
        const char* symbol;
        double price;
        int cells; // REL cells drawn; -1: a row's own print, whose wash draws it whole
    } steps[] = {
        {"the symbol's first print: its move now read from its price", "ES", 5000.25, 6},
        {"a hundredth of a point", "ES", 5000.26, 0},
        {"forty points down", "ES", 4960.0, 6},
        {"a hundredth back", "ES", 4960.01, 0},
        {"a partner moves", "NQ", 18010.0, -1},
        {"the symbol a point up", "ES", 4961.0, 6},
        {"the symbol up past every fund", "ES", 5025.0, 6},
        // Its own move stays within the largest, so the columns keep their scales: the other
        // leads keep their figures, and their bars take the new largest lag.
        {"a partner lags by the most", "YM", 38648.0, -1},
    };
    for (const auto [locale, width] : {std::pair{"en", 520}, std::pair{"ar", 900}}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        fixedNowMsRef() = kCorrNowMs;
        CorrelatedMarketsWindow kept(nullptr, nullptr);
        CorrelatedMarketsWindow whole(nullptr, nullptr);
        for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
            panel->resize(width, 640);
            ASSERT_TRUE(showAndSeed(*panel));
        }
        kept.ensureContentCache(1.0);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            const int drawn = kept.relativeCellsDrawn();
            for (CorrelatedMarketsWindow* panel : {&kept, &whole})
                panel->setLastTrade(QString::fromLatin1(step.symbol), step.price);
            if (kept.flashTimerActive() || whole.flashTimerActive()) {
                fixedNowMsRef() += 121;
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return !kept.flashTimerActive() && !whole.flashTimerActive(); }, 20000));
            }
            kept.ensureContentCache(1.0);
            if (step.cells >= 0)
                EXPECT_EQ(kept.relativeCellsDrawn() - drawn, step.cells) << "REL cells drawn";
            whole.markContentDirty();
            whole.ensureContentCache(1.0);
            ASSERT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
                << "the kept picture is the panel drawn whole";
        }
    }
}

// A partner that goes live at its quoted price while another's wash runs waits for the wash's
// next frame, yet the symbol's move has already asked for its REL cell alone. A paint of that
// cell draws part of the row: the rest of it (its figures now in the live colour) is still owed
// and is drawn by the next frame, so the kept picture ends as the panel drawn whole.
TEST_F(CorrelatedTest, ARowDrawnOnlyInItsRelCellKeepsWhatTheRestOfItOwes) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    outside.service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"prev_close":4975},
            {"symbol":"NQ","last":18000,"change_pct":0.8,"prev_close":17857},
            {"symbol":"YM","last":39000,"change_pct":-0.2,"prev_close":39078},
            {"symbol":"RTY","last":2100,"change_pct":0.1,"prev_close":2097.9},
            {"symbol":"XLK","last":200,"change_pct":1.2},{"symbol":"XLU","last":70,"change_pct":-0.4},
            {"symbol":"XLE","last":90,"change_pct":0.3}]})"));
    const struct {
        const char* what;
        const char* partner;
        double quoted; // the partner's quoted last: its print there changes only that it is live
    } cases[] = {
        {"a partner with a close", "NQ", 18000},
        {"a partner below its close", "YM", 39000},
        {"a sector fund without a close", "XLK", 200},
    };
    for (const auto [locale, width] : {std::pair{"en", 520}, std::pair{"ar", 900}})
        for (const auto& c : cases) {
            SCOPED_TRACE(locale);
            SCOPED_TRACE(c.what);
            setCurrentLocale(QString::fromLatin1(locale));
            fixedNowMsRef() = kCorrNowMs;
            CorrelatedMarketsWindow kept(nullptr, nullptr);
            CorrelatedMarketsWindow whole(nullptr, nullptr);
            for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
                panel->resize(width, 640);
                ASSERT_TRUE(showAndSeed(*panel));
            }
            kept.ensureContentCache(1.0);
            for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
                panel->setLastTrade(QStringLiteral("ES"), 5010.0);
                panel->setLastTrade(QStringLiteral("RTY"), 2101.0);
                ASSERT_TRUE(panel->flashTimerActive()) << "another partner's wash runs";
                panel->setLastTrade(QString::fromLatin1(c.partner), c.quoted);
            }
            // The paint the symbol's move asked for comes before the wash's next frame.
            const int drawn = kept.relativeCellsDrawn();
            kept.ensureContentCache(1.0);
            ASSERT_GT(kept.relativeCellsDrawn(), drawn) << "the leads' REL cells were drawn";
            fixedNowMsRef() += 500; // past the wash
            ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.flashTimerActive() && !whole.flashTimerActive(); }, 20000));
            kept.ensureContentCache(1.0);
            whole.markContentDirty();
            whole.ensureContentCache(1.0);
            EXPECT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
                << "the kept picture is the panel drawn whole";
        }
}

// The symbol's own print changes its strip, a fund's the breadth strip, and the turning age the
// header: each strip is drawn again only for its own change, and neither under the header's age,
// on a desk whose letters keep to their strip's rows. An Arabic desk joins its letters, which
// may reach into the other strip, so there both strips are drawn together as before. After every
// print the kept picture is the panel drawn whole, and a strip of texts drawn before lays none out.
TEST_F(CorrelatedTest, EachStripIsDrawnOnlyForItsOwnChange) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    outside.service.setReply(
        QStringLiteral("/api/panels/batch-quote"),
        HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"prev_close":4975,
            "open":4990,"high":5010,"low":4980,"volume":900000,"avg_volume":300000},
            {"symbol":"NQ","last":18000,"change_pct":0.8,"prev_close":17857},
            {"symbol":"XLK","last":200,"change_pct":1.2,"prev_close":197.6},{"symbol":"XLU","last":70,"change_pct":-0.4},
            {"symbol":"XLE","last":90,"change_pct":0.3,"prev_close":89.73},
            {"symbol":"DXY","last":104.2,"change_pct":-0.1}]})"));
    const struct {
        const char* what;
        int laterMs;
        const char* symbol;
        double price;
        int stats, breadth; // each strip drawn, on a desk whose letters keep to their rows
        int joined;         // both drawn, on one that joins them
        bool textsSeen = false; // every text the strips now show was drawn before: none laid out
    } steps[] = {
        {"the symbol", 0, "ES", 5001.0, 1, 0, 1},
        {"the symbol again", 100, "ES", 5002.0, 1, 0, 1},
        {"a second on, a partner without a move", 1000, "SPY", 500.0, 0, 0, 1},
        {"a fund turns down", 100, "XLE", 89.5, 0, 1, 1},
        {"the symbol below its close: the partners disagree", 100, "ES", 4970.0, 1, 1, 1},
        {"the symbol a tick up", 100, "ES", 4970.25, 1, 0, 1},
        {"the symbol back", 100, "ES", 4970.0, 1, 0, 1, true},
    };
    for (const auto [locale, width, keeps] :
         {std::tuple{"en", 520, true}, std::tuple{"de", 520, true}, std::tuple{"ar", 900, false}}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        fixedNowMsRef() = kCorrNowMs;
        CorrelatedMarketsWindow kept(nullptr, nullptr);
        CorrelatedMarketsWindow whole(nullptr, nullptr);
        for (CorrelatedMarketsWindow* panel : {&kept, &whole}) {
            panel->resize(width, 640);
            ASSERT_TRUE(showAndSeed(*panel));
        }
        kept.ensureContentCache(1.0);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            fixedNowMsRef() += step.laterMs;
            const int stats = kept.statsStripsDrawn(), breadth = kept.breadthStripsDrawn();
            const int laidOut = kept.stripTextLayouts();
            for (CorrelatedMarketsWindow* panel : {&kept, &whole})
                panel->setLastTrade(QString::fromLatin1(step.symbol), step.price);
            if (kept.flashTimerActive() || whole.flashTimerActive()) {
                fixedNowMsRef() += 121;
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return !kept.flashTimerActive() && !whole.flashTimerActive(); }, 20000));
            }
            kept.ensureContentCache(1.0);
            EXPECT_EQ(kept.statsStripsDrawn() - stats, keeps ? step.stats : step.joined) << "the symbol's strip";
            EXPECT_EQ(kept.breadthStripsDrawn() - breadth, keeps ? step.breadth : step.joined) << "the breadth";
            EXPECT_GT(kept.stripTextLayouts(), 0) << "the strips' texts are drawn from kept layouts";
            if (step.textsSeen)
                EXPECT_EQ(kept.stripTextLayouts(), laidOut) << "texts drawn before are not laid out again";
            whole.markContentDirty();
            whole.ensureContentCache(1.0);
            ASSERT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
                << "the kept picture is the panel drawn whole";
        }
    }
}

TEST_F(CorrelatedTest, NoLiveWordBeforeTheFirstQuotes) {
    HttpReply slow = HttpReply::json(R"({"quotes":[]})");
    slow.delayMs = 3000;
    outside.service.setReply(QStringLiteral("/api/panels/batch-quote"), slow);
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(430, 420);
    panel.show();
    EXPECT_EQ(panel.statusText(), QStringLiteral("\u2026")) << "waiting, not live";
    EXPECT_FALSE(paneltest::paints(&panel, QStringLiteral("LIVE")));
    panel.onQuotesFailed(QStringLiteral("timeout"));
    EXPECT_EQ(panel.statusText(), QStringLiteral("OFFLINE"));
}

TEST_F(CorrelatedTest, HistoryIsAskedInTurnNeverOverLiveMinutesAndCapped) {
    outside.service.setHandler(QStringLiteral("/api/chart"), [](const HttpRequestRecord& r) {
        if (r.queryItem(QStringLiteral("symbol")) == QLatin1String("SPY"))
            return HttpReply::json(ohlcOf(corrWalk(2880, 500, 0.9, 7)));
        if (r.queryItem(QStringLiteral("symbol")) == QLatin1String("NQ"))
            return HttpReply::json(ohlcOf(QJsonArray{
                QJsonObject{{QStringLiteral("time"), double(kCorrNowSec - 600)}, {QStringLiteral("close"), 0.0}},
                QJsonObject{{QStringLiteral("time"), double(kCorrNowSec - 660)}, {QStringLiteral("close"), 18000.0}},
                QJsonObject{{QStringLiteral("time"), 0.5}, {QStringLiteral("close"), 5.0}},
                QJsonObject{{QStringLiteral("time"), double(kCorrNowSec - 720)}, {QStringLiteral("close"), -2.0}}}));
        if (r.queryItem(QStringLiteral("symbol")) == QLatin1String("QQQ"))
            return HttpReply::json("{}", 500);
        return HttpReply::json(ohlcOf(corrWalk(90, 100, 0.8, 3)));
    });
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    panel.setLastTrade(QStringLiteral("SPY"), 512.5); // this minute is live before any history
    shortenOutsideTimeouts(&panel, 2000);
    ASSERT_TRUE(showAndSeed(panel));
    const QList<HttpRequestRecord> charts = outside.service.requestsFor(QStringLiteral("/api/chart"));
    QStringList asked;
    for (const HttpRequestRecord& r : charts)
        asked.append(r.queryItem(QStringLiteral("symbol")));
    asked.removeDuplicates(); // a server error is asked again before the queue moves on
    EXPECT_EQ(asked, QStringList{QStringLiteral("ES")} + panel.currentComplex())
        << "the root, six partners and eleven funds, in turn; the dollar index is not seeded";
    EXPECT_EQ(charts[0].queryItem(QStringLiteral("symbol")), QStringLiteral("ES"));
    EXPECT_EQ(charts[0].queryItem(QStringLiteral("resolution")), QStringLiteral("1m"));
    EXPECT_EQ(charts[0].queryItem(QStringLiteral("days")), QStringLiteral("2"));
    for (int i = 1; i < charts.size(); ++i)
        EXPECT_GE(charts[i].atMs, charts[i - 1].atMs) << "one at a time";
    EXPECT_TRUE(panel.historyQueue().isEmpty());
    EXPECT_TRUE(panel.historyInFlight().isEmpty());
    EXPECT_GT(panel.lastSeedMs(), 0);

    const xmarket::MinuteSeries spy = panel.series().value(QStringLiteral("SPY"));
    EXPECT_EQ(spy.size(), CorrelatedMarketsWindow::kSeriesCap);
    EXPECT_EQ(spy.lastKey(), kCorrNowSec) << "the live minute is the newest";
    EXPECT_EQ(spy.value(kCorrNowSec), 512.5) << "history never writes over a live minute";
    EXPECT_EQ(panel.series().value(QStringLiteral("NQ")).keys(), (QList<int64_t>{kCorrNowSec - 720, kCorrNowSec - 660}))
        << "a time before one second, and a close of zero, are skipped; a future's close below zero is a price";
    EXPECT_FALSE(panel.series().contains(QStringLiteral("QQQ"))) << "a failed symbol only moves the queue on";
    EXPECT_FALSE(panel.series().contains(QStringLiteral("DXY")));

    // The correlations were recomputed after the queue ran out.
    const auto spyRow = std::find_if(panel.complexRows().begin(), panel.complexRows().end(),
                                     [](const auto& r) { return r.symbol == QLatin1String("SPY"); });
    ASSERT_NE(spyRow, panel.complexRows().end());
    EXPECT_GT(spyRow->count, 0);
    panel.grab().save(paneltest::shotPath(QStringLiteral("correlated-markets.png")));
}

// A symbol change while the panel is hidden behind another tab, its history still being asked:
// the last symbol's partners are not asked while hidden, and the show seeds the new partners,
// where within ten minutes of the last seeding they were never seeded and their correlations
// waited on live minutes alone.
TEST_F(CorrelatedTest, ASwitchWhileHiddenSeedsTheNewPartnersAtTheShow) {
    QSemaphore spyGoes;
    outside.service.setHandler(QStringLiteral("/api/chart"), [&spyGoes](const HttpRequestRecord& r) {
        const bool spy = r.queryItem(QStringLiteral("symbol")) == QLatin1String("SPY");
        HttpReply reply;
        reply.computed = [&spyGoes, spy] {
            if (spy)
                spyGoes.acquire(); // ES's first partner answers once the switch is made
            return HttpReply::json(ohlcOf(corrWalk(90, 100, 0.8, 3)));
        };
        return reply;
    });
    int chartsAnswered = 0;
    QObject::connect(sharedNetworkAccess(), &QNetworkAccessManager::finished, &outside.service,
                     [&chartsAnswered](QNetworkReply* reply) {
                         if (reply->url().path() == QLatin1String("/api/chart"))
                             ++chartsAnswered;
                     });
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.historyInFlight() == QLatin1String("SPY"); }, testkit::kMustHappenMs));
    ASSERT_TRUE(outside.service.waitForRequests(3)); // the quotes, ES and SPY
    const int before = chartsAnswered;
    panel.hide();
    panel.onSymbolChanged(QStringLiteral("GC"));
    spyGoes.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chartsAnswered > before; }, testkit::kMustHappenMs));
    QApplication::processEvents();
    EXPECT_TRUE(panel.historyInFlight().isEmpty()) << "ES's next partner asked while hidden";
    EXPECT_TRUE(panel.historyQueue().isEmpty());

    panel.show();
    ASSERT_EQ(panel.historyInFlight(), QStringLiteral("GC")) << "GC's partners are never seeded";
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.historyQueue().isEmpty() && panel.historyInFlight().isEmpty(); },
                                testkit::kMustHappenMs));
    for (const QString& s : {QStringLiteral("GC"), QStringLiteral("SI"), QStringLiteral("GLD")})
        EXPECT_EQ(panel.series().value(s).size(), 90) << s.toStdString();
}

// The ten minutes before a show seeds the history again are a duration: with the machine's
// clock set back an hour after a seeding, the panel went seventy minutes without one and its
// correlations aged on live minutes alone; set forward, a show a minute later asked the whole
// complex again.
TEST_F(CorrelatedTest, TheTenMinutesBetweenSeedingsIgnoreAStepOfTheMachineClock) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    int64_t steadyMs = 9000000;
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.setSteadyClockForTest([&steadyMs] { return steadyMs; });
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    struct StepCase {
        int64_t wallStepMs;
        int64_t steadyPassMs;
        bool seeds;
    };
    for (const StepCase c : {StepCase{-3600000, 660000, true}, StepCase{3600000, 60000, false},
                             StepCase{0, 60000, false}, StepCase{0, 660000, true}}) {
        SCOPED_TRACE(testing::Message() << c.wallStepMs << " " << c.steadyPassMs);
        panel.hide();
        const testkit::MachineClockStep step(c.wallStepMs);
        steadyMs += c.steadyPassMs;
        panel.show();
        EXPECT_EQ(panel.historyInFlight(), c.seeds ? panel.root() : QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.historyQueue().isEmpty() && panel.historyInFlight().isEmpty(); },
                                    testkit::kMustHappenMs));
    }
}

TEST_F(CorrelatedTest, WindowsAndMinimumCounts) {
    struct WindowCase {
        int common;
        int count;
        int count30;
    };
    for (const WindowCase& c : {WindowCase{200, 120, 30}, WindowCase{31, 30, 30}, WindowCase{30, 0, 29},
                                WindowCase{25, 0, 24}, WindowCase{24, 0, 0}}) {
        SCOPED_TRACE(c.common);
        const int n = c.common;
        outside.service.setHandler(QStringLiteral("/api/chart"), [n](const HttpRequestRecord& r) {
            const QString s = r.queryItem(QStringLiteral("symbol"));
            if (s == QLatin1String("ES"))
                return HttpReply::json(ohlcOf(corrWalk(n, 5000, 1.0, 1)));
            if (s == QLatin1String("SPY"))
                return HttpReply::json(ohlcOf(corrWalk(n, 500, 0.7, 2)));
            return HttpReply::json(R"({"ohlc":[]})");
        });
        CorrelatedMarketsWindow panel(nullptr, nullptr);
        panel.resize(520, 640);
        ASSERT_TRUE(showAndSeed(panel));
        const CorrelatedMarketsWindow::Row& spy = panel.complexRows().first();
        ASSERT_EQ(spy.symbol, QStringLiteral("SPY"));
        EXPECT_EQ(spy.count, c.count);
        EXPECT_EQ(spy.count30, c.count30);
        if (c.count > 0) {
            EXPECT_GT(spy.r, 0.4) << "the walks share most of their shocks";
            EXPECT_LE(spy.r, 1.0);
        }
        // The matrix: the symbol against its first partner, lower triangle only.
        ASSERT_EQ(panel.matrixLabels().size(), 7);
        ASSERT_EQ(panel.matrix().size(), 49);
        EXPECT_EQ(panel.matrix()[1 * 7 + 0].count, c.count);
        EXPECT_EQ(panel.matrix()[0 * 7 + 1].count, 0);
    }
}

TEST_F(CorrelatedTest, ADatedContractReadsTheMinutesSeededForItsRoot) {
    outside.service.setHandler(QStringLiteral("/api/chart"), [](const HttpRequestRecord& r) {
        const QString s = r.queryItem(QStringLiteral("symbol"));
        if (s == QLatin1String("ES"))
            return HttpReply::json(ohlcOf(corrWalk(90, 5000, 1.0, 1)));
        if (s == QLatin1String("SPY"))
            return HttpReply::json(ohlcOf(corrWalk(90, 500, 0.8, 2)));
        return HttpReply::json(R"({"ohlc":[]})");
    });
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ESZ5"));
    CorrelatedMarketsWindow panel(nullptr, &bus);
    panel.resize(520, 640);
    ASSERT_EQ(panel.root(), QStringLiteral("ES"));
    ASSERT_TRUE(showAndSeed(panel));
    EXPECT_EQ(outside.service.requestsFor(QStringLiteral("/api/chart"))[0].queryItem(QStringLiteral("symbol")),
              QStringLiteral("ES"))
        << "the root is asked";
    EXPECT_EQ(panel.minuteSeriesOf(QStringLiteral("ESZ5")).size(), 90) << "and read under the symbol's own key";
    const CorrelatedMarketsWindow::Row& spy = panel.complexRows().first();
    EXPECT_EQ(spy.count, 89);
    EXPECT_GT(spy.r, 0.4);
}

TEST_F(CorrelatedTest, EngineBarsCountOnlyAtOneMinuteSpacing) {
    EngineHandle engine;
    CorrelatedMarketsWindow panel(&engine, nullptr);
    struct GapCase {
        const char* symbol;
        int64_t gap;
        bool fromEngine;
    };
    for (const GapCase& c :
         {GapCase{"CMWGAP29", 29, false}, GapCase{"CMWGAP30", 30, true}, GapCase{"CMWGAP60", 60, true},
          GapCase{"CMWGAP120", 120, true}, GapCase{"CMWGAP121", 121, false}, GapCase{"CMWGAP300", 300, false}}) {
        SCOPED_TRACE(c.symbol);
        std::vector<QuorvaneBar> bars;
        for (int i = 0; i < 50; ++i) {
            QuorvaneBar b{};
            b.time = kCorrNowSec - (50 - i) * c.gap;
            b.close = 100 + i;
            b.volume = 10;
            bars.push_back(b);
        }
        // One irregular longer gap: only the smallest gap counts.
        bars.erase(bars.begin() + 10);
        engine.ingestBars(EngineHandle::seedForKey(QLatin1String(c.symbol)), bars);
        panel.setLastTrade(QLatin1String(c.symbol), 1.0); // not a row of the panel: stores nothing
        const xmarket::MinuteSeries s = panel.minuteSeriesOf(QLatin1String(c.symbol));
        if (c.fromEngine) {
            EXPECT_FALSE(s.isEmpty());
            EXPECT_EQ(s.last(), 149.0);
        } else {
            EXPECT_TRUE(s.isEmpty()) << "the panel's own store, empty for this symbol";
        }
    }
    // Without an engine the store answers.
    EXPECT_TRUE(CorrelatedMarketsWindow(nullptr, nullptr).minuteSeriesOf(QStringLiteral("CMWGAP60")).isEmpty());
}

TEST_F(CorrelatedTest, VwapAndFlowFromTheSymbolsRecentEngineBars) {
    EngineHandle engine;
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("CMWVWAP"));
    CorrelatedMarketsWindow panel(&engine, &bus);
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < 300; ++i) {
        QuorvaneBar b{};
        b.time = kCorrNowSec - (300 - i) * 60;
        b.close = i < 60 ? 1000 : 100; // the oldest sixty fall outside the last 240
        b.volume = 2;
        b.buy_volume = 1.5;
        b.sell_volume = 0.5;
        bars.push_back(b);
    }
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("CMWVWAP")), bars);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    EXPECT_TRUE(panel.hasVwap());
    EXPECT_DOUBLE_EQ(panel.vwap(), 100.0);
    EXPECT_TRUE(panel.hasFlow());
    EXPECT_DOUBLE_EQ(panel.flowPct(), 50.0);
    // Bars an hour and a half old give no figure.
    fixedNowMsRef() = kCorrNowMs + 5340 * 1000;
    panel.recomputeCorrelations();
    EXPECT_FALSE(panel.hasVwap());
    EXPECT_FALSE(panel.hasFlow());
}

TEST_F(CorrelatedTest, ColumnsAtThreeWidthsFillTheContentWidth) {
    outside.service.setReply(QStringLiteral("/api/panels/batch-quote"),
                             HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000,"change_pct":0.3},
        {"symbol":"SPY","last":500,"change_pct":0.2,"high":505,"low":495,"volume":2000000,"avg_volume":900000},
        {"symbol":"XLK","last":200,"change_pct":1.2},{"symbol":"XLU","last":70,"change_pct":-0.4}]})"));
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 700);
    ASSERT_TRUE(showAndSeed(panel));
    struct WidthCase {
        int width;
        bool range;
        bool volume;
    };
    for (const WidthCase& c : {WidthCase{430, false, false}, WidthCase{480, true, false}, WidthCase{520, true, true}}) {
        SCOPED_TRACE(c.width);
        panel.resize(c.width, 700);
        const auto texts = paneltest::recordedTexts(&panel);
        EXPECT_EQ(texts.contains(QStringLiteral("R%")), c.range);
        EXPECT_EQ(texts.contains(QStringLiteral("VOL")), c.volume);
        for (const char* title : {"SYM", "Last", "\u0394%", "REL", "RVOL", "r", "r30"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title;
        const testing_support::RecordedText* r30 = texts.find(QStringLiteral("r30"));
        ASSERT_NE(r30, nullptr);
        EXPECT_NEAR(r30->pos.x() + r30->width, c.width - 14, 2.0) << "the last column ends at the content's edge";
        EXPECT_TRUE(texts.says(QStringLiteral("SECTORS"))) << "breadth of the funds with a change";
        EXPECT_TRUE(texts.says(QStringLiteral("LEAD"))) << "XLK";
        EXPECT_TRUE(texts.says(QStringLiteral("LAG"))) << "XLU";
        EXPECT_TRUE(texts.says(QStringLiteral("builds after ~30 min of shared 1m history")));
        panel.grab().save(paneltest::shotPath(QStringLiteral("correlated-markets-%1.png").arg(c.width)));
    }
    // Signed numbers carry a true minus sign; the legend says how far the joins are.
    panel.resize(1400, 700);
    const auto wide = paneltest::recordedTexts(&panel);
    EXPECT_TRUE(wide.says(QStringLiteral("\u22120.40%")));
    EXPECT_TRUE(wide.says(QStringLiteral("r 0/30 joined min, r30 0/24"))) << wide.all().join('|').toStdString();
}

// The widths a desk gives the panel, down to a side dock's: every column shown is whole and
// apart from its neighbours, the least read columns give way first (RVOL, then r30) and the
// strips leave out a figure that would run past the edge instead of cutting it there.
TEST_F(CorrelatedTest, EveryTextStaysWholeInsideThePanelAtTheWidthsADockGivesIt) {
    outside.service.setReply(QStringLiteral("/api/panels/batch-quote"), HttpReply::json(R"({"quotes":[
        {"symbol":"ES","last":6138.25,"change_pct":0.41,"open":6113,"prev_close":6113,"high":6147.5,"low":6103.75,
         "volume":1250000,"avg_volume":900000},
        {"symbol":"SPY","last":607.67,"change_pct":-0.22,"high":610,"low":600,"volume":2000000,"avg_volume":900000},
        {"symbol":"NQ","last":21371,"change_pct":-0.04,"volume":500000,"avg_volume":600000},
        {"symbol":"YM","last":43732,"change_pct":0.16},{"symbol":"RTY","last":2381.5,"change_pct":0.24},
        {"symbol":"VIX","last":20.18,"change_pct":-0.59},{"symbol":"DXY","last":104.12,"change_pct":0.35},
        {"symbol":"XLK","last":200,"change_pct":1.2},{"symbol":"XLU","last":70,"change_pct":-0.4}]})"));
    // An Arabic desk lays the same columns out from the right, in its own words.
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        const bool english = QLatin1String(locale) == QLatin1String("en");
        CorrelatedMarketsWindow panel(nullptr, nullptr);
        EXPECT_LE(panel.minimumWidth(), 355) << "the default desk's side dock holds the panel without scrolling";
        panel.resize(520, 700);
        ASSERT_TRUE(showAndSeed(panel));
        struct WidthCase {
            int width;
            bool relVolume, recent;
        };
        for (const WidthCase& c :
             {WidthCase{330, false, false}, WidthCase{355, false, false}, WidthCase{385, false, false},
              WidthCase{386, false, true}, WidthCase{429, false, true}, WidthCase{430, true, true},
              WidthCase{480, true, true}, WidthCase{520, true, true}}) {
            SCOPED_TRACE(c.width);
            panel.resize(c.width, 700);
            ASSERT_EQ(panel.width(), c.width);
            const auto texts = paneltest::recordedTexts(&panel);
            if (english) {
                EXPECT_EQ(texts.contains(QStringLiteral("RVOL")), c.relVolume);
                EXPECT_EQ(texts.contains(QStringLiteral("r30")), c.recent);
                for (const char* title : {"SYM", "Last", "\u0394%", "REL", "r"})
                    EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title;
                const testing_support::RecordedText* last =
                    texts.find(c.recent ? QStringLiteral("r30") : QStringLiteral("r"));
                ASSERT_NE(last, nullptr);
                EXPECT_NEAR(last->pos.x() + last->width, c.width - 14, 2.0)
                    << "the last column ends at the content's edge";
            }
            // Texts on one baseline, left to right: each inside the panel and clear of the one before.
            QList<testing_support::RecordedText> runs = texts.texts();
            std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
                return std::pair(std::lround(a.pos.y()), a.pos.x()) < std::pair(std::lround(b.pos.y()), b.pos.x());
            });
            for (qsizetype i = 0; i < runs.size(); ++i) {
                const auto& t = runs[i];
                EXPECT_GE(t.pos.x(), 0.0) << t.text.toStdString();
                EXPECT_LE(t.pos.x() + t.width, c.width - 1.0) << t.text.toStdString() << " runs past the edge";
                if (i > 0 && std::lround(runs[i - 1].pos.y()) == std::lround(t.pos.y()))
                    EXPECT_LE(runs[i - 1].pos.x() + runs[i - 1].width, t.pos.x() + 0.5)
                        << runs[i - 1].text.toStdString() << " over " << t.text.toStdString();
            }
            // The prices read whole in their column at every width.
            for (const char* price : {"21371.00", "43732.00", "6138.25"})
                EXPECT_TRUE(texts.says(QString::fromUtf8(price))) << price;
        }
    }
}

} // namespace

// The anchor's volume against its average and the caption's windows read in the trader's words:
// no English "vol" or "rvol", no "2h" or "30m" where the language writes hours and minutes
// otherwise.
TEST_F(CorrelatedTest, TheVolumeRatioAndTheWindowsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* ratio;
        const char* hours;
        const char* minutes;
    } cases[] = {
        {"ja", "\u5e73\u5e38\u6bd4 3.0 \u500d", "2\u6642\u9593", "30\u5206"},
        {"de", "3.0 rel. Vol.", "2 Std.", "30 Min."},
        {"ar", "\u062d\u062c\u0645 \u0646\u0633\u0628\u064a", "\u0633\u0627\u0639\u062a\u0627\u0646",
         "\u062f\u0642\u064a\u0642\u0629"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        CorrelatedMarketsWindow panel(nullptr, nullptr);
        panel.resize(1400, 640);
        panel.onQuotes(R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"high":5010,"low":4990,
            "volume":900000,"avg_volume":300000,"open":4995,"prev_close":4975}]})");
        ASSERT_EQ(panel.anchor().avgVolume, 300000);
        const QStringList texts = paneltest::paintedTexts(&panel);
        const std::string seen = texts.join(QLatin1Char('|')).toStdString();
        for (const char* word : {c.ratio, c.hours, c.minutes})
            EXPECT_TRUE(paneltest::paints(&panel, QString::fromUtf8(word))) << word << " in " << seen;
        for (const char* english : {"rvol", "r 2h", "30m,"})
            EXPECT_FALSE(paneltest::paints(&panel, QString::fromLatin1(english))) << english << " in " << seen;
        EXPECT_FALSE(texts.contains(QStringLiteral("vol"))) << "the day's volume has its word: " << seen;
    }
}

// On an Arabic desk the panel reads from the right, as the panels painted on their widget do:
// the columns stand in mirrored order and alignment (every code and signed figure in the box
// the English panel gives it, turned about the middle), the symbol column on the right, a
// strip's label to the right of its value, and a figure keeps its sign before its digits. In
// German, Japanese and Arabic no painted text is cut or runs into another.
TEST_F(CorrelatedTest, AnArabicDeskReadsThePanelFromTheRightWithItsFiguresLeftToRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const QByteArray quotes = R"({"quotes":[{"symbol":"ES","last":5000.25,"change_pct":0.5,"high":5010,"low":4990,
        "volume":900000,"avg_volume":300000,"open":4995,"prev_close":4975},
        {"symbol":"SPY","last":500,"change_pct":0.2,"high":505,"low":495,"volume":2000000,"avg_volume":900000},
        {"symbol":"QQQ","last":430.5,"change_pct":-0.35,"high":433,"low":428,"volume":900000,"avg_volume":800000},
        {"symbol":"XLK","last":200,"change_pct":1.2},{"symbol":"XLU","last":70,"change_pct":-0.4},
        {"symbol":"DXY","last":104.2,"change_pct":-0.1}]})";
    constexpr int kWidth = 900;
    const auto isolatesOut = [](QString text) {
        text.remove(QChar(0x2066)).remove(QChar(0x2067)).remove(QChar(0x2068)).remove(QChar(0x2069));
        return text.trimmed();
    };
    struct Shown {
        testkit::PaintedPage page;
        QImage image;
    };
    const auto shoot = [&](const char* code) {
        setCurrentLocale(QString::fromLatin1(code));
        CorrelatedMarketsWindow panel(nullptr, nullptr);
        panel.resize(kWidth, 640);
        panel.onQuotes(quotes);
        Shown shown{testkit::paintedPage(&panel), paneltest::picture(&panel)};
        shown.image.save(paneltest::shotPath(QStringLiteral("correlated-markets-%1.png").arg(QLatin1String(code))));
        for (testkit::PaintedRun& run : shown.page.runs)
            run.text = isolatesOut(run.text);
        return shown;
    };
    const Shown english = shoot("en");
    const Shown arabic = shoot("ar");

    // Codes and signed figures the table paints once on their line in both languages.
    const QRegularExpression codeOrFigure(QStringLiteral("^([A-Z]{2,4}|r|r30|R%|\u0394%|[+\u2212][0-9.]+%?)$"));
    const auto onceOnItsLine = [](const testkit::PaintedPage& page, const testkit::PaintedRun& run) {
        int same = 0;
        for (const testkit::PaintedRun& other : page.runs)
            same += other.text == run.text && std::fabs(other.box.center().y() - run.box.center().y()) < 3 ? 1 : 0;
        return same == 1;
    };
    int compared = 0;
    for (const testkit::PaintedRun& en : english.page.runs) {
        // Below the two strips, whose words differ in length between the languages.
        if (en.box.top() < 62 || !codeOrFigure.match(en.text).hasMatch() || !onceOnItsLine(english.page, en))
            continue;
        for (const testkit::PaintedRun& ar : arabic.page.runs) {
            if (ar.text != en.text || std::fabs(ar.box.center().y() - en.box.center().y()) >= 3 ||
                !onceOnItsLine(arabic.page, ar))
                continue;
            ++compared;
            EXPECT_NEAR(ar.box.left(), kWidth - en.box.right(), 2.0)
                << en.text.toStdString() << " at " << en.box.left() << ".." << en.box.right() << " in English, "
                << ar.box.left() << ".." << ar.box.right() << " in Arabic";
        }
    }
    EXPECT_GE(compared, 20) << "the captions, symbols and signed figures of the table";

    // The symbol column stands at the right edge, the strip's label right of its value.
    const auto runOf = [](const Shown& shown, const QString& text) -> const testkit::PaintedRun* {
        for (const testkit::PaintedRun& run : shown.page.runs)
            if (run.text == text && run.box.top() >= 62)
                return &run;
        return nullptr;
    };
    const testkit::PaintedRun* spy = runOf(arabic, QStringLiteral("SPY"));
    ASSERT_TRUE(spy);
    EXPECT_NEAR(spy->box.right(), kWidth - 10, 2.0);
    setCurrentLocale(QStringLiteral("ar"));
    const QString sectorsWord = tr_("SECTORS");
    const testkit::PaintedRun* sectors = nullptr;
    const testkit::PaintedRun* breadth = nullptr;
    for (const testkit::PaintedRun& run : arabic.page.runs) {
        sectors = run.text == sectorsWord ? &run : sectors;
        breadth = run.text.contains(QChar(0x2191)) ? &run : breadth;
    }
    ASSERT_TRUE(sectors && breadth);
    EXPECT_GT(sectors->box.left(), breadth->box.right()) << "the breadth's label reads before its count";

    // SPY's day move, "+0.20%", painted with its sign leftmost: the short run left of the digits.
    const testkit::PaintedRun* move = nullptr;
    for (const testkit::PaintedRun& run : arabic.page.runs)
        if (run.text == QStringLiteral("+0.20%") && std::fabs(run.box.center().y() - spy->box.center().y()) < 3)
            move = &run;
    ASSERT_TRUE(move);
    const QImage cell = arabic.image.copy(move->box.toAlignedRect().adjusted(-1, 0, 1, 0));
    const std::vector<QRect> glyphs = testkit::glyphRuns(cell, kBg.rgb());
    ASSERT_GE(glyphs.size(), 3u);
    EXPECT_LT(glyphs.front().height(), glyphs[1].height()) << "the leftmost glyph is the sign";

    for (const char* code : {"de", "ja", "ar"}) {
        SCOPED_TRACE(code);
        const QStringList misfits = testkit::misfitRuns(shoot(code).page);
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}

// The panel painted as the trader's screen has it, at its own pixel ratio (the suite runs this
// case again at 1.25 and 1.5 times the pixels, where a row's edge falls inside a device pixel
// that the row beside it, or the rule over the rows, also draws into). Every frame of a flash,
// painted on its own, equals the panel drawn whole: two neighbouring rows flashing at once, two
// neighbouring funds, and the symbol's own print, which draws its strip and every row's REL cell again.
TEST_F(CorrelatedTest, AFlashPaintedAtTheScreensPixelRatioLeavesTheWholePicture) {
    outside.service.setReply(QStringLiteral("/api/panels/batch-quote"),
                             HttpReply::json(R"({"quotes":[{"symbol":"ES","last":5000,"prev_close":4975},
                                 {"symbol":"SPY","last":500,"prev_close":498},
                                 {"symbol":"QQQ","last":420,"prev_close":419},
                                 {"symbol":"NQ","last":18900,"change_pct":5,"prev_close":18000},
                                 {"symbol":"XLK","last":200,"prev_close":199},
                                 {"symbol":"XLF","last":100,"prev_close":99}]})"));
    CorrelatedMarketsWindow panel(nullptr, nullptr);
    panel.resize(520, 640);
    ASSERT_TRUE(showAndSeed(panel));
    const qreal dpr = panel.devicePixelRatioF();
    SCOPED_TRACE(dpr);
    ASSERT_EQ(panel.complexRows().at(0).symbol, QStringLiteral("SPY"));
    ASSERT_EQ(panel.complexRows().at(1).symbol, QStringLiteral("QQQ"));
    const auto settle = [&] {
        fixedNowMsRef() += 500;
        return QTest::qWaitFor([&] { return !panel.flashTimerActive(); }, 20000);
    };
    // The prices' parts take their widths once, which draws the panel whole.
    for (const auto& [symbol, price] :
         {std::pair{"SPY", 500.1}, {"QQQ", 420.1}, {"XLK", 200.1}, {"XLF", 100.1}, {"ES", 5000.1}})
        panel.setLastTrade(QLatin1String(symbol), price);
    ASSERT_TRUE(settle());
    // A print the panel takes while a flash runs waits for the flash's next frame: the second
    // row's print comes after the first frame, and the frame after it draws both rows washed.
    struct Print {
        const char* what;
        std::vector<std::pair<const char*, double>> trades, afterFirstFrame;
        std::vector<int> stepsMs;
    };
    const Print prints[] = {
        {"two neighbouring rows", {{"SPY", 500.2}}, {{"QQQ", 420.2}}, {0, 40, 40, 500}},
        // Listed the other way up: the funds are drawn by their move.
        {"two neighbouring funds", {{"XLF", 100.2}}, {{"XLK", 200.2}}, {0, 40, 40, 500}},
        // Not a row: no flash, one frame.
        {"the symbol", {{"ES", 5000.2}}, {}, {0}},
    };
    for (const Print& print : prints) {
        SCOPED_TRACE(print.what);
        for (const auto& [symbol, price] : print.trades)
            panel.setLastTrade(QLatin1String(symbol), price);
        bool drawnInPart = false;
        // The print's frame, two of the wash's and the one that clears it, each as the panel's
        // own paint draws it.
        for (const int stepMs : print.stepsMs) {
            SCOPED_TRACE(stepMs);
            fixedNowMsRef() += stepMs;
            const int drawn = panel.regenCount();
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel.regenCount() > drawn; }, 20000));
            drawnInPart = drawnInPart || panel.lastRedraw() != QRegion(panel.rect());
            const QImage kept = panel.contentCache().toImage();
            panel.markContentDirty();
            panel.ensureContentCache(dpr);
            EXPECT_TRUE(kept == panel.contentCache().toImage()) << "the frame as the whole paint draws it";
            if (stepMs == 0)
                for (const auto& [symbol, price] : print.afterFirstFrame)
                    panel.setLastTrade(QLatin1String(symbol), price);
        }
        EXPECT_TRUE(drawnInPart) << "the frames are drawn in part";
        ASSERT_TRUE(settle());
    }
}

// Crude under zero (April 2020) and a gas contract with it: their quotes, prints and seeded
// minutes stand as prices, their change is read over the previous close's size, and their
// correlations are made from point changes where a log return has no meaning. A fund's price
// below zero stays no price, and a partner that never moved reads the dash, not "+0.00".
TEST_F(CorrelatedTest, CrudeBelowZeroKeepsItsPricesAndCorrelations) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    // Closes that cross from above to below zero, moving in step with NG's.
    const auto shifted = [](const QJsonArray& walk, double by) {
        QJsonArray out;
        for (const QJsonValue& v : walk) {
            QJsonObject o = v.toObject();
            o.insert(QStringLiteral("close"), o.value(QStringLiteral("close")).toDouble() + by);
            out.append(o);
        }
        return out;
    };
    outside.service.setHandler(QStringLiteral("/api/chart"), [&](const HttpRequestRecord& r) {
        const QString s = r.queryItem(QStringLiteral("symbol"));
        if (s == QLatin1String("CL"))
            return HttpReply::json(ohlcOf(shifted(corrWalk(150, 1000, 1.0, 1), -1000.5)));
        if (s == QLatin1String("NG"))
            return HttpReply::json(ohlcOf(corrWalk(150, 2, 0.9, 2)));
        if (s == QLatin1String("XLE"))
            return HttpReply::json(ohlcOf(shifted(corrWalk(150, 90, 0.0, 3), -200)));
        if (s == QLatin1String("SPY")) {
            QJsonArray flat;
            for (int i = 149; i >= 0; --i)
                flat.append(QJsonObject{{QStringLiteral("time"), double(kCorrNowSec - 60 - 60LL * i)},
                                        {QStringLiteral("close"), 500.0}});
            return HttpReply::json(ohlcOf(flat));
        }
        return HttpReply::json(R"({"ohlc":[]})");
    });
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("CL"));
    CorrelatedMarketsWindow panel(nullptr, &bus);
    panel.resize(900, 640);
    ASSERT_TRUE(showAndSeed(panel));
    EXPECT_EQ(panel.minuteSeriesOf(QStringLiteral("CL")).size(), 150) << "the seeded minutes below zero are kept";
    EXPECT_TRUE(panel.minuteSeriesOf(QStringLiteral("XLE")).isEmpty()) << "a fund's closes below zero are not";

    const auto row = [&](const char* symbol) -> const CorrelatedMarketsWindow::Row& {
        for (const CorrelatedMarketsWindow::Row& r : panel.complexRows())
            if (r.symbol == QLatin1String(symbol))
                return r;
        static const CorrelatedMarketsWindow::Row none;
        ADD_FAILURE() << symbol;
        return none;
    };
    const CorrelatedMarketsWindow::Row& ng = row("NG");
    EXPECT_EQ(ng.count, 120);
    EXPECT_GT(ng.r, 0.6) << "crude's point changes move with gas";
    EXPECT_LE(ng.r, 1.0);
    EXPECT_EQ(row("SPY").count, 0) << "a market that never moved has no correlation";

    panel.onQuotes(R"({"quotes":[{"symbol":"CL","last":-37.63,"change_pct":0,"high":-36.0,"low":-40.32,
        "open":-39.0,"prev_close":-40.0},{"symbol":"NG","last":-0.25,"prev_close":-0.5},
        {"symbol":"XLE","last":-5.0,"prev_close":40.0}]})");
    struct PriceCase {
        const char* symbol;
        double last; // 0: no price
    };
    for (const PriceCase& c : {PriceCase{"CL", -37.63}, PriceCase{"NG", -0.25}, PriceCase{"XLE", 0}}) {
        SCOPED_TRACE(c.symbol);
        const CorrelatedMarketsWindow::Row& r = c.symbol == QLatin1String("CL") ? panel.anchor() : row(c.symbol);
        EXPECT_DOUBLE_EQ(r.last, c.last);
        EXPECT_EQ(panel.series().value(QLatin1String(c.symbol)).contains(kCorrNowSec), c.last != 0)
            << "a price is the current minute";
    }
    panel.setLastTrade(QStringLiteral("CLK0"), -37.5);
    panel.setLastTrade(QStringLiteral("XLE"), -4.0);
    EXPECT_DOUBLE_EQ(panel.anchor().last, -37.5);
    EXPECT_NEAR(panel.anchor().changePct, 6.25, 1e-9) << "from -40 to -37.50 is up";
    EXPECT_EQ(row("XLE").last, 0) << "a fund's print below zero is no print";

    const QString all = paneltest::paintedTexts(&panel).join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QLatin1String("-37.50"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1String("-37.5000"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("+6.25%"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("+2.50%"))) << "open -39 over a -40 close is a gap up: " << all.toStdString();
}
