// The overnight reverse-repo facility: the cash accepted at the latest operation as a tile with
// its sparkline, the stop-out rate and counterparties, and the accepted amount over every
// operation in the reply as an area chart. Asks every 30 minutes, shown or not; an empty list
// of operations is a failure, so the last figures stay under STALE.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class NyFedRrpWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/nyfed-rrp";

    NyFedRrpWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    // Oldest operation first.
    const QList<double>& acceptedHistory() const { return m_acceptedHistory; }
    double latestAcceptedB() const { return m_latestAcceptedB; }
    double stopOutRatePct() const { return m_stopOutRatePct; }
    // -1 when the latest operation's record lacks the count.
    int counterpartyCount() const { return m_counterpartyCount; }
    bool hasData() const { return m_hasData; }
    const QString& opDate() const { return m_opDate; }
    const QString& statusText() const { return m_statusText; }
    const QString& errorText() const { return m_errorText; }
    // The colour of the tile, sparkline and chart: blue when the latest operation is at or
    // above the oldest, red below it, the plain text colour with fewer than two.
    QColor trendColour() const;

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<double> m_acceptedHistory;
    double m_latestAcceptedB = 0;
    double m_stopOutRatePct = 0;
    int m_counterpartyCount = 0;
    bool m_hasData = false;
    QString m_opDate;
    QString m_statusText;
    OwnStamp m_lastFetch;
    QString m_errorText;
};

} // namespace quorvane
