// The terminal's one main window: owns the buses, the dock manager, the "ws-stream" thread
// with the gateway client, the fan-out of live data to the panels, and the window chrome
// (status bar, index toolbar, tray). Its implementation is split by concern across the
// MainShellWindow*.cpp files.
#pragma once

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "data/DepthBook.h"
#include "data/TradeTick.h"

class QFrame;
class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QThread;
class QTimer;

namespace ads {
class CDockManager;
}

namespace quorvane {

class CommandPalette;
class ConnectionStatusBar;
class KeyboardBindings;
class CrosshairBus;
class EngineHandle;
class EventDispatcher;
class LinkGroupManager;
class LiveChartFetcher;
class SymbolBus;
class TickCoalescer;
class TimeframeBus;
class TradeBus;
class TurretStrip;
class WsStreamClient;
struct TickEvent;

class MainShellWindow : public QMainWindow {
    Q_OBJECT
public:
    // Per-symbol summary of one trade batch; the panels get one call per symbol and batch.
    struct SymAgg {
        QString symbol;
        double lastPrice = 0.0;
        double lastSize = 0.0;
        bool lastBuy = false;
        double high = 0.0;
        double low = 0.0;
    };

    // Resting-size balance of the top of a book, kept per symbol for order context.
    struct BookImbalanceSnap {
        int64_t capturedMs = 0;
        double bidSize = 0.0;
        double askSize = 0.0;
        double bestBid = 0.0;
        double bestAsk = 0.0;
        int levels = 0;
    };

    // With skeletonOnly the window stops after its skeleton: no panels, no stream thread,
    // no start-up completion. The application always passes false.
    MainShellWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent = nullptr,
                    bool skeletonOnly = false);
    ~MainShellWindow() override;

    QString onScreenFocusSymbol() const;
    static void setLedState(QFrame* lamp, int state);
    static QString veylorTileStyle(int state, bool minimal);

    // Live-data rules, pure so they can be checked on their own.
    static QHash<QString, SymAgg> aggregateBySymbol(const TradeTickList& trades);
    // The prices handed to the trade store for one symbol of a batch: high, then the low
    // and the last price when they differ from the value passed just before.
    static QList<double> tradeStorePrices(const SymAgg& agg);
    static bool snapFromBook(const DepthBook& book, int64_t nowMs, BookImbalanceSnap* out);
    static bool feedMarketClosed(int64_t utcSec);
    // Market-session phase of an instant: 0 CLOSED, 1 PRE, 2 RTH, 3 POST, 4 GLOBEX.
    static int sessionPhase(int64_t utcSec, bool futuresClock);
    static double feedRateEstimate();

