// The wall layout store with injected hooks and screens over a settings store of its own whose
// writes can be made to fail: capture, read back, apply with every failure of the table and its
// log text, floating windows placed, folded or lost, rename, delete, the commands kept in step.
#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QRegion>
#include <QSignalSpy>

#include <atomic>
#include <memory>

#include "Sandbox.h"
#include "core/Logging.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/WallLayoutManager.h"

using namespace quorvane;

namespace {

// The tests drive a real layout manager through hooks that hand out the fixture's own data and
// record what the manager asks for. A test sets fixture members, calls the manager, then checks
// four things: the signals, the new log text, the command registry and the settings store. The
// hooks read the fixture at call time, so a test can change screens or outcomes between two calls
// on one manager. Write failures come from this global flag, because QSettings takes plain
// functions for a custom format and they cannot reach the fixture. The flag and the registry
// outlive a test, so they are reset before and after it.
std::atomic<bool> g_wallWritesFail{false};

// A settings format whose writes fail on demand, so that a write error is real and not faked
// (permissions do not stop a test running as root).
bool wallReadStore(QIODevice& device, QSettings::SettingsMap& map) {
    QDataStream in(&device);
    in >> map;
    // A stream that ends early or holds damaged data makes QSettings see a failed read instead of
    // a half-filled map.
    return in.status() == QDataStream::Ok;
}

bool wallWriteStore(QIODevice& device, const QSettings::SettingsMap& map) {
    // The check comes before anything is streamed. QSettings turns the false return into an error
    // status, which is what the manager's "settings write error" paths depend on.
    if (g_wallWritesFail.load())
        return false;
    QDataStream out(&device);
    out << map;
    return out.status() == QDataStream::Ok;
}

QSettings::Format wallFormat() {
    // The function-local static registers the format on the first call only. QSettings has a small
    // fixed number of custom format slots, and a fresh format per call would also separate objects
    // that must read the same file the same way.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("wltest"), wallReadStore, wallWriteStore);
    return format;
}

// Reads the log in instalments, so that a check sees only text written since the previous call.
// Tests call next() just to discard older lines before the step they want to observe.
struct LogTail {
    qsizetype seen = 0;
    QByteArray next() {
        QFile f(QString::fromStdString(logFilePath()));
        // A log that cannot be opened counts as empty, which also sets the position back to zero.
        const QByteArray all = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const QByteArray fresh = all.mid(seen);
        seen = all.size();
        return fresh;
    }
};

// Builds a screen whose model is derived from its name, so "Left" becomes "View Left".
// Manufacturer and pixel ratio are the same for the test screens, leaving name, model, serial
// number and geometry to tell them apart.
WallScreenRecord screen(const char* name, const char* serial, QRect geometry) {
    WallScreenRecord r;
    r.name = QLatin1String(name);
    r.manufacturer = QStringLiteral("Acme");
    r.model = QStringLiteral("View ") + QLatin1String(name);
    r.serialNumber = QLatin1String(serial);
    r.geometry = geometry;
    r.devicePixelRatio = 2.0;
    return r;
}

class WallLayoutManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Logging opens its file in the current sandbox; an earlier test's file is gone.
        shutdownLogging();
        initLogging();
        // Throws away whatever logging wrote while starting, so the first read in a test holds
        // only lines from that test.
        log.next();
        g_wallWritesFail = false;
        CommandRegistry::instance().clearForTest();
        storePath = sandbox.path(QStringLiteral("wall-store.wl"));
        // The two screens touch: the left one spans x 0 to 2560 and the right one starts at 2560.
        // The default floating window lies wholly on the right one, 100 pixels in from its left
        // and top edges, and carries two docks, so dock counts and window counts differ.
        left = screen("Left", "SN-L", QRect(0, 0, 2560, 1440));
        right = screen("Right", "SN-R", QRect(2560, 0, 1920, 1080));
        screens = {left, right};
        WallFloatRecord onRight;
        onRight.docks = {QStringLiteral("news-feed-panel"), QStringLiteral("halts-panel")};
        onRight.geometry = QRect(2660, 100, 960, 540);
        onRight.screen = right;
        floats = {onRight};
    }
    void TearDown() override {
        g_wallWritesFail = false;
        CommandRegistry::instance().clearForTest();
    }

    // Returns a fresh set of hooks bound to this fixture. Changing a member such as screens or
    // placeOk affects managers that already exist, but removing a hook needs a changed copy and a
    // new manager built from it. The lambdas hold a bare this, so a manager must not outlive the
    // fixture; those in the tests are locals of the test body.
    WallLayoutHooks hooks() {
        WallLayoutHooks h;
        h.saveDockState = [this] { return dockState; };
        h.restoreDockState = [this](const QByteArray& state) {
            // The state is recorded even when the restore is then refused, so an empty list proves
            // that the hook was not reached.
            restored.append(state);
            return restoreOk;
        };
        h.saveMainGeometry = [] { return QByteArray("geometry-bytes"); };
        h.restoreMainGeometry = [this](const QByteArray& g) {
            restoredGeometry = g;
            return true;
        };
        h.currentMainScreen = [this] { return left; };
        h.openPanelKeys = [] { return QStringList{"watchlist", "domV2", "chartCanvas"}; };
        h.extraPanels = [] { return QStringLiteral("[{\"type\":\"domV2\"}]"); };
        h.restoreExtraPanels = [this](const QString& text) { restoredExtras = text; };
        h.preopenPanels = [this](const QStringList& keys) { preopened = keys; };
        h.floatingWindows = [this] { return floats; };
        h.placeFloatingWindow = [this](const QStringList& docks, const QRect& rect) {
            placed.append({docks, rect});
            return placeOk;
        };
        // The return value is the number of docks reported as moved. With foldMoves at 1 and two
        // docks passed in, both are recorded but only one is reported as folded, and the manager
        // has to count the other as lost.
        h.foldIntoMain = [this](const QStringList& docks) {
            foldedDocks += docks;
            return foldMoves < 0 ? int(docks.size()) : foldMoves;
        };
        h.canApply = [this] { return canApply; };
        h.currentScreens = [this] { return screens; };
        // The caller owns the settings object, and every call opens a new one on the same path and
        // format as store(), so the manager and the checks look at the same data.
        h.openSettings = [this] { return std::make_unique<QSettings>(storePath, wallFormat()); };
        return h;
    }
    std::unique_ptr<QSettings> store() { return std::make_unique<QSettings>(storePath, wallFormat()); }
    // Writes an entry without going through the manager, which lets a test store meta text that a
    // capture would not produce. It needs g_wallWritesFail to be false, and sync() pushes the data
    // out before a manager reads it.
    void writeRaw(const QString& slug, const QString& meta, const QByteArray& dock) {
        auto s = store();
        s->setValue(QStringLiteral("wallLayouts/") + slug + QStringLiteral("/meta"), meta);
        s->setValue(QStringLiteral("wallLayouts/") + slug + QStringLiteral("/dockState"), dock);
        s->sync();
    }
    // Lists the slugs present in the store itself, independent of what the manager reports.
    QStringList slugs() {
        auto s = store();
        s->beginGroup(QStringLiteral("wallLayouts"));
        return s->childGroups();
    }
    // Looks a command up by id. An unknown id gives a default Command, so a later comparison of
    // its title fails as an ordinary expectation.
    static Command command(const QString& id) {
        for (const Command& c : CommandRegistry::instance().all())
            if (c.id == id)
                return c;
        return {};
    }

    // Declared first, so it is destroyed after the other members.
    testkit::Sandbox sandbox;
    LogTail log;
    QString storePath;
    WallScreenRecord left, right;
    QList<WallScreenRecord> screens;
    QList<WallFloatRecord> floats;
    QByteArray dockState = QByteArray("<?xml version=\"1.0\"?><QtAdvancedDockingSystem/>");
    QList<QByteArray> restored;
    QByteArray restoredGeometry;
    QString restoredExtras;
    QStringList preopened;
    QList<QPair<QStringList, QRect>> placed;
    QStringList foldedDocks;
    // A negative value means that the fold hook reports all docks it was given as moved; zero or
    // more is reported as it stands.
    int foldMoves = -1;
    bool restoreOk = true;
    bool placeOk = true;
    bool canApply = true;
};

} // namespace

