// The portfolio risk views' and the local analytics windows' place in the window: their dock
// builders under their rows' keys. The views of the open book read the positions panel's model,
// which is made first when it is missing.
#pragma once

namespace quorvane {

class AppCore;
class ShellHost;
class PositionsModel;

// The positions panel's model, opening the panel when it is not there; null without one.
PositionsModel* positionsModelOf(ShellHost& window);

void registerAnalytics(AppCore& core);

} // namespace quorvane
