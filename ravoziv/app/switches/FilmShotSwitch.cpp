// QUORVANE_GAMEFILMSHOT: the drill-scenario store, then the game-film window in a dozen states
// from fixture documents on the pinned clock, the scenario picker and the honest-fill rules of
// the paper book, with eleven pictures and one PASS or FAIL line.
#include "app/switches/FilmSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "chart/ChartParts.h"
#include "chart/GhostMarksLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "core/DeskDay.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "film/GameFilmWindow.h"
#include "film/SimGymDialog.h"
#include "journal/TradeStore.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/playbook/PlaybookStore.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessSandbox.h"
#include "shell/commands/DrillScenarioStore.h"
#include "trading/paper/PaperTradingEngine.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLockFile>
#include <QStandardPaths>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <memory>

namespace quorvane::switches {

namespace {

// Pinned present, in epoch milliseconds. It falls on a whole minute, and shotBars and the
// retention checks rely on that for exact edges.
constexpr int64_t kFilmNow = 1719705600000;
// Eight seconds before the pinned now. The 600-tick tape lasts twelve seconds, so it runs four
// seconds past kFilmNow, and the pump targets further down are offsets from this start.
constexpr int64_t kTapeStart = 1719705592000;

// Rounds to the nearest quarter point by scaling: 7000.13 becomes 28000.52, rounds to 28001 and
// returns 7000.25.
double quarter(double v) { return std::round(v * 4.0) / 4.0; }

// Price of tick i: a 1.6-point wave on a slow upward drift, snapped to quarters. Tick 0 is exactly
// 7000; tick 50 is 7000 + 1.518 + 0.125 = 7001.643, which snaps to 7001.75. It depends on the
// index alone, so tape and depth can both call it and agree.
double tapePrice(int i) { return quarter(7000 + 1.6 * std::sin(i / 40.0) + 0.0025 * i); }

QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Builds the tape reply with one tick per 20 ms. A count of 0 gives an empty tick list in a window
// just 100 ms wide, which the no-tape picture uses.
QByteArray shotTape(int64_t start, int count, bool truncated, bool clamped) {
    QJsonArray ticks;
    double previous = 7000;
    for (int i = 0; i < count; ++i) {
        const double p = tapePrice(i);
        // Tick times are microseconds while the window's from and to are milliseconds. A double
        // holds values of this size exactly, being below 2^53, so nothing is lost on the way
        // through JSON.
        ticks.append(QJsonObject{{"t", double((start + 20 * i) * 1000)},
                                 {"p", p},
                                 {"s", (7 * i) % 9 + 1},
                                 {"side", p >= previous ? "b" : "s"}});
        // The side comes from comparing with the tick before: up or unchanged is "b", down is "s".
        // Tick 0 compares 7000 with the starting 7000 and is therefore "b".
        previous = p;
    }
    return compact(QJsonObject{{"symbol", "ES"},
                               {"from", double(start - 50)},
                               {"to", double(start + 20 * count + 50)},
                               {"ticks", ticks},
                               {"count", count},
                               {"truncated", truncated},
                               {"clamped", clamped}});
}

// Builds 64 linked one-minute bars from a small generator with a constant seed, so the chart looks
// the same on each run.
QByteArray shotBars() {
    // The unsigned 32-bit state wraps on overflow by language rule, which the sequence depends on.
    // A signed type here would make the overflow undefined.
    uint32_t x = 1374535407u;
    const auto next = [&x] {
        x = 1664525u * x + 1013904223u;
        // Keeps the top 24 bits and divides by 2^24, giving a value from 0 up to but not including
        // 1.
        return double(x >> 8) / 16777216.0;
    };
    // Bar times are seconds, not milliseconds. 3780 seconds is 63 minutes, so bar 63 opens exactly
    // at kFilmNow. The clock-clip check depends on that bar being in the fixture while the film
    // clock is still before it.
    const int64_t t0 = kFilmNow / 60000 * 60 - 3780;
    double open = 6986;
    QJsonArray ohlc;
    for (int i = 0; i < 64; ++i) {
        // The five draws are made in separate initialisers, which run left to right. Calling
        // next() inside function arguments instead would leave the order to the compiler and could
        // change the bars.
        const double u1 = next(), u2 = next(), u3 = next(), u4 = next(), u5 = next();
        // The body is up to 4.5 * 2 * 0.56 points up or 4.5 * 2 * 0.44 points down, so bars lean
        // upward. The close is cut off at 6975 from below.
        const double close = std::max(quarter(open + (1.25 + 3.25 * u1) * 2 * (u2 - 0.44)), 6975.0);
        ohlc.append(QJsonObject{{"time", double(t0 + 60 * i)},
                                {"open", open},
                                {"high", quarter(std::max(open, close) + 1.75 * u3)},
                                {"low", quarter(std::min(open, close) - 1.75 * u4)},
                                {"close", close},
                                {"volume", 500 + 1600 * u5}});
        // The next bar opens at this close, so the series has no gaps between bars.
        open = close;
    }
    return compact(QJsonObject{{"symbol", "ES"}, {"ohlc", ohlc}});
}

// Builds twelve book snapshots one second apart, with 20 levels a side in quarter-point steps
// around the mid.
QByteArray shotDepth() {
    QJsonArray snaps;
    for (int b = 0; b < 12; ++b) {
        // Fifty ticks of 20 ms make one second, so snapshot b is centred on the tape price printed
        // at the same instant. If the tick spacing in shotTape changes, this factor must change
        // with it.
        const double m = tapePrice(50 * b);
        QJsonArray bids, asks;
        for (int i = 1; i <= 20; ++i) {
            // Sizes cycle between 5 and 64 without randomness: for b = 0 and i = 1 the bid is 13 +
            // 5 = 18 and the ask 29 + 5 = 34.
            bids.append(QJsonObject{{"price", m - 0.25 * i}, {"size", (13 * (b + i)) % 60 + 5}});
            asks.append(QJsonObject{{"price", m + 0.25 * i}, {"size", (29 * (b + i)) % 60 + 5}});
        }
        // Snapshot times are in milliseconds, unlike the microsecond tick times of shotTape. The
        // literal window below equals kTapeStart - 50 to kTapeStart + 12050, the same as the
        // 600-tick tape, and has to be edited together with it.
        snaps.append(QJsonObject{{"t", double(kTapeStart + 1000 * b)}, {"bids", bids}, {"asks", asks}});
    }
    return compact(QJsonObject{{"symbol", "ES"},
                               {"from", 1719705591950.0},
                               {"to", 1719705604050.0},
                               {"snapshots", snaps},
                               {"count", 12},
                               {"truncated", false},
                               {"clamped", false}});
}

// Runs n passes of the event loop. A pass ends early when nothing is pending, so n is not a
// measure of time; use pumpTo where the feed has to reach a certain point.
void events(int n) {
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Holds the film's feed at t and pumps until it gets there, ends, fails or the budget runs out.
void pumpTo(GameFilmWindow& w, int64_t t, int budgetMs) {
    // The hold is set before the first event pass, so the feed knows its stopping point before it
    // gets a chance to advance here.
    ReplayFeed* feed = w.feed();
    feed->holdAtMs(t);
    QElapsedTimer clock;
    clock.start();
    // The cursor is in microseconds, hence the division. There is no return value: if the budget
    // runs out or the feed stops, the caller goes on and its own checks have to notice. A cursor
    // already at or past t skips the loop.
    while (feed->cursorUs() / 1000 < t && feed->state() != ReplayFeed::Finished && feed->state() != ReplayFeed::Error &&
           clock.elapsed() < budgetMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The hold is reset to 0 on each way out of the loop, so a later play or pump does not meet
    // the old stopping point.
    feed->holdAtMs(0);
}

// Collects failures as text instead of stopping at the first, so one run reports as many problems
// as it can and still takes the later pictures.
struct ShotRun {
    QString path;
    QStringList failures;

    // Inserts the marker before the extension: "shot.png" with "_ready" gives "shot_ready.png",
    // and a bare "shot" gives the same. The suffix test is case-sensitive.
    QString variant(const char* marker) const {
        if (path.endsWith(QLatin1String(".png")))
            return path.left(path.size() - 4) + QLatin1String(marker) + QLatin1String(".png");
        return path + QLatin1String(marker) + QLatin1String(".png");
    }
    // Renders the widget to an image and writes it. A failed write is both logged and recorded, so
    // a missing picture fails the run.
    void save(QWidget& w, const QString& to) {
        const bool ok = w.grab().toImage().save(to);
        std::fprintf(stderr, "gamefilmshot: %s -> %s\n", ok ? "saved" : "FAILED", qPrintable(to));
        if (!ok)
            failures << QStringLiteral("save failed: %1").arg(to);
    }
    void fail(const QString& text) { failures << text; }
};

// Loads the fixture into a new window but leaves it hidden; the caller shows it and pumps events
// before looking at it. The caller owns the window, and the engine it was given must outlive it.
// Passing an empty depth array gives a film without a book.
std::unique_ptr<GameFilmWindow> filmWindow(EngineHandle* engine, GameFilmWindow::Mode mode, const QByteArray& tape,
                                           const QByteArray& bars, const QByteArray& depth, QSize size = {1560, 940}) {
    auto w = std::make_unique<GameFilmWindow>(engine, mode);
    w->resize(size);
    w->startFromFixture(QStringLiteral("ES"), tape, bars, depth);
    return w;
}

// Searches the labels of the whole widget tree for a substring. With visibleOnly false, hidden
// labels count too, which makes a "must be present" check looser and a "must not be present" check
// stricter.
bool labelShows(const QWidget& w, const QString& text, bool visibleOnly = true) {
    for (const QLabel* l : w.findChildren<QLabel*>())
        if ((!visibleOnly || l->isVisible()) && l->text().contains(text))
            return true;
    return false;
}

// Fills in a scenario but sets no id. Names and notes are read as UTF-8 because they contain
// dashes outside Latin-1.
DrillScenario scenario(const char* name, const char* symbol, int64_t from, int64_t to, const char* note) {
    DrillScenario s;
    s.name = QString::fromUtf8(name);
    s.symbol = QString::fromLatin1(symbol);
    s.fromMs = from;
    s.toMs = to;
    s.note = QString::fromUtf8(note);
    return s;
}

// The symbol is lower case on purpose of the check in storeChecks, which expects the store to list
// it as "ES". The window is ten minutes long and starts two days before the pinned now, so it
// counts as fully available.
const DrillScenario& cpiScenario() {
    static const DrillScenario s =
        scenario("CPI morning — fade the spike", "es", 1719532800000, 1719533400000, "homework: first pullback only");
    return s;
}

// Exercises saving, listing, export, import, rename, removal and classification. It needs an empty
// store at the start and leaves one scenario behind, which pickerChecks later counts as one of its
// two available drills.
void storeChecks(ShotRun& r) {
    const auto fail = [&](const QString& text) { r.fail(QStringLiteral("SG-3 store: ") + text); };
    // A copy, because save writes the new id back into the object and the shared fixture must stay
    // unchanged.
    DrillScenario saved = cpiScenario();
    QString error;
    // The remaining checks all work from this saved id, so a failure here ends the function.
    if (!DrillScenarioStore::save(&saved, &error) || saved.id.isEmpty()) {
        fail(QStringLiteral("save failed: %1").arg(error));
        return;
    }
    const QList<DrillScenario> listed = DrillScenarioStore::list();
    if (listed.size() != 1 || listed.first().id != saved.id || listed.first().symbol != QLatin1String("ES") ||
        listed.first().fromMs != saved.fromMs || listed.first().toMs != saved.toMs || listed.first().note != saved.note)
        fail(QStringLiteral("save→list round trip mismatch (%1 rows)").arg(listed.size()));
    // Reads the file straight from disk, then parses and serialises it again. The bytes must be
    // identical, so a field that toJson writes but fromJson drops would show up, as would unstable
    // formatting.
    QFile file(DrillScenarioStore::dirPath() + QLatin1Char('/') + saved.id + QStringLiteral(".json"));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    DrillScenario parsed;
    if (bytes.isEmpty() || !DrillScenarioStore::fromJson(bytes, &parsed, &error) ||
        DrillScenarioStore::toJson(parsed) != bytes)
        fail(QStringLiteral("schema round trip not byte-stable"));
    const QString probe = QDir::temp().filePath(QStringLiteral("sg3_export_probe.json"));
    // Clears a probe left by an earlier run, so the import below cannot read old content in place
    // of this export.
    QFile::remove(probe);
    if (!DrillScenarioStore::exportFile(saved.id, probe, &error))
        fail(QStringLiteral("export failed: %1").arg(error));
    DrillScenario imported;
    if (!DrillScenarioStore::importFile(probe, &imported, &error)) {
        fail(QStringLiteral("re-import failed: %1").arg(error));
    } else {
        // An import must get an id of its own, or it would collide with the original still in the
        // store. The other compared fields, creation time included, have to come through
        // unchanged.
        if (imported.id == saved.id || imported.name != saved.name || imported.symbol != QLatin1String("ES") ||
            imported.fromMs != saved.fromMs || imported.toMs != saved.toMs || imported.note != saved.note ||
            imported.createdMs != saved.createdMs)
            fail(QStringLiteral("export→import not lossless (or id not fresh)"));
        if (!DrillScenarioStore::rename(imported.id, QStringLiteral("renamed drill"), &error)) {
            fail(QStringLiteral("rename failed: %1").arg(error));
        } else {
            // Loaded afresh through the store, since the object in memory would not show whether
            // the new name was written.
            DrillScenario again;
            if (!DrillScenarioStore::load(imported.id, &again, &error) || again.name != QLatin1String("renamed drill"))
                fail(QStringLiteral("rename did not persist"));
        }
        // The import raised the count to two, so one row must remain after removal. The refusal
        // checks below rely on that count of one.
        if (!DrillScenarioStore::remove(imported.id, &error) || DrillScenarioStore::list().size() != 1)
            fail(QStringLiteral("delete failed: %1").arg(error));
    }
    QFile::remove(probe);

    // Starting point for two of the malformed files. The replacements need the exact text toJson
    // writes: "ES" in capitals and one space after the version colon. If that formatting changes,
    // the replacement matches nothing, the file stays valid and the check reports it as accepted.
    const QByteArray first = DrillScenarioStore::toJson(saved);
    const struct {
        const char* label;
        QByteArray content;
    } malformed[] = {
        {"not JSON", "{nope"},
        {"missing schema marker", "{\"version\":1,\"symbol\":\"ES\",\"fromMs\":1,\"toMs\":2}"},
        {"missing symbol", QByteArray(first).replace("\"ES\"", "\"\"")},
        {"window inverted (from>=to)",
         "{\"schema\":\"quorvane.drill-scenario\",\"version\":1,\"symbol\":\"ES\",\"fromMs\":99,\"toMs\":1}"},
        {"newer schema version", QByteArray(first).replace("\"version\": 1", "\"version\": 99")},
        {"out-of-range epoch ms (1e308)",
         "{\"schema\":\"quorvane.drill-scenario\",\"version\":1,\"symbol\":\"ES\",\"fromMs\":1e308,\"toMs\":2e308}"},
    };
    for (const auto& m : malformed) {
        // A new object for each case, so values from an earlier parse cannot carry over.
        DrillScenario out;
        if (DrillScenarioStore::fromJson(m.content, &out, &error))
            fail(QStringLiteral("accepted a malformed file: %1").arg(QLatin1String(m.label)));
    }
    const QString bad = QDir::temp().filePath(QStringLiteral("sg3_bad.json"));
    const QString big = QDir::temp().filePath(QStringLiteral("sg3_big.json"));
    const auto write = [](const QString& path, const QByteArray& content) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content);
    };
    // The same missing-marker content goes through importFile this time. Besides returning false,
    // the import must leave the store at one row, so a partly imported file is caught as well.
    write(bad, malformed[1].content);
    DrillScenario refused;
    if (DrillScenarioStore::importFile(bad, &refused, &error) || DrillScenarioStore::list().size() != 1)
        fail(QStringLiteral("importFile accepted a malformed file"));
    // Two MiB of spaces, to exceed the size an import may have.
    write(big, QByteArray(2097152, ' '));
    if (DrillScenarioStore::importFile(big, &refused, &error) || DrillScenarioStore::list().size() != 1)
        fail(QStringLiteral("importFile accepted an oversized file"));
    QFile::remove(bad);
    QFile::remove(big);

    // Start times on both sides of the retention edges, measured from kFilmNow. 1719705600000 -
    // 1717286400000 is exactly 28 days and must give 1, while one millisecond younger gives 0.
    // 1688169600000 lies exactly 365 days back and gives 2. A start one minute in the future still
    // gives 0.
    const struct {
        int64_t start;
        int want;
        const char* text;
    } classes[] = {{1717286400001, 0, "just inside book retention"},
                   {1717286400000, 1, "at the book-retention edge"},
                   {1688169600001, 1, "just inside tape retention"},
                   {1688169600000, 2, "at the tape-retention edge"},
                   {1719705660000, 0, "future window"}};
    for (const auto& c : classes)
        if (int(DrillScenarioStore::classify(c.start, kFilmNow)) != c.want)
            fail(QStringLiteral("classifier wrong %1").arg(QLatin1String(c.text)));
    const QList<DrillScenario> suggested = DrillScenarioStore::suggestions(kFilmNow);
    if (suggested.isEmpty())
        fail(QStringLiteral("no suggestions derived"));
    // A suggestion must have ended by the pinned now and fall in class 0, so that both tape and
    // book can still be asked for.
    for (const DrillScenario& s : suggested)
        if (s.toMs > kFilmNow || !s.isValid() || DrillScenarioStore::classify(s.fromMs, kFilmNow) != 0)
            fail(QStringLiteral("suggestion outside retention/incomplete: %1").arg(s.name));
    std::fprintf(stderr, "gamefilmshot: SG-3 store checks done (%d suggestions)\n", int(suggested.size()));
}

using Verdict = GameFilmWindow::ComplianceRule::Verdict;

// Returns the verdict as a number, or -99 when the grade has no rule of that name. A missing rule
// therefore fails a comparison with an expected verdict instead of dereferencing null.
int verdictOf(const GameFilmWindow::ComplianceGrade& g, const char* name) {
    const GameFilmWindow::ComplianceRule* r = g.rule(QString::fromLatin1(name));
    return r ? int(r->verdict) : -99;
}

// The replay, depth and drill windows (steps 1 to 4).
void filmChecks(ShotRun& r, EngineHandle* engine, const QByteArray& tape, const QByteArray& bars) {
    {
        auto w = filmWindow(engine, GameFilmWindow::Mode::Film, tape, bars, {});
        w->show();
        events(20);
        // Taken before play, so this picture shows the loaded window at rest.
        r.save(*w, r.variant("_ready"));
        w->feed()->setSpeed(4);
        w->feed()->play();
        // Seven seconds into the tape. At speed 4 that takes roughly 1.75 seconds of real time, so
        // the 15-second budget leaves room for a slow machine.
        pumpTo(*w, 1719705599000, 15000);
        r.save(*w, r.path);
    }
    {
        auto w = filmWindow(engine, GameFilmWindow::Mode::Film, tape, bars, shotDepth());
        w->show();
        events(20);
        if (!w->depthActive())
            r.fail(QStringLiteral("depth fixture loaded but depthActive() is false"));
        w->feed()->setSpeed(4);
        w->feed()->play();
        pumpTo(*w, 1719705599000, 15000);
        // Eight snapshots are stamped from the tape start up to the hold point, one a second, so
        // five is a lenient lower bound.
        if (w->depthSnapshotsApplied() < 5)
            r.fail(QStringLiteral("replayed book barely ingested: %1 snapshots (< 5)").arg(w->depthSnapshotsApplied()));
        // Hidden labels are accepted here; the banner's text has to exist, whether or not it is on
        // screen.
        if (!labelShows(*w, QStringLiteral("HISTORICAL BOOK"), false))
            r.fail(QStringLiteral("HISTORICAL BOOK banner missing with a loaded depth track"));
        r.save(*w, r.variant("_depth"));
        // Pausing first keeps playback from applying further snapshots between reading the counter
        // and scrubbing.
        w->feed()->pause();
        const int n = w->depthSnapshotsApplied();
        // Half-way between two snapshots. The book must be seeded once, from the latest snapshot
        // at or before the target: 594500 takes the one at 594000, not 595000. The result is read
        // with no event pass between, so the scrub has to finish its work before returning.
        w->scrubTo(1719705594500);
        if (w->depthSnapshotsApplied() != n + 1)
            r.fail(QStringLiteral("backward-scrub book re-seed: %1 ingests, want %2")
                       .arg(w->depthSnapshotsApplied())
                       .arg(n + 1));
        if (w->lastSnapshotMs() != 1719705594000)
            r.fail(QStringLiteral("backward-scrub nearest-≤-t: got %1, want %2")
                       .arg(w->lastSnapshotMs())
                       .arg(1719705594000));
        r.save(*w, r.variant("_depth_scrub"));
    }
    // Declared outside the block because the journal queries need the ids after the drill window
    // has been destroyed.
    QList<int> tagIds;
    {
        auto w = filmWindow(engine, GameFilmWindow::Mode::Drill, tape, bars, {});
        w->show();
        events(20);
        QString error;
        const QString id = w->saveDrillScenario(QStringLiteral("Opening drive — chrome save"),
                                                QStringLiteral("saved from inside the film window"), &error);
        DrillScenario loaded;
        // An empty id means the save failed. Otherwise the scenario is loaded back, and its window
        // must equal the feed's own from and to. This drill stays in the store and is the second
        // available one pickerChecks expects.
        if (id.isEmpty() || !DrillScenarioStore::load(id, &loaded, &error))
            r.fail(QStringLiteral("SG-3 SAVE DRILL seam failed: %1").arg(error));
        else if (loaded.symbol != QLatin1String("ES") || loaded.fromMs != w->feed()->fromMs() ||
                 loaded.toMs != w->feed()->toMs())
            r.fail(QStringLiteral("SG-3 SAVE DRILL captured the wrong window (%1..%2, feed %3..%4)")
                       .arg(loaded.fromMs)
                       .arg(loaded.toMs)
                       .arg(w->feed()->fromMs())
                       .arg(w->feed()->toMs()));
        w->feed()->setSpeed(4);
        w->feed()->play();
        pumpTo(*w, 1719705595500, 15000);
        const PlaybookModel example = PlaybookModel::seedExample();
        const qint64 book = PlaybookStore::save(-1, QStringLiteral("Harness playbook"), example.toJsonText());
        int node = 0;
        // Takes the first decision node of the example; node stays 0 if there is none, which the
        // next check reports.
        for (const PlaybookNode& n : example.nodes)
            if (n.kind == PlaybookNode::Decision) {
                node = n.id;
                break;
            }
        // declareSetup is called inside this condition, so the check cannot be dropped without
        // dropping the declaration too. It has to come before the trade is opened, because the
        // grading below expects the setup on the trip.
        if (book < 1 || node < 1 || !w->declareSetup(book, node))
            r.fail(QStringLiteral("e9e82d: could not declare a playbook setup (snapshot=%1, node=%2)")
                       .arg(book)
                       .arg(node));
        w->simMarket(true);
        // The position is held for 4.5 seconds of tape, so there are prices to mark its best and
        // worst excursion from. The picture is taken while it is still open.
        pumpTo(*w, 1719705600000, 15000);
        r.save(*w, r.variant("_sim"));
        w->simFlattenAll();
        // A stale bracket parked for the next trade of another book must not reach this one.
        TradeStore::instance().recordBracket(QStringLiteral("ES"), 6950, 7100, QStringLiteral("SIM"), QString());
        // Counted before runItAgain, which is expected to move these fills to the ghosts and leave
        // the new attempt's list empty. The entry and the flatten should make at least two.
        const int recorded = int(w->attemptFills().size());
        w->runItAgain();
        if (w->attempt() != 2)
            r.fail(QStringLiteral("RUN IT AGAIN: attempt()=%1, want 2").arg(w->attempt()));
        if (recorded < 2)
            r.fail(QStringLiteral("ghost recorder: attempt 1 recorded %1 fills, want >=2").arg(recorded));
        if (w->ghostFills().size() != recorded || !w->attemptFills().isEmpty())
            r.fail(QStringLiteral("ghost rotation: ghosts=%1 (want %2), recorded=%3 (want 0)")
                       .arg(w->ghostFills().size())
                       .arg(recorded)
                       .arg(w->attemptFills().size()));
        // -1 stands for a missing chart and cannot equal a fill count, so that case fails the
        // comparison as well.
        const int track = w->chart() ? w->chart()->layers().get<GhostMarks>().fillCount() : -1;
        if (track != recorded)
            r.fail(QStringLiteral("ghost track not on the film chart (chart=%1, want %2)").arg(track).arg(recorded));
        if (w->simEngine()->positionFor(QStringLiteral("ES")).quantity != 0 ||
            !w->simEngine()->ordersFor(QStringLiteral("ES")).isEmpty())
            r.fail(QStringLiteral("RUN IT AGAIN left a dirty SIM book"));
        // Allows half a second of movement after the rewind, since the feed may already have
        // advanced a little.
        if (w->feed()->cursorUs() / 1000 > w->feed()->fromMs() + 500)
            r.fail(QStringLiteral("RUN IT AGAIN did not rewind (pos %1, from %2)")
                       .arg(w->feed()->cursorUs() / 1000)
                       .arg(w->feed()->fromMs()));
        // Attempt 2 trades at the same two tape times. No play() precedes it, so the feed must be
        // running after the restart or pumpTo uses up its budget. The setup is not declared again
        // either, yet the grading expects it on both attempts.
        pumpTo(*w, 1719705595500, 15000);
        w->simMarket(true);
        pumpTo(*w, 1719705600000, 15000);
        w->simFlattenAll();
        w->setScorecardVisible(true);
        events(10);
        // Attempts are numbered from 1. Grading attempt 1 here also shows that its trip is still
        // readable after the restart.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const GameFilmWindow::ComplianceGrade g = w->gradeAttempt(attempt);
            if (g.trips != 1)
                r.fail(QStringLiteral("e9e82d: attempt %1 graded %2 trips, want 1").arg(attempt).arg(g.trips));
            if (verdictOf(g, "SETUP NAMED") != int(Verdict::Pass))
                r.fail(
                    QStringLiteral("e9e82d: attempt %1 SETUP NAMED verdict=%2, want PASS (the declared setup did not "
                                   "reach the trip)")
                        .arg(attempt)
                        .arg(verdictOf(g, "SETUP NAMED")));
            // A drill records nothing these two rules could be judged on. Not evaluable is the
            // required answer; a pass would be an assumption.
            const int wrote = verdictOf(g, "WROTE IT UP"), temper = verdictOf(g, "TEMPER");
            if (wrote != int(Verdict::NotEvaluable) || temper != int(Verdict::NotEvaluable))
                r.fail(QStringLiteral("e9e82d: attempt %1 assumed a pass on a rule a drill records nothing for "
                                      "(wrote-up=%2, temper=%3)")
                           .arg(attempt)
                           .arg(wrote)
                           .arg(temper));
            // Pass and fail are both accepted for the stop rule. What is refused is a missing rule
            // (-99) or one left unjudged.
            const int stop = verdictOf(g, "STOP PLANNED");
            if (stop == -99 || stop == int(Verdict::NotEvaluable))
                r.fail(QStringLiteral("e9e82d: attempt %1 could not read STOP PLANNED, which is always readable from a "
                                      "closed trip")
                           .arg(attempt));
            // The two unjudged rules above already require notEvaluable to be at least 2, and
            // passed plus failed can never exceed the number of rules.
            if (g.notEvaluable < 2 || g.rules.size() < g.passed + g.failed)
                r.fail(QStringLiteral("e9e82d: attempt %1 grade shape wrong (pass=%2 fail=%3 n/e=%4 over %5 rules)")
                           .arg(attempt)
                           .arg(g.passed)
                           .arg(g.failed)
                           .arg(g.notEvaluable)
                           .arg(g.rules.size()));
            // Looks for at least one rule that came from the declared playbook itself, as opposed
            // to the general rules.
            if (attempt == 1 &&
                std::none_of(g.rules.cbegin(), g.rules.cend(),
                             [](const GameFilmWindow::ComplianceRule& rule) { return rule.setupCondition; }))
                r.fail(
                    QStringLiteral("e9e82d: the setup's own playbook conditions never reached the compliance sheet"));
        }
        r.save(*w, r.variant("_scorecard"));
        // The target lies 450 ms beyond the tape's window, so the pump lets the film run to its
        // end. The tag ids are read afterwards, while the window still exists.
        pumpTo(*w, 1719705604500, 15000);
        tagIds = w->attemptTagIds();
    }

