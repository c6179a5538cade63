// The wall-layout checks; see WallTestSwitch.h. The layout manager runs with hooks that record
// what it restores and places, against three fixture monitors, so nothing of the real desk is
// read or moved.
#include "app/switches/WallTestSwitch.h"

#include "app/switches/SelfTestSwitch.h"
#include "desk/WallMode.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/WallLayoutManager.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace quorvane::switches {

namespace {

// The docks are taken by value and moved into the record. The visible flag defaults to true, so a
// caller has to say so when it wants a hidden window.
WallFloatRecord wtFloat(QStringList docks, QRect geometry, const WallScreenRecord& screen, bool visible = true) {
    WallFloatRecord f;
    f.docks = std::move(docks);
    f.geometry = geometry;
    f.screen = screen;
    f.visible = visible;
    return f;
}

// Identity here is all six fields, stricter than the match by which a monitor is resolved. The
// ratio is a double, so 1.25 is compared with a relative tolerance; that comparison suits non-zero
// ratios, and the fixtures hold 1 and 1.25.
bool wtSameScreen(const WallScreenRecord& a, const WallScreenRecord& b) {
    return a.name == b.name && a.manufacturer == b.manufacturer && a.model == b.model &&
           a.serialNumber == b.serialNumber && a.geometry == b.geometry &&
           qFuzzyCompare(a.devicePixelRatio, b.devicePixelRatio);
}

// The dock lists compare in order, so {a, b} and {b, a} count as different windows.
bool wtSameFloat(const WallFloatRecord& a, const WallFloatRecord& b) {
    return a.docks == b.docks && a.geometry == b.geometry && a.visible == b.visible && wtSameScreen(a.screen, b.screen);
}

// The desk the manager sees: what it saves, and everything it restores, places and folds.
struct WallDesk {
    // The INI file that openSettings and writeRaw both open. It has to be set before a manager
    // first uses the hooks, because the path is read on each call.
    QString storePath;
    // The checks compare this value byte for byte, so its content matters less than that it is not
    // empty and comes back unchanged.
    QByteArray dockState =
        QByteArrayLiteral("<?xml version=\"1.0\"?><QtAdvancedDockingSystem>wall</QtAdvancedDockingSystem>");
    QByteArray mainGeometry = QByteArrayLiteral("main-geometry-1920x1080+0+0");
    WallScreenRecord mainScreen;
    // The order is part of the test: the round trip and the pre-created panels are both compared
    // with this list in sequence.
    QStringList panelKeys{QStringLiteral("watchlist"), QStringLiteral("dom-v2"), QStringLiteral("chart-v3")};
    QList<WallFloatRecord> floats;
    QList<WallScreenRecord> screens;
    bool canApply = true;
    // When set, foldIntoMain returns 0 and records nothing, which is how docks without a screen
    // come to be counted as lost.
    bool foldRefuses = false;

    // One entry per restore call. clearRecords leaves this list alone, so a check can take its
    // size, apply a layout and compare the size again.
    QList<QByteArray> restored;
    QByteArray restoredGeometry;
    QStringList preopened;
    QList<QPair<QStringList, QRect>> placed;
    QStringList folded;

    // Called before an apply whose placements or folds are examined, so that results of an earlier
    // apply cannot satisfy the next check.
    void clearRecords() {
        restoredGeometry.clear();
        preopened.clear();
        placed.clear();
        folded.clear();
    }
    // Both the dock list and the rectangle must match exactly; a window placed one pixel off gives
    // false.
    bool wasPlaced(const QStringList& docks, const QRect& rect) const {
        for (const auto& [d, r] : placed)
            if (d == docks && r == rect)
                return true;
        return false;
    }
    // True if the dock was folded, or was part of a placed window along with others. The
    // hidden-window check needs both ways covered.
    bool touched(const QString& dock) const {
        if (folded.contains(dock))
            return true;
        for (const auto& [d, r] : placed)
            if (d.contains(dock))
                return true;
        return false;
    }

