// The primary chart dock and the chart's window steps; see ChartDock.h.
#include "chart/ChartDock.h"
#include "chart/ChartGexData.h"
#include "chart/CompareLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/StudyConfigDialog.h"

#include "chart/ChartAppearanceDialog.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/ChartEvents.h"
#include "chart/ChartModes.h"
#include "chart/ChartParts.h"
#include "chart/ChartPartsPointer.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDrawings.h"
#include "chart/ChartTheme.h"
#include "chart/ChartThemeSettings.h"
#include "chart/VolumeProfileLayer.h"
#include "data/MarketFeed.h"
#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"
#include "core/Translation.h"
#include "core/Theme.h"
#include "data/FeedReceivers.h"
#include "data/LiveChartFetcher.h"
#include "levels/alerts/AlertsWiring.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/TimeframeBus.h"
#include "shell/ToastManager.h"
#include "shell/WindowRegistries.h"
#include "shell/commands/ActionTargets.h"
#include "shell/docks/DockGeometry.h"
#include "shell/docks/PanelDocks.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace quorvane {
namespace {

const QString kPrimaryChartKey = QStringLiteral("chartCanvasV3");

struct ChartOverlaySetting {
    const char* key;
    bool fallback;
    void (*apply)(Chart&, bool);
};

// Shared with every other chart and the overlay menu; applied in this order.
const ChartOverlaySetting kChartOverlaySettings[] = {
    {"overlays/heatmap", true, [](Chart& c, bool on) { c.layers().get<DepthHeatLayer>().setEnabled(on); }},
    {"overlays/vp", true, [](Chart& c, bool on) { c.layers().get<VolumeProfileLayer>().setVisibleEnabled(on); }},
    {"overlays/session_vp", false,
     [](Chart& c, bool on) { c.layers().get<VolumeProfileLayer>().setSessionsEnabled(on); }},
    {"overlays/naked_poc", false,
     [](Chart& c, bool on) { c.layers().get<VolumeProfileLayer>().setNakedPocEnabled(on); }},
    {"overlays/developing_va", false,
     [](Chart& c, bool on) { c.layers().get<VolumeProfileLayer>().setDevelopingVaEnabled(on); }},
    {"overlays/bubbles", true, [](Chart& c, bool on) { c.layers().get<ClusterBubblesLayer>().setEnabled(on); }},
    {"overlays/gex", true, [](Chart& c, bool on) { c.layers().get<ChartGexData>().setLevelsEnabled(on); }},
    {"overlays/gammaLadder", true, [](Chart& c, bool on) { c.layers().get<ChartGexData>().setLadderEnabled(on); }},
};

} // namespace

void applySharedChartOverlays(Chart* chart) {
    const QSettings& s = livesettings::store();
    for (const ChartOverlaySetting& row : kChartOverlaySettings)
        row.apply(*chart, s.value(QLatin1String(row.key), row.fallback).toBool());
    chart->layers().get<ChartGexData>().setLadderPos(s.value(QStringLiteral("overlays/gammaLadderPos"), 2).toInt());
}

namespace {

void applyPrimaryChartSettings(ChartParts* chart) {
    const QSettings& s = livesettings::store();
    // The saved list is appended to a chart that has no studies yet; a bad or old value adds
    // nothing.
    chart->studies().restoreStudies(s.value(QStringLiteral("studies/chartV3")).toByteArray());
    // The chart's own timeframe over the window's, which it took at its build; a timeframe the
    // chart does not know leaves the window's.
    if (const QString timeframe = s.value(QStringLiteral("chartV3/timeframe")).toString(); !timeframe.isEmpty())
        chart->setTimeframe(timeframe);
    bool ok = false;
    const int style = s.value(QStringLiteral("chartV3/candleStyle"), 0).toInt(&ok);
    if (ok && style >= 0 && style <= 3)
        chart->series().setCandleStyle(ChartCandleStyle(style));
    const int mode = s.value(QStringLiteral("chartV3/scaleMode"), 0).toInt(&ok);
    if (ok && mode >= 0 && mode <= 3)
        chart->view().setPriceScaleMode(PriceScaleMode(mode));
    chart->view().setPriceScaleInverted(s.value(QStringLiteral("chartV3/scaleInvert"), false).toBool());
    const QString compare = s.value(QStringLiteral("chartV3/compareSymbol")).toString();
    if (!compare.isEmpty())
        chart->layers().get<CompareLayer>().compareWith(compare);
    chart->layers().get<CompareLayer>().showSpread(s.value(QStringLiteral("chartV3/compareSpread"), false).toBool());
}

void chartToast(const QString& title, const QString& message) {
    ToastManager::instance().push(ToastManager::Info, title, message);
}

} // namespace

