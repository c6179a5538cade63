/*
 * Decides which paper entries should rest at price levels and keeps the record of the trades they
 * become. A session starts when its day snapshot is loaded, each level then getting one state per
 * leg that trades it; prints and clock minutes move those states and return orders for the caller
 * to carry out. The caller has to answer, first with the id of a placed order and later with its
 * fills, because a state waits in between. Level states point into the trade list by index, so
 * trades may be appended but not removed or reordered while a level is in a trade.
 */
#include "trading/autodesk/AutoDeskCore.h"

#include "core/numtext.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "market/Instruments.h"
#include "market/SessionClock.h"

namespace quorvane {

namespace {

bool coreLegNames(const DeskLeg& leg, const QString& key) { return leg.levels.contains(key); }

// The opening range is worth tracking only when some leg trades one of its two levels.
bool coreSessionNamesIb(const DeskSession& s) {
    for (const DeskLeg& l : s.legs)
        if (coreLegNames(l, QStringLiteral("ib_high")) || coreLegNames(l, QStringLiteral("ib_low")))
            return true;
    return false;
}

// Returns a reference to an empty static leg when an index is out of range, so callers need no
// null check. A reference to a real leg points into the config and must not be held across
// setConfig.
const DeskLeg& coreLegOf(const DeskConfig& c, int sessionIdx, int legIdx) {
    static const DeskLeg kNone;
    if (sessionIdx < 0 || sessionIdx >= c.sessions.size())
        return kNone;
    const DeskSession& s = c.sessions[sessionIdx];
    return legIdx >= 0 && legIdx < s.legs.size() ? s.legs[legIdx] : kNone;
}

// The entry price itself counts as through: for a buy entry at 5001, a print of 5001 is through
// and 5001.25 is not.
bool coreThrough(const AutoDeskCore::LevelState& ls, double price) {
    return ls.level.buy ? price <= ls.entryPx : price >= ls.entryPx;
}

// The level no longer rests: the cancel of its entry when one works at the book.
void pullResting(AutoDeskCore::LevelState& ls, int sessionIdx, QList<AutoDeskCore::Order>& out) {
    // A cancel needs the book's id. An entry that is still without one yields no order and just
    // stops counting as resting.
    if (ls.resting && ls.orderId != 0) {
        AutoDeskCore::Order c;
        c.kind = AutoDeskCore::Order::Cancel;
        c.sessionIdx = sessionIdx;
        c.orderId = ls.orderId;
        out << c;
    }
    ls.resting = false;
    ls.orderId = 0;
}

} // namespace

// States hold session and leg indexes into the config, so they are rebuilt empty whenever the
// rules change. The trades are kept, which leaves open ones without a level state; onFill can
// still close those.
void AutoDeskCore::setConfig(const DeskConfig& rules) {
    config = rules;
    states.clear();
    for (int i = 0; i < config.sessions.size(); ++i) {
        SessionState s;
        s.sessionIdx = i;
        states << s;
    }
}

// Puts a clock minute on the session's own axis, which runs past 1440 when the session crosses
// midnight. For a session from 1200 to 1560, 01:00 (60) becomes 1500 and lies inside, while 10:00
// (600) becomes 2040 and lies after the end.
int AutoDeskCore::sessMinute(const DeskSession& session, int minute) {
    return minute < session.from && session.to > 1440 ? minute + 1440 : minute;
}

// The start minute belongs to the session and the end minute does not, so back-to-back sessions
// never share a minute. If two overlap, the one listed first wins.
int AutoDeskCore::activeSession(int minute) const {
    for (int i = 0; i < config.sessions.size(); ++i) {
        const DeskSession& s = config.sessions[i];
        const int m = sessMinute(s, minute);
        if (s.from <= m && m < s.to)
            return i;
    }
    return -1;
}

// Begun means begun for this date: a state still holding another day's snapshot answers false, as
// does one with no date.
bool AutoDeskCore::sessionBegun(int sessionIdx, const QString& date) const {
    if (sessionIdx < 0 || sessionIdx >= states.size())
        return false;
    const QString& d = states[sessionIdx].day.date;
    return !d.isEmpty() && d == date;
}

bool AutoDeskCore::isDeskPrice(double price) const { return isMarketPriceOf(price, config.symbol); }

// A missing or inverted range gives 0, which stopFor reads as no range and answers with the leg's
// fixed stop.
double AutoDeskCore::rangeOf(const DaySnapshot& day) const {
    return isDeskPrice(day.rangeHigh) && isDeskPrice(day.rangeLow) && day.rangeLow < day.rangeHigh
               ? day.rangeHigh - day.rangeLow
               : 0.0;
}

// The stop is measured from the level, not from the entry in front of it. With a fraction of 0.15,
// a range of 100 gives 15 points, a range of 20 gives 3 and is raised to 4, and a range of 400
// gives 60 and is cut to 40.
double AutoDeskCore::stopFor(const DeskLevel& level, const DeskLeg& leg, double tick, double range) {
    double d = leg.stopPts;
    if (range > 0 && leg.stopFracOfRange > 0)
        d = std::clamp(range * leg.stopFracOfRange, 4.0, 40.0);
    return desk::roundToTick(level.buy ? level.price - d : level.price + d, tick);
}

// Unlike the stop, the target is measured from the entry. A buy level at 5000 with an offset of 1
// and a target of 10 enters at 5001 and aims for 5011.
double AutoDeskCore::targetFor(const LevelState& state, const DeskLeg& leg) const {
    return desk::roundToTick(state.level.buy ? state.entryPx + leg.targetPts : state.entryPx - leg.targetPts,
                             config.tick);
}

// Two legs that name the same level each get a state with its own entry, touch count and order. A
// level no leg names is dropped here. The session index is used unchecked, so the caller must have
// checked it.
void AutoDeskCore::appendLevelStates(SessionState& state, const DeskLevel& level) {
    const DeskSession& s = config.sessions[state.sessionIdx];
    for (int li = 0; li < s.legs.size(); ++li) {
        const DeskLeg& leg = s.legs[li];
        if (!coreLegNames(leg, level.key))
            continue;
        LevelState ls;
        ls.legIdx = li;
        ls.level = level;
        // A positive offset puts the entry in front of the level, on the side price comes from:
        // above it for a buy, below it for a sell.
        ls.entryPx =
            desk::roundToTick(level.buy ? level.price + leg.offsetPts : level.price - leg.offsetPts, config.tick);
        state.levelStates << ls;
    }
}

// A snapshot with a new date starts the session afresh; one with the same date only adds what was
// missing. That makes it fit to be called again during the day, when a range, a regime or the
// opening-range levels arrive late, without losing touches or resting orders.
void AutoDeskCore::beginSession(int sessionIdx, const DaySnapshot& snapshot) {
    if (sessionIdx < 0 || sessionIdx >= states.size() || sessionIdx >= config.sessions.size())
        return;
    SessionState& st = states[sessionIdx];
    if (st.day.date.isEmpty() || st.day.date != snapshot.date) {
        st.day = snapshot;
        st.levelStates.clear();
        st.closed = false;
        st.ibHigh = 0.0;
        st.ibLow = 0.0;
        st.ibDone = false;
        st.ibLate = false;
        st.ibFirstMinute = -1;
        for (const DeskLevel& l : snapshot.levels)
            appendLevelStates(st, l);
    } else {
        // The first usable range of the day stays; a later one does not replace it.
        if (isDeskPrice(snapshot.rangeHigh) && isDeskPrice(snapshot.rangeLow) && !isDeskPrice(st.day.rangeHigh)) {
            st.day.rangeHigh = snapshot.rangeHigh;
            st.day.rangeLow = snapshot.rangeLow;
        }
        for (const DeskLevel& l : snapshot.levels) {
            // Levels are recognised by key alone, so a known level keeps its first price even if
            // the new snapshot has another.
            const bool known = std::any_of(st.levelStates.cbegin(), st.levelStates.cend(),
                                           [&](const LevelState& ls) { return ls.level.key == l.key; });
            if (known)
                continue;
            appendLevelStates(st, l);
            st.day.levels << l;
        }
        if (st.day.regime.isEmpty() && !snapshot.regime.isEmpty())
            st.day.regime = snapshot.regime;
    }
    // Run after both branches, because a range that arrives late can rule out levels already
    // loaded.
    applyRangeFilter(st);
}

// Levels on the range's edges stay in play. A level in a trade is left alone, since its exit still
// has to be booked. No cancel is issued here: an entry already resting at the book is pulled by
// the next print that onPrint processes.
void AutoDeskCore::applyRangeFilter(SessionState& state) {
    if (!(isDeskPrice(state.day.rangeHigh) && isDeskPrice(state.day.rangeLow)))
        return;
    for (LevelState& ls : state.levelStates) {
        const DeskLeg& leg = coreLegOf(config, state.sessionIdx, ls.legIdx);
        if (!leg.insideRange || ls.inTrade || ls.done)
            continue;
        if (ls.level.price < state.day.rangeLow || ls.level.price > state.day.rangeHigh) {
            ls.done = true;
            ls.reason = QStringLiteral(QT_TR_NOOP("outside the overnight range"));
        }
    }
}

// The reason is written only on refusal, and the pointer may be null. Times are compared on the
// session's axis but shown as clock times, hence the remainder: an arming limit of 1500 is shown
// from minute 60.
bool AutoDeskCore::legAllowed(const DeskSession& session, const DeskLeg& leg, const SessionState& state, int minute,
                              QString* reason) const {
    const int m = sessMinute(session, minute);
    auto no = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    if (m < leg.fromMinute)
        return no(QStringLiteral("before %1").arg(desk::hhmm(leg.fromMinute % 1440)));
    if (m >= session.armUntil)
        return no(QStringLiteral("no new entries after %1").arg(desk::hhmm(session.armUntil % 1440)));
    if (leg.regime == QLatin1String("any"))
        return true;
    // A leg tied to one regime needs that regime to be known; an empty one refuses the leg instead
    // of letting it through.
    if (!state.day.regime.isEmpty()) {
        if (state.day.regime == leg.regime)
            return true;
        return no(QStringLiteral("%1 gamma day").arg(state.day.regime));
    }
    return no(QStringLiteral(QT_TR_NOOP("regime unknown")));
}

// An open trade is counted but adds no points, so it takes up one of the day's trades as soon as
// it is entered.
double AutoDeskCore::dayPts(const QString& date, int* count) const {
    double sum = 0.0;
    int n = 0;
    for (const DeskTrade& t : trades) {
        if (t.date != date)
            continue;
        ++n;
        if (t.exitAt != 0)
            sum += t.pts;
    }
    if (count)
        *count = n;
    return sum;
}

// The stop is compared as a signed total, so a limit of 30 lost points is configured as -30. When
// both limits are hit, the stop is the one reported.
bool AutoDeskCore::dayAllowsNewTrades(const QString& date, QString* reason) const {
    int count = 0;
    const double sum = dayPts(date, &count);
    // Points less a fractional cost sum in binary a hair off the decimal result: five trades
    // that lose exactly the stop come to -29.999999999999996. The stop holds at what the trader
    // reads, not at that hair.
    constexpr double kPointsHair = 1e-9;
    if (sum <= config.dailyStopPts + kPointsHair) {
        if (reason)
            *reason = QStringLiteral("daily stop (%1)").arg(desk::pts(sum));
        return false;
    }
    if (count < config.maxTradesPerDay)
        return true;
    if (reason)
        *reason = QStringLiteral("trade cap (%1)").arg(count);
    return false;
}

// Searched from the newest end, where an open trade is most likely to be.
int AutoDeskCore::openTradeIdx() const {
    for (int i = trades.size() - 1; i >= 0; --i)
        if (trades[i].exitAt == 0)
            return i;
    return -1;
}

// The steps build on each other: the opening range may add levels, the approach watch may free
// them, finished entries are pulled, and only then are new ones considered. A disarmed desk
// returns at once, so its opening range and approach watch stand still too. For each Place
// returned, the caller must report back through orderPlaced.
QList<AutoDeskCore::Order> AutoDeskCore::onPrint(double price, int minute, int64_t) {
    QList<Order> out;
    if (!isDeskPrice(price) || !armed)
        return out;
    const int si = activeSession(minute);
    if (si < 0 || si >= states.size())
        return out;
    const DeskSession& session = config.sessions[si];
    if (states[si].day.date.isEmpty() || states[si].closed)
        return out;
    const int m = sessMinute(session, minute);

    // Opening range of the session's first half hour.
    {
        SessionState& st = states[si];
        if (!st.ibDone && coreSessionNamesIb(session)) {
            // The first minute seen tells later whether the half hour was watched from its start.
            if (st.ibFirstMinute == -1)
                st.ibFirstMinute = m;
            if (m < session.from + 30) {
                // 0 stands for no price yet, so the first print sets both the high and the low.
                if (st.ibHigh == 0 || price > st.ibHigh)
                    st.ibHigh = price;
                if (st.ibLow == 0 || price < st.ibLow)
                    st.ibLow = price;
            } else {
                // The first print after the half hour closes the range and is not itself part of
                // it.
                st.ibDone = true;
                // If watching began too late, the high and low may have been missed, so no levels
                // are made from them that day.
                st.ibLate = st.ibFirstMinute > session.from + kIbStartGraceMin;
                if (!st.ibLate && isDeskPrice(st.ibHigh) && isDeskPrice(st.ibLow)) {
                    const bool globex = session.from >= kFuturesReopenMinute;
                    // It carries the session's own date, so beginSession takes its adding branch;
                    // another date would wipe the day's levels and touches.
                    DaySnapshot ib;
                    ib.date = st.day.date;
                    ib.levels << DeskLevel{QStringLiteral("ib_high"),
                                           globex ? QStringLiteral(QT_TR_NOOP("the Globex-open high"))
                                                  : QStringLiteral(QT_TR_NOOP("the opening half-hour high")),
                                           st.ibHigh, false}
                              << DeskLevel{QStringLiteral("ib_low"),
                                           globex ? QStringLiteral(QT_TR_NOOP("the Globex-open low"))
                                                  : QStringLiteral(QT_TR_NOOP("the opening half-hour low")),
                                           st.ibLow, true};
                    beginSession(si, ib);
                }
            }
        }
    }

    SessionState& st = states[si];
    // Fresh-approach watch.
    for (LevelState& ls : st.levelStates) {
        if (!ls.needAway)
            continue;
        const DeskLeg& leg = coreLegOf(config, si, ls.legIdx);
        // Price must stay clear of the level for a whole minute before the level can be used
        // again. The minute in which the watch starts is incomplete and does not count.
        if (ls.awayMinute == -1) {
            ls.awayFrom = minute;
            ls.awayMinute = minute;
            ls.awayHigh = ls.awayLow = price;
        } else if (ls.awayMinute == minute) {
            ls.awayHigh = std::max(ls.awayHigh, price);
            ls.awayLow = std::min(ls.awayLow, price);
        } else if (ls.awayMinute <= ls.awayFrom) {
            ls.awayMinute = minute;
            ls.awayHigh = ls.awayLow = price;
        } else {
            // A finished minute is judged by the first print of a later one. For a buy level at
            // 5000 with a retouch distance of 5, watched from 10:00, a low of 5005.25 during 10:01
            // frees the level at the first print of 10:02. A low of 5004 does not, and the next
            // minute is measured.
            const bool counts = ls.level.buy ? ls.awayLow >= ls.level.price + leg.retouchPts
                                             : ls.awayHigh <= ls.level.price - leg.retouchPts;
            if (counts) {
                ls.needAway = false;
                ls.awayMinute = -1;
            } else {
                ls.awayMinute = minute;
                ls.awayHigh = ls.awayLow = price;
            }
        }
    }

    // Pull what is finished.
    for (SessionState& s : states)
        for (LevelState& ls : s.levelStates)
            if (ls.done && ls.resting && ls.orderId != 0)
                pullResting(ls, s.sessionIdx, out);

    // One trade at a time, across all sessions: while one is open, other entries are pulled and
    // the method returns before placing anything.
    if (openTradeIdx() >= 0) {
        for (SessionState& s : states) {
            for (LevelState& ls : s.levelStates) {
                if (ls.inTrade)
                    continue;
                if (ls.resting && ls.orderId != 0)
                    pullResting(ls, s.sessionIdx, out);
                if (ls.done)
                    continue;
                const DeskLeg& leg = coreLegOf(config, s.sessionIdx, ls.legIdx);
                // A level reached during another trade still uses up a touch, so it is no longer
                // fresh once that trade ends. The needAway flag keeps one approach from being
                // counted on every print.
                if (s.sessionIdx == si && !ls.needAway && coreThrough(ls, price)) {
                    ++ls.touches;
                    ls.needAway = true;
                    ls.awayMinute = -1;
                    ls.resting = false;
                    ls.orderId = 0;
                    if (ls.touches < leg.maxTouches) {
                        ls.reason = QStringLiteral(QT_TR_NOOP("touched while in a trade"));
                    } else {
                        ls.done = true;
                        ls.reason = QStringLiteral(QT_TR_NOOP("touches used"));
                    }
                } else if (!ls.resting) {
                    ls.reason = QStringLiteral(QT_TR_NOOP("in a trade"));
                }
            }
        }
        return out;
    }

    // The checks run from lasting to passing obstacles, and the first that applies sets the reason
    // shown. Several levels may be placed on one print; once one fills, the next print pulls the
    // others.
    for (int li = 0; li < st.levelStates.size(); ++li) {
        LevelState& ls = st.levelStates[li];
        if (ls.inTrade || ls.resting || ls.done)
            continue;
        const DeskLeg& leg = coreLegOf(config, si, ls.legIdx);
        QString why;
        if (ls.touches >= leg.maxTouches) {
            ls.done = true;
            ls.reason = QStringLiteral(QT_TR_NOOP("touches used"));
        } else if (!dayAllowsNewTrades(st.day.date, &why) || !legAllowed(session, leg, st, minute, &why)) {
            ls.reason = why;
        } else if (coreThrough(ls, price)) {
            // Price is already past the entry, so an order now would fill at once. The level must
            // be approached afresh, but no touch is charged.
            if (!ls.needAway) {
                ls.needAway = true;
                ls.awayMinute = -1;
            }
            ls.reason = QStringLiteral(QT_TR_NOOP("price is through the level"));
        } else if (ls.needAway) {
            ls.reason = QStringLiteral(QT_TR_NOOP("waiting for a fresh approach"));
        } else if (ls.level.buy ? price >= ls.entryPx + config.armDistancePts
                                : price <= ls.entryPx - config.armDistancePts) {
            // Entries go out only at a distance: with a buy entry at 5001 and an arming distance
            // of 2, the price must be at least 5003.
            Order p;
            p.kind = Order::Place;
            p.sessionIdx = si;
            p.levelIdx = li;
            p.buy = ls.level.buy;
            p.qty = config.qty;
            p.price = ls.entryPx;
            p.target = targetFor(ls, leg);
            p.stop = stopFor(ls.level, leg, config.tick, rangeOf(st.day));
            out << p;
            // Marked as resting before the book has answered, so the next print does not place it
            // twice. The id stays 0 until orderPlaced brings it.
            ls.resting = true;
            ls.orderId = 0;
            // Kept for the fill: a range arriving in between would change stopFor's result, and
            // the trade must record the bracket actually sent.
            ls.placedTarget = p.target;
            ls.placedStop = p.stop;
            ls.reason.clear();
        } else {
            ls.reason = QStringLiteral(QT_TR_NOOP("price at the entry"));
        }
    }
    return out;
}

// An id of 0 means the order was refused. The level then stops resting, so a later print may try
// again.
void AutoDeskCore::orderPlaced(int sessionIdx, int levelIdx, uint64_t orderId) {
    if (sessionIdx < 0 || sessionIdx >= states.size())
        return;
    SessionState& st = states[sessionIdx];
    if (levelIdx < 0 || levelIdx >= st.levelStates.size())
        return;
    LevelState& ls = st.levelStates[levelIdx];
    if (orderId != 0) {
        ls.orderId = orderId;
    } else {
        ls.resting = false;
        ls.orderId = 0;
        ls.reason = QStringLiteral(QT_TR_NOOP("the paper engine refused the order"));
    }
}

void AutoDeskCore::closeTradeAt(int tradeIdx, double price, const QString& result, double stop, int64_t timeMs,
                                const QString& regime) {
    DeskTrade& t = trades[tradeIdx];
    t.exitPx = price;
    // 0 marks an open trade; a fill without a time still closes it.
    t.exitAt = timeMs != 0 ? timeMs : 1;
    // The cost is taken off once in points, before the dollars are worked out from the net. Long
    // from 5001 to 5011 with a cost of 0.5 gives 9.5 points; at 5 dollars a point and a quantity
    // of 2, that is 95 dollars.
    t.pts = (t.isLong ? price - t.entryPx : t.entryPx - price) - config.costPts;
    t.usd = config.pointValue * t.pts * t.qty;
    t.result = result;
    t.stopPx = stop;
    // Positive slippage is a worse fill than the stop: a long stopped at 4992 and filled at 4991.5
    // slipped 0.5.
    t.slipPts = result == QLatin1String("stop") ? (t.isLong ? stop - price : price - stop) : 0.0;
    // Last, because the note reads the exit fields set above.
    t.note = noteFor(t, regime);
}

// Books the exit and hands the level back. It may trade again only after a fresh approach, and
// only if touches remain; the touch itself was counted at entry.
void AutoDeskCore::closeTrade(LevelState& ls, const DeskLeg& leg, double price, const QString& result, double stop,
                              int64_t timeMs, const QString& regime) {
    closeTradeAt(ls.tradeIdx, price, result, stop, timeMs, regime);
    ls.inTrade = false;
    ls.tradeIdx = -1;
    ls.resting = false;
    ls.orderId = 0;
    ls.needAway = true;
    ls.awayMinute = -1;
    if (ls.touches >= leg.maxTouches) {
        ls.done = true;
        ls.reason = QStringLiteral(QT_TR_NOOP("touches used"));
    }
}

// Sorts fills by two facts: one outside a bracket that leaves a position is an entry, while a
// bracket fill or one that leaves the book flat is an exit. False means the fill matched nothing
// and no trade was changed.
bool AutoDeskCore::onFill(bool buy, int qty, double price, const QString& kind, bool bracketLeg, int positionAfter,
                          int64_t timeMs, uint64_t orderId) {
    const double near = 0.51 * config.tick;
    if (!bracketLeg && positionAfter != 0) {
        // The entry whose order filled, when one rests under that id; else the one at the price.
        bool byId = false;
        // Settled over all sessions before the matching loop starts; otherwise an entry at the
        // same price in an earlier session could take a fill whose id belongs to a later one.
        if (orderId != 0)
            for (const SessionState& st : states)
                for (const LevelState& ls : st.levelStates)
                    byId = byId || (ls.resting && !ls.inTrade && ls.level.buy == buy && ls.orderId == orderId);
        for (SessionState& st : states) {
            for (int li = 0; li < st.levelStates.size(); ++li) {
                LevelState& ls = st.levelStates[li];
                if (!ls.resting || ls.inTrade || ls.level.buy != buy)
                    continue;
                // The tolerance is just over half a tick, 0.1275 for a tick of 0.25, so rounding
                // noise passes but a neighbouring tick does not.
                if (byId ? ls.orderId != orderId : std::abs(ls.entryPx - price) > near)
                    continue;
                const DeskSession& s = config.sessions[st.sessionIdx];
                const DeskLeg& leg = coreLegOf(config, st.sessionIdx, ls.legIdx);
                DeskTrade t;
                // One above the highest number in use, not the list's length, so gaps in the list
                // cannot produce a duplicate.
                int64_t top = 0;
                for (const DeskTrade& x : trades)
                    top = std::max(top, x.seq);
                t.seq = top + 1;
                t.date = st.day.date;
                t.session = s.id;
                t.leg = leg.id;
                t.levelKey = ls.level.key;
                t.label = ls.level.label;
                t.levelPx = ls.level.price;
                t.isLong = buy;
                t.qty = qty < 1 ? config.qty : qty;
                t.entryPx = price;
                t.entryAt = timeMs;
                // The bracket sent with the order is preferred; recomputing is the fallback for a
                // level that has none recorded.
                t.targetPx = isDeskPrice(ls.placedTarget) ? ls.placedTarget : targetFor(ls, leg);
                t.stopPx = isDeskPrice(ls.placedStop) ? ls.placedStop : stopFor(ls.level, leg, config.tick, rangeOf(st.day));
                t.note = noteFor(t, st.day.regime);
                trades << t;
                ls.inTrade = true;
                // Taken right after the append, so it is the index of the new trade.
                ls.tradeIdx = trades.size() - 1;
                ls.resting = false;
                ls.orderId = 0;
                ++ls.touches;
                return true;
            }
        }
        return false;
    }
    if (bracketLeg && kind != QLatin1String("LMT") && kind != QLatin1String("STP"))
        return false;

    // An open trade this fill could close. The distance is from the fill to the nearer of its
    // target and stop.
    struct Candidate {
        SessionState* st; // null for an open trade no level state holds (restored without its day)
        int li;
        int tradeIdx;
        double stop;
        double distance;
    };
    QList<Candidate> open;
    QList<bool> linked(trades.size(), false);
    for (SessionState& st : states) {
        for (int li = 0; li < st.levelStates.size(); ++li) {
            LevelState& ls = st.levelStates[li];
            if (!ls.inTrade || ls.tradeIdx < 0 || ls.tradeIdx >= trades.size())
                continue;
            // Set before the side and exit tests, so a trade that has a level state is never taken
            // up again by the loop for trades without one.
            linked[ls.tradeIdx] = true;
            const DeskTrade& t = trades[ls.tradeIdx];
            // Only the opposite side closes a trade: a sell for a long, a buy for a short.
            if (t.isLong == buy || t.exitAt != 0)
                continue;
            const DeskLeg& leg = coreLegOf(config, st.sessionIdx, ls.legIdx);
            // The bracket armed at entry decides; a later range can no longer move it.
            const double target =
                isDeskPrice(t.targetPx)
                    ? t.targetPx
                    : desk::roundToTick(t.isLong ? t.entryPx + leg.targetPts : t.entryPx - leg.targetPts, config.tick);
            const double stop = isDeskPrice(t.stopPx) ? t.stopPx : stopFor(ls.level, leg, config.tick, rangeOf(st.day));
            open << Candidate{&st, li, ls.tradeIdx, stop, std::min(std::abs(price - target), std::abs(price - stop))};
        }
    }
    // A trade whose level state did not come back still exits by the bracket it was given.
    for (int i = 0; i < trades.size(); ++i) {
        const DeskTrade& t = trades[i];
        if (linked[i] || t.exitAt != 0 || t.isLong == buy)
            continue;
        // A missing price is replaced by the fill's own, which makes the distance 0 and puts such
        // a trade ahead in the choice below.
        const double target = isDeskPrice(t.targetPx) ? t.targetPx : price;
        const double stop = isDeskPrice(t.stopPx) ? t.stopPx : price;
        open << Candidate{nullptr, -1, i, t.stopPx, std::min(std::abs(price - target), std::abs(price - stop))};
    }
    if (open.isEmpty())
        return false;
    // A bracket fill closes just the nearest trade: with long targets at 5011 and 5031, a fill at
    // 5011 takes the first. A flattening fill closes every candidate, since the book holds nothing
    // afterwards.
    if (bracketLeg) {
        const auto best = std::min_element(
            open.cbegin(), open.cend(), [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        const Candidate c = *best;
        open = {c};
    }
    // Stored with the trade in English and translated where a trade line is shown.
    const QString result = !bracketLeg                    ? QStringLiteral(QT_TR_NOOP("flat"))
                           : kind == QLatin1String("LMT") ? QStringLiteral(QT_TR_NOOP("target"))
                                                          : QStringLiteral(QT_TR_NOOP("stop"));
    for (const Candidate& c : open) {
        if (c.st) {
            LevelState& ls = c.st->levelStates[c.li];
            closeTrade(ls, coreLegOf(config, c.st->sessionIdx, ls.legIdx), price, result, c.stop, timeMs,
                       c.st->day.regime);
        } else {
            closeTradeAt(c.tradeIdx, price, result, c.stop, timeMs, QString());
        }
    }
    return true;
}

// Handles what must happen even when no print arrives. It covers every begun session, not only the
// active one, so a session whose end passed without a tick is still closed.
QList<AutoDeskCore::Order> AutoDeskCore::onClock(int minute, int64_t) {
    QList<Order> out;
    for (SessionState& st : states) {
        if (st.day.date.isEmpty() || st.closed || st.sessionIdx >= config.sessions.size())
            continue;
        const DeskSession& s = config.sessions[st.sessionIdx];
        const int m = sessMinute(s, minute);
        // Past the arming limit but before the end, only unfilled entries go; an open trade keeps
        // its bracket.
        if (s.from <= m && m < s.to && m >= s.armUntil) {
            for (LevelState& ls : st.levelStates)
                if (ls.resting && !ls.inTrade) {
                    pullResting(ls, st.sessionIdx, out);
                    ls.reason = QStringLiteral("no new entries after %1").arg(desk::hhmm(s.armUntil % 1440));
                }
        } else if (m >= s.to && m >= s.from) {
            out << closeSession(st.sessionIdx);
        }
    }
    return out;
}

// Closes a session once; a second call returns no orders. Cancels come before the flatten, and one
// flatten serves however many levels are in a trade. Those levels stay in their trades until the
// flattening fill reaches onFill.
QList<AutoDeskCore::Order> AutoDeskCore::closeSession(int sessionIdx) {
    QList<Order> out;
    if (sessionIdx < 0 || sessionIdx >= states.size())
        return out;
    SessionState& st = states[sessionIdx];
    if (st.day.date.isEmpty() || st.closed)
        return out;
    st.closed = true;
    bool anyInTrade = false;
    for (LevelState& ls : st.levelStates) {
        pullResting(ls, sessionIdx, out);
        ls.reason = QStringLiteral(QT_TR_NOOP("session closed"));
        anyInTrade = anyInTrade || ls.inTrade;
    }
    if (anyInTrade) {
        Order f;
        f.kind = Order::Flatten;
        f.sessionIdx = sessionIdx;
        out << f;
    }
    return out;
}

// 1 gives "one point", 10 gives "ten points", 12 gives "12 points" and 2.5 gives "2.50 points".
// The small tolerance lets a difference such as 2.9999999999 still read as three.
QString AutoDeskCore::pointsInWords(double x) {
    static const char* const kWords[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    const double n = std::round(x);
    const bool whole = std::abs(x - n) < 1e-9;
    if (whole && n >= 1 && n <= 10) {
        const int i = static_cast<int>(n);
        return QStringLiteral("%1 point%2").arg(QLatin1String(kWords[i - 1]), i == 1 ? QString() : QStringLiteral("s"));
    }
    return QStringLiteral("%1 points").arg(whole ? numtext::number(n, 'f', 0) : numtext::number(x, 'f', 2));
}

// Builds the whole sentence anew each time, at entry without a result and at exit with one. An
// empty regime drops its phrase.
QString AutoDeskCore::noteFor(const DeskTrade& t, const QString& regime) {
    const QString side = t.isLong ? QStringLiteral("Long") : QStringLiteral("Short");
    const double off = std::abs(t.entryPx - t.levelPx);
    const QString offset = off < 1e-9 ? QStringLiteral("at") : pointsInWords(off) + QStringLiteral(" in front of");
    QString session = QStringLiteral("cash session");
    if (t.session == QLatin1String("london"))
        session = QStringLiteral("London");
    else if (t.session == QLatin1String("asia"))
        session = QStringLiteral("the Asia session");
    const QString regimePhrase =
        regime.isEmpty() ? QString() : QStringLiteral(", ") + regime + QStringLiteral(" gamma");
    // All values go in with a single call, so a percent sign with a digit inside a label is not
    // taken for a placeholder.
    QString note = QStringLiteral("%1 %2 at %3, %4 %5 (%6), %7%8. Veylor desk, paper.")
                       .arg(side, QString::number(t.qty), numtext::number(t.entryPx, 'f', 2), offset, t.label,
                            numtext::number(t.levelPx, 'f', 2), session, regimePhrase);
    if (t.exitAt != 0) {
        QString how = QStringLiteral("Closed");
        if (t.result == QLatin1String("stop"))
            how = QStringLiteral("Stopped");
        else if (t.result == QLatin1String("flat"))
            how = QStringLiteral("Flat at the close");
        else if (t.result == QLatin1String("target"))
            how = QStringLiteral("Target");
        // Whole minutes, rounded down: a trade of 90 seconds reads as 1 min.
        note += QStringLiteral(" %1 at %2: %3 pts in %4 min.")
                    .arg(how, numtext::number(t.exitPx, 'f', 2), desk::pts(t.pts),
                         QString::number((t.exitAt - t.entryAt) / 60000));
    }
    return note;
}

} // namespace quorvane
