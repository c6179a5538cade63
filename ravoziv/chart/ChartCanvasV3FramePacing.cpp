// The chart's frame pacing: the tick that asks for frames, the crosshair's damaged region and
// the GPU path with its watchdog and its fallback to the CPU raster.
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartSurface.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartNavigation.h"

#include "chart/ChartDrawingTools.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/FrameKey.h"
#include "core/Logging.h"
#include "data/SnapshotStore.h"
#include "render/canvas/SkImage.h"
#include "render/gpu/GpuPolicy.h"
#include "render/gpu/GpuProbe.h"
#include "render/gpu/SkiaGlCanvas.h"

#include <QDateTime>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {
namespace {

const ChartCanvasV3::FramePacing::GpuTestSeam*& chartGpuSeam() {
    static const ChartCanvasV3::FramePacing::GpuTestSeam* seam = nullptr;
    return seam;
}

} // namespace

ChartCanvasV3::FramePacing::FramePacing(ChartCanvasV3& chart) : m_chart(chart) {}

void ChartCanvasV3::FramePacing::start() {
    minuteStamp = QDateTime::currentMSecsSinceEpoch() / 60000;
    frameTimer = new QTimer(&m_chart);
    QObject::connect(frameTimer, &QTimer::timeout, &m_chart, &ChartCanvasV3::onFrameTick);
    frameTimer->start(16);
    printDueTimer = new QTimer(&m_chart);
    printDueTimer->setSingleShot(true);
    printDueTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(printDueTimer, &QTimer::timeout, &m_chart, [this] { printFrameNow(); });
    refreshTickInterval();
}

void ChartCanvasV3::markDirty() {
    m_framePacing->frameDirty = true;
    if (!m_framePacing->foldingPrints)
        m_framePacing->dirtiedSinceComposeAhead = true;
}

void ChartCanvasV3::onFrameTick() { m_framePacing->timerTick(); }

void ChartCanvasV3::refreshFrameTickInterval() { m_framePacing->refreshTickInterval(); }

void ChartCanvasV3::onGpuUnavailable() { m_framePacing->gpuUnavailable(); }

// A print is what the trader watches. Waiting for the timer would hold a print up to an
// interval after a frame that was asked for just before it; a lone print is drawn at once, or a
// few milliseconds after the last frame, which the display then shows at its next refresh. A
// second batch arriving while the first waits for the gap, or a steady stream (kFloodRun frames
// in a row, each within half an interval of the one before), means prints outrun the display:
// from then on the timer paces them, at most one frame an interval, until an interval passes
// without a print. Each frame costs what it cost before; only lone prints get more of them.
void ChartCanvasV3::FramePacing::tickNowForPrints() {
    if (!frameTimer || !frameDirty)
        return;
    printSinceTick = true;
    if (printsFlooding)
        return;
    if (printDueTimer->isActive()) {
        printDueTimer->stop();
        printsFlooding = true;
        return;
    }
    const double gap = std::min(kPrintGapMs, frameIntervalMs);
    const double since = clockMs() - lastFrameAskedAt;
    closePrintFrames = since < 0.5 * frameIntervalMs ? closePrintFrames + 1 : 0;
    if (closePrintFrames >= kFloodRun) {
        closePrintFrames = 0;
        printsFlooding = true;
        return;
    }
    if (since >= gap)
        printFrameNow();
    else
        printDueTimer->start(int(std::ceil(gap - since)));
}

// The timer then counts its next interval from this frame.
void ChartCanvasV3::FramePacing::printFrameNow() {
    frameTimer->start(frameIntervalMs);
    tick();
}

void ChartCanvasV3::FramePacing::timerTick() {
    if (!printSinceTick)
        printsFlooding = false;
    printSinceTick = false;
    tick();
}

