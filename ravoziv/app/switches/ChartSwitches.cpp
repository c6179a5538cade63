// The chart's self-test switches; see ChartSwitches.h.
#include "app/switches/ChartSwitches.h"

#include "chart/Chart.h"
#include "chart/ChartLivePoll.h"
#include "core/Logging.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"
#include "render/canvas/GrDirectContext.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkSurface.h"
#include "render/gpu/SkiaGlCanvas.h"
#include "render/gpu/SkiaGlCanvasOwner.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quorvane::switches {

namespace {

// Arguments of one cadence decision, with times and bar length in milliseconds. A bar of 0 stands
// for a family without a clock, and a first poll has `lastPoll` 0 and `lastBucket` -1.
// `lastBucket` is a bar index: 1789999210000 / 60000 rounds down to 29833320.
struct ChartPollCall {
    int64_t now, bar, lastPoll, lastBucket;
    int trades;
};

// A row with a second time pins a threshold from both sides: the poll must be refused just before
// it and granted at it. A row without one only has to be due at its own time.
struct ChartPollCheck {
    const char* label;
    ChartPollCall first; // must be due when `second` is absent, else not due
    bool hasSecond;
    int64_t secondNow; // the same call a little later, which must be due
};

// The 1m row asks 2.9 s and then 3.0 s after the last poll. In the bucket-roll row just 1 s has
// passed, but 1789999261500 lies in bucket 29833321 while the last one polled was 29833320, so it
// is due even without trades. The waits of 3 s and 15 s are a twentieth of their bars; the same
// share of an hour would be 180 s, which is where the 30 s cap shows.
constexpr ChartPollCheck kChartPollChecks[] = {
    {"first poll is always due", {1789999210000, 60000, 0, -1, 0}, false, 0},
    {"clockless bar families keep the 2 s cadence", {1789999211900, 0, 1789999210000, -1, 5}, true, 1789999212000},
    {"1m inside a bucket, trading: every 3 s", {1789999212900, 60000, 1789999210000, 29833320, 9}, true, 1789999213000},
    {"a bucket roll is due at once, traded or not", {1789999261500, 60000, 1789999260500, 29833320, 0}, false, 0},
    {"5m with no trades: a one-minute heartbeat",
     {1789999240000, 300000, 1789999210000, 5966664, 0},
     true,
     1789999270000},
    {"5m trading: every 15 s", {1789999224000, 300000, 1789999210000, 5966664, 3}, true, 1789999225000},
    {"1h trading: capped at 30 s", {1789999239000, 3600000, 1789999210000, 497222, 3}, true, 1789999240000},
};

// The time is passed apart from the call so that one row can be asked at two moments; `c.now` is
// not read here. The trade count matters only as zero or not zero.
bool chartPollDue(const ChartPollCall& c, int64_t now) {
    return ChartLivePoll::livePollDue(now, c.bar, c.lastPoll, c.lastBucket, c.trades != 0);
}

// The widget, the CPU surface and the GPU surface all take this size, which the pixel-by-pixel
// comparison relies on.
constexpr int kGpuToolW = 1440, kGpuToolH = 860, kGpuToolFrames = 120;

// Every line of the tool: standard error, the log, and in parity mode the report file.
struct GpuToolOut {
    // Empty means no report file, as in the smoke run; the other two outputs are written
    // regardless.
    QString reportPath;
    void line(const QString& text) const {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        logFormatted(LogLevel::Info, "{}", text.toStdString());
        // Opening, appending and closing per line keeps what was already reported if a later
        // graphics call brings the process down. An existing report is extended, not replaced.
        if (!reportPath.isEmpty()) {
            QFile f(reportPath);
            if (f.open(QIODevice::Append))
                f.write(text.toUtf8() + "\n");
        }
    }
};

double gpuToolPercentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto i = std::clamp<long>(std::lround(p / 100.0 * double(samples.size() - 1)), 0, long(samples.size()) - 1);
    return samples[size_t(i)];
}

