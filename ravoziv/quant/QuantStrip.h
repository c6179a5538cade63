// The parameter strip of the simulator windows: 28 pixels high over an empty body, styled by
// the simulators' shared sheet, with muted labels before each control.
#pragma once

class QHBoxLayout;
class QWidget;

namespace quorvane::quantstrip {

// Lays the window out as strip over body and returns the strip's row for the controls.
QHBoxLayout* addSimulatorStrip(QWidget* window);
void addLabel(QHBoxLayout* row, QWidget* strip, const char* text);

} // namespace quorvane::quantstrip
