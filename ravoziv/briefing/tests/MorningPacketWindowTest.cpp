// The morning packet over the real stores: the journal's SQLite file in a sandbox, the
// engine's bars under the symbols' FNV-1a ids, a paper book with resting orders, an alerts
// model and the levels of the journal's file; the service a closed loopback port, so the
// calendar comes from the slot and the feed's failure turns the header stale. Also the recap
// read from whole bars rather than decimated buckets, and the weekday opening across two
// starts of the window.
#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "ReadingOrder.h"
#include "core/Translation.h"
#include "core/numtext.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QDateTime>
#include <QTimeZone>
#include <QImage>
#include <QScrollArea>
#include <QSettings>
#include <QTest>

#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "JournalOfTrips.h"
#include "LocalZone.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "briefing/BriefingPanels.h"
#include "briefing/MorningPacketFixture.h"
#include "briefing/MorningPacketWindow.h"
#include "core/DeskDay.h"
#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/TradeStore.h"
#include "levels/LevelsStore.h"
#include "levels/alerts/AlertsModel.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;
using quorvane::testkit::TerminalFixture;

namespace {

bool hasPixelOf(const QImage& image, const QColor& colour, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

// The whole fixture desk: every figure of the packet from its own store, then a calendar
// failure that keeps the rows under STALE.
TEST(MorningPacketWindowDesk, ThePacketReadsEveryStoreOfTheDesk) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const int64_t nowMs = QDateTime::currentMSecsSinceEpoch();
    // The journal's days are the desk's, as the header's and the calendar's.
    const QDate today = deskDateOf(nowMs);
    const int64_t utcDay = nowMs / 1000 / 86400;
    EngineHandle engine;
    packetfixture::seedJournal(TradeStore::instance(), today, nowMs);
    // Practice trades never reach the packet.
    TradeStore::instance().recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 6000, 0, QString(), 6000,
                                        QStringLiteral("SIM"), nowMs - 3600000, QString(), QString(), 1);
    TradeStore::instance().recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 5900, 0, QString(), 5900,
                                        QStringLiteral("SIM"), nowMs - 3500000, QString(), QString(), 1);
    packetfixture::seedBars(engine, utcDay);
    PaperTradingEngine paper;
    packetfixture::seedOrders(paper);
    AlertsModel alerts;
    alerts.setCommitHook([] {});
    packetfixture::seedAlerts(alerts);
    packetfixture::seedLevels(LevelsStore::instance(), utcDay);

    // Years of older trips under it: the packet's tick, every few seconds while it shows,
    // reads the newest trips its figures need, never the history.
    testkit::TripRun history;
    history.count = 5000;
    history.symbol = QStringLiteral("XYZ");
    history.firstCloseMs = nowMs - qint64(60) * 86400000 - qint64(history.count) * history.spacingMs;
    QString error;
    ASSERT_TRUE(testkit::writeJournalOfTrips(TradeStore::instance().database(), history, &error))
        << error.toStdString();

    MorningPacketWindow window(&engine, &paper, &alerts);
    paneltest::shortRetries(&window);
    window.resize(1280, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.calendarError().isEmpty(); }, 10000));
    EXPECT_FALSE(window.packet().calendarLoaded);
    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("Calendar feed unavailable")));
    // The calendar's today is the desk's date, not the machine's (they part for hours around
    // the machine's midnight).
    window.onCalendarFetched(packetfixture::calendarJson(today, nowMs));
    testkit::ClosedTradeReads read(TradeStore::instance().database());
    ASSERT_TRUE(read.counting());
    window.onTick();
    EXPECT_LE(read.rows(), 2 * TradeStore::kPageTrades) << read.rows() << " trade rows read by one tick";

    const MorningPacketWindow::PacketData& p = window.packet();
    ASSERT_EQ(p.recap.size(), 6);
    const MorningPacketWindow::RecapRow* es = window.recapRow(QStringLiteral("ES"));
    ASSERT_TRUE(es && es->hasData);
    EXPECT_NEAR(es->vx, 1.0, 1e-9);
    EXPECT_GT(es->pdh, es->pdl);
    EXPECT_GE(es->onh, es->onl);
    const MorningPacketWindow::RecapRow* vix = window.recapRow(QStringLiteral("VIX"));
    ASSERT_TRUE(vix);
    EXPECT_FALSE(vix->hasData);
    const MorningPacketWindow::RecapRow* rty = window.recapRow(QStringLiteral("RTY"));
    ASSERT_TRUE(rty);
    EXPECT_DOUBLE_EQ(rty->last, 2149.25);
    EXPECT_DOUBLE_EQ(rty->pdc, 2145);
    EXPECT_TRUE(std::isnan(rty->pdh));

    EXPECT_EQ(p.yesterday, packetfixture::weekdaysBefore(today, 1).last());
    EXPECT_EQ(p.yesterdayTrades, 3) << "the SIM trip stays out";
    EXPECT_EQ(p.yesterdayWins, 2);
    EXPECT_EQ(p.yesterdayLosses, 1);
    EXPECT_GT(p.yesterdayNet, 0);
    EXPECT_EQ(p.streak, 2);
    ASSERT_EQ(p.openPositions, 2);
    for (const MorningPacketWindow::PositionRow& r : p.positions) {
        EXPECT_GT(r.netPnl, 0) << r.symbol.toStdString();
        EXPECT_EQ(r.direction, 1);
    }
    EXPECT_EQ(p.workingOrders, 3);
    EXPECT_EQ(p.orders.last().symbol, QStringLiteral("GC")) << "the open position's symbol joins the followed ones";
    ASSERT_EQ(p.alerts.size(), 2);
    EXPECT_EQ(p.alerts[0].symbol, QStringLiteral("ES"));
    EXPECT_LT(p.alerts[0].distance, p.alerts[1].distance);
    EXPECT_EQ(p.activeLevels, 3);
    ASSERT_EQ(p.levels.size(), 2);
    EXPECT_EQ(p.levels[0].status, 2);
    EXPECT_EQ(p.levels[1].status, 1);
    EXPECT_EQ(p.eventsToday, 2);
    EXPECT_EQ(p.highEventsToday, 1);

    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("CAL LIVE")));
    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("2W")));
    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("HELD")));
    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("BROKE")));
    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("AHEAD")));
    const QImage full = paneltest::picture(&window);
    full.save(paneltest::shotPath(QStringLiteral("morning-packet-full.png")));
    EXPECT_TRUE(hasPixelOf(full, kLong, QRect(0, 0, 1280, 80))) << "a winning streak tile in the gain colour";

    const int events = int(p.events.size());
    window.onCalendarFailed(QStringLiteral("feed down"));
    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("CAL STALE")));
    EXPECT_EQ(int(window.packet().events.size()), events);
    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("Consumer Price Index (CPI)")));
    paneltest::picture(&window).save(paneltest::shotPath(QStringLiteral("morning-packet-stale.png")));

    // The calendar's state reads in the trader's language, not an English word beside the date.
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("de"));
    EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("KALENDER ") + tr_("STALE")))
        << paneltest::paintedTexts(&window).join(QLatin1Char('|')).left(600).toStdString();
    EXPECT_FALSE(paneltest::paints(&window, QStringLiteral("STALE")));
    // The calendar's releases read in the trader's language, the index names with their own
    // abbreviations.
    for (const char* release : {"Industrial Production", "Consumer Price Index (CPI)"}) {
        const QString shown = tr_(release);
        ASSERT_NE(shown, QLatin1String(release));
        EXPECT_TRUE(paneltest::paints(&window, shown)) << release;
        EXPECT_FALSE(paneltest::paints(&window, QLatin1String(release))) << release;
    }
    // A release's importance reads whole there: "MED" is "MITTEL", wider than the English column.
    for (const char* importance : {"HIGH", "MED"})
        EXPECT_TRUE(paneltest::paints(&window, tr_(importance)))
            << importance << ": " << paneltest::paintedTexts(&window).join(QLatin1Char('|')).left(900).toStdString();
    // The recap reads from the left on a German desk, from the right on an Arabic one: the symbol's
    // column first, the overnight volume last.
    const std::optional<double> german = testkit::headsApart(&window, tr_("SYM"), tr_("O/N Vx"));
    ASSERT_TRUE(german.has_value());
    EXPECT_LT(*german, 0);
    // An Arabic desk reads the tiles from the right, each from its right edge: a tile's note
    // ("2 HIGH" under the day's events) stands at its other end, clear of the value.
    setCurrentLocale(QStringLiteral("ar"));
    const std::optional<double> arabic = testkit::headsApart(&window, tr_("SYM"), tr_("O/N Vx"));
    ASSERT_TRUE(arabic.has_value());
    EXPECT_GT(*arabic, 0);
    // The overnight range reads from its low there too: the low at the right, the high at its left.
    ASSERT_GT(es->onh, es->onl);
    const std::optional<double> lowFromHigh =
        testkit::headsApart(&window, numtext::asprintf("%.2f", es->onl), numtext::asprintf("%.2f", es->onh));
    ASSERT_TRUE(lowFromHigh.has_value())
        << paneltest::paintedTexts(&window).join(QLatin1Char('|')).left(900).toStdString();
    EXPECT_GT(*lowFromHigh, 0);
    const testkit::PaintedPage page = testkit::paintedPage(&window);
    testkit::PaintedPage tiles;
    tiles.fills = page.fills;
    for (const testkit::PaintedRun& r : page.runs)
        if (r.box.bottom() < 80)
            tiles.runs << r;
    const QStringList misfits = testkit::misfitRuns(tiles);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
}

