// The main window's ordered tables: the construction and start-up steps, the window-level
// receivers of stream status and the status-bar tick, and the places where chips and menu
// entries stand. Each enumeration lists every position in the order the window runs it;
// the window fills the positions it owns, and each later subsystem fills its own from its
// own folder (through AppCore::tables()) before the window is built. A position that nobody
// filled is skipped, so the names below are also the record of what is still to come.
#pragma once

#include <QString>

#include <functional>

#include "data/OrderedTable.h"

class QDate;
class QEvent;
class QObject;
class QMenu;
class QStatusBar;
class QToolBar;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class ShellHost;

// The constructor. A skeleton-only window stops before AddInitialPanels.
enum class ConstructionStep {
    BeginSession,
    ApplyPalettes,
    ApplyLadderPalettes,
    ApplyDisplayTimezone,
    HealTornWorkspace,
    HookQuitWorkspaceWrite,
    RegisterFillsFeed,
    PaperDesk,
    HookQuitLocalServerStop,
    SeedVoiceDefaults,
    TakeChartTheme,
    ScheduleGpuProbe,
    BuildSkeleton,
    FirstBootCue,
    AddInitialPanels,
    WireStartup,
    RestoreWorkspace,
    FinalizeStartup,
    LastBootCue,
    MarkStartupComplete,
    RearmWallScreens,
    // Last: says in the log once what the restore left for the event loop has run.
    MarkRestoreSettled,
    Count
};

enum class TeardownStep { StopSoundBed, StopStream, DeleteDocks, Count };
enum class CloseStep { PersistWorkspace, PresenceShutdown, Count };
enum class ResizeStep { LockoutOverlay, Count };
enum class DisplayTimezoneStep {
    SetDisplayClock,
    RefreshViews,
    RefreshExtraCharts,
    RefreshChartGrid,
    RefreshTimeSales,
    RefreshEconCalendar,
    RefreshReconTape,
    RefreshReplay,
    RefreshGammaPanels,
    Count
};
// The workspace restore; the boot cues of its beginning and of the applied state stand around
// the stages that do the work. MorningPacket: the packet surfaces once a weekday, on top of
// what the restore placed.
enum class RestoreStep {
    BootCueRestoreBegins,
    Begin,
    OpenPendingPanels,
    ApplyState,
    BootCueLayoutRestored,
    Finalize,
    ClassicDrawings,
    QueueStartupKicks,
    MorningPacket,
    Count
};
// MainShellWindow::deferStartupKicks, after the bar feed and before the settled connection cues.
enum class StartupKickStep {
    HeadlessAlerts,
    SoundEffectSync,
    Welcome,
    StartupGreeting,
    VoiceStatusToast,
    VoiceWarmups,
    EngineRoomBedAndTicker,
    Count
};

// MainShellWindow::buildSkeleton. The buses, fetcher and coalescer already exist in the core;
// their steps connect them.
enum class SkeletonStep {
    Title,
    BuildStamp,
    GpuCrashFlags,
    Resize,
    ChartFetcherLog,
    ToastAnchor,
    // The reply reader's refusals become notices on the window.
    RefusedReplyNotices,
    LightThemeReapply,
    StyleSheet,
    SymbolSessionEvent,
    PresenceFollowsSymbol,
    TimeframeSessionEvent,
    BarFeed,
    BarFeedFollowsBus,
    HistoryFollowsBus,
    GroupFollowers,
    DockManager,
    StudyPlugins,
    PluginHealthTimer,
    MenuBar,
    // What MainShellWindow::buildMenuBar starts besides the menus: the update checker with
    // its Help entries and silent check, and the crash report pass.
    UpdatesAndCrashReports,
    StatusBar,
    IndexMarquee,
    SystemTray,
    ActiveClearsBadge,
    Count
};

// A link-group symbol change of any group but 1, with a non-empty symbol.
enum class GroupSymbolReceiver { BarFeed, ChartHistory, Count };

// The dock manager's signals, per dock.
enum class DockAddedReceiver { SplitterRepair, Accessibility, SoundsAndHelp, ColumnRoom, Count };
enum class DockFocusReceiver { SessionEvent, Presence, Count };
enum class DockFloatReceiver { Cue, Count };

// MainShellWindow::addInitialPanels.
enum class InitialPanel {
    ChartWithFootprintAndTpo,
    FootprintAndTpoTabs,
    EngineDiagnostics,
    ChartCurrentTab,
    MarketClock,
    Watchlist,
    OrderEntry,
    Positions,
    Account,
    Voice,
    Count
};

