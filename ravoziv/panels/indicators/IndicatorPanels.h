// The technical indicator windows join the window from here: each is built into its dock under
// its row's key, with the engine handle and the desk's symbol bus; the order-flow gauge follows
// the bus and takes every live trade batch at its place in the trade fan-out.
#pragma once

namespace quorvane {

class AppCore;

void registerIndicatorPanels(AppCore& core);

} // namespace quorvane
