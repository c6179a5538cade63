// Sequence integrity against the acceptor: gaps and their replay, resend deadlines, a stream
// going backwards, the persisted numbers across restarts, the peer's ResendRequest, and inbound
// frames that must not touch the numbering.
#include "FixTestWorld.h"
#include "LocaleScope.h"

#include "core/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QAbstractSocket>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::fixtest;
using State = FixSession::State;
using Alarm = FixSession::Alarm;

namespace {

QByteArray seqFileText(const FixWorld& w) { return testkit::Sandbox::readFile(w.config.sequenceFile); }

} // namespace

TEST(FixSessionSequence, GapAsksOnceAndTheReplayClosesIt) {
    FixWorld w;
    w.acceptor.sendHeartbeats = false;
    w.acceptor.answerResendRequests = false;
    w.acceptor.setNextOutSeq(4); // the logon answer is 4, so 5 is expected next
    auto s = w.make();
    QList<QByteArray> fills;
    collectReportIds(*s, &fills);
    ASSERT_TRUE(w.online(*s));
    for (int i = 5; i <= 8; ++i)
        w.acceptor.withhold("8", execReport("O" + QByteArray::number(i), "E" + QByteArray::number(i)));
    w.acceptor.send("8", execReport("O9", "E9"));
    w.acceptor.withhold("8", execReport("O10", "E10"));
    w.acceptor.withhold("8", execReport("O11", "E11"));
    w.acceptor.send("8", execReport("O12", "E12"));
    ASSERT_TRUE(w.waitFor([&] { return FixSessionProbe::gapHigh(*s) == 12 && w.receivedCount("2") >= 1; }));
    QTest::qWait(50);
    const auto asks = w.acceptor.receivedOfType("2");
    ASSERT_EQ(asks.size(), 1) << "one ResendRequest per gap";
    EXPECT_EQ(asks[0].value(7), "5");
    EXPECT_EQ(asks[0].value(16), "0");
    EXPECT_TRUE(fills.isEmpty()) << "nothing ahead of the gap is dispatched";
    EXPECT_EQ(w.count(Alarm::InboundGapDetected), 1);

    w.acceptor.replay(5, 0);
    ASSERT_TRUE(w.waitFor([&] { return !FixSessionProbe::gapOpen(*s); }));
    EXPECT_EQ(s->expectedInSeq(), 13u);
    ASSERT_TRUE(w.waitFor([&] { return fills.size() == 8; }));
    EXPECT_EQ(fills.first(), "O5");
    EXPECT_EQ(fills.last(), "O12");
    EXPECT_EQ(w.count(Alarm::InboundGapUnrecovered), 0);
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

// The broker starts replaying the missed fills and drops the link after the first: the next
// logon asks again from the first one still missing, and every fill arrives once, in order,
// with nothing reported lost.
TEST(FixSessionSequence, ALinkDroppedMidReplayIsAskedAgainFromWhatIsStillMissing) {
    FixWorld w;
    w.acceptor.sendHeartbeats = false;
    w.acceptor.answerResendRequests = false;
    auto s = w.make();
    QList<QByteArray> fills;
    collectReportIds(*s, &fills);
    ASSERT_TRUE(w.online(*s));
    const quint64 first = w.acceptor.withhold("8", execReport("O1", "E1", "F", "2"));
    w.acceptor.withhold("8", execReport("O2", "E2", "F", "2"));
    w.acceptor.withhold("8", execReport("O3", "E3", "F", "2"));
    w.acceptor.send("8", execReport("O4", "E4", "F", "2"));
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("2") == 1; }));
    EXPECT_EQ(w.acceptor.receivedOfType("2")[0].value(7), QByteArray::number(first));
    w.acceptor.replay(first, first);
    ASSERT_TRUE(w.waitFor([&] { return fills.size() == 1; })) << w.wire();
    w.acceptor.dropConnection();
    ASSERT_TRUE(w.waitState(*s, State::Reconnecting));
    w.acceptor.answerResendRequests = true;
    FixSessionProbe::fireReconnect(*s);
    ASSERT_TRUE(w.waitState(*s, State::Online)) << w.wire();
    ASSERT_TRUE(w.waitFor([&] { return fills.size() == 4 && !FixSessionProbe::gapOpen(*s); })) << w.wire();
    EXPECT_EQ(fills, (QList<QByteArray>{"O1", "O2", "O3", "O4"}));
    const auto asks = w.acceptor.receivedOfType("2");
    ASSERT_EQ(asks.size(), 2) << w.wire();
    EXPECT_EQ(asks[1].value(7), QByteArray::number(first + 1)) << "asked again from the first still missing";
    ASSERT_TRUE(w.caughtUp());
    EXPECT_EQ(fills.size(), 4) << "nothing applied twice";
    EXPECT_EQ(w.count(Alarm::InboundGapUnrecovered), 0);
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

TEST(FixSessionSequence, ThreeUnansweredResendsTearTheLinkDown) {
    FixWorld w;
    w.acceptor.answerResendRequests = false;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    w.acceptor.withhold("8", execReport("A", "EA"));
    w.acceptor.send("8", execReport("B", "EB"));
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("2") == 1; }));
    FixSessionProbe::fireResendDeadline(*s);
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("2") == 2; }));
    FixSessionProbe::fireResendDeadline(*s);
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("2") == 3; }));
    EXPECT_EQ(FixSessionProbe::resendAttempts(*s), 3);
    FixSessionProbe::fireResendDeadline(*s);
    ASSERT_TRUE(w.waitState(*s, State::Reconnecting));
    EXPECT_EQ(w.count(Alarm::InboundGapUnrecovered), 1);
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("5") == 1; }));
    EXPECT_EQ(w.acceptor.receivedOfType("5")[0].value(58), "unrecovered resend");
}

