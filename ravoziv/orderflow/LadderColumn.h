// What a column of the depth ladder is: one vertical band of the price rows (price, sizes,
// traded volume, tape, ...) as an object with its own state, painting from a view the host
// hands it for the frame. A column never reads the ladder window, so a new column is a new
// class and one row of the ladder's column list.
#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "orderflow/DomDrawKit.h"
#include "orderflow/DomLadderTypes.h"
#include "render/canvas/SkFont.h"

class SkCanvas;

namespace quorvane {

struct Mag7Leg;

// One frame of the ladder as its columns see it: the row geometry, the visible price range,
// the per-frame scales and reference rows, the display switches and the book and flow
// snapshots, all owned by the host and valid for the frame.
struct LadderFrameView {
    int W = 0, H = 0;
    int64_t now = 0;
    float gridFontPx = 0;
    float rowHeight = 0, rowsTop = 0;
    int rowCount = 0;
    double rowStep = 0;  // the price between two rows (tick times the grouping)
    double tickSize = 0; // the symbol's tick as the book gives it
    double baseTick = 0;
    float C = 0; // the core width the columns share
    bool light = false;
    // Display switches.
    bool minimalMode = false, cumDepthEnabled = false, mag7Enabled = false, reconTapeEnabled = false,
         depthProfileEnabled = false;
    // Scales of the visible rows.
    uint32_t peakSizeMax = 1;
    double bidSizeScale = 1, askSizeScale = 1, visibleVolumeMax = 1, deltaScale = 1, fadeCellScale = 1,
           recentVolumeScale = 1, reconTapeScale = 0, reconTapeMax = 0;
    int priceDecimals = 2;
    int priceStyle = 0; // 1: thirty-seconds
    // Reference rows and prices.
    double anchorPrice = 0;
    int64_t anchorKey = -1, lastKey = -1;
    double bestBid = 0, bestAsk = 0, lastTradePrice = 0;
    bool lastTradeBuy = true;
    // Snapshots of the trade-fed structures.
    const QHash<qint64, DomLadderTypes::PriceVol>* latchedProfile = nullptr;
    int latchGeneration = 0;
    QHash<qint64, DomLadderTypes::PriceVol> recentVolume; // prints of the last five seconds
    const QHash<qint64, DomLadderTypes::RTapeLevel>* reconTapeLevels = nullptr;
    int reconTapeGroupTicks = 4;
    int reconTapeStyle = 1;
    int64_t tapeFadePrints = 200;
    int64_t printSeq = 0;
    double avgPrintSize = 0;
    // The visible rows and where they stand: the centre price, the scroll and the book's mid.
    const std::vector<DomLadderTypes::LadderRow>* rows = nullptr;
    double centerPrice = 0, bookMid = 0;
    int scrollTicks = 0;
    double scrollFrac = 0;
    // Book flow and the recent prints, the basket's legs.
    double bookFlowNear = 0, bookFlowMid = 0, bookFlowWide = 0, bookFlowScale = 1;
    const std::deque<DomLadderTypes::TradeTick>* recentPrints = nullptr;
    const QList<Mag7Leg>* mag7Legs = nullptr;
    double mag7LegNorm = 1;
    // What the strips beside the side column draw: the closed and the forming volume buckets
    // and the last prints.
    const std::deque<DomLadderTypes::VolumeBucket>* volumeBuckets = nullptr;
    const DomLadderTypes::VolumeBucket* openVolumeBucket = nullptr;
    const std::deque<DomLadderTypes::TapeTrade>* tapeTrades = nullptr;
    // The rows of the cached grid layer the cells are painted into (the visible rows when the
    // ladder is centred, a taller band around them while it is scrolled).
    const std::vector<DomLadderTypes::LadderRow>* layerRows = nullptr;
    SkFont font95, font95b, font85, font8, font8b, font7;
};

// One row of the grid layer a column paints its cell of.
struct LadderRowCell {
    size_t index = 0;
    const DomLadderTypes::LadderRow* row = nullptr;
    int64_t key = 0;    // the row's price key
    float y = 0;        // top of the row in the layer
    float baseline = 0; // text baseline of the row
    bool anchor = false;
    int textAlpha = 255, barAlpha = 255; // faded with the distance from the anchor row
};

struct LadderColumnMenuEntry {
    QString text; // already translated by the column
    std::function<void()> action;
};

class LadderColumn {
public:
    virtual ~LadderColumn() = default;

    // Stable name of the column ("price", "bid", ...).
    virtual const char* id() const = 0;
    // The width the column takes at this frame; `used` is what the columns left of it took of
    // the core. 0 hides the column.
    virtual float width(const LadderFrameView& view, float used) const = 0;

    // The cached grid layer: whether the cells this column painted still hold for the view
    // (false repaints the layer), rows whose cell changed although the book row did not, and
    // the start of a paint of `layerRows` rows (rebuild or dirty rows alike).
    virtual bool cacheValid(const LadderFrameView&) const { return true; }
    virtual void markDirtyRows(const LadderFrameView&, std::vector<uint8_t>&, int&) {}
    virtual void layerRebuilt(const LadderFrameView&, bool) {}
    virtual void beginPaint(const LadderFrameView&, size_t) {}
    // The column's cell of one row, into the grid layer.
    virtual void paintCell(SkCanvas*, const LadderFrameView&, const LadderRowCell&) {}
    // What the column draws on every frame over the blitted layer.
    virtual void paintOverlay(SkCanvas*, const LadderFrameView&) {}
    // A column that animates asks the host for frames until this time (0: none).
    virtual int64_t animateUntilMs() const { return 0; }

    // Clicks: the column's band of the rows by default.
    virtual bool hitTest(const QPointF& pos, const LadderFrameView& view) const;
    virtual QList<LadderColumnMenuEntry> menuEntries() const { return {}; }

    // Where the host placed the column for the current frame.
    const DomCol& place() const { return m_place; }
    void setPlace(const DomCol& place) { m_place = place; }

private:
    DomCol m_place;
};

} // namespace quorvane
