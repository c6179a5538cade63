// Builds the real main window behind the ShellHost a test drives.
#include "ShellWindows.h"

#include "shell/MainShellWindow.h"

namespace quorvane::testkit {

std::unique_ptr<ShellHost> makeShellWindow(AppCore* core, QWidget* parent, bool skeletonOnly) {
    return std::make_unique<MainShellWindow>(core, parent, skeletonOnly);
}

std::unique_ptr<ShellHost> makeShellWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent,
                                           bool skeletonOnly) {
    return std::make_unique<MainShellWindow>(engine, dispatcher, parent, skeletonOnly);
}

} // namespace quorvane::testkit
