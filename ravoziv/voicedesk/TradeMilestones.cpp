/*
 * Turns closed trades into at most one spoken milestone each. A closed trade is loaded from the
 * store, reduced to cleaned facts, and run through evaluate, which updates the day's running
 * totals and returns the id of the first rule that holds; speak then applies the cool-down and
 * hands the line to the squawk. The POST session mark takes a second path, which judges the day as
 * a whole from the same totals. evaluate and evaluateSessionClose are static and work on a
 * DayState passed in, so they can be run without the store or the voice.
 */
#include "voicedesk/TradeMilestones.h"

#include <QCoreApplication>
#include <QDate>
#include <QPointer>
#include <QSettings>

#include <cmath>

#include "core/DeskDay.h"
#include "journal/TradeStore.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceLines.h"

namespace quorvane {

namespace {

bool positiveFinite(double v) { return std::isfinite(v) && v > 0; }

} // namespace

// The tracker is a child of the application object, which deletes it; the QPointer then reads null
// instead of dangling.
TradeMilestones* TradeMilestones::instance() {
    static QPointer<TradeMilestones> tracker;
    if (!tracker)
        tracker = new TradeMilestones(QCoreApplication::instance());
    return tracker;
}

// The clock is monotonic and counts from construction, so cool-downs ignore changes of the system
// time and do not outlast the process.
TradeMilestones::TradeMilestones(QObject* parent) : QObject(parent) { clock.start(); }

// Repeat calls are ignored, as a second connection would count every trade twice.
void TradeMilestones::arm() {
    if (armed)
        return;
    armed = true;
    connect(&TradeStore::instance(), &TradeStore::tradeClosed, this, &TradeMilestones::onTradeClosed);
    connect(SquawkEngine::instance(), &SquawkEngine::sessionMarkReached, this, &TradeMilestones::onSessionMark);
}

// Trades on drill accounts and on the account named IMPORT, in any letter case, stay out of the
// totals as well as out of the voice.
bool TradeMilestones::accountCounts(const QString& account) {
    return !isDrillAccount(account) && account.compare(QLatin1String("IMPORT"), Qt::CaseInsensitive) != 0;
}

// Ids outside this set, such as the R multiples, the target run and the small stop, may come again
// the same day once their cool-down is over.
bool TradeMilestones::isDayCapped(const QString& id) {
    static const QSet<QString> capped{QStringLiteral("mile_new_high"),     QStringLiteral("mile_first_win"),
                                      QStringLiteral("mile_green_day"),    QStringLiteral("mile_recovered"),
                                      QStringLiteral("mile_scratch_day"),  QStringLiteral("mile_streak_three"),
                                      QStringLiteral("mile_back_to_even")};
    return capped.contains(id);
}

// Replaces non-finite numbers with zero and records in the flags which values may be used, so the
// rules need no NaN checks. An R multiple counts as known only with a positive initial risk behind
// it.
TradeMilestones::TradeFacts TradeMilestones::factsFrom(const QDate& day, double netPnl, double rMultiple,
                                                       double initialRisk, double plannedStop, double plannedTarget,
                                                       double exitPrice, int direction) {
    TradeFacts f;
    f.day = day;
    f.netPnl = std::isfinite(netPnl) ? netPnl : 0.0;
    f.rKnown = std::isfinite(rMultiple) && positiveFinite(initialRisk);
    f.rMultiple = f.rKnown ? rMultiple : 0.0;
    f.initialRisk = f.rKnown ? initialRisk : 0.0;
    f.stopKnown = positiveFinite(plannedStop);
    f.plannedStop = f.stopKnown ? plannedStop : 0.0;
    f.targetKnown = positiveFinite(plannedTarget);
    f.plannedTarget = f.targetKnown ? plannedTarget : 0.0;
    f.exitPrice = std::isfinite(exitPrice) ? exitPrice : 0.0;
    f.direction = direction;
    return f;
}

// Adds the trade to the day's totals first and then tests the rules, so each trade must be passed
// exactly once and in closing order.
QString TradeMilestones::evaluate(const TradeFacts& f, DayState* s) {
    if (!s || !f.day.isValid())
        return QString();
    // A trade dated to another desk day starts from empty totals, which also frees the once-a-day
    // ids.
    if (f.day != s->day) {
        *s = DayState{};
        s->day = f.day;
    }
    // The rules compare the day before and after this trade, so the old values are kept before the
    // update. Peak and trough start at zero: prevPeak > 0 means the day has been in profit.
    const double prevTotal = s->total, prevPeak = s->peak, prevTrough = s->trough;
    ++s->trades;
    s->total += f.netPnl;
    s->gross += std::abs(f.netPnl);
    // A trade of exactly zero is neither win nor loss: it counts in trades but leaves the streak
    // standing.
    const bool win = f.netPnl > 0, loss = f.netPnl < 0;
    if (win) {
        ++s->wins;
        ++s->streak;
    } else if (loss) {
        s->streak = 0;
    }
    s->peak = std::max(s->peak, s->total);
    s->trough = std::min(s->trough, s->total);
    const double total = s->total;
    // The order is the precedence. After a low of -200 the band around even is 20: a win of 195
    // ends at -5 and is back to even, while a win of 250 ends at 50 and is a green day.
    const struct {
        const char* id;
        bool holds;
    } rules[] = {
        {"mile_recovered", prevPeak > 0 && total > prevPeak && prevTotal < 0.5 * prevPeak},
        {"mile_back_to_even", prevTotal < 0 && total > prevTotal && 0.1 * std::abs(prevTrough) > 0 &&
                                  std::abs(total) <= 0.1 * std::abs(prevTrough)},
        {"mile_green_day", prevTotal < 0 && total > 0 && total > 0.1 * std::abs(prevTrough)},
        {"mile_three_r", win && f.rKnown && f.rMultiple >= 3},
        {"mile_two_r", win && f.rKnown && f.rMultiple >= 2 && f.rMultiple < 3},
        {"mile_one_r", win && f.rKnown && f.rMultiple >= 1 && f.rMultiple < 2},
        {"mile_target_run", win && f.targetKnown && f.direction != 0 && f.exitPrice > 0 &&
                                (f.direction > 0 ? f.exitPrice >= f.plannedTarget : f.exitPrice <= f.plannedTarget)},
        {"mile_stopped_small", loss && f.stopKnown && f.rKnown && std::abs(f.netPnl) <= 1.1 * f.initialRisk},
        {"mile_streak_three", win && s->streak > 2},
        {"mile_first_win", win && s->wins == 1},
        {"mile_new_high", prevPeak > 0 && total > prevPeak && s->trades > 2},
    };
    QString first;
    // The loop goes on after the first hit so that every capped rule that holds is used up for the
    // day, spoken or not. With +300, -200, +250 the total goes 300, 100, 350: mile_recovered is
    // returned, and mile_new_high is marked as said too.
    for (const auto& rule : rules) {
        if (!rule.holds)
            continue;
        const QString id = QLatin1String(rule.id);
        const bool capped = isDayCapped(id);
        if (capped && s->said.contains(id))
            continue;
        if (capped)
            s->said.insert(id);
        if (first.isEmpty())
            first = id;
    }
    return first;
}

// A scratch day has at least two trades and a net within a tenth of the gross: +100 and -95 give 5
// against 19.5 and qualify, +100 and -70 give 30 against 17 and do not.
QString TradeMilestones::evaluateSessionClose(DayState* s) {
    const QString id = QStringLiteral("mile_scratch_day");
    if (!s || s->said.contains(id))
        return QString();
    if (s->trades >= 2 && s->gross > 0 && std::abs(s->total) <= 0.1 * s->gross) {
        s->said.insert(id);
        return id;
    }
    return QString();
}

void TradeMilestones::noteClosedTrade(const TradeFacts& facts) { speak(evaluate(facts, &state)); }

// Leaves the signal connections and any test clock in place.
void TradeMilestones::resetForTest() {
    state = DayState{};
    cooldowns.clear();
    lastId.clear();
}

void TradeMilestones::onTradeClosed(qint64 tradeId) {
    RoundTripTrade t;
    if (!TradeStore::instance().trade(tradeId, &t) || !accountCounts(t.account) || t.closeMs <= 0)
        return;
    // Average exit price weighted by size: 2 at 100 and 1 at 103 give 101. Without fills it is 0,
    // which keeps the target rule from holding.
    double sum = 0, qty = 0;
    for (const TradeFill& f : t.exitFills) {
        sum += f.price * std::abs(f.qty);
        qty += std::abs(f.qty);
    }
    // Days are the desk's: on a machine far from New York its own date turns mid-session.
    const QDate day = deskDateOf(t.closeMs);
    noteClosedTrade(factsFrom(day, t.netPnl, t.rMultiple, t.initialRisk, t.plannedStop, t.plannedTarget,
                              qty > 0 ? sum / qty : 0.0, t.direction));
}

void TradeMilestones::onSessionMark(const QString& markId) {
    if (markId == QLatin1String("POST"))
        speak(evaluateSessionClose(&state));
}

// An id with no line to say returns before the cool-down is touched. lastId therefore names the
// last milestone handed to the squawk, not the last one evaluated.
void TradeMilestones::speak(const QString& id) {
    if (id.isEmpty())
        return;
    const QString line = arcvoice::milestoneLine(id);
    if (line.isEmpty())
        return;
    bool ok = false;
    const double scale = QSettings().value(QStringLiteral("squawk/cooldown_scale"), 1.0).toDouble(&ok);
    // The base is ten minutes: a scale of 0.5 gives five, and 0 switches the spacing off. A
    // negative, non-finite or unreadable setting falls back to the full ten.
    const double cooldown = ok && std::isfinite(scale) && scale >= 0 ? 600000.0 * scale : 600000.0;
    const qint64 now = nowMs();
    const auto it = cooldowns.constFind(id);
    if (it != cooldowns.constEnd() && double(now - *it) < cooldown)
        return;
    cooldowns.insert(id, now);
    lastId = id;
    SquawkEngine::instance()->announceMilestone(id, line);
}

} // namespace quorvane
