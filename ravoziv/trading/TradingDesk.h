// The trading side of the main window: it owns the one FIX session and the live route, the
// daily-loss lockout and its surfaces (status-bar button, overlay, toasts), and answers the
// ladders' entry checks. A child of the window named "tradingDesk": the ladder, which sits
// beside this group, reaches it by that name and the "ladderEntryVerdict" call alone.
#pragma once

#include "trading/capture/TradeCapture.h"
#include "trading/fix/FixSession.h"
#include "trading/fix/FixSessionConfig.h"
#include "trading/risk/RiskLockout.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QPushButton;
class QWidget;

namespace quorvane {

class AppCore;
class LiveRoute;
class ShellHost;
class OrdersModel;
class RiskLockout;
class TradeStore;
class JournalDb;

class TradingDesk : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool riskLocked READ riskLocked NOTIFY riskLockChanged)
public:
    enum LadderVerdict : int { LadderPass = 0, LadderRefusedByRisk = 1, LadderLiveRouteAttached = 2 };
    Q_ENUM(LadderVerdict)

    // The desk of a window, made on first use over the per-user trading database.
    static TradingDesk& ensure(ShellHost& window);
    static TradingDesk* of(const ShellHost& window);

    // Tests give their own database and store.
    TradingDesk(ShellHost& window, JournalDb& db, TradeStore& store);
    ~TradingDesk() override;

    LiveRoute& route() const { return *route_; }
    RiskLockout& lockout() const { return *lockout_; }
    TradeStore& store() const { return store_; }
    FixSession* session() const { return session_; }
    bool fixSessionLive() const { return fixSessionLive_; }
    bool riskLocked() const;
    bool liveBrokerRoutingOnline() const;
    // A broker session online or on its way back (connecting, logging on, reconnecting, or given
    // up after repeated drops until the trader reconnects): the ticket's, the chart's, the
    // ladder's and the hotkeys' orders are its own, refused in words while it is down, never
    // placed on the paper book instead.
    bool liveBrokerRouteAttached() const;
    // The broker ended the session (a Logout of its own, or a refused Logon) and it stays offline
    // until the trader reconnects: the ticket's orders go to the paper book meanwhile, and the
    // ticket says so.
    bool brokerEndedSession() const;

    void setupFixSession(const FixSessionConfig& config, bool autoConnect);
    // Sends the broker a Logout when the session is up and waits for its answer at most
    // timeoutMs; true when the session left the logout state in time. Runs on quit.
    bool logoutForQuit(int timeoutMs);
    static constexpr int kQuitLogoutMs = 2000;
    // The configuration of "broker.json" in the data folder; auto-connect when it supplied
    // one or QUORVANE_FIX_TEST is 1.
    void setupFixSessionFromFile();
    static QString brokerFilePath();

    // The open result of the live and the paper book at the window's last prices, by currency
    // as the loss limit weighs it.
    RiskLockout::DayMoney riskOpenPnl() const;

    // One book behind every position and P&L display (the status bar, the ladders' session box):
    // the live book where it holds the symbol, else the window's paper book, marked at the
    // window's last prices. Keys of the map: "hasPosition", "hasPnl", "openPnl", "qty".
    Q_INVOKABLE QVariantMap openExposure(const QString& symbol) const;
    struct BookFigures {
        int positions = 0;  // symbols with a non-zero position, live and paper
        double openPnl = 0; // at the window's last prices
        // Positions whose open figure is not known (no price yet since a new start, or a
        // contract the table cannot price): then the open and the day figures are not known.
        int unpriced = 0;
        double dayPnl = 0;  // realised since the trade-day start plus the open figure
        double drawdown = 0;
        // The money of contracts priced in another currency (FDAX's euros), per currency: kept
        // beside the dollar figures above, which they are never added into. The fees of those
        // trips are the account's and stay in the dollar figures.
        QMap<QString, double> foreignOpen;
        QMap<QString, double> foreignDay;
        bool dollarPositions = false; // a priced position counted in dollars is open
    };
    BookFigures bookFigures() const;
    // The positions and open figures of bookFigures alone (no journal read).
    BookFigures openFigures() const;
    // Writes the figures into the status bar's account readouts.
    void refreshAccountReadouts();
    void evaluateRiskLockout();
    void restoreRiskLockout();
    int flattenAllPositions();
    // The paper book's working orders that would open, grow or reverse a position, cancelled at
    // the lockout; bracket legs and exits up to the position stay. Returns how many were cancelled.
    int cancelPaperRiskIncreasingOrders();
    QWidget* riskLockOverlay() const { return overlay_; }
    QPushButton* riskLockButton() const { return lockButton_; }
    void layoutOverlay();

    // The entry snapshot and the black box of a trip (connected to the store's signals).
    void captureEntrySnapshot(qint64 tripId, const QStringList& vitals = {});
    void captureBlackBox(qint64 tripId);
    // What the window shows about a trip's symbol now: the chart in view, the books, the gamma
    // walls of the symbol's gamma root, the levels drawn on the trip's and the chart's symbol and
    // the economic calendar's events while that panel exists.
    CaptureInputs gatherCaptureInputs(const QString& tripSymbol) const;
    // The economic calendar's events of a window, or false while it has no calendar panel; the
    // calendar lives above this group and sets it at registration.
    using EconSource = std::function<bool(const ShellHost&, QList<CaptureEconEvent>*)>;
    static EconSource& econSource();
    // The widget the black box photographs; by default the window's primary chart canvas.
    void setChartGrabber(std::function<QWidget*()> grabber) { chartGrabber_ = std::move(grabber); }

    // The session's alarm path: a critical kind opens a box that stays until the trader
    // acknowledges it; any other kind is a status-bar line. The route's alarms come here too.
    void onAlarm(FixSession::Alarm kind, const QString& text);
    // The critical alarm boxes still waiting for the trader's OK.
    QList<QWidget*> openAlarms() const;
    // The status bar's chip that stays while the journal is not saving (null until the first
    // time it was not).
    QPushButton* journalChip() const { return journalChip_; }

    // The trader's reset of a refused FIX sequence store, after agreeing the numbering with the
    // broker; asks first. True when the store was reset.
    bool resetFixSequenceStore(bool confirm = true);

    // Walks the trader through every unknown live order: working at the broker, gone, or left
    // unknown for now. Returns how many were settled.
    int settleUnknownOrders();

    // 0 pass, 1 refused by the lockout or a cap (the trader was told), 2 a live route is online.
    Q_INVOKABLE int ladderEntryVerdict(const QString& action, const QString& symbol, bool buy, int qty);

