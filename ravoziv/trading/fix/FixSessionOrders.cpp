// The order path of the broker session: sending, the unanswered-order ledger and its
// watchdog, ExecutionReports and business rejects.
#include "core/Logging.h"
#include "market/SteadyClock.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "trading/fix/FixSession.h"

#include <QTimer>

namespace quorvane {

using fix::fieldAsDouble;
using Fields = QHash<int, QByteArray>;

namespace {
std::string fixOrdStd(const QByteArray& b) { return b.toStdString(); }
double fixOrdNumber(const Fields& f, int tag) {
    double v = 0;
    return fieldAsDouble(f, tag, &v) ? v : 0.0;
}
} // namespace

bool FixSession::sendOrder(const QByteArray& message, const QByteArray& clOrdId) {
    if (message.isEmpty())
        return false;
    if (state_ == State::Online) {
        if (clOrdId.isEmpty())
            logFormatted(LogLevel::Warn,
                         "fix_session: order sent with no ClOrdID — it cannot be named by the ack watchdog");
        const uint64_t seq = writeOrderBytes(message, clOrdId);
        if (seq != 0) {
            logFormatted(LogLevel::Info, "fix_session: sent order clOrdId={} size={} seq={}", fixOrdStd(clOrdId),
                         message.size(), seq);
            return true;
        }
        // Online by its state, yet the link went away under it or the number could not be
        // kept: a cancel or a change refused here leaves the order working just as offline.
    }
    const QByteArray msgType = fix::parseFixFields(message).value(35);
    const QString idPart = clOrdId.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromUtf8(clOrdId));
    const QString logText = QStringLiteral("MsgType=%1 refused in state %2 (no queue-and-flush)")
                                .arg(QString::fromUtf8(msgType), QString::fromLatin1(stateName(state_)));
    if (msgType == "F") {
        raiseAlarm(Alarm::CancelRefusedOrderStillLive,
                   tr_("I did not send that cancel%1 — the broker link is down. YOUR ORDER IS STILL WORKING "
                       "AT THE BROKER. Nothing is queued: take it off on the broker's own screen, or try "
                       "again once the session is online.")
                       .arg(idPart),
                   logText);
    } else if (msgType == "G") {
        raiseAlarm(Alarm::CancelRefusedOrderStillLive,
                   tr_("I did not send that change%1 — the broker link is down. THE ORIGINAL ORDER IS "
                       "UNCHANGED AND STILL WORKING AT THE BROKER. Nothing is queued: fix it on the "
                       "broker's own screen, or try again once the session is online.")
                       .arg(idPart),
                   logText);
    } else if (state_ == State::Connecting || state_ == State::LoggingIn || state_ == State::Reconnecting) {
        raiseAlarm(Alarm::OrderRefusedSessionDown,
                   tr_("I did not send that order%1 — the broker link was still coming up. Nothing is "
                       "queued; send it again when the session is online.")
                       .arg(idPart),
                   logText);
    }
    return false;
}

uint64_t FixSession::writeOrderBytes(const QByteArray& message, const QByteArray& clOrdId) {
    // The engine's encoder carries its own default CompIDs and time; only this session's
    // identity, number and clock go on the wire.
    const fix::FieldTable fields = fix::parseFixFields(message);
    if (fields.value(35).isEmpty())
        return 0;
    if (!linkWritable()) {
        // The link went in the moment before its drop reached this session: the order is
        // refused before it takes a number, so the trader hears it was not sent.
        logFormatted(LogLevel::Error, "fix_session: order clOrdId={} not sent, the link is not open; no number used",
                     fixOrdStd(clOrdId));
        return 0;
    }
    bool persisted = false;
    // A cancel or a change carries its own id in 11; its answer may name only that one.
    const uint64_t seq = takeOutSeq(&persisted, clOrdId, fields.value(11));
    if (!persisted)
        return 0;
    const QByteArray frame =
        fix::restampHeader(message, config_.senderCompId, config_.targetCompId, seq, fixSendingTimeUtc());
    writeGuarded(frame);
    return seq;
}

