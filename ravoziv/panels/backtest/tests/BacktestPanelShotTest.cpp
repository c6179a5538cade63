// QUORVANE_PANELSHOT renders the backtest docks off screen against the local stand-in, as
// scripts/run serves them: the backtest window with its template, table and canvas; and the
// results view, which in a fresh process has nothing to show until the shot runs the window's
// template on the stand-in's runner: the picture holds that real run, never a made-up one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <cstdlib>

#include "Sandbox.h"
#include "core/Theme.h"
#include "StandinServer.h"

using namespace quorvane;

namespace {

struct ShotResult {
    int exitCode = -1;
    QString standardError;
    QImage picture;
};

ShotResult shootAgainstTheStandin(const char* key, const char* settleMs = "800") {
    testkit::Sandbox sandbox;
    standin::StandinOptions options;
    options.verbose = false;
    standin::StandinServer server(options);
    EXPECT_TRUE(server.start());
    const QString picture = sandbox.path(QStringLiteral("%1.png").arg(QLatin1String(key)));
    QDir().mkpath(sandbox.path(QStringLiteral("tmp")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, QString> vars[] = {
        {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
        {"QUORVANE_PANELSHOT", picture},
        {"QUORVANE_PANELSHOT_PANEL", QString::fromLatin1(key)},
        {"QUORVANE_PANELSHOT_SETTLE_MS", QString::fromLatin1(settleMs)},
        {"QUORVANE_PANELSHOT_FETCH_WAIT_MS", QStringLiteral("2000")},
        {"QUORVANE_BACKEND_URL", server.backendUrl()},
        {"QUORVANE_WS_URL", server.gatewayUrl()},
        {"HOME", sandbox.root()},
        {"TMPDIR", sandbox.path(QStringLiteral("tmp"))},
        {"XDG_CONFIG_HOME", sandbox.path(QStringLiteral("config"))},
        {"XDG_DATA_HOME", sandbox.path(QStringLiteral("data"))},
        {"XDG_CACHE_HOME", sandbox.path(QStringLiteral("cache"))},
        {"XDG_RUNTIME_DIR", sandbox.path(QStringLiteral("tmp"))},
    };
    for (const auto& [name, value] : vars)
        env.insert(QString::fromLatin1(name), value);
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    ShotResult result;
    if (!proc.waitForStarted(10000))
        return result;
    // The stand-in answers from this process's event loop while the terminal runs.
    if (!QTest::qWaitFor([&] { return proc.state() == QProcess::NotRunning; }, 120000)) {
        proc.kill();
        proc.waitForFinished(5000);
        return result;
    }
    result.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    result.standardError = QString::fromUtf8(proc.readAllStandardError());
    result.picture = QImage(picture);
    return result;
}

} // namespace

TEST(BacktestPanelShot, TheBacktestWindowAgainstTheStandin) {
    const ShotResult shot = shootAgainstTheStandin("backtest");
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: backtest OK nonbg=")))
        << shot.standardError.toStdString();
    ASSERT_FALSE(shot.picture.isNull());
    EXPECT_EQ(shot.picture.size(), QSize(900, 520));
    EXPECT_FALSE(shot.standardError.contains(QStringLiteral("placeholder"))) << "the real window, not a placeholder";
}

// The results view of a fresh process shows the run the shot made on the stand-in's runner: the
// gain or loss colours of its tiles and curve, which the empty note never uses.
TEST(BacktestPanelShot, TheResultsViewShowsTheRunTheShotMadeOnTheRunner) {
    const ShotResult shot = shootAgainstTheStandin("backtestResults", "3000");
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: backtestResults OK nonbg=")))
        << shot.standardError.toStdString();
    EXPECT_FALSE(shot.standardError.contains(QStringLiteral("placeholder")));
    ASSERT_FALSE(shot.picture.isNull());
    EXPECT_EQ(shot.picture.size(), QSize(900, 520));
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    int gainOrLoss = 0;
    for (int y = 0; y < shot.picture.height(); ++y)
        for (int x = 0; x < shot.picture.width(); ++x) {
            const QColor c = shot.picture.pixelColor(x, y);
            gainOrLoss += near(c, kLong) || near(c, kShort) ? 1 : 0;
        }
    EXPECT_GT(gainOrLoss, 200) << "the tiles and the curve of a real run";
}
