// The depth-of-market ladder: one symbol's live book on a vertical price ladder, painted by
// one scene function into a CPU raster surface or onto a GPU canvas, with one-click order
// entry that only emits requests; the main window's routing decides what happens to them.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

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
#include "orderflow/DomLadderTypes.h"
#include "orderflow/LadderColumnList.h"
#include "orderflow/PanelHeader.h"
#include "render/canvas/SkRefCnt.h"
#include "render/gpu/SkiaGlCanvasOwner.h"

class QJsonObject;
class QMenu;
class QPushButton;
class QTimer;
class SkCanvas;
struct SkRect;
class SkSurface;
class SkImage;
class GrDirectContext;

namespace quorvane {

class EngineHandle;
class HistoricalTickFetcher;
class PanelDataFetcher;
class SkiaGlCanvas;
struct HistoricalTick;

// The feed sign-in state the main window reports: 1 reconnecting after a session refresh,
// 2 sign-in expired, anything else no live feed.
enum DomFeedAuthState : int32_t { DomFeedNone = 0, DomFeedReconnecting = 1, DomFeedExpired = 2 };

// Ordering key of a depth frame: 0 none, 1 timestamp, 2 sequence.
enum class DepthOrderKey : uint8_t { None = 0, Timestamp = 1, Sequence = 2 };

// Quantity cap of every order the ladder emits: "risk/max_order_qty", 0 or less meaning 10.
int tradeQtyCap();
// The presets p with 0 < p < cap, then the cap; a cap below 2 counts as 1.
std::vector<int> qtyPresetLadder(const int* presets, int count, int cap);
// The header chip label of bracket template `index`, "CUSTOM" outside 0..9.
const char* domBracketChipLabel(int index);
// The ladder's colours, dark or light, process-wide; GUI thread only.
void applyDomPalette(bool light);

// The measured-edge rows and notes the stats box adds under the session rows, as text.
struct DomFpDrawCandle;

struct DomStatsRowText {
    QString label;
    QString value;
    uint32_t color = 0;
};
struct DomEdgeRowsText {
    QList<DomStatsRowText> rows;
    QStringList notes;
};
DomEdgeRowsText domMeasuredEdgeRows(const MeasuredEdgeSet& edge);

class DomV2Window : public QWidget, public SkiaGlCanvasOwner, public DomLadderTypes {
    Q_OBJECT
    // Read by name from floors below the ladder (the trade gate of pads and keys).
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
    Q_PROPERTY(QString symbol READ symbol)
public:

    // Section timer of the scene; records only while profiling is on (QUORVANE_DOMPROF).
    class ProfScope {
    public:
        ProfScope(DomV2Window* window, int slot);
        ~ProfScope();
        ProfScope(const ProfScope&) = delete;
        ProfScope& operator=(const ProfScope&) = delete;

    private:
        DomV2Window* m_window;
        int m_slot;
        int64_t m_startNs;
    };

    DomV2Window(EngineHandle* engine, QWidget* parent);
    ~DomV2Window() override;

    // SkiaGlCanvasOwner.
    void renderScene(SkCanvas* canvas) override;
    void onGpuUnavailable() override;

    // Columns.
    static QList<DomColumnPref> defaultColumns();
    static QString serializeColumns(const QList<DomColumnPref>& columns);
    static QList<DomColumnPref> parseColumns(const QString& text);
    bool columnVisible(const QString& id) const;
    void applyColumnConfig(const QList<DomColumnPref>& columns, bool save);
    const QList<DomColumnPref>& columnPrefs() const { return m_columnPrefs; }
    void openColumnEditor();

    // Trade ingest.
    Q_INVOKABLE static bool relayTradeIsDuplicate(qlonglong nowMs, qlonglong holdUntilMs);
    int volumeBucketPerBar() const;
    void applyDeltaReset(DeltaReset which);
    void setFootprintTimeframe(int minutes);
    void setFootprintBrick(double brick);

    // Session results of the stats box (pushed once a second by the window).
    void setSessionStats(const SymbolSessionStats& stats);
    const SymbolSessionStats& sessionStats() const { return m_sessionStats; }
    // Where the last frame put the stats box (0 none, 1 left panel, 2 top, 3 bottom strip)
    // and how many rows a strip showed.
    int statsBoxShownPlacement() const { return m_statsBoxShownPlacement; }
    int statsBoxStripRows() const { return m_statsBoxStripRows; }
    void setStatsBoxPlacementForTest(int placement) { m_statsBoxPlacement = placement; }
    // The trader's edge on the symbol under the stats rows, measured again when the symbol or
    // the session's trade count changes and at most a minute after the last measurement.
    void maybeRefreshMeasuredEdge();
    const MeasuredEdgeSet& measuredEdge() const { return m_measuredEdge; }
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
    static std::vector<FpCandle> foldRenkoTail(double lastClose, double brick, double tick,
                                               const std::vector<RenkoPrint>& prints);
    const std::vector<FpCandle>& renkoBricks() const { return m_renkoBricks; }
    const QString& renkoStatus() const { return m_renkoStatus; }
    bool renkoDelayed() const { return m_renkoDelayed; }