TEST(FixSessionSequence, BackwardsWithoutPossDupDropsTheLink) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    w.acceptor.send("8", execReport("A", "EA"));
    ASSERT_TRUE(w.waitFor([&] { return s->expectedInSeq() == 3; }));
    w.acceptor.sendWithSeq("8", 2, execReport("B", "EB"));
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("5") == 1; }));
    EXPECT_EQ(w.acceptor.receivedOfType("5")[0].value(58), "sequence integrity");
    EXPECT_EQ(w.count(Alarm::InboundSequenceIntegrity), 1);
    EXPECT_TRUE(w.waitState(*s, State::Reconnecting));
}

// A SequenceReset that would lower the numbers the session expects was ignored in silence: the
// broker never learnt it, went on numbering below what was already taken, and the session then
// dropped the link over a stream gone backwards. It is refused with a session Reject naming the
// message, NewSeqNo and the out-of-range value; the expectation stays and the link stays up.
TEST(FixSessionSequence, ASequenceResetThatWouldLowerTheNumbersIsRejected) {
    const struct {
        const char* what;
        bool gapFill;
        int below; // how far NewSeqNo is below the next number the session expects
        bool rejected;
    } cases[] = {
        {"a reset below the expectation", false, 2, true},
        {"a gap fill ending at its own number", true, 1, true},
        {"a reset to the expectation itself", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixWorld w;
        auto s = w.make();
        QList<QByteArray> fills;
        collectReportIds(*s, &fills);
        ASSERT_TRUE(w.online(*s));
        w.acceptor.send("8", execReport("A", "EA"));
        ASSERT_TRUE(w.waitFor([&] { return fills.size() == 1; }));
        // Sent in order, so a gap fill has moved the expectation one past its own number.
        const quint64 expected = w.acceptor.nextOutSeq() + (c.gapFill ? 1 : 0);
        const QByteArray newSeq = QByteArray::number(expected - c.below);
        testkit::FixFields reset{{36, newSeq}};
        if (c.gapFill)
            reset.prepend({123, "Y"});
        const quint64 resetSeq = w.acceptor.send("4", reset);
        w.acceptor.send("8", execReport("B", "EB"));
        ASSERT_TRUE(w.waitFor([&] { return fills.size() == 2; })) << w.wire();
        ASSERT_TRUE(w.caughtUp());
        const auto rejects = w.acceptor.receivedOfType("3");
        ASSERT_EQ(rejects.size(), c.rejected ? 1 : 0) << w.wire();
        if (c.rejected) {
            EXPECT_EQ(rejects[0].value(45), QByteArray::number(resetSeq));
            EXPECT_EQ(rejects[0].value(371), "36");
            EXPECT_EQ(rejects[0].value(372), "4");
            EXPECT_EQ(rejects[0].value(373), "5") << "value out of range for the tag";
            EXPECT_TRUE(rejects[0].value(58).contains(newSeq)) << rejects[0].value(58).constData();
        }
        EXPECT_EQ(s->expectedInSeq(), w.acceptor.nextOutSeq()) << "the expectation is not lowered";
        EXPECT_EQ(s->state(), State::Online);
        EXPECT_EQ(w.count(Alarm::InboundSequenceIntegrity), 0);
        EXPECT_EQ(w.count(Alarm::InboundGapUnrecovered), 0);
        EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
    }
}

TEST(FixSessionSequence, TheNextNumberIsOnDiskBeforeTheMessageLeaves) {
    FixWorld w;
    auto s = w.make();
    uint64_t logonSeqOnWire = 0;
    QByteArray fileWhenLogonArrived;
    w.acceptor.onMessage = [&](const testkit::FixReceived& m) {
        if (m.type() == "A") {
            logonSeqOnWire = m.value(34).toULongLong();
            fileWhenLogonArrived = seqFileText(w);
        }
    };
    ASSERT_TRUE(w.online(*s));
    EXPECT_EQ(logonSeqOnWire, 1u);
    EXPECT_TRUE(fileWhenLogonArrived.startsWith("2\n")) << fileWhenLogonArrived.constData();
    EXPECT_TRUE(seqFileText(w).startsWith(QByteArray::number(static_cast<qulonglong>(s->nextOutSeq())) + "\n"));
    EXPECT_FALSE(QFile::exists(w.config.sequenceFile + QStringLiteral(".tmp")));
}

TEST(FixSessionSequence, ARefusedStoreStaysRefusedAndUntouchedUntilTheTraderResetsIt) {
    struct Case {
        const char* name;
        QByteArray content;
        bool linkToDevZero;
    } cases[] = {
        {"empty", "", false},
        {"garbage", "garbage\n", false},
        {"zero", "0\n", false},
        {"2^64-1 wraps to 0", "18446744073709551615\n", false},
        {"past what the next message can follow", "4611686018427387905\n3\n", false},
        {"negative inbound", "5\n-1\n", false},
        {"damaged ledger", "5\n2\nunacked x\n", false},
        {"ledger entry past the next number", "5\n2\nunacked 9 1 ORD-1\n", false},
        {"a link to a file that never ends", "", true},
    };
    for (const Case& c : cases) {
        FixWorld w;
        if (c.linkToDevZero) {
            QDir().mkpath(QFileInfo(w.config.sequenceFile).absolutePath());
            ASSERT_TRUE(testkit::Sandbox::linkToEndlessFile(w.config.sequenceFile));
        } else {
            w.box.writeFile(QStringLiteral("seq/broker_seq.dat"), c.content);
        }
        {
            auto s = w.make();
            EXPECT_TRUE(s->sequenceStoreRefused()) << c.name;
            s->connectToBroker();
            EXPECT_EQ(s->state(), State::OffLine) << c.name;
            ASSERT_EQ(w.count(Alarm::InboundSequenceIntegrity), 1) << c.name;
            EXPECT_TRUE(FixSession::alarmIsCritical(Alarm::InboundSequenceIntegrity));
            // A connect is under way from the call that starts it: the session's socket would
            // be looking the host up or connecting already.
            for (const QAbstractSocket* socket : s->findChildren<QAbstractSocket*>())
                EXPECT_EQ(socket->state(), QAbstractSocket::UnconnectedState) << c.name;
            EXPECT_EQ(w.acceptor.connections(), 0) << c.name;
        } // the terminal quits: the refused store is not written on the way out
        if (c.linkToDevZero) {
            EXPECT_TRUE(QFileInfo(w.config.sequenceFile).isSymLink()) << c.name;
        } else {
            EXPECT_EQ(seqFileText(w), c.content) << c.name << ": the damaged file is left for a person to look at";
        }
        // The next start refuses it again: nothing logged on with a guessed number meanwhile.
        auto again = w.make();
        EXPECT_TRUE(again->sequenceStoreRefused()) << c.name;
    }

    // Reset by the trader: the file is kept aside and the numbering starts at 1.
    FixWorld w;
    w.box.writeFile(QStringLiteral("seq/broker_seq.dat"), "18446744073709551615\n");
    auto s = w.make();
    ASSERT_TRUE(s->sequenceStoreRefused());
    QString why;
    ASSERT_TRUE(s->resetSequenceStore(&why)) << why.toStdString();
    EXPECT_FALSE(s->sequenceStoreRefused());
    const QStringList aside = QDir(QFileInfo(w.config.sequenceFile).absolutePath())
                                  .entryList({QStringLiteral("broker_seq.dat.refused-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testkit::Sandbox::readFile(QFileInfo(w.config.sequenceFile).absolutePath() + "/" + aside[0]),
              "18446744073709551615\n");
    ASSERT_TRUE(w.online(*s));
    EXPECT_EQ(w.acceptor.receivedOfType("A")[0].value(34), "1");
    EXPECT_FALSE(s->resetSequenceStore(&why)) << "never while the link is up";
}

TEST(FixSessionSequence, DefaultFileIsPerSessionIdentity) {
    FixSessionConfig a;
    FixSessionConfig b = a;
    b.targetCompId = "OTHERBROKER";
    FixSessionConfig c = a;
    c.port = 9877;
    EXPECT_NE(FixSessionConfig::defaultSequenceFileFor(a), FixSessionConfig::defaultSequenceFileFor(b));
    EXPECT_NE(FixSessionConfig::defaultSequenceFileFor(a), FixSessionConfig::defaultSequenceFileFor(c));
    EXPECT_TRUE(FixSessionConfig::defaultSequenceFile().endsWith(QStringLiteral("/broker_seq.dat")));
}

TEST(FixSessionSequence, RestartContinuesNumberingAndAsksForWhatWasMissed) {
    FixWorld w;
    w.acceptor.sendHeartbeats = false;
    {
        auto first = w.make();
        ASSERT_TRUE(w.online(*first));
        w.acceptor.send("8", execReport("A", "EA"));
        ASSERT_TRUE(w.waitFor([&] { return first->expectedInSeq() == 3; }));
    } // the terminal goes away without a logout
    ASSERT_TRUE(w.waitFor([&] { return !w.acceptor.connected(); }));
    // The broker keeps numbering while nobody listens.
    w.acceptor.send("8", execReport("B", "EB"));
    w.acceptor.send("8", execReport("C", "EC"));

    auto second = w.make();
    QList<QByteArray> fills;
    collectReportIds(*second, &fills);
    ASSERT_TRUE(w.online(*second));
    ASSERT_TRUE(w.waitFor([&] { return fills.size() == 2; }));
    EXPECT_EQ(fills, (QList<QByteArray>{"B", "C"}));
    const auto asks = w.acceptor.receivedOfType("2");
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks[0].value(7), "3");
    ASSERT_TRUE(w.waitFor([&] { return !FixSessionProbe::gapOpen(*second); }));
    EXPECT_EQ(w.count(Alarm::InboundGapUnrecovered), 0);
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
    EXPECT_EQ(w.acceptor.receivedOfType("A")[1].value(34), "2") << "numbering continues after the restart";
}

// The terminal logs out and starts again at once, as a restart does, while the broker still holds
// the old link: one of its heartbeats crossed the logout and was never read, and its next one is
// due when the new link comes in (the thread was busy past the heartbeat interval, as it is on a
// loaded machine, starting the new session). Nothing may reach the new link before the broker
// answers its Logon, so the session logs on and asks for the number it missed.
TEST(FixSessionSequence, ARestartWhileTheBrokersHeartbeatIsDueLogsOn) {
    FixWorld w;
    auto first = w.make();
    ASSERT_TRUE(w.online(*first));
    first->logout();
    ASSERT_TRUE(w.waitState(*first, State::OffLine));
    const quint64 missed = w.acceptor.withhold("0", {});
    QThread::msleep(static_cast<unsigned long>(w.config.heartBtIntSecs) * 1000 + 100);
    first.reset();
    auto second = w.make();
    ASSERT_TRUE(w.online(*second)) << w.wire() << " in state " << int(second->state());
    ASSERT_TRUE(w.waitFor([&] { return !FixSessionProbe::gapOpen(*second); }));
    const auto asks = w.acceptor.receivedOfType("2");
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks[0].value(7), QByteArray::number(missed));
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

// A broker that speaks first on the new link after a restart, with a number past the one the
// session left off expecting (a heartbeat of the old link crossed the logout unread), and answers
// the Logon after it: the answer is taken on that link, and the hole asked for once.
TEST(FixSessionSequence, ALogonAnswerNumberedPastAHoleIsTakenAndTheHoleAskedForOnce) {
    FixWorld w;
    auto first = w.make();
    ASSERT_TRUE(w.online(*first));
    first->logout();
    ASSERT_TRUE(w.waitState(*first, State::OffLine));
    first.reset();
    const quint64 missed = w.acceptor.withhold("0", {});
    w.acceptor.answerLogon = false;
    w.acceptor.onMessage = [&](const testkit::FixReceived& m) {
        if (m.type() != "A")
            return;
        w.acceptor.send("0", {});
        w.acceptor.send("A", {{98, "0"}, {108, m.value(108)}});
    };
    auto second = w.make();
    ASSERT_TRUE(w.online(*second)) << w.wire() << " in state " << int(second->state());
    EXPECT_EQ(w.acceptor.connections(), 2) << "online on the link that heard the answer: " << w.wire();
    ASSERT_TRUE(w.waitFor([&] { return !FixSessionProbe::gapOpen(*second); }));
    EXPECT_EQ(second->expectedInSeq(), w.acceptor.nextOutSeq());
    const auto asks = w.acceptor.receivedOfType("2");
    ASSERT_EQ(asks.size(), 1) << w.wire();
    EXPECT_EQ(asks[0].value(7), QByteArray::number(missed));
    EXPECT_EQ(w.count(Alarm::InboundGapDetected), 1);
    EXPECT_EQ(w.count(Alarm::InboundGapUnrecovered), 0);
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

TEST(FixSessionSequence, PeerResendIsGapFilledAndNamesUnansweredOrders) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    w.acceptor.send("2", {{7, "1"}, {16, "1"}}); // bounded: only the logon
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("4") == 1; }));
    auto fill = w.acceptor.receivedOfType("4")[0];
    EXPECT_EQ(fill.value(34), "1");
    EXPECT_EQ(fill.value(36), "2");
    EXPECT_EQ(fill.value(123), "Y");
    EXPECT_EQ(fill.value(43), "Y");

    ASSERT_TRUE(s->sendOrder(engineOrder("ORD-7"), "ORD-7"));
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("D") == 1; }));
    const QByteArray orderSeq = w.acceptor.receivedOfType("D")[0].value(34);
    const uint64_t next = s->nextOutSeq();
    EXPECT_EQ(w.count(Alarm::OrderInFlightAtDisconnect), 0);

    w.acceptor.send("2", {{7, orderSeq}, {16, "0"}});
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("4") == 2; }));
    fill = w.acceptor.receivedOfType("4")[1];
    EXPECT_EQ(fill.value(34), orderSeq);
    EXPECT_EQ(fill.value(36), QByteArray::number(static_cast<qulonglong>(next)));
    EXPECT_EQ(w.receivedCount("D"), 1) << "the stale order is never replayed";
    ASSERT_EQ(w.count(Alarm::OrderInFlightAtDisconnect), 1);
    EXPECT_TRUE(w.textOf(Alarm::OrderInFlightAtDisconnect).contains(QStringLiteral("ORD-7")));
    EXPECT_EQ(s->nextOutSeq(), next) << "a gap fill consumes no number";
}

