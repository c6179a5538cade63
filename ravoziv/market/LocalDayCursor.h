// The machine's local calendar date of instants read in time order: the zone is consulted once
// per day met, not once per instant, so a pass over a large book stays cheap.
#pragma once

#include <QDate>
#include <QDateTime>

namespace quorvane {

class LocalDayCursor {
public:
    QDate dateOf(qint64 ms) {
        if (ms < fromMs_ || ms >= toMs_) {
            day_ = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
            fromMs_ = day_.startOfDay().toMSecsSinceEpoch();
            toMs_ = day_.addDays(1).startOfDay().toMSecsSinceEpoch();
        }
        return day_;
    }

private:
    QDate day_;
    qint64 fromMs_ = 0;
    qint64 toMs_ = 0;
};

} // namespace quorvane
