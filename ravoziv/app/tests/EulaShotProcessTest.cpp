// The agreement at a real start: a first start with QUORVANE_EULASHOT renders the dialog into a
// picture and ends before any window, lock or setting; an accepted agreement is not asked again;
// an offscreen first start never waits on a dialog nobody sees: it ends with its own code and
// says how to accept, unless QUORVANE_ACCEPT_EULA=1 accepts; QUORVANE_QUIT_AFTER_MS holds
// while the dialog waits.
#include <QFile>
#include <QImage>
#include <QSettings>

#include <csignal>
#include <sys/types.h>
#include <gtest/gtest.h>

#include "ChildSignal.h"
#include "Sandbox.h"
#include "TerminalProcess.h"

using namespace quorvane;
using namespace quorvane::apptest;

namespace {

int countColour(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

struct Shot {
    ProcessResult result;
    QImage image;
};

Shot firstStartShot(testkit::Sandbox& sandbox, const char* checked) {
    // A first start: nothing accepted yet.
    QFile::remove(terminalSettingsPath());
    const QString png = sandbox.path(QStringLiteral("eula.png"));
    Shot shot;
    shot.result =
        runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_EULASHOT", png},
                                                      {"QUORVANE_EULASHOT_CHECKED", QString::fromLatin1(checked)},
                                                      {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("3000")}}));
    shot.image = QImage(png);
    return shot;
}

TEST(EulaShotProcess, AFirstStartRendersTheAgreementAndEndsBeforeTheWorkspace) {
    testkit::Sandbox sandbox;
    const Shot plain = firstStartShot(sandbox, "0");
    EXPECT_EQ(plain.result.exitCode, 0) << plain.result.standardError.constData();
    EXPECT_TRUE(terminalLog().contains("EULA declined — exiting before workspace build."));
    EXPECT_FALSE(terminalLog().contains("engine attached")) << "no engine, no window";
    ASSERT_FALSE(plain.image.isNull());
    EXPECT_GE(plain.image.width(), 700);
    EXPECT_GE(plain.image.height(), 640);
    // The page is the dialog's near-black; the agree button stands disabled (#241712), and
    // nothing of it is lit in the accent yet.
    EXPECT_GT(countColour(plain.image, qRgb(0x05, 0x05, 0x08)), plain.image.width() * plain.image.height() / 4);
    EXPECT_GT(countColour(plain.image, qRgb(0x24, 0x17, 0x12)), 500);
    EXPECT_LT(countColour(plain.image, qRgb(0xff, 0x6b, 0x35)), 200);
    EXPECT_FALSE(QSettings(terminalSettingsPath(), QSettings::NativeFormat).contains("eula/acceptedVersion"))
        << "the screenshot run writes nothing";

    // With the box ticked the agree button and the box's indicator light up.
    const Shot ticked = firstStartShot(sandbox, "1");
    EXPECT_EQ(ticked.result.exitCode, 0);
    ASSERT_FALSE(ticked.image.isNull());
    EXPECT_GT(countColour(ticked.image, qRgb(0xff, 0x6b, 0x35)), 2000);
    EXPECT_LT(countColour(ticked.image, qRgb(0x24, 0x17, 0x12)), 50);
}

TEST(EulaShotProcess, AnAcceptedAgreementIsNotAskedAgain) {
    testkit::Sandbox sandbox; // its terminal settings hold version 5
    const QString png = sandbox.path(QStringLiteral("eula.png"));
    const ProcessResult r = runTerminal(terminalEnvironment(
        "offscreen", {{"QUORVANE_EULASHOT", png}, {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("300")}}));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_FALSE(terminalLog().contains("EULA declined")) << "the workspace was built";
}

