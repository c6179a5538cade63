// The terminal's one main window: window chrome (status bar, index toolbar, tray) and the
// dock host, over the application core that owns the services, the live feed and the
// registries. Its construction runs the core's ordered step tables, so a subsystem fills its
// own steps, receivers and panels from its own folder instead of editing the window; a panel is
// its catalog row, opened by key or by its opener name. The implementation is split by concern
// across the MainShellWindow*.cpp files. Everything outside the window reaches it as its
// ShellHost (ShellHost.h: the dock host, panels, tools, chores, feed, state and status bar, each
// a small interface of its own); the self-test hooks (hooks/WindowTestHooks.h) are for the
// window's own tests and switches.
#pragma once

#include <QDate>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "shell/ShellHost.h"
#include "shell/hooks/WindowTestHooks.h"

class QSystemTrayIcon;
class QThread;
class QTimer;

namespace ads {
class CDockManager;
class CDockWidget;
} // namespace ads

namespace quorvane {

class AppCore;
struct ChartTheme;
class CommandPalette;
class FrameTimer;
class PanelDocks;
class KeyedDocks;
struct ExtraPanel;
struct PanelRow;
class ChartParts;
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
class WsStreamClient;

class MainShellWindow : public ShellHost, public WindowTestHooks {
    Q_OBJECT
public:
    using PanelDef = quorvane::PanelRow;
    using ExtraPanel = quorvane::ExtraPanel;

    // With skeletonOnly the window stops after its skeleton: no panels, no stream thread,
    // no start-up completion. The application always passes false. This form builds a core
    // of its own, with the shell's registrations only.
    MainShellWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent = nullptr,
                    bool skeletonOnly = false);
    // Over a core the entry built (and filled with every subsystem's registrations) first;
    // the core must outlive the window.
    MainShellWindow(AppCore* core, QWidget* parent = nullptr, bool skeletonOnly = false);
    ~MainShellWindow() override;

    AppCore* core() const override { return m_core; }
    QWidget* hostWidget() override { return this; }
    ShellHost& shellWindow() override { return *this; }
    // The window behind a handler's host: every ShellHost is a MainShellWindow.
    static MainShellWindow& of(ShellHost& host) { return static_cast<MainShellWindow&>(host); }
    static const MainShellWindow& of(const ShellHost& host) { return static_cast<const MainShellWindow&>(host); }
    // Fills a step or receiver of the core's tables with one of the window's own handlers, which
    // take the window itself.
    template <class Table, class Key, class Handler>
    static void fillOwn(Table& table, Key key, Handler handler) {
        table.fill(key, [handler](ShellHost& host, auto&&... args) {
            return handler(of(host), std::forward<decltype(args)>(args)...);
        });
    }

    QString onScreenFocusSymbol() const override;

    // Parts of the window that panels, tests and later wiring reach; the core owns them.
    SymbolBus* symbolBus() const override;
    TimeframeBus* timeframeBus() const override;
    CrosshairBus* crosshairBus() const override;
    LinkGroupManager* linkGroups() const override;
    LiveChartFetcher* chartFetcher() const override;
    TickCoalescer* tickCoalescer() const override;
    TradeBus* tradeBus() const override;
    QThread* streamThread() const override;
    // For queued invocations and signal-level test hooks only; the client lives on "ws-stream".
    WsStreamClient* streamClient() const override;
    ads::CDockManager* dockManager() const override { return m_dockManager; }
    QSystemTrayIcon* trayIcon() const override { return m_trayIcon; }
    bool isStartupComplete() const override { return m_startupComplete; }
    bool isClosing() const override { return m_closing; }
    bool isBulkDockChange() const override { return m_bulkDockChange; }
    // Raised while one operation opens or moves many docks at once: the dock sounds stay quiet.
    void setBulkDockChange(bool on) override { m_bulkDockChange = on; }
    int engineHeartbeatCount() const override { return m_engineHeartbeatCount; }
    int unseenAlertCount() const override { return m_unseenAlertCount; }
    // One more alert or scanner hit while the trader was away; the new count.
    int noteUnseenAlert() override { return ++m_unseenAlertCount; }
    double lastTradePrice(const QString& symbol) const override;
    // Wall clock in ms since the epoch for the feed rules; tests pin it.
    void setClock(std::function<int64_t()> clock) override { m_clock = std::move(clock); }

    // Opens the panel of that key (or alias) in the catalog: a window panel into the one dock it
    // keeps, returning that dock; any other row's dock is made and placed on the first call (a
    // singleton) or on every call (any other kind), then surfaced. Null for an unknown key, a
    // panel without a dock of its own, or a factory that failed.
    ads::CDockWidget* openPanel(const QString& key) override;
    // Opens the panel of the catalog row that names this opener ("onAddJournalPanel"), the name
    // the menus, the mnemonic bar, requests from other launches and the panel shots use, through
    // openPanel with the row's key; a name no row has runs the window's own slot of that name
    // without arguments ("onAddAnotherChartV3"). False when neither exists.
    bool openPanelByOpener(QByteArrayView name) override;
    bool hasOpener(QByteArrayView name) const override;
    // Brings the dock to the front from any state it was left in (the key names it in the log).
    void surfaceSingletonDock(ads::CDockWidget* dock, const char* key = "") override;
    // The dock machinery and catalog docks; null before the dock manager exists.
    PanelDocks* panelDocks() const override { return m_panelDocks; }
    static void retranslateWidgetTree();

