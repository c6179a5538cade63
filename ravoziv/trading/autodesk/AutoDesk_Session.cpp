// Beginning each session's day: the gamma walls and regime from the snapshot provider, the
// tape's ranges from the range requester, bounded waits for what the legs need, and the late
// merges of what arrives after the session began.
#include <QStringList>

#include "trading/autodesk/AutoDesk.h"

#include "core/Translation.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Starts each trading session once its inputs are in, and adds to a session already started
// whatever arrives later. maybeBeginSessions does both: it fixes the trade date, asks for the
// ranges, waits a bounded time, then hands a snapshot to the core. An answer stored by supplyRange
// changes no session by itself; the next maybeBeginSessions call turns it into levels through
// rangeLevelsFor. The asked-for key, the stored ranges and the wait counter are single members
// shared by the sessions, so they describe one session at a time.
bool deskSessionNamesAny(const DeskSession& s, std::initializer_list<const char*> keys) {
    for (const DeskLeg& l : s.legs)
        for (const char* k : keys)
            if (l.levels.contains(QLatin1String(k)))
                return true;
    return false;
}

bool deskSessionNamesKey(const DeskSession& s, const QString& key) {
    for (const DeskLeg& l : s.legs)
        if (l.levels.contains(key))
            return true;
    return false;
}

// The levels as the log file keeps them, or, shown, in the trader's language.
QString deskLevelsText(const QList<DeskLevel>& levels, bool shown = false) {
    QStringList parts;
    for (const DeskLevel& l : levels)
        parts << QStringLiteral("%1 %2").arg(shown ? tr_(l.label) : l.label, numtext::number(l.price, 'f', 2));
    return parts.join(QStringLiteral(" · "));
}

// Compares keys only, so a level that comes back at another price still counts as known and does
// not make a snapshot look new.
bool deskDayKnowsKey(const DaySnapshot& day, const QString& key) {
    for (const DeskLevel& l : day.levels)
        if (l.key == key)
            return true;
    return false;
}

} // namespace

// Drops the levels that no leg of the session names. This matters to the wait in
// maybeBeginSessions, which ends as soon as the list is not empty: an unneeded wall must not end
// it. The date is left unset for the caller to fill in.
DaySnapshot AutoDesk::wallSnapshot(const DeskSession& session) const {
    DaySnapshot snap;
    if (!snapshotProvider)
        return snap;
    const DaySnapshot given = snapshotProvider(core.config.symbol);
    snap.regime = given.regime;
    for (const DeskLevel& l : given.levels)
        if (deskSessionNamesKey(session, l.key))
            snap.levels << l;
    return snap;
}

