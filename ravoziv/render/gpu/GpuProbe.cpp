/*
 * Holds both halves of the GPU self-test, which meet only through environment variables, two small
 * files and an exit code. In the parent, cached() answers from memory, then from the settings;
 * ensureProbeAsync() or resetAndReprobe() schedules a child when there is no answer, and its
 * accepted outcome goes through finish(). In the child, runProbeProcess() leaves a trail of
 * stages, so that the parent can tell how far a hung run got. The parent's state is one unlocked
 * object for the whole process, so its users must stay on the application's thread.
 */
#include "render/gpu/GpuProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "core/Logging.h"
#include "render/canvas/GrDirectContext.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"
#include "render/gpu/GpuPolicy.h"
#include "render/gpu/SkiaGlCanvas.h"

namespace quorvane {

namespace {

constexpr char kStageFile[] = "quorvane_gpu_probe_stage.txt";
constexpr char kRendererFile[] = "quorvane_gpu_probe_renderer.txt";
// The private per-run folder the parent hands to its child.
constexpr char kProbeDirEnv[] = "QUORVANE_GPU_PROBE_DIR";

constexpr char kSig[] = "render/gpu_probe_sig";
constexpr char kVerdict[] = "render/gpu_probe_verdict";
constexpr char kRenderer[] = "render/gpu_probe_renderer";
constexpr char kDetail[] = "render/gpu_probe_detail";
constexpr char kDefinitive[] = "render/gpu_probe_definitive";

// `known` means `result` is settled for this process; `running` covers the scheduled wait as well
// as the child's life. The two are separate because a manual re-test clears `known` while a run
// may still be under way.
struct ProbeState {
    GpuProbe::Result result;
    bool known = false;
    bool running = false;
    GpuProbe::TestHooks hooks;
    bool (*underWine)() = nullptr;
    // Owns the folder the child writes to; resetting it deletes the files, so they must be read
    // first.
    std::unique_ptr<QTemporaryDir> runDir;
    int started = 0;
    quint64 generation = 0; // a reset for tests orphans scheduled starts
};

ProbeState& state() {
    static ProbeState s;
    return s;
}

bool underWine() { return state().underWine && state().underWine(); }

// A test hook overrides the policy, and only without one is the policy instance consulted, which
// fixes it on first use.
bool hardwareGpu() {
    if (state().hooks.hardwareGpu)
        return *state().hooks.hardwareGpu;
    return GpuPolicy::instance().caps.hardwareGpu;
}

// Ties a stored verdict to what it was measured on. With version 1.2 and an empty driver version
// it reads "platform GPU (non-Windows)||1.2", so an application update makes the stored verdict
// stale and leads to a new test.
QString signature() {
    const GpuCaps& caps = GpuPolicy::instance().caps;
    return caps.adapter + QLatin1Char('|') + caps.driverVersion + QLatin1Char('|') +
           QCoreApplication::applicationVersion();
}

// Turns the trail into one line for the log: "spawned\nprobe-enter\n" becomes "spawned >
// probe-enter". A missing file and an empty one give different words, so the caller always has
// something to show.
QString readStage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no stage file");
    QString text = QString::fromUtf8(file.readAll()).trimmed();
    text.replace(QLatin1Char('\n'), QLatin1String(" > "));
    return text.isEmpty() ? QStringLiteral("empty") : text;
}

QString readRenderer(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Settles a run. `persist` is true only for outcomes that say something about the GPU; an
// inconclusive one holds for this process alone, and the next launch tests again.
void finish(const GpuProbe::Result& result, bool persist) {
    ProbeState& s = state();
    // The state is complete before the signal goes out, so a slot that calls cached() or running()
    // already sees the settled verdict.
    s.running = false;
    s.result = result;
    s.known = true;
    // Deletes the run's folder. The callers have read the stage and renderer files into strings by
    // now.
    s.runDir.reset();
    if (persist) {
        QSettings settings;
        settings.setValue(QLatin1String(kSig), signature());
        // Stores only 1 or 2, the values cached() accepts; 0 there stands for no stored verdict.
        settings.setValue(QLatin1String(kVerdict), result.verdict == 1 ? 1 : 2);
        settings.setValue(QLatin1String(kRenderer), result.renderer);
        settings.setValue(QLatin1String(kDetail), result.detail);
        settings.setValue(QLatin1String(kDefinitive), true);
        settings.sync();
    }
    logFormatted(LogLevel::Info, "GpuProbe: {} ({}{})",
                 result.verdict == 1 ? "SAFE -> GPU allowed" : "UNSAFE -> CPU raster", result.detail.toStdString(),
                 persist ? "" : "; inconclusive — not persisted, retries next boot");
    if (GpuProbeNotifier* n = GpuProbe::notifier())
        emit n->verdictReady(result.verdict == 1);
}

void startChild() {
    ProbeState& s = state();
    // A private folder per run: fixed names in a shared temp folder could be planted as
    // links by another user, and concurrent probes would mix their trails.
    s.runDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvane-gpu-probe-XXXXXX"));
    // No child exists yet, so this goes straight to finish(), and `started` does not count it.
    if (!s.runDir->isValid()) {
        finish({2, QString(), QStringLiteral("probe child failed to start -> CPU raster")}, false);
        return;
    }
    const QString dir = s.runDir->path();
    const QString stagePath = QDir(dir).filePath(QLatin1String(kStageFile));
    const QString rendererPath = QDir(dir).filePath(QLatin1String(kRendererFile));
    QFile::remove(rendererPath);
    {
        // Written by the parent, so a trail that holds nothing but "spawned" shows that the child
        // never reached its first own stage. The child appends to this file.
        QFile stage(stagePath);
        if (stage.open(QIODevice::WriteOnly | QIODevice::Truncate))
            stage.write("spawned\n");
    }

    auto* proc = new QProcess(QCoreApplication::instance());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_GPU_PROBE"), QStringLiteral("1"));
    env.insert(QLatin1String(kProbeDirEnv), dir);
    env.insert(QStringLiteral("TEMP"), dir); // where the entry writes its first stage lines
    proc->setProcessEnvironment(env);
    // The child is this same executable started without arguments; the environment alone tells it
    // to run the probe. A test hook replaces both the program and its arguments.
    proc->setProgram(s.hooks.program.value_or(QCoreApplication::applicationFilePath()));
    proc->setArguments(s.hooks.program ? s.hooks.arguments : QStringList());
    proc->setStandardOutputFile(QProcess::nullDevice());

    // Being a child of the process object, the timer is deleted with it and cannot fire for a run
    // that is over.
    auto* watchdog = new QTimer(proc);
    watchdog->setSingleShot(true);
    watchdog->setInterval(s.hooks.watchdogMs);
    QObject::connect(watchdog, &QTimer::timeout, proc, [proc] {
        // Marked before the kill, because a killed process also ends as CrashExit and the finished
        // handler needs to tell the two apart.
        proc->setProperty("timedOut", true);
        proc->kill();
    });

    // Both handlers give the verdict at most once, whichever comes first.
    auto claim = [proc]() {
        if (proc->property("done").toBool())
            return false;
        proc->setProperty("done", true);
        proc->deleteLater();
        return true;
    };
    QObject::connect(proc, &QProcess::errorOccurred, proc, [claim](QProcess::ProcessError error) {
        // Other errors, such as the Crashed one after a kill, are left to the finished handler.
        // FailedToStart needs handling here because finished is not emitted for it. claim() stands
        // last so that an ignored error does not use up the one verdict.
        if (QCoreApplication::closingDown() || error != QProcess::FailedToStart || !claim())
            return;
        finish({2, QString(), QStringLiteral("probe child failed to start -> CPU raster")}, false);
    });
    QObject::connect(
        proc, &QProcess::finished, proc,
        [proc, claim, stagePath, rendererPath](int exitCode, QProcess::ExitStatus status) {
            // Quitting mid-probe kills the child from the process's destructor: that end says
            // nothing about the GPU and must not be stored as a crash, and the notifier is gone.
            if (QCoreApplication::closingDown() || !claim())
                return;
            GpuProbe::Result r{2, QString(), QString()};
            // Must come before the CrashExit branch: the watchdog's kill would otherwise be stored
            // as a driver fault.
            if (proc->property("timedOut").toBool()) {
                const QString stages = readStage(stagePath);
                // This stage is written after the GPU has completed the test frame, so a child
                // that hangs later has still proved the path. The renderer file is written after
                // it and may be missing; the name is then empty.
                if (stages.contains(QLatin1String("stencil-render-ok"))) {
                    r = {1, readRenderer(rendererPath),
                         QStringLiteral("GPU self-test passed (verdict via stage trail; child hung in "
                                        "driver teardown)")};
                    finish(r, true);
                } else {
                    r.detail = QStringLiteral("probe timed out (GL init hang; stages: %1) -> CPU raster").arg(stages);
                    // Not stored, as a slow start can look like a hang; the next launch gets
                    // another try.
                    finish(r, false);
                }
            } else if (status == QProcess::CrashExit) {
                r.detail = QStringLiteral("probe crashed (driver fault) -> CPU raster");
                finish(r, true);
            } else if (exitCode == 2) {
                // The child's fail() and its software renderer check both end with 2, a deliberate
                // answer that is stored like a crash.
                r.detail = QStringLiteral("GPU self-test reported unsafe -> CPU raster");
                finish(r, true);
            } else if (exitCode == 0) {
                r = {1, readRenderer(rendererPath), QStringLiteral("GPU self-test passed")};
                finish(r, true);
            } else {
                // Any other code, for instance 1, says nothing about the GPU, so raster holds for
                // this process only.
                r.detail = QStringLiteral("probe exited %1 (inconclusive)").arg(exitCode);
                finish(r, false);
            }
        });
    // Counted before start(), so a program that fails to start is included.
    ++s.started;
    watchdog->start();
    proc->start();
}

// Runs when the delay ends. If resetForTest() came in between, it raised the generation, say from
// 0 to 1, and the timer still carrying 0 does nothing even when a newer run has set `running`
// again.
void startChildIfCurrent(quint64 generation) {
    if (generation == state().generation && state().running)
        startChild();
}

// ---- child side ----

QString g_childDir;

// Opens, appends and closes the file at every step, so the lines written so far survive a crash or
// a kill in the driver call that follows.
void stage(const char* name) {
    QFile file(QDir(g_childDir).filePath(QLatin1String(kStageFile)));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(name);
        file.write("\n");
        file.flush();
    }
}

// _exit() does not flush stdio buffers, hence the two flushes first.
[[noreturn]] void childExit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    // Skips the driver's own teardown, which is where broken drivers hang.
    ::_exit(code);
}

