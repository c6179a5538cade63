// QUORVANE_CHARTOPENTEST: the chart-open request parser and the timeframe functions, then one
// real window through its scenarios in turn: the chart surfacing after each kind of loss,
// several charts side by side and independent, the per-chart print filter, the gamma fan-out
// to every chart, the "flight-deck" preset, the order-flow windows' gamma, and the chat lines
// that open a chart or lay out a forecast or topic board.
#include "app/switches/ChartOpenSwitch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/switches/SelfTestSwitch.h"
#include "app/switches/ShellHarness.h"
#include "chart/ChartParts.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "chart/ChartGexData.h"
#include "copilot/CopilotDesk.h"
#include "desk/OverviewWindow.h"
#include "core/Theme.h"
#include "market/Timeframe.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "shell/ChartOpenIntent.h"
#include "shell/MainShellWindow.h"
#include "shell/commands/ActionCommands.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/workspace/WorkspacePresetApply.h"

namespace quorvane::switches {

namespace {

// Check lines and information lines alike go to standard error at once and into the list the
// report file receives.
class ChartOpenReport {
public:
    // Formats one verdict line and hands it to info, so a check reaches standard error and the
    // report list by the same path as plain information. Both strings go into a single arg call,
    // which substitutes in one pass, so a percent marker inside the label is left as it stands.
    void check(bool pass, const QString& label) {
        failures += pass ? 0 : 1;
        info(QStringLiteral("chartopentest: %1 %2").arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), label));
    }
    // The line is flushed as soon as it is written, so the output up to that point survives if a
    // later scenario crashes or hangs the window. The byte count comes from the UTF-8 form, not
    // from the QString length, because the labels hold characters such as arrows and dashes that
    // take several bytes.
    void info(const QString& line) {
        lines.append(line);
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    }
    QStringList lines;
    // Raised by check and also directly by the deck picture step; the exit code of the run is
    // derived from it alone.
    int failures = 0;
};

// The strict test: the trader can actually see the chart. The dock exists in an area that is
// visible, is neither closed nor auto-hidden, and is the current tab. The null flags come first
// because the other fields describe a dock that must exist.
bool surfaced(const MainShellWindow::ChartDockState& s) {
    return !s.dockNull && !s.areaNull && !s.closed && !s.autoHide && s.currentTab && s.areaVisible;
}

// The same as surfaced without the current-tab condition. A chart tabbed behind another one is
// alive but not surfaced, which is the acceptable state for the primary chart once extra charts
// share the desk.
bool alive(const MainShellWindow::ChartDockState& s) {
    return !s.dockNull && !s.areaNull && !s.closed && !s.autoHide && s.areaVisible;
}

// Adds an information line and never a verdict, so it can be called at any stage without changing
// the failure count.
void dumpState(ChartOpenReport& r, const MainShellWindow& w, const char* label) {
    const MainShellWindow::ChartDockState s = w.chartDockStateForTest();
    // QString::arg fills the lowest numbered marker still present, so the order of the arg calls
    // must follow the numbers; %10 is read as marker ten, not as %1 followed by a zero.
    r.info(
        QStringLiteral("chartopentest:   [%1] dockNull=%2 areaNull=%3 closed=%4 floating=%5 autoHide=%6 dockVisible=%7 "
                       "currentTab=%8 areaVisible=%9 surfaced=%10")
            .arg(QLatin1String(label))
            .arg(int(s.dockNull))
            .arg(int(s.areaNull))
            .arg(int(s.closed))
            .arg(int(s.floating))
            .arg(int(s.autoHide))
            .arg(int(s.dockVisible))
            .arg(int(s.currentTab))
            .arg(int(s.areaVisible))
            .arg(int(surfaced(s))));
}

// The chart panels of the window: the primary chart first, then the extra charts in order.
ChartParts* primaryChart(MainShellWindow& w) { return dynamic_cast<ChartParts*>(mainChartOf(w)); }

// Charts come back in record order, and a chartV3 record whose widget is not a ChartParts adds a
// null entry instead of being skipped. Positions therefore stay in step with the chartV3 records,
// and callers must test an entry before using it.
QList<ChartParts*> extraCharts(const MainShellWindow& w) {
    QList<ChartParts*> charts;
    // Without panel docks the result is an empty list, which is why callers test the size before
    // indexing.
    if (PanelDocks* docks = w.panelDocks()) {
        for (const ExtraPanel& record : docks->extraPanels().records()) {
            if (record.kind == QLatin1String("chartV3"))
                charts.append(dynamic_cast<ChartParts*>(record.widget));
        }
    }
    return charts;
}

