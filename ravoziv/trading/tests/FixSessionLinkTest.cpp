// The link: logon, heartbeats, the silence watchdog, reconnect back-off and circuit breaker,
// the connect deadline, the peer's logout, and TLS verification.
#include "FixTestWorld.h"
#include "LocaleScope.h"
#include "LoopbackPorts.h"
#include "core/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace quorvane;
using namespace quorvane::fixtest;
using State = FixSession::State;
using Alarm = FixSession::Alarm;

namespace {

quint16 closedPort() { return testkit::portNothingListensOn(); }

// Starts the log in the world's sandbox; the reader returns what it holds so far.
std::function<QString()> startLog() {
    initLogging();
    return [] {
        QFile f(QString::fromStdString(logFilePath()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
}

} // namespace

TEST(FixSessionLink, LogsOnWithConfiguredIdentityAndKeepsHeartbeats) {
    FixWorld w;
    w.config.senderCompId = "DESK7";
    w.acceptor.targetCompId = "DESK7";
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    const auto logons = w.acceptor.receivedOfType("A");
    ASSERT_EQ(logons.size(), 1);
    EXPECT_EQ(logons[0].value(49), "DESK7");
    EXPECT_EQ(logons[0].value(56), "BROKER");
    EXPECT_EQ(logons[0].value(108), "1");
    EXPECT_EQ(logons[0].value(98), "0");
    EXPECT_FALSE(logons[0].fields.contains(141)) << "the logon never asks the broker to reset numbering";
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("0") >= 1; }, 2500)) << "a heartbeat every interval";
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
    EXPECT_TRUE(w.alarms.isEmpty());
}

TEST(FixSessionLink, SilentPeerGetsOneTestRequestThenTheLinkIsTornDown) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    w.acceptor.setSilent(true);
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("1") >= 1; }, 2500));
    EXPECT_EQ(w.acceptor.receivedOfType("1")[0].value(112), "tr-1");
    EXPECT_TRUE(w.waitState(*s, State::Reconnecting, 2500)) << "torn down one interval after the TestRequest";
    EXPECT_EQ(w.receivedCount("1"), 1);
}

// A broker that keeps the link alive but never answers the Logon: its heartbeats keep the silence
// watchdog quiet, so only the Logon's own deadline ends the wait; the session then drops the link
// and logs on again as after any failed logon.
TEST(FixSessionLink, ALogonNeverAnsweredOnALiveLinkIsGivenUpAndTriedAgain) {
    FixWorld w;
    w.acceptor.answerLogon = false;
    QTimer chatter; // the broker's heartbeats, well inside the watchdog's interval
    chatter.setInterval(w.config.heartBtIntSecs * 300);
    QObject::connect(&chatter, &QTimer::timeout, [&] {
        if (w.acceptor.connected())
            w.acceptor.send("0", {});
    });
    const auto startChatter = QObject::connect(&w.acceptor, &testkit::FixAcceptor::sessionConnected, &chatter,
                                               qOverload<>(&QTimer::start));
    auto s = w.make();
    QList<State> states;
    quint64 heardBeforeGivingUp = 0;
    QObject::connect(s.get(), &FixSession::stateChanged, [&](State st) {
        states << st;
        if (st == State::Reconnecting && heardBeforeGivingUp == 0) {
            heardBeforeGivingUp = w.acceptor.nextOutSeq() - 1;
            // The next link is answered, as by a broker whose logon service is back.
            chatter.stop();
            QObject::disconnect(startChatter);
            w.acceptor.answerLogon = true;
        }
    });
    s->connectToBroker();
    ASSERT_TRUE(w.waitState(*s, State::Reconnecting)) << "still " << int(s->state()) << " after " << w.wire();
    EXPECT_GE(heardBeforeGivingUp, 2u) << "the broker was talking all along";
    ASSERT_TRUE(w.waitState(*s, State::Online));
    EXPECT_EQ(w.acceptor.connections(), 2);
    EXPECT_EQ(w.receivedCount("A"), 2);
    EXPECT_EQ(states.mid(0, 6), (QList<State>{State::Connecting, State::LoggingIn, State::Reconnecting,
                                              State::Connecting, State::LoggingIn, State::Online}));
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

// A configuration file may hold any heartbeat interval. One of weeks is past what a timer's
// milliseconds hold at the watchdog's one and a half intervals: the session still logs on with
// the interval it was given and starts every timer it keeps, none with a wrapped interval.
TEST(FixSessionLink, AHeartbeatOfWeeksLogsOnAndStartsEveryTimer) {
    static QStringList refused;
    refused.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg && m.contains(QLatin1String("negative")))
                refused << m;
        });
    for (const int secs : {1'500'000, 2'200'000, INT_MAX}) {
        SCOPED_TRACE(secs);
        FixWorld w;
        w.config.heartBtIntSecs = secs;
        auto s = w.make();
        ASSERT_TRUE(w.online(*s));
        const auto logons = w.acceptor.receivedOfType("A");
        ASSERT_EQ(logons.size(), 1);
        EXPECT_EQ(logons[0].value(108), QByteArray::number(secs));
        EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
    }
    qInstallMessageHandler(previous);
}

