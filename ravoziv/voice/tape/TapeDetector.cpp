// The tape reader's detector: order slots per side, per-price aggression by second, and a ring of
// 100 ms price ranges that tells whether a price held.
#include "voice/tape/TapeDetector.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

#include "market/FuturesMonthCodes.h"
#include "market/Instruments.h"

namespace quorvane::tape {

// A tick of zero, NaN or infinity becomes 0.01 as well, so the divisions by the tick below never
// divide by zero.
double effectiveTick(double tick) { return (std::isfinite(tick) && tick > 0) ? tick : 0.01; }

int64_t roundAway(double v) {
    // Past the bound (or not a number) llround has no answer and the callers' arithmetic on it
    // would overflow: such a count saturates, and the detector never takes a price that far.
    if (!(std::fabs(v) < kMaxPriceTicks))
        return std::isnan(v) ? 0 : (v < 0 ? -int64_t(kMaxPriceTicks) : int64_t(kMaxPriceTicks));
    return int64_t(std::llround(v));
}

bool priceInTicks(double price, double tick) { return std::fabs(price / effectiveTick(tick)) < kMaxPriceTicks; }

QString rootOf(const QString& symbol) {
    static const QRegularExpression dated(
        QStringLiteral("^([A-Z0-9]{1,4}?)[%1][0-9]{1,2}$").arg(futuresMonthCodes()));
    const QString s = symbol.trimmed().toUpper();
    const auto m = dated.match(s);
    return m.hasMatch() ? m.captured(1) : s;
}

// Fills a local copy first, so an unknown root leaves `out` as it was. A null `out` is allowed and
// just asks whether the root has measured values.
bool measuredDefaults(const QString& root, Thresholds* out) {
    Thresholds th;
    if (root == QLatin1String("NQ")) {
        th.blockMin = 40;
        th.sweepMin = 50;
        th.sweepMinPrices = 10;
        th.absorbMin = 30;
    } else if (root == QLatin1String("ES")) {
        th.blockMin = 150;
        th.sweepMin = 100;
        th.sweepMinPrices = 4;
        th.absorbMin = 500;
    } else {
        return false;
    }
    // A block takes at most 2 prices while a sweep needs 10 (NQ) or 4 (ES), so with these values
    // no order is both: 300 lots of ES over 3 prices is neither.
    th.blockMaxPrices = 2;
    th.absorbWindowMs = 15000;
    th.absorbConfirmMs = 15000;
    th.absorbThroughTicks = 2;
    th.absorbCooldownMs = 180000;
    th.tick = 0.25;
    if (out)
        *out = th;
    return true;
}

QString settingKey(const QString& root, const char* name) {
    return QStringLiteral("squawk/tape/%1/%2").arg(root, QLatin1String(name));
}

Detector::Detector() { m_accs.reserve(4096); }

// Equal thresholds keep the running state. Any change drops it, because the stored keys and levels
// are tick counts and would name other prices under another tick.
void Detector::configure(const Thresholds& th) {
    if (th == m_th)
        return;
    m_th = th;
    reset();
}

// Open orders and waiting candidates are dropped without an event. The count of untimed prints
// carries on.
void Detector::reset() {
    for (auto& o : m_orders)
        o.open = false;
    m_accs.clear();
    m_accs.reserve(4096);
    m_pendings.clear();
    m_pendings.reserve(64);
    for (auto& r : m_ranges)
        r = RangeBucket{};
    // Back at zero, the clock accepts a first print of any positive time, even one earlier than
    // those before the reset.
    m_nowMs = 0;
}

int64_t Detector::priceKey(bool buyer, double price) const {
    return (buyer ? 1 : 0) + 2 * roundAway(price / effectiveTick(m_th.tick));
}

void Detector::feed(double price, double size, bool buyer, int64_t timeUs, EventList* out, int64_t fallbackMs) {
    // A price that is no market price (zero, no number, below zero where the market never trades
    // there) or a size that is not a finite positive number is skipped whole: rounding it into a
    // price key or a tick count would make up a level that never traded.
    if (!isMarketPrice(price, m_th.belowZero) || !std::isfinite(size) || size <= 0)
        return;
    // A hostile price of 1e300 is finite, yet no tick count holds it.
    if (!priceInTicks(price, m_th.tick) || size >= kMaxPriceTicks)
        return;
    const bool untimed = timeUs <= 0;
    int64_t t = 0;
    if (untimed) {
        ++m_untimed;
        t = fallbackMs;
    } else {
        t = timeUs / 1000;
    }
    if (t < 1)
        return;
    // The clock never runs back: a print stamped earlier than the last one is counted at the
    // current time.
    const int64_t now = std::max(m_nowMs, t);
    m_nowMs = now;
    // Prints of one side in the same millisecond form one order, so the first print of a later
    // millisecond closes what is open on both sides before it is counted itself.
    for (int slot = 0; slot < 2; ++slot) {
        if (m_orders[size_t(slot)].open && m_orders[size_t(slot)].startMs < now)
            closeOrder(slot, out);
    }
    const double tk = effectiveTick(m_th.tick);
    if (m_th.blockMin > 0 || m_th.sweepMin > 0) {
        const int slot = buyer ? 1 : 0;
        Order& o = m_orders[size_t(slot)];
        // Without an exchange time nothing shows which prints belong together, so an untimed print
        // is an order of its own: it closes the one before it here and itself below.
        if (untimed && o.open)
            closeOrder(slot, out);
        if (!o.open) {
            o.open = true;
            o.startMs = now;
            o.low = o.high = price;
            o.volume = 0;
            o.storedLevels = 0;
            o.pricesSeen = 0;
        }
        o.volume += size;
        o.low = std::min(o.low, price);
        o.high = std::max(o.high, price);
        const int64_t k = roundAway(price / tk);
        bool found = false;
        for (int i = 0; i < o.storedLevels; ++i) {
            if (o.levelTicks[size_t(i)] == k) {
                o.levelSize[size_t(i)] += size;
                found = true;
                break;
            }
        }
        if (!found) {
            ++o.pricesSeen;
            // Only the first kMaxLevels prices keep a size of their own; the order's volume, low
            // and high still take in every print.
            if (o.storedLevels < kMaxLevels) {
                o.levelTicks[size_t(o.storedLevels)] = k;
                o.levelSize[size_t(o.storedLevels)] = size;
                ++o.storedLevels;
            }
        }
        if (untimed)
            closeOrder(slot, out);
    }
    // The ring covers 512 buckets of 100 ms, about 51 seconds. Each slot stores its full bucket
    // number, so a leftover from an earlier lap is recognised and overwritten. This must come
    // before absorbFeed, which reads the ranges up to the current bucket.
    const int64_t b = now / 100;
    RangeBucket& rb = m_ranges[size_t(b % kRangeSlots)];
    if (rb.bucket == b) {
        rb.low = std::min(rb.low, price);
        rb.high = std::max(rb.high, price);
    } else {
        rb = RangeBucket{b, price, price};
    }
    if (m_th.absorbMin > 0)
        absorbFeed(price, size, buyer, now);
    // Runs after absorbFeed, so a print that goes through a level drops its candidate even when
    // that print arrives at or past the due time.
    confirmDue(now, out);
}

// The slot is freed whether or not the order is large enough for an event.
void Detector::closeOrder(int slot, EventList* out) {
    Order& o = m_orders[size_t(slot)];
    o.open = false;
    const double tk = effectiveTick(m_th.tick);
    Event e;
    e.buyer = slot == 1;
    e.size = o.volume;
    e.prices = o.pricesSeen;
    e.timeMs = o.startMs;
    if (m_th.sweepMin > 0 && o.volume >= m_th.sweepMin && o.pricesSeen >= m_th.sweepMinPrices) {
        e.kind = Event::Sweep;
        // A sweep is reported at the far end of its push: a buyer's from 100.00 to 102.50 has
        // price 102.50, fromPrice 100.00 and, at a 0.25 tick, 10 ticks.
        e.price = e.buyer ? o.high : o.low;
        e.fromPrice = e.buyer ? o.low : o.high;
        e.ticks = int(std::min<int64_t>(roundAway((o.high - o.low) / tk), std::numeric_limits<int>::max()));
    } else if (m_th.blockMin > 0 && o.volume >= m_th.blockMin && o.pricesSeen <= m_th.blockMaxPrices) {
        e.kind = Event::Block;
        // A block is reported at the price that took the most volume.
        int best = -1;
        for (int i = 0; i < o.storedLevels; ++i) {
            if (best < 0 || o.levelSize[size_t(i)] > o.levelSize[size_t(best)]) {
                best = i;
            } else if (o.levelSize[size_t(i)] == o.levelSize[size_t(best)]) {
                // On a tie the aggressor's side of the push wins: higher for a buyer.
                const bool higher = o.levelTicks[size_t(i)] > o.levelTicks[size_t(best)];
                // Levels are distinct, so not higher means lower: with 80 lots each at 401 and 402
                // ticks a buyer's block is put at 402, a seller's at 401.
                if (higher == e.buyer)
                    best = i;
            }
        }
        if (best < 0)
            return;
        e.price = e.fromPrice = tk * double(o.levelTicks[size_t(best)]);
        e.ticks = 0;
    } else {
        return;
    }
    if (out)
        out->append(e);
}

void Detector::absorbFeed(double price, double size, bool buyer, int64_t now) {
    const double tk = effectiveTick(m_th.tick);
    // With 2 ticks of 0.25 a buyer's level at 100.00 still holds at 100.50 and breaks above it;
    // the tiny addend keeps floating-point error from breaking it at the limit itself.
    const double tol = m_th.absorbThroughTicks * tk + 0.000000001;
    for (size_t i = 0; i < m_pendings.size();) {
        const Pending& p = m_pendings[i];
        const bool through = p.buyer ? price > p.price + tol : price < p.price - tol;
        if (through) {
            auto it = m_accs.find(p.key);
            if (it != m_accs.end())
                it->armed = false;
            // The last candidate moves into the gap, so the index stays put and that one is
            // checked next.
            m_pendings[i] = m_pendings.back();
            m_pendings.pop_back();
        } else {
            ++i;
        }
    }
    const int64_t key = priceKey(buyer, price);
    // This reference is used to the end of the method, so nothing may be inserted into m_accs in
    // between: QHash may move its entries.
    Acc& acc = m_accs[key];
    const int64_t s = now / 1000;
    const size_t slot = size_t(s % kSecondSlots);
    if (acc.second[slot] == s) {
        acc.volume[slot] += size;
    } else {
        acc.second[slot] = s;
        acc.volume[slot] = size;
    }
    // Volume that arrives while a candidate waits counts towards its event. A candidate made
    // further down already has this print in its sum, so this loop has to come first.
    for (auto& p : m_pendings) {
        if (p.key == key)
            p.volume += size;
    }
    if (acc.armed)
        return;
    if (acc.lastConfirmMs >= 0 && now - acc.lastConfirmMs < m_th.absorbCooldownMs)
        return;
    // The window is rounded up to whole seconds (15001 ms gives 16) and capped at 30, below the 32
    // slots, so two seconds of one window never share a slot.
    const int64_t w = m_th.absorbWindowMs < 1 ? 1 : std::min<int64_t>((m_th.absorbWindowMs + 999) / 1000, 30);
    double sum = 0;
    int64_t first = s;
    for (int i = 0; i < kSecondSlots; ++i) {
        const int64_t sec = acc.second[size_t(i)];
        if (sec > s - w && sec <= s && acc.volume[size_t(i)] > 0) {
            sum += acc.volume[size_t(i)];
            first = std::min(first, sec);
        }
    }
    if (sum < m_th.absorbMin)
        return;
    const int64_t nowBucket = now / 100;
    // The level must have held since the first second that has volume in the window. Buckets
    // without a print are skipped, and a break leaves the level unarmed, so a later print can try
    // again.
    for (int64_t b = std::max(first * 10, nowBucket - (kRangeSlots - 1)); b <= nowBucket; ++b) {
        const RangeBucket& rb = m_ranges[size_t(b % kRangeSlots)];
        if (rb.bucket != b)
            continue;
        if (buyer ? rb.high > price + tol : rb.low < price - tol)
            return;
    }
    Pending p;
    p.key = key;
    p.buyer = buyer;
    p.price = tk * double(roundAway(price / tk));
    p.dueMs = now + m_th.absorbConfirmMs;
    p.volume = sum;
    m_pendings.push_back(p);
    // One candidate at a time per price and side, until it is broken or confirmed.
    acc.armed = true;
}

void Detector::confirmDue(int64_t now, EventList* out) {
    for (size_t i = 0; i < m_pendings.size();) {
        const Pending p = m_pendings[i];
        if (p.dueMs > now) {
            ++i;
            continue;
        }
        Event e;
        e.kind = Event::Absorption;
        e.buyer = p.buyer;
        e.size = p.volume;
        e.price = e.fromPrice = p.price;
        e.prices = 1;
        e.ticks = 0;
        // The event and the cooldown both date from the due time, not from the print or call that
        // happened to come after it.
        e.timeMs = p.dueMs;
        if (out)
            out->append(e);
        auto it = m_accs.find(p.key);
        if (it != m_accs.end()) {
            it->armed = false;
            it->lastConfirmMs = p.dueMs;
        }
        m_pendings.erase(m_pendings.begin() + std::ptrdiff_t(i));
    }
}

// Compares against `now` without storing it; m_nowMs moves only with prints.
void Detector::advance(int64_t now, EventList* out) {
    if (now < 1)
        return;
    for (int slot = 0; slot < 2; ++slot) {
        // The margin leaves time for more prints of the same millisecond: an order begun at 1000
        // is still open at 1100 and closes at 1101.
        if (m_orders[size_t(slot)].open && m_orders[size_t(slot)].startMs + 100 < now)
            closeOrder(slot, out);
    }
    confirmDue(now, out);
}

} // namespace quorvane::tape
