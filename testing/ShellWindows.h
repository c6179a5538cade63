// The terminal's main window for a test or bench that drives it through what the window offers
// the rest of the terminal (its ShellHost facets), so the test does not include the window's own
// header. The window is the real one, built as the entry builds it.
#pragma once

#include <memory>

class QWidget;

namespace quorvane {
class AppCore;
class EngineHandle;
class EventDispatcher;
class ShellHost;
} // namespace quorvane

namespace quorvane::testkit {

// Over a core the caller built and keeps alive longer than the window.
std::unique_ptr<ShellHost> makeShellWindow(AppCore* core, QWidget* parent = nullptr, bool skeletonOnly = false);
// With a core of the window's own, over this engine and dispatcher.
std::unique_ptr<ShellHost> makeShellWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent = nullptr,
                                           bool skeletonOnly = false);

} // namespace quorvane::testkit
