// The drill on a real journal file: fills from the replayed prints by the honest paper rules,
// every fill booked under account "SIM" and the window's own owner, trips tagged with their
// session and attempt, RUN IT AGAIN and closing the window leaving the book and the journal
// flat, flattens priced on the session's own tick, the scorecard and compliance grading.
#include "LocaleScope.h"
#include "core/numtext.h"
#include "film/tests/FilmTestKit.h"

#include "analytics/SlippageAnalyzerWindow.h"
#include "analytics/TodHeatmapWindow.h"
#include "chart/ChartParts.h"
#include "chart/GhostMarksLayer.h"
#include "chart/ChartLayerList.h"
#include "core/Translation.h"
#include "desk/PnlStripWindow.h"
#include "desk/RiskDashboardWindow.h"
#include "film/GameFilmWindow.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/playbook/PlaybookStore.h"
#include "market/PaperTypes.h"
#include "orderflow/LadderWidget.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/risk/RiskLockout.h"

#include <QLabel>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quorvane;
using namespace quorvane::filmtest;

namespace {

// A tape of a print every 250 ms for a minute, then silence for twenty seconds, then a minute
// more: a quiet stretch in the middle.
std::vector<Print> quietTape(double base = 5000, double tick = 0.25) {
    std::vector<Print> out;
    for (int i = 0; i < 240; ++i)
        out.push_back({kFrom + 250 * i, base + tick * (i % 5), double(1 + i % 3), i % 2 == 0});
    for (int i = 0; i < 240; ++i)
        out.push_back({kFrom + 80000 + 250 * i, base + tick * (i % 5), double(1 + i % 3), i % 2 == 0});
    return out;
}

struct Drill {
    // Before the window: closing it books its last fill here.
    std::vector<double> fills;
    std::unique_ptr<GameFilmWindow> window;
    explicit Drill(FilmWorld& world, const std::vector<Print>& tape = quietTape(), const char* symbol = "ES")
        : window(std::make_unique<GameFilmWindow>(&world.engine, GameFilmWindow::Mode::Drill, *world.store)) {
        QObject::connect(
            window->simEngine(), &PaperTradingEngine::filled, window.get(),
            [this](const QString&, bool, int, double price, const QString&, bool) { fills.push_back(price); });
        EXPECT_TRUE(window->startFromFixture(symbol, tapeJson(kFrom, kTo, tape, false, false, symbol), QByteArray(),
                                             QByteArray()));
    }
    GameFilmWindow* operator->() const { return window.get(); }
    int position() const { return window->simEngine()->positionFor(window->symbol()).quantity; }
};

} // namespace

TEST(GameFilmDrill, AnOpenAndACloseMakeOneSimTripWithBothTags) {
    FilmWorld world;
    Drill drill(world);
    drill->feed()->advanceTo(kFrom + 5000);
    drill->simMarket(true);
    ASSERT_EQ(drill.position(), 1) << "a market order fills at once on the replayed tape";
    drill->feed()->advanceTo(kFrom + 20000);
    drill->simFlattenAll();
    EXPECT_EQ(drill.position(), 0);
    const QList<RoundTripTrade> trips = world.simTrades();
    ASSERT_EQ(trips.size(), 1);
    EXPECT_EQ(trips.first().account, QStringLiteral("SIM"));
    QStringList tags;
    for (int id : trips.first().tagIds)
        tags << world.tagName(id);
    const QString day = QDateTime::fromMSecsSinceEpoch(kFrom).toString("yyyy-MM-dd");
    EXPECT_TRUE(tags.contains("SIM " + day)) << tags.join(", ").toStdString();
    EXPECT_TRUE(tags.contains("SIM " + QDateTime::fromMSecsSinceEpoch(kFrom).toString("yyyy-MM-dd HH:mm") + " #1"));
    ASSERT_EQ(drill->attemptFills().size(), 2);
    EXPECT_EQ(drill->attemptFills().first().tMs, kFrom + 5000) << "a drill fill is stamped with the tape time";
    TradeFilter live;
    live.excludeAccount = "SIM";
    EXPECT_TRUE(world.store->trades(live).isEmpty()) << "drill trips stay out of the trader's own";
    EXPECT_GT(trips.first().mfe - trips.first().mae, 0) << "the replayed prints move the trip's excursions";
}