[[noreturn]] void fail(const char* reason) {
    std::printf("GPUPROBE_FAIL %s\n", reason);
    childExit(2);
}

} // namespace

// Checks from cheapest to dearest: memory, Wine, capabilities, settings. A settled answer is kept
// in memory; the pending one is not, so the settings are read again on each call until a verdict
// arrives.
GpuProbe::Result GpuProbe::cached() {
    ProbeState& s = state();
    if (s.known)
        return s.result;
    if (underWine()) {
        s.result = {2, QString(), QStringLiteral("Wine — CPU raster (GL probe skipped)")};
        s.known = true;
        return s.result;
    }
    if (!hardwareGpu()) {
        s.result = {2, QString(), QStringLiteral("no hardware GPU")};
        s.known = true;
        return s.result;
    }
    QSettings settings;
    const int stored = settings.value(QLatin1String(kVerdict), 0).toInt();
    // The signature, the definitive mark and a verdict of 1 or 2 must all agree; a missing or
    // half-written record falls through to pending.
    if (settings.value(QLatin1String(kSig)).toString() == signature() &&
        settings.value(QLatin1String(kDefinitive), false).toBool() && (stored == 1 || stored == 2)) {
        const QString detail = settings.value(QLatin1String(kDetail)).toString();
        // The "(cached)" suffix goes to memory only and is not written back, so it does not pile
        // up from launch to launch.
        s.result = {stored, settings.value(QLatin1String(kRenderer)).toString(),
                    detail.isEmpty() ? QStringLiteral("cached") : detail + QStringLiteral(" (cached)")};
        s.known = true;
        return s.result;
    }
    return {0, QString(), QStringLiteral("GPU self-test pending")};
}