TEST(FixSessionLink, AnsweredTestRequestKeepsTheLink) {
    FixWorld w;
    w.acceptor.sendHeartbeats = false; // only the answer to the TestRequest keeps it alive
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("1") >= 1; }, 2500));
    QTest::qWait(700);
    EXPECT_EQ(s->state(), State::Online);
}

TEST(FixSessionLink, RefusedConnectsBackOffAndOpenTheCircuit) {
    FixWorld w;
    w.config.port = closedPort();
    auto s = w.make();
    s->connectToBroker();
    ASSERT_TRUE(w.waitState(*s, State::Reconnecting)) << "a refused connect takes the reconnect path";
    EXPECT_EQ(FixSessionProbe::reconnectIntervalMs(*s), 1000);
    FixSessionProbe::fireReconnect(*s);
    ASSERT_TRUE(w.waitFor([&] { return s->state() == State::Reconnecting && FixSessionProbe::reconnectPending(*s); }));
    EXPECT_EQ(FixSessionProbe::reconnectIntervalMs(*s), 2000);
    FixSessionProbe::fireReconnect(*s);
    ASSERT_TRUE(w.waitState(*s, State::CircuitOpen)) << "the third failure in the window opens the circuit";
    EXPECT_FALSE(FixSessionProbe::reconnectPending(*s));
    // Nothing dials again by itself: the trader is told so in a box that stays, not a passing
    // status line that promises a retry.
    ASSERT_EQ(w.count(Alarm::ReconnectGivenUp), 1);
    const QString said = w.textOf(Alarm::ReconnectGivenUp);
    EXPECT_TRUE(said.contains(QLatin1String("failed 3 times within 5 min")) &&
                said.contains(QLatin1String("stopped trying to reconnect")) &&
                said.contains(QLatin1String("reconnect from the connections window")))
        << said.toStdString();

    s->connectToBroker(); // an explicit connect starts afresh
    ASSERT_TRUE(w.waitState(*s, State::Reconnecting));
    EXPECT_EQ(FixSessionProbe::reconnectIntervalMs(*s), 1000);
    EXPECT_EQ(w.count(Alarm::ReconnectGivenUp), 1) << "one failure after a fresh connect opens nothing";
}

TEST(FixSessionLink, BackOffDoublesUpToTheCap) {
    FixWorld w;
    w.config.port = closedPort();
    w.config.circuitFailures = 50;
    auto s = w.make();
    s->connectToBroker();
    QList<int> waits;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(
            w.waitFor([&] { return s->state() == State::Reconnecting && FixSessionProbe::reconnectPending(*s); }));
        waits << FixSessionProbe::reconnectIntervalMs(*s) / 1000;
        FixSessionProbe::fireReconnect(*s);
    }
    EXPECT_EQ(waits, (QList<int>{1, 2, 4, 8, 16, 32, 60, 60}));
}