// Yesterday's tile is the desk's last session whatever zone the machine keeps. A New York desk on
// Tuesday at 08:00: Monday's four trips closed at 09:45, 11:00, 15:30 and 19:30 New York, and one
// closed at 07:30 this morning (years ahead, so the trips other tests left in the process's
// journal are older). On a Tokyo machine all of Monday after 10:00 falls on Tuesday's
// local date, on an Auckland one all of it, and on a UTC machine the 19:30 close does.
TEST(MorningPacketWindowDesk, YesterdayIsTheDesksLastSessionInEveryMachineZone) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    struct ClockBack {
        ~ClockBack() { fixedNowMsRef() = 0; }
    } clockBack;
    setDisplayClock(DisplayTzMode::Exchange, {});
    const QTimeZone newYork("America/New_York");
    const auto at = [&](int day, int hour, int minute) {
        return QDateTime(QDate(2040, 1, day), QTime(hour, minute), newYork).toMSecsSinceEpoch();
    };
    TradeStore& store = TradeStore::instance();
    const auto trip = [&](int64_t closeMs, double gain) {
        store.recordFillAt(QStringLiteral("ZN"), QStringLiteral("BUY"), 1, 6000, 0, QString(), 6000,
                           QStringLiteral("PAPER"), closeMs - 600000, QString(), QString(), 1);
        store.recordFillAt(QStringLiteral("ZN"), QStringLiteral("SELL"), 1, 6000 + gain, 0, QString(), 6000 + gain,
                           QStringLiteral("PAPER"), closeMs, QString(), QString(), 1);
    };
    trip(at(9, 9, 45), 4);
    trip(at(9, 11, 0), -2);
    trip(at(9, 15, 30), 3);
    trip(at(9, 19, 30), 1);
    trip(at(10, 7, 30), -5);
    fixedNowMsRef() = at(10, 8, 0);

    for (const char* zone : {"Asia/Tokyo", "Pacific/Auckland", "UTC", "America/New_York"}) {
        SCOPED_TRACE(zone);
        const testkit::LocalZone machine(zone);
        MorningPacketWindow window(nullptr, nullptr, nullptr);
        const MorningPacketWindow::PacketData& p = window.packet();
        EXPECT_EQ(p.yesterday, QDate(2040, 1, 9));
        EXPECT_EQ(p.yesterdayTrades, 4);
        EXPECT_EQ(p.yesterdayWins, 3);
        EXPECT_EQ(p.yesterdayLosses, 1);
        EXPECT_GT(p.yesterdayNet, 0);
        window.resize(1280, 760);
        EXPECT_TRUE(paneltest::paints(&window, QStringLiteral("YDAY P&L  JAN 9")))
            << paneltest::paintedTexts(&window).join(QLatin1Char('|')).left(400).toStdString();
    }
}