void GpuProbe::ensureProbeAsync() {
    ProbeState& s = state();
    // `running` is set before the timer starts, so repeated calls during the delay schedule one
    // child only. Calling cached() here may itself settle the verdict from the settings.
    if (s.running || cached().verdict != 0)
        return;
    s.running = true;
    logFormatted(LogLevel::Info, "GpuProbe: async GL self-test scheduled in {}s ({}s budget, off the GUI thread)", 12,
                 30);
    const quint64 generation = s.generation;
    QTimer::singleShot(s.hooks.scheduleDelayMs, Qt::CoarseTimer, QCoreApplication::instance(),
                       [generation] { startChildIfCurrent(generation); });
}

void GpuProbe::resetAndReprobe() {
    QSettings settings;
    for (const char* key : {kSig, kVerdict, kRenderer, kDetail, kDefinitive})
        settings.remove(QLatin1String(key));
    settings.sync();
    ProbeState& s = state();
    s.known = false;
    s.result = {};
    // A run already scheduled or under way is left to deliver the new verdict rather than joined
    // by a second child. Under Wine or without a hardware GPU nothing starts, and the next
    // cached() settles on raster again.
    if (!s.running && !underWine() && hardwareGpu()) {
        s.running = true;
        logFormatted(LogLevel::Info, "{}", "GpuProbe: manual re-test — running GL self-test now");
        const quint64 generation = s.generation;
        QTimer::singleShot(0, QCoreApplication::instance(), [generation] { startChildIfCurrent(generation); });
    }
}

