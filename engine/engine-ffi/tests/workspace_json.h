// Small chart history documents for the workspace export tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wsjson {

// Builds chart JSON by plain string concatenation: chart() writes the outer object and calls bar()
// for each Bar, which writes its levels inline and formats doubles through num().
struct Level {
    double p, bv = 0, sv = 0;
    std::uint32_t tc = 0;
};

// buy and sell are written as given, not summed from levels, so a test needing them to agree must
// set both.
struct Bar {
    std::int64_t time;
    double open, high, low, close, volume;
    double buy = 0, sell = 0;
    std::vector<Level> levels;
};

inline std::string num(double v) {
    char b[40];
    // Seventeen significant digits let a finite double read back exactly: 0.1 becomes
    // 0.10000000000000001, while 5000 stays 5000.
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// One bar's record as the chart documents below write it.
inline std::string bar(const Bar& b) {
    std::string s = "{\"time\":" + std::to_string(b.time) + ",\"open\":" + num(b.open) + ",\"high\":" + num(b.high) +
                    ",\"low\":" + num(b.low) + ",\"close\":" + num(b.close) + ",\"volume\":" + num(b.volume) +
                    ",\"buy_volume\":" + num(b.buy) + ",\"sell_volume\":" + num(b.sell) + ",\"levels\":[";
    for (std::size_t j = 0; j < b.levels.size(); ++j) {
        const Level& l = b.levels[j];
        if (j)
            s += ',';
        s += "{\"p\":" + num(l.p) + ",\"bv\":" + num(l.bv) + ",\"sv\":" + num(l.sv) +
             ",\"tc\":" + std::to_string(l.tc) + "}";
    }
    return s + "]}";
}

// symbol is inserted unescaped, so it must hold no quote or backslash; empty bars give "ohlc":[].
inline std::string chart(const std::vector<Bar>& bars, const char* symbol = "ESZ4") {
    std::string s = std::string("{\"symbol\":\"") + symbol + "\",\"ohlc\":[";
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (i)
            s += ',';
        s += bar(bars[i]);
    }
    return s + "]}";
}

} // namespace wsjson
