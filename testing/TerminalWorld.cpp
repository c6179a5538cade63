// Shared by the window, core and stream tests and by the main-window benchmarks.
#include "TerminalWorld.h"

#include "HttpService.h"

#include "services/AuthToken.h"

namespace quorvane::testkit {

// Registers itself as the process-wide store by address, so it must stay where it was built until
// its destructor takes the registration back.
WorldKeychain::WorldKeychain() {
    entries.insert(QStringLiteral("quorvane-data-token"), worldToken());
    keychain::setStoreForTesting(this);
}

WorldKeychain::~WorldKeychain() {
    // The registration goes while `entries` still exists, so no later lookup reaches a destroyed
    // store.
    keychain::setStoreForTesting(nullptr);
    // The session a window restored from this keychain ends with the world.
    setCurrentAuthToken(QString());
}

// A key that was never written gives no value and leaves `error` alone, while a key stored with an
// empty secret gives an empty string.
std::optional<QString> WorldKeychain::read(const QString& key, QString*) {
    const auto it = entries.constFind(key);
    return it == entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

bool WorldKeychain::write(const QString& key, const QString& secret, QString*) {
    entries.insert(key, secret);
    return true;
}

bool WorldKeychain::remove(const QString& key, QString*) {
    entries.remove(key);
    return true;
}

QString WorldKeychain::worldToken() {
    // {"alg":"none"} . {"sub":"world-trader","exp":4102444800} . signature
    return QStringLiteral("eyJhbGciOiJub25lIn0.eyJzdWIiOiJ3b3JsZC10cmFkZXIiLCJleHAiOjQxMDI0NDQ4MDB9.d29ybGQ");
}

bool TerminalWorld::start() {
    // Nothing in the environment changes unless the gateway listens.
    if (!gateway.listen())
        return false;
    sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    sandbox.setEnv("QUORVANE_RAVOZIV_SYMBOL", QByteArray());
    return true;
}

// Call it after start(), which writes the backend address too and would replace this one.
bool TerminalWorld::serveBackend(HttpService& service) {
    if (!service.start())
        return false;
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
        sandbox.setEnv(name, {});
    return true;
}

// A fatal failure in SetUp makes GoogleTest skip the test's body, so no case runs without its
// gateway.
void TerminalFixture::SetUp() { ASSERT_TRUE(world.start()); }

} // namespace quorvane::testkit