// SAVE DRILL offers the window's start as the film's label and the sim gym's library show it,
// on the desk's clock, not the machine's.
TEST(GameFilmDrill, SaveDrillNamesTheStartAsTheFilmShowsIt) {
    FilmWorld world;
    Drill drill(world);
    EXPECT_EQ(drill->saveDrillDefaultName().toStdString(), "ES 2024-06-27 10:00");
}

// A drill that loses $625 on ES, beside a paper trip that made $100 on NQ: the trader's own risk
// panel, P&L strip, lock-out, time-of-day heat map and slippage analyzer show only the paper
// trip, while the drill's own scorecard still shows its loss.
TEST(GameFilmDrill, ADrillsLossStaysOffTheTradersOwnRiskAndResults) {
    FilmWorld world;
    const int64_t noon = kNowMs + 12 * 3600000; // mid-day in any zone the suite runs in
    fixedNowMsRef() = noon; // the daily loss limit is a new trader's $500
    std::vector<Print> tape;
    for (int i = 0; i < 120; ++i)
        tape.push_back({kFrom + 500 * i, i < 60 ? 5000.0 : 4987.5, 1, i % 2 == 0});
    Drill drill(world, tape);
    drill->feed()->advanceTo(kFrom + 5000);
    drill->simMarket(true);
    drill->feed()->advanceTo(kFrom + 45000);
    drill->simFlattenAll();
    const QList<RoundTripTrade> drills = world.simTrades();
    ASSERT_EQ(drills.size(), 1);
    const double drillNet = drills.first().netPnl;
    ASSERT_LT(drillNet, -600) << "twelve and a half points on one ES";
    ASSERT_TRUE(world.store->recordFillAt("NQ", "BUY", 1, 21000.0, 0, QString(), 21000.0, "PAPER", noon - 60000,
                                          QString(), "nq-in", 0));
    ASSERT_TRUE(world.store->recordFillAt("NQ", "SELL", 1, 21005.0, 0, QString(), 21005.0, "PAPER", noon - 30000,
                                          QString(), "nq-out", 0));

    RiskDashboardWindow risk(nullptr, nullptr, world.store.get());
    EXPECT_DOUBLE_EQ(risk.realisedToday(), 100.0);
    EXPECT_EQ(risk.severity(), RiskSeverity::Safe) << "a drill's loss is no breach of the real day";
    EXPECT_DOUBLE_EQ(RiskLockout::realizedThisSession(*world.store, noon), 100.0);
    PnlStripWindow strip(nullptr, world.store.get());
    ASSERT_EQ(strip.rows().size(), 1);
    EXPECT_EQ(strip.rows().first().account, QStringLiteral("PAPER"));
    TodHeatmapWindow heat(nullptr, world.store.get());
    int counted = 0;
    double summed = 0;
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h) {
            counted += heat.grid().cellCount[d][h];
            summed += heat.grid().cellPnl[d][h];
        }
    EXPECT_EQ(counted, 1);
    EXPECT_DOUBLE_EQ(summed, 100.0);
    SlippageAnalyzerWindow slip(nullptr, world.store.get());
    ASSERT_EQ(slip.rows().size(), 1);
    EXPECT_EQ(slip.rows().first().symbol, QStringLiteral("NQ"));
    EXPECT_EQ(slip.fillCount(), 2);

    drill->setScorecardVisible(true);
    EXPECT_EQ(drill->scorecardCellForTest(1, 3), QStringLiteral("-$%1").arg(-drillNet, 0, 'f', 2))
        << "the view of the drills still shows the drill";
}

