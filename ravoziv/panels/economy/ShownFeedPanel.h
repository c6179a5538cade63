// The body the global macro matrix and the EU panel share: one service document asked only while
// the panel is shown (on every show and on the refresh timer's ticks while shown), again 60 s
// after a failure while shown, a 502 read as the panel's upstream being unavailable, and a
// one-second tick that keeps the header's age current. A subclass reads its document and paints.
#pragma once

#include <QString>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class ShownFeedPanel : public PerfPanel {
    Q_OBJECT
public:
    // The rows of a table given the room under its headings: 16 pixels each while all fit, else
    // shrunk towards 13, and how many fit.
    struct RowMetrics {
        int rowH = 16;
        int fit = 0;
        int shown = 0;
        // "showing %d/%d - " when rows are cut, else nothing: the start of the footer.
        QString cutNote(int total) const;
    };
    static RowMetrics rowsIn(int avail, int n);

    static constexpr int kTimeoutMs = 20000;
    static constexpr int kRetryMs = 60000;

    EngineHandle* engine() const { return m_engine; }
    const QTimer* refreshTimer() const { return m_refreshTimer; }
    const QTimer* retryTimer() const { return m_retryTimer; }

public slots:
    // Asks only while the panel is shown.
    void refresh();
    virtual void onFetched(const QByteArray& body) = 0;
    virtual void onFetchFailed(const QString& message) = 0;

protected:
    struct Feed {
        const char* path;
        int refreshMs;
        const char* upstreamUnavailable; // what a 502 reads as
    };

    ShownFeedPanel(EngineHandle* engine, const Feed& feed, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    // A failure's message as shown (the upstream named on a 502), with the retry started unless
    // it runs.
    QString failed(const QString& message);
    // A good document: no retry pending.
    void replied();

private:
    EngineHandle* m_engine;
    Feed m_feed;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QTimer* m_tickTimer;
    QTimer* m_retryTimer;
};

} // namespace quorvane
