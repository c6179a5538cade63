// The ladder's geometry: the order strip along the bottom edge, the raster surface and how it
// follows resizes without reallocating during a drag, the GPU canvas with its crash flag and
// first-frame watchdog, and the row window that maps rows to prices.
#include <QEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QTimer>

#include <cmath>

#include "core/Logging.h"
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

namespace {

constexpr const char* kDomNeutralSheet =
    "QPushButton { background:transparent; color:#8a8a92; border:1px solid #26262e; padding:1px 8px; "
    "border-radius:0; font-size:9px; } QPushButton:hover { background:#1a1a22; }";

} // namespace

SkiaGlCanvas* DomV2Window::gpuCanvas() const { return m_d->gpuCanvas.data(); }

int DomV2Window::State::canvasHeight() const { return ticket.uiEnabled() ? owner->height() - 24 : owner->height(); }

void DomV2Window::buildActionButtons() {
    const QString mktTip = tr_("Ladder clicks place LIMIT orders at the clicked price; BUY/SELL send market. TP/SL "
                               "header chips attach a bracket to every entry.");
    struct Def {
        const char* text;
        const char* sheet;
        const char* sense = nullptr; // the word's meaning here, where it has more than one
    };
    const Def defs[8] = {
        {QT_TR_NOOP("BUY"),
         "QPushButton { background:#0c1320; color:#9ec1ff; border:1px solid #2a5cb0; padding:1px 8px; "
         "border-radius:0; font-size:9px; } QPushButton:hover { background:#13203a; }"},
        {QT_TR_NOOP("SELL"),
         "QPushButton { background:#200c0c; color:#ff9e9e; border:1px solid #a83232; padding:1px 8px; "
         "border-radius:0; font-size:9px; } QPushButton:hover { background:#341414; }"},
        {QT_TR_NOOP("Mkt"), kDomNeutralSheet},
        {QT_TR_NOOP("Lmt"), kDomNeutralSheet},
        {QT_TR_NOOP("Cancel"), kDomNeutralSheet, QT_TR_NOOP("Cancel an order")}, // the working orders
        {QT_TR_NOOP("Flatten"), kDomNeutralSheet},
        {QT_TR_NOOP("Reverse"), kDomNeutralSheet},
        {QT_TR_NOOP("Hedge: Off"), kDomNeutralSheet},
    };
    for (size_t i = 0; i < 8; ++i) {
        const QString text = defs[i].sense
                                 ? trSense(QString::fromLatin1(defs[i].text), QString::fromLatin1(defs[i].sense))
                                 : tr_(defs[i].text);
        auto* b = new QPushButton(text, this);
        b->setStyleSheet(QString::fromLatin1(defs[i].sheet));
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        m_d->buttons[i] = b;
    }
    m_d->buttons[2]->setToolTip(mktTip);
    m_d->buttons[3]->setToolTip(mktTip);
    m_d->buttons[4]->setToolTip(tr_("Cancel every working order on this symbol. Click an order chip on the ladder to "
                                    "cancel just that one."));
    m_d->buttons[7]->setToolTip(
        tr_("Hedging OFF (default): fills NET like a real futures account — a closing fill arms no new bracket, and "
            "the position's TP/SL shrink and cancel as it closes. Prop-firm evals expect this.\nHedging ON: every "
            "click is its own bracketed entry, so opposing working orders can re-fill you both ways around a flat "
            "position.\nAccount-wide switch — it applies to every ladder and ticket."));
    connect(m_d->buttons[0], &QPushButton::clicked, this, [this] { onBuySellButton(true); });
    connect(m_d->buttons[1], &QPushButton::clicked, this, [this] { onBuySellButton(false); });
    connect(m_d->buttons[4], &QPushButton::clicked, this, &DomV2Window::onCancelButton);
    connect(m_d->buttons[5], &QPushButton::clicked, this, &DomV2Window::onFlattenButton);
    connect(m_d->buttons[6], &QPushButton::clicked, this, &DomV2Window::onReverseButton);
    connect(m_d->buttons[7], &QPushButton::clicked, this, [this] { emit hedgingToggleRequested(); });
}

void DomV2Window::layoutChildButtons() {
    if (!m_d->buttons[0])
        return;
    const int W = width();
    const int H = height();
    QFont font = m_d->buttons[0]->font();
    font.setPixelSize(9);
    const QFontMetrics fm(font);
    static constexpr int kFixed[8] = {56, 56, 40, 40, 52, 52, 60, 64};
    static constexpr int kGap[8] = {0, 4, 10, 4, 10, 4, 4, 4};
    int x = 6;
    bool room = true;
    for (size_t i = 0; i < 8; ++i) {
        x += kGap[i];
        // The fixed widths suit English in a proportional face; the terminal's monospaced face
        // is wider, so every language grows a button to its text rather than clipping it.
        int w = i == 7 ? std::max({kFixed[7], fm.horizontalAdvance(tr_("Hedge: ON")) + 18,
                                   fm.horizontalAdvance(tr_("Hedge: Off")) + 18})
                       : std::max(kFixed[i], fm.horizontalAdvance(m_d->buttons[i]->text()) + 18);
        // BUY and SELL always stand, sharing a narrow ladder's width; the buttons after them
        // stand while they fit whole and step aside from the right, never cut at the edge.
        if (i < 2)
            w = std::min(w, std::max((W - 6 - kGap[1] - 6) / 2, 24));
        else if (i == 6)
            w = std::min(w, std::max(W - x, 46) - 6);
        if (i >= 2) {
            room = room && x + w + 6 <= W;
            m_d->buttons[i]->setVisible(room && m_d->ticket.uiEnabled());
            if (!room)
                continue;
        }
        m_d->buttons[i]->setGeometry(x, H - 21, w, 18);
        x += w;
    }
}

