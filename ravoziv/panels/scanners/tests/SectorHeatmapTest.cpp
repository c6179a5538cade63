// The sector heat map read from the engine's bars: the proxies' ids, each proxy's daily change
// against its own previous trading day (futures roll at the 18:00 New York reopen, equities on
// the New York date), millisecond times, missing proxies, the order of the tiles, flashes, and
// the painted grid and its clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QPainter>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <memory>

#include "LocaleScope.h"
#include "ScannerTestKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/fnv1a.h"
#include "engine_bridge/EngineHandle.h"
#include "market/NewYorkClock.h"
#include "panels/scanners/SectorHeatmapWindow.h"
#include "render/tests/TextRecorder.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::scannertest;

namespace {

// Seconds at a New York wall-clock minute of a December 2026 day (standard time).
int64_t ny(int day, int hour, int minute = 0) {
    return newYorkMs(QDate(2026, 12, day), QTime(hour, minute)) / 1000;
}

QuorvaneBar bar(int64_t time, double close) { return QuorvaneBar{time, close, close, close, close, 1, 0, 0}; }

class SectorHeatmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearProxies();
        fixedNowMsRef() = ny(16, 12) * 1000;
    }
    void TearDown() override {
        clearProxies();
        fixedNowMsRef() = 0;
    }
    void clearProxies() {
        for (const QString& s : SectorHeatmapWindow::proxySymbols())
            engine.ingestBars(EngineHandle::seedForKey(s), {});
    }
    void feed(const char* symbol, const std::vector<QuorvaneBar>& bars) {
        engine.ingestBars(EngineHandle::seedForKey(QString::fromLatin1(symbol)), bars);
    }
    static const SectorHeatmapWindow::SectorAgg* find(const SectorHeatmapWindow& w, const char* sector) {
        for (const auto& a : w.aggregates())
            if (a.sector == QLatin1String(sector))
                return &a;
        return nullptr;
    }
    EngineHandle engine;
};

} // namespace

TEST_F(SectorHeatmapTest, ProxiesAreKeyedByTheirFnv1aIds) {
    // The published 64-bit FNV-1a vectors.
    EXPECT_EQ(fnv1a64("", 0), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64("a", 1), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a64("foobar", 6), 0x85944171f73967e8ULL);
    EXPECT_EQ(EngineHandle::seedForKey("foobar"), 0x85944171f73967e8ULL);
    EXPECT_EQ(SectorHeatmapWindow::proxySymbols(),
              (QStringList{"TSLA", "BTC", "CL", "DXY", "ZC", "ES", "NFLX", "GC", "ZN", "NQ", "VIX"}));
}

// Each proxy's change is measured from the last close of its previous trading day, as its own
// market counts days: the futures day turns at 18:00 New York, the equity day at New York
// midnight; a UTC day would pick a different reference in both cases.
TEST_F(SectorHeatmapTest, DailyChangesUseEachProxysOwnTradingDay) {
    // ES: 17:00 is the last bar of the 15th's trade day; 18:30 and 19:00 (midnight UTC) are the 16th's.
    feed("ES", {bar(ny(15, 15), 100), bar(ny(15, 17), 101), bar(ny(15, 18, 30), 103), bar(ny(15, 19), 104)});
    // TSLA: 19:30 after hours is still the 15th in New York (the 16th in UTC).
    feed("TSLA", {bar(ny(15, 15), 200), bar(ny(15, 19, 30), 210), bar(ny(16, 10), 220)});
    // NQ in milliseconds.
    feed("NQ", {bar(ny(14, 16) * 1000, 50), bar(ny(15, 16) * 1000, 55)});
    // GC: every bar on one trade day, so the first bar is the reference.
    feed("GC", {bar(ny(16, 9), 10), bar(ny(16, 10), 11), bar(ny(16, 11), 12)});
    // ZN: a reference close of 0.
    feed("ZN", {bar(ny(15, 12), 0), bar(ny(16, 12), 5)});
    SectorHeatmapWindow w(&engine, nullptr);
    ASSERT_EQ(w.aggregates().size(), 11u);
    EXPECT_NEAR(find(w, "Index")->change, (104.0 / 101 - 1) * 100, 1e-9);
    EXPECT_NEAR(find(w, "Auto")->change, (220.0 / 210 - 1) * 100, 1e-9);
    EXPECT_NEAR(find(w, "Tech")->change, 10.0, 1e-9);
    EXPECT_NEAR(find(w, "Metal")->change, 20.0, 1e-9);
    EXPECT_EQ(find(w, "Rates")->change, 0.0);
    EXPECT_TRUE(find(w, "Rates")->available);
    EXPECT_FALSE(find(w, "Vol")->available) << "no bars, no tile value";
    // Available first, largest move first.
    const auto& a = w.aggregates();
    EXPECT_EQ(a[0].sector, "Metal");
    EXPECT_EQ(a[1].sector, "Tech");
    for (std::size_t i = 5; i < a.size(); ++i)
        EXPECT_FALSE(a[i].available) << a[i].sector.toStdString();
    EXPECT_EQ(w.asOfMs(), ny(15, 16) * 1000) << "the oldest last bar, in ms";
    EXPECT_TRUE(w.unavailableNote().isEmpty());

    // A futures bar's day and an equity's, read directly.
    EXPECT_EQ(SectorHeatmapWindow::dayOf("ES", ny(15, 18)), SectorHeatmapWindow::dayOf("ES", ny(16, 10)));
    EXPECT_NE(SectorHeatmapWindow::dayOf("ES", ny(15, 17, 59)), SectorHeatmapWindow::dayOf("ES", ny(15, 18)));
    EXPECT_EQ(SectorHeatmapWindow::dayOf("TSLA", ny(15, 23, 59)), SectorHeatmapWindow::dayOf("TSLA", ny(15, 0)));
}

