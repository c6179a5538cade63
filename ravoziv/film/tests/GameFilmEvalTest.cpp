// Evaluation rehearsals in the film room on fixture tapes and on tapes a local service answers:
// a session begins when its tape loads, the contract cap refuses at the order, the daily limit
// locks and flattens at the print that reaches it, days without tape are skipped, a failed load
// is offered again without counting, a failure opens the report while the tape plays, and the
// report card is saved as a picture (written to QUORVANE_TEST_PNG_DIR too when it is set).
#include "film/tests/FilmTestKit.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "film/KeptEval.h"
#include "film/GameFilmWindow.h"
#include "journal/gallery/EvalRun.h"
#include "trading/paper/PaperTradingEngine.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrlQuery>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::filmtest;

namespace {

// 2026-09-21 13:30:00 UTC, 09:30 in New York: the evaluation fixture's open.
constexpr int64_t kOpen = 1789997400000;

double quarter(double x) { return std::round(x * 4) / 4; }

// Twelve seconds of ES: up 4 points over 200 prints of buyers, then 400 prints of sellers
// taking it down 9.
std::vector<Print> riseThenFall(int64_t t0 = kOpen) {
    std::vector<Print> out;
    for (int i = 0; i < 600; ++i)
        out.push_back({t0 + 20 * i, quarter(i < 200 ? 7000 + 0.02 * i : 7004 - 0.0225 * (i - 200)), 5, i < 200});
    return out;
}

QByteArray riseThenFallTape(int64_t t0 = kOpen) { return tapeJson(t0 - 50, t0 + 12050, riseThenFall(t0)); }

EvalRules smallRules(int sessions = 1) {
    EvalRules r = EvalRules::preset50K();
    r.maxContracts = 2;
    r.dailyLossLimit = 100;
    r.sessions = sessions;
    return r;
}

void buy(GameFilmWindow& w, int qty) { w.simSubmit(w.symbol(), true, qty, 0.0, true, 0, 0, w.tickSize(), 0); }

bool playToEnd(GameFilmWindow& w) {
    w.feed()->setSpeed(16);
    w.feed()->play();
    return pumpUntil([&] { return w.feed()->state() == ReplayFeed::Finished; }, 30000);
}

// Plays the shown window at 16x until a rule ends the run and its report opens.
bool playUntilTheReport(GameFilmWindow& w) {
    w.show();
    w.feed()->setSpeed(16);
    w.feed()->play();
    return pumpUntil([&] { return w.evalReportVisibleForTest(); }, testkit::kMustHappenMs);
}

// The lines that say the daily loss limit was reached.
int dailyLockLines(const EvalRun& run) {
    int locks = 0;
    for (const EvalEvent& e : run.events)
        locks += e.alarm && e.text.startsWith("Daily loss limit: ") ? 1 : 0;
    return locks;
}

// Plays the shown window to the end of its tape and lets the session's end settle.
bool playShownToEnd(GameFilmWindow& w) {
    w.show();
    const bool finished = playToEnd(w);
    passes(20);
    return finished;
}

struct EvalWindowUnderTest {
    std::unique_ptr<GameFilmWindow> window;
    std::shared_ptr<EvalRun> run;
    EvalWindowUnderTest(FilmWorld& world, const EvalRules& rules)
        : window(std::make_unique<GameFilmWindow>(&world.engine, GameFilmWindow::Mode::Drill, *world.store)),
          run(std::make_shared<EvalRun>(rules, 50)) {
        window->resize(1400, 820);
    }
    GameFilmWindow* operator->() const { return window.get(); }
    GameFilmWindow& operator*() const { return *window; }
};

} // namespace

