// Option put/call ratios by underlying: by volume (with a bar and the fear / complacent
// colour bands), by open interest, and the put and call volumes, highest volume ratio first,
// with the index ratio and the most put- and call-heavy names in the footer. Asks only while
// shown.
#pragma once

#include <QList>
#include <QString>

#include <utility>

#include "panels/kit/FeedStatus.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class PutCallRatioWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double volumeRatio = 0;
        double oiRatio = 0;
        double putVolume = 0;
        double callVolume = 0;
    };
    static constexpr const char* kPath = "/api/panels/put-call-ratio";
    static constexpr int kRefreshMs = 60000;

    explicit PutCallRatioWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    const QString& summaryLine() const { return m_summary; }
    const QString& statusText() const { return m_feed.status; }
    const QString& errorText() const { return m_feed.lastError; }
    int64_t lastUpdateMs() const { return m_feed.lastOkMs; }

    // The volume-ratio bar's scale over the rows: at least 0.3 to 1.3, ratios of 0 or less left
    // out; {low, span}.
    static std::pair<double, double> barScale(const QList<Row>& rows);
    // Highest volume ratio first; equal ratios keep the order the service sent them in.
    static void sortRows(QList<Row>& rows);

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
    QString m_summary;
    feed::FeedState m_feed;
};

} // namespace quorvane
