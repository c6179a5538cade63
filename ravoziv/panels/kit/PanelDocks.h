// How a panel group's dock builder puts a panel that takes the engine handle (and the symbol bus)
// into its dock: built with the new dock as parent, kept when the dock is closed, nothing else
// connected.
#pragma once

#include <DockWidget.h>

#include <initializer_list>

#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/MainShellWindow.h"

namespace quorvane::paneldocks {

struct KeyedBuilder {
    const char* key; // the panel row's key
    DockBuilder build;
};

// Registers each builder under the key its row's content is looked up by (the row's log key
// when it has one).
void registerBuilders(AppCore& core, std::initializer_list<KeyedBuilder> builders);

template <typename Window>
QWidget* buildEnginePanel(MainShellWindow& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new Window(core ? core->engine() : nullptr, dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

template <typename Window>
QWidget* buildEngineBusPanel(MainShellWindow& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new Window(core ? core->engine() : nullptr, core ? core->symbolBus() : nullptr, dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

} // namespace quorvane::paneldocks
