// The order path against the acceptor: nothing leaves unless Online, the session's identity
// on the wire, acknowledgements, duplicates and reports that cannot be trusted.
#include "FileSizeLimit.h"
#include "FixTestWorld.h"
#include "LocaleScope.h"
#include "MachineClock.h"

#include "trading/fix/FixFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::fixtest;
using State = FixSession::State;
using Alarm = FixSession::Alarm;

namespace {

QByteArray cancelFrame(const char* msgType, const char* clOrdId, const char* orig) {
    return fix::buildFixFrame(
        msgType,
        {{49, "ENGINE"}, {56, "DEFAULT"}, {34, "1"}, {52, "x"}, {11, clOrdId}, {41, orig}, {55, "ESZ6"}, {54, "1"}});
}

// Each refusal the session reports: the id it names and what it says.
using Refusals = QList<QPair<QByteArray, QByteArray>>;
void collectRefusals(FixSession& s, Refusals& into) {
    QObject::connect(&s, &FixSession::brokerRejected,
                     [&into](const QByteArray& id, const QByteArray& why) { into.append({id, why}); });
}

struct Fill {
    QByteArray id;
    char execType;
    double cumQty;
    bool hasCommission;
    double commission;
};

} // namespace

TEST(FixSessionOrders, NothingIsWrittenUnlessOnline) {
    struct Case {
        State state;
        const char* msgType;
        int wantAlarm; // -1: none
    } cases[] = {
        {State::OffLine, "D", -1},
        {State::CircuitOpen, "D", -1},
        {State::Reconnecting, "D", static_cast<int>(Alarm::OrderRefusedSessionDown)},
        {State::LoggingIn, "D", static_cast<int>(Alarm::OrderRefusedSessionDown)},
        {State::OffLine, "F", static_cast<int>(Alarm::CancelRefusedOrderStillLive)},
        {State::Connecting, "G", static_cast<int>(Alarm::CancelRefusedOrderStillLive)},
    };
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    const uint64_t before = s->nextOutSeq();
    for (const Case& c : cases) {
        w.alarms.clear();
        FixSessionProbe::setState(*s, c.state);
        const QByteArray msg = QByteArray(c.msgType) == "D" ? engineOrder("N1") : cancelFrame(c.msgType, "C1", "N1");
        EXPECT_FALSE(s->sendOrder(msg, QByteArray(c.msgType) == "D" ? "N1" : "C1"));
        if (c.wantAlarm < 0) {
            EXPECT_TRUE(w.alarms.isEmpty()) << FixSession::stateName(c.state);
        } else {
            ASSERT_EQ(w.alarms.size(), 1) << FixSession::stateName(c.state) << c.msgType;
            EXPECT_EQ(static_cast<int>(w.alarms[0].kind), c.wantAlarm);
        }
    }
    EXPECT_EQ(s->nextOutSeq(), before) << "a refused order takes no number";
    EXPECT_EQ(s->pendingAckCount(), 0);
    // The link stayed up under the states set above: back online, a TestRequest's answer comes
    // after anything the refused calls wrote.
    FixSessionProbe::setState(*s, State::Online);
    ASSERT_TRUE(w.caughtUp());
    EXPECT_EQ(w.receivedCount("D") + w.receivedCount("F") + w.receivedCount("G"), 0);
}

