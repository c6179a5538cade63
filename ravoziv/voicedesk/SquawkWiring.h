// The squawk in the main window, filled in from here: session marks spoken through the day-arc
// lines, the call-out window under its catalog key (a click points the charts at that call), the
// first spoken line's usage milestone, the trade milestones armed at start-up and the voice
// status toast. The squawk chip and its menu entry stand with the sound
// chips (SoundWiring).
#pragma once

#include <QString>

namespace quorvane {

class AppCore;
class MainShellWindow;

void registerSquawk(AppCore& core);

// The start-up toast naming the active voice and how many clips its vocabulary holds.
void showVoiceStatusToast();

// Points the window at a call: its symbol on the bus (when there is one) and every open chart's
// crosshair at the moment.
void jumpToCallout(MainShellWindow& window, const QString& symbol, qint64 ms);

} // namespace quorvane
