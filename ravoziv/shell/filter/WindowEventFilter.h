// The main window's application-wide event filter: newly shown windows come up in the
// current language, clicks on the language and theme labels switch them, a left-button
// release on the bare status bar opens the message monitor, and menus, tabs and buttons
// sound their interface cues; then the positions of the window's event table (the voice keys)
// see the event. Hotkeys run through the window's HotkeyDispatch.
#pragma once

class QEvent;
class QObject;

namespace quorvane {

class ShellHost;

namespace filter {

// True when the event was consumed.
bool windowEventFilter(ShellHost& window, QObject* watched, QEvent* event);

} // namespace filter
} // namespace quorvane
