// The chart's view: which bars are in view and how wide their slots are, the price scale (its
// fitted and shown ranges, zoom, pan, mode and inversion), the plot rectangle the geometry pass
// lays out, a linked chart's crosshair and the pointer. Every pass maps with what it holds;
// navigation and the owners' menus change it through it.
#pragma once

#include "chart/ChartModes.h"
#include "chart/Viewport.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <limits>

namespace quorvane {

class ChartCanvasV3;
class ChartView {
public:
    explicit ChartView(ChartCanvasV3& chart);
    ChartView(const ChartView&) = delete;
    ChartView& operator=(const ChartView&) = delete;

    // --- geometry
    // Lays out the plot for the frame and fits the price range to the bars in view; false when
    // there is no plot to draw into.
    bool computeGeometry();
    CoordinateMapper mapperFor(const Viewport& vp, double lo, double hi) const;
    // The plot and the bars in view as the geometry pass laid them out, and the shown range.
    struct Layout {
        Viewport viewport;
        float plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
        uint64_t visibleFirst = 0, visibleCount = 0;
        float slotWidth = 0;   // the bar slot width in use
        int scrollShiftPx = 0; // round(-frac x slot width): everything drawn shifts by it
        double shownPriceLo = 0, shownPriceHi = 1;
        PriceScaleMode priceScaleMode = PriceScaleMode::Linear;
        bool priceScaleInverted = false;
        double percentBase = 0; // the Percent and Indexed scales' reference; 0 takes the first bar in view
    };
    const Layout& layout() const { return m_layout; }
    // The bars in view, as the navigation's gestures, the framing of a window and the owners'
    // presets move them; the next frame lays them out.
    Viewport& viewportToMove() { return m_layout.viewport; }
    // Takes a pane's height off the bottom of the plot laid out for the frame.
    void shortenPlot(float by) { m_layout.plotHeight -= by; }
    // Runs `paint` over a wider plot, bars and range than the view's (a picture painted past the
    // view for a drag to move into), then puts the view's own back.
    void paintOver(float plotLeft, float plotTop, float plotWidth, float plotHeight, uint64_t first, uint64_t count,
                   double lo, double hi, const std::function<void()>& paint);
    // The mappers of the frame as values: price to y over the shown range (and bar to x), and bar
    // to x along the time axis with the body width at the slot in use.
    CoordinateMapper priceMapper() const {
        return mapperFor(m_layout.viewport, m_layout.shownPriceLo, m_layout.shownPriceHi);
    }
    ChartTimeMapper timeMapper() const;
    // The height of the toolbar and header band over the plot.
    float topBand() const;
    // Where the newest bars' stretch of the plot starts (chartNewestBarsLeft): the corner boxes
    // keep left of it.
    float newestBarsLeft() const;
    // The x of an outside time (a linked chart's crosshair) on the bars in view.
    bool externalTimeToX(qint64 ms, const CoordinateMapper& m, float& x) const;

    // --- the price scale and the view's reset
    // Without stopMotion a kinetic pan or zoom animation already running is left to finish.
    void resetView(bool stopMotion = true);
    // The view a new symbol or timeframe starts from.
    void resetViewState();
    void setScaleLocked(bool on);
    // The next frame shows the range it fits at once instead of easing towards it (a scale the
    // trader locked stays as it is).
    void landOnNextFit() {
        if (!m_scaleLocked)
            m_priceRangeValid = false;
    }
    void setPriceScaleMode(PriceScaleMode mode);
    void setPriceScaleInverted(bool on);

    // --- what the navigation's gestures move: the fitted range (locked or not), the zoom of the
    // price axis, the pointer the crosshair follows
    struct ScaleState {
        bool locked = false, valid = false;
        double lo = 0, hi = 1;
    };
    ScaleState scaleState() const { return {m_scaleLocked, m_priceRangeValid, m_priceRangeLo, m_priceRangeHi}; }
    bool scaleLocked() const { return m_scaleLocked; }
    // Prices at or below zero among the bars last laid out (crude at -37.63, a spread through
    // zero): the logarithmic scale cannot place them, and the chart stays linear while they show.
    bool barsReachZero() const { return extremes.count > 0 && extremes.lo <= 0; }
    void restoreScale(const ScaleState& s);
    // Shows a range at once, as fitted and as drawn (a drag or zoom of the price axis).
    void showRange(double lo, double hi);
    float priceZoomFactor() const { return priceZoom; }
    float pricePanFactor() const { return pricePan; }
    void setPriceZoom(float zoom) { priceZoom = zoom; }
    void setPointer(const QPoint& at) { m_mouse = at; }
    // Everything drawn lines up on whole slots again (a zoom starts from the slot it is on).
    void dropScrollShift() { m_layout.scrollShiftPx = 0; }
    // Forgets the time last told to linked charts; true when one had been told.
    bool forgetPublishedCrosshair();
    // Moves the shown range towards the fitted one by `dt` seconds of easing: at once for a new
    // fit and while a drag moves the range. True while the shown range still moves (a drag
    // moves it on every frame).
    bool easeShownRange(double dt, bool dragging);

    // --- a linked chart's crosshair and the pointer
    void setCrosshairFraction(double frac);
    void setExternalCrosshairTime(qint64 ms);
    void clearExternalCrosshair();
    void setPointerForTest(int x, int y) { m_mouse = QPoint(x, y); }
    void setPlotForTest(float left, float top, float width, float height) {
        m_layout.plotLeft = left;
        m_layout.plotTop = top;
        m_layout.plotWidth = width;
        m_layout.plotHeight = height;
    }
    // Where the pointer is over the chart ((-1, -1) when away).
    QPoint pointer() const { return m_mouse; }
    // A linked chart's crosshair: the fraction of the plot (-1 none) and the time (the lowest
    // int64_t none).
    double crosshairFraction() const { return m_crosshairFraction; }
    int64_t externalCrosshairMs() const { return m_externalCrosshairMs; }
    bool pointerInPlot() const;
    // Tells linked charts the time and the fraction of the plot under x.
    void publishCrosshairAt(int x);

private:
    ChartCanvasV3& m_chart;
    // The bars in view, the plot of the frame and the slot width in use, the range drawn (it
    // eases towards the fitted one) and the price scale.
    Layout m_layout;
    bool m_scaleLocked = false;
    // The range the geometry pass fitted.
    double m_priceRangeLo = 0;
    double m_priceRangeHi = 1;
    bool m_priceRangeValid = false;
    double m_crosshairFraction = -1;
    int64_t m_externalCrosshairMs = std::numeric_limits<int64_t>::min();
    QPoint m_mouse{-1, -1};
    // The price axis's zoom and pan around the fitted range.
    float priceZoom = 1.0f;
    float pricePan = 0.0f;
    // The plot width the view last laid out at (a new width reflows the bars in view).
    float lastPlotWidth = -1;
    // The last scan of the bars in view for their lowest and highest price.
    struct Extremes {
        uint64_t generation = ~0ull, first = 0, count = 0;
        bool real = false;
        double lo = 0, hi = 0;
    } extremes;
    // The time last told to linked charts.
    int64_t lastPublishedCrosshair = std::numeric_limits<int64_t>::min();
};

} // namespace quorvane
