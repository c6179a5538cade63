// Monte Carlo price paths under geometric Brownian motion from typed parameters: the fan of
// simulated paths, the empirical percentile cone with its median, a barrier and the share of
// paths touching it, with a per-day read-out under the mouse. Simulates on construction and
// on RE-SIM only; the generator is seeded once and never reseeded, so each fan is new.
#pragma once

#include <random>

#include "quant/gbm.h"
#include "render/PerfPanel.h"

class QDoubleSpinBox;
class QSpinBox;

namespace quorvane {

class MonteCarloWindow : public PerfPanel {
    Q_OBJECT
public:
    explicit MonteCarloWindow(QWidget* parent = nullptr);

    const gbm::Fan& fan() const { return m_fan; }
    int hoverDay() const { return m_hoverDay; }
    // The parameters as the controls give them now.
    gbm::Params params() const;
    // Tests restart the stream from a known seed.
    void reseedForTest(std::uint64_t seed) { m_rng.seed(seed); }
    // The hover day for a mouse x, by the window's estimate of the plot (-1 when outside).
    int hoverDayAt(int x) const;

    QDoubleSpinBox* spotBox() const { return m_spot; }
    QDoubleSpinBox* barrierBox() const { return m_barrier; }
    QSpinBox* daysBox() const { return m_days; }
    QSpinBox* pathsBox() const { return m_paths; }

public slots:
    void onResimulate();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void buildUi();
    void simulate();
    void setHoverDay(int day);

    QDoubleSpinBox* m_spot = nullptr;
    QDoubleSpinBox* m_mu = nullptr;
    QDoubleSpinBox* m_sigma = nullptr;
    QSpinBox* m_days = nullptr;
    QSpinBox* m_paths = nullptr;
    QDoubleSpinBox* m_barrier = nullptr;
    std::mt19937_64 m_rng;
    gbm::Fan m_fan;
    int m_hoverDay = -1;
};

} // namespace quorvane