// Pins the slug rules. Letters are lowered, a run of other characters becomes one hyphen, and
// hyphens at the ends are dropped. Accented letters count as other characters: in "Écran Ünö 2"
// the first letter goes, " Ü" becomes one hyphen and "ö " another, giving "cran-n-2". A name with
// nothing left falls back to "layout", so a slug is not empty.
TEST(WallSlugify, Cases) {
    struct Case {
        const char* name;
        const char* slug;
    } cases[] = {
        {"  TRADING  ", "trading"},
        {"Founder Wall", "founder-wall"},
        {"TRADING?", "trading"},
        {"???", "layout"},
        {"", "layout"},
        {"a--b__c", "a-b-c"},
        {"Écran Ünö 2", "cran-n-2"},
        {"ÉÜ", "layout"},
        {"Desk #3 (left)", "desk-3-left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wallSlugify(QString::fromUtf8(c.name)), QLatin1String(c.slug)) << c.name;
}

TEST_F(WallLayoutManagerTest, CaptureStoresEverythingAndRegistersItsCommand) {
    WallLayoutManager manager(hooks());
    // Asking about a name that was not captured gives empty answers instead of an error.
    EXPECT_TRUE(manager.layoutNames().isEmpty());
    EXPECT_FALSE(manager.hasLayout(QStringLiteral("Founder Wall")));
    EXPECT_TRUE(manager.commandIdFor(QStringLiteral("Founder Wall")).isEmpty());

    QSignalSpy changed(&manager, &WallLayoutManager::layoutsChanged);
    // Taken before the capture, so the stored time can be checked with a lower bound and without a
    // fixed clock.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The spaces around the name are trimmed before it is stored, logged and used for the slug,
    // which is why the checks below use "Founder Wall".
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("  Founder Wall ")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(log.next().contains("wallLayouts: captured \"Founder Wall\" (1 floating, 3 panels)"));
    EXPECT_EQ(slugs(), QStringList{"founder-wall"});
    EXPECT_EQ(manager.commandIdFor(QStringLiteral("Founder Wall")), QStringLiteral("layout.wall.founder-wall"));
    const Command c = command(QStringLiteral("layout.wall.founder-wall"));
    EXPECT_EQ(c.title, QStringLiteral("Workspace: Wall Layout - Founder Wall"));
    EXPECT_EQ(c.category, QStringLiteral("Workspace"));
    EXPECT_TRUE(c.shortcut.isEmpty());

    const auto data = manager.loadLayout(QStringLiteral("Founder Wall"));
    // Must be an assertion, since the lines after it dereference the optional.
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->version, 1);
    EXPECT_EQ(data->name, QStringLiteral("Founder Wall"));
    EXPECT_GE(data->savedAtMs, before);
    EXPECT_EQ(data->dockState, dockState);
    EXPECT_EQ(data->mainGeometry, QByteArray("geometry-bytes"));
    EXPECT_EQ(data->panelKeys, (QStringList{"watchlist", "domV2", "chartCanvas"}));
    EXPECT_EQ(data->extraPanels, QStringLiteral("[{\"type\":\"domV2\"}]"));
    EXPECT_EQ(data->mainScreen.serialNumber, left.serialNumber);
    EXPECT_EQ(data->mainScreen.geometry, left.geometry);
    // Stops the test before floats[0] is read from an empty list.
    ASSERT_EQ(data->floats.size(), 1);
    EXPECT_EQ(data->floats[0].docks, floats[0].docks);
    EXPECT_EQ(data->floats[0].geometry, floats[0].geometry);
    EXPECT_EQ(data->floats[0].screen.serialNumber, right.serialNumber);
    EXPECT_EQ(data->floats[0].screen.model, right.model);
    EXPECT_DOUBLE_EQ(data->floats[0].screen.devicePixelRatio, 2.0);
    EXPECT_TRUE(data->floats[0].visible);

    // A second manager over the same store registers the stored layout's command afresh.
    CommandRegistry::instance().clearForTest();
    WallLayoutManager again(hooks());
    EXPECT_TRUE(CommandRegistry::instance().contains(QStringLiteral("layout.wall.founder-wall")));
}

// A slug identifies a stored entry, while a layout is found by its display name. "Trading" and
// "TRADING?" both reduce to "trading", so the second gets "trading-2" and does not replace the
// first. Capturing "Trading" again finds the same name and reuses its slug, so the store still
// holds two entries.
TEST_F(WallLayoutManagerTest, SlugsAreUniqueAndACaptureUnderAnExistingNameOverwrites) {
    WallLayoutManager manager(hooks());
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("Trading")));
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("TRADING?")));
    EXPECT_EQ(manager.commandIdFor(QStringLiteral("TRADING?")), QStringLiteral("layout.wall.trading-2"));
    dockState = QByteArray("second state");
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("Trading")));
    EXPECT_EQ(slugs(), (QStringList{"trading", "trading-2"}));
    EXPECT_EQ(manager.loadLayout(QStringLiteral("Trading"))->dockState, QByteArray("second state"));
    EXPECT_EQ(manager.layoutNames(), (QStringList{"Trading", "TRADING?"}));
}

