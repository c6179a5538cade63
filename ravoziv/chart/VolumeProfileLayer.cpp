// The volume profiles the chart layer records: the visible range's at the right edge, one per
// regular session over its own bars, the developing value area and the naked points of control.
#include "chart/VolumeProfileLayer.h"

#include "chart/ChartDashes.h"
#include "chart/ChartLines.h"
#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "core/Theme.h"
#include "market/SessionClock.h"
#include "market/SessionTemplate.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"

#include "core/numtext.h"
#include "quorvane_engine.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvane {

namespace {

// Spreads each bar's volume evenly over the price rows it touches, takes the fullest row as the
// point of control and grows the value area outward from it. The three draw passes share that
// method but not their rows: the visible and session passes divide the shown price range, the
// overlay pass each session's own range. They read bars and view from `m_in`, so `setInputs` has
// to run before them. Though const, they leave results behind in mutable members: the memoised
// visible profile, its point-of-control price and the naked rays. The switch setters at the end
// only store a flag and notify the chart.
constexpr uint32_t kProfileUnsplitBlue = 0x6e9bd8;
// Session profiles are for intraday bars only; a 23-hour step already counts as daily.
constexpr int64_t kProfileIntradayLimitSec = 82800;

SkColor profileRgb(const QColor& c, unsigned alpha) { return SkColorSetARGB(alpha, c.red(), c.green(), c.blue()); }

// The row's rectangle between the prices of its bottom and top edges, at least one pixel tall.
void profileRowSpan(const CoordinateMapper& m, double low, double h, int r, float& top, float& bottom) {
    // Row r's top edge uses the same expression as row r + 1's bottom edge, so both round to the
    // same pixel and neighbouring rows meet without gap or overlap. With low 100 and h 0.5, row 3
    // spans 101.5 to 102.
    const float a = std::round(m.priceToY(low + (r + 1) * h)), b = std::round(m.priceToY(low + r * h));
    top = std::min(a, b);
    bottom = std::max(a, b);
    // When rows are thinner than a pixel both edges can round to the same value, and the rectangle
    // would have no height.
    if (bottom == top)
        bottom = top + 1;
}

// `period` is the dash's on and off length together.
void profileHLine(SkCanvas* c, float x0, float x1, float y, SkColor color, const sk_sp<SkPathEffect>& dash = nullptr,
                  float period = 0) {
    SkPaint p(color);
    p.setStyle(SkPaint::kStroke_Style);
    p.setStrokeWidth(1);
    // Without antialiasing a one-pixel stroke stays crisp; callers pass a rounded y plus 0.5,
    // which centres it on a single pixel row.
    p.setAntiAlias(false);
    if (dash)
        p.setPathEffect(dash);
    chartHorizontalLine(c, x0, x1, y, p, period);
}

// The smallest positive step between bar times over up to 511 pairs from `first`; 0 when none.
int64_t profileBarInterval(const QuorvaneChartV2HaBar* r, uint64_t count, uint64_t first, uint64_t pairs) {
    // The smallest step stands for the bar size because closing hours and gaps only lengthen
    // steps: differences of 300, 300 and 63000 seconds give 300.
    int64_t best = 0;
    // Times above 10^12 are taken as milliseconds and brought down to seconds; smaller ones are
    // used as they are.
    const auto sec = [&](uint64_t i) { return r[i].time > 1000000000000LL ? r[i].time / 1000 : r[i].time; };
    for (uint64_t k = 0; k < std::min<uint64_t>(pairs, 511) && first + k + 1 < count; ++k) {
        const int64_t d = sec(first + k + 1) - sec(first + k);
        // Duplicate or backward times give a step of zero or less and are passed over, so they
        // can't become the interval.
        if (d > 0 && (best == 0 || d < best))
            best = d;
    }
    return best;
}

// Consecutive regular-session bars of one local day, as [first, last] pairs.
std::vector<std::pair<uint64_t, uint64_t>> profileSessions(const QuorvaneChartV2HaBar* r, uint64_t from, uint64_t end,
                                                           const SessionClock& clock) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    bool open = false;
    uint64_t first = 0;
    int64_t day = 0;
    for (uint64_t i = from; i < end; ++i) {
        const int64_t t = r[i].time > 1000000000000LL ? r[i].time / 1000 : r[i].time;
        const bool in = clock.inRegularSession(t);
        // The local day number is the time shifted by the clock's offset, in whole days. An offset
        // of -18000 puts 867600 at 849600, which is day 9 rather than day 10. Bars outside the
        // session get 0, which is not compared because `!in` already ends the run.
        const int64_t d = in ? int64_t(std::floor(double(t + clock.offAt(t)) / 86400.0)) : 0;
        // Closing comes before opening so that one bar can do both: the first bar of a new day
        // ends the previous run at i - 1 and then starts its own.
        if (open && (!in || d != day)) {
            out.emplace_back(first, i - 1);
            open = false;
        }
        if (in && !open) {
            open = true;
            first = i;
            day = d;
        }
    }
    // A run that reaches the end of the range has no later bar to close it, so it is added here.
    // `last` is inclusive in every pair.
    if (open)
        out.emplace_back(first, end - 1);
    return out;
}

} // namespace

