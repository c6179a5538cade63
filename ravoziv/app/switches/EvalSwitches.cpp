// QUORVANE_EVALGYMTEST: the evaluation rules driven directly with fills and marked prices;
// QUORVANE_EVALWINDOWTEST: an evaluation run inside a drill of the film room over a fixture
// tape (the session's start, the contract cap, the daily limit's lockout, the run's end and a
// failed load offered again), in a sandboxed, fresh journal.
#include "app/switches/FilmSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "film/GameFilmWindow.h"
#include "journal/JournalDb.h"
#include "journal/gallery/EvalRun.h"
#include "selftest/HarnessSandbox.h"
#include "trading/paper/PaperTradingEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <memory>

namespace quorvane::switches {

// Named, not anonymous: the switches share unity batches, and the names of this one
// must be found before any other's.
namespace evalsw {

// A failed check doesn't stop the run, so later ones still report; the count of failures becomes
// the exit code.
struct EvalChecks {
    const char* tag;
    int failures = 0;
    void check(bool ok, const QString& label) {
        std::fprintf(stderr, "%s: %s %s\n", tag, ok ? "PASS" : "FAIL", qPrintable(label));
        failures += ok ? 0 : 1;
    }
    int summary() const {
        std::fprintf(stderr, "%s: %s (%d failure(s))\n", tag, failures == 0 ? "PASSED" : "FAILED", failures);
        return failures;
    }
};

// Dollar amounts here are sums of products in doubles, so they are compared to a millionth rather
// than exactly.
bool near(double a, double b) { return std::abs(a - b) <= 1e-6; }

// The run's clock for the rules switch: small numbers in call order, which only order events.
struct Ticker {
    // Incremented before it is returned, so the first time is 1 and no two calls share one. It is
    // passed on by reference, since a copy would hand out the same numbers again.
    qint64 t = 0;
    qint64 operator()() { return ++t; }
};

// check() is given only a time, so the price has to be in lastPrice before the call; the other way
// round the rules would be judged at the previous mark.
void mark(EvalRun& run, double price, Ticker& t) {
    run.lastPrice = price;
    run.check(t());
}

QString shortest(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// n counts passes, not time: a pass returns once no events are pending, or after about 20 ms of
// work.
void passes(int n) {
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// 2026-09-21 13:30:00 UTC: twelve seconds of ES, 200 buyers up 4 points, then sellers down 9.
constexpr qint64 kEvalOpenMs = 1789997400000;

// Tick times are in microseconds but the window's bounds are in milliseconds: 50 ms before the
// first tick and 70 ms after the last, which falls at 11,980 ms.
QByteArray evalWindowTape() {
    QJsonArray ticks;
    for (int i = 0; i < 600; ++i) {
        // Rounded below to quarter points: tick 199 is 7003.98 and becomes 7004, tick 599 is
        // 6995.0225 and becomes 6995.
        const double raw = i < 200 ? 7000 + 0.02 * i : 7004 - 0.0225 * (i - 200);
        ticks.append(QJsonObject{{"t", double((kEvalOpenMs + 20 * i) * 1000)},
                                 {"p", std::round(raw * 4) / 4},
                                 {"s", 5},
                                 {"side", i < 200 ? "b" : "s"}});
    }
    return QJsonDocument(QJsonObject{{"symbol", "ES"},
                                     {"from", double(kEvalOpenMs - 50)},
                                     {"to", double(kEvalOpenMs + 12050)},
                                     {"ticks", ticks},
                                     {"count", 600},
                                     {"truncated", false},
                                     {"clamped", false}})
        .toJson(QJsonDocument::Compact);
}

// Each block builds its own EvalRun, so no balance, floor or lock carries over between scenarios.
// The test plays the caller's part: it reports fills, marks prices and lowers enforcePending
// itself. The 50 is dollars per point.
int runEvalGymTestBody(const SelfTestRun&) {
    EvalChecks c{"evalgym"};
    const EvalRules preset = evalPresets().first();
    QString why;
    {
        EvalRun run(preset, 50);
        Ticker t;
        // The && fixes the order: why is read only after allowOrder() has refused.
        c.check(!run.allowOrder(true, 1, 0, 0, &why) && why.contains(QLatin1String("Between")),
                QStringLiteral("no orders between sessions"));
        run.beginSession(QStringLiteral("2026-09-14"), t());
        // 5 alone fits the cap; 4 with 2 already working makes 6 and is refused.
        const bool five = run.allowOrder(true, 5, 0, 0, &why);
        c.check(five && !run.allowOrder(true, 4, 2, 0, &why) && why.contains(QLatin1String("Max 5")),
                QStringLiteral("the cap counts working orders on the same side"));
        run.onFill(true, 2, 7000, t());
        mark(run, 7004, t);
        c.check(run.position == 2 && near(run.openPnl(), 400) && near(run.equity(), 50400),
                QStringLiteral("2 ES up 4 points = +$400 open"));
        // Selling 3 against a long of 2 closes two for 5 points x 2 x $50 = $500, and the third
        // becomes a short from 7005.
        run.onFill(false, 3, 7005, t());
        c.check(run.position == -1 && near(run.avgPrice, 7005) && near(run.balance(), 50500),
                QStringLiteral("a reversal books the closed 2 and opens the rest at the fill"));
        c.check(near(run.floor(), 48500), QStringLiteral("the floor trails the intraday high water (50,500 - 2,000)"));
        // The short loses 26 points, $1,300, against the $500 already booked: -$800. At 7035 it
        // loses $1,500, so the day is at exactly -$1,000 and reaching the limit is enough. Equity
        // is then $49,000, still above the 48,500 floor, so the run goes on.
        mark(run, 7031, t);
        c.check(run.outcome == EvalRun::Running && !run.dayLocked,
                QStringLiteral("-$800 on the day is inside the limit"));
        mark(run, 7035, t);
        c.check(run.dayLocked && run.enforcePending && run.outcome == EvalRun::Running,
                QStringLiteral("-$1,000 on the day ends the day, not the run"));
        run.enforcePending = false;
        run.onFill(true, 1, 7035, t());
        c.check(!run.allowOrder(true, 1, 0, 0, &why) && why.contains(QLatin1String("Daily loss")),
                QStringLiteral("no more orders that session"));
        run.endSession(t());
        c.check(run.days.size() == 1 && near(run.days.first().pnl, -1000) && run.days.first().hitDailyLimit,
                QStringLiteral("the day closes at -$1,000, locked out"));
        run.beginSession(QStringLiteral("2026-09-15"), t());
        c.check(run.allowOrder(true, 1, 0, 0, &why), QStringLiteral("the next session trades again"));
        run.onFill(true, 1, 7000, t());
        // 30 points down is -$1,500, which takes equity to $47,500, under the 48,500 floor kept
        // from the day before. The daily limit is passed at the same mark, but the outcome has to
        // be the failure.
        mark(run, 6970, t);
        c.check(run.outcome == EvalRun::Failed && run.resultText.contains(QLatin1String("Trailing drawdown")) &&
                    run.enforcePending,
                QStringLiteral("equity through the trailing floor fails the run"));
    }
    {
        EvalRun run(preset, 50);
        Ticker t;
        run.beginSession(QStringLiteral("2026-09-14"), t());
        run.onFill(true, 5, 7000, t());
        // 5 contracts up 30 points make $7,500. Trailing by 2,000 would put the floor at 55,500,
        // but it is held at 50,000.
        mark(run, 7030, t);
        c.check(near(run.floor(), 50000), QStringLiteral("the floor stops at the starting balance"));
        run.onFill(false, 5, 7030, t());
        run.endSession(t());
        c.check(run.outcome == EvalRun::Running && run.balance() >= preset.startBalance + preset.profitTarget - 1e-9,
                QStringLiteral("target hit on day 1 is not a pass before the minimum days"));
        run.beginSession(QStringLiteral("2026-09-15"), t());
        run.onFill(true, 1, 7000, t());
        run.onFill(false, 1, 7001, t());
        run.endSession(t());
        c.check(run.daysTraded == 2 && run.outcome == EvalRun::Passed,
                QStringLiteral("a traded second day with the target held passes"));
    }
    {
        EvalRules rules = preset;
        rules.trailingIntraday = false;
        rules.sessions = 2;
        EvalRun run(rules, 50);
        Ticker t;
        run.beginSession(QStringLiteral("2026-09-14"), t());
        run.onFill(true, 1, 7000, t());
        // Equity touches 51,500 here. An intraday trail would lift the floor to 49,500; this one
        // stays at 48,000 until endSession().
        mark(run, 7030, t);
        c.check(near(run.floor(), 48000), QStringLiteral("end-of-day trailing ignores the intraday high"));
        run.onFill(false, 1, 7020, t());
        run.endSession(t());
        c.check(near(run.floor(), 49000), QStringLiteral("it moves at the close (51,000 - 2,000)"));
        // A session without a fill still uses up one of the two allowed.
        run.beginSession(QStringLiteral("2026-09-15"), t());
        run.endSession(t());
        c.check(run.outcome == EvalRun::Ended && run.resultText.contains(QLatin1String("+$1,000 of +$3,000")),
                QStringLiteral("out of sessions short of the target ends the run and says how far (got '%1')")
                    .arg(run.resultText));
    }
    {
        EvalRun run(preset, 50);
        Ticker t;
        run.beginSession(QStringLiteral("2026-09-14"), t());
        run.onFill(true, 2, 7000, t());
        // 10 points on 2 contracts is -$1,000, so the fill that hits the limit also leaves the
        // position flat. The request to clear is raised all the same.
        run.onFill(false, 2, 6990, t());
        c.check(run.dayLocked && run.position == 0 && run.enforcePending,
                QStringLiteral("a lock by the closing fill still clears the book"));
        // Lowered by hand, so that a true afterwards can only come from the next fill.
        run.enforcePending = false;
        run.onFill(true, 1, 6995, t());
        c.check(run.enforcePending, QStringLiteral("a fill after the lock is closed again"));
    }
    {
        EvalRules rules = preset;
        rules.trailingDrawdown = 0;
        EvalRun run(rules, 50);
        Ticker t;
        run.beginSession(QStringLiteral("2026-09-14"), t());
        // Marks the flat account first. If 0 were taken as a distance, the floor would sit at
        // 50,000 and the $49,500 after a 10-point loss would fail the run; 0 turns the rule off
        // instead.
        mark(run, 7000, t);
        run.onFill(true, 1, 7000, t());
        mark(run, 6990, t);
        c.check(!(run.rules.trailingDrawdown > 0) && run.outcome == EvalRun::Running,
                QStringLiteral("no trailing drawdown never fails on a floor"));
    }
    return c.summary();
}

int runEvalWindowTestBody(const SelfTestRun& run) {
    const auto settings = enterHarnessRun(run.app, QStringLiteral("evalwindow"), HarnessIsolation::Sandbox);
    EvalChecks c{"evalwindow"};
    JournalDb* journal = JournalDb::instance();
    // Must come before the removal below, which deletes the journal at whatever path the instance
    // reports; outside the sandbox that could be a user's own.
    if (!journal || !journal->dbPath().contains(QLatin1String("harness/evalwindow"))) {
        std::fprintf(stderr, "evalwindow: FAIL journal is not sandboxed\n");
        return 1;
    }
    QFile::remove(journal->dbPath());
    applyDarkTheme(run.app);
    auto engine = std::make_unique<EngineHandle>();

    EvalRules rules = evalPresets().first();
    // Tight enough for a short tape: one contract loses $100 in 2 points, and with a single
    // session the end of the day is the end of the run.
    rules.maxContracts = 2;
    rules.dailyLossLimit = 100;
    rules.sessions = 1;
    auto evalRun = std::make_shared<EvalRun>(rules, 50);
    auto w = std::make_unique<GameFilmWindow>(engine.get(), GameFilmWindow::Mode::Drill);
    w->resize(1400, 820);
    w->attachEvalForTest(evalRun, {QStringLiteral("2026-09-21")});
    w->startFromFixture(QStringLiteral("ES"), evalWindowTape(), QByteArray(), QByteArray());
    c.check(evalRun->inSession && evalRun->session == 1, QStringLiteral("the session begins when its tape loads"));
    const auto buy = [&](int qty) { w->simSubmit(w->symbol(), true, qty, 0.0, true, 0, 0, w->tickSize(), 0); };
    // The refused order leaves its reason in evalRefusal(), and the accepted one after it has to
    // clear that text.
    buy(3);
    c.check(w->evalRefusal().contains(QLatin1String("Max 2")),
            QStringLiteral("a 3-lot is refused at the 2-contract cap (got '%1')").arg(w->evalRefusal()));
    buy(1);
    c.check(w->evalRefusal().isEmpty(), QStringLiteral("a 1-lot goes through"));

    w->show();
    passes(10);
    // At 16x the 12.1 s window takes under a second; the 30 s limit only ends a stuck replay,
    // which the state check then reports.
    w->feed()->setSpeed(16);
    w->feed()->play();
    QElapsedTimer clock;
    clock.start();
    while (w->feed()->state() != ReplayFeed::Finished && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    passes(20);
    c.check(w->feed()->state() == ReplayFeed::Finished, QStringLiteral("the tape played to its end"));
    const QList<EvalDay>& days = evalRun->days;
    c.check(days.size() == 1 && days.first().hitDailyLimit && days.first().fills >= 2,
            QStringLiteral("the $100 daily limit ended the day (days %1)").arg(days.size()));
    c.check(evalRun->position == 0 && w->simEngine()->positionFor(w->symbol()).quantity == 0,
            QStringLiteral("the day ended flat"));
    // From an entry at 7000 the limit is met at 6998. A long held to the last price, 6995, would
    // be at -$250 and out of range, so the check tells a lockout from a tape that merely ended.
    // With no day recorded, 0.0 is out of range too.
    const double dayPnl = days.isEmpty() ? 0.0 : days.first().pnl;
    c.check(days.size() == 1 && dayPnl > -200 && dayPnl < -99,
            QStringLiteral("the lockout flattened near the limit (day %1)").arg(shortest(dayPnl)));
    c.check(evalRun->outcome == EvalRun::Ended && w->evalReportVisibleForTest() && !w->evalNextVisibleForTest(),
            QStringLiteral("one session short of the target ends the run and opens the report"));
    c.check(w->evalBarTextForTest().startsWith(QLatin1String("ENDED")),
            QStringLiteral("the eval line says so (got '%1')").arg(w->evalBarTextForTest()));

    {
        // Two days are given, so that offering the first again can be told from moving on to the
        // second.
        auto second = std::make_shared<EvalRun>(rules, 50);
        GameFilmWindow w2(engine.get(), GameFilmWindow::Mode::Drill);
        w2.attachEvalForTest(second, {QStringLiteral("2026-09-21"), QStringLiteral("2026-09-22")});
        // The slot is called by its name as a string, so no feed has to fail, but a rename would
        // show up only at run time.
        QMetaObject::invokeMethod(&w2, "onFeedError", Q_ARG(QString, QStringLiteral("replay fetch failed: timeout")));
        c.check(w2.evalNextVisibleForTest() && w2.evalNextTextForTest().startsWith(QLatin1String("RETRY")) &&
                    w2.evalNextTextForTest().contains(QLatin1String("2026-09-21")),
                QStringLiteral("a failed load offers the same day again (got '%1')").arg(w2.evalNextTextForTest()));
        c.check(w2.evalIndex() == 0 && w2.evalRetryPending() && second->session == 0 &&
                    second->outcome == EvalRun::Running,
                QStringLiteral("and neither counts it nor moves past it"));
    }

    if (run.value.toLower().endsWith(QLatin1String(".png"))) {
        passes(10);
        if (!w->grab().toImage().save(run.value))
            c.check(false, QStringLiteral("could not write %1").arg(run.value));
    }
    const int failures = c.summary();
    // The window was given the engine as a raw pointer, so it goes first.
    w.reset();
    engine.reset();
    return failures;
}

} // namespace evalsw

int runEvalGymTest(const SelfTestRun& run) { return evalsw::runEvalGymTestBody(run); }

int runEvalWindowTest(const SelfTestRun& run) { return evalsw::runEvalWindowTestBody(run); }

} // namespace quorvane::switches