TEST(GameFilmEval, ASessionBeginsOnLoadTheCapRefusesAndTheDailyLimitFlattensAtThePrint) {
    FilmWorld world;
    EvalWindowUnderTest w(world, smallRules());
    w->attachEvalForTest(w.run, {"2026-09-21"});
    w->simSubmit("ES", true, 1, 0.0, true, 0, 0, 0.25, 0);
    EXPECT_EQ(w->evalRefusal(), QStringLiteral("Between sessions")) << "nothing before the tape is in";
    EXPECT_TRUE(w->simEngine()->ordersFor("ES").isEmpty());
    ASSERT_TRUE(w->startFromFixture("ES", riseThenFallTape(), QByteArray(), QByteArray()));
    EXPECT_TRUE(w.run->inSession);
    EXPECT_EQ(w.run->session, 1);
    EXPECT_EQ(w.run->today.label, QStringLiteral("2026-09-21"));

    // A 3-lot at a 2-contract cap never reaches the book; the bar says why until a 1-lot goes.
    buy(*w, 3);
    EXPECT_EQ(w->evalRefusal(), QStringLiteral("Max 2 contracts: this order could take you to 3"));
    EXPECT_TRUE(w->simEngine()->ordersFor("ES").isEmpty());
    EXPECT_TRUE(w->evalBarTextForTest().endsWith("REFUSED: Max 2 contracts: this order could take you to 3"))
        << w->evalBarTextForTest().toStdString();
    buy(*w, 1);
    EXPECT_TRUE(w->evalRefusal().isEmpty());
    EXPECT_FALSE(w->evalBarTextForTest().contains("REFUSED"));
    EXPECT_EQ(w->simEngine()->ordersFor("ES").size(), 1) << "the market order waits for the first print";

    w->show();
    passes(10);
    ASSERT_TRUE(playToEnd(*w));
    passes(20);
    const EvalRun& run = *w.run;
    ASSERT_EQ(run.days.size(), 1);
    const EvalDay& day = run.days.first();
    EXPECT_TRUE(day.hitDailyLimit);
    EXPECT_GE(day.fills, 2);
    EXPECT_GT(day.pnl, -200) << "the lockout flattened near the limit";
    EXPECT_LT(day.pnl, -99);
    EXPECT_EQ(run.position, 0);
    EXPECT_EQ(w->simEngine()->positionFor("ES").quantity, 0) << "the day ended flat";
    // The lock line was logged at the print that reached the limit, once.
    EXPECT_EQ(dailyLockLines(run), 1);
    // One session short of the target: the run ends, the report opens, nothing is offered next.
    EXPECT_EQ(run.outcome, EvalRun::Ended);
    EXPECT_TRUE(w->evalReportVisibleForTest());
    EXPECT_FALSE(w->evalNextVisibleForTest());
    EXPECT_TRUE(w->evalBarTextForTest().startsWith("ENDED · EVAL 50K · session 1 of 1 · balance $"))
        << w->evalBarTextForTest().toStdString();
    EXPECT_TRUE(w->evalBarTextForTest().endsWith(
        "Target not reached in 1 session: " + EvalRun::signedMoney(run.realized) + " of +$3,000"));
    // The ended bar is on the neutral background.
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == w->evalBarTextForTest())
            EXPECT_TRUE(l->styleSheet().contains("background:#14141a")) << l->styleSheet().toStdString();
    keepPicture(w->grab().toImage(), "eval-window-ended.png");
}

// The daily limit reached by the tape's very last print: the day is locked there, the session
// ends flat and the lock is logged once, though no print follows to flatten against.
TEST(GameFilmEval, ADailyLimitReachedOnTheLastPrintLocksTheDayAndEndsItFlat) {
    FilmWorld world;
    EvalWindowUnderTest w(world, smallRules());
    w->attachEvalForTest(w.run, {"2026-09-21"});
    std::vector<Print> tape;
    for (int i = 0; i < 50; ++i)
        tape.push_back({kOpen + 20 * i, 7000, 5, i % 2 == 0});
    tape.push_back({kOpen + 1000, 6997.75, 5, false});
    ASSERT_TRUE(w->startFromFixture("ES", tapeJson(kOpen - 50, kOpen + 1050, tape), QByteArray(), QByteArray()));
    buy(*w, 1);
    ASSERT_TRUE(playShownToEnd(*w));
    const EvalRun& run = *w.run;
    ASSERT_EQ(run.days.size(), 1);
    const EvalDay& day = run.days.first();
    EXPECT_TRUE(day.hitDailyLimit);
    EXPECT_EQ(run.position, 0);
    EXPECT_EQ(w->simEngine()->positionFor("ES").quantity, 0) << "the day ended flat";
    EXPECT_NEAR(day.pnl, (6997.75 - 7000.125) * 50, 12.5 + 1e-9) << "closed at the last print, half a tick worse at most";
    EXPECT_EQ(dailyLockLines(run), 1);
}

// A session in which the trader never trades: a day of no fills and no P&L, not counted as traded.
TEST(GameFilmEval, ASessionWithoutATradeIsADayOfNoFills) {
    FilmWorld world;
    EvalWindowUnderTest w(world, smallRules());
    w->attachEvalForTest(w.run, {"2026-09-21"});
    ASSERT_TRUE(w->startFromFixture("ES", riseThenFallTape(), QByteArray(), QByteArray()));
    ASSERT_TRUE(playShownToEnd(*w));
    const EvalRun& run = *w.run;
    ASSERT_EQ(run.days.size(), 1);
    EXPECT_EQ(run.days.first().fills, 0);
    EXPECT_DOUBLE_EQ(run.days.first().pnl, 0);
    EXPECT_FALSE(run.days.first().hitDailyLimit);
    EXPECT_EQ(run.daysTraded, 0);
    EXPECT_EQ(run.outcome, EvalRun::Ended);
    EXPECT_TRUE(w->evalReportVisibleForTest());
}

