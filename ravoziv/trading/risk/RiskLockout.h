// The daily-loss lockout and the size caps. Once a second the window hands in the trade day's
// realised and open figures; at minus the limit every new entry is refused until the next
// futures trade day begins at 18:00 New York, live orders that add risk are cancelled, and the
// lock is stored so that a restart on the same trade day finds it again. The window supplies
// the surfaces (ladders, overlay, toasts, flatten) through hooks, so the rules run without one.
#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "market/MoneyByCurrency.h"

namespace quorvane {

class LiveRoute;
class TradeStore;
struct RoundTripTrade;
struct TradeFilter;

class RiskLockout : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(bool locked)> applyToLadders;
        std::function<int()> flattenAll;
        std::function<void(double dayPnl, double limit)> showOverlay;
        std::function<void()> hideOverlay;
        // severity 0 information, 2 warning
        std::function<void(int severity, const QString& title, const QString& text)> toast;
        // Signed paper position of a symbol (0 while no paper book exists).
        std::function<int(const QString& symbol)> paperPosition;
        // What the paper book's entries working on one side of a symbol have left to fill
        // (bracket legs, which only close what their entry opened, are not counted).
        std::function<int(const QString& symbol, bool buy)> paperWorking;
        // Cancels the paper books' working orders that would add risk; returns how many.
        std::function<int()> cancelPaperRiskIncreasing;
    };

    explicit RiskLockout(QObject* parent = nullptr);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void setLiveRoute(LiveRoute* route) { route_ = route; }
    // Tests move time; the default is the wall clock.
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }
    qint64 nowMs() const;

    // New York date before 18:00, the next date from 18:00 on.
    static QDate futuresTradeDayFor(qint64 ms);
    // 18:00 New York on the calendar day before the trade day of nowMs.
    static qint64 riskTradeDayStartMs(qint64 nowMs);
    static TradeFilter sessionRealizedFilter();
    // With `foreignGross`, the part earned in another currency than the account's, per currency
    // (the sum returned still holds it: the loss limit reads one figure). With `closedTrips`, the
    // session's closed trips it counted, newest first.
    static double realizedThisSession(const TradeStore& store, qint64 nowMs, int* tradeCount = nullptr,
                                      QMap<QString, double>* foreignGross = nullptr,
                                      QList<RoundTripTrade>* closedTrips = nullptr);

    // A result of the trade day by currency: the dollars, and each other currency's own amount.
    using DayMoney = MoneyByCurrency;
    // The session's realised result as realizedThisSession reads it, kept by currency (a euro
    // trip's fees are the account's and stay in the dollars).
    static DayMoney realizedMoneyThisSession(const TradeStore& store, qint64 nowMs, int* tradeCount = nullptr);
    // Dollars for one unit of `currency` as the position sizer keeps it ("USD per EUR"); 0 while
    // none was typed.
    static double usdPer(const QString& currency);
    // The day's result the limit is weighed against, in dollars: each other currency at usdPer,
    // at a dollar a unit while no rate is kept. The lock screen shows this figure, the one the
    // decision used, not the euros added in at par.
    static double dayResult(const DayMoney& realised, const DayMoney& open);

    // A symbol's working order as the lock weighs it: its side and the size it has left.
    struct WorkingOrder {
        bool buy = true;
        double remaining = 0;
    };
    // Of a symbol's working orders, in table order, the indices of those that add risk to a
    // position of `position`: every order that would open or grow it, and the exits past what
    // the position leaves to close (a sell of 5 against a long 1 reverses the book). The one rule
    // for the live route and the paper book.
    static QList<qsizetype> ordersAddingRisk(double position, const QList<WorkingOrder>& orders);

    bool locked() const { return locked_; }
    QDate lockTradeDay() const { return lockDay_; }

    void evaluate(double realised, double open);
    // The limit is in dollars: another currency counts converted at the rate the sizer keeps for
    // it, at a dollar a unit while none is kept.
    void evaluate(const DayMoney& realised, const DayMoney& open);
    void enter(double dayPnl, double limit, bool fromBoot);
    void exit();
    // The start-up restore; true when the lock was engaged again.
    bool restoreAtStart(double realised);
    bool restoreAtStart(const DayMoney& realised);

    // True (and a toast) while locked.
    bool gateRefusesEntry(const QString& action);
    // True (and a toast) when an order breaks a cap.
    bool capsRefuse(const QString& symbol, bool buy, int qty, bool reducing);
    // The book an order goes to: its position is the one an exit closes.
    enum class Book { Paper, Live, Either };
    // Gate first (an exit within the position of its book passes it; with no book named, none
    // is taken for an exit), then the caps: the chain every order passes.
    bool entryRefused(const QString& action, const QString& symbol, bool buy, int qty, Book book = Book::Either);
    // The last refusal of the gate or a cap in English, as a log names why an order did not go.
    const QString& lastRefusal() const { return lastRefusal_; }
    int positionQty(const QString& symbol) const;
    // What the orders working on one side of a symbol (paper and live) have left to fill: the
    // max position weighs an entry as if they all filled first.
    int workingQty(const QString& symbol, bool buy) const;
    int paperPositionQty(const QString& symbol) const;
    int livePositionQty(const QString& symbol) const;
    int paperWorkingQty(const QString& symbol, bool buy) const;
    int liveWorkingQty(const QString& symbol, bool buy) const;

    // Cancels every live order that adds risk; of the orders that reduce a position, only
    // those that fit inside it (in table order) stay. Returns the cancels sent.
    int cancelLiveRiskIncreasingOrders();

signals:
    void lockChanged(bool locked);

private:
    void toast(int severity, const QString& title, const QString& text) const;

    Hooks hooks_;
    LiveRoute* route_ = nullptr;
    std::function<qint64()> nowMs_;
    bool locked_ = false;
    QDate lockDay_;
    // Currencies already said to count at a dollar a unit, on the trade day they were said.
    QDate atParSaidDay_;
    QStringList atParSaid_;
    QString lastRefusal_;
};

} // namespace quorvane