    // Footprint bars.
    static void mergeFpCandleInto(FpCandle& target, const FpCandle& source);
    std::deque<FpCandle> footprintBars(int minutes) const;
    void backfillFootprintHistory();
    QList<FpBarSummary> footprintBarsForTest(int minutes) const;
    const QString& backfillSymbol() const { return m_backfillSymbol; }

    // Depth-flow detector.
    void loadFlowConfig();
    void saveFlowConfig() const;
    void openFlowDetectorEditor();
    const DomFlowDetector& flowDetector() const { return m_flowDetector; }

    // The seed status a session line carries ("SEEDING", "PARTIAL 2h", "SINCE OPEN" or empty).
    static QByteArray seedStatusSuffix(SessSeed state, int64_t coveredSpanMs);
    double sessionPocPrice() const { return m_sessionPocPrice; }
    double latchedVwap() const { return m_latchedVwap; }

    // Session state.
    static int64_t sessionStartMsFor(int64_t nowMs);
    void resetSessionState();
    void rollDailySessionStats();
    void armSessionSeed();
    void setLiveBackfillEnabled(bool on);
    bool liveBackfillEnabled() const { return m_liveBackfillEnabled; }
    SessSeed sessionSeed() const { return m_sessionSeed; }
    bool holdsSeedSlot() const { return m_holdsSeedSlot; }
    int64_t seedCoveredFromMs() const { return m_seedCoveredFromMs; }
    int64_t sessionStartMs() const { return m_sessionStartMs; }
    // The ladder that holds the process-wide seed slot, or null.
    static DomV2Window* seedSlotHolder();

    // Static ingest rules.
    Q_INVOKABLE static bool isPostReconnectPullGap(qlonglong nowMs, qlonglong lastDepthMs);
    Q_INVOKABLE static bool depthFrameIsOutOfOrder(DepthOrderKey lastKind, qlonglong lastValue, DepthOrderKey kind,
                                                   qlonglong value);
    static double snapPriceToRowGrid(double p, double baseTick, int group);
    bool tradeSymbolMatches(const QString& feedSymbol) const;
    QString depthOrderingSource() const;
    qulonglong outOfOrderDepthDrops() const { return m_outOfOrderDrops; }
    void refreshAggregateLatch(int64_t nowMs);

    // Symbol, grouping, setters.
    const QString& symbol() const { return m_symbol; }
    // Invokable: a restored desk hands an extra ladder its symbol by name.
    Q_INVOKABLE void setSymbol(const QString& symbol);
    void setTickGroup(int ticks);
    int tickGroup() const { return m_tickGroup; }
    bool minimalMode() const { return m_minimalMode; }
    void setMinimalMode(bool on);
    // LOCK (not following), FOLLOW (following) or CENTER (following and pinned); not saved.
    void setFollowMode(bool follow, bool pinned);
    void setFeedAuthState(int state);
    int feedAuthState() const { return m_feedAuthState; }
    QString profSummary() const;
    // The process-wide palettes changed: every cached row is repainted in the new colours.
    void refreshPalette();

    // Order entry.
    Q_INVOKABLE void setRiskLockout(bool on);
    void setTradingUiEnabled(bool on);
    bool kbBuyBid();
    bool kbSellAsk();
    bool kbMarket(bool buy);
    bool kbSetQtyPresetSlot(int slot);
    bool kbCancelLast();
    bool kbCancelAll();
    bool kbCycleBracketTemplate();
    bool kbFlatten();
    // Stamps a refused action: the arm chip flashes and the frame timer stays quick for 1.8 s.
    void flashArmChip() { nudge(true); }
    Q_INVOKABLE void noteOrderFilled(double price, bool buy);
    void noteOrderCancelled(double price, bool buy);

    // Layout.
    Q_INVOKABLE void maybeStartGpuRender();
    bool resizeSettled() const;
    void rebuildLadderWindow();
    // While following, moves the centre onto the market (last print, else the best bid, else
    // the book's mid) for the current row count; leaves a ladder the trader scrolled or locked.
    void centreOnMarketForRowCount();
    int rowAtY(double y) const;
    void domshotPumpFollowInvariant();
    // Runs one timeout of the frame timer now (tests drive pacing through it).
    void frameTick();
    // A batch of prints was ingested: the tick runs as soon as the pacing lets a frame through.
    void tickForPrints();