// Before the alerts panel is open the packet lists the stored armed rules, and reading them
// leaves the fire log as the panel's model wrote it.
TEST(MorningPacketWindowDesk, ThePacketReadsTheStoredRulesWithoutTouchingTheFireLog) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const QByteArray fireLog = R"([{"id":"a1","symbol":"ES","price":5000,"at":1765900800000}])";
    QSettings().setValue(QStringLiteral("alerts/entries"),
                         QByteArray(R"([{"id":"armed","symbol":"ES","op":"above","threshold":5100,"armed":true},)"
                                    R"({"id":"done","symbol":"NQ","op":"below","threshold":20000,"armed":true,)"
                                    R"("fired":true},{"id":"off","symbol":"CL","threshold":70,"armed":false}])"));
    QSettings().setValue(QStringLiteral("alerts/fireLog"), fireLog);
    MorningPacketWindow window(nullptr, nullptr, nullptr);
    const MorningPacketWindow::PacketData& p = window.packet();
    ASSERT_EQ(p.armedAlerts, 1);
    ASSERT_EQ(p.alerts.size(), 1);
    EXPECT_EQ(p.alerts.front().symbol, QStringLiteral("ES"));
    EXPECT_EQ(QSettings().value(QStringLiteral("alerts/fireLog")).toByteArray(), fireLog);
}

