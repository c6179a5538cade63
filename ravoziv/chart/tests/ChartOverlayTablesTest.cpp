// The overlays' rules as tables: the session statistics figures and their texts, the price-limit
// rule and notice, the value area and profile rows, the confluence of gamma levels with the
// profile and resting liquidity, the bubble labels and the price decimals.
#include "ChartCanvasV3TestAccess.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "ChartStudyFixture.h"

#include "chart/ChartSeries.h"
#include "chart/FilingEventsLayer.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartOverlays.h"
#include "chart/TradeMarkLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/CompareLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/EconFlagsLayer.h"
#include "chart/GexLevelsLayer.h"
#include "chart/PriceLimitsLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/SessionStatsLayer.h"
#include "quorvane_engine.h"
#include "selftest/FixedClock.h"

#include <QSignalSpy>

#include <vector>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// 2025-01-14 18:00 New York (EST): the start of a session day.
constexpr int64_t kSessionStartSec = 1736895600;

// Open and close both sit at `close`, with the high and low half of `range` to either side, so the
// bar's height is `range` and it has no direction. The ha_ fields repeat the plain ones.
QuorvaneChartV2HaBar statBar(int64_t t, double volume, double range = 1.0, double close = 5000) {
    QuorvaneChartV2HaBar b{};
    b.time = t;
    b.ha_open = b.open = close;
    b.ha_close = b.close = close;
    b.ha_high = b.high = close + range / 2;
    b.ha_low = b.low = close - range / 2;
    b.volume = volume;
    return b;
}

class OverlayTables : public ChartStudyTest {};

} // namespace

TEST_F(OverlayTables, SessionFiguresAndTheirTexts) {
    const QString dash(QChar(0x2014));
    // 14 bars: nothing computed, every figure shows the dash.
    std::vector<QuorvaneChartV2HaBar> few;
    for (int i = 0; i < 14; ++i)
        few.push_back(statBar(kSessionStartSec + 60 * i, 100));
    const QStringList none =
        SessionStatsLayer::values(SessionStatsLayer::computeFigures(few.data(), few.size(), 0.25), 0);
    EXPECT_EQ(none, (QStringList{dash, dash, dash, dash}));

    // Two earlier session days of 100 a bar and today at 150 a bar over the same first minutes;
    // every bar 1.0675 points tall with a tick of 0.25 (4.27 ticks).
    std::vector<QuorvaneChartV2HaBar> bars;
    // Today has 5 bars against 10 in each earlier session, so the comparison has to stop at
    // today's fifth minute: 750 against 500 gives 150, where 750 against a full session's 1000
    // would give 75.
    for (int day = 0; day < 2; ++day)
        for (int i = 0; i < 10; ++i)
            bars.push_back(statBar(kSessionStartSec + day * 86400 + 60 * i, 100, 1.0675));
    for (int i = 0; i < 5; ++i)
        bars.push_back(statBar(kSessionStartSec + 2 * 86400 + 60 * i, 150, 1.0675));
    const SessionStatsLayer::Figures f = SessionStatsLayer::computeFigures(bars.data(), bars.size(), 0.25);
    EXPECT_NEAR(f.relativeVolume, 150, 1e-9);
    EXPECT_NEAR(f.averageRangeTicks, 4.27, 1e-9);
    const QStringList shown = SessionStatsLayer::values(f, 17.254);
    EXPECT_EQ(shown[0], QStringLiteral("150"));
    EXPECT_EQ(shown[1], QStringLiteral("17.25"));
    EXPECT_EQ(shown[2], QStringLiteral("4.3 ticks"));
    EXPECT_TRUE(shown[3].endsWith('%'));

    // Only today's bars: no earlier session to compare with.
    std::vector<QuorvaneChartV2HaBar> today(bars.end() - 5, bars.end());
    // The twelve bars carry on 300 s into the session, right after the five copied ones, and make
    // 17 in all, above the 14 that gave no figures. The negative value thus stands for the missing
    // earlier session, not for too few bars.
    for (int i = 0; i < 12; ++i)
        today.push_back(statBar(kSessionStartSec + 2 * 86400 + 300 + 60 * i, 150));
    EXPECT_LT(SessionStatsLayer::computeFigures(today.data(), today.size(), 0.25).relativeVolume, 0);

    // A session day begins at 18:00 New York time.
    EXPECT_EQ(SessionStatsLayer::sessionDayOf(kSessionStartSec - 60) + 1, SessionStatsLayer::sessionDayOf(kSessionStartSec));
    // 86340 s is 23 h 59 min, so the session's last minute still has the day number of its first.
    EXPECT_EQ(SessionStatsLayer::sessionDayOf(kSessionStartSec), SessionStatsLayer::sessionDayOf(kSessionStartSec + 86340));
}

