// The rows of the self-test chain. Orders are the fixed chain positions: rows up to 27 run
// before logging exists, rows 28 to 160 after the start-up services, later rows after the
// start-up look. A new switch is one row here, its record in the CI table
// (testing/selftest/CiChainTable.cpp) and its CTest case in app/tests.
#include "app/switches/SelfTestSwitch.h"

#include "app/switches/AccountServiceSwitches.h"
#include "app/switches/AutoDeskSwitch.h"
#include "app/switches/BlackBoxSwitch.h"
#include "app/switches/CommandSwitches.h"
#include "app/switches/CopilotSwitches.h"
#include "app/switches/DelegatedSwitches.h"
#include "app/switches/DialogShotSwitch.h"
#include "app/switches/DomHonestySwitch.h"
#include "app/switches/ChartOpenSwitch.h"
#include "app/switches/ChartSwitches.h"
#include "app/switches/ChartGridSwitches.h"
#include "app/switches/ChartOverlaySwitches.h"
#include "app/switches/CryptoSwitches.h"
#include "app/switches/FeedSwitches.h"
#include "app/switches/FilmSwitches.h"
#include "app/switches/JournalSwitches.h"
#include "app/switches/JournalAnalyticsSwitches.h"
#include "app/switches/GammaSwitches.h"
#include "app/switches/TapeResearchSwitches.h"
#include "app/switches/WindTunnelSwitches.h"
#include "app/switches/GexLiveSwitch.h"
#include "app/switches/IngestBenchSwitch.h"
#include "app/switches/KbTradeSwitch.h"
#include "app/switches/MidiDeckSwitch.h"
#include "app/switches/PanelMeasureSwitches.h"
#include "app/switches/PaperSwitches.h"
#include "app/switches/PacketShotSwitch.h"
#include "app/switches/PlaybookShotSwitch.h"
#include "app/switches/OrderflowShotSwitches.h"
#include "app/switches/PanelShotSwitch.h"
#include "app/switches/LadderSwitches.h"
#include "app/switches/LevelSwitches.h"
#include "app/switches/LocalFeedSwitch.h"
#include "app/switches/MacroShotSwitches.h"
#include "app/switches/NarrationSwitches.h"
#include "app/switches/RenderSwitches.h"
#include "app/switches/RiskLockShotSwitch.h"
#include "app/switches/SectorShotSwitches.h"
#include "app/switches/VolTermShotSwitch.h"
#include "app/switches/DeskShotSwitches.h"
#include "app/switches/SplashShotSwitch.h"
#include "app/switches/StudySwitches.h"
#include "app/switches/OrderflowLazyDockSwitch.h"
#include "app/switches/TradingSwitches.h"
#include "app/switches/WorkspaceSwitches.h"
#include "app/switches/FillCaptureSwitches.h"
#include "app/switches/FixtureReaderSwitches.h"
#include "app/switches/SessionLogSwitch.h"
#include "app/switches/SoundSwitches.h"
#include "app/switches/ConnectionsShotSwitch.h"
#include "app/switches/SquawkSwitches.h"
#include "app/switches/StartupRuleSwitches.h"
#include "app/switches/StreamSwitches.h"
#include "app/switches/ToolsShotSwitches.h"
#include "app/switches/WallTestSwitch.h"
#include "app/switches/PrefsFilterSwitch.h"
#include "app/switches/VoiceSwitches.h"
#include "app/switches/VitalsSwitches.h"