// Draws the same chart scene on a CPU surface (parity only) and then on a GPU surface. The CPU leg
// comes first, so its timing and picture exist even when OpenGL turns out to be unusable. The
// result is the process exit code.
int runGpuTool(bool parity, const QString& prefix) {
    GpuToolOut out;
    if (parity)
        out.reportPath = prefix + QStringLiteral("_report.txt");
    const QString payloadPath = qEnvironmentVariable("QUORVANE_GPU_JSON");
    out.line(QStringLiteral("QUORVANE_GPU tool: platform=%1 payload=%2")
                 .arg(QGuiApplication::platformName(), payloadPath.isEmpty() ? QStringLiteral("(none)") : payloadPath));
    // The payload goes into the store before the chart is created. Without the variable, or when
    // the file cannot be opened, the chart runs on whatever it draws with no payload.
    if (!payloadPath.isEmpty()) {
        QFile f(payloadPath);
        if (f.open(QIODevice::ReadOnly))
            SnapshotStore::instance().ingestChartJson(QStringLiteral("ES"), QStringLiteral("tpo"), f.readAll());
    }
    EngineHandle engine;
    const std::unique_ptr<QWidget> chart(makeChart(&engine)->widget());
    // The chart paints its scene through the owner side of its GL canvas.
    auto* scene = dynamic_cast<SkiaGlCanvasOwner*>(chart.get());
    // With this attribute `show()` still runs the normal show and layout handling, but no window
    // appears on the screen.
    chart->setAttribute(Qt::WA_DontShowOnScreen);
    chart->resize(kGpuToolW, kGpuToolH);
    chart->show();
    // Lets the queued show, resize and layout events run, so that they do not fall into the timed
    // frames.
    for (int i = 0; i < 12; ++i)
        QCoreApplication::processEvents();

    // Draws the scene repeatedly on one surface and returns the milliseconds of each frame.
    // `after` runs inside the timed span, which is how the GPU leg gets its flush counted. The
    // surface is left holding the last frame, and that is what parity compares.
    const auto timedFrames = [&](SkSurface* surface, const std::function<void()>& after) {
        std::vector<double> ms;
        for (int i = 0; i < kGpuToolFrames; ++i) {
            QElapsedTimer t;
            t.start();
            scene->renderScene(surface->getCanvas());
            if (after)
                after();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        return ms;
    };
    QImage cpuImage;
    if (parity) {
        sk_sp<SkSurface> cpu = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(kGpuToolW, kGpuToolH));
        const std::vector<double> ms = timedFrames(cpu.get(), {});
        // Painting has to be ended before the snapshot is taken. Converting to ARGB32
        // premultiplied here and in the GPU leg gives both images the same 32-bit pixel layout.
        cpu->endPainting();
        cpuImage = cpu->makeImageSnapshot()->qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const bool saved = cpuImage.save(prefix + QStringLiteral("_cpu.png"));
        out.line(QStringLiteral("CPU raster leg: frames=%1 p50=%2ms p95=%3ms png=%4")
                     .arg(kGpuToolFrames)
                     .arg(gpuToolPercentile(ms, 50), 0, 'f', 2)
                     .arg(gpuToolPercentile(ms, 95), 0, 'f', 2)
                     .arg(saved ? QStringLiteral("saved") : QStringLiteral("FAILED")));
    }
    // Reports the reason and hands back 2, so each failed setup step can return it directly. That
    // keeps a machine without usable OpenGL apart from a parity failure, which is 3.
    const auto unavailable = [&](const QString& reason) {
        out.line(QStringLiteral("GPU GL leg UNAVAILABLE: %1").arg(reason));
        out.line(
            QStringLiteral("(expected on the GPU-less dev VPS \u2014 run this tool on the founder's GPU machine for "
                           "real numbers)"));
        return 2;
    };
    QSurfaceFormat format;
    format.setStencilBufferSize(8);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create())
        return unavailable(
            QStringLiteral("QOpenGLContext::create() failed \u2014 the '%1' Qt platform exposes no OpenGL "
                           "on this box")
                .arg(QGuiApplication::platformName()));
    // An offscreen surface lets the context become current without a window. It takes the format
    // the context really obtained, which may differ from the one requested.
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid())
        return unavailable(QStringLiteral("QOffscreenSurface invalid"));
    if (!context.makeCurrent(&surface))
        return unavailable(QStringLiteral("QOpenGLContext::makeCurrent failed"));
    // `glGetString` needs a current context, so the renderer can be asked for only after
    // `makeCurrent` has succeeded.
    const QString renderer =
        QString::fromLatin1(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
    // Only the presence of the variable is tested, so setting it to 0 or to nothing also lets a
    // software renderer through.
    if (SkiaGlCanvas::isSoftwareGlRenderer(renderer) && !qEnvironmentVariableIsSet("QUORVANE_GPU_ALLOW_SOFTWARE"))
        return unavailable(QStringLiteral("software GL '%1' blocklisted (set QUORVANE_GPU_ALLOW_SOFTWARE=1 for "
                                          "architecture validation only \u2014 NEVER a perf claim)")
                               .arg(renderer));
    // This binds to whichever GL context is current on this thread, hence its place after
    // `makeCurrent`.
    sk_sp<GrDirectContext> gr = SkiaGlCanvas::makeGaneshGlForCurrentContext();
    if (!gr)
        return unavailable(QStringLiteral("GrDirectContexts::MakeGL failed on '%1'").arg(renderer));
    sk_sp<SkSurface> gpu =
        SkSurfaces::RenderTarget(gr.get(), skgpu::Budgeted::kNo,
                                 SkImageInfo::Make(kGpuToolW, kGpuToolH, kRGBA_8888_SkColorType, kPremul_SkAlphaType));
    if (!gpu) {
        out.line(QStringLiteral("GPU GL leg: Ganesh RenderTarget surface FAILED on '%1'").arg(renderer));
        return 2;
    }
    // Drawing on the GPU surface mostly records commands. Flushing and waiting for the GPU within
    // each frame makes the time cover the rendering itself; without the wait the figures would be
    // far too small.
    const std::vector<double> ms = timedFrames(gpu.get(), [&] { gr->flushAndSubmit(gpu.get(), GrSyncCpu::kYes); });
    out.line(QStringLiteral("GPU GL leg: renderer='%1' frames=%2 p50=%3ms p95=%4ms (scene+flush, CPU-synced)")
                 .arg(renderer)
                 .arg(kGpuToolFrames)
                 .arg(gpuToolPercentile(ms, 50), 0, 'f', 2)
                 .arg(gpuToolPercentile(ms, 95), 0, 'f', 2));
    int code = 0;
    if (parity) {
        gpu->endPainting();
        const sk_sp<SkImage> shot = gpu->makeImageSnapshot();
        // A failed read-back returns 2 and not 3, since no pixels were compared.
        if (!shot || shot->qimage().isNull()) {
            out.line(QStringLiteral("GPU leg: readPixels FAILED"));
            code = 2;
        } else {
            const QImage gpuImage = shot->qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            gpuImage.save(prefix + QStringLiteral("_gpu.png"));
            int maxDelta = 0;
            long differing = 0, over = 0;
            for (int y = 0; y < kGpuToolH; ++y) {
                const auto* a = reinterpret_cast<const uint32_t*>(cpuImage.constScanLine(y));
                const auto* b = reinterpret_cast<const uint32_t*>(gpuImage.constScanLine(y));
                for (int x = 0; x < kGpuToolW; ++x) {
                    if (a[x] == b[x])
                        continue;
                    ++differing;
                    int d = 0;
                    // Compares the four bytes of the pixel one at a time, alpha included, and
                    // keeps the largest gap. 0xFF102030 against 0xFF142030 gives 4: the pixel
                    // counts as differing but stays within the tolerance of 16.
                    for (int c = 0; c < 4; ++c)
                        d = std::max(d, std::abs(int((a[x] >> (8 * c)) & 0xFF) - int((b[x] >> (8 * c)) & 0xFF)));
                    maxDelta = std::max(maxDelta, d);
                    over += d > 16;
                }
            }
            const double total = double(kGpuToolW) * kGpuToolH;
            // The two limits catch different things. Up to just under 2% of the 1238400 pixels may
            // differ slightly, so 24767 pass and 24768 fail, while a single pixel with a channel
            // more than 16 off fails the run by itself.
            const bool pass = differing / total * 100 < 2.0 && over == 0;
            out.line(QStringLiteral(
                         "parity: maxDelta=%1/channel differing=%2px (%3%) over-tolerance(>16)=%4px (%5%) -> %6")
                         .arg(maxDelta)
                         .arg(differing)
                         .arg(differing / total * 100, 0, 'f', 3)
                         .arg(over)
                         .arg(over / total * 100, 0, 'f', 3)
                         .arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL")));
            code = pass ? 0 : 3;
        }
    }
    // The surface goes first, while its GL context is still current. Abandoning the Skia context
    // then keeps it from making GL calls later, when `doneCurrent` has already released the
    // context.
    gpu.reset();
    gr->abandonContext();
    context.doneCurrent();
    return code;
}

} // namespace

