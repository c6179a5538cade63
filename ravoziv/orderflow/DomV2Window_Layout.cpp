// The ladder's geometry: the order strip's place, the raster surface and how it
// follows resizes without reallocating during a drag, the GPU canvas with its crash flag and
// first-frame watchdog, and the row window that maps rows to prices.
#include <QEvent>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QSettings>
#include <QTimer>

#include <cmath>

#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/Translation.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomRowGeometry.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "render/canvas/SkSurface.h"
#include "render/gpu/GpuPolicy.h"
#include "render/gpu/GpuProbe.h"
#include "render/gpu/SkiaGlCanvas.h"

namespace quorvane {

// Sizes the drawing surface to the widget and keeps rows, prices and repaints in step with it. A
// resize enters through resizeEvent, which either calls applyDeferredResize at once or restarts a
// timer for it; that method remakes the surface and clears layoutValid, so the row layout counts
// as stale. maybeStartGpuRender puts a child canvas over the same area and onGpuUnavailable takes
// it away again, with gpuCanvas and gpuActive as their shared state. rebuildLadderWindow derives
// the row prices from centerPrice, scrollTicks and rowStep(), so it has to run after a scroll for
// the rows to match.
SkiaGlCanvas* DomV2Window::gpuCanvas() const { return m_d->gpuCanvas.data(); }

// With the order buttons on, the bottom 24 pixels belong to their strip: a window 600 pixels high
// leaves a canvas of 576. The result can be zero or negative in a very low window, which
// applyDeferredResize handles.
int DomV2Window::State::canvasHeight() const { return ticket.uiEnabled() ? owner->height() - 24 : owner->height(); }

// Draws at once only when the raster surface exists and already has the widget's size. With the
// GPU canvas active, the window hidden or a resize still pending, it just asks Qt to repaint the
// canvas area.
void DomV2Window::State::repaintCanvas() {
    const int ch = canvasHeight();
    // A CPU frame is drawn now and the widget told only of the tiles it changed: asking for the
    // whole canvas had the paint copy every pixel into the window and the window flush them all.
    if (!(gpuCanvas && gpuActive) && owner->isVisible() && owner->updatesEnabled() && surface.has() &&
        surface.width() == owner->width() && surface.height() == ch) {
        owner->renderScene(surface.canvas());
        surface.endPainting();
        // The change is drawn: the frame tick has nothing left to paint for it, and its timer,
        // armed for it, goes on to the next frame that may be due.
        pacing.needsRepaint = false;
        owner->scheduleFrame();
        const QRegion changed = lastDrawnRegion();
        if (changed.isEmpty()) {
            rowsShown = rowsDrawn; // nothing on screen differs from the frame drawn
            return;
        }
        // Added rather than assigned: Qt may merge several updates into one paint, so the regions
        // of earlier frames that are not yet on screen must stay in the sum.
        pendingShow += changed;
        showPending = true;
        owner->update(changed);
        return;
    }
    owner->update(0, 0, owner->width(), ch);
}

QRegion DomV2Window::State::lastDrawnRegion() const {
    const QRect canvas(0, 0, surface.width(), surface.height());
    // Without a book the frame is the banner, drawn whole.
    if (!market.hasBook || frameKeep.lastWhole())
        return QRegion(canvas);
    QRegion region;
    if (const std::vector<QRect>* kept = frameKeep.lastDrawnSpans()) {
        // setRects neither sorts nor merges, so the spans must already come ordered by y, then x,
        // and without overlap.
        region.setRects(kept->data(), int(kept->size()));
    } else {
        const std::vector<QRect> spans = frameKeep.lastDrawnTiles().spans();
        region.setRects(spans.data(), int(spans.size()));
    }
    return region & canvas;
}

void DomV2Window::buildActionButtons() {
    m_d->buttons.build(this, {[this](bool buy) { onBuySellButton(buy); }, [this] { onCancelButton(); },
                              [this] { onFlattenButton(); }, [this] { onReverseButton(); },
                              [this] { emit hedgingToggleRequested(); }});
}

void DomV2Window::layoutChildButtons() { m_d->buttons.layout(width(), height(), m_d->ticket.uiEnabled()); }

bool DomV2Window::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest)
        layoutChildButtons();
    return QWidget::event(e);
}

// The first resize after a pause of 200 ms or more is applied at once; later ones in the burst
// only restart a 90 ms timer while the painted surface stays in use. With events at 0, 16 and 32
// ms and a frame painted after the first, the last size is applied at about 122 ms. An active GPU
// canvas does not wait.
void DomV2Window::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int newH = m_d->ticket.uiEnabled() ? e->size().height() - 24 : e->size().height();
    if (e->size().width() == m_d->surface.width() && newH == m_d->surface.height() && m_d->surface.has()) {
        if (m_d->resizeTimer)
            m_d->resizeTimer->stop();
        return;
    }
    const int64_t gap = m_d->surface.noteResize(domResizeClockMs());
    if (gap > 199 || !m_d->surface.has() || !m_d->surface.painted() || (m_d->gpuCanvas && m_d->gpuActive)) {
        if (m_d->resizeTimer)
            m_d->resizeTimer->stop();
        applyDeferredResize();
        return;
    }
    if (!m_d->resizeTimer) {
        m_d->resizeTimer = new QTimer(this);
        m_d->resizeTimer->setSingleShot(true);
        connect(m_d->resizeTimer, &QTimer::timeout, this, &DomV2Window::applyDeferredResize);
    }
    m_d->resizeTimer->start(90);
    layoutChildButtons();
    update();
}

