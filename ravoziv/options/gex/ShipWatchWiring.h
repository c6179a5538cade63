// The market narrator in the window: the narrator and the cross-market model attached to the
// live stream at start-up, the focus symbol and its levels handed over on every symbol change,
// the 30 s poll of news, statements and the release calendar with its handlers, and the Tools
// menu's sonar and call-out switches. Its rules are MarketFeedRules' plain functions.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "market/SteadyClock.h"
#include "options/gex/MarketFeedRules.h"

class QMenu;
class QTimer;

namespace quorvane {

class AppCore;
class Chart;
class CrossMarketModel;
class ShellHost;
class PanelDataFetcher;
class ShipWatch;
class VoiceAssistant;

class ShipWatchWiring : public QObject {
    Q_OBJECT
public:
    // The wirings of the windows that run on `core` (the depth fan-out hands each narrator its books).
    static QList<ShipWatchWiring*> wiringsOf(const AppCore* core);

    // The window's one wiring, made on first use.
    static ShipWatchWiring* of(ShellHost& window);

    ShipWatch* narrator() const { return m_watch; }
    CrossMarketModel* crossMarket() const { return m_cross; }
    VoiceAssistant* assistant() const { return m_assistant; }
    const QList<EconRelease>& releases() const { return m_releases; }

    // Start-up: narrator and model made and attached, the focus handed over.
    void wire();
    // The calendar, news and Kelvox fetchers and the 30 s poll that asks them.
    void wireFetchers();
    QTimer* pollTimer() const { return m_poll; }
    // The narrator's background prompts go to this assistant instead of the least one the
    // wiring made for itself (which is dropped).
    void useAssistant(VoiceAssistant* assistant);
    // The symbol in focus and the levels to watch on it (gamma walls, flip, trigger, and
    // yesterday's high and low from the engine's bars).
    void pushShipWatchLevels(const QString& symbol);

    // ---- Test seams: the wall clock of the poll (New York's minute, a release's countdown) and
    // the steady clock its waits are measured on (the calendar's hour, the quiet line's minutes)
    void setClockForTest(std::function<qint64()> nowMs) { m_clock = std::move(nowMs); }
    void setSteadyClockForTest(std::function<qint64()> nowMs) { m_steady.set(std::move(nowMs)); }

public slots:
    void onShipWatchPoll();
    void onNewsFetched(const QByteArray& body);
    void onKelvoxFetched(const QByteArray& body);
    void onEconCalendarFetched(const QByteArray& body);

private:
    explicit ShipWatchWiring(ShellHost& window);
    ~ShipWatchWiring() override;
    qint64 nowMs() const;
    // A primary chart's symbol changes hand the focus over again.
    void followPrimaryChart(Chart* chart);

    ShellHost& m_window;
    ShipWatch* m_watch = nullptr;
    CrossMarketModel* m_cross = nullptr;
    VoiceAssistant* m_assistant = nullptr;
    PanelDataFetcher* m_news = nullptr;
    PanelDataFetcher* m_kelvox = nullptr;
    PanelDataFetcher* m_calendar = nullptr;
    QTimer* m_poll = nullptr;
    // On the steady clock, 0 for none yet.
    qint64 m_lastCalendarMs = 0;
    qint64 m_lastQuietLineMs = 0;
    qint64 m_firstQuietCheckMs = 0;
    QList<EconRelease> m_releases;
    std::function<qint64()> m_clock;
    SteadyClockSeam m_steady;
};

// The Tools menu: Score a Level (the primary chart's horizontal-level tool), DOM Sonar,
// Order-Flow Call-outs and Flow Regime Call-outs.
void fillToolsMenu(ShellHost& window, QMenu* menu);

void registerShipWatch(AppCore& core);

} // namespace quorvane