TEST(GameFilmEval, TheBarColoursItsStatesAndSaysTheDailyLimitAndTheFloor) {
    FilmWorld world;
    EvalWindowUnderTest w(world, smallRules(2));
    w->attachEvalForTest(w.run, {"2026-09-21", "2026-09-22"});
    w->refreshEvalBar();
    EXPECT_EQ(w->evalBarTextForTest(), QStringLiteral("EVAL 50K · session 1 of 2 · balance $50,000 · equity $50,000 · "
                                                      "floor $48,000 · target $53,000 · today $0 of -$100"));
    w.run->beginSession("2026-09-21", 1);
    w.run->onFill(true, 1, 7000, 2);
    w.run->lastPrice = 6998;
    w.run->check(3);
    w->refreshEvalBar();
    EXPECT_EQ(w->evalBarTextForTest(), QStringLiteral("EVAL 50K · session 1 of 2 · balance $50,000 · equity $49,900 · "
                                                      "floor $48,000 · target $53,000 · today -$100 of -$100 · DAY "
                                                      "OVER at the daily limit"));
    const QLabel* bar = nullptr;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == w->evalBarTextForTest())
            bar = l;
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->styleSheet().contains("background:#3a2410")) << "brown while the day is over";
    w.run->outcome = EvalRun::Failed;
    w.run->resultText = "Trailing drawdown: equity $48,000 reached the $48,000 floor";
    w->refreshEvalBar();
    EXPECT_TRUE(bar->styleSheet().contains("background:#4a1414"));
    EXPECT_TRUE(w->evalBarTextForTest().startsWith("FAILED · "));
    EXPECT_TRUE(w->evalBarTextForTest().endsWith(" · Trailing drawdown: equity $48,000 reached the $48,000 floor"));
    w.run->outcome = EvalRun::Passed;
    w->refreshEvalBar();
    EXPECT_TRUE(bar->styleSheet().contains("background:#0f2a4a"));
    EvalRules none = smallRules();
    none.trailingDrawdown = 0;
    none.dailyLossLimit = 0;
    EvalWindowUnderTest plain(world, none);
    plain->attachEvalForTest(plain.run, {"d"});
    plain->refreshEvalBar();
    EXPECT_EQ(
        plain->evalBarTextForTest(),
        QStringLiteral("EVAL 50K · session 1 of 1 · balance $50,000 · equity $50,000 · floor none · target $53,000"));
}

TEST(GameFilmEval, AFailedLoadOffersTheSameDayAgainWithoutCountingIt) {
    FilmWorld world;
    EvalWindowUnderTest w(world, smallRules(2));
    w->attachEvalForTest(w.run, {"2026-09-21", "2026-09-22"});
    ASSERT_TRUE(QMetaObject::invokeMethod(w.window.get(), "onFeedError",
                                          Q_ARG(QString, QStringLiteral("replay fetch failed: timeout"))));
    EXPECT_TRUE(w->evalNextVisibleForTest());
    EXPECT_EQ(w->evalNextTextForTest(), QStringLiteral("RETRY SESSION ▶ 2026-09-21"));
    EXPECT_EQ(w->evalIndex(), 0);
    EXPECT_TRUE(w->evalRetryPending());
    EXPECT_EQ(w.run->session, 0);
    EXPECT_EQ(w.run->outcome, EvalRun::Running);
}

namespace {

// A service whose tape for a window is what `tapeFor` says (an empty tape, a failure, prints).
struct TapeService {
    testkit::HttpService http;
    std::function<testkit::HttpReply(int64_t from, int64_t to, int call)> tapeFor;
    int calls = 0;
    explicit TapeService(testkit::Sandbox& box) {
        EXPECT_TRUE(http.start());
        box.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
        http.setHandler("/replay/ticks", [this](const testkit::HttpRequestRecord& r) {
            return tapeFor(r.queryItem("from").toLongLong(), r.queryItem("to").toLongLong(), calls++);
        });
    }
};

// Ten-minute windows from 09:30 New York on consecutive days.
QList<GameFilmWindow::EvalWindow> tenMinuteWindows(int n) {
    QList<GameFilmWindow::EvalWindow> out;
    for (int i = 0; i < n; ++i)
        out.append({kOpen + i * 86400000LL, kOpen + i * 86400000LL + 600000});
    return out;
}

} // namespace

