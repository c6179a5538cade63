// Session grouping, grid aggregation and the volume and TPO profiles of each session.
#include "quorvane/engine/tpo_workspace.h"

#include "quorvane/engine/civil_date.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>

namespace quorvane_engine_core::tpo_v2 {

namespace {

using chart_v2::max_ignoring_nan;
using chart_v2::min_ignoring_nan;

// Turns candles and footprint levels into one volume and TPO profile per trading session.
// run_pipeline checks the times, groups bars into sessions, keeps the latest ones, picks a row
// height that fits the screen, merges footprint ticks to that height and builds a profile for each
// session. Rows are counted in whole steps of the row height and become prices at the end. Both
// profiles use the same value-area routine. Candles and footprint bars are paired by index, so the
// steps in between preserve their positions.
std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t q = a / b;
    // C++ division truncates toward zero: -7 / 4 is -1, but the floor is -2. Without this step,
    // groups on both sides of zero would merge into group 0.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

double round_half_away(double v) noexcept { return std::round(v); }

// Elapsed seconds without overflow; clamps to the 64-bit range.
std::int64_t elapsed(std::int64_t t, std::int64_t t0) noexcept {
    std::int64_t e;
    // On overflow the true gap has the sign given by comparing the two times, so it clamps to that
    // end.
    if (__builtin_sub_overflow(t, t0, &e))
        return t > t0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return e;
}

} // namespace

// ---- Session grouping -------------------------------------------------------------------

// The engine's one copy of the daylight-saving rules (civil_date).
bool session_grouper::is_edt(std::int64_t time) noexcept { return civil_date::is_us_daylight_time(time); }

bool session_grouper::is_eu_cest(std::int64_t time) noexcept { return civil_date::is_eu_summer_time(time); }

// Windows are in seconds of the UTC day and exclude their end, so a bar stamped exactly at the
// close is outside.
bool session_grouper::classify_bar(std::int64_t time, SessionRule rule) noexcept {
    const std::int64_t s = time % kSecondsPerDay;
    switch (rule) {
    case SessionRule::RoundTheClock:
        return true;
    case SessionRule::European:
        // 07:00 to 15:30 UTC in summer time and 08:00 to 16:30 otherwise, which is the same local
        // window.
        return is_eu_cest(time) ? (s >= 25200 && s < 55800) : (s >= 28800 && s < 59400);
    case SessionRule::UsRegular:
    default:
        // 13:30 to 20:00 UTC in daylight time and 14:30 to 21:00 otherwise, both 09:30 to 16:00 in
        // New York.
        return is_edt(time) ? (s >= 48600 && s < 72000) : (s >= 52200 && s < 75600);
    }
}

std::vector<SessionWindow> session_grouper::detect_sessions(const std::int64_t* times, std::size_t count,
                                                            SessionRule rule) {
    std::vector<SessionWindow> out;
    for (std::size_t i = 0; i < count; ++i) {
        if (!classify_bar(times[i], rule))
            continue;
        const std::int64_t day = times[i] / kSecondsPerDay;
        // A window grows only while accepted bars are neighbours on the same UTC day. With bars 0,
        // 1 and 3 accepted and 2 refused, the result is [0, 2) and [3, 4).
        if (!out.empty() && out.back().end == i && out.back().day == day)
            out.back().end = i + 1;
        else
            out.push_back({day, i, i + 1});
    }
    return out;
}

// ---- Aggregation ------------------------------------------------------------------------

std::uint32_t aggregator::compute_aggregation_multiplier(double tick, double range, float target_height_px,
                                                         float min_row_px) noexcept {
    const double target = target_height_px, min_row = min_row_px;
    // The negated tests also catch NaN; with nothing usable to compute from, ticks stay unmerged.
    if (!(tick > 0) || !(range > 0) || !(target > 0) || !(min_row > 0))
        return 1;
    const double rows = std::max(range / tick, 1.0);
    const double px_per_row = target / rows;
    if (px_per_row >= min_row)
        return 1;
    // A tick of 0.25 over a range of 100 makes 400 rows; 800 px leave 2 px each, so a minimum of
    // 10 px gives 5 ticks per row.
    const double m = std::ceil(min_row / px_per_row);
    // Negated so that infinity and NaN also take the cap and do not reach the integer cast.
    if (!(m < kMaxAggregation))
        return kMaxAggregation;
    return m < 1 ? 1u : static_cast<std::uint32_t>(m);
}

FootprintData aggregator::aggregate_footprint(const FootprintData& fp, std::uint32_t m) {
    if (m <= 1)
        return fp;
    FootprintData out;
    out.tick_size = fp.tick_size * m;
    // One output bar per input bar, empty ones included, so that indexes still match the candles.
    out.bars.resize(fp.bars.size());
    std::vector<std::pair<std::int64_t, std::size_t>> order;
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t b = 0; b < fp.bars.size(); ++b) {
        const auto& levels = fp.bars[b];
        if (levels.empty())
            continue;
        order.clear();
        for (std::size_t j = 0; j < levels.size(); ++j)
            order.emplace_back(floor_div(levels[j].tick, m), j);
        // Brings levels of one group together. Being stable, it adds volumes of a group in their
        // input order, which keeps floating-point sums repeatable.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
        auto& dst = out.bars[b];
        for (const auto& [g, j] : order) {
            // Groups arrive in ascending order, so comparing with the last row is enough to find
            // or start one.
            if (dst.empty() || dst.back().tick != g)
                dst.push_back({g, 0.0, 0.0, 0});
            auto& l = dst.back();
            l.buy_volume += levels[j].buy_volume;
            l.sell_volume += levels[j].sell_volume;
            // Compares with the remaining room before adding, so the count stops at its maximum
            // and does not wrap.
            l.trade_count = levels[j].trade_count > kMax - l.trade_count ? kMax : l.trade_count + levels[j].trade_count;
        }
    }
    return out;
}

