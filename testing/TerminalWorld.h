// The world a main-window or application-core test runs in: a sandbox whose gateway and
// service addresses point at this machine, a listening loopback stream gateway, and an engine
// with its event dispatcher. History requests go to a closed local port, so they fail at
// once instead of leaving the machine.
#pragma once

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "WsGateway.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "services/keychain.h"

#include <QHash>

namespace quorvane::testkit {

class HttpService;

// The world's keychain: memory only, holding a signed-in trader's token, so a window built over
// the world starts signed in and its sign-in gate stays out of the way.
class WorldKeychain : public keychain::Store {
public:
    WorldKeychain();
    ~WorldKeychain() override;
    std::optional<QString> read(const QString& key, QString* error) override;
    bool write(const QString& key, const QString& secret, QString* error) override;
    bool remove(const QString& key, QString* error) override;

    // The token the world starts with (a signed web token that expires in 2100).
    static QString worldToken();
    QHash<QString, QString> entries;
};

struct TerminalWorld {
    // Listens and points the environment at the gateway; false when the gateway could not listen.
    bool start();
    // Starts `service` and makes it the backend every panel asks, with no panel fixtures or
    // recording in the way; false when it could not listen.
    bool serveBackend(HttpService& service);

    Sandbox sandbox;
    WorldKeychain keychain;
    WsGateway gateway;
    EngineHandle engine;
    EventDispatcher dispatcher;
};

// The same world as a GoogleTest fixture, under the names the tests use.
class TerminalFixture : public ::testing::Test {
protected:
    void SetUp() override;

    TerminalWorld world;
    Sandbox& sandbox = world.sandbox;
    WsGateway& gateway = world.gateway;
    EngineHandle& engine = world.engine;
    EventDispatcher& dispatcher = world.dispatcher;
};

} // namespace quorvane::testkit
