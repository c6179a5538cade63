// The window's panel slots, opening by key, the ledger, the dock lookup and the panel shots:
// each body hands over to the docks code, which reads the one key table.
#include "shell/MainShellWindow.h"

#include <DockWidget.h>

#include "shell/AppCore.h"
#include "shell/commands/ActionTargets.h"
#include "shell/DockBuilders.h"
#include "shell/PanelCatalog.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelShots.h"

namespace quorvane {

bool MainShellWindow::openPanelByOpener(QByteArrayView name) {
    const QByteArray opener = name.toByteArray();
    if (const PanelRow* row = m_core->panels().findByOpener(opener.constData())) {
        openPanel(row->key);
        return true;
    }
    if (metaObject()->indexOfSlot(QByteArray(opener + "()").constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(this, opener.constData(), Qt::DirectConnection);
}

bool MainShellWindow::hasOpener(QByteArrayView name) const {
    const QByteArray opener = name.toByteArray();
    return m_core->panels().findByOpener(opener.constData()) ||
           metaObject()->indexOfSlot(QByteArray(opener + "()").constData()) >= 0;
}

void MainShellWindow::dispatchOpenPanel(const QString& key) {
    if (m_keyedDocks)
        m_keyedDocks->dispatchOpenPanel(key);
}

void MainShellWindow::panelLedger(QList<QString>* all, QList<QString>* visible) const {
    if (m_keyedDocks)
        m_keyedDocks->panelLedger(all, visible);
}

QString MainShellWindow::resolvePanelKey(const QString& text) const { return KeyedDocks::resolvePanelKey(text); }

ads::CDockWidget* MainShellWindow::dockForKey(const QString& key) {
    return m_keyedDocks ? m_keyedDocks->dockForKey(key) : nullptr;
}

void MainShellWindow::ensureKitchenSinkDockForState(const QByteArray& state) {
    if (m_keyedDocks)
        m_keyedDocks->ensureKitchenSinkDockForState(state);
}

bool MainShellWindow::isPrimaryDomSurfacedForTest() const {
    const ads::CDockWidget* dock = m_keyedDocks ? m_keyedDocks->dockByStem("DomV2") : nullptr;
    return dock && !dock->isClosed();
}

QList<QPair<QString, QString>> MainShellWindow::pennyScanList() { return KeyedDocks::scannerPresets(); }

ads::CDockWidget* MainShellWindow::createChartCanvasV3Dock() {
    return m_keyedDocks ? m_keyedDocks->createDockByStem("ChartCanvasV3") : nullptr;
}

ads::CDockWidget* MainShellWindow::createDomV2Dock() {
    return m_keyedDocks ? m_keyedDocks->createDockByStem("DomV2") : nullptr;
}

ads::CDockWidget* MainShellWindow::createKitchenSinkDock() {
    return m_keyedDocks ? m_keyedDocks->createDockByStem("KitchenSink") : nullptr;
}

ads::CDockWidget* MainShellWindow::createLatencyMonitorDock() {
    return m_keyedDocks ? m_keyedDocks->createDockByStem("LatencyMonitor") : nullptr;
}

QStringList MainShellWindow::shotPanelKeys() const { return shots::panelKeys(*m_core); }

// The engine reaches catalog panels through the core, which already holds it.
QWidget* MainShellWindow::shotBuildPanel(const QString& key, EngineHandle*) const {
    return shots::buildPanel(*m_core, key);
}

QWidget* MainShellWindow::shotAddPanel(const QString& slotName) { return shots::addPanel(*this, slotName); }

void MainShellWindow::shotDumpLayout() const { shots::dumpLayout(m_dockManager); }

void MainShellWindow::onOpenScannerPanel(const QString& key, const QString& title) {
    if (m_keyedDocks)
        m_keyedDocks->openScannerPreset(key, title);
}

// The chart subsystem registers the extra-chart opener; asked without a dock it opens another
// chart (or the primary one while none is open).
void MainShellWindow::onAddAnotherChartV3() {
    if (const DockBuilder* extra = m_core->dockBuilders().find(QStringLiteral("chartV3extra")))
        (*extra)(*this, nullptr);
    else
        onAddChartCanvasV3Panel();
}
// The ladder subsystem registers the extra-ladder openers; without it both entries open the
// main ladder.
void MainShellWindow::onAddAnotherDomV2() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("panel.dom.addAnother")) : nullptr;
    if (action)
        action(*this);
    else
        onAddDomV2Panel();
}
void MainShellWindow::onAddMinimalDomV2() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("panel.dom.addMinimal")) : nullptr;
    if (action)
        action(*this);
    else
        onAddDomV2Panel();
}
void MainShellWindow::onAddAnotherGexProfile() {
    // The gamma subsystem adds extra profiles; without it the menu entry opens the main one.
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("panel.gamma.addAnother")) : nullptr;
    if (action)
        action(*this);
    else
        onAddGexProfilePanel();
}

