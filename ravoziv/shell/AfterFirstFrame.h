// Work the first frame does not need, run once the window has painted it: the start shows the
// desk sooner, and the work still runs within moments of it.
#pragma once

#include <functional>

class QWidget;

namespace quorvane {

// Runs `work` once, on the GUI thread, at the turn after `window` (or anything in it) first
// paints; for a window that is hidden or never repaints, at the latest `latestMs` after the next
// turn of the event loop. Nothing runs when the window goes before.
void runAfterFirstFrame(QWidget* window, std::function<void()> work, int latestMs = 3000);

} // namespace quorvane
