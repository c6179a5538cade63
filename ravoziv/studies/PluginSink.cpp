// The output callbacks. Subgraph buffers get 16 extra values holding a NaN pattern no study
// computes; the compute cycle checks them afterwards, so a study that writes past its buffer
// is caught and switched off instead of silently corrupting the chart's memory.
#include "studies/PluginSink.h"

#include "studies/StudyMarketFeed.h"
#include "studies/StudyTypes.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace quorvane::studies {
namespace {

// Gives a plug-in study its callback table and files what the study sends into the `StudyOutput`
// of the running compute. The subgraph and level callbacks first require a live sink with an
// output, then room under a fixed cap; otherwise they add nothing. A subgraph call returns raw
// memory that the study fills without further calls, so a bound can only be checked afterwards, by
// passing the end of that memory to `canaryIntact`.
constexpr uint64_t kSinkCanaryBits = 0x7FF8C0A1A5BADC0DULL;

XqBuf sinkSubgraph(XqSink* sink, const char* name, int style, uint32_t colour, float width) {
    if (!sinkIsLive(sink) || !sink->output)
        return {nullptr, 0};
    StudyOutput& out = *sink->output;
    if (out.subgraphs.size() >= static_cast<size_t>(kMaxPluginSubgraphs))
        return {nullptr, 0};
    const std::string n = boundedPluginString(name);
    const auto s = static_cast<SubgraphStyle>(style >= 0 && style <= 5 ? style : 0);
    // The name is the key: a second call with the same name restyles the subgraph and returns the
    // same buffer, with the values already written. A null name counts as the empty name.
    for (Subgraph& g : out.subgraphs) {
        if (g.name != n)
            continue;
        g.style = s;
        g.color = colour;
        g.width = width;
        return {g.values.data(), sink->barCount};
    }
    Subgraph g;
    g.name = n;
    g.style = s;
    g.color = colour;
    g.width = width;
    // With 100 bars the buffer holds 116 values: 0 to 99 start as `kNoValue`, 100 to 115 take the
    // canary. The study is told of 100.
    g.values.assign(sink->barCount + kCanaryValues, kNoValue);
    const double canary = std::bit_cast<double>(kSinkCanaryBits);
    for (int i = 0; i < kCanaryValues; ++i)
        g.values[sink->barCount + i] = canary;
    out.subgraphs.push_back(std::move(g));
    return {out.subgraphs.back().values.data(), sink->barCount};
}

void sinkLevel(XqSink* sink, double price, uint32_t colour, int flag, const char* label) {
    if (!sinkIsLive(sink) || !sink->output)
        return;
    if (sink->output->levels.size() >= static_cast<size_t>(kMaxPluginLevels))
        return;
    LevelLine line;
    line.value = price;
    line.color = colour;
    line.dashed = flag != 0;
    line.label = boundedPluginString(label);
    sink->output->levels.push_back(std::move(line));
}

void sinkSegment(XqSink*, uint64_t, double, uint64_t, double, uint32_t) {}
void sinkMarker(XqSink*, uint64_t, double, uint32_t, const char*) {}
void sinkAlert(XqSink*, int, int, double, int, const char*) {}

XqSinkApi sinkBuildApi() {
    XqSinkApi api{};
    api.size = sizeof(XqSinkApi);
    api.subgraph = sinkSubgraph;
    api.level = sinkLevel;
    api.segment = sinkSegment;
    api.marker = sinkMarker;
    api.alert = sinkAlert;
    api.host_info = marketSinkHostInfo;
    api.depth = marketSinkDepth;
    api.tape = marketSinkTape;
    api.gamma = marketSinkGamma;
    return api;
}

} // namespace

const XqSinkApi& pluginSinkApi() {
    static const XqSinkApi api = sinkBuildApi();
    return api;
}

bool sinkIsLive(const XqSink* sink) { return sink && sink->live == kSinkLive; }

bool canaryIntact(const double* zone) {
    // Compared as bits, because a NaN never equals itself as a double.
    for (int i = 0; i < kCanaryValues; ++i)
        if (std::bit_cast<uint64_t>(zone[i]) != kSinkCanaryBits)
            return false;
    return true;
}

std::string boundedPluginString(const char* text) {
    if (!text)
        return {};
    // `strnlen` stops at 256, so a text with no terminator is not read beyond that.
    return std::string(text, strnlen(text, 256));
}

} // namespace quorvane::studies
