// A run of prices on a trading table's model, on the test's clock, with the model's flash timer
// woken each time it is due as the timer itself would: for counting how often the timer wakes
// while washes fade, not how long anything takes.
#pragma once

#include <QList>

#include <cstdint>
#include <functional>

#include "trading/panels/WashSteps.h"

namespace quorvane::washrun {

// From `now` for `runMs` of the clock: a price every `printEveryMs`, handed to `print` with the
// print's number, and the model's `onFlashDecay` whenever its flash timer is due before the next
// price. `now` is the model's clock and moves with the run. Returns the moments the timer woke.
template <class Model>
QList<int64_t> wakesOverARun(Model* model, int64_t& now, int64_t runMs, int64_t printEveryMs,
                             const std::function<void(int print)>& print) {
    const auto* timer = model->template findChild<WashSteps*>();
    QList<int64_t> wakes;
    if (!timer)
        return wakes;
    const int64_t end = now + runMs;
    int64_t nextPrint = now;
    int printed = 0;
    for (;;) {
        const int64_t due = timer->dueMs();
        if (due > 0 && due <= nextPrint) {
            if (due >= end)
                break;
            now = due;
            wakes << now;
            model->onFlashDecay();
        } else {
            if (nextPrint >= end)
                break;
            now = nextPrint;
            print(printed++);
            nextPrint += printEveryMs;
        }
    }
    return wakes;
}

} // namespace quorvane::washrun
