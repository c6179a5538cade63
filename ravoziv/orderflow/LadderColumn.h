// What a column of the depth ladder is: one vertical band of the price rows (price, sizes,
// traded volume, tape, ...) as an object with its own state, painting from a view the host
// hands it for the frame. A column never reads the ladder window, so a new column is a new
// class and one row of the ladder's column list.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "data/feeds/BasketTypes.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomLadderTypes.h"
#include "render/canvas/SkFont.h"

class SkCanvas;

namespace quorvane {

class LadderFrameKeep;
class LadderPriceLines;
struct DomFlowMark;
struct RavozivGexLevel;

// One frame of the ladder as its columns see it: the row geometry, the visible price range,
// the per-frame scales and reference rows, the display switches and the book and flow
// snapshots, all owned by the host and valid for the frame.
struct LadderFrameView {
    int W = 0, H = 0;
    int64_t now = 0;
    int64_t ageNow = 0; // the age clock (domAgeMs) at the frame's now
    float gridFontPx = 0;
    float rowHeight = 0, rowsTop = 0;
    int rowCount = 0;
    double rowStep = 0;  // the price between two rows (tick times the grouping)
    double tickSize = 0; // the symbol's tick as the book gives it
    double baseTick = 0;
    float C = 0;                   // the core width the columns share
    float coreX0 = 0, coreEnd = 0; // the core's left and right edges
    // The lane the labels of price lines and levels stand in: the widest run of shown columns
    // that take no clicks (the price column, the indicator bands), never a cell a trader clicks
    // to trade. Empty (labelX1 <= labelX0) when no such column shows.
    float labelX0 = 0, labelX1 = 0;
    bool light = false;
    // Display switches.
    bool minimalMode = false, mag7Enabled = false, depthProfileEnabled = false;
    // Scales of the visible rows.
    uint32_t peakSizeMax = 1;
    double bidSizeScale = 1, askSizeScale = 1, visibleVolumeMax = 1, deltaScale = 1, fadeCellScale = 1,
           recentVolumeScale = 1;
    int priceDecimals = 2;
    int priceStyle = 0;       // 1: thirty-seconds
    bool eurexBasket = false; // the basket shown for the symbol is the German one
    // Reference rows and prices.
    double anchorPrice = 0;
    int64_t anchorKey = -1, lastKey = -1;
    int bestBidRow = -1, bestAskRow = -1; // rows of the inside market, -1 when not in view
    double bestBid = 0, bestAsk = 0, lastTradePrice = 0;
    bool lastTradeBuy = true;
    // Snapshots of the trade-fed structures.
    const QHash<qint64, DomLadderTypes::PriceVol>* latchedProfile = nullptr;
    int latchGeneration = 0;
    QHash<qint64, DomLadderTypes::PriceVol> recentVolume; // prints of the last five seconds
    int64_t tapeFadePrints = 200;
    int64_t printSeq = 0;
    double avgPrintSize = 0;
    // The visible rows and where they stand: the centre price, the scroll and the book's mid.
    const std::vector<DomLadderTypes::LadderRow>* rows = nullptr;
    double centerPrice = 0, bookMid = 0;
    bool centred = false; // a centre is placed; crude's may be at 0 or below
    int scrollTicks = 0;
    double scrollFrac = 0;
    // Book flow and the recent prints, the basket's legs.
    double bookFlowNear = 0, bookFlowMid = 0, bookFlowWide = 0, bookFlowScale = 1;
    const std::deque<DomLadderTypes::TradeTick>* recentPrints = nullptr;
    uint64_t recentPrintsVersion = 0; // moves on with every change of *recentPrints; 0: not known
    // What the strip along the bottom draws: the prints of the time-and-sales buckets and the
    // resting peaks of the visible rows.
    const std::deque<DomLadderTypes::TsTrade>* tsTrades = nullptr;
    uint64_t tsTradesVersion = 0; // moves on with every change of *tsTrades; 0: not known
    uint64_t visiblePeakBidTotal = 0, visiblePeakAskTotal = 0;
    // Whether the gamma levels are drawn over the rows, and the frame's labelled price lines
    // they share with the session lines.
    LadderPriceLines* priceLines = nullptr;
    // What the side column draws: the whole book's resting sizes and the basket's candles, each
    // with its data version, the row grouping, the depth-flow marks of the last book change,
    // and whether the frame is painted on the GPU (where the side column keeps no layers).
    const QHash<qint64, uint32_t>* depthProfileBids = nullptr;
    const QHash<qint64, uint32_t>* depthProfileAsks = nullptr;
    uint64_t depthProfileVersion = 0;
    int tickGroup = 1;
    const std::vector<DomFlowMark>* flowMarks = nullptr; // stamped on the age clock (ageNow)
    int64_t flowFadeMs = 0, lastBookChangeMs = 0;
    int64_t flowMarksMs = 0; // the detector's last frame that left marks, on the age clock
    bool bookFeedDown = false; // the book's stream is down: the rows show its last book
    bool gpu = false;
    // The rows of the cached grid layer the cells are painted into (the visible rows when the
    // ladder is centred, a taller band around them while it is scrolled).
    const std::vector<DomLadderTypes::LadderRow>* layerRows = nullptr;
    SkFont font95, font95b, font85, font8, font8b, font7;
    // The kept frame the passes draw through, which leaves out the items of a part the frame's
    // cut does not reach (null: every item is drawn).
    LadderFrameKeep* keep = nullptr;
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

// The fields of a book row a cell can be painted from, as bits: a row whose book changed only in
// fields a column's cell does not read leaves that cell as it is. A new price is always a new row.
enum LadderRowField : uint32_t {
    kRowBidSize = 1u << 0,
    kRowAskSize = 1u << 1,
    kRowPeaks = 1u << 2,   // bidPeak, askPeak
    kRowChanges = 1u << 3, // bidAdded, askAdded, bidChange, askChange
    kRowPrice = 1u << 4,
    kAllRowFields = 0x1Fu
};

// The name a column carries over its band, already translated (empty: none), and where it
// stands in the band.
struct LadderColumnHeader {
    QByteArray text;
    float inset = 2; // from the band's left edge, or its right edge when right-aligned
    bool alignRight = false;
};

// The order area a column belongs to: a press on the bid or ask area places an order at its
// row, and the recent and traded areas answer the ladder's own clicks. The area is the union
// of its shown columns' bands, so a column added or removed moves the clicks with it.
enum class LadderClickArea : uint8_t { None, Bid, Ask, Recent, Traded };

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
    // Whether a new scale (`cacheValid` false) changes only some rows' cells, which
    // `markRescaledRows` then marks (taking the scale), so only those are painted again; otherwise
    // the layer is painted whole.
    virtual bool rescalesByRow() const { return false; }
    virtual void markRescaledRows(const LadderFrameView&, std::vector<uint8_t>&, int&) {}
    // The book row's fields (LadderRowField) the column's cell is painted from: a row whose
    // other fields changed is painted again only in the cells that read them.
    virtual uint32_t cellReads() const { return kAllRowFields; }
    // The column's cell of one row, into the grid layer.
    virtual void paintCell(SkCanvas*, const LadderFrameView&, const LadderRowCell&) {}
    // What the column draws on every frame over the blitted layer. `prepareOverlay` runs once
    // a frame before anything is painted: it brings the overlay's own state to the frame's time
    // and says what its pixels are drawn from as a key (0: not known, drawn again every frame),
    // so a frame that would draw the same pixels leaves them in place. `paintOverlay` draws from
    // that state and may run more than once a frame (a second round mends what went beyond a
    // cut). A column without an overlay draws nothing, whatever the frame.
    virtual uint64_t prepareOverlay(const LadderFrameView&) { return 1; }
    // Where this frame's overlay changed pixels although its key held (canvas pixels): the frame
    // is cut to them as well.
    virtual void overlayChanges(std::vector<QRect>&) const {}
    virtual void paintOverlay(SkCanvas*, const LadderFrameView&) {}
    // The first moment after the view's time at which the clock alone changes what the overlay
    // shows (an easing's next pixel); INT64_MAX when only a change will.
    virtual int64_t nextChangeMs(const LadderFrameView& view) const {
        return animateUntilMs() > view.now ? view.now + 1 : INT64_MAX;
    }
    // The column's name over the rows, and whether a divider runs down its left edge.
    virtual LadderColumnHeader header(const LadderFrameView&) const { return {}; }
    virtual bool hasDivider(const LadderFrameView&) const { return true; }
    // Whether the row separators run across the column (not across bars that read as one
    // profile).
    virtual bool rowSeparators() const { return true; }
    virtual LadderClickArea clickArea() const { return LadderClickArea::None; }
    // A column that animates asks the host for frames until this time (0: none).
    virtual int64_t animateUntilMs() const { return 0; }

