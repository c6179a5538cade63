// The quote read's pure parts: the fact block from recent bars (grouped by trading session, so the
// previous close is a prior session's and the change is left out without one), its range, regime
// and tape lines, whether a market trades now (futures, crypto, equities, holidays), the panel a
// question opens, the alert sentence and the age of a gamma summary.
#include <QDateTime>
#include <QTimeZone>

#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "copilot/QuoteRead.h"
#include "market/UsMarketCalendar.h"

using namespace quorvane;
using namespace quorvane::copilottools;

namespace {

// UTC seconds of a New York wall time.
qint64 nySec(int y, int mo, int d, int h, int mi) {
    const QDateTime ny(QDate(y, mo, d), QTime(h, mi), QTimeZone("America/New_York"));
    return ny.toSecsSinceEpoch();
}

QuorvaneBar bar(qint64 t, double o, double h, double l, double c, double v = 0, double buy = 0, double sell = 0) {
    return QuorvaneBar{t, o, h, l, c, v, buy, sell};
}

} // namespace

TEST(QuoteRead, FactBlockFromSessions) {
    // Three daily bars of ES, the last of them today.
    const std::vector<QuorvaneBar> daily = {bar(nySec(2026, 7, 6, 12, 0), 5250, 5270, 5240, 5260),
                                            bar(nySec(2026, 7, 7, 12, 0), 5260, 5295, 5255, 5288, 900, 500, 400),
                                            bar(nySec(2026, 7, 8, 12, 0), 5288, 5305.5, 5280, 5300.25, 1000, 600, 400)};
    EXPECT_EQ(composeQuoteFacts("ES", daily, true),
              "symbol=ES\nmarket_status=open\nlast=5300.25\nprev_close=5288\nchange_abs=12.25\nchange_pct=0.23\n"
              "direction=up\nwindow_high=5305.5\nwindow_low=5280\nsession_volume=1000\nnet_delta=200\n"
              "last_bar_delta=200\nday_range_position_pct=79\nregime=near session highs\ntape=buyers in control\n");

    // Five minute bars of one session: no prior close among them, so no change is quoted.
    std::vector<QuorvaneBar> intraday;
    for (int i = 0; i < 5; ++i)
        intraday.push_back(bar(nySec(2026, 7, 8, 10, 5 * i), 100 + i, 101 + i, 99 + i, 100.5 + i, 10, 4, 6));
    const QString facts = composeQuoteFacts("ES", intraday, false);
    EXPECT_FALSE(facts.contains("prev_close")) << facts.toStdString();
    EXPECT_FALSE(facts.contains("change_abs") || facts.contains("change_pct") || facts.contains("direction"));
    EXPECT_TRUE(facts.contains("market_status=closed\n"));
    EXPECT_TRUE(facts.contains("session_volume=50\nnet_delta=-10\n"));
    EXPECT_TRUE(facts.contains("tape=sellers in control\n")) << "-10 of 50 leans past 8 %";

    // A futures session runs from 18:00: the bar of the evening before belongs to today's session.
    const std::vector<QuorvaneBar> overnight = {bar(nySec(2026, 7, 7, 16, 0), 10, 10, 10, 10),
                                                bar(nySec(2026, 7, 7, 19, 0), 11, 11, 11, 11),
                                                bar(nySec(2026, 7, 8, 9, 0), 12, 12, 12, 12)};
    EXPECT_TRUE(composeQuoteFacts("ES", overnight, true).contains("prev_close=10\n")) << "the close before the reopen";
    EXPECT_TRUE(composeQuoteFacts("AAPL", overnight, true).contains("prev_close=11\n"))
        << "an equity's day is its New York date: the 19:00 print is yesterday's";

    // Flat bars: no range lines; no volume: no tape line.
    const std::vector<QuorvaneBar> flat = {bar(nySec(2026, 7, 7, 12, 0), 5, 5, 5, 5),
                                           bar(nySec(2026, 7, 8, 12, 0), 5, 5, 5, 5)};
    const QString f = composeQuoteFacts("ES", flat, true);
    EXPECT_FALSE(f.contains("day_range_position_pct") || f.contains("regime") || f.contains("tape"));
    EXPECT_TRUE(f.contains("direction=up\n")) << "no change reads as up";
    EXPECT_TRUE(composeQuoteFacts("ES", {}, true).isEmpty());

    const struct {
        double close;
        const char* regime;
    } regimes[] = {
        {107, "near session highs"}, {103, "near session lows"}, {105, "mid-range"}, {110, "near session highs"}};
    for (const auto& r : regimes) {
        const std::vector<QuorvaneBar> b = {bar(nySec(2026, 7, 8, 12, 0), 100, 110, 100, r.close)};
        EXPECT_TRUE(composeQuoteFacts("ES", b, true).contains(QStringLiteral("regime=%1\n").arg(r.regime))) << r.close;
    }
}