TEST(GameFilmEval, ADayWithoutTapeIsSkippedAndARetryLoadsTheSameDay) {
    FilmWorld world;
    TapeService service(world.box);
    // Day one has no tape, day two fails once then loads, day three is never reached.
    service.tapeFor = [](int64_t from, int64_t to, int call) {
        if (from < kOpen + 86400000)
            return testkit::HttpReply::json(tapeJson(from, to, {}));
        if (call == 1)
            return testkit::HttpReply::withStatus(503);
        // The service answers for the stretch it has: thirteen seconds of the window.
        (void)to;
        return testkit::HttpReply::json(tapeJson(from, from + 14000, riseThenFall(from + 1000)));
    };
    EvalWindowUnderTest w(world, smallRules(2));
    w->startEval("es", w.run, tenMinuteWindows(3), {"2026-09-21", "2026-09-22", "2026-09-23"});
    EXPECT_EQ(w->symbol(), QStringLiteral("ES"));
    ASSERT_TRUE(pumpUntil([&] { return w->evalRetryPending(); }, 10000));
    EXPECT_EQ(w->evalIndex(), 1) << "the empty day was skipped at once";
    EXPECT_EQ(w.run->session, 0) << "neither the empty day nor the failed load counts";
    EXPECT_EQ(w->evalNextTextForTest(), QStringLiteral("RETRY SESSION ▶ 2026-09-22"));
    ASSERT_FALSE(w.run->events.isEmpty());
    EXPECT_EQ(w.run->events.first().text, QStringLiteral("No recorded tape for 2026-09-21, skipped"));
    EXPECT_FALSE(w.run->events.first().alarm);

    // RETRY loads the same day; the session begins once its tape is in.
    QPushButton* retry = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text().startsWith("RETRY SESSION"))
            retry = b;
    ASSERT_TRUE(retry);
    retry->click();
    ASSERT_TRUE(pumpUntil([&] { return w->evalSessionOpen(); }, 10000));
    EXPECT_EQ(w->evalIndex(), 1);
    EXPECT_EQ(w.run->session, 1);
    EXPECT_EQ(w.run->today.label, QStringLiteral("2026-09-22"));
    EXPECT_TRUE(w->evalNextVisibleForTest());
    EXPECT_EQ(w->evalNextTextForTest(), QStringLiteral("END SESSION")) << "no next session while this one runs";
    EXPECT_TRUE(w->evalBarTextForTest().startsWith("EVAL 50K · session 1 of 2 · "))
        << w->evalBarTextForTest().toStdString();
    ASSERT_TRUE(playToEnd(*w));
    passes(5);
    EXPECT_EQ(w.run->days.size(), 1);
    EXPECT_TRUE(w->evalNextVisibleForTest());
    EXPECT_EQ(w->evalNextTextForTest(), QStringLiteral("NEXT SESSION ▶ 2 of 2"));
    EXPECT_TRUE(w->evalReportText().contains("· No recorded tape for 2026-09-21, skipped"));
    EXPECT_TRUE(w->evalReportText().contains(" 1  2026-09-22  ")) << w->evalReportText().toStdString();
}

