// Statistical envelopes computed from the chart's own bars when it paints: the realised
// volatility cone, the forecast cone (GARCH(1,1) or EWMA variance term structure) and the sigma
// bands around the current price. The statistics are cached by data generation and window, so
// the layer fill, the chrome lines and every redraw share one computation.
#include "chart/VolConesPainter.h"

#include "chart/ChartDashes.h"
#include "chart/ChartPolyline.h"
#include "chart/ChartTheme.h"
#include "chart/FrameKey.h"
#include "chart/StudyOverlayFrame.h"
#include "chart/Viewport.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvane {
namespace {

// Draws price envelopes worked out from the bars' ha_close values. The two cones open to the right
// from the first bar of a window at the end of the series, while the sigma bands lie flat about
// the current price. Fill and line methods of a cone ask the same stats method, so whichever comes
// first fills the cache and the other reads it. When a stats method returns false, its caller
// draws nothing. Cone spreads are in log price, so an edge is the anchor times exp of plus or
// minus the spread; the bands add and subtract a deviation in price.
SkColor coneAlpha(uint32_t argb, unsigned a) { return SkColorSetA(argb, a); }

// Log returns of consecutive positive closes of the window, in bar order.
std::vector<double> coneReturns(const QuorvaneChartV2HaBar* r, size_t s, size_t n) {
    // A close of zero or below has no logarithm, so both pairs it belongs to are left out. The
    // result can then be shorter than n - 1, which is why callers test its size and not only the
    // bar count.
    std::vector<double> out;
    for (size_t j = s + 1; j < s + n; ++j)
        if (r[j - 1].ha_close > 0 && r[j].ha_close > 0)
            out.push_back(std::log(r[j].ha_close / r[j - 1].ha_close));
    return out;
}

void coneLabels(SkCanvas* canvas, const CoordinateMapper& m, uint32_t accent, float xStart, float L, float W, float T,
                float B, double upper2, double upper1) {
    if (L + W < xStart)
        return;
    const SkFont font(monoTypeface(), 8.5f);
    const struct {
        const char* text;
        double price;
        unsigned alpha;
    } rows[2] = {{"2SD 95%", upper2, 0x90}, {"1SD 68%", upper1, 0xD0}};
    // An edge beyond the pane keeps its label at the pane's edge. Both edges beyond it (a minute
    // chart's cone over its bars in view runs past them) put both labels on one spot, one word
    // over the other: the inner edge's label stands a row on the anchor's side of the outer one.
    constexpr float kRow = 10;
    const float raw2 = m.priceToY(upper2), raw1 = m.priceToY(upper1);
    // With limits 9 and 197, edges at -50 and -20 both land on 9. The inner edge lies lower on
    // screen, so its label goes to 19 and the outer one stays at 9.
    float ys[2] = {std::clamp(raw2, T + 9, B - 3), std::clamp(raw1, T + 9, B - 3)};
    if (std::abs(ys[1] - ys[0]) < kRow && B - 3 - (T + 9) >= kRow) {
        const float towardAnchor = raw1 >= raw2 ? 1.0f : -1.0f;
        ys[1] = std::clamp(ys[0] + towardAnchor * kRow, T + 9, B - 3);
        // The inner label may have been stopped by the limit, so the outer one is set back from
        // it: an outer label at 195 and an inner edge far below a limit of 197 end at 187 and 197.
        ys[0] = ys[1] - towardAnchor * kRow;
    }
    for (int i = 0; i < 2; ++i) {
        const auto& row = rows[i];
        const float y = ys[i];
        SkPaint ink(coneAlpha(accent, row.alpha));
        ink.setAntiAlias(true);
        const float w = measureAscii(font, row.text, std::strlen(row.text));
        drawCachedText(canvas, row.text, L + W - w - 4, y, font, ink);
    }
}

} // namespace