// Online by the session's state while its socket is already gone (the drop not yet heard):
// an order, cancel or change was written into nothing, used up a number, joined the ledger and
// came back as sent. It is refused before it takes a number, so the trader hears "not sent";
// a refused cancel or change also says the order is still working, as it does offline.
TEST(FixSessionOrders, AnOrderForALinkThatIsNotOpenIsNotSentAndTakesNoNumber) {
    const struct {
        const char* msgType;
        const char* says; // empty: the route's own refusal is all the trader needs
    } cases[] = {
        {"D", ""},
        {"F", "YOUR ORDER IS STILL WORKING AT THE BROKER"},
        {"G", "THE ORIGINAL ORDER IS UNCHANGED AND STILL WORKING AT THE BROKER"},
    };
    FixWorld w;
    auto s = w.make();
    FixSessionProbe::setState(*s, State::Online);
    const uint64_t before = s->nextOutSeq();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msgType);
        w.alarms.clear();
        const bool isNew = QByteArray(c.msgType) == "D";
        EXPECT_FALSE(
            s->sendOrder(isNew ? engineOrder("N1") : cancelFrame(c.msgType, "C1", "N1"), isNew ? "N1" : "C1"));
        if (!*c.says) {
            EXPECT_TRUE(w.alarms.isEmpty());
            continue;
        }
        ASSERT_EQ(w.alarms.size(), 1);
        EXPECT_EQ(w.alarms[0].kind, Alarm::CancelRefusedOrderStillLive);
        EXPECT_TRUE(w.alarms[0].text.contains(QLatin1String(c.says))) << w.alarms[0].text.toStdString();
        EXPECT_TRUE(w.alarms[0].text.contains(QStringLiteral("(C1)")));
    }
    EXPECT_EQ(s->nextOutSeq(), before);
    EXPECT_EQ(s->pendingAckCount(), 0);
}

// Online with the link up, but the disk refuses the sequence file: the cancel cannot take a
// number, so it is not sent, and each such cancel says the order is still working (the disk's
// own alarm is raised once, so it cannot stand for the second).
TEST(FixSessionOrders, ACancelThatCannotKeepItsNumberSaysTheOrderIsStillWorking) {
    FixWorld w;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    {
        const testkit::FileSizeLimit full(1);
        ASSERT_TRUE(full.set());
        for (const char* id : {"C1", "C2"}) {
            SCOPED_TRACE(id);
            w.alarms.clear();
            EXPECT_FALSE(s->sendOrder(cancelFrame("F", id, "N1"), id));
            EXPECT_EQ(w.count(Alarm::CancelRefusedOrderStillLive), 1);
            EXPECT_TRUE(w.textOf(Alarm::CancelRefusedOrderStillLive).contains(QStringLiteral("STILL WORKING AT THE BROKER")));
        }
    }
    ASSERT_TRUE(w.caughtUp());
    EXPECT_EQ(w.receivedCount("F"), 0);
}

TEST(FixSessionOrders, RefusedCancelAndChangeSayTheOrderIsStillWorking) {
    FixWorld w;
    auto s = w.make();
    EXPECT_FALSE(s->sendOrder(cancelFrame("F", "C9", "N9"), "C9"));
    EXPECT_FALSE(s->sendOrder(cancelFrame("G", "R9", "N9"), "R9"));
    ASSERT_EQ(w.count(Alarm::CancelRefusedOrderStillLive), 2);
    EXPECT_TRUE(w.alarms[0].text.contains(QStringLiteral("STILL WORKING AT THE BROKER")));
    EXPECT_TRUE(w.alarms[0].text.contains(QStringLiteral("(C9)")));
    EXPECT_TRUE(w.alarms[1].text.contains(QStringLiteral("UNCHANGED AND STILL WORKING AT THE BROKER")));
    EXPECT_TRUE(FixSession::alarmIsCritical(Alarm::CancelRefusedOrderStillLive));
}

