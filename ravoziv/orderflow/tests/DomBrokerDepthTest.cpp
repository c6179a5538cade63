// A broker's own book reaches only the ladders that show its instrument: on each of them it
// holds back the gateway's depth, while a ladder on another symbol keeps
// taking the gateway's books. The broker sessions reach the ladders by the window's child
// "domBrokerDepth".
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "orderflow/DomRouting.h"
#include "orderflow/LadderWidget.h"
#include "HeldDomSteadyClock.h"
#include "OwnedLadder.h"
#include "selftest/FixedClock.h"
#include "shell/ShellHost.h"
#include "core/MessageLog.h"

#include <algorithm>

using namespace quorvane;

namespace {

constexpr int64_t kBdT0 = 1765000000000;

QJsonObject bdBook(double bidTop) {
    QJsonArray b, a;
    for (int i = 0; i < 5; ++i) {
        b.append(QJsonObject{{"price", bidTop - 0.25 * i}, {"size", 10 + i}});
        a.append(QJsonObject{{"price", bidTop + 0.25 * (i + 1)}, {"size", 10 + i}});
    }
    return QJsonObject{{"bids", b}, {"asks", a}};
}

class DomBrokerDepthTest : public testkit::TerminalFixture {};

} // namespace

TEST_F(DomBrokerDepthTest, OnlyMatchingLaddersTakeItAndHoldTheirGatewayDepth) {
    fixedNowMsRef() = kBdT0;
    testkit::HeldDomSteadyClock steady;
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* es = makeLadder(nullptr, &window);
    auto* nq = makeLadder(nullptr, &window);
    auto* esToo = makeLadder(nullptr, &window); // a new ladder starts on ES
    es->setSymbol("ES");
    nq->setSymbol("NQ");
    wireDomTrading(window, es);
    wireDomTrading(window, nq);
    wireDomTrading(window, esToo);
    QObject* sink = window.findChild<QObject*>("domBrokerDepth", Qt::FindDirectChildrenOnly);
    ASSERT_NE(sink, nullptr);

    // The broker's book for a dated ES contract: the ES ladder only.
    int taken = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(sink, "deliver", Qt::DirectConnection, Q_RETURN_ARG(int, taken),
                                          Q_ARG(QString, "ESZ6"), Q_ARG(QJsonObject, bdBook(5000.0))));
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(es->bestBid(), 5000.0);
    EXPECT_EQ(nq->bestBid(), 0.0);
    EXPECT_EQ(esToo->bestBid(), 5000.0) << "every ladder on the instrument takes it";

    // The gateway's books a second later: held back on ES, taken on NQ.
    fixedNowMsRef() += 1000;
    steady.step(1000);
    es->ingestDepthSnapshot("ES", bdBook(4990.0));
    nq->ingestDepthSnapshot("NQ", bdBook(18000.0));
    EXPECT_EQ(es->bestBid(), 5000.0) << "the broker's book holds the gateway's ES depth off";
    EXPECT_EQ(nq->bestBid(), 18000.0) << "the hold is for that instrument only";

    // After the hold the gateway's depth flows again.
    fixedNowMsRef() += 6000;
    steady.step(6000);
    es->ingestDepthSnapshot("ES", bdBook(4990.0));
    EXPECT_EQ(es->bestBid(), 4990.0);

    EXPECT_EQ(deliverBrokerDepth(window, "CL", bdBook(70.0)), 0);
    EXPECT_EQ(deliverBrokerDepth(window, "", bdBook(70.0)), 0);
    fixedNowMsRef() = 0;
}

