// How long a test waits for something that must happen (a loopback peer's request, connection
// or frame, a child's start and end, a panel's data): a bound far beyond what a machine loaded
// several times over takes, never the thing checked. A wait that runs out reports a fault.
#pragma once

namespace quorvane::testkit {

inline constexpr int kMustHappenMs = 240000;

} // namespace quorvane::testkit