// The film room registers its dock factory; without it the trader is told so.
void MainShellWindow::openGameFilm(const QString& symbol, qint64 fromMs, qint64 toMs, bool sim, const QString& caption,
                                   bool blind, qint64 referenceTradeId) {
    const ActionTargets* targets = ActionTargets::find(m_core);
    if (targets && targets->openGameFilm)
        targets->openGameFilm(*this, symbol, fromMs, toMs, sim, caption, blind, referenceTradeId);
}

QWidget* MainShellWindow::makeFilmDock(const QString& symbol, bool sim, const QString& title, bool blind,
                                       qint64 referenceTradeId) {
    const ActionTargets* targets = ActionTargets::find(m_core);
    return targets && targets->makeFilmDock ? targets->makeFilmDock(*this, symbol, sim, title, blind, referenceTradeId)
                                            : nullptr;
}

// The research tools register their docks; without them the requests go nowhere.
void MainShellWindow::openPatternMemory(const QString& symbol, qint64 timeMs, const QString& caption) {
    const ActionTargets* targets = ActionTargets::find(m_core);
    if (targets && targets->openPatternMemory)
        targets->openPatternMemory(*this, symbol, timeMs, caption);
}

void MainShellWindow::openWindTunnel(ChartCanvasV3* chart, quint64 studyId) {
    const ActionTargets* targets = ActionTargets::find(m_core);
    if (targets && targets->openWindTunnel)
        targets->openWindTunnel(*this, chart, studyId);
}

void MainShellWindow::onOpenWindTunnel() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("studies.windTunnel")) : nullptr;
    if (action)
        action(*this);
}

void MainShellWindow::openChatWindow() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("voice.openChat")) : nullptr;
    if (action)
        action(*this);
}

void MainShellWindow::onOpenEvalGym() {
    const ActionTargets* targets = ActionTargets::find(m_core);
    const auto action = targets ? targets->windowActions.value(QStringLiteral("journal.evalGym")) : nullptr;
    if (action)
        action(*this);
}

#define QV_KEYED_SLOT(Stem)                                                                                            \
    void MainShellWindow::onAdd##Stem##Panel() {                                                                       \
        if (m_keyedDocks)                                                                                              \
            m_keyedDocks->openByStem(#Stem);                                                                           \
    }