TEST(FixSessionSequence, GarbledFramesAreDroppedWithoutTouchingTheNumbering) {
    FixWorld w;
    w.acceptor.sendHeartbeats = false;
    auto s = w.make();
    QList<QByteArray> fills;
    collectReportIds(*s, &fills);
    ASSERT_TRUE(w.online(*s));
    const uint64_t expected = s->expectedInSeq();
    QByteArray bad = testkit::FixAcceptor::frame("BROKER", "QUORVANE", "8", expected, execReport("BAD", "EBAD"));
    bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
    w.acceptor.sendRaw("junk" + bad);
    w.acceptor.send("8", execReport("GOOD", "EGOOD"));
    ASSERT_TRUE(w.waitFor([&] { return fills.size() == 1; }));
    EXPECT_EQ(fills[0], "GOOD");
    EXPECT_EQ(s->expectedInSeq(), expected + 1);
    EXPECT_TRUE(w.alarms.isEmpty());
}

TEST(FixSessionSequence, WrongCompIdsAreRejectedAndTheLinkClosed) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    const uint64_t expected = s->expectedInSeq();
    w.acceptor.sendRaw(testkit::FixAcceptor::frame("INTRUDER", "QUORVANE", "8", expected, execReport("X", "EX")));
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("5") == 1; }));
    const auto rejects = w.acceptor.receivedOfType("3");
    ASSERT_EQ(rejects.size(), 1);
    EXPECT_EQ(rejects[0].value(373), "9");
    EXPECT_EQ(rejects[0].value(45), QByteArray::number(static_cast<qulonglong>(expected)));
    EXPECT_EQ(w.count(Alarm::InboundSequenceIntegrity), 1);
    EXPECT_TRUE(w.waitState(*s, State::Reconnecting));
}

