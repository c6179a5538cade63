// How a panel group's dock builder puts a panel into its dock: built with the new dock as
// parent and kept when the dock is closed. A panel taking the engine handle (and the symbol bus)
// with nothing else connected is built by the shell's builders (shell/BusPanelDock.h); a feed
// whose rows carry symbols publishes a row's click to the dock's link group and offers the group
// menu in the dock's title bar.
#pragma once

#include <DockWidget.h>

#include <QPointer>

#include <initializer_list>

#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"

namespace quorvane::paneldocks {

struct KeyedBuilder {
    const char* key; // the panel row's key
    DockBuilder build;
};

// Registers each builder under the key its row's content is looked up by (the row's log key
// when it has one).
void registerBuilders(AppCore& core, std::initializer_list<KeyedBuilder> builders);

// A row's symbol goes to the dock's link group, looked up by the dock's object name at the
// moment of the click (group 1, the global symbol, for a dock never assigned): changing the
// group from the title bar takes effect on the next click. Without a manager nothing is wired.
template <typename Panel>
void publishRowClicks(DockHost& window, ads::CDockWidget* dock, Panel* panel) {
    LinkGroupManager* groups = window.linkGroups();
    if (!groups)
        return;
    const QString name = dock->objectName();
    QPointer<LinkGroupManager> guard(groups);
    QObject::connect(panel, &Panel::symbolActivated, window.hostWidget(), [guard, name](const QString& symbol) {
        if (guard)
            guard->publish(guard->groupOf(name), symbol);
    });
}

// A feed dock: the engine handle, a row click to the link group, the group menu on the title
// bar; the panel scrolls inside its dock when the dock is smaller than the panel.
template <typename Panel>
QWidget* buildFeedDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new Panel(core ? core->engine() : nullptr, dock);
    dock->setWidget(panel, ads::CDockWidget::AutoScrollArea);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    publishRowClicks(window, dock, panel);
    installLinkGroupSelector(window.linkGroups(), dock);
    return panel;
}

} // namespace quorvane::paneldocks
