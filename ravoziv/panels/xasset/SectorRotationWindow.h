// The US equity sectors' returns over five horizons and their one-month strength against SPY,
// cyclicals above defensives, as a heat table normalised per column. The first load reveals
// the rows one after another; a change of order slides each row from its old place.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "panels/kit/FeedStatus.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class SectorRotationWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString ticker;
        QString name;
        bool cyclical = false;
        double change1d = 0; // percent
        double change5d = 0;
        double change1mo = 0;
        double change3mo = 0;
        double change6mo = 0;
        double rs1mo = 0; // percentage points over SPY
    };
    enum class Trace { None = 0, Reveal = 1, Reorder = 2 };

    static constexpr const char* kPath = "/api/panels/sector-rotation";

    SectorRotationWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    QString regime() const { return m_regime; }
    double spyChange1mo() const { return m_spyChange1mo; }
    QString statusText() const { return m_feed.status; }
    const feed::FeedState& feedState() const { return m_feed; }
    Trace traceKind() const { return m_traceKind; }
    double tracePhase() const { return m_tracePhase; }
    double traceDurationMs() const { return m_traceDurationMs; }
    bool traceTimerActive() const;

    // Cyclicals in row order, then defensives: the order the rows are painted in.
    QStringList displayOrder() const;
    void startTrace(Trace kind);
    // Freezes the animation at a phase (0..1) for a picture.
    void pinTraceForTest(double phase);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void onTraceTick();

    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    QString m_regime;
    double m_spyChange1mo = 0;
    feed::FeedState m_feed;
    QTimer* m_traceTimer = nullptr;
    int64_t m_traceStartMs = 0;
    double m_tracePhase = 1.0;
    double m_traceDurationMs = 900;
    Trace m_traceKind = Trace::None;
    QStringList m_lastOrder;
    QHash<QString, int> m_previousIndex;
};

} // namespace quorvane
