// An armed desk trading its own book from a fast gateway tape is killed at random moments,
// several times over the same files. After each kill a desk restarted on those files books
// every fill of the book exactly once into its record and leaves no trade open on a flat book.
#include "ChildSignal.h"
#include "TerminalWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <csignal>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "selftest/FixedClock.h"
#include "trading/autodesk/AutoDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "deskchild/CrashRules.h"

using namespace quorvane;
using namespace quorvane::testkit;

namespace {

constexpr int64_t kCrashDay = 1788874800000; // the child's trade date, 2026-09-08 09:40 New York

class AutoDeskCrashTest : public TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        fixedNowMsRef() = kCrashDay;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
};

using FillKey = std::tuple<int64_t, double, bool>;

TEST_F(AutoDeskCrashTest, EveryBookFillIsBookedOnceAfterAKill) {
    const QString deskState = sandbox.path(QStringLiteral("autodesk.json"));
    const QString bookState = sandbox.path(QStringLiteral("paper_state/autodesk.json"));
    const QString home = sandbox.path(QStringLiteral("child-home"));
    QDir().mkpath(home);
    QRandomGenerator rng(20260908);
    // Swings between a band above both walls and one below them every 1.5 s: each swing fills
    // an entry and its bracket, and each band holds a whole desk minute away from the other wall.
    QElapsedTimer swing;
    swing.start();
    QTimer tape;
    tape.setInterval(1);
    QObject::connect(&tape, &QTimer::timeout, &tape, [&] {
        for (int i = 0; i < 3; ++i) {
            const bool above = (swing.elapsed() / 1500) % 2 == 0;
            const double price = (above ? 7502.0 : 7496.0) + 0.25 * int(rng.bounded(9));
            gateway.sendToAll(
                QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
                    .arg(price, 0, 'f', 2));
        }
    });
    tape.start();

    constexpr int kRuns = 4;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(QUORVANE_AUTODESK_CRASH_CHILD_PATH), {deskState, bookState, home});
        ASSERT_TRUE(child.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        while (!out.contains("trading") && waited.elapsed() < 15000 && child.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("trading")) << child.readAllStandardError().toStdString();
        const int delay = 5 + int(rng.bounded(400));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < delay)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        testkit::signalChild(child, SIGKILL);
        ASSERT_TRUE(child.waitForFinished(5000));

        PaperTradingEngine book;
        book.enablePersistenceAt(bookState);
        ASSERT_TRUE(book.lastStateError().isEmpty()) << book.lastStateError().toStdString();
        AutoDeskHooks hooks;
        hooks.clock = [] { return kCrashDay; };
        hooks.stateFile = deskState;
        AutoDesk desk(nullptr, hooks);
        desk.timer.stop();
        desk.core.setConfig(crashChildRules());
        desk.restore();
        desk.core.armed = true;
        desk.attach(&book);

        std::map<FillKey, int> inBook;
        for (const PaperFill& f : book.fillsSince(0))
            ++inBook[{f.ms / 1000, f.price, f.buy}]; // the record keeps whole seconds
        std::map<FillKey, int> inRecord;
        int open = 0;
        for (const DeskTrade& tr : desk.core.trades) {
            ++inRecord[{tr.entryAt / 1000, tr.entryPx, tr.isLong}];
            if (tr.exitAt == 0)
                ++open;
            else if (tr.result != QLatin1String("restart"))
                ++inRecord[{tr.exitAt / 1000, tr.exitPx, !tr.isLong}];
        }
        ASSERT_FALSE(inBook.empty());
        EXPECT_EQ(inRecord, inBook) << "a book fill missing from the desk's record, or booked twice";
        EXPECT_EQ(open, book.positionFor("ES").quantity != 0 ? 1 : 0) << "a trade stuck open on a flat book";
        for (const DeskTrade& tr : desk.core.trades)
            EXPECT_NE(tr.result, QStringLiteral("restart")) << "an exit already in the book was counted as zero";
    }
    tape.stop();
}

} // namespace