TEST(GameFilmEval, ASessionWhoseLaterTapeCannotBeHadEndsFlatAtItsLastPrintAndTheRunGoesOn) {
    FilmWorld world;
    TapeService service(world.box);
    // Half-hour sessions load in two chunks: the first holds twelve seconds of prints, the
    // second never comes.
    service.tapeFor = [](int64_t from, int64_t to, int) {
        if ((from - kOpen) % 86400000 == 0)
            return testkit::HttpReply::json(tapeJson(from, to, riseThenFall(from + 1000)));
        return testkit::HttpReply::withStatus(503);
    };
    EvalRules rules = smallRules(2);
    rules.dailyLossLimit = 0;
    EvalWindowUnderTest w(world, rules);
    w->feed()->setChunkRetry({5, 1});
    const QList<GameFilmWindow::EvalWindow> windows = {{kOpen, kOpen + 1800000},
                                                       {kOpen + 86400000, kOpen + 86400000 + 1800000}};
    w->startEval("ES", w.run, windows, {"2026-09-21", "2026-09-22"});
    ASSERT_TRUE(pumpUntil([&] { return w->evalSessionOpen(); }, 10000));
    buy(*w, 1);
    w->feed()->setSpeed(16);
    w->feed()->play();
    ASSERT_TRUE(pumpUntil(
        [&] { return w->feed()->state() == ReplayFeed::Finished || w->feed()->state() == ReplayFeed::Error; }, 30000));
    passes(10);
    EXPECT_EQ(w->feed()->state(), ReplayFeed::Finished) << "the prints it holds played out";
    EXPECT_GE(w->feed()->cursorUs() / 1000, kOpen + 1000 + 20 * 599) << "past the last loaded print";
    const EvalRun& run = *w.run;
    EXPECT_FALSE(run.inSession);
    ASSERT_EQ(run.days.size(), 1);
    EXPECT_EQ(run.days.first().fills, 2) << "the buy and the close at the last print";
    EXPECT_EQ(run.position, 0);
    EXPECT_EQ(w->simEngine()->positionFor("ES").quantity, 0);
    EXPECT_EQ(run.outcome, EvalRun::Running);
    EXPECT_TRUE(w->evalNextVisibleForTest());
    EXPECT_EQ(w->evalNextTextForTest(), QStringLiteral("NEXT SESSION ▶ 2 of 2"));
    EXPECT_TRUE(w->evalReportText().contains(
        "· The tape of 2026-09-21 was cut short: the session ends at its last loaded print"))
        << w->evalReportText().toStdString();
    const auto saysCutShort = [](const GameFilmWindow& film) {
        for (const QLabel* l : film.findChildren<QLabel*>())
            if (l->text() == "PARTIAL TAPE" && l->isVisibleTo(&film) &&
                l->toolTip().startsWith("The rest of this session's tape could not be loaded"))
                return true;
        return false;
    };
    EXPECT_TRUE(saysCutShort(*w));
    EXPECT_EQ(world.simTrades().size(), 1) << "the day's trip closed";
    EXPECT_EQ(world.simTrades(true).size(), 1) << "no SIM trip left open";

    // A drill of the same day: RUN IT AGAIN plays what was loaded and still says why it stops.
    GameFilmWindow drill(&world.engine, GameFilmWindow::Mode::Drill, *world.store);
    drill.feed()->setChunkRetry({5, 1});
    drill.start("ES", kOpen, kOpen + 1800000, "cut");
    ASSERT_TRUE(pumpUntil([&] { return drill.feed()->state() == ReplayFeed::Ready; }, 10000));
    drill.feed()->setSpeed(16);
    drill.feed()->play();
    ASSERT_TRUE(pumpUntil([&] { return drill.feed()->state() == ReplayFeed::Finished; }, 30000));
    EXPECT_TRUE(saysCutShort(drill));
    drill.runItAgain();
    EXPECT_EQ(drill.feed()->state(), ReplayFeed::Playing);
    EXPECT_TRUE(saysCutShort(drill)) << "the second attempt's badge tells the same";
}

