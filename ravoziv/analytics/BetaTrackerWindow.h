// Eight fixed symbols regressed on SPY over their last 60 common days: beta, annualised
// alpha, R², the volatility ratio, the hedge ratio and a profile, largest |beta| first. Reads
// only what the engine's bar registry already holds. A row flashes when its beta moves; a click
// on a row puts its symbol on the symbol bus.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "analytics/AnalyticsBars.h"
#include "panels/kit/FlashTable.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class BetaTrackerWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double beta = 0.0;
        double alpha = 0.0; // annualised, percent
        double r2 = 0.0;
        double volRatio = 0.0;
        double hedge = 0.0;
        bool benchmarkMoves = false; // without it beta, R2, the volatility ratio and hedge are no figures
    };

    static constexpr std::size_t kBarCount = 8192;
    static constexpr std::size_t kWindow = 60;
    static constexpr double kMinCoverage = 0.9;
    static constexpr double kFlashThreshold = 1e-6;
    static constexpr int kPeriodMs = 1500;
    static constexpr const char* kBenchmark = "SPY";

    BetaTrackerWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    static const QStringList& symbols();
    static QString profileOf(double beta);

    const QList<Row>& rows() const { return m_rows; }
    int hiddenCount() const { return m_hidden; }
    int64_t lastComputedMs() const { return m_lastComputed.wallMs; }
    const FlashTable<QString>& flashes() const { return m_flashes; }
    void setBarReaderForTest(BarRead read) { m_read = std::move(read); }

public slots:
    void onTick();
    void recompute();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void markFlashes(int64_t nowMs);

    BarRead m_read;
    QPointer<SymbolBus> m_bus;
    QTimer* m_timer;
    QList<Row> m_rows;
    int m_hidden = 0;
    OwnStamp m_lastComputed;
    int m_tableTop = 0;
    int m_rowHeight = 0;
    FlashTable<QString> m_flashes;
};

} // namespace quorvane