namespace quorvane {

namespace {

// Each row holds its position, the environment variable that names the switch and the function to
// run. Rows stand in rising order without duplicates. The position is not the array index: 23 is
// unused, so the row at index 22 has order 24 and QUORVANE_RETRADETEST, order 137, sits at index
// 135. Look rows up by their order field. Moving a row across 27 or 160 changes which start-up
// stage it runs in, so a switch that needs the start-up services cannot take the free number 23.
constexpr SelfTestSwitch kChain[] = {
    {1, "QUORVANE_SIGNER_SELFTEST", &switches::runSignerSelfTest},
    {2, "QUORVANE_CRYPTOAGG_SELFTEST", &switches::runCryptoAggSelfTest},
    {3, "QUORVANE_CRYPTODEPTH_SELFTEST", &switches::runCryptoDepthSelfTest},
    {4, "QUORVANE_CRYPTOORDERTEST", &switches::runCryptoOrderTest},
    {5, "QUORVANE_MTBRIDGE_SELFTEST", &switches::runMtBridgeSelfTest},
    {6, "QUORVANE_BRACKETR_SELFTEST", &switches::runBracketRSelfTest},
    {7, "QUORVANE_HEDGEMODE_SELFTEST", &switches::runHedgeModeSelfTest},
    {8, "QUORVANE_TRAILGATE_SELFTEST", &switches::runTrailGateSelfTest},
    {9, "QUORVANE_OANDA_SELFTEST", &switches::runOandaSelfTest},
    {10, "QUORVANE_ALPACA_SELFTEST", &switches::runAlpacaSelfTest},
    {11, "QUORVANE_FIXSEQ_SELFTEST", &switches::runFixSeqSelfTest},
    {12, "QUORVANE_GPUCAPS_SELFTEST", &switches::runGpuCapsSwitch},
    {13, "QUORVANE_CRASHSTORE_SELFTEST", &switches::runCrashStoreSelfTest},
    {14, "QUORVANE_SFXBUNDLE", &switches::runSfxBundle},
    {15, "QUORVANE_AUTHFALLBACK", &switches::runAuthFallback},
    {16, "QUORVANE_MACUPDATETEST", &switches::runMacUpdateTest},
    {17, "QUORVANE_VOICEPACKTEST", &switches::runVoicePackTest},
    {18, "QUORVANE_VOICEPACKLIVETEST", &switches::runVoicePackLiveTest},
    {19, "QUORVANE_CHARTPOLLTEST", &switches::runChartPollTest},
    {20, "QUORVANE_CONFLUENCETEST", &switches::runConfluenceTest},
    {21, "QUORVANE_VITALSTEST", &switches::runVitalsTest},
    {22, "QUORVANE_VITALSWIRETEST", &switches::runVitalsWireTest},
    {24, "QUORVANE_GEXEXPTEST", &switches::runGexExpTest},
    {25, "QUORVANE_EDGARSHEETTEST", &switches::runEdgarSheetTest},
    {26, "QUORVANE_CALLOUTLOGTEST", &switches::runCalloutLogTest},
    {27, "QUORVANE_IPSIMPORTTEST", &switches::runIpsImportTest},
    {28, "QUORVANE_CONNECTIONSSHOT", &switches::runConnectionsShot},
    {29, "QUORVANE_CHATSHOT", &switches::runChatShot},
    {30, "QUORVANE_PANELSHOT", &switches::runPanelShot},
    {31, "QUORVANE_FREDSHOT", &switches::runFredShot},
    {32, "QUORVANE_MACROSHEETSHOT", &switches::runMacroSheetShot},
    {33, "QUORVANE_SECTORSHOT", &switches::runSectorShot},
    {34, "QUORVANE_SOUNDLABSHOT", &switches::runSoundLabShot},
    {35, "QUORVANE_COMMANDERSHOT", &switches::runCommanderShot},
    {36, "QUORVANE_SESSIONLOGTEST", &switches::runSessionLogTest},
    {37, "QUORVANE_FILMNOTETEST", &switches::runFilmNoteTest},
    {38, "QUORVANE_CONTRACTSPECSSHOT", &switches::runContractSpecsShot},
    {39, "QUORVANE_CODEXSHOT", &switches::runCodexShot},
    {40, "QUORVANE_CHARTV3SHOT", &switches::runChartV3Shot},
    {41, "QUORVANE_MACDSHOT", &switches::runMacdShot},
    {42, "QUORVANE_ALIVELAYERSHOT", &switches::runAliveLayerShot},
    {43, "QUORVANE_TRENDARCHITECTSHOT", &switches::runTrendArchitectShot},
    {44, "QUORVANE_STUDYTEST", &switches::runStudyTest},
    {45, "QUORVANE_STUDYMEMBERS", &switches::runStudyMembers},
    {46, "QUORVANE_STUDYVERTEST", &switches::runStudyVerTest},
    {47, "QUORVANE_ALERTSTUDYTEST", &switches::runAlertStudyTest},
    {48, "QUORVANE_LOCALFEEDTEST", &switches::runLocalFeedTest},
    {49, "QUORVANE_BOOKALERTTEST", &switches::runBookAlertTest},
    {50, "QUORVANE_HEATPODTEST", &switches::runHeatPodTest},
    {51, "QUORVANE_WORKSPACETEST", &switches::runWorkspaceTest},
    {52, "QUORVANE_PLUGINTEST", &switches::runPluginTest},
    {53, "QUORVANE_STUDYMKTTEST", &switches::runStudyMktTest},
    {54, "QUORVANE_LEVELSSHOT", &switches::runLevelsShot},
    {55, "QUORVANE_CHARTGRIDSHOT", &switches::runChartGridShot},
    {56, "QUORVANE_FLEETTEST", &switches::runFleetTest},
    {57, "QUORVANE_TOMBSTONETEST", &switches::runTombstoneTest},
    {58, "QUORVANE_CHARTOPENTEST", &switches::runChartOpenTest},
    {59, "QUORVANE_DOCKSAN", &switches::runDockSan},
    {60, "QUORVANE_DOCKRENAMETEST", &switches::runDockRenameTest},
    {61, "QUORVANE_LAZYDOCK", &switches::runLazyDock},
    {62, "QUORVANE_CHATSTREAM", &switches::runChatStream},
    {63, "QUORVANE_PRESETWS", &switches::runPresetWs},
    {64, "QUORVANE_GEXLIVE", &switches::runGexLive},
    {65, "QUORVANE_BLACKBOX", &switches::runBlackBox},
    {66, "QUORVANE_GEXSHOT", &switches::runGexShot},
    {67, "QUORVANE_GEXPROFILESHOT", &switches::runGexProfileShot},
    {68, "QUORVANE_PRESETSHOT", &switches::runPresetShot},
    {69, "QUORVANE_LEVELSCORECARDSHOT", &switches::runLevelScorecardShot},
    {70, "QUORVANE_GPU_SMOKE", &switches::runGpuSmoke},
    {71, "QUORVANE_GPUPARITY", &switches::runGpuParity},
    {72, "QUORVANE_INGEST_BENCH", &switches::runIngestBench},
    {73, "QUORVANE_WALLBOARDSHOT", &switches::runWallBoardShot},
    {74, "QUORVANE_MARQUEESHOT", &switches::runMarqueeShot},
    {75, "QUORVANE_SPOTLIGHTSHOT", &switches::runSpotlightShot},
    {76, "QUORVANE_DOMLOADTEST", &switches::runDomLoadTest},
    {77, "QUORVANE_TRADEBUS_TEST", &switches::runTradeBusTest},
    {78, "QUORVANE_RISKLOCKSHOT", &switches::runRiskLockShot},
    {79, "QUORVANE_DIALOGSHOT", &switches::runDialogShot},
    {80, "QUORVANE_PNLSHOT", &switches::runPnlShot},
    {81, "QUORVANE_MODIFYTEST", &switches::runModifyTest},
    {82, "QUORVANE_FLATTENTEST", &switches::runFlattenTest},
    {83, "QUORVANE_JOURNALTEST", &switches::runJournalTest},
    {84, "QUORVANE_JOURNALARCHIVETEST", &switches::runJournalArchiveTest},
    {85, "QUORVANE_WATCHFOLDER", &switches::runWatchFolderTest},
    {86, "QUORVANE_SIGCHECKTEST", &switches::runSigCheckTest},
    {87, "QUORVANE_WSAUTHTEST", &switches::runWsAuthTest},
    {88, "QUORVANE_LEVELALERTTEST", &switches::runLevelAlertTest},
    {89, "QUORVANE_CLASSICMIGRATETEST", &switches::runClassicMigrateTest},
    {90, "QUORVANE_DRAWINGTEST", &switches::runDrawingTest},
    {91, "QUORVANE_BOOTSENTINELTEST", &switches::runBootSentinelTest},
    {92, "QUORVANE_MINIMALTEST", &switches::runMinimalTest},
    {93, "QUORVANE_PRESENCETEST", &switches::runPresenceTest},
    {94, "QUORVANE_DOMFOLLOWTEST", &switches::runDomFollowTest},
    {95, "QUORVANE_DOMHONESTYTEST", &switches::runDomHonestyTest},
    {96, "QUORVANE_TABLECOPYTEST", &switches::runTableCopyTest},
    {97, "QUORVANE_MIDIDECKTEST", &switches::runMidiDeckTest},
    {98, "QUORVANE_AUTODESKTEST", &switches::runAutoDeskTest},
    {99, "QUORVANE_RISKLOCKTEST", &switches::runRiskLockTest},
    {100, "QUORVANE_BROKERGATETEST", &switches::runBrokerGateTest},
    {101, "QUORVANE_TRADEMARKTEST", &switches::runTradeMarkTest},
    {102, "QUORVANE_KBTRADETEST", &switches::runKbTradeTest},
    {103, "QUORVANE_PERFPANEL_TEST", &switches::runPerfPanelTest},
    {104, "QUORVANE_TICKGLASSTEST", &switches::runTickGlassTest},
    {105, "QUORVANE_KEYGLASSTEST", &switches::runKeyGlassTest},
    {106, "QUORVANE_PREFSFILTERTEST", &switches::runPrefsFilterTest},
    {107, "QUORVANE_PANELGATETEST", &switches::runPanelGateTest},
    {108, "QUORVANE_AUDIORETRYTEST", &switches::runAudioRetryTest},
    {109, "QUORVANE_LEAKSOAK", &switches::runLeakSoak},
    {110, "QUORVANE_DOMSHOT", &switches::runDomShot},
    {111, "QUORVANE_TPOSHOT", &switches::runTpoShot},
    {112, "QUORVANE_FPSHOT", &switches::runFpShot},
    {113, "QUORVANE_REPLAYTEST", &switches::runReplayTest},
    {114, "QUORVANE_GAMEFILMSHOT", &switches::runGameFilmShot},
    {115, "QUORVANE_JOURNALSHOT", &switches::runJournalShot},
    {116, "QUORVANE_PLAYBOOKEDGESHOT", &switches::runPlaybookEdgeShot},
    {117, "QUORVANE_REPORTCARDSHOT", &switches::runReportCardShot},
    {118, "QUORVANE_PACKETSHOT", &switches::runPacketShot},
    {119, "QUORVANE_PLAYBOOKSHOT", &switches::runPlaybookShot},
    {120, "QUORVANE_IMPORTTEST", &switches::runImportTest},
    {121, "QUORVANE_WALLTEST", &switches::runWallTest},
    {122, "QUORVANE_LEVELSTEST", &switches::runLevelsTest},
    {123, "QUORVANE_LEVELSCORETEST", &switches::runLevelScoreTest},
    {124, "QUORVANE_LEVELTOUCHTEST", &switches::runLevelTouchTest},
    {125, "QUORVANE_VOICETEST", &switches::runVoiceTest},
    {126, "QUORVANE_VOICEROUTERTEST", &switches::runVoiceRouterTest},
    {127, "QUORVANE_VOICEASSISTANTTEST", &switches::runVoiceAssistantTest},
    {128, "QUORVANE_SHIPWATCH", &switches::runShipWatchTest},
    {129, "QUORVANE_TAPECALLOUTSTEST", &switches::runTapeCalloutsTest},
    {130, "QUORVANE_TAPEREPLAY", &switches::runTapeReplay},
    {131, "QUORVANE_MAG7FP", &switches::runMag7Fp},
    {132, "QUORVANE_PANELRESOLVE", &switches::runPanelResolveTest},
    {133, "QUORVANE_FILLCLIP", &switches::runFillClip},
    {134, "QUORVANE_FILLSEAM", &switches::runFillSeam},
    {135, "QUORVANE_MECHTAGS", &switches::runMechTags},
    {136, "QUORVANE_FILLBOARDTEST", &switches::runFillBoardTest},
    {137, "QUORVANE_RETRADETEST", &switches::runRetradeTest},
    {138, "QUORVANE_PATTERNMEMORYTEST", &switches::runPatternMemoryTest},
    {139, "QUORVANE_GEXPROJTEST", &switches::runGexProjTest},
    {140, "QUORVANE_HEDGETAPETEST", &switches::runHedgeTapeTest},
    {141, "QUORVANE_EVALGYMTEST", &switches::runEvalGymTest},
    {142, "QUORVANE_EVALWINDOWTEST", &switches::runEvalWindowTest},
    {143, "QUORVANE_WINDTUNNELTEST", &switches::runWindTunnelTest},
    {144, "QUORVANE_CLIPEXPORTTEST", &switches::runClipExportTest},
    {145, "QUORVANE_ARABICSHAPETEST", &switches::runArabicShapeTest},
    {146, "QUORVANE_POPUPI18NTEST", &switches::runPopupI18nTest},
    {147, "QUORVANE_WINDTUNNELSHOT", &switches::runWindTunnelShot},
    {148, "QUORVANE_VOLTERMSHOT", &switches::runVolTermShot},
    {149, "QUORVANE_SECTORTRACESHOT", &switches::runSectorTraceShot},
    {150, "QUORVANE_PLANREPLAYTEST", &switches::runPlanReplayTest},
    {151, "QUORVANE_FILLQUALITYTEST", &switches::runFillQualityTest},
    {152, "QUORVANE_EXITEFFTEST", &switches::runExitEffTest},
    {153, "QUORVANE_SYMSEARCHTEST", &switches::runSymSearchTest},
    {154, "QUORVANE_LEVELSEXPECT", &switches::runLevelsExpect},
    {155, "QUORVANE_AUDIOWIRE", &switches::runAudioWire},
    {156, "QUORVANE_CHATTEST", &switches::runChatTest},
    {157, "QUORVANE_SQUAWKTEST", &switches::runSquawkTest},
    {158, "QUORVANE_VOICECONCAT", &switches::runVoiceConcat},
    {159, "QUORVANE_VOICEMODELSYNCTEST", &switches::runVoiceModelSyncTest},
    {160, "QUORVANE_ASRMODELSYNCTEST", &switches::runAsrModelSyncTest},
    {161, "QUORVANE_SPLASHSHOT", &switches::runSplashShot},
};

} // namespace

// Gives a read-only view of the table without copying it. The array has static storage, so the
// span stays valid for the whole run. The table itself is local to this source, which makes this
// function the way for other code to reach the rows, in the order written above.
std::span<const SelfTestSwitch> selfTestChain() { return kChain; }

} // namespace quorvane