// The broker answers the Logon under other ids than the settings name (a TargetCompID typed
// wrong): every reconnect met the same answer, and the trader got the same critical box once per
// attempt until the circuit opened. The first answer says it all: the session stays offline.
TEST(FixSessionSequence, ALogonAnsweredUnderOtherIdsLeavesTheSessionOfflineAfterOneAlarm) {
    FixWorld w;
    w.acceptor.senderCompId = "BROKER-UAT";
    auto s = w.make();
    s->connectToBroker();
    ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::InboundSequenceIntegrity) == 1; })) << w.wire();
    EXPECT_TRUE(w.textOf(Alarm::InboundSequenceIntegrity).contains(QStringLiteral("\"BROKER-UAT\"")));
    ASSERT_TRUE(w.waitFor([&] { return !w.acceptor.connected(); }));
    ASSERT_TRUE(w.waitState(*s, State::OffLine)) << int(s->state());
    EXPECT_FALSE(FixSessionProbe::reconnectPending(*s)) << "the same ids would meet the same answer";
    EXPECT_EQ(w.acceptor.connections(), 1);
    EXPECT_EQ(w.count(Alarm::InboundSequenceIntegrity), 1);
}

TEST(FixSessionSequence, AnOverLongFrameTearsTheLinkDown) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    w.acceptor.sendRaw(QByteArray("8=FIX.4.4\x01"
                                  "9=99999999\x01"
                                  "35=8\x01"));
    EXPECT_TRUE(w.waitState(*s, State::Reconnecting));
}