// Decimated buckets merge bars across 00:00 UTC: the first bucket of the night then starts on
// the prior day and carries the night's first high into the prior day's range. The recap reads
// whole bars, so the prior day's high is that day's own.
TEST(MorningPacketWindowDesk, ThePriorDayIsReadFromWholeBars) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    // The trader's own symbol in Preferences ▸ General ▸ the marquee, which the recap follows.
    ASSERT_TRUE(
        testkit::choosePreference(nullptr, QStringLiteral("General"), "prefMarquee", QStringLiteral("WHOLEBARS")));
    // A Wednesday: the two days before it are sessions.
    const int64_t today = QDate(1970, 1, 1).daysTo(QDate(2026, 7, 22));
    std::vector<QuorvaneBar> bars;
    // Two days of minute bars and the night up to 10:00: 3480 bars, the night's first at 2880.
    for (int i = 0; i < 3480; ++i) {
        QuorvaneBar b{};
        b.time = (today - 2) * 86400 + 60 * int64_t(i);
        b.open = b.close = 100;
        b.high = 101;
        b.low = 99;
        b.volume = 10;
        bars.push_back(b);
    }
    bars[2880].high = 500; // the night's first bar
    EngineHandle engine;
    const uint64_t id = EngineHandle::seedForKey(QStringLiteral("WHOLEBARS"));
    engine.ingestBars(id, bars);
    // The buckets the old read used do straddle midnight here.
    const std::vector<QuorvaneBar> buckets = engine.getDecimatedBars(1500, id);
    bool straddles = false;
    for (const QuorvaneBar& b : buckets)
        straddles = straddles || (b.high == 500 && b.time / 86400 == today - 1);
    ASSERT_TRUE(straddles);

    MorningPacketWindow window(&engine, nullptr, nullptr);
    const MorningPacketWindow::RecapRow* row = window.recapRow(QStringLiteral("WHOLEBARS"));
    ASSERT_TRUE(row && row->hasData);
    EXPECT_DOUBLE_EQ(row->pdh, 101);
    EXPECT_DOUBLE_EQ(row->onh, 500);
    engine.ingestBars(id, {});
}

