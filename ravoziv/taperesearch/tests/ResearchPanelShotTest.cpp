// The hedge tape and the demo replay as the screenshot harness shows them, against the
// stand-in running in this process: the terminal's own catalog panel and dock builder draw
// something a trader can read, not a placeholder or a blank.
#include "taperesearch/tests/TapeResearchKit.h"

#include "PanelShotRun.h"
#include "StandinServer.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::researchtest;

namespace {

TEST(ResearchPanelShot, HedgeTapeAndReplayRenderAgainstTheStandin) {
    standin::StandinOptions o;
    o.verbose = false;
    standin::StandinServer server(o);
    ASSERT_TRUE(server.start());
    for (const char* key : {"hedgeTape", "replay"}) {
        testkit::PanelShotRequest request;
        request.executable = QStringLiteral(QUORVANE_EXE_PATH);
        request.panelKey = QString::fromLatin1(key);
        request.backendUrl = server.backendUrl();
        request.gatewayUrl = server.gatewayUrl();
        request.settleMs = QStringLiteral("1500");
        request.fetchWaitMs = QStringLiteral("3000");
        const testkit::PanelShotOutcome shot = testkit::runPanelShot(request, 120000);
        EXPECT_EQ(shot.exitCode, 0) << key << "\n" << shot.standardError.toStdString();
        EXPECT_TRUE(shot.standardError.contains(QStringLiteral(" OK nonbg="))) << key;
        ASSERT_FALSE(shot.picture.isNull()) << key;
        keepPicture(shot.picture, QStringLiteral("panelshot-%1.png").arg(QString::fromLatin1(key)));
        EXPECT_GT(inkOf(shot.picture, shot.picture.rect()), 0.01) << key;
    }
}

} // namespace
