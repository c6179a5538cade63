// The hedge tape: the dealers' modelled gamma for ES or NQ turned, print by print, into the
// futures contracts their book would trade to stay delta-flat, one row a minute with a running
// total. Model output, never observed flow; it values moves only on the projection's grid.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

#include "data/TradeTick.h"
#include "render/PerfPanel.h"
#include "taperesearch/HedgeCurve.h"

class QTimer;

namespace quorvane {

struct GexProjection;

class HedgeTapeWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        int64_t minuteMs = 0;
        double openPrice = 0;
        double lastPrice = 0;
        double contracts = 0; // > 0 the dealers buy
        int32_t offGridPrints = 0;
    };
    using ProjectionSource = std::function<GexProjection(const QString& root)>;
    static constexpr int kMaxRows = 240;
    static constexpr int kPullMs = 15000;

    explicit HedgeTapeWindow(QWidget* parent = nullptr);
    ~HedgeTapeWindow() override;

    void setSymbol(const QString& symbol);
    void setProjectionSource(ProjectionSource source);
    void applyProjection(const GexProjection& projection);
    void onPrint(double price, int64_t timeMs);

    // Row n from the newest (0): "HH:mm | last | move | contracts | total", empty outside.
    QString rowForTest(int n) const;
    const QList<Row>& rows() const { return m_rows; }
    const HedgeCurve& curve() const { return m_curve; }
    QString symbol() const { return m_symbol; }
    QString root() const { return m_root; }
    double dollarsPerPoint() const { return m_dollarsPerPoint; }
    double runningTotal() const { return m_runningTotal; }
    QTimer* pullTimer() const { return m_pullTimer; }

public slots:
    void pull();
    void onTrades(const QList<TradeTick>& trades);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void resetTape();
    int paintModelLines(QPainter& p, int W, int h);
    int paintCurveChart(QPainter& p, int W, int y);
    void paintTape(QPainter& p, int W, int H, int y0);

    QString m_symbol;
    QString m_root;
    double m_dollarsPerPoint = 0;
    HedgeCurve m_curve;
    ProjectionSource m_projectionSource;
    QTimer* m_pullTimer = nullptr;
    QList<Row> m_rows; // oldest first
    double m_lastPrint = 0;
    double m_runningTotal = 0;
};

} // namespace quorvane
