// The road of a book's fills into the journal in the order they happened. A fill the journal
// cannot write now (locked, full, refused by the file) waits in its place, and every later fill
// of the same account, symbol and scope waits behind it: booking a later fill first would net
// the trip the wrong way round (a sale opening a short that the waiting buy then "closes"
// before it opened). The waiting fills are tried again every 5 s and before each new fill.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace quorvane {

class TradeStore;

class JournalFillQueue : public QObject {
    Q_OBJECT
public:
    struct Fill {
        QString symbol;
        QString side;
        int qty = 0;
        double price = 0.0;
        double fee = 0.0;
        QString orderId;
        double intentPrice = 0.0;
        QString account;
        qint64 timeMs = 0;
        QString source;
        QString importKey;
        int feeSource = 0;
        QString scope;
    };

    explicit JournalFillQueue(TradeStore& store, QObject* parent = nullptr);

    // True when the fill is in the journal now (booked, or booked before under its key); false
    // when it waits. A fill the journal can never take (no quantity, no price) is dropped.
    bool submit(const Fill& fill);
    // Tries the waiting fills, oldest first; a trip key whose oldest fill is still refused
    // keeps its later fills waiting, other keys go on.
    void retry();
    TradeStore& store() const { return store_; }
    int waiting() const { return static_cast<int>(waiting_.size()); }
    QList<Fill> waitingFills() const { return waiting_; }

signals:
    void waitingChanged(int count);

private:
    enum class Outcome { Booked, Dropped, Refused };
    Outcome tryBook(const Fill& fill);
    bool waitsBehind(const QString& tripKey) const;

    TradeStore& store_;
    QList<Fill> waiting_;
    QTimer retryTimer_;
};

} // namespace quorvane
