// The wire and sequence layer of the broker session: cutting checked frames, admitting inbound
// numbers, gaps and their recovery, SequenceReset, Reject and the peer's ResendRequest.
#include "core/Logging.h"
#include "data/crypto/CryptoSecret.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "trading/fix/FixSession.h"

#include <QAbstractSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace quorvane {

using fix::buildFixFrame;
using fix::fieldAsSeq;
using Fields = QHash<int, QByteArray>;

namespace {
std::string fixSeqStd(const QByteArray& b) { return b.toStdString(); }
} // namespace

void FixSession::drainInboundBuffer() {
    for (;;) {
        QByteArray frame;
        QByteArray why;
        const auto status = inbound_.next(&frame, &why);
        if (status == fix::FixFrameReader::Status::NeedMore)
            break;
        if (status == fix::FixFrameReader::Status::Dropped) {
            // A garbled frame says nothing trustworthy about numbering: drop it and read on.
            ++inboundGarbled_;
            logFormatted(LogLevel::Warn, "fix_session: dropped a garbled inbound frame ({})", fixSeqStd(why));
            continue;
        }
        if (status == fix::FixFrameReader::Status::TooLong) {
            logFormatted(LogLevel::Error, "fix_session: inbound frame longer than the limit — dropping the link");
            inbound_.clear();
            tearDownForStreamFault("frame too long");
            return;
        }
        dispatchMessage(frame);
        if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
            break; // the frame took the link down; what follows it is not ours to read
    }
    if (inboundMark() != persistedInSeq_ || ledgerDirty_)
        persistSeq();
}

void FixSession::dispatchMessage(const QByteArray& frame) {
    const Fields fields = fix::parseFixFields(frame);
    // A broker's text may quote the Logon back, the password with it.
    if (isLevelEnabled(LogLevel::Debug))
        logFormatted(
            LogLevel::Debug, "fix_session: in {}",
            maskedSecrets(QString::fromUtf8(fix::frameForLog(frame)), {config_.password.text()}).toStdString());
    pendingTestReqId_.clear();
    if (state_ == State::LoggingIn || state_ == State::Online)
        heartbeatWatchdog_->start(heartbeatsMs(1500));
    const QByteArray msgType = fields.value(35);
    if (msgType.isEmpty())
        return;

    // A frame from someone else, or meant for someone else, is refused before it can touch
    // the numbering: Reject, Logout, and the link goes down.
    if (fields.value(49) != config_.targetCompId || fields.value(56) != config_.senderCompId) {
        // Before the logon is answered the ids are those the settings name: every reconnect would
        // meet the same answer, so the session stays offline (the drop that follows is then a
        // requested one) until the trader corrects them.
        const bool atLogon = state_ == State::LoggingIn;
        QString said = tr_("The broker link sent a message addressed from \"%1\" to \"%2\", but this session "
                           "is \"%3\" talking to \"%4\". I refused it and closed the link — check the "
                           "session ids in your broker settings.")
                           .arg(QString::fromUtf8(fields.value(49)), QString::fromUtf8(fields.value(56)),
                                QString::fromUtf8(config_.senderCompId), QString::fromUtf8(config_.targetCompId));
        if (atLogon)
            said += QLatin1Char(' ') + tr_("I stay offline and do not reconnect by myself: correct the ids in Broker "
                                           "Connections, then Save & Reconnect.");
        sendSessionReject(fieldAsSeq(fields, 34), msgType, 9, "CompID problem");
        sendLogout("incorrect CompID");
        if (atLogon) {
            logonTimer_->stop();
            heartbeatWatchdog_->stop();
            transitionTo(State::OffLine);
        }
        raiseAlarm(Alarm::InboundSequenceIntegrity, said,
                   QStringLiteral("CompID mismatch: 49=%1 56=%2")
                       .arg(QString::fromUtf8(fields.value(49)), QString::fromUtf8(fields.value(56))));
        if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState) {
            socket_->flush(); // the Reject and Logout go out before the link is cut
            socket_->abort();
        } else if (state_ != State::OffLine && state_ != State::CircuitOpen)
            scheduleReconnect();
        return;
    }

    const uint64_t seq = fieldAsSeq(fields, 34);
    if (msgType == "A" && fields.value(141) == "Y" && (state_ == State::LoggingIn || state_ == State::Online)) {
        // Numbered 1 whatever was expected: admitted as a number it would read as the stream
        // going backwards, and the link would be dropped over the broker's routine reset.
        handleLogonReset(fields);
        return;
    }
    if (msgType == "A" && state_ == State::LoggingIn && expectedInSeq_ != 0 && seq > expectedInSeq_) {
        // The Logon answer numbered past a hole is taken, and the hole asked for after it. Held
        // in the gap instead, it would wait on a replay that gap-fills over it (a broker resends
        // no session message), and the session would stay logging in for good.
        const uint64_t expected = expectedInSeq_;
        handleLogonResponse(fields);
        if (state_ == State::Online)
            openInboundGap(expected, seq);
        return;
    }
    if (!admitInboundSeq(fields))
        return;
    if (msgType == "0")
        handleHeartbeat(fields);
    else if (msgType == "1")
        handleTestRequest(fields);
    else if (msgType == "2")
        handleResendRequestFromPeer(fields);
    else if (msgType == "3")
        handleReject(fields);
    else if (msgType == "4")
        handleSequenceReset(fields);
    else if (msgType == "5")
        handleLogoutFromPeer(fields);
    else if (msgType == "8")
        handleExecutionReport(fields);
    else if (msgType == "9")
        handleOrderCancelReject(fields);
    else if (msgType == "A")
        handleLogonResponse(fields);
    else if (msgType == "j")
        handleBusinessReject(fields);
    else if (msgType == "AP")
        handlePositionReport(fields, frame);
    else if (msgType == "AO")
        handleRequestForPositionsAck(fields);
    else
        logFormatted(LogLevel::Info, "fix_session: ignoring inbound MsgType={}", fixSeqStd(msgType));
}