PrimaryChartRegistry::PrimaryChartRegistry(QObject* window) : QObject(window), m_theme(std::make_unique<ChartTheme>()) {
    setObjectName(QStringLiteral("primaryChartRegistry"));
    liveWindowRegistries<PrimaryChartRegistry>().append(this);
}

PrimaryChartRegistry::~PrimaryChartRegistry() { liveWindowRegistries<PrimaryChartRegistry>().removeOne(this); }

PrimaryChartRegistry* PrimaryChartRegistry::of(ShellHost& window) {
    if (auto* r = window.findChild<PrimaryChartRegistry*>(QString(), Qt::FindDirectChildrenOnly))
        return r;
    return new PrimaryChartRegistry(&window);
}

Chart* PrimaryChartRegistry::primary() const { return chart.get(); }

double PrimaryChartRegistry::shownPrice(const QString& symbol) const {
    const ChartParts* parts = partsOf(primary());
    return parts && parts->symbol() == symbol ? parts->series().referencePrice() : 0;
}

QList<ChartParts*> PrimaryChartRegistry::chartsOf(const AppCore* core) {
    QList<ChartParts*> out;
    forWindowRegistriesOf<PrimaryChartRegistry>(core, [&](const PrimaryChartRegistry& r) {
        if (r.chart)
            out.append(r.chart.get());
    });
    return out;
}

void PrimaryChartRegistry::setChartTheme(const ChartTheme& theme) { *m_theme = theme; }

void wireChartNotices(ChartParts* chart) {
    QObject::connect(&chart->events(), &ChartEvents::jumpToDateFailed, chart->widget(),
                     [](const QString& message) { chartToast(tr_("Jump to date"), tr_(message)); });
    QObject::connect(
        &chart->events(), &ChartEvents::timeframeRefused, chart->widget(), [chart](const QString& timeframe) {
            chartToast(
                tr_("Timeframe"),
                tr_("\"%1\" is no timeframe a chart can show - staying on %2").arg(timeframe, chart->timeframe()));
        });
}

void wireChartScrollBack(ShellHost& window, ChartParts* chart) {
    LiveChartFetcher* fetcher = window.chartFetcher();
    // The chart's own refusals are said whether or not a fetcher pages its history.
    if (chart)
        wireChartNotices(chart);
    if (!chart || !fetcher)
        return;
    QObject::connect(&chart->events(), &ChartEvents::olderHistoryRequested, fetcher,
                     &LiveChartFetcher::fetchHistoryPage);
    QObject::connect(fetcher, &LiveChartFetcher::olderHistoryDone, chart->widget(),
                     [chart](const QString& symbol, const QString& timeframe, int added) {
                         if (symbol == chart->symbol() && timeframe == chart->timeframe())
                             chart->series().noteOlderHistoryResult(added);
                     });
}