void FixSession::dropPendingAcks(const QByteArray& clOrdId, const QByteArray& origClOrdId) {
    const auto names = [&](const QByteArray& id) {
        return !id.isEmpty() && (id == clOrdId || id == origClOrdId);
    };
    for (qsizetype i = pendingAcks_.size() - 1; i >= 0; --i) {
        const PendingAck& p = pendingAcks_.at(i);
        if (names(p.clOrdId) || names(p.requestId)) {
            statusAsked_.remove(p.clOrdId);
            pendingAcks_.removeAt(i);
            ledgerDirty_ = true;
        }
    }
    // Any report on the order answers a status request about it.
    if (!clOrdId.isEmpty())
        statusAsked_.remove(clOrdId);
    if (!origClOrdId.isEmpty())
        statusAsked_.remove(origClOrdId);
}

void FixSession::onAckWatchdogTick() {
    if (ledgerDirty_ && !seqStoreBroken_)
        persistSeq();
    checkStatusDeadlines();
    if (config_.orderAckTimeoutSecs <= 0 || pendingAcks_.isEmpty())
        return;
    const int64_t now = steadyClockMs();
    for (PendingAck& p : pendingAcks_) {
        if (p.overdueAlarmed)
            continue;
        const int64_t elapsed = now - p.sentSteadyMs;
        if (elapsed < static_cast<int64_t>(config_.orderAckTimeoutSecs) * 1000)
            continue;
        p.overdueAlarmed = true;
        raiseAlarm(Alarm::OrderAckOverdue,
                   trCount("Order %1 has had no answer from the broker for %2 second. I don't know whether it "
                           "reached the desk — check the broker's own screen before you send it again.",
                           "Order %1 has had no answer from the broker for %2 seconds. I don't know whether it "
                           "reached the desk — check the broker's own screen before you send it again.",
                           elapsed / 1000)
                       .arg(QString::fromUtf8(p.clOrdId))
                       .arg(elapsed / 1000),
                   QStringLiteral("no ExecutionReport for ClOrdID=%1 after %2 ms")
                       .arg(QString::fromUtf8(p.clOrdId))
                       .arg(elapsed));
    }
}