// ---- Volume profile ---------------------------------------------------------------------

void VapBar::add_volume(std::int64_t p, double v, VolumeSide side) {
    std::vector<VapRow>::iterator it;
    // Levels often arrive in price order, so the row last touched and the one after it are tried
    // before a binary search.
    if (hint_ < rows.size() && rows[hint_].price_ticks == p) {
        it = rows.begin() + static_cast<std::ptrdiff_t>(hint_);
    } else if (hint_ + 1 < rows.size() && rows[hint_ + 1].price_ticks == p) {
        it = rows.begin() + static_cast<std::ptrdiff_t>(hint_ + 1);
    } else {
        it = std::lower_bound(rows.begin(), rows.end(), p,
                              [](const VapRow& r, std::int64_t key) { return r.price_ticks < key; });
        // Inserting at the lower bound keeps the rows sorted and each price unique, which the
        // search and the profile's low and high rely on.
        if (it == rows.end() || it->price_ticks != p)
            it = rows.insert(it, VapRow{p, 0.0, 0.0, 0.0});
    }
    // An index is kept, not an iterator, because a later insert may reallocate the rows.
    hint_ = static_cast<std::size_t>(it - rows.begin());
    // The total grows for each side, including None, so it can exceed buy plus sell.
    it->volume += v;
    if (side == VolumeSide::Buy)
        it->buy_volume += v;
    else if (side == VolumeSide::Sell)
        it->sell_volume += v;
}

// Widens an inclusive range around row `p` until it holds `target`, comparing the next two rows
// above with the two below. It needs n > 0 and p < n. For {1, 3, 5, 2, 2} with p = 2 and target 9,
// both sides offer 4, the tie goes up, and taking 2 and 2 gives rows 2 to 4.
ValueArea grow_value_area(const double* v, std::size_t n, std::size_t p, double target) noexcept {
    std::size_t lo = p, hi = p;
    double acc = v[p];
    auto at = [&](std::size_t i, bool exists) { return exists ? v[i] : 0.0; };
    while (acc < target) {
        // Stops when the rows run out, as a target above the total would otherwise loop without
        // end.
        if (lo == 0 && hi == n - 1)
            break;
        const double up1 = at(hi + 1, hi + 1 < n), up2 = at(hi + 2, hi + 2 < n);
        // `lo - 1` and `lo - 2` may wrap around, but the flag keeps such an index from being read.
        const double dn1 = at(lo - 1, lo >= 1), dn2 = at(lo - 2, lo >= 2);
        const bool down = hi == n - 1 || (lo > 0 && up1 + up2 < dn1 + dn2);
        if (down) {
            acc += dn1;
            --lo;
            // The second row is taken only if still needed and not zero, which keeps the area from
            // ending on an empty row.
            if (acc < target && lo > 0 && dn2 != 0) {
                acc += dn2;
                --lo;
            }
        } else {
            acc += up1;
            ++hi;
            if (acc < target && hi + 1 < n && up2 != 0) {
                acc += up2;
                ++hi;
            }
        }
    }
    return {lo, hi};
}

