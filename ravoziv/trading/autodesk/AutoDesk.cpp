// The desk's driver: rules from the settings, the New York clock, prints in, orders out on the
// desk's paper book, fills back, arming, the status line and what it says. The state file and
// the track record are in AutoDesk_State.cpp, the start of each session in AutoDesk_Session.cpp.
#include "trading/autodesk/AutoDesk.h"

#include "core/PreferenceReaders.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QSettings>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <utility>

#include "core/numtext.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "selftest/FixedClock.h"
#include "trading/paper/PaperTradingEngine.h"
#include "voice/SquawkEngine.h"

namespace quorvane {

namespace {

QString deskPx(double x) { return numtext::number(x, 'f', 2); }

// The sign goes before the dollar sign and the cents are rounded away: -125 gives -$125.
QString deskUsd(double usd) {
    return (usd < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + numtext::number(std::abs(usd), 'f', 0);
}

} // namespace

// The order counts: default rules, then the stored ones, then the saved state, which is restored
// with the rules already in place. The armed flag is set directly, not through setArmed, so a
// start neither announces an arming nor rewrites the setting. Quiet tape is counted from here
// until the first accepted print.
AutoDesk::AutoDesk(QObject* parent, const AutoDeskHooks& hooks)
    : QObject(parent), m_clock(hooks.clock), m_stateFileOverride(hooks.stateFile) {
    core.setConfig(DeskConfig::defaults());
    reloadSettings();
    restore();
    core.armed = prefs::storedFlag(QSettings().value(QStringLiteral("autodesk/armed")), false);
    m_tapeSinceMs = nowMs();
    connect(&timer, &QTimer::timeout, this, &AutoDesk::tick);
    timer.start(1000);
}

AutoDesk::~AutoDesk() = default;

PaperTradingEngine* AutoDesk::engine() const { return m_engine.data(); }

// A clock given in the hooks wins over the fixed or wall clock. The desk's decisions, stamps and
// ages all read the time here, so a test can move them together.
int64_t AutoDesk::nowMs() const { return m_clock ? m_clock() : fixedOrWallNowMs(); }

// The first text is the English one, the second the translated one for display; callers build both
// from the same values.
void AutoDesk::say(const QString& text, const QString& shown) { emit logLine(text, shown); }

void AutoDesk::sayLevelsIn(const QString& sessionId, const QString& levels, const QString& shownLevels) {
    const char* const format = "%1 levels in: %2.";
    say(QString::fromUtf8(format).arg(sessionId, levels), tr_(format).arg(sessionId, shownLevels));
}

QString AutoDesk::shownFormat(const char* format) { return tr_(format); }

// The tick goes along with each price because spokenPrice words a price by its instrument's tick.
QString AutoDesk::spokenBracket(double target, double stop, double tick) {
    return QStringLiteral("Target — %1. Stop — %2.")
        .arg(SquawkEngine::spokenPrice(target, tick), SquawkEngine::spokenPrice(stop, tick));
}

QString AutoDesk::spokenArmed() { return QStringLiteral("I've got your levels. I'll call the crosses."); }

// Builds a complete rule set in a local and hands it to the core once at the end. Empty settings
// text leaves the defaults; text that is not a JSON object is read as an empty object.
void AutoDesk::reloadSettings() {
    DeskConfig rules = DeskConfig::defaults();
    QSettings settings;
    const QString text = settings.value(QStringLiteral("autodesk/rules")).toString().trimmed();
    if (!text.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        bool ok = true;
        rules = DeskConfig::fromJson(doc.isObject() ? doc.object() : QJsonObject(), &ok);
        if (!ok)
            sayLine("autodesk/rules had a field out of range; the researched defaults stand for that field.");
    }
    // The environment list is applied after the stored rules, so it narrows whatever they allow
    // and cannot add a session or a leg.
    const QString list = qEnvironmentVariable("QUORVANE_AUTODESK_SESSIONS").trimmed();
    if (!list.isEmpty()) {
        rules = applySessionAllowList(rules, list);
        QStringList open;
        for (const DeskSession& s : rules.sessions) {
            // A session whose arming window is empty is how applySessionAllowList marks one as
            // shut, so it is left out of the announced list.
            if (s.from >= s.armUntil)
                continue;
            QStringList legs;
            for (const DeskLeg& l : s.legs)
                legs << l.id;
            open << QStringLiteral("%1 (%2)").arg(s.id, legs.join(QStringLiteral(", ")));
        }
        const char* const format = "QUORVANE_AUTODESK_SESSIONS=%1 — trading only: %2.";
        const QString sessions = open.join(QStringLiteral("; "));
        say(QString::fromUtf8(format).arg(list, open.isEmpty() ? QStringLiteral("nothing") : sessions),
            tr_(format).arg(list, open.isEmpty() ? tr_("nothing") : sessions));
    }
    core.setConfig(rules);
    exportPath = settings.value(QStringLiteral("autodesk/export_path")).toString().trimmed();
}

// Entries are a session id, which keeps the whole session, or id.leg, which keeps single legs;
// case and outer spaces do not count. With sessions am and pm, the list "am.x" leaves am with leg
// x and shuts pm. A shut session stays in the list with armUntil set to from, because states and
// orders refer to sessions by index and removing one would shift the rest.
DeskConfig AutoDesk::applySessionAllowList(DeskConfig rules, const QString& list) {
    QStringList parts;
    for (const QString& p : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed().toLower();
        if (!t.isEmpty())
            parts << t;
    }
    // A list of nothing but commas and spaces restricts nothing; the rules come back as they were.
    if (parts.isEmpty())
        return rules;
    for (DeskSession& s : rules.sessions) {
        const QString id = s.id.trimmed().toLower();
        // The bare id is tested before the leg entries, so "am,am.x" keeps all of am's legs.
        if (parts.contains(id))
            continue;
        QStringList names;
        const QString prefix = id + QLatin1Char('.');
        for (const QString& p : parts)
            if (p.startsWith(prefix))
                names << p.mid(prefix.size());
        QList<DeskLeg> kept;
        for (const DeskLeg& l : s.legs)
            if (names.contains(l.id.trimmed().toLower()))
                kept << l;
        // If the named legs match none of the session's own, the session is shut like one that was
        // not named; it does not fall back to all its legs.
        if (!kept.isEmpty())
            s.legs = kept;
        else
            s.armUntil = s.from;
    }
    return rules;
}

// Returns the minute of the New York day, so 09:30 is 570. The date comes as ISO text, which
// compares directly with the stored trade dates; the weekday counts from Sunday as 0. Either
// pointer may be null.
int AutoDesk::etMinuteNow(qint64 ms, QString* date, int* weekday) {
    const NewYorkTime t = newYorkTime(ms / 1000);
    if (date)
        *date = QStringLiteral("%1-%2-%3")
                    .arg(static_cast<int>(t.date.year()), 4, 10, QLatin1Char('0'))
                    .arg(static_cast<unsigned>(t.date.month()), 2, 10, QLatin1Char('0'))
                    .arg(static_cast<unsigned>(t.date.day()), 2, 10, QLatin1Char('0'));
    if (weekday)
        *weekday = static_cast<int>(t.weekday.c_encoding());
    return t.minute;
}

// The evening part of a session that runs past midnight belongs to the next day's trade date. For
// a session from 18:00 (1080) with an end above 1440, Monday 18:30 is minute 1110 and gives
// Tuesday; Tuesday 02:00 is minute 120, below from, and keeps Tuesday. Both halves so share one
// date. Saturday, 6, wraps to Sunday, 0.
void AutoDesk::tradeDateFor(const DeskSession& session, int minute, const QString& date, int weekday,
                            QString* tradeDate, int* tradeWeekday) {
    if (session.to > 1440 && minute >= session.from) {
        *tradeDate = QDate::fromString(date, Qt::ISODate).addDays(1).toString(Qt::ISODate);
        *tradeWeekday = (weekday + 1) % 7;
    } else {
        *tradeDate = date;
        *tradeWeekday = weekday;
    }
}

// Has a side effect: the first dated contract asked about can become the one the desk follows,
// after which other contracts of the same root are turned away until the book reports a different
// binding.
bool AutoDesk::symbolIsDesks(const QString& symbol) {
    const QString key = core.config.symbol.toUpper();
    const QString s = symbol.toUpper();
    if (!PaperTradingEngine::symbolMatches(key, s))
        return false;
    // The bare root, and a matching symbol that does not extend the root's text, pass without a
    // contract check. With root ES, ES passes here while ESU6 goes on to be compared with the
    // bound contract.
    if (s == key || s.size() <= key.size() || !s.startsWith(key))
        return true;
    // One dated contract per root, the one the book follows; until the book has seen one, the
    // first the desk sees.
    const QString bound = m_engine ? m_engine->boundContract(key) : QString();
    // The book's binding replaces the desk's own whenever it has one, so the two cannot follow
    // different contracts.
    if (!bound.isEmpty())
        m_boundContract = bound;
    if (m_boundContract.isEmpty())
        m_boundContract = s;
    return m_boundContract == s;
}

// Runs each second. Sessions are begun first so that the clock rules below act on today's states.
// Beginning needs the desk armed; the closes and cutoffs do not, so a trade left open after
// disarming is still closed on time.
void AutoDesk::tick() {
    const int64_t now = nowMs();
    QString date;
    const int minute = etMinuteNow(now, &date, nullptr);
    if (core.armed)
        maybeBeginSessions(minute, now);
    QList<AutoDeskCore::Order> orders = halfDayCloses(minute, date);
    orders << core.onClock(minute, now);
    if (!orders.isEmpty()) {
        // One line speaks for the whole batch and takes its session from the first order; the
        // bounds checks leave the id empty if that index fits no session.
        const int si = orders.front().sessionIdx;
        const QString id = si >= 0 && si < core.config.sessions.size() ? core.config.sessions[si].id : QString();
        // A closed session means this batch ends it; otherwise the batch is the entry cutoff,
        // which pulls resting entries and leaves the session running.
        if (si >= 0 && si < core.states.size() && core.states[si].closed) {
            bool flatten = false;
            for (const AutoDeskCore::Order& o : orders)
                flatten = flatten || o.kind == AutoDeskCore::Order::Flatten;
            const char* const format = "%1 — the %2 session is done: resting orders cancelled%3.";
            const char* const flattened = ", the open trade flattened";
            say(QString::fromUtf8(format).arg(desk::hhmm(minute), id, flatten ? QString::fromUtf8(flattened) : QString()),
                tr_(format).arg(desk::hhmm(minute), id, flatten ? tr_(flattened) : QString()));
        } else {
            const QString count = QString::number(orders.size());
            say(QStringLiteral("%1 — %2 cutoff: %3 resting entr%4 pulled, no new entries today.")
                    .arg(desk::hhmm(minute), id, count, orders.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies")),
                trCount("%1 — %2 cutoff: %3 resting entry pulled, no new entries today.",
                        "%1 — %2 cutoff: %3 resting entries pulled, no new entries today.", orders.size())
                    .arg(desk::hhmm(minute), id, count));
        }
        // Orders go to the book before the state is saved, so the file holds the outcome of the
        // cancels and flattens.
        applyOrders(orders);
        persist();
        exportDirty = true;
        emit changed();
    }
    // A fingerprint of the levels catches changes that caused no order, such as a new touch. A
    // level contributes key, touches and state, for instance "k|2|a;" for one touched twice with
    // an entry resting. The export is marked stale only when the text differs from the last one.
    QString print;
    for (const AutoDeskCore::SessionState& st : core.states)
        for (const AutoDeskCore::LevelState& ls : st.levelStates) {
            const QString state = ls.inTrade   ? QStringLiteral("t")
                                  : ls.resting ? QStringLiteral("a")
                                  : ls.done    ? QStringLiteral("d")
                                               : ls.reason;
            print += ls.level.key + QLatin1Char('|') + QString::number(ls.touches) + QLatin1Char('|') + state +
                     QLatin1Char(';');
        }
    if (print != levelFingerprint) {
        levelFingerprint = print;
        exportDirty = true;
    }
    // Keeps exports about two seconds apart: the dirty mark stays set through a tick that comes
    // too early, and a later tick writes the file.
    if (exportDirty && now - lastExportMs > 1999)
        exportNow();
    // A feed gone quiet sends no changes of its own: the window hears of it from the clock.
    if (const QString quiet = quietTapeAge(now); quiet != m_quietShown) {
        m_quietShown = quiet;
        emit changed();
    }
}

// Minute of the day at which a half day's sessions close, or -1 on a full day or for a date that
// does not parse. A 13:00 close is minute 780; less the five-minute lead it gives 775, which is
// 12:55.
int AutoDesk::halfDayCutoffMinute(const QString& date) {
    const QDate day = QDate::fromString(date, Qt::ISODate);
    const int early = day.isValid() ? usMarketEarlyCloseMinute(day.year(), day.month(), day.day()) : -1;
    return early < 0 ? -1 : early - kHalfDayCloseLeadMin;
}

QList<AutoDeskCore::Order> AutoDesk::halfDayCloses(int minute, const QString& date) {
    QList<AutoDeskCore::Order> out;
    // The futures halt a quarter hour after a half day's 13:00 cash close and stay shut until
    // the next session: a trade still open then is carried to the reopen. Each session of the
    // day closes five minutes before the cash close, as 15:55 stands to 16:00, while the tape
    // still prints to fill its flatten.
    const int cutoff = halfDayCutoffMinute(date);
    if (cutoff < 0 || minute < cutoff)
        return out;
    for (int si = 0; si < core.states.size() && si < core.config.sessions.size(); ++si) {
        const DeskSession& s = core.config.sessions[si];
        // The clock minute is put on the session's own scale first, since a session running past
        // midnight has an end above 1440 and a plain comparison would miss its morning part.
        const int m = AutoDeskCore::sessMinute(s, minute);
        // The date test spares a session already begun for another trade date, such as an evening
        // one that belongs to tomorrow; the range test takes from inclusive and to exclusive.
        if (core.states[si].day.date == date && s.from <= m && m < s.to)
            out << core.closeSession(si);
    }
    return out;
}

// Empty means there is nothing to report. Silence counts only while the desk is armed, has lasted
// kQuietTapeMs and falls inside a session begun for its trade date, so a closed market is not
// shown as a stalled feed.
QString AutoDesk::quietTapeAge(int64_t now) const {
    if (!core.armed || now - m_tapeSinceMs < kQuietTapeMs)
        return QString();
    QString date;
    int weekday = 0;
    const int minute = etMinuteNow(now, &date, &weekday);
    const int si = core.activeSession(minute);
    if (si < 0 || si >= core.states.size())
        return QString();
    QString tradeDate;
    int tradeWeekday = 0;
    tradeDateFor(core.config.sessions[si], minute, date, weekday, &tradeDate, &tradeWeekday);
    if (!core.sessionBegun(si, tradeDate))
        return QString();
    // Minutes are not carried into hours: 125 seconds read 2:05 and 3725 seconds read 62:05.
    const int64_t secs = (now - m_tapeSinceMs) / 1000;
    return QStringLiteral("%1:%2").arg(secs / 60).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

// The path of a print: filter, quiet-tape bookkeeping, the core's decision, then messages and
// orders. The core reports no events, so this method compares the session before and after the
// call to learn what the print changed.
void AutoDesk::onPrint(const QString& symbol, double price) {
    // symbolIsDesks stands last because it may bind a contract; a print that arrives while
    // disarmed, without a book or at an unusable price must not choose one.
    if (!core.armed || !core.isDeskPrice(price) || !m_engine || !symbolIsDesks(symbol))
        return;
    const int64_t now = nowMs();
    // The tape is back after a quiet spell (a feed that stalled or reconnected): said once, and
    // the window drops its quiet mark with this print rather than at the next second.
    if (const QString quiet = quietTapeAge(now); !quiet.isEmpty()) {
        sayLine("%1 tape back after %2 without a print.", core.config.symbol, quiet);
        m_quietShown.clear();
        // Before the window hears of it: its quiet mark reads this stamp.
        m_tapeSinceMs = now;
        emit changed();
    }
    // Stamped after the quiet check above: stamping earlier would make the age zero and the return
    // of the tape would go unsaid.
    m_tapeSinceMs = now;
    const int minute = etMinuteNow(now, nullptr, nullptr);
    const int si = core.activeSession(minute);
    const bool active = si >= 0 && si < core.states.size();
    // Remembered before the core sees the print; the comparisons below rest on these two values.
    const qsizetype before = active ? core.states[si].levelStates.size() : 0;
    const bool ibBefore = active && core.states[si].ibDone;
    const QList<AutoDeskCore::Order> orders = core.onPrint(price, minute, now);
    if (active) {
        const AutoDeskCore::SessionState& st = core.states[si];
        const QString id = core.config.sessions[si].id;
        // ibDone turning true during this print makes the notice a single one per session. The
        // first minute is taken modulo 1440 because it may be counted past midnight, while hhmm is
        // to show a clock time.
        if (!ibBefore && st.ibDone && st.ibLate)
            sayLine("%1 — the desk saw its first %2 print at %3, after the opening half hour began: no "
                    "opening-range levels this session, those legs sit out.",
                    desk::hhmm(minute), id, desk::hhmm(st.ibFirstMinute % 1440));
        // The core appends new levels, so those from the old count onward are the ones to
        // announce.
        if (st.levelStates.size() > before) {
            QStringList added;
            QStringList shown;
            for (qsizetype i = before; i < st.levelStates.size(); ++i) {
                const DeskLevel& l = st.levelStates[i].level;
                added << QStringLiteral("%1 %2").arg(l.label, deskPx(l.price));
                shown << QStringLiteral("%1 %2").arg(tr_(l.label), deskPx(l.price));
            }
            sayLevelsIn(id, added.join(QStringLiteral(" · ")), shown.join(QStringLiteral(" · ")));
            persist();
            exportDirty = true;
            emit changed();
        }
    }
    // Saved again after the orders are placed, because applyOrders hands the core the order ids,
    // and attach() needs them after a restart to recognise entries still working.
    if (!orders.isEmpty()) {
        applyOrders(orders);
        persist();
        exportDirty = true;
        emit changed();
    }
}

void AutoDesk::applyOrders(const QList<AutoDeskCore::Order>& orders) {
    if (!m_engine)
        return;
    // A flatten may fill at once and book its fill before the rest of the list runs; the core
    // settled its states for the whole list before this started.
    const QPointer<PaperTradingEngine> engine = m_engine;
    for (const AutoDeskCore::Order& o : orders) {
        // The guarded pointer turns null if the engine is destroyed while a signal raised by an
        // earlier order is handled; the rest of the list is then dropped.
        if (!engine)
            return;
        switch (o.kind) {
        case AutoDeskCore::Order::Flatten:
            engine->flatten(core.config.symbol, core.config.tick);
            break;
        case AutoDeskCore::Order::Cancel:
            engine->cancel(o.orderId);
            break;
        // What is neither a flatten nor a cancel is an entry. Target and stop are sent as absolute
        // prices along with it.
        default: {
            const uint64_t id = engine->submitAbs(core.config.symbol, o.buy, o.qty, o.price, false, false, o.target,
                                                  o.stop, core.config.tick);
            // Reported even when the id is 0, the engine's refusal, so that the core hears of a
            // failed placement as well as a good one.
            core.orderPlaced(o.sessionIdx, o.levelIdx, id);
            // The side is part of each shown sentence: a bare "buy" or "sell" takes a different
            // word and grammar per language.
            const QString side = o.buy ? QStringLiteral("buy") : QStringLiteral("sell");
            if (id == 0) {
                say(QStringLiteral("The paper engine refused a %1 at %2.").arg(side, deskPx(o.price)),
                    tr_(o.buy ? "The paper engine refused a buy at %1." : "The paper engine refused a sell at %1.")
                        .arg(deskPx(o.price)));
            } else {
                // The label serves only the message, so indexes that fit no level leave it empty
                // and do not hold up the order.
                QString label;
                if (o.sessionIdx >= 0 && o.sessionIdx < core.states.size() && o.levelIdx >= 0 &&
                    o.levelIdx < core.states[o.sessionIdx].levelStates.size())
                    label = core.states[o.sessionIdx].levelStates[o.levelIdx].level.label;
                const QString qty = QString::number(o.qty);
                say(QStringLiteral("Resting: %1 %2 %3 at %4, in front of %5 · target %6 · stop %7.")
                        .arg(side, qty, core.config.symbol, deskPx(o.price), label, deskPx(o.target), deskPx(o.stop)),
                    tr_(o.buy ? "Resting: buy %1 %2 at %3, in front of %4 · target %5 · stop %6."
                              : "Resting: sell %1 %2 at %3, in front of %4 · target %5 · stop %6.")
                        .arg(qty, core.config.symbol, deskPx(o.price), label, deskPx(o.target), deskPx(o.stop)));
            }
            break;
        }
        }
    }
}

// Books a fill that carries no time, order id or resulting position: the first two are left to the
// clock and the default, and the position is what the book holds now.
void AutoDesk::onEngineFill(const QString& symbol, bool buy, int qty, double price, const QString& kind,
                            bool wasBracketChild) {
    if (!m_engine || !symbolIsDesks(symbol))
        return;
    bookFill(symbol, buy, qty, price, kind, wasBracketChild, m_engine->positionFor(symbol).quantity, nowMs());
}

void AutoDesk::onBookFill(const PaperFill& fill) {
    // Advanced before any symbol test, so fills of other instruments also count as seen and are
    // not fetched again by fillsSince() at the next attach.
    if (fill.seq > lastFillSeq)
        lastFillSeq = fill.seq;
    // A trade still open on the instrument of earlier rules has its own symbol and running
    // position. Its fills must be caught here, since symbolIsDesks below would turn them away and
    // the trade would never close.
    if (m_engine && !m_openTradeSymbol.isEmpty() && PaperTradingEngine::symbolMatches(m_openTradeSymbol, fill.symbol)) {
        m_openTradePosition += fill.buy ? fill.qty : -fill.qty;
        bookFill(fill.symbol, fill.buy, fill.qty, fill.price, fill.kind, fill.child, m_openTradePosition, fill.ms,
                 fill.orderId);
        // Once that position is flat or the core has no open trade, the old instrument is
        // forgotten and later fills follow the normal path. The save matters because bookFill has
        // already written the state with the old symbol still set.
        if (m_openTradePosition == 0 || core.openTradeIdx() < 0) {
            m_openTradeSymbol.clear();
            persist();
        }
        return;
    }
    if (!m_engine || !symbolIsDesks(fill.symbol))
        return;
    // The position this fill left, counted fill by fill: when one print fills an entry and its
    // bracket, the book's position is already past both by the time the first is heard.
    m_position += fill.buy ? fill.qty : -fill.qty;
    // Passing the order id lets the core tie the fill to the level whose entry it was, and the
    // fill's own time is kept as the time of the trade.
    bookFill(fill.symbol, fill.buy, fill.qty, fill.price, fill.kind, fill.child, m_position, fill.ms, fill.orderId);
}

// Tells an entry from an exit by whether the core's trade list grew. A fill the core does not
// accept ends here, with no message, save or signal.
void AutoDesk::bookFill(const QString&, bool buy, int qty, double price, const QString& kind, bool child,
                        int positionAfter, int64_t timeMs, uint64_t orderId) {
    const qsizetype before = core.trades.size();
    if (!core.onFill(buy, qty, price, kind, child, positionAfter, timeMs, orderId))
        return;
    const double tick = core.config.tick;
    if (core.trades.size() > before) {
        // The new trade is the last in the list, and its own target and stop are quoted, both in
        // the line and in the spoken bracket.
        const int idx = static_cast<int>(core.trades.size() - 1);
        const DeskTrade& t = core.trades[idx];
        const double target = t.targetPx;
        const double stop = t.stopPx;
        const QString qty = QString::number(t.qty);
        say(QStringLiteral("Filled: %1 %2 %3 at %4, %5 · target %6 · stop %7.")
                .arg(t.isLong ? QStringLiteral("long") : QStringLiteral("short"), qty, core.config.symbol,
                     deskPx(t.entryPx), t.label, deskPx(target), deskPx(stop)),
            tr_(t.isLong ? "Filled: long %1 %2 at %3, %4 · target %5 · stop %6."
                         : "Filled: short %1 %2 at %3, %4 · target %5 · stop %6.")
                .arg(qty, core.config.symbol, deskPx(t.entryPx), tr_(t.label), deskPx(target), deskPx(stop)));
        emit speak(spokenBracket(target, stop, tick));
    } else {
        // The trades just closed are found by their exit time. Zero marks an open trade, so a fill
        // without a time is looked up as 1.
        const int64_t exitAt = timeMs != 0 ? timeMs : 1;
        // The search does not stop at the first match: trades closed by the same fill share an
        // exit time and each gets its own line and tradeClosed.
        for (qsizetype i = core.trades.size() - 1; i >= 0; --i) {
            // A copy, so the trade sent out below stays intact even if a listener changes the
            // list.
            const DeskTrade t = core.trades[i];
            if (t.exitAt != exitAt)
                continue;
            double sum = 0.0;
            int wins = 0;
            int losses = 0;
            // The day's tally covers closed trades of the same trade date, this one included.
            // Results of +4, -2 and 0 give +2 points, one win and one loss; a flat trade counts as
            // neither.
            for (const DeskTrade& x : core.trades) {
                if (x.date != t.date || x.exitAt == 0)
                    continue;
                sum += x.pts;
                wins += x.pts > 0 ? 1 : 0;
                losses += x.pts < 0 ? 1 : 0;
            }
            // Each way out is its own line: the word opens the sentence and its grammar differs.
            const char* const format = t.result == QLatin1String("stop")     ? "Stopped at %1: %2 pts (%3) · today %4 pts, %5W %6L."
                                       : t.result == QLatin1String("target") ? "Target at %1: %2 pts (%3) · today %4 pts, %5W %6L."
                                                                             : "Flat at %1: %2 pts (%3) · today %4 pts, %5W %6L.";
            sayLine(format, deskPx(t.exitPx), desk::pts(t.pts), deskUsd(t.usd), desk::pts(sum), QString::number(wins),
                    QString::number(losses));
            emit tradeClosed(t);
        }
    }
    persist();
    exportDirty = true;
    emit changed();
}

// Brings the desk and the book back into step after a restart. The order is strict: missed fills
// are booked first, then entries are matched to levels, strays are cancelled, and only then is a
// trade without a position written off.
void AutoDesk::attach(PaperTradingEngine* engine) {
    if (engine == m_engine)
        return;
    m_engine = engine;
    if (!engine)
        return;
    connect(engine, &PaperTradingEngine::fillRecorded, this, &AutoDesk::onBookFill);
    const QString sym = core.config.symbol;

    // Fills the book saved after the last one the desk booked (a kill between the two writes)
    // are booked now, each once, at the position each left behind.
    const QList<PaperFill> missed = engine->fillsSince(lastFillSeq);
    // Rewinds to the position before the missed fills. If the book is flat after a missed buy of 1
    // and sell of 1, the start is 0 - 1 + 1 = 0, and the replay below hands the core 1 and then 0,
    // as it would have seen them live.
    int position = engine->positionFor(sym).quantity;
    for (const PaperFill& f : missed)
        if (PaperTradingEngine::symbolMatches(sym, f.symbol))
            position -= f.buy ? f.qty : -f.qty;
    bool changedNow = false;
    // Fills of an earlier trade date find their levels in that date's saved session, put back
    // only while they are booked.
    QHash<int, AutoDeskCore::SessionState> current;
    if (!missed.isEmpty())
        for (const QJsonObject& so : std::as_const(m_earlierSessions)) {
            const int si = core.config.sessionIndex(so.value(QLatin1String("id")).toString());
            // The first saved session for an index wins. A second would otherwise overwrite the
            // stashed current state with an earlier day's.
            if (si < 0 || current.contains(si) || si >= core.states.size())
                continue;
            current.insert(si, core.states[si]);
            restoreSession(si, so, so.value(QLatin1String("date")).toString());
        }
    m_earlierSessions.clear();
    for (const PaperFill& f : missed) {
        lastFillSeq = std::max(lastFillSeq, f.seq);
        if (!PaperTradingEngine::symbolMatches(sym, f.symbol))
            continue;
        position += f.buy ? f.qty : -f.qty;
        const qsizetype n = core.trades.size();
        const int open = core.openTradeIdx();
        // A fill counts as a change if the core accepts it, adds a trade or moves the open trade;
        // any one of them is reason to save.
        if (core.onFill(f.buy, f.qty, f.price, f.kind, f.child, position, f.ms, f.orderId) || n != core.trades.size() ||
            open != core.openTradeIdx())
            changedNow = true;
    }
    // Today's states return once the old fills are booked, so the entry matching below does not
    // see an earlier day's levels.
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        core.states[it.key()] = it.value();

    // Entries of an earlier run: while armed they are pulled; otherwise the desk keeps those
    // still working at the book.
    const QList<PaperOrder> working = engine->ordersFor(sym);
    int cancelled = 0;
    for (const PaperOrder& o : working) {
        // Bracket children are the target and stop of an open trade; pulling them would leave the
        // position unprotected.
        if (o.bracketChild)
            continue;
        bool ours = false;
        // An entry is recognised by side and price, not by id. With a tick of 0.25 the tolerance
        // is 0.1275: enough for rounding, too little to reach the neighbouring tick.
        for (const AutoDeskCore::SessionState& st : core.states)
            for (const AutoDeskCore::LevelState& ls : st.levelStates)
                ours = ours || (ls.level.buy == o.buy && std::abs(ls.entryPx - o.price) <= 0.51 * core.config.tick);
        if (ours && core.armed && engine->cancel(o.id))
            ++cancelled;
    }
    // While armed, every resting mark is cleared, as the entries were just pulled. While disarmed,
    // a mark survives only if the book still has that order id. The claim test below relies on
    // these marks being true.
    for (AutoDeskCore::SessionState& st : core.states)
        for (AutoDeskCore::LevelState& ls : st.levelStates) {
            bool stillWorking = false;
            if (!core.armed)
                for (const PaperOrder& o : engine->ordersFor(sym))
                    stillWorking = stillWorking || (ls.orderId != 0 && o.id == ls.orderId);
            if (!stillWorking) {
                ls.resting = false;
                ls.orderId = 0;
            }
        }
    // An entry that no level state rests any more (one of an earlier trade date, whose sessions
    // are not put back) would fill with no level to trade it and no desk trade to book it. The
    // book is the desk's own, so it goes, armed or not; a close at market is left to fill.
    bool staleGone = false;
    for (const PaperOrder& o : engine->ordersFor(sym)) {
        if (o.bracketChild || o.kind == QLatin1String("MKT"))
            continue;
        bool claimed = false;
        for (const AutoDeskCore::SessionState& st : core.states)
            for (const AutoDeskCore::LevelState& ls : st.levelStates)
                claimed = claimed || (ls.resting && ls.orderId == o.id);
        if (!claimed && engine->cancel(o.id))
            staleGone = true;
    }
    if (staleGone)
        sayLine("Restart: entries of an earlier day that no level rests any more were cancelled.");
    // Entries of an instrument the rules no longer trade (the desk moved from ES to NQ): no
    // level rests them and no fill of theirs would be booked.
    QStringList dropped;
    // Covers other instruments; orders at market are left to fill and bracket children stay with
    // their position.
    for (const QString& other : engine->symbolsWithExposure()) {
        if (PaperTradingEngine::symbolMatches(sym, other))
            continue;
        // The cancel comes before the duplicate test, so a second order on the same instrument is
        // still cancelled while its name is listed once.
        for (const PaperOrder& o : engine->ordersFor(other))
            if (!o.bracketChild && o.kind != QLatin1String("MKT") && engine->cancel(o.id) && !dropped.contains(other))
                dropped << other;
    }
    if (!dropped.isEmpty())
        sayLine("Restart: entries on %1, which the desk no longer trades, were cancelled.",
                dropped.join(QStringLiteral(", ")));
    if (cancelled > 0)
        say(QStringLiteral("Restart: %1 resting order(s) at the desk's entries cancelled before re-arming.")
                .arg(cancelled),
            trCountArg("Restart: %1 resting order at the desk's entries cancelled before re-arming.",
                       "Restart: %1 resting orders at the desk's entries cancelled before re-arming.", cancelled));

    // A trade opened on the instrument of earlier rules is still open while the book holds it.
    if (!m_priorSymbol.isEmpty() && core.openTradeIdx() >= 0 && engine->positionFor(m_priorSymbol).quantity != 0) {
        // From here onBookFill follows this trade by its old symbol, starting from what the book
        // holds. The symbol being set also keeps the write-off below from touching the trade.
        m_openTradeSymbol = m_priorSymbol;
        m_openTradePosition = engine->positionFor(m_priorSymbol).quantity;
        changedNow = true;
    }
    // Only now is a flat book proof that an open trade is gone: its real exit, if the book had
    // one, was booked in the replay above.
    if (engine->positionFor(sym).quantity == 0 && m_openTradeSymbol.isEmpty()) {
        bool zeroed = false;
        for (int i = 0; i < core.trades.size(); ++i) {
            DeskTrade& t = core.trades[i];
            if (t.exitAt != 0)
                continue;
            // Exit at the entry price with zero points keeps the day's sum unchanged and counts as
            // neither win nor loss, while a nonzero exitAt marks the trade closed.
            t.exitPx = t.entryPx;
            t.exitAt = nowMs();
            t.pts = 0;
            t.usd = 0;
            t.result = QStringLiteral(QT_TR_NOOP("restart"));
            t.note = AutoDeskCore::noteFor(t, QString()) +
                     QStringLiteral(" The terminal restarted with this trade open and the paper book came back flat; "
                                    "counted as zero.");
            // The level must let go of the closed trade too, or it would stay in a trade that can
            // no longer exit.
            for (AutoDeskCore::SessionState& st : core.states)
                for (AutoDeskCore::LevelState& ls : st.levelStates)
                    if (ls.inTrade && ls.tradeIdx == i) {
                        ls.inTrade = false;
                        ls.tradeIdx = -1;
                        ls.needAway = true;
                        ls.awayMinute = -1;
                    }
            zeroed = true;
        }
        if (zeroed) {
            sayLine("Restart: the open trade came back flat; recorded as zero.");
            changedNow = true;
        }
    }
    // The starting point for onBookFill, which from now on adds each fill itself and does not ask
    // the book.
    m_position = engine->positionFor(sym).quantity;
    // Missed fills alone are reason enough to save: lastFillSeq has moved, and without the write
    // the next start would replay them.
    if (changedNow || cancelled > 0 || staleGone || !dropped.isEmpty() || !missed.isEmpty()) {
        persist();
        exportDirty = true;
    }
}

void AutoDesk::setArmed(bool on) {
    if (on == core.armed)
        return;
    // The lockout blocks arming only, so disarming works at any time. The hook may be unset, which
    // counts as not locked. changed() goes out although the state stayed the same, so a control
    // already switched on can read it again.
    if (on && riskLocked && riskLocked()) {
        sayLine("Desk not armed — the daily loss limit is hit; trading unlocks at the 18:00 ET session.");
        emit changed();
        return;
    }
    core.armed = on;
    // Kept in the settings under its own key, from which the constructor takes the armed state at
    // the next start.
    QSettings().setValue(QStringLiteral("autodesk/armed"), on);
    if (!on) {
        for (AutoDeskCore::SessionState& st : core.states)
            for (AutoDeskCore::LevelState& ls : st.levelStates) {
                if (!ls.resting)
                    continue;
                // Order id 0 means the book has no such order. The level's marks are cleared in
                // either case, so a later arming starts without stale entries.
                if (ls.orderId != 0 && m_engine)
                    m_engine->cancel(ls.orderId);
                ls.resting = false;
                ls.orderId = 0;
            }
        sayLine("Desk disarmed — resting orders cancelled; an open trade keeps its bracket.");
    } else {
        QStringList sessions;
        for (const DeskSession& s : core.config.sessions)
            sessions << QStringLiteral("%1 %2–%3").arg(s.id, desk::hhmm(s.from), desk::hhmm(s.to));
        const QString qty = QString::number(core.config.qty);
        say(QStringLiteral("Desk armed — paper, %1 contract: %2.").arg(qty, sessions.join(QStringLiteral(", "))),
            trCount("Desk armed — paper, %1 contract: %2.", "Desk armed — paper, %1 contracts: %2.", core.config.qty)
                .arg(qty, sessions.join(QStringLiteral(", "))));
        emit speak(spokenArmed());
        // Quiet is counted from the arming: prints before it never reached the desk.
        m_tapeSinceMs = nowMs();
    }
    persist();
    exportDirty = true;
    emit changed();
}

void AutoDesk::standDownForLockout() {
    if (!core.armed)
        return;
    // Said first, so the reason stands in the log ahead of the disarmed line from setArmed.
    sayLine("Daily loss limit hit — the desk stands down until trading unlocks at the 18:00 ET session.");
    setArmed(false);
}

QString AutoDesk::statusLine() const { return composeStatusLine(false); }

QString AutoDesk::shownStatusLine() const { return composeStatusLine(true); }

// The exported state keeps the English line; the panel shows it translated, the regime word too.
QString AutoDesk::composeStatusLine(bool shown) const {
    // One lambda serves both versions of the line, so the exported and the shown text cannot
    // differ in their values.
    const auto text = [shown](const char* english) { return shown ? tr_(english) : QString::fromUtf8(english); };
    if (!core.armed)
        return text(QT_TR_NOOP("SIM · disarmed"));
    const int64_t now = nowMs();
    QString date;
    int weekday = 0;
    const int minute = etMinuteNow(now, &date, &weekday);
    const int si = core.activeSession(minute);
    if (si >= 0 && si < core.states.size()) {
        QString t;
        int tw = 0;
        tradeDateFor(core.config.sessions[si], minute, date, weekday, &t, &tw);
        // Inside the hours but not yet begun for this trade date, the session is passed over and
        // the line names the next opening.
        if (core.sessionBegun(si, t)) {
            double sum = 0;
            int wins = 0;
            int losses = 0;
            // Counted by trade date, not calendar date, so an overnight session keeps its tally
            // across midnight. Open trades are left out.
            for (const DeskTrade& x : core.trades) {
                if (x.date != t || x.exitAt == 0)
                    continue;
                sum += x.pts;
                wins += x.pts > 0 ? 1 : 0;
                losses += x.pts < 0 ? 1 : 0;
            }
            QString regime = core.states[si].day.regime;
            // The regime fixed for the day has priority; the snapshot is asked only when that is
            // empty, and with neither the line leaves gamma out.
            if (regime.isEmpty() && snapshotProvider)
                regime = snapshotProvider(core.config.symbol).regime;
            const QString id = core.config.sessions[si].id;
            QString line = regime.isEmpty()
                               ? text(QT_TR_NOOP("SIM · armed · %1 · today %2 pts · %3W %4L"))
                                     .arg(id, desk::pts(sum), QString::number(wins), QString::number(losses))
                               : text(QT_TR_NOOP("SIM · armed · %1 · %2 gamma · today %3 pts · %4W %5L"))
                                     .arg(id, shown ? tr_(regime) : regime, desk::pts(sum), QString::number(wins),
                                          QString::number(losses));
            if (core.openTradeIdx() >= 0)
                line += text(QT_TR_NOOP(" · in a trade"));
            // Entries wait on a quiet tape: they fill, and the desk decides, on fresh prints only.
            if (const QString quiet = quietTapeAge(now); !quiet.isEmpty())
                line += text(QT_TR_NOOP(" · no %1 print for %2")).arg(core.config.symbol, quiet);
            return line;
        }
    }
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < core.config.sessions.size(); ++i) {
        const int from = core.config.sessions[i].from;
        // Minutes until the next opening, wrapping over midnight. At 17:00, minute 1020, openings
        // at 570 and 1080 are 990 and 60 minutes away, so the second is named. An opening at this
        // very minute counts as a full day away.
        const int d = from > minute ? from - minute : from + 1440 - minute;
        // The strict comparison keeps the earlier entry when two sessions open at the same minute.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Reached only when the rules hold no sessions: a general wording with no time takes the place
    // of a session name.
    if (best < 0)
        return text(QT_TR_NOOP("SIM · armed · %1 opens at %2 ET")).arg(text(QT_TR_NOOP("the desk")), QString());
    return text(QT_TR_NOOP("SIM · armed · %1 opens at %2 ET"))
        .arg(core.config.sessions[best].id, desk::hhmm(core.config.sessions[best].from));
}

} // namespace quorvane