    // Clicks: the column's band of the rows by default.
    virtual bool hitTest(const QPointF& pos, const LadderFrameView& view) const;
    virtual QList<LadderColumnMenuEntry> menuEntries() const { return {}; }
    // A left press inside the column's band, before the ladder's own scroll drag; true takes
    // it. The order paths over the bid and ask columns come first and never reach here.
    virtual bool press(const QPointF&, const LadderFrameView&) { return false; }

    // Where the host placed the column for the current frame.
    const DomCol& place() const { return m_place; }
    void setPlace(const DomCol& place) { m_place = place; }

    // In a ladder too narrow for every column, the order in which this one steps aside: the
    // highest first; 0 (price, bid and ask) never does.
    int givesWay() const { return m_givesWay; }
    void setGivesWay(int rank) { m_givesWay = rank; }

    // How often the column's name was translated anew: once per language it is shown in.
    int nameReads() const { return m_name.reads; }

protected:
    // `english` as the current language writes it, for the name over the rows. The name is asked
    // for on every frame; it is translated again only when the language or the text changes.
    QByteArray translatedName(const char* english) const;

private:
    DomCol m_place;
    int m_givesWay = 0;
    struct Name {
        const char* english = nullptr;
        QString locale;
        QByteArray utf8;
        int reads = 0;
    };
    mutable Name m_name;
};

} // namespace quorvane
