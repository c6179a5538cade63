// The chart's view: the geometry pass that lays out the plot and fits the price range, the
// mapping every pass draws with, the price scale's switches, linked crosshairs and the pointer.
#include "chart/ChartView.h"
#include "chart/ChartRowPrice.h"
#include "chart/ChartCanvasV3.h"

#include "chart/ChartCornerBox.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"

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

// The view works on the chart it is given, reading rows, studies and navigation through it, so the
// chart must outlive the view. In a frame, computeGeometry() sets the layout and the target price
// range, and easeShownRange() then moves the shown range towards that target. The mappers and
// pointer methods read the layout, so they answer for the last geometry pass.
ChartView::ChartView(ChartCanvasV3& chart) : m_chart(chart) {}

// Either a narrow or a low chart is enough for the smaller band.
float ChartView::topBand() const { return (m_chart.width() < 420 || m_chart.height() < 300) ? 28.0f : 50.0f; }

// ---------------------------------------------------------------- geometry

bool ChartView::computeGeometry() {
    // Cleared first so that an early return leaves no bars in view; the easing, linked time and
    // crosshair methods all take a zero count as nothing to do.
    m_layout.visibleCount = 0;
    m_layout.plotLeft = 8;
    m_layout.plotTop = topBand();
    // Of the 72 taken from the width, 8 lie left of the plot and 64 right of it. A chart of 800 by
    // 600 gets a plot 728 wide and 528 high, from 50 to 578, before any panes are laid out.
    m_layout.plotWidth = float(m_chart.width() - 72);
    m_layout.plotHeight = float(m_chart.height()) - m_layout.plotTop - 22;
    // The spread pane takes the bottom of the area under the plot top when there is room.
    m_chart.overlays().layoutComparePane();
    // Runs after the compare pane because it is handed the plot height as it stands at that point.
    m_chart.studies().layoutStudyPanes(m_layout.plotHeight);
    const uint64_t count = m_chart.series().rowCount();
    if (count == 0)
        return false;
    const auto* r = m_chart.series().rows();
    const int64_t t0 = ChartSeries::rowTimeMs(r[0].time);
    Viewport& vp = m_layout.viewport;
    ChartSeries& series = m_chart.series();
    // A bar width of zero or less means the view has not been set up: it starts on the newest 120
    // bars, or on all of them if there are fewer. With 500 rows the first bar is 380.
    if (vp.barWidth <= 0) {
        vp.visibleBars = std::min<uint64_t>(count, 120);
        vp.first = count - vp.visibleBars;
        vp.frac = 0;
    } else {
        if (!series.isFilmMode() && !m_chart.isChromeLocked()) {
            // Older bars arrived before the oldest laid out: the bars on screen stay in place.
            if (const uint64_t added = series.barsPrependedSinceLaidOut(); added > 0) {
                vp.absorbPrepend(added, count);
                series.notePrependLaidOut(added);
            }
        }
        // Newer bars arrived while the newest were in view: the view follows them.
        if (const uint64_t appended = series.barsAppendedSinceLaidOut();
            appended > 0 && vp.first + vp.visibleBars >= series.paging().knownBarCount)
            vp.first += appended;
        // The widget's width is used rather than the layout's. A width of 1 or less is not
        // remembered, so a chart squeezed to nothing does not reflow the view. After
        // resetViewState() the last width is -1, and the first pass only records the new one.
        const float w = float(m_chart.width() - 72);
        if (w > 1) {
            if (lastPlotWidth > 0 && lastPlotWidth != w)
                vp.reflowForWidth(w, count);
            lastPlotWidth = w;
        }
        // Comes after the shifts for new bars and the reflow, as each of them can leave the
        // position outside the loaded rows.
        vp.setFirstClamped(vp.position(), count);
    }
    // Must follow the reads of the prepended and appended counts above, which are relative to the
    // last layout. It also runs for a fresh view, whose bars are already placed and must not shift
    // it on the next pass.
    series.noteBarsLaidOut();
    // Both values are held within the loaded rows, because they index the row array below.
    m_layout.visibleFirst = std::min<uint64_t>(vp.first, count);
    m_layout.visibleCount = std::min<uint64_t>(count - m_layout.visibleFirst, vp.visibleBars);

    // Older history when the oldest loaded bar comes into view.
    const ChartSeries::Paging& paging = series.paging();
    // Asks only once for each oldest bar: the request is skipped while one is pending or when the
    // oldest time equals the one already asked for. The notice that the oldest bar is out of view
    // waits until the view is 31 bars in, so small moves around the left end do nothing.
    if (m_layout.visibleCount > 0 && vp.barWidth > 0 && !paging.olderPending && !paging.exhausted &&
        !m_chart.isChromeLocked() && !series.isFilmMode() && vp.first == 0) {
        const int64_t s = t0 / 1000;
        if (s != paging.olderRequestSec && timeframeBucketSeconds(m_chart.timeframe()) >= 1)
            series.requestOlderHistory(s);
    } else if (vp.first >= 31) {
        series.noteOldestOutOfView();
    }

    const bool real = m_chart.series().realFamily();
    // The scan over the visible rows is repeated only when the workspace generation, the visible
    // range or the price family changes. Anything else that alters highs or lows would have to
    // join this key, or an old range would be reused.
    if (extremes.generation != m_chart.series().workspaceGeneration() || extremes.first != m_layout.visibleFirst ||
        extremes.count != m_layout.visibleCount || extremes.real != real) {
        double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
        for (uint64_t i = m_layout.visibleFirst; i < m_layout.visibleFirst + m_layout.visibleCount; ++i) {
            const double h = real ? chartprice::realOr(r[i].high, r[i].ha_high) : r[i].ha_high;
            const double l = real ? chartprice::realOr(r[i].low, r[i].ha_low) : r[i].ha_low;
            hi = std::max(hi, h);
            lo = std::min(lo, l);
        }
        extremes = {m_chart.series().workspaceGeneration(), m_layout.visibleFirst, m_layout.visibleCount, real, lo, hi};
    }
    double low = extremes.lo, high = extremes.hi;
    double p = 0;
    bool keepInView = false; // the newest bar is in view: its price keeps off the plot's edges
    // Live prices affect the fit only when the newest loaded bar is in view; a chart scrolled back
    // keeps the range of its own bars.
    if (m_layout.visibleCount > 0 && m_layout.visibleFirst + m_layout.visibleCount == count) {
        double liveHi = 0, liveLo = 0;
        const ChartLiveBar::FormingBar& f = m_chart.series().liveBar().formingBar();
        const double last = m_chart.series().liveBar().lastTradePrice();
        const bool lastInBar = m_chart.series().liveBar().foldGate() && chartprice::known(last);
        if (f.seeded) {
            // Chart types other than candles bring in only the close of the forming bar, so its
            // wicks do not widen their range.
            if (m_chart.series().chartType() != ChartType::Candles) {
                liveHi = liveLo = f.haClose;
            } else {
                liveHi = real ? f.realHigh : f.haHigh;
                liveLo = real ? f.realLow : f.haLow;
            }
        } else if (lastInBar) {
            liveHi = liveLo = last;
        }
        const double range = high - low;
        // The range widens only when the live price passes it by more than 2 % of its height,
        // since smaller steps fit in the headroom added below. For 100 to 110, a price of 99.9
        // changes nothing, while 99.7 becomes the new low.
        if ((f.seeded || lastInBar) && liveLo < low - 0.02 * range)
            low = liveLo;
        if ((f.seeded || lastInBar) && liveHi > high + 0.02 * range)
            high = liveHi;
        if (f.seeded)
            p = real ? f.realClose : f.haClose;
        else if (lastInBar)
            p = last;
        else
            p = real ? chartprice::realOr(r[count - 1].close, r[count - 1].ha_close) : r[count - 1].ha_close;
        keepInView = true;
    }
    // A flat stretch still spans a little, but no more than a few of the symbol's ticks: a cent
    // is thousands of ticks of the yen future or a coin far below a cent, whose bars it laid flat.
    const double tick = m_chart.series().tickSize();
    // A tick of 0.25 gives a least span of 0.01, a tick of 0.0000005 one of 0.000002, and an
    // unknown tick falls back to 0.01.
    const double span = std::max(high - low, tick > 0 ? std::min(0.01, 4 * tick) : 0.01);
    double lo = low - 0.08 * span, hi = high + 0.08 * span;
    // The logarithmic scale takes its headroom in its own terms: 8 % of a range wider than about
    // thirteen times its low reached below zero, and the chart fell back to the linear scale for
    // the very charts a trader turns the log scale on for (a coin's years, a share's decade).
    if (m_layout.priceScaleMode == PriceScaleMode::Logarithmic && low > 0 && high >= low) {
        const double logLow = std::log(low), logHigh = std::log(high);
        // log1p(span / low) is the log distance from low to low + span, so a flat stretch keeps
        // the same least span here as on the linear scale.
        const double logSpan = std::max(logHigh - logLow, std::log1p(span / low));
        lo = std::exp(logLow - 0.08 * logSpan);
        hi = std::exp(logHigh + 0.08 * logSpan);
    }
    const bool logFit = m_layout.priceScaleMode == PriceScaleMode::Logarithmic && lo > 0 && lo < hi;
    // From here lo, hi and p are logarithms whenever logFit is set, and the fitting below works
    // the same on either scale. Prices return through exp() before they are stored or compared
    // with stored ones.
    if (logFit) {
        lo = std::log(std::max(lo, 1e-12));
        hi = std::log(std::max(hi, 1e-12));
        keepInView = keepInView && p > 0;
        if (keepInView)
            p = std::log(p);
    }
    if (keepInView && chartprice::known(p)) {
        // 50 pixels as a share of the height, at most 0.18. A chart 600 high with a top band of 50
        // gives 50 / 528, about 0.095; the limit takes over below about 278 pixels.
        const double m = std::min(50.0 / std::max(double(m_chart.height()) - topBand() - 22.0, 1.0), 0.18);
        if (p > hi - m * (hi - lo))
            hi = (p - m * lo) / (1 - m);
        else if (p < lo + m * (hi - lo))
            lo = (p - m * hi) / (1 - m);
    }
    bool keep = false;
    // A locked scale keeps its stored range as long as it overlaps the fresh fit. When the bars
    // lie wholly outside it the lock is released, so the plot does not stay empty, but not during
    // a pan, where the user may be passing through.
    if (m_scaleLocked && m_priceRangeValid) {
        const double flo = logFit ? std::exp(lo) : lo, fhi = logFit ? std::exp(hi) : hi;
        if (!m_chart.navigation().isPanActive() && (fhi < m_priceRangeLo || flo > m_priceRangeHi)) {
            m_scaleLocked = false;
            m_priceRangeValid = false;
        } else {
            keep = true;
        }
    }
    if (!keep) {
        // The pan is a share of the fitted range and the zoom divides it. A fit of 99 to 111 with
        // zoom 2 and no pan gives 102 to 108; a pan of 0.1 moves that up by 1.2. The zoom is
        // floored at 0.2, so the range grows to five times the fit at most.
        const double c = (lo + hi) / 2 + double(pricePan) * (hi - lo);
        const double h = (hi - lo) / 2 / std::max(double(priceZoom), 0.2);
        m_priceRangeLo = logFit ? std::exp(c - h) : c - h;
        m_priceRangeHi = logFit ? std::exp(c + h) : c + h;
    }
    // The base is taken from the first visible bar only while none is set, so scrolling does not
    // shift the percentages. The resets and a change of scale mode clear it, and the next pass
    // picks a new one.
    if ((m_layout.priceScaleMode == PriceScaleMode::Percent || m_layout.priceScaleMode == PriceScaleMode::Indexed) &&
        m_layout.percentBase <= 0) {
        const auto& b = r[std::min(count - 1, m_layout.visibleFirst)];
        m_layout.percentBase = chartprice::realOr(b.close, b.ha_close);
    }
    m_layout.slotWidth = vp.slotWidth(m_layout.plotWidth);
    // The part of a bar scrolled past the left edge, as whole pixels: a fraction of 0.25 at a slot
    // width of 8 gives -2.
    m_layout.scrollShiftPx = int(std::lround(-vp.frac * m_layout.slotWidth));
    return m_layout.plotWidth > 1 && m_layout.plotHeight > 1;
}

