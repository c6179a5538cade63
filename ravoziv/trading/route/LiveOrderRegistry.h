// The live route's own record of every order it sent: one row per ClOrdID (symbol, side,
// quantity, prices, status, the replace chain), the ExecIDs it booked, the number the next
// ClOrdID takes and the live position book. All of it lives in the trading database, so a
// restart knows what was sent, what was filled and what the position is.
#pragma once

#include "trading/route/LiveBook.h"
#include "trading/route/OrderStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

class TradingDatabase;

struct RegisteredOrder {
    QByteArray clOrdId;
    QString intentKey;
    QString symbol;
    int side = 0; // 0 buy, 1 sell, 2 short
    double qty = 0;
    int ordType = 1; // 0 market, 1 limit, 2 stop, 3 stop limit
    double price = 0;
    double stopPx = 0;
    // 0 day, 1 GTC, 2 IOC, 3 FOK; -1 where the row predates the column and nobody knows it. A
    // replace must carry the order's own time in force, so an unknown one is never guessed.
    int timeInForce = -1;
    OrderStatus status = OrderStatus::PendingNew;
    char fixStatus = 0;
    bool acked = false;
    double cumQty = 0;
    double avgPx = 0;
    QByteArray origClOrdId;
    QByteArray replacedBy;
    qint64 createdMs = 0;
    qint64 updatedMs = 0;
};

struct BookedExecution {
    QByteArray execId;
    QByteArray clOrdId;
    char execType = 0;
    QString symbol;
    bool buy = true;
    int qty = 0;
    double price = 0;
    QByteArray refExecId;
    bool reversed = false;
};

class LiveOrderRegistry {
public:
    explicit LiveOrderRegistry(TradingDatabase& db);

    TradingDatabase& database() const { return db_; }

    // A number no earlier ClOrdID of this database used; taken inside the caller's transaction.
    quint64 takeOrderNumber();

    bool insert(const RegisteredOrder& order);
    std::optional<RegisteredOrder> byClOrdId(const QByteArray& clOrdId) const;
    std::optional<RegisteredOrder> byIntentKey(const QString& intentKey) const;
    bool update(const RegisteredOrder& order);
    QList<RegisteredOrder> openOrders() const;
    QList<RegisteredOrder> all() const;
    // At start: every order sent and never answered is marked unknown; returns how many.
    int markUnansweredUnknown();

    bool hasExecution(const QByteArray& execId) const;
    bool insertExecution(const BookedExecution& exec);
    std::optional<BookedExecution> execution(const QByteArray& execId) const;
    bool markReversed(const QByteArray& execId);
    // The booked fills of a symbol still standing (not reversed), in booking order.
    QList<BookedExecution> standingFills(const QString& symbol) const;

    LiveBookMap loadBook() const;
    bool saveBookEntry(const QString& symbol, const LiveBookMap& book);
    bool bookVerified() const;
    void setBookVerified(bool verified);

private:
    void ensureSchema();
    TradingDatabase& db_;
};

} // namespace quorvane