void FixSession::closeGap() {
    gapOpen_ = false;
    gapBegin_ = 0;
    gapHighWater_ = 0;
    resendAttempts_ = 0;
    resendTimer_->stop();
}

bool FixSession::admitInboundSeq(const Fields& fields) {
    const uint64_t seq = fieldAsSeq(fields, 34);
    const bool possDup = fields.value(43) == "Y";
    const QByteArray msgType = fields.value(35);
    if (seq == 0) {
        logFormatted(LogLevel::Warn, "fix_session: inbound MsgType={} carries no usable MsgSeqNum, not dispatching",
                     fixSeqStd(msgType));
        return false;
    }
    if (msgType == "4" && fields.value(123) != "Y")
        return true;

    if (expectedInSeq_ == 0) {
        const uint64_t k = expectedAtDrop_;
        expectedAtDrop_ = 0;
        // A report not booked is in the resend asked for below (or the broker numbers past it no
        // more); its replay is booked, or held again, like any other report.
        unbookedFrom_ = 0;
        expectedInSeq_ = seq + 1;
        if (k != 0 && seq > k) {
            // The broker went on numbering while we were away (a drop or a restart): ask for
            // the hole like any other gap. The message itself (normally the Logon answer) is
            // still taken; the replay closes the gap when it passes it.
            logFormatted(LogLevel::Warn,
                         "fix_session: cross-reconnect gap: was expecting {}, counterparty resumed "
                         "at {} — asking for a resend",
                         k, seq);
            expectedInSeq_ = k;
            openInboundGap(k, seq);
        } else if (k != 0) {
            logFormatted(LogLevel::Info,
                         "fix_session: counterparty resumed at seq {} (we left off expecting {}) — no "
                         "cross-reconnect hole",
                         seq, k);
        }
        return true;
    }
    if (seq == expectedInSeq_) {
        expectedInSeq_ = seq + 1;
        if (gapOpen_) {
            if (expectedInSeq_ > gapHighWater_) {
                logFormatted(LogLevel::Info, "fix_session: inbound gap closed — resumed at seq {} (gap began {})",
                             expectedInSeq_, gapBegin_);
                closeGap();
            } else {
                gapBegin_ = expectedInSeq_;
                if (resendTimer_->isActive())
                    resendTimer_->start(resendTimer_->interval());
            }
        }
        return true;
    }
    if (seq > expectedInSeq_) {
        // Inside a gap opened across a reconnect the live message numbered at the gap's top was
        // already taken; its replay arrives in order and closes the gap above.
        // A TestRequest and a ResendRequest are answered whatever their number: the peer may be
        // waiting on our replay before it sends its own, and ignoring it would leave both
        // sides waiting for ever.
        if (msgType == "1")
            sendHeartbeatResponse(fields.value(112));
        else if (msgType == "2")
            handleResendRequestFromPeer(fields);
        if (msgType == "5") {
            // The broker ends the session whatever it numbered its Logout: held for a replay it
            // would never get, its words would be lost and the session would log on again into
            // the refusal. The hole stays unread, so the next connection asks for it.
            handleLogoutFromPeer(fields);
            return false;
        }
        openInboundGap(expectedInSeq_, seq);
        return false;
    }
    if (possDup) {
        logFormatted(LogLevel::Info, "fix_session: dropping already-seen replay MsgType={} seq={} (expected {})",
                     fixSeqStd(msgType), seq, expectedInSeq_);
        return false;
    }
    const QString tail =
        config_.reconcileOnLogon
            ? tr_("When it comes back I'll check your orders and positions against the broker's own book.")
            : tr_("Check your orders and positions on the broker's own screen — the broker-book check is "
                  "switched off, so I can't do it for you.");
    raiseAlarm(Alarm::InboundSequenceIntegrity,
               tr_("The broker's message stream went backwards without marking it as a replay, so I can "
                   "no longer tell which messages I've already seen. I've dropped the connection rather "
                   "than act on it. %1")
                   .arg(tail),
               QStringLiteral("MsgType=%1 seq=%2 < expected=%3 with no PossDupFlag")
                   .arg(QString::fromUtf8(msgType), QString::number(seq), QString::number(expectedInSeq_)));
    tearDownForStreamFault("sequence integrity");
    return false;
}

