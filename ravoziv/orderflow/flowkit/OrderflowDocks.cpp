// The dock builders of the order-flow windows. Each dock is lazy: the window is built the first
// time the dock is shown as the current tab of its area, so the two tabs beside the chart at
// launch cost nothing until looked at. A built window takes its symbol from the dock's colour
// link group (group 1 follows the window's symbol bus), leaves the group when the trader picks
// a symbol inside it, follows the timeframe bus, starts on the window's chart theme and
// receives the prints of its symbol from the per-symbol fan-out.
#include "orderflow/flowkit/OrderflowDocks.h"

#include "data/FeedReceivers.h"
#include "data/FeedSummaries.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "shell/docks/DockGeometry.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/hooks/TestHookSources.h"
#include "shell/PanelCatalog.h"

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace quorvane {
namespace {

template <typename Window>
QList<Window*> orderflowLive(QList<QPointer<Window>>& list) {
    QList<Window*> out;
    for (qsizetype i = 0; i < list.size();) {
        if (!list[i]) {
            list.removeAt(i);
            continue;
        }
        out.append(list[i]);
        ++i;
    }
    return out;
}

// Everything a built window is tied to: its dock's link group, the timeframe bus and the
// dock title.
template <typename Window>
void orderflowWire(AppCore& core, ads::CDockWidget* dock, Window* w, const QString& prefix) {
    QPointer<Window> guard(w);
    QPointer<ads::CDockWidget> dockGuard(dock);
    const auto title = [dockGuard, prefix](const QString& symbol) {
        if (dockGuard)
            dockGuard->setWindowTitle(panelSymTitle(prefix, symbol));
    };
    if (LinkGroupManager* groups = core.linkGroups()) {
        relaySymbolToPanel(groups, dock, [guard, title](const QString& s) {
            if (!guard)
                return;
            guard->setSymbol(s);
            title(s);
        });
        installLinkGroupSelector(groups, dock);
        // A symbol picked by hand takes the dock out of its group, so the group no longer
        // overrides it; the window has already switched itself.
        QObject::connect(w, &Window::userPickedSymbol, dock, [groups, dockGuard, title](const QString& s) {
            if (dockGuard) {
                groups->noteDockSymbol(dockGuard->objectName(), s);
                applyLinkGroup(groups, dockGuard, 0);
            }
            title(s);
        });
    } else if (SymbolBus* bus = core.symbolBus()) {
        if (!bus->symbol().isEmpty())
            w->setSymbol(bus->symbol());
        QObject::connect(bus, &SymbolBus::symbolChanged, w, [w](const QString& s) {
            if (!s.isEmpty())
                w->setSymbol(s);
        });
        QObject::connect(w, &Window::userPickedSymbol, dock, title);
    }
    title(w->symbol());
    if (TimeframeBus* tf = core.timeframeBus()) {
        w->setTimeframe(tf->timeframe());
        QObject::connect(tf, &TimeframeBus::timeframeChanged, w, &Window::setTimeframe);
    }
}

// Stands in the dock until the window is built; it is shown exactly when the dock's content
// is on screen, which is also when the dock's own visibility signal may already have passed.
class OrderflowPlaceholder final : public QWidget {
public:
    OrderflowPlaceholder(QWidget* parent, std::function<void()> onShow)
        : QWidget(parent), m_onShow(std::move(onShow)) {}

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (m_onShow)
            QMetaObject::invokeMethod(this, m_onShow, Qt::QueuedConnection);
    }

private:
    std::function<void()> m_onShow;
};

// Leaves a placeholder in the dock and builds the window on the dock's first showing as the
// current tab of its area (queued, so the tab state has settled). Returns the placeholder.
QWidget* orderflowLazy(ads::CDockWidget* dock, std::function<QWidget*(ads::CDockWidget*)> build) {
    auto step = std::make_shared<std::function<void()>>();
    auto* placeholder = new OrderflowPlaceholder(dock, [step] {
        if (*step)
            (*step)();
    });
    placeholder->setObjectName(QStringLiteral("orderflowPlaceholder"));
    dock->setWidget(placeholder, ads::CDockWidget::AutoScrollArea);
    auto built = std::make_shared<bool>(false);
    QPointer<ads::CDockWidget> guard(dock);
    *step = [guard, build = std::move(build), built] {
        ads::CDockWidget* d = guard.data();
        if (!d || *built || d->isClosed() || !d->isCurrentTab())
            return;
        *built = true;
        QWidget* panel = build(d);
        if (!panel)
            return;
        QWidget* old = d->takeWidget();
        d->setWidget(panel, ads::CDockWidget::AutoScrollArea);
        if (old)
            old->deleteLater();
    };
    QObject::connect(dock, &ads::CDockWidget::visibilityChanged, dock, [dock, step](bool visible) {
        if (visible)
            QMetaObject::invokeMethod(
                dock, [step] { (*step)(); }, Qt::QueuedConnection);
    });
    return placeholder;
}

// The footprint and TPO docks as tabs of the chart's area at launch, behind the chart. They
// come only with a chart that the launch put in place.
void orderflowLaunchTabs(ShellHost& w) {
    KeyedDocks* keyed = w.keyedDocks();
    ads::CDockManager* manager = w.dockManager();
    if (!keyed || !manager)
        return;
    ads::CDockWidget* chart = keyed->dockByStem("ChartCanvasV3");
    if (!chart || !chart->dockAreaWidget())
        return;
    for (const char* stem : {"FootprintV2", "TpoV2"}) {
        const PanelRow* row = keyed->rowByStem(stem);
        bool created = false;
        ads::CDockWidget* dock = row ? keyed->ensureSlot(*row, &created) : nullptr;
        if (dock && created)
            manager->addDockWidgetTabToArea(dock, chart->dockAreaWidget());
    }
    chart->setAsCurrentTab();
}

} // namespace

