// The trailing stop: computes a trail level for one instrument from recent bars and, when the
// trader opts in, walks the open paper position's one protective stop towards it by modify
// requests that the trail gate lets through. It only ever tightens, and the first refusal,
// silence or surprise from the book switches it off until the trader arms it again. Its owner
// feeds it the paper book, the ladder's armed state and the lockout, and answers each modify.
#pragma once

#include "market/PaperTypes.h"
#include "market/SteadyClock.h"
#include "render/PerfPanel.h"
#include "trading/planning/TrailGate.h"

#include "engine_bridge/QuorvaneBar.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class TrailStopWindow : public PerfPanel {
    Q_OBJECT
public:
    // A stand-in for the engine's bar query (tests); it may throw like the engine.
    using BarSource = std::function<std::vector<QuorvaneBar>(int count, uint64_t symbolId)>;
    using Clock = std::function<int64_t()>;

    static constexpr int kBarCount = 200;
    static constexpr int kMaxAgeMs = 2000;
    static constexpr int kRecomputeMs = 5000;
    static constexpr int64_t kUnansweredMs = 10000;

    TrailStopWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~TrailStopWindow() override;

    static int runTrailGateSelftest();
    static uint64_t symbolIdOf(const QString& symbol);

    void setBarSourceForTest(BarSource source);
    void setClockForTest(Clock clock);
    // The steady clock the trail's ages and waits are measured on (the level's age, the modify
    // left unanswered, the spacing of moves); without one a test's clock stands for both.
    void setSteadyClockForTest(Clock clock) { m_steady.set(std::move(clock)); }

    QString symbol() const { return m_symbol; }
    // The symbol whose bars the trail reads: the position's contract when one is held.
    QString barsSymbol() const;
    bool trailArmed() const { return m_trailArmed; }
    bool barsLoaded() const { return m_barsLoaded; }
    bool levelValid() const { return m_levelValid; }
    double trailLevel() const { return m_trailLevel; }
    const std::vector<double>& trailSeries() const { return m_trail; }
    int64_t computedAtMs() const { return m_computedAt; }
    int64_t barIntervalMs() const { return m_barInterval; }
    double target() const { return m_target; }
    bool targetValid() const { return m_targetValid; }
    QString gateVerdict() const { return m_gateVerdict; }
    // The verdict as the panel shows it, in the trader's language.
    QString shownGateVerdict() const;
    QString disarmReason() const { return m_disarmReason; }
    QString refusalText() const { return m_refusal; }
    uint64_t stoppedOnOrderId() const { return m_stoppedOn; }
    uint64_t protectiveStopId() const { return m_stopId; }
    double workingStopPrice() const { return m_stopPrice; }
    uint64_t pendingModifyId() const { return m_pendingId; }
    int movesSent() const { return m_movesSent; }
    double lastMovePrice() const { return m_lastMovePrice; }
    QString paintSignature() const { return m_paintSignature; }
    QString distanceText() const;
    int methodIndex() const { return m_method; }
    bool longSide() const { return m_long; }

    QLineEdit* symbolEdit() const { return m_symbolEdit; }
    QComboBox* methodCombo() const { return m_methodCombo; }
    QDoubleSpinBox* kSpin() const { return m_kSpin; }
    QSpinBox* lookbackSpin() const { return m_lookbackSpin; }
    QRadioButton* longRadio() const { return m_longRadio; }
    QRadioButton* shortRadio() const { return m_shortRadio; }
    QCheckBox* trailCheck() const { return m_trailCheck; }

    // The gate over the window's state at nowMs.
    QString trailGate(int64_t nowMs) const;
    TrailGateIn gateInput(int64_t nowMs) const;
    void recompute();
    void evaluateTrail();

signals:
    void modifyOrderRequested(quint64 orderId, double newPrice);
    void bookRefreshRequested(const QString& symbol);

public slots:
    void setWorkingOrders(const QString& symbol, const QList<quorvane::PaperOrder>& orders);
    void setPosition(const QString& symbol, const quorvane::PaperPosition& pos);
    void setTradingArmed(bool armed);
    void setRiskLockout(bool on);
    void setKillSwitch(bool on);
    void noteModifyResult(quint64 orderId, bool ok, const QString& reason);
    void onTick();

private slots:
    void onParamsChanged();
    void onTrailArmToggled(bool on);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void buildUi();
    void applySymbolChange(const QString& text);
    void setTrailArmed(bool on, const QString& reason);
    void refreshPaintState();
    bool matchesSymbol(const QString& s) const;
    void resolveProtectiveStop();
    void clearTradeState();
    void refusalPath(uint64_t orderId, const QString& reason);
    int64_t now() const;

    EngineHandle* m_engine = nullptr;
    QLineEdit* m_symbolEdit = nullptr;
    QComboBox* m_methodCombo = nullptr;
    QDoubleSpinBox* m_kSpin = nullptr;
    QSpinBox* m_lookbackSpin = nullptr;
    QRadioButton* m_longRadio = nullptr;
    QRadioButton* m_shortRadio = nullptr;
    QCheckBox* m_trailCheck = nullptr;
    QLabel* m_distanceLabel = nullptr;
    // The room under the controls the picture is painted in; in a narrow column the controls
    // take more lines and it starts lower.
    QWidget* m_body = nullptr;
    int paintedTop() const;

    QString m_symbol = QStringLiteral("AAPL");
    int m_method = 0;
    double m_k = 3.0;
    int m_n = 14;
    bool m_long = true;
    std::vector<double> m_closes, m_highs, m_lows, m_trail;
    bool m_barsLoaded = false;
    int64_t m_lastBarTime = 0;
    double m_trailLevel = 0;
    bool m_levelValid = false;
    double m_lastClose = 0;
    double m_distance = 0, m_distancePct = 0;
    int64_t m_computedAt = 0;
    int64_t m_computedSteady = 0; // the same moment on the steady clock
    int64_t m_barInterval = 0;
    bool m_trailArmed = false;
    bool m_tradingArmed = false;
    bool m_riskLockout = false;
    bool m_killSwitch = false;
    PaperPosition m_position;
    QString m_positionSymbol;
    bool m_positionKnown = false;
    QList<PaperOrder> m_orders;
    bool m_bookKnown = false;
    uint64_t m_stopId = 0;
    double m_stopPrice = 0;
    double m_stopTick = 0;
    int m_stopCount = 0;
    int m_unclassified = 0;
    uint64_t m_pendingId = 0;
    double m_pendingTarget = 0;
    int64_t m_pendingSentAt = 0; // on the steady clock
    double m_target = 0;
    bool m_targetValid = false;
    QString m_gateVerdict;
    QString m_disarmReason;
    QString m_refusal;
    uint64_t m_stoppedOn = 0;
    bool m_lateAnswer = false;
    double m_lastMovePrice = 0;
    int64_t m_lastMoveTime = 0;   // the time shown beside the last move
    int64_t m_lastMoveSteady = 0; // the same moment on the steady clock
    int m_movesSent = 0;
    QString m_paintSignature;

    BarSource m_source;
    Clock m_clock;
    SteadyClockSeam m_steady;
    int64_t steadyNow() const;
    class QTimer* m_armedTimer = nullptr;
};

} // namespace quorvane