// Takes the view and range as arguments, so a mapping can be made for prices other than those on
// show, while the plot rectangle and scale mode come from the current layout. The logarithmic
// scale is used only for a range that is positive and not empty; otherwise the mapping is linear.
CoordinateMapper ChartView::mapperFor(const Viewport& vp, double lo, double hi) const {
    CoordinateMapper m;
    m.plotLeft = m_layout.plotLeft;
    m.plotTop = m_layout.plotTop;
    m.plotHeight = m_layout.plotHeight;
    m.priceHi = hi;
    m.barWidth = vp.slotWidth(m_layout.plotWidth);
    m.firstPos = vp.position();
    m.priceSpan = chartprice::span(lo, hi);
    m.logScale = m_layout.priceScaleMode == PriceScaleMode::Logarithmic && 0 < lo && lo < hi;
    m.inverted = m_layout.priceScaleInverted;
    if (m.logScale) {
        m.logHi = std::log(std::max(hi, 1e-12));
        m.logSpan = std::max(m.logHi - std::log(std::max(lo, 1e-12)), 1e-12);
    }
    return m;
}

// Lends the layout to `paint` with another rectangle, bar range and price range, then puts those
// eight fields back. They are restored one by one, so whatever else `paint` changes in the layout
// stays changed. The viewport is not replaced: code that reads it inside `paint` still sees the
// chart's own.
void ChartView::paintOver(float left, float top, float width, float height, uint64_t first, uint64_t count, double lo,
                          double hi, const std::function<void()>& paint) {
    const Layout saved = layout();
    m_layout.visibleFirst = first;
    m_layout.visibleCount = count;
    m_layout.plotLeft = left;
    m_layout.plotWidth = width;
    m_layout.plotTop = top;
    m_layout.plotHeight = height;
    m_layout.shownPriceLo = lo;
    m_layout.shownPriceHi = hi;
    paint();
    m_layout.visibleFirst = saved.visibleFirst;
    m_layout.visibleCount = saved.visibleCount;
    m_layout.plotLeft = saved.plotLeft;
    m_layout.plotTop = saved.plotTop;
    m_layout.plotWidth = saved.plotWidth;
    m_layout.plotHeight = saved.plotHeight;
    m_layout.shownPriceLo = saved.shownPriceLo;
    m_layout.shownPriceHi = saved.shownPriceHi;
}

