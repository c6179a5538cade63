// What one ladder holds: view geometry, the book and its ingest, the trade-fed structures, the
// session seed, order entry, the minimal mode and size percentile, the feeds of the side panels,
// the raster and grid layers and the column list. Private to the ladder's own sources; the window's
// header stays a façade.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRegion>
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
#include "market/PriceText.h"
#include "orderflow/DomFlowDetector.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderArmingBanner.h"
#include "orderflow/LadderBandList.h"
#include "orderflow/LadderBookLevels.h"
#include "orderflow/LadderFootprintBars.h"
#include "orderflow/LadderFootprintPanel.h"
#include "orderflow/LadderGridLayer.h"
#include "orderflow/LadderColumnList.h"
#include "orderflow/LadderColumnPrefs.h"
#include "orderflow/LadderDepthGate.h"
#include "orderflow/LadderFeedBanner.h"
#include "orderflow/LadderFrameKeep.h"
#include "orderflow/LadderFramePacing.h"
#include "orderflow/LadderHeaderStrip.h"
#include "orderflow/LadderInsideMarket.h"
#include "orderflow/LadderLastTrade.h"
#include "orderflow/LadderOrderButtons.h"
#include "orderflow/LadderOrderTicket.h"
#include "orderflow/LadderPointer.h"
#include "orderflow/LadderPriceLines.h"
#include "orderflow/LadderRasterSurface.h"
#include "orderflow/LadderPrints.h"
#include "orderflow/LadderRenkoFeed.h"
#include "orderflow/LadderRowWindow.h"
#include "orderflow/LadderSectionTimes.h"
#include "orderflow/LadderSessionLines.h"
#include "orderflow/LadderSessionProfile.h"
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

namespace quorvane {

class HistoricalTickFetcher;
class PanelDataFetcher;
class SkiaGlCanvas;
struct HistoricalTick;

struct DomV2Window::State {
    explicit State(DomV2Window* window);

    DomV2Window* owner = nullptr; // the ladder this record belongs to

    // Settings, session seeding, column preferences and the row grid over this record.
    LadderFramePacing::Inputs frameInputsAt(int64_t t) const;
    int64_t frameIntervalAt(int64_t t, bool& neither) const;
    int64_t columnsAnimateUntilMs() const; // the latest frame an animating column asks for
    // The first moment after frame `f` at which something it drew from the clock alone (an
    // age, a fade, a window of recent prints) reads differently, on the clock of the frame's now
    // (f.now); the one the pace waits for, with a new scale left waiting, on the pace's clock.
    int64_t drawnChangeDueAfter(const Frame& f) const;
    int64_t clockDueAfter(const Frame& f) const;
    void readSettings();
    void applySymbolConstants();
    // A symbol without a tabled tick is priced finer below 1 (a coin in as many decimals as keep
    // four digits of SHIB at 0.00001234): once its price is known the rows, and the tick the
    // ladder's orders carry to the book, narrow to that step. They never widen again in the
    // session, so the rows keep their scale as the price wanders.
    void narrowBaseTickAt(double level);
    PriceRule baseRule; // the symbol's price rule; Kept for the ladder's own table ticks
    // One earlier print of the session, from the seed.
    void foldSeedTick(const HistoricalTick& t);
    void foldFootprintHistory(const QString& forSymbol, const QList<HistoricalTick>& ticks);
    void loadColumnPrefs();
    void applyColumnVisibility();
    void toggleColumn(const QString& id);
    int canvasHeight() const;
    // Asks for a paint of the canvas alone: the order strip's buttons below it keep theirs. A CPU
    // frame is drawn here and the paint asked for only where it changed.
    void repaintCanvas();
    // The canvas's pixels the last CPU frame drew again, in widget pixels.
    QRegion lastDrawnRegion() const;
    int clampQty(int qty) const;
    double effectiveTick() const;
    // The decimals the ladder writes its prices with: the table tick's, or the live book's when
    // it steps finer (a coin's book in tenths or in 0.00000001, whose table tick is a whole point).
    int priceDecimals() const;
    double rowStep() const;
    // The rows as a press or the menu sees them, outside a frame.
    LadderFrameView pointerView() const;
    void computeLayout(Frame& f);
    // Paints the grid layer's new or changed rows: 0 none, 1 the dirty rows, 2 all of them.
    int updateGridLayer(Frame& f);
    // Where the layer's pixels differ from the last frame's, in the canvas's pixels.
    void gridChanges(int painted, bool centred, std::vector<QRect>& out);
    void blitGridLayer(SkCanvas* canvas, Frame& f);
    void paintRows(SkCanvas* target, Frame& f, float origin, const std::vector<uint8_t>* dirty);
    // The columns' marks of the rows whose cells changed without the book row changing, each
    // column's as its bit of the rows' cell masks.
    void markColumnsRows(Frame& f, bool rescaled, int& dirty);

