// The body the put/call, COT and short-interest tables share: one service document asked on a
// timer (at construction and on every tick, or only while shown and on every show); a reply
// that is not a JSON object fails as "bad json"; the feed-status words with an em dash, a good
// reply replacing the rows whole and a failure keeping them. A subclass reads its rows (sorted,
// ties in the order sent) and paints them from the cache.
#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>

#include <cstdint>

#include "panels/kit/FeedStatus.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class RankedTablePanel : public PerfPanel {
    Q_OBJECT
public:
    EngineHandle* engine() const { return m_engine; }
    const QString& statusText() const { return m_feed.status; }
    const QString& errorText() const { return m_feed.lastError; }
    int64_t lastUpdateMs() const { return m_feed.lastOk.wallMs; }
    int refreshIntervalMs() const;

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    enum class Asks { Always, WhileShown };

    RankedTablePanel(EngineHandle* engine, const char* path, int refreshMs, Asks asks, const QSize& minimum,
                     QWidget* parent);

    // Replaces the rows from a JSON object.
    virtual void readDocument(const QJsonObject& root) = 0;
    virtual bool hasRows() const = 0;
    const feed::FeedState& feedState() const { return m_feed; }

    // The put/call and COT frame: the panel in the background colour, the header with the feed's
    // status, and without rows the note ("<unavailable> %1" with the failure, or the waiting
    // note). Returns the header's bottom, or -1 when the note was painted and the body is done.
    int paintFrame(QPainter& p, const QRect& rect, const char* title, const char* unavailable, const char* waitingNote);

    void showEvent(QShowEvent* event) override;

private:
    EngineHandle* m_engine;
    const char* m_path;
    Asks m_asks;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    feed::FeedState m_feed;
};

} // namespace quorvane
