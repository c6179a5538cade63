// The chart's view: the geometry pass that lays out the plot and fits the price range, the
// mapping every pass draws with, the price scale's switches, linked crosshairs and the pointer.
#include "chart/ChartCanvasV3View.h"

#include "chart/ChartCornerBox.h"
#include "chart/ChartCanvasV3Layers.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3Navigation.h"
#include "chart/ChartCanvasV3Series.h"
#include "chart/ChartCanvasV3Studies.h"

#include "engine_bridge/ChartV2Workspace.h"
#include "market/Timeframe.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {
namespace {

// Symbol switches, timeframe switches and resets all start from the same view.
void chartResetViewport(Viewport& vp) { vp = Viewport{}; }

} // namespace

ChartCanvasV3::View::View(ChartCanvasV3& chart) : m_chart(chart) {}

// The taller band needs both sides large enough: 420 by 300 gets 50, while 419 by 600 or 600 by
// 299 gets 28. computeGeometry uses it twice, for the plot's top and for the margin around the
// newest price.
float ChartCanvasV3::View::topBand() const { return (m_chart.width() < 420 || m_chart.height() < 300) ? 28.0f : 50.0f; }

// ---------------------------------------------------------------- geometry

bool ChartCanvasV3::View::computeGeometry() {
    // Cleared ahead of the early return for a chart without rows, so externalTimeToX and
    // publishCrosshairAt, which test this count, do nothing then instead of reading rows that are
    // gone.
    visibleCount = 0;
    plotLeft = 8;
    plotTop = topBand();
    plotWidth = float(m_chart.width() - 72);
    plotHeight = float(m_chart.height()) - plotTop - 22;
    // The spread pane takes the bottom of the area under the plot top when there is room.
    m_chart.overlays().layoutComparePane();
    m_chart.studies().layoutStudyPanes(plotHeight);
    const uint64_t count = m_chart.series().rowCount();
    if (count == 0)
        return false;
    const auto* r = m_chart.series().rows();
    const int64_t t0 = Series::rowTimeMs(r[0].time);
    Viewport& vp = viewport;
    Series& series = m_chart.series();
    // A view with no bar width yet takes the newest 120 bars, or all of them when fewer are
    // loaded: 500 rows give first = 380, and 50 rows give first = 0.
    if (vp.barWidth <= 0) {
        vp.visibleBars = std::min<uint64_t>(count, 120);
        vp.first = count - vp.visibleBars;
        vp.frac = 0;
    } else {
        if (!series.isFilmMode() && !m_chart.isChromeLocked()) {
            // Older bars arrived before the oldest laid out: the bars on screen stay in place.
            if (const uint64_t added = series.barsPrependedSinceLaidOut(); added > 0) {
                // This comes before the append test and the clamp below, so both work with indices
                // that already count the older bars.
                vp.absorbPrepend(added, count);
                series.notePrependLaidOut(added);
            }
        }
        // Newer bars arrived while the newest were in view: the view follows them.
        if (const uint64_t appended = series.barsAppendedSinceLaidOut();
            appended > 0 && vp.first + vp.visibleBars >= series.paging().knownBarCount)
            vp.first += appended;
        const float w = float(m_chart.width() - 72);
        if (w > 1) {
            // Reflow needs an earlier width to compare with. After resetViewState sets
            // lastPlotWidth to -1, the next pass through here only records the width.
            if (lastPlotWidth > 0 && lastPlotWidth != w)
                vp.reflowForWidth(w, count);
            lastPlotWidth = w;
        }
        // The clamp follows every step that can move the view, so the window read below is taken
        // from a position already checked against the row count.
        vp.setFirstClamped(vp.position(), count);
    }
    // The prepended and appended counts are measured since the last layout, so they have to be
    // read before this call marks the present bars as laid out.
    series.noteBarsLaidOut();
    // Both values are unsigned. Holding the first row to at most count keeps count - visibleFirst
    // from wrapping round to a huge number.
    visibleFirst = std::min<uint64_t>(vp.first, count);
    visibleCount = std::min<uint64_t>(count - visibleFirst, vp.visibleBars);

    // Older history when the oldest loaded bar comes into view.
    const Series::Paging& paging = series.paging();
    // A request needs a view that already has a bar width and stands on row 0. The oldest bar's
    // time in seconds is compared with the last request's, so repeated passes over the same oldest
    // bar do not ask again. Rows 1 to 30 neither ask nor report, which leaves a gap between the
    // two branches.
    if (visibleCount > 0 && vp.barWidth > 0 && !paging.olderPending && !paging.exhausted &&
        !m_chart.isChromeLocked() && !series.isFilmMode() && vp.first == 0) {
        const int64_t s = t0 / 1000;
        if (s != paging.olderRequestSec && timeframeBucketSeconds(m_chart.timeframe()) >= 1)
            series.requestOlderHistory(s);
    } else if (vp.first >= 31) {
        series.noteOldestOutOfView();
    }

    const bool real = m_chart.series().realFamily();
    // The scan over the visible rows is repeated only when the data generation, the row window or
    // the price family changes. Changes of zoom, pan or live price reuse the stored extremes.
    if (extremes.generation != m_chart.series().workspaceGeneration() || extremes.first != visibleFirst ||
        extremes.count != visibleCount || extremes.real != real) {
        double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
        for (uint64_t i = visibleFirst; i < visibleFirst + visibleCount; ++i) {
            // A real high of zero or less counts as absent, and the row's ha_high stands in for
            // it. The low and the closes further down follow the same rule.
            const double h = real ? (r[i].high > 0 ? r[i].high : r[i].ha_high) : r[i].ha_high;
            const double l = real ? (r[i].low > 0 ? r[i].low : r[i].ha_low) : r[i].ha_low;
            hi = std::max(hi, h);
            lo = std::min(lo, l);
        }
        extremes = {m_chart.series().workspaceGeneration(), visibleFirst, visibleCount, real, lo, hi};
    }
    double low = extremes.lo, high = extremes.hi;
    double p = 0;
    // Live prices widen the fit only while the newest row is in view. Otherwise p stays 0, which
    // also switches off the edge margin in a linear fit.
    if (visibleCount > 0 && visibleFirst + visibleCount == count) {
        double liveHi = 0, liveLo = 0;
        const ChartLiveBar::FormingBar& f = m_chart.series().liveBar().formingBar();
        if (f.seeded) {
            if (m_chart.series().chartType() != ChartType::Candles) {
                liveHi = liveLo = f.haClose;
            } else {
                liveHi = real ? f.realHigh : f.haHigh;
                liveLo = real ? f.realLow : f.haLow;
            }
        } else if (m_chart.series().liveBar().foldGate()) {
            liveHi = liveLo = m_chart.series().liveBar().lastTradePrice();
        }
        // The live price must pass the bars by over 2% of their range before the fit moves, so
        // small ticks don't rescale the chart. With bars from 100 to 110 the limit is 110.2: a
        // live high of 110.1 changes nothing, and 110.3 becomes the new high.
        const double range = high - low;
        if (liveLo > 0 && liveLo < low - 0.02 * range)
            low = liveLo;
        if (liveHi > 0 && liveHi > high + 0.02 * range)
            high = liveHi;
        if (f.seeded)
            p = real ? f.realClose : f.haClose;
        else if (m_chart.series().liveBar().foldGate() && m_chart.series().liveBar().lastTradePrice() > 0)
            p = m_chart.series().liveBar().lastTradePrice();
        else
            p = real ? (r[count - 1].close > 0 ? r[count - 1].close : r[count - 1].ha_close) : r[count - 1].ha_close;
    }
    // The floor gives a flat window some height. The padding is 8% on each side, so 100 to 110
    // becomes 99.2 to 110.8.
    const double span = std::max(high - low, 0.01);
    double lo = low - 0.08 * span, hi = high + 0.08 * span;
    // The test is made after padding, because the padded low can reach zero where no logarithm
    // exists; the fit then stays linear. When it holds, lo, hi and p are all logarithms until the
    // range is stored.
    const bool logFit = priceScaleMode == PriceScaleMode::Logarithmic && lo > 0 && lo < hi;
    if (logFit) {
        lo = std::log(std::max(lo, 1e-12));
        hi = std::log(std::max(hi, 1e-12));
        if (p > 0)
            p = std::log(std::max(p, 1e-12));
    }
    // The logarithm of a price below 1 is negative, so a fit in logarithms also has to accept p
    // below zero.
    if (p > 0 || (logFit && p != 0)) {
        // Keeps the newest price about 50 pixels from the plot's edges, at most 18% of the range.
        // A chart 572 high with a 50 band has m = 50 / 500 = 0.1. For 100 to 110 and p = 110, the
        // price is above 109, so hi becomes (110 - 10) / 0.9 = 111.11, which puts p exactly a
        // tenth below the top.
        const double m = std::min(50.0 / std::max(double(m_chart.height()) - topBand() - 22.0, 1.0), 0.18);
        if (p > hi - m * (hi - lo))
            hi = (p - m * lo) / (1 - m);
        else if (p < lo + m * (hi - lo))
            lo = (p - m * hi) / (1 - m);
    }
    bool keep = false;
    if (scaleLocked && priceRangeValid) {
        const double flo = logFit ? std::exp(lo) : lo, fhi = logFit ? std::exp(hi) : hi;
        // A locked range holds as long as it overlaps the fit at all, and during a pan even when
        // it doesn't. Locked at 100 to 110 with a fit of 120 to 130, the lock is dropped and the
        // range is fitted again below. The stored range is in prices, hence the exponentials for
        // the comparison.
        if (!m_chart.navigation().isPanActive() && (fhi < priceRangeLo || flo > priceRangeHi)) {
            scaleLocked = false;
            priceRangeValid = false;
        } else {
            keep = true;
        }
    }
    if (!keep) {
        // pricePan moves the centre by a share of the range and priceZoom divides its half height,
        // with a floor of 0.2. From 100 to 110 with pan 0.5 and zoom 2, the centre is 110 and the
        // half height 2.5, giving 107.5 to 112.5.
        const double c = (lo + hi) / 2 + double(pricePan) * (hi - lo);
        const double h = (hi - lo) / 2 / std::max(double(priceZoom), 0.2);
        priceRangeLo = logFit ? std::exp(c - h) : c - h;
        priceRangeHi = logFit ? std::exp(c + h) : c + h;
    }
    // The base is taken once, from the first visible bar, and then stays put while the chart
    // scrolls. A change of mode or a reset sets it back to 0, and the next pass picks a new one.
    if ((priceScaleMode == PriceScaleMode::Percent || priceScaleMode == PriceScaleMode::Indexed) && percentBase <= 0) {
        const auto& b = r[std::min(count - 1, visibleFirst)];
        percentBase = b.close > 0 ? b.close : b.ha_close;
    }
    effectiveBarWidth = vp.slotWidth(plotWidth);
    // The fraction of a bar scrolled becomes a whole number of pixels to the left: half of an 8
    // pixel slot gives -4.
    scrollShiftPx = int(std::lround(-vp.frac * effectiveBarWidth));
    return plotWidth > 1 && plotHeight > 1;
}

