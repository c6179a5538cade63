// A broker that cannot be reached at a real start of the window (every subsystem, the window at
// the size it opens with): once the reconnect circuit opens, nothing dials again by itself, and
// the trader is told so in the box that stays until OK, not only a status line that promises a
// retry.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "KeptPictures.h"
#include "LoopbackPorts.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "trading/TradingDesk.h"
#include "trading/fix/FixSession.h"

using namespace quorvane;

namespace {

class BrokerCircuitWindow : public testkit::TerminalFixture {};

} // namespace

TEST_F(BrokerCircuitWindow, AnUnreachableBrokerEndsInABoxThatSaysTheTerminalStoppedTrying) {
    const QString path = TradingDesk::brokerFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray text =
        R"({"host": "127.0.0.1", "port": )" + QByteArray::number(testkit::portNothingListensOn()) + "}";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    auto window = testkit::makeShellWindow(&core, nullptr, false);
    window->show();
    const TradingDesk* desk = TradingDesk::of(*window);
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(desk->session(), nullptr);
    // The defaults: three refused connects within five minutes, waits of 1 s and 2 s between them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk->session()->state() == FixSession::State::CircuitOpen; }, 60000));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QMessageBox* b : window->findChildren<QMessageBox*>(QStringLiteral("broker-alarm")))
                if (b->isVisible() && b->text().contains(QLatin1String("stopped trying to reconnect")))
                    box = b;
            return box != nullptr;
        },
        60000));
    EXPECT_TRUE(box->text().contains(QLatin1String("reconnect from the connections window")))
        << box->text().toStdString();
    testkit::keepPicture(window->grab().toImage(), QStringLiteral("broker-circuit-open.png"));
    testkit::keepPicture(box->grab().toImage(), QStringLiteral("broker-circuit-open-box.png"));
}