// The level count of the first chart (primary, then extras) whose symbol is `symbol`; -1 when
// no chart shows it.
ChartParts* chartShowing(MainShellWindow& w, const QString& symbol) {
    // The primary chart goes in front, so it wins when it and an extra chart show the same symbol.
    // Either source may yield null, hence the test in the loop.
    QList<ChartParts*> charts{primaryChart(w)};
    charts += extraCharts(w);
    for (ChartParts* chart : charts) {
        if (chart && chart->symbol().compare(symbol, Qt::CaseInsensitive) == 0)
            return chart;
    }
    return nullptr;
}

// The first chart under `parent` in the order findChild searches: its children, then theirs.
ChartParts* firstChartIn(const QWidget* parent) {
    // Direct children are tested before any of them is entered. If the first child merely contains
    // a chart and the second child is itself a chart, the second one is returned.
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        if (auto* chart = dynamic_cast<ChartParts*>(child))
            return chart;
    // After that the search goes depth first: the whole subtree of one child is exhausted before
    // the next child is entered.
    for (QWidget* child : children)
        if (ChartParts* chart = firstChartIn(child))
            return chart;
    return nullptr;
}

// The chart of the dock or widget named `objectName` (a preset names its docks).
ChartParts* chartNamed(const MainShellWindow& w, const QString& objectName) {
    // The dock name is tried first. The dock's own widget may be the chart, or a wrapper with the
    // chart somewhere inside it. Once a named dock with a widget is found its answer is final,
    // even if that answer is null.
    if (ads::CDockManager* manager = w.dockManager()) {
        if (ads::CDockWidget* dock = manager->findDockWidget(objectName)) {
            if (auto* chart = dynamic_cast<ChartParts*>(dock->widget()))
                return chart;
            if (dock->widget())
                return firstChartIn(dock->widget());
        }
    }
    // Reached when no dock of that name holds a widget; it then looks for a chart widget that
    // carries the name itself, at any depth below the window.
    for (QWidget* child : w.findChildren<QWidget*>()) {
        if (auto* chart = dynamic_cast<ChartParts*>(child); chart && child->objectName() == objectName)
            return chart;
    }
    return nullptr;
}

// Returns -1 for a missing chart, so the log can tell "no such chart" from "a chart with zero
// levels", and a missing chart can never satisfy a check for 2 or 3.
int gexCount(const ChartParts* chart) { return chart ? int(chart->layers().get<ChartGexData>().levels().size()) : -1; }

// Fifteen significant digits keep a price such as 21345.75 whole in the log; the six digits that
// arg uses by default for a double would round it.
QString shortest(double value) { return QString::number(value, 'g', 15); }

// A relative comparison to about one part in 10^12. For 21345.75 the allowed difference is roughly
// 0.00000002, far below a price step. When one side is 0.0 the right-hand side becomes 0, so a
// chart that reports no trade price never matches a real one.
bool sameTrade(double a, double b) { return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b)); }

// Looked up afresh on each call and null while the window has no keyed docks or no such dock, so
// callers must test it.
ads::CDockWidget* primaryChartDock(const MainShellWindow& w) {
    return w.keyedDocks() ? w.keyedDocks()->dockByStem("ChartCanvasV3") : nullptr;
}

// The ways a trader loses the chart. Auto-hide side bars do not exist in the docking library
// of this build, so that loss cannot happen here and is reported as not applicable.
void simulateLostChartDock(MainShellWindow& w, const QString& mode) {
    // With no dock or no manager nothing is simulated. A mode without a branch below, such as
    // "autohide", also changes nothing, and the caller detects both cases by looking at the
    // resulting state.
    ads::CDockWidget* dock = primaryChartDock(w);
    ads::CDockManager* manager = w.dockManager();
    if (!dock || !manager)
        return;
    if (mode == QLatin1String("close")) {
        dock->closeDockWidget();
    } else if (mode == QLatin1String("restore")) {
        // A saved layout in which the chart was closed is restored over the open chart.
        dock->toggleView(false);
        // The layout is captured while the dock is closed. The dock is then reopened, so that the
        // restore further down has an open chart to take away.
        const QByteArray state = manager->saveState();
        dock->toggleView(true);
        // Lets the reopening settle before the saved layout is applied; otherwise the restore
        // could act on a dock that is still being shown.
        ShellHarness::pump(2);
        manager->restoreState(state);
    } else if (mode == QLatin1String("drop")) {
        // Torn out of its area into a floating window that then went away.
        dock->setFloating();
        // Hiding the container leaves the dock itself unclosed, so this loss shows up as an area
        // that is not visible and not as a closed dock. It differs in that way from the "close"
        // mode.
        if (ads::CFloatingDockContainer* floating = dock->floatingDockContainer())
            floating->hide();
    }
}

// ES has two levels and NQ has three on purpose of the checks: the count alone tells which
// symbol's feed reached a chart. Changing either list means changing the expected 2 and 3 in the
// run.
const QList<RavozivGexLevel> kEsLevels{{5320.0, QStringLiteral("CALL WALL"), 0},
                                       {5285.0, QStringLiteral("PUT WALL"), 1}};