// ---------------------------------------------------------------- the visible profile

void VolumeProfileLayer::valueAreaOf(const std::vector<double>& volume, int poc, double total, int& lo, int& hi) {
    // Set before the range check, so a bad `poc` still leaves both bounds defined, equal to it.
    lo = hi = poc;
    if (poc < 0 || poc >= int(volume.size()))
        return;
    double acc = volume[size_t(poc)];
    // The loop stops as soon as the area holds the target. For volumes 10, 20, 40, 20, 10 with poc
    // 2, the sum goes from 40 to 60 by the upward tie, then to 80 by the larger lower row, leaving
    // lo 1 and hi 3.
    const double target = double(0.7f) * total;
    const int n = int(volume.size());
    while (acc < target) {
        // Both ends reached means nothing is left to add, even if rounding keeps the sum just
        // under the target.
        if (lo == 0 && hi == n - 1)
            break;
        // A missing neighbour counts as -1, below an empty row's 0, so growth turns to the side
        // that still has rows.
        const double up = hi + 1 < n ? volume[size_t(hi + 1)] : -1;
        const double down = lo > 0 ? volume[size_t(lo - 1)] : -1;
        if (up < 0 && down < 0)
            break;
        if (up >= down)
            acc += volume[size_t(++hi)];
        else
            acc += volume[size_t(--lo)];
    }
}

