// What one ladder holds: view geometry, the book and its ingest, the trade-fed structures, the
// session seed, order entry, the display switches, the feeds of the side panels, the raster
// and grid layers and the column list. Private to the ladder's own sources; the window's
// header stays a façade.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "data/DepthBook.h"
#include "data/MeasuredEdge.h"
#include "data/SessionStats.h"
#include "data/feeds/BasketTypes.h"
#include "market/GexLevel.h"
#include "market/PaperTypes.h"
#include "orderflow/DomFlowDetector.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderArmingBanner.h"
#include "orderflow/LadderBandList.h"
#include "orderflow/LadderFootprintBars.h"
#include "orderflow/LadderFootprintPanel.h"
#include "orderflow/LadderColumnList.h"
#include "orderflow/LadderDepthGate.h"
#include "orderflow/LadderHeaderStrip.h"
#include "orderflow/LadderPointer.h"
#include "orderflow/LadderPriceLines.h"
#include "orderflow/LadderRenkoFeed.h"
#include "orderflow/LadderSectionTimes.h"
#include "orderflow/LadderSessionLines.h"
#include "orderflow/LadderSessionSeed.h"
#include "orderflow/LadderStatsBox.h"
#include "orderflow/LadderValueAreaPanel.h"
#include "orderflow/LadderVolumeBars.h"
#include "orderflow/LadderWorkingOrders.h"
#include "render/canvas/SkRefCnt.h"

class QPushButton;
class QTimer;
class SkSurface;
class SkImage;
class SkCanvas;
struct SkRect;
class GrDirectContext;

namespace quorvane {

class HistoricalTickFetcher;
class PanelDataFetcher;
class SkiaGlCanvas;
struct HistoricalTick;

struct DomV2Window::State {
    explicit State(DomV2Window* window);

    DomV2Window* owner = nullptr; // the ladder this record belongs to

    // Settings, session seeding, column preferences and the row grid over this record.
    int64_t frameIntervalAt(int64_t t, bool& neither) const;
    int64_t columnsAnimateUntilMs() const; // the latest frame an animating column asks for
    void readSettings();
    void applySymbolConstants();
    // One print into the session's volume at price. A print from history (seed, backfill) older
    // than an active delta reset also counts into the baseline the painted profile subtracts.
    void addToSessionProfile(double price, double size, bool buy, int64_t timeMs, bool fromHistory);
    // One earlier print of the session, from the seed.
    void foldSeedTick(const HistoricalTick& t);
    void foldFootprintHistory(const QString& forSymbol, const QList<HistoricalTick>& ticks);
    void loadColumnPrefs();
    void saveColumnPrefs() const;
    void applyColumnVisibility();
    void toggleColumn(const QString& id);
    int canvasHeight() const;
    int clampQty(int qty) const;
    double effectiveTick() const;
    double rowStep() const;
    // The rows as a press or the menu sees them, outside a frame.
    LadderFrameView pointerView() const;
    void computeLayout(Frame& f);
    void paintGridLayer(SkCanvas* canvas, Frame& f);
    void paintRows(SkCanvas* target, Frame& f, float origin, const std::vector<uint8_t>* dirty);

    // The scene's passes over this record.
    void computeScales(Frame& f);
    void paintHeaderStrip(SkCanvas* canvas, Frame& f);
    void paintFeedBanner(SkCanvas* canvas, Frame& f);
    void paintColumnHeaders(SkCanvas* canvas, Frame& f);
    void paintGutter(SkCanvas* canvas, Frame& f);
    void paintFootprintPanel(SkCanvas* canvas, Frame& f);
    EngineHandle* engine = nullptr;

    // Identity and view geometry.
    QString symbol = QStringLiteral("ES");
    uint64_t symbolHash = 0;
    int rowCount = 60;
    std::vector<LadderRow> rows;
    double centerPrice = 0.0;
    int scrollTicks = 0;
    double scrollFrac = 0.0;
    bool followPrice = true;
    bool keepCentered = false;
    double tickSize = 0.0;
    double baseTick = 0.25;
    int tickGroup = 1;
    float rowsTop = 0.0f;
    float rowHeight = 0.0f;
    bool layoutValid = false;
    bool needsRepaint = false;

    // Book and prices.
    bool hasBook = false;
    double bestBid = 0.0;
    double bestAsk = 0.0;
    double bookMid = 0.0;
    int64_t lastDepthMs = 0;
    int64_t lastBookChangeMs = 0;
    double lastTradePrice = 0.0;
    int64_t lastTradeMs = 0;
    bool lastTradeBuy = true;
    int feedAuthState = 0;

    // Depth ingest.
    LadderDepthGate depthGate; // which frames are taken and which are diffed
    QHash<qint64, uint32_t> bidPeakSizes;
    QHash<qint64, uint32_t> askPeakSizes;
    QHash<qint64, int32_t> bidSizes;
    QHash<qint64, int32_t> askSizes;
    std::deque<PullEvent> pullEvents;
    QHash<qint64, uint32_t> depthProfileBids;
    QHash<qint64, uint32_t> depthProfileAsks;
    uint64_t depthProfileVersion = 0;
    double bookFlowNear = 0.0;
    double bookFlowMid = 0.0;
    double bookFlowWide = 0.0;
    double bookFlowScale = 1.0;
    int64_t lastFollowStepMs = 0;

    // Trade aggregates the latch copies (filled by trade ingest).
    QHash<qint64, PriceVol> sessionProfile;
    QHash<qint64, PriceVol> latchedProfile;
    double sessionVwap = 0.0;
    double latchedVwap = 0.0;
    double sessionPocPrice = 0.0;
    double sessionPriceVolume = 0.0;
    double sessionVolume = 0.0;
    int64_t latchSecond = -1;
    bool latchDirty = true;
    bool printsSinceLatch = false;
    int latchGeneration = 0;