TEST(GameFilmEval, EndSessionClosesTheDayFlatAtTheLastPrintAndOffersTheNext) {
    FilmWorld world;
    TapeService service(world.box);
    service.tapeFor = [](int64_t from, int64_t to, int) {
        return testkit::HttpReply::json(tapeJson(from, to, riseThenFall(from + 1000)));
    };
    EvalRules rules = smallRules(2);
    rules.dailyLossLimit = 0;
    EvalWindowUnderTest w(world, rules);
    w->startEval("ES", w.run, tenMinuteWindows(2), {"2026-09-21", "2026-09-22"});
    ASSERT_TRUE(pumpUntil([&] { return w->evalSessionOpen(); }, 10000));
    QPushButton* chip = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == "END SESSION")
            chip = b;
    ASSERT_TRUE(chip) << "offered while the session runs";
    EXPECT_TRUE(w->evalNextVisibleForTest());
    buy(*w, 1);
    // Three seconds in: 150 prints of the climb, the last at 7003.00.
    w->feed()->advanceTo(kOpen + 1000 + 20 * 149);
    ASSERT_EQ(w->simEngine()->positionFor("ES").quantity, 1);
    w->feed()->play();
    chip->click();
    EXPECT_NE(w->feed()->state(), ReplayFeed::Playing) << "the rest of the day is not played";
    const EvalRun& run = *w.run;
    EXPECT_FALSE(run.inSession);
    ASSERT_EQ(run.days.size(), 1);
    EXPECT_EQ(run.days.first().fills, 2);
    EXPECT_EQ(run.position, 0);
    EXPECT_EQ(w->simEngine()->positionFor("ES").quantity, 0);
    EXPECT_EQ(world.simTrades().size(), 1) << "the day's trip closed in the journal";
    EXPECT_EQ(world.simTrades(true).size(), 1);
    // The resting buy filled at the first print, 7000.00; the close sold at the last print,
    // 7003.00, less half a tick: 2.875 points of ES at $50.
    EXPECT_DOUBLE_EQ(run.days.first().pnl, 143.75);
    EXPECT_EQ(run.events.last().text, QStringLiteral("2026-09-21 ended early: the day closed at the last print"));
    EXPECT_EQ(w->evalNextTextForTest(), QStringLiteral("NEXT SESSION ▶ 2 of 2"));
    EXPECT_EQ(run.outcome, EvalRun::Running);
    buy(*w, 1);
    EXPECT_EQ(w->evalRefusal(), QStringLiteral("Between sessions")) << "the closed day takes no orders";
    QPushButton* play = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == "▶ PLAY")
            play = b;
    ASSERT_TRUE(play);
    const int64_t closedAt = w->feed()->cursorUs();
    play->click();
    EXPECT_NE(w->feed()->state(), ReplayFeed::Playing) << "PLAY does not play the closed day";
    EXPECT_EQ(w->feed()->cursorUs(), closedAt);
    EXPECT_EQ(run.days.size(), 1);

    chip->click();
    ASSERT_TRUE(pumpUntil([&] { return w->evalSessionOpen(); }, 10000));
    EXPECT_EQ(run.session, 2);
    EXPECT_EQ(run.today.label, QStringLiteral("2026-09-22"));
    EXPECT_EQ(w->evalNextTextForTest(), QStringLiteral("END SESSION"));
    w->feed()->setSpeed(16);
    play->click();
    EXPECT_EQ(w->feed()->state(), ReplayFeed::Playing) << "the next session's tape plays";
    // A day whose tape has played out is closed too: PLAY does not play it again from its start.
    ASSERT_TRUE(pumpUntil([&] { return w->feed()->state() == ReplayFeed::Finished; }, 30000));
    EXPECT_FALSE(run.inSession);
    EXPECT_EQ(run.days.size(), 2);
    play->click();
    EXPECT_EQ(w->feed()->state(), ReplayFeed::Finished);
    EXPECT_EQ(w->feed()->cursorUs(), w->feed()->toMs() * 1000);
}

TEST(GameFilmEval, RunningOutOfRecordedSessionsEndsTheRunWithTheReport) {
    FilmWorld world;
    TapeService service(world.box);
    service.tapeFor = [](int64_t from, int64_t to, int) { return testkit::HttpReply::json(tapeJson(from, to, {})); };
    EvalWindowUnderTest w(world, smallRules(3));
    w->startEval("ES", w.run, tenMinuteWindows(2), {"2026-09-21", "2026-09-22"});
    EXPECT_TRUE(keptEval()) << "a run in progress is kept for a restart";
    ASSERT_TRUE(pumpUntil([&] { return w.run->outcome != EvalRun::Running; }, 10000));
    EXPECT_EQ(w.run->outcome, EvalRun::Ended);
    EXPECT_FALSE(keptEval()) << "an ended run is not offered again";
    EXPECT_FALSE(QFile::exists(keptEvalPath()));
    EXPECT_EQ(w.run->resultText, QStringLiteral("Out of recorded sessions after 0 of 3"));
    EXPECT_TRUE(w->evalReportVisibleForTest());
    EXPECT_TRUE(w->evalBarTextForTest().startsWith("ENDED · EVAL 50K · session 1 of 3 · "));
    QStringList texts;
    for (const EvalEvent& e : w.run->events)
        texts << e.text;
    EXPECT_EQ(texts,
              (QStringList{"No recorded tape for 2026-09-21, skipped", "No recorded tape for 2026-09-22, skipped",
                           "Out of recorded sessions after 0 of 3"}));
    // Once ended, the next session only shows the card and orders are refused.
    w->startEvalSession(0);
    EXPECT_EQ(w.run->session, 0);
}