TEST(FixSessionLink, AConnectThatNeverCompletesHasADeadline) {
    // TLS to a plain acceptor: TCP comes up, the handshake never does.
    FixWorld w;
    w.config.useTls = true;
    w.config.tlsCaFile.clear();
    w.config.heartBtIntSecs = 1; // deadline: 2 s
    auto s = w.make();
    s->connectToBroker();
    EXPECT_EQ(s->state(), State::Connecting);
    EXPECT_TRUE(w.waitState(*s, State::Reconnecting, 3500));
    EXPECT_EQ(w.receivedCount("A"), 0);
}

TEST(FixSessionLink, PeerLogoutLeavesTheSessionOffline) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    w.acceptor.send("5", {{58, "MsgSeqNum too low, expecting 55"}});
    ASSERT_TRUE(w.waitState(*s, State::OffLine));
    EXPECT_EQ(s->peerLogoutText(), QStringLiteral("MsgSeqNum too low, expecting 55")) << "the broker's reason is kept";
    // Queued to the window: the trader reads the broker's words whole, in an alarm that stays.
    ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::BrokerLoggedOut) == 1; }));
    EXPECT_TRUE(w.textOf(Alarm::BrokerLoggedOut).contains(QStringLiteral("\"MsgSeqNum too low, expecting 55\"")))
        << w.textOf(Alarm::BrokerLoggedOut).toStdString();
    EXPECT_TRUE(FixSession::alarmIsCritical(Alarm::BrokerLoggedOut));
    // Every reconnect goes through the session's reconnect timer: none is set after a close the
    // broker asked for.
    EXPECT_FALSE(FixSessionProbe::reconnectPending(*s)) << "no reconnect after a requested close";
    EXPECT_EQ(s->state(), State::OffLine) << "no reconnect after a requested close";
    EXPECT_EQ(w.acceptor.connections(), 1);
    s->connectToBroker();
    EXPECT_FALSE(s->peerLogoutText().isEmpty()) << "kept until the broker lets the session back on";
    ASSERT_TRUE(w.waitState(*s, State::Online));
    EXPECT_TRUE(s->peerLogoutText().isEmpty()) << "the next logon clears the old reason";
    // The answer to our own Logout is no news.
    s->logout();
    ASSERT_TRUE(w.waitState(*s, State::OffLine));
    ASSERT_TRUE(testkit::ranPostedAfter()) << "an alarm queued for the answer has been raised by now";
    EXPECT_EQ(w.count(Alarm::BrokerLoggedOut), 1);
}

// A broker that refuses the Logon with a session Reject (a wrong password, a CompID it does not
// know) and keeps the link open: the session waited out the Logon's deadline, dialled again with
// the same Logon, was refused again, and the trader read only a passing "Broker rejected
// request". Now it stays offline and the broker's words stand in an alarm, as after its Logout.
TEST(FixSessionLink, ALogonTheBrokerRejectsLeavesTheSessionOfflineWithTheBrokersWords) {
    const struct {
        const char* what;
        testkit::FixFields reject; // RefSeqNum(45) is added: the Logon's own number
        const char* says;
    } cases[] = {
        {"named by its type and with the broker's text",
         {{372, "A"}, {373, "5"}, {58, "Invalid password"}},
         "\"Invalid password\""},
        {"named by its number alone, with a reason code", {{373, "9"}}, "the session ids are wrong"},
        // A broker that quotes the Logon back: its words are kept, the password in them masked.
        {"echoing the password",
         {{372, "A"}, {58, "Invalid password pw-Echoed-7 for trader"}},
         "\"Invalid password *** for trader\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixWorld w;
        w.config.username = QStringLiteral("trader");
        w.config.password = QStringLiteral("pw-Echoed-7");
        w.acceptor.answerLogon = false;
        w.acceptor.onMessage = [&](const testkit::FixReceived& m) {
            if (m.type() != "A")
                return;
            testkit::FixFields f{{45, m.value(34)}};
            f.append(c.reject);
            w.acceptor.send("3", f);
        };
        auto s = w.make();
        s->connectToBroker();
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::BrokerLoggedOut) == 1; })) << w.wire();
        const QString said = w.textOf(Alarm::BrokerLoggedOut);
        EXPECT_TRUE(said.contains(QLatin1String(c.says))) << said.toStdString();
        EXPECT_EQ(s->state(), State::OffLine);
        EXPECT_FALSE(FixSessionProbe::reconnectPending(*s)) << "the same Logon would only be refused again";
        EXPECT_FALSE(s->peerLogoutText().isEmpty()) << "the card keeps the broker's words";
        EXPECT_FALSE(s->peerLogoutText().contains(QLatin1String("pw-Echoed-7")));
        ASSERT_TRUE(w.waitFor([&] { return !w.acceptor.connected(); })) << "the refused link is closed";
        EXPECT_EQ(s->state(), State::OffLine);
        EXPECT_EQ(w.acceptor.connections(), 1);
        EXPECT_EQ(w.receivedCount("A"), 1);
    }
}

