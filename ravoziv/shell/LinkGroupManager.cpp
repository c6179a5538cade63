// Link groups and the relays that tie one dock to them; see LinkGroupManager.h.
//
// Loops between panels end because every publishing path is a no-op for an unchanged
// value: a panel gets its own value back, applies it, and its renewed publish stops here.
#include "shell/LinkGroupManager.h"

#include "core/Translation.h"
#include "core/Theme.h"
#include "market/CryptoSymbols.h"
#include "shell/SymbolBus.h"
#include "shell/docks/TitleBarActions.h"

#include <DockWidget.h>
#include <DockWidgetTab.h>

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVariant>

namespace quorvane {
namespace {

// Set on a dock whose panel takes its group's timeframe (relayIntervalToPanel).
constexpr const char* kIntervalRelayProperty = "linkIntervalRelay";

} // namespace

// English; the menu shows each translated.
const char* const kLinkGroupName[8] = {QT_TR_NOOP("None"), QT_TR_NOOP("Amber"), QT_TR_NOOP("Green"),
                                       QT_TR_NOOP("Red"),  QT_TR_NOOP("Blue"),  QT_TR_NOOP("Magenta"),
                                       QT_TR_NOOP("Lime"), QT_TR_NOOP("Cyan")};

// Group 1 is the symbol bus seen as a link group: each change on the bus is copied into
// groupSymbols and sent on as groupSymbolChanged, so the relays treat it like the other groups.
LinkGroupManager::LinkGroupManager(SymbolBus* bus, QObject* parent) : QObject(parent), m_bus(bus) {
    if (m_bus) {
        connect(m_bus, &SymbolBus::symbolChanged, this, [this](const QString& symbol) {
            groupSymbols.insert(1, symbol);
            emit groupSymbolChanged(1, symbol);
        });
    }
}

// Group 1 is read from the bus itself, so its symbol is right even before the bus has reported a
// change. For the other groups an empty string means nothing has been published, and the relays
// then leave the panel as it is.
QString LinkGroupManager::symbolForGroup(int group) const {
    if (group == 1 && m_bus)
        return m_bus->symbol();
    return groupSymbols.value(group);
}

// Group 0 is "None" and carries nothing, so a publish from a dock outside the groups ends at the
// first test.
void LinkGroupManager::publish(int group, const QString& symbol) {
    if (group <= 0 || symbol.isEmpty())
        return;
    // The canonical form is made before the comparison, so two spellings of one symbol count as
    // the same value and cause no second signal.
    const QString canonical = canonicalUserSymbol(symbol);
    if (canonical.isEmpty())
        return;
    if (group == 1) {
        // The bus answers through the construction handler, and only on a change.
        if (m_bus)
            m_bus->setSymbol(canonical);
        return;
    }
    const auto it = groupSymbols.constFind(group);
    if (it != groupSymbols.constEnd() && it.value() == canonical)
        return;
    // Stored before the signal goes out: a panel that publishes the same symbol again from inside
    // its slot finds it already here and is stopped by the test above. With the two lines swapped,
    // that publish would emit again.
    groupSymbols.insert(group, canonical);
    emit groupSymbolChanged(group, canonical);
}

void LinkGroupManager::publishCrosshair(int group, qint64 ms) {
    // A group with no entry reads as kNoCrosshair, so clearing a group that has shown no crosshair
    // emits nothing.
    if (group <= 0 || groupCrosshairs.value(group, kNoCrosshair) == ms)
        return;
    groupCrosshairs.insert(group, ms);
    emit crosshairChanged(group, ms);
}

// Clearing is a publish of the kNoCrosshair value, so panels receive it through crosshairChanged
// like a time.
void LinkGroupManager::clearCrosshair(int group) { publishCrosshair(group, kNoCrosshair); }

// Intervals are compared as plain text, without a canonical form: "1h" and "60m" would count as
// two values and both be sent.
void LinkGroupManager::publishInterval(int group, const QString& interval) {
    if (group <= 0 || interval.isEmpty())
        return;
    const auto it = groupIntervals.constFind(group);
    if (it != groupIntervals.constEnd() && it.value() == interval)
        return;
    groupIntervals.insert(group, interval);
    emit intervalChanged(group, interval);
}

// A dock without an entry counts as off. Only the flag is kept here; relayIntervalToPanel reads it
// whenever an interval or a group changes.
void LinkGroupManager::setSyncTf(const QString& objectName, bool on) {
    if (dockSyncTf.value(objectName, false) == on)
        return;
    dockSyncTf.insert(objectName, on);
    emit dockSyncTfChanged(objectName, on);
}

// Groups run from 0 to 7, the indexes of kLinkGroupName. There is no test for an unchanged group,
// so assigning the same one again emits again and the relays hand the panel its group's values
// once more.
void LinkGroupManager::assign(const QString& objectName, int group) {
    if (group < 0 || group > 7)
        return;
    dockGroups.insert(objectName, group);
    emit dockGroupChanged(objectName, group);
}

// Emits nothing, because the relay calls it while it is handing that very symbol to the panel.
void LinkGroupManager::noteDockSymbol(const QString& objectName, const QString& symbol) {
    if (!objectName.isEmpty() && !symbol.isEmpty())
        dockSymbols.insert(objectName, symbol);
}

// Works only for a dock in group 0, since a linked dock takes its group's symbol. The group is
// tested at the time of the call, so a dock's group has to be assigned before its symbol is
// restored.
void LinkGroupManager::restoreDockSymbol(const QString& objectName, const QString& symbol) {
    const QString canonical = canonicalUserSymbol(symbol);
    if (objectName.isEmpty() || canonical.isEmpty() || groupOf(objectName) != 0)
        return;
    dockSymbols.insert(objectName, canonical);
    emit dockSymbolRestored(objectName, canonical);
}

QPixmap linkSwatch(int group) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (group >= 1 && group <= 7) {
        p.setPen(Qt::NoPen);
        p.setBrush(kLinkGroup[group]);
        p.drawEllipse(QRectF(1, 1, 10, 10));
    } else {
        // The pen straddles the outline, so the ring reaches from 1.3 to 10.7 and stays inside the
        // 12 pixels.
        p.setPen(QPen(QColor(0x6a, 0x6a, 0x70), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 8, 8));
    }
    return pixmap;
}

