// A paper book filling from a fast gateway tape is killed at random moments, a handful of
// times over the same state file. After each kill the file must restore, and what it holds
// must agree with itself: the position is the signed sum of the fill log, the fill numbers
// run without a gap or a repeat, and no order the log says filled is still working.
#include "ChildSignal.h"
#include "TerminalWorld.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <csignal>

#include <gtest/gtest.h>

#include "selftest/FixedClock.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;
using namespace quorvane::testkit;

namespace {

// The child trades on this pinned date; the book is read back on the same one.
class PaperCrashTest : public TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        fixedNowMsRef() = 1765900800000;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
};

TEST_F(PaperCrashTest, AKilledBookLosesNoFillAndBooksNoneTwice) {
    const QString state = sandbox.path(QStringLiteral("paper_state/crash.json"));
    QRandomGenerator rng(20251216);
    double price = 7500.0;
    QTimer tape;
    tape.setInterval(1);
    QObject::connect(&tape, &QTimer::timeout, &tape, [&] {
        for (int i = 0; i < 4; ++i) {
            price += 0.25 * (int(rng.bounded(5)) - 2);
            gateway.sendToAll(
                QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
                    .arg(price, 0, 'f', 2));
        }
    });
    tape.start();

    constexpr int kRuns = 5;
    int killedAfterFills = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(QUORVANE_PAPER_CRASH_CHILD_PATH), {state});
        ASSERT_TRUE(child.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        while (!out.contains("filling") && waited.elapsed() < 8000 && child.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("filling")) << child.readAllStandardError().toStdString();
        // Somewhere inside the next burst of fills and writes.
        const int delay = 5 + int(rng.bounded(120));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < delay)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        testkit::signalChild(child, SIGKILL);
        ASSERT_TRUE(child.waitForFinished(5000));
        ++killedAfterFills;

        PaperTradingEngine book;
        book.enablePersistenceAt(state);
        ASSERT_TRUE(book.lastStateError().isEmpty()) << book.lastStateError().toStdString();
        const QList<PaperFill> log = book.fillsSince(0);
        ASSERT_FALSE(log.isEmpty());
        QHash<QString, int> signedSum;
        double realized = 0.0;
        QSet<uint64_t> filledOrders;
        for (qsizetype i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].seq, uint64_t(i + 1)) << "a fill number missing or repeated";
            signedSum[log[i].symbol] += log[i].buy ? log[i].qty : -log[i].qty;
            realized += log[i].realized;
            if (log[i].orderId != 0)
                filledOrders.insert(log[i].orderId);
        }
        EXPECT_EQ(book.positionFor(QStringLiteral("ES")).quantity, signedSum.value(QStringLiteral("ES")));
        EXPECT_NEAR(book.positionFor(QStringLiteral("ES")).realized, realized, 1e-6);
        for (const PaperOrder& o : book.ordersFor(QStringLiteral("ES")))
            EXPECT_FALSE(filledOrders.contains(o.id)) << "order " << o.id << " filled and still working";
    }
    tape.stop();
    EXPECT_EQ(killedAfterFills, kRuns);
}

} // namespace
