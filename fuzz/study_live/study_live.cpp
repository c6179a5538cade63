// Fuzzes the live path of the studies against the full one: the input chooses the studies and
// their inputs, a history, and a run of bar edits (the forming bar revised, closed, a new bar
// opened, an older bar corrected, history put in front, an input changed). After every edit the
// chart's way of finding the first changed bar hands it to the live pass, and every study must
// hold, bit for bit, what a full pass over the same bars gives: values, labels, errors and the
// members the chart paints from.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "chart/ChartStudyBars.h"
#include "studies/Study.h"
#include "studies/StudyCompare.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"

using namespace quorvane;
using namespace quorvane::studies;

namespace {

// Reads the input a byte at a time; past its end every read is 0.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    bool done() const { return at >= size; }
    double unit() { return double(next()) / 255.0; }
};

// A price move from one byte: mostly small steps, now and then a jump or a value a study
// must survive (a NaN, a zero range).
double priceAfter(double price, Bytes& in) {
    const uint8_t b = in.next();
    if (b == 0xFF)
        return std::numeric_limits<double>::quiet_NaN();
    if (b >= 0xF8)
        return std::isfinite(price) ? price * (b == 0xF8 ? 1.5 : 0.7) : 4000.0;
    const double step = (double(b) - 127.5) / 64.0;
    return std::isfinite(price) ? price + step : 4000.0 + step;
}

Bar barOf(int64_t time, double open, Bytes& in) {
    Bar b;
    b.time = time;
    b.open = open;
    b.close = priceAfter(open, in);
    const double wick = in.unit() * 2.0;
    b.high = std::fmax(b.open, b.close) + wick;
    b.low = std::fmin(b.open, b.close) - wick * in.unit();
    b.rawClose = b.close;
    b.volume = double(in.next());
    b.buyVolume = std::floor(b.volume * in.unit());
    b.sellVolume = b.volume - b.buyVolume;
    b.climaxTier = uint8_t(in.next() % 7);
    return b;
}

// One more print folded into a bar: a new close, maybe a new extreme, more volume.
void revise(Bar& b, Bytes& in) {
    b.close = priceAfter(b.close, in);
    b.rawClose = b.close;
    b.high = std::fmax(b.high, b.close);
    b.low = std::fmin(b.low, b.close);
    const double v = double(in.next() % 40);
    b.volume += v;
    b.buyVolume += std::floor(v * in.unit());
    b.sellVolume = b.volume - b.buyVolume;
}

BarSeries seriesOf(const std::vector<Bar>& bars, bool closed, int32_t interval, int32_t hour) {
    BarSeries s;
    s.bars = bars.data();
    s.count = bars.size();
    s.tickSize = 0.25;
    s.lastBarClosed = closed;
    s.intervalSec = interval;
    s.sessionHourUtc = hour;
    return s;
}

[[noreturn]] void fail(const char* when, const std::string& label, const std::string& what) {
    std::fprintf(stderr, "study_live: %s, %s: %s\n", when, label.c_str(), what.c_str());
    std::abort();
}

void compare(const StudyManager& live, const std::vector<Bar>& bars, bool closed, int32_t interval, int32_t hour,
             const char* when) {
    std::unique_ptr<StudyManager> full = StudyManager::fromConfig(live.snapshotConfig());
    full->computeAll(seriesOf(bars, closed, interval, hour), true);
    for (size_t i = 0; i < live.instances.size(); ++i) {
        const StudyInstance& a = live.instances[i];
        const StudyInstance& b = full->instances[i];
        if (!a.study || !b.study)
            continue;
        if (a.label != b.label || a.error != b.error)
            fail(when, a.label, "label or error \"" + b.label + "\" / \"" + b.error + "\"");
        if (std::string d = outputDifference(a.output, b.output); !d.empty())
            fail(when, a.label, d);
        if (std::string d = membersDifference(*a.study, *b.study); !d.empty())
            fail(when, a.label, d);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    if (size < 8)
        return 0;
    static const std::vector<StudyMeta> catalog = StudyRegistry::instance().catalog();
    // Up to six studies, each with one input moved off its default.
    StudyManager live;
    const int studyCount = 1 + in.next() % 6;
    for (int i = 0; i < studyCount; ++i) {
        const uint64_t id = live.add(catalog[in.next() % catalog.size()].typeId);
        const std::vector<InputRow> rows = live.inputRows(id);
        if (rows.empty() || in.next() % 2 == 0)
            continue;
        const InputRow& row = rows[in.next() % rows.size()];
        InputValue v = row.value;
        const uint8_t b = in.next();
        v.intValue = int64_t(row.spec.min) + b % 24;
        v.realValue = row.spec.min + (row.spec.max - row.spec.min) * double(b) / 255.0;
        v.boolValue = (b & 1) != 0;
        v.sourceValue = uint8_t(b % 8);
        live.setInput(id, row.spec.key, v);
    }
    const int32_t interval = in.next() % 5 == 0 ? 0 : 60;
    const int32_t hour = in.next() % 24;
    bool closed = in.next() % 2 == 0;

    std::vector<Bar> bars;
    const int history = 2 + in.next() % 120 + (in.next() % 2) * 200;
    int64_t time = 1767571200 + int64_t(in.next()) * 3600;
    double price = 4000.0;
    for (int i = 0; i < history; ++i) {
        bars.push_back(barOf(time, price, in));
        price = bars.back().close;
        time += 60 + (interval == 0 ? int64_t(in.next() % 3) * 60 : 0);
    }
    live.computeAll(seriesOf(bars, closed, interval, hour), true);
    ChartStudyBars computed;
    computed.remember(bars, closed);

    for (int step = 0; step < 48 && !in.done(); ++step) {
        const uint8_t op = in.next() % 16;
        const char* when = "a revised forming bar";
        if (op < 8) {
            revise(bars.back(), in);
        } else if (op < 11) {
            when = "a new bar";
            closed = false;
            const double open = std::isfinite(bars.back().close) ? bars.back().close : 4000.0;
            bars.push_back(barOf(bars.back().time + 60, open, in));
        } else if (op == 11) {
            when = "the newest bar closed";
            closed = !closed;
        } else if (op == 12) {
            when = "an older bar corrected";
            revise(bars[in.next() % bars.size()], in);
        } else if (op == 13) {
            when = "history in front";
            std::vector<Bar> front;
            int64_t t = bars.front().time - 60 * int64_t(1 + in.next() % 30);
            for (double p = 4000.0; t < bars.front().time; t += 60) {
                front.push_back(barOf(t, p, in));
                p = front.back().close;
            }
            bars.insert(bars.begin(), front.begin(), front.end());
        } else if (op == 14) {
            when = "an input changed";
            StudyInstance& inst = live.instances[in.next() % live.instances.size()];
            const std::vector<InputRow> rows = live.inputRows(inst.id);
            if (!rows.empty()) {
                const InputRow& row = rows[in.next() % rows.size()];
                InputValue v = row.value;
                v.intValue += 1;
                v.realValue += 0.5;
                v.boolValue = !v.boolValue;
                live.setInput(inst.id, row.spec.key, v);
            }
        } else {
            when = "nothing changed";
        }
        const size_t first = computed.firstChange(bars, closed);
        // An input edit leaves the bars alone; the live pass is still asked, from the newest bar.
        const size_t from = first == ChartStudyBars::kUnchanged ? bars.size() - 1 : first;
        live.computeLive(seriesOf(bars, closed, interval, hour), from);
        computed.remember(bars, closed);
        compare(live, bars, closed, interval, hour, when);
    }
    return 0;
}