TEST(FixSessionSequence, ADropMidFrameReconnectsAndNumberingStaysWhole) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    w.acceptor.dropMidFrame("8", execReport("HALF", "EHALF"));
    ASSERT_TRUE(w.waitState(*s, State::Reconnecting));
    FixSessionProbe::fireReconnect(*s);
    ASSERT_TRUE(w.waitState(*s, State::Online));
    EXPECT_EQ(w.receivedCount("A"), 2);
    ASSERT_TRUE(w.waitFor([&] { return !FixSessionProbe::gapOpen(*s); }));
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

TEST(FixSessionSequence, AStatusRequestIsResentNotGapFilledAndItsSilenceIsAlarmed) {
    FixWorld w;
    initLogging(); // into this sandbox: the alarm's own line is read back below
    w.acceptor.sendHeartbeats = false;
    w.config.orderAckTimeoutSecs = 1; // with the one-second heartbeat, a two-second deadline
    // An earlier run numbered an order 2 and died before writing it; the broker has seen 1.
    w.box.writeFile(QStringLiteral("seq/broker_seq.dat"),
                    "3\n0\nunacked 2 " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + " ORD-9\n");
    w.acceptor.setExpectedInSeq(2);
    QList<QByteArray> actedOn;
    w.acceptor.onMessage = [&](const testkit::FixReceived& m) { actedOn << m.type(); };
    auto s = w.make();
    ASSERT_EQ(s->unansweredOrders(), QList<QByteArray>{"ORD-9"});
    // Asked about as soon as the session is back, as the route asks.
    QObject::connect(s.get(), &FixSession::unansweredAtLogon, s.get(), [&](const QList<QByteArray>& ids) {
        for (const QByteArray& id : ids)
            s->requestOrderStatus(id, QStringLiteral("ESZ6"), 0);
    });
    ASSERT_TRUE(w.online(*s));
    // The broker asks for 2 on; the order under 2 and the logon under 3 are gap-filled, the
    // status request under 4 is not: the broker acts on it.
    ASSERT_TRUE(w.waitFor([&] { return actedOn.contains("H"); })) << w.wire();
    EXPECT_GT(actedOn.indexOf("H"), actedOn.indexOf("4"));
    for (const testkit::FixReceived& d : w.acceptor.discarded())
        EXPECT_NE(d.type(), "H") << "a gap fill stepped over the status request";
    const auto fills = w.acceptor.receivedOfType("4");
    ASSERT_FALSE(fills.isEmpty());
    EXPECT_EQ(fills[0].value(34), "2");
    EXPECT_EQ(fills[0].value(36), "4");
    EXPECT_EQ(w.receivedCount("D"), 0) << "the stale order is never sent";
    // The alarm on the order says what the broker got: 2 and 3 gap-filled, the status request
    // at 4 resent as itself.
    QFile logFile(QString::fromStdString(logFilePath()));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    QByteArray alarmLine;
    for (const QByteArray& line : logFile.readAll().split('\n'))
        if (line.contains("peer resend covers un-acked order(s) ORD-9"))
            alarmLine = line;
    EXPECT_TRUE(alarmLine.contains("(gap-filled 2..3, resent H ORD-9 at 4)")) << alarmLine.constData();

    // The broker never answers it: the trader hears so, once, naming the order.
    ASSERT_TRUE(w.waitFor(
        [&] {
            for (const AlarmRecord& a : w.alarms)
                if (a.text.contains(QStringLiteral("has not answered")))
                    return true;
            return false;
        },
        10000));
    int silent = 0;
    for (const AlarmRecord& a : w.alarms)
        if (a.text.contains(QStringLiteral("has not answered"))) {
            ++silent;
            EXPECT_EQ(a.kind, Alarm::OrderInFlightAtDisconnect);
            EXPECT_TRUE(a.text.contains(QStringLiteral("ORD-9"))) << a.text.toStdString();
        }
    EXPECT_EQ(silent, 1);
    EXPECT_TRUE(FixSession::alarmIsCritical(Alarm::OrderInFlightAtDisconnect));
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

// A gap in the broker's numbering, and its loss when the broker never resends it, are told in
// the trader's language, the count of the missing messages in the form that language gives it.
TEST(FixSessionSequence, AGapSaysHowManyMessagesAreMissingInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        int missing;
        QString opening;
        QString lost;
    };
    const auto n = [](const char* text, int count) { return QString::fromUtf8(text).arg(count); };
    std::vector<Said> cases;
    for (const int c : {1, 2, 5, 11}) {
        cases.push_back(
            {"de", c,
             c == 1 ? n("Mir fehlt %1 Nachricht Ihres Brokers, und ich habe um erneutes Senden gebeten.", c)
                    : n("Mir fehlen %1 Nachrichten Ihres Brokers, und ich habe um erneutes Senden gebeten.", c),
             n("Ihr Broker hat %1 angeforderte Nachrichten nie erneut gesendet, also kann ich sie", c + 1)});
        cases.push_back({"ja", c, n("ブローカーからのメッセージが %1 件欠けているため、再送を依頼しました。", c),
                         n("依頼したメッセージ %1 件をブローカーが再送しなかったため", c + 1)});
    }
    cases.push_back({"ar", 1, QStringLiteral("تنقصني رسالة واحدة من وسيطك وطلبت منه إعادة إرسالها."),
                     QStringLiteral("لم يُعِد وسيطك إرسال الرسالتين (2) اللتين طلبتهما")});
    cases.push_back({"ar", 2, QStringLiteral("تنقصني رسالتان من وسيطك وطلبت منه إعادة إرسالهما."),
                     QStringLiteral("لم يُعِد وسيطك إرسال 3 رسائل طلبتها")});
    cases.push_back({"ar", 5, QStringLiteral("تنقصني 5 رسائل من وسيطك وطلبت منه إعادة إرسالها."),
                     QStringLiteral("لم يُعِد وسيطك إرسال 6 رسائل طلبتها")});
    cases.push_back({"ar", 11, QStringLiteral("تنقصني 11 رسالةً من وسيطك وطلبت منه إعادة إرسالها."),
                     QStringLiteral("لم يُعِد وسيطك إرسال 12 رسالةً طلبتها")});
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.missing));
        setCurrentLocale(QString::fromLatin1(c.locale));
        FixWorld w;
        w.acceptor.sendHeartbeats = false;
        w.acceptor.answerResendRequests = false;
        w.acceptor.setNextOutSeq(4);
        auto s = w.make();
        ASSERT_TRUE(w.online(*s));
        for (int i = 0; i < c.missing; ++i)
            w.acceptor.withhold("8", execReport("W" + QByteArray::number(i), "X" + QByteArray::number(i)));
        w.acceptor.send("8", execReport("LAST", "XLAST"));
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::InboundGapDetected) == 1; }));
        EXPECT_TRUE(w.textOf(Alarm::InboundGapDetected).startsWith(c.opening))
            << w.textOf(Alarm::InboundGapDetected).toStdString();
        // The broker never resends them: the loss counts every message it was asked for again, the
        // one that arrived past the gap (and was set aside for the replay) among them.
        for (int ask = 2; ask <= 3; ++ask) {
            FixSessionProbe::fireResendDeadline(*s);
            ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("2") == ask; }));
        }
        FixSessionProbe::fireResendDeadline(*s);
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::InboundGapUnrecovered) == 1; }));
        EXPECT_TRUE(w.textOf(Alarm::InboundGapUnrecovered).startsWith(c.lost))
            << w.textOf(Alarm::InboundGapUnrecovered).toStdString();
    }
}