    // Read-outs for the main window, the tests and the benchmarks.
    bool hasBook() const { return m_hasBook; }
    double bestBid() const { return m_bestBid; }
    double bestAsk() const { return m_bestAsk; }
    double bookMid() const { return m_bookMid; }
    double centerPrice() const { return m_centerPrice; }
    double tickSize() const { return m_tickSize; }
    int rowCount() const { return m_rowCount; }
    const std::vector<LadderRow>& rows() const { return m_rows; }
    float rowsTop() const { return m_rowsTop; }
    float rowHeight() const { return m_rowHeight; }
    int scrollTicks() const { return m_scrollTicks; }
    bool followPrice() const { return m_followPrice; }
    bool keepCentered() const { return m_keepCentered; }
    int64_t lastDepthMs() const { return m_lastDepthMs; }
    int crossedStreak() const { return m_crossedStreak; }
    int backwardStreak() const { return m_backwardStreak; }
    const std::deque<PullEvent>& pullEvents() const { return m_pullEvents; }
    uint32_t bidPeakAt(double price) const;
    bool armed() const { return m_armed; }
    bool riskLockedOut() const { return m_riskLockedOut; }
    bool tradingUiEnabled() const { return m_tradingUiEnabled; }
    int tradeQty() const { return m_tradeQty; }
    int tpTicks() const { return m_tpTicks; }
    int slTicks() const { return m_slTicks; }
    int bracketMode() const { return m_bracketMode; }
    int bracketTemplateIndex() const { return m_bracketTemplateIndex; }
    int64_t armNudgeMs() const { return m_armNudgeMs; }
    const QString& tradeModeLabel() const { return m_tradeModeLabel; }
    const QList<PaperOrder>& workingOrders() const { return m_workingOrders; }
    const PaperPosition& paperPosition() const { return m_paperPosition; }
    const std::deque<OrderEndMark>& orderEndMarks() const { return m_orderEndMarks; }
    bool hedgingAllowed() const { return m_hedgingAllowed; }
    QRectF hitRect(Hit hit) const { return m_hits[static_cast<size_t>(hit)]; }
    const QList<QPair<QRectF, quint64>>& orderChipRects() const { return m_orderChipRects; }
    QSize surfaceSize() const { return {m_surfaceW, m_surfaceH}; }
    bool hasRasterSurface() const { return !m_rasterImage.isNull(); }
    const QImage& rasterImage() const { return m_rasterImage; }
    bool gpuActive() const { return m_gpuActive; }
    SkiaGlCanvas* gpuCanvas() const;
    uint64_t gridRebuilds() const { return m_gridRebuilds; }
    // The columns of the core in their standing order; a column added here takes its place.
    LadderColumnList& columns() { return m_columns; }
    // How often a side-column view was painted into its layer instead of reused.
    uint64_t sideColumnCacheRepaints() const { return m_sideColumnCacheRepaints; }
    // The cumulative depth column over `rows`: asks summed from the inside ask upwards, bids
    // from the inside bid downwards; -1 for a side without an inside row.
    static std::vector<double> cumulativeDepth(const std::vector<LadderRow>& rows, int& firstBidRow, int& lastAskRow);
    uint64_t layoutInvalidations() const { return m_layoutInvalidations; }
    int rowsPaintedLastFrame() const { return m_rowsPaintedLastFrame; }
    uint64_t frameCount() const { return m_frameCount; }
    uint64_t recenterCount() const { return m_recenterCount; }
    bool needsRepaint() const { return m_needsRepaint; }
    int64_t lastFrameTickMs() const { return m_lastFrameTickMs; }
    void setLastTradeForTest(double price, int64_t atMs, bool buy);
    // The last print as a replay's tape stood at a seek: marked as the last trade without being
    // counted again in the tape, footprint or statistics; 0 clears the mark.
    void showReplayedLastTrade(double price, bool buy);
    // Read-outs of the trade-fed structures.
    double lastTradePrice() const { return m_lastTradePrice; }
    bool lastTradeBuy() const { return m_lastTradeBuy; }
    const std::deque<DeltaCol>& deltaColumns() const { return m_deltaColumns; }
    const std::deque<TradeTick>& recentPrints() const { return m_recentPrints; }
    const QHash<qint64, PriceVol>& sessionProfile() const { return m_sessionProfile; }
    const QHash<qint64, PriceVol>& latchedProfile() const { return m_latchedProfile; }
    const QHash<qint64, PriceVol>& deltaBaseline() const { return m_deltaBaseline; }
    bool deltaBaselineActive() const { return m_deltaBaselineActive; }
    double sessionMaxLevelDelta() const { return m_sessionMaxLevelDelta; }
    double sessionVwap() const { return m_sessionVwap; }
    double sessionVolume() const { return m_sessionVolume; }
    const std::deque<MtfTrade>& mtfTrades() const { return m_mtfTrades; }
    const std::deque<FpCandle>& footprintCandles() const { return m_footprintCandles; }
    const std::deque<RenkoPrint>& renkoPrints() const { return m_renkoPrints; }
    double avgPrintSize() const { return m_avgPrintSize; }
    int64_t printSeq() const { return m_printSeq; }
    const QHash<qint64, RTapeLevel>& reconTapeLevels() const { return m_reconTapeLevels; }
    int reconTapeGroupTicks() const { return m_reconTapeGroupTicks; }
    int64_t tapeFadePrints() const { return m_tapeFadePrints; }
    double bigPrintSize() const { return m_bigPrintSize; }
    bool adaptiveBigPrint() const { return m_adaptiveBigPrint; }
    double baseTick() const { return m_baseTick; }
    const std::array<VolBar, 4>& volBars() const { return m_volBars; }
    int volBarIndex() const { return m_volBarIndex; }
    int64_t volBarStartMs() const { return m_volBarStartMs; }
    int64_t lastPrintRowKey() const { return m_lastPrintRowKey; }
    bool lastPrintRowChanged() const { return m_lastPrintRowChanged; }
    const QHash<qint64, FadeCell>& fadeCells() const { return m_fadeCells; }
    const std::deque<TsTrade>& tsTrades() const { return m_tsTrades; }
    const std::deque<TapeTrade>& tapeTrades() const { return m_tapeTrades; }
    const std::deque<VolumeBucket>& liveVolumeBuckets() const { return m_liveVolumeBuckets; }
    const VolumeBucket& liveOpenBucket() const { return m_liveOpenBucket; }
    int64_t liveStartMs() const { return m_liveStartMs; }
    void setTapePacedFadeForTest(bool on) { m_tapePacedFade = on; }
    // Renders one frame into the raster surface the way paintEvent does, without a widget
    // painter (tests and benchmarks); false when there is no settled surface.
    bool renderRasterFrame();
    int sizePercentile() const { return m_sizePercentile; }
    int reconTapeStyle() const { return m_reconTapeStyle; }
    // 0 phosphor etch, 1 blocks, 2 comet streaks; not saved (the menu saves its choice).
    void setReconTapeStyle(int style);
    const SceneColumns& lastSceneColumns() const { return m_lastSceneColumns; }
    int statsBoxPlacement() const { return m_statsBoxPlacement; }
    int footprintTfMinutes() const { return m_footprintTfMinutes; }
    double footprintBrick() const { return m_footprintBrick; }
    void setSizePercentile(int pct);
    QPushButton* orderButton(int index) const; // BUY, SELL, Mkt, Lmt, Cancel, Flatten, Reverse, Hedge