TEST(FixSessionOrders, OrdersCarryTheSessionIdentityAndAreAnsweredOnce) {
    FixWorld w;
    w.config.senderCompId = "DESK7";
    w.config.targetCompId = "CME-GW";
    w.acceptor.senderCompId = "CME-GW";
    w.acceptor.targetCompId = "DESK7";
    auto s = w.make();
    QList<Fill> fills;
    QList<QByteArray> rejected;
    QObject::connect(s.get(), &FixSession::executionReport,
                     [&](const QByteArray& id, char et, char, double cum, double, double, double, bool hc, double c) {
                         fills.append({id, et, cum, hc, c});
                     });
    QObject::connect(s.get(), &FixSession::brokerRejected,
                     [&](const QByteArray& id, const QByteArray&) { rejected << id; });
    ASSERT_TRUE(w.online(*s));
    const uint64_t seq = s->nextOutSeq();
    ASSERT_TRUE(s->sendOrder(engineOrder("ORD-1"), "ORD-1"));
    ASSERT_TRUE(w.waitFor([&] { return w.receivedCount("D") == 1; }));
    const auto d = w.acceptor.receivedOfType("D")[0];
    EXPECT_EQ(d.value(49), "DESK7");
    EXPECT_EQ(d.value(56), "CME-GW");
    EXPECT_EQ(d.value(34), QByteArray::number(static_cast<qulonglong>(seq)));
    EXPECT_NE(d.value(52), "20260807-12:00:00.000") << "a fresh SendingTime";
    EXPECT_EQ(d.value(11), "ORD-1");
    EXPECT_EQ(s->pendingAckCount(), 1);

    auto fill = execReport("ORD-1", "X-1", "F", "2");
    fill.append({14, "1"});
    fill.append({12, "2.5"});
    w.acceptor.send("8", fill);
    w.acceptor.send("8", fill); // the same ExecID again
    auto noExecId = execReport("ORD-1", "", "F", "2");
    w.acceptor.send("8", noExecId);
    w.acceptor.send("8", execReport("ORD-2", "X-2", "8", "8"));
    ASSERT_TRUE(w.waitFor([&] { return rejected.size() == 1; }));
    ASSERT_EQ(fills.size(), 1) << "a repeated ExecID is one signal; a report without ExecID is none";
    EXPECT_EQ(fills[0].execType, 'F');
    EXPECT_EQ(fills[0].cumQty, 1.0);
    EXPECT_TRUE(fills[0].hasCommission);
    EXPECT_EQ(fills[0].commission, 2.5);
    EXPECT_EQ(rejected[0], "ORD-2");
    EXPECT_EQ(s->pendingAckCount(), 0);
    EXPECT_EQ(w.count(Alarm::InboundSequenceIntegrity), 1) << "the report without ExecID is named to the trader";
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

TEST(FixSessionOrders, UnansweredOrdersAreNamedAtTheDrop) {
    FixWorld w;
    w.config.orderAckTimeoutSecs = 1;
    auto s = w.make();
    ASSERT_TRUE(w.online(*s));
    ASSERT_TRUE(s->sendOrder(engineOrder("ORD-A"), "ORD-A"));
    ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::OrderAckOverdue) == 1; }, 2500));
    EXPECT_TRUE(w.textOf(Alarm::OrderAckOverdue).contains(QStringLiteral("ORD-A")));
    w.acceptor.dropConnection();
    ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::OrderInFlightAtDisconnect) == 1; }));
    EXPECT_TRUE(w.textOf(Alarm::OrderInFlightAtDisconnect).contains(QStringLiteral("ORD-A")));
    QTest::qWait(1100);
    EXPECT_EQ(w.count(Alarm::OrderAckOverdue), 1) << "one overdue alarm per order";
}

// The machine's clock set while an order waits for its answer moves neither end of the wait: set
// forward an hour, an order sent a moment ago is not called an hour unanswered; set back an
// hour, one the broker leaves unanswered is still called overdue when its second is up.
TEST(FixSessionOrders, AClockSetWhileAnOrderWaitsLeavesItsWait) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine's clock cannot be stepped for one program here";
    {
        FixWorld w; // the ten seconds a new desk waits
        auto s = w.make();
        ASSERT_TRUE(w.online(*s));
        ASSERT_TRUE(s->sendOrder(engineOrder("ORD-F"), "ORD-F"));
        testkit::MachineClockStep forward(3600000);
        FixSessionProbe::fireAckWatchdog(*s);
        EXPECT_EQ(w.count(Alarm::OrderAckOverdue), 0) << w.textOf(Alarm::OrderAckOverdue).toStdString();
    }
    {
        FixWorld w;
        w.config.orderAckTimeoutSecs = 1;
        auto s = w.make();
        ASSERT_TRUE(w.online(*s));
        ASSERT_TRUE(s->sendOrder(engineOrder("ORD-B"), "ORD-B"));
        testkit::MachineClockStep back(-3600000);
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::OrderAckOverdue) == 1; }));
        EXPECT_TRUE(w.textOf(Alarm::OrderAckOverdue).contains(QStringLiteral("ORD-B")));
    }
}