const QList<RavozivGexLevel> kNqLevels{{21500.0, QStringLiteral("CALL WALL"), 0},
                                       {21200.0, QStringLiteral("PUT WALL"), 1},
                                       {21380.0, QStringLiteral("GEX FLIP"), 2}};

// Checks pure text functions that need no window, so their verdicts are already printed before the
// window is created and remain available if its creation fails.
void textFunctions(ChartOpenReport& r) {
    struct Intent {
        const char* text;
        bool open;
        const char* symbol;
        const char* timeframe;
    };
    // An empty timeframe means that the request named none. The last two lines guard against
    // durations that are not chart periods: "24h session" and "130m of volume" must still open ES
    // but leave the timeframe empty.
    const Intent intents[] = {
        {"open a 1 minute ES chart", true, "ES", "1m"},
        {"show me the NQ chart", true, "NQ", ""},
        {"pull up a 5 min chart on the nasdaq", true, "NQ", "5m"},
        {"what is the price of ES", false, "", ""},
        {"open the DOM", false, "", ""},
        {"open a 30 minute ES chart", true, "ES", "30m"},
        {"open a 30m ES chart", true, "ES", "30m"},
        {"open a 4 hour ES chart", true, "ES", "4h"},
        {"show me the 4h NQ chart", true, "NQ", "4h"},
        {"open the weekly ES chart", true, "ES", "1W"},
        {"pull up a 1w NQ chart", true, "NQ", "1W"},
        {"open the daily ES chart", true, "ES", "1D"},
        {"open the ES chart, 24h session", true, "ES", ""},
        {"open the ES chart with 130m of volume", true, "ES", ""},
    };
    for (const Intent& c : intents) {
        const ChartOpenIntent got = parseChartOpenIntent(QString::fromUtf8(c.text));
        // Symbol and timeframe are compared only for lines that should open a chart. For "open the
        // DOM" the refusal itself is the whole expectation, whatever the other fields hold.
        const bool pass =
            got.open == c.open &&
            (!c.open || (got.symbol == QLatin1String(c.symbol) && got.timeframe == QLatin1String(c.timeframe)));
        r.check(pass, QStringLiteral(
                          "parseChartOpenIntent(\"%1\") -> open=%2 sym='%3' tf='%4' (want open=%5 sym='%6' tf='%7')")
                          .arg(QString::fromUtf8(c.text))
                          .arg(int(got.open))
                          .arg(got.symbol, got.timeframe)
                          .arg(int(c.open))
                          .arg(QString::fromUtf8(c.symbol), QString::fromUtf8(c.timeframe)));
    }
    // Minutes and hours fold to lower case, days and weeks to upper case, so "30M" means thirty
    // minutes. Tokens already in canonical form, such as "T500" and "PF1x3", must come back
    // unchanged, including the lower-case x.
    const std::pair<const char*, const char*> canonical[] = {
        {"1d", "1D"},   {"1D", "1D"}, {"1w", "1W"},     {"4H", "4h"},       {"30M", "30m"},
        {"vol", "VOL"}, {"R1", "R1"}, {"T500", "T500"}, {"PF1x3", "PF1x3"}, {"45m", "45m"}};
    for (const auto& [in, want] : canonical) {
        const QString got = canonicalTimeframe(QString::fromLatin1(in));
        r.check(got == QLatin1String(want), QStringLiteral("canonicalTimeframe(\"%1\") -> '%2' (want '%3')")
                                                .arg(QLatin1String(in), got, QLatin1String(want)));
    }
    struct Minutes {
        const char* tf;
        int minutes, custom;
    };
    // The second number is the result of customTimeframeMinutes, which is 0 for built-in periods:
    // "30m" gives 30 and 0, while "45m" gives 45 and 45. Tokens without a usable minute length,
    // among them "1D", "VOL" and "2000m", give 0 from both functions.
    const Minutes minutes[] = {{"45m", 45, 45}, {"30m", 30, 0}, {"4h", 240, 0}, {"2h", 120, 120},
                               {"1D", 0, 0},    {"VOL", 0, 0},  {"T500", 0, 0}, {"2000m", 0, 0}};
    for (const Minutes& c : minutes) {
        const QString tf = QString::fromLatin1(c.tf);
        const int got = timeframeMinutes(tf);
        const int custom = customTimeframeMinutes(tf);
        r.check(got == c.minutes && custom == c.custom,
                QStringLiteral("timeframeMinutes(\"%1\")=%2/custom=%3 (want %4/%5)")
                    .arg(tf)
                    .arg(got)
                    .arg(custom)
                    .arg(c.minutes)
                    .arg(c.custom));
    }
    // Four conversions share one verdict. The && stops calling the function after the first
    // mismatch, and 45 is included to show that a length without a named token stays in minutes.
    bool folds = true;
    for (const auto& [m, token] :
         {std::pair{60, "1h"}, std::pair{240, "4h"}, std::pair{1440, "1D"}, std::pair{45, "45m"}})
        folds = folds && minuteTimeframeToken(m) == QLatin1String(token);
    r.check(folds, QStringLiteral("minuteTimeframeToken folds 60/240/1440 onto the named tokens"));
}