TEST(FixSessionLink, ALogoutNumberedPastAHoleStillLogsOutWithTheBrokersWords) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    // A fill the session never saw, then the broker ends the session.
    const quint64 missed = w.acceptor.withhold("8", execReport("X-1", "EX-1", "F", "2"));
    w.acceptor.send("5", {{58, "Account suspended by the risk desk"}});
    ASSERT_TRUE(w.waitState(*s, State::OffLine));
    EXPECT_EQ(s->peerLogoutText(), QStringLiteral("Account suspended by the risk desk"));
    ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::BrokerLoggedOut) == 1; }));
    EXPECT_FALSE(FixSessionProbe::reconnectPending(*s)) << "no reconnect after a requested close";
    // The next connection asks for what was missed before the Logout.
    const qsizetype asked = w.acceptor.receivedOfType("2").size();
    s->connectToBroker();
    ASSERT_TRUE(w.waitState(*s, State::Online));
    ASSERT_TRUE(w.waitFor([&] { return w.acceptor.receivedOfType("2").size() > asked; }));
    EXPECT_EQ(w.acceptor.receivedOfType("2").last().value(7), QByteArray::number(missed));
}

TEST(FixSessionLink, ABrokersLogoutQuotingThePasswordShowsItMasked) {
    qputenv("QUORVANE_LOG_LEVEL", "debug");
    initLogging();
    FixWorld w;
    w.config.username = QStringLiteral("trader");
    w.config.password = QStringLiteral("pw-Echoed-8");
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    w.acceptor.send("5", {{58, "Password pw-Echoed-8 expired"}});
    ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::BrokerLoggedOut) == 1; }));
    EXPECT_EQ(s->peerLogoutText(), QStringLiteral("Password *** expired"));
    EXPECT_TRUE(w.textOf(Alarm::BrokerLoggedOut).contains(QLatin1String("\"Password *** expired\"")))
        << w.textOf(Alarm::BrokerLoggedOut).toStdString();
    s.reset();
    shutdownLogging();
    const QByteArray log = testkit::Sandbox::readFile(QString::fromStdString(logFilePath()));
    EXPECT_TRUE(log.contains("Password *** expired")) << "the frame and the broker's words are logged, masked";
    EXPECT_FALSE(log.contains("pw-Echoed-8"));
}

TEST(FixSessionLink, OrderlyLogoutWaitsForTheAnswer) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    s->logout("bye");
    EXPECT_EQ(s->state(), State::LoggingOut);
    ASSERT_TRUE(w.waitState(*s, State::OffLine));
    const auto logouts = w.acceptor.receivedOfType("5");
    ASSERT_EQ(logouts.size(), 1);
    EXPECT_EQ(logouts[0].value(58), "bye");
}

TEST(FixSessionTls, LogsOnOverAVerifiedLink) {
    FixWorld w(true);
    auto s = w.make();
    ASSERT_TRUE(w.online(*s, 5000));
    EXPECT_EQ(w.receivedCount("A"), 1);
    EXPECT_TRUE(w.acceptor.faults().isEmpty());
}