// The journal keeps a drill's trip on the tape it was traded on: a trade held from 10:00:05 to
// 10:00:50 of the replayed day reads so, whatever the replay's speed and the day it was drilled;
// a scrub back with the trip open never closes it before it opened; and the same drill drilled
// again, onto the same tags and tape times, scores only its own trips.
TEST(GameFilmDrill, ADrillsTripIsTimedOnItsTape) {
    FilmWorld world;
    {
        Drill drill(world);
        drill->feed()->advanceTo(kFrom + 5000);
        drill->simMarket(true);
        fixedNowMsRef() += 3000; // three seconds drilled at 15x
        drill->feed()->advanceTo(kFrom + 50000);
        drill->simFlattenAll();
        const QList<RoundTripTrade> trips = world.simTrades();
        ASSERT_EQ(trips.size(), 1);
        const RoundTripTrade& t = trips.first();
        EXPECT_EQ(t.openMs, kFrom + 5000);
        EXPECT_EQ(t.closeMs, kFrom + 50000);
        ASSERT_EQ(t.entryFills.size(), 1);
        ASSERT_EQ(t.exitFills.size(), 1);
        EXPECT_EQ(t.entryFills.first().unixMs, kFrom + 5000);
        EXPECT_EQ(t.exitFills.first().unixMs, kFrom + 50000);
        for (const qint64 at : {t.timeToMfeMs, t.timeToMaeMs}) {
            EXPECT_GE(at, 0) << "an excursion comes after the entry";
            EXPECT_LE(at, 45000) << "and inside the hold, on the tape";
        }

        // Long at 10:01:00, then back to 10:00:10 and out: the trip ends where it began.
        drill->feed()->advanceTo(kFrom + 60000);
        drill->simMarket(true);
        drill->feed()->seek(kFrom + 10000);
        drill->feed()->advanceTo(kFrom + 12000);
        drill->simFlattenAll();
        const QList<RoundTripTrade> both = world.simTrades();
        ASSERT_EQ(both.size(), 2);
        for (const RoundTripTrade& trip : both)
            EXPECT_GE(trip.closeMs, trip.openMs);
    }
    Drill again(world);
    again->feed()->advanceTo(kFrom + 5000);
    again->simMarket(false);
    again->feed()->advanceTo(kFrom + 20000);
    again->simFlattenAll();
    ASSERT_EQ(world.simTrades().size(), 3) << "three trips on the same tags";
    again->setScorecardVisible(true);
    EXPECT_EQ(again->scorecardCellForTest(1, 1), QStringLiteral("1")) << "the earlier drill's trips are not this one's";
    EXPECT_EQ(again->scorecardCellForTest(1, 2), QStringLiteral("2"));
    double mine = 0;
    for (const RoundTripTrade& t : world.simTrades())
        if (t.direction < 0) // the only short
            mine = t.netPnl;
    EXPECT_EQ(again->scorecardCellForTest(1, 3),
              QStringLiteral("%1$%2").arg(mine < 0 ? "-" : "").arg(std::abs(mine), 0, 'f', 2));
}

TEST(GameFilmDrill, TwoWindowsOnOneSymbolKeepTheirOwnTrips) {
    FilmWorld world;
    Drill a(world), b(world);
    EXPECT_NE(a->simOwner(), b->simOwner());
    a->feed()->advanceTo(kFrom + 5000);
    b->feed()->advanceTo(kFrom + 5000);
    a->simMarket(true);
    b->simMarket(false);
    EXPECT_EQ(world.simTrades(true).size(), 2) << "a long in one, a short in the other: two open trips";
    b->simFlattenAll();
    EXPECT_EQ(world.simTrades().size(), 1);
    EXPECT_EQ(a.position(), 1) << "the other window's flatten never touches this book";
}

