// Global timeframe bus; see TimeframeBus.h.
#include "shell/TimeframeBus.h"

#include "data/LiveChartFetcher.h"
#include "market/Timeframe.h"

namespace quorvane {

TimeframeBus::TimeframeBus(QObject* parent) : QObject(parent), m_timeframe(QStringLiteral("1m")) {}

void TimeframeBus::setTimeframe(const QString& timeframe) {
    const QString canonical = canonicalTimeframe(timeframe);
    if (canonical.isEmpty() || canonical == m_timeframe)
        return;
    // Every chart and panel on the bus would ask the service for it.
    if (!LiveChartFetcher::servesTimeframe(canonical)) {
        emit timeframeRefused(canonical);
        return;
    }
    m_timeframe = canonical;
    emit timeframeChanged(m_timeframe);
}

} // namespace quorvane
