// The paint times of the Skia-painted views and the read-out of the window's rendering health.
// The charts and ladders hand each paint's duration to the static calls, which keep the last
// 256 of each in process-wide rings whether or not an overlay exists; the overlay is a small
// translucent card in a corner of the window (F12; QUORVANE_PERF=1 shows it at start)
// with the frame cadence of the charts, the median and 95th-percentile paint times, the memory
// in use, the engine heartbeats and the engine version. GUI thread only.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QTimer;

namespace quorvane {

class EngineHandle;

class PerfOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDomSamples = 256;
    // Stores one ladder paint time; never fails, never allocates.
    static void recordDomPaint(double ms);
    static double latestDomPaintMs();
    // Samples stored so far, at most kDomSamples.
    static int domPaintCount();
    static std::array<double, kDomSamples> domPaintSamples();

    static constexpr int kChartSamples = 256;
    // Stores one chart frame time (CPU paint or GPU scene render); never fails, never allocates.
    static void recordChartPaint(double ms);
    static double latestChartPaintMs();
    // Samples stored so far, at most kChartSamples; the ring's slots in storage order.
    static int chartPaintCount();
    static std::array<double, kChartSamples> chartPaintSamples();
    // Chart frames painted since the process started (never wraps in practice).
    static std::uint64_t chartFramesTotal();

    // The median and 95th percentile of the first `count` samples.
    struct Percentiles {
        double p50 = 0;
        double p95 = 0;
    };
    static Percentiles percentiles(const double* samples, int count);
    // The indices those take in `count` sorted samples.
    static int p50Index(int count);
    static int p95Index(int count);

    static constexpr int kRefreshMs = 250;
    static constexpr double kDomWarnMs = 33.0;

    PerfOverlay(EngineHandle* engine, QWidget* parent = nullptr);

    // One engine heartbeat, counted whether the overlay is shown or not.
    void noteHeartbeat() { ++m_heartbeats; }
    int heartbeatCount() const { return m_heartbeats; }
    // One refresh: an interval sample of the charts' frame cadence, memory, repaint.
    void tick();
    // The smoothing of the headline interval: the first sample is taken whole, then 0.8/0.2.
    void addIntervalSample(double ms);
    double smoothedIntervalMs() const { return m_smoothedMs; }
    // 1000 / interval, 0 at 0.001 ms or less.
    double frameRate() const;
    std::uint64_t residentKib() const { return m_rssKib; }
    QTimer* refreshTimer() const { return m_refresh; }
    // Where the overlay goes, in its parent's coordinates: asked when it is shown (by F12 or by
    // QUORVANE_PERF at start) and at each refresh, so it follows the window and the panels
    // as they move. Unset, the parent's top-right corner (8 from the right edge, 32 from the top).
    void setPlacement(std::function<QPoint()> place) { m_place = std::move(place); }
    // Tests drive the clock (ms since the epoch); 0 is the system clock.
    void setClockForTest(std::int64_t (*clock)()) { m_clock = clock; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t nowMs() const;
    void place();

    EngineHandle* m_engine = nullptr;
    QTimer* m_refresh = nullptr;
    std::int64_t m_prevSampleMs = 0;
    std::uint64_t m_prevFrames = 0;
    double m_smoothedMs = 0;
    int m_heartbeats = 0;
    std::uint64_t m_rssKib = 0;
    std::int64_t (*m_clock)() = nullptr;
    std::function<QPoint()> m_place;
};

} // namespace quorvane
