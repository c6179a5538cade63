// The hedge tape and the demo replay as the screenshot harness shows them, against the
// stand-in running in this process: the terminal's own catalog panel and dock builder draw
// something a trader can read, not a placeholder or a blank. One case per key, both shot by one
// terminal when run together.
#include "taperesearch/tests/TapeResearchKit.h"

#include "PanelShotRun.h"
#include "PanelShotSuite.h"
#include "StandinPanelShots.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quorvane;
using namespace quorvane::researchtest;

namespace {

class ResearchPanelShot : public ::testing::TestWithParam<const char*> {};

TEST_P(ResearchPanelShot, RendersAgainstTheStandin) {
    standin::StandinShots shots;
    shots.executable = QStringLiteral(QUORVANE_EXE_PATH);
    const testkit::PanelShotOutcome shot = testkit::PanelShotSuite::outcome(
        [](const QString& name) {
            return std::optional<switches::PanelShotBatchLine>({name, {}});
        },
        [shots](const QList<switches::PanelShotBatchLine>& lines) { return standin::shootPanels(lines, shots); });
    const QString key = QString::fromLatin1(GetParam());
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: %1 OK nonbg=").arg(key)))
        << shot.standardError.toStdString();
    ASSERT_FALSE(shot.picture.isNull());
    keepPicture(shot.picture, QStringLiteral("panelshot-%1.png").arg(key));
    EXPECT_GT(inkOf(shot.picture, shot.picture.rect()), 0.01);
}

INSTANTIATE_TEST_SUITE_P(HedgeTapeAndReplay, ResearchPanelShot, ::testing::Values("hedgeTape", "replay"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