    TradeStore& store = TradeStore::instance();
    TradeFilter sim;
    sim.account = QStringLiteral("SIM");
    TradeFilter noSim;
    noSim.excludeAccount = QStringLiteral("SIM");
    const int simCount = store.countTrades(sim);
    const int noSimCount = store.countTrades(noSim);
    // Both attempts must be in the journal under SIM, and a view without SIM must be empty. The
    // zero holds because the journal file is deleted at the start of the run and this run trades
    // on no other account.
    const bool scoped = simCount >= 2 && noSimCount == 0;
    std::fprintf(stderr, "gamefilmshot: SIM trades journaled=%d (account=SIM), default-view (NO SIM) count=%d -> %s\n",
                 simCount, noSimCount, scoped ? "OK" : "FAIL");
    if (!scoped)
        r.fail(QStringLiteral("SIM journal scope: simCount=%1 (want >=2), noSimCount=%2 (want 0)")
                   .arg(simCount)
                   .arg(noSimCount));
    // Checks size and ids before the loops below index them; ids under 1 count as not registered.
    if (tagIds.size() != 2 || tagIds.at(0) < 1 || tagIds.at(1) < 1) {
        r.fail(QStringLiteral("attempt tags not registered (got %1 ids)").arg(tagIds.size()));
    } else {
        QList<RoundTripTrade> byAttempt[2];
        for (int i = 0; i < 2; ++i) {
            TradeFilter f;
            f.tagIds = {tagIds.at(i)};
            // Leaves out open positions, so the count covers closed round trips.
            f.includeOpen = false;
            byAttempt[i] = store.trades(f);
        }
        std::fprintf(stderr, "gamefilmshot: attempt-tag isolation #1=%d #2=%d (want 1/1)\n", int(byAttempt[0].size()),
                     int(byAttempt[1].size()));
        for (int i = 0; i < 2; ++i)
            if (byAttempt[i].size() != 1)
                r.fail(QStringLiteral("attempt #%1 tag isolates %2 trades, want exactly 1")
                           .arg(i + 1)
                           .arg(byAttempt[i].size()));
        // first() needs a non-empty list, and a wrong count has been reported already. Attempt 2
        // had no bracket, so NaN, meaning no value, is expected for stop and R. A planned stop of
        // 6950 would be the bracket parked between the attempts.
        if (byAttempt[1].size() == 1) {
            const RoundTripTrade& t = byAttempt[1].first();
            if (!std::isnan(t.plannedStop) || !std::isnan(t.rMultiple))
                r.fail(QStringLiteral("stale parked bracket leaked into attempt 2 (plannedStop=%1, R=%2)")
                           .arg(t.plannedStop)
                           .arg(t.rMultiple));
        }
    }
    const QList<RoundTripTrade> simTrades = store.trades(sim);
    if (!simTrades.isEmpty()) {
        const RoundTripTrade& t = simTrades.first();
        // One of the two is enough: a trade may have gone only for or only against the position,
        // but both at zero means no replay price reached it.
        const bool moved = t.mfe > 0 || t.mae < 0;
        const bool tagged = t.tagIds.size() >= 2;
        std::fprintf(stderr, "gamefilmshot: SIM trade mfe=%.2f mae=%.2f tags=%d -> %s\n", t.mfe, t.mae,
                     int(t.tagIds.size()), moved && tagged ? "OK" : "FAIL");
        if (!moved)
            r.fail(
                QStringLiteral("SIM MFE/MAE never marked from the replay tape (mfe=%1, mae=%2)").arg(t.mfe).arg(t.mae));
        if (!tagged)
            r.fail(QStringLiteral("closed SIM trade missing session+attempt tags (have %1)").arg(t.tagIds.size()));
    }
}

// Badges, no tape and the bar replay (steps 5 to 7).
void chromeChecks(ShotRun& r, EngineHandle* engine, const QByteArray& tape, const QByteArray& bars) {
    {
        // 200 ticks make four seconds of tape, and both flags are set so that their badges show.
        // The pump stops two seconds in, before the tape ends.
        auto w = filmWindow(engine, GameFilmWindow::Mode::Film, shotTape(kTapeStart, 200, true, true), bars, {});
        w->show();
        events(20);
        w->feed()->setSpeed(4);
        w->feed()->play();
        pumpTo(*w, 1719705594000, 10000);
        r.save(*w, r.variant("_badges"));
    }
    {
        auto w = filmWindow(engine, GameFilmWindow::Mode::Film, shotTape(kTapeStart, 0, false, false), bars, {});
        w->show();
        events(20);
        r.save(*w, r.variant("_notape"));
    }
    {
        // A ten-minute window without ticks. Eleven fixture bars open within it, counting both
        // ends, so there is enough to replay bar by bar.
        const QByteArray tapeless = compact(QJsonObject{{"symbol", "ES"},
                                                        {"from", 1719705000000.0},
                                                        {"to", 1719705600000.0},
                                                        {"ticks", QJsonArray()},
                                                        {"count", 0}});
        auto w = filmWindow(engine, GameFilmWindow::Mode::Film, tapeless, bars, {});
        w->show();
        events(20);
        if (!w->barReplayActive() || w->barCount() < 5)
            r.fail(QStringLiteral("947757: bar replay did not arm on a tapeless window (active=%1, bars=%2)")
                       .arg(int(w->barReplayActive()))
                       .arg(w->barCount()));
        // Read before any scrub: at the start of the window no bar may be showing yet.
        if (w->barReplayBarsRevealed() != 0)
            r.fail(QStringLiteral("947757: %1 bars revealed before the clock moved").arg(w->barReplayBarsRevealed()));
        // Five minutes in, then back to one minute in. The number of revealed bars must shrink
        // again, which a reveal that only adds bars would not manage.
        w->scrubTo(1719705300000);
        events(5);
        const int64_t mid = w->barReplayBarsRevealed();
        w->scrubTo(1719705060000);
        events(5);
        const int64_t rewind = w->barReplayBarsRevealed();
        if (mid < 1 || rewind >= mid)
            r.fail(QStringLiteral("947757: bar clock did not clip both ways (mid=%1, after rewind=%2)")
                       .arg(mid)
                       .arg(rewind));
        // Returns to the five-minute point, so the labels and the picture are taken with bars on
        // the chart.
        w->scrubTo(1719705300000);
        events(5);
        const bool says = labelShows(*w, QStringLiteral("BAR REPLAY"));
        // Just visible labels are searched here, so a hidden tape label does no harm. Showing both
        // texts fails just as showing neither does.
        const bool claims = labelShows(*w, QStringLiteral("TAPE REPLAY"));
        if (!says || claims)
            r.fail(QStringLiteral("947757: chrome honesty (says BAR REPLAY=%1, calls it TAPE REPLAY=%2)")
                       .arg(int(says))
                       .arg(int(claims)));
        r.save(*w, r.variant("_barreplay"));
    }
    Q_UNUSED(tape);
}

// Returns the first top-level row whose cell matches exactly, or null. Look rows up again after
// reloadLibrary instead of keeping the pointer.
QTreeWidgetItem* rowWith(QTreeWidget* tree, int column, const QString& text) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(column) == text)
            return tree->topLevelItem(i);
    return nullptr;
}