void DomV2Window::applyDeferredResize() {
    const int w = width();
    const int h = m_d->canvasHeight();
    if (w == m_d->surface.width() && h == m_d->surface.height() && m_d->surface.has()) {
        update();
        return;
    }
    m_d->surface.setSize(w, h);
    // A size without area is recorded but gets no surface.
    if (w <= 0 || h <= 0) {
        m_d->surface.release();
        return;
    }
    m_d->surface.make(w, h);
    m_d->surface.markUnpainted();
    m_d->rowWin.layoutValid = false;
    layoutChildButtons();
    if (m_d->gpuCanvas)
        m_d->gpuCanvas->setGeometry(0, 0, w, h >= 1 ? h : height());
    update();
}

bool DomV2Window::resizeSettled() const {
    return m_d->surface.has() && m_d->surface.width() == width() && m_d->surface.height() == m_d->canvasHeight();
}

void DomV2Window::syncGpuCanvasGeometry() {
    if (m_d->gpuCanvas)
        m_d->gpuCanvas->setGeometry(0, 0, width(), m_d->surface.height() >= 1 ? m_d->surface.height() : height());
}

// Hiding the order strip also disarms the ladder. The canvas gains or loses 24 pixels while the
// window keeps its size, so no resizeEvent comes and the surface is remade here.
void DomV2Window::setTradingUiEnabled(bool on) {
    if (!m_d->ticket.setUiEnabled(on))
        return;
    if (!on && m_d->ticket.disarm()) {
        emit armedChanged(false);
    }
    m_d->buttons.setShown(on);
    m_d->surface.setSize(width(), on ? height() - 24 : height());
    m_d->surface.make(m_d->surface.width(), m_d->surface.height());
    m_d->surface.markUnpainted();
    m_d->rowWin.layoutValid = false;
    if (on)
        layoutChildButtons();
    syncGpuCanvasGeometry();
    update();
}

void DomV2Window::retryGpuAdoption() { maybeStartGpuRender(); }

// The gates are passed in turn: no canvas yet, window visible, GPU wanted or forced, no crash
// flag, policy allows it, and a probe verdict of 1. Verdict 0 starts a probe instead, and a later
// call, such as retryGpuAdoption, can then succeed. The environment override skips the setting,
// the crash flag and the verdict, but not the policy.
void DomV2Window::maybeStartGpuRender() {
    if (m_d->gpuCanvas || m_d->gpuActive)
        return;
    const GpuPolicy& policy = GpuPolicy::instance();
    const GpuProbe::Result cached = GpuProbe::cached();
    // Started before the visibility check, so a hidden ladder's verdict can be ready by the time
    // it is shown.
    if (policy.gpuAllowed && cached.verdict == 0)
        GpuProbe::ensureProbeAsync();
    if (!isVisible())
        return;
    QSettings settings;
    const bool force = qEnvironmentVariable("QUORVANE_GPU") == QLatin1String("1");
    // A hand-written "off" or "no" keeps the ladder on raster: Qt's own reading takes both as on.
    const bool wanted = prefs::storedFlag(settings.value(QStringLiteral("render/dom_gpu")), cached.verdict == 1);
    if (!force && !wanted)
        return;
    QString reason;
    bool start = false;
    if (!force) {
        if (settings.value(QStringLiteral("render/dom_gpu_init_crashed"), false).toBool()) {
            logFormatted(LogLevel::Warn, "dom v2: prior GL-init crash flag set -> CPU raster");
            return;
        }
        if (policy.gpuAllowed) {
            reason = cached.detail;
            if (cached.verdict == 0)
                GpuProbe::ensureProbeAsync();
            else if (cached.verdict == 1)
                start = true;
        } else {
            reason = policy.summary;
        }
    } else {
        reason = QStringLiteral("QUORVANE_GPU=1 force");
        start = policy.gpuAllowed;
    }
    if (!start) {
        logFormatted(LogLevel::Info, "dom v2 [{}]: GPU not used -> CPU raster ({})", m_d->symbol.toStdString(),
                     reason.toStdString());
        return;
    }
    // Set before GL starts, so a crash inside driver start-up keeps the next launch on raster.
    settings.setValue(QStringLiteral("render/dom_gpu_init_crashed"), true);
    // Flushed now, because a crash would lose a value held only in memory.
    settings.sync();
    auto* canvas = new SkiaGlCanvas(this, this);
    canvas->setGrResourceCacheLimitBytes(50331648);
    m_d->gpuCanvas = canvas;
    m_d->gpuActive = true;
    syncGpuCanvasGeometry();
    canvas->show();
    logFormatted(LogLevel::Info, "dom v2 [{}]: GPU render ON ({})", m_d->symbol.toStdString(), reason.toStdString());
    QPointer<SkiaGlCanvas> watched(canvas);
    QTimer::singleShot(1500, this, [this, watched] {
        // The canvas may have been deleted or replaced within the 1.5 s; this check keeps an old
        // timer from judging a newer canvas.
        if (!watched || m_d->gpuCanvas != watched)
            return;
        if (watched->presented()) {
            // Only a presented frame clears the flag here. After a watchdog fallback it stays set,
            // so the next unforced start stays on raster.
            QSettings().setValue(QStringLiteral("render/dom_gpu_init_crashed"), false);
            return;
        }
        if (m_d->gpuActive) {
            logFormatted(LogLevel::Warn,
                         "dom v2 [{}]: GPU first-frame watchdog fired (no present in 1.5s) -> reverting to CPU raster",
                         m_d->symbol.toStdString());
            onGpuUnavailable();
        }
    });
}