QV_KEYED_SLOT(SoundLab)
QV_KEYED_SLOT(CommanderProfile)
QV_KEYED_SLOT(ContractSpecs)
QV_KEYED_SLOT(Codex)
QV_KEYED_SLOT(ObjectTree)
QV_KEYED_SLOT(Orders)
QV_KEYED_SLOT(TimeSales)
QV_KEYED_SLOT(OptionsChain)
QV_KEYED_SLOT(Journal)
QV_KEYED_SLOT(AutoDesk)
QV_KEYED_SLOT(TradeGallery)
QV_KEYED_SLOT(Playbook)
QV_KEYED_SLOT(TpoV2)
QV_KEYED_SLOT(FootprintV2)
QV_KEYED_SLOT(Alerts)
QV_KEYED_SLOT(SymbolQuote)
QV_KEYED_SLOT(EconCalendar)
QV_KEYED_SLOT(Scanner)
QV_KEYED_SLOT(SectorHeatmap)
QV_KEYED_SLOT(Replay)
QV_KEYED_SLOT(Backtest)
QV_KEYED_SLOT(DomV2)
QV_KEYED_SLOT(Overview)
QV_KEYED_SLOT(ReconTape)
QV_KEYED_SLOT(Notes)
QV_KEYED_SLOT(PositionCalc)
QV_KEYED_SLOT(VolumeProfile)
QV_KEYED_SLOT(GexProfile)
QV_KEYED_SLOT(OptionsGreeks)
QV_KEYED_SLOT(RiskDashboard)
QV_KEYED_SLOT(StrategyBuilder)
QV_KEYED_SLOT(VolSurface)
QV_KEYED_SLOT(NewsFeed)
QV_KEYED_SLOT(CorrelationMatrix)
QV_KEYED_SLOT(SpreadChart)
QV_KEYED_SLOT(SessionStats)
QV_KEYED_SLOT(MultiChart)
QV_KEYED_SLOT(VolCone)
QV_KEYED_SLOT(BacktestResults)
QV_KEYED_SLOT(CurrencyStrength)
QV_KEYED_SLOT(CryptoFunding)
QV_KEYED_SLOT(MacroDashboard)
QV_KEYED_SLOT(YieldCurve)
QV_KEYED_SLOT(StatArbScanner)
QV_KEYED_SLOT(WalkForward)
QV_KEYED_SLOT(EarningsCalendar)
QV_KEYED_SLOT(PreMarketScanner)
QV_KEYED_SLOT(SectorTreemap)
QV_KEYED_SLOT(TodHeatmap)
QV_KEYED_SLOT(BetaTracker)
QV_KEYED_SLOT(SlippageAnalyzer)
QV_KEYED_SLOT(RiskParity)
QV_KEYED_SLOT(AggregateGreeks)
QV_KEYED_SLOT(YieldSpread)
QV_KEYED_SLOT(LogViewer)
QV_KEYED_SLOT(SymbolProfile)
QV_KEYED_SLOT(MarketInternals)
QV_KEYED_SLOT(VolSurface3D)
QV_KEYED_SLOT(DailyBriefing)
QV_KEYED_SLOT(MorningPacket)
QV_KEYED_SLOT(SymbolCompare)
QV_KEYED_SLOT(TradeIdea)
QV_KEYED_SLOT(PositionSizing)
QV_KEYED_SLOT(OptionsPayoff)
QV_KEYED_SLOT(PairSpread)
QV_KEYED_SLOT(MonteCarlo)
QV_KEYED_SLOT(SRDetector)
QV_KEYED_SLOT(RiskOfRuin)
QV_KEYED_SLOT(OrderflowGauge)
QV_KEYED_SLOT(BracketTemplate)
QV_KEYED_SLOT(Cointegration)
QV_KEYED_SLOT(RegimeClassifier)
QV_KEYED_SLOT(TrailStop)
QV_KEYED_SLOT(HurstDfa)
QV_KEYED_SLOT(VolForecast)
QV_KEYED_SLOT(NewsAlerter)
QV_KEYED_SLOT(TwapSlicer)
QV_KEYED_SLOT(Granger)
QV_KEYED_SLOT(LatencyMonitor)
QV_KEYED_SLOT(PatternRecognition)
QV_KEYED_SLOT(ConcentrationRisk)
QV_KEYED_SLOT(AnchoredVwap)
QV_KEYED_SLOT(KalmanHedge)
QV_KEYED_SLOT(FftPeriodogram)
QV_KEYED_SLOT(BetaDelta)
QV_KEYED_SLOT(RegressionChannel)
QV_KEYED_SLOT(Cusum)
QV_KEYED_SLOT(TradePlan)
QV_KEYED_SLOT(AnomalyDetector)
QV_KEYED_SLOT(GreeksSlide)
QV_KEYED_SLOT(HmmRegime)
QV_KEYED_SLOT(Fibonacci)
QV_KEYED_SLOT(CorrNet)
QV_KEYED_SLOT(WatchlistFilter)
QV_KEYED_SLOT(Squeeze)
QV_KEYED_SLOT(PivotPoints)
QV_KEYED_SLOT(Cvd)
QV_KEYED_SLOT(Donchian)
QV_KEYED_SLOT(Ichimoku)
QV_KEYED_SLOT(WilliamsR)
QV_KEYED_SLOT(Obv)
QV_KEYED_SLOT(Choppiness)
QV_KEYED_SLOT(ChartGrid)
QV_KEYED_SLOT(WorldMap)
QV_KEYED_SLOT(BreadthScanner)
QV_KEYED_SLOT(FedFunding)
QV_KEYED_SLOT(TreasuryFiscal)
QV_KEYED_SLOT(Chokepoint)
QV_KEYED_SLOT(Fundamentals)
QV_KEYED_SLOT(InstitutionalOwnership)
QV_KEYED_SLOT(InsiderActivity)
QV_KEYED_SLOT(FdaCatalyst)
QV_KEYED_SLOT(AnalystRatings)
QV_KEYED_SLOT(PennyScanner)
QV_KEYED_SLOT(Halts)
QV_KEYED_SLOT(CatalystFeed)
QV_KEYED_SLOT(ShortVolume)
QV_KEYED_SLOT(RegSho)
QV_KEYED_SLOT(Ftd)
QV_KEYED_SLOT(VolTerm)
QV_KEYED_SLOT(CentralBank)
QV_KEYED_SLOT(Regulatory)
QV_KEYED_SLOT(BankStress)
QV_KEYED_SLOT(SecurityMaster)
QV_KEYED_SLOT(Housing)
QV_KEYED_SLOT(IntlMacro)
QV_KEYED_SLOT(Cds)
QV_KEYED_SLOT(WikiBuzz)
QV_KEYED_SLOT(Energy)
QV_KEYED_SLOT(Recession)
QV_KEYED_SLOT(Opex)
QV_KEYED_SLOT(OecdCli)
QV_KEYED_SLOT(CorpActionsFeed)
QV_KEYED_SLOT(IpoPipeline)
QV_KEYED_SLOT(TipsBreakeven)
QV_KEYED_SLOT(CapitalReturns)
QV_KEYED_SLOT(BrazilFocus)
QV_KEYED_SLOT(FederalDebtCost)
QV_KEYED_SLOT(EuMacro)
QV_KEYED_SLOT(MmfMonitor)
QV_KEYED_SLOT(FinancialStress)
QV_KEYED_SLOT(EconSurprise)
QV_KEYED_SLOT(InflationMonitor)
QV_KEYED_SLOT(TreasuryAuctions)
QV_KEYED_SLOT(NyFedRrp)
QV_KEYED_SLOT(NetLiquidity)
QV_KEYED_SLOT(BankCredit)
QV_KEYED_SLOT(LoanDelinquency)
QV_KEYED_SLOT(MoneySupply)
QV_KEYED_SLOT(FxSwapLines)
QV_KEYED_SLOT(GdpNowcast)
QV_KEYED_SLOT(NationalActivity)
QV_KEYED_SLOT(DebtComposition)
QV_KEYED_SLOT(TreasuryBuybacks)
QV_KEYED_SLOT(JoblessClaims)
QV_KEYED_SLOT(ConsumerPulse)
QV_KEYED_SLOT(IndustrialProduction)
QV_KEYED_SLOT(ProductSupplied)
QV_KEYED_SLOT(ActivistStakes)
QV_KEYED_SLOT(BusinessPulse)
QV_KEYED_SLOT(BankFinancials)
QV_KEYED_SLOT(ConfidenceHeatmap)
QV_KEYED_SLOT(DeribitOptions)
QV_KEYED_SLOT(CryptoOi)
QV_KEYED_SLOT(GridLmp)
QV_KEYED_SLOT(PutCallRatio)
QV_KEYED_SLOT(CotReport)
QV_KEYED_SLOT(FxMatrix)
QV_KEYED_SLOT(SectorRotation)
QV_KEYED_SLOT(StablecoinPeg)
QV_KEYED_SLOT(EtfFlows)
QV_KEYED_SLOT(CorrelatedMarkets)
QV_KEYED_SLOT(FinancialsSheet)
QV_KEYED_SLOT(CorporateBlueprint)
QV_KEYED_SLOT(StockScreener)
QV_KEYED_SLOT(StockScorecard)
QV_KEYED_SLOT(CreditSpreads)
QV_KEYED_SLOT(PredictionMarkets)
QV_KEYED_SLOT(ShortInterest)
QV_KEYED_SLOT(IntelScreen)
QV_KEYED_SLOT(PeerComparison)
QV_KEYED_SLOT(FundBrowser)
QV_KEYED_SLOT(DarkPool)
QV_KEYED_SLOT(MarketBoard)
QV_KEYED_SLOT(FilingDiff)
QV_KEYED_SLOT(MarketMonitor)
QV_KEYED_SLOT(VeylorYesterday)
QV_KEYED_SLOT(Voice)
QV_KEYED_SLOT(PnlStrip)
QV_KEYED_SLOT(Watchlist)
QV_KEYED_SLOT(MarketClock)
QV_KEYED_SLOT(OrderEntry)
QV_KEYED_SLOT(Positions)
QV_KEYED_SLOT(Account)
QV_KEYED_SLOT(ChartCanvasV3)
QV_KEYED_SLOT(KitchenSink)
QV_KEYED_SLOT(Macd)
QV_KEYED_SLOT(Stochastic)

#undef QV_KEYED_SLOT

} // namespace quorvane