// The range is passed in, so a caller can map over prices other than the fitted ones, while the
// plot rectangle comes from the current fields. A range that isn't positive and ascending as
// floats is mapped linearly even in logarithmic mode, and the floors on both spans keep them above
// zero.
CoordinateMapper ChartCanvasV3::View::mapperFor(const Viewport& vp, double lo, double hi) const {
    const float flo = float(lo), fhi = float(hi);
    CoordinateMapper m;
    m.plotLeft = plotLeft;
    m.plotTop = plotTop;
    m.plotHeight = plotHeight;
    m.priceHi = fhi;
    m.barWidth = vp.slotWidth(plotWidth);
    m.firstPos = vp.position();
    m.priceSpan = std::max(fhi - flo, 1e-9f);
    m.logScale = priceScaleMode == PriceScaleMode::Logarithmic && 0 < flo && flo < fhi;
    m.inverted = priceScaleInverted;
    if (m.logScale) {
        m.logHi = std::log(std::max(double(fhi), 1e-12));
        m.logSpan = std::max(m.logHi - std::log(std::max(double(flo), 1e-12)), 1e-12);
    }
    return m;
}

ChartCanvasV3::View::Layout ChartCanvasV3::View::layout() const {
    Layout l;
    l.viewport = viewport;
    l.plotLeft = plotLeft;
    l.plotTop = plotTop;
    l.plotWidth = plotWidth;
    l.plotHeight = plotHeight;
    l.visibleFirst = visibleFirst;
    l.visibleCount = visibleCount;
    l.slotWidth = effectiveBarWidth;
    l.scrollShiftPx = scrollShiftPx;
    l.shownPriceLo = shownPriceLo;
    l.shownPriceHi = shownPriceHi;
    l.priceScaleMode = priceScaleMode;
    l.priceScaleInverted = priceScaleInverted;
    l.percentBase = percentBase;
    return l;
}

