// The pattern recognition window: swing pivots of the recent bars labelled as higher or lower
// highs and lows, the trend their counts call, double tops and bottoms, a table of the newest
// pivots (new ones flash) and a close chart with the pivots and patterns. A plain widget with
// timers of its own: a one-second tick that recomputes every fifth tick while shown.
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>

#include "selftest/FixedClock.h"

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class PatternRecognitionWindow : public QWidget {
    Q_OBJECT
public:
    PatternRecognitionWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~PatternRecognitionWindow() override;

    QString symbol() const { return m_symbol; }
    bool hasData() const { return m_hasData; }
    bool isStale() const { return m_stale; }
    const std::vector<indicators::SwingPivot>& pivots() const { return m_structure.pivots; }
    const std::vector<indicators::DoublePattern>& patterns() const { return m_structure.patterns; }
    const QHash<int, int64_t>& flashDeadlines() const { return m_flashUntil; }
    bool flashRunning() const;
    int recomputeCount() const { return m_recomputes; }
    int tickCount() const { return m_tickCount; }
    QLineEdit* symbolEdit() const { return m_symbolEdit; }
    QSpinBox* pivotBox() const { return m_pivotBox; }
    QDoubleSpinBox* proximityBox() const { return m_proxBox; }
    QSpinBox* windowBox() const { return m_windowBox; }

    void setBarSourceForTest(IndicatorWindow::BarSource source) { m_source = std::move(source); }
    // Wall time in ms; tests fix it.
    void setClockForTest(std::function<int64_t()> nowMs) { m_clock = std::move(nowMs); }
    // One tick of the one-second timer.
    void secondTick();
    void recompute();

public slots:
    void onParamsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildUi();
    int64_t nowMs() const;
    void flashTick();

    EngineHandle* m_engine = nullptr;
    QString m_symbol = QStringLiteral("AAPL");
    int m_pivotLen = 5;
    double m_proxPct = 1.0;
    int m_windowBars = 30;
    std::vector<double> m_closes;
    indicators::Structure m_structure;
    OwnStamp m_lastComputed;
    bool m_hasData = false;
    bool m_stale = false;
    int64_t m_staleAgeMs = 0;
    QTimer* m_secondTimer = nullptr;
    QTimer* m_flashTimer = nullptr;
    QHash<int, int64_t> m_flashUntil;
    QSet<int> m_seenPivots;
    int m_tickCount = 0;
    int m_recomputes = 0;
    QLineEdit* m_symbolEdit = nullptr;
    QSpinBox* m_pivotBox = nullptr;
    QDoubleSpinBox* m_proxBox = nullptr;
    QSpinBox* m_windowBox = nullptr;
    IndicatorWindow::BarSource m_source;
    std::function<int64_t()> m_clock;
};

} // namespace quorvane
