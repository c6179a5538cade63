// The chart's frame pacing: the tick that asks for frames, the crosshair's damaged region and
// the GPU path with its watchdog and its fallback to the CPU raster.
#include "chart/ChartFramePacing.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartSurface.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "chart/ChartNavigation.h"

#include "chart/ChartDrawingTools.h"
#include "chart/ChartFrameCaches.h"
#include "chart/FrameKey.h"
#include "core/FrameClock.h"
#include "core/Logging.h"
#include "data/SnapshotStore.h"
#include "render/canvas/SkImage.h"
#include "render/gpu/GpuPolicy.h"
#include "render/gpu/GpuProbe.h"
#include "render/gpu/SkiaGlCanvas.h"

#include <QDateTime>
#include <QRect>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {
namespace {

const ChartFramePacing::GpuTestSeam*& chartGpuSeam() {
    static const ChartFramePacing::GpuTestSeam* seam = nullptr;
    return seam;
}

} // namespace

ChartFramePacing::ChartFramePacing(ChartCanvasV3& chart) : m_chart(chart) {}

void ChartFramePacing::start() {
    m_minuteStamp = QDateTime::currentMSecsSinceEpoch() / 60000;
    m_frameTimer = new FrameTimer(&m_chart);
    QObject::connect(m_frameTimer, &FrameTimer::timeout, &m_chart, [this] { timerTick(); });
    m_frameTimer->start(16);
    m_printDueTimer = new QTimer(&m_chart);
    m_printDueTimer->setSingleShot(true);
    m_printDueTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_printDueTimer, &QTimer::timeout, &m_chart, [this] { printFrameNow(); });
    // The wake that stands for the clock's next second or minute comes on the first frame after
    // it, not within a coarse timer's twentieth of its wait.
    m_wakeTimer = new FrameTimer(&m_chart);
    m_wakeTimer->setSingleShot(true);
    QObject::connect(m_wakeTimer, &FrameTimer::timeout, &m_chart, [this] { wakeTimerFired(); });
    keepFramesFor(m_frameIntervalMs);
    refreshTickInterval();
}

void ChartFramePacing::keepFramesFor(int intervalMs) {
    const bool onFrames = frames::paceKeepsToFrames(intervalMs);
    m_frameTimer->setOnFrames(onFrames);
    m_wakeTimer->setOnFrames(onFrames);
}

void ChartCanvasV3::markDirty() { m_framePacing->noteDirty(); }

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
void ChartFramePacing::tickNowForPrints() {
    if (!m_frameTimer || !m_frameDirty)
        return;
    m_printSinceTick = true;
    if (m_printsFlooding)
        return;
    if (m_printDueTimer->isActive()) {
        m_printDueTimer->stop();
        m_printsFlooding = true;
        return;
    }
    const double gap = std::min(kPrintGapMs, m_frameIntervalMs);
    const double since = clockMs() - m_lastFrameAskedAt;
    m_closePrintFrames = since < 0.5 * m_frameIntervalMs ? m_closePrintFrames + 1 : 0;
    if (m_closePrintFrames >= kFloodRun) {
        m_closePrintFrames = 0;
        m_printsFlooding = true;
        return;
    }
    if (since >= gap)
        printFrameNow();
    else
        m_printDueTimer->start(int(std::ceil(gap - since)));
}

// The timer then counts its next interval from this frame.
void ChartFramePacing::printFrameNow() {
    m_parked = false;
    m_wakeTimer->stop();
    m_frameTimer->start(m_frameIntervalMs);
    tick();
}

// A desk that sits still (a closed market, a quiet symbol, a chart in a hidden tab) asks for no
// frame between the countdown's seconds: a display-rate timer would wake the window's thread
// sixty times a second for nothing.
void ChartFramePacing::park(int64_t now) {
    if (!m_frameTimer)
        return;
    if (!m_parked) {
        m_parked = true;
        m_frameTimer->stop();
    }
    int64_t wait = std::min(m_lastSecondTickMs + 1000 - now, (now / 60000 + 1) * 60000 - now);
    if (perfHudEnabled())
        wait = std::min(wait, m_lastPerfLogMs + 2000 - now);
    m_wakeTimer->start(int(std::clamp<int64_t>(wait, 1, 1000)));
}

void ChartFramePacing::wake() {
    m_parked = false;
    if (!m_frameTimer)
        return;
    m_wakeTimer->stop();
    if (m_ticking) {
        m_frameTimer->start(m_frameIntervalMs);
        return;
    }
    const double due = m_lastFrameAskedAt + m_frameIntervalMs - clockMs();
    m_wakeTimer->start(std::clamp(int(std::ceil(due)), 0, m_frameIntervalMs));
}