// Lends the fields to paint for the length of the call and then puts them back from the copy that
// layout() made. Only the rectangle, the visible rows and the shown prices are swapped; the
// viewport, scale mode and scroll shift remain the screen's own.
void ChartCanvasV3::View::paintOver(float left, float top, float width, float height, uint64_t first, uint64_t count,
                                    double lo, double hi, const std::function<void()>& paint) {
    const Layout saved = layout();
    visibleFirst = first;
    visibleCount = count;
    plotLeft = left;
    plotWidth = width;
    plotTop = top;
    plotHeight = height;
    shownPriceLo = lo;
    shownPriceHi = hi;
    paint();
    visibleFirst = saved.visibleFirst;
    visibleCount = saved.visibleCount;
    plotLeft = saved.plotLeft;
    plotTop = saved.plotTop;
    plotWidth = saved.plotWidth;
    plotHeight = saved.plotHeight;
    shownPriceLo = saved.shownPriceLo;
    shownPriceHi = saved.shownPriceHi;
}

ChartTimeMapper ChartCanvasV3::View::timeMapper() const {
    ChartTimeMapper t;
    t.plotLeft = plotLeft;
    t.firstPos = viewport.position();
    t.slotWidth = viewport.slotWidth(plotWidth);
    t.scrollShiftPx = scrollShiftPx;
    return t;
}