    // The scene's passes over this record.
    void computeScales(Frame& f);
    void paintHeaderStrip(SkCanvas* canvas, Frame& f);
    void paintColumnHeaders(SkCanvas* canvas, Frame& f);
    // The frame's passes, each through the kept frame (which skips the parts it leaves as they
    // are), and their keys.
    void drawParts(SkCanvas* canvas, Frame& f);
    // (The header strip's key is that of the strip it lays out for the frame, apart from the
    // places where its picture changed, which partKeys adds to gridChanged.)
    LadderFrameKeep::Keys partKeys(const Frame& f);
    void prepareHeaderStrip(const Frame& f);
    void paintPreparedHeaderStrip(SkCanvas* canvas);
    // Where the strip's clickable items stand, from its last picture.
    void takeHeaderHits();
    uint64_t sceneKey(const Frame& f) const;
    void paintGutter(SkCanvas* canvas, Frame& f);
    // The same in its steps: where the gutter's columns stand (for the pointer), the side
    // columns, the row-aligned layer the strips, panels and gamma levels draw in, the strips.
    void placeGutter(Frame& f);
    void paintSideColumns(SkCanvas* canvas, Frame& f);
    void openRowLayer(SkCanvas* canvas, Frame& f);
    void paintStrips(SkCanvas* canvas, Frame& f);
    void paintFootprintPanel(SkCanvas* canvas, Frame& f);
    EngineHandle* engine = nullptr;

    // Whether a feed's symbol is this ladder's, by feed symbol, for the ladder symbol they were
    // worked out for: a fast tape repeats a handful of symbols, each print asked of every ladder.
    struct SymbolMatches {
        QString ladderSymbol;
        QHash<QString, bool> byFeedSymbol;
    };
    SymbolMatches symbolMatches;

    // Identity and view geometry.
    QString symbol = QStringLiteral("ES");
    LadderRowWindow rowWin; // the rows shown and how they map to prices
    LadderRowsPlaced rowsDrawn; // where the last frame drawn put the rows
    LadderRowsPlaced rowsShown; // where the frame on screen put them

    // Book and prices.
    LadderInsideMarket market;   // the inside market of the last book
    LadderLastTrade lastTrade;   // the last print counted
    LadderFeedBanner feedBanner; // what a ladder without a book says, by the feed's sign-in state

    // Depth ingest.
    LadderDepthGate depthGate; // which frames are taken and which are diffed
    LadderBookLevels book;     // sizes and peaks by price, pulls, the depth profile, the book flow

    // Trade aggregates the latch copies (filled by trade ingest).
    LadderSessionProfile session; // volume by price, its latched copy, VWAP, POC, delta reset

    // Trade ingest.
    LadderPrints prints;         // per-second delta, recent prints, time and sales, fading cells
    LadderVolumeBars volumeBars; // the four rolling 15 s bars of volume by price
    DomFlowDetector flowDetector;