    // Panels by key, for restores, layouts, voice and presets (shell/docks/KeyedDocks).
    void dispatchOpenPanel(const QString& key) override;
    void panelLedger(QList<QString>* all, QList<QString>* visible) const override;
    QString resolvePanelKey(const QString& text) const override;
    ads::CDockWidget* dockForKey(const QString& key) override;
    void ensureKitchenSinkDockForState(const QByteArray& state) override;
    static QList<QPair<QString, QString>> pennyScanList();
    KeyedDocks* keyedDocks() const override { return m_keyedDocks; }
    // Final docks, unplaced, with the registered builder's panel or a placeholder.
    ads::CDockWidget* createChartCanvasV3Dock();
    ads::CDockWidget* createDomV2Dock();
    ads::CDockWidget* createKitchenSinkDock();
    ads::CDockWidget* createLatencyMonitorDock();

    // Off-screen panel shots for the self-test harness (shell/docks/PanelShots).
    QStringList shotPanelKeys() const;
    QWidget* shotBuildPanel(const QString& key, EngineHandle* engine) const;
    QWidget* shotAddPanel(const QString& opener);
    void shotDumpLayout() const;

    CommandPalette* commandPalette() const override { return m_commandPalette; }
    KeyboardBindings* keyboardBindings() const override { return m_keyboardBindings; }

    // Everything the terminal said this session, in a new non-modal monitor (shell/filter).
    void showMessageMonitor() override;
    // The film room (film/): a game film (sim false) or a sim gym drill of a past window in a
    // floating dock of its own, started at once; makeFilmDock builds the dock and answers its
    // film window without starting it (null while the film room is not there).
    void openGameFilm(const QString& symbol, qint64 fromMs, qint64 toMs, bool sim, const QString& caption, bool blind,
                      qint64 referenceTradeId) override;
    QWidget* makeFilmDock(const QString& symbol, bool sim, const QString& title, bool blind,
                          qint64 referenceTradeId) override;
    // The preferences dialog at the tab of that title (empty: its first tab), run modally; once
    // accepted the window applies what it wrote, through the core's preferences-applied table
    // (shell/MainShellWindow_Preferences.cpp).
    void openPreferencesDialog(const QString& tab = QString()) override;
    // The window's chart theme becomes this one, on every chart and themed panel that follows it.
    void applyGlobalChartTheme(const ChartTheme& theme) override;
    // Rebinds every command's shortcut from the defaults and the stored "hotkeys/" overrides.
    void applyHotkeyOverrides() override;
    // The chart's research tools (taperesearch/), each in one floating dock created on first use
    // and re-aimed by every later call: the sessions most like a moment of a symbol, and a
    // study's signal measured over recorded bars.
    void openPatternMemory(const QString& symbol, qint64 timeMs, const QString& caption) override;
    void openWindTunnel(ChartParts* chart, quint64 studyId) override;
    // The symbol's change since the previous day's close, from the engine's recent bars.
    bool dayChangePct(const QString& symbol, double* pctOut) const override;

public slots:
    void refreshQuickStats() override;
    // Start-up work that waits for the event loop; its body runs once per process
    // (shell/startup).
    void deferStartupKicks() override;
    // Refetches what the surfaces on screen show once a sign-in has settled.
    void runAuthSettledRefetch() override;
    // A sign-out: the next settled sign-in refetches again.
    void markAuthRefetchPending() override { m_authRefetchPending = true; }
    // The first-run tour's hooks and the first-launch mark, called once by the entry.
    void maybeGreetOnFirstLaunch() override;
    void onShowCommandPalette() override;
    // The wind tunnel for a study of the primary chart, asking which when it carries several.
    void onOpenWindTunnel() override;
    // The co-pilot's chat window ("Zev ode Vaze"), made on first use by the voice layer.
    void openChatWindow() override;
    // The evaluation gym's set-up, then its sessions on a drill dock ("journal.evalGym").
    void onOpenEvalGym() override;
    // Help dialogs; each runs modally over the window and is destroyed when it closes.
    void onShowHotkeyCheatSheet() override;
    void onShowSymbolSwitcher() override;
    void applyDisplayTimezonePreference() override;
    void restoreWorkspaceSynchronous() override;

    // The scanner preset panel of that key ("scanner-<key>"), titled as given.
    void onOpenScannerPanel(const QString& key, const QString& title) override;
    // Further instances are not made yet: these open or surface the single instance.
    void onAddAnotherChartV3() override;
    void onAddAnotherDomV2() override;
    void onAddMinimalDomV2() override;
    void onAddAnotherGexProfile() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MainShellWindow(std::unique_ptr<AppCore> owned, AppCore* core, QWidget* parent, bool skeletonOnly);

    // Fills the positions of the core's tables that the window itself owns.
    void fillOwnSteps();
    void fillPreferenceSteps();

    // Construction and teardown.
    void seedFirstRunVoiceDefaults();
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
    void onStreamConnectionState(bool connected);
    void onStreamDataFlowing(bool flowing);
    void onStreamAuthRejected();
    void onStreamSessionExpired();
    void onStreamRoleChanged();

    // Chrome.
    void buildStatusBar();
    void buildIndexMarquee();
    void buildSystemTray();
    void showFromTray();
    void refreshSessionLabel(int64_t nowSec);

    std::unique_ptr<AppCore> m_ownedCore;
    AppCore* m_core;
    EngineHandle* m_engine;
    EventDispatcher* m_dispatcher;
    std::function<int64_t()> m_clock;

    ads::CDockManager* m_dockManager = nullptr;
    PanelDocks* m_panelDocks = nullptr;
    KeyedDocks* m_keyedDocks = nullptr;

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

    // Status bar.
    FrameTimer* m_quickStatsTimer = nullptr;
    QDate m_tradeDay;
    QString m_gexStatusText;
    bool m_gexPolledOnce = false;

    QSystemTrayIcon* m_trayIcon = nullptr;

    CommandPalette* m_commandPalette = nullptr;
    KeyboardBindings* m_keyboardBindings = nullptr;
};

} // namespace quorvane
