// The terminal's main window for code that drives it only as a ShellHost (a self-test switch, the
// test kit, a helper program): made here, so that such code includes the host's interface, not the
// window's header.
#pragma once

class QWidget;

namespace quorvane {

class AppCore;
class EngineHandle;
class EventDispatcher;
class ShellHost;

// A main window over `core`; a skeleton window builds no panels at start. The caller owns it
// unless `parent` does.
ShellHost* makeMainWindow(AppCore* core, QWidget* parent = nullptr, bool skeletonOnly = false);
// The same over a core of its own, made from the engine and its dispatcher.
ShellHost* makeMainWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent = nullptr,
                          bool skeletonOnly = false);

} // namespace quorvane