ChartTimeMapper ChartView::timeMapper() const {
    ChartTimeMapper t;
    t.plotLeft = m_layout.plotLeft;
    t.firstPos = m_layout.viewport.position();
    t.slotWidth = m_layout.viewport.slotWidth(m_layout.plotWidth);
    t.scrollShiftPx = m_layout.scrollShiftPx;
    return t;
}

float ChartView::newestBarsLeft() const {
    return chartNewestBarsLeft(m_layout.plotLeft, m_layout.plotWidth, m_layout.viewport.position(),
                               m_layout.viewport.slotWidth(m_layout.plotWidth), m_chart.series().rowCount());
}

bool ChartView::externalTimeToX(qint64 ms, const CoordinateMapper& m, float& x) const {
    const auto* r = m_chart.series().rows();
    if (!r || m_layout.visibleCount == 0)
        return false;
    // The bar that holds the time, the last in view to start at or before it: a minute chart's
    // 09:34 is in the 09:30 bar of five minutes, and Tuesday afternoon in Tuesday's daily bar,
    // not in the bar whose start is nearest. Past the last bar in view the time is held only
    // while the next bar has not begun (the newest bar until its end).
    const uint64_t end = m_layout.visibleFirst + m_layout.visibleCount;
    // Besides rejecting earlier times, this ensures that the search below passes at least one row,
    // so lo - 1 stays within the view.
    if (ms < ChartSeries::rowTimeMs(r[m_layout.visibleFirst].time))
        return false;
    uint64_t lo = m_layout.visibleFirst, hi = end;
    // Finds the first visible row that starts after the time; the row before it holds the time.
    // Among rows with equal start times this picks the last.
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (ChartSeries::rowTimeMs(r[mid].time) <= ms)
            lo = mid + 1;
        else
            hi = mid;
    }
    const uint64_t holding = lo - 1;
    // Only the last visible bar needs an end check, as the search has already shown for the others
    // that the next bar starts later. A time equal to the bar's start is accepted without it.
    if (holding == end - 1 && ms > ChartSeries::rowTimeMs(r[holding].time)) {
        const uint64_t count = m_chart.series().rowCount();
        const int64_t next = end < count ? ChartSeries::rowTimeMs(r[end].time) : m_chart.series().lastBarEndMs();
        if (ms >= next)
            return false;
    }
    // The half puts x in the middle of the slot: bar 105 with first position 100, a width of 10
    // and a plot left of 8 gives 8 + 55 = 63. On a false return x is left untouched.
    x = float(m.plotLeft + (double(holding) - m.firstPos + 0.5) * m.barWidth);
    return true;
}

