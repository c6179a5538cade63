// The dock builder of a window that is built with the engine handle and the desk's symbol bus
// and follows the bus by itself (or with fewer of these): nothing else is tied to it. The dock keeps the window when
// closed, so reopening shows it with its symbol and parameters.
#pragma once

#include <DockWidget.h>

#include "shell/AppCore.h"
#include "shell/DockHost.h"

namespace quorvane {

template <typename Window>
QWidget* buildBusPanelDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new Window(core ? core->engine() : nullptr, core ? core->symbolBus() : nullptr, dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

// The same for a window built with the engine handle alone, and for one built with its dock alone.
template <typename Window>
QWidget* buildEnginePanelDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new Window(core ? core->engine() : nullptr, dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

template <typename Window>
QWidget* buildPlainPanelDock(DockHost&, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* panel = new Window(dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

} // namespace quorvane
