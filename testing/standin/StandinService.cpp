// The stand-in as a terminal's service; see StandinService.h.
#include "StandinService.h"

#include "Sandbox.h"

namespace quorvane::standin {

// Starts a quiet server and, only once it listens, writes its address into the sandbox; the caller
// owns the result and keeps it alive while the terminal uses it.
std::unique_ptr<StandinServer> startStandinService(testkit::Sandbox& sandbox,
                                                   std::initializer_list<const char*> alsoCleared) {
    StandinOptions options;
    options.verbose = false;
    auto server = std::make_unique<StandinServer>(options);
    // A failed start returns before any variable is set, leaving the sandbox as it was.
    if (!server->start())
        return nullptr;
    sandbox.setEnv("QUORVANE_BACKEND_URL", server->backendUrl().toUtf8());
    for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
        sandbox.setEnv(name, {});
    for (const char* name : alsoCleared)
        sandbox.setEnv(name, {});
    return server;
}

} // namespace quorvane::standin
