// QUORVANE_PACKETSHOT; see PacketShotSwitch.h. Every service request of the run fails at once
// (the backend is a closed loopback port), so what the packet shows comes from the fixture.
#include "app/switches/PacketShotSwitch.h"
#include "app/switches/SwitchRounds.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/switches/SelfTestSwitch.h"
#include "briefing/MorningPacketFixture.h"
#include "briefing/MorningPacketWindow.h"
#include "core/DeskDay.h"
#include "core/LiveSettings.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "levels/LevelsStore.h"
#include "levels/alerts/AlertsModel.h"
#include "market/UsMarketCalendar.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessSandbox.h"
#include "trading/paper/PaperTradingEngine.h"

namespace quorvane::switches {

namespace {

// The picture path with a marker before a trailing ".png" (or the marker and ".png" appended).
QString markedPath(const QString& path, const QString& marker) {
    // The test ignores case and the ending is put back as it was written: "day.PNG" with "_empty"
    // gives "day_empty.PNG".
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return path.left(path.size() - 4) + marker + path.right(4);
    return path + marker + QStringLiteral(".png");
}

// Called like a function, once per check. Each verdict goes to stderr at once and is also kept for
// the text report; a failed check is counted but does not stop the run.
struct Checks {
    QStringList lines;
    int failures = 0;
    void operator()(bool pass, const QString& label) {
        const QString line =
            QStringLiteral("packetshot: %1 %2").arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), label);
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        lines.append(line);
        failures += pass ? 0 : 1;
    }
};

bool saved(MorningPacketWindow& window, const QString& path) { return window.grab().toImage().save(path); }

} // namespace

