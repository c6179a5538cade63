// Publishes the paper book as the "PAPER" account: its positions, its orders (working, filled
// and cancelled this session) and the account summary, in the documents the engine's
// positions, orders and account workspaces read, into the snapshot store. Changes of the book
// are gathered and published at most once per turn of the event loop.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

namespace quorvane {

class PaperTradingEngine;

// The starting balance of the paper account ("trading/paper_starting_balance", 100,000
// unless set; a value that is not a positive number reads as the default).
double paperStartingBalance();

class PaperBookPublisher : public QObject {
    Q_OBJECT
public:
    // Publishes into the store when `publishToStore` (the window's book); tests read the
    // documents without touching the process-wide store.
    explicit PaperBookPublisher(PaperTradingEngine& engine, bool publishToStore = true, QObject* parent = nullptr);

    QByteArray positionsJson() const;
    QByteArray ordersJson() const;
    QByteArray accountJson() const;

    // Gathers a change of the orders; the documents go out once the event loop comes round.
    void schedule();
    void publishNow();
    int publishCount() const { return m_publishes; }

signals:
    void published();

private:
    struct SeenOrder {
        int64_t placedMs = 0;
        QString symbol;
        bool buy = true;
        int qty = 0;
        double price = 0.0;
        QString kind;
        bool filled = false;
        bool cancelled = false;
    };
    void noteOrders();
    // Asks for the publication alone: a print that only moves a mark changes no order.
    void publishSoon();

    QPointer<PaperTradingEngine> m_engine;
    bool m_toStore = true;
    bool m_pending = false;
    int m_publishes = 0;
    // Every resting order seen this session, so one that leaves without a fill reads as
    // cancelled and each keeps its placing time.
    QHash<uint64_t, SeenOrder> m_seen;
};

} // namespace quorvane