    // The lambdas hold a pointer to this desk and read its fields when called. A test can
    // therefore change screens, canApply or dockState after the manager is built and the next call
    // sees it. The desk must stay at its address and outlive each manager that has these hooks.
    WallLayoutHooks hooks() {
        WallLayoutHooks h;
        h.saveDockState = [this] { return dockState; };
        // Reports success whatever the bytes are, so an empty state that got this far would look
        // like a good restore. The checks on empty states count the entries in restored for that
        // reason.
        h.restoreDockState = [this](const QByteArray& state) {
            restored.append(state);
            return true;
        };
        h.saveMainGeometry = [this] { return mainGeometry; };
        h.restoreMainGeometry = [this](const QByteArray& g) {
            restoredGeometry = g;
            return true;
        };
        h.currentMainScreen = [this] { return mainScreen; };
        h.openPanelKeys = [this] { return panelKeys; };
        h.extraPanels = [] { return QString(); };
        h.restoreExtraPanels = [](const QString&) {};
        h.preopenPanels = [this](const QStringList& keys) { preopened = keys; };
        h.floatingWindows = [this] { return floats; };
        h.placeFloatingWindow = [this](const QStringList& docks, const QRect& rect) {
            placed.append({docks, rect});
            return true;
        };
        // The return value is the number of docks taken in: 2 for the window holding chartV3-ES
        // and newsTape, 0 when the desk refuses.
        h.foldIntoMain = [this](const QStringList& docks) {
            if (foldRefuses)
                return 0;
            folded += docks;
            return int(docks.size());
        };
        h.canApply = [this] { return canApply; };
        h.currentScreens = [this] { return screens; };
        // Each call opens a new QSettings object on the same file, so what two managers have in
        // common is the stored data.
        h.openSettings = [this] { return std::make_unique<QSettings>(storePath, QSettings::IniFormat); };
        return h;
    }
    // Puts a record into the store without going through captureLayout, which lets the checks
    // plant metas that a capture would not produce. The sync writes it out before the manager's
    // next look.
    void writeRaw(const QString& slug, const QJsonObject& meta, const QByteArray& dock) const {
        QSettings s(storePath, QSettings::IniFormat);
        s.setValue(QStringLiteral("wallLayouts/%1/meta").arg(slug),
                   QString::fromUtf8(QJsonDocument(meta).toJson(QJsonDocument::Compact)));
        // The dock state has a key of its own beside the meta, so a record can have a valid meta
        // and an empty state, as the half-written layout does.
        s.setValue(QStringLiteral("wallLayouts/%1/dockState").arg(slug), dock);
        s.sync();
    }
};

// The failure signal's (name, reason) of one failing apply; empty when it did not fail.
QPair<QString, QString> wtApplyFailure(WallLayoutManager& manager, const QString& name, bool* applied) {
    QPair<QString, QString> failure;
    // The connection is made before the apply, since the signal is expected while applyLayout
    // runs. If nothing is emitted the pair stays empty, and a check on the reason then fails.
    const QMetaObject::Connection c = QObject::connect(&manager, &WallLayoutManager::layoutApplyFailed,
                                                       [&failure](const QString& reported, const QString& reason) {
                                                           failure = {reported, reason};
                                                       });
    *applied = manager.applyLayout(name);
    // The lambda refers to the local pair, which is gone after the return. Left connected, the
    // next failing apply would write into dead storage.
    QObject::disconnect(c);
    return failure;
}

// Covers the free functions that need no manager: slugs, screen resolution and rectangle mapping.
// The expected indices refer to positions in the fixture list, so reordering that list changes the
// right answers.
void wtSlugsAndScreens(HarnessCheckPrinter& check, const QList<WallScreenRecord>& fixture) {
    check(wallSlugify(QStringLiteral("Founder Wall #1!")) == QLatin1String("founder-wall-1"),
          QStringLiteral("slugify punctuation"));
    check(wallSlugify(QStringLiteral("  TRADING  ")) == QLatin1String("trading"),
          QStringLiteral("slugify trims + lowers"));
    // A slug becomes part of the settings key and of the command id. With nothing usable in the
    // name, an empty slug would give the id "layout.wall.", hence the fixed word.
    check(wallSlugify(QStringLiteral("???")) == QLatin1String("layout"), QStringLiteral("slugify never empty"));

    // The second monitor's rectangle, used in the rows where position has to decide the match.
    const QRect d2 = fixture[1].geometry;
    // Each row gives a saved monitor and the fixture index it must resolve to, -1 meaning none.
    // Monitors 0 and 1 share make, model and size, so a row without a serial number needs its name
    // or rectangle to tell them apart. A 1920x1080 screen at ratio 1.25 fits monitor 2 alone,
    // while 3840x2160 at ratio 1 fits two monitors and must give -1 rather than a guess.
    const struct {
        WallScreenRecord wanted;
        int index;
        const char* label;
    } resolves[] = {
        {WallScreenRecord::of("\\\\.\\DISPLAY9", "DEL", "U2723QE", "XYZ789", QRect(0, 2160, 3840, 2160), 1), 1,
         "resolve: EDID serial identity hit"},
        {WallScreenRecord::of("\\\\.\\DISPLAY8", "ACME", "TV1080", "", QRect(0, 2160, 1920, 1080), 1), 2,
         "resolve: unique make+model hit"},
        {WallScreenRecord::of("\\\\.\\DISPLAY2", "DEL", "U2723QE", "", QRect(0, 2160, 3840, 2160), 1), 1,
         "resolve: ambiguous model \u2192 name pass"},
        {WallScreenRecord::of("\\\\.\\DISPLAY1", "DEL", "U2723QE", "", d2, 1), 1,
         "resolve: exact geometry outranks a permuted GDI name"},
        {WallScreenRecord::of("\\\\.\\DISPLAY9", "", "", "", d2, 1), 1, "resolve: exact-geometry fingerprint"},
        {WallScreenRecord::of("\\\\.\\DISPLAY9", "", "", "", QRect(0, 2160, 1920, 1080), 1.25), 2,
         "resolve: size+DPR fingerprint fallback"},
        {WallScreenRecord::of("\\\\.\\DISPLAY9", "", "", "", QRect(0, 2160, 3840, 2160), 1), -1,
         "resolve: ambiguous size+DPR \u2192 fold"},
        {WallScreenRecord::of("\\\\.\\DISPLAY8", "LG", "27GP950", "GONE-1", QRect(0, -1440, 2560, 1440), 1), -1,
         "resolve: missing screen \u2192 fold"},
    };
    for (const auto& r : resolves) {
        const int got = wallResolveScreen(r.wanted, fixture);
        // The third argument gives the index found beside the one wanted. Labels are read as UTF-8
        // because some contain an arrow.
        check.check(got == r.index, QString::fromUtf8(r.label),
                    QStringLiteral("got %1, want %2").arg(got).arg(r.index));
    }

    const QRect window(400, 200, 1600, 800);
    const QRect full(0, 0, 3840, 2160);
    check(wallMapRect(window, full, full) == window, QStringLiteral("mapRect: unchanged screen is pixel-exact"));
    // Both axes shrink by half: 400 becomes 200, 200 becomes 100, and 1600x800 becomes 800x400.
    check(wallMapRect(window, full, QRect(0, 0, 1920, 1080)) == QRect(200, 100, 800, 400),
          QStringLiteral("mapRect: halves on a halved screen"));
    // The size is unchanged and the offset within the monitor is kept: 3840 + 400 = 4240.
    check(wallMapRect(window, full, QRect(3840, 0, 3840, 2160)) == QRect(4240, 200, 1600, 800),
          QStringLiteral("mapRect: re-origins across the virtual desktop"));
}

// Works on a settings file apart from the layouts' one. The steps share that store in order, and a
// later save or write replaces the list that an earlier one left.
void wtWallMode(HarnessCheckPrinter& check, const QString& dir, const QList<WallScreenRecord>& fixture) {
    QSettings store(dir + QStringLiteral("/wallmode.ini"), QSettings::IniFormat);
    WallModeRecord armed;
    armed.screen = WallScreenRecord::of("\\\\.\\DISPLAY3", "LG", "OLED55", "SN-777", QRect(7680, 0, 1920, 1080), 1);
    check(wallModeSaveArmed(store, {armed}), QStringLiteral("wallmode: save reports success"));
    const QList<WallModeRecord> back = wallModeLoadArmed(store);
    check(back.size() == 1 && back[0].version == 1 && wtSameScreen(back[0].screen, armed.screen),
          QStringLiteral("wallmode: round-trip keeps the record"));

    // The same monitor, numbered differently by the system after a reconnect.
    QList<WallScreenRecord> renumbered = fixture;
    // The serial number and rectangle stay while the system name goes from DISPLAY3 to DISPLAY5.
    // The swap then moves the monitor from index 2 to 0, so a match by old name or old position
    // would miss it.
    renumbered[2] = WallScreenRecord::of("\\\\.\\DISPLAY5", "LG", "OLED55", "SN-777", QRect(7680, 0, 1920, 1080), 1);
    renumbered.swapItemsAt(0, 2);
    check(wallModeResolveScreen(armed, renumbered) == 0,
          QStringLiteral("wallmode: resolves across GDI renumber (EDID)"));

    // A monitor that is not connected: only the main monitor and the television remain.
    WallModeRecord absent;
    absent.screen = WallScreenRecord::of("\\\\.\\DISPLAY2", "DEL", "U2720Q", "SN-111", QRect(3840, 0, 2560, 1440), 1);
    // After the swap, entry 2 is the first fixture monitor and entry 0 the television. Neither has
    // the absent monitor's serial number, model or 2560x1440 size, so no weaker match can step in.
    const QList<WallScreenRecord> unplugged = {renumbered[2], renumbered[0]};
    check(wallModeResolveScreen(absent, unplugged) == -1, QStringLiteral("wallmode: unresolved when screen absent"));
    // Resolving and storing are separate matters: a record whose monitor is unplugged has to
    // survive a save and load, or the monitor would no longer be armed when it returns.
    wallModeSaveArmed(store, {armed, absent});
    const QList<WallModeRecord> kept = wallModeLoadArmed(store);
    check(kept.size() == 2 && kept[1].screen.serialNumber == QLatin1String("SN-111"),
          QStringLiteral("wallmode: unresolved record KEPT persisted"));

    // A complete, valid record except for its version number, so the version alone can be the
    // cause of its rejection.
    QJsonObject newer = armed.toJson();
    newer.insert(QStringLiteral("version"), 99);
    // Written straight to the key the loader reads. The unknown version stands first, so the
    // loader must pass over it and still reach the good record behind it.
    store.setValue(QStringLiteral("wallMode/screens"),
                   QJsonDocument(QJsonArray{newer, absent.toJson()}).toJson(QJsonDocument::Compact));
    store.sync();
    check(store.status() == QSettings::NoError, QStringLiteral("wallmode: save mixed versions"));
    const QList<WallModeRecord> mixed = wallModeLoadArmed(store);
    check(mixed.size() == 1 && mixed[0].screen.serialNumber == QLatin1String("SN-111"),
          QStringLiteral("wallmode: unknown version dropped, known kept"));
}

} // namespace