// The bar feed's two years of daily bars: the change still runs from yesterday's close to
// today's, and the tile is as old as today's bar. Closes climb by 1 a day, 100 on the first of
// 550 days: today 649 against 648. Thinned to the 180 bars asked for, the newest bar merged three
// days and carried the first one's time, so the change ran from four days back (649 / 645) and
// the panel's age was three days.
TEST_F(SectorHeatmapTest, TwoYearsOfDailyBarsStillReadYesterdaysClose) {
    std::vector<QuorvaneBar> days;
    for (int i = 0; i < 550; ++i)
        days.push_back(bar(ny(16, 12) - int64_t(549 - i) * 86400, 100.0 + i));
    feed("TSLA", days);
    SectorHeatmapWindow w(&engine, nullptr);
    ASSERT_TRUE(find(w, "Auto")->available);
    EXPECT_NEAR(find(w, "Auto")->change, (649.0 / 648 - 1) * 100, 1e-9); // +0.154 %
    EXPECT_EQ(w.asOfMs(), ny(16, 12) * 1000);
}

TEST_F(SectorHeatmapTest, AMovedChangeFlashesInItsDirectionAndATinyOneDoesNot) {
    feed("ES", {bar(ny(15, 12), 100), bar(ny(16, 10), 101)});
    feed("CL", {bar(ny(15, 12), 50), bar(ny(16, 10), 49)});
    SectorHeatmapWindow w(&engine, nullptr);
    EXPECT_EQ(w.flashEnd("Index"), 0) << "the first computation has nothing to compare";
    EXPECT_FALSE(w.animationTimer()->isActive());
    feed("ES", {bar(ny(15, 12), 100), bar(ny(16, 10), 100.5)});
    feed("CL", {bar(ny(15, 12), 50), bar(ny(16, 10), 49 + 50 * 1e-9)}); // moves the change by 1e-7 %
    w.recomputeAggregates();
    EXPECT_EQ(w.flashEnd("Index"), fixedOrWallNowMs() + 120);
    EXPECT_EQ(w.flashDirection("Index"), -1);
    EXPECT_EQ(w.flashEnd("Energy"), 0);
    EXPECT_TRUE(w.animationTimer()->isActive());
    EXPECT_EQ(w.animationTimer()->interval(), 33);
    fixedNowMsRef() += 200;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.animationTimer()->isActive(); }, 5000))
        << "the first tick past every flash stops the timer";
}