// The scenario picker (step 8).
void pickerChecks(ShotRun& r) {
    // Starts 40 days before the pinned now, past the 28-day book limit but inside the 365-day tape
    // limit. The next scenario starts 400 days back, past both.
    DrillScenario fomc = scenario("FOMC drift — book aged out", "NQ", 1716249600000, 1716250500000,
                                  "tape-only by now (book claim ~28 days)");
    DrillScenario old = scenario("Old breakout — tape aged out", "ES", 1685145600000, 1685146500000,
                                 "kept for the note; can no longer replay");
    QString error;
    if (!DrillScenarioStore::save(&fomc, &error) || !DrillScenarioStore::save(&old, &error))
        r.fail(QStringLiteral("SG-3 picker seed save failed: %1").arg(error));
    SimGymDialog dialog;
    dialog.resize(720, 680);
    dialog.show();
    events(20);
    QTreeWidget* tree = dialog.libraryTree();
    int ok = 0, depthGone = 0, tapeGone = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QString tape = tree->topLevelItem(i)->text(4);
        ok += tape == QLatin1String("TAPE OK") ? 1 : 0;
        depthGone += tape == QLatin1String("DEPTH GONE") ? 1 : 0;
        tapeGone += tape == QLatin1String("TAPE GONE") ? 1 : 0;
    }
    std::fprintf(stderr, "gamefilmshot: SG-3 picker chips ok=%d depthGone=%d tapeGone=%d\n", ok, depthGone, tapeGone);
    // The two available drills come from storeChecks and from the save in filmChecks, so this
    // depends on both having run. The aged ones must be exactly one each, as seeded above.
    if (ok < 2 || depthGone != 1 || tapeGone != 1)
        r.fail(QStringLiteral("SG-3 picker availability chips wrong (ok=%1 depth=%2 tape=%3; want >=2/1/1)")
                   .arg(ok)
                   .arg(depthGone)
                   .arg(tapeGone));
    if (QTreeWidgetItem* gone = rowWith(tree, 4, QStringLiteral("TAPE GONE"))) {
        tree->setCurrentItem(gone);
        events(5);
        // The tolerance is under a second, enough for a form that drops milliseconds. The drill is
        // 400 days old while the picker's usual minimum is 365 days back, so clamping would move
        // it by weeks.
        if (std::llabs(dialog.fromMs() - old.fromMs) >= 1000)
            r.fail(QStringLiteral("SG-3 past-retention load clamped the date (form %1, scenario %2)")
                       .arg(dialog.fromMs())
                       .arg(old.fromMs));
        if (dialog.contextLine() != QStringLiteral("DRILL · %1").arg(old.name))
            r.fail(QStringLiteral("SG-3 contextLine missing the drill name: %1").arg(dialog.contextLine()));
    }
    r.save(dialog, r.variant("_scenarios"));

    // Starts three days after the pinned now. It is saved after the chip count and the picture, so
    // it affects neither, and the open dialog needs a reload to list it.
    DrillScenario future = scenario("Clock-skew homework — future window", "ES", 1719964800000, 1719965400000, "");
    if (!DrillScenarioStore::save(&future, &error))
        r.fail(QStringLiteral("SG-3 future seed save failed: %1").arg(error));
    dialog.reloadLibrary();
    QTreeWidgetItem* futureRow = rowWith(tree, 0, future.name);
    if (!futureRow) {
        r.fail(QStringLiteral("SG-3 future drill missing from the picker"));
    } else {
        tree->setCurrentItem(futureRow);
        events(5);
        if (std::llabs(dialog.fromMs() - future.fromMs) >= 1000)
            r.fail(QStringLiteral("SG-3 FUTURE-dated load silently snapped (form %1, scenario %2)")
                       .arg(dialog.fromMs())
                       .arg(future.fromMs));
        if (dialog.contextLine() != QStringLiteral("DRILL · %1").arg(future.name))
            r.fail(QStringLiteral("SG-3 future-load contextLine wrong: %1").arg(dialog.contextLine()));
        if (!dialog.honestyLabel()->isVisible() || !dialog.honestyLabel()->text().contains(QLatin1String("FUTURE")))
            r.fail(QStringLiteral("SG-3 future load shows no honesty label"));
        const QDate today = deskDateOf(kFilmNow);
        // The 400-day-old drill was selected before this one and needed a wider date range.
        // Loading another drill must bring the minimum back to 365 days before today.
        if (dialog.dateEdit()->minimumDate() != today.addDays(-365))
            r.fail(QStringLiteral("SG-3 min-date widening is sticky (min %1)")
                       .arg(dialog.dateEdit()->minimumDate().toString(Qt::ISODate)));
    }
    if (QTreeWidgetItem* oldRow = rowWith(tree, 0, old.name)) {
        tree->setCurrentItem(oldRow);
        events(5);
        // Changing the date by hand means the form no longer describes the saved drill, so its
        // name must go. The new date is today, within retention, so the warning must go too.
        dialog.dateEdit()->setDate(deskDateOf(kFilmNow));
        events(1);
        if (dialog.contextLine() != QStringLiteral("SIM DRILL"))
            r.fail(QStringLiteral("SG-3 manual edit kept the drill name: %1").arg(dialog.contextLine()));
        if (dialog.honestyLabel()->isVisible())
            r.fail(QStringLiteral("SG-3 honesty label shown for an in-retention manual pick"));
        // Back to the date 400 days ago, this time by hand: the warning must appear for a typed
        // date as it does for a loaded drill, and name the 365-day limit.
        dialog.dateEdit()->setDate(deskDateOf(old.fromMs));
        events(1);
        if (!dialog.honestyLabel()->isVisible() || !dialog.honestyLabel()->text().contains(QLatin1String("365")))
            r.fail(QStringLiteral("SG-3 manual past-retention pick hides the honesty label"));
    }
}