TEST(GameFilmEval, AFailureFlattensAndOpensTheReportWhileTheTapePlays) {
    FilmWorld world;
    EvalRules rules = smallRules(2);
    rules.dailyLossLimit = 0;
    rules.trailingDrawdown = 150; // three points on one ES contract
    EvalWindowUnderTest w(world, rules);
    w->attachEvalForTest(w.run, {"2026-09-21", "2026-09-22"});
    ASSERT_TRUE(w->startFromFixture("ES", riseThenFallTape(), QByteArray(), QByteArray()));
    buy(*w, 1);
    ASSERT_TRUE(playUntilTheReport(*w));
    EXPECT_EQ(w.run->outcome, EvalRun::Failed);
    EXPECT_TRUE(w.run->resultText.startsWith("Trailing drawdown: equity $")) << w.run->resultText.toStdString();
    EXPECT_EQ(w->feed()->state(), ReplayFeed::Playing) << "the tape goes on";
    passes(3);
    EXPECT_EQ(w->simEngine()->positionFor("ES").quantity, 0) << "the book was flattened";
    EXPECT_TRUE(w->evalBarTextForTest().startsWith("FAILED · "));
    // Orders are refused from now on, and the end of the tape offers no next session.
    buy(*w, 1);
    EXPECT_EQ(w->evalRefusal(), QStringLiteral("The evaluation is over"));
    ASSERT_TRUE(pumpUntil([&] { return w->feed()->state() == ReplayFeed::Finished; }, 20000));
    passes(5);
    EXPECT_FALSE(w->evalNextVisibleForTest());
    EXPECT_EQ(w.run->days.size(), 1);
    EXPECT_EQ(w->simEngine()->positionFor("ES").quantity, 0);
}

// A crude long through zero on a 50K run: bought at the first print, 1.00, the open loss of
// $2,500 at -1.50 takes equity under the $48,000 floor, the run fails there and the flatten, half
// a tick through -1.50, books its fill below zero.
TEST(GameFilmEval, ACrudeFallBelowZeroReachesTheFloor) {
    FilmWorld world;
    EvalRules rules = EvalRules::preset50K();
    rules.dailyLossLimit = 0;
    rules.sessions = 1;
    EvalWindowUnderTest w(world, rules);
    w.run = std::make_shared<EvalRun>(rules, 1000);
    w->attachEvalForTest(w.run, {"2026-09-21"});
    std::vector<Print> tape;
    for (int i = 0; i < 200; ++i)
        tape.push_back({kOpen + 20 * i, i < 100 ? 1.00 : -1.50, 5, i < 100});
    ASSERT_TRUE(w->startFromFixture("CL", tapeJson(kOpen - 50, kOpen + 4050, tape, false, false, "CL"), QByteArray(),
                                    QByteArray()));
    buy(*w, 1);
    ASSERT_TRUE(playUntilTheReport(*w));
    EXPECT_EQ(w.run->outcome, EvalRun::Failed);
    EXPECT_EQ(w.run->resultText, QStringLiteral("Trailing drawdown: equity $47,500 reached the $48,000 floor"));
    passes(3);
    EXPECT_EQ(w.run->position, 0) << "the flatten's fill below zero was booked";
    ASSERT_EQ(w->attemptFills().size(), 2);
    EXPECT_DOUBLE_EQ(w->attemptFills().front().price, 1.00);
    EXPECT_NEAR(w->attemptFills().back().price, -1.505, 1e-9);
    EXPECT_NEAR(w.run->realized, (-1.505 - 1.00) * 1000, 1e-6);
}

TEST(GameFilmEval, TheReportCardListsTheRunAndIsSavedAsAPicture) {
    FilmWorld world;
    EvalRules rules = smallRules(2);
    rules.name = "Custom";
    EvalWindowUnderTest w(world, rules);
    w->attachEvalForTest(w.run, {"2026-09-21", "2026-09-22"});
    ASSERT_TRUE(w->startFromFixture("ES", riseThenFallTape(), QByteArray(), QByteArray()));
    EvalRun& run = *w.run;
    ASSERT_TRUE(run.inSession);
    run.onFill(true, 1, 7000, 2);
    run.onFill(false, 1, 6998, 3); // -$100: the day locks
    run.endSession(4);
    run.beginSession("2026-09-22", 5);
    run.endSession(6);
    w->show();
    w->showEvalReport();
    ASSERT_TRUE(w->evalReportVisibleForTest());
    const QStringList lines = w->evalReportText().split('\n');
    ASSERT_GE(lines.size(), 14);
    EXPECT_EQ(lines[0], QStringLiteral("EVAL REPORT · Custom · ES · 2 sessions"));
    EXPECT_EQ(lines[1], QStringLiteral("ENDED · Target not reached in 2 sessions: -$100 of +$3,000"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3],
              QStringLiteral("Rules: start $50,000 · target +$3,000 · trailing $2,000, intraday, stops at the "
                             "start · daily loss $100 ends the day · max 2 contracts · min 2 days"));
    EXPECT_EQ(lines[5], " #  DATE                      P&L          BALANCE            FLOOR       LOW EQUITY");
    EXPECT_EQ(lines[6], " 1  2026-09-21              -$100          $49,900          $48,000          $49,900  day "
                        "ended at the limit");
    EXPECT_EQ(lines[7], " 2  2026-09-22                 $0          $49,900          $48,000          $49,900  no "
                        "trades");
    EXPECT_EQ(lines[9], QStringLiteral("! Daily loss limit: -$100 on the day, no more trades this session"));
    EXPECT_EQ(lines[10], QStringLiteral("· Target not reached in 2 sessions: -$100 of +$3,000"));
    EXPECT_EQ(lines.last(), QStringLiteral("Rules as set on the dialog; your firm's may differ."));

    // The panel is centred, at least 40 px from the top.
    const QWidget* card = w->evalReportPanel();
    EXPECT_NEAR(card->x() + card->width() / 2, w->width() / 2, 1);
    EXPECT_GE(card->y(), 40);

    const QString saved = w->saveEvalReport();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/Quorvane";
    const QString stamp = QDateTime::fromMSecsSinceEpoch(kNowMs).toString("yyyyMMdd-HHmmss");
    EXPECT_EQ(saved, pictures + "/eval-ES-" + stamp + ".png");
    EXPECT_TRUE(saved.startsWith(world.box.root())) << "inside the sandbox's pictures";
    const QImage png(saved);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), card->size());
    EXPECT_EQ(png.pixel(0, png.height() / 2), qRgb(0xff, 0x6b, 0x35)) << "the orange border";
    EXPECT_EQ(png.pixel(png.width() / 2, 3), qRgb(0x0a, 0x0a, 0x0c)) << "the card's dark ground";
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull()) << "copied too";
    keepPicture(png, "eval-report.png");
    // A second save in the same second keeps the first card.
    EXPECT_EQ(w->saveEvalReport(), pictures + "/eval-ES-" + stamp + "-2.png");
    EXPECT_TRUE(QFile::exists(saved));
}

