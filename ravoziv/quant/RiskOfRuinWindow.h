// Risk of ruin for a trading edge the trader types in: the closed-form ruin probability, 10 000
// simulated trade sequences for the ruin and target odds, the edge profile, the expected trades
// to ruin or target and one sample walk. The simulation (up to 10^8 trades) runs on the build
// pool a quarter second after the last edit; only the latest edit's result is shown.
#pragma once

#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

#include "data/PanelComputeSlot.h"
#include "quant/ruin.h"
#include "render/PerfPanel.h"

class QDoubleSpinBox;
class QSpinBox;

namespace quorvane {

class RiskOfRuinWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 250;

    explicit RiskOfRuinWindow(QWidget* parent = nullptr);

    // The edge as the controls give it now.
    ruin::Edge edge() const;
    // The last simulation shown (the constructor's first is in flight until `simulated`).
    const ruin::Result& result() const { return m_result; }
    bool hasResult() const { return m_hasResult; }
    // How many simulations were handed to the pool, and how many results were shown.
    int submitted() const { return m_submitted; }
    int shown() const { return m_shown; }
    // Tests fix the generator's seed; otherwise each simulation seeds from the steady clock.
    void setSeedForTest(std::uint64_t seed) { m_testSeed = seed; }

    QDoubleSpinBox* winRateBox() const { return m_winRate; }
    QDoubleSpinBox* winRBox() const { return m_winR; }
    QDoubleSpinBox* lossRBox() const { return m_lossR; }
    QDoubleSpinBox* riskBox() const { return m_risk; }
    QDoubleSpinBox* targetBox() const { return m_target; }
    QSpinBox* horizonBox() const { return m_horizon; }

    // "%1%" with the value x 100 to that many decimals.
    static QString pct(double value, int decimals);
    static QString statusFor(const ruin::Result& r);

signals:
    void simulated();

public slots:
    // An edit: the simulation follows once the controls have been still for kSettleMs.
    void recompute();
    // Hands the current edge to the pool at once (construction and RE-SIM).
    void simulate();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    int stripHeight() const;
    void onResult(const std::shared_ptr<ruin::Result>& result);
    int paintRows(QPainter& p, int x, int y, int width, int firstIndex,
                  const QList<std::tuple<QString, QString, QColor>>& rows);
    void paintPath(QPainter& p, const QRect& rect, int y);

    QDoubleSpinBox* m_winRate = nullptr;
    QDoubleSpinBox* m_winR = nullptr;
    QDoubleSpinBox* m_lossR = nullptr;
    QDoubleSpinBox* m_risk = nullptr;
    QDoubleSpinBox* m_target = nullptr;
    QSpinBox* m_horizon = nullptr;
    QWidget* m_strip = nullptr;
    QTimer m_settle;
    PanelComputeSlot<ruin::Result> m_slot;
    std::optional<std::uint64_t> m_testSeed;
    ruin::Result m_result;
    bool m_hasResult = false;
    int m_submitted = 0;
    int m_shown = 0;
};

} // namespace quorvane