// Returns a profile with `rows` 0 when there is nothing to divide, and one with rows but `pocRow`
// -1 when the bars carry no volume. Callers test `pocRow` before using the bounds.
VolumeProfileLayer::VisibleProfile VolumeProfileLayer::computeVisibleProfile() const {
    VisibleProfile p;
    const auto* r = m_in.rows;
    const uint64_t n = m_in.rowCount;
    const double lo = m_in.shownLo, hi = m_in.shownHi;
    // Written as a negated comparison so that a NaN range is refused along with an empty or
    // inverted one.
    if (!r || n == 0 || m_in.visibleCount == 0 || !(hi - lo > 0))
        return p;
    // About one row per three pixels of plot height, within limits: 600 pixels give 200 rows, 900
    // pixels would give 300 and are held to 260.
    const int count = std::clamp(int(m_in.plotHeight / 3), 24, 260);
    const double h = (hi - lo) / count;
    if (!(h > 0))
        return p;
    p.rows = count;
    p.lowPrice = lo;
    p.rowHeight = h;
    p.volume.assign(size_t(count), 0);
    p.buyVolume.assign(size_t(count), 0);
    p.sellVolume.assign(size_t(count), 0);
    // The view may reach past the newest bar, so the end is cut to the bars that exist.
    const uint64_t end = std::min<uint64_t>(n, m_in.visibleFirst + m_in.visibleCount);
    const auto rowOf = [&](double price) {
        // With lo 100 and h 0.5 a price of 101.7 gives 3.4, hence row 3. Prices beyond the shown
        // range are clamped into the first or last row, so a bar partly out of view still
        // contributes its whole volume.
        const double f = std::floor((price - lo) / h);
        // A non-finite quotient must not reach the integer cast, which would be undefined.
        // Positive infinity goes to the top row; NaN fails the comparison and goes to row 0.
        return std::isfinite(f) ? int(std::clamp(f, 0.0, double(count - 1))) : (price > lo ? count - 1 : 0);
    };
    for (uint64_t i = m_in.visibleFirst; i < end; ++i) {
        const int top = rowOf(std::max(r[i].ha_high, r[i].ha_low));
        const int bottom = rowOf(std::min(r[i].ha_high, r[i].ha_low));
        // Both end rows count, so the span is at least 1 and the division below holds for a flat
        // bar. A volume of 600 over rows 4 to 6 adds 200 to each.
        const double span = double(top - bottom + 1);
        // Each row of the bar gets the same share, worked out once.
        const double v = r[i].volume / span, b = r[i].buy_volume / span, s = r[i].sell_volume / span;
        double *vol = p.volume.data(), *buy = p.buyVolume.data(), *sell = p.sellVolume.data();
        for (int k = bottom; k <= top; ++k) {
            vol[k] += v;
            buy[k] += b;
            sell[k] += s;
        }
    }
    double best = 0, total = 0;
    int poc = -1;
    for (int k = 0; k < count; ++k) {
        total += p.volume[size_t(k)];
        // The strict comparison keeps the lowest of equally full rows as the point of control.
        if (p.volume[size_t(k)] > best) {
            best = p.volume[size_t(k)];
            poc = k;
        }
    }
    if (poc < 0 || best <= 0)
        return p;
    p.pocRow = poc;
    p.pocVolume = best;
    valueAreaOf(p.volume, poc, total, p.valRow, p.vahRow);
    return p;
}

const VolumeProfileLayer::VisibleProfile& VolumeProfileLayer::visibleProfile() const {
    VisibleProfileMemo& memo = m_memo;
    // The key names each input that `computeVisibleProfile` depends on, with the two generations
    // standing for the bars themselves. An input added to the computation has to be added here and
    // below, or a stale profile would be returned. The reference handed out refers to the memo, so
    // a later call with other inputs changes what it shows.
    if (memo.workspace != m_in.workspaceGeneration || memo.data != m_in.dataGeneration || memo.first != m_in.visibleFirst ||
        memo.count != m_in.visibleCount || memo.lo != m_in.shownLo || memo.hi != m_in.shownHi ||
        memo.plotHeight != m_in.plotHeight) {
        memo.profile = computeVisibleProfile();
        memo.workspace = m_in.workspaceGeneration;
        memo.data = m_in.dataGeneration;
        memo.first = m_in.visibleFirst;
        memo.count = m_in.visibleCount;
        memo.lo = m_in.shownLo;
        memo.hi = m_in.shownHi;
        memo.plotHeight = m_in.plotHeight;
    }
    return memo.profile;
}