// The grid: four columns from 560 pixels, three below; the largest move first in the accent
// outline; a click charts the tile's proxy; no engine means no data.
TEST_F(SectorHeatmapTest, TheGridItsClicksAndTheEmptyPanel) {
    feed("NQ", {bar(ny(15, 12), 100), bar(ny(16, 10), 103)});
    feed("ES", {bar(ny(15, 12), 100), bar(ny(16, 10), 99)});
    feed("GC", {bar(ny(15, 12), 100), bar(ny(16, 10), 100.5)});
    SymbolBus bus;
    SectorHeatmapWindow w(&engine, &bus);
    w.resize(640, 420);
    w.show();
    QImage wide = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray out = qgetenv("QUORVANE_HEATMAP_PNG"); !out.isEmpty())
        wide.save(QString::fromLocal8Bit(out));
    ASSERT_EQ(w.tileRects().size(), 11u);
    EXPECT_EQ(w.tileRects()[0].top(), w.tileRects()[3].top()) << "four in a row";
    EXPECT_LT(w.tileRects()[0].top(), w.tileRects()[4].top());
    const QRect first = w.tileRects()[0];
    EXPECT_GT(pixelsOf(wide, QRect(first.left(), first.top(), first.width(), 1), kAccent, 30), first.width() / 2)
        << "the largest move is outlined in the accent";
    EXPECT_GT(pixelsOf(wide, w.tileRects()[10].adjusted(2, 2, -2, -2), kBgCard, 2), 100) << "a missing proxy's tile";
    QTest::mouseClick(&w, Qt::LeftButton, {}, w.tileRects()[0].center());
    EXPECT_EQ(bus.symbol(), "NQ");
    QTest::mouseClick(&w, Qt::RightButton, {}, w.tileRects()[1].center());
    EXPECT_EQ(bus.symbol(), "NQ") << "only the left button";
    QTest::mouseClick(&w, Qt::LeftButton, {}, w.tileRects()[1].center());
    EXPECT_EQ(bus.symbol(), "ES");

    w.resize(500, 420);
    w.grab();
    EXPECT_EQ(w.tileRects()[0].top(), w.tileRects()[2].top());
    EXPECT_LT(w.tileRects()[2].top(), w.tileRects()[3].top()) << "three columns below 560";

    SectorHeatmapWindow none(nullptr, nullptr);
    none.resize(420, 280);
    none.grab();
    EXPECT_TRUE(none.tileRects().empty());
    for (const auto& a : none.aggregates())
        EXPECT_FALSE(a.available);
}

TEST_F(SectorHeatmapTest, InJapaneseTheVolTileSaysVolatilityAndTheBreadthLineIsTranslated) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    feed("NQ", {bar(ny(15, 12), 100), bar(ny(16, 10), 103)});
    feed("ES", {bar(ny(15, 12), 100), bar(ny(16, 10), 99)});
    SectorHeatmapWindow w(&engine, nullptr);
    w.resize(640, 420);
    setCurrentLocale(QStringLiteral("ja"));
    const testing_support::RecordedTexts texts = testing_support::renderedTexts(w);
    // The VIX tile is the volatility sector; volume (出来高) is another word.
    EXPECT_TRUE(texts.says(QStringLiteral("ボラティリティ"))) << texts.all().join('|').toStdString();
    EXPECT_FALSE(texts.says(QStringLiteral("出来高")));
    EXPECT_TRUE(texts.says(QStringLiteral("穀物"))) << "the grains tile";
    EXPECT_TRUE(texts.says(QStringLiteral("上昇 1 / 下落 1"))) << texts.all().join('|').toStdString();
    EXPECT_FALSE(texts.says(QStringLiteral("up /")));
}

// An Arabic desk reads the tiles from the right: the largest move in the top right tile with its
// name at the tile's right edge, the next one to its left, and a click lands on the tile drawn
// under the pointer. On an English desk the largest stands top left.
TEST_F(SectorHeatmapTest, AnArabicDeskReadsTheTilesFromTheRightAndAClickFindsTheTileDrawn) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    feed("NQ", {bar(ny(15, 12), 100), bar(ny(16, 10), 103)});
    feed("ES", {bar(ny(15, 12), 100), bar(ny(16, 10), 99)});
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        SymbolBus bus;
        SectorHeatmapWindow w(&engine, &bus);
        w.resize(900, 560);
        const testing_support::RecordedTexts texts = testing_support::renderedTexts(w);
        ASSERT_EQ(w.tileRects().size(), 11u);
        const QRect first = w.tileRects()[0], second = w.tileRects()[1];
        EXPECT_EQ(first.center().x() > w.width() / 2, arabic) << "the largest move's tile";
        EXPECT_EQ(first.center().x() > second.center().x(), arabic) << "the next tile stands after it";
        const testing_support::RecordedText* name = texts.find(tr_("Tech"));
        ASSERT_NE(name, nullptr) << texts.all().join('|').toStdString();
        EXPECT_TRUE(first.contains(name->pos.toPoint())) << "the name is on its tile";
        const double nameRight = name->pos.x() + name->width;
        EXPECT_EQ(first.right() - nameRight < name->pos.x() - first.left(), arabic) << "at the edge the row starts from";
        // Clicked where each name is drawn.
        const testing_support::RecordedText* next = texts.find(tr_("Index"));
        ASSERT_NE(next, nullptr);
        for (const auto& [drawn, symbol] : {std::pair{name, "NQ"}, std::pair{next, "ES"}}) {
            QTest::mouseClick(&w, Qt::LeftButton, {}, drawn->pos.toPoint() + QPoint(int(drawn->width / 2), -3));
            EXPECT_EQ(bus.symbol(), symbol);
        }
    }
}
