// A drill of File › Quit in the running terminal, for tests and scripts that check the process
// ends however busy the desk is: QUORVANE_QUIT_DRILL=floats floats two panels and then chooses
// File › Quit from the menu bar; QUORVANE_QUIT_DRILL=modal also opens Preferences first and
// chooses Quit while that dialog runs its own loop. Unset, nothing happens.
#pragma once

class QMainWindow;

namespace quorvane {

void armQuitDrillFromEnvironment(QMainWindow* window);

} // namespace quorvane
