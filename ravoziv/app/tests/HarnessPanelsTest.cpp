// The harness's own panels and study, and the three panel-base runs through the real
// executable: the cached-paint contract, the visibility gate and the leak soak's report.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

#include "app/switches/GateTestPanel.h"
#include "app/switches/PanelMeasureSwitches.h"
#include "app/switches/Peek.h"
#include "app/switches/SoakPanel.h"
#include "app/switches/TestPanel.h"
#include "studies/StudyTypes.h"

using namespace quorvane;

// The cases sit on both sides of each limit: 0 and 255 are the outermost valid reds, -1 and 256
// the first values past them. A new panel for each case means no pixel can be left over from the
// case before.
TEST(HarnessPanels, TestPanelPaintsItsRedAndNothingOutOfRange) {
    struct Case {
        int value;
        bool valid;
    };
    for (const Case c : {Case{0, true}, Case{50, true}, Case{255, true}, Case{256, false}, Case{-1, false}}) {
        TestPanel panel;
        panel.resize(40, 30);
        panel.value = c.value;
        EXPECT_EQ(TestPanel::colourFor(c.value).isValid(), c.valid) << c.value;
        // The content cache is filled directly, without showing the panel, so the pixel read next
        // is what the panel drew for this value.
        panel.ensureContentCache(1.0);
        const QRgb px = panel.contentCache().toImage().convertToFormat(QImage::Format_ARGB32).pixel(10, 10);
        if (c.valid) {
            EXPECT_EQ(px, qRgba(c.value, 0, 0, 255)) << c.value;
        } else {
            // Zero alpha proves the cache stays transparent here; checking red alone could not
            // tell an unpainted pixel from black.
            EXPECT_EQ(qAlpha(px), 0) << c.value; // an invalid colour paints nothing
        }
    }
}

// A row's red is (7 * row + value) % 255, while green and blue stay at 80 and 160.
TEST(HarnessPanels, SoakPanelWrapsItsRedAt255) {
    EXPECT_EQ(SoakPanel::rowColour(0, 0), QColor(0, 80, 160));
    EXPECT_EQ(SoakPanel::rowColour(0, 254), QColor(254, 80, 160));
    EXPECT_EQ(SoakPanel::rowColour(0, 255), QColor(0, 80, 160)); // modulus 255, not 256
    // 7 * 1 + 250 = 257, which wraps to 2; a modulus of 256 would give 1.
    EXPECT_EQ(SoakPanel::rowColour(1, 250), QColor(2, 80, 160));
    EXPECT_EQ(SoakPanel::rowColour(39, 10), QColor((7 * 39 + 10) % 255, 80, 160));
    SoakPanel panel;
    panel.resize(440, 360);
    panel.value = 3;
    // Grabbing renders the widget although it was never shown, and that single paint accounts for
    // the one regeneration expected below.
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(430, 350)), QColor(10, 10, 12));
    EXPECT_EQ(panel.regenCount(), 1);
}

// The count moves only on a show: 0 after arming while hidden, 1 after the first show, still 1
// through the hide, 2 after the second show.
TEST(HarnessPanels, GateTestPanelCountsOnlyWhileShown) {
    GateTestPanel panel;
    panel.resize(200, 120);
    panel.arm(60000);
    EXPECT_FALSE(panel.gatedRecomputeActive());
    EXPECT_EQ(panel.recomputeCount, 0);
    panel.show();
    EXPECT_TRUE(panel.gatedRecomputeActive());
    EXPECT_EQ(panel.recomputeCount, 1); // the catch-up of the show
    panel.hide();
    EXPECT_FALSE(panel.gatedRecomputeActive());
    panel.show();
    EXPECT_EQ(panel.recomputeCount, 2);
}

