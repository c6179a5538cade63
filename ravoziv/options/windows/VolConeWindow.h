// The docked volatility cone: where the symbol's realised volatility stands against its own
// history over five lookbacks (interquartile box, min-max whiskers, median, a pin for now
// coloured by its percentile). It reads bars from the engine only and recomputes every
// 1.5 s while visible.
#pragma once

#include "render/PerfPanel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace quorvane {

class EngineHandle;
class SymbolBus;

class VolConeWindow : public PerfPanel {
    Q_OBJECT
public:
    struct LookbackRow {
        int lookback = 0;
        double currentVol = 0;
        double p25 = 0, p50 = 0, p75 = 0;
        double minVol = 0, maxVol = 0;
        double pctRank = 0; // 0..1
    };

    // Bars (returns) per window, in row order.
    static constexpr std::array<int, 5> kLookbacks{5, 10, 20, 40, 60};

    VolConeWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~VolConeWindow() override;

    void recompute();
    // The rows of a close series; the engine's bars go through here.
    static std::vector<LookbackRow> coneRowsFor(const std::vector<double>& closes);

    QString symbol() const { return m_symbol; }
    uint64_t symbolKey() const { return m_symbolKey; }
    const std::vector<LookbackRow>& coneRows() const { return m_coneRows; }
    // The header's status line as painted.
    QString statusText() const;

public slots:
    void onSymbolChanged(const QString& symbol);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    EngineHandle* m_engine = nullptr;
    SymbolBus* m_symbolBus = nullptr;
    QString m_symbol;
    uint64_t m_symbolKey = 0;
    std::vector<LookbackRow> m_coneRows;
};

} // namespace quorvane
