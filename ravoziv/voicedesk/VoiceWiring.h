// The voice commands in the main window, filled in from here: the voice desk at its place in the
// start-up wiring (phrase table, router, recogniser, microphone, wake word, display, model sync),
// the held keys in the window's event table, the arming of any ladder handed to the wake word,
// the voice dock's waveform, the hot words and the dock's introduction when start-up finishes,
// the greeting at 5 s and the recogniser's warm-up with the wake word's first arming at 7 s, the
// preferences re-applied after the dialog, and the spoken market overview command.
#pragma once

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class AppCore;
class DockHost;
class ShellHost;

void registerVoice(AppCore& core);

// The voice dock's content: the window's voice body with the level waveform under its transcript
// line; null when the catalog has no voice row.
QWidget* buildVoiceDock(DockHost& window, ads::CDockWidget* dock);

} // namespace quorvane