TEST_F(OverlayTables, SessionDaysOfBarAfterBarMatchTheClockAcrossTheDaylightChanges) {
    // Five days around each of the 2026 changes (8 March, 1 November), walked as a chart's bars
    // go (every 7 minutes, so the 18:00 reopens fall between bars on some days and on a bar on
    // others), backwards as the box looks for today's first bar, and in jumps of 37 hours.
    struct Walk {
        const char* name;
        int64_t from;
        // Seconds from one lookup to the next; a negative step walks back in time.
        int64_t step;
        int count;
    };
    // The jumps span about 616 days from late January 2026 and so cross three clock changes. The
    // last walk takes five seconds before a reopen and five from it on, to catch a boundary that
    // is one second off.
    const Walk walks[] = {
        {"spring forward", 1772668800, 420, 5 * 24 * 60 / 7},
        {"autumn back", 1793232000, 420, 5 * 24 * 60 / 7},
        {"spring backward", 1772668800 + 5 * 86400, -420, 5 * 24 * 60 / 7},
        {"autumn backward", 1793232000 + 5 * 86400, -420, 5 * 24 * 60 / 7},
        {"jumps", 1772668800 - 40 * 86400, 37 * 3600, 400},
        {"each second past a reopen", 1772924400 - 5, 1, 10}, // 2026-03-07 18:00 EST
    };
    for (const Walk& w : walks) {
        // One object answers a whole walk, so whatever it keeps between lookups is checked against
        // sessionDayOf, which is given nothing but the time. A fresh object per walk keeps the
        // walks independent.
        SessionStatsLayer::SessionDays days;
        for (int i = 0; i < w.count; ++i) {
            const int64_t t = w.from + w.step * i;
            ASSERT_EQ(days.dayOf(t), SessionStatsLayer::sessionDayOf(t)) << w.name << " at " << t;
        }
    }
}

