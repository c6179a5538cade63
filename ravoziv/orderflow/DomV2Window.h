// The depth-of-market ladder: one symbol's live book on a vertical price ladder, painted by
// one scene function into a CPU raster surface or onto a GPU canvas, with one-click order
// entry that only emits requests; the main window's routing decides what happens to them.
// The host keeps layout, input, ingest and pacing; its columns are objects in an ordered
// list (LadderColumnList) and its state is a private record (DomV2WindowState.h).
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "data/DepthBook.h"
#include "data/MeasuredEdge.h"
#include "data/SessionStats.h"
#include "data/feeds/BasketTypes.h"
#include "market/GexLevel.h"
#include "market/PaperTypes.h"
#include "orderflow/DomFlowDetector.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/LadderWidget.h"
#include "render/gpu/SkiaGlCanvasOwner.h"

class QJsonObject;
class QMenu;
class QPushButton;
class SkCanvas;

namespace quorvane {

class LadderFrameKeep;

class EngineHandle;
class LadderColumn;
class LadderColumnList;
class SkiaGlCanvas;
struct DomSceneFrame;
struct HistoricalTick;

class DomV2Window : public LadderWidget, public SkiaGlCanvasOwner, public DomLadderRules {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol)
public:
    DomV2Window(EngineHandle* engine, QWidget* parent);
    ~DomV2Window() override;

    // SkiaGlCanvasOwner.
    void renderScene(SkCanvas* canvas) override;
    void onGpuUnavailable() override;

    bool columnVisible(const QString& id) const;
    void applyColumnConfig(const QList<DomColumnPref>& columns, bool save);
    const QList<DomColumnPref>& columnPrefs() const;
    void openColumnEditor();

    // Trade ingest.
    Q_INVOKABLE static bool relayTradeIsDuplicate(qlonglong nowMs, qlonglong holdUntilMs);
    int volumeBucketPerBar() const;
    void applyDeltaReset(DeltaReset which);
    void setFootprintTimeframe(int minutes);
    void setFootprintBrick(double brick);

    // Session results of the stats box (pushed once a second by the window).
    void setSessionStats(const SymbolSessionStats& stats) override;
    const SymbolSessionStats& sessionStats() const override;
    // Where the last frame put the stats box (0 none, 1 left panel, 2 top, 3 bottom strip)
    // and how many rows a strip showed.
    int statsBoxShownPlacement() const override;
    int statsBoxStripRows() const;
    void setStatsBoxPlacementForTest(int placement);
    // The trader's edge on the symbol under the stats rows, measured again when the symbol or
    // the session's trade count changes and at most a minute after the last measurement.
    void maybeRefreshMeasuredEdge();
    const MeasuredEdgeSet& measuredEdge() const;
    void setMeasuredEdgeForTest(const MeasuredEdgeSet& edge);

    // Right click: a stop at once when armed and on the far side of the inside market (true),
    // else the settings menu, built fresh from the current state (the caller owns it).
    bool tryRightClickStop(const QPointF& pos);
    QMenu* buildSettingsMenu(const QPointF& pos, QWidget* parent);
    QString alertPriceText(double price) const;

    // Renko footprint: the day's closed bricks from the service, then the prints since.
    void refreshRenko();
    void onRenkoFetched(const QByteArray& bytes);
    void onRenkoFailed(const QString& error);
    void restartRenko();
    std::deque<FpCandle> renkoBandCandles() const;
    const std::vector<FpCandle>& renkoBricks() const;
    const QString& renkoStatus() const;

    std::deque<FpCandle> footprintBars(int minutes) const;
    void backfillFootprintHistory();
    void refetchSessionHistory() override;
    QList<FpBarSummary> footprintBarsForTest(int minutes) const;
    const QString& backfillSymbol() const;

    // Depth-flow detector.
    void loadFlowConfig();
    void saveFlowConfig() const;
    void openFlowDetectorEditor();
    const DomFlowDetector& flowDetector() const override;

    double sessionPocPrice() const override;
    double latchedVwap() const override;

    void resetSessionState() override;
    void rollDailySessionStats() override;
    void armSessionSeed();
    void setLiveBackfillEnabled(bool on) override;
    SessSeed sessionSeed() const;
    bool holdsSeedSlot() const;
    int64_t seedCoveredFromMs() const;
    int64_t sessionStartMs() const;
    // The ladder that holds the process-wide seed slot, or null.
    static DomV2Window* seedSlotHolder();

