// The wind tunnel's computations: a study's lines over long recorded histories in chunks, the
// bars where a rule on those lines fires, whether the study reads bars after the one it
// answers for, and what the price did after the firings against what it did after any bar.
// Pure functions; they run on a pool thread.
#pragma once

#include "studies/StudyManager.h"
#include "studies/StudyTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvane::studies::tunnel {

struct Setup {
    std::vector<StudyConfigItem> config;
    uint64_t studyId = 0;
    int32_t line = 0;
    int32_t line2 = -1;
    double tickSize = 0.25;
    int32_t boundaryHour = 0;
    int32_t barSeconds = 60;
};

using Trigger = int32_t;

struct Spec {
    Trigger trigger = 0;
    double level = 0.0;
};

struct Lines {
    std::vector<double> values;
    std::vector<double> values2;
    std::vector<std::string> names;
    std::string error;
};

inline constexpr size_t kChunk = 10000;
inline constexpr std::array<int32_t, 3> kHorizons{5, 15, 60};

size_t warmup(size_t barCount);

Lines computeLines(const Setup& setup, const std::vector<Bar>& bars, const std::atomic<bool>* cancel,
                   const std::function<void(int, int)>& progress);
bool firesAt(const std::vector<double>& values, const std::vector<double>& values2, const std::vector<Bar>& bars,
             size_t i, const Spec& spec);
std::vector<size_t> detect(const Lines& lines, const std::vector<Bar>& bars, const Spec& spec, size_t first);
// Low 32 bits: firings re-run; high 32 bits: those that came out different.
uint64_t lookAhead(const Setup& setup, const std::vector<Bar>& bars, const Lines& lines,
                   const std::vector<size_t>& firings, int samples, const std::atomic<bool>* cancel);
size_t dropForeignBars(std::vector<Bar>& bars, double fraction);
std::vector<Bar> heikinAshi(const std::vector<Bar>& bars);

struct Dist {
    int32_t n = 0;
    double mean = kNoValue;
    double median = kNoValue;
    double ciLow = kNoValue;
    double ciHigh = kNoValue;
    double winRate = kNoValue;
    double winLow = kNoValue;
    double winHigh = kNoValue;
    double mfe = kNoValue;
    double mae = kNoValue;
};

struct Firing {
    uint64_t index = 0;
    int64_t time = 0;
    double close = 0.0;
    double move5 = kNoValue;
    double move15 = kNoValue;
    double move60 = kNoValue;
};

struct Report {
    uint64_t first = 0;
    uint64_t barsTested = 0;
    uint64_t splitBars = 0;
    std::vector<Firing> firings;
    std::array<Dist, 3> fired;
    std::array<Dist, 3> all;
    std::array<int32_t, 24> hourCount{};
    std::array<double, 24> hourMean{};
    std::vector<double> curve;
};

Report evaluate(const std::vector<Bar>& bars, const std::vector<size_t>& firings, bool goLong, int32_t barSeconds,
                size_t first, const std::function<int(int64_t)>& hourOf);
void wilson(int32_t k, int32_t n, double& lower, double& upper);
int32_t verdictOf(const Dist& fired, const Dist& all);
Dist summarize(std::vector<double> moves, std::vector<double> favourable, std::vector<double> adverse);

} // namespace quorvane::studies::tunnel