void FixSession::openInboundGap(uint64_t expected, uint64_t seen) {
    gapHighWater_ = std::max(gapHighWater_, seen);
    if (gapOpen_)
        return;
    gapOpen_ = true;
    gapBegin_ = expected;
    resendAttempts_ = 0;
    const uint64_t missing = seen > expected ? seen - expected : 1;
    raiseAlarm(Alarm::InboundGapDetected,
               trCountArg("I'm missing %1 message from your broker and I've asked them to resend it. Hold off on new "
                          "orders for a moment — if it was a fill, your positions on screen are behind until this "
                          "clears.",
                          "I'm missing %1 messages from your broker and I've asked them to resend. Hold off on new "
                          "orders for a moment — if any of them were fills, your positions on screen are behind until "
                          "this clears.",
                          qint64(missing)),
               QStringLiteral("inbound gap: expected %1, saw %2").arg(expected).arg(seen));
    sendResendRequest(expected);
}

void FixSession::askAgainForUnbooked() {
    if (state_ != State::Online || gapOpen_ || unbookedFrom_ == 0 || unbookedFrom_ >= expectedInSeq_)
        return;
    // Read again from the first report not booked, as a gap is: the replay of what was handled
    // after it repeats nothing (ExecIDs book once), and live messages meanwhile wait in it.
    gapOpen_ = true;
    gapBegin_ = unbookedFrom_;
    gapHighWater_ = expectedInSeq_ - 1;
    resendAttempts_ = 0;
    expectedInSeq_ = unbookedFrom_;
    unbookedFrom_ = 0;
    logFormatted(LogLevel::Info, "fix_session: the journal can write again — asking again from seq {}", gapBegin_);
    sendResendRequest(gapBegin_);
}

