// The workspace switches. Each builds what it checks in a throw-away settings store, prints one
// line per check and returns the number of failures.
#include "app/switches/WorkspaceSwitches.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>
#include <QXmlStreamReader>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/Subsystems.h"
#include "app/switches/SelfTestSwitch.h"
#include "core/DockStateSanitizer.h"
#include "core/Theme.h"
#include "core/opening.h"
#include "core/workspace.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/commands/WallScreenRecord.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane::switches {

namespace {

using workspace::HealOutcome;

// Prints "<prefix> ok:   label" or "<prefix> FAIL: label" and counts failures.
struct WsChecks {
    // Put before each printed line, so the output of different switches can be told apart.
    const char* prefix;
    // Doubles as the return value of the switch, so 0 means that each check passed.
    int failures = 0;
    // Hands the verdict back, so a caller can put checks that depend on this one inside an if and
    // skip them when it fails.
    bool check(bool ok, const char* label) {
        if (ok)
            std::printf("%s ok:   %s\n", prefix, label);
        else {
            // Failures go to stderr while passes go to stdout, so redirecting one stream splits
            // the two.
            std::fprintf(stderr, "%s FAIL: %s\n", prefix, label);
            ++failures;
        }
        return ok;
    }
};

// Makes a tiny layout whose parts can be told apart later: ("A", 1) gives dockState "layout-A" and
// foo 1. Having two varying keys lets a check see whether a rollback covered the whole map or just
// the dock state.
QMap<QString, QVariant> wsLayout(const char* name, int n) {
    return {{QStringLiteral("shell/workspaceVersion"), 3},
            {QStringLiteral("shell/dockState"), QByteArray("layout-") + name},
            {QStringLiteral("foo"), n}};
}

// The blob handed to the commit is made from the very map being written, so the two cannot
// disagree in these tests.
void wsCommit(QSettings& s, const QMap<QString, QVariant>& map) {
    workspace::commitAtomic(s, map, workspace::serializeMap(map));
}

// Reduces a store to its portable keys. The result is a QMap, ordered by key, so two stores with
// equal content serialize alike whatever order their keys were written in.
QMap<QString, QVariant> wsPortable(QSettings& s) {
    QMap<QString, QVariant> m;
    for (const QString& k : s.allKeys())
        if (workspace::isPortableWorkspaceKey(k))
            m.insert(k, s.value(k));
    return m;
}

// The two tokens differ on purpose: after an import, the value found shows whether the destination
// kept its own token or took the source's.
const QByteArray kWsSrcToken("TOKEN-src-0123456789abcd");
const QByteArray kWsDstToken("TOKEN-dst-0123456789abcd");

// Checks the text form of floating-window records and how a saved monitor is matched to the
// present ones. Nothing here asks the real desktop for its screens, so the result does not depend
// on the machine.
void wsFloatChecks(WsChecks& c) {
    WallScreenRecord s;
    s.name = QStringLiteral("\\\\.\\DISPLAY2");
    s.manufacturer = QStringLiteral("DEL");
    s.model = QStringLiteral("U2723QE");
    s.serialNumber = QStringLiteral("SN-ABC-123");
    // This monitor sits directly to the right of the one built below, which is 1920 wide and
    // starts at 0.
    s.geometry = QRect(1920, 0, 2560, 1440);
    WallFloatRecord f;
    f.docks = QStringList{QStringLiteral("dom-panel")};
    // Lies on the second monitor: x 2000 is 80 pixels in from that monitor's left edge at 1920.
    f.geometry = QRect(2000, 100, 800, 600);
    f.screen = s;
    // Differs from the first monitor in name, maker, model, serial and geometry, so no single
    // field can produce a match by accident.
    WallScreenRecord r;
    r.name = QStringLiteral("\\\\.\\DISPLAY1");
    r.manufacturer = QStringLiteral("AUS");
    r.model = QStringLiteral("VG279");
    r.serialNumber = QStringLiteral("SN-ZZZ-999");
    r.geometry = QRect(0, 0, 1920, 1080);

    const QList<WallFloatRecord> back = workspace::parseFloatScreens(workspace::serializeFloatScreens({f}));
    // The record checks sit inside the if because back[0] on an empty list would be out of range.
    if (c.check(back.size() == 1, "floatscreens: round-trips one record")) {
        c.check(back[0].geometry == QRect(2000, 100, 800, 600), "floatscreens: geometry survives");
        c.check(back[0].screen.serialNumber == QLatin1String("SN-ABC-123"), "floatscreens: EDID serial survives");
        c.check(back[0].docks == QStringList{QStringLiteral("dom-panel")}, "floatscreens: dock names survive");
    }
    c.check(workspace::parseFloatScreens(QString()).isEmpty(), "floatscreens: empty -> no records");
    c.check(workspace::parseFloatScreens(QStringLiteral("{not json")).isEmpty(), "floatscreens: garbage -> no records");
    // The present wall holds just the saved monitor, so the resolved index has to be 0.
    const QList<WallScreenRecord> same{s};
    if (c.check(wallResolveScreen(s, same) == 0, "floatscreens: same monitor resolves"))
        c.check(wallMapRect(f.geometry, s.geometry, same[0].geometry) == f.geometry,
                "floatscreens: unchanged wall keeps the rect exactly");
    // A negative index means no match; a caller has to test for it before using the result to pick
    // a screen.
    c.check(wallResolveScreen(s, {r}) < 0, "floatscreens: removed monitor does NOT resolve");
}

// Walks the write guard through first launch, good commit, torn write, reset and restore. Each
// scenario opens its own ini file, so generations and values left by one cannot influence the
// next.
void wsGuardChecks(WsChecks& c, const QDir& dir) {
    // Returns a pointer because QSettings cannot be copied. Opening a name that was not used
    // before gives an empty store.
    const auto store = [&](const char* name) {
        return std::make_unique<QSettings>(dir.filePath(QLatin1String(name)), QSettings::IniFormat);
    };
    // Equality of the serialized blob stands for equality of content, so it must be the same for
    // two separately built but equal maps.
    const QByteArray a1 = workspace::serializeMap(wsLayout("A", 1));
    c.check(a1 == workspace::serializeMap(wsLayout("A", 1)), "6 content-hash: same content -> equal blob");
    c.check(a1 != workspace::serializeMap(wsLayout("B", 2)),
            "6 content-hash: real change -> different blob (never skipped)");

    // Nothing was ever written to this store, and missing guard keys must not be mistaken for a
    // torn write.
    c.check(workspace::healIfTorn(*store("ws.ini")) == HealOutcome::Clean, "1 first launch heals Clean");
    {
        auto s = store("t2.ini");
        wsCommit(*s, wsLayout("A", 1));
        // A finished commit is recognised by two counters holding the same value; the torn cases
        // below are made by letting them differ.
        c.check(s->value("shell/dockState").toByteArray() == "layout-A" &&
                    s->value("shell/wsWriteGen") == s->value("shell/wsCommitGen"),
                "2 commit is durable + gens equal");
        c.check(workspace::healIfTorn(*s) == HealOutcome::Clean, "2 next launch reads Clean");
        c.check(s->value("shell/dockState").toByteArray() == "layout-A", "2 values intact after heal");
    }
    {
        auto s = store("t4.ini");
        wsCommit(*s, wsLayout("A", 1));
        c.check(workspace::healIfTorn(*s) == HealOutcome::Clean, "3 re-heal of a good workspace is Clean (idempotent)");
        // Imitates a write that stopped halfway: the write generation moves to 2 and the values
        // change, while the commit generation stays where wsCommit left it. Healing must then
        // bring back "layout-A" and foo 1 in place of "layout-TORN" and 999.
        s->setValue("shell/wsWriteGen", 2);
        s->setValue("shell/dockState", QByteArray("layout-TORN"));
        s->setValue("foo", 999);
        s->sync();
        c.check(workspace::healIfTorn(*s) == HealOutcome::Healed, "4 torn write detected + Healed");
        c.check(s->value("shell/dockState").toByteArray() == "layout-A", "4 layout rolled back to last good");
        c.check(s->value("foo").toInt() == 1, "4 partial key rolled back too");
        // A second heal shows that the first one also brought the generations back in step;
        // otherwise each launch would roll back again.
        c.check(workspace::healIfTorn(*s) == HealOutcome::Clean, "4 guard consistent after heal (next launch Clean)");
    }
    {
        auto s = store("t5.ini");
        // Here no commit ever happened, so there is a write generation without a commit generation
        // and no good layout to return to. The expected answer is therefore a reset, not a heal.
        s->setValue("shell/wsWriteGen", 1);
        s->setValue("shell/workspaceVersion", 3);
        s->setValue("shell/dockState", QByteArray("layout-PARTIAL"));
        s->sync();
        c.check(workspace::healIfTorn(*s) == HealOutcome::ResetToDefault, "5 torn first write -> ResetToDefault");
        // The version key has to go along with the layout: if it stayed, the store would still
        // look like one that holds a saved workspace.
        c.check(!s->contains("shell/workspaceVersion"), "5 version key stripped (restore falls to first-launch)");
        c.check(!s->contains("shell/dockState"), "5 partial layout key stripped");
    }
    {
        auto s = store("t7.ini");
        wsCommit(*s, wsLayout("A", 1));
        // The backup has to be taken before the next commit, since that commit replaces the live
        // "layout-A" with "layout-DEFAULT".
        c.check(workspace::backupForRollback(*s, QStringLiteral("wsbak"), 2, 3), "7 backup taken before reset");
        c.check(workspace::hasBackup(*s, QStringLiteral("wsbak")), "7 hasBackup reports the backup");
        wsCommit(*s, wsLayout("DEFAULT", 0));
        c.check(s->value("shell/dockState").toByteArray() == "layout-DEFAULT", "7 live layout was reset to default");
        // The call reports how many keys it restored; at least one is asked for here, and the next
        // check looks at the value itself.
        c.check(workspace::restoreBackup(*s, QStringLiteral("wsbak")) >= 1, "7 restoreBackup restored keys");
        c.check(s->value("shell/dockState").toByteArray() == "layout-A", "7 customer layout recovered");
        // Restoring must leave the generations equal too. If it did not, the next launch would
        // treat the recovered layout as torn.
        c.check(workspace::healIfTorn(*s) == HealOutcome::Clean, "7 guard clean after restore (next launch loads it)");
    }
    {
        auto s = store("t8.ini");
        wsCommit(*s, wsLayout("A", 1));
        // Order matters: a good "layout-A" is committed first, then the guard is cleared, then a
        // partial write is faked. If clearing left the old good copy behind, healing would answer
        // Healed and bring back a layout from before the reset.
        workspace::clearGuard(*s);
        s->setValue("shell/wsWriteGen", 1);
        s->setValue("shell/dockState", QByteArray("layout-PARTIAL"));
        s->setValue("shell/workspaceVersion", 3);
        s->sync();
        c.check(workspace::healIfTorn(*s) == HealOutcome::ResetToDefault,
                "8 post-reset torn write -> ResetToDefault (no resurrection)");
    }
}

// Sends a filled store through export, JSON text and import into a second store that already has
// content. It checks three things: what may leave, what arrives unchanged, and what the
// destination keeps.
void wsExportChecks(WsChecks& c, const QDir& dir) {
    const QString srcPath = dir.filePath(QStringLiteral("wsx_src.ini"));
    // The length is given because the data contains a NUL, at which the plain constructor would
    // stop: 4 + 4 + 4 = 12 bytes. The literal is split before "blob" because b is a hex digit and
    // would otherwise be read as part of the \xff escape.
    const QByteArray dock = QByteArray("DOCK\x00\x01\xfe\xff"
                                       "blob",
                                       12);
    {
        // The inner scope ends this QSettings object before the same path is opened again for the
        // export.
        QSettings s(srcPath, QSettings::IniFormat);
        // From here to alerts/entries there are 17 keys that must travel. They cover ints, a
        // double, bools, strings, string lists and byte arrays, so that each kind has to survive
        // the conversion.
        s.setValue("shell/workspaceVersion", 3);
        s.setValue("shell/dockState", dock);
        s.setValue("shell/mainGeometry", QByteArray("GEOMETRY-blob"));
        s.setValue("studies/chartV3", QByteArray(R"([{"typeId":"rsi","period":14}])"));
        s.setValue("chartV3/candleStyle", 3);
        s.setValue("workspace/linkGroups", QStringLiteral(R"({"dom-v2-panel":2})"));
        s.setValue("workspace/open_panels", QStringList{"tpoV2", "domV2", "alerts", "newsFeed"});
        s.setValue("workspace/open_panels_visible", QStringList{"tpoV2", "domV2"});
        s.setValue("workspace/extra_panels", QStringLiteral(R"([{"type":"domV2","symbol":"NQ","objName":"domV2#7"}])"));
        s.setValue("workspace/bus_symbol", QStringLiteral("ES"));
        s.setValue("chart/heikin_ashi", true);
        s.setValue("chart/subgraph_mask", 21);
        s.setValue("drawings/ES", QByteArray("DRAWINGS-ES-blob"));
        s.setValue("dom/columns", QStringList{"price", "bid", "ask"});
        s.setValue("audio/master_volume", 0.65);
        s.setValue("voice/enabled", false);
        s.setValue("alerts/entries", QByteArray(R"([{"symbol":"ES","op":">="}])"));
        // This key and the three after it belong to the account or the machine rather than the
        // layout, and must stay out of the export.
        s.setValue("authfallback/quorvane_session_token", kWsSrcToken);
        s.setValue("boot/in_progress", true);
        s.setValue("render/gpu_init_crashed", true);
        s.setValue("eula/acceptedVersion", 2);
        s.sync();
    }
    QSettings src(srcPath, QSettings::IniFormat);
    const QJsonObject exported = workspace::exportToJson(src, QStringLiteral("1.9.46"));
    const QJsonObject keys = exported.value(QStringLiteral("keys")).toObject();
    c.check(!keys.contains("authfallback/quorvane_session_token"), "9 secret token NOT exported");
    c.check(!keys.contains("boot/in_progress"), "9 boot sentinel NOT exported");
    c.check(!keys.contains("render/gpu_init_crashed"), "9 machine GPU verdict NOT exported");
    c.check(!keys.contains("eula/acceptedVersion"), "9 eula acceptance NOT exported");
    // The store holds 21 keys, 4 of them barred, which leaves 17. Losing a single portable key
    // fails this check; adding a portable key above calls for raising the number.
    c.check(keys.size() >= 17, "9 rich workspace fully captured (>=17 portable keys)");
    // Goes through JSON text and back, so the import gets what a file would give it and not the
    // in-memory object.
    const QJsonObject doc = QJsonDocument::fromJson(QJsonDocument(exported).toJson()).object();

    const QString dstPath = dir.filePath(QStringLiteral("wsx_dst.ini"));
    {
        QSettings d(dstPath, QSettings::IniFormat);
        // The destination starts with three kinds of key: one that the document also has, one
        // portable key that it lacks, and one that is not portable. They must be overwritten,
        // removed and kept, in that order.
        d.setValue("workspace/open_panels", QStringList{"STALE_LEFTOVER"});
        d.setValue("chart/symbol", QStringLiteral("STALE"));
        d.setValue("authfallback/quorvane_session_token", kWsDstToken);
        d.sync();
    }
    QSettings dst(dstPath, QSettings::IniFormat);
    const int n = workspace::importFromJson(dst, doc);
    // The return value counts applied keys, so a key skipped or refused on the way in shows up
    // here.
    c.check(n == keys.size(), "10 import applied every exported key");
    // Both sides are cut down to portable keys first, so the destination's own token does not
    // upset the comparison.
    c.check(workspace::serializeMap(wsPortable(src)) == workspace::serializeMap(wsPortable(dst)),
            "10 BYTE-FAITHFUL: src portable == dst portable");
    c.check(dst.value("workspace/open_panels").toStringList() == QStringList({"tpoV2", "domV2", "alerts", "newsFeed"}),
            "10 QStringList ledger survived (open_panels)");
    c.check(dst.value("shell/dockState").toByteArray() == dock,
            "10 QByteArray blob survived (dockState, incl. NUL + high bytes)");
    // The contains test is needed because a missing key would also read as false.
    c.check(dst.contains("voice/enabled") && !dst.value("voice/enabled").toBool(),
            "10 bool survived (voice/enabled=false)");
    // Compared with a small tolerance rather than for exact equality, as the value has been
    // through text.
    c.check(std::abs(dst.value("audio/master_volume").toDouble() - 0.65) < 1e-9,
            "10 double survived (audio/master_volume)");
    // An import replaces the portable part of the store and does not merge into it: a key that the
    // document lacks is removed.
    c.check(!dst.contains("chart/symbol"), "11 stale-only portable key wiped (absent from file → removed)");
    c.check(!dst.value("workspace/open_panels").toStringList().contains("STALE_LEFTOVER"),
            "11 overwritten key holds the file value, not the stale one");
    c.check(dst.value("authfallback/quorvane_session_token").toByteArray() == kWsDstToken,
            "12 pre-existing sign-in token preserved across import");

    const QString hostilePath = dir.filePath(QStringLiteral("wsx_hostile.ini"));
    {
        QSettings h(hostilePath, QSettings::IniFormat);
        h.setValue("authfallback/quorvane_session_token", kWsDstToken);
        h.sync();
    }
    QSettings hostile(hostilePath, QSettings::IniFormat);
    // Built by hand because exportToJson leaves the token out. It pairs a barred key with an
    // ordinary one, so the checks can show that the import filters key by key: the token is
    // refused, yet chart/symbol still becomes "NQ".
    const QJsonObject bad{
        {QStringLiteral("_format"), QStringLiteral("quorvane-workspace-v2")},
        {QStringLiteral("keys"),
         QJsonObject{{QStringLiteral("authfallback/quorvane_session_token"), workspace::encodeVariant(kWsSrcToken)},
                     {QStringLiteral("chart/symbol"), workspace::encodeVariant(QStringLiteral("NQ"))}}}};
    workspace::importFromJson(hostile, bad);
    c.check(hostile.value("authfallback/quorvane_session_token").toByteArray() == kWsDstToken,
            "12 hostile file cannot inject an auth token");
    c.check(hostile.value("chart/symbol").toString() == QLatin1String("NQ"),
            "12 hostile file's benign key still applied");
}

// Covers how the stored opening choice is read. Absent and empty are different cases: absent gives
// the "opening" preset, while empty means that the last layout is restored.
void wsOpeningChecks(WsChecks& c, const QDir& dir) {
    c.check(opening::isShippedPreset(QStringLiteral("opening")), "13 default opening preset is a shipped preset");
    c.check(opening::isShippedPreset(QStringLiteral("one-screen")), "13 the legacy fallback still exists");
    // A file name not used by the other checks, so the setting starts out absent.
    QSettings s(dir.filePath(QStringLiteral("opening.ini")), QSettings::IniFormat);
    c.check(opening::resolveStored(s) == QLatin1String("opening"), "14 absent setting resolves to the opening desk");
    opening::setStoredValue(s, QString());
    c.check(opening::resolveStored(s).isEmpty(), "15 empty setting = restore my last layout");
    c.check(!opening::fixedLayoutActive(s), "15 …and fixedLayoutActive says so");
    opening::setStoredValue(s, QStringLiteral("quorvane"));
    c.check(opening::resolveStored(s) == QLatin1String("quorvane"), "15 a chosen preset resolves to itself");
    // An id that matches no preset must resolve to "opening" and must not be handed on to code
    // that would look it up.
    opening::setStoredValue(s, QStringLiteral("no-such-preset-9000"));
    c.check(opening::resolveStored(s) == QLatin1String("opening"),
            "16 unknown id falls back to the default, never through");
    // Blank text counts as empty, not as an unknown id, so it resolves to an empty string instead
    // of "opening".
    opening::setStoredValue(s, QStringLiteral("   "));
    c.check(opening::resolveStored(s).isEmpty(), "16 whitespace-only id = restore my last layout");
    c.check(workspace::isPortableWorkspaceKey(QStringLiteral("shell/opening_preset")),
            "18 opening-layout key is portable");
}

// What the dock-state checks read of a blob.
struct WsInspect {
    // Sorted and with duplicates kept, so comparing two lists compares how often each name occurs,
    // regardless of position.
    QStringList names;
    // Floating containers without any Widget inside.
    int emptyFloats = 0;
    // Splitters holding exactly one Area or Splitter, which therefore split nothing.
    int singleChildSplitters = 0;
    // Set when the text was not empty and the reader reached its end without an error.
    bool parses = false;
};

// Reads the blob with its own small parser instead of the sanitizer's, which gives the checks an
// independent count to hold the sanitizer's figures against. It accepts plain XML as well as
// qCompress data; data that cannot be unpacked comes out empty and leaves parses false.
WsInspect wsInspect(const QByteArray& blob) {
    WsInspect out;
    const QByteArray xml = blob.startsWith("<?xml") ? blob : qUncompress(blob);
    // An element whose end tag has not been read yet. The counters are filled in while its content
    // goes by and are judged when it closes.
    struct Open {
        QString name;
        bool floating = false;
        int children = 0;
        int widgets = 0;
    };
    QList<Open> stack;
    QXmlStreamReader r(xml);
    // Looks from the innermost open element outwards. With stopAt set, the search gives up at that
    // element, so an Area in one Container is never credited to a Splitter outside it.
    const auto nearest = [&](const char* name, const char* stopAt) -> Open* {
        for (int i = int(stack.size()) - 1; i >= 0; --i) {
            if (stack[i].name == QLatin1String(name))
                return &stack[i];
            if (stopAt && stack[i].name == QLatin1String(stopAt))
                return nullptr;
        }
        return nullptr;
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString name = r.name().toString();
            if (name == QLatin1String("Widget")) {
                out.names << r.attributes().value(QLatin1String("Name")).toString();
                // Counts for the innermost Container however deep the Widget lies, so that a float
                // is judged by its whole content.
                if (Open* c = nearest("Container", nullptr))
                    ++c->widgets;
            }
            // Must run before the element is pushed: a Splitter already on the stack would find
            // itself and count as its own child.
            if (name == QLatin1String("Area") || name == QLatin1String("Splitter"))
                if (Open* s = nearest("Splitter", "Container"))
                    ++s->children;
            // A missing Floating attribute compares unequal to "1", so such an element counts as
            // not floating.
            stack.append({name, r.attributes().value(QLatin1String("Floating")) == QLatin1String("1"), 0, 0});
        } else if (r.isEndElement() && !stack.isEmpty()) {
            // The counts are complete only now. For example, a Splitter around a single Area
            // closes with children 1 and is counted; one around two Areas closes with 2 and is
            // not.
            const Open closed = stack.takeLast();
            if (closed.name == QLatin1String("Container") && closed.floating && closed.widgets == 0)
                ++out.emptyFloats;
            if (closed.name == QLatin1String("Splitter") && closed.children == 1)
                ++out.singleChildSplitters;
            if (closed.name != QLatin1String("Container"))
                if (Open* c = nearest("Container", nullptr))
                    c->widgets += closed.widgets;
        }
    }
    // The loop also ends on a syntax error, so reaching this point proves nothing by itself and
    // the error state has to be asked for.
    out.parses = !r.hasError() && !xml.isEmpty();
    std::sort(out.names.begin(), out.names.end());
    return out;
}

// Builds a dock state with three docks: a and b as tabs of one area, with c as its current tab,
// and always dom-v2-panel in a second area. Pass a or b as c to get a consistent state.
QByteArray wsRenameFixture(const char* a, const char* b, const char* c) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<QtAdvancedDockingSystem Version=\"1\" UserVersion=\"0\" Containers=\"1\">\n"
                      " <Container Floating=\"0\">\n"
                      "  <Splitter Orientation=\"|\" Count=\"2\">\n"
                      "   <Area Tabs=\"2\" Current=\"") +
           c + "\">\n    <Widget Name=\"" + a + "\" Closed=\"0\"/>\n    <Widget Name=\"" + b +
           "\" Closed=\"0\"/>\n   </Area>\n"
           "   <Area Tabs=\"1\" Current=\"dom-v2-panel\">\n    <Widget Name=\"dom-v2-panel\" Closed=\"0\"/>\n   "
           "</Area>\n"
           "   <Sizes>900 500 </Sizes>\n  </Splitter>\n </Container>\n</QtAdvancedDockingSystem>\n";
}