bool VolConesPainter::volConeStats(const StudyOverlayFrame& f, size_t& start, int& count, double& sigma, double& anchor) {
    const auto* r = f.rows;
    const uint64_t bars = f.rowCount;
    if (!r || bars == 0)
        return false;
    const uint64_t n = std::min<uint64_t>(bars, f.visibleCount);
    if (n < 4)
        return false;
    // The window is the newest n rows wherever the view is scrolled, so the data generation and
    // the length are enough to key the cache.
    const size_t s = size_t(bars - n);
    // Start and count are written before the statistics are known to be valid; sigma and anchor
    // are written only on success.
    start = s;
    count = int(n);
    VolConeCache& c = m_volConeCache;
    if (c.generation != f.dataGeneration || c.window != n) {
        c.generation = f.dataGeneration;
        c.window = n;
        // Cleared first so that a failure is cached too: a window with too few returns or no
        // variance is not worked through again until the key moves.
        c.valid = false;
        const std::vector<double> ret = coneReturns(r, s, size_t(n));
        const double m = double(ret.size());
        if (ret.size() >= 3) {
            double sum = 0, sq = 0;
            for (double v : ret) {
                sum += v;
                sq += v * v;
            }
            const double mean = sum / m, variance = sq / m - mean * mean;
            // A flat series has no variance, and rounding can even bring the difference of squares
            // slightly below zero; both are refused before the square root. The first close must
            // be positive because each edge is a multiple of it.
            if (variance > 0 && r[s].ha_close > 0) {
                c.sigma = std::sqrt(variance);
                c.anchor = r[s].ha_close;
                c.valid = true;
            }
        }
    }
    if (!c.valid)
        return false;
    sigma = c.sigma;
    anchor = c.anchor;
    return true;
}

bool VolConesPainter::algoConeStats(const StudyOverlayFrame& f, int model, size_t& start, int& count, double& anchor,
                                    const std::vector<double>** cumSigma) {
    const auto* r = f.rows;
    const uint64_t bars = f.rowCount;
    if (!r || bars == 0)
        return false;
    const uint64_t n = std::min<uint64_t>(bars, f.visibleCount);
    // Six bars give at most the five returns asked for below.
    if (n < 6)
        return false;
    const size_t s = size_t(bars - n);
    start = s;
    count = int(n);
    AlgoConeCache& c = m_algoConeCache;
    if (c.generation != f.dataGeneration || c.window != n || c.model != model) {
        c.generation = f.dataGeneration;
        c.window = n;
        c.model = model;
        c.valid = false;
        const std::vector<double> ret = coneReturns(r, s, size_t(n));
        const double m = double(ret.size());
        if (ret.size() >= 5 && r[s].ha_close > 0) {
            double mean = 0;
            for (double v : ret)
                mean += v;
            mean /= m;
            double V = 0;
            for (double v : ret)
                V += (v - mean) * (v - mean);
            V /= m;
            if (V > 0) {
                // The variance starts at the window's own and is then updated return by return in
                // bar order, so the newest returns weigh most in the h that the forecast starts
                // from.
                double h = V;
                // Entry 0 stays zero, as both loops below start at 1: the cone has no width at its
                // anchor bar.
                c.cumSigma.assign(size_t(n), 0.0);
                if (model == 1) {
                    for (double v : ret)
                        h = 0.94 * h + 0.06 * (v - mean) * (v - mean);
                    // The weights 0.94 and 0.06 add up to 1 with no pull to a long-run level, so
                    // each step ahead has the same variance h and k steps have k * h. With h =
                    // 0.0004 the spread after 4 bars is sqrt(0.0016) = 0.04.
                    for (uint64_t k = 1; k < n; ++k)
                        c.cumSigma[k] = std::sqrt(double(k) * std::max(h, 0.0));
                } else {
                    // The weights 0.9, 0.08 and 0.02 add up to 1, so V is the level the variance
                    // returns to. The first two make the 0.98 by which the gap to V shrinks per
                    // step in the forecast below.
                    for (double v : ret)
                        h = 0.9 * h + 0.08 * (v - mean) * (v - mean) + 0.02 * V;
                    double acc = 0;
                    // Sums the forecast variance of each step. With V = 0.0001 and h = 0.0002,
                    // step 1 adds 0.000198 and step 2 adds 0.00019604, so the spread after two
                    // bars is sqrt(0.00039404), about 0.0199.
                    for (uint64_t k = 1; k < n; ++k) {
                        acc += std::max(V + std::pow(0.98, double(k)) * (h - V), 0.0);
                        c.cumSigma[k] = std::sqrt(acc);
                    }
                }
                c.anchor = r[s].ha_close;
                c.valid = true;
            }
        }
    }
    if (!c.valid)
        return false;
    // The caller gets a pointer into the cache, not a copy: a later call with another generation,
    // window or model overwrites what it points to.
    anchor = c.anchor;
    *cumSigma = &c.cumSigma;
    return true;
}