// The watched import folder lives above the shell: at FolderImportAndFrecency it connects its
// toast and loads the stored folder, before the frecency is loaded.
void setFolderImportStart(std::function<void(ShellHost&)> start);

// MainShellWindow::wireStartup.
enum class WireStep {
    RegisterCommands,
    // The small tools' menu entries (the welcome chooser, the bug report) come alive before
    // the menu's commands are harvested.
    ToolEntries,
    HarvestMenuCommands,
    KeyboardHints,
    HotkeyDispatch,
    WallLayouts,
    VoiceEngine,
    MidiDeck,
    ScreenWatch,
    CommandPalette,
    TradeStoreSignals,
    FolderImportAndFrecency,
    ExecutedCommands,
    EngineEvents,
    SignIn,
    CreateStream,
    StreamToken,
    MoveStream,
    TokenChanges,
    StreamAuthSignals,
    NarratorAndCrossMarket,
    // The voice layer's assistant handed to the narrator for its background prompts.
    NarratorAssistant,
    PanelFetchers,
    StreamConnectionState,
    StreamLife,
    StreamHealth,
    FanOut,
    DepthSymbol,
    GammaAndLevels,
    IndexBaskets,
    LadderBaskets,
    LegacyTradeImport,
    AutoDesk,
    BusSubscription,
    CryptoPerpetuals,
    StartStream,
    RebuildKeyMap,
    Count
};

// The stream client's status, on the GUI thread.
enum class ConnectedReceiver {
    MarqueeSymbols,
    WatchlistSymbols,
    AlertSymbols,
    PaperSymbols,
    AutoDeskSymbol,
    ChartGridSymbols,
    Count
};
enum class RttReceiver { AliveLayer, Count };
enum class FlowingReceiver { LaddersLive, Count };
enum class AuthRejectedReceiver { LaddersExpired, TokenRefresh, Count };
enum class SessionExpiredReceiver { LaddersExpired, Count };
enum class RoleChangedReceiver { TokenRefresh, Count };

// MainShellWindow::finalizeStartup.
enum class FinalizeStep {
    EnvironmentSymbol,
    VoiceDockIntroduction,
    PhraseTable,
    HeartbeatDisplay,
    PerfOverlay,
    PerfOverlayToggle,
    OverlayHeartbeat,
    Autosave,
    FixSession,
    Rithmic,
    Count
};

// Who shows the symbol the trader looks at, before the symbol bus: the first non-empty wins.
enum class FocusSymbolSource { PrimaryChart, Count };

// Places in the status bar, each between the window's own widgets.
enum class StatusBarStep { AliveLayer, TurretKeys, BriefChannel, SignInGate, SoundChips, VeylorTile, Count };
// The index marquee toolbar: before and after the window's timeframe box.
enum class MarqueeStep { CommandLine, IndexStrip, VolatilityFetcher, SymbolClicks, Count };
// The tray menu, above "Quit".
enum class TrayEntry { OpenAlertsPanel, Count };

// MainShellWindow::runAuthSettledRefetch, after the fetcher and bar feed are asked again.
enum class AuthRefetchStep { LadderFootprints, EurexFootprint, Mag7Footprint, WatchlistSymbols, Count };

// The one-second status-bar tick. MorningPacket watches for the local date to change in a
// terminal left running (the packet opens once each weekday).
enum class QuickStatsStep {
    TapeChipSync,
    SquawkChipSync,
    OptionsLamp,
    RouteLamp,
    Clock,
    LadderSessionStats,
    AccountReadouts,
    RiskLockout,
    MorningPacket,
    Count
};
enum class TradeDayRollReceiver { LadderSessionStats, BasketSessions, Count };
// The session phase (SessionPhase numbering) and its arc text ("RTH_AM", "LUNCH", ...).
enum class SessionArcReceiver { AliveLayer, NightDamping, SessionMarks, Count };
enum class ArcChangeReceiver { CueAndMark, Count };

// An interface theme switch, between the style kit's palette and the application palette:
// the window-wide chart theme, the ladder, the panel headers, the blueprint, the world map.
// The bool is true for the light theme. ChartTheme makes the window's chart theme; the extra
// charts, the grid, the gamma panels, the order-flow windows and the films take it from there,
// and MainShellWindow::applyGlobalChartTheme runs those followers again for a theme it is given.
enum class ThemeSwitchStep {
    ChartTheme,
    ExtraChartThemes,
    ChartGridTheme,
    GammaPanels,
    LadderPalette,
    OrderflowWindows,
    HeaderPalette,
    BlueprintPalette,
    WorldMap,
    FilmThemes,
    Count
};