// The value at bar i is close[i + 3] - close[i], so the last three bars have none. For 10, 11, 12,
// 15, 13 that gives 15 - 10 = 5 and 13 - 11 = 2, then three NaN. A series of three bars or fewer
// is NaN throughout.
TEST(HarnessPanels, PeekReadsThreeBarsAhead) {
    struct Case {
        std::vector<double> closes;
        std::vector<double> expected; // NaN where no value
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{}, {}},
        {{1}, {nan}},
        {{1, 2, 3}, {nan, nan, nan}},
        {{1, 2, 4, 8}, {7, nan, nan, nan}},
        {{10, 11, 12, 15, 13}, {5, 2, nan, nan, nan}},
    };
    Peek peek;
    EXPECT_STREQ(peek.typeId(), "test.peek");
    EXPECT_STREQ(peek.displayName(), "Peek");
    EXPECT_EQ(peek.defaultTarget(), 1);
    EXPECT_TRUE(peek.inputs().empty());
    for (const Case& c : cases) {
        std::vector<studies::Bar> bars(c.closes.size());
        for (size_t i = 0; i < bars.size(); ++i)
            bars[i].close = c.closes[i];
        // The series only points into the vector, so the bars must stay alive and keep their size
        // until compute has returned.
        studies::BarSeries series;
        series.bars = bars.data();
        series.count = bars.size();
        studies::StudyOutput out;
        peek.compute(series, 0, out);
        // Even the empty series must yield its one subgraph, with no values in it. The check is
        // fatal because the lines below index into the list.
        ASSERT_EQ(out.subgraphs.size(), 1u);
        EXPECT_EQ(out.subgraphs[0].name, "Peek");
        EXPECT_EQ(out.subgraphs[0].color, 0xFFFFFFFFu);
        ASSERT_EQ(out.subgraphs[0].values.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // NaN never equals itself, so a missing value needs its own test instead of a
            // comparison.
            if (std::isnan(c.expected[i])) {
                EXPECT_TRUE(std::isnan(out.subgraphs[0].values[i])) << c.closes.size() << ":" << i;
            } else {
                EXPECT_DOUBLE_EQ(out.subgraphs[0].values[i], c.expected[i]);
            }
        }
    }
}

TEST(HarnessPanels, LeakSoakCyclesAndWarmup) {
    // Blank text, text that is no number and a count below 50 all fall back to 400; 50 is the
    // smallest count taken as given, and surrounding blanks are ignored.
    const std::pair<const char*, int> cycles[] = {{"", 400},  {"abc", 400}, {"49", 400},
                                                  {"50", 50}, {" 64 ", 64}, {"1000", 1000}};
    for (const auto& [value, n] : cycles)
        EXPECT_EQ(switches::leakSoakCycles(QString::fromLatin1(value)), n) << value;
    // These values fit an eighth of the cycles, rounded down, but at least 50: 407 / 8 gives 50,
    // 408 / 8 gives 51 and 1600 / 8 gives 200.
    EXPECT_EQ(switches::leakSoakWarmup(50), 50);
    EXPECT_EQ(switches::leakSoakWarmup(407), 50);
    EXPECT_EQ(switches::leakSoakWarmup(408), 51);
    EXPECT_EQ(switches::leakSoakWarmup(1600), 200);
}

namespace {

struct SwitchRun {
    // Stays -1 when the run never got a home folder, did not start or did not end in time; -2
    // marks a crash.
    int exitCode = -1;
    QByteArray err;
    QByteArray file;
};

// The terminal with one switch in a home of its own, which is also its working folder.
SwitchRun runSwitch(const QString& name, const QString& value, const QString& reportFile) {
    // The folder is deleted when this function returns, so the report has to be read into the
    // result before then.
    QTemporaryDir home;
    SwitchRun r;
    if (!home.isValid())
        return r;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(name, value);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home.path());
    p.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    // The wait is four minutes at most. A program that failed to start also lands here, and either
    // way the output and report stay empty.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // An exit code means something only after a normal exit, so a crash gets a value of its own.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = p.readAllStandardError();
    QFile f(home.filePath(reportFile));
    if (f.open(QIODevice::ReadOnly))
        r.file = f.readAll();
    return r;
}

} // namespace