// The broker's sequence resets that step over messages, and its ResendRequest for orders of
// mine, count those messages in the trader's language, in the form that language gives them.
TEST(FixSessionSequence, ResetsAndAPeerResendCountTheirMessagesInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        int count;
        QString blind;  // a gap fill that names nothing (it stands in for its own number too)
        QString reset;  // a reset that jumps the numbering
        QString resend; // the broker asks again for orders of mine
    };
    const auto n = [](const char* text, int count) { return QString::fromUtf8(text).arg(count); };
    std::vector<Said> cases;
    for (const int c : {1, 2, 5, 11}) {
        const bool one = c == 1;
        cases.push_back(
            {"de", c,
             n("Ihr Broker hat das erneute Senden beendet, aber %1 Nachrichten übersprungen, ohne zu sagen, was "
               "darin stand.",
               c + 1),
             one ? n("Ihr Broker hat seine Nachrichtennummerierung neu gestartet und %1 Nachricht übersprungen, ohne "
                     "sie zu senden. Sie lässt sich nicht wiederherstellen.",
                     c)
                 : n("Ihr Broker hat seine Nachrichtennummerierung neu gestartet und %1 Nachrichten übersprungen, ohne "
                     "sie zu senden. Sie lassen sich nicht wiederherstellen.",
                     c),
             one ? n("Ihr Broker hat %1 Order-Nachricht von mir nie erhalten (", c)
                 : n("Ihr Broker hat %1 Order-Nachrichten von mir nie erhalten (", c)});
        cases.push_back({"ja", c,
                         n("ブローカーは再送を終えましたが、内容を告げずにメッセージ %1 件を飛ばしました。", c + 1),
                         n("ブローカーがメッセージ番号を振り直し、メッセージ %1 件を送らずに飛ばしました。", c),
                         n("ブローカーは私の注文メッセージ %1 件（", c)});
    }
    cases.push_back({"ar", 1, QStringLiteral("أنهى وسيطك إعادة الإرسال لكنه تخطى رسالتين دون أن يذكر محتواهما."),
                     QStringLiteral("أعاد وسيطك بدء ترقيم رسائله وتخطى رسالة واحدة دون إرسالها."),
                     QStringLiteral("لم يستلم وسيطك رسالة الأوامر 1 مني (")});
    cases.push_back({"ar", 2, QStringLiteral("أنهى وسيطك إعادة الإرسال لكنه تخطى 3 رسائل دون أن يذكر محتواها."),
                     QStringLiteral("أعاد وسيطك بدء ترقيم رسائله وتخطى رسالتين دون إرسالهما."),
                     QStringLiteral("لم يستلم وسيطك رسالتَي الأوامر (2) مني (")});
    cases.push_back({"ar", 5, QStringLiteral("أنهى وسيطك إعادة الإرسال لكنه تخطى 6 رسائل دون أن يذكر محتواها."),
                     QStringLiteral("أعاد وسيطك بدء ترقيم رسائله وتخطى 5 رسائل دون إرسالها."),
                     QStringLiteral("لم يستلم وسيطك 5 رسائل أوامر مني (")});
    cases.push_back({"ar", 11, QStringLiteral("أنهى وسيطك إعادة الإرسال لكنه تخطى 12 رسالةً دون أن يذكر محتواها."),
                     QStringLiteral("أعاد وسيطك بدء ترقيم رسائله وتخطى 11 رسالةً دون إرسالها."),
                     QStringLiteral("لم يستلم وسيطك 11 رسالةَ أوامر مني (")});
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.count));
        setCurrentLocale(QString::fromLatin1(c.locale));
        FixWorld w;
        w.acceptor.sendHeartbeats = false;
        auto s = w.make();
        ASSERT_TRUE(w.online(*s));
        // A gap fill in the live stream, its own number the one expected, that moves past c more.
        const uint64_t expected = s->expectedInSeq();
        w.acceptor.send("4", {{123, "Y"}, {36, QByteArray::number(qulonglong(expected + 1 + c.count))}});
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::InboundGapFilledBlind) == 1; }));
        EXPECT_TRUE(w.textOf(Alarm::InboundGapFilledBlind).startsWith(c.blind))
            << w.textOf(Alarm::InboundGapFilledBlind).toStdString();
        w.acceptor.setNextOutSeq(expected + 1 + c.count);
        ASSERT_TRUE(w.waitFor([&] { return s->expectedInSeq() == expected + 1 + c.count; }, 10000));
        const uint64_t before = s->expectedInSeq();
        w.acceptor.send("4", {{123, "N"}, {36, QByteArray::number(qulonglong(before + c.count))}});
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::InboundGapUnrecovered) == 1; }));
        EXPECT_TRUE(w.textOf(Alarm::InboundGapUnrecovered).startsWith(c.reset))
            << w.textOf(Alarm::InboundGapUnrecovered).toStdString();
        // Orders of mine the broker never received, asked for again from the first of them.
        for (int i = 0; i < c.count; ++i) {
            const QByteArray id = "ORD-" + QByteArray::number(i);
            ASSERT_TRUE(s->sendOrder(engineOrder(id.constData()), id));
        }
        ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("D") == c.count; }));
        w.acceptor.setNextOutSeq(before + c.count);
        w.acceptor.send("2", {{7, w.acceptor.receivedOfType("D")[0].value(34)}, {16, "0"}});
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::OrderInFlightAtDisconnect) == 1; }));
        EXPECT_TRUE(w.textOf(Alarm::OrderInFlightAtDisconnect).startsWith(c.resend))
            << w.textOf(Alarm::OrderInFlightAtDisconnect).toStdString();
    }
}