// Orders left unanswered when the link drops, and again at the logon that follows, are counted in
// the trader's language, in the form that language gives the count; past eight names the rest is
// counted too.
TEST(FixSessionOrders, TheDropCountsItsUnansweredOrdersInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        int orders;
        QString opening;
        QString back; // the logon that follows asks about them
    };
    const auto n = [](const char* text, int count) { return QString::fromUtf8(text).arg(count); };
    std::vector<Said> cases;
    for (const int c : {1, 2, 5, 11}) {
        cases.push_back({"de", c,
                         c == 1 ? n("Die Verbindung zum Broker ist abgerissen, %1 Order blieb unbeantwortet: ", c)
                                : n("Die Verbindung zum Broker ist abgerissen, %1 Orders blieben unbeantwortet: ", c),
                         c == 1 ? n("Die Sitzung steht wieder. %1 Order von mir wurde gesendet", c)
                                : n("Die Sitzung steht wieder. %1 Orders von mir wurden gesendet", c)});
        cases.push_back(
            {"ja", c, n("ブローカーとの接続が切れ、注文 %1 件が未応答のままです: ", c),
             n("セッションが戻りました。接続または端末が止まる前に送信した（または送信しかけた）私の注文 %1 "
               "件に",
               c)});
    }
    cases.push_back({"ar", 1, QStringLiteral("انقطع الاتصال بالوسيط وأمر واحد (1) بلا رد: "),
                     QStringLiteral("عادت الجلسة. أمر واحد (1) مني أُرسل")});
    cases.push_back({"ar", 2, QStringLiteral("انقطع الاتصال بالوسيط وأمران (2) بلا رد: "),
                     QStringLiteral("عادت الجلسة. أمران (2) مني أُرسلا")});
    cases.push_back({"ar", 5, QStringLiteral("انقطع الاتصال بالوسيط و5 أوامر بلا رد: "),
                     QStringLiteral("عادت الجلسة. 5 أوامر مني أُرسلت")});
    cases.push_back({"ar", 11, QStringLiteral("انقطع الاتصال بالوسيط و11 أمرًا بلا رد: "),
                     QStringLiteral("عادت الجلسة. 11 أمرًا مني أُرسلت")});
    const QString more[] = {QStringLiteral("und 3 weitere"), QStringLiteral("ほか 3 件"), QStringLiteral("و3 أخرى")};
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.orders));
        setCurrentLocale(QString::fromLatin1(c.locale));
        FixWorld w;
        auto s = w.make();
        ASSERT_TRUE(w.online(*s));
        for (int i = 0; i < c.orders; ++i) {
            const QByteArray id = "ORD-" + QByteArray::number(i);
            ASSERT_TRUE(s->sendOrder(engineOrder(id.constData()), id));
        }
        w.acceptor.dropConnection();
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::OrderInFlightAtDisconnect) == 1; }));
        const QString said = w.textOf(Alarm::OrderInFlightAtDisconnect);
        EXPECT_TRUE(said.startsWith(c.opening)) << said.toStdString();
        const QString& rest = more[c.locale[0] == 'd' ? 0 : c.locale[0] == 'j' ? 1 : 2];
        EXPECT_EQ(said.contains(rest), c.orders == 11) << said.toStdString();
        // The session comes back and names them again at the logon.
        ASSERT_TRUE(w.online(*s));
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::OrderInFlightAtDisconnect) >= 2; }));
        QStringList named;
        for (const AlarmRecord& a : w.alarms)
            if (a.kind == Alarm::OrderInFlightAtDisconnect)
                named << a.text;
        EXPECT_TRUE(named.at(1).startsWith(c.back)) << named.at(1).toStdString();
    }
}