bool VolConesPainter::sigmaStats(const StudyOverlayFrame& f, double& stdDev) {
    const auto* r = f.rows;
    if (!r || f.rowCount == 0 || f.visibleCount < 3)
        return false;
    SigmaStatsCache& c = m_sigmaStatsCache;
    // Unlike the cones, this measures the bars in view, so the first visible row is part of the
    // key and scrolling leads to a new reading. The rows are indexed straight from visibleFirst
    // and visibleCount, which must therefore lie within rowCount.
    if (c.generation != f.dataGeneration || c.first != f.visibleFirst || c.count != f.visibleCount) {
        c.generation = f.dataGeneration;
        c.first = f.visibleFirst;
        c.count = f.visibleCount;
        // As moves from the first visible close: summed at full size, a halted index at 154520.29
        // left a rounding of its squares that read as a deviation of a hundredth, and a moving
        // one lost the deviation's last digits to the price's.
        const double base = r[f.visibleFirst].ha_close;
        double sum = 0, sq = 0;
        for (uint64_t i = f.visibleFirst; i < f.visibleFirst + f.visibleCount; ++i) {
            const double d = r[i].ha_close - base;
            sum += d;
            sq += d * d;
        }
        // Taking the base off each close shifts the mean but not the variance. Closes 100, 101,
        // 102 become 0, 1, 2: sum 3, squares 5, variance 5/3 - 1 = 0.667 and a deviation of about
        // 0.816 in price.
        const double v = double(f.visibleCount), mean = sum / v, variance = sq / v - mean * mean;
        c.valid = variance > 0;
        c.stdDev = c.valid ? std::sqrt(variance) : 0;
    }
    if (!c.valid)
        return false;
    stdDev = c.stdDev;
    return true;
}

void VolConesPainter::drawVolConeFill(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f) {
    size_t s = 0;
    int n = 0;
    double sigma = 0, anchor = 0;
    if (!volConeStats(f, s, n, sigma, anchor))
        return;
    canvas->save();
    canvas->clipRect(SkRect::MakeXYWH(f.plotLeft, f.plotTop, f.plotWidth, f.plotHeight));
    // One closed outline: out along the upper edge, back along the lower one to the anchor. It
    // covers one sigma only; the two-sigma edges are lines without a fill. With anchor 100 and
    // sigma 0.01, the edges after 4 bars are about 102.02 and 98.02.
    SkPath path;
    path.moveTo(m.xForRow(double(s)), m.priceToY(anchor));
    for (int i = 1; i < n; ++i)
        path.lineTo(m.xForRow(double(s + size_t(i))), m.priceToY(anchor * std::exp(sigma * std::sqrt(double(i)))));
    for (int i = n - 1; i >= 0; --i)
        path.lineTo(m.xForRow(double(s + size_t(i))), m.priceToY(anchor * std::exp(-sigma * std::sqrt(double(i)))));
    path.close();
    SkPaint fill(coneAlpha(f.theme->accent, 0x0C));
    fill.setAntiAlias(true);
    canvas->drawPath(path, fill);
    canvas->restore();
}