// Walks through the reasons for refusing a capture. A blank name is turned down without a log
// line, while the other three reasons leave one.
TEST_F(WallLayoutManagerTest, CaptureRefusals) {
    WallLayoutManager manager(hooks());
    EXPECT_FALSE(manager.captureLayout(QStringLiteral("   ")));
    EXPECT_TRUE(log.next().isEmpty());

    dockState.clear();
    EXPECT_FALSE(manager.captureLayout(QStringLiteral("Early")));
    EXPECT_TRUE(
        log.next().contains("wallLayouts: capture \"Early\" refused: empty dock state (dock manager not ready?)"));

    WallLayoutHooks noDock = hooks();
    noDock.saveDockState = nullptr;
    WallLayoutManager blind(noDock);
    EXPECT_FALSE(blind.captureLayout(QStringLiteral("Blind")));
    EXPECT_TRUE(log.next().contains("wallLayouts: capture without a saveDockState hook"));

    dockState = QByteArray("state");
    g_wallWritesFail = true;
    EXPECT_FALSE(manager.captureLayout(QStringLiteral("Torn")));
    EXPECT_TRUE(log.next().contains("wallLayouts: capture \"Torn\" failed: settings write error"));
    // The command may be registered only after the write has succeeded; otherwise it would point
    // at a layout that is not stored.
    EXPECT_FALSE(CommandRegistry::instance().contains(QStringLiteral("layout.wall.torn")));
    g_wallWritesFail = false;
    // Checked with writes allowed again and through a newly opened store, so a leftover from the
    // failed capture would show up here.
    EXPECT_TRUE(slugs().isEmpty());
}

