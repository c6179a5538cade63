// The event-loop turns a check switch gives a window between its steps: n passes of up to
// 20 ms each, so queued work and paints land before the next look.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

namespace quorvane::switches {

inline void eventRounds(int n) {
    for (int i = 0; i < n; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace quorvane::switches
