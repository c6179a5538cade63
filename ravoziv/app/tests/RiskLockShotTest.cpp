// The lock-out card switch as a real process: its report line, exit codes and the picture it
// saves, checked by pixels.
#include <QImage>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "TerminalProcess.h"
#include "core/Theme.h"

using quorvane::testkit::Sandbox;
using namespace quorvane::apptest;

TEST(RiskLockShot, SavesTheCardOnItsHostAndReportsFailureToSave) {
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("risklock.png"));
    const ProcessResult result = runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_RISKLOCKSHOT", path}}));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("risklockshot -> %1 ok=1\n").arg(path).toUtf8()))
        << result.standardError.constData();

    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(620, 300));
    const QColor host(0x0a, 0x0a, 0x0c);
    EXPECT_EQ(image.pixelColor(5, 5), host);
    EXPECT_EQ(image.pixelColor(614, 294), host);
    // The card sits inside the 24 px margins and is at most 560 wide: host colour right of it.
    EXPECT_EQ(image.pixelColor(600, 150), host);
    int card = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            card += c == quorvane::kBgCard;
            red += c == quorvane::kShortEdge;
        }
    EXPECT_GT(card, 560 * 200 / 3);
    EXPECT_GT(red, 500); // the card's border, the LOCKED tag and the flatten button

    const ProcessResult failed = runTerminal(
        terminalEnvironment("offscreen", {{"QUORVANE_RISKLOCKSHOT", sandbox.path(QStringLiteral("none/r.png"))}}));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.standardError.contains("ok=0")) << failed.standardError.constData();
}