TEST_F(OverlayTables, PriceLimitRuleAndNotice) {
    struct RuleCase {
        const char* symbol;
        bool under;
    };
    // Case and a trailing blank don't matter. A contract may add a month letter and one or two
    // year digits (ESZ5, MNQH26), but a four-digit year (ESZ2025) is not recognised.
    const RuleCase rules[] = {{"ES", true},       {"mes ", true}, {"CL", false}, {"ESZ5", true},  {"MNQH26", true},
                              {"ESZ2025", false}, {"", false},    {"RTY", true}, {"AAPL", false}, {"ym", true}};
    for (const RuleCase& k : rules)
        EXPECT_EQ(priceLimitRuleForSymbol(k.symbol), k.under) << k.symbol;

    const QByteArray open = "I don't receive the levels, so I draw none";
    const QByteArray overnight = "overnight band differs and I receive neither, so I draw none";
    struct TextCase {
        const char* what;
        const char* symbol;
        int64_t utcSec;
        QByteArray ending;
    };
    // The first time is 19:59 UTC on 11 June 2025, 15:59 in New York on daylight time. The holiday
    // is taken at noon on a Friday, a weekday hour before 16:00, so the date itself has to bring
    // the overnight wording.
    const TextCase texts[] = {
        {"15:59 on a Wednesday", "ES", 1749671940, open},
        {"16:00 on a Wednesday", "ES", 1749671940 + 60, overnight},
        {"a Saturday noon", "mes ", 1749916800, overnight},
        {"Independence Day", "ES", 1751644800, overnight},
    };
    for (const TextCase& k : texts) {
        SCOPED_TRACE(k.what);
        const QList<QByteArray> t = PriceLimitsLayer::textsFor(k.symbol, k.utcSec);
        ASSERT_EQ(t.size(), 4);
        EXPECT_TRUE(t[0].endsWith(k.ending)) << t[0].constData();
        EXPECT_TRUE(t[0].contains("-7 / -13 / -20%"));
        EXPECT_EQ(t[3], QByteArray("NO LIMIT LEVELS"));
        // The entries word one notice at different lengths: the third is shorter than the second,
        // and the fourth is a fixed label without figures.
        EXPECT_LT(t[2].size(), t[1].size());
    }
    // The same minute as the first case above, so the symbol alone makes the difference.
    const QList<QByteArray> cl = PriceLimitsLayer::textsFor("CL", 1749671940);
    EXPECT_EQ(cl[0], QByteArray("PRICE LIMITS  no published rule I can name for CL"));
    EXPECT_EQ(cl[3], QByteArray("NO LIMIT RULE"));
}

TEST_F(OverlayTables, ValueAreaRowsAndProfileSize) {
    struct VaCase {
        std::vector<double> volume;
        int poc, lo, hi;
    };
    // The area starts at the point of control and takes neighbouring rows until it holds 70 % of
    // the total. {3, 4, 3} totals 10 and needs 7: the 4 and the upper 3 reach it exactly, which is
    // enough. {1, 1, 9, 1, 1} needs 9.1, so the 9 alone falls short.
    const VaCase cases[] = {
        {{1, 5, 5, 2, 1}, 1, 1, 2}, // the upper of two equal neighbours first
        {{3, 4, 3}, 1, 1, 2},       // ties grow upward
        {{1, 1, 9, 1, 1}, 2, 2, 3}, // 9 of 13 is just under 70 %: one more row, upward
        {{6, 1, 1, 1, 1}, 0, 0, 1}, // at the bottom it can only grow up
    };
    for (const VaCase& k : cases) {
        double total = 0;
        for (double v : k.volume)
            total += v;
        // No case expects -1, so a bound the call leaves unset fails the check.
        int lo = -1, hi = -1;
        VolumeProfileLayer::valueAreaOf(k.volume, k.poc, total, lo, hi);
        EXPECT_EQ(lo, k.lo);
        EXPECT_EQ(hi, k.hi);
    }
    // A range of 30 at a tick of 0.25 is 120 steps and so 121 rows. The count is held between 32
    // and 2048: a range of 2 would need 9 rows, one of 10000 would need 40001. Without a tick it
    // is 256.
    EXPECT_EQ(VolumeProfileLayer::sessionPocRowCount(30, 0.25), 121);
    EXPECT_EQ(VolumeProfileLayer::sessionPocRowCount(2, 0.25), 32);
    EXPECT_EQ(VolumeProfileLayer::sessionPocRowCount(10000, 0.25), 2048);
    EXPECT_EQ(VolumeProfileLayer::sessionPocRowCount(5, 0), 256);

    auto c = ownedLoadedChart(200, QSize(900, 600));
    // A plot of 300 px gets 100 rows, three pixels each. At that rate 60 px would give 20 rows and
    // 900 px would give 300, but the count stops at 24 below and 260 above.
    for (auto [height, rows] : {std::pair{60.0f, 24}, std::pair{900.0f, 260}, std::pair{300.0f, 100}}) {
        charttest::setPlot(*c, c->view().layout().plotLeft, c->view().layout().plotTop, c->view().layout().plotWidth,
                           height);
        EXPECT_EQ(c->overlays().profileLayer().computeVisibleProfile().rows, rows) << height;
    }
    charttest::setPlot(*c, c->view().layout().plotLeft, c->view().layout().plotTop, c->view().layout().plotWidth, 300);
    const VolumeProfileLayer::VisibleProfile p = c->overlays().profileLayer().computeVisibleProfile();
    // Asserted because the loop up to pocRow would check nothing if it were negative.
    ASSERT_GE(p.pocRow, 0);
    // The point of control is the first row with the strictly largest volume, inside the area.
    for (int k = 0; k < p.rows; ++k)
        EXPECT_LE(p.volume[size_t(k)], p.pocVolume);
    for (int k = 0; k < p.pocRow; ++k)
        EXPECT_LT(p.volume[size_t(k)], p.pocVolume);
    EXPECT_LE(p.valRow, p.pocRow);
    EXPECT_GE(p.vahRow, p.pocRow);
    // The share is summed again from the rows themselves, both edge rows included; the 1e-6
    // absorbs rounding in the sums.
    double inside = 0, total = 0;
    for (int k = 0; k < p.rows; ++k) {
        total += p.volume[size_t(k)];
        if (k >= p.valRow && k <= p.vahRow)
            inside += p.volume[size_t(k)];
    }
    EXPECT_GE(inside, 0.7 * total - 1e-6);
}

