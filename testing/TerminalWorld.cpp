// Shared by the window, core and stream tests and by the main-window benchmarks.
#include "TerminalWorld.h"

namespace quorvane::testkit {

bool TerminalWorld::start() {
    if (!gateway.listen())
        return false;
    sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    sandbox.setEnv("QUORVANE_RAVOZIV_SYMBOL", QByteArray());
    return true;
}

void TerminalFixture::SetUp() {
    ASSERT_TRUE(world.start());
}

} // namespace quorvane::testkit