    // Session seed from historical ticks. The seed and the footprint are the window's children
    // as well as this record's members: the record goes before the window's QObject deletes its
    // children, and each leaves its parent's list as it goes.
    LadderSessionSeed seed; // the session's earlier prints, a chunk at a time
    // The 18:00 New York open the session statistics belong to (0 = not known yet), and whether
    // a print of that session opened it before the main window's once-a-second roll came by.
    int64_t statsOpenMs = 0;
    bool statsOpenedByPrint = false;
    LadderFootprintBars footprint; // the one-minute footprint candles and their backfill
    LadderStatsBox statsBox;       // the session results and the measured edge
    LadderPriceLines priceLines; // the frame's labelled price lines
    LadderSessionLines sessionLines;

    // Order entry.
    LadderOrderTicket ticket;   // armed or locked out, the quantity, the bracket, the trade mode
    LadderWorkingOrders orders; // the working orders, their chips and drag, fills and cancels
    LadderPointer pointer; // the rows' drag, the wheel and the hovered row
    std::array<QRectF, static_cast<size_t>(Hit::Count)> hits{};
    LadderHeaderStrip header;
    LadderArmingBanner armingBanner; // stamped by a refused order gesture

    // Display switches.
    bool minimalMode = false;
    LadderColumnPrefs columnPrefs; // which columns show, in which order

    // The side panels.
    SceneColumns lastSceneColumns;
    LadderFootprintPanel footprintPanel; // the bars left of the core, of the chosen kind
    LadderValueAreaPanel valueAreaPanel; // the last 2, 5, 15 and 30 minutes by row
    LadderRenkoFeed renko; // the renko band's bricks

    // Rendering.
    LadderRasterSurface surface;     // every CPU frame is composed into it
    LadderFrameKeep frameKeep;       // what of the last CPU frame the next one leaves in place
    QImage keptGrid;                 // the grid layer's pixels as the last frame showed them
    std::vector<SkRect> sessionTags; // the session lines' label tags, for a frame that keeps them
    std::vector<LadderColumnHeader> columnHeads; // the columns' names at this frame, asked once
    std::vector<QRect> gridChanged;
    std::vector<uint8_t> gridLines; // the layer's scanlines painted this frame
    std::vector<QPoint> gridLineSpans; // and the columns of each its rows' paint reached
    std::vector<uint8_t> gridBandTiles; // the tiles of one tile row found changed so far
    std::vector<size_t> fadedRowsLaidBack; // the layer's rows this frame laid back as an earlier anchor faded them
    std::vector<uint8_t> columnMarks; // the rows one column marks as its own cells changed
    std::vector<QRect> cellDamage;    // where a cell just painted drew
    // The volume and delta scales read from the latched profile, and what they were read for.
    struct LatchScales {
        int generation = -1;
        qsizetype latchedSize = -1;
        std::vector<qint64> rowKeys; // the rows' prices
        double volumeMax = 1, deltaScale = 0;
        uint64_t reads = 0;
    } latchScales;
    // What frames drawn ahead of their paint changed on the surface: the paint shows only that.
    QRegion pendingShow;
    bool showPending = false;
    QPointer<SkiaGlCanvas> gpuCanvas;
    bool gpuActive = false;
    QTimer* resizeTimer = nullptr;
    LadderFramePacing pacing;   // how often frames may run, the last one, the clock's next change
    LadderOrderButtons buttons; // the order strip along the bottom edge

    // Grid layer.
    LadderGridLayer grid; // the rows' cells, painted once and blitted at the scroll offset
    LadderColumnList columns = LadderColumnList::standard();
    LadderColumnList sideColumns = LadderColumnList::sideColumns(); // right of the core
    LadderColumnList strips = LadderColumnList::gutterStrips();
    LadderBandList bands = LadderBandList::standard(); // the gamma levels, the strip along the bottom

    // The core's column of that id and kind, or null.
    template <class T>
    T* column(const char* id) const {
        return dynamic_cast<T*>(columns.find(id));
    }
    // The band of that id and kind, or null.
    template <class T>
    T* band(const char* id) const {
        return dynamic_cast<T*>(bands.find(id));
    }
    // The strip of that id and kind right of the core, or null.
    template <class T>
    T* strip(const char* id) const {
        return dynamic_cast<T*>(strips.find(id));
    }

    LadderSectionTimes sectionTimes; // the scene's sections while profiling is on
};

} // namespace quorvane