TEST_F(OverlayTables, ConfluenceOfGammaLevelsWithProfileAndBook) {
    using RL = GexLevelsLayer::RestingLevel;
    // Seven levels are too few to judge by: even 90 beside sizes of 1 and 2 makes no shelf. With
    // the eighth level below, the 50 stands out and the 2s do not.
    EXPECT_TRUE(
        DepthHeatLayer::shelvesFrom({RL{1, 1}, RL{2, 1}, RL{3, 1}, RL{4, 1}, RL{5, 2}, RL{6, 2}, RL{7, 90}}).isEmpty());
    const QList<RL> eight = {RL{1, 1}, RL{2, 1}, RL{3, 1}, RL{4, 1}, RL{5, 2}, RL{6, 2}, RL{7, 2}, RL{8, 50}};
    EXPECT_EQ(DepthHeatLayer::shelvesFrom(eight), (QList<RL>{RL{8, 50}}));

    struct Case {
        const char* what;
        double price, poc, vah, val;
        QList<RL> shelves;
        // The gamma level counts itself, so 1 means nothing agrees; a profile level near it adds
        // one and a shelf another.
        int agree;
        QString text;
    };
    // The nearest profile level gives its name: VAH at 0.25 away beats POC at 0.75. Among shelves
    // size decides, not distance: 400 resting 0.75 away is named before 90 resting 0.5 away.
    const QList<Case> cases = {
        {"near the point of control", 5850.0, 5850.5, 5860, 5840, {}, 2, "POC"},
        {"and a shelf", 5850.0, 5850.5, 5860, 5840, {RL{5850.75, 400}, RL{5849.5, 90}}, 3, "POC, 400 resting"},
        {"the value area edge beats a farther point of control", 5850.0, 5850.75, 5850.25, 5800, {}, 2, "VAH"},
        {"equal distance: VAL beats VAH", 5850.0, 0, 5850.5, 5849.5, {}, 2, "VAL"},
        {"nothing near", 5850.0, 5860, 5870, 5840, {RL{5855, 400}}, 1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const GexLevelsLayer::Confluence c = GexLevelsLayer::confluenceFor(k.price, 1.0, k.poc, k.vah, k.val, k.shelves);
        EXPECT_EQ(c.agree, k.agree);
        EXPECT_EQ(c.text, k.text);
    }
    // A price of 0 would lie exactly on the zero VAH and VAL passed here, yet nothing is counted.
    // The same holds below for a zero second argument, although the point of control equals the
    // price.
    EXPECT_EQ(GexLevelsLayer::confluenceFor(0, 1, 5850, 0, 0, {}).agree, 1);
    EXPECT_EQ(GexLevelsLayer::confluenceFor(5850, 0, 5850, 0, 0, {}).agree, 1);
}

TEST_F(OverlayTables, BubbleLabelsAndPriceDecimals) {
    EXPECT_EQ(ClusterBubblesLayer::label(999.4), QByteArray("999"));
    // The value is rounded before the form is chosen: 999.6 becomes 1000 and is written "1.0k",
    // not "1000".
    EXPECT_EQ(ClusterBubblesLayer::label(999.6), QByteArray("1.0k"));
    EXPECT_EQ(ClusterBubblesLayer::label(1500), QByteArray("1.5k"));
    EXPECT_EQ(ClusterBubblesLayer::label(12), QByteArray("12"));
    // The count covers the tick's own digits, as 0.03125 needs five, but 0.1 gets two rather than
    // one. A tick of 0 falls back to two.
    for (auto [tick, d] : {std::pair{0.25, 2}, std::pair{0.1, 2}, std::pair{1.0, 0}, std::pair{0.005, 3},
                           std::pair{2.5, 1}, std::pair{0.0000005, 7}, std::pair{0.03125, 5}, std::pair{0.0, 2}})
        EXPECT_EQ(ChartCanvasV3::decimalsForTick(tick), d) << tick;
}

TEST_F(OverlayTables, CompareSeriesRowsAndSymbol) {
    // Six rows leave three closes. Times in seconds and in milliseconds both end up as millisecond
    // keys, and a time written as a string is read too; the rows with a close of 0 or a time of 0
    // are dropped.
    const QByteArray payload = R"({"ohlc":[
        {"time":1700000000,"close":10.5},
        {"time":1700000060000,"close":11.0},
        {"time":1700000120,"close":0},
        {"time":0,"close":9},
        {"time":"1700000180","close":12.0},
        {"time":1700000000,"close":10.75}]})";
    const QHash<qint64, double> closes = CompareLayer::parseCloses(payload);
    EXPECT_EQ(closes.size(), 3);
    EXPECT_DOUBLE_EQ(closes.value(1700000000000), 10.75); // the later row of the same time
    EXPECT_DOUBLE_EQ(closes.value(1700000060000), 11.0);
    EXPECT_DOUBLE_EQ(closes.value(1700000180000), 12.0);
    EXPECT_FALSE(closes.contains(1700000120000));
    EXPECT_TRUE(CompareLayer::parseCloses("not json").isEmpty());

    auto c = ownedLoadedChart(120, QSize(900, 600));
    // The spy is connected before the first compareWith. " nq " is trimmed and upper-cased, so the
    // second call names the symbol already compared and asks for no history again.
    QSignalSpy requests(&c->events(), &ChartEvents::historyRequested);
    c->layers().get<CompareLayer>().compareWith(" nq ");
    EXPECT_EQ(c->layers().get<CompareLayer>().symbol(), QStringLiteral("NQ"));
    c->layers().get<CompareLayer>().compareWith("NQ");
    EXPECT_EQ(requests.size(), 1);
    // The stored history of the compare symbol is built off the thread and lands by job number.
    EXPECT_TRUE(SnapshotStore::instance().ingestChartJson(
        "NQ", "1m", charttest::wavePayload(120, kStudyLastStartSec, 60, 21000.0)));
    EXPECT_TRUE(waitFor([&] { return !c->layers().get<CompareLayer>().closes().isEmpty(); }));
    EXPECT_EQ(c->layers().get<CompareLayer>().closes().size(), 120);
    c->layers().get<CompareLayer>().showSpread(true);
    // The pane's height and top are read after a frame is prepared, here and again after the
    // resize below.
    c->scene().prepareFrame();
    EXPECT_GT(c->layers().get<CompareLayer>().spreadPaneHeight(), 27.0f);
    EXPECT_LE(c->layers().get<CompareLayer>().spreadPaneTop() + c->layers().get<CompareLayer>().spreadPaneHeight(),
              float(c->widget()->height()));
    // No pane where 160 px or less lie under the plot top.
    c->widget()->resize(900, 210);
    c->scene().prepareFrame();
    EXPECT_EQ(c->layers().get<CompareLayer>().spreadPaneHeight(), 0.0f);
    // Comparing with itself turns comparing off.
    c->layers().get<CompareLayer>().compareWith("es");
    EXPECT_TRUE(c->layers().get<CompareLayer>().symbol().isEmpty());
    EXPECT_TRUE(c->layers().get<CompareLayer>().closes().isEmpty());
}

