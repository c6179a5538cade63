// QUORVANE_RETRADETEST: a journaled round trip re-traded as a drill: the re-trade window rule,
// the journal window's request, the drill's reference trade with its own fills as MY TAPE and
// the ORIG row above the attempts, against a plain drill; in a sandboxed, fresh journal.
#include "app/switches/FilmSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "film/GameFilmWindow.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/window/JournalWindow.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"
#include "selftest/HarnessSandbox.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cstdio>
#include <memory>

namespace quorvane::switches {

namespace {

// One drill is one full cash session at most.
constexpr qint64 kDrillMs = qint64(kRegularSessionMinutes) * 60000;

// Tallies the run: check() prints one PASS or FAIL line and carries on, so one run shows the state
// of the later checks too. The failures count becomes the exit code of runRetradeTest.
struct RetradeChecks {
    int failures = 0;
    void check(bool ok, const QString& label) {
        std::fprintf(stderr, "retrade: %s %s\n", ok ? "PASS" : "FAIL", qPrintable(label));
        failures += ok ? 0 : 1;
    }
};

// Builds a long ES trade by hand that is not written to the journal. Only symbol, direction and
// the two times are set and the rest keeps its defaults, which is enough for the window checks. A
// closeMs of 0 stands for a trade that is still open.
RoundTripTrade builtTrip(qint64 openMs, qint64 closeMs) {
    RoundTripTrade t;
    t.symbol = QStringLiteral("ES");
    t.direction = 1;
    t.openMs = openMs;
    t.closeMs = closeMs;
    return t;
}

// Builds the tape reply as compact JSON: 600 ticks 20 ms apart, the last at t + 11980, inside the
// from and to bounds. Those bounds are in milliseconds while each tick's own "t" is multiplied by
// 1000; the product stays below 2^53, so a double holds it exactly. The count field is written by
// hand and has to match the loop.
QByteArray retradeTape(qint64 t) {
    QJsonArray ticks;
    for (int i = 0; i < 600; ++i) {
        // i / 60 is integer division, so the price holds for 60 ticks and then steps up 0.25.
        // Ticks 0 to 299 climb from 7000.00 to 7001.00, tick 300 falls back to 7000.00 (300 / 60 -
        // 5 = 0), and the second half repeats the climb.
        const double p = i < 300 ? 7000 + 0.25 * (i / 60) : 7000 + 0.25 * (i / 60 - 5);
        ticks.append(QJsonObject{
            {"t", double((t + 20 * i) * 1000)}, {"p", p}, {"s", (7 * i) % 9 + 1}, {"side", i % 2 == 1 ? "b" : "s"}});
    }
    return QJsonDocument(QJsonObject{{"symbol", "ES"},
                                     {"from", double(t - 50)},
                                     {"to", double(t + 12050)},
                                     {"ticks", ticks},
                                     {"count", 600},
                                     {"truncated", false},
                                     {"clamped", false}})
        .toJson(QJsonDocument::Compact);
}

// Runs the event loop n times, at most about 20 ms of event handling each. A pass returns early
// once nothing is pending, so this is no fixed delay.
void passes(int n) {
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int runRetradeTest(const SelfTestRun& run) {
    // Entered before the journal and QSettings are first touched here, as both are meant to
    // resolve inside the sandbox. The returned object is kept until the function ends.
    const auto settings = enterHarnessRun(run.app, QStringLiteral("retrade"), HarnessIsolation::Sandbox);
    RetradeChecks c;
    JournalDb* journal = JournalDb::instance();
    // This has to come before the removal below: with a journal path outside harness/retrade the
    // run stops here and no file is deleted.
    if (!journal || !journal->dbPath().contains(QLatin1String("harness/retrade"))) {
        std::fprintf(stderr, "retrade: FAIL journal is not sandboxed\n");
        return 1;
    }
    QFile::remove(journal->dbPath());
    // Clears the key so that the later contains() check shows whether loading a drill with a
    // reference wrote it, and so that the plain drill starts without a stored choice.
    QSettings().remove(QStringLiteral("gamefilm/mytape"));

    JournalWindow::RetradeWindow window;
    const qint64 open = 10000000;
    // With open at 10000000 and the close at 10060000, the window must run from 9880000 to
    // 10660000.
    c.check(JournalWindow::retradeWindowOf(builtTrip(open, open + 60000), &window) && window.fromMs == open - 120000 &&
                window.toMs == open + 60000 + 600000,
            QStringLiteral("2 min before the entry to 10 min after the exit"));
    c.check(!JournalWindow::retradeWindowOf(builtTrip(open, 0), &window),
            QStringLiteral("an open trade has no re-trade window"));
    // 28800000 ms of holding plus 720000 ms of lead and tail is 29520000, more than the 23400000
    // of kDrillMs. The end is therefore counted from the window's start: 10000000 - 120000 +
    // 23400000 = 33280000, which lies before the close at 38800000, so exitPast must be set.
    const qint64 longClose = open + 28800000;
    c.check(JournalWindow::retradeWindowOf(builtTrip(open, longClose), &window) &&
                longClose - open + 720000 > kDrillMs && window.toMs == open - 120000 + kDrillMs && window.exitPast &&
                longClose > window.toMs,
            QStringLiteral("an 8 h hold is capped at one 390-min drill and says the exit is past it"));

    const qint64 t = newYorkMs(QDate(2026, 9, 21), QTime(10, 5));
    TradeStore& store = TradeStore::instance();
    const QString account = QStringLiteral("APEX-1"), es = QStringLiteral("ES");
    // Two round trips in time order, all four fills within the 12 seconds of the tape. The bracket
    // is recorded while the first position is open, between its entry and its exit. The second
    // trip has no bracket and is there so that a drill showing the fills of the whole period would
    // count 4 instead of 2.
    store.recordFillAt(es, QStringLiteral("BUY"), 2, 7000.00, 0, {}, 0, account, t + 2000, {}, {}, 0);
    store.recordBracket(es, 6998, 7004, account);
    store.recordFillAt(es, QStringLiteral("SELL"), 2, 7001.00, 0, {}, 0, account, t + 6000, {}, {}, 0);
    store.recordFillAt(es, QStringLiteral("BUY"), 1, 7000.50, 0, {}, 0, account, t + 8000, {}, {}, 0);
    store.recordFillAt(es, QStringLiteral("SELL"), 1, 7000.75, 0, {}, 0, account, t + 10000, {}, {}, 0);
    // The id is looked up by the entry time, which only the first trip has. It stays 0 when no
    // such trade is found, and the check below then fails.
    qint64 tradeA = 0;
    for (const RoundTripTrade& trip : store.trades(TradeFilter()))
        if (trip.openMs == t + 2000)
            tradeA = trip.id;
    c.check(tradeA >= 1, QStringLiteral("the bracketed trade closed into the journal"));

    {
        JournalWindow journalWindow(nullptr);
        // Records what the signal carried; count also shows a request that was emitted twice or
        // not at all.
        struct Asked {
            int count = 0;
            QString symbol, header;
            qint64 from = 0, to = 0, id = 0;
        } asked;
        // Sender and receiver are the same object in one thread, so the lambda runs during the
        // emit and asked can be read right after requestRetradeForTrade returns.
        QObject::connect(&journalWindow, &JournalWindow::retradeRequested, &journalWindow,
                         [&asked](const QString& symbol, qint64 from, qint64 to, const QString& header, qint64 id) {
                             ++asked.count;
                             asked.symbol = symbol;
                             asked.from = from;
                             asked.to = to;
                             asked.header = header;
                             asked.id = id;
                         });
        journalWindow.requestRetradeForTrade(tradeA);
        // The entry at t + 2000 less 120000 gives t - 118000, and the exit at t + 6000 plus 600000
        // gives t + 606000.
        c.check(asked.count == 1 && asked.id == tradeA && asked.symbol == es && asked.from == t - 118000 &&
                    asked.to == t + 606000,
                QStringLiteral("RE-TRADE emits the trade and its window"));
        // One point on 2 ES contracts at $50 a point makes the $100.00 gross.
        c.check(asked.header.startsWith(QStringLiteral("RE-TRADE · LONG 2 · 7000.00 → 7001.00")) &&
                    asked.header.contains(QLatin1String("+$100.00")),
                QStringLiteral("the drill header names the trade, gross (got '%1')").arg(asked.header));
    }

    const QByteArray tape = retradeTape(t);
    applyDarkTheme(run.app);
    // The windows receive this engine as a raw pointer, so it has to outlive each of them.
    auto engine = std::make_unique<EngineHandle>();
    {
        GameFilmWindow film(engine.get(), GameFilmWindow::Mode::Film);
        c.check(!film.setReferenceTrade(tradeA), QStringLiteral("film review takes no reference trade"));
    }
    auto w1 = std::make_unique<GameFilmWindow>(engine.get(), GameFilmWindow::Mode::Drill);
    // The fresh journal holds only the trades recorded above, so this id cannot match one. The
    // valid id that follows must still be accepted after the refusal.
    c.check(!w1->setReferenceTrade(987654321), QStringLiteral("a missing trade is refused"));
    c.check(w1->setReferenceTrade(tradeA) && w1->hasReference() && w1->referenceTrade().id == tradeA,
            QStringLiteral("a closed trade is the drill's reference"));
    // The reference is set before the tape is loaded, and the fill count below is read after both
    // steps.
    c.check(w1->startFromFixture(es, tape, QByteArray(), QByteArray()), QStringLiteral("the tape loads"));
    c.check(w1->ghostFills().size() == 2,
            QStringLiteral("MY TAPE is the re-traded trade's 2 fills, not the other trade's (got %1)")
                .arg(w1->ghostFills().size()));
    c.check(!QSettings().contains(QStringLiteral("gamefilm/mytape")),
            QStringLiteral("the saved MY TAPE preference is untouched"));
    w1->resize(1400, 820);
    w1->setScorecardVisible(true);
    // Row 0 of the scorecard is its header, row 1 the ORIG row and row 2 the first attempt.
    // Without a reference the first attempt moves up to row 1, as the plain drill below shows.
    c.check(w1->scorecardCellForTest(0, 3) == QLatin1String("GROSS"),
            QStringLiteral("the money column says GROSS (got '%1')").arg(w1->scorecardCellForTest(0, 3)));
    // The stop at 6998 is 2 points under the 7000 entry: 2 points x 2 contracts x $50 = $200 at
    // risk, and $100 / $200 = 0.50R.
    c.check(w1->scorecardCellForTest(1, 0) == QLatin1String("ORIG") &&
                w1->scorecardCellForTest(1, 3) == QLatin1String("$100.00") &&
                w1->scorecardCellForTest(1, 4) == QLatin1String("0.50R"),
            QStringLiteral("ORIG row: $100.00 gross, 0.50R on the plan's $200 risk (got '%1' '%2')")
                .arg(w1->scorecardCellForTest(1, 3), w1->scorecardCellForTest(1, 4)));
    c.check(w1->scorecardCellForTest(2, 0) == QLatin1String("#1"), QStringLiteral("attempt 1 sits under ORIG"));
    {
        // Same engine and tape as w1 but no setReferenceTrade, so a difference in columns, rows or
        // fills comes from the reference alone.
        GameFilmWindow w2(engine.get(), GameFilmWindow::Mode::Drill);
        w2.startFromFixture(es, tape, QByteArray(), QByteArray());
        w2.setScorecardVisible(true);
        c.check(w2.scorecardCellForTest(0, 3) == QStringLiteral("NET P&L") && w2.scorecardCellForTest(1, 0) == "#1" &&
                    w2.ghostFills().isEmpty(),
                QStringLiteral("a plain drill is unchanged: NET P&L, no ORIG, MY TAPE off"));
    }
    // The picture is optional and is taken only when the switch's value ends in .png. The
    // scorecard is hidden while the window first shows and settles, then opened and given more
    // passes before the grab.
    if (run.value.toLower().endsWith(QLatin1String(".png"))) {
        w1->setScorecardVisible(false);
        w1->show();
        passes(10);
        w1->setScorecardVisible(true);
        passes(20);
        // A picture that cannot be written counts as a failed check, so it reaches the summary and
        // the exit code.
        if (!w1->grab().toImage().save(run.value))
            c.check(false, QStringLiteral("could not write %1").arg(run.value));
    }
    std::fprintf(stderr, "retrade: %s (%d failure(s))\n", c.failures == 0 ? "ALL PASS" : "FAILED", c.failures);
    // The window goes before the engine it was given a pointer to.
    w1.reset();
    engine.reset();
    return c.failures;
}

} // namespace quorvane::switches