// Monday's packet on the trader's default marquee: the futures' prior session is Friday's, not
// the two hours of their Sunday evening reopening (the first earlier UTC day in the series,
// whose range and close the packet showed as the prior day's); the coin trades the weekend,
// and its Sunday is its prior day. The overnight and its multiple are the same for both.
TEST(MorningPacketWindowDesk, MondaysPriorSessionIsFridaysButACoinsIsSundays) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const QDate epoch(1970, 1, 1);
    const int64_t monday = epoch.daysTo(QDate(2026, 7, 20));
    const int64_t friday = monday - 3;
    const int64_t sunday = monday - 1;
    std::vector<QuorvaneBar> bars;
    for (const int64_t day : {monday - 4, friday}) {
        const auto session = packetfixture::sessionBars(day * 86400, 40, 5980 + 10 * (day - friday), 0.5);
        bars.insert(bars.end(), session.begin(), session.end());
    }
    // The reopening, Sunday 22:00 to 23:30 UTC, well above Friday's range.
    for (int i = 0; i < 4; ++i) {
        QuorvaneBar b{};
        b.time = sunday * 86400 + 22 * 3600 + 1800 * i;
        b.open = 6050 + i;
        b.close = 6051 + i;
        b.low = 6049 + i;
        b.high = 6052 + i;
        b.volume = 900;
        bars.push_back(b);
    }
    const auto night = packetfixture::sessionBars(monday * 86400, 25, 6040, 0.35);
    bars.insert(bars.end(), night.begin(), night.end());
    const auto sessionOf = [&](int64_t day) {
        double high = -1e18, low = 1e18, close = 0;
        for (const QuorvaneBar& b : bars)
            if (b.time / 86400 == day) {
                high = std::max(high, b.high);
                low = std::min(low, b.low);
                close = b.close;
            }
        return std::array<double, 3>{high, low, close};
    };

    EngineHandle engine;
    const QStringList symbols = {QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("BTC")};
    for (const QString& s : symbols)
        engine.ingestBars(EngineHandle::seedForKey(s), bars);
    MorningPacketWindow window(&engine, nullptr, nullptr);
    struct Case {
        const char* symbol;
        int64_t priorDay;
    };
    for (const Case& c : {Case{"ES", friday}, Case{"NQ", friday}, Case{"BTC", sunday}}) {
        SCOPED_TRACE(c.symbol);
        const MorningPacketWindow::RecapRow* row = window.recapRow(QString::fromLatin1(c.symbol));
        ASSERT_TRUE(row && row->hasData);
        const std::array<double, 3> prior = sessionOf(c.priorDay);
        EXPECT_DOUBLE_EQ(row->pdh, prior[0]);
        EXPECT_DOUBLE_EQ(row->pdl, prior[1]);
        EXPECT_DOUBLE_EQ(row->pdc, prior[2]);
        EXPECT_NEAR(row->vx, 1.0, 1e-9);
    }
    for (const QString& s : symbols)
        engine.ingestBars(EngineHandle::seedForKey(s), {});
}