// A line typed into the chat, as far as its chart and board intents go; true when one took it.
bool submitChatLine(MainShellWindow& w, const QString& text) {
    // A window without a copilot desk counts as "not handled", so the chat checks fail with a
    // label instead of crashing.
    CopilotDesk* desk = CopilotDesk::of(w);
    return desk && desk->routeChatIntent(text);
}

QStringList overviewSymbols(MainShellWindow& w) {
    CopilotDesk* desk = CopilotDesk::of(w);
    // A missing desk or a missing panel both yield an empty list, which cannot equal the expected
    // symbol lists and so fails those checks.
    const OverviewWindow* overview = desk ? desk->overviewPanel() : nullptr;
    return overview ? QStringList(overview->symbols()) : QStringList();
}

// The trader's own saved layout, read (never written) before the run isolates its settings.
struct RealLayout {
    QByteArray dockState, mainState, mainGeometry;
    // Stays 0 when the settings hold no version; the copying step replaces that 0 before it is
    // written.
    int version = 0;
    QStringList open, visible;
};

RealLayout readRealLayout() {
    RealLayout l;
    // Built from the explicit format, scope and application names, so it addresses the user's
    // native settings instead of relying on the process defaults. It has to be called before
    // enterHarnessRun redirects the settings. Absent keys come back as empty values.
    QSettings real(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                   QCoreApplication::applicationName());
    l.dockState = real.value(QStringLiteral("shell/dockState")).toByteArray();
    l.mainState = real.value(QStringLiteral("shell/mainState")).toByteArray();
    l.mainGeometry = real.value(QStringLiteral("shell/mainGeometry")).toByteArray();
    l.version = real.value(QStringLiteral("shell/workspaceVersion"), 0).toInt();
    l.open = real.value(QStringLiteral("workspace/open_panels")).toStringList();
    l.visible = real.value(QStringLiteral("workspace/open_panels_visible")).toStringList();
    return l;
}

} // namespace