    // Static ingest rules.
    Q_INVOKABLE static bool isPostReconnectPullGap(qlonglong nowMs, qlonglong lastDepthMs);
    Q_INVOKABLE static bool depthFrameIsOutOfOrder(DepthOrderKey lastKind, qlonglong lastValue, DepthOrderKey kind,
                                                   qlonglong value);
    bool tradeSymbolMatches(const QString& feedSymbol) const override;
    QString depthOrderingSource() const;
    qulonglong outOfOrderDepthDrops() const;
    void refreshAggregateLatch(int64_t nowMs);

    // Symbol, grouping, setters.
    const QString& symbol() const override;
    // Invokable: a restored desk hands an extra ladder its symbol by name.
    void setSymbol(const QString& symbol) override;
    void setTickGroup(int ticks);
    int tickGroup() const;
    bool minimalMode() const override;
    void setMinimalMode(bool on) override;
    // LOCK (not following), FOLLOW (following) or CENTER (following and pinned); not saved.
    void setFollowMode(bool follow, bool pinned);
    void setFeedAuthState(int state) override;
    int feedAuthState() const;
    QString profSummary() const override;
    // The process-wide palettes changed: every cached row is repainted in the new colours.
    void refreshPalette() override;

    // Order entry.
    void setRiskLockout(bool on) override;
    void setTradingUiEnabled(bool on) override;
    bool kbBuyBid() override;
    bool kbSellAsk() override;
    bool kbMarket(bool buy) override;
    bool kbSetQtyPresetSlot(int slot) override;
    bool kbCancelLast() override;
    bool kbCancelAll() override;
    bool kbCycleBracketTemplate() override;
    bool kbFlatten() override;
    // Stamps a refused action: the arm chip flashes and the frame timer stays quick for 1.8 s.
    void flashArmChip() override { nudge(true); }
    void noteOrderFilled(double price, bool buy) override;
    void noteOrderCancelled(double price, bool buy) override;

    // Layout.
    Q_INVOKABLE void maybeStartGpuRender();
    bool resizeSettled() const override;
    void rebuildLadderWindow();
    // While following, moves the centre onto the market (last print, else the best bid, else
    // the book's mid) for the current row count; leaves a ladder the trader scrolled or locked.
    void centreOnMarketForRowCount();
    int rowAtY(double y) const;
    // The price of the row the frame on screen drew under y (0 for none): where a click or a
    // dragged tag lands, whatever the rows did since that frame.
    double shownPriceAtY(double y) const;
    void domshotPumpFollowInvariant();
    // Runs one timeout of the frame timer now (tests drive pacing through it).
    void frameTick() override;
    // A batch of prints was ingested: the tick runs as soon as the pacing lets a frame through.
    void tickForPrints() override;