    // Gamma levels and the basket footprint, pushed by the main window.
    void setGexLevels(const QList<quorvane::RavozivGexLevel>& levels);
    void setGexStatus(const QString& status);
    const QList<RavozivGexLevel>& gexLevels() const { return m_gexLevels; }
    void setMag7State(const QList<quorvane::Mag7Leg>& legs, double legNorm, const QList<quorvane::Mag7Candle>& candles,
                      double basketTick);
    uint64_t mag7Version() const { return m_mag7Version; }
    const std::vector<float>& mag7LegDisplay() const { return m_mag7LegDisplay; }
    int64_t animateUntilMs() const { return m_animateUntilMs; }
    const QList<Mag7Candle>& mag7Candles() const { return m_mag7Candles; }
    bool isMag7Enabled() const { return m_mag7Enabled; }
    bool isClusterBubblesEnabled() const { return m_clusterBubblesEnabled; }

    bool isDepthProfileEnabled() const { return m_depthProfileEnabled; }
    bool isGexEnabled() const { return m_gexEnabled; }
    bool isVolumeBucketsEnabled() const { return m_volumeBucketsEnabled; }
    bool isTapeStripEnabled() const { return m_tapeStripEnabled; }
    bool isReconTapeEnabled() const { return m_reconTapeEnabled; }
    bool isCumDepthEnabled() const { return m_cumDepthEnabled; }
    bool isFootprintEnabled() const { return m_footprintEnabled; }
    bool tapePacedFade() const { return m_tapePacedFade; }

signals:
    void armedChanged(bool armed);
    void tradeQtyChanged(int qty);
    void orderClickRequested(QString symbol, bool buy, int qty, double limitPrice, int tpTicks, int slTicks,
                             double tick, int bracketMode);
    void marketOrderRequested(QString symbol, bool buy, int qty, int tpTicks, int slTicks, double tick,
                              int bracketMode);
    void stopOrderRequested(QString symbol, bool buy, int qty, double stopPrice, int tpTicks, int slTicks, double tick);
    void flattenRequested(QString symbol);
    void reverseRequested(QString symbol);
    void hedgingToggleRequested();
    void cancelOrderRequested(qulonglong orderId);
    void modifyOrderRequested(qulonglong orderId, double newPrice);
    void alertAtPriceRequested(QString symbol, double price, bool above);
    void symbolChangeRequested();
    void sessionFlipRequested();
    // An order gesture (BUY/SELL, an order key) did nothing because the ladder is not armed
    // (lockedOut false) or the daily-loss lockout holds it (true); the routing seam says why.
    void orderGestureRefused(bool lockedOut);

public slots:
    void ingestTrade(const QString& symbol, double price, double size, bool buy, bool fromBroker = false);
    void ingestTradeAtTime(const QString& symbol, double price, double size, bool buy, qint64 timeMs,
                           bool fromBroker = false);
    void ingestDepthSnapshot(const QString& symbol, const QJsonObject& data, bool brokerDirect = false);
    void ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> book, bool brokerDirect = false);
    // The gateway's stream connected again: its ordering keys may start over, so the next
    // relayed book sets a new base (and, like a book after a gap, is not diffed against the
    // old one) instead of being dropped as out of order until the backward run re-bases.
    void restartGatewayDepthOrder();
    void setVolumeBucketsEnabled(bool on);
    void retryGpuAdoption();
    void setTapeStripEnabled(bool on);
    void setReconTapeEnabled(bool on);
    void setCumDepthEnabled(bool on);
    void setDepthProfileEnabled(bool on);
    void setGexEnabled(bool on);
    void setFootprintEnabled(bool on);
    void setMtfVaEnabled(bool on);
    void setMag7Enabled(bool on);
    void setClusterBubblesEnabled(bool on);
    void setTradeModeLabel(const QString& label);
    // The on-stream mask drops the trade-mode chip from the header. The ladder reads the stored
    // mask when it is made and again here, so a frame never reads the settings store.
    void applyStreamMask();
    bool streamMasked() const { return m_streamMasked; }
    void setHedgingAllowed(bool on);
    void domshotApplyScroll(int absoluteTicks);
    void domshotApplyFrac(double frac);
    void setWorkingOrders(const QList<quorvane::PaperOrder>& orders);
    void setPaperPosition(const quorvane::PaperPosition& pos);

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
    struct Frame; // one frame's geometry and scales, see DomV2Window_Scene.cpp
    friend class ProfScope;