namespace {

// The four band edges, the midline and the labels both cones draw; `edge(i)` is the spread
// in log price after i bars.
template <class Edge>
void coneDrawLines(SkCanvas* canvas, const CoordinateMapper& m, uint32_t accent, size_t s, int n, double anchor,
                   Edge edge, bool dashed, float w2, float w1, unsigned a1, float L, float T, float W, float H) {
    canvas->save();
    canvas->clipRect(SkRect::MakeXYWH(L, T, W, H));
    const struct {
        double k;
        unsigned alpha;
        float width;
    } bands[2] = {{2, 0x70, w2}, {1, a1, w1}};
    // The outer pair is drawn first, so the one-sigma lines lie on top where they run close
    // together near the anchor.
    for (const auto& band : bands)
        for (const double sign : {1.0, -1.0}) {
            std::vector<SkPoint> line;
            line.reserve(size_t(n));
            // The first point is the anchor itself, so `edge` is called only from 1 to n - 1, and
            // the four lines start from one spot.
            line.push_back({m.xForRow(double(s)), m.priceToY(anchor)});
            for (int i = 1; i < n; ++i)
                line.push_back(
                    {m.xForRow(double(s + size_t(i))), m.priceToY(anchor * std::exp(sign * band.k * edge(i)))});
            SkPaint p(coneAlpha(accent, band.alpha));
            p.setStyle(SkPaint::kStroke_Style);
            p.setStrokeWidth(band.width);
            p.setAntiAlias(true);
            if (dashed)
                p.setPathEffect(dashFx33());
            strokePolyline(canvas, line.data(), line.size(), p);
        }
    SkPaint mid(coneAlpha(accent, 0x60));
    mid.setStyle(SkPaint::kStroke_Style);
    mid.setStrokeWidth(1);
    mid.setPathEffect(dashFx24());
    // The half pixel centres the one-pixel line on a pixel row instead of on the border between
    // two.
    const float y = std::round(m.priceToY(anchor)) + 0.5f;
    canvas->drawLine(m.xForRow(double(s)), y, m.xForRow(double(s + size_t(n - 1))), y, mid);
    canvas->restore();
    // Drawn after the clip is lifted: coneLabels holds its text to the pane by clamping. The
    // prices are those of the upper edges at the last bar, where the cone is widest.
    coneLabels(canvas, m, accent, m.xForRow(double(s)), L, W, T, T + H, anchor * std::exp(2 * edge(n - 1)),
               anchor * std::exp(edge(n - 1)));
}

} // namespace

void VolConesPainter::drawVolCone(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f) {
    size_t s = 0;
    int n = 0;
    double sigma = 0, anchor = 0;
    if (!volConeStats(f, s, n, sigma, anchor))
        return;
    coneDrawLines(
        canvas, m, f.theme->accent, s, n, anchor, [sigma](int i) { return sigma * std::sqrt(double(i)); }, true, 1.2f,
        1.2f, 0xC8, f.plotLeft, f.plotTop, f.plotWidth, f.plotHeight);
}