// Works in three stages: a window over empty stores, a second one over seeded stores, and that
// second window again after an injected calendar failure. The engine and the store singletons are
// shared between the stages, so the checks for emptiness must come before any seeding, and the
// failure must follow a good calendar, or there would be no last good rows to keep.
int runPacketShot(const SelfTestRun& run) {
    qputenv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    // A fixture shot asks no service: the windows' own requests are never sent, so no late
    // failure of one can land over a fixture fed by hand.
    qputenv("QUORVANE_SHOT_NO_NET", "1");
    const QString scratch = usableTemporaryPath();
    // QTemporaryDir replaces the XXXXXX with a unique ending, so two runs do not share a folder,
    // and removes the folder when `dir` goes out of scope. An empty scratch path leaves `dir`
    // null, which the next test treats like a failed creation.
    std::unique_ptr<QTemporaryDir> dir =
        scratch.isEmpty() ? nullptr : std::make_unique<QTemporaryDir>(scratch + QStringLiteral("/packetshot-XXXXXX"));
    if (!dir || !dir->isValid()) {
        std::fprintf(stderr, "packetshot: no scratch dir\n");
        return 1;
    }
    // From here on, default-constructed QSettings objects use ini files instead of the platform's
    // native store, which on Windows is the registry and could not follow a change of folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    livesettings::pointUserStoreAt(dir->path());
    const auto isolation = enterHarnessRun(run.app, QStringLiteral("QUORVANE_PACKETSHOT"), HarnessIsolation::Sandbox);
    // The "-wal" and "-shm" files are SQLite's companions of the database; left behind, they could
    // be paired with a new file. The removal stands after the sandbox is entered, so the path is
    // not asked for before the isolation is in place, and ahead of the first use of the trade
    // store.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(JournalDb::defaultPath() + QLatin1String(suffix));
    applyTheme(Theme::Dark);
    applyDarkTheme(run.app);
    EngineHandle engine;
    Checks check;
    // Read once, so that the journal, the calendar and the bars agree on the day even when the run
    // crosses midnight.
    const int64_t nowMs = QDateTime::currentMSecsSinceEpoch();
    // The journal's days and the calendar's today are the desk's, not the machine's.
    const QDate today = deskDateOf(nowMs);
    // Whole UTC days since the epoch: 1700000000000 ms is 1700000000 s, which gives day 19675.
    // Near midnight this can be another day than the desk's `today`, so the two are not
    // interchangeable.
    const int64_t utcDay = nowMs / 1000 / 86400;

    {
        // The inner scope destroys this window before the stores are seeded, so it cannot react to
        // the seeding.
        MorningPacketWindow empty(&engine, nullptr, nullptr);
        empty.resize(1280, 760);
        empty.show();
        eventRounds(12);
        bool anyBars = false;
        for (const MorningPacketWindow::RecapRow& r : empty.packet().recap)
            anyBars = anyBars || r.hasData;
        check(!empty.packet().calendarLoaded, QStringLiteral("empty: no calendar payload"));
        check(!anyBars, QStringLiteral("empty: no recap bars"));
        // With no trades the figure must be NaN; a 0 would read as a day that closed flat.
        check(std::isnan(empty.packet().yesterdayNet), QStringLiteral("empty: yday P&L NaN-honest"));
        check(saved(empty, markedPath(run.value, QStringLiteral("_empty"))), QStringLiteral("empty: render saved"));
        empty.hide();
    }

    packetfixture::seedJournal(TradeStore::instance(), today, nowMs);
    packetfixture::seedBars(engine, utcDay);
    PaperTradingEngine paper;
    packetfixture::seedOrders(paper);
    AlertsModel alerts;
    // Set ahead of the seeding, so that a commit made while the alerts are added runs this empty
    // hook.
    alerts.setCommitHook([] {});
    packetfixture::seedAlerts(alerts);
    packetfixture::seedLevels(LevelsStore::instance(), utcDay);

    // The window takes pointers to the engine, the paper book and the alerts. They are declared
    // earlier and so are destroyed later than the window; keep that order.
    MorningPacketWindow full(&engine, &paper, &alerts);
    full.resize(1280, 760);
    full.show();
    // The slot is found by its name as text, so a rename must be repeated here by hand; the
    // compiler will not notice. The direct connection runs it before the call returns.
    QMetaObject::invokeMethod(&full, "onCalendarFetched", Qt::DirectConnection,
                              Q_ARG(QByteArray, packetfixture::calendarJson(today, nowMs)));
    QMetaObject::invokeMethod(&full, "onTick", Qt::DirectConnection);
    eventRounds(12);

    const MorningPacketWindow::PacketData& p = full.packet();
    check(p.recap.size() == 6, QStringLiteral("full: 6 followed symbols in the recap"));
    const MorningPacketWindow::RecapRow* es = full.recapRow(QStringLiteral("ES"));
    // The leading `es &&` turns a missing row into a failed check instead of a null dereference;
    // the other row checks do the same.
    check(es && es->hasData && es->pdh > es->pdl && !std::isnan(es->pdc) && es->onh >= es->onl && !std::isnan(es->vx),
          QStringLiteral("full: ES recap row complete (PDH/PDL/PDC + O/N + Vx)"));
    check(es && std::fabs(es->vx - 1.0) < 1e-9,
          QStringLiteral("full: O/N Vx elapsed-matched (symmetric fixture == 1.0x)"));
    const MorningPacketWindow::RecapRow* vix = full.recapRow(QStringLiteral("VIX"));
    check(vix && !vix->hasData && std::isnan(vix->last), QStringLiteral("full: VIX un-ingested row stays NaN-honest"));
    const MorningPacketWindow::RecapRow* rty = full.recapRow(QStringLiteral("RTY"));
    // Quarter-point prices are exact in binary, so plain equality holds here. The row must have a
    // last price and a prior close while its high and low stay NaN.
    check(rty && rty->last == 2149.25 && rty->pdc == 2145 && std::isnan(rty->pdh) && std::isnan(rty->pdl),
          QStringLiteral("full: flat batch-quote baseline never publishes PDH/PDL"));
    check(p.eventsToday == 2 && p.highEventsToday == 1, QStringLiteral("full: calendar fused (2 today, 1 high)"));
    bool todays = false;
    bool ahead = false;
    for (const MorningPacketWindow::CalendarEvent& e : p.events) {
        todays = todays || e.today;
        ahead = ahead || !e.today;
    }
    check(todays && ahead, QStringLiteral("full: today + upcoming rows present"));
    check(p.yesterdayTrades == 3 && p.yesterdayNet > 0,
          QStringLiteral("full: yesterday report (3 trades, net positive)"));
    check(p.streak == 2, QStringLiteral("full: current streak = 2W from closed trades"));
    // Starting from the size test keeps an empty list from passing, since the loop alone would
    // find nothing to object to.
    bool positive = p.positions.size() == 2;
    for (const MorningPacketWindow::PositionRow& r : p.positions)
        positive = positive && r.netPnl > 0;
    check(positive && p.openPositions == 2, QStringLiteral("full: open ES + GC positions with live unrealized"));
    int gc = 0;
    for (const MorningPacketWindow::OrderRow& o : p.orders)
        gc += o.symbol == QLatin1String("GC") ? 1 : 0;
    check(p.workingOrders == 3 && gc == 1, QStringLiteral("full: resting book = marquee + open-position (GC) symbols"));
    check(p.armedAlerts == 2 && p.alerts.size() == 2, QStringLiteral("full: fired alert excluded, two armed remain"));
    check(p.activeLevels == 3, QStringLiteral("full: 3 scored levels counted (MP-2)"));
    int held = 0;
    int broke = 0;
    for (const MorningPacketWindow::LevelRow& l : p.levels) {
        held += l.status == 1 ? 1 : 0;
        broke += l.status == 2 ? 1 : 0;
    }
    check(held == 1 && broke == 1, QStringLiteral("full: overnight levels graded 1 HELD + 1 BROKE (MP-2)"));
    // The size test comes first and guards the two index accesses. Equal distances are accepted.
    check(p.alerts.size() == 2 && p.alerts[0].symbol == QLatin1String("ES") &&
              p.alerts[0].distance <= p.alerts[1].distance,
          QStringLiteral("full: alerts sorted nearest-to-price first"));
    const dense::StatusText fresh = dense::freshnessStatus(full.calendarFetched(), true, full.calendarError());
    check(fresh.text.startsWith(QLatin1String("LIVE")),
          QStringLiteral("full: header freshness LIVE after fixture fetch"));
    check(saved(full, run.value), QStringLiteral("full: render saved"));

    // Copied to a number before the failure is injected, so the later comparison has a fixed
    // reference. The check also wants it above 0, because zero rows kept as zero would prove
    // nothing.
    const int eventsBefore = int(p.events.size());
    QMetaObject::invokeMethod(&full, "onCalendarFailed", Qt::DirectConnection,
                              Q_ARG(QString, QStringLiteral("fixture: feed down")));
    eventRounds(4);
    const dense::StatusText stale = dense::freshnessStatus(full.calendarFetched(), true, full.calendarError());
    check(stale.text == QLatin1String("STALE"),
          QStringLiteral("stale: failure after success -> STALE (kept last good rows)"));
    check(full.packet().calendarLoaded && int(full.packet().events.size()) == eventsBefore && eventsBefore > 0,
          QStringLiteral("stale: last good calendar rows kept"));
    check(saved(full, markedPath(run.value, QStringLiteral("_stale"))), QStringLiteral("stale: render saved"));

    // The opening counts the desk's day, as the packet's contents do, not the machine's date.
    const QDate deskDay = deskDateOf(fixedOrWallNowMs());
    // Qt numbers the days from Monday as 1 to Sunday as 7, so a Saturday is 6 and gives false, as
    // does a market holiday.
    const bool weekday =
        deskDay.dayOfWeek() <= 5 && !isUsMarketHoliday(deskDay.year(), deskDay.month(), deskDay.day());
    // Compared with the expected gate and not with true, so the check can pass on a weekend as
    // well. It has to run before the day is marked as shown.
    check(MorningPacketWindow::shouldAutoOpenToday() == weekday,
          QStringLiteral("auto-open: pre-mark equals the weekday gate"));
    MorningPacketWindow::markShownToday();
    // On a weekend or holiday the answer was false already, so this check tells something new only
    // on a trading day.
    check(!MorningPacketWindow::shouldAutoOpenToday(), QStringLiteral("auto-open: dismissed till tomorrow"));

    const QString summary = QStringLiteral("packetshot: %1 failure(s)").arg(check.failures);
    std::fprintf(stderr, "%s\n", summary.toUtf8().constData());
    QString textPath = run.value;
    // "day.png" reports to "day.txt"; a path without that ending simply gets ".txt" added.
    if (textPath.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        textPath.chop(4);
    QFile report(textPath + QStringLiteral(".txt"));
    if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
        report.write((check.lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + summary + QLatin1Char('\n')).toUtf8());
    return check.failures;
}

} // namespace quorvane::switches