QWidget* buildPrimaryChartDock(DockHost& host, ads::CDockWidget* dock) {
    ShellHost& window = host.shellWindow();
    PrimaryChartRegistry* registry = PrimaryChartRegistry::of(window);
    AppCore* core = window.core();
    ChartParts* chart = makeChartParts(core ? core->engine() : nullptr, dock);
    QWidget* const widget = chart->widget();
    // The chart's symbol is kept by the feed's per-symbol memories whatever else prints.
    if (core && core->feed())
        core->feed()->symbolsInUse().add(widget, [chart](QSet<QString>& out) { out.insert(chart->symbol()); });
    registry->chart = ChartPartsPointer(*chart);
    registry->dock = dock;
    // Economic calendar events are handed over here once the calendar feeds charts.

    // Orders from the chart: the primary chart offers them; the order itself goes to the trading
    // side through the core's chart-order hook (without one the menu offers no order entries);
    // cancel and move reach the paper-trading engine and the armed ladders once those exist.
    chart->setTradesFromChart(true);
    chart->setEditsLevels(true);
    if (ActionTargets* targets = ActionTargets::find(core); targets && targets->chartOrder) {
        QPointer<ShellHost> host(&window);
        QObject::connect(&chart->events(), &ChartEvents::chartOrderRequested, widget,
                         [host, core](const QString& symbol, bool buy, double price, bool stop) {
                             ActionTargets* t = ActionTargets::find(core);
                             if (host && t && t->chartOrder)
                                 t->chartOrder(*host, symbol, buy, price, stop);
                         });
    }

    // A paper order's handle clicked or dragged on the chart goes to the paper side by the
    // same hooks whoever fills them; a move the book took counts for the vitals as a ladder's.
    QPointer<ShellHost> orderHost(&window);
    const ChartPartsPointer orderChart(*chart);
    QObject::connect(&chart->events(), &ChartEvents::cancelOrderRequested, widget, [orderHost, orderChart](quint64 id) {
        ActionTargets* t = orderHost ? ActionTargets::find(orderHost->core()) : nullptr;
        if (t && t->chartCancelOrder && orderChart)
            t->chartCancelOrder(*orderHost, orderChart->symbol(), id);
    });
    QObject::connect(&chart->events(), &ChartEvents::modifyOrderRequested, widget,
                     [orderHost, orderChart](quint64 id, double price) {
                         ActionTargets* t = orderHost ? ActionTargets::find(orderHost->core()) : nullptr;
                         if (!t || !t->chartMoveOrder || !orderChart)
                             return;
                         const QString symbol = orderChart->symbol();
                         if (t->chartMoveOrder(*orderHost, symbol, id, price) && t->orderMoved)
                             t->orderMoved(*orderHost, symbol);
                     });

    dock->setWindowTitle(panelSymTitle(tr_("Chart"), chart->symbol()));
    QObject::connect(&chart->events(), &ChartEvents::symbolChanged, dock,
                     [dock](const QString& symbol) { dock->setWindowTitle(panelSymTitle(tr_("Chart"), symbol)); });

    // A study line asks for its settings: the dialog writes each change to the chart at once.
    QObject::connect(&chart->events(), &ChartEvents::studyConfigRequested, widget, [chart](quint64 id, const QPoint&) {
        StudyConfigDialog dialog(chart, id, chart->widget());
        dialog.exec();
    });

    applySharedChartOverlays(chart);
    dock->setWidget(widget);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);

    LinkGroupManager* groups = window.linkGroups();
    if (groups) {
        const ChartPartsPointer guard(*chart);
        QPointer<ShellHost> relayWindow(&window);
        relaySymbolToPanel(groups, dock, [guard, relayWindow](const QString& symbol) {
            if (!guard)
                return;
            // Undo never crosses symbols from this path: the history starts again.
            if (relayWindow)
                drawingHistoryOf(*relayWindow).clear();
            guard->setSymbol(symbol);
            if (relayWindow) {
                pushAlertLinesToChart(*relayWindow);
                pushLevelsToChart(*relayWindow);
            }
        });
        installLinkGroupSelector(groups, dock);
        relayCrosshairToPanel(groups, dock, [guard](qint64 ms) {
            if (guard)
                guard->view().setExternalCrosshairTime(ms);
        });
        relayIntervalToPanel(groups, dock, [guard](const QString& tf) {
            if (guard)
                guard->setTimeframe(tf);
        });
        const QString name = dock->objectName();
        // The chart's own pick too: out of every group, it is what the chart keeps.
        QObject::connect(&chart->events(), &ChartEvents::symbolChanged, groups,
                         [groups, name](const QString& symbol) { groups->noteDockSymbol(name, symbol); });
        // Its own pick takes the chart out of its group, as the footprint's does: left in it, the
        // swatch claimed a group whose symbol the chart no longer showed, and the group's next
        // symbol took the pick back.
        QPointer<ads::CDockWidget> pickDock(dock);
        QObject::connect(&chart->events(), &ChartEvents::symbolPicked, groups, [groups, pickDock] {
            if (pickDock)
                applyLinkGroup(groups, pickDock, 0);
        });
        QObject::connect(&chart->events(), &ChartEvents::crosshairTimeChanged, groups,
                         [groups, name](qint64 ms) { groups->publishCrosshair(groups->groupOf(name), ms); });
        QObject::connect(&chart->events(), &ChartEvents::timeframeChanged, groups, [groups, name](const QString& tf) {
            if (groups->syncTfOf(name))
                groups->publishInterval(groups->groupOf(name), tf);
        });
        QObject::connect(groups, &LinkGroupManager::dockGroupChanged, widget,
                         [chart, name](const QString& objectName, int group) {
                             if (objectName == name)
                                 chart->setChartLinkGroup(group);
                         });
        chart->setChartLinkGroup(groups->groupOf(name));
    }

    if (LiveChartFetcher* fetcher = window.chartFetcher()) {
        QObject::connect(&chart->events(), &ChartEvents::historyRequested, fetcher, &LiveChartFetcher::fetchHistory);
        wireChartScrollBack(window, chart);
    }
    QPointer<ShellHost> alertWindow(&window);
    QObject::connect(&chart->events(), &ChartEvents::alertAtPriceRequested, &window,
                     [alertWindow](const QString& symbol, double price, bool above) {
                         if (alertWindow)
                             addPriceAlert(*alertWindow, symbol, price, above);
                     });
    QObject::connect(&chart->events(), &ChartEvents::alertMoveRequested, &window,
                     [alertWindow](const QString& id, double price) {
                         if (alertWindow)
                             moveChartAlert(*alertWindow, id, price);
                     });
    QObject::connect(&chart->events(), &ChartEvents::alertDisarmRequested, &window, [alertWindow](const QString& id) {
        if (alertWindow)
            disarmChartAlert(*alertWindow, id);
    });
    QObject::connect(&chart->events(), &ChartEvents::filmRoomRequested, &window,
                     [alertWindow](const QString& symbol, qint64 from, qint64 to, const QString& label) {
                         if (alertWindow)
                             alertWindow->openGameFilm(symbol, from, to, false, label, false, 0);
                     });
    QObject::connect(&chart->events(), &ChartEvents::patternMemoryRequested, &window,
                     [alertWindow](const QString& symbol, qint64 timeMs, const QString& caption) {
                         if (alertWindow)
                             alertWindow->openPatternMemory(symbol, timeMs, caption);
                     });
    // The studies menu and study settings are connected here once their windows exist.
    QObject::connect(&chart->events(), &ChartEvents::snapshotCopied, widget, [](const QString& caption) {
        chartToast(tr_("Chart snapshot copied \u2014 %1").arg(caption),
                   tr_("Pixel-exact PNG on the clipboard. Paste it anywhere."));
    });

    if (TimeframeBus* bus = window.timeframeBus()) {
        QObject::connect(bus, &TimeframeBus::timeframeChanged, widget,
                         [chart](const QString& timeframe) { chart->setTimeframe(timeframe); });
        chart->setTimeframe(bus->timeframe());
    }
    applyPrimaryChartSettings(chart);

    applyPersistedChartTheme(chart, kPrimaryChartKey, registry->chartTheme());
    wireChartThemeOverride(window, chart, kPrimaryChartKey);
    wirePrimaryChartDrawings(window, chart);
    registry->announceBuilt(chart);
    return widget;
}