// The stages share one desk, one store and the process-wide command registry, so their order
// matters. Names captured in one stage are still there in the next, and a stage that changes the
// desk's screens, floats or flags puts them back before later checks rely on them.
int runWallTest(const SelfTestRun& run) {
    const std::unique_ptr<TemporarySettingsStore> settings =
        enterHarnessRun(run.app, QStringLiteral("walltest"), HarnessIsolation::SandboxAndTemporarySettings);
    // Named here: the default pattern carries the run's application name, which holds slashes.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-walltest-XXXXXX"));
    // This exit comes before the check printer exists, so such a run prints no PASS or FAIL lines
    // and no summary.
    if (!settings || !scratch.isValid()) {
        std::fputs("walltest: cannot create scratch dir\n", stderr);
        return 1;
    }
    HarnessCheckPrinter check(QStringLiteral("walltest"), run.value, HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    CommandRegistry& registry = CommandRegistry::instance();

    // The first two monitors differ in serial number, name and place but not in model, size or
    // ratio. The third has a model of its own, no serial number and the one ratio other than 1.
    // The resolve table depends on each of these differences.
    const QList<WallScreenRecord> fixture = {
        WallScreenRecord::of("\\\\.\\DISPLAY1", "DEL", "U2723QE", "ABC123", QRect(0, 0, 3840, 2160), 1),
        WallScreenRecord::of("\\\\.\\DISPLAY2", "DEL", "U2723QE", "XYZ789", QRect(3840, 0, 3840, 2160), 1),
        WallScreenRecord::of("\\\\.\\DISPLAY3", "ACME", "TV1080", "", QRect(7680, 0, 1920, 1080), 1.25),
    };
    wtSlugsAndScreens(check, fixture);

    // A monitor since retired, of a model no fixture screen has and a size none of them has.
    const WallScreenRecord retired =
        WallScreenRecord::of("\\\\.\\DISPLAY4", "DEL", "U2720Q", "RETIRED27", QRect(9600, 0, 2560, 1440), 1);
    // Declared before the managers, whose hooks point at it. Locals are destroyed in reverse
    // order, so the desk outlives them.
    WallDesk desk;
    desk.storePath = scratch.filePath(QStringLiteral("wall.ini"));
    desk.mainScreen = fixture[0];
    desk.screens = fixture;
    // Starts at x 4040, which is 200 pixels into the second monitor, whose left edge is at 3840.
    const WallFloatRecord onSecond = wtFloat({QStringLiteral("domV2-1")}, QRect(4040, 120, 900, 1400), fixture[1]);
    const WallFloatRecord onRetired =
        wtFloat({QStringLiteral("chartV3-ES"), QStringLiteral("newsTape")}, QRect(9800, 100, 1600, 900), retired);
    desk.floats = {onSecond, onRetired};

    // Capture and a second manager's read of the same store.
    WallLayoutManager manager(desk.hooks());
    check(manager.layoutNames().isEmpty(), QStringLiteral("fresh store lists nothing"));
    const QString founder = QStringLiteral("Founder Wall");
    // The two clock readings enclose the capture. The later comparison includes both ends because
    // all three times can fall in the same millisecond.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    check(manager.captureLayout(founder), QStringLiteral("captureLayout"));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    check(!manager.captureLayout(QStringLiteral("   ")), QStringLiteral("capture rejects a blank name"));
    check(manager.commandIdFor(founder) == QLatin1String("layout.wall.founder-wall"),
          QStringLiteral("command id minted from the slug"));
    // This manager took no part in the capture, so what it lists and loads has to come from the
    // store and not from the first manager's memory.
    WallLayoutManager reader(desk.hooks());
    check(reader.layoutNames() == QStringList{founder}, QStringLiteral("reload lists the saved layout"));
    const std::optional<WallLayoutData> data = reader.loadLayout(founder);
    check(data.has_value(), QStringLiteral("reload loads the layout"));
    // If the load failed, an empty record takes its place. The checks below then report failures
    // and no empty optional is read.
    const WallLayoutData d = data.value_or(WallLayoutData{});
    check(d.version == 1, QStringLiteral("round trip: schema version"));
    check(d.dockState == desk.dockState, QStringLiteral("round trip: dock state byte-equal"));
    check(d.mainGeometry == desk.mainGeometry, QStringLiteral("round trip: main geometry byte-equal"));
    check(d.panelKeys == desk.panelKeys, QStringLiteral("round trip: panel ledger order"));
    check(d.savedAtMs >= before && d.savedAtMs <= after, QStringLiteral("round trip: timestamp stamped"));
    check(d.mainScreen.serialNumber == QLatin1String("ABC123"), QStringLiteral("round trip: main-screen identity"));
    // The size is tested first, and value() gives a default record for an index out of range, so a
    // short list fails the check without a bad access.
    check(d.floats.size() == 2 && wtSameFloat(d.floats.value(0), onSecond) &&
              wtSameFloat(d.floats.value(1), onRetired) &&
              d.floats.value(0).screen.serialNumber == QLatin1String("XYZ789") &&
              d.floats.value(1).screen.serialNumber == QLatin1String("RETIRED27"),
          QStringLiteral("round trip: float records (all fields)"));

    // Apply on the fixture monitors: the retired monitor's docks fold into the main window.
    int appliedPlain = 0, fallbacks = 0, lastFolded = -1, lastLost = -1;
    // Both managers are connected because both apply layouts below: the reader at first, the other
    // one later. The counters therefore cover the two together.
    for (WallLayoutManager* m : {&manager, &reader}) {
        QObject::connect(m, &WallLayoutManager::layoutApplied, [&appliedPlain] { ++appliedPlain; });
        QObject::connect(m, &WallLayoutManager::layoutAppliedWithFallback, [&](const QString&, int folded, int lost) {
            ++fallbacks;
            lastFolded = folded;
            lastLost = lost;
        });
    }
    desk.clearRecords();
    // The one place where the restore list is emptied, since a check below compares the whole list
    // with a single entry.
    desk.restored.clear();
    check(reader.applyLayout(founder), QStringLiteral("applyLayout"));
    check(desk.preopened == desk.panelKeys, QStringLiteral("apply: panels pre-created from the ledger"));
    check(desk.restored == QList<QByteArray>{desk.dockState},
          QStringLiteral("apply: restore hook got the byte-equal blob"));
    check(desk.restoredGeometry == desk.mainGeometry, QStringLiteral("apply: main geometry restored"));
    check(desk.wasPlaced(onSecond.docks, onSecond.geometry),
          QStringLiteral("apply: identity-hit float re-placed pixel-exact"));
    // The retired monitor matches no fixture screen by serial number, model, name or size, so its
    // window's two docks go to the main window and the signal reports 2.
    check(desk.folded == onRetired.docks, QStringLiteral("apply: missing-screen float folded to main"));
    check(fallbacks == 1 && lastFolded == int(onRetired.docks.size()),
          QStringLiteral("apply: fallback signal carries the fold count"));
    // An apply that had to fold docks reports through the fallback signal alone; the plain signal
    // must stay silent.
    check(appliedPlain == 0, QStringLiteral("apply: no plain applied signal when folding"));

    // The second monitor runs at a lower resolution now, and a new monitor of the retired one's
    // size stands where "\\.\DISPLAY7" is.
    const WallScreenRecord lowered =
        WallScreenRecord::of("\\\\.\\DISPLAY2", "DEL", "U2723QE", "XYZ789", QRect(3840, 0, 1920, 1080), 1);
    const WallScreenRecord replacement =
        WallScreenRecord::of("\\\\.\\DISPLAY7", "LG", "27GN950", "NEW-7", QRect(5760, 0, 2560, 1440), 1);
    // The second monitor keeps its serial number at half the size, so a window at (4040, 120)
    // sized 900x1400 goes to (3940, 60) sized 450x700. The replacement shares only size and ratio
    // with the retired monitor; its window keeps 1600x900 and moves from x 9800 to 5960.
    desk.screens = {fixture[0], lowered, fixture[2], replacement};
    desk.clearRecords();
    check(reader.applyLayout(founder), QStringLiteral("applyLayout after resolution change"));
    check(desk.wasPlaced(onSecond.docks, wallMapRect(onSecond.geometry, fixture[1].geometry, lowered.geometry)),
          QStringLiteral("apply: normalized re-place after res change"));
    check(
        desk.folded.isEmpty() &&
            desk.wasPlaced(onRetired.docks, wallMapRect(onRetired.geometry, retired.geometry, replacement.geometry)),
        QStringLiteral("apply: retired float lands on the UNIQUE size-matched replacement screen instead of folding"));
    desk.screens = fixture;
    // The count goes up by exactly one, which shows that running the command applies the layout
    // once although two managers work on this store.
    const qsizetype restoresBefore = desk.restored.size();
    check(registry.exec(QStringLiteral("layout.wall.founder-wall")),
          QStringLiteral("registry exec applies the layout"));
    check(desk.restored.size() == restoresBefore + 1, QStringLiteral("registry exec reached the restore hook"));

    // Names: colliding slugs, saving over, rename and delete.
    check(manager.captureLayout(QStringLiteral("Trading")), QStringLiteral("capture 'Trading'"));
    // "Trading" and "TRADING?" are different display names that both reduce to "trading", so the
    // second must take the suffix to get a key and a command of its own.
    check(manager.captureLayout(QStringLiteral("TRADING?")), QStringLiteral("capture colliding 'TRADING?'"));
    check(manager.commandIdFor(QStringLiteral("Trading")) == QLatin1String("layout.wall.trading"),
          QStringLiteral("collision: first keeps the base slug"));
    check(manager.commandIdFor(QStringLiteral("TRADING?")) == QLatin1String("layout.wall.trading-2"),
          QStringLiteral("collision: second slug suffixed unique"));
    check(manager.captureLayout(QStringLiteral("Trading")), QStringLiteral("re-capture the same name"));
    // Saving over an entry must not treat its own slug as taken. Otherwise a second capture of
    // "Trading" would move to a suffixed slug and change the command id.
    check(manager.layoutNames().count(QStringLiteral("Trading")) == 1 &&
              manager.commandIdFor(QStringLiteral("Trading")) == QLatin1String("layout.wall.trading"),
          QStringLiteral("save-over keeps one entry + its slug"));
    check(manager.renameLayout(QStringLiteral("TRADING?"), QStringLiteral("Research")), QStringLiteral("rename"));
    check(manager.hasLayout(QStringLiteral("Research")) && !manager.hasLayout(QStringLiteral("TRADING?")),
          QStringLiteral("rename moved the display name"));
    // The slug changes with this rename, so the old command has to go along with it; left behind,
    // it would still offer a name that no longer exists.
    check(!registry.contains(QStringLiteral("layout.wall.trading-2")),
          QStringLiteral("rename unregistered the old command id"));
    check(registry.contains(QStringLiteral("layout.wall.research")),
          QStringLiteral("rename registered the new command id"));
    // Both layouts have to survive the refusal, so "Research" is still there for the delete that
    // follows.
    check(!manager.renameLayout(QStringLiteral("Research"), QStringLiteral("Trading")),
          QStringLiteral("rename refuses to clobber an existing name"));
    check(manager.deleteLayout(QStringLiteral("Research")), QStringLiteral("delete"));
    check(!manager.layoutNames().contains(QStringLiteral("Research")),
          QStringLiteral("deleted layout no longer listed"));
    check(!registry.contains(QStringLiteral("layout.wall.research")),
          QStringLiteral("delete unregistered the command id"));
    // Starts as true so that the check depends on the helper writing false. The later failing
    // applies use the same variable.
    bool applied = true;
    const auto gone = wtApplyFailure(manager, QStringLiteral("Research"), &applied);
    check(!applied && gone.second == QLatin1String("unknown layout"),
          QStringLiteral("apply of a deleted layout fails cleanly"));

    // Layouts written by another version, straight into the store.
    desk.writeRaw(QStringLiteral("future-wall"),
                  QJsonObject{{"version", 2},
                              {"name", "Future Wall"},
                              {"savedAtMs", 1.7e12},
                              {"panelKeys", QJsonArray{"watchlist"}},
                              {"floats", QJsonArray{}},
                              {"hologramProjector", QJsonObject{{"beams", 3}}}},
                  QByteArrayLiteral("future-dock-state"));
    // The record was put in the store behind the manager, so the list has to take in what the
    // store holds now.
    check(manager.layoutNames().contains(QStringLiteral("Future Wall")),
          QStringLiteral("schema: future version accepted"));
    const std::optional<WallLayoutData> future = manager.loadLayout(QStringLiteral("Future Wall"));
    // Layout records tolerate a higher version and skip fields they do not know, unlike the armed
    // wall-mode list, where a record of version 99 is dropped.
    check(future && future->version == 2 && future->panelKeys == QStringList{QStringLiteral("watchlist")} &&
              future->dockState == QByteArrayLiteral("future-dock-state"),
          QStringLiteral("schema: unknown future field ignored, core read"));
    check(manager.applyLayout(QStringLiteral("Future Wall")), QStringLiteral("schema: future layout still applies"));
    desk.writeRaw(QStringLiteral("broken-wall"), QJsonObject{{"name", "Broken Wall"}, {"floats", QJsonArray{}}},
                  QByteArrayLiteral("broken-dock-state"));
    // A missing version is treated differently from a newer one: the layout is neither listed nor
    // applied, although it has a name and a dock state.
    check(!manager.layoutNames().contains(QStringLiteral("Broken Wall")),
          QStringLiteral("schema: version-less meta not listed"));
    check(!manager.applyLayout(QStringLiteral("Broken Wall")),
          QStringLiteral("schema: version-less meta rejected on apply"));

    // A hidden floating window stays hidden.
    desk.floats = {onSecond, wtFloat({QStringLiteral("ghostPanel")}, QRect(4200, 300, 600, 400), fixture[1], false)};
    check(manager.captureLayout(QStringLiteral("Ghost Wall")), QStringLiteral("capture a wall with a hidden float"));
    // The hidden window sits on a connected monitor and would resolve there, so its visible flag
    // is all that can keep it from being placed.
    desk.clearRecords();
    check(manager.applyLayout(QStringLiteral("Ghost Wall")), QStringLiteral("apply the ghost wall"));
    check(!desk.touched(QStringLiteral("ghostPanel")), QStringLiteral("apply: hidden float NOT resurrected"));
    desk.floats = {onSecond, onRetired};

    // An empty dock state is never stored nor restored.
    const QByteArray goodState = desk.dockState;
    desk.dockState.clear();
    check(!manager.captureLayout(QStringLiteral("Too Early")), QStringLiteral("capture refuses an empty dock blob"));
    // A refusal must leave nothing behind, as a meta without a dock state would be a layout that
    // cannot be applied.
    check(!manager.hasLayout(QStringLiteral("Too Early")), QStringLiteral("refused capture left no stored layout"));
    desk.dockState = goodState;
    desk.writeRaw(QStringLiteral("half-written"),
                  QJsonObject{{"version", 1}, {"name", "Half Written"}, {"floats", QJsonArray{}}}, QByteArray());
    const qsizetype restoresHalf = desk.restored.size();
    const auto half = wtApplyFailure(manager, QStringLiteral("Half Written"), &applied);
    check(!applied, QStringLiteral("apply: empty stored dock blob fails (no false-success no-op restore)"));
    // The restore hook answers true to whatever it gets, so an unchanged count is the proof that
    // the empty state was stopped before it.
    check(desk.restored.size() == restoresHalf, QStringLiteral("apply: empty dock blob never reached restore"));
    // The signal names the layout as the user knows it, not by its slug "half-written".
    check(half.first == QLatin1String("Half Written"),
          QStringLiteral("apply: failure signal carries the display name"));

    // Only the third monitor left and nowhere to fold: the layout applies and says what was lost.
    desk.screens = {fixture[2]};
    // With the television alone, neither window's monitor resolves, and folding returns 0. All
    // three docks, one of the first window and two of the second, must then be reported as lost,
    // while the apply itself still succeeds.
    desk.foldRefuses = true;
    desk.clearRecords();
    // Earlier applies have raised this counter, and the check below wants exactly one signal from
    // this apply.
    fallbacks = 0;
    check(manager.applyLayout(founder), QStringLiteral("apply with unresolvable floats still applies"));
    check(fallbacks == 1 && lastLost == int(onSecond.docks.size() + onRetired.docks.size()) && desk.placed.isEmpty(),
          QStringLiteral("apply: unresolvable docks reported as lost in the fallback signal"));
    desk.foldRefuses = false;
    desk.screens = fixture;

    // The start-up gate.
    desk.canApply = false;
    const auto gated = wtApplyFailure(manager, founder, &applied);
    check(!applied, QStringLiteral("canApply gate blocks the apply"));
    check(gated.second == QLatin1String("startup in progress"), QStringLiteral("canApply gate reports the reason"));
    desk.canApply = true;
    // The same layout and manager work again once the flag is back, so the refusal left no lasting
    // state.
    check(manager.applyLayout(founder), QStringLiteral("canApply gate re-allows after startup"));

    // A rename onto the same slug keeps the command.
    check(manager.captureLayout(QStringLiteral("Pit")), QStringLiteral("capture 'Pit'"));
    check(manager.renameLayout(QStringLiteral("Pit"), QStringLiteral("PIT!")),
          QStringLiteral("rename to a same-slug name"));
    check(manager.commandIdFor(QStringLiteral("PIT!")) == QLatin1String("layout.wall.pit"),
          QStringLiteral("rename to own slug keeps the slug + command id"));
    // Both names reduce to "pit", so the old and the new command id are the same. Registering the
    // new one and then removing the old one would leave no command at all, which is why the
    // command is run and not just looked up.
    const qsizetype restoresPit = desk.restored.size();
    check(registry.exec(QStringLiteral("layout.wall.pit")) && desk.restored.size() == restoresPit + 1,
          QStringLiteral("own-slug rename kept the command exec-able"));

    wtWallMode(check, scratch.path(), fixture);

    check.line(check.prefixSummary());
    // The exit code comes from the same printer that counted the checks, so the helpers above
    // report into it and return nothing.
    return check.exitCode();
}

} // namespace quorvane::switches