// The packet's 5 s tick turns the header's age, and a live price moves its recap row and the
// distance of an alert on it: the kept picture is drawn again over those bands, not over the
// tiles, the column heads or the footer, and a tick that changes nothing shown (a row without a
// price among them) draws nothing. After each input the kept picture is the packet drawn whole,
// on the dark and the light desk, in English and in mirrored Arabic.
// A trading morning's desk for the packet's ticks, the clock pinned at a Wednesday's 12:50 UTC:
// the night's bars are in, the cash session not open yet.
class MorningPacketTicks : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
        fixedNowMsRef() = startMs;
        packetfixture::seedJournal(TradeStore::instance(), today, startMs);
        packetfixture::seedBars(engine, utcDay);
        packetfixture::seedOrders(paper);
        alerts.setCommitHook([] {});
        packetfixture::seedAlerts(alerts);
        packetfixture::seedLevels(LevelsStore::instance(), utcDay);
        // ES's series as the fixture seeds it; a print moves its last bar's close.
        for (int k = 0; k < 3; ++k) {
            const double base[] = {5968, 5990, 6002}, step[] = {0.6, 0.5, 0.35};
            const std::vector<QuorvaneBar> day =
                packetfixture::sessionBars((utcDay - 2 + k) * 86400, k == 2 ? 25 : 40, base[k], step[k]);
            es.insert(es.end(), day.begin(), day.end());
        }
    }
    void TearDown() override {
        fixedNowMsRef() = 0;
        applyTheme(desk0);
    }
    void printES(double close) {
        std::vector<QuorvaneBar> bars = es;
        QuorvaneBar& b = bars.back();
        b.close = close;
        b.high = std::max(b.high, close);
        b.low = std::min(b.low, close);
        engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("ES")), bars);
    }
    // Shows the packets and hands them the slot's calendar once their first fetch failed on the
    // closed port, so both show the same.
    bool showWithCalendar(const QList<MorningPacketWindow*>& packets, const std::function<void()>& show) {
        for (MorningPacketWindow* w : packets)
            paneltest::shortRetries(w);
        show();
        const bool failed = QTest::qWaitFor(
            [&] {
                for (MorningPacketWindow* w : packets)
                    if (w->calendarError().isEmpty())
                        return false;
                return true;
            },
            10000);
        for (MorningPacketWindow* w : packets)
            w->onCalendarFetched(packetfixture::calendarJson(today, fixedNowMsRef()));
        return failed;
    }

    testkit::Sandbox sandbox;
    const i18n_testing::EnglishAfterScope backToEnglish{};
    const Theme desk0 = currentThemeRef();
    const int64_t startMs = QDateTime(QDate(2026, 3, 11), QTime(12, 50), Qt::UTC).toMSecsSinceEpoch();
    const QDate today = QDateTime::fromMSecsSinceEpoch(startMs).date();
    const int64_t utcDay = startMs / 1000 / 86400;
    EngineHandle engine;
    PaperTradingEngine paper;
    AlertsModel alerts;
    std::vector<QuorvaneBar> es;
};

