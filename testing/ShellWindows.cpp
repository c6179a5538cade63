// Builds the real main window behind the ShellHost a test drives.
#include "ShellWindows.h"

#include "shell/MainWindowMaker.h"
#include "shell/ShellHost.h"

namespace quorvane::testkit {

std::unique_ptr<ShellHost> makeShellWindow(AppCore* core, QWidget* parent, bool skeletonOnly) {
    return std::unique_ptr<ShellHost>(makeMainWindow(core, parent, skeletonOnly));
}

std::unique_ptr<ShellHost> makeShellWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent,
                                           bool skeletonOnly) {
    return std::unique_ptr<ShellHost>(makeMainWindow(engine, dispatcher, parent, skeletonOnly));
}

} // namespace quorvane::testkit
