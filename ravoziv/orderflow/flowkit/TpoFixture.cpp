// The fixture history: a seeded random walk so every run and every machine gets the same
// bars, with a heavier buy side on up bars so imbalances and stacks appear.
#include "orderflow/flowkit/TpoFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <string>

namespace quorvane {
namespace {

// Writes bar histories as JSON text, with each bar's volumes summed from the price levels listed
// under it. The fixed fixture comes from formulas alone, while the seeded history draws from this
// xorshift generator, made afresh in each call so that equal arguments give equal bytes. The order
// of the draws is therefore part of the result: one draw added or removed changes everything after
// it. The generator's state must not be zero, since it would then return zeros forever.
struct FixtureRandom {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

void appendNumber(std::string& out, double v) {
    char buf[32];
    // Ten significant digits print a ten-digit time such as 1768401000 whole, where the default
    // six would round it into exponent form. The longest result fits the 32 bytes.
    const int n = std::snprintf(buf, sizeof buf, "%.10g", v);
    out.append(buf, static_cast<size_t>(n));
}

} // namespace

QByteArray buildTpoFixtureJson() {
    static constexpr double kBars[13][2] = {
        {5000.25, 5012.00}, {5008.00, 5020.25}, {5015.00, 5030.00}, {5022.00, 5034.00}, {5026.00, 5038.00},
        {5028.00, 5040.00}, {5030.00, 5042.00}, {5029.00, 5041.00}, {5031.00, 5043.00}, {5030.00, 5044.00},
        {5032.00, 5045.25}, {5030.00, 5042.00}, {5031.00, 5040.00}};
    std::string out = "{\"symbol\":\"ES\",\"ohlc\":[";
    for (int i = 0; i < 13; ++i) {
        const double a = kBars[i][0], b = kBars[i][1];
        // Prices become whole quarter points, so the level loop counts exactly: the first bar runs
        // from 20001 (5000.25) to 20048 (5012.00).
        const int64_t first = std::llround(4 * a), last = std::llround(4 * b);
        const double w = static_cast<double>(first + last) / 2;
        // The floor of 1 keeps the division below defined for a bar of a single price.
        const double span = std::max(static_cast<double>(last - first) / 2, 1.0);
        std::string levels;
        double buy = 0, sell = 0;
        for (int64_t j = first; j <= last; ++j) {
            // A triangle: 0 at both ends of the bar and close to 1 at its middle. Level 20001 has
            // s = 0 and divides by 3 but not by 2, so it gets 4 + 2 = 6 bought and 2 sold.
            const double s = 1 - std::fabs(static_cast<double>(j) - w) / span;
            double bv = (j % 3 == 0 ? 4 : 0) + 2 + 18 * s;
            double sv = (j % 2 == 0 ? 3 : 0) + 2 + 14 * s;
            // These bounds are in quarter points: the shelf spans 5004.00 to 5004.50 and the
            // sell-heavy zone 5001.75 to 5003.00.
            if (i == 0 && j >= 20016 && j <= 20018)
                bv = sv = 12; // a balanced shelf
            else if (i == 0 && j >= 20007 && j <= 20012) {
                bv = 2; // a sell-heavy zone
                sv = 60;
            }
            // Summed after the overrides above, so the bar's totals match its levels.
            buy += bv;
            sell += sv;
            if (!levels.empty())
                levels += ',';
            levels += "{\"p\":";
            appendNumber(levels, static_cast<double>(j) * 0.25);
            levels += ",\"bv\":";
            appendNumber(levels, bv);
            levels += ",\"sv\":";
            appendNumber(levels, sv);
            levels += ",\"tc\":3}";
        }
        if (i > 0)
            out += ',';
        out += "{\"time\":";
        appendNumber(out, 1768401000.0 + 1800.0 * i);
        // Each bar opens at its low and closes at its high, so all of them are up bars.
        for (const auto& [key, v] : {std::pair<const char*, double>{"open", a},
                                     {"high", b},
                                     {"low", a},
                                     {"close", b},
                                     {"volume", buy + sell},
                                     {"buy_volume", buy},
                                     {"sell_volume", sell}}) {
            out += ",\"";
            out += key;
            out += "\":";
            appendNumber(out, v);
        }
        out += ",\"levels\":[" + levels + "]}";
    }
    out += "]}";
    return QByteArray::fromStdString(out);
}

QByteArray buildOrderflowHistoryJson(int sessions, int barsPerSession, double basePrice, double tick) {
    sessions = std::clamp(sessions, 1, 60);
    // 288 bars of 300 s fill exactly one day, so a session cannot run into the next one's times.
    barsPerSession = std::clamp(barsPerSession, 1, 288);
    FixtureRandom rng;
    constexpr int64_t kLastDay = 20467; // 2026-01-14
    std::string out = "{\"ohlc\":[";
    bool first = true;
    // The walk runs in whole ticks, which keeps every price on the grid without rounding drift:
    // 5000 at a tick of 0.25 starts at 20000.
    int64_t priceTicks = static_cast<int64_t>(std::llround(basePrice / tick));
    for (int s = 0; s < sessions; ++s) {
        // Days count back from the last one: with five sessions the first is 20463 and the fifth
        // 20467.
        const int64_t day = kLastDay - (sessions - 1 - s);
        const int64_t open = day * 86400 + 14 * 3600 + 30 * 60;
        for (int b = 0; b < barsPerSession; ++b) {
            const int64_t t = open + static_cast<int64_t>(b) * 300;
            const int64_t o = priceTicks;
            // The close moves by -4 to 4 ticks from the open. From 20000 a draw of 6 closes at
            // 20002; the high then lies within 20002 to 20004 and the low within 19998 to 20000.
            const int64_t c = o + rng.below(9) - 4;
            const int64_t hi = std::max(o, c) + rng.below(3);
            const int64_t lo = std::min(o, c) - rng.below(3);
            // An unchanged close counts as up.
            const bool up = c >= o;
            std::string levels;
            double volume = 0, buy = 0, sell = 0;
            for (int64_t k = lo; k <= hi; ++k) {
                // On an up bar each level buys 5 to 84 and sells 5 to 34; on a down bar the ranges
                // swap.
                const double bv = 5 + rng.below(up ? 80 : 30);
                const double sv = 5 + rng.below(up ? 30 : 80);
                volume += bv + sv;
                buy += bv;
                sell += sv;
                if (!levels.empty())
                    levels += ',';
                levels += "{\"p\":";
                appendNumber(levels, static_cast<double>(k) * tick);
                levels += ",\"bv\":";
                appendNumber(levels, bv);
                levels += ",\"sv\":";
                appendNumber(levels, sv);
                levels += ",\"tc\":";
                appendNumber(levels, 1 + rng.below(20));
                levels += '}';
            }
            // A flag rather than the bar index, because the comma is also needed between the last
            // bar of one session and the first of the next.
            if (!first)
                out += ',';
            first = false;
            out += "{\"time\":";
            appendNumber(out, static_cast<double>(t));
            for (const auto& [key, v] : {std::pair<const char*, double>{"open", o * tick},
                                         {"high", hi * tick},
                                         {"low", lo * tick},
                                         {"close", c * tick},
                                         {"volume", volume},
                                         {"buy_volume", buy},
                                         {"sell_volume", sell}}) {
                out += ",\"";
                out += key;
                out += "\":";
                appendNumber(out, v);
            }
            out += ",\"levels\":[" + levels + "]}";
            // The next bar opens at this close, across sessions too, so the series has no price
            // gaps.
            priceTicks = c;
        }
    }
    out += "]}";
    return QByteArray::fromStdString(out);
}

QByteArray buildOneBarHistoryJson(const std::vector<double>& prices) {
    // Returns early because the first and last price are read below, which an empty vector does
    // not have.
    if (prices.empty())
        return QByteArrayLiteral("{\"ohlc\":[]}");
    std::string levels;
    for (double p : prices) {
        levels += levels.empty() ? "{\"p\":" : ",{\"p\":";
        appendNumber(levels, p);
        levels += ",\"bv\":12,\"sv\":7,\"tc\":3}";
    }
    const double n = static_cast<double>(prices.size());
    std::string out = "{\"ohlc\":[{\"time\":1768401000";
    // Low and high are taken from the ends without a search, which is why the prices must ascend.
    // Three prices give a volume of 57, made of 36 bought and 21 sold.
    for (const auto& [key, v] : {std::pair<const char*, double>{"open", prices.front()},
                                 {"high", prices.back()},
                                 {"low", prices.front()},
                                 {"close", prices.back()},
                                 {"volume", 19 * n},
                                 {"buy_volume", 12 * n},
                                 {"sell_volume", 7 * n}}) {
        out += ",\"";
        out += key;
        out += "\":";
        appendNumber(out, v);
    }
    out += ",\"levels\":[" + levels + "]}]}";
    return QByteArray::fromStdString(out);
}

} // namespace quorvane