void ChartCanvasV3::FramePacing::tick() {
    const int64_t now = m_chart.series().nowMs();
    if (now - lastSecondTickMs >= 1000) {
        lastSecondTickMs = now;
        m_chart.series().refreshLiveFoldGate();
        bool delayed = false, stale = false;
        int delay = 0;
        if (SnapshotStore::instance().chartFeedMeta(m_chart.symbol(), m_chart.series().historyKey(), &delayed, &delay,
                                                    &stale))
            m_chart.series().livePoll().setFeedMeta(delayed, delay, stale);
        if (!m_chart.series().isFilmMode() && m_chart.series().liveBar().foldGate() &&
            m_chart.series().tfDurationMs() >= 1 && m_chart.series().tfDurationMs() <= 86399999)
            m_chart.markDirty();
    }
    if (now / 60000 != minuteStamp) {
        minuteStamp = now / 60000;
        m_chart.markDirty();
    }
    if (perfHudEnabled() && now - lastPerfLogMs >= 2000) {
        lastPerfLogMs = now;
        logPerfLine("tick");
    }
    if (!frameDirty && !cursorDirty && !repaintAgain) {
        ++ticksSkipped;
        return;
    }
    const bool running = m_chart.navigation().interactionRunning();
    if (running) {
        if (now - lastInteractionFrameMs < 16)
            return;
        lastInteractionFrameMs = now;
    }
    static const bool fullPresent = qEnvironmentVariableIsSet("QUORVANE_FULL_PRESENT");
    if (cursorDirty && !frameDirty && !repaintAgain && !running && !gpuActive && !fullPresent) {
        cursorDirty = false;
        ++framesRequested;
        lastFrameAskedAt = clockMs();
        if (m_chart.frameCaches().hasLayerImage())
            m_chart.update(cursorDamageRegion());
        else
            m_chart.update();
        return;
    }
    frameDirty = false;
    cursorDirty = false;
    ++framesRequested;
    lastFrameAskedAt = clockMs();
    // A frame at rest on the CPU (a print, the clock) is composed here, and only where the
    // surface changed is shown: a live print redraws the tail over the snapshot, and copying
    // the whole frame into the window would cost more than drawing it. Moving views, the GPU
    // and a pending resize keep the whole-widget repaint.
    if (!running && !repaintAgain && !gpuActive && !fullPresent && m_chart.isVisible() &&
        m_chart.surface().canComposeAhead()) {
        dirtiedSinceComposeAhead = false;
        m_chart.surface().composeAhead(m_chart.view().layout().viewport);
        return;
    }
    m_chart.update();
}

void ChartCanvasV3::FramePacing::refreshTickInterval() {
    if (!frameTimer)
        return;
    int interval = 16;
    const QScreen* s = m_chart.screen();
    if (s && s->refreshRate() > 1)
        interval = std::clamp(int(std::floor(1000.0 / s->refreshRate())), 6, 32);
    if (interval != frameIntervalMs) {
        frameIntervalMs = interval;
        frameTimer->start(interval);
    }
}

QRegion ChartCanvasV3::FramePacing::cursorDamageRegion() {
    const int W = m_chart.width() - 1, H = m_chart.height() - 1;
    QRegion region;
    const auto add = [&region](int l, int t, int r, int b) { region += QRect(QPoint(l, t), QPoint(r, b)); };
    add(0, 0, W, 29);
    add(W - 73, 0, W, H);
    add(0, 24, 419, H + 24);
    const int r = int(std::ceil(std::max(m_chart.view().layout().slotWidth, 8.0f))) + 30;
    const QPoint pointer = m_chart.view().pointer();
    const auto around = [&](int x, int y) {
        add(x - r, 0, x + r - 1, H);
        add(0, y - 20, W, y + 19);
        add(x - 60, y - 60, x + 359, y + 279);
    };
    if (pointer.x() >= 0 && pointer.y() >= 0)
        around(pointer.x(), pointer.y());
    if (lastCursorX >= 0 && lastCursorY >= 0)
        around(lastCursorX, lastCursorY);
    lastCursorX = pointer.x();
    lastCursorY = pointer.y();
    return region.intersected(QRect(QPoint(0, 0), QPoint(W, H)));
}

// ---------------------------------------------------------------- resizing

// ---------------------------------------------------------------- GPU path

void ChartCanvasV3::FramePacing::setGpuTestSeam(const GpuTestSeam* seam) { chartGpuSeam() = seam; }