TEST_F(WallLayoutManagerTest, ApplyFailuresCarryTheirReasonsAndLogLines) {
    WallLayoutManager manager(hooks());
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("Pit")));
    // These entries are written after manager was built, yet it must still find "Hollow" and
    // "Future" by name below, so lookups have to go to the store and not to a list made at
    // construction.
    writeRaw(QStringLiteral("unversioned"), QStringLiteral("{\"name\":\"Old\"}"), "x");
    writeRaw(QStringLiteral("hollow"), QStringLiteral("{\"version\":1,\"name\":\"Hollow\",\"floats\":[]}"),
             QByteArray());
    writeRaw(QStringLiteral("future"),
             QStringLiteral("{\"version\":2,\"name\":\"Future\",\"floats\":[],\"shape\":\"new\"}"), "future-state");
    QSignalSpy failed(&manager, &WallLayoutManager::layoutApplyFailed);
    log.next();

    // An unreadable layout is neither listed nor given a command.
    WallLayoutManager lister(hooks());
    EXPECT_FALSE(CommandRegistry::instance().contains(QStringLiteral("layout.wall.unversioned")));
    EXPECT_TRUE(CommandRegistry::instance().contains(QStringLiteral("layout.wall.future")));
    // "Hollow" is listed although it cannot be applied: its meta is readable, and the empty dock
    // state matters only when applying.
    EXPECT_EQ(lister.layoutNames(), (QStringList{"Future", "Hollow", "Pit"}));

    // The signal and the log can differ, so they have separate columns. For the hollow layout the
    // signal carries the display name "Hollow", while the log line uses the slug and a shorter
    // reason.
    struct Row {
        const char* name;
        const char* reported;
        const char* reason;
        const char* logLine;
    } rows[] = {
        {"Nowhere", "Nowhere", "unknown layout", "wallLayouts: apply \"Nowhere\" failed: unknown layout"},
        {"Hollow", "Hollow", "stored dock state is empty (incomplete capture — re-capture this layout)",
         "wallLayouts: apply \"hollow\" failed: empty dock state"},
    };
    for (const Row& r : rows) {
        failed.clear();
        EXPECT_FALSE(manager.applyLayout(QString::fromUtf8(r.name))) << r.name;
        // Checked as an assertion because the next lines index into the recorded signal.
        ASSERT_EQ(failed.count(), 1) << r.name;
        EXPECT_EQ(failed[0][0].toString(), QString::fromUtf8(r.reported));
        EXPECT_EQ(failed[0][1].toString(), QString::fromUtf8(r.reason));
        EXPECT_TRUE(log.next().contains(r.logLine)) << r.logLine;
    }
    EXPECT_TRUE(restored.isEmpty()) << "an empty dock state never reaches the restore hook";

    // A layout whose meta turns unreadable after its command was registered: the command
    // fails with the read error, reported under the slug.
    struct Broken {
        const char* slug;
        const char* meta;
        const char* reason;
    } broken[] = {{"no-meta", "", "no stored meta"},
                  {"torn", "{\"version\":1,", "unparseable meta"},
                  {"unversioned", "{\"name\":\"Old\"}", "missing or invalid schema version"},
                  {"fractional", "{\"version\":1.5,\"name\":\"Old\"}", "missing or invalid schema version"},
                  {"nameless", "{\"version\":1,\"name\":\"\"}", "missing layout name"}};
    for (const Broken& b : broken) {
        // A readable meta is stored first, since the constructor registers commands only for
        // layouts it can read. The entry is then overwritten under the same slug, so the command
        // exists while its layout no longer loads.
        writeRaw(QLatin1String(b.slug), QStringLiteral("{\"version\":1,\"name\":\"Tmp %1\"}").arg(b.slug), "x");
        WallLayoutManager registering(hooks());
        writeRaw(QLatin1String(b.slug), QString::fromUtf8(b.meta), "x");
        // The spy sits on registering because that is the manager whose constructor saw a readable
        // meta for this slug.
        QSignalSpy failedHere(&registering, &WallLayoutManager::layoutApplyFailed);
        log.next();
        // exec() returns true although the layout fails to apply, so the failure shows only in the
        // signal and the log.
        EXPECT_TRUE(CommandRegistry::instance().exec(QStringLiteral("layout.wall.") + QLatin1String(b.slug)));
        ASSERT_EQ(failedHere.count(), 1) << b.slug;
        // With no readable meta there is no display name to report, so the slug stands in for it.
        EXPECT_EQ(failedHere[0][0].toString(), QLatin1String(b.slug));
        EXPECT_EQ(failedHere[0][1].toString(), QLatin1String(b.reason));
        EXPECT_TRUE(log.next().contains(QByteArray("wallLayouts: apply \"") + b.slug + "\" failed: " + b.reason))
            << b.slug;
    }

    // Refused while start-up runs, then applied once it may.
    canApply = false;
    failed.clear();
    EXPECT_FALSE(manager.applyLayout(QStringLiteral("Pit")));
    ASSERT_EQ(failed.count(), 1);
    // This refusal reports the slug "pit", not the name "Pit", unlike the failed restore further
    // down.
    EXPECT_EQ(failed[0][0].toString(), QStringLiteral("pit"));
    EXPECT_EQ(failed[0][1].toString(), QStringLiteral("startup in progress"));
    EXPECT_TRUE(log.next().contains("wallLayouts: apply \"pit\" refused: startup in progress"));
    canApply = true;
    EXPECT_TRUE(manager.applyLayout(QStringLiteral("Pit")));

    // A refused dock-state restore fails with the display name and no log line.
    restoreOk = false;
    failed.clear();
    // Drops the line from the successful apply above, so the check below looks only at the refused
    // restore.
    log.next();
    EXPECT_FALSE(manager.applyLayout(QStringLiteral("Pit")));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), QStringLiteral("Pit"));
    EXPECT_EQ(failed[0][1].toString(), QStringLiteral("dock state restore failed"));
    EXPECT_FALSE(log.next().contains("wallLayouts: apply"));
    restoreOk = true;

    // A newer schema with members this build does not know still applies.
    restored.clear();
    // The stored version is 2 while captures write 1, and the entry has an extra member. A valid
    // higher version is accepted and unknown members are ignored.
    EXPECT_TRUE(manager.applyLayout(QStringLiteral("Future")));
    EXPECT_EQ(restored, QList<QByteArray>{QByteArray("future-state")});
}