void wireChartThemeOverride(ShellHost& window, ChartParts* chart, const QString& chartKey) {
    if (!chart)
        return;
    PrimaryChartRegistry* registry = PrimaryChartRegistry::of(window);
    QPointer<PrimaryChartRegistry> reg(registry);
    QPointer<ShellHost> win(&window);
    QObject::connect(&chart->events(), &ChartEvents::themeOverrideSelected, registry,
                     [reg, chart, chartKey](const QString& id) {
                         if (reg)
                             applyChartThemeChoice(chart, chartKey, id, reg->chartTheme());
                     });
    QObject::connect(&chart->events(), &ChartEvents::themeCustomizeRequested, registry, [win, chart, chartKey] {
        if (win)
            customizeChartTheme(win, chart, chartKey);
    });
    // While the window closes every chart goes and every override stays for the next run.
    QObject::connect(chart->widget(), &QObject::destroyed, registry, [win, chartKey] {
        if (win && !win->isClosing())
            forgetChartThemeOverride(chartKey);
    });
}

void applyGlobalChartTheme(ShellHost& window, const ChartTheme& theme) {
    PrimaryChartRegistry* registry = PrimaryChartRegistry::of(window);
    registry->setChartTheme(theme);
    if (registry->chart && registry->chart->themeOverrideName().isEmpty())
        registry->chart->setChartTheme(theme);
    // The followers of an interface switch take the window's theme, now this one; the palettes
    // between them belong to the interface theme and are left alone.
    AppCore* core = window.core();
    if (!core)
        return;
    const bool light = currentThemeRef() == Theme::Light;
    const auto& steps = core->tables().themeSwitch;
    steps.callRange(ThemeSwitchStep::ExtraChartThemes, ThemeSwitchStep::LadderPalette, window, light);
    steps.callRange(ThemeSwitchStep::OrderflowWindows, ThemeSwitchStep::HeaderPalette, window, light);
    steps.callRange(ThemeSwitchStep::FilmThemes, ThemeSwitchStep::Count, window, light);
}

