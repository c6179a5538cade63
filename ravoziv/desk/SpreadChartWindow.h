// The spread chart: A − ratio × B over the last 100 common trading days of two instruments from
// the engine's bars, its mean, standard deviation and the z-score of the latest value, drawn
// with ±1σ and ±2σ bands. The symbols are typed into the panel; it does not follow the bus.
#pragma once

#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "market/PairedSeries.h"
#include "quorvane_engine.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace quorvane {

class EngineHandle;

struct SpreadStats {
    std::vector<double> values; // oldest first
    double mean = 0.0;
    double stdDev = 0.0; // population
    double z = 0.0;      // of the last value; NaN (no z) when the deviation is below 1e-9
};

// Bars as (seconds, close) samples: stored millisecond times are brought to seconds, so the day
// grid sees days of 86 400 s rather than of 86.4 s.
std::vector<TimedValue> closesBySecond(const std::vector<QuorvaneBar>& bars);
// The spread of the last `window` common days; none below 4 pairs.
std::optional<SpreadStats> spreadOf(const std::vector<QuorvaneBar>& a, const std::vector<QuorvaneBar>& b, double ratio,
                                    std::size_t window = 100);
// kLong at z 0 blending to kShort from |z| 2 on; dimmed for no z.
QColor spreadZColour(double z);

class SpreadCurveWidget : public QWidget {
public:
    explicit SpreadCurveWidget(QWidget* parent = nullptr);

    QRectF plotRect;
    std::vector<double> values;
    double mean = 0.0;
    double stdDev = 1.0;
    int hoverIndex = -1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class SpreadChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit SpreadChartWindow(EngineHandle* engine, QWidget* parent = nullptr);

    QLineEdit* symbolA() const { return m_a; }
    QLineEdit* symbolB() const { return m_b; }
    QDoubleSpinBox* ratio() const { return m_ratio; }
    QLabel* statValue(int index) const { return m_values[index]; }
    SpreadCurveWidget* curve() const { return m_curve; }
    void recompute();

public slots:
    void onTick();
    void onInputsChanged();

private:
    EngineHandle* m_engine = nullptr;
    QTimer* m_timer = nullptr;
    QLineEdit* m_a = nullptr;
    QLineEdit* m_b = nullptr;
    QDoubleSpinBox* m_ratio = nullptr;
    QLabel* m_values[4] = {};
    SpreadCurveWidget* m_curve = nullptr;
};

} // namespace quorvane