// ---------------------------------------------------------------- the price scale and resets

void ChartView::resetView(bool stopMotion) {
    // Navigation is settled before the viewport is replaced, while the old view is still in place.
    m_chart.navigation().settle();
    if (stopMotion)
        m_chart.navigation().stopKinetic();
    chartResetViewport(m_layout.viewport);
    priceZoom = 1.0f;
    pricePan = 0.0f;
    m_layout.scrollShiftPx = 0;
    m_layout.percentBase = 0;
    m_scaleLocked = false;
    m_priceRangeValid = false;
    m_chart.markDirty();
}

// Unlike resetView(), this also forgets the last width and any pending jump, but neither settles
// navigation nor marks the chart dirty, so the caller has to see to the repaint.
void ChartView::resetViewState() {
    chartResetViewport(m_layout.viewport);
    lastPlotWidth = -1;
    priceZoom = 1.0f;
    pricePan = 0.0f;
    m_layout.percentBase = 0;
    m_scaleLocked = false;
    m_priceRangeValid = false;
    m_chart.navigation().clearPendingJump();
}

void ChartView::setScaleLocked(bool on) {
    if (on == m_scaleLocked)
        return;
    // The lock acts at the next geometry pass, and only on a range already marked valid. Without
    // one that pass still fits the bars, and later passes hold the range once it has been shown.
    m_scaleLocked = on;
    m_chart.markDirty();
}