void ChartCanvasV3::FramePacing::maybeStartGpuRender() {
    if (gpuHost || gpuActive || !m_chart.isVisible())
        return;
    const GpuTestSeam* seam = chartGpuSeam();
    const bool policyAllows = seam ? seam->policyAllows : GpuPolicy::instance().gpuAllowed;
    QSettings settings;
    const int mode = settings.value(QStringLiteral("render/gpu_mode"), 2).toInt();
    const bool forced = qgetenv("QUORVANE_GPU") == "1";
    if (mode == 0 && !forced)
        return;
    QString reason;
    bool start = false;
    if (forced) {
        reason = QStringLiteral("QUORVANE_GPU=1 force");
        start = policyAllows;
    } else {
        if (settings.value(QStringLiteral("render/gpu_init_crashed"), false).toBool()) {
            logFormatted(LogLevel::Warn, "chartv3: prior GL-init crash flag set -> CPU raster");
            return;
        }
        if (!policyAllows) {
            reason = GpuPolicy::instance().summary;
        } else {
            const GpuProbe::Result verdict = GpuProbe::cached();
            reason = verdict.detail;
            if (verdict.verdict == 0)
                GpuProbe::ensureProbeAsync();
            start = verdict.verdict == 1;
        }
    }
    if (!start) {
        logFormatted(LogLevel::Info, "chartv3 [{}]: GPU not used -> CPU raster ({})", m_chart.symbol().toStdString(),
                     reason.toStdString());
        return;
    }
    // Written and flushed before any GL call, so a crash inside the driver leaves it set.
    settings.setValue(QStringLiteral("render/gpu_init_crashed"), true);
    settings.sync();
    gpuStarting = true;
    gpuStartFailed = false;
    gpuHost = seam && seam->makeHost ? seam->makeHost(m_chart) : new SkiaGlCanvas(&m_chart, &m_chart);
    if (gpuHost && !gpuStartFailed) {
        gpuHost->setGeometry(m_chart.rect());
        // Grabbing forces the GL initialisation and a first render; the image is not needed.
        if (auto* gl = qobject_cast<SkiaGlCanvas*>(gpuHost))
            gl->grabFramebuffer();
    }
    gpuStarting = false;
    if (gpuStartFailed || !gpuHost) {
        delete gpuHost;
        gpuHost = nullptr;
        return;
    }
    gpuActive = true;
    gpuHost->show();
    logFormatted(LogLevel::Info, "chartv3 [{}]: GPU render ON ({})", m_chart.symbol().toStdString(),
                 reason.toStdString());
    QTimer::singleShot(1500, &m_chart, [this] {
        const GpuTestSeam* hooks = chartGpuSeam();
        const auto* gl = qobject_cast<const SkiaGlCanvas*>(gpuHost);
        const bool presented =
            gpuHost && (hooks && hooks->presented ? hooks->presented(gpuHost) : gl && gl->presented());
        if (presented) {
            QSettings s;
            s.setValue(QStringLiteral("render/gpu_init_crashed"), false);
        } else if (gpuHost && gpuActive) {
            logFormatted(LogLevel::Warn,
                         "chartv3 [{}]: GPU first-frame watchdog fired (no present in 1.5s) -> reverting to CPU raster",
                         m_chart.symbol().toStdString());
            gpuUnavailable();
        }
    });
}

// After a revert the next CPU paint composes everything from scratch: the base key is reset and
// the base snapshot dropped, so nothing composed before the GPU took over is shown again.
void ChartCanvasV3::FramePacing::gpuUnavailable() {
    if (gpuStarting) {
        gpuStartFailed = true;
        return;
    }
    if (!gpuActive)
        return;
    logFormatted(LogLevel::Warn, "chartv3 [{}]: GPU path unavailable -> reverting to CPU raster",
                 m_chart.symbol().toStdString());
    gpuActive = false;
    if (gpuHost) {
        gpuHost->hide();
        gpuHost->deleteLater();
        gpuHost = nullptr;
    }
    m_chart.frameCaches().forgetComposedFrame();
    m_chart.drawings().dropLevelsSnapshot();
    m_chart.markDirty();
    m_chart.update();
}

void ChartCanvasV3::FramePacing::fitGpuHost() {
    if (gpuHost)
        gpuHost->setGeometry(m_chart.rect());
}

void ChartCanvasV3::FramePacing::drawAsMoving(const std::function<void()>& paint) {
    const bool keepInteracting = interacting, keepAnimating = rangeAnimating;
    interacting = true;
    rangeAnimating = true;
    paint();
    interacting = keepInteracting;
    rangeAnimating = keepAnimating;
}

} // namespace quorvane