    // Read-outs for the main window, the tests and the benchmarks.
    bool hasBook() const override;
    double bestBid() const override;
    double bestAsk() const override;
    double bookMid() const;
    double centerPrice() const;
    double tickSize() const override;
    int rowCount() const override;
    const std::vector<LadderRow>& rows() const override;
    float rowsTop() const override;
    float rowHeight() const override;
    int scrollTicks() const;
    bool followPrice() const;
    bool keepCentered() const;
    int crossedStreak() const;
    int backwardStreak() const;
    const std::deque<PullEvent>& pullEvents() const;
    uint32_t bidPeakAt(double price) const;
    bool armed() const override;
    bool riskLockedOut() const override;
    int tradeQty() const override;
    int tpTicks() const;
    int slTicks() const;
    int bracketMode() const;
    int bracketTemplateIndex() const;
    int64_t armNudgeMs() const;
    const QString& tradeModeLabel() const override;
    const QList<PaperOrder>& workingOrders() const override;
    const PaperPosition& paperPosition() const override;
    const std::deque<OrderEndMark>& orderEndMarks() const;
    bool hedgingAllowed() const;
    QRectF hitRect(Hit hit) const override;
    const QList<QPair<QRectF, quint64>>& orderChipRects() const;
    QSize surfaceSize() const override;
    bool hasRasterSurface() const;
    const QImage& rasterImage() const override;
    bool gpuActive() const;
    SkiaGlCanvas* gpuCanvas() const override;
    uint64_t gridRebuilds() const override;
    // How often a frame read the volume and delta scales from the latched profile anew.
    uint64_t latchedScaleReads() const;
    // The columns of the core in their standing order; a column added here takes its place.
    LadderColumnList& columns();
    LadderColumn* columnAt(const QPointF& pos) const; // under `pos` in the last frame, or null
    // How often a side-column view was painted into its layer instead of reused.
    uint64_t sideColumnCacheRepaints() const override;
    // How often a cut frame laid the side column's outline from the pixels its stroke covers.
    int sideColumnOutlinesLaid() const;
    uint64_t layoutInvalidations() const;
    int rowsPaintedLastFrame() const override;
    // How many cells (a column's cell of a row) the last frame painted into the grid layer.
    int cellsPaintedLastFrame() const;
    // How many rows the last frame laid back into the grid layer as an earlier anchor faded them.
    int rowsLaidBackLastFrame() const;
    void forgetKeptFrame() override;
    qint64 lastFramePixelsDrawn() const override;
    // Where the last CPU frame drew again, in the widget's pixels: what its paint shows anew.
    QRegion lastFrameDrawnRegion() const;
    // The kept frame's parts and what the last frame drew of their items.
    const LadderFrameKeep& keptFrame() const;
    uint64_t frameCount() const override;
    uint64_t recenterCount() const;
    int64_t lastFrameTickMs() const override;
    // How long the frame timer sleeps before its next tick, or -1 while no frame can be due.
    int frameTimerWaitMs() const;
    void setLastTradeForTest(double price, int64_t atMs, bool buy) override;
    // The last print as a replay's tape stood at a seek: marked as the last trade without being
    // counted again in the tape, footprint or statistics; 0 clears the mark.
    void showReplayedLastTrade(double price, bool buy) override;
    // Read-outs of the trade-fed structures.
    double lastTradePrice() const override;
    bool lastTradeBuy() const;
    const std::deque<DeltaCol>& deltaColumns() const;
    const std::deque<TradeTick>& recentPrints() const;
    const QHash<qint64, PriceVol>& sessionProfile() const;
    const QHash<qint64, PriceVol>& latchedProfile() const;
    bool deltaBaselineActive() const;
    double sessionMaxLevelDelta() const;
    double sessionVwap() const;
    double sessionVolume() const override;
    const std::deque<MtfTrade>& mtfTrades() const;
    const std::deque<FpCandle>& footprintCandles() const;
    double avgPrintSize() const;
    int64_t printSeq() const;
    const QHash<qint64, RTapeLevel>& reconTapeLevels() const;
    int reconTapeGroupTicks() const;
    int64_t tapeFadePrints() const;
    double bigPrintSize() const;
    bool adaptiveBigPrint() const;
    double baseTick() const;
    const std::array<VolBar, 4>& volBars() const;
    int volBarIndex() const;
    int64_t volBarStartMs() const;
    const QHash<qint64, FadeCell>& fadeCells() const;
    const std::deque<TsTrade>& tsTrades() const;
    const std::deque<TapeTrade>& tapeTrades() const;
    const std::deque<VolumeBucket>& liveVolumeBuckets() const;
    const VolumeBucket& liveOpenBucket() const;
    int64_t liveStartMs() const;
    void setTapePacedFadeForTest(bool on);
    // Renders one frame into the raster surface the way paintEvent does, without a widget
    // painter (tests and benchmarks); false when there is no settled surface.
    bool renderRasterFrame() override;
    int sizePercentile() const;
    int reconTapeStyle() const;
    // 0 phosphor etch, 1 blocks, 2 comet streaks; not saved (the menu saves its choice).
    void setReconTapeStyle(int style) override;
    const SceneColumns& lastSceneColumns() const override;
    int statsBoxPlacement() const;
    int footprintTfMinutes() const;
    double footprintBrick() const;
    void setSizePercentile(int pct);
    QPushButton* orderButton(int index) const; // BUY, SELL, Mkt, Lmt, Cancel, Flatten, Reverse, Hedge