// What the window applies after the preferences dialog is accepted, in this order. The dialog's
// opener runs it; each subsystem fills the position of what it owns. LocalServices is the local
// data feed, then the alert webhook.
enum class PreferencesAppliedStep {
    UiTheme,
    MarqueeSymbols,
    LocalServices,
    ApplicationFont,
    StyleSheet,
    Hotkeys,
    VoicePreferences,
    Squawk,
    DisplayClock,
    StreamMask,
    Presence,
    Count
};

// Every event the window's application-wide filter sees, after its own handling of labels and
// cues: a position that takes the event sets the flag and the event goes no further (the voice
// keys), the others only watch (a ladder's arming, by the ladder's first polish).
enum class WindowEventStep { VoiceKeys, LadderWatch, Count };

// The start-up tables (construction to the deferred kicks) are timed steps of the start-up
// profile; the receiver tables run per event and are not.
struct ShellTables {
    OrderedTable<ConstructionStep, ShellHost&> construction{"construction", StepTiming::Logged};
    OrderedTable<TeardownStep, ShellHost&> teardown{"teardown"};
    OrderedTable<CloseStep, ShellHost&> close{"close"};
    OrderedTable<ResizeStep, ShellHost&> resize{"resize"};
    OrderedTable<DisplayTimezoneStep, ShellHost&> displayTimezone{"display time zone", StepTiming::Logged};
    OrderedTable<RestoreStep, ShellHost&> restore{"workspace restore", StepTiming::Logged};
    OrderedTable<StartupKickStep, ShellHost&> startupKicks{"start-up kicks", StepTiming::Logged};
    OrderedTable<SkeletonStep, ShellHost&> skeleton{"skeleton", StepTiming::Logged};
    OrderedTable<GroupSymbolReceiver, ShellHost&, int, const QString&> groupSymbol{"link-group symbol"};
    OrderedTable<DockAddedReceiver, ShellHost&, ads::CDockWidget*> dockAdded{"dock added"};
    OrderedTable<DockFocusReceiver, ShellHost&, ads::CDockWidget*> dockFocus{"dock focus"};
    OrderedTable<DockFloatReceiver, ShellHost&> dockFloat{"dock float"};
    OrderedTable<InitialPanel, ShellHost&> initialPanels{"initial panels", StepTiming::Logged};
    OrderedTable<WireStep, ShellHost&> wire{"start-up wiring", StepTiming::Logged};
    OrderedTable<ConnectedReceiver, ShellHost&> connected{"stream connected"};
    OrderedTable<RttReceiver, ShellHost&, double> rtt{"stream round trip"};
    OrderedTable<FlowingReceiver, ShellHost&> flowing{"stream flowing"};
    OrderedTable<AuthRejectedReceiver, ShellHost&> authRejected{"stream auth rejected"};
    OrderedTable<SessionExpiredReceiver, ShellHost&> sessionExpired{"stream session expired"};
    OrderedTable<RoleChangedReceiver, ShellHost&> roleChanged{"stream role changed"};
    OrderedTable<FinalizeStep, ShellHost&> finalize{"finalize start-up", StepTiming::Logged};
    OrderedTable<FocusSymbolSource, const ShellHost&, QString&> focusSymbol{"focus symbol"};
    OrderedTable<StatusBarStep, ShellHost&, QStatusBar*> statusBar{"status bar", StepTiming::Logged};
    OrderedTable<MarqueeStep, ShellHost&, QToolBar*> marquee{"index marquee", StepTiming::Logged};
    OrderedTable<TrayEntry, ShellHost&, QMenu*> tray{"tray menu", StepTiming::Logged};
    OrderedTable<QuickStatsStep, ShellHost&> quickStats{"status-bar tick"};
    OrderedTable<AuthRefetchStep, ShellHost&> authRefetch{"sign-in refetch"};
    OrderedTable<TradeDayRollReceiver, ShellHost&, const QDate&> tradeDayRoll{"trade-day roll"};
    OrderedTable<SessionArcReceiver, ShellHost&, int, const QString&> sessionArc{"session arc"};
    OrderedTable<ArcChangeReceiver, ShellHost&, const QString&> arcChange{"session arc change"};
    OrderedTable<ThemeSwitchStep, ShellHost&, bool> themeSwitch{"interface theme switch"};
    OrderedTable<PreferencesAppliedStep, ShellHost&> preferencesApplied{"preferences applied"};
    OrderedTable<WindowEventStep, ShellHost&, QObject*, QEvent*, bool&> windowEvents{"window events"};
};

} // namespace quorvane
