// The dock builders of the order-flow windows: each window follows the window's symbol bus
// and timeframe bus, hands a symbol the trader picked in it back to the bus, and receives the
// prints of its symbol from the per-symbol fan-out.
#include "orderflow/flowkit/OrderflowDocks.h"

#include "data/FeedReceivers.h"
#include "data/FeedSummaries.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/MainShellWindow.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"

#include <DockWidget.h>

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

template <typename Window>
void orderflowWireBuses(AppCore& core, Window* w) {
    if (SymbolBus* bus = core.symbolBus()) {
        if (!bus->symbol().isEmpty())
            w->setSymbol(bus->symbol());
        QObject::connect(bus, &SymbolBus::symbolChanged, w, [w](const QString& s) {
            if (!s.isEmpty())
                w->setSymbol(s);
        });
        QObject::connect(w, &Window::userPickedSymbol, bus, [bus](const QString& s) { bus->setSymbol(s); });
    }
    if (TimeframeBus* tf = core.timeframeBus()) {
        w->setTimeframe(tf->timeframe());
        QObject::connect(tf, &TimeframeBus::timeframeChanged, w, &Window::setTimeframe);
    }
}

} // namespace

void OrderflowWindowList::addTpo(TpoV2Window* w) { m_tpo.append(w); }
void OrderflowWindowList::addFootprint(FootprintV2Window* w) { m_footprint.append(w); }
QList<TpoV2Window*> OrderflowWindowList::tpoWindows() { return orderflowLive(m_tpo); }
QList<FootprintV2Window*> OrderflowWindowList::footprintWindows() { return orderflowLive(m_footprint); }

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
    core.dockBuilders().set(QStringLiteral("tpoV2"), [&core, list](MainShellWindow&, ads::CDockWidget* dock) {
        if (!dock)
            return static_cast<QWidget*>(nullptr);
        auto* w = new TpoV2Window(core.engine(), dock);
        dock->setWidget(w);
        orderflowWireBuses(core, w);
        list->addTpo(w);
        return static_cast<QWidget*>(w);
    });
    core.dockBuilders().set(QStringLiteral("footprintV2"), [&core, list](MainShellWindow&, ads::CDockWidget* dock) {
        if (!dock)
            return static_cast<QWidget*>(nullptr);
        auto* w = new FootprintV2Window(core.engine(), dock);
        dock->setWidget(w);
        orderflowWireBuses(core, w);
        list->addFootprint(w);
        return static_cast<QWidget*>(w);
    });
}

} // namespace quorvane