TEST(QuoteRead, MarketsOpenAndClosed) {
    const struct {
        const char* symbol;
        qint64 at;
        bool open;
    } rows[] = {
        {"ES", nySec(2026, 7, 8, 17, 30), false}, // Wednesday, in the daily halt
        {"BTC-USD", nySec(2026, 7, 8, 17, 30), true},
        {"AAPL", nySec(2026, 7, 8, 10, 0), true},
        {"AAPL", nySec(2026, 7, 8, 17, 30), false},
        {"ES", nySec(2026, 7, 8, 18, 0), true},   // reopened
        {"NQ", nySec(2026, 7, 10, 16, 59), true}, // Friday before 17:00
        {"NQ", nySec(2026, 7, 10, 17, 0), false},
        {"CL", nySec(2026, 7, 11, 12, 0), false},  // Saturday
        {"CL", nySec(2026, 7, 12, 17, 59), false}, // Sunday before the reopen
        {"CL", nySec(2026, 7, 12, 18, 0), true},
        {"ES", nySec(2026, 7, 3, 12, 0), false}, // Independence Day observed
        {"AAPL", nySec(2026, 7, 3, 12, 0), false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(marketOpenNow(QString::fromUtf8(r.symbol), r.at * 1000), r.open)
            << r.symbol << " at " << QDateTime::fromSecsSinceEpoch(r.at).toString().toStdString();
}

TEST(QuoteRead, PanelsAlertsAndAges) {
    EXPECT_EQ(quotePanelKey("macro_outlook", "", ""), "volTerm");
    EXPECT_EQ(quotePanelKey("get_metric", "vix_term_structure", "ES"), "volTerm");
    EXPECT_EQ(quotePanelKey("symbol_status", "", "VIX"), "volTerm");
    EXPECT_EQ(quotePanelKey("symbol_status", "", "ES"), "symbolQuote");

    // The level the dialog holds, at the instrument's own digits: never rounded to another level.
    for (const auto& [symbol, level, said] :
         {std::tuple{"ES", 5300.0, "5300.00"}, std::tuple{"ES", 5300.25, "5300.25"}, std::tuple{"6E", 1.085, "1.08500"},
          std::tuple{"6E", 1.08455, "1.08455"}, std::tuple{"SHIBUSDT", 0.00001234, "0.00001234"},
          std::tuple{"DOGEUSDT", 0.1234, "0.1234"}, std::tuple{"SNDL", 0.85, "0.8500"}})
        EXPECT_EQ(setAlertReply(symbol, true, level).toStdString(),
                  std::string("I've opened the alert dialog for ") + symbol + " at " + said +
                      " — confirm it to arm the alert.")
            << "the level at the instrument's own digits";
    EXPECT_EQ(setAlertReply("ES", false, 0),
              "I've opened the alert dialog for ES — set your level and confirm to arm it.");
    EXPECT_EQ(setAlertReply("ES", true, 0), setAlertReply("ES", false, 0));

    const qint64 now = QDateTime(QDate(2026, 7, 8), QTime(15, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    EXPECT_DOUBLE_EQ(dataAgeMinutes("2026-07-08T14:18:00.000Z", now), 42.0);
    EXPECT_DOUBLE_EQ(dataAgeMinutes("2026-07-08T14:30:00Z", now), 30.0);
    EXPECT_DOUBLE_EQ(dataAgeMinutes("2026-07-08T15:30:00Z", now), -1.0) << "ahead of now";
    EXPECT_DOUBLE_EQ(dataAgeMinutes("yesterday", now), -1.0);
}

TEST(QuoteRead, TheFuturesSessionOnTheNewYorkClock) {
    // weekday 1 Monday .. 7 Sunday
    const struct {
        int y, m, d, wd, h, mi;
        bool open;
    } rows[] = {{2026, 7, 12, 7, 17, 0, false},  {2026, 7, 12, 7, 19, 0, true},  {2026, 7, 14, 2, 2, 0, true},
                {2026, 7, 14, 2, 17, 30, false}, {2026, 7, 14, 2, 18, 0, true},  {2026, 7, 10, 5, 16, 0, true},
                {2026, 7, 10, 5, 17, 0, false},  {2026, 7, 11, 6, 10, 0, false}, {2026, 12, 25, 5, 10, 0, false}};
    for (const auto& r : rows)
        EXPECT_EQ(usFuturesSessionOpen(r.y, r.m, r.d, r.wd, r.h, r.mi), r.open)
            << r.y << "-" << r.m << "-" << r.d << " " << r.h << ":" << r.mi;
}
