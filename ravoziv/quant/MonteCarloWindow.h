// Monte Carlo price paths under geometric Brownian motion from typed parameters: the fan of
// simulated paths, the empirical percentile cone with its median, a barrier and the share of
// paths touching it, with a per-day read-out under the mouse. Simulates on construction and
// on RE-SIM only; the generator is seeded once and never reseeded, so each fan is new. RE-SIM
// simulates on the build pool (5000 paths of 365 days froze the desk for an eighth of a second)
// and shows only the fan of its latest click.
#pragma once

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <random>

#include "data/PanelComputeSlot.h"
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
    // A RE-SIM whose fan has not arrived yet.
    bool simulating() const { return m_slot.pendingId() != 0; }
    int hoverDay() const { return m_hoverDay; }
    // The parameters as the controls give them now.
    gbm::Params params() const;
    // RE-SIM as it ran before it moved to the build pool: the simulation on the calling thread,
    // for the bench that weighs the two.
    void resimulateHereForBench() {
        simulate();
        markContentDirty();
    }
    // Tests restart the stream from a known seed.
    void reseedForTest(std::uint64_t seed) { m_rng.seed(seed); }
    // The hover day for a mouse x, by the window's estimate of the plot (-1 when outside).
    int hoverDayAt(int x) const;

    QDoubleSpinBox* spotBox() const { return m_spot; }
    QDoubleSpinBox* barrierBox() const { return m_barrier; }
    QSpinBox* daysBox() const { return m_days; }
    QSpinBox* pathsBox() const { return m_paths; }

public slots:
    // Simulates the controls' parameters on the build pool, continuing the stream; the fan shows
    // when it arrives, unless a later RE-SIM came first.
    void onResimulate();

signals:
    // A RE-SIM's fan is shown.
    void simulated();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    // The parameter strip's height: one row, or more where its fields wrap.
    int stripHeight() const;
    void simulate();
    // A fan simulated on the pool, with the stream where it ended.
    struct Simulated {
        gbm::Fan fan;
        std::mt19937_64 rng;
    };
    void onSimulated(const std::shared_ptr<Simulated>& result);
    void setHoverDay(int day);
    // Draws the simulated paths into the plot: from the kept layer where the painter maps the
    // panel to whole device pixels, painted anew only for a new fan, plot, scale or colour, so a
    // pointer moving over 5000 paths repaints the day card, not every path.
    void paintPaths(QPainter& painter, const QRectF& plot, double lo, double hi);
    // The paths with the plot moved by -shift (into a layer whose corner is the plot's).
    void drawPathsInto(QPainter& painter, const QRectF& plot, double lo, double hi, const QPointF& shift) const;

    QWidget* m_strip = nullptr;
    QDoubleSpinBox* m_spot = nullptr;
    QDoubleSpinBox* m_mu = nullptr;
    QDoubleSpinBox* m_sigma = nullptr;
    QSpinBox* m_days = nullptr;
    QSpinBox* m_paths = nullptr;
    QDoubleSpinBox* m_barrier = nullptr;
    std::mt19937_64 m_rng;
    gbm::Fan m_fan;
    int m_hoverDay = -1;
    // The paths as last drawn, and what they were drawn for.
    struct PathLayer {
        QImage image;
        int fan = -1;
        QRectF plot;
        double lo = 0, hi = 0, dpr = 0;
        QRgb colour = 0;
        int hints = 0;
    };
    PathLayer m_pathLayer;
    int m_fanNumber = 0; // counts the fans simulated, so the layer knows a new one
    PanelComputeSlot<Simulated> m_slot;
};

} // namespace quorvane
