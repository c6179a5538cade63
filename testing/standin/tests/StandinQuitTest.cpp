// File › Quit in the real terminal executable, started headless against the stand-in in a
// home of its own: with two panels floating, and with the Preferences dialog running its own
// loop as well, the process ends with code 0 within the bound and has written the desk, floats
// included, to its store. A quit that leaves the process running with no main window (a float
// or the dialog keeping the event loop alive) runs into the bound and fails.
#include <gtest/gtest.h>

#include "SanitizerSkips.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStringList>

#include <string>

#include "Sandbox.h"
#include "StandinServer.h"
#include "StandinTerminal.h"
#include "WsGateway.h"

using namespace quorvane::standin;
using quorvane::testkit::Sandbox;
using quorvane::testkit::WsGateway;

namespace {

struct QuitCase {
    const char* name;
    const char* drill;   // QUORVANE_QUIT_DRILL
    const char* logLine; // the drill's word that it chose File > Quit
};

class StandinQuit : public ::testing::TestWithParam<QuitCase> {};

QByteArray terminalLog() {
    QFile log(qEnvironmentVariable("XDG_DATA_HOME") +
              QStringLiteral("/Quorvane Trading/Quorvane Ravoziv/logs/ravoziv.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// The docks of the visible floating windows the store holds.
QStringList storedFloats(QSettings& store) {
    QStringList docks;
    const QJsonArray floats =
        QJsonDocument::fromJson(store.value(QStringLiteral("shell/floatScreens")).toString().toUtf8()).array();
    for (const QJsonValue& f : floats)
        if (f.toObject().value(QStringLiteral("visible")).toBool())
            for (const QJsonValue& dock : f.toObject().value(QStringLiteral("docks")).toArray())
                docks.append(dock.toString());
    docks.sort();
    return docks;
}

TEST_P(StandinQuit, QuitEndsTheProcessAndWritesTheDesk) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS(); // the terminal runs as a child
    Sandbox sandbox; // a first start of this home, its agreement accepted
    StandinOptions o;
    o.verbose = false;
    StandinServer server(o);
    ASSERT_TRUE(server.start());

    QProcess proc;
    QProcessEnvironment env = standinTerminalEnvironment(server, QStringLiteral("offscreen"), QStringLiteral("ES"));
    env.insert(QStringLiteral("QUORVANE_QUIT_DRILL"), QString::fromLatin1(GetParam().drill));
    env.remove(QStringLiteral("QUORVANE_QUIT_AFTER_MS"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    ASSERT_TRUE(proc.waitForStarted(10000));
    EndTerminal endTerminal{proc};

    // The stand-in answers from this thread, so the wait turns its loop; the bound is generous
    // for sanitizer builds and ends as soon as the process has.
    const bool ended = WsGateway::waitFor([&] { return proc.state() == QProcess::NotRunning; }, 90000);
    const QByteArray log = terminalLog();
    ASSERT_TRUE(ended) << "the terminal was still running 90 s after it started; its log ends:\n"
                       << log.right(3000).constData();
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().right(3000).constData();
    EXPECT_TRUE(log.contains("App: quit drill: 2 panel(s) floating")) << log.right(3000).constData();
    EXPECT_TRUE(log.contains(GetParam().logLine)) << "the end came through File > Quit";
    EXPECT_TRUE(log.contains("Quorvane Ravoziv exiting rc=0"));

    QSettings store(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quorvane Trading/Quorvane Ravoziv.conf"),
                    QSettings::IniFormat);
    EXPECT_GE(store.value(QStringLiteral("shell/wsWriteGen")).toInt(), 1) << "the quit wrote the desk";
    const QStringList open = store.value(QStringLiteral("workspace/open_panels_visible")).toStringList();
    EXPECT_TRUE(open.contains(QStringLiteral("watchlist"))) << open.join(u',').toStdString();
    EXPECT_TRUE(open.contains(QStringLiteral("positions"))) << open.join(u',').toStdString();
    EXPECT_EQ(storedFloats(store), (QStringList{QStringLiteral("positions-panel"), QStringLiteral("watchlist-panel")}))
        << "both floating windows are on the store";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StandinQuit,
    ::testing::Values(QuitCase{"FloatsOpen", "floats", "App: quit drill: File > Quit\n"},
                      QuitCase{"FloatsAndPreferencesOpen", "modal",
                               "App: quit drill: File > Quit with the Preferences dialog open"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