TEST_F(OverlayTables, EconomicTagsAndTheCountdownChip) {
    struct TagCase {
        const char* title;
        const char* tag;
    };
    // Known phrases map to a short tag wherever they stand in the title. Otherwise the first word
    // is upper-cased and cut to ten letters, as with "EXTRAORDIN".
    const TagCase tags[] = {{"Consumer Price Index (MoM)", "CPI"},
                            {"Fed Chair Testimony", "FED"},
                            {"Nonfarm", "NONFARM"},
                            {"FOMC Statement", "FOMC"},
                            {"Extraordinarily long", "EXTRAORDIN"},
                            {"Initial Unemployment Insurance Claims", "CLAIMS"}};
    for (const TagCase& k : tags)
        EXPECT_EQ(EconFlagsLayer::chipTag(k.title), QByteArray(k.tag)) << k.title;

    auto c = ownedLoadedChart(120, QSize(900, 600));
    const int64_t event = kStudyNowMs + 3600000;
    ChartEconEvent low, cpi, ppi;
    // This event comes ten minutes sooner but keeps its default importance, so the countdown has
    // to pass over it.
    low.timeMs = event - 600000;
    low.title = "Retail Sales";
    cpi.timeMs = event;
    cpi.title = "Consumer Price Index (MoM)";
    cpi.importance = ChartEconEvent::kHighImpact;
    // Same time and importance as the CPI event; the chip names the one that stands first in the
    // list.
    ppi = cpi;
    ppi.title = "Producer Price Index";
    c->layers().get<EconFlagsLayer>().setEvents({low, cpi, ppi});
    const auto* flags = static_cast<const EconFlagsLayer*>(c->layers().find(ChartPass::EconFlags));
    ASSERT_NE(flags, nullptr);
    struct ChipCase {
        int64_t now;
        QByteArray text;
    };
    // Thirty minutes is the first moment with a chip, and one second earlier there is none. Part
    // seconds round up, so 1 ms before the event still reads 0:01; 725000 ms is 725 s, or 12:05.
    const ChipCase chips[] = {{event - 1800000, "CPI T-30:00"},
                              {event - 1801000, ""},
                              {event - 725000, "CPI T-12:05"},
                              {event - 1, "CPI T-0:01"}};
    for (const ChipCase& k : chips) {
        fixedNowMsRef() = k.now;
        EXPECT_EQ(flags->countdownText(), k.text) << k.now;
    }
    // Clears the last case's time, which would otherwise stay set after the loop.
    fixedNowMsRef() = 0;
}

