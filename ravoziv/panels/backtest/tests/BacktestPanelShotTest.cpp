// QUORVANE_PANELSHOT renders the backtest docks off screen against the local stand-in, as
// scripts/run serves them: the backtest window with its template, table and canvas; and the
// results view, which in a fresh process has nothing to show until the shot runs the window's
// template on the stand-in's runner: the picture holds that real run, never a made-up one.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <optional>

#include "PanelShotRun.h"
#include "PanelShotSuite.h"
#include "StandinPanelShots.h"
#include "core/Theme.h"

using namespace quorvane;

namespace {

// The two docks of a run are shot in turn by one terminal against one stand-in, each once its
// data is shown: the results view once the run it asked of the runner has come back.
testkit::PanelShotOutcome shotOfThisCase() {
    standin::StandinShots shots;
    shots.executable = QStringLiteral(QUORVANE_EXE_PATH);
    return testkit::PanelShotSuite::outcome(
        [](const QString& name) -> std::optional<switches::PanelShotBatchLine> {
            if (name == QLatin1String("TheBacktestWindowAgainstTheStandin"))
                return switches::PanelShotBatchLine{QStringLiteral("backtest"), {}};
            if (name == QLatin1String("TheResultsViewShowsTheRunTheShotMadeOnTheRunner"))
                return switches::PanelShotBatchLine{QStringLiteral("backtestResults"), {}};
            return std::nullopt;
        },
        [shots](const QList<switches::PanelShotBatchLine>& lines) { return standin::shootPanels(lines, shots); });
}

} // namespace

TEST(BacktestPanelShot, TheBacktestWindowAgainstTheStandin) {
    const testkit::PanelShotOutcome shot = shotOfThisCase();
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
    const testkit::PanelShotOutcome shot = shotOfThisCase();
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