TEST_F(WallLayoutManagerTest, FloatingWindowsArePlacedFoldedOrLost) {
    // Both extra windows copy the default one and differ in a single respect, so either being
    // placed would raise the count of placed windows above one.
    WallFloatRecord hidden = floats[0];
    hidden.visible = false;
    hidden.docks = {QStringLiteral("hidden-panel")};
    WallFloatRecord empty = floats[0];
    empty.docks.clear();
    floats.append(hidden);
    floats.append(empty);
    WallLayoutManager manager(hooks());
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("Desk")));
    QSignalSpy applied(&manager, &WallLayoutManager::layoutApplied);
    QSignalSpy fallback(&manager, &WallLayoutManager::layoutAppliedWithFallback);

    // Same monitors, moved: the window is carried proportionally onto the right screen.
    right.geometry = QRect(2560, 0, 3840, 2160);
    screens = {left, right};
    ASSERT_TRUE(manager.applyLayout(QStringLiteral("Desk")));
    ASSERT_EQ(placed.size(), 1) << "hidden and dockless windows are left alone";
    EXPECT_EQ(placed[0].first, floats[0].docks);
    // The expected value comes from wallMapRect() itself, so this checks which rectangles are
    // passed in, not the arithmetic of the mapping.
    EXPECT_EQ(placed[0].second, wallMapRect(floats[0].geometry, floats[0].screen.geometry, right.geometry));
    EXPECT_EQ(preopened, (QStringList{"watchlist", "domV2", "chartCanvas"}));
    EXPECT_EQ(restoredExtras, QStringLiteral("[{\"type\":\"domV2\"}]"));
    EXPECT_EQ(restoredGeometry, QByteArray("geometry-bytes"));
    // A clean apply raises layoutApplied alone; once a dock is folded or lost,
    // layoutAppliedWithFallback is raised in its place.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(fallback.count(), 0);
    EXPECT_TRUE(log.next().contains("wallLayouts: applied \"Desk\" (0 folded, 0 lost)"));

    // The right monitor is gone: its docks fold into the main window, one of them refused.
    screens = {left};
    foldMoves = 1;
    applied.clear();
    ASSERT_TRUE(manager.applyLayout(QStringLiteral("Desk")));
    EXPECT_EQ(foldedDocks, floats[0].docks);
    EXPECT_EQ(applied.count(), 0);
    ASSERT_EQ(fallback.count(), 1);
    // Argument 1 is the number of docks folded and argument 2 the number lost. Of the two docks
    // the hook reports one as moved, which leaves one lost.
    EXPECT_EQ(fallback[0][1].toInt(), 1);
    EXPECT_EQ(fallback[0][2].toInt(), 1);

    // Without the fold hook the docks are lost, and a placement refused counts as lost too.
    WallLayoutHooks noFold = hooks();
    noFold.foldIntoMain = nullptr;
    WallLayoutManager plain(noFold);
    QSignalSpy plainFallback(&plain, &WallLayoutManager::layoutAppliedWithFallback);
    // The right screen is still missing here, so the window has no screen and there is no hook to
    // fold it.
    ASSERT_TRUE(plain.applyLayout(QStringLiteral("Desk")));
    screens = {left, right};
    placeOk = false;
    ASSERT_TRUE(plain.applyLayout(QStringLiteral("Desk")));
    ASSERT_EQ(plainFallback.count(), 2);
    EXPECT_EQ(plainFallback[0][1].toInt(), 0);
    // Losses are counted in docks, not windows: the one window holds two docks, so both applies
    // report 2.
    EXPECT_EQ(plainFallback[0][2].toInt(), 2);
    EXPECT_EQ(plainFallback[1][2].toInt(), 2);
}

