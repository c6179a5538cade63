// A terminal killed with SIGKILL: between writing the sequence file and writing the message,
// and mid-session while the broker keeps sending. The child is this test program run again
// with the crash child selected; after the restart no number reaches the wire twice and what
// the broker sent in between comes back by resend.
#include "FixTestWorld.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace quorvane;
using namespace quorvane::fixtest;
using State = FixSession::State;

namespace {

uint64_t g_crashKillAt = 0;

void crashChildHook(uint64_t seq) {
    if (seq == g_crashKillAt)
        std::raise(SIGKILL);
}

QProcess* startChild(const FixWorld& w, const char* mode, uint64_t killAt = 0) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_FIX_CRASH_CHILD"), QString::fromLatin1(mode));
    env.insert(QStringLiteral("QUORVANE_FIX_CRASH_PORT"), QString::number(w.port));
    env.insert(QStringLiteral("QUORVANE_FIX_CRASH_SEQFILE"), w.config.sequenceFile);
    env.insert(QStringLiteral("QUORVANE_FIX_CRASH_AT"), QString::number(killAt));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FixSessionCrashChild.Run")});
    return p;
}

std::vector<uint64_t> sortedCopy(const QList<quint64>& v) {
    std::vector<uint64_t> out(v.begin(), v.end());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Runs only as the child of the tests below.
TEST(FixSessionCrashChild, Run) {
    const QByteArray mode = qgetenv("QUORVANE_FIX_CRASH_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as a crash-test child";
    FixSessionConfig c;
    c.port = static_cast<uint16_t>(qEnvironmentVariableIntValue("QUORVANE_FIX_CRASH_PORT"));
    c.heartBtIntSecs = 1;
    c.sequenceFile = qEnvironmentVariable("QUORVANE_FIX_CRASH_SEQFILE");
    c.syncSequenceFile = true;
    g_crashKillAt = qgetenv("QUORVANE_FIX_CRASH_AT").toULongLong();
    FixSession::setAfterPersistHookForTesting(&crashChildHook);
    FixSession s(c);
    QObject::connect(&s, &FixSession::executionReport,
                     [](const QByteArray& id, char, char, double, double, double, double, bool, double) {
                         std::printf("fill %s\n", id.constData());
                         std::fflush(stdout);
                     });
    s.connectToBroker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.state() == State::Online; }, 4000));
    std::printf("online\n");
    std::fflush(stdout);
    if (mode == "orders") {
        for (int i = 0; i < 5; ++i) {
            s.sendOrder(engineOrder(QByteArray("CHILD-" + QByteArray::number(i)).constData()),
                        "CHILD-" + QByteArray::number(i));
            QTest::qWait(30);
        }
    }
    QTest::qWait(120000); // the parent kills it long before this
}

TEST(FixSessionCrash, KilledBetweenPersistAndWriteNeverRepeatsANumber) {
    FixWorld w;
    w.acceptor.sendHeartbeats = false;
    // Logon 1, first order 2, second order 3: the child dies with 3 on disk and not on the wire.
    std::unique_ptr<QProcess> child(startChild(w, "orders", 3));
    ASSERT_TRUE(child->waitForStarted(30000));
    ASSERT_TRUE(w.waitFor([&] { return child->state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(w.receivedCount("D"), 1);
    EXPECT_TRUE(testkit::Sandbox::readFile(w.config.sequenceFile).startsWith("4\n"));
    ASSERT_TRUE(w.waitFor([&] { return !w.acceptor.connected(); }));

    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    EXPECT_EQ(w.acceptor.receivedOfType("A").last().value(34), "4");
    // The acceptor asks for the skipped 3 and the session gap-fills it.
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("4") == 1; }));
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
    const auto seen = sortedCopy(w.acceptor.seenSeqs());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a number went out twice";
}

TEST(FixSessionCrash, KilledMidSessionGetsTheMissedMessagesByResend) {
    FixWorld w;
    w.acceptor.sendHeartbeats = false;
    std::unique_ptr<QProcess> child(startChild(w, "idle"));
    ASSERT_TRUE(child->waitForStarted(30000));
    QByteArray out;
    auto readOut = [&] {
        out += child->readAllStandardOutput();
        return out;
    };
    ASSERT_TRUE(w.waitFor([&] { return readOut().contains("online"); }, 120000));
    w.acceptor.send("8", execReport("A", "EA"));
    ASSERT_TRUE(w.waitFor([&] { return readOut().contains("fill A"); }));
    // The inbound expectation is written at the end of the event-loop turn that read A (a kill
    // inside that turn would get A replayed as well, which is the safe side): the kill waits for
    // the file to say the next number expected is the one after A (Logon 1, A 2).
    ASSERT_TRUE(w.waitFor([&] {
        const QList<QByteArray> lines = testkit::Sandbox::readFile(w.config.sequenceFile).split('\n');
        return lines.size() > 1 && lines.at(1).toULongLong() >= 3;
    })) << testkit::Sandbox::readFile(w.config.sequenceFile).toStdString();
    child->kill(); // SIGKILL
    ASSERT_TRUE(child->waitForFinished(30000));
    ASSERT_TRUE(w.waitFor([&] { return !w.acceptor.connected(); }));
    w.acceptor.send("8", execReport("B", "EB"));
    w.acceptor.send("8", execReport("C", "EC"));

    auto s = w.make();
    QList<QByteArray> fills;
    collectReportIds(*s, &fills);
    ASSERT_TRUE(w.online(*s));
    ASSERT_TRUE(w.waitFor([&] { return fills.size() >= 2 && !FixSessionProbe::gapOpen(*s); }))
        << w.wire() << " file: " << testkit::Sandbox::readFile(w.config.sequenceFile).toStdString();
    EXPECT_EQ(fills, (QList<QByteArray>{"B", "C"})) << "A was seen before the kill and is not replayed";
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
    const auto seen = sortedCopy(w.acceptor.seenSeqs());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}