TEST_F(OverlayTables, ExcursionsInMoneyBecomePrices) {
    double best = -1, worst = -1;
    // Money becomes points by dividing by quantity times point value: 500 / (2 * 50) = 5 above the
    // entry, -250 / 100 = -2.5 below it. With direction -1 both offsets change sign.
    ASSERT_TRUE(TradeMarkLayer::excursionToPrices(4500, 500, -250, 2, 50, 1, &best, &worst));
    EXPECT_DOUBLE_EQ(best, 4505);
    EXPECT_DOUBLE_EQ(worst, 4497.5);
    ASSERT_TRUE(TradeMarkLayer::excursionToPrices(4500, 500, -250, 2, 50, -1, &best, &worst));
    EXPECT_DOUBLE_EQ(best, 4495);
    EXPECT_DOUBLE_EQ(worst, 4502.5);
    best = worst = -1;
    // Refused in turn: a point value of 0, two excursions of 0, an entry price of 0. The outputs
    // keep their -1, so a caller must look at the result before using them.
    EXPECT_FALSE(TradeMarkLayer::excursionToPrices(4500, 500, -250, 2, 0, 1, &best, &worst));
    EXPECT_FALSE(TradeMarkLayer::excursionToPrices(4500, 0, 0, 2, 50, 1, &best, &worst));
    EXPECT_FALSE(TradeMarkLayer::excursionToPrices(0, 500, -250, 2, 50, 1, &best, &worst));
    EXPECT_EQ(best, -1);
    EXPECT_EQ(worst, -1);
    // One excursion of 0 is accepted, and an output that isn't wanted may be null. 500 / (1 * 50)
    // = 10 points.
    EXPECT_TRUE(TradeMarkLayer::excursionToPrices(4500, 500, 0, 1, 50, 1, &best, nullptr));
    EXPECT_DOUBLE_EQ(best, 4510);
}

