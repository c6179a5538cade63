// Health of the live stream at a glance: server round-trip times, feed silence and the
// connection, rated HEALTHY / WARN / CRIT / LINK UP / OFFLINE and drawn against caution and
// breach rails. Fed through queued slots, so it needs no stream client of its own.
#pragma once

#include "market/SteadyClock.h"
#include "render/PerfPanel.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

class QTimer;

namespace quorvane {

class LatencyMonitorWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Sample {
        int64_t timeMs = 0;
        double rttMs = 0.0;
        double feedAgeSec = 0.0; // seconds since the last feed tick when recorded; 0 before any tick
    };

    struct Stats {
        int count = 0;
        double nowMs = 0, avgMs = 0, p50Ms = 0, p99Ms = 0, jitterMs = 0;
        double maxFeedGapSec = 0;
    };

    static constexpr int kMaxSamples = 600;

    explicit LatencyMonitorWindow(QWidget* parent = nullptr);

    const std::deque<Sample>& samples() const { return m_samples; }
    bool connected() const { return m_connected; }
    Stats stats() const;
    QString statusText() const;
    QColor statusColour() const;
    void setSteadyClockForTest(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }

public slots:
    void recordRtt(double rttMs);
    void noteFeedTick();
    void setConnectionState(bool connected);
    void onRefresh();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    double currentFeedAgeSec() const;

    std::deque<Sample> m_samples;
    QTimer* m_refreshTimer = nullptr;
    // When the last feed tick came, on the steady clock: the feed's gap is a duration, whatever
    // the machine's clock does between a tick and a sample.
    std::optional<int64_t> m_lastFeedTickSteadyMs;
    SteadyClockSeam m_steady;
    bool m_connected = false;
};

} // namespace quorvane
