// How the floors below read the trader's scored levels: the journal's levels board (scorecards,
// reactions, decay, the best level type and the touched level prices) and the measured edge's
// levels of one symbol, both answered from the levels store on every call.
#pragma once

namespace quorvane {

// Installs both sources; the alerts and levels registration calls it, and so do the self-test
// runs that show the board without the window's subsystems.
void installLevelsBoardSources();

} // namespace quorvane
