// A real start of the terminal on a gateway that names about 1,500 new symbols a second, as a
// broken or hostile feed can: every per-symbol memory the feed can grow is bounded, so the
// process's memory stops growing once the flood has warmed it.
// Warm means past the trade ring's first lap (its pages are touched as the first 131,072 prints
// go through, some 90 s of this flood) and past the symbol tables' first rotations: before that
// a bounded terminal still grows some 3 MB a 20 s, as much as a leak of 100 bytes a symbol. The
// resident size is read at 100, 130 and 160 s and the smaller of the two 30 s growths is held to
// the line: a leak grows every window alike, while what the machine's load moves (a backlog of
// frames the stream thread queued while the window thread was starved, an allocator arena that
// took pages it has not handed back) lands in one window and not the next.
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
                                                              {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("420000")}}));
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
    const qint64 at100 = residentAt(100000);
    const qint64 at130 = residentAt(130000);
    const qint64 at160 = residentAt(160000);
    tick.stop();
    RecordProperty("rss_100s_kb", int(at100 / 1024));
    RecordProperty("rss_130s_kb", int(at130 / 1024));
    RecordProperty("rss_160s_kb", int(at160 / 1024));
    RecordProperty("symbols_named", int(named));
    ASSERT_GT(at100, 0);
    EXPECT_GE(named, qint64(kNewSymbolsPerSecond) * 158) << "the flood ran at its rate";
    // About 45,000 new symbols a window: 1.5 MB is some 35 bytes kept per symbol. A warm bounded
    // terminal grows less than 0.2 MB a window; one that keeps a price per symbol, 3 MB and more.
    EXPECT_LT(std::min(at130 - at100, at160 - at130), qint64(3) << 19)
        << at100 / 1024 << " KB at 100 s, " << at130 / 1024 << " KB at 130 s, " << at160 / 1024 << " KB at 160 s";

    ASSERT_TRUE(quorvane::testkit::signalChild(terminal, SIGTERM));
    EXPECT_TRUE(WsGateway::waitFor([&] { return terminal.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(terminal.exitCode(), 0) << terminalLog().right(2000).constData();
}