// The clock clip, honest fills, dead tape and blind (steps 9 to 12).
void honestyChecks(ShotRun& r, EngineHandle* engine, const QByteArray& tape, const QByteArray& bars) {
    {
        auto w = filmWindow(engine, GameFilmWindow::Mode::Film, tape, bars, {});
        w->show();
        events(30);
        w->feed()->setSpeed(4);
        w->feed()->play();
        pumpTo(*w, 1719705598000, 15000);
        events(10);
        // Start of the clock's minute in seconds, the unit of the bars: a cursor at 1719705598 s
        // gives 1719705540. The fixture also holds a bar at 1719705600, so a chart that showed the
        // whole series would fail.
        const int64_t clockMinute = w->feed()->cursorUs() / 60000000 * 60;
        const int64_t lastBar = w->chart()->series().lastBarTimeSec();
        if (lastBar > clockMinute)
            r.fail(QStringLiteral("W14 clock-clip: chart shows a FUTURE candle (lastBar=%1 > clockMinute=%2)")
                       .arg(lastBar)
                       .arg(clockMinute));
        if (!w->chart()->series().isFilmMode())
            r.fail(QStringLiteral("W14 clock-clip: film chart is not in replay mode"));
        r.save(*w, r.variant("_clockclip"));
    }
    {
        const auto fail = [&](const QString& text) { r.fail(QStringLiteral("W14 honest-fill: ") + text); };
        // Filled through the signal handlers below, which capture it by reference. fills counts
        // signals, while qty and price keep the latest one.
        struct Counter {
            int fills = 0;
            int qty = 0;
            double price = 0;
        };
        PaperTradingEngine honest;
        honest.setQueueAwareFills(true);
        Counter a;
        QObject::connect(&honest, &PaperTradingEngine::filled, &honest,
                         [&a](const QString&, bool, int q, double p, const QString&, bool) {
                             ++a.fills;
                             a.qty = q;
                             a.price = p;
                         });
        // A limit for 5 at 7000. The trades that follow at 7000 add up to 1 and then 3, both short
        // of 5, so neither may fill it.
        honest.submit(QStringLiteral("ES"), true, 5, 7000, false, 0, 0, 0.25, BracketMode::Single);
        honest.onReplayTrade(QStringLiteral("ES"), 7000, 1, false);
        if (a.fills != 0)
            fail(QStringLiteral("a grazed limit FILLED (%1 fills) — the free fill this closes").arg(a.fills));
        if (honest.positionFor(QStringLiteral("ES")).quantity != 0)
            fail(QStringLiteral("grazed limit opened a position"));
        honest.onReplayTrade(QStringLiteral("ES"), 7000, 2, false);
        if (a.fills != 0)
            fail(QStringLiteral("limit filled before at-price volume cleared its size"));
        // One lot trading below the limit proves the price went through. The whole order must then
        // fill, 5 lots in one signal, at its own 7000 and not at 6999.75.
        honest.onReplayTrade(QStringLiteral("ES"), 6999.75, 1, false);
        if (a.fills != 1 || a.qty != 5)
            fail(QStringLiteral("a through-trade did not fully fill the limit (fills=%1 qty=%2)")
                     .arg(a.fills)
                     .arg(a.qty));
        else if (std::fabs(a.price - 7000) > 1e-6)
            fail(QStringLiteral("limit filled AWAY from its price (%1)").arg(a.price));
        // The same order without queue-aware fills. A single touch of 7000 must fill it, so the
        // stricter rule stays limited to engines that asked for it.
        PaperTradingEngine live;
        Counter b;
        QObject::connect(&live, &PaperTradingEngine::filled, &live,
                         [&b](const QString&, bool, int, double, const QString&, bool) { ++b.fills; });
        live.submit(QStringLiteral("ES"), true, 5, 7000, false, 0, 0, 0.25, BracketMode::Single);
        live.onLiveTrade(QStringLiteral("ES"), 7000);
        if (b.fills != 1)
            fail(QStringLiteral("live engine changed first-touch semantics (fills=%1)").arg(b.fills));
        std::fprintf(stderr, "gamefilmshot: W14 honest-fill checks done\n");
    }
    {
        // Two bursts of 20 ticks, 50 ms apart within a burst, starting 30 seconds from each other.
        // The silence between lasts from 592950 to 622000, about 29 seconds.
        QJsonArray ticks;
        for (int k = 0; k < 20; ++k)
            ticks.append(
                QJsonObject{{"t", double((1719705592000 + 50 * k) * 1000)}, {"p", 7000}, {"s", 2}, {"side", "b"}});
        for (int k = 0; k < 20; ++k)
            ticks.append(
                QJsonObject{{"t", double((1719705622000 + 50 * k) * 1000)}, {"p", 7001}, {"s", 2}, {"side", "b"}});
        const QByteArray dead = compact(
            QJsonObject{{"symbol", "ES"}, {"from", 1719705591950.0}, {"to", 1719705623050.0}, {"ticks", ticks}});
        auto w = filmWindow(engine, GameFilmWindow::Mode::Film, dead, {}, {}, QSize(1200, 800));
        w->feed()->setSkipDeadTape(true);
        w->feed()->setSpeed(1);
        w->feed()->play();
        QElapsedTimer wall;
        wall.start();
        // Pumps by hand for at most four seconds. At speed 1 that cannot cover the silence, so
        // reaching the second burst shows the clock jumped over it.
        while (wall.elapsed() < 4000 && w->feed()->state() != ReplayFeed::Finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const int64_t pos = w->feed()->cursorUs() / 1000;
        if (pos < 1719705622000)
            r.fail(
                QStringLiteral("W14 skip-dead: clock did not jump the 30s dead gap (pos=%1ms behind gap end) at 1x in "
                               "4s wall")
                    .arg(1719705622000 - pos));
    }
    {
        // Built by hand instead of through filmWindow, because blind mode has to be on before the
        // fixture is loaded and filmWindow loads it at once.
        auto w = std::make_unique<GameFilmWindow>(engine, GameFilmWindow::Mode::Drill);
        w->resize(1560, 940);
        w->setBlindMode(true);
        if (!w->isBlind())
            r.fail(QStringLiteral("W14 blind: setBlindMode(true) did not stick in Sim mode"));
        w->startFromFixture(QStringLiteral("ES"), tape, bars, {});
        w->show();
        events(20);
        const QString day = QDateTime::fromMSecsSinceEpoch(kTapeStart).toString(QStringLiteral("yyyy-MM-dd"));
        // Hidden labels are searched as well, so the date may not sit in a label that could be
        // shown later.
        if (labelShows(*w, day, false))
            r.fail(QStringLiteral("W14 blind: the session date leaked into the header"));
        w->feed()->setSpeed(4);
        w->feed()->play();
        pumpTo(*w, 1719705594000, 8000);
        w->feed()->pause();
        // Position before the scrub, read after pausing so playback cannot move it. The scrub then
        // asks for the very end of the tape, and more than 100 ms of forward movement counts as a
        // peek.
        const int64_t p = w->feed()->cursorUs() / 1000;
        w->scrubTo(w->feed()->toMs());
        events(10);
        const int64_t after = w->feed()->cursorUs() / 1000;
        if (after > p + 100)
            r.fail(QStringLiteral("W14 blind: forward scrub PEEKED ahead (%1 → %2)").arg(p).arg(after));
        r.save(*w, r.variant("_blind"));
    }
}

} // namespace

