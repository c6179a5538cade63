// The one list of subsystems that plug themselves into the application core: each entry is
// a function in the subsystem's own folder that adds its catalog rows, fills its receiver
// positions and step positions. The shell's own rows are added by the core itself.
#pragma once

namespace quorvane {

class AppCore;

void installSubsystems(AppCore& core);

} // namespace quorvane