void FixSession::sendResendRequest(uint64_t beginSeqNo) {
    bool persisted = false;
    const uint64_t seq = takeOutSeq(&persisted);
    const QByteArray frame = buildFixFrame("2", {{49, config_.senderCompId},
                                                 {56, config_.targetCompId},
                                                 {34, QByteArray::number(static_cast<qulonglong>(seq))},
                                                 {52, fixSendingTimeUtc()},
                                                 {7, QByteArray::number(static_cast<qulonglong>(beginSeqNo))},
                                                 {16, "0"}});
    if (persisted)
        writeGuarded(frame);
    ++resendAttempts_;
    const int secs = int(std::min<int64_t>(std::max<int64_t>(2 * int64_t(config_.heartBtIntSecs), 10), INT_MAX / 1000));
    resendTimer_->start(secs * 1000);
    logFormatted(LogLevel::Warn, "fix_session: sent ResendRequest from seq {} (attempt {}/{}), deadline {}s",
                 beginSeqNo, resendAttempts_, kMaxResendAttempts_, secs);
}

void FixSession::onResendDeadline() {
    if (!gapOpen_)
        return;
    if (resendAttempts_ < kMaxResendAttempts_) {
        logFormatted(LogLevel::Warn, "fix_session: no replay for gap at seq {} — re-asking", gapBegin_);
        sendResendRequest(gapBegin_);
        return;
    }
    const uint64_t missing = gapHighWater_ < gapBegin_ ? 1 : gapHighWater_ - gapBegin_ + 1;
    const QString tail = config_.reconcileOnLogon
                             ? tr_("When the session is back I'll check your orders and positions against the "
                                   "broker's own book — until then, treat the broker's screen as the truth.")
                             : tr_("The broker-book check is switched off, so I will not be able to tell you what "
                                   "actually stands: treat the broker's screen as the truth.");
    raiseAlarm(Alarm::InboundGapUnrecovered,
               trCount("Your broker never resent %1 message I asked for, so I can't recover it on this connection. "
                       "If it was a fill, what you see on screen is wrong. I'm reconnecting. %2",
                       "Your broker never resent %1 messages I asked for, so I can't recover them on this "
                       "connection. If any were fills, what you see on screen is wrong. I'm reconnecting. %2",
                       qint64(missing))
                   .arg(missing)
                   .arg(tail),
               QStringLiteral("resend unrecovered after %1 attempts: seq %2..%3")
                   .arg(kMaxResendAttempts_)
                   .arg(gapBegin_)
                   .arg(gapHighWater_));
    // The loss is reported; the next connection does not ask for the same hole again.
    const uint64_t resumeAt = gapHighWater_ + 1;
    closeGap();
    expectedInSeq_ = resumeAt;
    tearDownForStreamFault("unrecovered resend");
}

void FixSession::tearDownForStreamFault(const QByteArray& reason) {
    gapOpen_ = false;
    gapBegin_ = 0;
    gapHighWater_ = 0;
    resendAttempts_ = 0;
    resendTimer_->stop();
    if (state_ == State::Online)
        sendLogout(reason);
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState) {
        socket_->flush(); // the Logout goes out before the link is cut
        socket_->abort();
        return;
    }
    if (state_ == State::OffLine || state_ == State::CircuitOpen || state_ == State::Reconnecting)
        return;
    scheduleReconnect();
}