    int64_t frameIntervalAt(int64_t t, bool& neither) const;

    // Construction and settings.
    void readSettings();
    void applySymbolConstants();
    void beginSessionSeed();
    void fetchNextSessionSeedChunk();
    void requestSeedChunk();
    void applySessionSeedTicks(const QList<HistoricalTick>& ticks);
    // One print into the session's volume at price. A print from history (seed, backfill) older
    // than an active delta reset also counts into the baseline the painted profile subtracts.
    void addToSessionProfile(double price, double size, bool buy, int64_t timeMs, bool fromHistory);
    void endSessionSeed(SessSeed state);
    void finishSessionSeed();
    void idleSessionSeed();
    void releaseSessionSeedSlot();
    void onSeedWindowReady(const QString& symbol, qint64 fromMs, const QList<HistoricalTick>& ticks, bool truncated,
                           bool clamped);
    void onSeedWindowFailed(const QString& symbol, int httpStatus, const QString& error);
    void onBackfillWindowReady(const QString& symbol, qint64 fromMs, const QList<HistoricalTick>& ticks,
                               bool truncated);
    void loadColumnPrefs();
    void saveColumnPrefs() const;
    void applyColumnVisibility();
    void toggleColumn(const QString& id);
    // Layout.
    void buildActionButtons();
    void layoutChildButtons();
    void applyDeferredResize();
    void makeRasterSurface(int w, int h);
    void releaseRasterSurface();
    void syncGpuCanvasGeometry();
    int canvasHeight() const;
    // Order entry.
    void nudge(bool repaintNow);
    void flash(double price, bool buy);
    int clampQty(int qty) const;
    // The one place every order request leaves the ladder: the quantity is clamped to the cap
    // here, whatever gesture asked (click, key, button, right-click stop).
    enum class OrderRequest { Limit, Market, Stop };
    void requestOrder(OrderRequest kind, bool buy, double price);
    void setTradeQty(int qty);
    double effectiveTick() const;
    double rowStep() const;
    bool emitBookLimit(bool buy);
    void recenterOnBestBid();
    void onBuySellButton(bool buy);
    void onCancelButton();
    void onFlattenButton();
    void onReverseButton();
    // Scene.
    void computeLayout(Frame& f);
    void computeScales(Frame& f);
    void paintHeader(SkCanvas* canvas, Frame& f);
    void paintFeedBanner(SkCanvas* canvas, Frame& f);
    void paintColumnHeaders(SkCanvas* canvas, Frame& f);
    void paintGridLayer(SkCanvas* canvas, Frame& f);
    void paintRows(SkCanvas* target, Frame& f, float origin, const std::vector<uint8_t>* dirty);
    void paintOrders(SkCanvas* canvas, Frame& f);
    void paintGridOverlay(SkCanvas* canvas, Frame& f);
    void paintSessionLines(SkCanvas* canvas, Frame& f);
    void drawPriceLine(SkCanvas* canvas, Frame& f, double price, uint32_t colour, const char* format,
                       const char* suffix, float labelOffset);
    void paintStatsBox(SkCanvas* canvas, int W, int H);
    float priceLineY(double price) const;
    void paintGutter(SkCanvas* canvas, Frame& f);
    void paintMag7Footprint(SkCanvas* canvas, const SkRect& r);
    // A side-column view on a CPU canvas: painted into its own layer only when its data
    // version, its place or `extraKey` changes, then blitted.
    struct SideColumnCache {
        QImage pixels;
        sk_sp<SkSurface> surface;
        sk_sp<SkImage> image;
        bool valid = false;
        uint64_t key = 0;
    };
    void drawSideColumnCached(SkCanvas* canvas, SideColumnCache& cache, uint64_t version, const SkRect& r,
                              const double* extraKey, const std::function<void(SkCanvas*)>& paint);
    void paintDepthProfile(SkCanvas* canvas, Frame& f, const SkRect& r);
    void paintDepthProfileOverlays(SkCanvas* canvas, Frame& f, const SkRect& r);
    void paintGexLevels(SkCanvas* canvas, Frame& f);
    void paintFootprintPanel(SkCanvas* canvas, Frame& f);
    void paintFootprintBubbles(SkCanvas* canvas, const std::vector<DomFpDrawCandle>& drawn, float w, float h,
                               double step);
    void paintArmingBanner(SkCanvas* canvas, Frame& f);
    void paintIndexStrip(SkCanvas* canvas, Frame& f);
    void paintMtfValueAreas(SkCanvas* canvas, Frame& f);
    void paintTapeDeltaStrip(SkCanvas* canvas, Frame& f);
    static bool profilingEnabled();

