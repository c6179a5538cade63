// The evaluation run's rules; see EvalRun.h.
#include "journal/gallery/EvalRun.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvane {

namespace {

// The rule boundaries count: a day of exactly -1,000 against a 1,000 limit is at the limit.
constexpr double kTolerance = 1e-9;

bool atMost(double a, double b) { return a <= b + kTolerance; }
bool atLeast(double a, double b) { return a >= b - kTolerance; }

} // namespace

QList<EvalRules> evalPresets() {
    struct Row {
        const char* name;
        double start, target, daily, trailing;
        int contracts;
    };
    static constexpr Row kRows[] = {
        {"50K", 50000, 3000, 1000, 2000, 5},
        {"100K", 100000, 6000, 2000, 3000, 10},
        {"150K", 150000, 9000, 3000, 4500, 15},
    };
    QList<EvalRules> out;
    for (const Row& row : kRows) {
        EvalRules r;
        r.name = QString::fromLatin1(row.name);
        r.startBalance = row.start;
        r.profitTarget = row.target;
        r.dailyLossLimit = row.daily;
        r.dailyLossFails = false;
        r.trailingDrawdown = row.trailing;
        r.trailingIntraday = true;
        r.maxContracts = row.contracts;
        r.minDays = 2;
        r.sessions = 5;
        out.append(r);
    }
    return out;
}

EvalRules EvalRules::preset50K() { return evalPresets().first(); }

EvalRun::EvalRun(const EvalRules& r, double m) : rules(r), multiplier(m > 0 ? m : 1.0), peakEquity(r.startBalance) {}

double EvalRun::openPnl() const {
    return position != 0 && lastPrice != 0 ? multiplier * (lastPrice - avgPrice) * position : 0.0;
}

double EvalRun::balance() const { return rules.startBalance + realized; }

double EvalRun::equity() const { return balance() + openPnl(); }

double EvalRun::floor() const { return std::min(rules.startBalance, peakEquity - rules.trailingDrawdown); }

QString EvalRun::outcomeLabel() const {
    switch (outcome) {
    case Passed:
        return QStringLiteral("PASSED");
    case Failed:
        return QStringLiteral("FAILED");
    case Ended:
        return QStringLiteral("ENDED");
    default:
        return QStringLiteral("IN PROGRESS");
    }
}

