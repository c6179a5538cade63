// Health of the live stream at a glance: server round-trip times, feed silence and the
// connection, rated HEALTHY / WARN / CRIT / LINK UP / OFFLINE and drawn against caution and
// breach rails. Fed through queued slots, so it needs no stream client of its own.
#pragma once

#include "render/PerfPanel.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <deque>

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

public slots:
    void recordRtt(double rttMs);
    void noteFeedTick();
    void setConnectionState(bool connected);
    void onRefresh();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    double currentFeedAgeSec(int64_t nowMs) const;

    std::deque<Sample> m_samples;
    QTimer* m_refreshTimer = nullptr;
    int64_t m_lastFeedTickMs = 0;
    bool m_connected = false;
};

} // namespace quorvane
