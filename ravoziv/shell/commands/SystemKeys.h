// Keys the desktop takes before any application sees them (the app switcher, a window's close,
// the screen lock) and the keys a window gives to moving the focus. A command bound to one never
// runs, so the Hotkeys tab says so where the trader binds it.
#pragma once

#include <QString>

namespace quorvane {

// True when the key sequence, in portable text ("Alt+Tab"), never reaches the terminal's commands
// on this platform.
bool systemTakesKey(const QString& portableKeys);

} // namespace quorvane
