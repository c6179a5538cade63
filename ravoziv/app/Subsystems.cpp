// A new subsystem adds one line here, calling its own register function; it never edits the
// main window. The order of the lines does not matter: every table decides its own order.
#include "app/Subsystems.h"

#include "account/AccountWiring.h"
#include "account/PresenceWiring.h"
#include "account/UpdateWiring.h"

#include "app/ActionTargetsRegistration.h"
#include "app/CaptureLabelWiring.h"
#include "app/DeskGammaWiring.h"
#include "app/OptionsChainBrokers.h"
#include "app/MechanicalTagWiring.h"
#include "app/OrderflowThemeWiring.h"
#include "app/PanelSpotlightWiring.h"
#include "app/ShowTradeOnChart.h"
#include "app/StudyPluginWiring.h"
#include "app/StartupRefetchWiring.h"
#include "shell/startup/StartupKicks.h"

#include "analytics/AnalyticsPanels.h"
#include "chart/ChartDock.h"
#include "copilot/CopilotWiring.h"
#include "chart/ChartPanelRows.h"
#include "chart/ChartWorkspaceKeys.h"
#include "chart/ExtraCharts.h"
#include "chart/grid/ChartGridDock.h"
#include "journal/JournalWiring.h"
#include "journal/JournalPanelRows.h"
#include "journal/gallery/TradeGalleryWiring.h"
#include "journal/playbook/PlaybookWiring.h"
#include "levels/alerts/AlertsWiring.h"
#include "localfeed/LocalFeedWiring.h"
#include "options/OptionsPanelRows.h"
#include "options/gex/GexWiring.h"
#include "options/gex/ShipWatchWiring.h"
#include "options/windows/OptionsWindowsWiring.h"
#include "orderflow/DomDocks.h"
#include "orderflow/OrderflowPanelRows.h"
#include "orderflow/flowkit/OrderflowDocks.h"
#include "desk/DeskPanels.h"
#include "film/FilmRoom.h"
#include "taperesearch/TapeResearch.h"
#include "briefing/BriefingPanels.h"
#include "quant/QuantPanels.h"
#include "panels/CatalogRegistration.h"
#include "panels/DataPanelRows.h"
#include "panels/backtest/BacktestDocks.h"
#include "panels/indicators/IndicatorPanels.h"
#include "panels/filings/FilingsPanels.h"
#include "panels/research/ResearchPanels.h"
#include "panels/positioning/PositioningPanels.h"
#include "panels/rates/RatesPanels.h"
#include "panels/economy/EconomyPanels.h"
#include "panels/macro/MacroPanels.h"
#include "panels/xasset/CrossAssetPanels.h"
#include "panels/world_map/WorldMapPanels.h"
#include "preferences/PreferencesWiring.h"
#include "trading/panels/InitialTradingPanels.h"
#include "panels/scanners/ScannerDocks.h"
#include "render/gpu/GpuProbe.h"
#include "core/StartupProfile.h"
#include "shell/AppCore.h"
#include "shell/ShellTables.h"
#include "shell/commands/WindowCommands.h"
#include "shell/docks/ShellPanelRows.h"
#include "shell/feeds/WindowFeeds.h"
#include "shell/menus/MenuBar.h"
#include "shell/windows/SignInGateWiring.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "tools/ToolsWiring.h"
#include "trading/TradingDesk.h"
#include "trading/connections/ConnectionsWiring.h"
#include "trading/TradingPanelRows.h"
#include "trading/autodesk/AutoDeskWiring.h"
#include "trading/paper/PaperDesk.h"
#include "trading/planning/PlanningWiring.h"
#include "trading/panels/TradingPanels.h"
#include "trading/risk/CockpitVitalsWatch.h"
#include "voicedesk/SoundWiring.h"
#include "voicedesk/SquawkWiring.h"
#include "voicedesk/VoicedeskPanelRows.h"
#include "voicedesk/VoiceWiring.h"

