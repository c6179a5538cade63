// The dealer-book alert tracker; see BookAlertTracker.h.
#include "levels/alerts/BookAlertTracker.h"

#include "core/numtext.h"
#include "levels/alerts/AlertConditions.h"
#include "market/PriceText.h"
#include "render/dense.h"

#include <cmath>

namespace quorvane {

namespace {

using alertconditions::BookChange;
using alertconditions::BookKind;

// Judges one rule against one gamma snapshot, with a Track per rule id as the only state.
// observe() first turns away snapshots that are stale, badly stamped, already judged or lacking
// the figure. The first usable reading becomes the baseline, and later ones are compared with it
// by the kind of change the metric watches. A change is banked on its first cycle and fires on the
// next one if the direction is the same, after which the new reading becomes the baseline. Calls
// must follow the order in which the cycles arrive.
QString batRegimeText(int sign) {
    return sign > 0 ? QStringLiteral("POSITIVE") : sign < 0 ? QStringLiteral("NEGATIVE") : QStringLiteral("UNKNOWN");
}

// An absent total gives an empty string, which makes observe() leave the pair of totals out of the
// fire text.
QString batGexText(bool present, double value) {
    if (!present)
        return QString();
    return numtext::signedFigure(value, dense::fmtCompactCount(std::fabs(value)));
}

} // namespace

// The pointer leads into the hash, so use it before the next call that adds or removes a track.
const BookAlertTracker::Track* BookAlertTracker::track(const QString& id) const {
    const auto it = m_tracks.constFind(id);
    return it == m_tracks.constEnd() ? nullptr : &*it;
}

int BookAlertTracker::pendingHolds(const QString& id) const {
    const Track* t = track(id);
    return t ? t->holds : 0;
}

// The next observe() for this id starts over with a new baseline.
void BookAlertTracker::forget(const QString& id) { m_tracks.remove(id); }

// erase() returns the next position, so the iterator is advanced only when the entry stays.
void BookAlertTracker::retain(const QSet<QString>& ids) {
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        if (ids.contains(it.key()))
            ++it;
        else
            it = m_tracks.erase(it);
    }
}

