// The depth heat behind the bars as a layer: per price, the stretches of time size rested in the
// book of the chart's symbol and how big it got, painted as bands on the chart layer's view. It
// owns the table the books feed and its draw calls (or image at the raster scale); the chart hands it
// the bars, the view the bands are placed on, and the way it rasterises its layers.
#pragma once

#include "chart/ChartLayer.h"
#include "chart/Viewport.h"
#include "render/canvas/SkColor.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/SkRefCnt.h"

#include <QHash>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QList>
#include <QPair>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QJsonArray;
class QJsonObject;
class SkCanvas;
class SkImage;
class SkPicture;
struct QuorvaneChartV2HaBar;

namespace quorvane {

struct DepthBook;

class DepthHeatLayer final : public ChartLayer {
public:
    // Prices are keyed at one millionth; times are wall-clock milliseconds.
    struct HeatEpisode {
        int64_t startMs = 0;
        int64_t endMs = 0;
        uint32_t size = 0;
    };
    struct HeatLevel {
        int64_t runStartMs = 0; // 0: no open run
        int64_t runLastMs = 0;
        uint32_t runSize = 0;
        uint32_t peakSize = 0;
        uint8_t episodeCount = 0;
        HeatEpisode episodes[3];
    };
    using RestingLevel = QPair<double, uint32_t>; // (price, size)
    static constexpr int kHeatLevelCap = 2048;
    static int64_t heatPriceKey(double price);

    // What the chart hands the layer for a frame: the bars, the chart layer's view the bands are
    // placed on (its mapper and range are taken when the layer is defined), and how it is shown.
    struct Inputs {
        const QuorvaneChartV2HaBar* rows = nullptr;
        uint64_t rowCount = 0;
        int64_t nowMs = 0;
        const ChartTheme* theme = nullptr;
        uint64_t themeSignature = 0;
        float plotLeft = 0, plotWidth = 0;
        int canvasWidth = 0, canvasHeight = 0; // the canvas the frame is laid out on
        int widgetWidth = 0, widgetHeight = 0; // the widget, in logical pixels
        float rasterScale = 1;
        int scrollShiftPx = 0;
        uint64_t first = 0, visibleCount = 0; // the viewport's first bar and the bars in view
        float barWidth = 0;                   // the viewport's bar width (0 fits)
        int priceScaleMode = 0;
        bool priceScaleInverted = false;
        uint64_t dataGeneration = 0;
        CoordinateMapper layerMapper; // the chart layer's
        double layerPriceLo = 0, layerPriceHi = 1;
        bool settled = false;       // no drag, fling or zoom animation moves the view
        bool rangeAnimating = false; // the price range eases: the picture stretches with it
        bool gpu = false;
        // The chart layer's vertical transform from its range to the shown one.
        float layerShiftY = 0, layerScaleY = 1;
    };
    // Paints into `pixels` at the raster scale and hands them over as an image (the chart's
    // rasteriser, so both layers share its buffers' rules); only the content rectangle is cleared.
    using Rasterizer = std::function<sk_sp<SkImage>(QImage& pixels, const std::function<void(SkCanvas*)>& paint,
                                                    const std::function<QRect()>& content)>;

    DepthHeatLayer();
    ~DepthHeatLayer() override;

    ChartPass pass() const override { return ChartPass::HeatLayer; }
    bool cacheValid(const ChartLayerView& view) const override;
    // Inside the plot clip: the bands under the chart layer's vertical transform.
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    void dropCache() override;

    void setInputs(const Inputs& inputs) { m_in = inputs; }
    void setRasterizer(Rasterizer rasterizer) { m_rasterize = std::move(rasterizer); }

    // --- what owners push: only books of the chart's own instrument feed it (a contract of the
    // root feeds the root's chart, but "A" does not feed AAPL's, and a book or chart without a
    // symbol is refused), and the chart repaints when the picture should follow. The chart tells
    // the layer its symbol and its clock.
    struct Market {
        std::function<QString()> symbol;
        std::function<int64_t()> nowMs;
        // Whether the chart's market trades below zero (its series' rule).
        std::function<bool()> belowZero;
    };
    void setMarket(Market market) { m_market = std::move(market); }
    void ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> book);
    void ingestDepthSnapshot(const QString& symbol, const QJsonObject& snapshot);
    void seedHeatHistory(const QJsonArray& episodes);
    // The newest book taken, kept while its rows are read.
    const std::shared_ptr<const DepthBook>& latestDepthBook() const { return m_depthBook; }

