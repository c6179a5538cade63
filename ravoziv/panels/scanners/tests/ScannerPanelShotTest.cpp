// QUORVANE_PANELSHOT renders each wire, scanner and calendar off screen against the local
// stand-in, as scripts/run serves them: the real panel, not a placeholder, with ink on it and
// its status live.
#include <gtest/gtest.h>

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QTest>

#include "PanelShotRun.h"
#include "StandinServer.h"
#include "core/Theme.h"

using namespace quorvane;

namespace {

struct ShotResult {
    int exitCode = -1;
    QString standardError;
    QImage picture;
};

// `warmPath`, when given, is asked of the stand-in before the shot: a panel that asks a second
// question after its first reply (the market board: the catalogue, then the board) would
// otherwise meet the stand-in's first, slow screen after the harness stopped waiting.
ShotResult shootAgainstTheStandin(const QString& key, const char* warmPath = nullptr, const char* settleMs = "800") {
    standin::StandinOptions options;
    options.verbose = false;
    standin::StandinServer server(options);
    EXPECT_TRUE(server.start());
    if (warmPath) {
        QNetworkAccessManager net;
        QNetworkReply* warm = net.get(QNetworkRequest(QUrl(server.backendUrl() + QLatin1String(warmPath))));
        EXPECT_TRUE(QTest::qWaitFor([warm] { return warm->isFinished(); }, 120000));
        delete warm;
    }
    testkit::PanelShotRequest request;
    request.executable = QStringLiteral(QUORVANE_EXE_PATH);
    request.panelKey = key;
    request.settleMs = QString::fromLatin1(settleMs);
    // The stand-in builds its year of equity history on the first screen it is asked for; the
    // harness shoots as soon as the replies land, so a long wait costs nothing when all is quick.
    request.fetchWaitMs = QStringLiteral("60000");
    request.backendUrl = server.backendUrl();
    request.gatewayUrl = server.gatewayUrl();
    const testkit::PanelShotOutcome run = testkit::runPanelShot(request);
    return {run.exitCode, run.standardError, run.picture.convertToFormat(QImage::Format_RGB32)};
}

int livePixels(const QImage& picture, int rows) {
    int n = 0;
    for (int y = 0; y < std::min(rows, picture.height()); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            n += std::abs(qRed(p) - kLedLive.red()) + std::abs(qGreen(p) - kLedLive.green()) +
                             std::abs(qBlue(p) - kLedLive.blue()) <=
                         60
                     ? 1
                     : 0;
        }
    return n;
}

class ScannerPanelShot : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(ScannerPanelShot, RendersLiveAgainstTheStandin) {
    const QString key = QString::fromLatin1(GetParam());
    const ShotResult shot = shootAgainstTheStandin(key);
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: %1 OK nonbg=").arg(key)))
        << shot.standardError.toStdString();
    EXPECT_FALSE(shot.standardError.contains(QStringLiteral("placeholder"))) << "the real panel";
    ASSERT_FALSE(shot.picture.isNull());
    // The status band reads LIVE (in the live colour) once the stand-in has answered.
    EXPECT_GT(livePixels(shot.picture, 60), 2);
}

INSTANTIATE_TEST_SUITE_P(EveryServiceFedPanel, ScannerPanelShot,
                         ::testing::Values("halts", "catalysts", "corpActions", "ipoPipeline", "fdaCatalysts",
                                           "trialSetbacks", "intelScreen", "pennyScanner", "preMarketScanner",
                                           "earningsCalendar", "predictionMarkets", "opex"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The breadth and sector rotation panels say LIVE in their headers once the stand-in answered.
INSTANTIATE_TEST_SUITE_P(BreadthAndRotation, ScannerPanelShot, ::testing::Values("breadth", "sectorTreemap"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The market board opens on the stand-in's catalogue, then asks for the board it chose, and
// says LIVE once that is priced. The board is a second round trip after the catalogue: the
// settle leaves a loaded machine room for it, as the replay board's does.
TEST(MarketBoardPanelShot, RendersLiveAgainstTheStandin) {
    const ShotResult shot =
        shootAgainstTheStandin(QStringLiteral("marketBoardDesk"), "/api/panels/board?preset=us-live", "6000");
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: marketBoardDesk OK nonbg=")))
        << shot.standardError.toStdString();
    ASSERT_FALSE(shot.picture.isNull());
    EXPECT_GT(livePixels(shot.picture, 60), 2);
}

// The replay board lists the stand-in's sessions, loads the newest and says REPLAY. The shot is
// taken once the first reply lands, and the session's own window is a second round trip after
// it: the settle leaves a loaded machine room for that one.
TEST(MarketMonitorPanelShot, RendersTheReplayAgainstTheStandin) {
    const ShotResult shot =
        shootAgainstTheStandin(QStringLiteral("marketMonitor"), "/api/panels/board?preset=us-live", "8000");
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: marketMonitor OK nonbg=")))
        << shot.standardError.toStdString();
    ASSERT_FALSE(shot.picture.isNull());
    EXPECT_GT(livePixels(shot.picture, 60), 2);
}

// The panels without a LIVE word of their own: the real panel, drawn, not a placeholder.
class ScannerPanelShotDrawn : public ::testing::TestWithParam<const char*> {};

TEST_P(ScannerPanelShotDrawn, RendersTheRealPanelAgainstTheStandin) {
    const QString key = QString::fromLatin1(GetParam());
    const ShotResult shot = shootAgainstTheStandin(key);
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: %1 OK nonbg=").arg(key)))
        << shot.standardError.toStdString();
    EXPECT_FALSE(shot.standardError.contains(QStringLiteral("placeholder"))) << "the real panel";
    EXPECT_FALSE(shot.picture.isNull());
}

INSTANTIATE_TEST_SUITE_P(RulesHeatAndMacro, ScannerPanelShotDrawn,
                         ::testing::Values("scanner", "sectorHeatmap", "macroDashboard"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