void registerChartDock(AppCore& core) {
    ActionTargets::of(core).applyGlobalChartTheme = &applyGlobalChartTheme;
    core.dockBuilders().set(QStringLiteral("chartV3"), buildPrimaryChartDock);
    registerDrawingToolCommands();

    core.tables().construction.fill(ConstructionStep::TakeChartTheme, [](ShellHost& w) {
        PrimaryChartRegistry::of(w)->setChartTheme(globalChartTheme());
    });
    // The interface theme decides the window's chart theme; a chart with its own theme keeps it.
    core.tables().themeSwitch.fill(ThemeSwitchStep::ChartTheme, [](ShellHost& w, bool) {
        PrimaryChartRegistry* registry = PrimaryChartRegistry::of(w);
        registry->setChartTheme(globalChartTheme());
        if (registry->chart)
            applyPersistedChartTheme(registry->chart.get(), kPrimaryChartKey, registry->chartTheme());
    });

    // The chart dock opens in the centre at launch and is made current.
    core.tables().initialPanels.fill(InitialPanel::ChartWithFootprintAndTpo, [](ShellHost& w) {
        KeyedDocks* keyed = w.keyedDocks();
        if (!prefs::autoOpenChartOnLaunch() || !keyed || !w.dockManager() || keyed->dockByStem("ChartCanvasV3"))
            return;
        // Through the window's own opener, so the dock is the one its slot, the ledger and the
        // lookup know: a dock without an area is surfaced into the centre.
        keyed->openByStem("ChartCanvasV3");
    });
    // After the diagnostics dock joined its area: the chart stays the tab in front.
    core.tables().initialPanels.fill(InitialPanel::ChartCurrentTab, [](ShellHost& w) {
        if (KeyedDocks* keyed = w.keyedDocks())
            if (ads::CDockWidget* dock = keyed->dockByStem("ChartCanvasV3"))
                dock->setAsCurrentTab();
    });

    AppCore* owner = &core;
    // The batch as the feed made it: each chart takes its own prints (and leaves a batch of
    // others' alone) as every chart does, extra charts and the grid's panes alike.
    core.receivers().trades.fill(TradeReceiver::PrimaryChart, [owner](const TradeTickList& batch) {
        for (ChartParts* chart : PrimaryChartRegistry::chartsOf(owner))
            chart->setLastTrades(batch);
    });

    core.receivers().depth.fill(DepthReceiver::PrimaryChart, [owner](const QString& symbol, const DepthBookPtr& book) {
        for (ChartParts* chart : PrimaryChartRegistry::chartsOf(owner))
            chart->layers().get<DepthHeatLayer>().ingestDepthBook(symbol, book);
    });

    // The symbol the trader is looking at is the primary chart's while that chart is on screen
    // and shows one.
    core.tables().focusSymbol.fill(FocusSymbolSource::PrimaryChart, [](const ShellHost& w, QString& symbol) {
        const auto* registry = w.findChild<PrimaryChartRegistry*>(QString(), Qt::FindDirectChildrenOnly);
        if (registry && registry->chart && registry->chart->widget()->isVisible())
            symbol = registry->chart->symbol().trimmed();
    });

    core.tables().displayTimezone.fill(DisplayTimezoneStep::RefreshViews, [](ShellHost& w) {
        if (ChartParts* chart = PrimaryChartRegistry::of(w)->chart.get())
            chart->onDisplayClockChanged();
    });
}

} // namespace quorvane
