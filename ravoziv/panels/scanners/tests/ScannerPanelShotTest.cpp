// QUORVANE_PANELSHOT renders each wire, scanner and calendar off screen against the local
// stand-in, as scripts/run serves them: the real panel, not a placeholder, with ink on it and
// its status live. One case per key; the keys of a suite that a run selects are shot in turn by
// one terminal against one stand-in, each once its data is shown.
#include <gtest/gtest.h>

#include <QImage>

#include <optional>

#include "PanelShotRun.h"
#include "PanelShotSuite.h"
#include "StandinPanelShots.h"
#include "core/Theme.h"

using namespace quorvane;
using switches::PanelShotBatchLine;
using testkit::PanelShotOutcome;

namespace {

standin::StandinShots againstTheStandin() {
    standin::StandinShots shots;
    shots.executable = QStringLiteral(QUORVANE_EXE_PATH);
    return shots;
}

// The running case's shot, from its suite's batch: every selected case's parameter is its key.
PanelShotOutcome suiteShot() {
    const auto shots = againstTheStandin();
    const PanelShotOutcome run = testkit::PanelShotSuite::outcome(
        [](const QString& name) {
            return std::optional<PanelShotBatchLine>(PanelShotBatchLine{name, {}});
        },
        [shots](const QList<PanelShotBatchLine>& lines) { return standin::shootPanels(lines, shots); });
    PanelShotOutcome rgb = run;
    rgb.picture = run.picture.convertToFormat(QImage::Format_RGB32);
    return rgb;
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

void expectTheRealPanelOk(const PanelShotOutcome& shot, const QString& key) {
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: %1 OK nonbg=").arg(key)))
        << shot.standardError.toStdString();
    EXPECT_FALSE(shot.standardError.contains(QStringLiteral("placeholder"))) << "the real panel";
}

class ScannerPanelShot : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(ScannerPanelShot, RendersLiveAgainstTheStandin) {
    const QString key = QString::fromLatin1(GetParam());
    const PanelShotOutcome shot = suiteShot();
    expectTheRealPanelOk(shot, key);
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

// The market board opens on the stand-in's catalogue, then asks for the board it chose, and says
// LIVE once that is priced; the replay board lists the stand-in's sessions, loads the newest and
// says REPLAY once the session's own window is in. The shot waits for each second round trip as
// it waits for the first, however long the stand-in takes to build its first screen.
INSTANTIATE_TEST_SUITE_P(TheBoards, ScannerPanelShot, ::testing::Values("marketBoardDesk", "marketMonitor"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The panels without a LIVE word of their own: the real panel, drawn, not a placeholder.
namespace {
class ScannerPanelShotDrawn : public ::testing::TestWithParam<const char*> {};
} // namespace

TEST_P(ScannerPanelShotDrawn, RendersTheRealPanelAgainstTheStandin) {
    const QString key = QString::fromLatin1(GetParam());
    const PanelShotOutcome shot = suiteShot();
    expectTheRealPanelOk(shot, key);
    EXPECT_FALSE(shot.picture.isNull());
}

INSTANTIATE_TEST_SUITE_P(RulesHeatAndMacro, ScannerPanelShotDrawn,
                         ::testing::Values("scanner", "sectorHeatmap", "macroDashboard"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
