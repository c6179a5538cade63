// The status bar's liveness gauge: an LED whose glow follows the data rate and flashes on each
// engine heartbeat, a bar of the smoothed rate, the gateway's round trip coloured by quality and
// the session phase. It eases on a 60 ms tick while the glow moves or a heartbeat flashes, and
// the tick stops once the picture holds still, until the next rate or heartbeat; out of sight it does
// not run at all.
#pragma once

#include "desk/RasterCard.h"
#include "market/SteadyClock.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace quorvane {

class AliveLayerWidget : public RasterCard {
    Q_OBJECT
public:
    explicit AliveLayerWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {196, 20}; }
    QSize minimumSizeHint() const override { return {196, 20}; }

    double targetIntensity() const { return m_target; }
    double shownIntensity() const { return m_shown; }
    double rtt() const { return m_rtt; }
    bool quiet() const { return m_quiet; }
    // One animation step; the timer calls it every 60 ms. Answers whether it asked for a repaint.
    bool onTick();
    // Whether the animation tick runs: only while something on the gauge moves.
    bool ticking() const;
    void setSteadyClockForTest(std::function<std::int64_t()> clock) { m_steady.set(std::move(clock)); }

    // The drains' running rate, read into the gauge as a trader reads it: at once by a dark
    // gauge, else once a second at most, and only a reading that moves the bar by a whole pixel
    // is handed to setFeedRate.
    void sampleFeedRate(double eventsPerSecond);
    // Whether a reading waits for its second to be up.
    bool sampleWaiting() const { return m_holding; }

public slots:
    void setFeedRate(double eventsPerSecond);
    void noteHeartbeat();
    void setRtt(double ms);
    void setSessionPhase(const QString& phase);
    void setQuiet(bool quiet);

protected:
    void paintSurface(SkCanvas* canvas, int width, int height) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double m_target = 0.0;
    double m_shown = 0.0;
    double m_rtt = -1.0;
    QString m_phase;
    // When the last heartbeat came, on the steady clock: its flash is 700 ms of the machine's
    // time, whatever its clock reads meanwhile.
    std::optional<std::int64_t> m_heartbeatSteadyMs;
    SteadyClockSeam m_steady;
    std::int64_t m_lastTickMs = 0;
    bool m_quiet = false;
    bool m_pulsePainted = false; // the last frame showed a heartbeat's flash
    QTimer* m_timer = nullptr;
    QTimer* m_sampleTimer = nullptr;
    double m_heldRate = 0.0;
    bool m_holding = false;
    std::int64_t m_sampledMs = 0;

    bool outOfSight() const;
    // How far into the last heartbeat's 700 ms flash the gauge is, on the steady clock (the
    // machine's clock set back an hour held the flash at full strength for the hour); -1 with no
    // flash running.
    std::int64_t flashAgeMs() const;
    void startTicking();
    void takeSample();
};

} // namespace quorvane
