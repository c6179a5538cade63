// Pacing and wording of tape lines.
#include "voice/tape/TapeLane.h"

#include <algorithm>
#include <cmath>

#include "core/numtext.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "voice/desknumbers.h"

namespace quorvane::tape {

namespace {

// The cap window opens at a recorded line, not at the top of a clock hour.
constexpr int64_t kHourMs = 3600000;

int gapFor(bool busy) { return busy ? 20000 : 45000; }
int capFor(bool busy) { return busy ? 20 : 6; }

QString english(int n) { return desknumbers::cardinal(n, QStringLiteral("en")); }

// Reads the last two digits only: 119 gives nineteen, and a number below zero is read as zero.
QString two(int n) { return english(n < 0 ? 0 : n % 100); }

} // namespace

// Fifteen significant digits drop binary noise, so 0.1 + 0.2 prints as 0.3.
QString shortNumber(double v) { return QString::number(v, 'g', 15); }

// The count is judged against the cap of the moment: with seven lines in the window, a change from
// busy to quiet lowers the cap from 20 to 6 and silences the lane until the hour has run out.
bool Governor::capReached(int64_t now, bool busy) const {
    const bool fresh = hourStartMs == 0 || now - hourStartMs >= kHourMs;
    return !fresh && count >= capFor(busy);
}

bool Governor::floorRefuses(int64_t now, bool busy, int64_t lastOtherMs) const {
    // A time of zero stands for no earlier line, so a first line is not held back. A time later
    // than now gives a negative distance, which also refuses.
    const int64_t last = std::max(lastMs, lastOtherMs);
    return last != 0 && now - last < gapFor(busy);
}

// The window opens with the first line recorded and restarts with the first one recorded an hour
// or more later, which counts as 1. Call this once per spoken line, since both the cap and the
// floor rest on it.
void Governor::record(int64_t now) {
    const bool fresh = hourStartMs == 0 || now - hourStartMs >= kHourMs;
    if (fresh) {
        hourStartMs = now;
        count = 1;
    } else {
        ++count;
    }
    lastMs = now;
}

// A refusal leaves the state untouched, so a failed attempt does not push the next one back.
bool Governor::allow(int64_t now, bool busy, int64_t lastOtherMs) {
    if (capReached(now, busy) || floorRefuses(now, busy, lastOtherMs))
        return false;
    record(now);
    return true;
}

QString kindWord(int kind) {
    if (kind == Event::Block)
        return QStringLiteral("block");
    if (kind == Event::Sweep)
        return QStringLiteral("sweep");
    return QStringLiteral("absorption");
}

// Thresholds are kept. The old last and pending events stay in memory, but with both flags false
// they are not read.
void Lane::reset() {
    governor = Governor{};
    hasLast = false;
    hasPending = false;
    notes.clear();
}

// Deals with the waiting absorption first, then with the new events in order. Speaking one
// restarts the gap, so later events in the same call meet the floor again. Notes cover the latest
// call alone.
void Lane::offer(const EventList& events, int64_t now, bool busy, double lastPrice, int64_t lastOtherMs,
                 SpokenList* out) {
    notes.clear();
    if (hasPending) {
        // The tiny addend keeps rounding error from counting as a move. With a 0.25 tick and two
        // ticks allowed, a buyer's absorption at 30800 survives a price of 30800.50 and is dropped
        // at 30800.75.
        const double tol = thresholds.absorbThroughTicks * effectiveTick(thresholds.tick) + 0.000000001;
        const bool through = isMarketPrice(lastPrice, thresholds.belowZero) &&
                             (pending.buyer ? lastPrice > pending.price + tol : lastPrice < pending.price - tol);
        // This test comes before the age and the governor, so a claim the price has already broken
        // is not spoken even when the floor is open.
        if (through) {
            hasPending = false;
            notes << QStringLiteral("absorption at %1 went through while it waited")
                         .arg(numtext::number(pending.price, 'f', 2));
        } else if (now - pending.timeMs > 30000) {
            hasPending = false;
            notes << QStringLiteral("absorption at %1 waited 30 s for the floor")
                         .arg(numtext::number(pending.price, 'f', 2));
        } else if (governor.allow(now, busy, lastOtherMs)) {
            hasPending = false;
            pick(pending, out);
        }
    }
    for (const Event& e : events) {
        auto note = [&](const char* reason) {
            notes << QStringLiteral("%1 %2 lots at %3: %4")
                         .arg(kindWord(e.kind), shortNumber(e.size))
                         .arg(numtext::number(e.price, 'f', 2))
                         .arg(QLatin1String(reason));
        };
        // The two tests of allow() are made separately so that the note can tell the cap from the
        // floor. At the cap even an absorption is dropped rather than kept waiting.
        if (governor.capReached(now, busy)) {
            note("hourly cap");
        } else if (governor.floorRefuses(now, busy, lastOtherMs)) {
            // There is one waiting slot: a newer absorption replaces the one in it, and later
            // calls retry it. A refused block or sweep is not retried.
            if (e.kind == Event::Absorption) {
                pending = e;
                hasPending = true;
            } else {
                note("inside the 20 s floor");
            }
        } else {
            governor.record(now);
            pick(e, out);
        }
    }
}

void Lane::pick(const Event& event, SpokenList* out) {
    // This has to be worked out before last is overwritten below, or the event would be compared
    // with itself and the follow-up would not be found.
    const bool holding = hasLast && isHoldingFollowUp(event, last, thresholds.tick);
    if (out)
        out->append(Spoken{event, composeLine(event, thresholds.tick, holding)});
    last = event;
    hasLast = true;
}

bool isHoldingFollowUp(const Event& a, const Event& b, double tick) {
    if (a.kind != Event::Absorption || b.kind != Event::Block || a.buyer != b.buyer || b.timeMs < 1)
        return false;
    // Half a tick absorbs floating-point error yet still parts neighbouring prices, and the
    // negated form also refuses NaN.
    if (!(std::fabs(a.price - b.price) <= tick * 0.5))
        return false;
    const int64_t dt = a.timeMs - b.timeMs;
    // An absorption older than the block gives a negative dt and fails; exactly 90 s still passes.
    return dt >= 0 && dt <= 90000;
}

// Whole counts from 0 to 999 become words and others digits: 120 gives "one hundred twenty", 1500
// stays "1500". Halves round away from zero, so 12.5 is read as thirteen.
QString lotWords(double lots) {
    if (!std::isfinite(lots))
        return QString();
    const double r = std::round(lots);
    if (!(std::fabs(r) < kMaxPriceTicks))
        return QString(); // no lot count; converting it to an integer would be undefined
    if (r > 999 || r < 0)
        return QString::number(int64_t(r));
    const int n = int(r);
    if (n <= 99)
        return two(n);
    const QString hundreds = english(n / 100);
    return n % 100 ? QStringLiteral("%1 hundred %2").arg(hundreds, two(n % 100))
                   : QStringLiteral("%1 hundred").arg(hundreds);
}

QString tapePriceWords(double price, double tick) {
    // Below zero the crowd hears the same last digits with the sign in front of them: crude's
    // -40.32 is "the minus forty point three two".
    if (price < 0) {
        // Each non-empty result for a positive price starts with "the ", and mid(4) cuts those
        // four characters so the sign can follow the article.
        const QString above = tapePriceWords(-price, tick);
        return above.isEmpty() ? above : QStringLiteral("the minus ") + above.mid(4);
    }
    if (!std::isfinite(price) || price <= 0 || !priceInTicks(price, tick))
        return QString();
    const double tk = effectiveTick(tick);
    const double p = tk * double(roundAway(price / tk));
    // The addend before floor keeps a price of 31 from being read as 30 when the tick multiple
    // lands a hair below it.
    const int64_t whole = int64_t(std::floor(p + 0.000000001));
    const int64_t r = whole % 100;
    QString words;
    if (r >= 1 && r <= 9)
        words = QStringLiteral("the oh %1").arg(english(r));
    else if (r >= 10)
        words = QStringLiteral("the %1").arg(two(int(r)));
    else if (whole % 1000 != 0)
        words = QStringLiteral("the %1 hundred").arg(two(int((whole % 10000) / 100)));
    else if ((whole / 1000) % 100 != 0)
        words = QStringLiteral("the %1 thousand").arg(two(int((whole / 1000) % 100)));
    // A coin under a dollar and a round hundred thousand have no thousands to name: the crowd
    // hears the figure that moved rather than "the zero thousand".
    else if (whole == 0)
        words = QStringLiteral("the zero");
    else if ((whole / 100000) % 10 != 0)
        words = QStringLiteral("the %1 hundred thousand").arg(english(int((whole / 100000) % 10)));
    else
        words = QStringLiteral("the %1 million").arg(lotWords(double(whole / 1000000)));
    if (std::fabs(tk - std::round(tk)) >= 0.000001) {
        // Finds the fewest decimals that write the tick exactly, up to six: 0.25 scales to 2.5 and
        // then 25, so d is 2.
        int d = 6;
        for (int k = 1; k <= 6; ++k) {
            const double scaled = tk * std::pow(10.0, k);
            if (std::fabs(scaled - std::round(scaled)) <= 0.000001) {
                d = k;
                break;
            }
        }
        // A fraction that comes out a hair below zero through rounding says nothing more.
        const double frac = std::max(0.0, p - double(whole));
        QString digits = numtext::number(frac, 'f', d);
        const int dot = digits.indexOf(QLatin1Char('.'));
        digits = dot >= 0 ? digits.mid(dot + 1) : QString();
        // Trailing zeros are not spoken: 30824.50 leaves "5" for "point five", and a whole price
        // leaves nothing, so no "point" is added.
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (!digits.isEmpty()) {
            words += QStringLiteral(" point");
            for (const QChar c : digits) {
                if (c.isDigit())
                    words += QLatin1Char(' ') + english(c.digitValue());
            }
        }
    }
    return words;
}

QString composeLine(const Event& event, double tick, bool holding) {
    const QString lots = lotWords(event.size);
    const QString where = tapePriceWords(event.price, tick);
    QString line;
    switch (event.kind) {
    case Event::Block:
        line = event.buyer ? QStringLiteral("%1 lot buyer lifted the offer at %2.").arg(lots, where)
                           : QStringLiteral("%1 lot seller hit the bid at %2.").arg(lots, where);
        break;
    case Event::Sweep: {
        const QString span =
            event.ticks == 1 ? QStringLiteral("one tick") : QStringLiteral("%1 ticks").arg(lotWords(event.ticks));
        line = event.buyer ? QStringLiteral("%1 lot buyer swept %2, up to %3.").arg(lots, span, where)
                           : QStringLiteral("%1 lot seller swept %2, down to %3.").arg(lots, span, where);
        break;
    }
    case Event::Absorption:
        if (holding)
            return QStringLiteral("It is holding.");
        line = event.buyer ? QStringLiteral("%1 lots lifted the offer at %2, and it has not gone through.").arg(lots, where)
                           : QStringLiteral("%1 lots hit the bid at %2, and it has not gone through.").arg(lots, where);
        break;
    default:
        return QString();
    }
    // The number words start in lower case, so the sentence gets its capital here; the test keeps
    // the index off an empty string.
    if (!line.isEmpty())
        line[0] = line[0].toUpper();
    return line;
}

} // namespace quorvane::tape
