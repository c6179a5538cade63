// The options chain's symbol reaches the broker sessions: a symbol relayed to the chain window
// also subscribes the chain on every broker session that is online, and a session connected
// without an underlying of its own takes the chain window's. Wired here because the options
// floor may be built without trading.
#pragma once

namespace quorvane {

class AppCore;

void registerOptionsChainBrokers(AppCore& core);

} // namespace quorvane
