// The panel screenshot switch as real processes in a sandbox: the whole window and a panel
// opened in the layout are shot with ink, an unknown panel fails, a fixture no
// panel accepts is a set-up failure, the key list is written sorted and names only keys the
// switch opens, and a batch shoots each of its keys as a single shot would; plus its small rules
// (size, ink share, re-hook delay, frame interval, watchdog, the batch file and its framing
// lines, a shot's options) as tables.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "Sandbox.h"
#include "TerminalProcess.h"
#include "app/switches/PanelShotBatch.h"
#include "app/switches/PanelShotOptions.h"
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

// The batch file: a key per line, then the shot's own variables; a variable the terminal reads
// once for all its shots is refused, naming the line, so a batch never silently shoots with
// another language or fixture than the one asked.
TEST(PanelShotRules, BatchLinesTheirVariablesAndTheirFraming) {
    using Options = QList<QPair<QString, QString>>;
    struct Case {
        const char* text;
        QList<PanelShotBatchLine> lines; // empty: refused
        const char* error;               // part of the refusal
    };
    const Case cases[] = {
        {"newsFeed\n", {{QStringLiteral("newsFeed"), {}}}, ""},
        {"# a comment\n\n   \nb\n", {{QStringLiteral("b"), {}}}, ""},
        {"a\tQUORVANE_PANELSHOT_SYMBOL=MSFT\tQUORVANE_PANELSHOT_SIZE=900x92\n",
         {{QStringLiteral("a"), Options{{QStringLiteral("QUORVANE_PANELSHOT_SYMBOL"), QStringLiteral("MSFT")},
                                        {QStringLiteral("QUORVANE_PANELSHOT_SIZE"), QStringLiteral("900x92")}}}},
         ""},
        {"a\tQUORVANE_PANELSHOT_CHART_LINES=1=2 3\n",
         {{QStringLiteral("a"), Options{{QStringLiteral("QUORVANE_PANELSHOT_CHART_LINES"), QStringLiteral("1=2 3")}}}},
         ""},
        {"a\nb\tQUORVANE_LOCALE=ja\n", {}, "line 2: QUORVANE_LOCALE holds for the whole terminal"},
        {"a\tQUORVANE_PANELSHOT_JSON=/x.json\n", {}, "QUORVANE_PANELSHOT_JSON holds for the whole terminal"},
        {"a\tQUORVANE_PANELSHOT_SHELL=1\n", {}, "QUORVANE_PANELSHOT_SHELL holds for the whole terminal"},
        {"a\tsymbol\n", {}, "'symbol' is not NAME=value"},
        {"\tQUORVANE_PANELSHOT_SIZE=1x1\n", {}, "line 1: no panel key"},
        {"QUORVANE_PANELSHOT_SIZE=1x1\n", {}, "no panel key"},
    };
    for (const Case& c : cases) {
        QString error = QStringLiteral("left over");
        const QList<PanelShotBatchLine> lines = parsePanelShotBatch(QString::fromLatin1(c.text), &error);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text << " " << error.toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].key, c.lines[i].key) << c.text;
            EXPECT_EQ(lines[i].options, c.lines[i].options) << c.text;
        }
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.text << " " << error.toStdString();
        EXPECT_EQ(error.isEmpty(), !c.lines.isEmpty()) << c.text;
        if (!c.lines.isEmpty()) {
            const QList<PanelShotBatchLine> again = parsePanelShotBatch(panelShotBatchText(lines), &error);
            ASSERT_EQ(again.size(), lines.size()) << c.text;
            for (qsizetype i = 0; i < lines.size(); ++i)
                EXPECT_EQ(again[i].options, lines[i].options) << "written and read back: " << c.text;
        }
    }
    // The key list is a batch as it stands.
    EXPECT_EQ(parsePanelShotBatch(QStringLiteral("chartV3\ndomV2\njolts\n"), nullptr).size(), 3);

    EXPECT_EQ(panelShotBatchPicture(QStringLiteral("/out"), QStringLiteral("jolts"), 1),
              QStringLiteral("/out/jolts.png"));
    EXPECT_EQ(panelShotBatchPicture(QStringLiteral("/out"), QStringLiteral("jolts"), 2),
              QStringLiteral("/out/jolts-2.png"));

    const std::optional<PanelShotBatchMark> begin =
        parsePanelShotBatchMark(panelShotBatchBegin(3, 12, QStringLiteral("put-call-ratio-panel")));
    ASSERT_TRUE(begin);
    EXPECT_TRUE(begin->begin);
    EXPECT_EQ(begin->index, 3);
    EXPECT_EQ(begin->count, 12);
    EXPECT_EQ(begin->key, QStringLiteral("put-call-ratio-panel"));
    const std::optional<PanelShotBatchMark> end =
        parsePanelShotBatchMark(panelShotBatchEnd(12, 12, QStringLiteral("jolts"), 4));
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->begin);
    EXPECT_EQ(end->exitCode, 4);
    for (const char* notAMark : {"panelshot: shot 1/2 begin a exit=0", "panelshot: shot 1/2 end a",
                                 "panelshot: jolts OK nonbg=0.3 (900x520) -> /x.png", "shot 1/2 begin a"})
        EXPECT_FALSE(parsePanelShotBatchMark(QLatin1String(notAMark))) << notAMark;
    EXPECT_EQ(panelShotBatchSummary(3, {}), QStringLiteral("panelshot: batch of 3: 3 OK, 0 failed"));
    EXPECT_EQ(panelShotBatchSummary(3, {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("panelshot: batch of 3: 1 OK, 2 failed: a b"));
}

// A shot's options as it reads them: no floor unless one is set, the trader's 25 s wait for the
// data, and only the chart hooks that say something.
TEST(PanelShotRules, TheOptionsOfAShot) {
    const auto read = [](std::map<std::string, QString> values) {
        return readPanelShotOptions([values](const char* name) -> std::optional<QString> {
            const auto it = values.find(name);
            return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
        });
    };
    const PanelShotOptions plain =
        read({{"QUORVANE_PANELSHOT", QStringLiteral("/x.png")}, {"QUORVANE_PANELSHOT_PANEL", QStringLiteral("jolts")}});
    EXPECT_EQ(plain.picture, QStringLiteral("/x.png"));
    EXPECT_EQ(plain.panelKey, QStringLiteral("jolts"));
    EXPECT_FALSE(plain.settleMs.has_value()) << "no fixed wait unless one is asked for";
    EXPECT_EQ(plain.fetchWaitMs, 25000);
    EXPECT_EQ(plain.size, QSize(900, 520));
    EXPECT_EQ(plain.frames, 1);
    EXPECT_EQ(plain.frameMs, 200);
    EXPECT_TRUE(plain.chartHooks.isEmpty());

    const PanelShotOptions asked = read({{"QUORVANE_PANELSHOT_SETTLE_MS", QStringLiteral("4000")},
                                         {"QUORVANE_PANELSHOT_FETCH_WAIT_MS", QStringLiteral("12ms")},
                                         {"QUORVANE_PANELSHOT_SIZE", QStringLiteral("900x92")},
                                         {"QUORVANE_PANELSHOT_NO_BARS", QString()},
                                         {"QUORVANE_PANELSHOT_FRAME_MS", QStringLiteral("5")},
                                         {"QUORVANE_PANELSHOT_CHART_GEX", QStringLiteral("1")},
                                         {"QUORVANE_PANELSHOT_CHART_LINES", QString()}});
    EXPECT_EQ(asked.settleMs, std::optional<int64_t>(4000));
    EXPECT_EQ(asked.fetchWaitMs, 0) << "an unparsable wait counts as 0";
    EXPECT_EQ(asked.size, QSize(900, 92));
    EXPECT_TRUE(asked.noBars) << "set, even empty";
    EXPECT_EQ(asked.frameMs, 40);
    ASSERT_EQ(asked.chartHooks.size(), 1);
    EXPECT_EQ(asked.chartHooks[0].first, QStringLiteral("QUORVANE_PANELSHOT_CHART_GEX"));
    EXPECT_EQ(read({{"QUORVANE_PANELSHOT_SETTLE_MS", QStringLiteral("-5")}}).settleMs, std::optional<int64_t>(0));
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
        {"the log viewer by its key",
         {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("logViewer")}},
         0,
         "panelshot: logViewer OK nonbg=",
         true},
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
        // Nothing answers: a panel is judged as it stands once this short wait for its data is over.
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

// The settle time is the trader's or developer's own floor: set, the panel is never pictured
// earlier, even when its picture is ready at once; unset, nothing holds it back (the cases above).
TEST(PanelShotProcess, ASettleTimeSetIsAFloorUnderTheShot) {
    Sandbox sandbox;
    const QString trace = sandbox.path(QStringLiteral("trace.txt"));
    QProcessEnvironment env =
        terminalEnvironment("offscreen", {{"QUORVANE_PANELSHOT_ADD", QStringLiteral("latencyMonitor")},
                                          {"QUORVANE_PANELSHOT_SETTLE_MS", QStringLiteral("1200")},
                                          {"QUORVANE_PANELSHOT_FETCH_WAIT_MS", QStringLiteral("300")},
                                          {"QUORVANE_PANELSHOT_TRACE", trace}});
    env.insert(QStringLiteral("QUORVANE_PANELSHOT"), sandbox.path(QStringLiteral("shot.png")));
    const ProcessResult result = runTerminal(env);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    qint64 shown = -1;
    qint64 firstGrab = -1;
    for (const QByteArray& line : Sandbox::readFile(trace).split('\n')) {
        const qint64 at = line.left(line.indexOf(' ')).toLongLong();
        if (line.endsWith(" panel-show-end") && shown < 0)
            shown = at;
        if (line.endsWith(" grab-begin") && firstGrab < 0)
            firstGrab = at;
    }
    ASSERT_GT(shown, 0);
    ASSERT_GT(firstGrab, 0);
    EXPECT_GE(firstGrab - shown, 1200);
}

TEST(PanelShotProcess, AFixtureNobodyAcceptsIsASetupFailure) {
    Sandbox sandbox;
    const QString fixture = sandbox.writeFile(QStringLiteral("fixture.json"), QByteArray(R"({"rows":[]})"));
    QProcessEnvironment env =
        terminalEnvironment("offscreen", {{"QUORVANE_PANELSHOT_ADD", QStringLiteral("latencyMonitor")},
                                          {"QUORVANE_PANELSHOT_JSON", fixture}});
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

// What a batch printed for each of its shots, by the shot's place: everything between the
// shot's begin and end lines, and the exit code its end line gives.
struct BatchSection {
    QString key;
    int exitCode = -1;
    QByteArray lines;
};

QList<BatchSection> batchSections(const QByteArray& standardError) {
    QList<BatchSection> sections;
    bool open = false;
    for (const QByteArray& line : standardError.split('\n')) {
        const std::optional<PanelShotBatchMark> mark = parsePanelShotBatchMark(QString::fromUtf8(line));
        if (mark && mark->begin) {
            sections.append({mark->key, -1, {}});
            open = true;
        } else if (open) {
            sections.last().lines += line + '\n';
            if (mark) {
                sections.last().exitCode = mark->exitCode;
                open = false;
            }
        }
    }
    return sections;
}

// One terminal shoots the keys in turn, each with the verdict, the lines and the exit code a
// single shot of it gives (the cases above), each into its own picture, and ends on the batch's
// count: a failing key names itself and does not take the others with it.
TEST(PanelShotProcess, ABatchShootsEachKeyAsASingleShotDoes) {
    Sandbox sandbox;
    const QString folder = sandbox.path(QStringLiteral("shots"));
    const struct {
        const char* line;
        const char* key;
        int exitCode;
        const char* stderrHas;
        const char* picture; // below the folder, or null when none is written
    } shots[] = {
        {"journal", "journal", 0, "panelshot: journal OK nonbg=", "journal.png"},
        {"logViewer", "logViewer", 0, "panelshot: logViewer OK nonbg=", "logViewer.png"},
        {"trailStop\tQUORVANE_PANELSHOT_SIZE=700x400", "trailStop", 0,
         "panelshot: trailStop OK nonbg=", "trailStop.png"},
        {"noSuchPanel", "noSuchPanel", 1, "panelshot: no panel has the key 'noSuchPanel'", nullptr},
        {"chartV3", "chartV3", 1, "panelshot: chartV3 FAIL nonbg=", "chartV3.png"},
        {"latency\tQUORVANE_PANELSHOT_ADD=latencyMonitor", "latency", 0, "panelshot: latency OK nonbg=", "latency.png"},
        {"journal", "journal", 0, "panelshot: journal OK nonbg=", "journal-2.png"},
    };
    QByteArray batch;
    for (const auto& shot : shots)
        batch += QByteArray(shot.line) + '\n';
    const QString batchFile = sandbox.writeFile(QStringLiteral("batch.txt"), batch);
    QProcessEnvironment env =
        terminalEnvironment("offscreen", {{"QUORVANE_PANELSHOT_BATCH", batchFile},
                                          {"QUORVANE_PANELSHOT_FETCH_WAIT_MS", QStringLiteral("300")}});
    env.insert(QStringLiteral("QUORVANE_PANELSHOT"), folder);
    const ProcessResult result = runTerminal(env);
    EXPECT_EQ(result.exitCode, 1) << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains("panelshot: batch of 7: 5 OK, 2 failed: noSuchPanel chartV3"))
        << result.standardError.constData();
    const QList<BatchSection> sections = batchSections(result.standardError);
    ASSERT_EQ(sections.size(), std::size(shots)) << result.standardError.constData();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const auto& shot = shots[i];
        EXPECT_EQ(sections[i].key, QLatin1String(shot.key));
        EXPECT_EQ(sections[i].exitCode, shot.exitCode) << shot.line << "\n" << sections[i].lines.constData();
        EXPECT_TRUE(sections[i].lines.contains(shot.stderrHas)) << shot.line << "\n" << sections[i].lines.constData();
        if (!shot.picture)
            continue;
        const QImage picture(QDir(folder).filePath(QLatin1String(shot.picture)));
        ASSERT_FALSE(picture.isNull()) << shot.picture;
        if (shot.exitCode == 0)
            EXPECT_EQ(int(panelShotScore(picture).verdict), int(PanelShotVerdict::Ok)) << shot.picture;
    }
    EXPECT_EQ(QImage(QDir(folder).filePath(QStringLiteral("trailStop.png"))).size(), QSize(700, 400))
        << "a line's own size holds for its shot alone";
    EXPECT_EQ(QImage(QDir(folder).filePath(QStringLiteral("journal-2.png"))).size(), QSize(900, 520));

    // A batch that asks a shot to change what the terminal reads once is refused whole.
    const QString refused = sandbox.writeFile(QStringLiteral("refused.txt"), "journal\tQUORVANE_LOCALE=ja\n");
    env.insert(QStringLiteral("QUORVANE_PANELSHOT_BATCH"), refused);
    const ProcessResult refusal = runTerminal(env);
    EXPECT_EQ(refusal.exitCode, 1);
    EXPECT_TRUE(refusal.standardError.contains("QUORVANE_LOCALE holds for the whole terminal"))
        << refusal.standardError.constData();
}