float ChartCanvasV3::View::newestBarsLeft() const {
    return chartNewestBarsLeft(plotLeft, plotWidth, viewport.position(), viewport.slotWidth(plotWidth),
                               m_chart.series().rowCount());
}

// Needs rows in ascending time order. A time outside the visible rows returns false and leaves x
// untouched.
bool ChartCanvasV3::View::externalTimeToX(qint64 ms, const CoordinateMapper& m, float& x) const {
    const auto* r = m_chart.series().rows();
    if (!r || visibleCount == 0)
        return false;
    const uint64_t end = visibleFirst + visibleCount;
    if (ms < Series::rowTimeMs(r[visibleFirst].time) || ms > Series::rowTimeMs(r[end - 1].time))
        return false;
    uint64_t lo = visibleFirst, hi = end;
    // Finds the first visible row at or after ms. The range check above guarantees there is one,
    // so r[lo] can be read after the loop.
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (Series::rowTimeMs(r[mid].time) < ms)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Steps back when the earlier bar is as near or nearer. With bars at 60000 and 120000, a time
    // of 90000 is a tie and goes to the earlier one.
    if (lo > visibleFirst && ms - Series::rowTimeMs(r[lo - 1].time) <= Series::rowTimeMs(r[lo].time) - ms)
        --lo;
    // The half slot lands on the bar's centre: row 12 with firstPos 10, slots of 6 and plotLeft 8
    // gives 8 + 2.5 * 6 = 23.
    x = float(m.plotLeft + (double(lo) - m.firstPos + 0.5) * m.barWidth);
    return true;
}

// ---------------------------------------------------------------- the price scale and resets

void ChartCanvasV3::View::resetView(bool stopMotion) {
    m_chart.navigation().settle();
    if (stopMotion)
        m_chart.navigation().stopKinetic();
    chartResetViewport(viewport);
    priceZoom = 1.0f;
    pricePan = 0.0f;
    scrollShiftPx = 0;
    percentBase = 0;
    scaleLocked = false;
    priceRangeValid = false;
    m_chart.markDirty();
}

// Unlike resetView, this asks for no repaint and leaves navigation's motion alone, but it forgets
// the last plot width and any pending jump.
void ChartCanvasV3::View::resetViewState() {
    chartResetViewport(viewport);
    lastPlotWidth = -1;
    priceZoom = 1.0f;
    pricePan = 0.0f;
    percentBase = 0;
    scaleLocked = false;
    priceRangeValid = false;
    m_chart.navigation().clearPendingJump();
}

