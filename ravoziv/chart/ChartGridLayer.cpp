// The grid, the session shading and the previous close's line, drawn from the bars in view.
#include "chart/ChartGridLayer.h"

#include "chart/ChartLines.h"
#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "chart/Viewport.h"
#include "market/BarTime.h"
#include "market/SessionClock.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkSurface.h"

#include "quorvane_engine.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Draws the chart's backdrop from the bars in view and the shown price range: session shading,
// price and time lines, and a line at an earlier close. paint first asks shadeRuns for the
// stretches outside the session, which are kept until the bars, the view or the session change.
// The shading goes down before any line because its colour is normally opaque and would cover
// them. The price lines come from the step helpers by way of the visitors in the header, so
// whoever uses those visitors lands on the same prices.
float gridSnap(float v) { return std::round(v) + 0.5f; }

// A step made a whole number of ticks, at least one.
double roundToTick(double step, double tick) { return tick > 0 ? std::max(tick, tick * std::round(step / tick)) : step; }

} // namespace

// Splits `q` into a power of ten and a factor from 1 up to 10, then rounds the factor up: 0.037 is
// 3.7 x 0.01 and gives 0.05. `q` must be above zero, as the logarithm is not finite otherwise.
double ChartGridLayer::niceStep(double q) {
    // Rounding down, not towards zero, keeps the factor at 1 or more for steps below 1:
    // log10(0.037) is about -1.43 and must become -2.
    const double p = std::pow(10.0, std::floor(std::log10(q)));
    const double m = q / p;
    if (m <= 1)
        return p;
    if (m <= 2)
        return 2 * p;
    if (m <= 2.5)
        return 2.5 * p;
    if (m <= 5)
        return 5 * p;
    return 10 * p;
}

// Rounding to ticks comes last and can move a nice step: a range of 1 over 8 lines gives 0.125,
// then 0.2, and with a tick of 0.25 ends at 0.25.
double ChartGridLayer::priceStep(double lo, double hi, double tick, int lines) {
    const double raw = (hi - lo) / lines;
    if (!(raw > 0))
        return tick;
    return roundToTick(niceStep(raw), tick);
}

// The step is sized at `at`, but the line is sought from `from`. With a ratio of 1.2, the line
// after 100 has a step of 20 and is sought from about 109.5, half a line's height up, which gives
// 120.
double ChartGridLayer::logStepAbove(double at, double from, double ratio, double tick) {
    const double step = roundToTick(niceStep(at * (ratio - 1)), tick);
    return std::ceil(from / step) * step;
}

// Ticks play no part here, as the values are percents or index points. A flat range falls back to
// the smallest step, 0.01 percent or 0.1 index points.
double ChartGridLayer::scaleStep(double lo, double hi, int lines, bool pct) {
    const double raw = (hi - lo) / lines;
    return std::max(raw > 0 ? niceStep(raw) : 0, pct ? 0.01 : 0.1);
}

// One line for every 40 pixels: a height of 400 gives 10, while 60 is raised to 3 and 1200 is held
// at 24.
int ChartGridLayer::lineCount(float plotHeight) { return std::clamp(int(std::lround(plotHeight / 40.0f)), 3, 24); }

uint64_t ChartGridLayer::contentKey(const ChartLayerView& view) const {
    FrameKey k;
    k.add(uint64_t(reinterpret_cast<uintptr_t>(m_in.sessions))).flag(m_in.percentScale, 0x25);
    k.flag(m_in.indexedScale, 0x58).addD(m_in.percentBase).addD(view.tickSize);
    return k.h;
}

const ChartGridLayer::ShadeRuns& ChartGridLayer::shadeRuns(const ChartLayerView& view) {
    ShadeRuns& s = m_shadeRuns;
    const QuorvaneChartV2HaBar* r = view.bars.rows;
    if (s.valid && s.rows == r && s.count == view.bars.count && s.generation == view.bars.generation &&
        s.first == view.visibleFirst && s.visible == view.visibleCount && s.sessions == m_in.sessions)
        return s;
    s.rows = r;
    s.count = view.bars.count;
    s.generation = view.bars.generation;
    s.first = view.visibleFirst;
    s.visible = view.visibleCount;
    s.sessions = m_in.sessions;
    // Set before the early returns, so that finding nothing to shade is kept as well and not
    // worked out again each frame.
    s.valid = true;
    s.shaded = false;
    s.runs.clear();
    ++s.workedOut;
    if (view.visibleCount <= 1)
        return s;
    const uint64_t last = view.visibleFirst + view.visibleCount - 1;
    int64_t u = 0;
    // The smallest positive gap among at most 511 is taken as the bar length, so nights and
    // weekends between bars do not count: gaps of 300, 300 and 63000 seconds give 300.
    const uint64_t pairs = std::min<uint64_t>(view.visibleCount, 512) - 1;
    for (uint64_t i = 0; i < pairs; ++i) {
        const int64_t a = barTimeSeconds(r[view.visibleFirst + i].time);
        const int64_t b = barTimeSeconds(r[view.visibleFirst + i + 1].time);
        const int64_t d = b - a;
        if (d > 0 && (u == 0 || d < u))
            u = d;
    }
    // Bars shorter than a day: the hours outside the regular session are shaded.
    if (u < 1 || u > 82799)
        return s;
    s.shaded = true;
    const SessionClock clock(m_in.sessions);
    // -1 means no run is open. Both ends of a run are inclusive, so the bar that returns to the
    // session closes it at `i - 1`.
    int64_t runStart = -1;
    for (uint64_t i = view.visibleFirst; i <= last; ++i) {
        const bool in = clock.inRegularSession(r[i].time);
        if (!in && runStart < 0)
            runStart = int64_t(i);
        if (in && runStart >= 0) {
            s.runs.emplace_back(uint64_t(runStart), i - 1);
            runStart = -1;
        }
    }
    // A run still open at the right edge of the view has no later bar to close it.
    if (runStart >= 0)
        s.runs.emplace_back(uint64_t(runStart), last);
    return s;
}

void ChartGridLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    const QuorvaneChartV2HaBar* r = view.bars.rows;
    // An empty view must leave here: `last` below is unsigned and would wrap around.
    if (!r || view.visibleCount == 0 || !view.mapper || !view.theme)
        return;
    const ChartTheme& theme = *view.theme;
    const CoordinateMapper& m = *view.mapper;
    const float spacing = m.barWidth;
    const uint64_t last = view.visibleFirst + view.visibleCount - 1;

    if (const ShadeRuns& shading = shadeRuns(view); shading.shaded) {
        if (!m_shadeValid || m_shadeSignature != view.themeSignature) {
            uint32_t color = SkColorSetA(theme.fgDimmed, theme.ethShadeAlpha);
            // The translucent shade is laid over the background on a single pixel and read back as
            // one opaque colour. If no surface can be made, the translucent colour itself is used.
            if (sk_sp<SkSurface> s = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(1, 1))) {
                SkCanvas* c = s->getCanvas();
                c->clear(theme.bg);
                c->drawRect(SkRect::MakeWH(1, 1), SkPaint(color));
                s->endPainting();
                const QImage img = s->makeImageSnapshot()->qimage();
                color = 0xFF000000u | (img.pixel(0, 0) & 0x00FFFFFFu);
            }
            m_shadeColor = color;
            m_shadeSignature = view.themeSignature;
            m_shadeValid = true;
        }
        SkPaint shade(m_shadeColor);
        for (const auto& [a, b] : shading.runs) {
            // Half a slot is added at each end so the shading covers whole bars: centres at 100
            // and 116 with a spacing of 8 give 96 to 120.
            float x0 = m.xForRow(double(a)) - spacing / 2;
            float x1 = m.xForRow(double(b)) + spacing / 2;
            x0 = std::max(x0, m.plotLeft);
            x1 = std::min(x1, m.plotLeft + view.plotWidth);
            if (x1 > x0)
                canvas->drawRect(SkRect::MakeLTRB(x0, view.plotTop, x1, view.plotTop + view.plotHeight), shade);
        }
    }

    SkPaint grid(theme.gridMinor);
    grid.setStyle(SkPaint::kStroke_Style);
    grid.setStrokeWidth(1);
    const double lo = view.shownLo, hi = view.shownHi;
    const int n = lineCount(view.plotHeight);
    const double base = m_in.percentBase;
    const float right = view.plotLeft + view.plotWidth;
    forEachPriceLine(lo, hi, n, view.tickSize, m.logScale, m_in.percentScale, m_in.indexedScale, base,
                     [&](double price, double) {
                         chartHorizontalLine(canvas, view.plotLeft, right, gridSnap(m.priceToY(price)), grid);
                     });
    if (view.visibleCount > 1 && spacing > 0) {
        // Lines stand about 92 pixels apart in whole bars: a spacing of 8 gives every 12th bar,
        // and a very wide spacing gives every bar.
        const uint64_t k = uint64_t(std::max(1L, std::lround(92.0f / std::max(spacing, 1.0f))));
        // Starts at the first multiple of `k` in view, so lines stay on the same bars while
        // scrolling: from bar 100 with a `k` of 12 it is bar 108.
        for (uint64_t i = (view.visibleFirst + k - 1) / k * k; i <= last; i += k) {
            const float x = gridSnap(m.xForRow(double(i)));
            if (x < view.plotLeft || x > right)
                continue;
            chartVerticalLine(canvas, x, view.plotTop, view.plotTop + view.plotHeight, grid);
        }
    }
    const uint64_t count = view.rowCount;
    // Counted from the end of all loaded rows, not of the view, so scrolling back does not change
    // it. A lone row supplies its own value.
    const double prev = count >= 2 ? r[count - 2].ha_close : r[0].ha_close;
    if (prev > lo && prev < hi) {
        SkPaint line(SkColorSetA(theme.fgDimmed, 0x80));
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        const float y = gridSnap(m.priceToY(prev));
        chartHorizontalLine(canvas, view.plotLeft, right, y, line);
    }
}

} // namespace quorvane
