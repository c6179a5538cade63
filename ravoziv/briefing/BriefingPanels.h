// The briefing panels in the window: their dock builders under their rows' keys, the packet's
// once-a-weekday opening at the end of the workspace restore, and the alerts model handed to
// the packet when the alerts panel comes into being.
#pragma once

namespace quorvane {

class AppCore;

void registerBriefingPanels(AppCore& core);

} // namespace quorvane
