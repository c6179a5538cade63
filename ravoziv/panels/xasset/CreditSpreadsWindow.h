// Credit and financial-conditions subindices as a dense table: each series' level (a z-score
// from the service), its one-day, one-week and one-month changes as diverging bars, and where
// the level stands in its five-year range as a heat cell. Fetches while shown, keeps its last
// good rows through every failure and says so in the header.
#pragma once

#include <QList>
#include <QString>

#include "panels/kit/FeedStatus.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class CreditSpreadsWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString series;
        // NaN where the reply has no number (null, missing, "n/a"): painted "—", never a 0.
        double levelBps = 0;
        double change1dBps = 0;
        double change1wBps = 0;
        double change1mBps = 0;
        double pct5y = 0;
    };

    static constexpr const char* kPath = "/api/panels/credit-spreads";

    CreditSpreadsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    const feed::FeedState& feedState() const { return m_feed; }
    QString statusText() const { return m_feed.status; }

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