BookVerdict BookAlertTracker::observe(const AlertEntry& alert, const BookSnapshot& snap) {
    BookVerdict v;
    const BookKind* kind = alertconditions::findBookKind(alert.bookMetric);
    if (alert.bookMetric == AlertEntry::None) {
        v.status = QStringLiteral("not a book alert");
        return v;
    }
    const int64_t age = snap.receivedMs - snap.asOfMs;
    QString stale;
    // A missing stamp is tested first, since its age would mean nothing. An age of exactly 300000
    // ms still passes, and 301000 ms is reported as 5 min because the division drops the rest.
    if (snap.asOfMs <= 0)
        stale = QStringLiteral("the gamma payload carries no as-of stamp \u2014 holding");
    else if (age < 0)
        stale = QStringLiteral("the gamma payload is stamped ahead of this machine's clock \u2014 holding");
    else if (age > kStaleMs)
        stale = QStringLiteral("gamma data is %1 min old \u2014 holding").arg(age / 60000);
    // Leaving before m_tracks[] is touched keeps the baseline and a banked hold as they were, and
    // creates no track for an unknown rule.
    if (!stale.isEmpty()) {
        v.status = stale;
        v.holds = pendingHolds(alert.id);
        return v;
    }
    Track& t = m_tracks[alert.id];
    if (snap.asOfMs == t.lastAsOfMs) {
        v.status = QStringLiteral("same gamma cycle as the last reading \u2014 not a second cycle");
        v.holds = t.holds;
        return v;
    }
    // A flip is judged on the reading's sign, a move or a crossing on the reading itself.
    double value = 0;
    // This return comes before the stamp is stored, so a later delivery with the same stamp that
    // does carry the figure can still be judged.
    if (!kind || !kind->read(snap, &value)) {
        v.status = kind ? QString::fromUtf8(kind->missing)
                        : QStringLiteral("the payload does not publish that level this cycle \u2014 holding");
        v.holds = t.holds;
        return v;
    }
    int sign = 0;
    // Only the sign counts for a flip, and a reading that is not above zero counts as negative.
    if (kind->change == BookChange::SignFlip) {
        sign = value > 0 ? 1 : -1;
        value = 0;
    }
    t.lastAsOfMs = snap.asOfMs;
    const auto takeBaseline = [&] {
        t.baseline = value;
        t.regimeSign = sign;
        t.regimeText = batRegimeText(sign);
        t.hadTotalGex = snap.hasTotalGex;
        t.totalGexAtBaseline = snap.totalGex;
        t.holds = 0;
        t.pendingDirection = 0;
    };
    if (!t.seeded) {
        t.seeded = true;
        takeBaseline();
        v.status = QStringLiteral("baseline taken \u2014 watching from here");
        return v;
    }
    int d = 0;
    // Dropping the banked hold here is what makes the two confirming cycles consecutive.
    const auto noChange = [&] {
        t.holds = 0;
        t.pendingDirection = 0;
        v.status = QStringLiteral("no confirmed change");
        v.holds = 0;
    };
    switch (kind->change) {
    case BookChange::MovesBy:
        if (!(alert.threshold > 0)) {
            v.status = QStringLiteral("no movement threshold set \u2014 nothing to detect");
            v.holds = 0;
            return v;
        }
        // A smaller move leaves the baseline alone, so slow drift adds up: with a threshold of 10,
        // 6350 to 6356 is no change, but 6361 is then 11 points away and counts.
        if (std::fabs(value - t.baseline) >= alert.threshold) {
            d = value - t.baseline > 0 ? 1 : -1;
        } else {
            noChange();
            return v;
        }
        break;
    case BookChange::Crosses: {
        const double T = alert.threshold;
        if (alert.op == AlertEntry::Below) {
            // Reaching the threshold counts as crossing, but the baseline must lie strictly on the
            // other side: 28.4 to 35.0 crosses 35 upward, while a baseline of 35.0 cannot.
            if (value <= T && t.baseline > T)
                d = -1;
        } else if (value >= T && t.baseline < T) {
            d = 1;
        }
        if (d == 0) {
            noChange();
            t.baseline = value; // the share follows every reading that does not cross
            return v;
        }
        break;
    }
    case BookChange::SignFlip:
        // While the regime holds, the total is refreshed too, so a later flip shows the total from
        // the last reading before it.
        if (t.regimeSign == 0 || t.regimeSign == sign) {
            t.regimeSign = sign;
            t.regimeText = batRegimeText(sign);
            t.hadTotalGex = snap.hasTotalGex;
            t.totalGexAtBaseline = snap.totalGex;
            noChange();
            return v;
        }
        d = sign;
        break;
    }
    // A change in the opposite direction starts again at 1: with a baseline of 6350 and a
    // threshold of 10, 6375 followed by 6335 confirms nothing.
    if (d != t.pendingDirection || t.holds < 1) {
        t.pendingDirection = d;
        t.holds = 1;
        t.pendingValue = value;
        v.status = QStringLiteral("confirming: %1 of %2 cycles").arg(t.holds).arg(kConfirmCycles);
        v.holds = t.holds;
        return v;
    }
    // Held a second cycle: fire with the real before and after figures.
    QString detail;
    const QString figure = QString::fromUtf8(kind->figure);
    switch (kind->change) {
    case BookChange::MovesBy: {
        const double diff = value - t.baseline;
        // The sign is written separately from the size, so 6350 to 6377 reads +27.00.
        detail = QStringLiteral("%1 %2 -> %3  (%4%5 pts, %6 required)")
                     .arg(figure, priceStrForSymbol(t.baseline, alert.symbol), priceStrForSymbol(value, alert.symbol),
                          diff > 0 ? QStringLiteral("+") : QStringLiteral("-"),
                          priceDifferenceStr(std::fabs(diff), alert.symbol, t.baseline),
                          priceDifferenceStr(alert.threshold, alert.symbol, t.baseline));
        break;
    }
    case BookChange::Crosses:
        detail = QStringLiteral("%1 %2% -> %3%  (crossed %4%)")
                     .arg(figure, numtext::number(t.baseline, 'f', 1), numtext::number(value, 'f', 1),
                          numtext::number(alert.threshold, 'f', 1));
        break;
    case BookChange::SignFlip: {
        detail = QStringLiteral("%1 %2 -> %3").arg(figure, t.regimeText, batRegimeText(sign));
        const QString before = batGexText(t.hadTotalGex, t.totalGexAtBaseline);
        const QString after = batGexText(snap.hasTotalGex, snap.totalGex);
        if (!before.isEmpty() && !after.isEmpty())
            detail += QStringLiteral("  (\u03a3\u03b3 %1 -> %2)").arg(before, after);
        break;
    }
    }
    // Must come after the text is built, because it overwrites the before figures. It also keeps
    // the same change from firing again on the next cycle.
    takeBaseline();
    v.fired = true;
    v.detail = detail;
    v.holds = 0;
    return v;
}

} // namespace quorvane