// Meant to be called repeatedly. An early return leaves the session unstarted, and the next call
// goes through the same checks again with whatever has arrived since.
void AutoDesk::maybeBeginSessions(int minute, qint64 ms) {
    QString date;
    int weekday = 0;
    etMinuteNow(ms, &date, &weekday);
    const int si = core.activeSession(minute);
    if (core.config.sessions.isEmpty() || si < 0 || si >= core.states.size())
        return;
    const DeskSession& session = core.config.sessions[si];
    QString T;
    int W = 0;
    tradeDateFor(session, minute, date, weekday, &T, &W);
    // The weekday tested is that of the trade date, not of the calendar day, because the two can
    // differ for a session that belongs to another day.
    if (W < 1 || W > 5)
        return;
    // A session of a half day that would begin after the day's sessions closed is not begun:
    // begun, it would open and close in one tick, its levels announced for nothing.
    if (const int cutoff = halfDayCutoffMinute(date); T == date && cutoff >= 0 && minute >= cutoff)
        return;
    const int m = AutoDeskCore::sessMinute(session, minute);

    bool needsRanges = deskSessionNamesAny(session, {"on_high", "on_low", "asia_high", "asia_low", "yd_high", "yd_low",
                                                     "prev_close_buy", "prev_close_sell"});
    // A leg that must stay inside the range needs the overnight high and low even when the session
    // names no range level at all.
    for (const DeskLeg& l : session.legs)
        needsRanges = needsRanges || l.insideRange;
    const bool needsWalls = deskSessionNamesAny(session, {"call_wall", "put_wall", "gex_flip_buy", "gex_flip_sell"});
    bool needsRegime = false;
    for (const DeskLeg& l : session.legs)
        needsRegime = needsRegime || l.regime != QLatin1String("any");

    const QString key = QStringLiteral("%1:%2").arg(T, session.id);
    if (needsRanges && key != rangeAskedFor && rangeRequester) {
        // The key is stored and the old ranges are cleared before the request goes out, so an
        // answer delivered during the call itself is accepted and not wiped afterwards. The stored
        // key also keeps later ticks from asking again for the same date and session.
        rangeAskedFor = key;
        rangeReady = false;
        ranges = Ranges();
        rangeRequester(core.config.symbol, T);
    }

    AutoDeskCore::SessionState& st = core.states[si];
    if (st.day.date.isEmpty() || st.day.date != T) {
        DaySnapshot snap;
        if ((needsWalls || needsRegime) && snapshotProvider)
            snap = wallSnapshot(session);
        // One named wall is enough to start; the others can join through the later merge. With
        // from at 570, ticks up to minute 659 return here while no wall is known, and minute 660
        // goes on without walls. The message comes on ticks 1, 61, 121 and so on.
        if (needsWalls && snap.levels.isEmpty()) {
            ++waitTicks;
            if (waitTicks % 60 == 1)
                sayLine("Waiting for the morning walls (%1)…", core.config.symbol);
            if (m < session.from + 90)
                return;
            sayLine("No walls by %1; the %2 session trades its other levels only.", desk::hhmm(minute), session.id);
        }
        // Only a session without walls waits here, for 20 minutes at most. One that also needs
        // walls starts as soon as they are in, and its ranges are merged below when they come.
        if (needsRanges && !needsWalls && !rangeReady) {
            ++waitTicks;
            if (waitTicks % 60 == 1)
                sayLine("Waiting for the %1 levels (the tape's ranges)…", session.id);
            if (m < session.from + 20)
                return;
        }
        snap.date = T;
        if (needsRanges && rangeReady) {
            const DaySnapshot rl = rangeLevelsFor(session, T);
            snap.levels << rl.levels;
            snap.rangeHigh = rl.rangeHigh;
            snap.rangeLow = rl.rangeLow;
        }
        core.beginSession(si, snap);
        waitTicks = 0;
        const char* const format = "%1 session open for %2 · %3 gamma · %4.";
        say(QString::fromUtf8(format).arg(session.id, T, snap.regime.isEmpty() ? QStringLiteral("unknown") : snap.regime,
                                          snap.levels.isEmpty() ? QStringLiteral("no levels yet")
                                                                : deskLevelsText(snap.levels)),
            tr_(format).arg(session.id, T, snap.regime.isEmpty() ? tr_("unknown") : tr_(snap.regime),
                            snap.levels.isEmpty() ? tr_("no levels yet") : deskLevelsText(snap.levels, true)));
        persist();
        exportDirty = true;
        emit changed();
        return;
    }

    // Looks for late walls at most once per minute, and only until the session stops arming.
    // Without the minute check, the provider would be called on each tick.
    if ((needsWalls || needsRegime) && snapshotProvider && m < session.armUntil && minute != lastSnapshotMinute) {
        lastSnapshotMinute = minute;
        DaySnapshot snap = wallSnapshot(session);
        snap.date = T;
        QList<DeskLevel> fresh;
        for (const DeskLevel& l : snap.levels)
            if (!deskDayKnowsKey(st.day, l.key))
                fresh << l;
        // Only a first regime counts as news. Once the day has one, a different value from the
        // provider triggers no merge by itself.
        const bool newRegime = st.day.regime.isEmpty() && !snap.regime.isEmpty();
        if (!fresh.isEmpty() || newRegime) {
            core.beginSession(si, snap);
            if (!fresh.isEmpty())
                sayLevelsIn(session.id, deskLevelsText(fresh), deskLevelsText(fresh, true));
            if (newRegime)
                sayLine("%1 regime in: %2 gamma.", session.id, snap.regime);
            persist();
            exportDirty = true;
            emit changed();
        }
    }
    if (needsRanges && rangeReady) {
        const DaySnapshot rl = rangeLevelsFor(session, T);
        const AutoDeskCore::SessionState& now = core.states[si];
        bool merge = false;
        bool allKnown = true;
        for (const DeskLevel& l : rl.levels)
            allKnown = allKnown && deskDayKnowsKey(now.day, l.key);
        // Either an unknown level or a first usable range high causes a merge. The second case
        // serves sessions whose legs use the range without naming its levels: their list is empty,
        // so allKnown stays true.
        if (!allKnown)
            merge = true;
        else if (core.isDeskPrice(rl.rangeHigh) && !core.isDeskPrice(now.day.rangeHigh))
            merge = true;
        if (merge) {
            core.beginSession(si, rl);
            sayLevelsIn(session.id, deskLevelsText(rl.levels), deskLevelsText(rl.levels, true));
            persist();
            exportDirty = true;
            emit changed();
        }
    }
}