namespace quorvane {

namespace {

// The probe child is started off the GUI thread's critical path; the policy refuses it on
// headless platforms before any process starts.
void registerGraphicsProbe(AppCore& core) {
    // Registering only stores this callback under the ScheduleGpuProbe step; no probe starts while
    // the subsystems are being installed. The callback runs when that construction step is reached
    // and a window is passed in. It ignores the window and captures nothing, so it holds no
    // reference to the core or to anything local to this function.
    core.tables().construction.fill(ConstructionStep::ScheduleGpuProbe,
                                    [](ShellHost&) { GpuProbe::ensureProbeAsync(); });
}

} // namespace

// Stands outside the unnamed namespaces because the entry also needs its address, to hand to
// AppCore::setWindowPanelRows. The signature therefore has to stay a plain function of the
// catalog. It can run twice on the same catalog, once through the entry and once through
// installSubsystems, so whatever is called from here must tolerate rows that are already present.
void installWindowPanelRows(PanelCatalog& catalog) {
    registerShellPanelRows(catalog);
    registerChartPanelRows(catalog);
    registerOrderflowPanelRows(catalog);
    registerOptionsPanelRows(catalog);
    // Not the same as registerTradingPanels in the table below. The functions called here receive
    // only the catalog and can do no more than work on its rows, while the table's functions
    // receive the whole core. A panel group that needs both has a line in each place, as trading,
    // journal and orderflow do.
    registerTradingPanelRows(catalog);
    registerJournalPanelRows(catalog);
    registerDataPanelRows(catalog);
    registerVoicedeskPanelRows(catalog);
}

namespace {

// Each subsystem's registration, a timed step of the start-up profile under its own name.
struct Registration {
    // Used as the label of the timed step and for nothing else; no lookup goes by it. The pointer
    // does not own its text, so it has to point at something that lives as long as the table, as a
    // string literal does.
    const char* name;
    // A bare function pointer, so an entry carries no state of its own and whatever a subsystem
    // needs must be reached through the core. It returns nothing, so the loop cannot learn that a
    // registration declined to do its work. The loop calls it without a null check; an entry
    // written with a name alone would leave it null and crash at start-up.
    void (*install)(AppCore&);
};
// The label is typed by hand and the compiler does not compare it with the function beside it, so
// a rename has to change both. Namespaces are left out of the label: menus::registerMenus is timed
// as registerMenus. The array takes its length from the entries, so adding one needs no count
// changed.
const Registration kRegistrations[] = {
    {"registerGraphicsProbe", &registerGraphicsProbe},
    {"registerWindowFeeds", &registerWindowFeeds},
    {"buildPanelCatalog", &buildPanelCatalog},
    {"registerChartDock", &registerChartDock},
    {"registerChartWorkspaceKeys", &registerChartWorkspaceKeys},
    {"registerLadderDocks", &registerLadderDocks},
    {"registerWorkspace", &registerWorkspace},
    {"registerCommandWiring", &registerCommandWiring},
    {"registerMenus", &menus::registerMenus},
    {"registerActionTargets", &registerActionTargets},
    {"registerStudyPlugins", &registerStudyPlugins},
    {"registerJournal", &registerJournal},
    {"registerFilmRoom", &registerFilmRoom},
    {"registerTapeResearch", &registerTapeResearch},
    {"registerTradeGallery", &registerTradeGallery},
    {"registerShowTradeOnChart", &registerShowTradeOnChart},
    {"registerPlaybook", &registerPlaybook},
    {"registerAlertsAndLevels", &registerAlertsAndLevels},
    {"registerTrading", &registerTrading},
    {"registerConnections", &registerConnections},
    {"registerPaper", &registerPaper},
    {"registerTradingPanels", &registerTradingPanels},
    {"registerInitialTradingPanels", &registerInitialTradingPanels},
    {"registerOrderflowWindows", &registerOrderflowWindows},
    {"registerMainWindowStartup", &startup::registerMainWindowStartup},
    {"registerStartupRefetch", &registerStartupRefetch},
    {"registerGammaSubsystem", &registerGammaSubsystem},
    {"registerAutoDesk", &registerAutoDesk},
    {"registerDeskGammaSource", &registerDeskGammaSource},
    {"registerMechanicalTags", &registerMechanicalTags},
    {"registerOrderflowTheme", &registerOrderflowTheme},
    {"registerOptionsWindows", &registerOptionsWindows},
    {"registerOptionsChainBrokers", &registerOptionsChainBrokers},
    {"registerChartGrid", &registerChartGrid},
    {"registerExtraCharts", &registerExtraCharts},
    {"registerSignInGate", &registerSignInGate},
    {"registerAccount", &registerAccount},
    {"registerCaptureLabel", &registerCaptureLabel},
    {"registerUpdates", &registerUpdates},
    {"registerPresence", &registerPresence},
    {"registerBacktests", &registerBacktests},
    {"registerScanners", &registerScanners},
    {"registerSound", &registerSound},
    {"registerCrossAssetPanels", &registerCrossAssetPanels},
    {"registerSquawk", &registerSquawk},
    {"registerVoice", &registerVoice},
    {"registerShipWatch", &registerShipWatch},
    {"registerCopilot", &registerCopilot},
    {"registerRatesPanels", &registerRatesPanels},
    {"registerEconomyPanels", &registerEconomyPanels},
    {"registerMacroPanels", &registerMacroPanels},
    {"registerLocalFeed", &registerLocalFeed},
    {"registerCockpitVitals", &registerCockpitVitals},
    {"registerIndicatorPanels", &registerIndicatorPanels},
    {"registerDeskPanels", &registerDeskPanels},
    {"registerFilingsPanels", &registerFilingsPanels},
    {"registerResearchPanels", &registerResearchPanels},
    {"registerPositioningPanels", &registerPositioningPanels},
    {"registerPlanning", &registerPlanning},
    {"registerWorldMapPanels", &registerWorldMapPanels},
    {"registerTools", &registerTools},
    {"registerPanelSpotlight", &registerPanelSpotlight},
    {"registerAnalytics", &registerAnalytics},
    {"registerPreferences", &registerPreferences},
    {"registerBriefingPanels", &registerBriefingPanels},
    {"registerQuantPanels", &registerQuantPanels},
};

} // namespace

// The window's panel rows go in before the first table entry runs, so a registration can count on
// finding them in the catalog. Nothing here remembers an earlier call: calling it again for the
// same core would run the whole table again.
void installSubsystems(AppCore& core) {
    // Already there when the entry named them for every core; a row is never added twice.
    startupprofile::timed("subsystems", "installWindowPanelRows", [&] { installWindowPanelRows(core.panels()); });
    // Entries run one after another from the top. The first pass times a step called
    // registerGraphicsProbe and calls that function with the core, which fills the
    // ScheduleGpuProbe step. The lambda holds r and core by reference, so it is only valid if run
    // within its own pass and must not be kept for later.
    for (const Registration& r : kRegistrations)
        startupprofile::timed("subsystems", r.name, [&] { r.install(core); });
}

} // namespace quorvane