void ChartView::setPriceScaleMode(PriceScaleMode mode) {
    if (mode == m_layout.priceScaleMode)
        return;
    m_layout.priceScaleMode = mode;
    m_layout.percentBase = 0;
    // A range that reaches zero or below has no logarithm, so it cannot be held on this scale and
    // the next pass fits the bars anew.
    if (mode == PriceScaleMode::Logarithmic && m_scaleLocked && m_priceRangeLo <= 0)
        m_scaleLocked = false;
    m_chart.frameCaches().dropChartLayer();
    m_chart.markDirty();
    m_chart.update();
}

void ChartView::setPriceScaleInverted(bool on) {
    if (on == m_layout.priceScaleInverted)
        return;
    m_layout.priceScaleInverted = on;
    m_chart.frameCaches().dropChartLayer();
    m_chart.markDirty();
    m_chart.update();
}

// Copies the state back without marking the chart dirty or touching the shown range, so with a
// valid range the next easing glides to it from what is on screen.
void ChartView::restoreScale(const ScaleState& s) {
    m_scaleLocked = s.locked;
    m_priceRangeValid = s.valid;
    m_priceRangeLo = s.lo;
    m_priceRangeHi = s.hi;
}

// Sets target and shown range together, so there is nothing left to ease.
void ChartView::showRange(double lo, double hi) {
    m_priceRangeLo = m_layout.shownPriceLo = lo;
    m_priceRangeHi = m_layout.shownPriceHi = hi;
    m_priceRangeValid = true;
}