    // Parts of the window that panels, tests and later wiring reach.
    SymbolBus* symbolBus() const { return m_symbolBus; }
    TimeframeBus* timeframeBus() const { return m_timeframeBus; }
    CrosshairBus* crosshairBus() const { return m_crosshairBus; }
    LinkGroupManager* linkGroups() const { return m_linkGroups; }
    LiveChartFetcher* chartFetcher() const { return m_chartFetcher; }
    TickCoalescer* tickCoalescer() const { return m_coalescer; }
    TradeBus* tradeBus() const { return m_tradeBus.get(); }
    QThread* streamThread() const { return m_streamThread; }
    // For queued invocations and signal-level test hooks only; the client lives on "ws-stream".
    WsStreamClient* streamClient() const { return m_streamClient; }
    ads::CDockManager* dockManager() const { return m_dockManager; }
    ConnectionStatusBar* connectionBar() const { return m_connectionBar; }
    TurretStrip* turretStrip() const { return m_turretStrip; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    QFrame* feedLed() const { return m_feedLed; }
    QLabel* feedLabel() const { return m_feedLabel; }
    QFrame* engineLed() const { return m_engineLed; }
    QLabel* engineLabel() const { return m_engineLabel; }
    bool isStartupComplete() const { return m_startupComplete; }
    int engineHeartbeatCount() const { return m_engineHeartbeatCount; }
    int unseenAlertCount() const { return m_unseenAlertCount; }
    double lastTradePrice(const QString& symbol) const;
    bool bookSnap(const QString& symbol, BookImbalanceSnap* out) const;
    // How many idle-feed notifications this process has attempted.
    static int feedNotifyAttempts();
    // Wall clock in ms since the epoch for the feed rules; tests pin it.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

    CommandPalette* commandPalette() const { return m_commandPalette; }
    KeyboardBindings* keyboardBindings() const { return m_keyboardBindings; }

public slots:
    void refreshQuickStats();
    void onShowCommandPalette();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Construction and teardown.
    void seedFirstRunVoiceDefaults();
    void applyDisplayTimezonePreference();
    void restoreWorkspaceSynchronous();
    void finalizeStartup();
    int64_t nowMs() const;

    // Skeleton.
    void buildSkeleton();
    void buildDockManager();
    void addInitialPanels();
    void resetGpuCrashFlagsOncePerBuild();
    void recordSessionEvent(int kind, const QString& symbol, const QString& detail);

    // Stream thread and fan-out.
    void wireStartup();
    void invokeOnStream(const char* method, const QString& argument);
    void onBatchDrained(int events, int micros);
    void onCoalescedTick(const TickEvent& event);
    void onStreamConnectionState(bool connected);
    void onStreamDataFlowing(bool flowing);
    void onStreamAuthRejected();
    void onStreamSessionExpired();
    void onStreamRoleChanged();
    void fanOutPerSymbol(const TradeTickList& trades);
    void onDepthBookSnapshot(const QString& symbol, const DepthBookPtr& book);

    // Chrome.
    void buildStatusBar();
    void buildIndexMarquee();
    void buildSystemTray();
    void showFromTray();

    EngineHandle* m_engine;
    EventDispatcher* m_dispatcher;
    std::function<int64_t()> m_clock;

    LiveChartFetcher* m_chartFetcher = nullptr;
    SymbolBus* m_symbolBus = nullptr;
    LinkGroupManager* m_linkGroups = nullptr;
    TimeframeBus* m_timeframeBus = nullptr;
    CrosshairBus* m_crosshairBus = nullptr;
    TickCoalescer* m_coalescer = nullptr;
    ads::CDockManager* m_dockManager = nullptr;

    QThread* m_streamThread = nullptr;
    WsStreamClient* m_streamClient = nullptr;
    // Allocated on a cache-line boundary, so it is freed by its own deleter, not as a child.
    struct AlignedDelete {
        void operator()(TradeBus* bus) const;
    };
    std::unique_ptr<TradeBus, AlignedDelete> m_tradeBus;

    // State flags other parts of the window consult.
    bool m_startupComplete = false;
    bool m_closing = false;
    bool m_bulkDockChange = false;
    bool m_authRefetchPending = true;
    bool m_startupKicksDone = false;
    int m_tornWorkspaceHeal = 0;
    int m_engineHeartbeatCount = 0;
    int m_unseenAlertCount = 0;
    bool m_appEventFilterInstalled = false;
    QString m_lastFocusedDockName;

    QHash<QString, double> m_lastTradeBySymbol;
    QHash<QString, BookImbalanceSnap> m_bookSnaps;

    // Status bar.
    QLabel* m_versionLabel = nullptr;
    QFrame* m_feedLed = nullptr;
    QLabel* m_feedLabel = nullptr;
    QFrame* m_optLed = nullptr;
    QFrame* m_routeLed = nullptr;
    QFrame* m_engineLed = nullptr;
    QLabel* m_engineLabel = nullptr;
    QLabel* m_deskLabel = nullptr;
    QLabel* m_sessionLabel = nullptr;
    QLabel* m_clockLabel = nullptr;
    TurretStrip* m_turretStrip = nullptr;
    QLabel* m_alertsLabel = nullptr;
    QPushButton* m_talkButton = nullptr;
    QPushButton* m_veylorTile = nullptr;
    ConnectionStatusBar* m_connectionBar = nullptr;
    QLabel* m_posLabel = nullptr;
    QLabel* m_openPnlLabel = nullptr;
    QLabel* m_dayPnlLabel = nullptr;
    QLabel* m_drawdownLabel = nullptr;
    QTimer* m_quickStatsTimer = nullptr;
    QDate m_tradeDay;
    QString m_gexStatusText;
    bool m_gexPolledOnce = false;

    QSystemTrayIcon* m_trayIcon = nullptr;

    CommandPalette* m_commandPalette = nullptr;
    KeyboardBindings* m_keyboardBindings = nullptr;
};

} // namespace quorvane
