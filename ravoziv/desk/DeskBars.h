// How the desk panels read the engine's bars: the symbol's key in the bar store, reads that
// answer empty when the engine refuses, and bar times as milliseconds or seconds.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "market/BarTime.h"
#include "quorvane_engine.h"

namespace quorvane {

class EngineHandle;

// The 64-bit FNV-1a hash of the symbol's UTF-8 bytes as written.
std::uint64_t deskBarKey(const QString& symbol);
// Empty when the engine throws or knows no bars under the key.
std::vector<QuorvaneBar> readDecimatedBars(EngineHandle& engine, std::size_t count, std::uint64_t key);
std::vector<QuorvaneBar> readRecentBars(EngineHandle& engine, std::size_t count, std::uint64_t key);
// Bar times to ms or seconds: market/BarTime.h.

} // namespace quorvane