// A GPU chart writes its renderer flags into the settings store when it closes.
int runGpuSmoke(const SelfTestRun& run) {
    // Held in a local until the return, so it is still alive when the chart is destroyed at the
    // end of `runGpuTool`.
    const auto store = enterHarnessRun(run.app, QStringLiteral("gpusmoke"), HarnessIsolation::TemporarySettings);
    return runGpuTool(false, QString());
}

int runGpuParity(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("gpuparity"), HarnessIsolation::TemporarySettings);
    return runGpuTool(true, run.value);
}

int runChartPollTest(const SelfTestRun&) {
    int fails = 0;
    for (const ChartPollCheck& check : kChartPollChecks) {
        // The refusal is tested as well as the grant, because a rule that always answered "due"
        // would otherwise pass the whole table.
        bool ok;
        if (!check.hasSecond)
            ok = chartPollDue(check.first, check.first.now);
        else
            ok = !chartPollDue(check.first, check.first.now) && chartPollDue(check.first, check.secondNow);
        fails += ok ? 0 : 1;
        std::fprintf(stderr, "chartpoll: %s %s\n", ok ? "PASS" : "FAIL", check.label);
    }
    std::fprintf(stderr, "CHARTPOLLTEST fails=%d\n", fails);
    return fails;
}

} // namespace quorvane::switches
