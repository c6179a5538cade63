// Bar builders, the committed fixture and exact comparisons shared by the study tests.
#pragma once

#include "studies/StudyManager.h"
#include "studies/StudyTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvane::studies::testkit {

// Builds bar input by hand or from a CSV file and compares study results exactly. closes() and
// fixtureBars() make their bars through ohlc(), seriesOf() lays a series over such a vector, and
// sameOutput() compares two results through sameValues() and sameBits(). The series points into
// the caller's vector, so that vector must outlive it and must not be resized while it is in use.
inline BarSeries seriesOf(const std::vector<Bar>& bars, int intervalSec = 60, bool lastClosed = true, int hour = 0) {
    BarSeries s;
    s.bars = bars.data();
    s.count = bars.size();
    s.tickSize = 0.25;
    s.lastBarClosed = lastClosed;
    s.sessionHourUtc = hour;
    s.intervalSec = intervalSec;
    return s;
}

// The close also goes into rawClose. Nothing is checked, so the caller has to keep high, low and
// the volumes consistent.
inline Bar ohlc(int64_t time, double o, double h, double l, double c, double vol = 0, double buy = 0, double sell = 0) {
    Bar b;
    b.time = time;
    b.open = o;
    b.high = h;
    b.low = l;
    b.close = c;
    b.rawClose = c;
    b.volume = vol;
    b.buyVolume = buy;
    b.sellVolume = sell;
    return b;
}

// Closes only: open = high = low = close.
inline std::vector<Bar> closes(const std::vector<double>& values, int64_t t0 = 1700000040, int64_t step = 60) {
    std::vector<Bar> bars;
    // Bar i starts at t0 + i * step, so with the defaults the third bar is at 1700000040 + 120 =
    // 1700000160.
    for (size_t i = 0; i < values.size(); ++i)
        bars.push_back(ohlc(t0 + int64_t(i) * step, values[i], values[i], values[i], values[i]));
    return bars;
}

inline std::string sourceDir() {
    const char* dir = std::getenv("QUORVANE_SOURCE_DIR");
    // The environment variable wins over the path built in at compile time, even when it is set
    // but empty.
    return dir ? dir : QUORVANE_STUDIES_SOURCE_DIR;
}

inline std::vector<std::vector<std::string>> readCsv(const std::string& name) {
    // A file that cannot be opened gives no rows and no error, since the first getline simply
    // fails.
    std::ifstream in(sourceDir() + "/ravoziv/studies/tests/data/" + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        // Cells are split at each comma with no quoting. An empty last cell is lost: "1,2," gives
        // two cells.
        while (std::getline(ss, cell, ','))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// An empty cell or other text that is no number makes std::stod throw.
inline double cellValue(const std::string& cell) { return cell == "nan" ? std::nan("") : std::stod(cell); }

inline std::vector<Bar> fixtureBars() {
    std::vector<Bar> bars;
    // A row needs at least eight cells, in this order: time, open, high, low, close, volume, buy
    // volume, sell volume.
    for (const auto& r : readCsv("bars_1m.csv")) {
        Bar b = ohlc(std::stoll(r[0]), cellValue(r[1]), cellValue(r[2]), cellValue(r[3]), cellValue(r[4]),
                     cellValue(r[5]), cellValue(r[6]), cellValue(r[7]));
        bars.push_back(b);
    }
    return bars;
}

// Bit-for-bit equality, NaN equal to NaN only with the same payload.
inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline ::testing::AssertionResult sameValues(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    // Equal sizes were checked first, so b[i] exists. The first differing bar ends the comparison,
    // and 0.0 against -0.0 counts as a difference.
    for (size_t i = 0; i < a.size(); ++i) {
        if (!sameBits(a[i], b[i]))
            return ::testing::AssertionFailure() << "bar " << i << ": " << a[i] << " vs " << b[i];
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sameOutput(const StudyOutput& a, const StudyOutput& b) {
    if (a.subgraphs.size() != b.subgraphs.size())
        return ::testing::AssertionFailure() << "subgraphs " << a.subgraphs.size() << " and " << b.subgraphs.size();
    for (size_t k = 0; k < a.subgraphs.size(); ++k) {
        if (a.subgraphs[k].name != b.subgraphs[k].name)
            return ::testing::AssertionFailure() << "line " << k << " names differ";
        auto r = sameValues(a.subgraphs[k].values, b.subgraphs[k].values);
        if (!r)
            return r << " (line " << k << " " << a.subgraphs[k].name << ")";
        r = sameValues(a.subgraphs[k].values2, b.subgraphs[k].values2);
        if (!r)
            return r << " (lower edge of line " << k << " " << a.subgraphs[k].name << ")";
    }
    // Levels are compared by number only, and rangeMin and rangeMax not at all.
    if (a.levels.size() != b.levels.size() || a.target != b.target || a.fixedRange != b.fixedRange)
        return ::testing::AssertionFailure() << "levels, target or range differ";
    return ::testing::AssertionSuccess();
}

} // namespace quorvane::studies::testkit