TEST_F(MorningPacketTicks, ATickDrawsOnlyTheBandsThatChanged) {
    enum Expect { Nothing, HeaderOnly, PriceBands, Anything };
    struct Step {
        const char* what;
        int laterMs;
        std::function<void()> input;
        Expect expect;
        bool newCalendar = false;
        bool sameCalendar = false;
    };
    const std::vector<Step> steps = {
        {"the age turns", 5000, {}, HeaderOnly},
        {"the same second again", 0, {}, Nothing},
        {"ES prints", 5000, [&] { printES(6012.5); }, PriceBands},
        {"ES prints the same price", 0, [&] { printES(6012.5); }, Nothing},
        {"ES prints lower", 5000, [&] { printES(6007.75); }, PriceBands},
        {"the age turns past a minute", 50000, {}, HeaderOnly},
        {"the same calendar again: the age shortens", 5000, {}, HeaderOnly, false, true},
        {"a new calendar", 5000, {}, Anything, true},
        {"a new working order", 5000, [&] { paper.submit(QStringLiteral("ES"), true, 2, 5990, false, 0, 0, 0.25); },
         Anything},
        {"the age turns again", 5000, {}, HeaderOnly},
    };
    const int W = 900, H = 560;
    struct Desk {
        const char* locale;
        Theme theme;
    };
    for (const Desk desk :
         {Desk{"en", Theme::Dark}, Desk{"en", Theme::Light}, Desk{"ar", Theme::Dark}, Desk{"ar", Theme::Light}}) {
        SCOPED_TRACE(std::string(desk.locale) + (desk.theme == Theme::Light ? " light" : " dark"));
        setCurrentLocale(QString::fromLatin1(desk.locale));
        applyTheme(desk.theme);
        fixedNowMsRef() = startMs;
        printES(es.back().close);
        MorningPacketWindow kept(&engine, &paper, &alerts);
        MorningPacketWindow whole(&engine, &paper, &alerts);
        for (MorningPacketWindow* w : {&kept, &whole}) {
            paneltest::shortRetries(w);
            w->resize(W, H);
            w->show();
        }
        // The calendar's first answer fails on the closed port: both packets wait for it, then
        // take the slot's calendar.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.calendarError().isEmpty() && !whole.calendarError().isEmpty(); },
                                    10000));
        for (MorningPacketWindow* w : {&kept, &whole})
            w->onCalendarFetched(packetfixture::calendarJson(today, fixedNowMsRef()));
        kept.ensureContentCache(1.0);
        const QRect header(0, 0, W, 22);
        const bool mirrored = std::string(desk.locale) == "ar";
        const QRect title = mirrored ? QRect(W - 160, 0, 151, 22) : QRect(9, 0, 151, 22);
        const QRect tiles(0, 22, W, 54);
        const QRect heads(0, 76, W, 27);
        const QRect footer(0, H - 21, W, 21);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            fixedNowMsRef() += s.laterMs;
            if (s.sameCalendar)
                for (MorningPacketWindow* w : {&kept, &whole})
                    w->onCalendarFetched(packetfixture::calendarJson(today, fixedNowMsRef()));
            if (s.newCalendar)
                for (MorningPacketWindow* w : {&kept, &whole})
                    w->onCalendarFetched(packetfixture::calendarJson(today.addDays(1), fixedNowMsRef()));
            if (s.input)
                s.input();
            const int drawn = kept.regenCount();
            for (MorningPacketWindow* w : {&kept, &whole})
                w->onTick();
            kept.ensureContentCache(1.0);
            whole.markContentDirty();
            whole.ensureContentCache(1.0);
            ASSERT_TRUE(kept.contentCache().toImage() == whole.contentCache().toImage())
                << "the kept picture is the packet drawn whole";
            const QRegion redrawn = kept.regenCount() == drawn ? QRegion() : kept.lastRedraw();
            switch (s.expect) {
            case Nothing:
                EXPECT_TRUE(redrawn.isEmpty()) << redrawn.boundingRect().height() << " rows drawn again";
                break;
            case HeaderOnly:
                // The age's slot in the header, not the title beside it.
                EXPECT_FALSE(redrawn.isEmpty());
                EXPECT_TRUE(redrawn.subtracted(QRegion(header)).isEmpty()) << "drawn again below the header";
                EXPECT_FALSE(redrawn.intersects(title)) << "drawn again: the title";
                break;
            case PriceBands: {
                EXPECT_TRUE(redrawn.intersects(header));
                EXPECT_FALSE(redrawn.isEmpty());
                for (const QRect& kept : {tiles, heads, footer})
                    EXPECT_FALSE(redrawn.intersects(kept)) << "drawn again: " << kept.y();
                int area = 0;
                for (const QRect& r : redrawn)
                    area += r.width() * r.height();
                EXPECT_LT(area, W * H / 4);
                break;
            }
            case Anything:
                break;
            }
        }
    }
}