    // --- the table
    // One sighting of `size` at a price; `changed` turns true when a band grows or starts.
    void accumulateHeatAt(int64_t priceKey, uint32_t size, int64_t nowMs, bool& changed);
    // After a book: the table keeps its cap; true when the picture should follow (at most once
    // every 5 s of live depth, and never while the heat is switched off).
    bool finishHeatIngest(bool changed, int64_t nowMs);
    // Every level of a book or of a service snapshot; true as finishHeatIngest.
    bool ingestBook(const DepthBook& book, int64_t nowMs);
    bool ingestSnapshot(const QJsonObject& snapshot, int64_t nowMs);
    // Recorded episodes; true when the table changed while the heat is shown.
    bool seedHistory(const QJsonArray& episodes, int64_t nowMs);
    // The table and the newest book go (the chart shows another symbol).
    void clear();
    // False when the switch already stood so.
    bool setEnabled(bool on);
    bool enabled() const { return m_enabled; }
    const QHash<int64_t, HeatLevel>& heatLevels() const { return m_heatLevels; }
    // Changes whenever what the layer shows may change (the table as painted, the switch).
    uint64_t generation() const { return m_generation; }
    void bumpGeneration() { ++m_generation; }
    QByteArray fingerprint() const;

    // --- liquidity resting now, for the gamma levels' confluence
    // An open run seen within 5 s, within [lo, hi].
    QList<RestingLevel> restingNow(double lo, double hi, int64_t nowMs) const;
    static QList<RestingLevel> shelvesFrom(const QList<RestingLevel>& resting);
    // shelvesFrom(restingNow()) over [lo, hi], kept until the table changes, the range moves or a
    // run in it has been quiet for 5 s.
    const QList<RestingLevel>& shelvesInView(double lo, double hi, int64_t nowMs) const;

    // --- the layer
    // Defines the layer for the frame's view (busy: the view moves, so the layer that exists is
    // kept, and not drawn, until it settles).
    void refresh(bool busy);
    // The layer is defined (its draw calls are laid out only when something draws them).
    bool hasPicture() const { return m_valid; }
    uint64_t layerKey() const { return m_layerKey; }
    // The chart layer's mapper and price range the defined layer places its bands on.
    const CoordinateMapper& layerMapper() const { return m_mapper; }
    double layerPriceLo() const { return m_priceLo; }
    double layerPriceHi() const { return m_priceHi; }
    // The layer will be painted as an image and that image is not made yet.
    bool rasterDue(const SkCanvas* canvas) const;
    void rasterize();
    void drawHeatmap(SkCanvas* canvas, const CoordinateMapper& mapper, double lo, double hi) const;
    // One fill or reference line of the bands, in the order they are drawn.
    struct HeatDraw {
        SkRect rect; // a line runs from the top left to the bottom right
        SkColor color = 0;
        bool line = false;
    };
    // drawHeatmap as the calls it makes, and those calls made on a canvas.
    void layHeatmap(std::vector<HeatDraw>& out, const CoordinateMapper& mapper, double lo, double hi) const;
    static void playHeatmap(SkCanvas* canvas, const std::vector<HeatDraw>& draws);
    // Fills of the kept draws laid as the pixel rectangles their paths fill, not rasterised as
    // paths, since the layer was made.
    uint64_t fillsLaidStraight() const { return m_fillsLaid; }
    // The x of a wall-clock time on the bars: the centre of the nearest bar, clamped to the plot.
    float heatTimeToX(int64_t timeMs, const CoordinateMapper& mapper) const;
    // heatTimeToX of many times at once, the way the picture places its bands.
    std::vector<float> heatColumns(const std::vector<int64_t>& times, const CoordinateMapper& mapper) const;

private:
    void trimHeatTable();
    void dropLayer();
    void rebuild();
    // The layer's draw calls, laid out once for it and played on every canvas that does not take
    // the image (replaying a recorded picture reads every pen and brush back out of its stream
    // each time): the painter is handed what such a picture hands it, call for call.
    void drawKept(SkCanvas* canvas);
    QRect contentRect() const;
    bool shown() const;
    bool asImage(const SkCanvas* canvas) const;

    bool ofMarket(const QString& symbol) const;
    bool belowZeroMarket() const;

    Inputs m_in;
    Rasterizer m_rasterize;
    Market m_market;
    std::shared_ptr<const DepthBook> m_depthBook;
    bool m_enabled = true;
    uint64_t m_generation = 0;
    uint64_t m_changes = 0; // every change of the table
    int64_t m_lastBumpMs = 0;
    QHash<int64_t, HeatLevel> m_heatLevels;
    struct KeptDraw {
        QRectF rect;          // a fill's
        QPainterPath outline; // a fill's rectangle as a recording replays it, once drawn as a path
        QPointF ends[2];      // a line's
        QColor color;
        bool line = false;
    };
    std::vector<KeptDraw> m_kept;
    bool m_drawsKept = false;
    uint64_t m_fillsLaid = 0;
    sk_sp<SkPicture> m_drawsBounds; // empty: marks the canvas where the draws may land
    sk_sp<SkImage> m_image;
    QImage m_pixels;
    QRect m_rect; // device pixels of m_image that hold bands
    uint64_t m_layerKey = 0;
    bool m_valid = false;
    CoordinateMapper m_mapper;
    double m_priceLo = 0, m_priceHi = 0;
    struct ShelvesMemo {
        uint64_t changes = ~0ull;
        double lo = 0, hi = 0;
        int64_t from = 0, until = -1; // the times the shelves hold for
        QList<RestingLevel> shelves;
    };
    mutable ShelvesMemo m_shelvesMemo;
};

} // namespace quorvane
