// The panel screenshot switch as real processes in a sandbox: the whole window and a panel
// opened in the layout are shot with ink, a placeholder or unknown panel fails, a fixture no
// panel accepts is a set-up failure, the key list is written sorted; plus its small rules
// (size, ink share, re-hook delay, frame interval, watchdog) as tables.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>

#include "Sandbox.h"
#include "TerminalProcess.h"
#include "app/switches/PanelShotSwitch.h"

using quorvane::testkit::Sandbox;
using namespace quorvane::apptest;
using namespace quorvane::switches;

namespace {

TEST(PanelShotRules, SizeParse) {
    struct Case {
        const char* text;
        QSize size;
    };
    const Case cases[] = {
        {"1200x700", {1200, 700}}, {"1200", {900, 520}},        {"1200x", {1200, 0}}, {"x", {0, 0}},
        {"axb", {0, 0}},           {"1x2x3", {900, 520}},       {"", {900, 520}},     {"640X480", {900, 520}},
        {"8a0x600", {0, 600}},     {"99999999999x10", {0, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelShotSize(QString::fromLatin1(c.text)), c.size) << c.text;
}

TEST(PanelShotRules, TimingsAndNumbers) {
    EXPECT_EQ(panelShotRehookDelayMs(2000), 500);
    EXPECT_EQ(panelShotRehookDelayMs(2001), 501);
    EXPECT_EQ(panelShotRehookDelayMs(4000), 2500);
    EXPECT_EQ(panelShotFrameIntervalMs(10), 40);
    EXPECT_EQ(panelShotFrameIntervalMs(200), 200);
    EXPECT_EQ(panelShotWatchdogSeconds(25000), 70);
    EXPECT_EQ(panelShotWatchdogSeconds(0), 45);
    EXPECT_EQ(panelShotWatchdogSeconds(1), 46);
    EXPECT_EQ(panelShotNumber(QStringLiteral("1719705600000"), 7), 1719705600000LL);
    EXPECT_EQ(panelShotNumber(QStringLiteral("12ms"), 7), 0);
    EXPECT_EQ(panelShotNumber(QString(), 7), 7);
}

TEST(PanelShotRules, ExitCodes) {
    struct Case {
        int frames;
        int inked;
        bool finalOk;
        int code;
    };
    const Case cases[] = {
        {1, 0, true, 0},  {1, 0, false, 1},
        {0, 0, true, 0},  {3, 0, true, 1}, // no inked frame fails even with a good final picture
        {3, 2, false, 1},                  // inked frames never cover a final picture that failed
        {3, 1, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelShotExitCode(c.frames, c.inked, c.finalOk), c.code)
            << c.frames << "/" << c.inked << "/" << c.finalOk;
}

TEST(PanelShotRules, NonBackgroundShare) {
    QImage blank(100, 60, QImage::Format_ARGB32);
    blank.fill(Qt::black);
    EXPECT_DOUBLE_EQ(panelShotNonBackground(blank), 0.0);
    QImage half = blank;
    for (int y = 0; y < 60; ++y)
        for (int x = 50; x < 100; ++x)
            half.setPixel(x, y, qRgb(255, 0, 0));
    EXPECT_DOUBLE_EQ(panelShotNonBackground(half), 0.5);
    // Only even pixels count: ink on odd columns alone is invisible to the measure.
    QImage odd = blank;
    for (int y = 0; y < 60; ++y)
        for (int x = 1; x < 100; x += 2)
            odd.setPixel(x, y, qRgb(255, 255, 255));
    EXPECT_DOUBLE_EQ(panelShotNonBackground(odd), 0.0);
    EXPECT_DOUBLE_EQ(panelShotNonBackground(QImage(3, 100, QImage::Format_ARGB32)), 0.0);
    EXPECT_DOUBLE_EQ(panelShotNonBackground(QImage()), 0.0);
}

struct ShotCase {
    const char* what;
    std::initializer_list<std::pair<const char*, QString>> env;
    int exitCode;
    const char* stderrHas;
    bool imageWritten;
};

TEST(PanelShotProcess, ModesEndWithTheirExitCodes) {
    const ShotCase cases[] = {
        {"the whole window", {{"QUORVANE_PANELSHOT_SHELL", QStringLiteral("1")}}, 0, " OK nonbg=", true},
        {"a panel opened in the layout by key",
         {{"QUORVANE_PANELSHOT_ADD", QStringLiteral("latencyMonitor")}},
         0,
         " OK nonbg=",
         true},
        {"a catalog panel not built yet",
         {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("jolts")}},
         1,
         "panelshot: jolts not built (placeholder panel)",
         false},
        {"an unknown key", {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("noSuchPanel")}}, 1, nullptr, false},
        {"the welcome chooser before onboarding exists",
         {{"QUORVANE_PANELSHOT_WELCOME", QStringLiteral("1")}},
         1,
         nullptr,
         false},
        {"an unreadable fixture",
         {{"QUORVANE_PANELSHOT_ADD", QStringLiteral("latencyMonitor")},
          {"QUORVANE_PANELSHOT_JSON", QStringLiteral("/nonexistent/fixture.json")}},
         1,
         "panelshot: cannot read /nonexistent/fixture.json",
         false},
    };
    for (const ShotCase& c : cases) {
        Sandbox sandbox;
        // The trader's own settings: a shot runs in its harness sandbox and never touches them.
        const QString userSettings = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                                         .filePath(QStringLiteral("Quorvane Trading/Quorvane Ravoziv.conf"));
        QDir().mkpath(QFileInfo(userSettings).absolutePath());
        const QByteArray userBytes("[shell]\ndockState=mine\n");
        {
            QFile settings(userSettings);
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            settings.write(userBytes);
        }
        const QString out = sandbox.path(QStringLiteral("shot.png"));
        QProcessEnvironment env = terminalEnvironment("offscreen", c.env);
        env.insert(QStringLiteral("QUORVANE_PANELSHOT"), out);
        env.insert(QStringLiteral("QUORVANE_PANELSHOT_SETTLE_MS"), QStringLiteral("200"));
        env.insert(QStringLiteral("QUORVANE_PANELSHOT_FETCH_WAIT_MS"), QStringLiteral("300"));
        const ProcessResult result = runTerminal(env);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << "\n" << result.standardError.constData();
        if (c.stderrHas)
            EXPECT_TRUE(result.standardError.contains(c.stderrHas)) << c.what << "\n"
                                                                    << result.standardError.constData();
        EXPECT_EQ(QFile::exists(out), c.imageWritten) << c.what;
        EXPECT_EQ(Sandbox::readFile(userSettings), userBytes) << c.what;
        if (c.imageWritten) {
            const QImage image(out);
            EXPECT_GE(panelShotNonBackground(image), 0.02) << c.what;
        }
    }
}

TEST(PanelShotProcess, AFixtureNobodyAcceptsIsASetupFailure) {
    Sandbox sandbox;
    const QString fixture = sandbox.writeFile(QStringLiteral("fixture.json"), QByteArray(R"({"rows":[]})"));
    QProcessEnvironment env =
        terminalEnvironment("offscreen", {{"QUORVANE_PANELSHOT_ADD", QStringLiteral("latencyMonitor")},
                                          {"QUORVANE_PANELSHOT_JSON", fixture},
                                          {"QUORVANE_PANELSHOT_SETTLE_MS", QStringLiteral("200")}});
    env.insert(QStringLiteral("QUORVANE_PANELSHOT"), sandbox.path(QStringLiteral("shot.png")));
    const ProcessResult result = runTerminal(env);
    EXPECT_EQ(result.exitCode, 2) << result.standardError.constData();
}

TEST(PanelShotProcess, TheKeyListIsWrittenSortedAndNothingIsRendered) {
    Sandbox sandbox;
    const QString list = sandbox.path(QStringLiteral("keys.txt"));
    const QString out = sandbox.path(QStringLiteral("shot.png"));
    QProcessEnvironment env = terminalEnvironment("offscreen", {{"QUORVANE_PANELSHOT_LIST", list}});
    env.insert(QStringLiteral("QUORVANE_PANELSHOT"), out);
    const ProcessResult result = runTerminal(env);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_FALSE(QFile::exists(out));
    const QByteArray bytes = Sandbox::readFile(list);
    ASSERT_TRUE(bytes.endsWith('\n'));
    const QStringList keys = QString::fromUtf8(bytes.chopped(1)).split(QLatin1Char('\n'));
    EXPECT_EQ(keys.size(), 248);
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted) << "sorted case-sensitively";
    EXPECT_TRUE(keys.contains(QStringLiteral("jolts")));

    // A list path that cannot be written fails the run.
    QProcessEnvironment bad = env;
    bad.insert(QStringLiteral("QUORVANE_PANELSHOT_LIST"), sandbox.path(QStringLiteral("no/such/dir/keys.txt")));
    EXPECT_EQ(runTerminal(bad).exitCode, 1);
}

} // namespace