// A cancel refused while the link is down, and an order the broker has not answered in time,
// read in the trader's language; the seconds are counted in the form the language gives them
// (a loaded machine may see the one-second deadline pass a second or two late).
TEST(FixSessionOrders, ARefusedCancelAndAnOverdueOrderReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        const char* refused;    // how the refused cancel opens
        const char* overdue[3]; // the overdue order's first sentence after 1, 2 and 3 seconds
    };
    const Said cases[] = {
        {"de",
         "Diese Stornierung (C9) habe ich nicht gesendet — die Verbindung zum Broker ist unterbrochen. IHRE ORDER "
         "ARBEITET BEIM BROKER WEITER.",
         {"Order ORD-A hat seit 1 Sekunde keine Antwort vom Broker.",
          "Order ORD-A hat seit 2 Sekunden keine Antwort vom Broker.",
          "Order ORD-A hat seit 3 Sekunden keine Antwort vom Broker."}},
        {"fr",
         "Je n'ai pas envoyé cette annulation (C9) — la liaison avec le courtier est coupée. VOTRE ORDRE EST TOUJOURS "
         "ACTIF CHEZ LE COURTIER.",
         {"L'ordre ORD-A est sans réponse du courtier depuis 1 seconde.",
          "L'ordre ORD-A est sans réponse du courtier depuis 2 secondes.",
          "L'ordre ORD-A est sans réponse du courtier depuis 3 secondes."}},
        {"ja",
         "その取消 (C9)は送信していません — ブローカーとの接続が切れています。注文はブローカーでまだ有効です。",
         {"注文 ORD-A はブローカーから 1 秒間応答がありません。",
          "注文 ORD-A はブローカーから 2 秒間応答がありません。",
          "注文 ORD-A はブローカーから 3 秒間応答がありません。"}},
        {"ar",
         "لم أرسل ذلك الإلغاء (C9) — رابط الوسيط منقطع. أمرك ما زال قائمًا لدى الوسيط.",
         {"الأمر ORD-A بلا رد من الوسيط منذ ثانية واحدة (1).", "الأمر ORD-A بلا رد من الوسيط منذ ثانيتين (2).",
          "الأمر ORD-A بلا رد من الوسيط منذ 3 ثوانٍ."}},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        FixWorld w;
        w.config.orderAckTimeoutSecs = 1;
        auto s = w.make();
        EXPECT_FALSE(s->sendOrder(cancelFrame("F", "C9", "N9"), "C9"));
        const QString refused = w.textOf(Alarm::CancelRefusedOrderStillLive);
        EXPECT_TRUE(refused.startsWith(QString::fromUtf8(c.refused))) << refused.toStdString();
        ASSERT_TRUE(w.online(*s));
        ASSERT_TRUE(s->sendOrder(engineOrder("ORD-A"), "ORD-A"));
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::OrderAckOverdue) == 1; }));
        const QString overdue = w.textOf(Alarm::OrderAckOverdue);
        bool known = false;
        for (const char* opening : c.overdue)
            known = known || overdue.startsWith(QString::fromUtf8(opening));
        EXPECT_TRUE(known) << overdue.toStdString();
        setCurrentLocale(QStringLiteral("en"));
    }
}

