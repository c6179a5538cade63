// Storage of the pinned clock, and the steps of the wall clock the process has seen.
#include "selftest/FixedClock.h"

#include <QDateTime>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "market/SteadyClock.h"

namespace quorvane {

namespace {

// A jump of the wall clock against the steady clock beyond this is a step, not the slew a time
// service applies (well under a millisecond a second) nor the jitter of two readings.
constexpr int64_t kStepMs = 1000;
// The steps kept: a process sees a handful in its life; the oldest say nothing of the stamps a
// panel still shows.
constexpr std::size_t kEpochsKept = 64;
// The stamps whose epoch is remembered: a few for each panel of a desk.
constexpr std::size_t kStampsKept = 4096;

// A stretch of steady time over which the wall clock read steady + offset.
struct Epoch {
    int64_t fromSteadyMs;
    int64_t offsetMs;
};

struct WallSteps {
    std::mutex mutex;
    std::vector<Epoch> epochs;
    // The latest epoch's offset, read without the lock: nearly every reading finds the clock
    // where it was, and per-print paths read it, several threads at once. A reading racing a new
    // epoch only takes the lock and looks again.
    std::atomic<int64_t> latestOffset{kNoEpoch};
    static constexpr int64_t kNoEpoch = std::numeric_limits<int64_t>::min();

    // Notes the reading (wall, steady) and whether it starts a new epoch.
    void note(int64_t wallMs, int64_t steadyMs) {
        const int64_t offset = wallMs - steadyMs;
        if (const int64_t latest = latestOffset.load(std::memory_order_relaxed);
            latest != kNoEpoch && std::llabs(offset - latest) < kStepMs)
            return;
        std::lock_guard lock(mutex);
        if (!epochs.empty() && std::llabs(offset - epochs.back().offsetMs) < kStepMs)
            return;
        if (epochs.size() == kEpochsKept)
            epochs.erase(epochs.begin());
        epochs.push_back({steadyMs, offset});
        latestOffset.store(offset, std::memory_order_relaxed);
    }

    // The offset in force when the stamp was taken, as first found: a stamp of a clock later set
    // back lies, an hour on, in the span the clock reads again, and read then it would look new.
    int64_t offsetAt(int64_t stampMs, int64_t steadyNowMs) {
        std::lock_guard lock(mutex);
        if (const auto known = found.find(stampMs); known != found.end())
            return known->second;
        const int64_t offset = spanOffset(stampMs, steadyNowMs);
        if (foundOrder.size() == kStampsKept) {
            found.erase(foundOrder.front());
            foundOrder.pop_front();
        }
        found.emplace(stampMs, offset);
        foundOrder.push_back(stampMs);
        return offset;
    }

private:
    std::unordered_map<int64_t, int64_t> found;
    std::deque<int64_t> foundOrder;

    // The latest epoch whose wall span holds the stamp, else the latest that began before it (a
    // stamp a step's first reading had not yet seen), else the first (a stamp from before the
    // process).
    int64_t spanOffset(int64_t stampMs, int64_t steadyNowMs) const {
        const std::size_t n = epochs.size();
        for (std::size_t k = n; k-- > 0;) {
            const int64_t from = epochs[k].fromSteadyMs + epochs[k].offsetMs;
            const int64_t to = (k + 1 < n ? epochs[k + 1].fromSteadyMs : steadyNowMs) + epochs[k].offsetMs;
            if (stampMs >= from - kStepMs && stampMs <= to + kStepMs)
                return epochs[k].offsetMs;
        }
        for (std::size_t k = n; k-- > 0;)
            if (stampMs >= epochs[k].fromSteadyMs + epochs[k].offsetMs)
                return epochs[k].offsetMs;
        return epochs.front().offsetMs;
    }
};

WallSteps& wallSteps() {
    static WallSteps steps;
    return steps;
}

} // namespace

int64_t& fixedNowMsRef() {
    static int64_t pinned = 0;
    return pinned;
}

int64_t fixedOrWallNowMs() {
    const int64_t pinned = fixedNowMsRef();
    if (pinned != 0)
        return pinned;
    const int64_t wall = QDateTime::currentMSecsSinceEpoch();
    wallSteps().note(wall, steadyClockMs());
    return wall;
}

int64_t wallStampAgeMs(int64_t stampMs, int64_t nowMs) {
    if (fixedNowMsRef() != 0)
        return nowMs - stampMs;
    const int64_t wall = QDateTime::currentMSecsSinceEpoch();
    if (std::llabs(nowMs - wall) > kStepMs)
        return nowMs - stampMs;
    const int64_t steady = steadyClockMs();
    WallSteps& steps = wallSteps();
    steps.note(wall, steady);
    return steady - (stampMs - steps.offsetAt(stampMs, steady));
}

} // namespace quorvane
