// The command registry handed down to the voice layer as its command source: the phrase table,
// the router and the tool schema read the registered commands through it.
#pragma once

namespace quorvane {

// Installs the source once per process; every later call is a no-op.
void installRegistryVoiceCommands();

} // namespace quorvane