void FixSession::handleExecutionReport(const Fields& fields) {
    const QByteArray clOrdId = fields.value(11);
    const QByteArray execType = fields.value(150);
    const QByteArray ordStatus = fields.value(39);
    // The answer to one order-status request carries no MassStatusReqID; it is that answer, not a
    // record of the book check's snapshot, even while a check runs.
    const bool statusAnswer = execType == "I" && fields.value(584).isEmpty() &&
                              (statusAsked_.contains(clOrdId) || statusAsked_.contains(fields.value(41)));
    if (reconcileInProgress_ && !statusAnswer &&
        (execType == "I" || (!massStatusReqId_.isEmpty() && fields.value(584) == massStatusReqId_))) {
        handleMassStatusReport(fields);
        return;
    }
    if (execType == "I") {
        // An order-status answer outside a book check changes status only; it books nothing,
        // so it needs no ExecID. It answers the order all the same.
        if (!clOrdId.isEmpty() && ordStatus.size() == 1) {
            dropPendingAcks(clOrdId, fields.value(41));
            emit executionDetail(executionFrom(fields));
        }
        return;
    }
    if (execType.size() != 1 || clOrdId.isEmpty() || ordStatus.size() != 1) {
        logFormatted(LogLevel::Warn, "fix_session: malformed ExecutionReport, dropping");
        return;
    }
    const QByteArray execId = fields.value(17);
    if (execId.isEmpty()) {
        // Without an ExecID a repeat cannot be told from a new fill; counting it twice or not
        // at all would both be wrong, so the trader is told instead.
        raiseAlarm(Alarm::InboundSequenceIntegrity,
                   tr_("Your broker sent a report on order %1 without the id that tells one fill from "
                       "another, so I did not apply it. Check that order on the broker's own screen.")
                       .arg(QString::fromUtf8(clOrdId)),
                   QStringLiteral("ExecutionReport without ExecID for ClOrdID=%1 ExecType=%2 dropped")
                       .arg(QString::fromUtf8(clOrdId), QString::fromUtf8(execType)));
        return;
    }
    dropPendingAcks(clOrdId, fields.value(41));
    // A repeat is the same ExecID on the same order saying the same fill; a counterparty that
    // restarted its counter reuses ExecIDs on other orders, and on a resting order for the fill
    // of its rest: those reports are new (the route books and alarms).
    const QByteArray orderKey = fields.value(37).isEmpty() ? clOrdId : fields.value(37);
    const QByteArray seenKey = execId + '\x1f' + orderKey + '\x1f' + clOrdId + '\x1f' + fields.value(75) + '\x1f' +
                               fields.value(60) + '\x1f' + fields.value(32) + '\x1f' + fields.value(31) + '\x1f' +
                               fields.value(14);
    if (seenExecIds_.contains(seenKey)) {
        logFormatted(LogLevel::Info, "fix_session: dropping duplicate ExecID={} on {}", fixOrdStd(execId),
                     fixOrdStd(clOrdId));
        return;
    }
    seenExecIds_.insert(seenKey);
    execIdOrder_.append(seenKey);
    while (execIdOrder_.size() > 8192)
        seenExecIds_.remove(execIdOrder_.takeFirst());

    double commission = 0;
    const bool hasCommission = fieldAsDouble(fields, 12, &commission);
    const uint64_t seq = fix::fieldAsSeq(fields, 34);
    emit executionDetail(executionFrom(fields));
    if (execType == "8")
        emit brokerRejected(clOrdId, rejectReasonText(fields, RefusalOf::Order), seq);
    else
        emit executionReport(clOrdId, execType.at(0), ordStatus.at(0), fixOrdNumber(fields, 14),
                             fixOrdNumber(fields, 6), fixOrdNumber(fields, 31), fixOrdNumber(fields, 32), hasCommission,
                             hasCommission ? commission : 0.0);
    if (unbookedNow_ == seq) {
        // Not booked: its replay must not read as a repeat of something this session handled.
        unbookedNow_ = 0;
        seenExecIds_.remove(seenKey);
        execIdOrder_.removeAll(seenKey);
    }
}

FixExecution FixSession::executionFrom(const Fields& fields) const {
    FixExecution e;
    e.clOrdId = fields.value(11);
    e.origClOrdId = fields.value(41);
    e.orderId = fields.value(37);
    e.execId = fields.value(17);
    e.execRefId = fields.value(19);
    const QByteArray execType = fields.value(150);
    const QByteArray ordStatus = fields.value(39);
    e.execType = execType.size() == 1 ? execType.at(0) : 0;
    e.ordStatus = ordStatus.size() == 1 ? ordStatus.at(0) : 0;
    e.symbol = QString::fromUtf8(fields.value(55));
    const QByteArray side = fields.value(54);
    e.side = side.size() == 1 ? side.at(0) : 0;
    e.cumQty = fixOrdNumber(fields, 14);
    e.avgPx = fixOrdNumber(fields, 6);
    e.lastPx = fixOrdNumber(fields, 31);
    e.lastQty = fixOrdNumber(fields, 32);
    e.leavesQty = fixOrdNumber(fields, 151);
    e.hasCommission = fieldAsDouble(fields, 12, &e.commission);
    if (!e.hasCommission)
        e.commission = 0;
    e.text = fields.value(58);
    e.transactTime = fields.value(60);
    e.tradeDate = fields.value(75);
    e.msgSeqNum = fix::fieldAsSeq(fields, 34);
    return e;
}

