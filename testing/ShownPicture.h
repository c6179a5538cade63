// What a window shows a trader looking at it: the picture taken once every chart and ladder in
// it has composed its frame at its present size. A resize that comes close on another holds a
// panel's last frame stretched over it for a moment (the desk relaying itself when the morning
// packet closes), which a screen shows only for that moment; a grab taken in that moment would
// keep it.
#pragma once

#include <QImage>

#include "Deadlines.h"

class QWidget;

namespace quorvane::testkit {

// Waits (at most `boundMs`, a generous deadline) for the panels to settle, then grabs the window;
// a null image when they never settled.
QImage shownPicture(QWidget& window, int boundMs = kMustHappenMs);

} // namespace quorvane::testkit
