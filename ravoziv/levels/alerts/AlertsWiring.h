// The alerts and levels in the window, wired from this folder: the "alerts" dock builder with
// everything the window does when an alert fires (status line, readout, cue, toast, front,
// away-from-terminal badge and notice, turret), the window's price and level alerts (placing,
// finding, arming, disarming and retiring them), the trade fan-out's alerts and touch
// positions, the tray entry, the headless evaluator of the start-up kicks, the stored rules in
// the workspace, and the classic drawings move at the end of the restore. Per-window state is a
// child of the window; the window itself is never edited for any of it.
#pragma once

#include "levels/alerts/AlertEntry.h"
#include "levels/alerts/AlertsWindow.h"
#include "levels/alerts/LevelAlertRules.h"
#include "market/LevelObject.h"

#include <DockWidget.h>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace quorvane {

class AlertsModel;
class AppCore;
class HeldTradeStreams;
class ShellHost;

class AlertsWiring : public QObject {
    Q_OBJECT
public:
    explicit AlertsWiring(ShellHost& window);
    ~AlertsWiring() override;
    // The window's wiring, made on first use.
    static AlertsWiring* of(ShellHost& window);

    ShellHost& window() const { return m_window; }
    AlertsWindow* alertsWindow() const { return m_alertsWindow; }
    AlertsModel* model() const;
    ads::CDockWidget* dock() const { return m_dock; }
    // Opens the alerts panel when it does not exist yet; the model, or null.
    AlertsModel* ensureModel();
    // Every rule change and fire commits through the workspace's guard.
    void commitAlerts();

    // The fire handling of the window (connected to alertFired by the dock builder).
    void onAlertFired(const AlertEntry& entry, double price);
    void onExternalHit(const QString& symbol, const QString& detail, const QString& spoken);
    // How often a fire asked for a cue, and the cue key asked last ("alert_info", "alert").
    int cueRequests() const { return m_cueRequests; }
    QString lastCueKey() const { return m_lastCueKey; }
    // How often the rules and the log were committed.
    int commits() const { return m_commits; }

    void attach(AlertsWindow* window, ads::CDockWidget* dock);
    // The panel's line and the readout while the stream is down, and as they were once it is back.
    void showStreamDown(bool down);
    // The rules armed and not yet fired.
    int armedCount() const;
    // Holds the stream of each symbol an armed rule watches, and lets go of the ones no armed
    // rule watches any more. Called on every rule change and when the stream connects.
    void holdRuleStreams();

    // Whether the window has said that its levels carry no alert for want of an alerts panel.
    bool noModelNoticeGiven = false;

signals:
    // The rules changed (rows, data, reset): alert lines and other readers refresh.
    void alertsChanged();
    // The alerts window came into being (built by the dock builder).
    void alertsWindowCreated(quorvane::AlertsWindow* window);

private:
    ShellHost& m_window;
    QPointer<AlertsWindow> m_alertsWindow;
    QPointer<ads::CDockWidget> m_dock;
    void endBurst();

    int m_cueRequests = 0;
    QString m_lastCueKey;
    int m_commits = 0;
    // The streams this window's armed rules hold (none without a feed).
    std::unique_ptr<HeldTradeStreams> m_streams;
    // Fires heard in this turn of the event loop after its first one (-1: none yet).
    int m_burstMore = -1;
    QString m_burstLastLine;
    // The readout while the stream is down, and what it said before.
    QString m_waitingReadout, m_readoutBeforeDown;
};

// A receiver of every fire that lives above this floor (the alert webhook), called directly
// while alertFired is emitted; one at a time, set once at registration.
void setAlertFireSink(std::function<void(const AlertEntry& entry, double price)> sink);

// The window's price and level alerts.
bool addPriceAlert(ShellHost& window, const QString& symbol, double price, bool above);
// Whether an alert at `price` waits for the market to rise to it (else to fall): from the
// symbol's last print, before its first print from `shownPrice` (0 when none shows, and then
// "at or above").
bool alertWaitsAbove(ShellHost& window, const QString& symbol, double price, double shownPrice);
bool addAlertOnMarketSide(ShellHost& window, const QString& symbol, double price, double shownPrice);
void openPrefilledAlertDialog(ShellHost& window, const QString& symbol, double price);
// The side of a level's alert is taken from the symbol's last print, or, before its first print,
// from `shownPrice`: the price the chart the level was drawn on shows (0 when none).
void armLevelAlert(ShellHost& window, const LevelObject& level, double shownPrice);
void rearmLevelAlert(ShellHost& window, const LevelObject& level, double shownPrice);
void teardownLevelAlert(ShellHost& window, int64_t levelId, bool disarmOnly);
int reconcileLevelAlerts(ShellHost& window);
// The (alert id, threshold) pairs a chart on `chartSymbol` draws (LevelAlertRules' rule).
QList<QPair<QString, double>> alertLinesForChart(const AlertsModel& model, const QString& chartSymbol);

void registerAlertsAndLevels(AppCore& core);

} // namespace quorvane
