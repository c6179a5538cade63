#include "trading/risk/RiskLockout.h"

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/workspace.h"
#include "market/NewYorkClock.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "trading/route/LiveRoute.h"
#include "journal/TradeStore.h"

#include <QDateTime>
#include <QHash>
#include <QSettings>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvane {

namespace {

// Far under a cent, far over what adding a day of cent amounts in binary can be off by.
constexpr double kLimitSlackDollars = 1e-6;

QDate rlDateOf(const std::chrono::year_month_day& ymd) {
    return QDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                 static_cast<int>(static_cast<unsigned>(ymd.day())));
}

} // namespace

RiskLockout::RiskLockout(QObject* parent) : QObject(parent) {}

qint64 RiskLockout::nowMs() const { return nowMs_ ? nowMs_() : QDateTime::currentMSecsSinceEpoch(); }

QDate RiskLockout::futuresTradeDayFor(qint64 ms) { return rlDateOf(futuresTradeDay(ms / 1000)); }

qint64 RiskLockout::riskTradeDayStartMs(qint64 nowMs) { return futuresTradeDayStartMs(nowMs); }

TradeFilter RiskLockout::sessionRealizedFilter() {
    TradeFilter f;
    f.excludeDrills = true;
    f.includeOpen = false;
    return f;
}

double RiskLockout::realizedThisSession(const TradeStore& store, qint64 nowMs, int* tradeCount,
                                        QMap<QString, double>* foreignGross, QList<RoundTripTrade>* closedTrips) {
    const qint64 start = riskTradeDayStartMs(nowMs);
    double sum = 0;
    int n = 0;
    // Only the session's trips are read: a trip closed since the trade day began has its last
    // fill in it, and the file finds those by the closing order's index, whatever the history.
    TradeFilter session = sessionRealizedFilter();
    session.fillsSinceMs = std::max<qint64>(1, start);
    for (const RoundTripTrade& t : store.trades(session)) {
        if (t.closeMs <= 0 || t.closeMs < start)
            continue;
        sum += t.netPnl;
        ++n;
        if (closedTrips)
            closedTrips->append(t);
        if (foreignGross)
            if (const QString currency = foreignCurrencyOf(t.symbol); !currency.isEmpty())
                (*foreignGross)[currency] += t.grossPnl;
    }
    if (tradeCount)
        *tradeCount = n;
    // Open trips bring only the partial exits made since the trade day began: a swing trip's
    // exits of earlier months were realised in their own sessions.
    return sum + store.openRealizedNetSince(sessionRealizedFilter(), start, foreignGross);
}

RiskLockout::DayMoney RiskLockout::realizedMoneyThisSession(const TradeStore& store, qint64 nowMs, int* tradeCount) {
    DayMoney out;
    out.dollars = realizedThisSession(store, nowMs, tradeCount, &out.foreign);
    for (auto it = out.foreign.cbegin(); it != out.foreign.cend(); ++it)
        out.dollars -= it.value();
    return out;
}

double RiskLockout::usdPer(const QString& currency) {
    // The sizer's own key: the one rate the trader has typed for the currency.
    const double rate = livesettings::store()
                            .value(QStringLiteral("position_sizing/usd_per_") + currency.toLower(), 0.0)
                            .toDouble();
    return std::isfinite(rate) && rate > 0 ? rate : 0.0;
}

double RiskLockout::dayResult(const DayMoney& realised, const DayMoney& open) {
    double sum = realised.dollars + open.dollars;
    for (const DayMoney* part : {&realised, &open})
        for (auto it = part->foreign.cbegin(); it != part->foreign.cend(); ++it) {
            const double rate = usdPer(it.key());
            sum += it.value() * (rate > 0 ? rate : 1.0);
        }
    return sum;
}

void RiskLockout::toast(int severity, const QString& title, const QString& text) const {
    if (hooks_.toast)
        hooks_.toast(severity, title, text);
}

void RiskLockout::evaluate(double realised, double open) {
    DayMoney r;
    r.dollars = realised;
    DayMoney o;
    o.dollars = open;
    evaluate(r, o);
}