int runChartOpenTest(const SelfTestRun& run) {
    const bool realWorkspace = qEnvironmentVariableIsSet("QUORVANE_CHARTOPENTEST_REALWS");
    // Must stay ahead of enterHarnessRun: afterwards a read could land in the temporary store.
    // Without the environment variable the layout is empty and the trader's settings are not
    // opened here.
    const RealLayout real = realWorkspace ? readRealLayout() : RealLayout{};
    // The whole window writes its database, session files and desk: never the trader's.
    const auto store =
        enterHarnessRun(run.app, QStringLiteral("chartopentest"), HarnessIsolation::SandboxAndTemporarySettings);
    applyDarkTheme(run.app);
    // An empty dock state means there is no saved layout to replay, so the window then starts as
    // on a first launch although the real-workspace branch still runs.
    if (realWorkspace && !real.dockState.isEmpty()) {
        // Default constructed after the isolation, so the copy goes to the temporary store and the
        // trader's own settings keep their values.
        QSettings s;
        s.setValue(QStringLiteral("shell/dockState"), real.dockState);
        s.setValue(QStringLiteral("shell/mainState"), real.mainState);
        s.setValue(QStringLiteral("shell/mainGeometry"), real.mainGeometry);
        // A layout saved without a version reads as 0 and is stored as 3; any other version is
        // passed on unchanged.
        s.setValue(QStringLiteral("shell/workspaceVersion"), real.version ? real.version : 3);
        s.setValue(QStringLiteral("workspace/open_panels"), real.open);
        s.setValue(QStringLiteral("workspace/open_panels_visible"), real.visible);
        // The values must be in the store before the window is created below, because the launch
        // is what is meant to pick them up.
        s.sync();
    }

    ChartOpenReport r;
    textFunctions(r);

    // Declared after the settings store, so it is destroyed first: whatever the window saves while
    // closing still goes to the isolated store. The window reference below stays valid only as
    // long as this object lives.
    ShellHarness shell(QSize(1400, 900), 20);
    MainShellWindow& w = MainShellWindow::of(shell.window());
    const auto pump = [](int n) { ShellHarness::pump(n); };
    dumpState(r, w, "baseline-after-launch");

    if (realWorkspace) {
        // Whether the chart was up at launch is only logged, since the replayed layout may
        // legitimately have it closed. The verdict is taken after the menu open.
        r.info(QStringLiteral("chartopentest: REAL founder workspace replayed (launch-surfaced=%1)")
                   .arg(int(surfaced(w.chartDockStateForTest()))));
        w.openPanelByOpener("onAddChartCanvasV3Panel");
        pump(12);
        dumpState(r, w, "after-menu-open (real-ws)");
        r.check(surfaced(w.chartDockStateForTest()),
                QStringLiteral("REAL founder workspace: chart SURFACED after menu open"));
    } else {
        r.check(surfaced(w.chartDockStateForTest()), QStringLiteral("baseline: chart surfaced after normal launch"));
        // The modes run on the same window in this order, and each one starts from the state left
        // by the reopening before it. A chart that failed to come back therefore affects the
        // following scenarios too.
        for (const char* mode : {"restore", "drop", "close", "autohide"}) {
            simulateLostChartDock(w, QString::fromLatin1(mode));
            pump(8);
            r.info(QStringLiteral("chartopentest: --- scenario '%1' ---").arg(QLatin1String(mode)));
            dumpState(r, w, "after-simulated-loss");
            // The loss itself is verified first. If the chart is still in view, a passing
            // "surfaced after menu open" would prove nothing, so the mode is logged as skipped and
            // adds no failure. "autohide" takes this way out when the chart was in view
            // beforehand.
            if (surfaced(w.chartDockStateForTest())) {
                r.info(QStringLiteral(
                           "chartopentest: SKIP scenario '%1' — simulated loss had no effect (chart still surfaced; "
                           "mode not applicable here)")
                           .arg(QLatin1String(mode)));
                continue;
            }
            w.openPanelByOpener("onAddChartCanvasV3Panel");
            pump(12);
            dumpState(r, w, "after-menu-open");
            r.check(surfaced(w.chartDockStateForTest()),
                    QStringLiteral("scenario '%1': chart SURFACED after menu open").arg(QLatin1String(mode)));
        }

        // The return value tells only that a route took the line. The dock, the symbol and the
        // timeframe are checked separately after the events have been pumped, because a handled
        // line could still leave the wrong chart in front.
        const bool chartHandled = submitChatLine(w, QStringLiteral("open a 1 minute ES chart"));
        pump(12);
        const bool chatSurfaced = surfaced(w.chartDockStateForTest());
        r.info(QStringLiteral("chartopentest: chat 'open a 1 minute ES chart' -> handled=%1 sym='%2' tf='%3' "
                              "surfaced=%4")
                   .arg(int(chartHandled))
                   .arg(w.activeSymbolForTest(), w.chartTimeframeForTest())
                   .arg(int(chatSurfaced)));
        r.check(chartHandled, QStringLiteral("chat: chart-open intent HANDLED the line"));
        r.check(chatSurfaced, QStringLiteral("chat: chart dock SURFACED after 'open ES chart'"));
        r.check(w.activeSymbolForTest() == QLatin1String("ES"), QStringLiteral("chat: active symbol == ES after open"));
        r.check(w.chartTimeframeForTest() == QLatin1String("1m"),
                QStringLiteral("chat: chart timeframe == 1m after open"));

        r.info(QStringLiteral(
                   "chartopentest: multi-chart BEFORE add: visibleChartDocks=%1 extras=%2 (OLD code: 'add another' "
                   "is a no-op → stays 1 dock)")
                   .arg(w.visibleChartDockCountForTest())
                   .arg(w.extraChartCountForTest()));
        // The later counts build on this starting point: one primary chart and no extras here,
        // then four visible docks and three extras after the adds, so a failure here usually drags
        // those checks along.
        r.check(w.visibleChartDockCountForTest() == 1,
                QStringLiteral("multi-chart: exactly 1 chart dock before adds (the singleton)"));
        r.check(w.extraChartCountForTest() == 0, QStringLiteral("multi-chart: 0 chartV3 extras before adds"));
        // The ordinary opener brings back the one primary chart, so three calls must still leave a
        // single dock. Extra charts come from onAddAnotherChartV3, used in the next loop.
        for (int i = 0; i < 3; ++i) {
            w.openPanelByOpener("onAddChartCanvasV3Panel");
            pump(8);
        }
        r.info(QStringLiteral(
                   "chartopentest: multi-chart OLD singleton slot ×3: visibleChartDocks=%1 (proves 'add another' on "
                   "the old wiring = no-op)")
                   .arg(w.visibleChartDockCountForTest()));
        r.check(w.visibleChartDockCountForTest() == 1,
                QStringLiteral(
                    "multi-chart: OLD singleton slot ×3 stays at 1 dock (the founder's 'can't add charts' bug)"));
        for (int i = 0; i < 3; ++i) {
            w.onAddAnotherChartV3();
            pump(10);
        }
        r.info(QStringLiteral(
                   "chartopentest: multi-chart AFTER 3 adds: visibleChartDocks=%1 extras=%2 (want 4 docks / 3 extras)")
                   .arg(w.visibleChartDockCountForTest())
                   .arg(w.extraChartCountForTest()));
        r.check(w.visibleChartDockCountForTest() == 4,
                QStringLiteral(
                    "multi-chart: singleton + 3 extras = 4 VISIBLE chart docks after 3 'add another' clicks (OLD code "
                    "= 1 = FAIL)"));
        r.check(w.extraChartCountForTest() == 3, QStringLiteral("multi-chart: 3 chartV3 ExtraPanel rows tracked"));
        const MainShellWindow::ChartDockState single = w.chartDockStateForTest();
        r.info(QStringLiteral(
                   "chartopentest: singleton after adds: dockNull=%1 areaNull=%2 closed=%3 autoHide=%4 areaVisible=%5 "
                   "currentTab=%6 (alive=%7)")
                   .arg(int(single.dockNull))
                   .arg(int(single.areaNull))
                   .arg(int(single.closed))
                   .arg(int(single.autoHide))
                   .arg(int(single.areaVisible))
                   .arg(int(single.currentTab))
                   .arg(int(alive(single))));
        // Uses alive and not surfaced, because a newly added chart may lie as a tab in front of
        // the primary one without that being a loss.
        r.check(alive(single),
                QStringLiteral("multi-chart: singleton chart still OPEN + in a visible area (first-add path "
                               "intact, no regression)"));

        // Both symbols are recorded before the switch, since "unchanged" can only be judged
        // against what the second extra showed beforehand.
        const QString e0Before = w.extraChartSymbolForTest(0);
        const QString e1Before = w.extraChartSymbolForTest(1);
        w.setExtraChartSymbolForTest(0, QStringLiteral("NQ"));
        pump(10);
        const QList<ChartParts*> extras = extraCharts(w);
        // The symbol is read from the chart widget where there is one, so the check sees what the
        // chart itself holds; the window's accessor is the fallback for a missing or null entry.
        const QString e0 = extras.size() > 0 && extras[0] ? extras[0]->symbol() : w.extraChartSymbolForTest(0);
        const QString e1 = extras.size() > 1 && extras[1] ? extras[1]->symbol() : w.extraChartSymbolForTest(1);
        const QString primarySymbol = w.chartSymbolForTest();
        r.info(QStringLiteral("chartopentest: independence: extra0 '%1'->'%2', extra1 '%3'->'%4', singleton sym='%5'")
                   .arg(e0Before, e0, e1Before, e1, primarySymbol));
        r.check(e0 == QLatin1String("NQ"), QStringLiteral("independence: extra #0 repointed to NQ"));
        r.check(e1 == e1Before || (extras.size() > 1 && extras[1] && extras[1]->symbol() == e1Before),
                QStringLiteral("independence: extra #1 UNCHANGED by extra #0 symbol switch"));
        // The second half of the condition covers a desk that was on NQ before the switch; in that
        // case an NQ primary chart says nothing about being dragged along.
        r.check(primarySymbol != QLatin1String("NQ") || e1Before == QLatin1String("NQ"),
                QStringLiteral("independence: singleton NOT dragged to NQ by the extra's per-chart switch"));

        // Relies on the step before: extra 0 is now on NQ and extra 1 kept its own symbol, so one
        // broadcast tests both acceptance and rejection. Reordering the two steps would empty this
        // test of meaning.
        w.broadcastFakeTradeForTest(QStringLiteral("NQ"), 21345.75);
        pump(12);
        const double last0 = extras.size() > 0 && extras[0] ? extras[0]->series().lastTradePrice() : 0.0;
        const double last1 = extras.size() > 1 && extras[1] ? extras[1]->series().lastTradePrice() : 0.0;
        r.info(QStringLiteral("chartopentest: self-filter: NQ trade %1 -> extra0(NQ) last=%2 extra1(ES) last=%3")
                   .arg(shortest(21345.75), shortest(last0), shortest(last1)));
        r.check(sameTrade(last0, 21345.75), QStringLiteral("self-filter: extra #0 (NQ) RECEIVED the NQ trade"));
        r.check(
            !sameTrade(last1, 21345.75),
            QStringLiteral("self-filter: extra #1 (ES) did NOT receive the NQ trade (per-chart symbol filter holds)"));

        shell.injectGex(QStringLiteral("ES"), kEsLevels);
        shell.injectGex(QStringLiteral("NQ"), kNqLevels);
        pump(8);
        const int primaryWalls = gexCount(primaryChart(w));
        // Takes the first extra that shows ES, skipping the primary chart on purpose: the primary
        // has its own check, and the point here is that an extra is fed as well.
        ChartParts* esExtra = nullptr;
        for (ChartParts* chart : extraCharts(w)) {
            if (chart && chart->symbol() == QLatin1String("ES") && !esExtra)
                esExtra = chart;
        }
        // The primary chart is searched first too, but it is on ES at this stage, so the match is
        // the extra that was switched to NQ.
        ChartParts* nqChart = chartShowing(w, QStringLiteral("NQ"));
        r.info(QStringLiteral(
                   "chartopentest: GEX fan-out: primaryChart=%1 esExtra=%2 nqExtra=%3 (want 2 / 2 / 3 — OLD code feeds "
                   "extras 0)")
                   .arg(primaryWalls)
                   .arg(gexCount(esExtra))
                   .arg(gexCount(nqChart)));
        r.check(primaryWalls == 2, QStringLiteral("GEX: primary (bus=ES) chart holds its 2 ES walls"));
        r.check(gexCount(esExtra) == 2,
                QStringLiteral("GEX: an ES extra chart RECEIVED 2 walls (OLD code = 0 = the reported gap)"));
        r.check(gexCount(nqChart) == 3,
                QStringLiteral("GEX: the NQ extra chart RECEIVED its 3 NQ walls (per-symbol fan-out, OLD code = 0)"));
        r.check(nqChart && nqChart->layers().get<ChartGexData>().levelsEnabled(),
                QStringLiteral("GEX: the NQ extra chart has the overlay ENABLED"));

        workspace::applyPreset(w, QStringLiteral("flight-deck"));
        pump(24);
        // Sent again once the preset is laid out, because the deck chart did not exist when the
        // first levels went out. The pump before it gives the new docks time to be built.
        shell.injectGex(QStringLiteral("ES"), kEsLevels);
        pump(8);
        // The chart is found by the name the preset gives it and not by symbol, since several
        // charts show ES by now and any of the others could hide a deck chart that was left out.
        const int deckWalls = gexCount(chartNamed(w, QStringLiteral("chartV3-deck-ES")));
        const bool domSurfaced = w.isPrimaryDomSurfacedForTest();
        r.info(QStringLiteral(
                   "chartopentest: flight-deck: extraCharts=%1 deckEsWalls=%2 domSurfaced=%3 (want >=5 / 2 / true)")
                   .arg(w.extraChartCountForTest())
                   .arg(deckWalls)
                   .arg(domSurfaced ? QStringLiteral("true") : QStringLiteral("false")));
        r.check(w.extraChartCountForTest() >= 5,
                QStringLiteral("flight-deck: preset spawned the ES mini + NQ heatmap charts (>=5 "
                               "chartV3 extras: 3 prior + 2 deck)"));
        r.check(deckWalls == 2,
                QStringLiteral(
                    "flight-deck: pinned ES mini chart holds its 2 GEX walls (deck chart wired into the fan-out)"));
        r.check(domSurfaced,
                QStringLiteral("flight-deck: the order-flow DOM is SURFACED as the center hero after applying the "
                               "preset"));
        // Optional picture of the whole window, taken while the preset is on show and before
        // further panels are opened. The image format follows from the file suffix.
        if (const QString deck = qEnvironmentVariable("QUORVANE_DECKSHOT"); !deck.isEmpty()) {
            const bool saved = w.grab().toImage().save(deck);
            r.info(QStringLiteral("chartopentest: deck shot %1 -> %2")
                       .arg(saved ? QStringLiteral("saved") : QStringLiteral("FAILED"), deck));
            // A deck picture asked for and not written fails the run like any check.
            r.failures += saved ? 0 : 1;
        }

        w.openPanelByOpener("onAddFootprintV2Panel");
        pump(12);
        // The levels are injected after the panel is open, so the check covers delivery to a panel
        // that was added late in the session.
        shell.injectGex(QStringLiteral("ES"), kEsLevels);
        pump(6);
        FootprintV2Window* footprint = w.findChild<FootprintV2Window*>();
        // A panel that was not found logs -1 walls and "false"; the null tests in the checks below
        // turn that into failures instead of a crash.
        r.info(QStringLiteral("chartopentest: footprint GEX: walls=%1 enabled=%2 (want 2 / true)")
                   .arg(footprint ? footprint->gexLevelCount() : -1)
                   .arg(footprint && footprint->gexEnabled() ? QStringLiteral("true") : QStringLiteral("false")));
        r.check(footprint && footprint->gexLevelCount() == 2,
                QStringLiteral("footprint: panel RECEIVED its 2 ES GEX walls (OLD code had no GEX support at all)"));
        r.check(footprint && footprint->gexEnabled(), QStringLiteral("footprint: GEX overlay enabled by default"));

        w.openPanelByOpener("onAddTpoV2Panel");
        pump(12);
        shell.injectGex(QStringLiteral("ES"), kEsLevels);
        pump(6);
        TpoV2Window* tpo = w.findChild<TpoV2Window*>();
        const int tpoWalls = tpo ? tpo->gexLevelCount() : -1;
        // The cached count is read next to the panel's and the chart's so that the three can be
        // compared with one another. Agreement shows that the panel displays the fed levels and
        // not numbers of its own.
        const int cachedEs = shell.gexCacheLevelCount(QStringLiteral("ES"));
        const int chartEs = gexCount(primaryChart(w));
        const QString tpoSymbol = tpo ? tpo->symbol() : QString();
        r.info(
            QStringLiteral("chartopentest: TPO GEX: walls=%1 enabled=%2 sym=%3 realCachedES=%4 primaryChartES=%5 (want "
                           "2/true/ES/2/2)")
                .arg(tpoWalls)
                .arg(tpo && tpo->gexEnabled() ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(tpoSymbol)
                .arg(cachedEs)
                .arg(chartEs));
        r.check(tpoWalls == 2,
                QStringLiteral("TPO: profile RECEIVED its 2 ES GEX walls (OLD code seeded an FNV-hash of the symbol)"));
        r.check(tpo && tpo->gexEnabled(), QStringLiteral("TPO: GEX overlay enabled by default"));
        r.check(tpoSymbol.toUpper() == QLatin1String("ES"), QStringLiteral("TPO: panel follows the bus symbol (ES)"));
        r.check(tpoWalls == cachedEs && cachedEs == chartEs,
                QStringLiteral(
                    "TPO: wall count == the REAL cached ES walls == the chart's ES walls (identical per-symbol feed, "
                    "not a hash)"));
        // An empty list stands for a symbol without gamma. The panel held two walls just before,
        // so reaching 0 also proves that old levels are cleared and not merely left in place.
        shell.injectGex(QStringLiteral("ES"), {});
        pump(6);
        // A missing panel gives -1, which keeps it from passing as "zero walls".
        const int noGamma = tpo ? tpo->gexLevelCount() : -1;
        r.info(QStringLiteral("chartopentest: TPO GEX no-gamma: walls=%1 (want 0 — never a fake wall)").arg(noGamma));
        r.check(noGamma == 0, QStringLiteral("TPO: a symbol with NO gamma data draws ZERO walls (no FNV fabrication — "
                                             "no-fake-data contract)"));
        // Puts the ES levels back so that the remaining steps do not run on a symbol whose gamma
        // was just emptied.
        shell.injectGex(QStringLiteral("ES"), kEsLevels);
        pump(4);

        // The misspelling is part of the test: the chat route has to recognise "forcast" as well.
        // XLK differs from the ES in use so far, so the symbol check proves a real switch.
        const bool forecastHandled = submitChatLine(w, QStringLiteral("give me a forcast for XLK"));
        pump(12);
        r.info(QStringLiteral("chartopentest: chat 'give me a forcast for XLK' -> handled=%1 sym='%2'")
                   .arg(int(forecastHandled))
                   .arg(w.activeSymbolForTest()));
        r.check(forecastHandled, QStringLiteral("chat: forecast fast-lane HANDLED the typo'd line"));
        r.check(w.activeSymbolForTest() == QLatin1String("XLK"),
                QStringLiteral("chat: forecast linked the board to XLK"));
        // A topic names no instrument, so only the handling is checked and no particular active
        // symbol is expected.
        const bool topicHandled = submitChatLine(w, QStringLiteral("give me an overview of macro oil"));
        pump(12);
        r.check(topicHandled, QStringLiteral("chat: topic route HANDLED 'overview of macro oil'"));
        // The active symbol was moved to XLK earlier, so finding ES here shows that this line
        // moved the board back.
        const bool esHandled = submitChatLine(w, QStringLiteral("forecast ES"));
        pump(12);
        r.check(esHandled && w.activeSymbolForTest() == QLatin1String("ES"),
                QStringLiteral("chat: futures forecast laid out ES prep board"));
        // The list comparison is exact: a missing symbol, an additional one or a different order
        // fails it.
        r.check(overviewSymbols(w) == QStringList{"ES", "NQ", "YM", "RTY", "VIX"},
                QStringLiteral("chat: ES prep Overview = index complex"));
        // The return value is not needed: the Overview still holds the ES list from the previous
        // step, so the energy list can appear only if this line was acted on.
        submitChatLine(w, QStringLiteral("forecast CL"));
        pump(12);
        r.check(overviewSymbols(w) == QStringList{"CL", "NG", "RB", "HO"},
                QStringLiteral("chat: CL prep Overview = energy complex"));
    }

    // Added before the report is written, so the total closes the file as well as the console
    // output.
    r.info(QStringLiteral("chartopentest: %1 failure(s)").arg(r.failures));
    // The switch value doubles as the report path. An empty value or "1" merely turns the test on,
    // and then the lines go to standard error alone.
    if (!run.value.isEmpty() && run.value != QLatin1String("1")) {
        QFile report(run.value);
        if (report.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            report.write((r.lines.join(u'\n') + u'\n').toUtf8());
    }
    // The exit code says pass or fail and not how many checks failed; the number is in the closing
    // line.
    return r.failures == 0 ? 0 : 1;
}

} // namespace quorvane::switches