void FixSession::handleLogonReset(const Fields& fields) {
    const uint64_t theirs = std::max<uint64_t>(1, fieldAsSeq(fields, 34));
    logFormatted(LogLevel::Warn,
                 "fix_session: the broker reset the message numbers (ResetSeqNumFlag, its Logon at {}; we were at {} "
                 "out, {} in) — both sides start again at 1",
                 theirs, nextOutSeq_, expectedInSeq_);
    if (gapOpen_) {
        // What was still missing was numbered before the reset: nobody can ask for it now.
        const uint64_t missing = gapHighWater_ < gapBegin_ ? 1 : gapHighWater_ - gapBegin_ + 1;
        raiseAlarm(Alarm::InboundGapUnrecovered,
                   trCountArg("Your broker restarted its message numbering while %1 message from it was still "
                              "missing. It cannot be asked for again. If it was a fill, what you see on screen is "
                              "wrong — check your fills and working orders against the broker's own screen.",
                              "Your broker restarted its message numbering while %1 messages from it were still "
                              "missing. They cannot be asked for again. If any of them were fills, what you see on "
                              "screen is wrong — check your fills and working orders against the broker's own screen.",
                              qint64(missing)),
                   QStringLiteral("ResetSeqNumFlag Logon with gap open at seq %1 (high water %2)")
                       .arg(gapBegin_)
                       .arg(gapHighWater_));
        closeGap();
    }
    if (unbookedFrom_ != 0) {
        // A report the journal could not record was to be asked for again under its old number.
        raiseAlarm(Alarm::InboundGapUnrecovered,
                   tr_("Your broker restarted its message numbering while a report it sent could not yet be written "
                       "to the journal. It cannot be asked for again. If it was a fill, what you see on screen is "
                       "wrong — check your fills and working orders against the broker's own screen."),
                   QStringLiteral("ResetSeqNumFlag Logon with the report at seq %1 not booked").arg(unbookedFrom_));
    }
    expectedAtDrop_ = 0;
    unbookedFrom_ = 0;
    expectedInSeq_ = theirs + 1;
    // The numbers start again: no later Reject or ResendRequest can name one sent before, and
    // nothing kept under an old number can be asked for.
    for (PendingAck& p : pendingAcks_)
        p.seq = 0;
    refusedUnrecorded_.clear();
    ledgerDirty_ = true;
    resendable_.clear();
    nextOutSeq_ = 1;
    // Both sides' Logons are 1: ours answers with the flag, as the rule asks of the side that
    // did not start the reset.
    QString why;
    sendLogon(&why, true);
    if (state_ == State::LoggingIn)
        handleLogonResponse(fields);
}

void FixSession::handleSequenceReset(const Fields& fields) {
    const bool gapFill = fields.value(123) == "Y";
    const uint64_t newSeq = fieldAsSeq(fields, 36);
    if (newSeq == 0) {
        logFormatted(LogLevel::Warn, "fix_session: SequenceReset with no usable NewSeqNo, ignoring");
        return;
    }
    const uint64_t old = expectedInSeq_;
    if (old == 0) {
        expectedInSeq_ = newSeq;
        logFormatted(LogLevel::Warn,
                     "fix_session: SequenceReset to {} before the inbound expectation was established — re-based, no "
                     "loss claimed",
                     newSeq);
        return;
    }
    if (newSeq <= old) {
        logFormatted(LogLevel::Warn, "fix_session: ignoring backwards SequenceReset to {} (expected {})", newSeq, old);
        // A reset may only raise the numbers: one that would lower them (or a gap fill that ends
        // at or below its own number) is refused out loud, as the protocol asks, so the broker's
        // side learns it rather than go on numbering below what was already taken. The
        // expectation stays; a reset to it is only a warning.
        if (newSeq < old)
            sendSessionReject(fieldAsSeq(fields, 34), "4", 5,
                              "NewSeqNo " + QByteArray::number(static_cast<qulonglong>(newSeq)) +
                                  " is below the expected " + QByteArray::number(static_cast<qulonglong>(old)),
                              36);
        return;
    }
    expectedInSeq_ = newSeq;
    if (gapFill) {
        const uint64_t msgSeq = fieldAsSeq(fields, 34);
        const uint64_t from = (msgSeq != 0 && msgSeq < newSeq && msgSeq < old) ? msgSeq : old;
        const uint64_t skipped = newSeq - from;
        raiseAlarm(Alarm::InboundGapFilledBlind,
                   trCountArg("Your broker finished the resend but skipped %1 message without saying what was in "
                              "it. Usually that's routine keep-alive traffic; I can't prove it was. If you were "
                              "expecting a fill in the last minute, check the broker's screen.",
                              "Your broker finished the resend but skipped %1 messages without saying what was in "
                              "them. Usually that's routine keep-alive traffic; I can't prove it was. If you were "
                              "expecting a fill in the last minute, check the broker's screen.",
                              qint64(skipped)),
                   QStringLiteral("SequenceReset-GapFill %1 -> %2 (%3 skipped)").arg(from).arg(newSeq).arg(skipped));
    } else {
        const uint64_t skipped = newSeq - old;
        raiseAlarm(Alarm::InboundGapUnrecovered,
                   trCountArg("Your broker restarted its message numbering and jumped past %1 message without "
                              "sending it. It cannot be recovered. If it was a fill, what you see on screen is wrong "
                              "— check your fills and working orders against the broker's own screen.",
                              "Your broker restarted its message numbering and jumped past %1 messages without "
                              "sending them. They cannot be recovered. If any of them were fills, what you see on "
                              "screen is wrong — check your fills and working orders against the broker's own "
                              "screen.",
                              qint64(skipped)),
                   QStringLiteral("SequenceReset-Reset %1 -> %2 (%3 stepped over)").arg(old).arg(newSeq).arg(skipped));
    }
    if (gapOpen_ && expectedInSeq_ > gapHighWater_) {
        logFormatted(LogLevel::Info, "fix_session: inbound gap closed — resumed at seq {} (gap began {})",
                     expectedInSeq_, gapBegin_);
        closeGap();
    }
}