// Sets up a clean sandbox, runs the five groups of checks in order and reports one line. The
// result goes to stderr and to a text file beside the pictures, so "shot.png" leads to "shot.txt".
// Returns 0 on a pass and 1 otherwise, however many checks failed.
int runGameFilmShot(const SelfTestRun& run) {
    // Comes before the data path is looked up, so that the deletions below act on the sandbox. The
    // returned object is held until the function ends.
    const auto settings = enterHarnessRun(run.app, QStringLiteral("gamefilmshot"), HarnessIsolation::Sandbox);
    ShotRun r;
    r.path = run.value;
    QString resultPath = r.path;
    if (resultPath.endsWith(QLatin1String(".png")))
        resultPath.chop(4);
    resultPath += QStringLiteral(".txt");
    const auto finish = [&](const QByteArray& line) {
        std::fprintf(stderr, "%s\n", line.constData());
        QFile out(resultPath);
        if (out.open(QIODevice::WriteOnly | QIODevice::Text))
            out.write(line + '\n');
    };
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    QLockFile lock(data + QStringLiteral("/gamefilmshot.lock"));
    // Zero turns off expiry by age. Qt's default is 30 seconds, and a longer run could otherwise
    // lose its lock to a second instance.
    lock.setStaleLockTime(0);
    // Does not wait. The lock must be held before anything is deleted below, or a second run would
    // wipe the journal and drills of the one in progress.
    if (!lock.tryLock(0)) {
        finish("gamefilmshot: FAIL another harness instance is running (sandbox lock held) — re-run when it exits");
        return 1;
    }
    // Must happen before the trade store is first used. The counts in the checks, such as one
    // listed drill and no trades outside SIM, assume that both stores start empty.
    QFile::remove(data + QStringLiteral("/journal.db"));
    QDir(DrillScenarioStore::dirPath()).removeRecursively();
    applyDarkTheme(run.app);
    EngineHandle engine;
    // Pins the clock before a window or store check runs; ages and retention classes are worked
    // out against this value.
    fixedNowMsRef() = kFilmNow;
    const QByteArray tape = shotTape(kTapeStart, 600, false, false);
    const QByteArray bars = shotBars();

    // The order matters: storeChecks needs an empty drill store, and pickerChecks counts the
    // drills that storeChecks and filmChecks leave behind.
    storeChecks(r);
    filmChecks(r, &engine, tape, bars);
    chromeChecks(r, &engine, tape, bars);
    pickerChecks(r);
    honestyChecks(r, &engine, tape, bars);

    if (r.failures.isEmpty()) {
        finish("gamefilmshot: PASS (11 renders + SIM journal-scope/MFE-MAE/tag + GF-3 depth replay/scrub-reseed + SG-2 "
               "attempt-isolation/bracket-clear + SG-3 scenario store/picker + W14 "
               "clock-clip/honest-fill/skip-dead/blind assertions)");
        return 0;
    }
    finish("gamefilmshot: FAIL " + r.failures.join(QStringLiteral("; ")).toUtf8());
    return 1;
}

} // namespace quorvane::switches
