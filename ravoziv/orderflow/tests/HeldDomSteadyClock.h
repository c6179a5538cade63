// The ladder's steady clock held still for a test's scope and stepped by hand: what it paces
// and holds moves only when the test says so, however slowly the machine runs.
#pragma once

#include <cstdint>

#include "orderflow/DomClock.h"

namespace quorvane::testkit {

class HeldDomSteadyClock {
public:
    HeldDomSteadyClock() {
        ms() = domSteadyMs();
        setDomSteadyClockForTest([] { return ms(); });
    }
    HeldDomSteadyClock(const HeldDomSteadyClock&) = delete;
    HeldDomSteadyClock& operator=(const HeldDomSteadyClock&) = delete;
    ~HeldDomSteadyClock() { setDomSteadyClockForTest(nullptr); }

    void step(int64_t byMs) { ms() += byMs; }

private:
    static int64_t& ms() {
        static int64_t held = 0;
        return held;
    }
};

} // namespace quorvane::testkit