void OrderflowWindowList::addTpo(TpoV2Window* w) { m_tpo.append(w); }
void OrderflowWindowList::addFootprint(FootprintV2Window* w) { m_footprint.append(w); }
QList<TpoV2Window*> OrderflowWindowList::tpoWindows() { return orderflowLive(m_tpo); }
QList<FootprintV2Window*> OrderflowWindowList::footprintWindows() { return orderflowLive(m_footprint); }

void OrderflowWindowList::applyTheme(const FlowTheme& theme) {
    for (TpoV2Window* w : tpoWindows())
        w->setChartTheme(theme);
    for (FootprintV2Window* w : footprintWindows())
        w->setChartTheme(theme);
}

OrderflowWindowList* orderflowWindows(const AppCore& core) {
    return core.findChild<OrderflowWindowList*>(QString(), Qt::FindDirectChildrenOnly);
}

void registerOrderflowWindows(AppCore& core) {
    if (orderflowWindows(core))
        return;
    auto* list = new OrderflowWindowList(&core);
    core.receivers().summaries.fill(SummaryReceiver::TpoWindow, [list](const SymAgg& agg) {
        for (TpoV2Window* w : list->tpoWindows())
            w->setLastTrade(agg.symbol, agg.lastPrice, agg.lastSize, agg.lastBuy);
    });
    core.receivers().summaries.fill(SummaryReceiver::FootprintWindow, [list](const SymAgg& agg) {
        for (FootprintV2Window* w : list->footprintWindows())
            w->setLastTrade(agg.symbol, agg.lastPrice, agg.lastSize, agg.lastBuy);
    });
    core.dockBuilders().set(QStringLiteral("tpoV2"), [&core, list](DockHost& dockHost, ads::CDockWidget* dock) {
        ShellHost& window = dockHost.shellWindow();
        if (!dock)
            return static_cast<QWidget*>(nullptr);
        QPointer<ShellHost> host(&window);
        return orderflowLazy(dock, [&core, list, host](ads::CDockWidget* d) -> QWidget* {
            auto* w = new TpoV2Window(core.engine(), d);
            if (host)
                w->setChartTheme(list->themeFor(*host));
            list->addTpo(w);
            orderflowWire(core, d, w, QStringLiteral("TPO"));
            return w;
        });
    });
    core.dockBuilders().set(QStringLiteral("footprintV2"),
                            [&core, list](DockHost& dockHost, ads::CDockWidget* dock) {
                                ShellHost& window = dockHost.shellWindow();
                                if (!dock)
                                    return static_cast<QWidget*>(nullptr);
                                QPointer<ShellHost> host(&window);
                                return orderflowLazy(dock, [&core, list, host](ads::CDockWidget* d) -> QWidget* {
                                    auto* w = new FootprintV2Window(core.engine(), d);
                                    if (host)
                                        w->setChartTheme(list->themeFor(*host));
                                    list->addFootprint(w);
                                    orderflowWire(core, d, w, QStringLiteral("Footprint"));
                                    return w;
                                });
                            });
    core.tables().initialPanels.fill(InitialPanel::FootprintAndTpoTabs, orderflowLaunchTabs);

    // The self-test hooks read the first footprint and TPO window and bring the footprint's
    // dock to the front.
    TestHookSources& hooks = TestHookSources::of(core);
    hooks.flowWindow = [list](ShellHost&, bool tpo) -> std::optional<TestHookSources::FlowReading> {
        if (tpo) {
            const QList<TpoV2Window*> windows = list->tpoWindows();
            if (windows.isEmpty())
                return std::nullopt;
            return TestHookSources::FlowReading{windows.first()->gexLevelCount(), windows.first()->gexEnabled(),
                                                windows.first()->symbol()};
        }
        const QList<FootprintV2Window*> windows = list->footprintWindows();
        if (windows.isEmpty())
            return std::nullopt;
        return TestHookSources::FlowReading{windows.first()->gexLevelCount(), windows.first()->gexEnabled(),
                                            windows.first()->symbol()};
    };
    hooks.revealFootprint = [](ShellHost& window) {
        ads::CDockManager* manager = window.dockManager();
        ads::CDockWidget* dock = manager ? manager->findDockWidget(QStringLiteral("footprint-v2-panel")) : nullptr;
        if (!dock)
            return;
        dock->toggleView(true);
        dock->raise();
        dock->setAsCurrentTab();
    };
}

} // namespace quorvane
