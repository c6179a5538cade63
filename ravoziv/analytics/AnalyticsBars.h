// How the bar windows of the local analytics read the engine: the read is a function, so a
// test can stand in for an engine that refuses one symbol. A refusal arrives as the engine's
// EngineError; an unknown symbol reads as no bars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "quorvane_engine.h"

class QString;

namespace quorvane {

class EngineHandle;

using BarRead = std::function<std::vector<QuorvaneBar>(std::size_t count, std::uint64_t id)>;

// Empty when there is no engine.
BarRead recentBarsOf(EngineHandle* engine);
BarRead decimatedBarsOf(EngineHandle* engine);
// The id of the engine's bar registry: FNV-1a of the text's UTF-8 bytes as written.
std::uint64_t barSymbolId(const QString& symbol);

} // namespace quorvane