void DomV2Window::onGpuUnavailable() {
    if (!m_d->gpuActive && !m_d->gpuCanvas)
        return;
    logFormatted(LogLevel::Warn, "dom v2 [{}]: GPU path unavailable -> reverting to CPU raster",
                 m_d->symbol.toStdString());
    m_d->gpuActive = false;
    if (m_d->gpuCanvas) {
        m_d->gpuCanvas->hide();
        // deleteLater lets a call that came from the canvas itself return before the object goes;
        // gpuCanvas is cleared at once so that a new start is possible.
        m_d->gpuCanvas->deleteLater();
    }
    m_d->gpuCanvas = nullptr;
    m_d->grid.release();
    m_d->rowWin.layoutValid = false;
    if (m_d->surface.width() > 0 && m_d->surface.height() > 0 && !m_d->surface.has()) {
        m_d->surface.make(m_d->surface.width(), m_d->surface.height());
        m_d->surface.markUnpainted();
    }
    update();
}

// Moves the centre only while the ladder follows the price, is unscrolled and has been centred
// before. The reference is the last trade, else the best bid, else the mid, with 0 meaning no
// price. With a tick of 0.25, a mid of 100.125 rounds to 100.25 before it is snapped to the row
// grid.
void DomV2Window::centreOnMarketForRowCount() {
    if (!m_d->rowWin.followPrice || m_d->rowWin.scrollTicks != 0 || !m_d->rowWin.centred)
        return;
    const double market = m_d->lastTrade.price != 0
                              ? m_d->lastTrade.price
                              : (m_d->market.bestBid != 0 ? m_d->market.bestBid : m_d->market.bookMid);
    const double tick = m_d->effectiveTick();
    if (market == 0 || tick <= 0)
        return;
    // On the tick grid first (a mid can fall between two prices), then on the row grid.
    const double centre = snapPriceToRowGrid(tick * std::round(market / tick), tick, m_d->rowWin.tickGroup);
    if (std::fabs(centre - m_d->rowWin.centerPrice) < 1e-9)
        return;
    m_d->rowWin.centerPrice = centre;
    m_d->rowWin.layoutValid = false;
    ++m_d->pacing.recenterCount;
}

void DomV2Window::rebuildLadderWindow() {
    if (!m_d->rowWin.centred || m_d->rowWin.rows.empty())
        return;
    const int n = m_d->rowWin.rowCount;
    const double step = m_d->rowStep();
    std::vector<LadderRow> rows(static_cast<size_t>(n));
    // Row 0 is the highest. With 40 rows, a centre of 100, a step of 0.25 and no scroll, row 0 is
    // 105.00, row 20 is the centre and row 39 is 95.25; a scroll of 4 adds 1.00 to each.
    for (int i = 0; i < n; ++i)
        rows[size_t(i)].price = m_d->rowWin.centerPrice + double(m_d->rowWin.scrollTicks + n / 2 - i) * step;
    m_d->book.fillRows({m_d->rowWin.centerPrice, n, m_d->rowWin.scrollTicks, step}, rows);
    m_d->rowWin.rows = std::move(rows);
    update();
}

// Answers from the rows as they are laid out now, while shownPriceAtY answers from the rows of the
// frame on screen. Clicks that place orders use the latter.
int DomV2Window::rowAtY(double y) const { return m_d->rowWin.placed(m_d->rowStep()).rowAt(y); }

double DomV2Window::shownPriceAtY(double y) const { return m_d->rowsShown.priceAt(y); }

void DomV2Window::domshotApplyScroll(int absoluteTicks) {
    m_d->rowWin.followPrice = false;
    m_d->rowWin.scrollFrac = 0.0;
    m_d->rowWin.scrollTicks = std::clamp(absoluteTicks, -500, 500);
    if (m_d->market.hasBook)
        rebuildLadderWindow();
    else
        update();
}

void DomV2Window::domshotApplyFrac(double frac) {
    m_d->rowWin.followPrice = false;
    // Kept below one whole row, since whole rows belong in scrollTicks.
    m_d->rowWin.scrollFrac = std::clamp(frac, -0.999, 0.999);
    if (m_d->market.hasBook)
        rebuildLadderWindow();
    else
        update();
}

} // namespace quorvane