// A high and low pair is added only when both prices are usable, so half a range yields no level.
// Highs are marked as sell levels and lows as buy levels.
DaySnapshot AutoDesk::rangeLevelsFor(const DeskSession& session, const QString& tradeDate) const {
    DaySnapshot d;
    d.date = tradeDate;
    const auto both = [this](double high, double low) { return core.isDeskPrice(high) && core.isDeskPrice(low); };
    // The overnight bounds are set whether or not a level is named, since legs restricted to the
    // inside of the range depend on them.
    if (both(ranges.overnightHigh, ranges.overnightLow)) {
        d.rangeHigh = ranges.overnightHigh;
        d.rangeLow = ranges.overnightLow;
    }
    const Ranges& r = ranges;
    if (deskSessionNamesKey(session, QStringLiteral("on_high")) && both(r.overnightHigh, r.overnightLow))
        d.levels << DeskLevel{QStringLiteral("on_high"), QStringLiteral(QT_TR_NOOP("the overnight high")), r.overnightHigh, false}
                 << DeskLevel{QStringLiteral("on_low"), QStringLiteral(QT_TR_NOOP("the overnight low")), r.overnightLow, true};
    if (deskSessionNamesKey(session, QStringLiteral("asia_high")) && both(r.asiaHigh, r.asiaLow))
        d.levels << DeskLevel{QStringLiteral("asia_high"), QStringLiteral(QT_TR_NOOP("the Asia high")), r.asiaHigh, false}
                 << DeskLevel{QStringLiteral("asia_low"), QStringLiteral(QT_TR_NOOP("the Asia low")), r.asiaLow, true};
    if (deskSessionNamesKey(session, QStringLiteral("yd_high")) && both(r.yesterdayHigh, r.yesterdayLow))
        d.levels << DeskLevel{QStringLiteral("yd_high"), QStringLiteral(QT_TR_NOOP("yesterday's high")), r.yesterdayHigh, false}
                 << DeskLevel{QStringLiteral("yd_low"), QStringLiteral(QT_TR_NOOP("yesterday's low")), r.yesterdayLow, true};
    // One price gives two levels with separate keys, a buy and a sell, so legs can use the close
    // from either side.
    if (deskSessionNamesKey(session, QStringLiteral("prev_close_buy")) && core.isDeskPrice(r.yesterdayClose))
        d.levels << DeskLevel{QStringLiteral("prev_close_buy"), QStringLiteral(QT_TR_NOOP("yesterday's close")), r.yesterdayClose,
                              true}
                 << DeskLevel{QStringLiteral("prev_close_sell"), QStringLiteral(QT_TR_NOOP("yesterday's close")), r.yesterdayClose,
                              false};
    return d;
}

void AutoDesk::supplyRange(const QString& date, const Ranges& given) {
    // The asked-for key has the form "2024-03-05:cash", so the date and colon must be its prefix.
    // An answer for another day is dropped, as is one that arrives while nothing has been asked
    // for.
    if (date.isEmpty() || !rangeAskedFor.startsWith(date + QLatin1Char(':')))
        return;
    rangeReady = true;
    ranges = given;
}

} // namespace quorvane