// In the roll a broker streams two ES contracts: the ES ladder keeps the first one's book, not
// each frame's; a book named as the ladder is wins; the book's feed going down, or a new
// symbol on the ladder, lets the next book in.
TEST_F(DomBrokerDepthTest, TwoBooksOfOneInstrumentDoNotTakeTurns) {
    fixedNowMsRef() = kBdT0;
    testkit::HeldDomSteadyClock steady;
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* es = makeLadder(nullptr, &window);
    es->setSymbol("ES");
    wireDomTrading(window, es);

    MessageLog::instance().clear();
    const auto saidLeftOut = [](const char* symbol) {
        const QString text = QStringLiteral("the book of %1 is left out").arg(QLatin1String(symbol));
        const QList<MessageLog::Entry> said = MessageLog::instance().entries();
        return std::count_if(said.cbegin(), said.cend(), [&](const MessageLog::Entry& e) { return e.text.contains(text); });
    };
    EXPECT_EQ(deliverBrokerDepth(window, "ESZ6", bdBook(5000.0)), 1);
    EXPECT_EQ(deliverBrokerDepth(window, "ESH7", bdBook(5050.0)), 0) << "the next contract's book";
    EXPECT_EQ(es->bestBid(), 5000.0);
    EXPECT_EQ(deliverBrokerDepth(window, "ESZ6", bdBook(5001.0)), 1);
    EXPECT_EQ(es->bestBid(), 5001.0);
    EXPECT_EQ(deliverBrokerDepth(window, "ESH7", bdBook(5050.0)), 0);
    EXPECT_EQ(saidLeftOut("ESH7"), 1);

    // A drop and return of the feed shown says nothing again (the log would fold a repeat that
    // follows at once, so another message stands between).
    MessageLog::instance().append(MessageLog::Kind::Status, QStringLiteral("ES data: Offline"));
    EXPECT_EQ(markBrokerDepthDown(window, "ESZ6"), 1);
    EXPECT_EQ(deliverBrokerDepth(window, "ESZ6", bdBook(5001.0)), 1);
    EXPECT_EQ(deliverBrokerDepth(window, "ESH7", bdBook(5050.0)), 0);
    EXPECT_EQ(saidLeftOut("ESH7"), 1);

    // Its feed lost, the book shown stands old; the other contract's book is the one there is.
    EXPECT_EQ(markBrokerDepthDown(window, "ESZ6"), 1);
    EXPECT_EQ(deliverBrokerDepth(window, "ESH7", bdBook(5050.0)), 1);
    EXPECT_EQ(es->bestBid(), 5050.0);
    EXPECT_EQ(deliverBrokerDepth(window, "ESZ6", bdBook(5002.0)), 0);
    EXPECT_EQ(saidLeftOut("ESZ6"), 1);

    // A book named as the ladder is wins over the contract shown.
    EXPECT_EQ(deliverBrokerDepth(window, "ES", bdBook(5004.0)), 1);
    EXPECT_EQ(deliverBrokerDepth(window, "ESH7", bdBook(5051.0)), 0);
    EXPECT_EQ(es->bestBid(), 5004.0);

    // A ladder moved to the December contract starts again with its book.
    es->setSymbol("ESZ6");
    EXPECT_EQ(deliverBrokerDepth(window, "ESZ6", bdBook(5003.0)), 1);
    EXPECT_EQ(es->bestBid(), 5003.0);
    fixedNowMsRef() = 0;
}

// The broker's stream of both contracts drops and comes back (both books marked down, then both
// sent again): the ES ladder goes on showing the contract it showed, whichever book the
// stream sends first after the return. It moved to the other contract, 50 points away.
TEST_F(DomBrokerDepthTest, AStreamThatReturnsKeepsTheLadderOnItsContract) {
    fixedNowMsRef() = kBdT0;
    testkit::HeldDomSteadyClock steady;
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* es = makeLadder(nullptr, &window);
    es->setSymbol("ES");
    wireDomTrading(window, es);
    EXPECT_EQ(deliverBrokerDepth(window, "ESZ6", bdBook(5000.0)), 1);
    EXPECT_EQ(deliverBrokerDepth(window, "ESH7", bdBook(5050.0)), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The stream drops: every book it fed is marked down.
        markBrokerDepthDown(window, "ESZ6");
        markBrokerDepthDown(window, "ESH7");
        // Back, the March book happens to come first.
        deliverBrokerDepth(window, "ESH7", bdBook(5050.0));
        deliverBrokerDepth(window, "ESZ6", bdBook(5000.0));
        EXPECT_EQ(es->bestBid(), 5000.0) << "the ladder moved to the other contract's book";
    }
    fixedNowMsRef() = 0;
}
