// The stand-in as the service of a terminal under test: started quiet on loopback, the
// sandbox's service address pointed at it, and the switches that would answer from recorded
// files or shots instead cleared, so every panel and feed of the terminal asks the stand-in.
#pragma once

#include <initializer_list>
#include <memory>

#include "StandinServer.h"

namespace quorvane::testkit {
class Sandbox;
}

namespace quorvane::standin {

// Null when it could not listen. `alsoCleared` names further switches a test keeps out of the way.
std::unique_ptr<StandinServer> startStandinService(testkit::Sandbox& sandbox,
                                                   std::initializer_list<const char*> alsoCleared = {});

} // namespace quorvane::standin