// Many gateways refuse with a reason code alone. The trader reads what the code means (and the
// field it names); the broker's own Text, when it gave one, is said as it came; a code with no
// meaning to give ("Other") stays empty, so the desk says the bare refusal.
TEST(FixSessionOrders, ARefusalWithOnlyAReasonCodeSaysWhatTheBrokerRefused) {
    const i18n_testing::EnglishAfterScope english;
    struct Case {
        const char* locale;
        const char* msgType; // "3" session Reject (refers by MsgSeqNum), "j" BusinessMessageReject (by ClOrdID),
                             // "8" a rejecting ExecutionReport (OrdRejReason)
        testkit::FixFields fields;
        const char* said;
    };
    const Case cases[] = {
        {"en", "3", {{373, "1"}, {371, "44"}}, "the broker says a field it needs is missing (tag 44)"},
        {"en", "3", {{373, "5"}, {371, "38"}}, "the broker does not accept one of its values (tag 38)"},
        {"en", "3", {{373, "10"}}, "the broker says this machine's clock is too far off"},
        {"en", "3", {{373, "5"}, {58, "Qty exceeds limit"}}, "Qty exceeds limit"},
        {"en", "3", {{373, "99"}}, ""},
        {"en", "3", {{373, "13"}, {371, "55"}}, "the broker says a field appears twice (tag 55)"},
        {"en", "3", {{373, "16"}}, "the broker says a group's count does not match its entries"},
        {"en", "3", {{373, "17"}}, "the broker says a value holds the field separator"},
        {"en", "8", {{103, "2"}}, "the exchange is closed"},
        {"en", "8", {{103, "13"}}, "the broker says the quantity is wrong"},
        {"en", "8", {{103, "3"}, {58, "Exceeds max order qty"}}, "Exceeds max order qty"},
        {"en", "8", {{103, "99"}}, ""},
        {"de", "8", {{103, "2"}}, "die Börse ist geschlossen"},
        {"en", "j", {{380, "2"}}, "the broker does not know this symbol"},
        {"en", "j", {{380, "6"}}, "the broker says this account may not do this"},
        {"en", "j", {{380, "4"}, {58, "Market closed"}}, "Market closed"},
        {"en", "j", {{380, "0"}}, ""},
        {"de", "3", {{373, "1"}, {371, "44"}}, "der Broker sagt, ein benötigtes Feld fehlt (Tag 44)"},
        {"de", "j", {{380, "2"}}, "der Broker kennt dieses Symbol nicht"},
        {"ja", "j", {{380, "2"}}, "ブローカーはこのシンボルを知りません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.msgType + " " + c.said);
        setCurrentLocale(QString::fromLatin1(c.locale));
        FixWorld w;
        auto s = w.make();
        Refusals rejected;
        collectRefusals(*s, rejected);
        ASSERT_TRUE(w.online(*s));
        const uint64_t seq = s->nextOutSeq();
        ASSERT_TRUE(s->sendOrder(engineOrder("ORD-R"), "ORD-R"));
        testkit::FixFields f = c.fields;
        if (QByteArray(c.msgType) == "3")
            f.append({{45, QByteArray::number(static_cast<qulonglong>(seq))}, {372, "D"}});
        else if (QByteArray(c.msgType) == "8")
            f.append(execReport("ORD-R", "X-R", "8", "8"));
        else
            f.append({{372, "D"}, {379, "ORD-R"}});
        w.acceptor.send(c.msgType, f);
        ASSERT_TRUE(w.waitFor([&] { return !rejected.isEmpty(); }));
        EXPECT_EQ(rejected[0].first, "ORD-R");
        EXPECT_EQ(rejected[0].second.toStdString(), std::string(c.said));
        EXPECT_EQ(s->pendingAckCount(), 0) << "the refusal answers the order";
        setCurrentLocale(QStringLiteral("en"));
    }
}

// A BusinessMessageReject may name what it refuses only by RefSeqNum(45), as a session Reject
// does. The refusal must still reach the order (or the cancel) it answers, and the watchdog must
// not later say the broker never answered.
TEST(FixSessionOrders, ABusinessRejectNamedOnlyByItsSequenceNumberAnswersThatOrder) {
    struct Case {
        const char* refMsgType;
        bool cancel;
        const char* named;
    };
    const Case cases[] = {{"D", false, "ORD-S"}, {"F", true, "CXL-S"}, {"", false, "ORD-S"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.refMsgType) + " " + c.named);
        FixWorld w;
        auto s = w.make();
        Refusals rejected;
        collectRefusals(*s, rejected);
        ASSERT_TRUE(w.online(*s));
        ASSERT_TRUE(s->sendOrder(engineOrder("ORD-S"), "ORD-S"));
        const uint64_t seq = s->nextOutSeq();
        if (c.cancel)
            ASSERT_TRUE(s->sendOrder(cancelFrame("F", "CXL-S", "ORD-S"), "ORD-S"));
        else
            ASSERT_TRUE(s->sendOrder(engineOrder("ORD-T"), "ORD-T"));
        testkit::FixFields f{{45, QByteArray::number(static_cast<qulonglong>(seq - (c.cancel ? 0 : 1)))},
                             {380, "4"}};
        if (*c.refMsgType)
            f.append({372, c.refMsgType});
        w.acceptor.send("j", f);
        ASSERT_TRUE(w.waitFor([&] { return !rejected.isEmpty(); }));
        EXPECT_EQ(rejected[0].first.toStdString(), std::string(c.named));
        EXPECT_EQ(rejected[0].second.toStdString(), "the broker's order system is not available right now");
        EXPECT_EQ(s->pendingAckCount(), 1) << "only the refused message leaves the ledger";
    }
}