// A SIGTERM (a logout, a system shutdown) while a first start waits on the agreement: the
// dialog closes through the quit path and the process ends on its own, not by the signal.
TEST(EulaShotProcess, ASigtermWhileTheAgreementIsOpenEndsTheStartThroughTheQuitPath) {
    testkit::Sandbox sandbox;
    QFile::remove(terminalSettingsPath()); // a first start: nothing accepted yet
    QProcess terminal;
    // "minimal" shows the dialog and waits for an answer (offscreen would refuse to wait).
    startTerminal(terminal, terminalEnvironment("minimal"));
    ASSERT_TRUE(terminal.waitForStarted(kTerminalDeadlineMs));
    const bool shown = waitForTerminalLog("is shown for acceptance");
    if (shown)
        EXPECT_TRUE(testkit::signalChild(terminal, SIGTERM));
    const ProcessResult end = finishTerminal(terminal);
    ASSERT_TRUE(shown) << terminalLog().right(2000).constData();
    EXPECT_EQ(end.exitCode, 0) << "ended by its quit path, not by the signal";
    EXPECT_TRUE(terminalLog().contains("SIGTERM received — quitting through the normal quit path"));
    EXPECT_TRUE(terminalLog().contains("quit requested while the agreement was open"))
        << terminalLog().right(2000).constData();
    EXPECT_FALSE(terminalLog().contains("EULA declined")) << "a quit is not a refusal";
    EXPECT_FALSE(QSettings(terminalSettingsPath(), QSettings::NativeFormat).contains("eula/acceptedVersion"));
}

// A first start offscreen (a harness, CI, a script) on a profile that never accepted: no dialog
// waits for ever; the start ends at once with its own exit code and a message on how to accept.
// With QUORVANE_ACCEPT_EULA=1 the agreement is accepted for the profile, and the next start
// needs the switch no more.
TEST(EulaShotProcess, AnOffscreenFirstStartEndsWithItsOwnCodeUnlessTheSwitchAccepts) {
    testkit::Sandbox sandbox;
    QFile::remove(terminalSettingsPath());
    const ProcessResult refused = runTerminal(terminalEnvironment("offscreen"));
    EXPECT_EQ(refused.exitCode, 78) << "ended by its own code, not a wait cut short: "
                                    << terminalLog().right(2000).constData();
    EXPECT_TRUE(refused.standardError.contains("QUORVANE_ACCEPT_EULA=1")) << refused.standardError.constData();
    EXPECT_TRUE(terminalLog().contains("cannot be answered on the offscreen platform"));
    EXPECT_FALSE(terminalLog().contains("engine attached")) << "nothing was built";
    EXPECT_FALSE(QSettings(terminalSettingsPath(), QSettings::NativeFormat).contains("eula/acceptedVersion"));

    const ProcessResult accepted =
        runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_ACCEPT_EULA", QStringLiteral("1")},
                                                      {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("300")}}));
    EXPECT_EQ(accepted.exitCode, 0) << terminalLog().right(2000).constData();
    EXPECT_TRUE(terminalLog().contains("accepted by QUORVANE_ACCEPT_EULA=1"));
    EXPECT_TRUE(terminalLog().contains("engine attached")) << "the start went on to the window";
    {
        const QSettings stored(terminalSettingsPath(), QSettings::NativeFormat);
        EXPECT_EQ(stored.value("eula/acceptedVersion").toInt(), 5);
        EXPECT_FALSE(stored.value("telemetry/crashUploadEnabled").toBool()) << "no crash upload unless asked for";
    }
    const ProcessResult later =
        runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_QUIT_AFTER_MS", QStringLiteral("300")}}));
    EXPECT_EQ(later.exitCode, 0) << "the acceptance was kept for the profile";
}

// QUORVANE_QUIT_AFTER_MS holds from the launch: a first start on a screen whose agreement
// nobody answers still ends on its own once the limit has run out, through the quit road.
TEST(EulaShotProcess, TheQuitLimitEndsAStartThatWaitsOnTheAgreement) {
    testkit::Sandbox sandbox;
    QFile::remove(terminalSettingsPath());
    const ProcessResult end =
        runTerminal(terminalEnvironment("minimal", {{"QUORVANE_QUIT_AFTER_MS", QStringLiteral("1500")}}));
    EXPECT_EQ(end.exitCode, 0) << "ended by the limit, not killed at the wait's end: "
                               << terminalLog().right(2000).constData();
    EXPECT_TRUE(terminalLog().contains("is shown for acceptance"));
    EXPECT_TRUE(terminalLog().contains("QUORVANE_QUIT_AFTER_MS (1500 ms) ran out before the main window was up"));
    EXPECT_TRUE(terminalLog().contains("quit requested while the agreement was open"));
    EXPECT_FALSE(terminalLog().contains("EULA declined")) << "a quit is not a refusal";
    EXPECT_FALSE(terminalLog().contains("engine attached"));
    EXPECT_FALSE(QSettings(terminalSettingsPath(), QSettings::NativeFormat).contains("eula/acceptedVersion"));
}

} // namespace
