// Where the connections window meets the main window: the Broker menu's entries, the handler of
// each request (the broker sessions do the connecting, reading secrets from the keychain), and
// the start-up look at broker.json's "rithmic" object.
#pragma once

#include <memory>

namespace quorvane {

class AppCore;
class ConnectionsWindow;
class ShellHost;

// The window over the window's live FIX and IBKR sessions and the configurations they or
// broker.json hold, with every request wired to its handler; the caller runs it.
std::unique_ptr<ConnectionsWindow> makeConnectionsWindow(ShellHost& window);

void registerConnections(AppCore& core);

} // namespace quorvane