// A wall captured over three monitors and applied where fewer are connected: a floating window
// that reached from its monitor onto one now gone comes wholly onto its own, its title bar inside;
// one that still lies on the connected monitors stays where it was.
TEST_F(WallLayoutManagerTest, AWindowReachingOntoAMonitorNowGoneComesWhollyOntoItsOwn) {
    // Starts at 4480, exactly where the right screen ends (2560 + 1920), so the three screens form
    // one row without gaps.
    const WallScreenRecord third = screen("Third", "SN-T", QRect(4480, 0, 1920, 1080));
    // Order is left, top, right, bottom; the 30 is the strip above the content that holds the
    // title bar.
    const QMargins frame(2, 30, 2, 2);
    WallFloatRecord reaching; // on the right monitor, its right part over the third
    reaching.docks = {QStringLiteral("domV2#3")};
    // Runs from x 4000 to 4800, so 320 pixels of it lie past the right screen's edge at 4480.
    reaching.geometry = QRect(4000, 300, 800, 500);
    reaching.screen = right;
    WallFloatRecord across; // over the left and right monitors
    across.docks = {QStringLiteral("chartV3extra#2")};
    // Runs from x 2000 to 3400 across the border at 2560. With its frame it covers y 70 to 802,
    // within the height of both screens, so it can stay where it is without the third.
    across.geometry = QRect(2000, 100, 1400, 700);
    across.screen = left;
    floats = {reaching, across};
    screens = {left, right, third};
    WallLayoutHooks h = hooks();
    h.floatingFrame = [frame](const QStringList&) { return frame; };
    WallLayoutManager manager(h);
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("Three")));

    // When the third screen is gone, the expected x is 4480 - 2 - 800 = 3678: the screen's right
    // edge, less the right frame margin, less the width. The y position and the size do not
    // change.
    const struct {
        const char* what;
        QList<WallScreenRecord> connected;
        QRect reaching;
        QRect across;
    } cases[] = {
        {"all three connected", {left, right, third}, QRect(4000, 300, 800, 500), QRect(2000, 100, 1400, 700)},
        // Moved in at its size, its frame against the right monitor's right edge.
        {"the third unplugged", {left, right}, QRect(3678, 300, 800, 500), QRect(2000, 100, 1400, 700)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screens = c.connected;
        // The list grows with every placement, so without this the second case would read the
        // results of the first.
        placed.clear();
        ASSERT_TRUE(manager.applyLayout(QStringLiteral("Three")));
        ASSERT_EQ(placed.size(), 2);
        EXPECT_EQ(placed[0].second, c.reaching);
        EXPECT_EQ(placed[1].second, c.across);
        QRegion usable;
        for (const WallScreenRecord& s : c.connected)
            usable += s.geometry;
        // Subtracting the joined screen area from the framed window must leave nothing. The moved
        // window covers x 3676 to 4480 and y 270 to 802, all on the right screen. Testing against
        // the union allows a window to span two connected screens.
        for (const auto& p : std::as_const(placed))
            EXPECT_TRUE((QRegion(p.second.marginsAdded(frame)) - usable).isEmpty()) << p.first.join(',').toStdString();
    }
}

