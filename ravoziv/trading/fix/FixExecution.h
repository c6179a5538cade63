// One ExecutionReport as the session admitted it, with the ids a durable booking needs:
// ExecID (the import key of a fill), ExecRefID (the fill a bust or correction names) and
// OrigClOrdID (the order a replace or cancel came from).
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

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
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::FixExecution)