    EngineHandle* m_engine = nullptr;

    // Identity and view geometry.
    QString m_symbol = QStringLiteral("ES");
    uint64_t m_symbolHash = 0;
    int m_rowCount = 60;
    std::vector<LadderRow> m_rows;
    double m_centerPrice = 0.0;
    int m_scrollTicks = 0;
    double m_scrollFrac = 0.0;
    bool m_followPrice = true;
    bool m_keepCentered = false;
    double m_tickSize = 0.0;
    double m_baseTick = 0.25;
    int m_tickGroup = 1;
    float m_rowsTop = 0.0f;
    float m_rowHeight = 0.0f;
    bool m_layoutValid = false;
    bool m_needsRepaint = false;

    // Book and prices.
    bool m_hasBook = false;
    double m_bestBid = 0.0;
    double m_bestAsk = 0.0;
    double m_bookMid = 0.0;
    int64_t m_lastDepthMs = 0;
    int64_t m_lastBookChangeMs = 0;
    double m_lastTradePrice = 0.0;
    int64_t m_lastTradeMs = 0;
    bool m_lastTradeBuy = true;
    int m_feedAuthState = 0;

    // Depth ingest.
    int64_t m_brokerDepthHoldUntilMs = 0;
    DepthOrderKey m_depthOrderKind = DepthOrderKey::None;
    int64_t m_depthOrderValue = 0;
    bool m_depthOrderKeyValid = false;
    bool m_depthOrderFromBroker = false;
    int m_backwardStreak = 0;
    bool m_rebaseNextGatewayDepth = false;
    bool m_outOfOrderLogged = false;
    bool m_noOrderKeyLogged = false;
    bool m_crossedLogged = false;
    int m_crossedStreak = 0;
    qulonglong m_outOfOrderDrops = 0;
    QHash<qint64, uint32_t> m_bidPeakSizes;
    QHash<qint64, uint32_t> m_askPeakSizes;
    QHash<qint64, int32_t> m_bidSizes;
    QHash<qint64, int32_t> m_askSizes;
    std::deque<PullEvent> m_pullEvents;
    QHash<qint64, uint32_t> m_depthProfileBids;
    QHash<qint64, uint32_t> m_depthProfileAsks;
    uint64_t m_depthProfileVersion = 0;
    double m_bookFlowNear = 0.0;
    double m_bookFlowMid = 0.0;
    double m_bookFlowWide = 0.0;
    double m_bookFlowScale = 1.0;
    int64_t m_lastFollowStepMs = 0;

    // Trade aggregates the latch copies (filled by trade ingest).
    QHash<qint64, PriceVol> m_sessionProfile;
    QHash<qint64, PriceVol> m_latchedProfile;
    double m_sessionVwap = 0.0;
    double m_latchedVwap = 0.0;
    double m_sessionPocPrice = 0.0;
    double m_sessionPriceVolume = 0.0;
    double m_sessionVolume = 0.0;
    int64_t m_latchSecond = -1;
    bool m_latchDirty = true;
    bool m_printsSinceLatch = false;
    int m_latchGeneration = 0;

