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

class JournalDb;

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
    // The order it belongs to (OrderID(37) when the broker gave one, else the ClOrdID) and its
    // trade date ("yyyyMMdd", empty when the report did not say).
    QByteArray orderKey;
    QString tradeDate;
    // The order's CumQty(14) the report gave with this fill; -1 for bookings made before it
    // was kept. A report that repeats an ExecID is a replay only when it says all of it again.
    double cumQty = -1;
};

// Names one execution as FIX makes it unique: the ExecID on one order on one trade date. For an
// order this route sent, the order is its own ClOrdID chain (the first ClOrdID, whatever ids its
// replaces took): a counterparty that restarted its counters hands out OrderIDs again, so two of
// our orders are never one because the broker numbered them alike. A report for an id we never
// sent matches by its OrderID, its ClOrdID or the ClOrdID it replaced. An unknown date matches
// any, so a replay that leaves the date out is never taken for a new fill.
struct ExecutionKey {
    QByteArray execId;
    QByteArray orderKey;
    QByteArray clOrdId;
    QByteArray origClOrdId;
    QString tradeDate;
    QByteArray ourOrder; // the chain's first ClOrdID when the report names an order of ours
};

class LiveOrderRegistry {
public:
    explicit LiveOrderRegistry(JournalDb& db);

    JournalDb& database() const { return db_; }

    // A number no earlier ClOrdID of this database used; taken inside the caller's transaction.
    quint64 takeOrderNumber();

    bool insert(const RegisteredOrder& order);
    std::optional<RegisteredOrder> byClOrdId(const QByteArray& clOrdId) const;
    std::optional<RegisteredOrder> byIntentKey(const QString& intentKey) const;
    // The first ClOrdID of the replace chain this id belongs to; empty for an id never sent.
    QByteArray chainRoot(const QByteArray& clOrdId) const;
    bool update(const RegisteredOrder& order);
    QList<RegisteredOrder> openOrders() const;
    QList<RegisteredOrder> all() const;
    // At start: every order sent and never answered is marked unknown; returns how many.
    int markUnansweredUnknown();

    // Any booking of this ExecID, on any order and date.
    bool hasExecution(const QByteArray& execId) const;
    // This very execution (same ExecID, same order, a compatible date).
    bool hasExecution(const ExecutionKey& key) const;
    std::optional<BookedExecution> execution(const ExecutionKey& key) const;
    // The same ExecID booked on another order on the same (or an unknown) trade date.
    std::optional<BookedExecution> sameExecIdOnOtherOrder(const ExecutionKey& key) const;
    // The lots booked on the order the key names and still standing (not reversed), every day.
    int bookedOnOrder(const ExecutionKey& key) const;
    bool insertExecution(const BookedExecution& exec);
    bool markReversed(const BookedExecution& exec);

    // Replaces and cancels sent and not yet confirmed, by the ClOrdID the request carried: a
    // confirmation without OrigClOrdID(41) still finds its order.
    struct PendingRequest {
        QByteArray newClOrdId;
        QByteArray origClOrdId;
        bool replace = false;
        double price = 0;
        double stopPx = 0;
    };
    bool insertPending(const PendingRequest& request);
    std::optional<PendingRequest> pending(const QByteArray& newClOrdId) const;
    // Whether a cancel or replace of this order is out and unanswered.
    bool hasPendingFor(const QByteArray& origClOrdId) const;
    void removePending(const QByteArray& newClOrdId);
    // The booked fills of a symbol still standing (not reversed), in booking order.
    QList<BookedExecution> standingFills(const QString& symbol) const;

    LiveBookMap loadBook() const;
    bool saveBookEntry(const QString& symbol, const LiveBookMap& book);
    bool bookVerified() const;
    void setBookVerified(bool verified);
    // The route's tables, made where missing (at construction, and when the journal opens late).
    void ensureSchema();

private:
    bool sameOrder(const BookedExecution& booked, const ExecutionKey& key) const;
    QList<BookedExecution> executionsWithId(const QByteArray& execId) const;
    JournalDb& db_;
};

} // namespace quorvane