signals:
    void riskLockChanged(bool locked);
    // The FIX session was replaced or changed state: what a route can take may have changed.
    void routeStateChanged();

private:
    // The lockout's gate and caps, on the day's result as it stands at the entry.
    bool entryRefused(const QString& action, const QString& symbol, bool buy, int qty, RiskLockout::Book book);
    void applyRiskLockoutToLadders(bool locked);
    void showOverlay(double dayPnl, double limit);
    void statusMessage(const QString& text, int ms) const;
    void onReconciliation(const FixSession::ReconcileReport& report);
    void onStateChanged(FixSession::State state);
    // The journal stopped saving or saves again: the chip follows it, the alarm says it once
    // an outage.
    void onJournalSaving(bool saving, const QString& reason);
    void openCriticalBox(const QString& title, const QString& text, const QString& objectName);

    QWidget* primaryChartWidget() const;

    ShellHost& window_;
    std::function<QWidget*()> chartGrabber_;
    TradeStore& store_;
    LiveRoute* route_ = nullptr;
    RiskLockout* lockout_ = nullptr;
    QPointer<FixSession> session_;
    bool fixSessionLive_ = false;
    bool brokerLoggedOut_ = false;
    QPushButton* lockButton_ = nullptr;
    QWidget* overlay_ = nullptr;
    QList<QPointer<QWidget>> alarmBoxes_;
    QPushButton* journalChip_ = nullptr;
    bool journalAlarmed_ = false;
};

// The window's table positions of this group; one line in app/Subsystems.cpp.
void registerTrading(AppCore& core);

} // namespace quorvane
