// Exit codes of harness runs that never reached their checks. Check sets exit with their
// failure count, so these stay small and fixed.
#pragma once

namespace quorvane::harness {

// The first set switch is not built in this version, or a switch-like variable is set that
// no chain carries.
inline constexpr int kExitUnknownSwitch = 3;
// The run's isolated settings or data tree could not be made.
inline constexpr int kExitSandboxUnavailable = 4;

} // namespace quorvane::harness
