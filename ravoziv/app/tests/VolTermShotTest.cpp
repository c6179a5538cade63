// The volatility term-structure screenshot switch as a real process: its picture names, and a
// run against a loopback service standing for the index publisher (the backend is a loopback
// one, so the publisher's default host resolves to it) that saves the four phases.
#include <QImage>
#include <gtest/gtest.h>

#include "HttpService.h"
#include "Sandbox.h"
#include "TerminalProcess.h"
#include "WsGateway.h"
#include "app/switches/VolTermShotSwitch.h"

using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;
using quorvane::testkit::WsGateway;
using namespace quorvane::apptest;
using namespace quorvane::switches;

TEST(VolTermShot, PictureNames) {
    EXPECT_EQ(volTermPicture(QStringLiteral("/h/v.png"), 0.15), QStringLiteral("/h/v_t15.png"));
    EXPECT_EQ(volTermPicture(QStringLiteral("/h/v.png"), 0.7), QStringLiteral("/h/v_t70.png"));
    EXPECT_EQ(volTermPicture(QStringLiteral("/h/v"), 0.4), QStringLiteral("/h/v_t40.png"));
    EXPECT_EQ(volTermPicture(QStringLiteral("/h/v.PNG"), 1.0), QStringLiteral("/h/v.PNG_t100.png"));
}

TEST(VolTermShot, TheCurveFromTheLoopbackPublisherIsPicturedAtFourPhases) {
    Sandbox sandbox;
    HttpService publisher;
    ASSERT_TRUE(publisher.start());
    const struct {
        const char* symbol;
        const char* close;
    } files[] = {{"VIX9D", "13.9"}, {"VIX", "15.2"},  {"VIX3M", "17.1"}, {"VIX6M", "18.0"},
                 {"VIX1Y", "18.8"}, {"VVIX", "90.5"}, {"SKEW", "143.2"}, {"DSPX", "22.4"}};
    // Each body is a header and one dated row, and all replies are set before the child starts and
    // can ask for them.
    for (const auto& f : files)
        publisher.setReply(
            QStringLiteral("/api/global/us_indices/daily_prices/%1_History.csv").arg(QLatin1String(f.symbol)),
            HttpReply::json(QByteArray("DATE,CLOSE\n08/11/2026,") + f.close + "\n"));
    const QString base = sandbox.path(QStringLiteral("volterm.png"));
    // Declared after the sandbox and the publisher, so destroyed before them: if an ASSERT returns
    // early, the QProcess destructor kills a child that is still running.
    QProcess proc;
    startTerminal(proc, terminalEnvironment("offscreen", {{"QUORVANE_VOLTERMSHOT", base},
                                                          {"QUORVANE_BACKEND_URL", publisher.baseUrl()}}));
    ASSERT_TRUE(proc.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(WsGateway::waitFor([&] { return proc.state() == QProcess::NotRunning; }, 60000));
    const QByteArray err = proc.readAllStandardError();
    EXPECT_EQ(proc.exitCode(), 0) << err.constData();
    EXPECT_TRUE(err.contains("voltermshot: PASS 5 points\n")) << err.constData();
    for (const char* phase : {"15", "40", "70", "100"}) {
        // A missing or unreadable file gives a null QImage of size 0x0, so the size check catches
        // that too.
        const QImage image(sandbox.path(QStringLiteral("volterm_t%1.png").arg(QLatin1String(phase))));
        EXPECT_EQ(image.size(), QSize(640, 420)) << phase;
    }
    // Exactly one request for four pictures: the phases share a single download.
    EXPECT_EQ(publisher.requestsFor(QStringLiteral("/api/global/us_indices/daily_prices/VIX_History.csv")).size(), 1);
}