void FixSession::handleOrderCancelReject(const Fields& fields) {
    FixCancelReject r;
    r.clOrdId = fields.value(11);
    r.origClOrdId = fields.value(41);
    r.orderId = fields.value(37);
    const QByteArray ordStatus = fields.value(39);
    r.ordStatus = ordStatus.size() == 1 ? ordStatus.at(0) : 0;
    r.replace = fields.value(434) == "2";
    r.reason = fields.value(102);
    r.text = fields.value(58);
    r.said = rejectReasonText(fields, RefusalOf::CancelRequest);
    r.possDup = fields.value(43) == "Y";
    r.msgSeqNum = fix::fieldAsSeq(fields, 34);
    // The refusal answers the request: its watchdog must not later call it unanswered.
    dropPendingAcks(r.clOrdId, r.origClOrdId);
    logFormatted(LogLevel::Warn, "fix_session: {} refused by the broker: ClOrdID={} OrigClOrdID={} OrdStatus={} reason={} text={}",
                 r.replace ? "replace" : "cancel", fixOrdStd(r.clOrdId), fixOrdStd(r.origClOrdId),
                 fixOrdStd(ordStatus), fixOrdStd(r.reason), fixOrdStd(r.text));
    emit cancelRejected(r);
}

QByteArray FixSession::rejectReasonText(const Fields& fields, RefusalOf kind) {
    const QByteArray text = fields.value(58);
    if (!text.trimmed().isEmpty())
        return text;
    // Many gateways send the code alone; read bare, the trader learnt only that something was
    // refused. SessionRejectReason (373) names a field in RefTagID (371).
    int codeTag = 0;
    switch (kind) {
    case RefusalOf::Message: codeTag = 373; break;       // SessionRejectReason
    case RefusalOf::Business: codeTag = 380; break;      // BusinessRejectReason
    case RefusalOf::Order: codeTag = 103; break;         // OrdRejReason
    case RefusalOf::CancelRequest: codeTag = 102; break; // CxlRejReason
    }
    bool known = false;
    const int code = fields.value(codeTag).trimmed().toInt(&known);
    if (!known)
        return {};
    const char* words = nullptr;
    switch (kind) {
    case RefusalOf::Business:
        switch (code) {
        case 1: words = QT_TR_NOOP("the broker does not know the order it refers to"); break;
        case 2: words = QT_TR_NOOP("the broker does not know this symbol"); break;
        case 3: words = QT_TR_NOOP("the broker does not take this kind of message"); break;
        case 4: words = QT_TR_NOOP("the broker's order system is not available right now"); break;
        case 5: words = QT_TR_NOOP("the broker says a field it needs is missing"); break;
        case 6: words = QT_TR_NOOP("the broker says this account may not do this"); break;
        case 7: words = QT_TR_NOOP("the broker's desk for it is not available right now"); break;
        default: break;
        }
        break;
    case RefusalOf::Message:
        switch (code) {
        case 1: words = QT_TR_NOOP("the broker says a field it needs is missing"); break;
        case 0:
        case 2:
        case 3: words = QT_TR_NOOP("the broker does not accept one of its fields"); break;
        case 4:
        case 5:
        case 6: words = QT_TR_NOOP("the broker does not accept one of its values"); break;
        case 9: words = QT_TR_NOOP("the broker says the session ids are wrong"); break;
        case 10: words = QT_TR_NOOP("the broker says this machine's clock is too far off"); break;
        case 11: words = QT_TR_NOOP("the broker does not take this kind of message"); break;
        case 13: words = QT_TR_NOOP("the broker says a field appears twice"); break;
        case 14:
        case 15: words = QT_TR_NOOP("the broker says its fields are out of order"); break;
        case 16: words = QT_TR_NOOP("the broker says a group's count does not match its entries"); break;
        case 17: words = QT_TR_NOOP("the broker says a value holds the field separator"); break;
        default: break;
        }
        break;
    case RefusalOf::Order:
        switch (code) {
        case 0: words = QT_TR_NOOP("the broker refused it under its own rules"); break;
        case 1: words = QT_TR_NOOP("the broker does not know this symbol"); break;
        case 2: words = QT_TR_NOOP("the exchange is closed"); break;
        case 3: words = QT_TR_NOOP("the order is over a limit the broker sets"); break;
        case 4: words = QT_TR_NOOP("the order came too late to enter"); break;
        case 5: words = QT_TR_NOOP("the broker does not know the order it refers to"); break;
        case 6: words = QT_TR_NOOP("the broker already has an order with this id"); break;
        case 8: words = QT_TR_NOOP("the broker says the order is stale"); break;
        case 11: words = QT_TR_NOOP("the broker does not take an order of this kind"); break;
        case 13: words = QT_TR_NOOP("the broker says the quantity is wrong"); break;
        case 15: words = QT_TR_NOOP("the broker does not know the account"); break;
        default: break;
        }
        break;
    case RefusalOf::CancelRequest:
        switch (code) {
        case 0: words = QT_TR_NOOP("it is too late to cancel or change it"); break;
        case 1: words = QT_TR_NOOP("the broker does not know the order it refers to"); break;
        case 2: words = QT_TR_NOOP("the broker refused it under its own rules"); break;
        case 3: words = QT_TR_NOOP("the order already has a cancel or change on its way"); break;
        case 6: words = QT_TR_NOOP("the broker already has a request with this id"); break;
        default: break;
        }
        break;
    }
    if (!words)
        return {};
    QString said = tr_(words);
    const int refTag = kind == RefusalOf::Message ? fields.value(371).trimmed().toInt() : 0;
    if (refTag > 0)
        said = tr_("%1 (tag %2)").arg(said).arg(refTag);
    return said.toUtf8();
}