TEST(GameFilmDrill, RunItAgainOnAPausedOrQuietTapeLeavesTheBookAndTheJournalFlat) {
    FilmWorld world;
    Drill drill(world);
    drill->feed()->advanceTo(kFrom + 5000);
    // Four seconds of wall clock with the replay paused: the tape is not stale.
    fixedNowMsRef() += 4000;
    drill->simMarket(true);
    ASSERT_EQ(drill.position(), 1) << "a paused replay's last print is a fresh price";
    // Into the quiet stretch: the last print is fifteen seconds of tape ago.
    drill->feed()->advanceTo(kFrom + 75000);
    drill->runItAgain();
    EXPECT_EQ(drill.position(), 0) << "the attempt closed at its last print";
    EXPECT_TRUE(drill->simEngine()->ordersFor("ES").isEmpty());
    EXPECT_TRUE(world.simTrades(true).size() == world.simTrades(false).size()) << "no SIM trip left open";
    EXPECT_EQ(drill->attempt(), 2);
    EXPECT_EQ(drill->ghostFills().size(), 2) << "the first attempt's fills are the ghosts";
    EXPECT_EQ(drill->chart()->layers().get<GhostMarks>().fillCount(), 2);
    EXPECT_TRUE(drill->attemptFills().isEmpty());
    EXPECT_LE(drill->feed()->cursorUs() / 1000, drill->feed()->fromMs() + 500) << "rewound";
    ASSERT_EQ(drill->attemptTagIds().size(), 2);
    EXPECT_TRUE(world.tagName(drill->attemptTagIds().at(1)).endsWith("#2"));
    // The rewound tape's old price is no market for the next attempt's first order.
    drill->feed()->pause();
    drill->simMarket(true);
    EXPECT_EQ(drill.position(), 0) << "no fill before the rewound tape prints again";
    drill->feed()->advanceTo(drill->feed()->fromMs() + 1000);
    EXPECT_EQ(drill.position(), 1);
    drill->simFlattenAll();
    TradeFilter second;
    second.tagIds = {drill->attemptTagIds().at(1)};
    second.includeOpen = false;
    EXPECT_EQ(world.store->trades(second).size(), 1);
}

