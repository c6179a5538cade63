// The live FIX route: the only way an order reaches the broker. It gives each order intent
// one ClOrdID, commits it to the registry before a byte leaves, sends it once, and turns every
// ExecutionReport into registry status, live-book changes and journal fills, each fill booked
// once per ExecID even across restarts and replays, whether or not the orders panel is open.
#pragma once

#include "core/LocaleText.h"
#include "trading/fix/FixExecution.h"
#include "trading/fix/FixSession.h"
#include "trading/route/LiveBook.h"
#include "trading/route/LiveOrderRegistry.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvane {

class OrdersModel;
class TradeStore;

struct OrderIntent {
    // The caller's name for this intent (a ticket submission, a combo leg); the same key
    // never sends twice. Empty: every call is a new intent.
    QString intentKey;
    QString action = QStringLiteral(QT_TR_NOOP("Broker order"));
    QString symbol;
    int side = 0; // 0 buy, 1 sell, 2 short
    int qty = 0;
    int ordType = 1; // 0 market, 1 limit, 2 stop, 3 stop limit
    double price = 0;
    double stopPx = 0;
    int timeInForce = 0;
};

struct RouteAnswer {
    bool sent = false;
    bool duplicate = false; // the intent was sent before; nothing went out now
    QByteArray clOrdId;
    LocaleText refusal; // composed again in the language it is shown in
};

class LiveRoute : public QObject {
    Q_OBJECT
public:
    // The account the journal books live fills under.
    static QString liveAccount() { return QStringLiteral("LIVE"); }

    LiveRoute(JournalDb& db, TradeStore& store, QObject* parent = nullptr);
    ~LiveRoute() override;

    // Connects the session's reports and installs the local-book callables; null detaches.
    void attach(FixSession* session);
    FixSession* session() const { return session_; }
    void setOrdersModel(OrdersModel* model);
    // Answers true when the lockout or a cap refuses the entry (and has told the trader).
    void setEntryGate(std::function<bool(const QString& action, const QString& symbol, bool buy, int qty)> gate) {
        entryGate_ = std::move(gate);
    }

    bool online() const;
    RouteAnswer submit(const OrderIntent& intent);
    // A cancel carrying the session's CompIDs; false with *why when nothing went out.
    bool requestCancel(const QByteArray& clOrdId, QString* why = nullptr);
    // A cancel/replace moving a working order to `price` (its limit, or its stop for a stop
    // order); the registry takes the new id and price when the broker confirms the replace.
    // false with *why when nothing went out.
    bool requestModify(const QByteArray& clOrdId, double price, QString* why = nullptr);

    const LiveBookMap& liveBook() const { return book_; }
    bool bookVerified() const { return registry_.bookVerified(); }
    LiveOrderRegistry& registry() { return registry_; }
    // How many unanswered orders the start found and marked unknown.
    int unknownAtStart() const { return unknownAtStart_; }
    // The first order on the symbol whose fate is unknown; while there is one, no new order
    // on that symbol is sent.
    std::optional<RegisteredOrder> unknownOrderOn(const QString& symbol) const;
    QList<RegisteredOrder> unknownOrders() const;
    // The trader settles an unknown order from the broker's own screen: working there (it
    // stays on the books as working) or not (it ends as cancelled). False for an order that
    // is not unknown.
    bool settleUnknown(const QByteArray& clOrdId, bool workingAtBroker, QString* why = nullptr);

    QList<FixSession::LocalWorkingOrder> localWorkingOrders() const;
    QList<FixSession::LocalPosition> localPositions() const;

    void handleExecution(const FixExecution& report);
    void handleCancelReject(const FixCancelReject& reject);
    // A Reject or a business reject of one of our messages, which no ExecutionReport follows.
    void handleMessageRejected(const QByteArray& id, const QByteArray& text, uint64_t seq = 0);
    void handleReconciliation(const FixSession::ReconcileReport& report);

signals:
    void fillBooked(const QString& symbol, bool buy, int qty, double price, const QByteArray& execId);
    void orderStatusChanged(const QByteArray& clOrdId, quorvane::OrderStatus status);
    // Something the trader must see: an unknown OrdStatus, a bust of a fill never booked.
    void routeAlarm(const QString& text);

private:
    void onLoggedOn();
    // Tells the session to stop naming (and asking about) orders whose question this registry
    // knows is over: ended, or answered with no cancel or change still out.
    void forgetSettledQuestions();
    void markUnanswered(const QList<QByteArray>& clOrdIds);
    void askStatus(const RegisteredOrder& row);
    bool bookFill(const FixExecution& e, const RegisteredOrder* row, const QByteArray& importId);
    bool reverseFill(const FixExecution& e, bool thenBook, const RegisteredOrder* row);
    // The journal refused the report: the trader is told (`said` takes the order's id) and the
    // session asks the broker for it again. Returns false.
    bool notBooked(const FixExecution& e, const QString& said);
    // An order row the journal refused: the report is held as an unbooked fill is.
    void notRecorded(const FixExecution& e);
    bool applyFillLocked(const QString& symbol, bool buy, int qty, double price, double fee, int feeSource,
                         const QString& orderId, double intentPrice, const QString& importKey);
    void alarm(const QString& text);
    // A cancel or a change kept back here (not by the link) leaves the order working at the
    // broker: said as loudly as the session says it for a link that is down. Returns false.
    bool refuseStillWorking(bool cancel, const QByteArray& clOrdId, const QString& reason, QString* why);
    void mirrorToPanel(const RegisteredOrder& row);
    // The live book and the unanswered orders, as the journal holds them.
    void readJournal();
    void readJournalOpenedLate();

    JournalDb& db_;
    TradeStore& store_;
    LiveOrderRegistry registry_;
    LiveBookMap book_;
    QPointer<FixSession> session_;
    QPointer<OrdersModel> orders_;
    std::function<bool(const QString&, const QString&, bool, int)> entryGate_;
    int unknownAtStart_ = 0;
    // Whether the book and the orders were read from an open journal.
    bool journalRead_ = false;
    // Orders this terminal did not send that the trader has been told of, once each.
    QSet<QByteArray> foreignTold_;
    // The inbound number last held: a rejecting report the execution and the refusal both
    // hold is said once.
    uint64_t heldSeq_ = 0;
    // Refused cancels and changes said to the trader while the journal could not record them.
    QSet<QByteArray> refusalsTold_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace quorvane