void FixSession::handleReject(const Fields& fields) {
    const QByteArray refMsgType = fields.value(372);
    if (reconcileInProgress_ && (refMsgType == "AF" || refMsgType == "AN")) {
        const QByteArray text = fields.value(58);
        const QString reason =
            text.isEmpty() ? QStringLiteral("your broker rejected the request") : QString::fromUtf8(text);
        markReconcileLegUnavailable(refMsgType == "AF", reason, false);
        finishIfBothLegsDone();
        return;
    }
    if (state_ == State::LoggingIn &&
        (refMsgType == "A" || (logonSeq_ != 0 && fieldAsSeq(fields, 45) == logonSeq_))) {
        handleLogonRejected(fields);
        return;
    }
    const uint64_t refSeq = fieldAsSeq(fields, 45);
    const QByteArray clOrdId = takePendingAckBySeq(refSeq);
    emit brokerRejected(clOrdId, rejectReasonText(fields, RefusalOf::Message), fieldAsSeq(fields, 34));
    keepRefusalIfHeld(fieldAsSeq(fields, 34), refSeq, clOrdId);
}

void FixSession::keepRefusalIfHeld(uint64_t ownSeq, uint64_t refSeq, const QByteArray& id) {
    if (refSeq == 0)
        return;
    if (ownSeq != 0 && unbookedNow_ == ownSeq && !id.isEmpty()) {
        unbookedNow_ = 0;
        refusedUnrecorded_.insert(refSeq, id);
    } else {
        refusedUnrecorded_.remove(refSeq);
    }
}

QByteArray FixSession::takePendingAckBySeq(uint64_t seq) {
    QByteArray clOrdId;
    if (seq == 0)
        return clOrdId;
    for (qsizetype i = pendingAcks_.size() - 1; i >= 0; --i) {
        if (pendingAcks_.at(i).seq == seq) {
            // A cancel is kept under its order and its own id: the refusal names the request.
            const PendingAck& p = pendingAcks_.at(i);
            clOrdId = p.requestId.isEmpty() ? p.clOrdId : p.requestId;
            pendingAcks_.removeAt(i);
            ledgerDirty_ = true;
        }
    }
    if (clOrdId.isEmpty())
        clOrdId = refusedUnrecorded_.value(seq);
    return clOrdId;
}