void ChartFramePacing::wakeTimerFired() {
    if (!m_parked)
        m_frameTimer->start(m_frameIntervalMs);
    timerTick();
}

bool ChartFramePacing::nothingDue() const {
    return !m_frameDirty && !m_cursorDirty && !m_repaintAgain && !m_printsFlooding &&
           !(m_printDueTimer && m_printDueTimer->isActive()) && !m_chart.navigation().interactionRunning();
}

void ChartFramePacing::setAnotherFrame(bool on) {
    const bool was = m_repaintAgain;
    m_repaintAgain = on;
    if (on) {
        if (m_parked)
            wake();
        return;
    }
    // A tick under way parks by itself once its frame is asked for.
    if (was && m_frameTimer && !m_parked && !m_ticking && nothingDue())
        park(m_chart.series().nowMs());
}

void ChartFramePacing::timerTick() {
    ++m_ticks;
    if (!m_printSinceTick)
        m_printsFlooding = false;
    m_printSinceTick = false;
    tick();
}

void ChartFramePacing::tick() {
    m_ticking = true;
    const auto ticked = qScopeGuard([this] { m_ticking = false; });
    const int64_t now = m_chart.series().nowMs();
    if (now - m_lastSecondTickMs >= 1000) {
        m_lastSecondTickMs = now;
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
    if (now / 60000 != m_minuteStamp) {
        m_minuteStamp = now / 60000;
        m_chart.markDirty();
    }
    if (perfHudEnabled() && now - m_lastPerfLogMs >= 2000) {
        m_lastPerfLogMs = now;
        logPerfLine("tick");
    }
    if (!m_frameDirty && !m_cursorDirty && !m_repaintAgain) {
        ++m_ticksSkipped;
        park(now);
        return;
    }
    const bool running = m_chart.navigation().interactionRunning();
    if (running) {
        if (now - m_lastInteractionFrameMs < 16)
            return;
        m_lastInteractionFrameMs = now;
    }
    static const bool fullPresent = qEnvironmentVariableIsSet("QUORVANE_FULL_PRESENT");
    if (m_cursorDirty && !m_frameDirty && !m_repaintAgain && !running && !m_gpuActive && !fullPresent) {
        m_cursorDirty = false;
        ++m_framesRequested;
        m_lastFrameAskedAt = clockMs();
        if (m_chart.frameCaches().hasLayerImage())
            m_chart.update(cursorDamageRegion());
        else
            m_chart.update();
        parkWhenIdle(now);
        return;
    }
    m_frameDirty = false;
    m_cursorDirty = false;
    ++m_framesRequested;
    m_lastFrameAskedAt = clockMs();
    // A frame at rest on the CPU (a print, the clock) is composed here, and only where the
    // surface changed is shown: a live print redraws the tail over the snapshot, and copying
    // the whole frame into the window would cost more than drawing it. Moving views, the GPU
    // and a pending resize keep the whole-widget repaint.
    if (!running && !m_repaintAgain && !m_gpuActive && !fullPresent && m_chart.isVisible() &&
        m_chart.surface().canComposeAhead()) {
        m_dirtiedSinceComposeAhead = false;
        m_chart.surface().composeAhead(m_chart.view().layout().viewport);
        parkWhenIdle(now);
        return;
    }
    m_chart.update();
    parkWhenIdle(now);
}

// The frame just asked for is the last one due: the display-rate timer stops now instead of
// waking once more to find the chart clean. Whatever the frame's paint or a later print asks for
// wakes it on the pace of a timer that never stopped.
void ChartFramePacing::parkWhenIdle(int64_t now) {
    if (nothingDue())
        park(now);
}

double ChartFramePacing::stepPrepareClock(double now) {
    const double dt = m_prepareStepForTest > 0 ? m_prepareStepForTest
                      : m_lastPrepareMs > 0    ? now - m_lastPrepareMs
                                               : 16.0;
    m_lastPrepareMs = now;
    return std::clamp(dt, 0.0, 100.0) / 1000.0;
}

bool ChartFramePacing::noteMotion(double now, bool moving) {
    if (moving)
        m_lastInteractionMs = now;
    m_interacting = now - m_lastInteractionMs < 250;
    return m_interacting;
}

bool ChartFramePacing::staleHistoryAskDue(int64_t nowMs) {
    if (nowMs - m_lastStaleHistoryMs <= 30000)
        return false;
    m_lastStaleHistoryMs = nowMs;
    return true;
}

bool ChartFramePacing::printWaitsForGap() const { return m_printDueTimer && m_printDueTimer->isActive(); }

void ChartFramePacing::setFrameIntervalForTest(int ms) {
    m_frameIntervalMs = ms;
    if (m_frameTimer)
        keepFramesFor(ms);
    if (m_frameTimer && !m_parked)
        m_frameTimer->start(ms);
}

void ChartFramePacing::refreshTickInterval() {
    if (!m_frameTimer)
        return;
    int interval = 16;
    const QScreen* s = m_chart.screen();
    if (s && s->refreshRate() > 1)
        interval = std::clamp(int(std::floor(1000.0 / s->refreshRate())), 6, 32);
    if (interval != m_frameIntervalMs) {
        m_frameIntervalMs = interval;
        keepFramesFor(interval);
        if (!m_parked)
            m_frameTimer->start(interval);
    }
}

QRegion ChartFramePacing::cursorDamageRegion() {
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
    if (m_lastCursorX >= 0 && m_lastCursorY >= 0)
        around(m_lastCursorX, m_lastCursorY);
    // The crosshair the window shows may have been drawn by a frame of prints since the last
    // cursor frame: where the pointer was for the surface's last frame is taken away too.
    const QPoint shown = m_chart.surface().composedPointer();
    if (shown.x() >= 0 && shown.y() >= 0 && shown != pointer && shown != QPoint(m_lastCursorX, m_lastCursorY))
        around(shown.x(), shown.y());
    m_lastCursorX = pointer.x();
    m_lastCursorY = pointer.y();
    return region.intersected(QRect(QPoint(0, 0), QPoint(W, H)));
}

// ---------------------------------------------------------------- resizing

// ---------------------------------------------------------------- GPU path

void ChartFramePacing::setGpuTestSeam(const GpuTestSeam* seam) { chartGpuSeam() = seam; }

void ChartFramePacing::maybeStartGpuRender() {
    if (m_gpuHost || m_gpuActive || !m_chart.isVisible())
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
    m_gpuStarting = true;
    m_gpuStartFailed = false;
    m_gpuHost = seam && seam->makeHost ? seam->makeHost(m_chart) : new SkiaGlCanvas(&m_chart, &m_chart);
    if (m_gpuHost && !m_gpuStartFailed) {
        m_gpuHost->setGeometry(m_chart.rect());
        // Grabbing forces the GL initialisation and a first render; the image is not needed.
        if (auto* gl = qobject_cast<SkiaGlCanvas*>(m_gpuHost))
            gl->grabFramebuffer();
    }
    m_gpuStarting = false;
    if (m_gpuStartFailed || !m_gpuHost) {
        delete m_gpuHost;
        m_gpuHost = nullptr;
        return;
    }
    m_gpuActive = true;
    m_gpuHost->show();
    logFormatted(LogLevel::Info, "chartv3 [{}]: GPU render ON ({})", m_chart.symbol().toStdString(),
                 reason.toStdString());
    QTimer::singleShot(1500, &m_chart, [this] {
        const GpuTestSeam* hooks = chartGpuSeam();
        const auto* gl = qobject_cast<const SkiaGlCanvas*>(m_gpuHost);
        const bool presented =
            m_gpuHost && (hooks && hooks->presented ? hooks->presented(m_gpuHost) : gl && gl->presented());
        if (presented) {
            QSettings s;
            s.setValue(QStringLiteral("render/gpu_init_crashed"), false);
        } else if (m_gpuHost && m_gpuActive) {
            logFormatted(LogLevel::Warn,
                         "chartv3 [{}]: GPU first-frame watchdog fired (no present in 1.5s) -> reverting to CPU raster",
                         m_chart.symbol().toStdString());
            gpuUnavailable();
        }
    });
}

// After a revert the next CPU paint composes everything from scratch: the base key is reset and
// the base snapshot dropped, so nothing composed before the GPU took over is shown again.
void ChartFramePacing::gpuUnavailable() {
    if (m_gpuStarting) {
        m_gpuStartFailed = true;
        return;
    }
    if (!m_gpuActive)
        return;
    logFormatted(LogLevel::Warn, "chartv3 [{}]: GPU path unavailable -> reverting to CPU raster",
                 m_chart.symbol().toStdString());
    m_gpuActive = false;
    if (m_gpuHost) {
        m_gpuHost->hide();
        m_gpuHost->deleteLater();
        m_gpuHost = nullptr;
    }
    m_chart.frameCaches().forgetComposedFrame();
    m_chart.drawings().dropLevelsSnapshot();
    m_chart.markDirty();
    m_chart.update();
}

void ChartFramePacing::fitGpuHost() {
    if (m_gpuHost)
        m_gpuHost->setGeometry(m_chart.rect());
}

void ChartFramePacing::drawAsMoving(const std::function<void()>& paint) {
    const bool keepInteracting = m_interacting, keepAnimating = m_rangeAnimating;
    m_interacting = true;
    m_rangeAnimating = true;
    paint();
    m_interacting = keepInteracting;
    m_rangeAnimating = keepAnimating;
}

} // namespace quorvane