void applyLinkGroup(LinkGroupManager* manager, ads::CDockWidget* dock, int group) {
    if (!manager || !dock)
        return;
    manager->assign(dock->objectName(), group);
    if (ads::CDockWidgetTab* tab = dock->tabWidget()) {
        tab->setProperty("linkGroup", group);
        // Qt does not evaluate a style sheet again when a dynamic property changes; unpolish and
        // polish make rules that select on linkGroup take effect.
        if (QStyle* style = tab->style()) {
            style->unpolish(tab);
            style->polish(tab);
        }
        tab->update();
    }
}

void installLinkGroupSelector(LinkGroupManager* manager, ads::CDockWidget* dock) {
    if (!manager || !dock)
        return;
    // The name is copied into the handlers below and is the key for the group and the sync flag,
    // so the dock needs its final object name before this call.
    const QString name = dock->objectName();
    const int current = manager->groupOf(name);

    auto* menu = new QMenu(dock);
    for (int g = 0; g < 8; ++g) {
        QAction* action = menu->addAction(linkSwatch(g), tr_(kLinkGroupName[g]));
        // The entries are not in an exclusive QActionGroup; the aboutToShow handler sets their
        // ticks so that one group shows as chosen.
        action->setCheckable(true);
        action->setChecked(g == current);
        // The number also marks the entry as a group: the separator and the sync entry carry no
        // data, and the aboutToShow handler passes over them for that reason.
        action->setData(g);
        QObject::connect(action, &QAction::triggered, dock, [manager, dock, g] { applyLinkGroup(manager, dock, g); });
    }
    menu->addSeparator();
    QAction* sync = menu->addAction(tr_("Sync timeframe within group"));
    sync->setCheckable(true);
    sync->setChecked(manager->syncTfOf(name));
    QObject::connect(sync, &QAction::toggled, dock, [manager, name](bool on) { manager->setSyncTf(name, on); });
    QObject::connect(menu, &QMenu::aboutToShow, dock, [manager, menu, sync, name, dock] {
        const int group = manager->groupOf(name);
        for (QAction* a : menu->actions()) {
            if (a->data().isValid())
                a->setChecked(a->data().toInt() == group);
        }
        // If this alters the tick, toggled fires and calls setSyncTf with the value already
        // stored, which returns without a signal.
        sync->setChecked(manager->syncTfOf(name));
        // Only a panel that takes its group's timeframe can sync it; on any other the choice
        // would be ticked and do nothing.
        sync->setEnabled(dock->property(kIntervalRelayProperty).toBool());
    });

    auto* button = new QAction(linkSwatch(current), QString(), dock);
    button->setToolTip(tr_("Link group — sync this panel's symbol with a colored channel"));
    button->setMenu(menu);
    appendTitleBarAction(dock, button);
    // Follows the manager and not the menu, so the icon is also right when the group is assigned
    // from elsewhere.
    QObject::connect(manager, &LinkGroupManager::dockGroupChanged, button,
                     [button, name](const QString& objectName, int group) {
                         if (objectName == name)
                             button->setIcon(linkSwatch(group));
                     });
}