bool ChartView::easeShownRange(double dt, bool dragging) {
    if (m_layout.visibleCount == 0)
        return false;
    // The first range and a dragged one are shown at once, since easing would trail the hand or
    // slide in from an unset range. The result is true only for the drag; a first fit reports no
    // motion.
    if (!m_priceRangeValid || dragging) {
        m_layout.shownPriceLo = m_priceRangeLo;
        m_layout.shownPriceHi = m_priceRangeHi;
        const bool fit = !m_priceRangeValid;
        m_priceRangeValid = true;
        return !fit;
    }
    // Within a ten-thousandth of the range the shown values snap to the target, as the exponential
    // approach alone would not end.
    const double eps = chartprice::span(m_priceRangeLo, m_priceRangeHi) * 0.0001;
    if (std::abs(m_layout.shownPriceLo - m_priceRangeLo) <= eps &&
        std::abs(m_layout.shownPriceHi - m_priceRangeHi) <= eps) {
        m_layout.shownPriceLo = m_priceRangeLo;
        m_layout.shownPriceHi = m_priceRangeHi;
        return false;
    }
    // The share covered depends on the elapsed time, so two short frames move as far as one long
    // one. A dt of 0.016 covers about 29 % of the distance and 0.047 about 63 %; zero or less
    // jumps straight to the target.
    const double a = dt <= 0 ? 1.0 : 1.0 - std::exp(-dt / 0.047);
    m_layout.shownPriceLo += (m_priceRangeLo - m_layout.shownPriceLo) * a;
    m_layout.shownPriceHi += (m_priceRangeHi - m_layout.shownPriceHi) * a;
    return true;
}

// The smallest int64 stands for no published time. The result tells whether there was one to
// forget, so a second call in a row returns false.
bool ChartView::forgetPublishedCrosshair() {
    if (lastPublishedCrosshair == std::numeric_limits<int64_t>::min())
        return false;
    lastPublishedCrosshair = std::numeric_limits<int64_t>::min();
    return true;
}

// ---------------------------------------------------------------- linked crosshairs and the pointer

void ChartView::setCrosshairFraction(double frac) {
    if (frac == m_crosshairFraction)
        return;
    m_crosshairFraction = frac;
    m_chart.markDirty();
}

void ChartView::setExternalCrosshairTime(qint64 ms) {
    if (ms == m_externalCrosshairMs)
        return;
    m_externalCrosshairMs = ms;
    m_chart.markDirty();
}

// Uses the smallest int64 as the mark for no linked time, and goes through the setter so that
// clearing twice marks the chart dirty only once.
void ChartView::clearExternalCrosshair() { setExternalCrosshairTime(std::numeric_limits<int64_t>::min()); }

// The plot's edges count as inside on all four sides, while the widget's right and bottom limits
// do not.
bool ChartView::pointerInPlot() const {
    const int x = m_mouse.x(), y = m_mouse.y();
    return x >= 0 && y >= 0 && x < m_chart.width() && y < m_chart.height() && x >= m_layout.plotLeft &&
           x <= m_layout.plotLeft + m_layout.plotWidth && y >= m_layout.plotTop &&
           y <= m_layout.plotTop + m_layout.plotHeight;
}

void ChartView::publishCrosshairAt(int x) {
    const uint64_t count = m_chart.series().rowCount();
    if (count == 0 || m_layout.visibleCount == 0)
        return;
    const CoordinateMapper m = priceMapper();
    // The divisor has a floor so that a zero bar width does not divide by zero.
    const double f = m.firstPos + (x - m.plotLeft) / std::max(double(m.barWidth), 0.0001);
    // Positions before the first row give row 0, and those right of the bars give the last visible
    // one, so the index stays within the loaded rows.
    const uint64_t idx = std::min<uint64_t>(uint64_t(std::floor(std::max(f, 0.0))),
                                            std::min(count - 1, m_layout.visibleFirst + m_layout.visibleCount - 1));
    const int64_t ms = ChartSeries::rowTimeMs(m_chart.series().rows()[idx].time);
    // The time is sent only when the pointer reaches another bar, while the fraction below is sent
    // on every call. With a plot from 8 and 728 wide, an x of 372 gives 0.5.
    if (ms != lastPublishedCrosshair) {
        lastPublishedCrosshair = ms;
        emit m_chart.events().crosshairTimeChanged(ms);
    }
    if (m_layout.plotWidth > 0)
        emit m_chart.events().crosshairFractionChanged(
            std::clamp(double(x - m_layout.plotLeft) / double(m_layout.plotWidth), 0.0, 1.0));
}

} // namespace quorvane