TEST(FixSessionTls, WrongCaOrPeerNameIsRefusedWithNothingSent) {
    struct Case {
        const char* what;
        bool otherCa;
        const char* peerName;
    } cases[] = {{"unrelated CA", true, ""}, {"wrong peer name", false, "broker.example.net"}};
    for (const Case& c : cases) {
        FixWorld w(true);
        if (c.otherCa)
            w.config.tlsCaFile = w.acceptor.otherCaFile();
        w.config.tlsPeerName = QString::fromLatin1(c.peerName);
        w.config.username = QStringLiteral("trader");
        w.config.password = QStringLiteral("s3cret-tls");
        auto s = w.make();
        s->connectToBroker();
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::TlsRefused) >= 1; }, 5000)) << c.what;
        EXPECT_TRUE(FixSession::alarmIsCritical(Alarm::TlsRefused));
        ASSERT_TRUE(w.waitFor([&] { return s->state() == State::Reconnecting; })) << c.what;
        QTest::qWait(100);
        EXPECT_EQ(w.acceptor.bytesReceived(), 0) << c.what;
    }
}

TEST(FixSessionTls, UnusableTrustAnchorRefusesToConnect) {
    FixWorld w(true);
    w.config.tlsCaFile = w.box.writeFile(QStringLiteral("not-a-cert.pem"), "hello");
    auto s = w.make();
    s->connectToBroker();
    EXPECT_EQ(s->state(), State::OffLine);
    EXPECT_EQ(w.count(Alarm::TlsUnavailable), 1);
    EXPECT_FALSE(FixSessionProbe::reconnectPending(*s)) << "nothing will try again";
    EXPECT_EQ(w.acceptor.connections(), 0);
}

TEST(FixSessionLink, StateTextsAndAlarmCriticality) {
    EXPECT_EQ(FixSession::customerStateText(State::CircuitOpen),
              QStringLiteral("Broker session offline, retry shortly"));
    EXPECT_EQ(FixSession::customerStateText(State::OffLine), QStringLiteral("Broker session offline"));
    EXPECT_EQ(FixSession::customerStateText(static_cast<State>(7)), QStringLiteral("Broker session offline"));
    const bool critical[] = {false, false, true,  true, false, true, false, true, true,
                             true,  false, false, true, true,  true, true,  true, false};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(FixSession::alarmIsCritical(static_cast<Alarm>(i)), critical[i]) << i;
}

// A TestRequest whose id the encoder refuses to echo (a control byte in it) used up a number,
// sent nothing and said nothing: the broker saw a hole at the next message. Now no number is
// spent, the log says why, and the broker gets a Reject of that TestRequest instead of silence.
TEST(FixSessionLink, ATestRequestIdThatCannotBeEchoedSpendsNoNumberAndIsRefused) {
    FixWorld w;
    const auto logged = startLog();
    const auto closeLog = qScopeGuard([] { shutdownLogging(); });
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    const quint64 badSeq = w.acceptor.send("1", {{112, QByteArray("tr") + char(0x02) + "x"}});
    ASSERT_TRUE(w.caughtUp()) << w.wire();
    // Every number the session used reached the broker, in order, with no hole.
    const QList<testkit::FixReceived>& got = w.acceptor.received();
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].value(34), QByteArray::number(i + 1)) << w.wire();
    EXPECT_EQ(s->nextOutSeq(), static_cast<uint64_t>(got.size() + 1));
    const QList<testkit::FixReceived> rejects = w.acceptor.receivedOfType("3");
    ASSERT_EQ(rejects.size(), 1) << w.wire();
    EXPECT_EQ(rejects[0].value(45), QByteArray::number(badSeq));
    EXPECT_EQ(rejects[0].value(372), "1");
    EXPECT_TRUE(logged().contains(
        QStringLiteral("fix_session: Heartbeat answering a TestRequest not sent and no number used, the encoder "
                       "refused it")))
        << logged().toStdString();
    EXPECT_EQ(s->state(), State::Online);
}

