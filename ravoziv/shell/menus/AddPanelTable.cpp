// The fixed entries of the Add Panel menu, sub-menu by sub-menu in the order they are shown.
// Catalog panels are not listed here: the builder puts them first in the sub-menus that carry
// a category.
#include "shell/menus/MenuTables.h"

namespace quorvane::menus {
namespace {

using G = Gate;

// Holds the Add Panel menu as constant data: rows in arrays, the arrays gathered into two lists of
// sub-menus, and three accessors that hand the lists out as spans. A caller takes the first-level
// list, and for the Macro row, whose own rows are empty, goes on to the second-level list. A row
// names its panel by the text of an opener and not by a function, so a misspelt opener still
// compiles. The row arrays must stand above the lists that refer to them. Nothing here changes at
// run time, and the data is ready before any dynamic initialisation.
constexpr MenuEntry kApTrading[] = {
    {"Auto &Desk — Veylor trades her call-outs, on paper", nullptr, "onAddAutoDeskPanel", G::Always,
     TranslatedStatusTip,
     "A paper desk that rests orders in front of the morning walls and the overnight range, manages the bracket, "
     "journals every trade with a note. Armed by you; simulated fills.",
     nullptr},
    {"&Watchlist", "Ctrl+Shift+W", "onAddWatchlistPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Market &Board — ticker wall", "Ctrl+Shift+U", "onAddMarketBoardPanel", G::Always, EntryNone, nullptr,
     "A wall of names for any section of any market — US, Europe, China, and the list you build yourself."},
    {"&Order Entry", "Ctrl+Shift+O", "onAddOrderEntryPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Positions", "Ctrl+Shift+P", "onAddPositionsPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Zev ode Vaze  (chat / voice)", "Ctrl+/", "openChatWindow", G::Always, EntryNone, nullptr,
     "Type a question to the ship (no microphone needed) — or talk to it."},
    {"Or&ders", "Ctrl+Alt+U", "onAddOrdersPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Account", "Ctrl+Shift+A", "onAddAccountPanel", G::Always, EntryNone, nullptr, nullptr},
    // "Ctrl+Shift+L" belongs to the theme toggle; the alerts entry takes a key nothing else uses.
    {"A&lerts", "Ctrl+Alt+Shift+L", "onAddAlertsPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Position Si&ze Calculator", "Ctrl+Alt+Z", "onAddPositionCalcPanel", G::Always, EntryNone, nullptr, nullptr},
    {"R&isk Parity Calculator", nullptr, "onAddRiskParityPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Position &Sizing (risk calculator)", nullptr, "onAddPositionSizingPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Brac&ket Templates", nullptr, "onAddBracketTemplatePanel", G::Always, EntryNone, nullptr, nullptr},
    {"TWAP / V&WAP Slicer", nullptr, "onAddTwapSlicerPanel", G::DevPanels, EntryNone, nullptr, nullptr},
    {"Trade &Plan Checklist", nullptr, "onAddTradePlanPanel", G::Always, EntryNone, nullptr, nullptr},
};

// The first two rows pair TipIsBoth with a single text in the first slot and nullptr in the
// second; keep flag and slots together when copying them. Long texts are adjacent literals that
// the language joins as they stand, so the space before a closing quote matters: "Chart " and
// "Grid to tile them." would otherwise read "ChartGrid". Opener names can mislead here: the row
// titled Multi-Chart opens onAddChartGridPanel, while onAddMultiChartPanel belongs to the Quad
// Chart. Spread Chart and Pair Spread are likewise two separate panels.
constexpr MenuEntry kApCharts[] = {
    {"&Chart (add another)", nullptr, "onAddAnotherChartV3", G::Always, TipIsBoth,
     "Open a chart. Click again to add another independent chart (each its own symbol/timeframe) — or use Chart "
     "Grid to tile them.",
     nullptr},
    {"Chart &Grid (Multi-Chart) — multiple charts side by side", nullptr, "onAddChartGridPanel", G::Always, TipIsBoth,
     "Tile several chart panes side by side, each its own symbol/timeframe.", nullptr},
    {"Object &Tree (drawings && studies)", nullptr, "onAddObjectTreePanel", G::Always, EntryNone, nullptr, nullptr},
    {"Re&play", "Ctrl+Alt+R", "onAddReplayPanel", G::Always, EntryNone, nullptr, nullptr},
    {"S&pread Chart (Pair trading + Z-score)", "Ctrl+Alt+/", "onAddSpreadChartPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Quad Chart (1m/5m/15m/1h)", "Ctrl+Alt+Q", "onAddMultiChartPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Pair S&pread (z-score, mean-reversion)", nullptr, "onAddPairSpreadPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Au&to S/R (pivot-cluster detector)", nullptr, "onAddSRDetectorPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Pattern Recogni&tion (swing structure)", nullptr, "onAddPatternRecognitionPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Anchored VWAP", nullptr, "onAddAnchoredVwapPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Regression Channel", nullptr, "onAddRegressionChannelPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Fibonacci Retracement", nullptr, "onAddFibonacciPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Pi&vot Points", nullptr, "onAddPivotPointsPanel", G::Always, EntryNone, nullptr, nullptr},
};

// Figures in a title are plain text. A row has no field for parameters, so editing "12/26/9"
// relabels the MACD entry and leaves the panel's periods alone. Titles such as "BB ∩ KC" hold
// characters outside ASCII, so the text has to be read as UTF-8: β is two bytes there, and a
// Latin-1 reading would show two wrong characters in its place.
constexpr MenuEntry kApIndicators[] = {
    {"&β-Weighted Δ Exposure", nullptr, "onAddBetaDeltaPanel", G::Always, EntryNone, nullptr, nullptr},
    {"S&queeze (BB ∩ KC)", nullptr, "onAddSqueezePanel", G::Always, EntryNone, nullptr, nullptr},
    {"Cumulative Volume &Delta", nullptr, "onAddCvdPanel", G::Always, EntryNone, nullptr, nullptr},
    {"MAC&D (12/26/9)", nullptr, "onAddMacdPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Donchian C&hannels", nullptr, "onAddDonchianPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Sto&chastic Oscillator", nullptr, "onAddStochasticPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Ichimoku Cloud", nullptr, "onAddIchimokuPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Williams %&R", nullptr, "onAddWilliamsRPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&On-Balance Volume", nullptr, "onAddObvPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Cho&ppiness Index", nullptr, "onAddChoppinessPanel", G::Always, EntryNone, nullptr, nullptr},
};

// In Qt menu text one ampersand marks the next character as the mnemonic and a doubled one prints
// an ampersand. "&Time && Sales" therefore shows as "Time & Sales" with T marked, and "T&&S" shows
// as "T&S". A single ampersand in the middle would vanish and mark the character after it. The
// full and the minimal DOM are separate rows with their own openers, onAddAnotherDomV2 and
// onAddMinimalDomV2.
constexpr MenuEntry kApOrderFlow[] = {
    {"&Time && Sales", "Ctrl+Shift+T", "onAddTimeSalesPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&TPO (Multi-period profile)", "Ctrl+Alt+T", "onAddTpoV2Panel", G::Always, EntryNone, nullptr, nullptr},
    {"&Footprint (Per-bar volume profile)", "Ctrl+Alt+F", "onAddFootprintV2Panel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&DOM (Multi-lane depth ladder)", "Ctrl+Alt+D", "onAddAnotherDomV2", G::Always, EntryNone, nullptr, nullptr},
    {"Add &Minimal DOM (ladder only)", nullptr, "onAddMinimalDomV2", G::Always, EntryNone, nullptr, nullptr},
    {"&Reconstructed Tape (Full T&&S feed)", "Ctrl+Alt+S", "onAddReconTapePanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Vol&ume Profile (Session VP)", "Ctrl+Alt+V", "onAddVolumeProfilePanel", G::Always, EntryNone, nullptr, nullptr},
    {"Order Flow Gau&ge", nullptr, "onAddOrderflowGaugePanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Latency Monitor", nullptr, "onAddLatencyMonitorPanel", G::Always, EntryNone, nullptr, nullptr},
};

// No key is used twice in this file, and new rows should keep it so: Qt treats a key shared by two
// active shortcuts in one window as ambiguous and triggers neither normally. The margins are
// narrow. Ctrl+Alt+L here is the Vol Cone, one Shift away from the Alerts key Ctrl+Alt+Shift+L.
// The Gamma Stream row carries a text in the first slot with EntryNone, so a text there doesn't
// require a flag.
constexpr MenuEntry kApOptions[] = {
    {"&Gamma Stream (GEX ladder)", nullptr, "onAddAnotherGexProfile", G::Always, EntryNone,
     "Per-strike dealer gamma: walls, flip, regime. Click again for another independent panel pinned to a different "
     "book.",
     nullptr},
    {"&Options Chain", "Ctrl+Shift+C", "onAddOptionsChainPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Options &Greeks Dashboard", "Ctrl+Alt+G", "onAddOptionsGreeksPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Strategy &Builder (Multi-leg options)", "Ctrl+Alt+X", "onAddStrategyBuilderPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Vol Surface (IV heatmap)", "Ctrl+Alt+I", "onAddVolSurfacePanel", G::Always, EntryNone, nullptr, nullptr},
    {"Vol C&one (realized vol percentile)", "Ctrl+Alt+L", "onAddVolConePanel", G::Always, EntryNone, nullptr, nullptr},
    {"Aggre&gate Greeks (portfolio)", nullptr, "onAddAggregateGreeksPanel", G::Always, EntryNone, nullptr, nullptr},
    {"3D Vo&l Surface (isometric)", nullptr, "onAddVolSurface3DPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Options Pa&yoff (strategy P&&L)", nullptr, "onAddOptionsPayoffPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Vol Forecast (EWMA + √t)", nullptr, "onAddVolForecastPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Gr&eeks Slide (what-if)", nullptr, "onAddGreeksSlidePanel", G::Always, EntryNone, nullptr, nullptr},
};

// Short Interest carries SeparatorBefore, the one separator in these tables. It splits the list
// into the eight rows above it and the rest below. The flag belongs to the row and not to a
// position: moving Short Interest moves the line with it, and a row inserted directly before it
// joins the upper group. "Follows symbol" in a title is wording for the user; the row holds
// nothing that links a panel to a symbol. The same goes for limits quoted in the texts, such as
// "up to eight quarters" or "0-100".
constexpr MenuEntry kApStocks[] = {
    {"&Intel Screen — the scored morning screen", nullptr, "onAddIntelScreenPanel", G::Always, EntryNone,
     "Every scanned stock scored 0-100 with the components printed", nullptr},
    {"&Financials Sheet (income / balance / cash flow — follows symbol)", nullptr, "onAddFinancialsSheetPanel",
     G::Always, EntryNone,
     "As-filed SEC statements, up to eight quarters across, with margins, free cash flow, YoY and a trend per line.",
     nullptr},
    {"Corporate &Blueprint (structure schematic — follows symbol)", nullptr, "onAddCorporateBlueprintPanel", G::Always,
     EntryNone,
     "The company as a drawn schematic: every filed subsidiary with its jurisdiction, offshore entities flagged, and "
     "who holds the shares.",
     nullptr},
    {"Stock &Screener (find companies by their filed numbers)", nullptr, "onAddStockScreenerPanel", G::Always,
     EntryNone,
     "Screen the whole US market on as-filed SEC fundamentals, then click a row to walk the desk to that company.",
     nullptr},
    {"Stock Score&card (Piotroski F + Altman Z — follows symbol)", nullptr, "onAddStockScorecardPanel", G::Always,
     EntryNone,
     "Published scores computed on as-filed SEC annuals, with every input shown. Analysis, not investment advice.",
     nullptr},
    {"&Peer Comparison (against its own SIC peers — follows symbol)", nullptr, "onAddPeerComparisonPanel", G::Always,
     EntryNone, nullptr, nullptr},
    {"Fund &Browser (13F — what each manager holds)", nullptr, "onAddFundBrowserPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Dark Pool Venues (FINRA ATS, by venue)", nullptr, "onAddDarkPoolPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Short &Interest (Squeeze risk)", nullptr, "onAddShortInterestPanel", G::Always, SeparatorBefore, nullptr,
     nullptr},
    {"F&undamentals (FA/DES — follows symbol)", nullptr, "onAddFundamentalsPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Institutional &Ownership (13F/HDS — follows symbol)", nullptr, "onAddInstitutionalOwnershipPanel", G::Always,
     EntryNone, nullptr, nullptr},
    {"Insider &Activity (Form 4 — follows symbol)", nullptr, "onAddInsiderActivityPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"10-K &Diff (this year vs last — follows symbol)", nullptr, "onAddFilingDiffPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Activist Sta&kes (13D radar)", nullptr, "onAddActivistStakesPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Analyst &Ratings (ANR — follows symbol)", nullptr, "onAddAnalystRatingsPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Penny Scanner (all-in-one)", nullptr, "onAddPennyScannerPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Trading &Halts (live LUDP / news / regulatory)", nullptr, "onAddHaltsPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Catalyst &Feed (regulatory filings — ahead of the news)", nullptr, "onAddCatalystFeedPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Short Sale Heat &Map (daily short volume)", nullptr, "onAddShortVolumePanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Reg &SHO Status (threshold + SSR uptick)", nullptr, "onAddRegShoPanel", G::Always, EntryNone, nullptr, nullptr},
    {"FTD Pre&ssure (fails-to-deliver)", nullptr, "onAddFtdPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Security Mas&ter (FIGI/LEI/SIC — follows symbol)", nullptr, "onAddSecurityMasterPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"&Wikipedia Buzz (attention signal — follows symbol)", nullptr, "onAddWikiBuzzPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Corporate Ac&tions (splits / CUSIP / schemes)", nullptr, "onAddCorpActionsFeedPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"&IPO / M&&A Pipeline (S-1 / 424B4 / DEFM14A)", nullptr, "onAddIpoPipelinePanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Capital &Returns (dividends + buybacks — follows symbol)", nullptr, "onAddCapitalReturnsPanel", G::Always,
     EntryNone, nullptr, nullptr},
    {"FDA Catal&yst Rail (approvals + recalls)", nullptr, "onAddFdaCatalystPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Earnings Calendar (Upcoming reports)", "Ctrl+Alt+Shift+E", "onAddEarningsCalendarPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Pre&-Market Scanner (Gappers + RVOL)", "Ctrl+Alt+Shift+M", "onAddPreMarketScannerPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Sy&mbol Profile (single-ticker dashboard)", nullptr, "onAddSymbolProfilePanel", G::Always, EntryNone, nullptr,
     nullptr},
};

// The last two titles have no ampersand, so they get no marked letter; a title is valid without
// one. A panel's place is decided by the array that lists it and not by its name: Risk Parity and
// the risk-based Position Sizing calculator have "risk" in their titles yet sit in the Trading
// array. R is used with three modifier sets across the file: Ctrl+Alt+R for Replay, Ctrl+Shift+R
// for the Scanner and Ctrl+Alt+Shift+R here.
constexpr MenuEntry kApRisk[] = {
    {"&Risk Dashboard (Exposure + DD)", "Ctrl+Alt+Shift+R", "onAddRiskDashboardPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Risk of R&uin (Vince + Monte Carlo)", nullptr, "onAddRiskOfRuinPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Trail-Stop Manager", nullptr, "onAddTrailStopPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Concentration Risk", nullptr, "onAddConcentrationRiskPanel", G::Always, EntryNone, nullptr, nullptr},
};

// The two rows with keys add Shift to keys used elsewhere: Ctrl+Alt+S opens the Reconstructed Tape
// and Ctrl+Alt+W the News Feed, while the same letters with Shift open Stat-Arb and Walk-Forward.
// Dropping Shift from either would make a clash. The Regime Classifier and HMM Regime rows have
// similar titles but different openers, so check the opener and not the title when changing one.
constexpr MenuEntry kApQuant[] = {
    {"Stat-&Arb Scanner (cross-pair Z-score)", "Ctrl+Alt+Shift+S", "onAddStatArbScannerPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"&Walk-Forward Analyzer (IS/OOS Sharpe)", "Ctrl+Alt+Shift+W", "onAddWalkForwardPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"&Monte Carlo (forecast fan)", nullptr, "onAddMonteCarloPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Cointegratio&n (Engle-Granger ADF)", nullptr, "onAddCointegrationPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Market Regi&me Classifier", nullptr, "onAddRegimeClassifierPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Hurst / DFA (persistence)", nullptr, "onAddHurstDfaPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Gran&ger Causality (lead-lag)", nullptr, "onAddGrangerPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Kalman &Hedge Ratio (dynamic β)", nullptr, "onAddKalmanHedgePanel", G::Always, EntryNone, nullptr, nullptr},
    {"FFT Periodo&gram (dominant cycles)", nullptr, "onAddFftPeriodogramPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&CUSUM Change Points", nullptr, "onAddCusumPanel", G::Always, EntryNone, nullptr, nullptr},
    {"An&omaly Detector", nullptr, "onAddAnomalyDetectorPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&HMM Regime (EM + Viterbi)", nullptr, "onAddHmmRegimePanel", G::Always, EntryNone, nullptr, nullptr},
};

// Two of the four rows are gated by G::DevPanels and two by G::Always, so with that gate shut the
// sub-menu still has Time-of-Day and Slippage. The marked letters k, B, a and p are all different;
// the doubled ampersand in "P&&L" prints one and marks nothing. Backtest and Backtest Results are
// separate panels whose openers differ by one word.
constexpr MenuEntry kApPerformance[] = {
    {"Bac&ktest", "Ctrl+Alt+B", "onAddBacktestPanel", G::DevPanels, EntryNone, nullptr, nullptr},
    {"&Backtest Results (Sharpe/Sortino/DD)", "Ctrl+Alt+Shift+K", "onAddBacktestResultsPanel", G::DevPanels, EntryNone,
     nullptr, nullptr},
    {"Time-of-D&ay Heatmap (hour × day P&&L)", nullptr, "onAddTodHeatmapPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Sli&ppage Analyzer (fill quality)", nullptr, "onAddSlippageAnalyzerPanel", G::Always, EntryNone, nullptr,
     nullptr},
};

// This array and the nine after it, up to the crypto one, are reached through kApMacroSubs and not
// from the first-level list; naming one in both lists would show its rows twice. The marked
// letters are T, R, M, F, Y and p, with no repeats: Yield Curve has Y, so Yield Spreads marks its
// p. A new row should pick a letter outside that set, since Qt merely steps between entries that
// share one.
constexpr MenuEntry kApRates[] = {
    {"&TIPS Breakeven && Real Yield (inflation-implied)", nullptr, "onAddTipsBreakevenPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Reverse &Repo / RRP (daily ops)", nullptr, "onAddNyFedRrpPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Money Market Funds (AUM + repo plumbing / RRP)", nullptr, "onAddMmfMonitorPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Funding && Repo Monitor (SOFR/SOMA/QT)", nullptr, "onAddFedFundingPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Yield Curve (UST 1M..30Y)", "Ctrl+Alt+Shift+Y", "onAddYieldCurvePanel", G::Always, EntryNone, nullptr, nullptr},
    {"Yield S&preads (rolling)", nullptr, "onAddYieldSpreadPanel", G::Always, EntryNone, nullptr, nullptr},
};

// The dashes in "Fed B/S − TGA − RRP" are minus signs and not ASCII hyphens, so a text search
// typed with a hyphen won't find this title. "60+ banks" is wording, not a count taken from any
// list. The dollar swaps row opens onAddFxSwapLinesPanel, so a search for the title's words won't
// lead to its opener.
constexpr MenuEntry kApLiquidity[] = {
    {"Central &Bank Monitor (60+ banks · speeches)", nullptr, "onAddCentralBankPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Net &Liquidity (Fed B/S − TGA − RRP)", nullptr, "onAddNetLiquidityPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Money Supply / M2 (growth + velocity)", nullptr, "onAddMoneySupplyPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"USD &Liquidity Swaps (dollar-funding stress)", nullptr, "onAddFxSwapLinesPanel", G::Always, EntryNone, nullptr,
     nullptr},
};

// These are plain rows: no key, no text, no flag and no special gate. A plain row still writes out
// all seven values, with nullptr for the key and both texts, which keeps the positions easy to
// compare. Two titles mention recession, but Recession Watch opens onAddRecessionPanel and
// National Activity opens onAddNationalActivityPanel. Leading Indicators opens onAddOecdCliPanel.
// The "2% target" is label text and sets nothing in the panel.
constexpr MenuEntry kApGrowth[] = {
    {"&Housing Dashboard (mortgage rates + home prices)", nullptr, "onAddHousingPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Recession &Watch (prob + Sahm + curve spreads)", nullptr, "onAddRecessionPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Leading Indicators (CLI · G7 + EM)", nullptr, "onAddOecdCliPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Economic S&urprise Index (actual vs expected)", nullptr, "onAddEconSurprisePanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Inflation Monitor (CPI/PCE/PPI YoY vs 2% target)", nullptr, "onAddInflationMonitorPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"&GDP Nowcast (live current-quarter growth)", nullptr, "onAddGdpNowcastPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&National Activity (recession signal)", nullptr, "onAddNationalActivityPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Jobless Claims (weekly initial + continuing)", nullptr, "onAddJoblessClaimsPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Consumer &Pulse (retail sales + sentiment)", nullptr, "onAddConsumerPulsePanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Industrial Production (output + capacity)", nullptr, "onAddIndustrialProductionPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"&Business Pulse (expectations + uncertainty)", nullptr, "onAddBusinessPulsePanel", G::Always, EntryNone, nullptr,
     nullptr},
};

// Compare "C&DS" with the "S&&P" used further down: the single ampersand disappears and marks D,
// giving "CDS", while the doubled one stays visible, giving "S&P". Three titles begin with Bank,
// and a fourth speaks of stress as Bank Stress does, yet each has its own opener;
// onAddBankStressPanel and onAddFinancialStressPanel are the pair most easily mixed up.
constexpr MenuEntry kApCredit[] = {
    {"&Credit Spreads", nullptr, "onAddCreditSpreadsPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Bank Stress &Monitor (bank failures)", nullptr, "onAddBankStressPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Bank &Financials Screener (uninsured deposits)", nullptr, "onAddBankFinancialsPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"C&DS Activity Monitor (credit-swap flow)", nullptr, "onAddCdsPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Financial &Stress Index (composite + sub-indices)", nullptr, "onAddFinancialStressPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Bank &Credit / Lending", nullptr, "onAddBankCreditPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Loan &Delinquency (credit quality)", nullptr, "onAddLoanDelinquencyPanel", G::Always, EntryNone, nullptr,
     nullptr},
};

// Debt Cost and Debt Composition list the same security types in brackets but open different
// panels, so the bracketed part can't serve to identify a row. The marked letters g, D, C, B, A
// and P don't repeat; the wire marks the g inside "Regulatory". Fiscal Pulse opens
// onAddTreasuryFiscalPanel, one of three openers here that start with onAddTreasury.
constexpr MenuEntry kApFiscal[] = {
    {"Re&gulatory Wire (rules + filings + enforcement)", nullptr, "onAddRegulatoryPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Federal &Debt Cost (avg coupon by Bills/Notes/Bonds/TIPS/FRN)", nullptr, "onAddFederalDebtCostPanel", G::Always,
     EntryNone, nullptr, nullptr},
    {"Debt &Composition (Bills/Notes/Bonds/TIPS/FRN mix)", nullptr, "onAddDebtCompositionPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Treasury &Buybacks (operations + demand ratio)", nullptr, "onAddTreasuryBuybacksPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Treasury &Auctions (bid-to-cover demand tape)", nullptr, "onAddTreasuryAuctionsPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Fiscal &Pulse (Debt/TGA/Avg-Rate)", nullptr, "onAddTreasuryFiscalPanel", G::Always, EntryNone, nullptr, nullptr},
};

// World Map and FX Strength use Ctrl+Alt+Shift with G and F. Without Shift those keys belong to
// the Options Greeks and the Footprint, so all the modifiers must stay. Some openers use other
// words than their titles: the Global Macro Matrix opens onAddIntlMacroPanel and the FX Strength
// Meter opens onAddCurrencyStrengthPanel. Correlated Markets says that it follows the traded
// symbol, but the row passes no symbol; it differs from its neighbours in text alone.
constexpr MenuEntry kApGlobal[] = {
    {"&World Map", "Ctrl+Alt+Shift+G", "onAddWorldMapPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&FX Strength Meter (USD/EUR/...)", "Ctrl+Alt+Shift+F", "onAddCurrencyStrengthPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"FX &Matrix (G8 cross grid)", nullptr, "onAddFxMatrixPanel", G::Always, EntryNone, nullptr, nullptr},
    {"C&orrelated Markets (follows the traded symbol)", nullptr, "onAddCorrelatedMarketsPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Global Macro Matri&x (G7 + EM: GDP/CPI/unemp)", nullptr, "onAddIntlMacroPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Confidence &Heatmap (business + consumer, G7+EM)", nullptr, "onAddConfidenceHeatmapPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Bra&zil Focus (EM survey: Selic/IPCA/BRL/GDP)", nullptr, "onAddBrazilFocusPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&EU Macro (HICP + unemployment league table)", nullptr, "onAddEuMacroPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"C&hokepoint Monitor (Shipping straits)", nullptr, "onAddChokepointPanel", G::Always, EntryNone, nullptr, nullptr},
};

// The keys here mix three modifier patterns because neighbouring combinations are taken:
// Ctrl+Alt+B is Backtest, Ctrl+Alt+D is the DOM and Ctrl+Alt+Shift+M is the Pre-Market Scanner.
// Check all the tables before normalising one. The Correlation Matrix and the Network Graph are
// separate panels, the second opened by onAddCorrNetPanel. Instruments named in brackets, such as
// DXY or VIX, are label text and don't choose what the dashboard loads.
constexpr MenuEntry kApEquities[] = {
    {"Sector &Heatmap", "Ctrl+Shift+H", "onAddSectorHeatmapPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Market &Breadth", "Ctrl+Alt+Shift+B", "onAddBreadthScannerPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Correlation Matrix (N×N heatmap)", "Ctrl+Alt+M", "onAddCorrelationMatrixPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Sector Rotation (RS vs SPY)", nullptr, "onAddSectorRotationPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Macro &Dashboard (DXY/10Y/VIX/Gold/Oil/BTC)", "Ctrl+Alt+Shift+D", "onAddMacroDashboardPanel", G::Always,
     EntryNone, nullptr, nullptr},
    {"Sector &Treemap (S&&P 500 sectors)", nullptr, "onAddSectorTreemapPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Beta Tracker (vs SPY)", nullptr, "onAddBetaTrackerPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Market &Internals (A/D + Arms)", nullptr, "onAddMarketInternalsPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Correlation &Network Graph", nullptr, "onAddCorrNetPanel", G::Always, EntryNone, nullptr, nullptr},
};

// The marked letters E, V, n, R and C are all different; the calendar marks the n in "Calendar"
// because C and E serve other rows. That row opens onAddOpexPanel, though its title says
// Expiration Calendar. Volatility Term Structure is listed here and not beside the Vol Surface
// rows of the Options sub-menu, so look in both arrays when working on volatility panels.
constexpr MenuEntry kApPositioning[] = {
    {"&ETF Flows", nullptr, "onAddEtfFlowsPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Volatility Term Structure (VIX curve + SKEW)", nullptr, "onAddVolTermPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Expiration Cale&ndar (OPEX / quad-witch / VIX settle)", nullptr, "onAddOpexPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Put/Call &Ratio", nullptr, "onAddPutCallRatioPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&COT Report (Managed money)", nullptr, "onAddCotReportPanel", G::Always, EntryNone, nullptr, nullptr},
};

// The scanner-preset sub-menu follows this entry; the builder adds it.
constexpr MenuEntry kApCatalysts[] = {
    {"Pre&diction Markets", nullptr, "onAddPredictionMarketsPanel", G::Always, EntryNone, nullptr, nullptr},
};

// Crypto and energy rows share one array because they share one sub-menu, and its single category,
// "Crypto", stands for both halves. Perp Funding uses Ctrl+Alt+Shift+P, while Ctrl+Shift+P without
// Alt opens Positions. The funding row's opener is onAddCryptoFundingPanel; onAddFedFundingPanel
// is the repo monitor in the Rates array.
constexpr MenuEntry kApCrypto[] = {
    {"Perp F&unding (Multi-Exchange)", "Ctrl+Alt+Shift+P", "onAddCryptoFundingPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Deribit Crypto Options (IV term structure — BYOD)", nullptr, "onAddDeribitOptionsPanel", G::Always, EntryNone,
     nullptr, nullptr},
    {"Crypto &Open Interest (OKX perps — BYOD)", nullptr, "onAddCryptoOiPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Grid Price Map (NYISO power LMP — BYOD)", nullptr, "onAddGridLmpPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Stablecoin &Peg Monitor", nullptr, "onAddStablecoinPegPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Energy Inventories (crude/products/natgas)", nullptr, "onAddEnergyPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Petroleum &Demand (implied / product supplied)", nullptr, "onAddProductSuppliedPanel", G::Always, EntryNone,
     nullptr, nullptr},
};

// Engine Diagnostics is the one row in the file gated by G::Dev, a different gate from the
// G::DevPanels used for the slicer and the backtests, so don't merge the two. Its opener is
// onAddKitchenSinkPanel. "Session &P&&L" is read from left to right: the first ampersand marks P
// and the next two print one, giving "Session P&L". Several rows call themselves scanners, namely
// Scanner, Trade Ideas and Watchlist Filter, and each opens its own panel. The same holds for
// Morning Packet and Daily Briefing.
constexpr MenuEntry kApWorkflow[] = {
    {"Engine &Diagnostics", "Ctrl+Shift+K", "onAddKitchenSinkPanel", G::Dev, EntryNone, nullptr, nullptr},
    {"Morning &Packet (pre-session briefing)", nullptr, "onAddMorningPacketPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Market Clock", "Ctrl+Shift+M", "onAddMarketClockPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Sound &Lab", nullptr, "onAddSoundLabPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Commander Profile", nullptr, "onAddCommanderProfilePanel", G::Always, EntryNone, nullptr, nullptr},
    {"Contract &Specs", nullptr, "onAddContractSpecsPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Ship's Code&x (databank)", nullptr, "onAddCodexPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Symbol &Quote", "Ctrl+Shift+Q", "onAddSymbolQuotePanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Economic Calendar", "Ctrl+Shift+E", "onAddEconCalendarPanel", G::Always, EntryNone, nullptr, nullptr},
    {"S&canner", "Ctrl+Shift+R", "onAddScannerPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Over&view (Multi-symbol grid)", "Ctrl+Alt+O", "onAddOverviewPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Notes (Per-symbol traders' notes)", "Ctrl+Alt+N", "onAddNotesPanel", G::Always, EntryNone, nullptr, nullptr},
    {"News &Feed (Symbol-tagged wire)", "Ctrl+Alt+W", "onAddNewsFeedPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Session &Stats (HOD/LOD/IB)", "Ctrl+Alt+Shift+I", "onAddSessionStatsPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Session &P&&L (day P&&L, avg win/loss, drawdown)", nullptr, "onAddPnlStripPanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"&Log Viewer (tail ravoziv.log)", nullptr, "onAddLogViewerPanel", G::Always, EntryNone, nullptr, nullptr},
    {"D&aily Briefing (morning summary)", nullptr, "onAddDailyBriefingPanel", G::Always, EntryNone, nullptr, nullptr},
    {"Symbol Co&mpare (normalized overlay)", nullptr, "onAddSymbolComparePanel", G::Always, EntryNone, nullptr,
     nullptr},
    {"Trade &Ideas (signal scanner)", nullptr, "onAddTradeIdeaPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&News Alerter (keyword toast)", nullptr, "onAddNewsAlerterPanel", G::Always, EntryNone, nullptr, nullptr},
    {"&Watchlist Filter (predicate scanner)", nullptr, "onAddWatchlistFilterPanel", G::Always, EntryNone, nullptr,
     nullptr},
};

// The second level under Macro: a title, a category and the fixed rows. The category is a plain
// key without ampersands and is separate from the title, so "Global && F&X" can be reworded while
// "Global" stays. Changing a category is the riskier edit, since catalog panels are placed by it.
// All ten sub-menus have one, so even Catalysts, with a single fixed row, can show more entries.
// The marked letters R, L, G, C, F, X, E, P, t and y don't repeat.
constexpr SubMenu kApMacroSubs[] = {
    {"&Rates && Curve", "Rates", kApRates},
    {"&Liquidity && Central Banks", "Liquidity", kApLiquidity},
    {"&Growth && Inflation", "Growth", kApGrowth},
    {"&Credit && Stress", "Credit", kApCredit},
    {"&Fiscal && Government", "Fiscal", kApFiscal},
    {"Global && F&X", "Global", kApGlobal},
    {"&Equities && Breadth", "Equities", kApEquities},
    {"&Positioning && Options", "Positioning", kApPositioning},
    {"Ca&talysts && Securities", "Catalysts", kApCatalysts},
    {"Crypto && Energ&y", "Crypto", kApCrypto},
};

// The first level of Add Panel. Macro's row list is {} because its content is the second level in
// kApMacroSubs; an empty span also avoids a zero-length array, which C++ doesn't allow. Of these
// eleven sub-menus just Workflow carries a category, so giving another one a category would open
// it to catalog panels. Each span takes its length from the array's type, so adding a row to an
// array needs no count changed here.
constexpr SubMenu kApSubs[] = {
    {"&Trading", nullptr, kApTrading},
    {"&Charts", nullptr, kApCharts},
    {"&Indicators", nullptr, kApIndicators},
    {"Order &Flow", nullptr, kApOrderFlow},
    {"&Options", nullptr, kApOptions},
    {"&Stocks", nullptr, kApStocks},
    {"&Risk", nullptr, kApRisk},
    {"&Quant", nullptr, kApQuant},
    {"&Performance", nullptr, kApPerformance},
    {"&Macro", nullptr, {}},
    {"&Workflow", "Workflow", kApWorkflow},
};

// The eleven titles mark F, E, A, C, J, T, P, W, S, B and H, with no letter used twice. On a menu
// bar these are the Alt keys, so a new title needs a free letter: Custom Studies marks S because
// Chart has C. Of these menus, Add Panel is the one whose entries are in the tables above.
constexpr const char* kTopLevel[] = {"&File",    "&Edit",   "&Add Panel",      "&Chart",  "&Journal", "&Tools",
                                     "&Presets", "&Window", "Custom &Studies", "&Broker", "&Help"};

} // namespace

// The array turns into a span of eleven pointers without a copy. It has static storage, so the
// caller may keep the span for the life of the program.
std::span<const char* const> topLevelTitles() { return kTopLevel; }
// A caller that just walks the rows gets nothing for Macro, whose span has size 0; it must take
// that sub-menu's content from macroSubMenus().
std::span<const SubMenu> addPanelSubMenus() { return kApSubs; }
// Kept apart from the first level because a SubMenu's third value holds rows and not further
// sub-menus, so the extra depth needs a list of its own. These ten belong under the Macro title
// and not beside it.
std::span<const SubMenu> macroSubMenus() { return kApMacroSubs; }

} // namespace quorvane::menus
