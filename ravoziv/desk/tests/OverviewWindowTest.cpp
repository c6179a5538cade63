// The overview tiles: the grid's columns, each tile's reference, and the panel over a real
// engine's bars with the current symbol's outline and a click that sets the symbol, read from the
// right on an Arabic desk.
#include "desk/OverviewWindow.h"

#include "DeskTestKit.h"
#include "LocaleScope.h"
#include "ReadingOrder.h"
#include "TradingDayBars.h"
#include "core/Translation.h"
#include "desk/DeskBars.h"
#include "engine_bridge/EngineHandle.h"
#include "market/NewYorkClock.h"
#include "shell/SymbolBus.h"

#include <QApplication>
#include <QDate>
#include <QMouseEvent>
#include <QTest>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

constexpr std::int64_t kDayStart = 1786492800; // 2026-08-12 00:00 UTC

QuorvaneBar ovBar(std::int64_t time, double open, double close) {
    QuorvaneBar b{};
    b.time = time;
    b.open = open;
    b.close = close;
    b.high = std::max(open, close);
    b.low = std::min(open, close);
    b.volume = 1500;
    return b;
}

} // namespace

TEST(OverviewGrid, ColumnsAndReferences) {
    EXPECT_EQ(overviewColumns(20, 800), 5);
    EXPECT_EQ(overviewColumns(20, 300), 2);
    EXPECT_EQ(overviewColumns(1, 800), 2);
    EXPECT_EQ(overviewColumns(4, 540), 3);

    // A stock's day is its New York date: the bars are placed about New York's midnight.
    const QString stock = QStringLiteral("AAPL");
    const std::int64_t nyMidnight = newYorkMs(QDate(2026, 8, 12), QTime(0, 0)) / 1000;
    // All on one day: the newest bar's own open.
    TileFigures t = tileFigures(stock, {ovBar(nyMidnight + 60, 10, 11), ovBar(nyMidnight + 120, 11, 12)});
    EXPECT_DOUBLE_EQ(t.reference, 11);
    EXPECT_DOUBLE_EQ(t.change, 1);
    // One bar of the day before: its close; times in ms read the same.
    t = tileFigures(stock, {ovBar((nyMidnight - 60) * 1000, 8, 9), ovBar((nyMidnight + 60) * 1000, 10, 11),
                     ovBar((nyMidnight + 120) * 1000, 11, 12)});
    EXPECT_DOUBLE_EQ(t.reference, 9);
    EXPECT_NEAR(t.percent, 3.0 / 9.0 * 100, 1e-12);
    EXPECT_DOUBLE_EQ(tileFigures(stock, {ovBar(nyMidnight, 0, 5)}).percent, 0) << "a reference of 0";
    // Crude below zero: a rise from the day before's -40 close to -37.50 is up 6.25%.
    t = tileFigures(stock, {ovBar(nyMidnight - 60, -41, -40), ovBar(nyMidnight + 60, -39, -37.5)});
    EXPECT_DOUBLE_EQ(t.reference, -40);
    EXPECT_NEAR(t.percent, 6.25, 1e-12);
}

// Bars across the 18:00 New York reopen, the UTC midnight and a change of summer time: the tile's
// reference is the close of the symbol's previous trading day, never of the previous UTC date.
TEST(OverviewGrid, TheReferenceIsTheSymbolsPreviousTradingDay) {
    for (const testkit::TradingDayCase& c : testkit::tradingDayCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(tileFigures(QString::fromLatin1(c.symbol), testkit::nyCloseBars(c.bars)).reference, c.reference);
    }
}

TEST(OverviewPanel, TilesOutlineAndClick) {
    applyTheme(Theme::Dark);
    EngineHandle engine;
    engine.ingestBars(deskBarKey(QStringLiteral("OVA")),
                      {ovBar(kDayStart - 60, 100, 101), ovBar(kDayStart + 60, 101, 103), ovBar(kDayStart + 120, 103, 104)});
    engine.ingestBars(deskBarKey(QStringLiteral("OVB")),
                      {ovBar(kDayStart - 60, 50, 50), ovBar(kDayStart + 60, 50, 48), ovBar(kDayStart + 120, 48, 47)});
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("OVB"));
    OverviewWindow panel(&engine, &bus);
    panel.setSymbols({QStringLiteral("OVA"), QStringLiteral("OVB"), QStringLiteral("NONE")});
    panel.resize(600, 300);
    panel.show();
    QApplication::processEvents();
    const QImage img = shot(panel);
    ASSERT_EQ(panel.cells().size(), 3u);
    const QRect a = panel.cells()[0].rect;
    const QRect b = panel.cells()[1].rect;
    EXPECT_EQ(a.width(), 200);
    EXPECT_GT(countNear(img, a, kLong, 30), 30) << "a rising tile";
    EXPECT_GT(countNear(img, b, kShort, 30), 30) << "a falling tile";
    EXPECT_GT(countNear(img, b, kAccentMag, 30), 100) << "the current symbol is outlined";
    EXPECT_EQ(countNear(img, a, kAccentMag, 30), 0);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(a.center()), panel.mapToGlobal(QPointF(a.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    EXPECT_EQ(bus.symbol(), QStringLiteral("OVA"));
}

// An Arabic desk reads the board from the right: the first symbol's tile at the top right, and a
// click near that edge opens it; an English desk has it at the top left.
TEST(OverviewPanel, AnArabicDeskReadsTheTilesFromTheRightAndAClickOpensTheTileUnderIt) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    EngineHandle engine;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        SymbolBus bus;
        OverviewWindow panel(&engine, &bus);
        panel.setSymbols({QStringLiteral("OVA"), QStringLiteral("OVB"), QStringLiteral("NONE")});
        panel.resize(600, 300);
        const std::optional<double> apart = testkit::headsApart(&panel, QStringLiteral("OVA"), QStringLiteral("OVB"));
        ASSERT_TRUE(apart.has_value());
        EXPECT_EQ(*apart > 0, arabic) << *apart;
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(arabic ? 590 : 10, 40));
        EXPECT_EQ(bus.symbol(), QStringLiteral("OVA"));
    }
}