    // Gamma levels and the basket footprint, pushed by the main window.
    void setGexLevels(const QList<quorvane::RavozivGexLevel>& levels) override;
    void setGexStatus(const QString& status) override;
    const QList<RavozivGexLevel>& gexLevels() const override;
    void setMag7State(const QList<quorvane::Mag7Leg>& legs, double legNorm, const QList<quorvane::Mag7Candle>& candles,
                      double basketTick) override;
    uint64_t mag7Version() const override;
    const std::vector<float>& mag7LegDisplay() const override;
    const QList<Mag7Candle>& mag7Candles() const override;
    bool isClusterBubblesEnabled() const override;

    bool isDepthProfileEnabled() const override;
    bool isGexEnabled() const override;
    bool isVolumeBucketsEnabled() const override;
    bool isTapeStripEnabled() const override;
    bool isCumDepthEnabled() const override;
    bool isFootprintEnabled() const override;
    bool tapePacedFade() const;

public slots:
    void ingestTrade(const QString& symbol, double price, double size, bool buy, bool fromBroker = false) override;
    void ingestTradeAtTime(const QString& symbol, double price, double size, bool buy, qint64 timeMs,
                           bool fromBroker = false) override;
    void ingestDepthSnapshot(const QString& symbol, const QJsonObject& data, bool brokerDirect = false) override;
    void ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> book,
                         bool brokerDirect = false) override;
    // The gateway's stream connected again: its ordering keys may start over, so the next
    // relayed book sets a new base (and, like a book after a gap, is not diffed against the
    // old one) instead of being dropped as out of order until the backward run re-bases.
    void restartGatewayDepthOrder() override;
    void markBookFeedDown() override;
    bool bookFeedDown() const override;
    void setVolumeBucketsEnabled(bool on) override;
    void retryGpuAdoption();
    void setTapeStripEnabled(bool on) override;
    void setReconTapeEnabled(bool on) override;
    void setCumDepthEnabled(bool on) override;
    void setDepthProfileEnabled(bool on) override;
    void setGexEnabled(bool on) override;
    void setFootprintEnabled(bool on) override;
    void setMtfVaEnabled(bool on) override;
    void setMag7Enabled(bool on) override;
    void setClusterBubblesEnabled(bool on) override;
    void setTradeModeLabel(const QString& label) override;
    // The on-stream mask drops the trade-mode chip from the header. The ladder reads the stored
    // mask when it is made and again here, so a frame never reads the settings store.
    void applyStreamMask() override;
    bool streamMasked() const override;
    void setHedgingAllowed(bool on) override;
    void domshotApplyScroll(int absoluteTicks);
    void domshotApplyFrac(double frac);
    void setWorkingOrders(const QList<quorvane::PaperOrder>& orders) override;
    void setPaperPosition(const quorvane::PaperPosition& pos) override;

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    using Frame = DomSceneFrame; // one frame's geometry and scales
    struct State;

    // A print arriving at nowMs in a later session than the statistics hold rolls them first.
    void openSessionOfPrintAt(int64_t nowMs);

    // Construction and settings.
    // Arms the frame timer for the next frame that may be due (see the constructor).
    void scheduleFrame();
    // Layout.
    void buildActionButtons();
    void layoutChildButtons();
    void applyDeferredResize();
    void syncGpuCanvasGeometry();
    // Order entry.
    void nudge(bool repaintNow);
    // Drops an armed ladder to safe, as the arm chip would (its clip and armedChanged).
    void disarmAudibly();
    void flash(double price, bool buy);
    // The one place every order request leaves the ladder: the quantity is clamped to the cap
    // here, whatever gesture asked (click, key, button, right-click stop).
    enum class OrderRequest { Limit, Market, Stop };
    void requestOrder(OrderRequest kind, bool buy, double price);
    // Why a working order dragged to `price` is not moved (empty: it may be).
    QString crossingMoveRefusal(bool buy, const QString& kind, double price) const;
    void setTradeQty(int qty);
    bool emitBookLimit(bool buy);
    void recenterOnBestBid();
    void onBuySellButton(bool buy);
    void onCancelButton();
    void onFlattenButton();
    void onReverseButton();
    static bool profilingEnabled(); // QUORVANE_DOMPROF

    std::unique_ptr<State> m_d; // everything the ladder holds, see DomV2WindowState.h
};

} // namespace quorvane
