// The market clock: the session state as the service reports it, a countdown to the next
// session change and the time now in the display zone and in UTC. Polls
// "/api/panels/market-status" at creation, when shown and every 30 s while visible; repaints
// every second.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class MarketClockWindow : public QWidget {
    Q_OBJECT
public:
    explicit MarketClockWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // The countdown text and its colour for a remaining time (no countdown below 1 ms).
    struct Countdown {
        QString text;
        QColor colour;
    };
    static Countdown countdown(int64_t nextChangeMs, int64_t nowMs);

    QString state() const { return m_state; }
    QString failure() const { return m_failure; }
    bool live() const { return m_live; }
    bool hasStatus() const { return m_hasStatus; }
    int64_t nextChangeMs() const { return m_nextChangeMs; }
    int tickCounter() const { return m_ticks; }
    PanelDataFetcher* fetcher() const { return m_fetcher; }
    QTimer* tickTimer() const { return m_timer; }

public slots:
    void onTick();
    void onStatus(const QByteArray& body);
    void onStatusFailed(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void poll();

    EngineHandle* m_engine = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_timer = nullptr;
    QString m_state;
    QString m_detail;
    QString m_label;
    int64_t m_nextChangeMs = 0;
    bool m_live = false;
    bool m_hasStatus = false;
    int m_ticks = 0;
    // The change time already asked about when it came (0: none).
    int64_t m_askedAtChangeMs = 0;
    QString m_failure;
};

} // namespace quorvane