void VolumeProfileLayer::drawVisibleProfile(SkCanvas* c, const CoordinateMapper& m) const {
    const VisibleProfile& p = visibleProfile();
    if (p.pocRow < 0 || p.pocVolume <= 0 || !m_in.theme)
        return;
    const ChartTheme& theme = *m_in.theme;
    const float E = m_in.profileRight;
    // The fullest row takes 24 % of the plot width and the others scale to it: on 1000 pixels that
    // is 240, and a row with half the volume gets 120.
    const float full = 0.24f * m_in.plotWidth;
    SkPaint fill;
    fill.setAntiAlias(false);
    double total = 0;
    for (int k = 0; k < p.rows; ++k) {
        const double v = p.volume[size_t(k)];
        total += v;
        if (!(v > 0))
            continue;
        const float len = float(full * v / p.pocVolume);
        float top, bottom;
        profileRowSpan(m, p.lowPrice, p.rowHeight, k, top, bottom);
        const double buy = p.buyVolume[size_t(k)], sell = p.sellVolume[size_t(k)];
        const bool poc = k == p.pocRow;
        // The two-colour split needs the sides to add up to more than 1 % of the row's volume;
        // below that the ratio would rest on almost nothing, so one colour is used. The split uses
        // buy + sell, not the row's volume: buy 30 and sell 10 in a row of 100 colour three
        // quarters of the full length as buying, on the side next to the right edge.
        if (buy + sell > 0.01 * v) {
            const unsigned a = poc ? 0xc8 : 0x4d;
            const float split = E - len * float(buy / (buy + sell));
            fill.setColor(profileRgb(kShort, a));
            c->drawRect(SkRect::MakeLTRB(E - len, top, split, bottom), fill);
            fill.setColor(profileRgb(kLong, a));
            c->drawRect(SkRect::MakeLTRB(split, top, E, bottom), fill);
        } else {
            fill.setColor(SkColorSetA(kProfileUnsplitBlue, poc ? 0xd0 : 0x46));
            c->drawRect(SkRect::MakeLTRB(E - len, top, E, bottom), fill);
        }
    }
    const float L = m_in.plotLeft, R = m_in.plotLeft + m_in.plotWidth;
    if (total > 0) {
        const SkColor va = SkColorSetA(theme.accent, 0x66);
        // The upper line lies on the top edge of the highest row in the value area, hence + 1, and
        // the next one on the bottom edge of the lowest, so together they enclose whole rows.
        profileHLine(c, L, R, std::round(m.priceToY(p.lowPrice + (p.vahRow + 1) * p.rowHeight)) + 0.5f, va);
        profileHLine(c, L, R, std::round(m.priceToY(p.lowPrice + p.valRow * p.rowHeight)) + 0.5f, va);
    }
    // The point of control is the middle of its row: low 100, row height 0.5 and row 3 give
    // 101.75. It is kept for `visiblePocPrice`.
    m_visiblePocPrice = p.lowPrice + (p.pocRow + 0.5) * p.rowHeight;
    profileHLine(c, L, R, std::round(m.priceToY(m_visiblePocPrice)) + 0.5f, theme.accent);
}

// ---------------------------------------------------------------- per session