bool DomV2Window::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest)
        layoutChildButtons();
    return QWidget::event(e);
}

void DomV2Window::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int newH = m_d->ticket.uiEnabled() ? e->size().height() - 24 : e->size().height();
    if (e->size().width() == m_d->surface.width() && newH == m_d->surface.height() && m_d->surface.has()) {
        if (m_d->resizeTimer)
            m_d->resizeTimer->stop();
        return;
    }
    const int64_t nowMono = domResizeClockMs();
    const int64_t gap = nowMono - m_d->lastResizeElapsedMs;
    m_d->lastResizeElapsedMs = nowMono;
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
    if (w <= 0 || h <= 0) {
        m_d->surface.release();
        return;
    }
    m_d->surface.make(w, h);
    m_d->surface.markUnpainted();
    m_d->layoutValid = false;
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

void DomV2Window::setTradingUiEnabled(bool on) {
    if (!m_d->ticket.setUiEnabled(on))
        return;
    if (!on && m_d->ticket.disarm()) {
        emit armedChanged(false);
    }
    for (QPushButton* b : m_d->buttons)
        if (b)
            b->setVisible(on);
    m_d->surface.setSize(width(), on ? height() - 24 : height());
    m_d->surface.make(m_d->surface.width(), m_d->surface.height());
    m_d->surface.markUnpainted();
    m_d->layoutValid = false;
    if (on)
        layoutChildButtons();
    syncGpuCanvasGeometry();
    update();
}

void DomV2Window::retryGpuAdoption() { maybeStartGpuRender(); }

void DomV2Window::maybeStartGpuRender() {
    if (m_d->gpuCanvas || m_d->gpuActive)
        return;
    const GpuPolicy& policy = GpuPolicy::instance();
    const GpuProbe::Result cached = GpuProbe::cached();
    if (policy.gpuAllowed && cached.verdict == 0)
        GpuProbe::ensureProbeAsync();
    if (!isVisible())
        return;
    QSettings settings;
    const bool force = qEnvironmentVariable("QUORVANE_GPU") == QLatin1String("1");
    const bool wanted = settings.value(QStringLiteral("render/dom_gpu"), cached.verdict == 1).toBool();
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
        if (!watched || m_d->gpuCanvas != watched)
            return;
        if (watched->presented()) {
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
        m_d->gpuCanvas->deleteLater();
    }
    m_d->gpuCanvas = nullptr;
    m_d->grid.release();
    m_d->layoutValid = false;
    if (m_d->surface.width() > 0 && m_d->surface.height() > 0 && !m_d->surface.has()) {
        m_d->surface.make(m_d->surface.width(), m_d->surface.height());
        m_d->surface.markUnpainted();
    }
    update();
}

void DomV2Window::centreOnMarketForRowCount() {
    if (!m_d->followPrice || m_d->scrollTicks != 0 || m_d->centerPrice <= 0)
        return;
    const double market =
        m_d->lastTrade.price > 0 ? m_d->lastTrade.price : (m_d->market.bestBid > 0 ? m_d->market.bestBid : m_d->market.bookMid);
    const double tick = m_d->effectiveTick();
    if (market <= 0 || tick <= 0)
        return;
    // On the tick grid first (a mid can fall between two prices), then on the row grid.
    const double centre = snapPriceToRowGrid(tick * std::round(market / tick), tick, m_d->tickGroup);
    if (std::fabs(centre - m_d->centerPrice) < 1e-9)
        return;
    m_d->centerPrice = centre;
    m_d->layoutValid = false;
    ++m_d->recenterCount;
}

void DomV2Window::rebuildLadderWindow() {
    if (m_d->centerPrice <= 0 || m_d->rows.empty())
        return;
    const int n = m_d->rowCount;
    const double step = m_d->rowStep();
    std::vector<LadderRow> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows[size_t(i)].price = m_d->centerPrice + double(m_d->scrollTicks + n / 2 - i) * step;
    m_d->book.fillRows({m_d->centerPrice, n, m_d->scrollTicks, step}, rows);
    m_d->rows = std::move(rows);
    update();
}

int DomV2Window::rowAtY(double y) const {
    const double h = m_d->rowHeight;
    // A row too thin to show its price is never the target of a click.
    if (h <= 0 || !domRowReadable(m_d->rowHeight))
        return -1;
    const double off = std::fabs(m_d->scrollFrac * h) > 0.01 ? m_d->scrollFrac * h : 0.0;
    const double yy = y - m_d->rowsTop - off;
    if (yy < 0)
        return -1;
    const int r = int(yy / h);
    return (r >= 0 && r < m_d->rowCount) ? r : -1;
}

void DomV2Window::domshotApplyScroll(int absoluteTicks) {
    m_d->followPrice = false;
    m_d->scrollFrac = 0.0;
    m_d->scrollTicks = std::clamp(absoluteTicks, -500, 500);
    if (m_d->market.hasBook)
        rebuildLadderWindow();
    else
        update();
}

void DomV2Window::domshotApplyFrac(double frac) {
    m_d->followPrice = false;
    m_d->scrollFrac = std::clamp(frac, -0.999, 0.999);
    if (m_d->market.hasBook)
        rebuildLadderWindow();
    else
        update();
}

} // namespace quorvane
