// The squawk in the main window, filled in from here: session marks spoken through the day-arc
// lines, the call-out window under its catalog key (a click points the charts at that call), the
// first spoken line's usage milestone, the trade milestones armed at start-up, the welcome clip
// and the voice status toast. The squawk chip and its menu entry stand with the sound
// chips (SoundWiring).
#pragma once

#include <QString>

namespace quorvane {

class AppCore;
class ShellHost;

void registerSquawk(AppCore& core);

// The welcome clip of this start by day phase (when "voice/boot_greeting"), through the sound
// engine's clip player; an English desk falls back to the boot voice when the clip does not
// play. `firstStart`: the settings store held nothing when this start began. Returns the clip
// path asked for (empty when switched off).
QString playWelcomeClip(qint64 nowMs, bool firstStart);

// The start-up toast naming the active voice and how many clips its vocabulary holds.
void showVoiceStatusToast();

// Points the window at a call: its symbol on the bus (when there is one) and every open chart's
// crosshair at the moment.
void jumpToCallout(ShellHost& window, const QString& symbol, qint64 ms);

} // namespace quorvane