// In a dock narrower and lower than the packet, the kept picture holds the part in sight. A
// price drawn there once is not drawn again on the next tick: only the header's age is, as the
// part of a row out of sight is drawn when it comes into sight.
TEST_F(MorningPacketTicks, APacketPartlyInSightDrawsAPriceOnceAndThenTheAgeAlone) {
    QScrollArea dock;
    dock.resize(900, 420);
    auto* kept = new MorningPacketWindow(&engine, &paper, &alerts);
    kept->resize(900, 560);
    dock.setWidget(kept);
    MorningPacketWindow whole(&engine, &paper, &alerts);
    whole.resize(900, 560);
    ASSERT_TRUE(showWithCalendar({kept, &whole}, [&] {
        dock.show();
        whole.show();
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    const auto paintedOnce = [&] {
        const int drawn = kept->regenCount();
        return QTest::qWaitFor([&] { return kept->regenCount() > drawn; }, 10000);
    };
    struct Step {
        const char* what;
        double es; // the print, or 0
        bool headerAlone;
    };
    const Step steps[] = {{"ES prints", 6012.5, false},
                          {"the age turns", 0, true},
                          {"ES prints lower", 6007.75, false},
                          {"the age turns again", 0, true}};
    // The first paint in sight, after the calendar came.
    kept->update();
    ASSERT_TRUE(paintedOnce());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        fixedNowMsRef() += 5000;
        if (s.es > 0)
            printES(s.es);
        for (MorningPacketWindow* w : {kept, &whole})
            w->onTick();
        ASSERT_TRUE(paintedOnce());
        const QRect held = kept->contentCacheArea();
        ASSERT_LT(held.width(), 900) << "the picture holds the part in sight";
        if (s.headerAlone)
            EXPECT_TRUE(kept->lastRedraw().subtracted(QRegion(QRect(140, 0, 760, 22))).isEmpty())
                << "the age's slot in the header alone";
        else
            EXPECT_FALSE(kept->lastRedraw().intersects(QRect(0, 22, 900, 54))) << "drawn again: the tiles";
        whole.markContentDirty();
        whole.ensureContentCache(1.0);
        EXPECT_TRUE(kept->contentCache().toImage() == whole.contentCache().toImage().copy(held))
            << "the part in sight is the packet drawn whole";
    }
}

// The first restore of a weekday brings the packet to the front, on a new trader's opening desk
// too; the trader closes it, and the next start of the same day leaves it closed.
class MorningPacketAutoOpen : public TerminalFixture {
protected:
    void TearDown() override { fixedNowMsRef() = 0; }
};

TEST_F(MorningPacketAutoOpen, TheFirstRestoreOfAWeekdaySurfacesThePacketAndTheSecondDoesNot) {
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    fixedNowMsRef() = QDateTime(QDate(2026, 7, 22), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch(); // a Wednesday
    const auto packetDock = [](ShellHost& w) {
        return w.dockManager() ? w.dockManager()->findDockWidget(QStringLiteral("morning-packet-panel")) : nullptr;
    };
    // One start of the window on the store; `look` sees the packet's dock (or null) once it stands.
    const auto start = [&](const std::function<void(ads::CDockWidget*)>& look) {
        AppCore core(&engine, &dispatcher);
        registerWorkspace(core);
        registerBriefingPanels(core);
        const std::unique_ptr<ShellHost> wOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& w = *wOwner;
        w.show();
        QCoreApplication::processEvents();
        look(packetDock(w));
        w.close();
    };
    start([](ads::CDockWidget* dock) {
        ASSERT_TRUE(dock) << "the first restore of the day opens the packet";
        EXPECT_FALSE(dock->isClosed());
        EXPECT_TRUE(qobject_cast<MorningPacketWindow*>(dock->widget()));
        EXPECT_FALSE(MorningPacketWindow::shouldAutoOpenToday());
        dock->toggleView(false);
    });
    start([](ads::CDockWidget* dock) { EXPECT_TRUE(!dock || dock->isClosed()) << "surfaced once a day only"; });
    // The next weekday it opens again.
    fixedNowMsRef() = QDateTime(QDate(2026, 7, 23), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_TRUE(MorningPacketWindow::shouldAutoOpenToday());
}