QString EvalRun::money(double amount) {
    const double whole = std::round(std::abs(amount)); // std::round: half away from zero
    QString digits = QString::number(static_cast<qint64>(whole));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    // The sign goes with the whole units shown: a loss that rounds to $0 reads "$0", and one of
    // exactly 50 cents, which rounds away to $1, reads "-$1", never "$1".
    return (amount < 0 && whole >= 1 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

QString EvalRun::signedMoney(double amount) {
    return amount > 0 && std::round(amount) >= 1 ? QLatin1Char('+') + money(amount) : money(amount);
}

void EvalRun::event(qint64 time, const QString& text, bool alarm) {
    events.append(EvalEvent{time, session, text, alarm, false});
}

void EvalRun::check(qint64 time) {
    if (outcome != Running)
        return;
    const double open = openPnl();
    const double eq = rules.startBalance + realized + open;
    if (inSession)
        today.lowEquity = std::min(today.lowEquity, eq);
    if (rules.trailingIntraday)
        peakEquity = std::max(peakEquity, eq);
    if (position != 0 && dayLocked)
        enforcePending = true;
    const double fl = floor();
    if (rules.trailingDrawdown > 0 && atMost(eq, fl)) {
        outcome = Failed;
        resultText = tr_("Trailing drawdown: equity %1 reached the %2 floor").arg(money(eq), money(fl));
        event(time, resultText, true);
        enforcePending = true;
        return;
    }
    const double dayResult = dayRealized + open;
    if (inSession && !dayLocked && rules.dailyLossLimit > 0 && atMost(dayResult, -rules.dailyLossLimit)) {
        if (rules.dailyLossFails) {
            outcome = Failed;
            resultText = tr_("Daily loss limit: %1 on the day").arg(signedMoney(dayResult));
            event(time, resultText, true);
        } else {
            dayLocked = true;
            today.hitDailyLimit = true;
            event(time, tr_("Daily loss limit: %1 on the day, no more trades this session").arg(signedMoney(dayResult)),
                  true);
        }
        enforcePending = true;
        return;
    }
    if (!targetReported && atLeast(realized, rules.profitTarget)) {
        targetReported = true;
        event(time, tr_("Profit target reached: balance %1").arg(money(rules.startBalance + realized)), false);
    }
}

void EvalRun::beginSession(const QString& label, qint64 time) {
    if (outcome != Running)
        return;
    ++session;
    inSession = true;
    dayLocked = false;
    dayRealized = 0;
    today = EvalDay{};
    today.label = label;
    today.lowEquity = equity();
    EvalEvent e{time, session, tr_("Session %1 of %2 · %3").arg(session).arg(rules.sessions).arg(label), false, true};
    events.append(e);
}

void EvalRun::onFill(bool buy, int quantity, double price, qint64 time) {
    // Zero is no price; below zero is crude's (CL filled at -37.63), and the run's paper book
    // fills there only for a market that trades there.
    if (quantity <= 0 || price == 0 || !std::isfinite(price))
        return;
    const int signedQty = buy ? quantity : -quantity;
    if (position == 0 || (position > 0) == (signedQty > 0)) {
        const int total = position + signedQty;
        avgPrice = (avgPrice * std::abs(position) + price * quantity) / std::abs(total);
        position = total;
    } else {
        const int closing = std::min(std::abs(position), quantity);
        const double booked = multiplier * (price - avgPrice) * closing * (position > 0 ? 1 : -1);
        realized += booked;
        dayRealized += booked;
        const int rest = position + signedQty;
        if (rest == 0)
            avgPrice = 0;
        else if ((rest > 0) != (position > 0))
            avgPrice = price; // reversed: the new side opens at this fill
        position = rest;
    }
    lastPrice = price;
    if (inSession)
        ++today.fills;
    check(time);
}

void EvalRun::endSession(qint64 time) {
    if (!inSession)
        return;
    inSession = false;
    // The day closes on what the account shows at the bell, an open position marked at its
    // last price (the caller flattens before this, so it is normally flat).
    const double open = openPnl();
    today.pnl = dayRealized + open;
    today.closeEquity = rules.startBalance + realized + open;
    if (today.fills > 0)
        ++daysTraded;
    if (!rules.trailingIntraday && outcome == Running)
        peakEquity = std::max(peakEquity, today.closeEquity);
    today.floor = floor();
    days.append(today);
    if (outcome != Running)
        return;
    if (atLeast(realized, rules.profitTarget) && daysTraded >= rules.minDays) {
        outcome = Passed;
        resultText = trCount("Target reached: balance %1 on day %2, %3 day traded",
                             "Target reached: balance %1 on day %2, %3 days traded", daysTraded)
                         .arg(money(balance()))
                         .arg(session)
                         .arg(daysTraded);
        event(time, resultText, false);
    } else if (session >= rules.sessions && atLeast(realized, rules.profitTarget)) {
        // The money is there and the days are not: saying the target was missed would send the
        // trader after profit they already have.
        outcome = Ended;
        resultText = tr_("Target reached but too few trading days: %1 of %2").arg(daysTraded).arg(rules.minDays);
        event(time, resultText, false);
    } else if (session >= rules.sessions) {
        outcome = Ended;
        resultText = (trCount("Target not reached in %1 session: %2 of %3",
                              "Target not reached in %1 sessions: %2 of %3", rules.sessions))
                         .arg(rules.sessions)
                         .arg(signedMoney(realized), signedMoney(rules.profitTarget));
        event(time, resultText, false);
    }
}

bool EvalRun::allowOrder(bool buy, int quantity, int workingBuy, int workingSell, QString* reason) const {
    auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (outcome != Running)
        return refuse(tr_("The evaluation is over"));
    if (!inSession)
        return refuse(tr_("Between sessions"));
    if (dayLocked)
        return refuse(tr_("Daily loss limit reached: no more trades this session"));
    // The worst case on each side: every working order of that side fills too, and an order on
    // the other side never offsets it (it may be cancelled).
    const int longSide = position + workingBuy + (buy ? quantity : 0);
    const int shortSide = workingSell + (buy ? 0 : quantity) - position;
    const int worst = std::max(longSide, shortSide);
    if (worst > rules.maxContracts)
        return refuse(trCount("Max %1 contract: this order could take you to %2",
                              "Max %1 contracts: this order could take you to %2", rules.maxContracts)
                          .arg(rules.maxContracts)
                          .arg(worst));
    return true;
}

} // namespace quorvane