TEST_F(OverlayTables, FilingSourcesKeepTheirOrderAndAnEmptyUnknownSourceChangesNothing) {
    auto c = ownedLoadedChart(120, QSize(900, 600));
    c->scene().prepareFrame();
    // The generation must stay the same when a source that was never set is given an empty list.
    const uint64_t g = c->overlays().sceneObjectsGeneration();
    c->layers().get<FilingEventsLayer>().setSource("insider", {});
    EXPECT_EQ(c->overlays().sceneObjectsGeneration(), g);
    using M = ChartFilingEvent;
    const int64_t t = kStudyLastStartSec * 1000;
    // The sources are set in another order than events() returns them: buyback (kind 2), insider
    // (1), inst13f (3).
    c->layers().get<FilingEventsLayer>().setSource("insider", {M{t - 600000, 0, 1}});
    c->layers().get<FilingEventsLayer>().setSource("inst13f", {M{t - 3600000, t, 3}});
    c->layers().get<FilingEventsLayer>().setSource("buyback", {M{t - 7200000, t - 60000, 2}});
    ASSERT_EQ(c->layers().get<FilingEventsLayer>().events().size(), 3);
    EXPECT_EQ(c->layers().get<FilingEventsLayer>().events()[0].kind, 2);
    EXPECT_EQ(c->layers().get<FilingEventsLayer>().events()[1].kind, 1);
    EXPECT_EQ(c->layers().get<FilingEventsLayer>().events()[2].kind, 3);
    // The comma expression prepares the frame first, so the picture shows the events as they are
    // now.
    const QImage with = (c->scene().prepareFrame(), c->scene().renderSceneToImage());
    c->layers().get<FilingEventsLayer>().setSource("insider", {});
    ASSERT_EQ(c->layers().get<FilingEventsLayer>().events().size(), 2);
    EXPECT_EQ(c->layers().get<FilingEventsLayer>().events()[0].kind, 2);
    // The insider sale's triangle at the strip near the top of the pane is gone.
    const QImage without = (c->scene().prepareFrame(), c->scene().renderSceneToImage());
    const float x = c->overlays().tradeTimeToX(t - 600000);
    ASSERT_FALSE(std::isnan(x));
    int changed = 0;
    // Counts differing pixels in a box 9 wide and 15 high around the sale's time.
    for (int y = int(c->view().layout().plotTop) + 16; y < int(c->view().layout().plotTop) + 31; ++y)
        for (int dx = -4; dx <= 4; ++dx)
            changed += with.pixel(int(x) + dx, y) != without.pixel(int(x) + dx, y);
    EXPECT_GT(changed, 5);
    // Even with 120 bars loaded, 0 is not taken for the first bar.
    EXPECT_EQ(c->series().barIndexAt(0), -1);
}