    // Trade ingest.
    int64_t m_brokerTradeHoldUntilMs = 0;
    std::deque<DeltaCol> m_deltaColumns;
    std::deque<TradeTick> m_recentPrints;
    double m_sessionMaxLevelDelta = 1.0;
    std::deque<MtfTrade> m_mtfTrades;
    std::deque<FpCandle> m_footprintCandles;
    std::deque<RenkoPrint> m_renkoPrints;
    double m_avgPrintSize = 0.0;
    int64_t m_printSeq = 0;
    QHash<qint64, RTapeLevel> m_reconTapeLevels;
    int m_reconTapeGroupTicks = 4;
    int64_t m_tapeFadePrints = 200;
    int m_reconTapeKeepFactor = 10;
    double m_bigPrintSize = 25.0;
    bool m_adaptiveBigPrint = false;
    double m_minPrintSize = 0.0;
    std::array<VolBar, 4> m_volBars{};
    int64_t m_volBarStartMs = 0;
    int m_volBarIndex = 0;
    int m_volBarPeriodMs = 15000;
    int64_t m_lastPrintRowKey = 0;
    bool m_lastPrintRowChanged = false;
    bool m_lastPrintBuy = false;
    double m_lastPrintSize = 0.0;
    QHash<qint64, FadeCell> m_fadeCells;
    std::deque<TsTrade> m_tsTrades;
    std::deque<TapeTrade> m_tapeTrades;
    std::deque<VolumeBucket> m_liveVolumeBuckets;
    VolumeBucket m_liveOpenBucket;
    QHash<qint64, PriceVol> m_deltaBaseline;
    bool m_deltaBaselineActive = false;
    int64_t m_deltaBaselineMs = 0;
    int64_t m_liveStartMs = 0;
    DomFlowDetector m_flowDetector;

    // Session seed from historical ticks.
    bool m_liveBackfillEnabled = true;
    SessSeed m_sessionSeed = SessSeed::Idle;
    QString m_seedSymbol;
    HistoricalTickFetcher* m_seedFetcher = nullptr;
    int64_t m_sessionStartMs = 0;
    int64_t m_seedCoveredFromMs = 0;
    int64_t m_seedCursorMs = 0;
    int32_t m_seedChunksLeft = 0;
    bool m_seedGotTicks = false;
    int32_t m_seedEmptyChunks = 0;
    bool m_seedCutShort = false;
    bool m_holdsSeedSlot = false;
    HistoricalTickFetcher* m_backfillFetcher = nullptr;
    QString m_backfillSymbol;
    int32_t m_backfillChunksLeft = 0;
    SymbolSessionStats m_sessionStats;
    MeasuredEdgeSet m_measuredEdge;
    int64_t m_measuredEdgeMs = 0;
    int32_t m_measuredEdgeTradeCount = -1;
    int m_statsBoxShownPlacement = 0;
    int m_statsBoxStripRows = 0;
    int64_t m_flowMarksMs = 0;
    SessSeed m_latchedSeedState = SessSeed::Idle;
    int64_t m_latchedSeedSpanMs = 0;
    std::vector<float> m_frameLabelBaselines; // price-line labels placed in this frame

    // Order entry.
    bool m_armed = false;
    bool m_riskLockedOut = false;
    bool m_tradingUiEnabled = true;
    int m_tradeQty = 1;
    int m_tpTicks = 0;
    int m_slTicks = 0;
    int m_bracketMode = 0;
    int m_bracketTemplateIndex = 0;
    bool m_hedgingAllowed = false;
    QString m_tradeModeLabel = QStringLiteral("PAPER");
    bool m_streamMasked = false;
    QList<PaperOrder> m_workingOrders;
    PaperPosition m_paperPosition;
    double m_orderFlashPrice = 0.0;
    bool m_orderFlashBuy = true;
    int m_orderFlashQty = 0;
    int64_t m_orderFlashMs = 0;
    int64_t m_armNudgeMs = 0;
    std::deque<OrderMoveFlash> m_orderMoveFlashes;
    std::deque<OrderEndMark> m_orderEndMarks;
    QList<QPair<QRectF, quint64>> m_orderChipRects;
    quint64 m_dragOrderId = 0;
    bool m_dragOrderMoved = false;
    QPointF m_dragOrderPressPos;
    double m_dragOrderPrice = 0.0;
    double m_dragOrderOrigPrice = 0.0;
    bool m_dragOrderBuy = true;
    bool m_dragScrollActive = false;
    bool m_dragScrollMoved = false;
    bool m_dragFromPriceColumn = false;
    float m_dragPressY = 0.0f;
    int m_dragPressScroll = 0;
    double m_dragPressFrac = 0.0;
    int m_hoverRow = -1;
    bool m_hoverBid = false;
    double m_wheelAccum = 0.0;
    int64_t m_lastWheelMs = 0;
    bool m_suppressDoubleClickPress = false;
    std::array<QRectF, static_cast<size_t>(Hit::Count)> m_hits{};
    hdr::HeaderCache m_headerCache;