void VolumeProfileLayer::drawSessionProfiles(SkCanvas* c, const CoordinateMapper& m) const {
    if (!m_in.theme)
        return;
    const ChartTheme& theme = *m_in.theme;
    const auto* r = m_in.rows;
    const uint64_t n = m_in.rowCount;
    const double lo = m_in.shownLo, hi = m_in.shownHi;
    // At least two visible bars are needed, since the interval is read from pairs and
    // `visibleCount - 1` is the number of them.
    if (!r || n == 0 || m_in.visibleCount < 2 || !(hi - lo > 0))
        return;
    const int64_t interval = profileBarInterval(r, n, m_in.visibleFirst, m_in.visibleCount - 1);
    if (interval <= 0 || interval >= kProfileIntradayLimitSec)
        return;
    const SessionClock clock(m_in.sessions);
    const int count = std::clamp(int(m_in.plotHeight / 3), 24, 260);
    const double h = (hi - lo) / count;
    if (!(h > 0))
        return;
    const uint64_t end = std::min<uint64_t>(n, m_in.visibleFirst + m_in.visibleCount);
    std::vector<double> vol(static_cast<size_t>(count)), buy(static_cast<size_t>(count)),
        sell(static_cast<size_t>(count));
    SkPaint fill;
    fill.setAntiAlias(false);
    const float half = 0.5f * m.barWidth;
    // Sessions are gathered from the bars in view only, so one cut by the left edge is profiled
    // from its visible part. All of them use the same rows over the shown price range.
    for (const auto& [first, last] : profileSessions(r, m_in.visibleFirst, end, clock)) {
        // The three buffers are reused from session to session and must be emptied, or volume
        // would carry over into the next one.
        std::fill(vol.begin(), vol.end(), 0.0);
        std::fill(buy.begin(), buy.end(), 0.0);
        std::fill(sell.begin(), sell.end(), 0.0);
        const auto rowOf = [&](double price) {
            const double f = std::floor((price - lo) / h);
            return std::isfinite(f) ? int(std::clamp(f, 0.0, double(count - 1))) : 0;
        };
        for (uint64_t i = first; i <= last; ++i) {
            const int top = rowOf(std::max(r[i].ha_high, r[i].ha_low)),
                      bottom = rowOf(std::min(r[i].ha_high, r[i].ha_low));
            const double span = double(top - bottom + 1);
            const double v = r[i].volume / span, b = r[i].buy_volume / span, s = r[i].sell_volume / span;
            for (int k = bottom; k <= top; ++k) {
                vol[size_t(k)] += v;
                buy[size_t(k)] += b;
                sell[size_t(k)] += s;
            }
        }
        int poc = -1;
        double max = 0, total = 0;
        for (int k = 0; k < count; ++k) {
            total += vol[size_t(k)];
            if (vol[size_t(k)] > max) {
                max = vol[size_t(k)];
                poc = k;
            }
        }
        if (poc < 0 || max <= 0)
            continue;
        const float x0 = m.xForRow(double(first)) - half, x1 = m.xForRow(double(last)) + half;
        // The fullest row covers 92 % of the session's width, leaving a gap before the next
        // session, and never less than 4 pixels, so a very narrow session still shows.
        const float full = std::max(0.92f * (x1 - x0), 4.0f);
        for (int k = 0; k < count; ++k) {
            const double v = vol[size_t(k)];
            if (!(v > 0))
                continue;
            const float len = float(full * v / max);
            float top, bottom;
            profileRowSpan(m, lo, h, k, top, bottom);
            const double b = buy[size_t(k)], s = sell[size_t(k)];
            if (b + s > 0.01 * v) {
                const unsigned a = k == poc ? 0x9a : 0x38;
                // Rows grow rightward from the session's start with buying first, the mirror image
                // of the visible profile.
                const float split = x0 + len * float(b / (b + s));
                fill.setColor(profileRgb(kLong, a));
                c->drawRect(SkRect::MakeLTRB(x0, top, split, bottom), fill);
                fill.setColor(profileRgb(kShort, a));
                c->drawRect(SkRect::MakeLTRB(split, top, x0 + len, bottom), fill);
            } else {
                fill.setColor(SkColorSetA(kProfileUnsplitBlue, k == poc ? 0xa0 : 0x34));
                c->drawRect(SkRect::MakeLTRB(x0, top, x0 + len, bottom), fill);
            }
        }
        int valRow = poc, vahRow = poc;
        valueAreaOf(vol, poc, total, valRow, vahRow);
        const SkColor va = SkColorSetA(theme.accent, 0x66);
        // The 6 describes the dash passed beside it, so the two have to change together.
        profileHLine(c, x0, x1, std::round(m.priceToY(lo + (vahRow + 1) * h)) + 0.5f, va, dashFx24(), 6);
        profileHLine(c, x0, x1, std::round(m.priceToY(lo + valRow * h)) + 0.5f, va, dashFx24(), 6);
        profileHLine(c, x0, x1, std::round(m.priceToY(lo + (poc + 0.5) * h)) + 0.5f, theme.accent);
    }
}

// Range 10 at tick 0.25 gives 40 steps and 41 rows, as both end prices need one. Range 5 gives 20
// steps and is raised to 32 rows; range 1000 gives 4000 and is capped at 2048. Without a usable
// tick the count is 256. The limits are tested on the double, so a huge quotient isn't cast to
// int.
int VolumeProfileLayer::sessionPocRowCount(double range, double tick) {
    if (!(tick > 0))
        return 256;
    const double n = std::floor(range / tick);
    if (n < 32)
        return 32;
    if (n < 2048)
        return int(n) + 1;
    return 2048;
}