// Hands the panel its symbol from three signals (the group's symbol changed, the dock changed
// group, its own symbol was restored) and once at the end for the state already in place.
void relaySymbolToPanel(LinkGroupManager* manager, ads::CDockWidget* dock,
                        std::function<void(const QString&)> given) {
    if (!manager || !dock || !given)
        return;
    const QString name = dock->objectName();
    // Every symbol handed is noted, so a dock later taken out of its group keeps the one it shows.
    const auto setSymbol = [manager, name, given = std::move(given)](const QString& symbol) {
        manager->noteDockSymbol(name, symbol);
        given(symbol);
    };
    QObject::connect(manager, &LinkGroupManager::groupSymbolChanged, dock,
                     [manager, name, setSymbol](int group, const QString& symbol) {
                         if (group == manager->groupOf(name) && !symbol.isEmpty())
                             setSymbol(symbol);
                     });
    QObject::connect(manager, &LinkGroupManager::dockGroupChanged, dock,
                     [manager, name, setSymbol](const QString& objectName, int group) {
                         if (objectName != name)
                             return;
                         // Moving to "None" finds no symbol, as publish refuses group 0, so the
                         // panel goes on showing the one it had.
                         const QString symbol = manager->symbolForGroup(group);
                         if (!symbol.isEmpty())
                             setSymbol(symbol);
                     });
    QObject::connect(manager, &LinkGroupManager::dockSymbolRestored, dock,
                     [manager, name, setSymbol](const QString& objectName, const QString& symbol) {
                         if (objectName == name && manager->groupOf(name) == 0)
                             setSymbol(symbol);
                     });
    // Signals sent before the connections above were made are lost to this panel, so the present
    // symbol is fetched: the dock's own when it is in group 0, otherwise its group's.
    const int group = manager->groupOf(name);
    const QString symbol = group == 0 ? manager->symbolOfDock(name) : manager->symbolForGroup(group);
    if (!symbol.isEmpty())
        setSymbol(symbol);
}

// Unlike symbols and intervals, the value is passed on without a test for "nothing", so
// setCrosshair must accept kNoCrosshair; that is how a cleared crosshair leaves the panel.
void relayCrosshairToPanel(LinkGroupManager* manager, ads::CDockWidget* dock,
                           std::function<void(qint64)> setCrosshair) {
    if (!manager || !dock || !setCrosshair)
        return;
    const QString name = dock->objectName();
    QObject::connect(manager, &LinkGroupManager::crosshairChanged, dock,
                     [manager, name, setCrosshair](int group, qint64 ms) {
                         if (group == manager->groupOf(name))
                             setCrosshair(ms);
                     });
    QObject::connect(manager, &LinkGroupManager::dockGroupChanged, dock,
                     [manager, name, setCrosshair](const QString& objectName, int group) {
                         if (objectName == name)
                             setCrosshair(manager->crosshairForGroup(group));
                     });
    setCrosshair(manager->crosshairForGroup(manager->groupOf(name)));
}

void relayIntervalToPanel(LinkGroupManager* manager, ads::CDockWidget* dock,
                          std::function<void(const QString&)> setInterval) {
    if (!manager || !dock || !setInterval)
        return;
    // The menu reads this property each time it opens, so the relay may be installed before or
    // after the selector.
    dock->setProperty(kIntervalRelayProperty, true);
    const QString name = dock->objectName();
    // No interval is handed over on connecting: the panel keeps its own until its group's interval
    // changes or the dock changes group, and then only with sync on.
    QObject::connect(manager, &LinkGroupManager::intervalChanged, dock,
                     [manager, name, setInterval](int group, const QString& interval) {
                         if (group == manager->groupOf(name) && manager->syncTfOf(name) && !interval.isEmpty())
                             setInterval(interval);
                     });
    QObject::connect(manager, &LinkGroupManager::dockGroupChanged, dock,
                     [manager, name, setInterval](const QString& objectName, int group) {
                         if (objectName != name || !manager->syncTfOf(name))
                             return;
                         const QString interval = manager->intervalForGroup(group);
                         if (!interval.isEmpty())
                             setInterval(interval);
                     });
}

} // namespace quorvane
