// The registrations of the inspectors and small tools; see ToolsWiring.h.
#include "tools/ToolsWiring.h"

#include <DockAreaTitleBar.h>
#include <DockAreaWidget.h>
#include <DockWidget.h>

#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

#include "chart/ChartEvents.h"
#include "chart/ChartParts.h"
#include "chart/ChartDock.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuChrome.h"
#include "shell/startup/FirstVoyageHooks.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "render/PerfOverlay.h"
#include "tools/BugReportDialog.h"
#include "tools/CodexFacts.h"
#include "tools/CodexWindow.h"
#include "tools/CommanderProfileWindow.h"
#include "tools/ContractSpecsWindow.h"
#include "tools/FirstVoyage.h"
#include "tools/MnemonicBar.h"
#include "tools/ObjectTreeWindow.h"

namespace quorvane {

namespace {

template <typename Window>
QWidget* twPlainDock(DockHost&, ads::CDockWidget* dock) {
    auto* window = new Window(dock);
    dock->setWidget(window);
    return window;
}

QWidget* twContractSpecsDock(DockHost& w, ads::CDockWidget* dock) {
    auto* card = new ContractSpecsWindow(dock);
    dock->setWidget(card);
    if (SymbolBus* bus = w.symbolBus()) {
        card->setSymbol(bus->symbol());
        QObject::connect(bus, &SymbolBus::symbolChanged, card, &ContractSpecsWindow::setSymbol);
    }
    return card;
}

QWidget* twObjectTreeDock(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& w = dockHost.shellWindow();
    auto* tree = new ObjectTreeWindow(dock);
    dock->setWidget(tree);
    bindObjectTreeToPrimaryChart(w, tree);
    return tree;
}

// The title bars of the panels docked in the window, in its coordinates.
QList<QRect> twPanelTitleBars(ShellHost& w) {
    QList<QRect> bars;
    for (const ads::CDockAreaWidget* area : w.findChildren<ads::CDockAreaWidget*>()) {
        const QWidget* bar = area->titleBar();
        if (area->isVisible() && area->window() == &w && bar && bar->isVisible())
            bars.append(QRect(bar->mapTo(&w, QPoint(0, 0)), bar->size()));
    }
    return bars;
}

// The overlay keeps to the window's bottom-right corner, above the status bar and clear of any
// panel title there: at the top it covered the first panel's heading and column heads, which a
// trader reads the panel by; at the bottom it lies over a panel's last rows.
QPoint twOverlayPlace(ShellHost& w, const PerfOverlay& overlay) {
    const QList<QRect> bars = twPanelTitleBars(w);
    const QWidget* status = w.statusBar();
    const int floor = status && status->isVisible() ? status->mapTo(&w, QPoint(0, 0)).y() : w.height();
    QRect box(w.width() - overlay.width() - 8, floor - overlay.height() - 8, overlay.width(), overlay.height());
    for (int pass = 0; pass < 8; ++pass) {
        int above = -1;
        for (const QRect& bar : bars)
            if (bar.intersects(box))
                above = above < 0 ? bar.top() - 4 : std::min(above, bar.top() - 4);
        if (above < 0)
            break;
        box.moveBottom(above);
    }
    if (box.top() < 32)
        box.moveTop(32);
    return box.topLeft();
}

PerfOverlay* twOverlayOf(ShellHost& w) {
    return w.findChild<PerfOverlay*>(QStringLiteral("perfOverlay"), Qt::FindDirectChildrenOnly);
}

} // namespace

void bindObjectTreeToPrimaryChart(ShellHost& window, ObjectTreeWindow* tree) {
    PrimaryChartRegistry* registry = PrimaryChartRegistry::of(window);
    QPointer<ObjectTreeWindow> guard(tree);
    const auto bind = [guard](Chart* chart) {
        if (!guard || guard->canvas() == partsOf(chart))
            return;
        if (ChartParts* old = guard->canvas())
            QObject::disconnect(guard, nullptr, &old->events(), nullptr);
        guard->setCanvas(partsOf(chart));
        if (!chart)
            return;
        // Signal to signal: the chart's own request path does the store work and the undo.
        QObject::connect(guard, &ObjectTreeWindow::levelEditRequested, &chart->events(),
                         &ChartEvents::levelEditRequested);
        QObject::connect(guard, &ObjectTreeWindow::levelDeleteRequested, &chart->events(),
                         &ChartEvents::levelDeleteRequested);
        QObject::connect(guard, &ObjectTreeWindow::levelMuteToggleRequested, &chart->events(),
                         &ChartEvents::levelMuteToggleRequested);
    };
    bind(registry->primary());
    QObject::connect(registry, &PrimaryChartRegistry::chartBuilt, tree, bind);
}

void promptWelcomeOver(ShellHost& w) {
    QPointer<ShellHost> window(&w);
    FirstVoyage::promptWelcome(
        &w,
        [window](const QString& preset) {
            if (window)
                workspace::applyPreset(*window, preset);
        },
        [window](const QString& symbol) {
            if (window && window->symbolBus())
                window->symbolBus()->setSymbol(symbol);
        },
        [window](bool light) {
            if (window)
                menus::setUiTheme(*window, light, true);
        });
}

void registerTools(AppCore& core) {
    menus::claimEntry(core, QStringLiteral("&Welcome — choose your desk…"));
    menus::claimEntry(core, QStringLiteral("&Report a Bug..."));
    // The codex reads the databank's facts for the panels this core's catalog holds.
    QPointer<AppCore> owner(&core);
    setCodexFactSource([owner] { return owner ? codexFactsFromCatalog(owner->panels()) : QList<CodexFact>(); });

    DockBuilders& builders = core.dockBuilders();
    builders.set(QStringLiteral("commanderProfile"), &twPlainDock<CommanderProfileWindow>);
    builders.set(QStringLiteral("codex"), &twPlainDock<CodexWindow>);
    builders.set(QStringLiteral("contractSpecs"), &twContractSpecsDock);
    builders.set(QStringLiteral("objectTree"), &twObjectTreeDock);

    ShellTables& t = core.tables();
    t.marquee.fill(MarqueeStep::CommandLine, [](ShellHost& w, QToolBar* bar) {
        auto* line = new MnemonicBar(&w, bar);
        line->setObjectName(QStringLiteral("mnemonicBar"));
        bar->addWidget(line);
    });

    t.finalize.fill(FinalizeStep::PerfOverlay, [](ShellHost& w) {
        auto* overlay = new PerfOverlay(w.core() ? w.core()->engine() : nullptr, &w);
        overlay->setObjectName(QStringLiteral("perfOverlay"));
        // Shown by F12 or from the start by QUORVANE_PERF, it is placed the same way.
        overlay->setPlacement([window = &w, overlay] { return twOverlayPlace(*window, *overlay); });
    });
    t.finalize.fill(FinalizeStep::PerfOverlayToggle, [](ShellHost& w) {
        auto* key = new QShortcut(QKeySequence(Qt::Key_F12), &w);
        key->setContext(Qt::ApplicationShortcut);
        QObject::connect(key, &QShortcut::activated, &w, [window = &w] {
            if (PerfOverlay* overlay = twOverlayOf(*window)) {
                overlay->setVisible(!overlay->isVisible());
                if (overlay->isVisible())
                    overlay->raise();
            }
        });
    });
    t.finalize.fill(FinalizeStep::OverlayHeartbeat, [](ShellHost& w) {
        PerfOverlay* overlay = twOverlayOf(w);
        EventDispatcher* dispatcher = w.core() ? w.core()->dispatcher() : nullptr;
        if (overlay && dispatcher)
            QObject::connect(dispatcher, &EventDispatcher::heartbeatReceived, overlay,
                             [overlay](const QDateTime&) { overlay->noteHeartbeat(); });
    });

    t.wire.fill(WireStep::ToolEntries, [](ShellHost& w) {
        QPointer<ShellHost> window(&w);
        menus::bringEntryToLife(w, QStringLiteral("&Welcome — choose your desk…"), [window] {
            if (window)
                promptWelcomeOver(*window);
        });
        menus::bringEntryToLife(w, QStringLiteral("&Report a Bug..."), [window] {
            if (!window)
                return;
            auto* dialog = new BugReportDialog(window->core() ? window->core()->engine() : nullptr, window);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        });
    });

    startup::setFirstVoyageStarter([](ShellHost& w, const FirstVoyageHooks& hooks) {
        // A tour under way (a first launch that ended mid-way) asks the extras on its own
        // chooser: the one-time question would open a second chooser under it. A forced tour
        // keeps nothing of its run, so it answers nothing; it waits for the question instead.
        const FirstVoyage* tour = FirstVoyage::maybeStart(&w, hooks);
        if (!tour || tour->isForced())
            FirstVoyage::maybeAskExtrasOnce(&w);
    });
}

} // namespace quorvane
