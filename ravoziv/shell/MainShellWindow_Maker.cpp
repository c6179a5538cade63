// Makes the main window behind the ShellHost its callers drive; see MainWindowMaker.h.
#include "shell/MainWindowMaker.h"
#include "shell/MainShellWindow.h"

namespace quorvane {

ShellHost* makeMainWindow(AppCore* core, QWidget* parent, bool skeletonOnly) {
    return new MainShellWindow(core, parent, skeletonOnly);
}

ShellHost* makeMainWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent, bool skeletonOnly) {
    return new MainShellWindow(engine, dispatcher, parent, skeletonOnly);
}

} // namespace quorvane