void FixSession::handleResendRequestFromPeer(const Fields& fields) {
    const uint64_t begin = fieldAsSeq(fields, 7);
    const uint64_t end = fieldAsSeq(fields, 16);
    if (begin == 0 || begin >= nextOutSeq_) {
        logFormatted(LogLevel::Warn,
                     "fix_session: peer asked for a replay from seq {} but our next outbound is {} — nothing to "
                     "gap-fill, no reply sent",
                     begin, nextOutSeq_);
        return;
    }
    // No stale order is ever replayed late and session messages mean nothing twice: the asked
    // range (up to EndSeqNo when the peer bounded it) is gap-filled, except the status and
    // book-check requests still waiting for their answer. A gap fill over one of those would
    // tell the broker to ignore it, and the answer would never come; they go out again as
    // themselves, under their own numbers.
    uint64_t newSeq = nextOutSeq_;
    if (end != 0 && end >= begin && end + 1 < nextOutSeq_)
        newSeq = end + 1;
    const QByteArray now = fixSendingTimeUtc();
    const auto header = [this, &now](uint64_t seq) {
        return fix::FieldList{{49, config_.senderCompId},
                              {56, config_.targetCompId},
                              {34, QByteArray::number(static_cast<qulonglong>(seq))},
                              {52, now},
                              {43, "Y"}};
    };
    int gapFills = 0;
    // What the broker got for its request, in order: the alarm says it as it was.
    QStringList answered;
    const auto gapFill = [&](uint64_t from, uint64_t to) {
        if (from >= to)
            return;
        fix::FieldList f = header(from);
        f.append({{122, now}, {123, "Y"}, {36, QByteArray::number(static_cast<qulonglong>(to))}});
        writeGuarded(buildFixFrame("4", f));
        ++gapFills;
        answered << (from + 1 == to ? QStringLiteral("gap-filled %1").arg(from)
                                    : QStringLiteral("gap-filled %1..%2").arg(from).arg(to - 1));
    };
    const auto stillWanted = [this](const Resendable& r) {
        if (r.msgType == "H")
            return statusAsked_.contains(r.key);
        if (r.msgType == "AF")
            return reconcileInProgress_ && !ordersLegDone_ && r.key == massStatusReqId_;
        if (r.msgType == "AN")
            return reconcileInProgress_ && !positionsLegDone_ && r.key == posReqId_;
        return false;
    };
    QStringList resent;
    uint64_t runStart = begin;
    for (auto it = resendable_.lowerBound(begin); it != resendable_.end() && it.key() < newSeq; ++it) {
        if (!stillWanted(it.value()))
            continue;
        gapFill(runStart, it.key());
        fix::FieldList f = header(it.key());
        f.append({122, it->sentAt});
        f.append(it->body);
        writeGuarded(buildFixFrame(it->msgType, f));
        resent << QStringLiteral("%1 %2").arg(QString::fromUtf8(it->msgType), QString::fromUtf8(it->key));
        answered << QStringLiteral("resent %1 at %2").arg(resent.last()).arg(it.key());
        runStart = it.key() + 1;
    }
    gapFill(runStart, newSeq);
    logFormatted(LogLevel::Warn,
                 "fix_session: peer asked for a replay from seq {} — answered {}..{} with {} gap fill(s){}",
                 begin, begin, newSeq, gapFills,
                 resent.isEmpty() ? std::string()
                                  : " and resent " + resent.join(QStringLiteral(", ")).toStdString());
    QStringList lost;
    for (const PendingAck& p : pendingAcks_)
        if (p.seq >= begin && p.seq < newSeq)
            lost << QString::fromUtf8(p.clOrdId);
    if (!lost.isEmpty())
        raiseAlarm(Alarm::OrderInFlightAtDisconnect,
                   trCount("Your broker never received %1 order message of mine (%2) and asked me to send it again. "
                           "I don't resend old orders, so it is NOT working at the broker from that message — check "
                           "the broker's own screen and send again only if you still want it.",
                           "Your broker never received %1 order messages of mine (%2) and asked me to send them "
                           "again. I don't resend old orders, so they are NOT working at the broker from that "
                           "message — check the broker's own screen and send again only if you still want them.",
                           lost.size())
                       .arg(lost.size())
                       .arg(lost.join(QStringLiteral(", "))),
                   QStringLiteral("peer resend covers un-acked order(s) %1 (%2)")
                       .arg(lost.join(','), answered.join(QStringLiteral(", "))));
}

} // namespace quorvane