// Whatever the key list names, the switch opens: a developer's panel is listed only where the
// developer switch lets the window open it, and asked for without it the shot says why. Every
// listed key is shot in one batch, and none is an unknown key to the switch.
TEST(PanelShotProcess, TheKeyListNamesOnlyKeysTheSwitchOpens) {
    Sandbox sandbox;
    const QString list = sandbox.path(QStringLiteral("keys.txt"));
    const auto keysWritten = [&](bool developer) {
        QProcessEnvironment env = terminalEnvironment("offscreen", {{"QUORVANE_PANELSHOT_LIST", list}});
        env.insert(QStringLiteral("QUORVANE_PANELSHOT"), sandbox.path(QStringLiteral("unused.png")));
        if (developer)
            env.insert(QStringLiteral("QUORVANE_DEV"), QStringLiteral("1"));
        EXPECT_EQ(runTerminal(env).exitCode, 0);
        return QString::fromUtf8(Sandbox::readFile(list)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    EXPECT_FALSE(keysWritten(false).contains(QStringLiteral("kitchenSink")));
    const QStringList keys = keysWritten(true);
    EXPECT_TRUE(keys.contains(QStringLiteral("kitchenSink")));

    QProcessEnvironment single =
        terminalEnvironment("offscreen", {{"QUORVANE_PANELSHOT_PANEL", QStringLiteral("kitchenSink")},
                                          {"QUORVANE_PANELSHOT_FETCH_WAIT_MS", QStringLiteral("300")}});
    single.insert(QStringLiteral("QUORVANE_PANELSHOT"), sandbox.path(QStringLiteral("sink.png")));
    const ProcessResult refused = runTerminal(single);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.standardError.contains("panelshot: kitchenSink is a developer's panel, opened only with "
                                               "QUORVANE_DEV=1"))
        << refused.standardError.constData();

    // The list is the batch; nothing is waited for, each panel is judged as it opens.
    QProcessEnvironment env =
        terminalEnvironment("offscreen", {{"QUORVANE_PANELSHOT_BATCH", list},
                                          {"QUORVANE_DEV", QStringLiteral("1")},
                                          {"QUORVANE_PANELSHOT_FETCH_WAIT_MS", QStringLiteral("0")}});
    env.insert(QStringLiteral("QUORVANE_PANELSHOT"), sandbox.path(QStringLiteral("every")));
    // Every panel of the catalogue in one terminal: several terminals' worth of work, so several
    // terminals' deadline.
    const ProcessResult every = runTerminal(env, {}, 4 * kTerminalDeadlineMs);
    const QList<BatchSection> sections = batchSections(every.standardError);
    EXPECT_EQ(sections.size(), keys.size()) << "every listed key shot, none ending the terminal";
    for (const BatchSection& section : sections) {
        EXPECT_NE(section.exitCode, -1) << section.key.toStdString() << " did not end\n" << section.lines.constData();
        EXPECT_FALSE(section.lines.contains("no panel has the key")) << section.lines.constData();
        EXPECT_FALSE(section.lines.contains("developer's panel")) << section.lines.constData();
    }
    EXPECT_TRUE(every.standardError.contains(QStringLiteral("panelshot: batch of %1: ").arg(keys.size()).toUtf8()))
        << every.standardError.right(4000).constData();
}

} // namespace
