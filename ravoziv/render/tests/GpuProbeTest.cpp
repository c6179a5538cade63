// The probe parent against stand-in children (shell scripts) with short delays: every way a
// child can end maps to one verdict, only definitive ones are stored, one child at a time.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <gtest/gtest.h>

#include "render/gpu/GpuProbe.h"
#include "Sandbox.h"

using namespace quorvane;

namespace {

const QString kStage = QStringLiteral("\"$QUORVANE_GPU_PROBE_DIR/quorvane_gpu_probe_stage.txt\"");
const QString kRenderer = QStringLiteral("\"$QUORVANE_GPU_PROBE_DIR/quorvane_gpu_probe_renderer.txt\"");
// A child that ends by itself is never cut short by the watchdog, however loaded the machine.
constexpr int kPatientWatchdogMs = 20000;

struct ProbeFixture {
    testkit::Sandbox sandbox;
    int verdicts = 0;
    bool lastUsable = false;
    QMetaObject::Connection connection;

    explicit ProbeFixture(const QString& script, int watchdogMs = kPatientWatchdogMs,
                          const QString& program = QStringLiteral("/bin/sh")) {
        clearStore();
        GpuProbe::resetForTest();
        GpuProbe::TestHooks hooks;
        hooks.program = program;
        hooks.arguments = {QStringLiteral("-c"), script};
        hooks.scheduleDelayMs = 0;
        hooks.watchdogMs = watchdogMs;
        hooks.hardwareGpu = true;
        GpuProbe::setTestHooks(hooks);
        connection = QObject::connect(GpuProbe::notifier(), &GpuProbeNotifier::verdictReady, [this](bool usable) {
            ++verdicts;
            lastUsable = usable;
        });
    }
    ~ProbeFixture() {
        QObject::disconnect(connection);
        GpuProbe::resetForTest();
        GpuProbe::setTestHooks({});
        clearStore();
    }
    static void clearStore() {
        QSettings settings;
        settings.remove(QStringLiteral("render"));
        settings.sync();
    }
    bool waitVerdict(int ms = kPatientWatchdogMs + 5000) {
        QElapsedTimer t;
        t.start();
        while (verdicts == 0 && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return verdicts > 0;
    }
    static void pump(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

} // namespace

TEST(GpuProbe, ChildEndingsMapToVerdicts) {
    struct Case {
        const char* label;
        QString script;
        int watchdogMs;
        int verdict;
        QString renderer;
        QString detail;
        bool persisted;
        QString program = QStringLiteral("/bin/sh");
    } cases[] = {
        {"pass",
         QStringLiteral("echo stencil-render-ok >> %1; printf 'Fake GPU 9' > %2; exit 0").arg(kStage, kRenderer), kPatientWatchdogMs,
         1, "Fake GPU 9", "GPU self-test passed", true},
        {"exit 2", "exit 2", kPatientWatchdogMs, 2, "", "GPU self-test reported unsafe -> CPU raster", true},
        {"exit 3", "exit 3", kPatientWatchdogMs, 2, "", "probe exited 3 (inconclusive)", false},
        {"crash", "kill -SEGV $$", kPatientWatchdogMs, 2, "", "probe crashed (driver fault) -> CPU raster", true},
        {"no start", "exit 0", kPatientWatchdogMs, 2, "", "probe child failed to start -> CPU raster", false,
         QStringLiteral("/nonexistent/quorvane-probe-child")},
        // The watchdog runs from the spawn, so it must outlast a loaded machine's start of a shell
        // and its first line, or the trail it reports would miss the stage the child reached.
        {"hang before the stencil render", QStringLiteral("echo probe-enter >> %1; exec sleep 30").arg(kStage), 2500, 2,
         "", "probe timed out (GL init hang; stages: spawned > probe-enter) -> CPU raster", false},
        {"hang in teardown after the stencil render",
         QStringLiteral("echo stencil-render-ok >> %1; printf R9 > %2; exec sleep 30").arg(kStage, kRenderer), 2500, 1,
         "R9", "GPU self-test passed (verdict via stage trail; child hung in driver teardown)", true},
    };
    for (const Case& c : cases) {
        ProbeFixture f(c.script, c.watchdogMs, c.program);
        EXPECT_EQ(GpuProbe::cached().verdict, 0) << c.label;
        GpuProbe::ensureProbeAsync();
        ASSERT_TRUE(f.waitVerdict()) << c.label;
        ProbeFixture::pump(300); // a late error or finish after the kill must not give a second verdict
        EXPECT_EQ(f.verdicts, 1) << c.label;
        const GpuProbe::Result r = GpuProbe::cached();
        EXPECT_EQ(r.verdict, c.verdict) << c.label;
        EXPECT_EQ(r.renderer, c.renderer) << c.label;
        EXPECT_EQ(r.detail, c.detail) << c.label;
        EXPECT_EQ(f.lastUsable, c.verdict == 1) << c.label;
        QSettings settings;
        EXPECT_EQ(settings.value(QStringLiteral("render/gpu_probe_definitive"), false).toBool(), c.persisted)
            << c.label;
        if (c.persisted) {
            EXPECT_EQ(settings.value(QStringLiteral("render/gpu_probe_verdict")).toInt(), c.verdict) << c.label;
            EXPECT_EQ(settings.value(QStringLiteral("render/gpu_probe_detail")).toString(), c.detail) << c.label;
        }
        EXPECT_EQ(GpuProbe::childrenStarted(), 1) << c.label;
    }
}

TEST(GpuProbe, ChildWorksInAPrivateFolderThatIsRemovedAfterwards) {
    // The child gets a folder of its own, never the shared temporary folder itself.
    ProbeFixture f(
        QStringLiteral("d=\"$QUORVANE_GPU_PROBE_DIR\"; [ -n \"$d\" ] && [ \"$d\" != \"$TMPDIR\" ] && "
                       "[ \"$TEMP\" = \"$d\" ] && grep -qx spawned %1 && printf \"$d\" > %2 && exit 0; exit 3")
            .arg(kStage, kRenderer));
    GpuProbe::ensureProbeAsync();
    ASSERT_TRUE(f.waitVerdict());
    const GpuProbe::Result r = GpuProbe::cached();
    ASSERT_EQ(r.verdict, 1) << r.detail.toStdString();
    EXPECT_TRUE(r.renderer.contains(QLatin1String("quorvane-gpu-probe-")));
    EXPECT_FALSE(QDir(r.renderer).exists());
}

TEST(GpuProbe, StoredVerdictIsReusedOnlyForTheSameSignature) {
    ProbeFixture f(QStringLiteral("exit 0"));
    QSettings settings;
    settings.setValue(QStringLiteral("render/gpu_probe_sig"), QStringLiteral("another adapter|x|0.0.1"));
    settings.setValue(QStringLiteral("render/gpu_probe_verdict"), 1);
    settings.setValue(QStringLiteral("render/gpu_probe_definitive"), true);
    settings.sync();
    EXPECT_EQ(GpuProbe::cached().verdict, 0);
    EXPECT_EQ(GpuProbe::cached().detail, QStringLiteral("GPU self-test pending"));
    EXPECT_EQ(GpuProbe::statusLine(), QStringLiteral("CPU raster — GPU self-test pending"));

    // A pass stores the current signature; a fresh process state then reads it back.
    GpuProbe::ensureProbeAsync();
    EXPECT_EQ(GpuProbe::statusLine(), QStringLiteral("CPU raster — GPU self-test running…"));
    ASSERT_TRUE(f.waitVerdict());
    GpuProbe::resetForTest();
    const GpuProbe::Result again = GpuProbe::cached();
    EXPECT_EQ(again.verdict, 1);
    EXPECT_EQ(again.detail, QStringLiteral("GPU self-test passed (cached)"));
    EXPECT_EQ(GpuProbe::statusLine(), QStringLiteral("GPU (self-test passed)"));
    EXPECT_EQ(GpuProbe::childrenStarted(), 0);
}

TEST(GpuProbe, OneChildForRepeatedRequestsAndDuringReprobe) {
    // The child runs until the test lets it end (the sandbox is its home), so it is surely
    // still running while the later requests come, however slow the machine.
    ProbeFixture f(QStringLiteral("while [ ! -e \"$HOME/let-the-probe-end\" ]; do sleep 0.02; done; exit 0"));
    GpuProbe::ensureProbeAsync();
    GpuProbe::ensureProbeAsync();
    ProbeFixture::pump(100);
    GpuProbe::ensureProbeAsync();
    GpuProbe::resetAndReprobe(); // a child is running: no second one
    EXPECT_EQ(f.verdicts, 0);
    f.sandbox.writeFile(QStringLiteral("let-the-probe-end"), "");
    ASSERT_TRUE(f.waitVerdict());
    ProbeFixture::pump(200);
    EXPECT_EQ(GpuProbe::childrenStarted(), 1);
    EXPECT_EQ(f.verdicts, 1);

    // With no child running, a re-test forgets the stored verdict and probes at once.
    GpuProbe::resetAndReprobe();
    EXPECT_FALSE(QSettings().contains(QStringLiteral("render/gpu_probe_verdict")));
    EXPECT_TRUE(GpuProbe::running());
    ASSERT_TRUE([&f] {
        QElapsedTimer t;
        t.start();
        while (f.verdicts < 2 && t.elapsed() < kPatientWatchdogMs + 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return f.verdicts == 2;
    }());
    EXPECT_EQ(GpuProbe::childrenStarted(), 2);
}

TEST(GpuProbe, ForcedRasterStartsNoChild) {
    ProbeFixture f(QStringLiteral("exit 0"));
    GpuProbe::TestHooks hooks;
    hooks.program = QStringLiteral("/bin/sh");
    hooks.arguments = {QStringLiteral("-c"), QStringLiteral("exit 0")};
    hooks.scheduleDelayMs = 0;
    hooks.hardwareGpu = false;
    GpuProbe::setTestHooks(hooks);
    EXPECT_EQ(GpuProbe::cached().verdict, 2);
    EXPECT_EQ(GpuProbe::cached().detail, QStringLiteral("no hardware GPU"));
    GpuProbe::ensureProbeAsync();
    GpuProbe::resetAndReprobe();
    ProbeFixture::pump(200);
    EXPECT_EQ(GpuProbe::childrenStarted(), 0);
    EXPECT_EQ(GpuProbe::statusLine(), QStringLiteral("CPU raster — no hardware GPU"));
    // The real policy of a headless test process refuses too.
    GpuProbe::setTestHooks({});
    GpuProbe::resetForTest();
    EXPECT_EQ(GpuProbe::cached().detail, QStringLiteral("no hardware GPU"));
}