TEST_F(WallLayoutManagerTest, RenameKeepsOrMovesTheSlugAndNeverLosesALayout) {
    WallLayoutManager manager(hooks());
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("Pit")));
    ASSERT_TRUE(manager.captureLayout(QStringLiteral("Trading")));
    // Kept so that the check after the rename can show that the capture time is carried over and
    // not renewed.
    const int64_t savedAt = manager.loadLayout(QStringLiteral("Pit"))->savedAtMs;

    // "PIT!" reduces to "pit", the slug the layout already has, so the entry and command id stay
    // and only the name and title change.
    ASSERT_TRUE(manager.renameLayout(QStringLiteral("Pit"), QStringLiteral("PIT!")));
    EXPECT_EQ(manager.commandIdFor(QStringLiteral("PIT!")), QStringLiteral("layout.wall.pit"));
    EXPECT_EQ(command(QStringLiteral("layout.wall.pit")).title, QStringLiteral("Workspace: Wall Layout - PIT!"));
    EXPECT_EQ(manager.loadLayout(QStringLiteral("PIT!"))->savedAtMs, savedAt);
    restored.clear();
    EXPECT_TRUE(CommandRegistry::instance().exec(QStringLiteral("layout.wall.pit")));
    EXPECT_EQ(restored.size(), 1) << "the command still applies the layout";

    // Here the slug changes from "trading" to "research", so the entry moves and the old command
    // must go, or it would lead to a slug that no longer exists.
    ASSERT_TRUE(manager.renameLayout(QStringLiteral("Trading"), QStringLiteral("Research")));
    EXPECT_FALSE(CommandRegistry::instance().contains(QStringLiteral("layout.wall.trading")));
    EXPECT_TRUE(CommandRegistry::instance().contains(QStringLiteral("layout.wall.research")));
    EXPECT_EQ(slugs(), (QStringList{"pit", "research"}));

    // A rename onto a name already in use is refused, so it cannot overwrite that layout. The same
    // name again, an unknown source and a blank target are refused as well.
    EXPECT_FALSE(manager.renameLayout(QStringLiteral("Research"), QStringLiteral("PIT!"))) << "onto another layout";
    EXPECT_FALSE(manager.renameLayout(QStringLiteral("Research"), QStringLiteral("Research")));
    EXPECT_FALSE(manager.renameLayout(QStringLiteral("Nowhere"), QStringLiteral("Elsewhere")));
    EXPECT_FALSE(manager.renameLayout(QStringLiteral("Research"), QStringLiteral("  ")));

    // A failed write leaves the old layout and its command exactly as they were.
    g_wallWritesFail = true;
    log.next();
    EXPECT_FALSE(manager.renameLayout(QStringLiteral("Research"), QStringLiteral("Archive")));
    EXPECT_TRUE(log.next().contains("wallLayouts: rename \"Research\" failed: settings write error"));
    g_wallWritesFail = false;
    // Read with writes working again, so this shows what the store really holds after the failure:
    // the old entry is complete and no part of the new one is there.
    EXPECT_TRUE(manager.hasLayout(QStringLiteral("Research")));
    EXPECT_FALSE(manager.hasLayout(QStringLiteral("Archive")));
    EXPECT_EQ(manager.loadLayout(QStringLiteral("Research"))->dockState, dockState);
    EXPECT_TRUE(CommandRegistry::instance().contains(QStringLiteral("layout.wall.research")));
    EXPECT_FALSE(CommandRegistry::instance().contains(QStringLiteral("layout.wall.archive")));
}