void ChartCanvasV3::View::setScaleLocked(bool on) {
    if (on == scaleLocked)
        return;
    scaleLocked = on;
    m_chart.markDirty();
}

void ChartCanvasV3::View::setPriceScaleMode(PriceScaleMode mode) {
    if (mode == priceScaleMode)
        return;
    priceScaleMode = mode;
    percentBase = 0;
    // A locked range that reaches zero or below has no logarithm, so the lock is released and the
    // next geometry pass fits a new range.
    if (mode == PriceScaleMode::Logarithmic && scaleLocked && priceRangeLo <= 0)
        scaleLocked = false;
    m_chart.frameCaches().dropChartLayer();
    m_chart.markDirty();
    m_chart.update();
}

void ChartCanvasV3::View::setPriceScaleInverted(bool on) {
    if (on == priceScaleInverted)
        return;
    priceScaleInverted = on;
    m_chart.frameCaches().dropChartLayer();
    m_chart.markDirty();
    m_chart.update();
}

void ChartCanvasV3::View::restoreScale(const ScaleState& s) {
    scaleLocked = s.locked;
    priceRangeValid = s.valid;
    priceRangeLo = s.lo;
    priceRangeHi = s.hi;
}

// Sets the fitted and the shown range together and marks them valid, which computeGeometry
// requires before it lets a lock hold the range.
void ChartCanvasV3::View::showRange(double lo, double hi) {
    priceRangeLo = shownPriceLo = lo;
    priceRangeHi = shownPriceHi = hi;
    priceRangeValid = true;
}

// The smallest int64 means that nothing is published. True is returned only when there was
// something to forget, and the next publishCrosshairAt then emits even for the same bar.
bool ChartCanvasV3::View::forgetPublishedCrosshair() {
    if (lastPublishedCrosshair == std::numeric_limits<int64_t>::min())
        return false;
    lastPublishedCrosshair = std::numeric_limits<int64_t>::min();
    return true;
}

// ---------------------------------------------------------------- linked crosshairs and the pointer

void ChartCanvasV3::View::setCrosshairFraction(double frac) {
    if (frac == crosshairFraction)
        return;
    crosshairFraction = frac;
    m_chart.markDirty();
}

void ChartCanvasV3::View::setExternalCrosshairTime(qint64 ms) {
    if (ms == externalCrosshairMs)
        return;
    externalCrosshairMs = ms;
    m_chart.markDirty();
}

void ChartCanvasV3::View::clearExternalCrosshair() { setExternalCrosshairTime(std::numeric_limits<int64_t>::min()); }

bool ChartCanvasV3::View::pointerInPlot() const {
    const int x = mouse.x(), y = mouse.y();
    return x >= 0 && y >= 0 && x < m_chart.width() && y < m_chart.height() && x >= plotLeft &&
           x <= plotLeft + plotWidth && y >= plotTop && y <= plotTop + plotHeight;
}

// The bar's time is emitted only when the pointer reaches another bar, while the fraction goes out
// on each call that gets past the checks and finds a plot width.
void ChartCanvasV3::View::publishCrosshairAt(int x) {
    const uint64_t count = m_chart.series().rowCount();
    if (count == 0 || visibleCount == 0)
        return;
    const CoordinateMapper m = priceMapper();
    // The inverse of the mapping in externalTimeToX: x = 23 with plotLeft 8, slots of 6 and
    // firstPos 10 gives 12.5, which is row 12.
    const double f = m.firstPos + (x - m.plotLeft) / std::max(double(m.barWidth), 0.0001);
    // Negative positions are raised to 0 before the cast, since converting a negative double to
    // unsigned is undefined. The upper limit makes empty space to the right of the bars report the
    // last visible one.
    const uint64_t idx = std::min<uint64_t>(uint64_t(std::floor(std::max(f, 0.0))),
                                            std::min(count - 1, visibleFirst + visibleCount - 1));
    const int64_t ms = Series::rowTimeMs(m_chart.series().rows()[idx].time);
    if (ms != lastPublishedCrosshair) {
        lastPublishedCrosshair = ms;
        emit m_chart.crosshairTimeChanged(ms);
    }
    if (plotWidth > 0)
        emit m_chart.crosshairFractionChanged(std::clamp(double(x - plotLeft) / double(plotWidth), 0.0, 1.0));
}

} // namespace quorvane