TEST(GameFilmEval, StartEvalNeedsADrillARunAndMatchingLists) {
    FilmWorld world;
    auto run = std::make_shared<EvalRun>(smallRules(), 50);
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    film.startEval("ES", run, tenMinuteWindows(1), {"d"});
    EXPECT_FALSE(film.evalRun()) << "a film only watches";
    GameFilmWindow drill(&world.engine, GameFilmWindow::Mode::Drill, *world.store);
    drill.startEval("ES", nullptr, tenMinuteWindows(1), {"d"});
    drill.startEval("ES", run, tenMinuteWindows(2), {"d"});
    drill.startEval("ES", run, {}, {});
    EXPECT_FALSE(drill.evalRun());
    EXPECT_TRUE(drill.evalBarTextForTest().isEmpty());
}

// The kept run is read back whole, and a file that is not one this build wrote (another kind, a
// newer build's, torn, or pointing past its windows) is not offered and is left as it is.
TEST(GameFilmEval, AKeptRunReadsBackAndAFileThatIsNotOneIsNotOffered) {
    FilmWorld world;
    auto run = std::make_shared<EvalRun>(smallRules(3), 50);
    run->realized = 250;
    run->session = 1;
    run->days.append(EvalDay{"2026-09-21", 250, 50250, 48250, 49900, 2, false});
    run->events.append(EvalEvent{kOpen, 1, "Session 1 of 3 · 2026-09-21", false, true});
    ASSERT_TRUE(keepEval(KeptEval{"ES", run, tenMinuteWindows(3), {"a", "b", "c"}, 1}));
    const std::optional<KeptEval> back = keptEval();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->symbol, QStringLiteral("ES"));
    EXPECT_EQ(back->next, 1);
    EXPECT_EQ(back->windows, tenMinuteWindows(3));
    EXPECT_DOUBLE_EQ(back->run->balance(), 50250);
    EXPECT_EQ(back->run->rules.maxContracts, 2);
    ASSERT_EQ(back->run->days.size(), 1);
    EXPECT_EQ(back->run->days.first().fills, 2);
    ASSERT_EQ(back->run->events.size(), 1);
    EXPECT_TRUE(back->run->events.first().sessionStart);

    const QByteArray good = testkit::Sandbox::readFile(keptEvalPath());
    const struct {
        const char* why;
        QByteArray bytes;
    } cases[] = {
        {"a newer build's", QByteArray(good).replace("\"version\":1", "\"version\":2")},
        {"another kind", QByteArray(good).replace("quorvane.eval-run", "quorvane.drill-scenario")},
        {"torn", good.left(good.size() / 2)},
        {"past its windows", QByteArray(good).replace("\"next\":1", "\"next\":3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QFile file(keptEvalPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_FALSE(keptEval());
        EXPECT_EQ(testkit::Sandbox::readFile(keptEvalPath()), c.bytes);
    }
}