void RiskLockout::evaluate(const DayMoney& realised, const DayMoney& open) {
    const QDate today = futuresTradeDayFor(nowMs());
    if (locked_) {
        if (lockDay_.isValid() && lockDay_ != today)
            exit();
        return;
    }
    // Evaluated on every P&L change: through the long-lived reader, which sees a limit changed in
    // the settings at once.
    const QSettings& s = livesettings::store();
    if (!prefs::storedFlag(s.value(QStringLiteral("risk/lockout_enabled")), true))
        return;
    const double limit = prefs::dailyLossLimit();
    if (!(limit > 0))
        return;
    // Euros added in as dollars trip a dollar limit early or late by the rate: each other currency
    // counts at the rate the trader keeps in the sizer. Without one it counts at a dollar a unit,
    // as before, and the log says so once a trade day: dropping it would miss a loss.
    const double sum = dayResult(realised, open);
    QMap<QString, double> foreign = realised.foreign;
    for (auto it = open.foreign.cbegin(); it != open.foreign.cend(); ++it)
        foreign[it.key()] += it.value();
    if (atParSaidDay_ != today) {
        atParSaidDay_ = today;
        atParSaid_.clear();
    }
    for (auto it = foreign.cbegin(); it != foreign.cend(); ++it) {
        const double rate = usdPer(it.key());
        if (!(rate > 0) && std::fabs(it.value()) > 1e-9 && !atParSaid_.contains(it.key())) {
            atParSaid_ << it.key();
            logFormatted(LogLevel::Warn,
                         "RISK LOCKOUT — the day's {0} result counts against the loss limit at one dollar a {0}: "
                         "no USD per {0} rate is kept in Position Sizing",
                         it.key().toStdString());
        }
    }
    // Each trip's result is kept to the cent, but their sum in binary can land a hair short of the
    // limit (five losses that make -500.00 add to -499.99999999999994): a loss that reaches the
    // limit to the cent locks, and none a cent short of it.
    if (std::isfinite(sum) && sum <= -limit + kLimitSlackDollars)
        enter(sum, limit, false);
}

void RiskLockout::enter(double dayPnl, double limit, bool fromBoot) {
    locked_ = true;
    lockDay_ = futuresTradeDayFor(nowMs());
    {
        QSettings s;
        s.setValue(QStringLiteral("risk/lockout_trade_day"), lockDay_.toString(Qt::ISODate));
        s.setValue(QStringLiteral("risk/lockout_breached_at_ms"), nowMs());
        // A lock-out in force outlives a damaged settings file.
        workspace::keepSafetyKeys(s);
    }
    if (hooks_.applyToLadders)
        hooks_.applyToLadders(true);
    // A paper entry resting from before the lock would fill after it: an entry the lock refuses.
    if (hooks_.cancelPaperRiskIncreasing)
        if (const int paper = hooks_.cancelPaperRiskIncreasing(); paper > 0)
            logFormatted(LogLevel::Warn, "RISK LOCKOUT — cancelled {} paper risk-increasing working order(s)", paper);
    const int n = cancelLiveRiskIncreasingOrders();
    if (n > 0) {
        logFormatted(LogLevel::Warn, "RISK LOCKOUT — cancelled {} live risk-increasing resting order(s)", n);
        toast(2, tr_("RISK LOCKED"),
              trCountArg(
                  "Cancelled %1 working broker order that would have added risk. Protective exits were left alone.",
                  "Cancelled %1 working broker orders that would have added risk. Protective exits were left alone.",
                  n));
    }
    if (!fromBoot && livesettings::flag(QStringLiteral("risk/lockout_autoflatten"), false) &&
        hooks_.flattenAll)
        hooks_.flattenAll();
    logFormatted(
        LogLevel::Warn,
        "RISK LOCKOUT engaged (dayPnl {:.2f} vs limit {:.2f}, fromBoot={}) - entries refused until trade day {}",
        dayPnl, limit, fromBoot ? "true" : "false", lockDay_.toString(Qt::ISODate).toStdString());
    if (hooks_.showOverlay)
        hooks_.showOverlay(dayPnl, limit);
    emit lockChanged(true);
}

