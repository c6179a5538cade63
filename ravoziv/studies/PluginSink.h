// The host side of the callback table a plug-in study writes through: the sink record of one
// compute, the output callbacks and the canary zone behind every subgraph buffer.
#pragma once

#include "quorvane_study_sdk.h"

#include <cstdint>
#include <string>

namespace quorvane::studies {
struct StudyOutput;
struct StudyMarketArena;
} // namespace quorvane::studies

// Host-private; a plug-in only hands the pointer back.
struct XqSink {
    uint32_t live = 0;
    uint32_t sequence = 0;
    quorvane::studies::StudyOutput* output = nullptr;
    uint64_t barCount = 0;
    quorvane::studies::StudyMarketArena* arena = nullptr;
};

namespace quorvane::studies {

inline constexpr uint32_t kSinkLive = 0x51A7C0DEu;
inline constexpr int kCanaryValues = 16;
inline constexpr int kMaxPluginSubgraphs = 16;
inline constexpr int kMaxPluginLevels = 64;

// The table handed to every compute; built once.
const XqSinkApi& pluginSinkApi();
bool sinkIsLive(const XqSink* sink);
// True when the 16 values after `values[barCount - 1]` still hold the canary pattern.
bool canaryIntact(const double* zone);
// Copies a plug-in string with the 256-byte bound.
std::string boundedPluginString(const char* text);

} // namespace quorvane::studies