// Rounds to the nearest whole unit, halves up: 2.5 gives 3 and 0.4 gives 0. NaN and negatives give
// 0, and values from 2^64 saturate before the cast.
std::uint64_t to_u64_units(double v) noexcept {
    if (!(v > 0))
        return 0;
    const double r = round_half_away(v);
    if (r >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(r);
}

// ---- TPO profile ------------------------------------------------------------------------

std::optional<TpoProfile> TpoProfile::build(const CandleBar* bars, std::size_t count, std::int64_t sub_period, double T,
                                            BuildError* error) {
    if (count == 0 || !(T > 0) || sub_period < 1)
        return std::nullopt;
    // Each bar marks its period's bit on an inclusive row interval; the rows and their masks
    // come out of one sweep over the interval ends, so a bar costs O(log n), not O(rows).
    struct Edge {
        // Wider than 64 bits because an end lies one past the highest row, which may be the
        // largest 64-bit value.
        __int128 at;
        std::int8_t delta;
        std::uint8_t bit;
    };
    std::vector<Edge> edges;
    edges.reserve(count * 2);
    const std::int64_t t0 = bars[0].time;
    std::int64_t max_period = -1;
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t e = elapsed(bars[i].time, t0);
        // A bar earlier than the first one counts towards period 0.
        if (e < 0)
            e = 0;
        const std::int64_t k = e / sub_period;
        // Such a bar adds nothing to the profile. Each period owns one bit of the 64-bit mask, so
        // kMaxPeriods cannot go above 64.
        if (k >= static_cast<std::int64_t>(kMaxPeriods))
            continue;
        const std::int64_t a = chart_v2::round_to_i64(bars[i].low / T);
        const std::int64_t b = chart_v2::round_to_i64(bars[i].high / T);
        const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
        // Subtracted as unsigned, because the signed difference of two extreme rows could
        // overflow. It is one less than the row count, hence the >= below.
        const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
        if (span >= kMaxTpoRowsPerBar) {
            if (error)
                *error = "bar at time " + std::to_string(bars[i].time) + " spans more than " +
                         std::to_string(kMaxTpoRowsPerBar) + " TPO rows (high-low range too large for the tick size)";
            return std::nullopt;
        }
        edges.push_back({static_cast<__int128>(lo), 1, static_cast<std::uint8_t>(k)});
        // A bar on rows 10 to 12 opens at 10 and closes at 13, so the sweep can treat intervals as
        // half-open.
        edges.push_back({static_cast<__int128>(hi) + 1, -1, static_cast<std::uint8_t>(k)});
        max_period = std::max(max_period, k);
    }
    if (edges.empty())
        return std::nullopt;
    // Order among equal positions does not matter: the mask is used after all of them are applied,
    // and a bar opens strictly before it closes.
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.at < y.at; });

    TpoProfile prof;
    // Counts the open bars of each period, since bars of one period may overlap; its bit is
    // cleared when the last of them closes.
    std::uint32_t active[kMaxPeriods] = {};
    std::uint64_t mask = 0;
    __int128 total_rows = 0;
    for (std::size_t i = 0; i < edges.size();) {
        const __int128 here = edges[i].at;
        for (; i < edges.size() && edges[i].at == here; ++i) {
            const unsigned bit = edges[i].bit;
            if (edges[i].delta > 0) {
                if (active[bit]++ == 0)
                    mask |= std::uint64_t{1} << bit;
            } else if (--active[bit] == 0) {
                mask &= ~(std::uint64_t{1} << bit);
            }
        }
        // No open bar means a price gap, which gets no rows, so neighbours in `rows` need not be
        // neighbours in price.
        if (mask == 0 || i == edges.size())
            continue;
        const __int128 next = edges[i].at;
        total_rows += next - here;
        // Checked before the rows are added, so an oversized session fails without allocating
        // them.
        if (total_rows > static_cast<__int128>(kMaxTpoRowsPerSession)) {
            if (error)
                *error = "session starting at time " + std::to_string(t0) + " spans more than " +
                         std::to_string(kMaxTpoRowsPerSession) + " TPO rows";
            return std::nullopt;
        }
        const auto count_bits = static_cast<std::uint32_t>(std::popcount(mask));
        for (__int128 r = here; r < next; ++r)
            prof.rows.push_back({static_cast<std::int64_t>(r), mask, count_bits, false});
    }
    if (prof.rows.empty())
        return std::nullopt;

    const std::size_t n = prof.rows.size();
    std::vector<double> counts(n);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        counts[i] = prof.rows[i].tpo_count;
        total += counts[i];
        // The strict comparison lets the lowest row win a tie.
        if (prof.rows[i].tpo_count > prof.rows[prof.poc_index].tpo_count)
            prof.poc_index = i;
    }
    prof.max_tpo_count = prof.rows[prof.poc_index].tpo_count;
    const ValueArea va = grow_value_area(counts.data(), n, prof.poc_index, round_half_away(total * kValueAreaFraction));
    prof.val_index = va.low;
    prof.vah_index = va.high;
    // A single print needs a busier row on both sides: counts 2, 1, 3 flag the middle. The first
    // and last rows have one neighbour and stay unflagged.
    for (std::size_t i = 1; i + 1 < n; ++i)
        prof.rows[i].single_print =
            prof.rows[i].tpo_count == 1 && prof.rows[i - 1].tpo_count >= 2 && prof.rows[i + 1].tpo_count >= 2;
    // Derived from the latest period seen, so empty periods before it are counted as well.
    prof.period_count = static_cast<std::uint32_t>(max_period + 1);
    return prof;
}

