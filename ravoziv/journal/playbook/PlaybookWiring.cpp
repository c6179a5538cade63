// The playbook's registrations; see PlaybookWiring.h.
#include "journal/playbook/PlaybookWiring.h"

#include "journal/playbook/PlaybookTreeWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"

#include <DockWidget.h>

namespace quorvane {

// Registers a lambda rather than a window: each call creates one, parented to the dock it is
// given, so Qt deletes it with that dock.
void registerPlaybook(AppCore& core) {
    core.dockBuilders().set(QStringLiteral("playbook"), [](DockHost&, ads::CDockWidget* dock) -> QWidget* {
        auto* window = new PlaybookTreeWindow(dock);
        dock->setWidget(window);
        return window;
    });
}

} // namespace quorvane