// The sequence file cannot be written (a full or read-only disk): the message is not sent, and
// before, its number was spent all the same. The next message went out above a hole the broker
// asked to have filled, and a restart from the file would hand the spent number out again.
TEST(FixSessionSequence, AMessageWhoseNumberCannotBeKeptIsNotSentAndUsesNoNumber) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    ASSERT_TRUE(w.caughtUp());
    // A folder where the file's next copy is written makes every write fail.
    const QString blocker = w.config.sequenceFile + QStringLiteral(".tmp");
    ASSERT_TRUE(QDir().mkpath(blocker));
    const uint64_t before = s->nextOutSeq();
    const quint64 asked = w.acceptor.send("1", {{112, "WHILE-NOT-KEPT"}});
    ASSERT_TRUE(w.waitFor([&] { return s->expectedInSeq() > asked; }));
    ASSERT_TRUE(s->sendOrder(engineOrder("NOT-KEPT-1"), "NOT-KEPT-1") == false) << "an order is refused too";
    EXPECT_EQ(w.count(Alarm::InboundSequenceIntegrity), 1) << "the trader hears the file cannot be written";
    EXPECT_EQ(s->nextOutSeq(), before) << "no number spent on what was not sent";
    EXPECT_EQ(s->pendingAckCount(), 0) << "the refused order is not waited on";

    ASSERT_TRUE(QDir(blocker).removeRecursively());
    ASSERT_TRUE(w.caughtUp());
    for (const testkit::FixReceived& r : w.acceptor.receivedOfType("0"))
        EXPECT_NE(r.value(112), "WHILE-NOT-KEPT") << "nothing went out under a number the file never had";
    EXPECT_EQ(w.receivedCount("4"), 0) << "no hole for the broker to ask for: " << w.wire();
    EXPECT_EQ(w.receivedCount("D"), 0);
    QList<quint64> contiguous;
    for (quint64 n = 1; n <= w.acceptor.seenSeqs().size(); ++n)
        contiguous << n;
    EXPECT_EQ(w.acceptor.seenSeqs(), contiguous) << w.wire();
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
    EXPECT_TRUE(seqFileText(w).startsWith(QByteArray::number(static_cast<qulonglong>(s->nextOutSeq())) + "\n"));
}

// While the sequence file cannot be written no heartbeat goes out, nor the answer to the
// broker's TestRequest, so the broker logs the session out for missed heartbeats. The trader was
// then shown only the broker's "Heartbeat timeout", which points at the network, not the disk;
// and once the file could be written again a second outage later in the day went unannounced.
TEST(FixSessionSequence, ABrokerLogoutWhileTheNumbersCannotBeSavedNamesTheFileAndEachOutageIsTold) {
    FixWorld w;
    w.acceptor.checkSessionHeartbeats = true;
    auto s = w.make();
    const QString blocker = w.config.sequenceFile + QStringLiteral(".tmp");
    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE(outage);
        if (outage == 1)
            ASSERT_TRUE(w.online(*s));
        else
            ASSERT_TRUE(w.waitState(*s, State::Online));
        ASSERT_TRUE(w.caughtUp());
        ASSERT_TRUE(QDir().mkpath(blocker)); // a folder where the next copy is written fails every write
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::BrokerLoggedOut) == outage; })) << w.wire();
        EXPECT_EQ(w.count(Alarm::InboundSequenceIntegrity), outage) << "each outage is told when it begins";
        const QString said = w.textOf(Alarm::BrokerLoggedOut);
        EXPECT_TRUE(said.contains(QStringLiteral("Heartbeat timeout"))) << said.toStdString();
        EXPECT_TRUE(said.contains(w.config.sequenceFile)) << said.toStdString();
        ASSERT_TRUE(w.waitState(*s, State::OffLine));
        // The disk is freed; the trader reconnects.
        ASSERT_TRUE(QDir(blocker).removeRecursively());
        s->connectToBroker();
    }
    ASSERT_TRUE(w.waitState(*s, State::Online));
    ASSERT_TRUE(w.caughtUp());
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