void RiskLockout::exit() {
    locked_ = false;
    lockDay_ = QDate();
    {
        QSettings s;
        s.remove(QStringLiteral("risk/lockout_trade_day"));
        s.remove(QStringLiteral("risk/lockout_breached_at_ms"));
        workspace::keepSafetyKeys(s);
    }
    if (hooks_.applyToLadders)
        hooks_.applyToLadders(false);
    if (hooks_.hideOverlay)
        hooks_.hideOverlay();
    toast(0, tr_("RISK"), tr_("New session — trading unlocked. Every ladder starts SAFE; arm deliberately."));
    logFormatted(LogLevel::Info, "RISK LOCKOUT released at the session boundary");
    emit lockChanged(false);
}

bool RiskLockout::restoreAtStart(const DayMoney& realised) { return restoreAtStart(dayResult(realised, {})); }

bool RiskLockout::restoreAtStart(double realised) {
    QSettings& s = livesettings::writer();
    const QString stored = s.value(QStringLiteral("risk/lockout_trade_day")).toString();
    if (stored.isEmpty() || !prefs::storedFlag(s.value(QStringLiteral("risk/lockout_enabled")), true))
        return false;
    const QDate day = QDate::fromString(stored, Qt::ISODate);
    if (!day.isValid() || day != futuresTradeDayFor(nowMs())) {
        s.remove(QStringLiteral("risk/lockout_trade_day"));
        s.remove(QStringLiteral("risk/lockout_breached_at_ms"));
        workspace::keepSafetyKeys(s);
        return false;
    }
    enter(realised, prefs::dailyLossLimit(), true);
    return true;
}

bool RiskLockout::gateRefusesEntry(const QString& action) {
    if (!locked_)
        return false;
    static const char* const kRefused = QT_TR_NOOP(
        "%1 refused — daily loss limit hit. Exits, cancels and F2 flatten stay available; trading unlocks at "
        "the 18:00-ET session.");
    lastRefusal_ = QString::fromUtf8(kRefused).arg(action);
    toast(2, tr_("RISK LOCKED"), tr_(kRefused).arg(action));
    return true;
}

bool RiskLockout::capsRefuse(const QString& symbol, bool buy, int qty, bool reducing) {
    if (reducing || qty < 1)
        return false;
    const int maxOrder = prefs::riskQuantityCap("risk/max_order_qty");
    if (maxOrder >= 1 && qty > maxOrder) {
        static const char* const kOverOrder = QT_TR_NOOP("Order of %1 refused — max order size is %2 (Settings → Risk).");
        lastRefusal_ = QString::fromUtf8(kOverOrder).arg(qty).arg(maxOrder);
        toast(2, tr_("RISK CAP"), tr_(kOverOrder).arg(qty).arg(maxOrder));
        return true;
    }
    const int maxPos = prefs::riskQuantityCap("risk/max_position_qty");
    if (maxPos < 1)
        return false;
    // Entries already working on the same side fill into the same position: weighed alone, each
    // of them and this one would pass where together they pass the cap.
    const int cur = positionQty(symbol);
    const int pending = workingQty(symbol, buy);
    const int before = buy ? cur + pending : cur - pending;
    const int next = buy ? before + qty : before - qty;
    if (std::abs(next) <= std::abs(before) || std::abs(next) <= maxPos)
        return false;
    static const char* const kOverPosition =
        QT_TR_NOOP("Position would reach %1 %2 — max position is %3 (Settings → Risk).");
    const auto filled = [&](const QString& text) {
        return text.arg(QString::number(std::abs(next)), symbol, QString::number(maxPos));
    };
    lastRefusal_ = filled(QString::fromUtf8(kOverPosition));
    toast(2, tr_("RISK CAP"), filled(tr_(kOverPosition)));
    return true;
}

