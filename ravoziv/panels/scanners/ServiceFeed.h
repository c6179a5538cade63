// The shared life of a service-fed panel: one fetcher and one timer, the rule of when to ask
// (gated by visibility or not, on a tick or a timer, on show), the status text through good
// replies and failures, and the time and error of the last reply. The panel keeps its rows and
// paints them; it tells the feed what each reply amounted to.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

#include "panels/scanners/FeedSpec.h"
#include "selftest/FixedClock.h"

class QTimer;
class QWidget;

namespace quorvane {

class PanelDataFetcher;

class ServiceFeed : public QObject {
    Q_OBJECT
public:
    // The fetcher and the timers are children of the host panel, as its own would be.
    ServiceFeed(const FeedSpec& spec, QWidget* host);

    // Starts the timer and makes the construction's request; the host connects the fetcher's
    // signals to its own slots first.
    void start();

    // The refresh slot's rule: a gated panel asks only while visible, the others always.
    void refresh();
    // After the host's base show handling.
    void shown();

    // A reply that read as a JSON object: "LIVE" when it is live, else the empty word.
    void replied(bool live);
    // A failure (the fetcher's text, or "bad json"), worded as the row says.
    void failed(const QString& error, bool rowsHeld);

    const FeedSpec& spec() const { return m_spec; }
    PanelDataFetcher* fetcher() const { return m_fetcher; }
    QTimer* timer() const { return m_timer; }
    QTimer* firstGoodRetryTimer() const { return m_retry; }
    QString status() const { return m_status; }
    bool isLive() const { return m_status == kFeedLive; }
    int64_t lastGoodMs() const { return m_lastGood.wallMs; }
    const OwnStamp& lastGood() const { return m_lastGood; }
    QString lastError() const { return m_lastError; }
    bool everGood() const { return m_everGood; }
    int ticks() const { return m_ticks; }

signals:
    // Every tick of a ticked panel, after the request it may have made.
    void ticked();

private:
    void fetch();
    void onTimeout();

    const FeedSpec& m_spec;
    QWidget* m_host;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_retry = nullptr;
    QString m_status;
    QString m_lastError;
    OwnStamp m_lastGood;
    bool m_everGood = false;
    int m_ticks = 0;
};

} // namespace quorvane
