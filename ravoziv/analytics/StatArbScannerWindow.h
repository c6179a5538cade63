// Fourteen fixed symbol pairs scanned for mean reversion: the last 100 common daily closes of
// both legs, the spread A - B with its z-score, its Ornstein-Uhlenbeck half-life and the legs'
// return correlation, largest |z| first. Reads only what the engine's bar registry already
// holds. A row flashes when its |z| moves; a click on a row asks for the pair to be charted.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "analytics/AnalyticsBars.h"
#include "panels/kit/FlashTable.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;

class StatArbScannerWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString symA;
        QString symB;
        double spread = 0.0;
        double mean = 0.0;
        double sd = 0.0;
        double z = 0.0;
        double halfLife = 0.0;
        double corr = 0.0;
        bool spreadMoves = false; // without it the z is no figure
        bool legsMove = false;    // without it the correlation is no figure
        std::vector<double> series;
    };

    static constexpr std::size_t kBarCount = 8192;
    static constexpr std::size_t kWindow = 100;
    static constexpr std::size_t kMinPoints = 20;
    static constexpr double kMinCoverage = 0.9;
    static constexpr double kFlashThreshold = 1e-6;
    static constexpr int kPeriodMs = 1500;

    StatArbScannerWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // The pairs, leg A then leg B, in scan order.
    static const QList<QPair<QString, QString>>& pairs();

    const QList<Row>& rows() const { return m_rows; }
    int hiddenCount() const { return m_hidden; }
    int64_t lastComputedMs() const { return m_lastComputed.wallMs; }
    const FlashTable<QString>& flashes() const { return m_flashes; }
    QTimer* recomputeTimer() const { return m_timer; }
    // Stands in for the engine's recent-bars read (tests).
    void setBarReaderForTest(BarRead read) { m_read = std::move(read); }

public slots:
    void onTick();
    void recompute();

signals:
    void pairSelected(const QString& symA, const QString& symB);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    BarRead m_read;
    QTimer* m_timer;
    QList<Row> m_rows;
    int m_hidden = 0;
    OwnStamp m_lastComputed;
    int m_tableTop = 0;
    int m_rowHeight = 0;
    FlashTable<QString> m_flashes;
};

} // namespace quorvane
