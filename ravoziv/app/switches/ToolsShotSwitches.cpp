// The inspectors' render switches; see ToolsShotSwitches.h.
#include "app/switches/ToolsShotSwitches.h"

#include <QApplication>
#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "journal/gallery/CommanderMetrics.h"
#include "market/Instruments.h"
#include "market/JournalRecords.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "app/Subsystems.h"
#include "shell/PanelCatalog.h"
#include "tools/CodexFacts.h"
#include "tools/CodexWindow.h"
#include "tools/CommanderProfileWindow.h"
#include "tools/ContractSpecsWindow.h"
#include "tools/SpotlightOverlay.h"
#include "voice/KnowledgeDatabank.h"

namespace quorvane::switches {

namespace {

// "shot.png" -> "shot<suffix>.png"; a path without ".png" gets "<suffix>.png".
QString tsSuffixed(const QString& path, const QString& suffix) {
    // The suffix goes before the extension, whose own spelling is kept: "A.PNG" with "_empty"
    // becomes "A_empty.PNG".
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
               ? path.left(path.size() - 4) + suffix + path.right(4)
               : path + suffix + QStringLiteral(".png");
}

// Returns 1 for a failure and 0 for a pass, so callers add the result to their count. Each line is
// flushed so that it is not lost if a later step crashes.
int tsLine(const char* prefix, bool pass, const QString& label) {
    std::fprintf(stderr, "%s: %s %s\n", prefix, pass ? "PASS" : "FAIL", qPrintable(label));
    std::fflush(stderr);
    return pass ? 0 : 1;
}

// Gives a window just shown or changed a bounded number of turns of the event queue before it is
// grabbed.
void tsPump(int rounds) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// Year, month and zone are fixed, so the fixture gives the same instants whatever the machine's
// own time zone is.
qint64 tsJulyMs(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 7, day), QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Five trips over three days; tag 1 is a patient mark (+1), tag 2 a mistake (-1).
QList<RoundTripTrade> tsCommanderFixture() {
    // Times are UTC, h0 and m0 for the open and h1 and m1 for the close, on a day in July.
    struct Row {
        const char* label;
        int day, h0, m0, h1, m1;
        bool linked;
        const char* note;
        int rating;
        QList<int> tags;
    };
    // The rows run from oldest to newest, and the expected numbers follow from them by hand. The
    // one unlinked trip sits third, so a streak counted back from the newest stops after two. The
    // second trip has neither note nor rating and is the one not journaled.
    const Row rows[] = {
        {"ORB Long", 6, 14, 30, 14, 45, true, "clean", 2, {1}}, {"ORB Long", 6, 15, 0, 15, 30, true, "", 0, {}},
        {"", 7, 14, 0, 14, 10, false, "revenge trade", 1, {2}}, {"VWAP Fade", 8, 13, 0, 13, 20, true, "", 1, {1}},
        {"ORB Long", 8, 16, 0, 16, 40, true, "good", 3, {1}},
    };
    QList<RoundTripTrade> trips;
    qint64 id = 1;
    for (const Row& r : rows) {
        RoundTripTrade t;
        t.id = id++;
        t.symbol = QStringLiteral("ES");
        t.openMs = tsJulyMs(r.day, r.h0, r.m0);
        t.closeMs = tsJulyMs(r.day, r.h1, r.m1);
        // An unlinked trip keeps the defaults for playbook and stop, so the playbook count and the
        // planned-stop count both miss the same trip.
        if (r.linked) {
            t.playbookSnapshotId = 1;
            t.playbookNodeId = 1;
            t.playbookLabel = QString::fromLatin1(r.label);
            t.plannedStop = 5000;
        }
        t.note = QString::fromLatin1(r.note);
        t.rating = r.rating;
        t.tagIds = r.tags;
        // With ids 1 to 5 this gives -175, -50, 75, 200 and 325: losses and wins both, so the
        // later zeroing really changes the input.
        t.netPnl = 125.0 * double(t.id) - 300;
        trips.append(t);
    }
    return trips;
}

// Fractional fields are compared exactly, which works because both sides come from the same
// arithmetic on the same trips. A new metric has to be added here, or the P&L check will not cover
// it.
bool tsSameMetrics(const CommanderMetrics& a, const CommanderMetrics& b) {
    return a.roundTrips == b.roundTrips && a.daysOnTape == b.daysOnTape && a.hoursOnTape == b.hoursOnTape &&
           a.firstDay == b.firstDay && a.lastDay == b.lastDay && a.playbookTagged == b.playbookTagged &&
           a.playbookStreak == b.playbookStreak && a.topSetup == b.topSetup && a.topSetupCount == b.topSetupCount &&
           a.riskPlanned == b.riskPlanned && a.riskStreak == b.riskStreak && a.journaled == b.journaled &&
           a.disciplineScore == b.disciplineScore && a.patientMarks == b.patientMarks &&
           a.mistakeMarks == b.mistakeMarks && a.avgHoldMs == b.avgHoldMs;
}

} // namespace

int runCommanderShot(const SelfTestRun& run) {
    const auto store =
        enterHarnessRun(run.app, QStringLiteral("commandershot"), HarnessIsolation::SandboxAndTemporarySettings);
    const char* p = "commandershot";
    // Maps a tag id to its score. The ids match the tag lists in the fixture rows.
    const QHash<int, int> scores{{1, 1}, {2, -1}};
    QList<RoundTripTrade> trips = tsCommanderFixture();
    const CommanderMetrics m = computeCommanderMetrics(trips, scores);
    int failures = 0;
    failures += tsLine(p, m.roundTrips == 5, QStringLiteral("round trips = 5"));
    failures += tsLine(p, m.daysOnTape == 3, QStringLiteral("days on tape = 3 distinct ET dates"));
    failures += tsLine(p, m.playbookTagged == 4, QStringLiteral("playbook-linked = 4"));
    failures += tsLine(p, m.riskPlanned == 4, QStringLiteral("planned-stop = 4"));
    failures += tsLine(p, m.journaled == 4, QStringLiteral("journaled = 4 (note OR rating)"));
    // July 6 brings +1, July 7 -1 and July 8 +2. The three patient marks and the one mistake are
    // counted apart below.
    failures += tsLine(p, m.disciplineScore == 2, QStringLiteral("discipline score = +1-1+2 = +2"));
    failures += tsLine(p, m.patientMarks == 3, QStringLiteral("patient marks = 3"));
    failures += tsLine(p, m.mistakeMarks == 1, QStringLiteral("mistake marks = 1"));
    failures += tsLine(p, m.topSetup == QLatin1String("ORB Long") && m.topSetupCount == 3,
                       QStringLiteral("top setup = ORB Long x3"));
    failures += tsLine(p, m.playbookStreak == 2, QStringLiteral("playbook streak = 2 (newest back)"));
    failures += tsLine(p, m.riskStreak == 2, QStringLiteral("risk streak = 2 (newest back)"));
    // The holds are 15, 30, 10, 20 and 40 minutes: 115 in all, over five trips 23 minutes, or
    // 1,380,000 ms.
    failures += tsLine(p, std::abs(m.avgHoldMs - 1380000) < 0.5, QStringLiteral("avg hold = 23m"));
    // Each day counts from its first open to its last close, pauses included: 1 h, 10 min and 3 h
    // 40 min make 4.83 hours. Adding up the holds would give under two.
    failures +=
        tsLine(p, std::abs(m.hoursOnTape - 4.83333) < 0.01, QStringLiteral("hours on tape = 4.83 (per-day spans)"));
    failures += tsLine(p, m.firstDay == QDate(2026, 7, 6), QStringLiteral("first day = Jul 6"));
    failures += tsLine(p, m.lastDay == QDate(2026, 7, 8), QStringLiteral("last day = Jul 8"));
    failures +=
        tsLine(p, std::abs(double(m.playbookTagged) / m.roundTrips - 0.8) < 1e-9, QStringLiteral("playbook rate 80%"));
    failures += tsLine(p, std::abs(double(m.riskPlanned) / m.roundTrips - 0.8) < 1e-9, QStringLiteral("risk rate 80%"));
    failures +=
        tsLine(p, std::abs(double(m.journaled) / m.roundTrips - 0.8) < 1e-9, QStringLiteral("journaled rate 80%"));
    // Changes the trips in place, so m had to be computed before this loop; it is the reference
    // for the comparison.
    for (RoundTripTrade& t : trips)
        t.netPnl = t.grossPnl = 0;
    failures += tsLine(p, tsSameMetrics(computeCommanderMetrics(trips, scores), m),
                       QStringLiteral("P&L-blind: zeroing netPnl changes NOTHING"));
    // No trips but the same tag scores, so a score alone must not produce a metric. The first day
    // stays an invalid date and not some default day.
    const CommanderMetrics empty = computeCommanderMetrics({}, scores);
    failures +=
        tsLine(p, empty.roundTrips == 0 && empty.daysOnTape == 0 && !empty.firstDay.isValid() && empty.hoursOnTape == 0,
               QStringLiteral("empty journal = honest zeros, no fabrication"));
    CommanderProfileWindow::setCallsign(QStringLiteral("phantom desk"));
    failures += tsLine(p, CommanderProfileWindow::callsign() == QLatin1String("PHANTOM DESK"),
                       QStringLiteral("callsign upper-cased"));
    // Covers three rules at once: outer blanks go, punctuation inside goes without leaving a gap,
    // and the letters become capitals.
    CommanderProfileWindow::setCallsign(QStringLiteral("  a!!b@@c  "));
    failures += tsLine(p, CommanderProfileWindow::callsign() == QLatin1String("ABC"),
                       QStringLiteral("callsign strips punctuation + trims"));
    // The input has 32 characters and the limit is 16; only the length is checked, not which
    // characters remain.
    CommanderProfileWindow::setCallsign(QStringLiteral("way too long callsign here 12345"));
    failures +=
        tsLine(p, CommanderProfileWindow::callsign().size() == 16, QStringLiteral("callsign clamped to 16 chars"));

    run.app->setStyleSheet(globalStyleSheet());
    // The checks above left a clamped callsign behind, so a fixed one is set before the window is
    // built for its picture.
    CommanderProfileWindow::setCallsign(QStringLiteral("PHANTOM"));
    CommanderProfileWindow window;
    window.resize(360, 440);
    window.show();
    tsPump(8);
    // The metrics go in after the events of showing the window have run, so the grab follows the
    // injected values and not the start-up state.
    window.injectMetricsForTest(m, true);
    tsPump(2);
    const QString first = run.value;
    failures += tsLine(p, window.grab().save(first), QStringLiteral("populated render saved"));
    // The same window is used again for the empty state. Name and metrics are both cleared, so
    // nothing from the populated picture may remain.
    CommanderProfileWindow::setCallsign(QString());
    window.injectMetricsForTest(empty, false);
    tsPump(2);
    const QString second = tsSuffixed(first, QStringLiteral("_empty"));
    failures += tsLine(p, window.grab().save(second), QStringLiteral("empty-state render saved"));
    std::fprintf(stderr, "commandershot: %d failure(s); renders: %s , %s\n", failures, qPrintable(first),
                 qPrintable(second));
    std::fflush(stderr);
    return failures;
}

int runContractSpecsShot(const SelfTestRun& run) {
    const char* p = "contractspecsshot";
    int failures = 0;
    // Tick value is tick size times contract multiplier, so one check covers both tables: 0.25 x
    // 50 for ES, 0.25 x 20 for NQ and 0.01 x 1000 for CL.
    const auto tickValue = [](const char* s) {
        const QString symbol = QString::fromLatin1(s);
        return tickSizeForSymbol(symbol) * contractMultiplier(symbol);
    };
    failures += tsLine(p, std::abs(tickValue("ES") - 12.5) < 1e-6, QStringLiteral("ES tick value = $12.50"));
    failures += tsLine(p, std::abs(tickValue("NQ") - 5.0) < 1e-6, QStringLiteral("NQ tick value = $5.00"));
    failures += tsLine(p, std::abs(tickValue("CL") - 10.0) < 1e-6, QStringLiteral("CL tick value = $10.00"));
    run.app->setStyleSheet(globalStyleSheet());
    // One future and one stock, each on a fresh card that is gone before the next, so no state
    // carries over. The stock's picture gets its own suffix and does not overwrite the first.
    for (const auto& [symbol, path] :
         {std::pair{QStringLiteral("ES"), run.value},
          std::pair{QStringLiteral("AAPL"), tsSuffixed(run.value, QStringLiteral("_equity"))}}) {
        ContractSpecsWindow card;
        card.resize(340, 300);
        card.setSymbol(symbol);
        card.show();
        tsPump(8);
        failures += tsLine(p, card.grab().save(path), QStringLiteral("%1 render saved").arg(symbol));
    }
    std::fprintf(stderr, "contractspecsshot: %d failure(s)\n", failures);
    std::fflush(stderr);
    return failures;
}

int runCodexShot(const SelfTestRun& run) {
    const char* p = "codexshot";
    int failures = 0;
    CodexFact gloss;
    gloss.id = QStringLiteral("gloss_example");
    // The id's prefix alone decides here, since no panel key is set; the next fact tests the other
    // way round, with a plain id and a key.
    failures += tsLine(p, CodexWindow::categoryForFact(gloss) == QLatin1String("Glossary"),
                       QStringLiteral("gloss_ files under Glossary"));
    CodexFact panel;
    panel.id = QStringLiteral("depth_ladder");
    panel.panelKey = QStringLiteral("dom");
    failures += tsLine(p, CodexWindow::categoryForFact(panel) == QLatin1String("Panels"),
                       QStringLiteral("a set panelKey files under Panels"));

    // The compiled-in facts explain no panel of the window: the run lends the bank three for
    // the window's own panels, and the codex reads them through the catalog as it does in the terminal.
    KnowledgeDatabank& bank = KnowledgeDatabank::instance();
    // Writes into the shared bank, so the facts stay there after the run. They must be lent before
    // the source below is first read.
    const auto lend = [&bank](const char* key, const char* text, const char* trap) {
        DatabankFact f;
        f.fact = QString::fromUtf8(text);
        f.commonTrap = QString::fromUtf8(trap);
        bank.setFactForPanelKey(QString::fromLatin1(key), f);
    };
    lend("alerts", "Resting size per price, straight off the depth feed.",
         "Size that is pulled before price arrives was never there.");
    lend("chartCanvas", "The desk symbol's bars and studies.", "");
    lend("journal", "Every closed round trip, with its notes.", "");
    PanelCatalog catalog;
    installWindowPanelRows(catalog);
    // The source refers to the local catalog by reference, so it may be called only while this
    // function runs; it is cleared again before the return.
    setCodexFactSource([&catalog] { return codexFactsFromCatalog(catalog); });
    // Counted through the same source the window uses, and before the window is built, as the
    // number its tree has to show.
    const int loaded = int(codexFacts().size());

    run.app->setStyleSheet(globalStyleSheet());
    CodexWindow window;
    window.resize(720, 480);
    window.show();
    tsPump(10);
    failures += tsLine(p, window.factRowCount() > 0, QStringLiteral("tree populated"));
    failures += tsLine(p, window.factRowCount() == loaded, QStringLiteral("tree rows == loaded facts"));
    failures += tsLine(p, window.grab().save(run.value), QStringLiteral("render saved"));
    // Drops the reference to the catalog before that object goes out of scope. A later call to
    // codexFacts would otherwise read a dead local.
    setCodexFactSource({});
    std::fprintf(stderr, "codexshot: %d failure(s)\n", failures);
    std::fflush(stderr);
    return failures;
}

int runSpotlightShot(const SelfTestRun& run) {
    // The host lives on the stack and is the parent of the boxes and the overlay, so they are
    // deleted with it on either return.
    QWidget host;
    host.resize(1280, 800);
    host.setStyleSheet(QStringLiteral("background:#0b0710;"));
    // Three columns with 20 pixel gaps across the 1280 pixel host: 20 to 320, 340 to 940 and 960
    // to 1260.
    const struct {
        QRect geometry;
        const char* colour;
    } boxes[] = {{QRect(20, 50, 300, 720), "#14141e"},
                 {QRect(340, 50, 600, 720), "#1b1530"},
                 {QRect(960, 50, 300, 720), "#14141e"}};
    QWidget* middle = nullptr;
    for (const auto& b : boxes) {
        auto* box = new QWidget(&host);
        box->setGeometry(b.geometry);
        box->setStyleSheet(QStringLiteral("background:%1;border:1px solid #2a2a3a;").arg(QLatin1String(b.colour)));
        // The box to light up is found by its x of 340. If that column moves, this number must
        // move with it, or middle stays null and is used below.
        if (b.geometry.x() == 340)
            middle = box;
    }
    host.show();
    auto* overlay = new SpotlightOverlay(&host);
    // Both the box and the overlay are children of the host, so the box's geometry is already in
    // the overlay's parent coordinates.
    overlay->spotlight(middle->geometry(), 999999);
    tsPump(2);
    // Grabbing the host draws its children too, so the overlay is in the picture. A file that
    // cannot be written is the one failure this run reports.
    if (!host.grab().save(run.value)) {
        std::fprintf(stderr, "SPOTLIGHTSHOT: FAIL could not write %s\n", qPrintable(run.value));
        std::fflush(stderr);
        return 1;
    }
    std::fprintf(stderr, "SPOTLIGHTSHOT: wrote %s\n", qPrintable(run.value));
    std::fflush(stderr);
    return 0;
}

} // namespace quorvane::switches