void VolConesPainter::drawAlgoConeFill(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f,
                                       int model) {
    size_t s = 0;
    int n = 0;
    double anchor = 0;
    const std::vector<double>* cum = nullptr;
    if (!algoConeStats(f, model, s, n, anchor, &cum))
        return;
    canvas->save();
    canvas->clipRect(SkRect::MakeXYWH(f.plotLeft, f.plotTop, f.plotWidth, f.plotHeight));
    SkPath path;
    // Same outline as the other cone's fill, but the spread comes from the cumulative table, whose
    // entry 0 puts the first point on the anchor.
    for (int i = 0; i < n; ++i) {
        const float x = m.xForRow(double(s + size_t(i))), y = m.priceToY(anchor * std::exp((*cum)[size_t(i)]));
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    for (int i = n - 1; i >= 0; --i)
        path.lineTo(m.xForRow(double(s + size_t(i))), m.priceToY(anchor * std::exp(-(*cum)[size_t(i)])));
    path.close();
    SkPaint fill(coneAlpha(f.theme->accent, 0x0C));
    fill.setAntiAlias(true);
    canvas->drawPath(path, fill);
    canvas->restore();
}

void VolConesPainter::drawAlgoCone(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f, int model) {
    size_t s = 0;
    int n = 0;
    double anchor = 0;
    const std::vector<double>* cum = nullptr;
    if (!algoConeStats(f, model, s, n, anchor, &cum))
        return;
    // A copy, so the lines do not depend on the cache's vector, which another algoConeStats call
    // may refill.
    const std::vector<double> edges = *cum;
    coneDrawLines(
        canvas, m, f.theme->accent, s, n, anchor, [&edges](int i) { return edges[size_t(i)]; }, false, 1.1f, 1.5f, 0xD0,
        f.plotLeft, f.plotTop, f.plotWidth, f.plotHeight);
}

namespace {

// The bands stand about the live price, else the close of the newest bar in view.
double sigmaCentre(const StudyOverlayFrame& f) {
    if (f.lastTradePrice > 0)
        return f.lastTradePrice;
    // The 0 for no bar in view does not reach the drawing: sigmaStats has already turned such a
    // frame away. It does enter sigmaBandsKey.
    return f.rows && f.visibleCount > 0 ? f.rows[f.visibleFirst + f.visibleCount - 1].ha_close : 0;
}

} // namespace

uint64_t VolConesPainter::coneKey(const StudyOverlayFrame& f) {
    FrameKey k;
    // The algo cone's model and the mapper's price range are not part of this key, so a change in
    // either does not show in it.
    k.add(f.dataGeneration).add(f.rowCount).add(f.visibleFirst).add(f.visibleCount);
    return k.h;
}

uint64_t VolConesPainter::sigmaBandsKey(const StudyOverlayFrame& f) {
    FrameKey k;
    // The centre is added because the bands follow the live price, which the cone key does not
    // hold.
    k.add(coneKey(f)).addD(sigmaCentre(f));
    return k.h;
}

void VolConesPainter::drawSigmaBands(SkCanvas* canvas, const CoordinateMapper& m, const StudyOverlayFrame& f) {
    double sd = 0;
    if (!sigmaStats(f, sd))
        return;
    const double p = sigmaCentre(f);
    const float L = f.plotLeft, R = f.plotLeft + f.plotWidth;
    const float y1 = m.priceToY(p + sd), y2 = m.priceToY(p - sd);
    // On an inverted scale the higher price has the larger y, so the edges are sorted to give the
    // rectangle its top and bottom.
    canvas->drawRect(SkRect::MakeLTRB(L, std::min(y1, y2), R, std::max(y1, y2)),
                     SkPaint(coneAlpha(f.theme->accent, 0x0C)));
    const struct {
        const char* name;
        double price;
        bool one;
    } levels[4] = {
        {"+1SD", p + sd, true}, {"-1SD", p - sd, true}, {"+2SD", p + 2 * sd, false}, {"-2SD", p - 2 * sd, false}};
    const SkFont font(monoTypeface(), 8.5f);
    for (const auto& level : levels) {
        // A level outside the shown range is left out rather than held at the pane's edge as the
        // cone labels are. With a centre of 100, a deviation of 2 and a range of 97 to 105, the
        // levels 102, 98 and 104 are drawn and 96 is not. Written as a negated test, it also skips
        // a price that is NaN.
        if (!(level.price > f.shownLo && level.price < f.shownHi))
            continue;
        const float y = std::round(m.priceToY(level.price)) + 0.5f;
        SkPaint line(coneAlpha(f.theme->accent, level.one ? 0xA0 : 0x50));
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1);
        line.setPathEffect(dashFx34());
        canvas->drawLine(L, y, R, y, line);
        SkPaint ink(coneAlpha(f.theme->accent, level.one ? 0xD0 : 0x80));
        ink.setAntiAlias(true);
        drawCachedText(canvas, level.name, R - measureAscii(font, level.name, std::strlen(level.name)) - 4, y - 2.5f,
                       font, ink);
    }
}

} // namespace quorvane
