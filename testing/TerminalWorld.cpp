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
#if defined(__SANITIZE_THREAD__)
    // Every window owns Qt threads (chart history ingest, "ws-stream") whose hand-offs go
    // through Qt's uninstrumented locks, so ThreadSanitizer reports each of them. The
    // rings that cross threads are covered under tsan by the stream stress tests.
    GTEST_SKIP() << "uninstrumented Qt thread hand-offs";
#endif
    ASSERT_TRUE(world.start());
}

} // namespace quorvane::testkit