GpuProbeNotifier* GpuProbe::notifier() {
    // The application owns it and frees it on the way out; null from then on, never dangling.
    static QPointer<GpuProbeNotifier> n = new GpuProbeNotifier(QCoreApplication::instance());
    return n;
}

// Anything but verdict 1 is reported as CPU raster, including the time before a verdict exists.
QString GpuProbe::statusLine() {
    const Result r = cached();
    if (r.verdict == 2)
        return QStringLiteral("CPU raster — %1").arg(r.detail);
    if (r.verdict == 1)
        return r.renderer.isEmpty() ? QStringLiteral("GPU (self-test passed)")
                                    : QStringLiteral("GPU (%1)").arg(r.renderer);
    return state().running ? QStringLiteral("CPU raster — GPU self-test running…")
                           : QStringLiteral("CPU raster — GPU self-test pending");
}

// Each step needs the one before it: surface, context, make-current, then the Skia objects. A
// stage is written only after its step succeeded, so the last line of the trail names the last
// call that returned. The locals are never destroyed, because every path ends in childExit().
void GpuProbe::runProbeProcess() {
    g_childDir = qEnvironmentVariable(kProbeDirEnv);
    if (g_childDir.isEmpty()) // started by hand: where the entry put its own stage lines
        g_childDir = qEnvironmentVariable("TEMP");
    if (g_childDir.isEmpty())
        g_childDir = QDir::tempPath();
    stage("probe-enter");
    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    if (!surface.isValid())
        fail("no-offscreen-surface");
    stage("offscreen-surface-ok");
    QOpenGLContext gl;
    gl.setFormat(QSurfaceFormat::defaultFormat());
    if (!gl.create())
        fail("gl-context-create-failed");
    stage("gl-context-created");
    if (!gl.makeCurrent(&surface))
        fail("gl-makecurrent-failed");
    stage("make-current-ok");
    QString renderer;
    using GetString = const unsigned char* (*)(unsigned int);
    if (const auto getString = reinterpret_cast<GetString>(gl.getProcAddress("glGetString")))
        if (const unsigned char* name = getString(0x1F01))
            renderer = QString::fromLatin1(reinterpret_cast<const char*>(name));
    // Software GL would pass the drawing test, so it is refused by name before anything is
    // rendered.
    if (SkiaGlCanvas::isSoftwareGlRenderer(renderer)) {
        std::printf("GPUPROBE_FAIL software-renderer:%s\n", renderer.toUtf8().constData());
        childExit(2);
    }
    stage(("renderer:" + renderer.toUtf8()).constData());
    sk_sp<const GrGLInterface> iface = GrGLMakeAssembledInterface(nullptr, &qtGlGetProc);
    if (!iface)
        fail("gl-interface-assemble-failed");
    stage("gl-interface-ok");
    sk_sp<GrDirectContext> context = GrDirectContexts::MakeGL(std::move(iface));
    if (!context)
        fail("gr-context-create-failed");
    stage("ganesh-context-ok");
    sk_sp<SkSurface> target =
        SkSurfaces::RenderTarget(context.get(), skgpu::Budgeted::kYes, SkImageInfo::MakeN32Premul(64, 64));
    if (!target)
        fail("gpu-render-target-failed");
    SkCanvas* canvas = target->getCanvas();
    canvas->clear(SK_ColorBLACK);
    canvas->save();
    // Drawing white through an antialiased oval clip exercises clipping, not just a clear.
    canvas->clipRRect(SkRRect::MakeOval(SkRect::MakeWH(64, 64)), SkClipOp::kIntersect, true);
    canvas->drawPaint(SkPaint(SK_ColorWHITE));
    canvas->restore();
    // kYes waits until the GPU has finished; without it the next stage could be written while the
    // driver had yet to run the work.
    context->flushAndSubmit(target.get(), GrSyncCpu::kYes);
    stage("stencil-render-ok");
    {
        QFile file(QDir(g_childDir).filePath(QLatin1String(kRendererFile)));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(renderer.toUtf8());
    }
    stage("exiting");
    childExit(0);
}

void GpuProbe::setWineCheck(bool (*check)()) { state().underWine = check; }

void GpuProbe::setTestHooks(const TestHooks& hooks) { state().hooks = hooks; }

// Keeps the hooks, the Wine check and the stored settings, so the next cached() can still find a
// stored verdict.
void GpuProbe::resetForTest() {
    ProbeState& s = state();
    s.result = {};
    s.known = false;
    s.running = false;
    s.runDir.reset();
    s.started = 0;
    ++s.generation;
}

int GpuProbe::childrenStarted() { return state().started; }
bool GpuProbe::running() { return state().running; }

} // namespace quorvane
