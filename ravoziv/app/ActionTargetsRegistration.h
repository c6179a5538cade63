// Gives the built-in action commands the panels they act on that live on floors above the
// shell (the primary chart, the depth ladder, the TPO and footprint windows), through the
// core's action hooks.
#pragma once

namespace quorvane {

class AppCore;

void registerActionTargets(AppCore& core);

} // namespace quorvane
