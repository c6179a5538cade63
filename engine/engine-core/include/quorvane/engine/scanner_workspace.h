// The scanner document's records and the breadth counts the scanner panel shows.
#pragma once

#include "quorvane/engine/json_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane_engine_core::scanner_v2 {

struct ScannerJsonRow {
    std::string symbol;
    std::string sector;
    double last = 0;
    double change_abs = 0;
    double change_pct = 0;
    double volume = 0;
    double atr_pct = 0;
    double rsi = 0;
    double gap_pct = 0;
    std::int64_t updated_ms = 0;
};

struct ScannerJsonRoot {
    std::vector<ScannerJsonRow> scanner;
};

const json::RecordDesc& json_record(ScannerJsonRow*);
const json::RecordDesc& json_record(ScannerJsonRoot*);

struct Breadth {
    std::size_t up = 0;
    std::size_t down = 0;
    std::size_t oversold = 0;
    std::size_t overbought = 0;
    void add(double change_pct, double rsi) noexcept {
        // NaN change counts as down; RSI 0 (the default), below or NaN counts in neither.
        if (change_pct >= 0)
            ++up;
        else
            ++down;
        if (rsi > 0) {
            if (rsi <= 30)
                ++oversold;
            else if (rsi >= 70)
                ++overbought;
        }
    }
};

} // namespace quorvane_engine_core::scanner_v2