// A broker that resets both sides' numbering with a Logon carrying ResetSeqNumFlag(141)=Y,
// numbered 1: as its answer to our Logon (a start-of-day reset), or on a live session. The
// session read the 1 as its stream going backwards (a critical alarm and a dropped link), or
// logged on and kept numbering from where it was, above a hole the broker never closes.
TEST(FixSessionSequence, ABrokerResetOfTheNumbersIsAnsweredInKindAndBothSidesGoOnFromOne) {
    const struct {
        const char* what;
        bool atLogon;
    } cases[] = {{"answering our Logon", true}, {"on a live session", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixWorld w;
        // Numbers from an earlier day on both sides.
        w.box.writeFile(QStringLiteral("seq/broker_seq.dat"), "57\n40\n");
        w.acceptor.setNextOutSeq(40);
        w.acceptor.setExpectedInSeq(57);
        w.acceptor.resetOnLogon = c.atLogon;
        w.config.username = QStringLiteral("trader");
        w.config.password = QStringLiteral("pw-reset-logon");
        auto s = w.make();
        QList<QByteArray> fills;
        collectReportIds(*s, &fills);
        ASSERT_TRUE(w.online(*s));
        if (!c.atLogon) {
            w.acceptor.send("8", execReport("A", "EA"));
            ASSERT_TRUE(w.waitFor([&] { return fills.size() == 1; }));
            // An order the broker has not answered when it resets.
            ASSERT_TRUE(s->sendOrder(engineOrder("BEFORE-RESET"), "BEFORE-RESET"));
            ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("D") == 1; }));
            w.acceptor.resetSequence();
        }
        const auto resetAnswer = [&] {
            for (const testkit::FixReceived& r : w.acceptor.receivedOfType("A"))
                if (r.value(141) == "Y")
                    return r;
            return testkit::FixReceived{};
        };
        ASSERT_TRUE(w.waitFor([&] { return !resetAnswer().raw.isEmpty(); })) << w.wire();
        EXPECT_EQ(resetAnswer().value(34), "1");
        EXPECT_EQ(resetAnswer().value(553), "trader") << "the answering Logon signs in as the first one did";
        EXPECT_EQ(resetAnswer().value(554), "pw-reset-logon");
        w.acceptor.send("8", execReport("B", "EB"));
        ASSERT_TRUE(w.waitFor([&] { return fills.contains("B"); })) << w.wire();
        ASSERT_TRUE(w.caughtUp());
        EXPECT_EQ(s->state(), State::Online);
        EXPECT_EQ(w.count(Alarm::InboundSequenceIntegrity), 0);
        EXPECT_EQ(w.count(Alarm::InboundGapDetected), 0) << "nothing missing on either side";
        EXPECT_EQ(w.receivedCount("4"), 0) << w.wire();
        EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
        EXPECT_EQ(s->expectedInSeq(), w.acceptor.nextOutSeq());
        const uint64_t next = s->nextOutSeq();
        EXPECT_LT(next, 57u);
        EXPECT_TRUE(seqFileText(w).startsWith(QByteArray::number(static_cast<qulonglong>(next)) + "\n"));

        // A restart on the same file goes on from the new numbers, the unanswered order still named.
        s.reset();
        ASSERT_TRUE(w.waitFor([&] { return !w.acceptor.connected(); }));
        auto again = w.make();
        EXPECT_FALSE(again->sequenceStoreRefused()) << again->sequenceStoreProblem().toStdString();
        EXPECT_EQ(again->nextOutSeq(), next);
        EXPECT_EQ(again->unansweredOrders(), c.atLogon ? QList<QByteArray>{} : QList<QByteArray>{"BEFORE-RESET"});
    }
}

// The held file beside the numbers is used only while the numbers still resume at the report it
// holds: a build that does not keep it may have gone on past that report since, and a reset at
// the next logon then loses nothing it should say; a damaged one is not read. The numbers file
// itself stays as older builds read it.
TEST(FixSessionSequence, TheHeldReportBesideTheNumbersIsSaidAtAResetOnlyWhileItIsStillOwed) {
    const struct {
        const char* what;
        QByteArray held;
        int alarms;
    } cases[] = {{"held at the stored mark", "held 40\n", 1},
                 {"held before a mark an older build moved on", "held 31\n", 0},
                 {"damaged", "held forty\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixWorld w;
        w.box.writeFile(QStringLiteral("seq/broker_seq.dat"), "57\n40\n");
        w.box.writeFile(QStringLiteral("seq/broker_seq.dat.held"), c.held);
        w.acceptor.setNextOutSeq(40);
        w.acceptor.setExpectedInSeq(57);
        w.acceptor.resetOnLogon = true;
        auto s = w.make();
        ASSERT_TRUE(w.online(*s));
        ASSERT_TRUE(w.caughtUp());
        EXPECT_EQ(w.count(Alarm::InboundGapUnrecovered), c.alarms);
        EXPECT_EQ(seqFileText(w).count('\n'), 2) << "no line an older build does not know";
        EXPECT_FALSE(QFile::exists(w.config.sequenceFile + QStringLiteral(".held")))
            << "nothing is held after the reset";
    }
}