TEST_F(WallLayoutManagerTest, DeleteUnregistersAndListsSortCaseBlind) {
    WallLayoutManager manager(hooks());
    for (const char* name : {"gamma", "Beta", "alpha"})
        ASSERT_TRUE(manager.captureLayout(QLatin1String(name)));
    // A case-sensitive sort would put "Beta" first, because capital letters come before small
    // ones.
    EXPECT_EQ(manager.layoutNames(), (QStringList{"alpha", "Beta", "gamma"}));

    g_wallWritesFail = true;
    log.next();
    EXPECT_FALSE(manager.deleteLayout(QStringLiteral("Beta")));
    EXPECT_TRUE(log.next().contains("wallLayouts: delete \"Beta\" failed: settings write error"));
    g_wallWritesFail = false;
    // The failed delete must leave the layout in place, and the second attempt below relies on
    // that.
    EXPECT_TRUE(manager.hasLayout(QStringLiteral("Beta")));

    // Created after the captures and the failed delete, so the count covers the successful delete
    // alone.
    QSignalSpy changed(&manager, &WallLayoutManager::layoutsChanged);
    ASSERT_TRUE(manager.deleteLayout(QStringLiteral("Beta")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager.layoutNames(), (QStringList{"alpha", "gamma"}));
    EXPECT_FALSE(CommandRegistry::instance().contains(QStringLiteral("layout.wall.beta")));
    EXPECT_FALSE(manager.deleteLayout(QStringLiteral("Beta")));
    QSignalSpy failed(&manager, &WallLayoutManager::layoutApplyFailed);
    // A deleted layout fails in the same way as a name that was not stored at all.
    EXPECT_FALSE(manager.applyLayout(QStringLiteral("Beta")));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][1].toString(), QStringLiteral("unknown layout"));
}