TEST(HarnessPanelRuns, PerfPanelTestWritesItsDiagnosticsOnly) {
    const SwitchRun r =
        runSwitch(QStringLiteral("QUORVANE_PERFPANEL_TEST"), QStringLiteral("1"), QStringLiteral("perfpanel_diag.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.file.constData();
    // The whole report is compared, so an added, missing or reordered line fails too. The regen
    // count tells the story: 1 through the repaint and the unmarked change, 2 once the content is
    // marked dirty, 3 after the resize.
    EXPECT_EQ(r.file, QByteArray("a: regen=1 sz=100x80 red=50\n"
                                 "PASS first-paint-regens\n"
                                 "PASS first-paint-content\n"
                                 "b: regen=1 red=50\n"
                                 "PASS no-change-repaint-does-not-regen\n"
                                 "PASS blit-matches-cache\n"
                                 "c: regen=1 red=50\n"
                                 "PASS unmarked-change-does-not-regen\n"
                                 "PASS stale-cache-held (retention proven)\n"
                                 "d: regen=2 red=200\n"
                                 "PASS markContentDirty-regens-once\n"
                                 "PASS regen-shows-new-content\n"
                                 "after-resize: regen=3\n"
                                 "PASS resize-regens\n"
                                 "RESULT: ALL PASS (0 failure(s))\n"));
    EXPECT_FALSE(r.err.contains("PASS")) << r.err.constData();
}

TEST(HarnessPanelRuns, PanelGateIsPausedWhileHiddenAndCatchesUpOnEachShow) {
    const SwitchRun r = runSwitch(QStringLiteral("QUORVANE_PANELGATETEST"), QStringLiteral("1"), QString());
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // This run reports on standard error. Each line is looked for separately, so other output may
    // stand between them and their order is not checked.
    for (const char* line :
         {"panelgate: PASS hidden-at-arm->paused\n", "panelgate: PASS no-recompute-while-hidden\n",
          "panelgate: PASS shown->running\n", "panelgate: PASS catch-up-recompute-on-show (fresh, not stale)\n",
          "panelgate: PASS hidden->paused (no off-screen recompute burn)\n",
          "panelgate: PASS no-recompute-tick-while-hidden\n", "panelgate: PASS re-shown->running (resume)\n",
          "panelgate: PASS re-show catch-up recompute (resumes live, no stale freeze)\n",
          "panelgate: ALL PASS (0 failure(s))\n"})
        EXPECT_TRUE(r.err.contains(line)) << line;
}

TEST(HarnessPanelRuns, LeakSoakAtFiftyCyclesIsCompleteAndSeesItsLeak) {
    const SwitchRun r =
        runSwitch(QStringLiteral("QUORVANE_LEAKSOAK"), QStringLiteral("50"), QStringLiteral("leaksoak_result.txt"));
    // Trimming drops the final newline, which would otherwise split off an empty sixth line.
    const QList<QByteArray> lines = r.file.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 5) << r.file.constData();
    EXPECT_TRUE(lines[0].contains(" L-B repaint/resize: base=")) << lines[0].constData();
    EXPECT_TRUE(lines[1].contains(" L-A construct/destroy: base=")) << lines[1].constData();
    // The probe reads real memory, so the kept pixmaps (50 of 440 x 360) must show.
    EXPECT_TRUE(lines[2].startsWith("PASS L-C deliberate-leak: base=")) << lines[2].constData();
    EXPECT_FALSE(lines[2].contains("base=0KB"));
    EXPECT_TRUE(lines[2].endsWith("(want LEAK-DETECTED)"));
    EXPECT_EQ(lines[3], QByteArray("PASS L-D snapshot-store LRU: keys=48 cap=48 ingest=1 fresh=1 readkept=1 "
                                   "coldgone=1 meta=1 chain=1 tape=1"));
    // The verdicts of the first two lines are not demanded above, only counted here, so the
    // summary and the exit code must agree with whatever the report says. One FAIL line, for
    // instance, requires "FAILED (1 failure(s))" and exit code 1.
    int failures = 0;
    for (int i = 0; i < 4; ++i)
        failures += lines[i].startsWith("FAIL") ? 1 : 0;
    EXPECT_EQ(lines[4], QByteArrayLiteral("leaksoak: ") + (failures ? "FAILED" : "ALL PASS") + " (" +
                            QByteArray::number(failures) + " failure(s))");
    EXPECT_EQ(r.exitCode, failures);
    EXPECT_TRUE(r.err.isEmpty() || !r.err.contains("L-")) << r.err.constData();
}