void VolumeProfileLayer::drawSessionPocOverlays(SkCanvas* c, const CoordinateMapper& m) const {
    // Cleared before the early returns, so a paint with the switches off or no bars leaves no rays
    // from the last one.
    m_nakedPocRays.clear();
    const auto* r = m_in.rows;
    const uint64_t n = m_in.rowCount;
    if ((!m_nakedPocEnabled && !m_developingVaEnabled) || !r || n < 2 || m_in.visibleCount == 0 || !m_in.theme)
        return;
    const ChartTheme& theme = *m_in.theme;
    const int64_t interval = profileBarInterval(r, n, 0, n - 1);
    if (interval <= 0 || interval >= kProfileIntradayLimitSec)
        return;
    const SessionClock clock(m_in.sessions);
    // All loaded bars are scanned, not just those in view, because an old session's point of
    // control can still be untouched and its ray reach into the view.
    const auto sessions = profileSessions(r, 0, n, clock);
    // From here to the `restore` at the end the loop leaves a session with `continue`, never with
    // `return`, which keeps the canvas's save stack balanced.
    c->save();
    c->clipRect(SkRect::MakeXYWH(m_in.plotLeft, m_in.plotTop, m_in.plotWidth, m_in.plotHeight));
    const int decimals = m_in.decimals;
    const float half = 0.5f * m.barWidth;
    const uint64_t visibleEnd = m_in.visibleFirst + m_in.visibleCount;
    std::vector<double> vol;
    for (const auto& [first, last] : sessions) {
        if (last <= first)
            continue;
        double high = r[first].ha_high, low = r[first].ha_low;
        for (uint64_t i = first; i <= last; ++i) {
            high = std::max({high, r[i].ha_high, r[i].ha_low});
            low = std::min({low, r[i].ha_high, r[i].ha_low});
        }
        const double range = high - low;
        if (!(range > 0))
            continue;
        const int count = sessionPocRowCount(range, m_in.tickSize);
        const double h = range / count;
        if (!(h > 0))
            continue;
        // The developing lines are built only for sessions that overlap the view; the volume
        // itself is still summed for the others, whose naked point of control may be needed.
        const bool developing = m_developingVaEnabled && last >= m_in.visibleFirst && first < visibleEnd;
        vol.assign(size_t(count), 0);
        double total = 0, max = 0;
        int poc = -1;
        SkPath pocPath, vahPath, valPath;
        bool started = false;
        for (uint64_t i = first; i <= last; ++i) {
            const auto rowOf = [&](double price) {
                return int(std::clamp(std::floor((price - low) / h), 0.0, double(count - 1)));
            };
            const int top = rowOf(std::max(r[i].ha_high, r[i].ha_low)),
                      bottom = rowOf(std::min(r[i].ha_high, r[i].ha_low));
            const double share = r[i].volume / double(top - bottom + 1);
            for (int k = bottom; k <= top; ++k) {
                vol[size_t(k)] += share;
                // Comparing only the rows just added to is enough, since volume only accumulates
                // and an untouched row can't overtake the maximum.
                if (vol[size_t(k)] > max) {
                    max = vol[size_t(k)];
                    poc = k;
                }
            }
            total += r[i].volume;
            // The value area is worked out again after each bar from the volume up to that bar, so
            // a point on the line doesn't depend on later bars. It is placed at the bar's right
            // edge.
            if (developing && max > 0) {
                int va0 = poc, va1 = poc;
                valueAreaOf(vol, poc, total, va0, va1);
                const float x = m.xForRow(double(i)) + half;
                const float yp = m.priceToY(low + (poc + 0.5) * h), yh = m.priceToY(low + (va1 + 1) * h),
                            yl = m.priceToY(low + va0 * h);
                if (!started) {
                    pocPath.moveTo(x, yp);
                    vahPath.moveTo(x, yh);
                    valPath.moveTo(x, yl);
                    started = true;
                } else {
                    pocPath.lineTo(x, yp);
                    vahPath.lineTo(x, yh);
                    valPath.lineTo(x, yl);
                }
            }
        }
        if (max > 0 && started) {
            SkPaint p(SkColorSetA(theme.accent, 0x46));
            p.setStyle(SkPaint::kStroke_Style);
            p.setStrokeWidth(1);
            p.setAntiAlias(true);
            p.setPathEffect(dashFx24());
            c->drawPath(vahPath, p);
            c->drawPath(valPath, p);
            // The same paint is reused, so the dash is removed first to make the point-of-control
            // line solid.
            p.setPathEffect(nullptr);
            p.setColor(SkColorSetA(theme.accent, 0x7a));
            c->drawPath(pocPath, p);
        }
        if (!m_nakedPocEnabled || max <= 0)
            continue;
        if (last == n - 1 && m_in.liveFoldGate)
            continue; // the newest session's point of control is still forming
        double price = low + (poc + 0.5) * h;
        // The middle of a row can fall between ticks, so it is moved to the nearest one: 101.13 at
        // tick 0.25 becomes 101.25.
        if (m_in.tickSize > 0)
            price = std::round(price / m_in.tickSize) * m_in.tickSize;
        // Half of the larger of tick and row height counts as a touch. With a tolerance of 0.125
        // around 101.25, a later bar revisits the level if its low is at most 101.375 and its high
        // at least 101.125.
        const double tol = 0.5 * std::max(m_in.tickSize, h);
        bool revisited = false;
        // Each bar after the session counts, those outside regular hours included, and the scan
        // ends at the first touch.
        for (uint64_t i = last + 1; i < n && !revisited; ++i)
            revisited = std::min(r[i].ha_low, r[i].ha_high) <= price + tol &&
                        std::max(r[i].ha_low, r[i].ha_high) >= price - tol;
        if (revisited)
            continue;
        const float y = std::round(m.priceToY(price)) + 0.5f;
        // Levels outside the plot are skipped before the push, so `m_nakedPocRays` lists only rays
        // that were drawn.
        if (y < m_in.plotTop || y > m_in.plotTop + m_in.plotHeight)
            continue;
        const float sx = std::max(m_in.plotLeft, m.xForRow(double(last)) + half);
        const float right = m_in.plotLeft + m_in.plotWidth;
        if (sx >= right)
            continue;
        profileHLine(c, sx, right, y, SkColorSetA(theme.accent, 0x92), dashFx64(), 10);
        m_nakedPocRays.push_back({y, sx, price});
    }
    // Sorted by height so that the label loop has to compare each ray only with the last one
    // labelled.
    std::sort(m_nakedPocRays.begin(), m_nakedPocRays.end(),
              [](const NakedPocRay& a, const NakedPocRay& b) { return a.y < b.y; });
    const SkFont font(monoTypeface(), 8.5f);
    SkPaint ink(SkColorSetA(theme.accent, 0xc8));
    ink.setAntiAlias(true);
    float lastY = -1e9f;
    for (const NakedPocRay& ray : m_nakedPocRays) {
        // A label closer than 9 pixels to the last one is left out while its ray stays. Rays at
        // 100, 105 and 110 get labels at 100 and 110, because `lastY` moves only when a label is
        // drawn.
        if (ray.y < lastY + 9)
            continue;
        char text[40];
        numtext::format(text, sizeof text, "nPOC %.*f", decimals, ray.price);
        drawCachedText(c, text, ray.startX + 4, ray.y - 3, font, ink);
        lastY = ray.y;
    }
    c->restore();
}

// ---------------------------------------------------------------- switches

bool VolumeProfileLayer::switched() {
    // Calling an empty `std::function` throws, so a layer with no listener is allowed for. Setters
    // store their flag before coming here, so the listener reads the new state.
    if (m_onSwitch)
        m_onSwitch();
    return true;
}

bool VolumeProfileLayer::setVisibleEnabled(bool on) {
    if (on == m_visibleEnabled)
        return false;
    m_visibleEnabled = on;
    // Cleared before the notice goes out, so a listener doesn't find the price of a profile that
    // is now off.
    if (!on)
        m_visiblePocPrice = 0;
    return switched();
}

bool VolumeProfileLayer::setSessionsEnabled(bool on) {
    if (on == m_sessionsEnabled)
        return false;
    m_sessionsEnabled = on;
    return switched();
}

bool VolumeProfileLayer::setNakedPocEnabled(bool on) {
    if (on == m_nakedPocEnabled)
        return false;
    m_nakedPocEnabled = on;
    return switched();
}

bool VolumeProfileLayer::setDevelopingVaEnabled(bool on) {
    if (on == m_developingVaEnabled)
        return false;
    m_developingVaEnabled = on;
    return switched();
}

} // namespace quorvane
