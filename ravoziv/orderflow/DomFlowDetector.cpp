// The depth-flow detector: per-level episodes of drawdown and refill, the inside's runs
// through emptied levels, the marks they become and the pruning that keeps it bounded.
#include "orderflow/DomFlowDetector.h"

#include "orderflow/DomClock.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"

namespace quorvane {

namespace {

// Caps the inside samples by count as well as by age: in a fast feed the oldest go early, and the
// look-back is then shorter than srWindowMs.
constexpr size_t kFlowInsideCap = 256;
constexpr int kFlowTrackCap = 2048;

template <typename T>
T flowClamp(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

void DomFlowConfig::clamp() {
    ibMinRefills = flowClamp(ibMinRefills, 2, 20);
    ibConsumedMult = flowClamp(ibConsumedMult, 1.5, 20.0);
    ibWindowMs = flowClamp(ibWindowMs, 2000, 300000);
    ibMinShow = flowClamp(ibMinShow, 1.0, 100000.0);
    ibHoldMs = flowClamp(ibHoldMs, 1000, 120000);
    ibDrawFrac = flowClamp(ibDrawFrac, 0.05, 0.8);
    // Needs ibDrawFrac already clamped. The floor stays 0.1 above it, so one size can't both start
    // a drawdown and count as its refill; a draw fraction of 0.8 gives a floor of 0.9, still below
    // the 1.0 ceiling.
    ibRefillFrac = flowClamp(ibRefillFrac, ibDrawFrac + 0.1, 1.0);
    ibRefillGapMs = flowClamp(ibRefillGapMs, 250, 60000);
    ibTradedFrac = flowClamp(ibTradedFrac, 0.1, 1.0);
    srMinLevels = flowClamp(srMinLevels, 2, 100);
    srWindowMs = flowClamp(srWindowMs, 100, 30000);
    srPulledPct = flowClamp(srPulledPct, 10, 100);
    srFilledFrac = flowClamp(srFilledFrac, 0.05, 1.0);
    srHoldMs = flowClamp(srHoldMs, 250, 60000);
    fadeMs = flowClamp(fadeMs, 250, 60000);
    maxMarks = flowClamp(maxMarks, 1, 32);
}

DomFlowConfig DomFlowConfig::load() {
    const QSettings& s = livesettings::store();
    DomFlowConfig c;
    // A hand-edited "2,5" or "4000.0" keeps the default: Qt's own reading makes either a 0, which
    // the clamp below then turns into the bound (a detector that marks every refill).
    const auto d = [&](const char* key, double def) {
        // The 1e9 bound fits an int32_t, which the integer reader below relies on when it narrows
        // the rounded figure.
        return prefs::storedFigureWithin(s.value(QLatin1String(key)), def, -1e9, 1e9);
    };
    const auto i = [&](const char* key, int32_t def) { return static_cast<int32_t>(std::lround(d(key, def))); };
    c.enabled = prefs::storedFlag(s.value(QStringLiteral("dom/flow/enabled")), true);
    c.ibMinRefills = i("dom/flow/ib_min_refills", 3);
    c.ibConsumedMult = d("dom/flow/ib_consumed_mult", 2.5);
    c.ibWindowMs = i("dom/flow/ib_window_ms", 30000);
    c.ibMinShow = d("dom/flow/ib_min_show", 5.0);
    c.ibHoldMs = i("dom/flow/ib_hold_ms", 8000);
    c.ibDrawFrac = d("dom/flow/ib_draw_frac", 0.4);
    c.ibRefillFrac = d("dom/flow/ib_refill_frac", 0.8);
    c.ibRefillGapMs = i("dom/flow/ib_refill_gap_ms", 4000);
    c.ibTradedFrac = d("dom/flow/ib_traded_frac", 0.5);
    c.srMinLevels = i("dom/flow/sr_min_levels", 4);
    c.srWindowMs = i("dom/flow/sr_window_ms", 1500);
    c.srPulledPct = i("dom/flow/sr_pulled_pct", 50);
    c.srFilledFrac = d("dom/flow/sr_filled_frac", 0.5);
    c.srHoldMs = i("dom/flow/sr_hold_ms", 2500);
    c.fadeMs = i("dom/flow/fade_ms", 4000);
    c.maxMarks = i("dom/flow/max_marks", 8);
    // Runs after all the reads, since one bound depends on another setting.
    c.clamp();
    return c;
}

// Writes the values as they stand; bounds are applied in load(), which must use the same keys.
void DomFlowConfig::save() const {
    QSettings s;
    s.setValue(QStringLiteral("dom/flow/enabled"), enabled);
    s.setValue(QStringLiteral("dom/flow/ib_min_refills"), ibMinRefills);
    s.setValue(QStringLiteral("dom/flow/ib_consumed_mult"), ibConsumedMult);
    s.setValue(QStringLiteral("dom/flow/ib_window_ms"), ibWindowMs);
    s.setValue(QStringLiteral("dom/flow/ib_min_show"), ibMinShow);
    s.setValue(QStringLiteral("dom/flow/ib_hold_ms"), ibHoldMs);
    s.setValue(QStringLiteral("dom/flow/ib_draw_frac"), ibDrawFrac);
    s.setValue(QStringLiteral("dom/flow/ib_refill_frac"), ibRefillFrac);
    s.setValue(QStringLiteral("dom/flow/ib_refill_gap_ms"), ibRefillGapMs);
    s.setValue(QStringLiteral("dom/flow/ib_traded_frac"), ibTradedFrac);
    s.setValue(QStringLiteral("dom/flow/sr_min_levels"), srMinLevels);
    s.setValue(QStringLiteral("dom/flow/sr_window_ms"), srWindowMs);
    s.setValue(QStringLiteral("dom/flow/sr_pulled_pct"), srPulledPct);
    s.setValue(QStringLiteral("dom/flow/sr_filled_frac"), srFilledFrac);
    s.setValue(QStringLiteral("dom/flow/sr_hold_ms"), srHoldMs);
    s.setValue(QStringLiteral("dom/flow/fade_ms"), fadeMs);
    s.setValue(QStringLiteral("dom/flow/max_marks"), maxMarks);
}

// Drops all observed state but leaves config alone. With lastPruneMs at 0 the next prune does its
// timed pass at once.
void DomFlowDetector::clear() {
    tracks.clear();
    marks.clear();
    insideSamples.clear();
    bidSweep = SweepState{};
    askSweep = SweepState{};
    frameId = 0;
    lastPruneMs = 0;
    lastMarksMs = 0;
}

// Called for the levels a frame shows, before endFrame. The frame stamp is what keeps endFrame
// from counting the level as emptied. Zero, negative and NaN sizes leave no stamp.
void DomFlowDetector::observeLevel(int64_t priceKey, bool bidSide, double size, int64_t nowMs) {
    if (!(size > 0) || !config.enabled)
        return;
    Track& t = tracks[trackKey(priceKey, bidSide)];
    t.seenFrame = frameId;
    applySize(t, size, nowMs);
}

void DomFlowDetector::observeTrade(int64_t priceKey, double size, bool buy, int64_t nowMs) {
    if (!(size > 0) || !config.enabled)
        return;
    // A buy consumes the ask and a sell the bid, hence the inverted side. A print at a level with
    // no track is dropped, not used to create one.
    const auto it = tracks.find(trackKey(priceKey, !buy));
    if (it == tracks.end())
        return;
    Track& t = *it;
    t.printedEpisode += size;
    t.printedSinceUpdate += size;
    // The gap is measured from the previous print, so a steady chain can outlast the window. With
    // 1500 ms, prints of 10 at 0, 5 at 1000 and 7 at 2600 give bursts of 10, 15, then 7.
    t.printedBurst = (nowMs - t.lastPrintMs > config.srWindowMs) ? size : t.printedBurst + size;
    t.lastPrintMs = nowMs;
}

// Closes a frame, and the order matters: missing levels are emptied first, then sweeps and marks
// read the tracks, and pruning comes last so that it can't remove a track they still need.
void DomFlowDetector::endFrame(double bestBid, double bestAsk, double tick, int64_t nowMs) {
    if (!config.enabled) {
        marks.clear();
        return;
    }
    // The book gives no zero for a vanished level; absence from this frame is what turns into size
    // 0.
    for (Track& t : tracks)
        if (t.seenFrame != frameId)
            applySize(t, 0.0, nowMs);
    updateSweeps(bestBid, bestAsk, tick, nowMs);
    rebuildMarks(nowMs);
    prune(nowMs);
    if (!marks.empty())
        lastMarksMs = nowMs;
}

// Moves one level through its drawdown cycle. At the default fractions, a peak of 100 falling to
// 30 (at most 40) starts a drawdown; a return to 85 (at least 80) ends it, and counts as a refill
// if at least 35 of the lost 70 printed within the gap.
void DomFlowDetector::applySize(Track& t, double s, int64_t now) {
    const double p = t.printedSinceUpdate;
    // Taken and cleared before the early returns, so a print is credited to one size update and no
    // more.
    t.printedSinceUpdate = 0.0;
    if (t.updates == 0)
        t.episodeStartMs = now;
    t.lastUpdateMs = now;
    t.updates += 1;
    if (s > 0) {
        t.lastShownSize = s;
        t.lastShownMs = now;
        t.emptiedMs = 0;
    } else if (t.emptiedMs == 0) {
        // Keeps the moment the level first went empty; repeated zero updates don't move it, and
        // prune measures from it.
        t.emptiedMs = now;
    }
    t.peak = std::max(t.peak, s);

    const DomFlowConfig& c = config;
    if (t.drawing) {
        t.printedInDraw += p;
        t.drawLow = std::min(t.drawLow, s);
        if (s >= t.peak * c.ibRefillFrac) {
            // A drawdown that mostly did not print was a quote pulled and re-posted, not a refill.
            const bool counted = t.printedInDraw > 0 &&
                                 t.printedInDraw >= c.ibTradedFrac * std::max(t.sizeAtDrawStart - t.drawLow, 0.0) &&
                                 now - t.drawStartMs <= c.ibRefillGapMs;
            if (counted) {
                t.refills += 1;
                t.lastRefillMs = now;
                // A fresh refill brings a fading mark back to life.
                t.fading = false;
            }
            t.drawing = false;
        } else if (now - t.drawStartMs > c.ibRefillGapMs) {
            // Too slow to be a refill. As prevSize is now low too, a new drawdown can't start
            // until the size has been above the draw threshold again.
            t.drawing = false;
        } else {
            // Returns ahead of the window checks below, so an episode is not restarted in the
            // middle of a drawdown.
            t.prevSize = s;
            return;
        }
    } else if (t.peak >= c.ibMinShow && s <= t.peak * c.ibDrawFrac && t.prevSize > t.peak * c.ibDrawFrac) {
        t.drawing = true;
        t.drawStartMs = now;
        // The size before the drop, not the peak, is the base for how much had to print; prints
        // that arrived with the drop already count towards it.
        t.sizeAtDrawStart = t.prevSize;
        t.drawLow = s;
        t.printedInDraw = p;
        t.prevSize = s;
        return;
    }

    const auto restart = [&] {
        t.peak = t.prevSize = s;
        t.printedEpisode = 0.0;
        t.episodeStartMs = now;
        // One, not zero: this update belongs to the new episode, and zero would make the next one
        // reset the start time.
        t.updates = 1;
    };
    if (t.refills == 0) {
        if (t.episodeStartMs >= 1 && now - t.episodeStartMs > c.ibWindowMs) {
            restart();
            return;
        }
    } else if (t.lastRefillMs >= 1 && now - t.lastRefillMs > c.ibWindowMs &&
               now - t.lastRefillMs > int64_t(c.ibHoldMs) + c.fadeMs) {
        // With refills counted, the level waits for both the window and the mark's hold plus fade,
        // so a mark can fade out before its count is cleared.
        restart();
        t.refills = 0;
        t.fading = false;
        return;
    }
    t.prevSize = s;
}

void DomFlowDetector::updateSweeps(double bid, double ask, double tick, int64_t now) {
    if (bid == 0 || ask == 0 || !std::isfinite(bid) || !std::isfinite(ask) || !(tick > 0))
        return;
    // The current inside joins the window first, so the extremes below are never on the wrong side
    // of it.
    insideSamples.push_back({now, bid, ask});
    while (insideSamples.size() > kFlowInsideCap)
        insideSamples.pop_front();
    while (!insideSamples.empty() && now - insideSamples.front().atMs > config.srWindowMs)
        insideSamples.pop_front();
    double high = bid;
    double low = ask;
    for (const InsideSample& s : insideSamples) {
        high = std::max(high, s.bid);
        low = std::min(low, s.ask);
    }
    evaluateSweep(bidSweep, true, high, bid, tick, now);
    evaluateSweep(askSweep, false, low, ask, tick, now);
}

void DomFlowDetector::evaluateSweep(SweepState& state, bool bidSide, double extreme, double inside, double tick,
                                    int64_t now) {
    const double d = bidSide ? extreme - inside : inside - extreme;
    // Rounding absorbs floating-point error in the division. A distance above 256 ticks counts as
    // no run, which also bounds the loop.
    const long long n = (d > 0 && d / tick <= 256.0) ? std::llround(d / tick) : 0;
    if (n < 2) {
        // A confirmed run is kept with its last figures, so rebuildMarks can hold and fade it
        // after the inside recovers.
        if (state.active && !state.confirmed)
            state = SweepState{};
        return;
    }
    int32_t examined = 0;
    int32_t pulled = 0;
    for (long long j = 1; j <= n; ++j) {
        const double price = bidSide ? inside + double(j) * tick : inside - double(j) * tick;
        // Looks up without inserting. Levels never seen, or last shown more than four windows ago,
        // count neither as examined nor as pulled.
        const auto it = tracks.constFind(trackKey(domPriceKey(price), bidSide));
        if (it == tracks.cend() || !(it->lastShownSize > 0) || now - it->lastShownMs > 4LL * config.srWindowMs)
            continue;
        ++examined;
        const double recent = (now - it->lastPrintMs <= config.srWindowMs) ? it->printedBurst : 0.0;
        // Too little printed to explain the loss: with 40 last shown and a fraction of 0.5, 12
        // printed is under 20, so the level was pulled.
        if (recent < it->lastShownSize * config.srFilledFrac)
            ++pulled;
    }
    if (!state.active) {
        state = SweepState{};
        state.active = true;
        state.startMs = now;
    }
    // Must be read before extreme and inside are overwritten. The hold time restarts when the run
    // grows against the previous evaluation; a run that merely persists ages out.
    const long long before = std::llround(std::min(std::fabs(state.extreme - state.inside) / tick, 256.0));
    if (n > before)
        state.extendedMs = now;
    state.extreme = extreme;
    state.inside = inside;
    state.levels = examined;
    state.pulled = pulled;
    state.evaluations += 1;
    const double share = examined > 0 ? double(pulled) / double(examined) : 0.0;
    // Recomputed on each evaluation, so confirmation can lapse. Five levels with three pulled give
    // 0.6, enough for the defaults of 4 levels and 50 percent, from the third evaluation on.
    state.confirmed = examined >= config.srMinLevels && share >= config.srPulledPct / 100.0 && state.evaluations > 2;
}

// Builds the list anew each frame, but also changes state: it sets a track's fading flag and
// resets sweeps that have run out.
void DomFlowDetector::rebuildMarks(int64_t now) {
    marks.clear();
    const DomFlowConfig& c = config;
    for (auto it = tracks.begin(); it != tracks.end(); ++it) {
        Track& t = *it;
        if (t.refills < 1 || t.updates < 3 || t.peak < c.ibMinShow)
            continue;
        DomFlowMark m;
        m.kind = 0;
        // Volume printed in the episode, in multiples of its peak: 260 against a peak of 100 is
        // 2.6, past the default 2.5.
        m.strength = t.printedEpisode / std::max(t.peak, 1e-9);
        m.stage = (t.refills >= c.ibMinRefills && m.strength >= c.ibConsumedMult) ? 1 : 0;
        if (now - t.lastRefillMs > c.ibHoldMs) {
            if (m.stage == 0 && !t.fading)
                continue;
            // Remembered on the track so that the fade runs to its end even if a higher peak later
            // lowers the strength. By default a refill at 10000 fades from 18000 and is gone at
            // 22000.
            t.fading = true;
            m.fadeFromMs = t.lastRefillMs + c.ibHoldMs;
            if (now - m.fadeFromMs >= c.fadeMs)
                continue;
            m.stage = 2;
        }
        // The key's lowest bit holds the side (0 for bid) and the rest the price key, so this must
        // stay in step with trackKey.
        m.bidSide = (it.key() & 1) == 0;
        m.price = m.price2 = domKeyPrice(it.key() >> 1);
        m.count = t.refills;
        m.atMs = t.lastRefillMs;
        marks.push_back(m);
    }
    for (SweepState* state : {&bidSweep, &askSweep}) {
        SweepState& s = *state;
        if (!s.active || s.levels < 2 || s.pulled < 1 || s.evaluations < 3)
            continue;
        DomFlowMark m;
        m.kind = 1;
        if (now - s.extendedMs > c.srHoldMs) {
            if (!s.confirmed) {
                s = SweepState{};
                continue;
            }
            m.fadeFromMs = s.extendedMs + c.srHoldMs;
            if (now - m.fadeFromMs >= c.fadeMs) {
                s = SweepState{};
                continue;
            }
            m.stage = 2;
        } else {
            m.stage = s.confirmed ? 1 : 0;
        }
        m.bidSide = state == &bidSweep;
        m.price = s.inside;
        m.price2 = s.extreme;
        m.count = s.levels;
        m.strength = double(s.pulled) / double(s.levels);
        m.atMs = s.extendedMs;
        marks.push_back(m);
    }
    // Confirmed marks come first, then candidates, then fading ones, so the cut to maxMarks below
    // drops fading marks first.
    const auto rank = [](uint8_t stage) { return stage == 1 ? 0 : stage == 0 ? 1 : 2; };
    std::stable_sort(marks.begin(), marks.end(), [&](const DomFlowMark& a, const DomFlowMark& b) {
        if (rank(a.stage) != rank(b.stage))
            return rank(a.stage) < rank(b.stage);
        if (a.count != b.count)
            return a.count > b.count;
        return a.strength > b.strength;
    });
    if (marks.size() > size_t(c.maxMarks))
        marks.resize(size_t(c.maxMarks));
}

void DomFlowDetector::prune(int64_t now) {
    // Limits the timed pass to once per 1000 ms, but lets it run at once if the clock has stepped
    // back behind lastPruneMs.
    if (!(lastPruneMs >= 1 && lastPruneMs <= now && now - lastPruneMs < 1000)) {
        lastPruneMs = now;
        const int64_t w = std::max<int64_t>(config.ibWindowMs, 5000);
        for (auto it = tracks.begin(); it != tracks.end();) {
            const bool emptyLong = it->emptiedMs > 0 && now - it->emptiedMs > w;
            const bool idle = now - it->lastUpdateMs > 2 * w;
            it = (emptyLong || idle) ? tracks.erase(it) : std::next(it);
        }
    }
    if (tracks.size() > kFlowTrackCap) {
        int64_t m = now;
        for (const Track& t : tracks)
            m = std::min(m, t.lastUpdateMs);
        // Drops the older half of the time span, not half of the tracks: with the oldest update at
        // 1000 and now at 9000, the cut is 5000.
        const int64_t cut = m + (now - m) / 2;
        for (auto it = tracks.begin(); it != tracks.end();)
            it = it->lastUpdateMs < cut ? tracks.erase(it) : std::next(it);
        // When the updates are too close in time for that cut to help, levels absent from the
        // current frame go. Those in the frame stay, even above the cap.
        if (tracks.size() > kFlowTrackCap)
            for (auto it = tracks.begin(); it != tracks.end();)
                it = it->seenFrame != frameId ? tracks.erase(it) : std::next(it);
    }
}

} // namespace quorvane
