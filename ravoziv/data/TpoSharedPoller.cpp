// Shared volume-profile history fetcher; see TpoSharedPoller.h.
#include "data/TpoSharedPoller.h"

#include "data/LiveChartFetcher.h"

#include <QCoreApplication>

namespace quorvane {

LiveChartFetcher* tpoSharedPoller() {
    static LiveChartFetcher* poller = new LiveChartFetcher(QCoreApplication::instance());
    return poller;
}

} // namespace quorvane
