// The tape research tools' place in the main window: the pattern memory and the wind tunnel in
// floating docks of their own (each made once, re-aimed on every request, its replays opened
// in the film room), the wind tunnel's command and menu opener, the hedge tape's catalog panel
// and the demo replay dock.
#pragma once

#include <QRect>

namespace quorvane {

class AppCore;

void registerTapeResearch(AppCore& core);

// The floating window of a research tool on a screen whose available area is `area`: at most
// widthCap x heightCap, near the right edge, its top pulled down toward the bottom but no more
// than topCap below the area's top; 80 px narrower and shorter than the capped size.
QRect toolDockGeometry(const QRect& area, int widthCap, int heightCap, int topCap);

} // namespace quorvane
