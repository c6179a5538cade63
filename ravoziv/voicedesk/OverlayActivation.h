// The voice overlays (the listening display, the wake-word card) float over the desk and never
// take the keyboard from it. Qt's "show without activating" is only a request, which window
// managers that focus every new window do not honour: the ladder the trader was on then loses its
// keys, a voice yes finds no focused ladder and the trade it was asked about is refused. Where an
// overlay is activated all the same, the window that was active when it was shown gets the
// activation back. The same on every platform: nothing here asks which one runs.
#pragma once

class QWidget;

namespace quorvane {

void handActivationBack(QWidget* overlay);

} // namespace quorvane