// A sender id typed with a tab makes every Logon unencodable: each attempt used up a number
// and the log said only a code. Now the numbering stays where it was and the log names the field.
// A login with a field separator in it went into the Logon as it stood and split it. Either way
// the session dialled again and again, said only that the broker had not answered the Logon, and
// the trader heard nothing: now it stays offline and says which setting to correct.
TEST(FixSessionLink, ALogonTheSettingsCannotBuildStaysOfflineAndSaysWhy) {
    const struct {
        const char* field;
        QByteArray sender;
        QString username;
        QString password;
    } cases[] = {
        {"senderCompId", "QUORVANE\t", {}, QStringLiteral("hunter2-secret")},
        {"username", "QUORVANE", QStringLiteral("desk\x01" "553=root"), QStringLiteral("hunter2-secret")},
        {"password", "QUORVANE", QStringLiteral("desk7"), QStringLiteral("hunter2\x01" "-secret")},
        {"password", "QUORVANE", QStringLiteral("desk7"), QStringLiteral("hunter2-secret\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        FixWorld w;
        const auto logged = startLog();
        const auto closeLog = qScopeGuard([] { shutdownLogging(); });
        w.config.senderCompId = c.sender;
        w.config.username = c.username;
        w.config.password = c.password;
        auto s = w.make();
        bool dropped = false;
        QObject::connect(&w.acceptor, &testkit::FixAcceptor::sessionDisconnected, [&] { dropped = true; });
        s->connectToBroker();
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::LogonNotSent) == 1; })) << logged().toStdString();
        EXPECT_TRUE(FixSession::alarmIsCritical(Alarm::LogonNotSent));
        const QString said = w.textOf(Alarm::LogonNotSent);
        EXPECT_TRUE(said.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.field)))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("do not reconnect by myself"))) << said.toStdString();
        EXPECT_EQ(s->state(), State::OffLine);
        EXPECT_FALSE(FixSessionProbe::reconnectPending(*s)) << "the same settings would only be refused again";
        ASSERT_TRUE(w.waitFor([&] { return dropped; })) << "the link it opened is closed";
        EXPECT_EQ(s->state(), State::OffLine);
        EXPECT_FALSE(FixSessionProbe::reconnectPending(*s));
        EXPECT_EQ(s->nextOutSeq(), 1u);
        EXPECT_TRUE(logged().contains(QStringLiteral("fix_session: Logon not sent"))) << logged().toStdString();
        EXPECT_FALSE(logged().contains(QStringLiteral("hunter2")));
        EXPECT_FALSE(said.contains(QStringLiteral("hunter2")));
        EXPECT_EQ(w.acceptor.connections(), 1);
        EXPECT_EQ(w.receivedCount("A"), 0);
        EXPECT_TRUE(w.acceptor.received().isEmpty()) << w.wire();
    }
}

// Numbers kept up to the last one the session may spend build no Logon: the trader reads why in
// the desk's language, not an English phrase inside a translated alarm.
TEST(FixSessionLink, NumbersAtTheirEndAreSaidInTheDesksLanguage) {
    const i18n_testing::EnglishAfterScope english;
    const struct {
        const char* locale;
        QString phrase;
    } cases[] = {
        {"en", QStringLiteral("the message numbers have reached their end")},
        {"de", QStringLiteral("die Nachrichtennummern sind an ihrem Ende angelangt")},
        {"ja", QStringLiteral("メッセージ番号が上限に達しました")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        FixWorld w;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(w.config.sequenceFile).absolutePath()));
        {
            QFile f(w.config.sequenceFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(static_cast<qulonglong>(FixSession::kMaxSeqNum)) + "\n1\n");
        }
        auto s = w.make();
        s->connectToBroker();
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::LogonNotSent) == 1; }));
        const QString said = w.textOf(Alarm::LogonNotSent);
        EXPECT_TRUE(said.contains(c.phrase)) << said.toStdString();
        EXPECT_EQ(w.receivedCount("A"), 0) << w.wire();
    }
}
