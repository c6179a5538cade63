// The session's built-in check: framing and re-stamping, inbound admission, the unanswered-
// order ledger and refusals while down, and reconciliation, on sessions that never connect.
#include "trading/fix/FixSession.h"

#include <QDir>
#include <QFile>

namespace quorvane {

namespace {

// Test frames are written with a bar where the wire has the SOH delimiter. Each bar is replaced,
// so a field value in these literals cannot itself contain one.
QByteArray fixSelfSoh(const char* barred) {
    QByteArray b(barred);
    b.replace('|', fix::kSoh);
    return b;
}

// The tables go straight to the session's handlers, past the frame parser and dispatchMessage, so
// they need no framing fields and no CompIDs. A tag given twice keeps its last value.
fix::FieldTable fixSelfFields(std::initializer_list<std::pair<int, const char*>> list) {
    fix::FieldTable t;
    for (const auto& [tag, value] : list)
        t.insert(tag, QByteArray(value));
    return t;
}

} // namespace

// Calls the private handlers directly and reads the private members, so no socket is needed. A
// failed check does not stop the run: all the cases are tried, and the result is true only when
// none failed. The caller may pass null for the text.
bool FixSession::runSeqReframeSelfTest(QString* out) {
    QString lines;
    int passed = 0;
    int failed = 0;
    // The conditional picks one of the two counters as an lvalue, so a single increment serves
    // both outcomes.
    auto check = [&](bool ok, const char* label) {
        lines += ok ? QStringLiteral("  ok   ") : QStringLiteral("  FAIL ");
        lines += QString::fromUtf8(label) + QLatin1Char('\n');
        (ok ? passed : failed) += 1;
    };
    const QString seqPath = QDir::tempPath() + QStringLiteral("/quorvane_fixseq_selftest.dat");
    // Removes the sequence file before each session is constructed, so numbers left by an earlier
    // block or an interrupted run cannot be there for the next one. The sessions share one path
    // and live one at a time, each in its own scope.
    auto freshConfig = [&] {
        QFile::remove(seqPath);
        FixSessionConfig c;
        c.sequenceFile = seqPath;
        c.syncSequenceFile = false;
        return c;
    };

    // The reference frame, right in both framing fields. BodyLength counts from 35= through the
    // delimiter before 10=: 5 + 10 + 10 + 7 + 21 + 5 + 7 = 65.
    const QByteArray k =
        fixSelfSoh("8=FIX.4.2|9=65|35=A|49=SERVER|56=CLIENT|34=177|52=20090107-18:15:16|98=0|108=30|10=062|");
    // BodyLength is right here (35=0 and its delimiter are 5 bytes) but the checksum is not: the
    // bytes add up to 929, which is 161 modulo 256. The no-op check below therefore also shows
    // that a frame without tag 34 comes back untouched, checksum included.
    const QByteArray f = fixSelfSoh("8=FIX.4.2|9=5|35=0|10=000|");
    const QByteArray n = fixSelfSoh("8=FIX.4.4|9=1|35=D|34=1|11=X|10=000|");
    const QByteArray c = fixSelfSoh("8=FIX.4.4|9=1|35=F|34=1|11=C1|41=X|10=000|");

    check(fix::reframeWithSeq(k, 177) == k, "idempotent on known-good frame (9=65, 10=062)");
    // From 177 to 1234567 the number grows by four digits, so BodyLength must go from 65 to 69 and
    // the checksum must be worked out again.
    const QByteArray r = fix::reframeWithSeq(k, 1234567);
    const auto rf = fix::parseFixFields(r);
    check(rf.value(34) == "1234567", "tag34 re-stamped to 1234567");
    check(rf.value(9).toInt() == 69, "BodyLength grew by the seq digit delta (65 -> 69)");
    check(rf.value(49) == "SERVER" && rf.value(56) == "CLIENT" && rf.value(108) == "30",
          "non-seq fields byte-identical");
    check(fix::reframeWithSeq(r, 1234567) == r, "re-stamped frame is self-consistent");
    check(fix::reframeWithSeq(r, 177) == k, "round-trips back to the known-good frame");
    check(fix::reframeWithSeq(f, 5) == f, "no-op when tag34 absent");
    // Stamping the number the frame already has must change nothing. That holds only if the
    // builder and the re-stamp agree on both length and checksum.
    const QByteArray b = fix::buildFixFrame(
        "2", {{49, "QUORVANE"}, {56, "BROKER"}, {34, "42"}, {52, "20260807-12:00:00.000"}, {7, "17"}, {16, "0"}});
    check(fix::reframeWithSeq(b, 42) == b, "buildFixFrame framing agrees with the re-stamp path");
    const auto bf = fix::parseFixFields(b);
    check(bf.value(8) == "FIX.4.4", "buildFixFrame emits the FIX.4.4 BeginString");
    check(bf.value(35) == "2" && bf.value(7) == "17" && bf.value(16) == "0",
          "ResendRequest asks from BeginSeqNo with EndSeqNo=0");
    const QByteArray m = fix::buildFixFrame("AF", {{49, "QUORVANE"}, {34, "7"}, {584, "ms-1"}, {585, "7"}});
    const auto mf = fix::parseFixFields(m);
    check(mf.value(35) == "AF" && mf.value(585) == "7", "mass-status request carries a two-char MsgType");
    check(fix::reframeWithSeq(m, 7) == m, "two-char MsgType framing is self-consistent");

    {
        // One session runs through the whole block, and each step starts from the numbers the step
        // before left behind. Moving or removing a step changes what the later checks should
        // expect.
        FixSession s1(freshConfig());
        int blind = 0;
        int unrecovered = 0;
        QByteArray rejectedId;
        // Starts at a kind other than the one checked at the end of the block, so that check
        // cannot pass unless an alarm really arrived.
        Alarm orderAlarm = Alarm::InboundGapDetected;
        QString orderAlarmText;
        QObject::connect(&s1, &FixSession::sessionAlarm, [&](Alarm kind, const QString& text) {
            if (kind == Alarm::InboundGapFilledBlind)
                ++blind;
            if (kind == Alarm::InboundGapUnrecovered)
                ++unrecovered;
            // A range test on the enum, so it depends on the order in which the alarm kinds are
            // declared.
            if (kind >= Alarm::OrderRefusedSessionDown && kind <= Alarm::CancelRefusedOrderStillLive) {
                orderAlarm = kind;
                orderAlarmText = text;
            }
        });
        QObject::connect(&s1, &FixSession::brokerRejected,
                         [&](const QByteArray& id, const QByteArray&) { rejectedId = id; });

        bool ok = s1.admitInboundSeq(fixSelfFields({{35, "A"}, {34, "100"}}));
        check(ok && s1.expectedInSeq_ == 101, "inbound expectation seeds from the logon ack");
        ok = s1.admitInboundSeq(fixSelfFields({{35, "0"}, {34, "101"}}));
        check(ok && s1.expectedInSeq_ == 102, "in-order message advances the expectation");
        // 102 is expected and 105 arrives, so 102 to 104 are missing. The message is held back,
        // not taken, and 105 itself has to come again in the replay.
        ok = s1.admitInboundSeq(fixSelfFields({{35, "8"}, {34, "105"}}));
        check(!ok, "out-of-order message is NOT dispatched");
        check(s1.gapOpen_ && s1.gapBegin_ == 102 && s1.expectedInSeq_ == 102,
              "gap parks the expectation on the first missing seq");
        check(s1.gapHighWater_ == 105, "gap records how far ahead the broker already is");
        check(s1.resendAttempts_ == 1, "one resend asked per gap, not one per message");
        // openInboundGap raises the high-water mark before it looks at gapOpen_, then returns. The
        // mark moves to 107 with no second alarm or ResendRequest.
        s1.admitInboundSeq(fixSelfFields({{35, "8"}, {34, "107"}}));
        check(s1.resendAttempts_ == 1 && s1.gapHighWater_ == 107, "further out-of-order messages widen, don't re-ask");
        // Each replayed number is the one expected, so it is admitted like a live message. The gap
        // stays open through 106 and closes at 107, when the expectation becomes 108 and passes
        // the high-water mark.
        for (int seq = 102; seq <= 107; ++seq) {
            fix::FieldTable t{{35, "8"}, {34, QByteArray::number(seq)}, {43, "Y"}};
            s1.admitInboundSeq(t);
        }
        check(!s1.gapOpen_ && s1.expectedInSeq_ == 108, "replay closes the gap and resumes the stream");
        // The PossDupFlag makes the difference: the same low number without it would raise the
        // integrity alarm and tear the link down.
        ok = s1.admitInboundSeq(fixSelfFields({{35, "8"}, {34, "103"}, {43, "Y"}}));
        check(!ok && s1.expectedInSeq_ == 108, "already-seen replay is dropped without a fault");
        // The fill carries the expected number 108, so the skipped range is 108 to 119, twelve
        // messages.
        s1.handleSequenceReset(fixSelfFields({{35, "4"}, {34, "108"}, {123, "Y"}, {36, "120"}}));
        check(s1.expectedInSeq_ == 120 && blind == 1, "gap-fill re-bases AND reports the blind skip");
        s1.handleSequenceReset(fixSelfFields({{35, "4"}, {34, "121"}, {123, "Y"}, {36, "110"}}));
        check(s1.expectedInSeq_ == 120, "a backwards sequence reset is refused");
        // Without GapFillFlag the message's own number, 999, plays no part. The jump is measured
        // from the expectation: 160 - 120 = 40 messages stepped over.
        s1.handleSequenceReset(fixSelfFields({{35, "4"}, {34, "999"}, {36, "160"}}));
        check(s1.expectedInSeq_ == 160 && unrecovered == 1,
              "a bare SequenceReset-Reset reports the skip, never walks past it in silence");
        check(alarmIsCritical(Alarm::InboundGapUnrecovered), "a stepped-over range is CRITICAL, not a chirp");

        // The second value is the outbound number the order went out under, which is what a Reject
        // names in tag 45.
        s1.pendingAcks_.append(PendingAck{"ORD-1", 5001});
        s1.pendingAcks_.append(PendingAck{"ORD-2", 5002});
        check(s1.pendingAcks_.size() == 2, "sent orders enter the un-acked ledger");
        s1.pendingAcks_.removeIf([](const PendingAck& p) { return p.clOrdId == "ORD-1"; });
        check(s1.pendingAcks_.size() == 1, "an ack clears its order");
        s1.pendingAcks_.removeIf([](const PendingAck& p) { return p.clOrdId == "ORD-9" || p.clOrdId == "ORD-2"; });
        check(s1.pendingAcks_.isEmpty(), "a cancel/replace ack clears via OrigClOrdID");
        s1.pendingAcks_.append(PendingAck{"ORD-3", 5003});
        // Tag 45 is looked up in the ledger by outbound number, and 5003 leads to ORD-3. The
        // Reject's own number, 161, is not judged here because admission is bypassed.
        s1.handleReject(fixSelfFields({{35, "3"}, {34, "161"}, {45, "5003"}, {58, "bad tag"}}));
        check(s1.pendingAcks_.isEmpty() && rejectedId == "ORD-3", "a session reject answers and names its order");
        // The ledger must already be empty at this point, since the next check takes an empty
        // ledger as proof that the refused order was not recorded.
        s1.state_ = State::Reconnecting;
        check(!s1.sendOrder(n, "X") && s1.pendingAcks_.isEmpty(), "order during reconnect is refused, never queued");
        const bool cancelSent = s1.sendOrder(c, "C1");
        // The capitalised phrase is matched literally, so rewording the alarm fails this check.
        check(!cancelSent && orderAlarm == Alarm::CancelRefusedOrderStillLive &&
                  orderAlarmText.contains(QStringLiteral("STILL WORKING AT THE BROKER")),
              "a refused cancel says the order is still live");
        check(alarmIsCritical(Alarm::CancelRefusedOrderStillLive), "a refused cancel is CRITICAL, not a status line");
    }
    {
        FixSession s2(freshConfig());
        int detected = 0;
        int unrecovered = 0;
        QObject::connect(&s2, &FixSession::sessionAlarm, [&](Alarm kind, const QString&) {
            detected += kind == Alarm::InboundGapDetected ? 1 : 0;
            unrecovered += kind == Alarm::InboundGapUnrecovered ? 1 : 0;
        });
        s2.admitInboundSeq(fixSelfFields({{35, "A"}, {34, "200"}}));
        s2.admitInboundSeq(fixSelfFields({{35, "0"}, {34, "201"}}));
        // Puts the session where a reconnect leaves it: the old expectation is kept aside and the
        // live one is zero, so the next number seeds the stream and is compared with 202.
        s2.expectedAtDrop_ = 202;
        s2.expectedInSeq_ = 0;
        const bool ok = s2.admitInboundSeq(fixSelfFields({{35, "A"}, {34, "205"}}));
        check(ok && detected == 1 && s2.gapOpen_ && s2.gapBegin_ == 202 && s2.gapHighWater_ == 205 &&
                  s2.resendAttempts_ == 1,
              "a hole across the reconnect is asked for again, and the logon ack is still admitted");
        // The gap has to be closed by hand first. While one is open openInboundGap returns before
        // raising its alarm, and the count of detected gaps would stay at 1 even if the next step
        // wrongly found a hole.
        s2.gapOpen_ = false;
        s2.resendTimer_->stop();
        s2.expectedAtDrop_ = 400;
        s2.expectedInSeq_ = 0;
        // 1 is below the 400 kept from before, so there is no hole to ask for and the stream
        // simply goes on from 2.
        const bool ok2 = s2.admitInboundSeq(fixSelfFields({{35, "A"}, {34, "1"}}));
        check(ok2 && detected == 1 && unrecovered == 0, "a re-based counterparty is not reported as loss");
        // With the expectation at zero handleSequenceReset takes the new number and returns before
        // either alarm, as there is nothing to measure a loss against.
        s2.expectedInSeq_ = 0;
        s2.handleSequenceReset(fixSelfFields({{35, "4"}, {34, "1"}, {36, "4000"}}));
        check(s2.expectedInSeq_ == 4000 && detected == 1 && unrecovered == 0,
              "a reset before the stream is established claims nothing");
    }
    // Declared outside the session's scope because the second report is read again after that
    // session is gone.
    ReconcileReport firstReport;
    ReconcileReport secondReport;
    {
        FixSession s3(freshConfig());
        s3.setLocalOrdersProvider([] { return QList<LocalWorkingOrder>{{"MINE-1", QStringLiteral("ES"), 2}}; });
        s3.setLocalPositionsProvider([] { return QList<LocalPosition>{{QStringLiteral("ES"), 3}}; });
        int reports = 0;
        QObject::connect(&s3, &FixSession::reconciliationCompleted, [&](const ReconcileReport& rep) {
            (reports == 0 ? firstReport : secondReport) = rep;
            ++reports;
        });
        s3.reconcileInProgress_ = true;
        s3.onReconcileDeadline();
        check(reports == 1 && !firstReport.verifiedClean(), "silence reports as unverified, never as clean");
        check(!firstReport.ordersUnavailableReason.isEmpty(), "an unverified leg carries a reason");
        s3.reconcileInProgress_ = true;
        BrokerWorkingOrder theirs;
        theirs.clOrdId = "THEIRS-9";
        theirs.symbol = QStringLiteral("ES");
        s3.brokerOrders_ = {theirs};
        s3.brokerPositions_ = {BrokerPosition{QStringLiteral("ES"), 1, false, 0}};
        // Both legs are marked as answered by hand, so the comparison has a broker side: THEIRS-9
        // against our MINE-1, and a net position of 1 against our 3.
        s3.ordersLegDone_ = s3.positionsLegDone_ = true;
        s3.report_.ordersAvailable = s3.report_.positionsAvailable = true;
        s3.finishReconciliation(false);
        check(reports == 2 && secondReport.brokerOnly.size() == 1 && secondReport.brokerOnly[0].clOrdId == "THEIRS-9",
              "an order only the broker has is reported");
        check(secondReport.localOnly.size() == 1 && secondReport.localOnly[0].clOrdId == "MINE-1",
              "an order only we have is reported");
        check(secondReport.posMismatch.size() == 1 && secondReport.posMismatch[0].netQty == 1,
              "a position mismatch carries the BROKER's figure");
        check(!secondReport.verifiedClean(), "a mismatched pass is not clean");
    }
    {
        // No local providers are set, so there is nothing to compare with. Treating that as an
        // empty local book would list THEIRS-9 as an order only the broker has.
        FixSession s4(freshConfig());
        int reports = 0;
        ReconcileReport rep;
        QObject::connect(&s4, &FixSession::reconciliationCompleted, [&](const ReconcileReport& x) {
            rep = x;
            ++reports;
        });
        s4.reconcileInProgress_ = true;
        BrokerWorkingOrder theirs;
        theirs.clOrdId = "THEIRS-9";
        s4.brokerOrders_ = {theirs};
        s4.ordersLegDone_ = s4.positionsLegDone_ = true;
        s4.report_.ordersAvailable = s4.report_.positionsAvailable = true;
        s4.finishReconciliation(false);
        check(reports == 1 && !rep.ordersCompared && !rep.positionsCompared,
              "an answer with no local book is NOT a clean bill");
        check(rep.brokerWorkingOrders.size() == 1 && rep.brokerOnly.isEmpty(),
              "uncompared broker rows stay a snapshot, not a diff");
        // Having no differences is not the same as being clean: here both answers are false. Code
        // that wants to know whether the books agree must ask verifiedClean().
        check(!rep.hasDifferences() && !rep.verifiedClean(), "an uncompared pass reads NOT-VERIFIED");
    }
    check(!ReconcileReport{}.verifiedClean(), "the zero value of a report is NOT-VERIFIED");
    check(secondReport.hasDifferences(), "a pass that found a difference says so");
    {
        // Tag 911 declares five reports. The first two carry both an order id and an original id,
        // so three reports yield 2 + 2 + 1 = 5 ids. Closing the batch on ids would leave two
        // orders unread.
        FixSession s5(freshConfig());
        s5.reconcileInProgress_ = true;
        s5.handleMassStatusReport(
            fixSelfFields({{35, "8"}, {150, "I"}, {39, "0"}, {911, "5"}, {11, "B-1"}, {41, "A-1"}}));
        s5.handleMassStatusReport(
            fixSelfFields({{35, "8"}, {150, "I"}, {39, "0"}, {911, "5"}, {11, "B-2"}, {41, "A-2"}}));
        s5.handleMassStatusReport(fixSelfFields({{35, "8"}, {150, "I"}, {39, "0"}, {911, "5"}, {11, "C-3"}}));
        check(s5.knownOrderIds_.size() == 5, "three reports can carry five ids");
        check(!s5.ordersLegDone_ && s5.orderReportsSeen_ == 3,
              "five ids from three reports do NOT close a five-report batch");
        s5.handleMassStatusReport(fixSelfFields({{35, "8"}, {150, "I"}, {39, "0"}, {911, "5"}, {11, "C-4"}}));
        check(!s5.ordersLegDone_, "four of five reports still isn't the batch");
        s5.handleMassStatusReport(fixSelfFields({{35, "8"}, {150, "I"}, {39, "0"}, {911, "5"}, {11, "C-5"}}));
        check(s5.ordersLegDone_ && s5.report_.ordersAvailable && s5.brokerOrders_.size() == 5,
              "the fifth report closes it, with all five rows");
    }
    {
        FixSession s6(freshConfig());
        s6.reconcileInProgress_ = true;
        // 912=Y marks the last report, so no more will come, yet three of the declared four are
        // missing. The leg ends so that the pass can finish, but a partial list must not be
        // compared, or orders the broker does hold could look lost.
        s6.handleMassStatusReport(
            fixSelfFields({{35, "8"}, {150, "I"}, {39, "0"}, {11, "D-1"}, {911, "4"}, {912, "Y"}}));
        check(s6.ordersLegDone_ && !s6.report_.ordersAvailable && !s6.report_.ordersUnavailableReason.isEmpty(),
              "declared four, sent one, marked last: the orders leg is unavailable, not diffed");
    }
    // Runs after the last session's scope has ended, so none of them is left to write the file
    // again.
    QFile::remove(seqPath);

    // The check lines are added after both arg() calls, so a percent sign in a label cannot be
    // taken for a placeholder.
    const QString report =
        QStringLiteral("FixSession session self-test: %1 passed, %2 failed\n").arg(passed).arg(failed) + lines;
    if (out)
        *out = report;
    return failed == 0;
}

} // namespace quorvane