    // Trade ingest.
    int64_t brokerTradeHoldUntilMs = 0;
    std::deque<DeltaCol> deltaColumns;
    std::deque<TradeTick> recentPrints;
    double sessionMaxLevelDelta = 1.0;
    double avgPrintSize = 0.0;
    int64_t printSeq = 0;
    int64_t tapeFadePrints = 200;
    double minPrintSize = 0.0;
    LadderVolumeBars volumeBars; // the four rolling 15 s bars of volume by price
    QHash<qint64, FadeCell> fadeCells;
    std::deque<TsTrade> tsTrades;
    QHash<qint64, PriceVol> deltaBaseline;
    bool deltaBaselineActive = false;
    int64_t deltaBaselineMs = 0;
    int64_t liveStartMs = 0;
    DomFlowDetector flowDetector;

    // Session seed from historical ticks.
    bool liveBackfillEnabled = true;
    LadderSessionSeed seed; // the session's earlier prints, a chunk at a time
    LadderFootprintBars footprint; // the one-minute footprint candles and their backfill
    LadderStatsBox statsBox; // the session results and the measured edge
    int64_t flowMarksMs = 0;
    LadderPriceLines priceLines; // the frame's labelled price lines
    LadderSessionLines sessionLines;

    // Order entry.
    bool armed = false;
    bool riskLockedOut = false;
    bool tradingUiEnabled = true;
    int tradeQty = 1;
    int tpTicks = 0;
    int slTicks = 0;
    int bracketMode = 0;
    int bracketTemplateIndex = 0;
    bool hedgingAllowed = false;
    QString tradeModeLabel = QStringLiteral("PAPER");
    bool streamMasked = false;
    LadderWorkingOrders orders; // the working orders, their chips and drag, fills and cancels
    PaperPosition paperPosition;
    LadderPointer pointer; // the rows' drag, the wheel and the hovered row
    std::array<QRectF, static_cast<size_t>(Hit::Count)> hits{};
    LadderHeaderStrip header;
    LadderArmingBanner armingBanner; // stamped by a refused order gesture

    // Display switches.
    bool depthProfileEnabled = true;
    bool gexEnabled = true;
    bool volumeBucketsEnabled = false;
    bool tapeStripEnabled = false;
    bool reconTapeEnabled = false;
    bool cumDepthEnabled = false;
    bool footprintEnabled = true;
    bool minimalMode = false;
    bool mtfVaEnabled = false;
    bool mag7Enabled = true;
    bool clusterBubblesEnabled = false;
    int reconTapeStyle = 1;
    bool tapePacedFade = false;
    int sizePercentile = 90;
    int footprintTfMinutes = 1;
    double footprintBrick = 0.0;
    QList<DomColumnPref> columnPrefs;

    // The side panels.
    SceneColumns lastSceneColumns;
    LadderFootprintPanel footprintPanel;
    LadderValueAreaPanel valueAreaPanel; // the last 2, 5, 15 and 30 minutes by row
    LadderRenkoFeed renko; // the renko band's bricks

    // Rendering.
    QImage rasterImage; // the raster surface's pixels, drawn by paintEvent without a copy
    sk_sp<SkSurface> rasterSurface;
    int surfaceW = 0;
    int surfaceH = 0;
    bool surfacePainted = false;
    QPointer<SkiaGlCanvas> gpuCanvas;
    bool gpuActive = false;
    QTimer* frameTimer = nullptr;
    QTimer* printTickTimer = nullptr;
    QTimer* resizeTimer = nullptr;
    int64_t lastResizeElapsedMs = -1000000000;
    int64_t resizeClockStartNs = -1;
    int64_t lastFrameTickMs = 0;
    int64_t lastLayoutInvalidateMs = 0;
    int64_t lastScaleRebuildMs = 0;
    uint64_t layoutInvalidations = 0;
    uint64_t recenterCount = 0;
    double lastRenderCostMs = 0.0;
    uint64_t frameCount = 0;
    std::array<QPushButton*, 8> buttons{};

    // Grid layer.
    QImage gridLayer;
    sk_sp<SkSurface> gridSurface;
    sk_sp<SkImage> gridImage;
    std::vector<LadderRow> gridRows;
    std::vector<uint8_t> dirtyRows;
    int gridScrollTicks = 0;
    float gridRowHeight = 0.0f;
    int gridWidth = 0;
    bool gridCentred = true;
    GrDirectContext* gridContext = nullptr;
    uint64_t gridRebuilds = 0;
    uint32_t gridPeakMax = 0;
    LadderColumnList columns = LadderColumnList::standard();
    LadderColumnList sideColumns = LadderColumnList::sideColumns(); // right of the core
    LadderColumnList strips = LadderColumnList::gutterStrips();
    LadderBandList bands = LadderBandList::standard(); // the gamma levels, the strip along the bottom
    int rowsPaintedLastFrame = 0;
    std::vector<double> scratchA; // per-row scratch of the scene (size lists)
    std::vector<double> scratchB;

    // The core's column of that id and kind, or null.
    template <class T>
    T* column(const char* id) const {
        return dynamic_cast<T*>(columns.find(id));
    }
    // The strip of that id and kind right of the core, or null.
    template <class T>
    T* strip(const char* id) const {
        return dynamic_cast<T*>(strips.find(id));
    }

    LadderSectionTimes sectionTimes; // the scene's sections while profiling is on
};

} // namespace quorvane
