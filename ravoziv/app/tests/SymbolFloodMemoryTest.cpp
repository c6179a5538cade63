// A real start of the terminal on a gateway that names about 1,500 new symbols a second, as a
// broken or hostile feed can, for a minute: every per-symbol memory the feed can grow is
// bounded, so the process's memory stops growing once the flood has warmed it.
// The resident size is read at 20, 40 and 60 s and the smaller of the two 20 s growths is held
// to the line: a leak grows every window alike, while what the machine's load moves (a backlog
// of frames the stream thread queued while the window thread was starved, an allocator arena
// that took pages it has not handed back) lands in one window and not the next.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "ChildSignal.h"
#include "Sandbox.h"
#include "TerminalProcess.h"
#include "WsGateway.h"

using namespace quorvane::apptest;
using quorvane::testkit::WsGateway;

namespace {

qint64 residentBytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

constexpr int kNewSymbolsPerSecond = 1485;
constexpr int kTickMs = 20;

} // namespace

TEST(SymbolFloodMemory, AMinuteOfNewSymbolsLeavesTheTerminalsMemoryWhereItWas) {
    quorvane::testkit::Sandbox sandbox;
    WsGateway gateway;
    gateway.setRecording(false);
    ASSERT_TRUE(gateway.listen());
    QProcess terminal;
    startTerminal(terminal, terminalEnvironment("offscreen", {{"QUORVANE_WS_URL", gateway.baseUrl()},
                                                              {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("240000")}}));
    ASSERT_TRUE(terminal.waitForStarted(10000));
    const qint64 pid = terminal.processId();
    // The gateway lives on this thread: every wait runs its event loop.
    ASSERT_TRUE(WsGateway::waitFor([&] { return terminalLog().contains("Startup: first frame painted"); }, 90000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.openConnections() >= 1; }, 30000));

    // Prints of ever-new symbols, spread evenly over each second.
    qint64 named = 0;
    QElapsedTimer flood;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 due = flood.elapsed() * kNewSymbolsPerSecond / 1000;
        for (; named < due; ++named) {
            const QString symbol = QStringLiteral("FL%1").arg(named, 7, 10, QLatin1Char('0'));
            gateway.sendToAll(QStringLiteral(R"({"channel":"trades:%1","data":{"symbol":"%1","price":%2,)"
                                             R"("size":1,"side":"buy"}})")
                                  .arg(symbol)
                                  .arg(10.0 + double(named % 997) / 100.0, 0, 'f', 2));
        }
    });
    flood.start();
    tick.start(kTickMs);

    const auto residentAt = [&](qint64 ms) {
        EXPECT_TRUE(WsGateway::waitFor([&] { return flood.elapsed() >= ms; }, ms + 20000));
        return residentBytes(pid);
    };
    const qint64 at20 = residentAt(20000);
    const qint64 at40 = residentAt(40000);
    const qint64 at60 = residentAt(60000);
    tick.stop();
    RecordProperty("rss_20s_kb", int(at20 / 1024));
    RecordProperty("rss_40s_kb", int(at40 / 1024));
    RecordProperty("rss_60s_kb", int(at60 / 1024));
    RecordProperty("symbols_named", int(named));
    ASSERT_GT(at20, 0);
    EXPECT_GE(named, qint64(kNewSymbolsPerSecond) * 58) << "the flood ran at its rate";
    // About 30,000 new symbols a window: 5 MB is some 170 bytes kept per symbol.
    EXPECT_LT(std::min(at40 - at20, at60 - at40), qint64(5) << 20)
        << at20 / 1024 << " KB at 20 s, " << at40 / 1024 << " KB at 40 s, " << at60 / 1024 << " KB at 60 s";

    ASSERT_TRUE(quorvane::testkit::signalChild(terminal, SIGTERM));
    EXPECT_TRUE(WsGateway::waitFor([&] { return terminal.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(terminal.exitCode(), 0) << terminalLog().right(2000).constData();
}