void FixSession::handleBusinessReject(const Fields& fields) {
    const QByteArray refMsgType = fields.value(372);
    const QByteArray text = fields.value(58);
    if (reconcileInProgress_ && (refMsgType == "AF" || refMsgType == "AN")) {
        const QString reason = text.isEmpty()
                                   ? QString::fromUtf8(QT_TR_NOOP("your broker does not answer this request"))
                                   : QString::fromUtf8(text);
        markReconcileLegUnavailable(refMsgType == "AF", reason, false);
        finishIfBothLegsDone();
        return;
    }
    logFormatted(LogLevel::Warn, "fix_session: business reject for MsgType={} reason={} text={}", fixOrdStd(refMsgType),
                 fixOrdStd(fields.value(380)), fixOrdStd(text));
    // BusinessRejectRefID(379) names the refused message's own id: the ClOrdID of an order,
    // cancel or change, or of the order a status request asked about.
    QByteArray refId = fields.value(379).isEmpty() ? fields.value(11) : fields.value(379);
    // Many gateways name the refused message only by its RefSeqNum(45), as a session Reject
    // does: without this the order stayed pending and its watchdog later said the broker had
    // never answered.
    const uint64_t refSeq = refId.isEmpty() ? fix::fieldAsSeq(fields, 45) : 0;
    if (refSeq != 0)
        refId = takePendingAckBySeq(refSeq);
    const QByteArray said = rejectReasonText(fields, RefusalOf::Business);
    if (refMsgType == "H") {
        statusAsked_.remove(refId);
        if (!refId.isEmpty())
            raiseAlarm(
                Alarm::OrderInFlightAtDisconnect,
                tr_("Your broker refused to tell me about order %1 (%2). I still don't know whether "
                    "it is working at the broker: it stays unknown, and I send no new order on its "
                    "symbol until the broker answers or you settle it from the broker's own screen.")
                    .arg(QString::fromUtf8(refId), said.isEmpty() ? tr_("no reason given") : QString::fromUtf8(said)),
                QStringLiteral("status request for ClOrdID=%1 refused: %2")
                    .arg(QString::fromUtf8(refId), QString::fromUtf8(text)));
        return;
    }
    if (refMsgType == "D" || refMsgType == "F" || refMsgType == "G")
        dropPendingAcks(refId, {});
    emit brokerRejected(refId, said, fix::fieldAsSeq(fields, 34));
    keepRefusalIfHeld(fix::fieldAsSeq(fields, 34), refSeq, refId);
}

} // namespace quorvane