// ---- Session profile --------------------------------------------------------------------

std::optional<SessionProfile> SessionProfile::build(const std::vector<CandleBar>& bars, const FootprintData& fp,
                                                    const SessionWindow& w, double T, BuildError* error) {
    return build_with_subperiod(bars, fp, w, kSubPeriodSec, T, error);
}

std::optional<SessionProfile> SessionProfile::build_with_subperiod(const std::vector<CandleBar>& bars,
                                                                   const FootprintData& fp, const SessionWindow& w,
                                                                   std::int64_t sub_period, double T,
                                                                   BuildError* error) {
    if (!(T > 0) || sub_period < 1 || w.start >= w.end || w.end > bars.size())
        return std::nullopt;
    SessionProfile sp;
    bool had_levels = false;
    // Stops at the shorter of the two lists; candles without footprint data add no volume.
    for (std::size_t j = w.start; j < w.end && j < fp.bars.size(); ++j) {
        const auto& levels = fp.bars[j];
        if (levels.empty())
            continue;
        had_levels = true;
        for (const auto& l : levels) {
            // Each side is added on its own to the same row: 3 bought and 2 sold make a volume of
            // 5.
            const bool buy = l.buy_volume > 0, sell = l.sell_volume > 0;
            if (buy)
                sp.vap.add_volume(l.tick, l.buy_volume, VolumeSide::Buy);
            if (sell)
                sp.vap.add_volume(l.tick, l.sell_volume, VolumeSide::Sell);
            // A level with trades but no volume counts as 1, so that its price still gets a row.
            if (!buy && !sell && l.trade_count != 0)
                sp.vap.add_volume(l.tick, 1.0, VolumeSide::None);
        }
    }
    if (!had_levels || sp.vap.rows.empty())
        return std::nullopt;
    const auto& rows = sp.vap.rows;
    const std::size_t n = rows.size();
    std::vector<double> vols(n);
    for (std::size_t i = 0; i < n; ++i) {
        vols[i] = rows[i].volume;
        sp.total_volume += vols[i];
        if (vols[i] > vols[sp.poc_index])
            sp.poc_index = i;
    }
    // The value area and the shares of the total need a positive volume; NaN is refused here too.
    if (!(sp.total_volume > 0))
        return std::nullopt;
    sp.max_row_volume = vols[sp.poc_index];
    const ValueArea va =
        grow_value_area(vols.data(), n, sp.poc_index, round_half_away(sp.total_volume * kValueAreaFraction));
    sp.val_index = va.low;
    sp.vah_index = va.high;

    const std::int64_t t0 = bars[w.start].time;
    std::vector<std::int64_t> periods;
    periods.reserve(w.end - w.start);
    for (std::size_t j = w.start; j < w.end; ++j) {
        const std::int64_t e = elapsed(bars[j].time, t0);
        if (e < kInitialBalanceSec) {
            // The first bar sets the limits and later ones widen them, with NaN passed over by the
            // helpers.
            sp.ib_high = sp.ib_high ? max_ignoring_nan(*sp.ib_high, bars[j].high) : bars[j].high;
            sp.ib_low = sp.ib_low ? min_ignoring_nan(*sp.ib_low, bars[j].low) : bars[j].low;
        }
        // Half-hour buckets, whatever `sub_period` the TPO part uses.
        periods.push_back(e < 0 ? 0 : e / 1800);
    }
    std::sort(periods.begin(), periods.end());
    // Counts distinct buckets, which needs the sort above: {0, 2, 0} gives 2.
    sp.active_period_count = static_cast<std::uint32_t>(std::unique(periods.begin(), periods.end()) - periods.begin());

    // A local text tells a failure from a mere lack of TPO rows. With no text the session profile
    // is still returned, with `tpo` empty.
    BuildError tpo_error;
    sp.tpo = TpoProfile::build(bars.data() + w.start, w.end - w.start, sub_period, T, &tpo_error);
    if (!tpo_error.empty()) {
        if (error)
            *error = std::move(tpo_error);
        return std::nullopt;
    }
    if (sp.tpo) {
        const auto& tr = sp.tpo->rows;
        // A row's number gives its lower edge. With T = 0.25, row 400 covers 100.00 to 100.25: the
        // POC sits at the middle, 100.125, the high limit at the top edge and the low limit at the
        // bottom.
        sp.tpo_poc_price = T * 0.5 + T * static_cast<double>(tr[sp.tpo->poc_index].price_ticks);
        sp.tpo_vah_price = T + T * static_cast<double>(tr[sp.tpo->vah_index].price_ticks);
        sp.tpo_val_price = T * static_cast<double>(tr[sp.tpo->val_index].price_ticks);
    }
    auto P = [&](std::size_t i) { return static_cast<double>(rows[i].price_ticks); };
    sp.poc_price = T * P(sp.poc_index) + T * 0.5;
    sp.vah_price = T + T * P(sp.vah_index);
    sp.val_price = T * P(sp.val_index);
    sp.low = T * P(0);
    sp.high = T + T * P(n - 1);
    sp.day = w.day;
    sp.row_height = T;
    return sp;
}

