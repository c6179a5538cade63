// The voice overlays (the listening display, the wake-word card) float over the desk and never
// take the keyboard from it. Qt's "show without activating" is only a request: the offscreen
// platform and window managers that focus every new window activate such a window anyway, and the
// ladder the trader was on then loses its keys — a voice yes finds no focused ladder and the
// trade it was asked about is refused. Where an overlay is activated all the same, the window
// that was active when it was shown gets the activation back.
#pragma once

class QWidget;

namespace quorvane {

void handActivationBack(QWidget* overlay);

} // namespace quorvane
