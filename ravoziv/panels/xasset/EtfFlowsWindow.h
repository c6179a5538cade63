// Exchange-traded funds' net creations and redemptions over one, five and thirty days, split
// into inflows and outflows by the five-day flow, with assets, last price and day change.
// Fetches while shown and keeps its last good rows through every failure.
#pragma once

#include <QList>
#include <QString>

#include "panels/kit/FeedStatus.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class EtfFlowsWindow : public PerfPanel {
    Q_OBJECT
public:
    // Flows and assets in millions of US dollars.
    struct Row {
        QString symbol;
        QString displayName;
        double flow1d = 0;
        double flow5d = 0;
        double flow30d = 0;
        double aum = 0;
        double lastPrice = 0;
        double changePct = 0;
    };

    static constexpr const char* kPath = "/api/panels/etf-flows";

    EtfFlowsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    const feed::FeedState& feedState() const { return m_feed; }
    QString statusText() const { return m_feed.status; }

    // "+1.23B" from a thousand million on, else "+250M".
    static QString flowText(double millions);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void showEvent(QShowEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    feed::FeedState m_feed;
};

} // namespace quorvane