    // Display switches.
    bool m_depthProfileEnabled = true;
    bool m_gexEnabled = true;
    bool m_volumeBucketsEnabled = false;
    bool m_tapeStripEnabled = false;
    bool m_reconTapeEnabled = false;
    bool m_cumDepthEnabled = false;
    bool m_footprintEnabled = true;
    bool m_minimalMode = false;
    bool m_mtfVaEnabled = false;
    bool m_mag7Enabled = true;
    bool m_clusterBubblesEnabled = false;
    int m_reconTapeStyle = 1;
    bool m_tapePacedFade = false;
    int m_sizePercentile = 90;
    int m_statsBoxPlacement = 1;
    int m_footprintTfMinutes = 1;
    double m_footprintBrick = 0.0;
    QList<DomColumnPref> m_columnPrefs;

    // Feeds of the gamma levels and the basket footprint.
    QList<RavozivGexLevel> m_gexLevels;
    QString m_gexStatus;
    QList<Mag7Leg> m_mag7Legs;
    double m_mag7LegNorm = 1.0;
    QList<Mag7Candle> m_mag7Candles;
    double m_mag7BasketTick = 1.0;
    uint64_t m_mag7Version = 0;
    SceneColumns m_lastSceneColumns;
    std::vector<float> m_mag7LegDisplay; // eased leg values of the basket strip
    int64_t m_mag7LastAnimMs = 0;
    double m_tradeFlowScale = 1.0;
    std::array<QHash<qint64, double>, 4> m_mtfWindowVolume; // 2, 5, 15 and 30 minutes by row key
    int64_t m_mtfBuiltMs = 0;
    double m_mtfBuiltStep = 0.0;
    std::vector<FpCandle> m_renkoBricks;
    int64_t m_renkoLastBrickMs = 0;
    double m_renkoLastClose = 0.0;
    bool m_renkoDelayed = false;
    double m_renkoReplyBrick = 0.0;
    QString m_renkoStatus;
    PanelDataFetcher* m_renkoFetcher = nullptr;
    QTimer* m_renkoTimer = nullptr;
    double m_depthProfileLo = 0.0; // the range of the whole-book profile as last painted
    double m_depthProfileHi = 0.0;

    // Rendering.
    QImage m_rasterImage; // the raster surface's pixels, drawn by paintEvent without a copy
    sk_sp<SkSurface> m_rasterSurface;
    int m_surfaceW = 0;
    int m_surfaceH = 0;
    bool m_surfacePainted = false;
    QPointer<SkiaGlCanvas> m_gpuCanvas;
    bool m_gpuActive = false;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_printTickTimer = nullptr;
    QTimer* m_resizeTimer = nullptr;
    int64_t m_lastResizeElapsedMs = -1000000000;
    int64_t m_resizeClockStartNs = -1;
    int64_t m_lastFrameTickMs = 0;
    int64_t m_lastLayoutInvalidateMs = 0;
    int64_t m_lastScaleRebuildMs = 0;
    uint64_t m_layoutInvalidations = 0;
    uint64_t m_recenterCount = 0;
    int64_t m_animateUntilMs = 0;
    double m_lastRenderCostMs = 0.0;
    uint64_t m_frameCount = 0;
    std::array<QPushButton*, 8> m_buttons{};

    // Grid layer.
    SideColumnCache m_mag7Cache;
    SideColumnCache m_depthProfileCache;
    uint64_t m_sideColumnCacheRepaints = 0;
    QImage m_gridLayer;
    sk_sp<SkSurface> m_gridSurface;
    sk_sp<SkImage> m_gridImage;
    std::vector<LadderRow> m_gridRows;
    std::vector<uint8_t> m_dirtyRows;
    int m_gridScrollTicks = 0;
    float m_gridRowHeight = 0.0f;
    int m_gridWidth = 0;
    bool m_gridCentred = true;
    GrDirectContext* m_gridContext = nullptr;
    uint64_t m_gridRebuilds = 0;
    uint32_t m_gridPeakMax = 0;
    LadderColumnList m_columns = LadderColumnList::standard();
    int m_rowsPaintedLastFrame = 0;
    std::vector<double> m_scratchA; // per-row scratch of the scene (size lists)
    std::vector<double> m_scratchB;

    // Profiling.
    std::array<int64_t, 8> m_profTotalNs{};
    std::array<uint64_t, 8> m_profCounts{};
};

} // namespace quorvane
