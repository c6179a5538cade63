// Exit codes of harness runs that never reached their checks. Check sets exit with their
// failure count, so these stay small and fixed.
#pragma once

namespace quorvane::harness {

// A switch-like variable is set that this build's chain does not carry.
inline constexpr int kExitUnknownSwitch = 3;
// The run's isolated settings or data tree could not be made.
inline constexpr int kExitSandboxUnavailable = 4;

} // namespace quorvane::harness
