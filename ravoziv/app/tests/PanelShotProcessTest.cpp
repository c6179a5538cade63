// The panel screenshot switch as real processes in a sandbox: the whole window and a panel
// opened in the layout are shot with ink, a placeholder or unknown panel fails, a fixture no
// panel accepts is a set-up failure, the key list is written sorted; plus its small rules
// (size, ink share, re-hook delay, frame interval, watchdog) as tables.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <functional>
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

// The bars a shot waits for: the shot symbol alone when no list is given, so a one-symbol shot
// waits as it always did; a list adds each symbol once, in its order.
TEST(PanelShotRules, BarSymbolsNameEachSymbolOnce) {
    struct Case {
        const char* symbol;
        const char* list;
        QStringList expected;
    };
    const Case cases[] = {
        {"AAPL", "", {QStringLiteral("AAPL")}},
        {"", "", {}},
        {"", "KO,PEP", {QStringLiteral("KO"), QStringLiteral("PEP")}},
        {"", " KO , ,PEP,KO,", {QStringLiteral("KO"), QStringLiteral("PEP")}},
        {"ES", "NQ,ES,BTC", {QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("BTC")}},
        {"", ",,", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelShotBarSymbols(QString::fromLatin1(c.symbol), QString::fromLatin1(c.list)), c.expected)
            << c.symbol << " | " << c.list;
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

// The verdict reads the panel's body, not its header strip: a body of one colour with an
// error line on it is a message, never a panel that works; however a frame edges it.
TEST(PanelShotRules, TheVerdictReadsTheBodyAndItsDominantColour) {
    const auto panel = [](const std::function<void(QPainter&)>& body) {
        QImage image(900, 520, QImage::Format_ARGB32);
        image.fill(QColor(0x0a, 0x0a, 0x0c));
        QPainter p(&image);
        p.fillRect(QRect(0, 0, 900, 26), QColor(0x1c, 0x1c, 0x22)); // the header strip
        p.setPen(QColor(0xd0, 0xd0, 0xd0));
        p.drawText(QRect(8, 0, 400, 26), Qt::AlignVCenter, QStringLiteral("POSITIONS"));
        body(p);
        return image;
    };
    const QImage errorOnly = panel([](QPainter& p) {
        QFont big = p.font();
        big.setPixelSize(40);
        big.setBold(true);
        p.setFont(big);
        p.setPen(QColor(0xef, 0x44, 0x44));
        p.drawText(QRect(0, 230, 900, 56), Qt::AlignCenter, QStringLiteral("FAILED TO LOAD: CONNECTION REFUSED"));
        p.setPen(QColor(0x1a, 0x1a, 0x1e));
        p.drawRect(QRect(0, 26, 899, 493)); // a frame round the body
    });
    const QImage emptyState = panel([](QPainter& p) {
        p.setPen(QColor(0x70, 0x77, 0x80));
        p.drawText(QRect(0, 250, 900, 20), Qt::AlignCenter, QStringLiteral("No open positions"));
    });
    const QImage blank = panel([](QPainter&) {});
    const QImage rows = panel([](QPainter& p) {
        p.setPen(QColor(0xd0, 0xd0, 0xd0));
        for (int y = 40; y < 500; y += 22)
            p.drawText(QRect(8, y, 880, 20), Qt::AlignVCenter,
                       QStringLiteral("ES   2   5012.25   5013.50   +125.00   +0.24%   filled 10:42:07"));
    });
    EXPECT_GT(panelShotNonBackground(errorOnly), 0.9) << "the old measure took the header's colour as background";
    const struct {
        const char* what;
        const QImage& image;
        PanelShotVerdict verdict;
    } cases[] = {{"error only", errorOnly, PanelShotVerdict::MessageOnly},
                 {"empty state", emptyState, PanelShotVerdict::Blank},
                 {"blank body", blank, PanelShotVerdict::Blank},
                 {"rows of data", rows, PanelShotVerdict::Ok}};
    for (const auto& c : cases) {
        const PanelShotScore score = panelShotScore(c.image);
        EXPECT_EQ(int(score.verdict), int(c.verdict)) << c.what << " ink=" << score.ink << " band=" << score.band;
    }
    EXPECT_GT(panelShotScore(errorOnly).ink, 0.02) << "enough ink to pass a share test alone";
    EXPECT_EQ(int(panelShotScore(QImage()).verdict), int(PanelShotVerdict::Blank));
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
        {"the alerts panel opened in the layout by key",
         {{"QUORVANE_PANELSHOT_ADD", QStringLiteral("alerts")}},
         0,
         " OK nonbg=",
         true},
        {"the journal window by its key",
         {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("journal")}},
         0,
         "panelshot: journal OK nonbg=",
         true},
        // The order-planning tools, each by its key.
        {"the trailing stop by its key", {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("trailStop")}}, 0,
         "panelshot: trailStop OK nonbg=", true},
        {"the position sizer by its key", {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("positionSizing")}}, 0,
         "panelshot: positionSizing OK nonbg=", true},
        {"the bracket templates by their key", {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("bracketTemplate")}}, 0,
         "panelshot: bracketTemplate OK nonbg=", true},
        {"the trade plan by its key", {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("tradePlan")}}, 0,
         "panelshot: tradePlan OK nonbg=", true},
        {"the slicer by its key", {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("twapSlicer")}}, 0,
         "panelshot: twapSlicer OK nonbg=", true},
        {"a panel not built yet",
         {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("logViewer")}},
         1,
         "panelshot: logViewer not built (placeholder panel)",
         false},
        {"an unknown key",
         {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("noSuchPanel")}},
         1,
         "panelshot: no panel has the key 'noSuchPanel' — QUORVANE_PANELSHOT_LIST=<file> writes every key",
         false},
        // The chart's own key opens the chart, as its slot name does; with no market data
        // behind it the picture is judged honestly, and the run fails on it.
        {"the chart by its own key",
         {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("chartV3")}},
         1,
         "panelshot: chartV3 FAIL nonbg=",
         true},
        {"the ladder by its dock's name",
         {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("dom-v2-panel")}},
         1,
         "panelshot: dom-v2-panel FAIL nonbg=",
         true},
        {"the welcome chooser over the window",
         {{"QUORVANE_PANELSHOT_WELCOME", QStringLiteral("1")}},
         0,
         " OK nonbg=",
         true},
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
        if (c.imageWritten && c.exitCode == 0) {
            const QImage image(out);
            EXPECT_EQ(int(panelShotScore(image).verdict), int(PanelShotVerdict::Ok)) << c.what;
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
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted) << "sorted case-sensitively";
    EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size()) << "each key once";
    // The catalog's keys and every key of the window's own panels: whatever is listed opens.
    for (const char* key : {"jolts", "chartV3", "chartCanvas", "domV2", "journal"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
    EXPECT_GT(keys.size(), 248);

    // A list path that cannot be written fails the run.
    QProcessEnvironment bad = env;
    bad.insert(QStringLiteral("QUORVANE_PANELSHOT_LIST"), sandbox.path(QStringLiteral("no/such/dir/keys.txt")));
    EXPECT_EQ(runTerminal(bad).exitCode, 1);
}

} // namespace