// ---- Pipeline ---------------------------------------------------------------------------

PipelineResult run_pipeline(const std::vector<CandleBar>& bars, const FootprintData& footprint,
                            std::uint32_t num_sessions, SessionRule rule, float target_height_px, float min_row_px) {
    PipelineResult out;
    if (bars.empty())
        return out;
    // All times are checked before any grouping, and one bad bar rejects the whole request.
    for (const CandleBar& b : bars) {
        if (!civil_date::seconds_in_calendar_range(b.time)) {
            out.error = civil_date::bar_time_outside_calendar_range(b.time);
            return out;
        }
    }
    std::vector<std::int64_t> times(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i)
        times[i] = bars[i].time;
    std::vector<SessionWindow> windows = session_grouper::detect_sessions(times.data(), times.size(), rule);
    // When no bar falls inside the rule's hours, all bars form one session, so there is still
    // something to show.
    if (windows.empty())
        windows.push_back({bars[0].time / kSecondsPerDay, 0, bars.size()});
    // Keeps the last windows of the list. With num_sessions 0 none remain, the limits below keep
    // high under low, and no profile is built.
    const std::size_t keep = std::min<std::size_t>({num_sessions, kMaxSessions, windows.size()});
    windows.erase(windows.begin(), windows.end() - static_cast<std::ptrdiff_t>(keep));

    double low = std::numeric_limits<double>::max(), high = -std::numeric_limits<double>::max();
    for (const auto& w : windows)
        for (std::size_t j = w.start; j < w.end; ++j) {
            // Comparisons with NaN are false, so such prices leave the limits alone.
            if (bars[j].low < low)
                low = bars[j].low;
            if (bars[j].high > high)
                high = bars[j].high;
        }
    const double tick = footprint.tick_size;
    if (std::isfinite(low) && std::isfinite(high) && high > low)
        out.multiplier =
            aggregator::compute_aggregation_multiplier(tick, std::max(high - low, tick), target_height_px, min_row_px);
    // Declared outside the branch because `fp` may point at it until the last profile is built.
    FootprintData aggregated;
    const FootprintData* fp = &footprint;
    if (out.multiplier >= 2) {
        aggregated = aggregator::aggregate_footprint(footprint, out.multiplier);
        fp = &aggregated;
    }
    out.row_height = fp->tick_size;
    for (const auto& w : windows) {
        auto p = SessionProfile::build(bars, *fp, w, out.row_height, &out.error);
        // Errors are all or nothing: profiles already built are dropped. A session without data
        // sets no error and is merely left out, so there may be fewer profiles than windows.
        if (!out.error.empty()) {
            out.profiles.clear();
            return out;
        }
        if (p)
            out.profiles.push_back(std::move(*p));
    }
    return out;
}

} // namespace quorvane_engine_core::tpo_v2
