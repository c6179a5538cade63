// The desk trades on paper only: with a FIX session logged on to the loopback acceptor, a whole
// armed desk day (entries resting, filling, a target, a cut-off, a close that flattens) sends
// the broker nothing but the session's own administrative messages.
#include <QTest>

#include "AutoDeskTestKit.h"
#include "FixAcceptor.h"
#include "trading/fix/FixSession.h"
#include "trading/fix/FixSessionConfig.h"

using namespace quorvane;
using namespace quorvane::autodesktest;

namespace {

using DeskNoLiveOrderTest = DeskFixture;

} // namespace

TEST_F(DeskNoLiveOrderTest, AWholeArmedSessionSendsTheBrokerNoOrder) {
    testkit::FixAcceptor acceptor;
    FixSessionConfig config;
    config.port = acceptor.listen(false);
    config.heartBtIntSecs = 1;
    config.sequenceFile = sandbox.path(QStringLiteral("seq/broker_seq.dat"));
    config.syncSequenceFile = false;
    FixSession session(config);
    session.connectToBroker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.state() == FixSession::State::Online; }, 5000));

    AutoDesk& d = makeDesk();
    d.attach(&makeBook());
    d.snapshotProvider = [](const QString&) {
        DaySnapshot s;
        s.regime = "positive";
        s.levels << level("put_wall", "the put wall", 6500, true) << level("call_wall", "the call wall", 6540, false);
        return s;
    };
    d.setArmed(true);
    d.tick();
    setNow(nyMs(2026, 9, 8, 9, 41));
    for (double px : {6520.0, 6501.0, 6504.0, 6507.0, 6520.0, 6530.0, 6539.0})
        print(px);
    ASSERT_GE(d.core.trades.size(), 2);
    setNow(nyMs(2026, 9, 8, 15, 55));
    print(6538);
    d.tick();
    ASSERT_TRUE(d.core.states[2].closed);
    EXPECT_EQ(book->positionFor("ES").quantity, 0);
    // Let anything that might have been queued reach the acceptor.
    QTest::qWait(300);

    QStringList types;
    for (const testkit::FixReceived& r : acceptor.received())
        types << QString::fromLatin1(r.type());
    for (const char* order : {"D", "F", "G", "AB", "AC", "q"})
        EXPECT_TRUE(acceptor.receivedOfType(order).isEmpty())
            << "the broker got a " << order << ": " << types.join(' ').toStdString();
    EXPECT_FALSE(acceptor.receivedOfType("A").isEmpty());
}
