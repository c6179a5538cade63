// One ExecutionReport as the session admitted it, with the ids a durable booking needs:
// ExecID (the import key of a fill), ExecRefID (the fill a bust or correction names) and
// OrigClOrdID (the order a replace or cancel came from).
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <cstdint>

namespace quorvane {

struct FixExecution {
    QByteArray clOrdId;
    QByteArray origClOrdId;
    QByteArray orderId;
    QByteArray execId;
    QByteArray execRefId;
    char execType = 0;
    char ordStatus = 0;
    QString symbol;
    char side = 0; // FIX Side: '1' buy, '2' sell, '5' sell short
    double cumQty = 0;
    double avgPx = 0;
    double lastPx = 0;
    double lastQty = 0;
    double leavesQty = 0;
    bool hasCommission = false;
    double commission = 0;
    QByteArray text;
    // TransactTime(60) and TradeDate(75) as sent, empty when absent: an ExecID is unique only
    // within its order's trading day.
    QByteArray transactTime;
    QByteArray tradeDate;
    // MsgSeqNum(34) the report came under: a report that could not be booked is asked for
    // again from this number.
    uint64_t msgSeqNum = 0;
};

// An OrderCancelReject (35=9): the broker refused a cancel or a replace, and the order it names
// is in the state OrdStatus gives (usually still working).
struct FixCancelReject {
    QByteArray clOrdId;     // the refused request's own id (11)
    QByteArray origClOrdId; // the order it was meant for (41)
    QByteArray orderId;     // 37
    char ordStatus = 0;     // 39: the order's state after the refusal
    bool replace = false;   // CxlRejResponseTo(434) = 2
    QByteArray reason;      // CxlRejReason(102)
    QByteArray text;        // 58
    QByteArray said;        // for the trader: the Text, else the reason code in plain words
    bool possDup = false;   // 43=Y: the broker sends it again (a resend)
    uint64_t msgSeqNum = 0; // 34: a refusal the journal could not record is asked for from here
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::FixExecution)
Q_DECLARE_METATYPE(quorvane::FixCancelReject)