// Each pass handles what is pending and may queue more, so several passes let chains of posted
// events run out. It does not wait, so timers that are not yet due will not fire.
void wsPump(int times) {
    for (int i = 0; i < times; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Runs the four groups one after the other on a single counter. A failing group does not stop the
// later ones, so one run shows all the failures.
int runWorkspaceTest(const SelfTestRun& run) {
    // The store's folder is the run's scratch folder as well: it exists, or the run ended.
    const auto store = enterHarnessRun(run.app, QStringLiteral("workspacetest"), HarnessIsolation::TemporarySettings);
    // The store was entered before this point and is held until the function returns, because the
    // groups below create their ini files in its folder.
    WsChecks c{"WORKSPACETEST"};
    wsFloatChecks(c);
    const QDir dir(store->path());
    wsGuardChecks(c, dir);
    wsExportChecks(c, dir);
    wsOpeningChecks(c, dir);
    std::printf("WORKSPACETEST: %d failure(s)\n", c.failures);
    return c.failures;
}

// Takes a dock state from the file named by the switch value, runs the sanitizer over it and
// compares the state before and after. The input file is not changed.
int runDockSan(const SelfTestRun& run) {
    QFile file(run.value);
    // Without input there is nothing to compare, so this counts as one failure and no report is
    // written.
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "docksan: FAIL cannot open %s\n", qPrintable(run.value));
        return 1;
    }
    const QByteArray in = file.readAll();
    QStringList report;
    int failures = 0;
    // Every line goes both to stderr and into the report, so the saved text matches what was
    // printed.
    const auto line = [&](const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        report << text;
    };
    const auto check = [&](bool ok, const char* label) {
        line(QStringLiteral("docksan: %1 %2")
                 .arg(ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"), QString::fromUtf8(label)));
        failures += ok ? 0 : 1;
    };
    // Taken from the untouched input, because the later checks on names and dropped floats need
    // the state before the sanitizer ran.
    const WsInspect before = wsInspect(in);
    check(before.parses, "input parses as an ADS dock state");
    DockStateSanitizeStats s;
    const QByteArray out = sanitizeDockStateBlob(in, &s);
    line(QStringLiteral("docksan: stats parsed=%1 changed=%2 collapsed=%3 droppedFloats=%4 containers=%5->%6 "
                        "widgets=%7->%8 depth=%9->%10 bytes=%11->%12")
             .arg(int(s.parsed))
             .arg(int(s.changed))
             .arg(s.collapsed)
             .arg(s.droppedFloats)
             .arg(s.containersBefore)
             .arg(s.containersAfter)
             .arg(s.widgetsBefore)
             .arg(s.widgetsAfter)
             .arg(s.depthBefore)
             .arg(s.depthAfter)
             .arg(in.size())
             .arg(out.size()));
    const WsInspect after = wsInspect(out);
    check(s.parsed, "sanitizer parsed the blob");
    check(after.parses, "sanitized output re-parses");
    // Sanitizing may change the nesting but must not lose, add or rename a dock; a dock missing
    // from the state could not be put back in its place.
    check(before.names == after.names, "every DockWidget id preserved (Widget Name multiset identical)");
    // The sanitizer's own figure is held against the count made by wsInspect, so removing too many
    // floats shows up as well as removing too few.
    check(s.droppedFloats == before.emptyFloats, "dropped-floats count == the empty floats actually in the input");
    check(after.emptyFloats == 0, "zero empty floating containers remain");
    // A container may keep one splitter at its root even if that has a single child. With 3
    // containers, up to 3 such splitters pass and a fourth fails.
    check(after.singleChildSplitters <= s.containersAfter,
          "wrapper splitter chains fully collapsed (only root unit wrappers may remain)");
    DockStateSanitizeStats again;
    // The left side of && runs first, so again is filled in before its changed flag is read. Both
    // are tested, as equal bytes with changed set would still tell a caller that there is
    // something to save.
    check(sanitizeDockStateBlob(out, &again) == out && !again.changed,
          "idempotent (second pass is a byte-identical no-op)");
    line(QStringLiteral("docksan: RESULT %1 (%2 failure(s))")
             .arg(failures == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"))
             .arg(failures));
    // The report lands beside the input: desk.bin gives desk.bin.docksan.txt, replacing an earlier
    // one. If it cannot be written, the failure count stays as it is.
    QFile out2(run.value + QStringLiteral(".docksan.txt"));
    if (out2.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out2.write(report.join(QLatin1Char('\n')).toUtf8() + '\n');
    std::fflush(stderr);
    return failures;
}

// Works on dock states built in memory and touches neither settings nor windows, which is why it
// needs no harness run.
int runDockRenameTest(const SelfTestRun&) {
    int failures = 0;
    const auto check = [&](bool ok, const char* label) {
        std::printf("dockrename: %s %s\n", ok ? "PASS" : "FAIL", label);
        failures += ok ? 0 : 1;
    };
    const QString from = QStringLiteral("chart-canvas-skia-spike");
    const QString to = QStringLiteral("chartCanvasV3");
    // The old name appears twice here, as a Widget and as the area's current tab, so a rename has
    // to catch both places.
    const QByteArray f1 = wsRenameFixture("chart-canvas-skia-spike", "time-and-sales-panel", "chart-canvas-skia-spike");
    bool changed = false;
    const QByteArray r1 = renameDockWidgetInState(f1, from, to, &changed);
    const QSet<QString> n1 = dockStateWidgetNames(r1);
    check(changed && n1.contains(to) && !n1.contains(from), "Classic-only layout: V3 named, Classic gone");
    // Comparing the whole set catches a lost dock as well as an added one.
    check(n1 == QSet<QString>({to, QStringLiteral("time-and-sales-panel"), QStringLiteral("dom-v2-panel")}),
          "every other dock kept, none invented");
    // Searching for part of the old name finds leftovers anywhere in the text, not just in Widget
    // names. A Current that named a dock no longer there would point to no tab.
    check(r1.contains("Current=\"chartCanvasV3\"") && !r1.contains("skia-spike"),
          "the area's current tab follows the rename");
    check(r1.startsWith("<?xml") && r1.contains("<Sizes>900 500 </Sizes>"),
          "plain XML stays plain, splitter sizes untouched");
    DockStateSanitizeStats s;
    // Called for its statistics; the cleaned blob is not needed.
    sanitizeDockStateBlob(r1, &s);
    check(s.parsed && s.widgetsAfter == 3, "the result parses as an ADS state (3 docks)");
    // The form must be kept along with the content: a compressed state comes back compressed, and
    // a plain one stays plain as checked above.
    const QByteArray rc = renameDockWidgetInState(qCompress(f1, 9), from, to, &changed);
    check(changed && !rc.startsWith("<?xml") && dockStateWidgetNames(rc).contains(to),
          "compressed blob renamed and still compressed");
    // Both names are present already, so renaming would give two docks the same name. Such a
    // layout has to be left alone.
    const QByteArray f2 = wsRenameFixture("chart-canvas-skia-spike", "chartCanvasV3", "chartCanvasV3");
    // The flag is still set from the compressed case, so the check below also requires the call to
    // clear it when nothing is renamed.
    const QByteArray r2 = renameDockWidgetInState(f2, from, to, &changed);
    check(!changed && r2 == f2, "layout with both charts: bytes untouched");
    // Without the old name there is nothing to rename, and the bytes must come back as they were,
    // not merely as equivalent XML.
    const QByteArray f3 = wsRenameFixture("time-and-sales-panel", "footprint-v2-panel", "footprint-v2-panel");
    check(renameDockWidgetInState(f3, from, to) == f3, "layout without Classic: bytes untouched");
    const QByteArray again = renameDockWidgetInState(r1, from, to, &changed);
    check(!changed && again == r1, "second pass is a byte-identical no-op");
    // Neither XML nor compressed data. The caller gets its bytes back instead of an empty blob, so
    // a failed rename destroys nothing.
    const QByteArray corrupt("not a dock state");
    check(renameDockWidgetInState(corrupt, from, to) == corrupt, "corrupt blob returned as is");
    std::printf("dockrename: %s (%d failure(s))\n", failures == 0 ? "PASSED" : "FAILED", failures);
    return failures;
}

// Boots the real shell over a saved workspace that names panels it no longer has, and checks that
// the layout still comes up with the newer chart in the old chart's place.
int runTombstoneTest(const SelfTestRun& run) {
    // Has to come before any QSettings is made: the one below names no file, so it opens the
    // application's default store, which must already be the temporary one.
    const auto store =
        enterHarnessRun(run.app, QStringLiteral("tombstonetest"), HarnessIsolation::SandboxAndTemporarySettings);
    applyTheme(Theme::Dark);
    {
        QSettings s;
        // The panel list and the dock state below have to tell the same story, as the shell is
        // started on both together.
        s.setValue("workspace/open_panels",
                   QStringList{"tradeJournal", "auditLog", "varCvar", "drawdownWaterfall", "chartCanvas", "timeSales"});
        s.setValue("workspace/open_panels_visible", QStringList{"auditLog", "chartCanvas", "timeSales"});
        s.setValue("shell/workspaceVersion", 3);
        // The saved desk is restored, not the fixed opening desk.
        s.setValue("shell/opening_preset", QString());
        // The audit log stands alone in one area; Chart Classic shares the other with
        // time-and-sales. That neighbour is what later shows which slot the new chart was given.
        s.setValue("shell/dockState",
                   QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<QtAdvancedDockingSystem Version=\"1\" UserVersion=\"0\" Containers=\"1\">\n"
                              " <Container Floating=\"0\">\n"
                              "  <Splitter Orientation=\"|\" Count=\"2\">\n"
                              "   <Area Tabs=\"1\" Current=\"audit-log-panel\">\n"
                              "    <Widget Name=\"audit-log-panel\" Closed=\"0\"/>\n"
                              "   </Area>\n"
                              "   <Area Tabs=\"2\" Current=\"chart-canvas-skia-spike\">\n"
                              "    <Widget Name=\"chart-canvas-skia-spike\" Closed=\"0\"/>\n"
                              "    <Widget Name=\"time-and-sales-panel\" Closed=\"0\"/>\n"
                              "   </Area>\n"
                              "   <Sizes>300 900 </Sizes>\n"
                              "  </Splitter>\n"
                              " </Container>\n"
                              "</QtAdvancedDockingSystem>\n"));
        // The settings must be written before the window is built, because the shell reads them
        // while it starts.
        s.sync();
    }
    int failures = 0;
    const auto verdict = [&](bool ok, const QString& label) {
        std::printf("tombstonetest: %s %s\n", ok ? "PASS" : "FAIL", qPrintable(label));
        failures += ok ? 0 : 1;
    };
    // The core is given pointers to the engine and the dispatcher, so both are declared first and
    // outlive it.
    EngineHandle engine;
    EventDispatcher dispatcher(qApp);
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    auto* window = new MainShellWindow(&core, nullptr, false);
    window->resize(1400, 900);
    window->show();
    wsPump(30);
    // Passes by being reached: a crash during start or restore would have ended the process before
    // this line.
    verdict(true, QStringLiteral("shell booted + restored over a retired-panel workspace without crashing"));
    ads::CDockManager* manager = window->dockManager();
    int charts = 0;
    QStringList area;
    if (manager) {
        // Counts open docks whose name begins with "chart". The old and the new chart names both
        // do, so this count cannot tell them apart; the two checks on exact names below do that.
        for (ads::CDockWidget* d : manager->dockWidgetsMap())
            if (d && !d->isClosed() && d->objectName().startsWith(QLatin1String("chart")))
                ++charts;
        // Collects every dock that shares an area with the new chart. The list stays empty if the
        // chart or its area is missing, which then fails the slot check.
        if (ads::CDockWidget* chart = manager->findDockWidget(QStringLiteral("chartCanvasV3")))
            if (ads::CDockAreaWidget* a = chart->dockAreaWidget())
                for (ads::CDockWidget* d : a->dockWidgets())
                    area << d->objectName();
    }
    verdict(charts >= 1, QStringLiteral("shell functional after restore (visibleChartDocks=%1)").arg(charts));
    // Passes without a dock manager, but the checks before and after it fail in that case, since
    // the count stays 0 and the area list empty.
    verdict(!manager || !manager->findDockWidget(QStringLiteral("chart-canvas-skia-spike")),
            QStringLiteral("no Chart Classic dock after restoring a layout that had one"));
    // In the saved layout time-and-sales was the old chart's tab neighbour, so finding it beside
    // the new chart shows that the slot was taken over and not a new one opened.
    verdict(area.contains(QStringLiteral("time-and-sales-panel")),
            QStringLiteral("Chart V3 took Classic's slot (area: %1)").arg(area.join(QStringLiteral(", "))));
    window->close();
    // Deleted by hand before the function returns, since the window uses the core, which is
    // destroyed on leaving this scope.
    delete window;
    return failures;
}

// Opens the shell in a sandbox, applies the preset named by the switch value and saves a picture
// of the window. It judges nothing about the layout itself: the result says whether the picture
// could be saved.
int runPresetWs(const SelfTestRun& run) {
    const auto store =
        enterHarnessRun(run.app, QStringLiteral("presetws"), HarnessIsolation::SandboxAndTemporarySettings);
    applyTheme(Theme::Dark);
    const QString preset = run.value;
    EngineHandle engine;
    EventDispatcher dispatcher(qApp);
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    auto* window = new MainShellWindow(&core, nullptr, false);
    window->resize(1920, 1080);
    window->show();
    wsPump(20);
    // The value "launch" applies no preset, so the picture shows the window as it came up by
    // itself.
    if (preset != QLatin1String("launch"))
        workspace::applyPreset(*window, preset);
    // Gives timers and delayed layout work at least 50 x 8 = 400 ms, with events handled in
    // between; pumping without the sleep could finish before they are due.
    for (int i = 0; i < 50; ++i) {
        wsPump(1);
        QThread::msleep(8);
    }
    bool settleOk = false;
    // Adds to the wait above. An unset or non-numeric variable leaves settleOk false, and values
    // below 1 are ignored as well.
    const int settle = qEnvironmentVariableIntValue("QUORVANE_PRESETWS_SETTLE_MS", &settleOk);
    if (settleOk && settle >= 1) {
        QElapsedTimer clock;
        clock.start();
        // The limit is checked between passes, so the wait can run over by about one pass.
        while (clock.elapsed() < settle) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    }
    // Runs after all the waiting, so the dumped layout and the picture show the same settled
    // state.
    window->shotDumpLayout();
    // The default picture goes to the working folder.
    QString path = qEnvironmentVariable("QUORVANE_PRESETWS_PNG");
    // With the preset "opening" the name becomes preset_opening.png.
    if (path.isEmpty())
        path = QDir::current().filePath(QStringLiteral("preset_%1.png").arg(preset));
    // The file ending decides the image format. Saving fails if the folder is missing or the
    // ending is unknown, and the switch then returns 1.
    const bool saved = window->grab().save(path);
    std::printf("presetws: %s preset=%s -> %s\n", saved ? "OK" : "FAIL", qPrintable(preset), qPrintable(path));
    return saved ? 0 : 1;
}

} // namespace quorvane::switches