bool RiskLockout::entryRefused(const QString& action, const QString& symbol, bool buy, int qty, Book book) {
    // The lock refuses entries; an exit that closes part or all of the position passes it, or a
    // trader locked out with a live position had no way left to close it from the ticket. Only
    // the position of the book the order goes to counts (a live sell against a paper long opens a
    // short at the broker), less what the exits already working there will take: two exits of a
    // whole position reverse it.
    bool exits = false;
    if (book != Book::Either && qty >= 1) {
        const bool live = book == Book::Live;
        const int cur = live ? livePositionQty(symbol) : paperPositionQty(symbol);
        const int pending = live ? liveWorkingQty(symbol, buy) : paperWorkingQty(symbol, buy);
        const int left = buy ? cur + pending : cur - pending;
        exits = buy ? left < 0 && qty <= -left : left > 0 && qty <= left;
    }
    // The caps are for risk added: a long of 8 built from two orders of 4 under a max order size of
    // 5 must close with one sell of 8. An order that goes through zero is capped as any entry.
    return (!exits && gateRefusesEntry(action)) || capsRefuse(symbol, buy, qty, exits);
}

int RiskLockout::paperPositionQty(const QString& symbol) const {
    return hooks_.paperPosition ? hooks_.paperPosition(symbol) : 0;
}

int RiskLockout::livePositionQty(const QString& symbol) const {
    return route_ ? int(route_->liveBook().value(symbol.toUpper()).qty) : 0;
}

int RiskLockout::paperWorkingQty(const QString& symbol, bool buy) const {
    return hooks_.paperWorking ? hooks_.paperWorking(symbol, buy) : 0;
}

int RiskLockout::positionQty(const QString& symbol) const {
    return paperPositionQty(symbol) + livePositionQty(symbol);
}

namespace {

bool rlWorkingAtBroker(const RegisteredOrder& o) {
    return o.status == OrderStatus::Working || o.status == OrderStatus::PartiallyFilled ||
           o.status == OrderStatus::PendingNew || o.status == OrderStatus::PendingModify ||
           o.status == OrderStatus::Unknown;
}

} // namespace

int RiskLockout::liveWorkingQty(const QString& symbol, bool buy) const {
    int q = 0;
    if (route_) {
        const QString key = symbol.toUpper();
        for (const RegisteredOrder& o : route_->registry().all())
            if (rlWorkingAtBroker(o) && (o.side == 0) == buy && o.symbol.toUpper() == key)
                q += int(std::max(0.0, o.qty - o.cumQty));
    }
    return q;
}

int RiskLockout::workingQty(const QString& symbol, bool buy) const {
    return paperWorkingQty(symbol, buy) + liveWorkingQty(symbol, buy);
}

QList<qsizetype> RiskLockout::ordersAddingRisk(double position, const QList<WorkingOrder>& orders) {
    QList<qsizetype> adding;
    double room = std::abs(position);
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const WorkingOrder& o = orders[i];
        const bool reduces = (position > 0 && !o.buy) || (position < 0 && o.buy);
        if (reduces && o.remaining <= room) {
            room -= o.remaining;
            continue;
        }
        adding << i;
    }
    return adding;
}

int RiskLockout::cancelLiveRiskIncreasingOrders() {
    if (!route_)
        return 0;
    // Orders per symbol in table order; a cancel already on its way is left alone.
    QHash<QString, QList<QByteArray>> idsBySymbol;
    QHash<QString, QList<WorkingOrder>> bySymbol;
    QStringList symbols;
    for (const RegisteredOrder& o : route_->registry().all()) {
        if (!rlWorkingAtBroker(o))
            continue;
        if (!bySymbol.contains(o.symbol))
            symbols << o.symbol;
        idsBySymbol[o.symbol].append(o.clOrdId);
        bySymbol[o.symbol].append({o.side == 0, std::max(0.0, o.qty - o.cumQty)});
    }
    QList<QByteArray> toCancel;
    for (const QString& sym : symbols) {
        const QList<QByteArray>& ids = idsBySymbol[sym];
        for (const qsizetype i : ordersAddingRisk(positionQty(sym), bySymbol.value(sym)))
            toCancel << ids[i];
    }
    int sent = 0;
    for (const QByteArray& id : toCancel)
        sent += route_->requestCancel(id) ? 1 : 0;
    return sent;
}

} // namespace quorvane