TEST(GameFilmDrill, TheSameTapeAndClicksGiveTheSameFills) {
    FilmWorld world;
    std::vector<std::vector<double>> runs;
    for (int run = 0; run < 2; ++run) {
        Drill drill(world);
        drill->feed()->advanceTo(kFrom + 3000);
        drill->simMarket(true);
        drill->simSubmit("ES", false, 1, 5001.0, false, 0, 0, 0.25, 0);
        drill->feed()->advanceTo(kFrom + 60000);
        drill->simFlattenAll();
        runs.push_back(drill.fills);
    }
    ASSERT_GE(runs[0].size(), 2u);
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(GameFilmDrill, ALimitFillsOnlyThroughItsPriceOrOnceTheQueueTraded) {
    FilmWorld world;
    std::vector<Print> tape;
    for (int i = 0; i < 10; ++i)
        tape.push_back({kFrom + 1000 * i, 5001.0, 1});
    tape.push_back({kFrom + 20000, 5000.0, 1, false});
    tape.push_back({kFrom + 21000, 5000.0, 1, false});
    tape.push_back({kFrom + 22000, 4999.75, 1, false});
    Drill drill(world, tape);
    drill->feed()->advanceTo(kFrom + 9000);
    drill->simSubmit("ES", true, 3, 5000.0, false, 0, 0, 0.25, 0);
    drill->feed()->advanceTo(kFrom + 21000);
    EXPECT_EQ(drill.position(), 0) << "two lots at the price do not clear three";
    drill->feed()->advanceTo(kFrom + 22000);
    EXPECT_EQ(drill.position(), 3) << "a print through the price fills";
    ASSERT_FALSE(drill.fills.empty());
    EXPECT_DOUBLE_EQ(drill.fills.back(), 5000.0) << "at the limit, never better";
}

TEST(GameFilmDrill, EveryFlattenIsPricedOnTheSessionsTick) {
    FilmWorld world;
    std::vector<Print> tape;
    for (int i = 0; i < 40; ++i)
        tape.push_back({kFrom + 500 * i, 80.00, 1});
    Drill drill(world, tape, "CL");
    EXPECT_DOUBLE_EQ(drill->tickSize(), 0.01);
    drill->feed()->advanceTo(kFrom + 5000);
    drill->simMarket(true);
    ASSERT_EQ(drill.fills.size(), 1u);
    EXPECT_NEAR(drill.fills.back(), 80.005, 1e-9);
    // The close is half a cent under the tape's 80.00, not an eighth of a dollar.
    drill->simFlattenAll();
    ASSERT_EQ(drill.fills.size(), 2u);
    EXPECT_NEAR(drill.fills.back(), 79.995, 1e-9);
    drill->simMarket(false);
    EXPECT_NEAR(drill.fills.back(), 79.995, 1e-9);
    emit drill->ladder()->flattenRequested("CL");
    ASSERT_EQ(drill.fills.size(), 4u);
    EXPECT_NEAR(drill.fills.back(), 80.005, 1e-9) << "the ladder's flatten too";
}

TEST(GameFilmDrill, AFlattenAfterTheTapeFinishedClosesAtItsLastPrint) {
    FilmWorld world;
    // Both ways of flattening: the FLATTEN chip and the ladder's.
    const std::function<void(GameFilmWindow&)> flattens[] = {
        [](GameFilmWindow& w) { w.simFlattenAll(); },
        [](GameFilmWindow& w) { emit w.ladder()->flattenRequested(w.symbol()); },
    };
    for (const auto& flatten : flattens) {
        Drill drill(world);
        drill->feed()->advanceTo(kFrom + 5000);
        drill->simMarket(false);
        ASSERT_EQ(drill.position(), -1);
        drill->feed()->advanceTo(kFrom + 139000);
        drill->feed()->play();
        ASSERT_TRUE(pumpUntil([&] { return drill->feed()->state() == ReplayFeed::Finished; }, 10000));
        const double last = 5000 + 0.25 * (479 % 5);
        flatten(*drill.window);
        EXPECT_EQ(drill.position(), 0) << "no print comes after the end to fill a market order";
        EXPECT_TRUE(drill->simEngine()->ordersFor("ES").isEmpty()) << "nothing rests on the finished tape";
        ASSERT_EQ(drill.fills.size(), 2u);
        EXPECT_DOUBLE_EQ(drill.fills.back(), last + 0.125) << "the buy back at the last print, half a tick up";
    }
    EXPECT_EQ(world.simTrades().size(), 2) << "both trips closed in the journal";
}

// Crude on 2020-04-20: a long from 1.00 held while the tape prints -5.25 closes there, and the
// journal books the whole loss; the feed once dropped every print below zero, so the drill's
// tape stopped at 1.00, its book marked 1.00 and the flatten waited for a print that never came.
TEST(GameFilmDrill, ACrudeTapeBelowZeroPlaysAndItsTripClosesThere) {
    FilmWorld world;
    std::vector<Print> tape;
    for (int i = 0; i < 40; ++i)
        tape.push_back({kFrom + 500 * i, i < 20 ? 1.00 : -5.25, 1, i % 2 == 0});
    Drill drill(world, tape, "CL");
    ASSERT_EQ(drill->feed()->ticks().size(), 40) << "every print of the tape is in";
    drill->feed()->advanceTo(kFrom + 5000);
    drill->simMarket(true);
    ASSERT_EQ(drill.position(), 1);
    drill->feed()->advanceTo(kFrom + 15000);
    EXPECT_DOUBLE_EQ(drill->simEngine()->positionFor("CL").markPrice, -5.25) << "the book marks below zero";
    drill->simFlattenAll();
    ASSERT_EQ(drill.position(), 0);
    ASSERT_EQ(drill.fills.size(), 2u);
    EXPECT_NEAR(drill.fills.front(), 1.005, 1e-9) << "bought half a tick through 1.00";
    EXPECT_NEAR(drill.fills.back(), -5.255, 1e-9) << "sold half a tick through -5.25";
    const QList<RoundTripTrade> trips = world.simTrades();
    ASSERT_EQ(trips.size(), 1);
    EXPECT_NEAR(trips.first().netPnl, (-5.255 - 1.005) * 1000, 1e-6) << "a thousand barrels a point";
}

TEST(GameFilmDrill, ClosingTheWindowClosesItsTripAndNoSimTripCrossesALaunch) {
    FilmWorld world;
    QString owner;
    {
        Drill drill(world);
        owner = drill->simOwner();
        drill->feed()->advanceTo(kFrom + 5000);
        drill->simMarket(true);
        drill->feed()->advanceTo(kFrom + 75000);
        ASSERT_EQ(world.simTrades(true).size(), 1);
    }
    EXPECT_EQ(world.simTrades(false).size(), 1) << "closed at the last print when the window closed";
    EXPECT_TRUE(world.store->openTrips().isEmpty());
    {
        Drill drill(world);
        drill->feed()->advanceTo(kFrom + 5000);
        drill->simMarket(true);
        ASSERT_EQ(world.store->openTrips().size(), 1);
        // What a quit writes: a practice trip is never checkpointed, so none comes back at the
        // next launch under a reused owner name.
        world.store->flushForQuit();
        for (const JournalDb::OpenTripRow& row : world.db->loadOpenTrips())
            EXPECT_NE(row.trade.account, QStringLiteral("SIM")) << row.tripKey.toStdString();
    }
}

// A bracketed market buy of one ES on a tape at 5000.00, worked by hand: it pays half a tick
// (5000.125); its stop 8 ticks below is 4998.00 and its target 16 ticks above 5004.25, each on the
// grid away from the entry, so the trip risks 2.125 points ($106.25). The target reached fills at
// its price; a stop the tape gaps over fills at the first print past it, not at the stop's price.
TEST(GameFilmDrill, ABracketsExitsFillAtTheReplaysPricesAndTheScorecardCountsTheirR) {
    struct Case {
        const char* name;
        std::vector<double> after; // prints after the entry, one every 250 ms
        double exit;
        const char* net;
        const char* r;
    };
    const Case cases[] = {
        {"the target reached", {5001, 5002.5, 5003.75, 5004.25, 5004}, 5004.25, "$206.25", "1.94R"},
        {"a stop gapped over", {4999.5, 4997, 4996.75}, 4997, "-$156.25", "-1.47R"},
        {"a stop hit at its price", {4999, 4998, 4997.5}, 4998, "-$106.25", "-1.00R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilmWorld world;
        std::vector<Print> tape{{kFrom + 1000, 5000}, {kFrom + 2000, 5000}};
        for (std::size_t i = 0; i < c.after.size(); ++i)
            tape.push_back({kFrom + 3000 + 250 * int64_t(i), c.after[i]});
        Drill drill(world, tape);
        drill->feed()->advanceTo(kFrom + 1500);
        drill->simSubmit("ES", true, 1, 0.0, true, 16, 8, 0.25, 0);
        drill->feed()->advanceTo(kTo);
        ASSERT_EQ(drill.fills.size(), 2u);
        EXPECT_DOUBLE_EQ(drill.fills[0], 5000.125);
        EXPECT_DOUBLE_EQ(drill.fills[1], c.exit);
        EXPECT_EQ(drill.position(), 0);
        drill->setScorecardVisible(true);
        EXPECT_EQ(drill->scorecardCellForTest(1, 1), QStringLiteral("1"));
        EXPECT_EQ(drill->scorecardCellForTest(1, 3).toStdString(), c.net);
        EXPECT_EQ(drill->scorecardCellForTest(1, 4).toStdString(), c.r);
    }
}

// On an Arabic desk the attempt's losing R keeps its minus in front as its money does: a bare
// "-1.00R" among Arabic words is drawn "1.00R-".
TEST(GameFilmDrill, AnArabicDeskReadsTheScorecardsLosingRWithItsSignInFront) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    FilmWorld world;
    Drill drill(world, {{kFrom + 1000, 5000}, {kFrom + 2000, 5000}, {kFrom + 3000, 4999}, {kFrom + 3250, 4998}});
    drill->feed()->advanceTo(kFrom + 1500);
    drill->simSubmit("ES", true, 1, 0.0, true, 16, 8, 0.25, 0);
    drill->feed()->advanceTo(kTo);
    ASSERT_EQ(drill.fills.size(), 2u);
    drill->setScorecardVisible(true);
    const QString figure = numtext::number(-1.0, 'f', 2) + QLatin1Char('R');
    EXPECT_EQ(drill->scorecardCellForTest(1, 4), QChar(0x2066) + figure + QChar(0x2069));
}

TEST(GameFilmDrill, TheScorecardGradesAnAttemptAndNeverPassesWhatItCannotRead) {
    FilmWorld world;
    Drill drill(world);
    drill->feed()->advanceTo(kFrom + 5000);
    // A bracket arms a protective stop for the trip.
    drill->simSubmit("ES", true, 1, 0.0, true, 8, 8, 0.25, 0);
    drill->feed()->advanceTo(kFrom + 20000);
    drill->simFlattenAll();
    const GameFilmWindow::ComplianceGrade grade = drill->gradeAttempt(1);
    EXPECT_EQ(grade.trips, 1);
    ASSERT_NE(grade.rule("STOP PLANNED"), nullptr);
    EXPECT_EQ(grade.rule("STOP PLANNED")->verdict, GameFilmWindow::ComplianceRule::Verdict::Pass);
    for (const char* unreadable : {"SETUP NAMED", "WROTE IT UP", "TEMPER"}) {
        ASSERT_NE(grade.rule(unreadable), nullptr) << unreadable;
        EXPECT_EQ(grade.rule(unreadable)->verdict, GameFilmWindow::ComplianceRule::Verdict::NotEvaluable) << unreadable;
    }
    EXPECT_EQ(grade.passed, 1);
    drill->setScorecardVisible(true);
    EXPECT_EQ(drill->scorecardCellForTest(0, 3), QStringLiteral("NET P&L"));
    EXPECT_EQ(drill->scorecardCellForTest(1, 0), QStringLiteral("#1"));
    EXPECT_EQ(drill->scorecardCellForTest(1, 1), QStringLiteral("1"));
    EXPECT_EQ(drill->scorecardCellForTest(1, 6), QStringLiteral("1/1 ·3?"));
    drill->runItAgain();
    EXPECT_EQ(drill->scorecardCellForTest(2, 0), QStringLiteral("#2"));
    EXPECT_EQ(drill->scorecardCellForTest(2, 1), QStringLiteral("—")) << "an attempt without trips has no data";
    EXPECT_EQ(drill->scorecardCellForTest(2, 6), QStringLiteral("—"));
}

TEST(GameFilmDrill, ADeclaredSetupLinksTheTripsOpenedAfterItAndAddsItsConditions) {
    FilmWorld world;
    PlaybookModel model;
    PlaybookNode setup;
    setup.label = QStringLiteral("Opening drive long");
    setup.kind = PlaybookNode::Decision;
    const int setupId = model.addNode(setup);
    for (int i = 0; i < 10; ++i) {
        PlaybookNode c;
        c.label = QStringLiteral("condition %1").arg(i);
        c.kind = PlaybookNode::Condition;
        ASSERT_TRUE(model.connect(setupId, model.addNode(c)));
    }
    const qint64 book = PlaybookStore::save(-1, QStringLiteral("Drill book"), model.toJsonText(), world.db.get());
    ASSERT_GE(book, 1);
    Drill drill(world);
    drill->feed()->advanceTo(kFrom + 5000);
    drill->simMarket(true);
    ASSERT_TRUE(drill->declareSetup(book, setupId));
    drill->feed()->advanceTo(kFrom + 10000);
    drill->simFlattenAll();
    drill->simMarket(true);
    drill->feed()->advanceTo(kFrom + 15000);
    drill->simFlattenAll();
    QList<RoundTripTrade> trips = world.simTrades();
    std::sort(trips.begin(), trips.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    ASSERT_EQ(trips.size(), 2);
    EXPECT_EQ(trips[0].playbookNodeId, 0) << "declaring later never re-labels an open trip";
    EXPECT_EQ(trips[1].playbookNodeId, setupId);
    const GameFilmWindow::ComplianceGrade grade = drill->gradeAttempt(1);
    EXPECT_EQ(grade.rule("SETUP NAMED")->verdict, GameFilmWindow::ComplianceRule::Verdict::Miss) << "1 of 2";
    {
        // In the trader's language the verb agrees with the trips that did, the noun with all
        // of them ("1 aller-retour sur 2 a", "1 من صفقتين").
        const i18n_testing::EnglishAfterScope backToEnglish;
        const struct {
            const char* code;
            const char* setup;
            const char* stop;
        } details[] = {
            {"en", "1 of 2 trips carries a playbook setup", "0 of 2 trips armed a protective stop"},
            {"fr", "1 aller-retour sur 2 a un setup du playbook", "0 aller-retour sur 2 a armé un stop de protection"},
            {"ar", "1 من صفقتين تحمل إعدادًا من دليل التداول", "0 من صفقتين فعّلت وقف حماية"},
            {"de", "1 von 2 Trips hat ein Playbook-Setup", "0 von 2 Trips hatten einen Schutz-Stop aktiv"},
            {"ja", "2 件中 1 件のトレードにプレイブックのセットアップあり",
             "2 件中 0 件のトレードで保護ストップを設定"},
        };
        for (const auto& d : details) {
            setCurrentLocale(QString::fromLatin1(d.code));
            const GameFilmWindow::ComplianceGrade shown = drill->gradeAttempt(1);
            EXPECT_EQ(shown.rule("SETUP NAMED")->detail, QString::fromUtf8(d.setup)) << d.code;
            EXPECT_EQ(shown.rule("STOP PLANNED")->detail, QString::fromUtf8(d.stop)) << d.code;
        }
    }
    int conditions = 0;
    for (const auto& r : grade.rules)
        conditions += r.setupCondition ? 1 : 0;
    EXPECT_EQ(conditions, 9) << "eight conditions and one '+2 more'";
    EXPECT_NE(grade.rule("+2 more conditions on this setup"), nullptr);
    drill->setScorecardVisible(true);
    bool more = false;
    QStringList texts;
    for (const QLabel* l : drill->findChildren<QLabel*>()) {
        more = more || l->text() == QStringLiteral("+6 more — hover COMPLY");
        texts << l->text();
    }
    EXPECT_TRUE(more) << texts.join(" | ").toStdString();
}

TEST(GameFilmDrill, AReTradeDrillShowsTheJournalTradeAboveItsAttempts) {
    FilmWorld world;
    ASSERT_TRUE(world.store->recordFillAt("ES", "BUY", 2, 5000.0, 0, {}, 0, "APEX-1", kFrom + 2000, {}, {}, 0));
    world.store->recordBracket("ES", 4998, 5004, "APEX-1");
    ASSERT_TRUE(world.store->recordFillAt("ES", "SELL", 2, 5001.0, 0, {}, 0, "APEX-1", kFrom + 6000, {}, {}, 0));
    ASSERT_TRUE(world.store->recordFillAt("ES", "BUY", 1, 5000.5, 0, {}, 0, "APEX-1", kFrom + 8000, {}, {}, 0));
    ASSERT_TRUE(world.store->recordFillAt("ES", "SELL", 1, 5000.75, 0, {}, 0, "APEX-1", kFrom + 10000, {}, {}, 0));
    qint64 tradeA = 0;
    for (const RoundTripTrade& t : world.store->trades(TradeFilter()))
        if (t.openMs == kFrom + 2000)
            tradeA = t.id;
    ASSERT_NE(tradeA, 0);
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    EXPECT_FALSE(film.setReferenceTrade(tradeA)) << "a film takes no reference";
    auto drill = std::make_unique<GameFilmWindow>(&world.engine, GameFilmWindow::Mode::Drill, *world.store);
    EXPECT_FALSE(drill->setReferenceTrade(987654321));
    ASSERT_TRUE(drill->setReferenceTrade(tradeA));
    ASSERT_TRUE(drill->startFromFixture("ES", tapeJson(kFrom, kTo, quietTape()), QByteArray(), QByteArray()));
    EXPECT_EQ(drill->ghostFills().size(), 2) << "the re-traded trade's fills, not the other trade's";
    drill->setScorecardVisible(true);
    EXPECT_EQ(drill->scorecardCellForTest(0, 3), QStringLiteral("GROSS"));
    EXPECT_EQ(drill->scorecardCellForTest(1, 0), QStringLiteral("ORIG"));
    EXPECT_EQ(drill->scorecardCellForTest(1, 3), QStringLiteral("$100.00"));
    EXPECT_EQ(drill->scorecardCellForTest(1, 4), QStringLiteral("0.50R"));
    EXPECT_EQ(drill->scorecardCellForTest(2, 0), QStringLiteral("#1"));
}
