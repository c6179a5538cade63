// The chart's navigation: presses, drags (chart, price axis, time axis), the fling and the wheel's
// zoom animation, double clicks, the pointer leaving, the keys, and framing a time window or a
// calendar day. Handlers only change view state and ask for frames; the fling and the zoom
// animation are stepped by the frame preparation.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3Drawings.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3FramePacing.h"
#include "chart/ChartStudyButtons.h"
#include "chart/PaperTradingLayer.h"

#include "core/DisplayClock.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/Timeframe.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QSettings>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace quorvane {
namespace {

constexpr float kNavLeft = 8.0f;
constexpr int kNavGutter = 64;
constexpr int kNavTimeBand = 22;
constexpr double kNavFlingMin = 0.35;
constexpr double kNavFlingMax = 220.0;

double navMonotonicMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Scales a price range about its centre by 1 / factor; in log space (half-span capped at 30)
// when the scale is logarithmic and the low is positive.
void navScaleRange(double& lo, double& hi, double factor, bool logScale) {
    const bool log = logScale && lo > 0;
    double a = lo, b = hi;
    if (log) {
        a = std::log(std::max(a, 1e-12));
        b = std::log(std::max(b, 1e-12));
    }
    const double c = (a + b) / 2;
    double h = (b - a) / 2 / factor;
    if (log)
        h = std::min(h, 30.0);
    a = c - h;
    b = c + h;
    lo = log ? std::exp(a) : a;
    hi = log ? std::exp(b) : b;
}

// The display zone's offset from UTC at `utcSeconds`.
long navDisplayOffsetSec(long utcSeconds) {
    std::tm tm{};
    displayTm(utcSeconds, &tm);
    return long(timegm(&tm)) - utcSeconds;
}

} // namespace

// ---------------------------------------------------------------- helpers

void ChartCanvasV3::stopKinetic() {
    m_kineticActive = false;
    m_kineticVelocity = 0;
    m_kineticSampleValid = false;
    m_zoomAnimActive = false;
}

// A fitted view becomes an explicit one with the slot width it had, so a drag or a key scrolls
// from what is on screen.
void ChartCanvasV3::freezeFit() {
    const uint64_t count = rowCount();
    Viewport& vp = m_viewport;
    if (count == 0 || vp.barWidth > 0)
        return;
    const uint64_t want = vp.visibleBars == 0 ? 120 : vp.visibleBars;
    vp.visibleBars = std::max<uint64_t>(1, std::min(count, want));
    vp.first = count > vp.visibleBars ? count - vp.visibleBars : 0;
    vp.frac = 0;
    vp.barWidth = float(width() - 72) / float(vp.visibleBars);
}

void ChartCanvasV3::startChartDrag(const QPoint& at) {
    m_panActive = true;
    m_pressPos = at;
    m_verticalPanActive = false;
    m_panScaleSnapshot = {m_scaleLocked, m_priceRangeValid, m_priceRangeLo, m_priceRangeHi};
    freezeFit();
    m_panStartFirst = m_viewport.first;
    m_pressPosition = m_viewport.position();
    setCursor(Qt::ClosedHandCursor);
}

void ChartCanvasV3::hideCrosshairForGesture() {
    m_mouse = QPoint(-1, -1);
    m_drawings->clearHover();
    if (m_lastPublishedCrosshair != std::numeric_limits<int64_t>::min()) {
        m_lastPublishedCrosshair = std::numeric_limits<int64_t>::min();
        emit crosshairFractionChanged(-1);
        emit crosshairTimeChanged(std::numeric_limits<int64_t>::min());
    }
    m_framePacing->cursorDirty = true;
}

void ChartCanvasV3::endGestureFlags() {
    m_panActive = false;
    m_verticalPanActive = false;
    m_priceAxisDragActive = false;
    m_timeAxisDragActive = false;
}

bool ChartCanvasV3::pointerInPlot() const {
    const int x = m_mouse.x(), y = m_mouse.y();
    return x >= 0 && y >= 0 && x < width() && y < height() && x >= m_plotLeft && x <= m_plotLeft + m_plotWidth &&
           y >= m_plotTop && y <= m_plotTop + m_plotHeight;
}

void ChartCanvasV3::publishCrosshairAt(int x) {
    const uint64_t count = rowCount();
    if (count == 0 || m_visibleCount == 0)
        return;
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    const double f = m.firstPos + (x - m.plotLeft) / std::max(double(m.barWidth), 0.0001);
    const uint64_t idx = std::min<uint64_t>(uint64_t(std::floor(std::max(f, 0.0))),
                                            std::min(count - 1, m_visibleFirst + m_visibleCount - 1));
    const int64_t ms = rowTimeMs(rows()[idx].time);
    if (ms != m_lastPublishedCrosshair) {
        m_lastPublishedCrosshair = ms;
        emit crosshairTimeChanged(ms);
    }
    if (m_plotWidth > 0)
        emit crosshairFractionChanged(std::clamp(double(x - m_plotLeft) / double(m_plotWidth), 0.0, 1.0));
}

// ---------------------------------------------------------------- fling and zoom animation

bool ChartCanvasV3::stepPanKinetic(double dt) {
    if (!m_kineticActive)
        return false;
    const uint64_t count = rowCount();
    const double v = m_kineticVelocity;
    if (std::abs(v) >= kNavFlingMin && count > 0) {
        const double target = m_viewport.position() + v * dt;
        m_viewport.setFirstClamped(target, count);
        if (std::abs(m_viewport.position() - target) <= 1e-6) {
            m_kineticVelocity = v * std::pow(0.94, 60.0 * dt);
            if (std::abs(m_kineticVelocity) >= kNavFlingMin)
                return true;
        }
    }
    m_kineticActive = false;
    m_kineticVelocity = 0;
    m_kineticSampleValid = false;
    return false;
}

bool ChartCanvasV3::stepZoomX(double dt) {
    if (!m_zoomAnimActive)
        return false;
    const uint64_t count = rowCount();
    const float w = float(width() - 72);
    if (count == 0 || w <= 1) {
        m_zoomAnimActive = false;
        return false;
    }
    const float c = m_viewport.slotWidth(w);
    const float target = m_zoomTargetWidth;
    float anchor = m_zoomAnchorX;
    if (m_zoomAnchorLastBar) {
        const float centre = kNavLeft + float((double(count) - 0.5 - m_viewport.position()) * c);
        if (centre >= kNavLeft && centre <= w + kNavLeft)
            anchor = centre;
    }
    if (std::abs(target - c) < 0.05f) {
        m_viewport.setBarWidthAnchored(target, anchor, kNavLeft, w, count);
        m_zoomAnimActive = false;
        return false;
    }
    const float next = dt <= 0 ? target : c + (target - c) * float(1 - std::exp(-dt / 0.02));
    m_viewport.setBarWidthAnchored(next, anchor, kNavLeft, w, count);
    return true;
}

// ---------------------------------------------------------------- presses and drags

void ChartCanvasV3::mousePressEvent(QMouseEvent* event) {
    m_zoomedLast = false;
    setFocus(Qt::MouseFocusReason);
    emit activated();
    stopKinetic();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_panActive || m_priceAxisDragActive || m_timeAxisDragActive || m_dividerDragIndex >= 0) {
        logFormatted(LogLevel::Warn,
                     "chartv3: stale gesture flags at press (drag={} scale={} tscale={}) - clearing wedge", m_panActive,
                     m_priceAxisDragActive, m_timeAxisDragActive);
        endGestureFlags();
        endDividerDrag();
        applyPendingWorkspace();
    }
    const QPoint at = event->position().toPoint();
    // A drawing gesture whose release never arrived (the button was let go elsewhere) is over.
    if (m_drawings->levelDragMode() != 0)
        m_drawings->endDrag();
    if (m_drawings->toolbarPress(at) || chartStudyButtonPress(*this, at) || m_paperTradingLayer->press(at)) {
        event->accept();
        return;
    }
    if (m_drawings->press(event, at)) {
        markDirty();
        update();
        event->accept();
        return;
    }
    const int W = width(), H = height();
    const DrawTool tool = m_drawings->drawTool();
    const bool navTool = tool == DrawTool::Select || tool == DrawTool::None;
    if (navTool && !m_liveEdgeRect.isEmpty() && m_liveEdgeRect.contains(QPointF(at)) && rowCount() > 0 &&
        m_visibleFirst + m_visibleCount < rowCount()) {
        resetView();
        repaint();
        event->accept();
        return;
    }
    // The symbol in the header picks another symbol for this chart alone.
    if (!m_symbolHitRect.isEmpty() && m_symbolHitRect.contains(QPointF(at))) {
        event->accept();
        openSymbolPicker();
        return;
    }
    if (dividerPress(at)) {
        event->accept();
        return;
    }
    if (at.x() >= W - kNavGutter) {
        m_priceAxisDragActive = true;
        m_priceAxisPressY = at.y();
        m_priceZoomAtPress = m_priceZoom;
        m_priceRangeAtPressLo = m_priceRangeLo;
        m_priceRangeAtPressHi = m_priceRangeHi;
        setCursor(Qt::SizeVerCursor);
    } else if (at.y() >= H - kNavTimeBand && at.x() >= int(kNavLeft)) {
        if (rowCount() > 0)
            freezeFit();
        m_timeAxisDragActive = true;
        m_timeAxisPressX = at.x();
        m_barWidthAtPress = m_viewport.slotWidth(float(W - 72));
        setCursor(Qt::SizeHorCursor);
    } else {
        startChartDrag(at);
    }
    markDirty();
    event->accept();
}

void ChartCanvasV3::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const uint64_t count = rowCount();
    const int W = width();
    bool orderMoved = false;
    if (m_paperTradingLayer->move(at, mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi), m_tickSize, orderMoved)) {
        if (orderMoved) {
            ++m_sceneObjectsGeneration;
            markDirty();
        }
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (m_drawings->move(event, at) || dividerMove(event->buttons(), at)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (m_priceAxisDragActive) {
        const double factor = std::clamp(double(m_priceAxisPressY - at.y()) / 200.0 + 1.0, 0.2, 8.0);
        if (m_scaleLocked && m_priceRangeValid && m_priceRangeAtPressHi > m_priceRangeAtPressLo) {
            double lo = m_priceRangeAtPressLo, hi = m_priceRangeAtPressHi;
            navScaleRange(lo, hi, factor, m_priceScaleMode == PriceScaleMode::Logarithmic);
            m_priceRangeLo = m_shownPriceLo = lo;
            m_priceRangeHi = m_shownPriceHi = hi;
        } else {
            m_priceZoom = float(std::clamp(double(m_priceZoomAtPress) * factor, 0.2, 8.0));
        }
        markDirty();
    } else if (m_timeAxisDragActive) {
        const float factor = std::clamp(float(at.x() - m_timeAxisPressX) / 200.0f + 1.0f, 0.2f, 8.0f);
        const float w = float(W - 72);
        if (count > 0 && w > 1)
            m_viewport.setBarWidthAnchored(factor * m_barWidthAtPress, float(W - kNavGutter), kNavLeft, w, count);
        markDirty();
    } else if (m_panActive) {
        const int dx = at.x() - m_pressPos.x();
        const float w = m_viewport.slotWidth(float(W - 72));
        const double shift = w > 0.5f ? double(dx) / double(w) : 0.0;
        if (count > 0)
            m_viewport.setFirstClamped(m_pressPosition - shift, count);
        const int dy = at.y() - m_pressPos.y();
        if (!m_verticalPanActive) {
            if (std::abs(dy) >= 9 && std::abs(dy) > std::abs(dx) && m_priceRangeHi > m_priceRangeLo) {
                m_verticalPanActive = true;
                m_verticalPanAnchorY = at.y();
                m_verticalPanStartLo = m_priceRangeLo;
                m_verticalPanStartHi = m_priceRangeHi;
                m_scaleLocked = true;
            }
        } else if (m_plotHeight > 1 && m_verticalPanStartHi > m_verticalPanStartLo) {
            const bool log = m_verticalPanStartLo > 0 && m_priceScaleMode == PriceScaleMode::Logarithmic;
            double lo = m_verticalPanStartLo, hi = m_verticalPanStartHi;
            if (log) {
                lo = std::log(std::max(lo, 1e-12));
                hi = std::log(std::max(hi, 1e-12));
            }
            double shift = (hi - lo) * double(at.y() - m_verticalPanAnchorY) / double(m_plotHeight);
            if (m_priceScaleInverted)
                shift = -shift;
            lo += shift;
            hi += shift;
            if (log) {
                lo = std::exp(lo);
                hi = std::exp(hi);
            }
            m_priceRangeLo = m_shownPriceLo = lo;
            m_priceRangeHi = m_shownPriceHi = hi;
            m_priceRangeValid = true;
        }
        const double now = navMonotonicMs();
        const double pos = m_viewport.position();
        if (m_kineticSampleValid) {
            const double dt = (now - m_kineticSampleMs) / 1000.0;
            if (dt > 0.0001)
                m_kineticVelocity = 0.55 * m_kineticVelocity + 0.45 * (pos - m_kineticSamplePos) / dt;
        }
        m_kineticSampleMs = now;
        m_kineticSamplePos = pos;
        m_kineticSampleValid = true;
        hideCrosshairForGesture();
        markDirty();
    } else {
        m_mouse = at;
        const float plotW = float(W - 72);
        if (plotW > 1 && at.x() >= int(kNavLeft) && at.x() <= W - kNavGutter) {
            if (count > 0 && m_visibleCount > 0)
                publishCrosshairAt(at.x());
            else
                emit crosshairFractionChanged(std::clamp(double(at.x() - kNavLeft) / double(plotW), 0.0, 1.0));
        } else if (m_lastPublishedCrosshair != std::numeric_limits<int64_t>::min()) {
            m_lastPublishedCrosshair = std::numeric_limits<int64_t>::min();
            emit crosshairFractionChanged(-1);
            emit crosshairTimeChanged(std::numeric_limits<int64_t>::min());
        }
        m_framePacing->cursorDirty = true;
        dividerHoverAt(at);
        m_drawings->hover(at);
    }
    QWidget::mouseMoveEvent(event);
}

void ChartCanvasV3::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const PaperTradingLayer::Release order =
        m_paperTradingLayer->release(at, mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi), m_tickSize);
    if (order.handled) {
        ++m_sceneObjectsGeneration;
        markDirty();
        if (order.cancel)
            emit cancelOrderRequested(order.id);
        else if (order.price > 0)
            emit modifyOrderRequested(order.id, order.price);
    }
    if (order.handled || m_drawings->release(at)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    bool ended = true;
    if (m_dividerDragIndex >= 0) {
        endDividerDrag();
    } else if (m_timeAxisDragActive) {
        m_timeAxisDragActive = false;
        m_gestureMoved = std::abs(m_viewport.slotWidth(float(width() - 72)) - m_barWidthAtPress) > 0.01f;
        unsetCursor();
        applyPendingWorkspace();
    } else if (m_priceAxisDragActive) {
        m_priceAxisDragActive = false;
        m_gestureMoved = m_priceZoom != m_priceZoomAtPress;
        unsetCursor();
        applyPendingWorkspace();
    } else if (m_panActive) {
        m_panActive = false;
        m_verticalPanActive = false;
        const int dx = at.x() - m_pressPos.x(), dy = at.y() - m_pressPos.y();
        const bool click = std::abs(dx) < 6 && std::abs(dy) < 6;
        if (click) {
            m_scaleLocked = m_panScaleSnapshot.scaleLocked;
            m_priceRangeValid = m_panScaleSnapshot.priceRangeValid;
            m_priceRangeLo = m_panScaleSnapshot.lo;
            m_priceRangeHi = m_panScaleSnapshot.hi;
        }
        m_gestureMoved = std::abs(dx) > 12;
        unsetCursor();
        const double now = navMonotonicMs();
        double v = m_kineticSampleValid && now - m_kineticSampleMs < 70 ? m_kineticVelocity : 0.0;
        if (click)
            v = 0;
        v = std::clamp(v, -kNavFlingMax, kNavFlingMax);
        if (std::abs(v) >= kNavFlingMin) {
            m_kineticActive = true;
            m_kineticVelocity = v;
            m_framePacing->repaintAgain = true;
        } else {
            m_kineticVelocity = 0;
            m_kineticActive = false;
        }
        m_kineticSampleValid = false;
        applyPendingWorkspace();
        m_mouse = at;
    } else {
        ended = false;
    }
    if (ended)
        m_frameCaches->chromeKey = 0; // the chrome is rebuilt once the gesture is over
    markDirty();
    update();
    QWidget::mouseReleaseEvent(event);
}

void ChartCanvasV3::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const int W = width(), H = height();
    if (dividerDoubleClick(at)) {
        event->accept();
        return;
    }
    if (at.y() >= H - kNavTimeBand && at.x() >= int(kNavLeft) && at.x() < W - kNavGutter) {
        // The time axis only: the price scale stays as it is.
        stopKinetic();
        m_viewport.first = 0;
        m_viewport.frac = 0;
        m_viewport.visibleBars = 120;
        m_viewport.barWidth = 0;
        m_gestureMoved = false;
        markDirty();
        repaint();
        event->accept();
        return;
    }
    if (!m_gestureMoved && m_drawings->doubleClick(at, event->globalPosition().toPoint())) {
        event->accept();
        return;
    }
    if (m_gestureMoved) {
        // A quick second drag right after a pan is a grab, not a request to reset the view.
        logFormatted(LogLevel::Debug, "chartv3: dblclick after pan -> treated as grab");
        mousePressEvent(event);
        return;
    }
    resetView();
    repaint();
    QWidget::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------- wheel and pinch

void ChartCanvasV3::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    if (dy == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
    if (m_panActive || m_priceAxisDragActive)
        return;
    m_framePacing->lastInteractionMs = navMonotonicMs();
    m_kineticActive = false;
    m_kineticVelocity = 0;
    m_kineticSampleValid = false;
    if (event->modifiers() & Qt::ControlModifier) {
        const double factor = double(dy) / 400.0 + 1.0;
        if (m_scaleLocked && m_priceRangeValid && m_priceRangeHi > m_priceRangeLo) {
            double lo = m_priceRangeLo, hi = m_priceRangeHi;
            navScaleRange(lo, hi, std::max(factor, 0.1), m_priceScaleMode == PriceScaleMode::Logarithmic);
            m_priceRangeLo = m_shownPriceLo = lo;
            m_priceRangeHi = m_shownPriceHi = hi;
        } else {
            m_priceZoom = float(std::clamp(double(m_priceZoom) * factor, 0.2, 8.0));
        }
        markDirty();
        return;
    }
    const uint64_t count = rowCount();
    const float w = float(width() - 72);
    if (count == 0 || w <= 1)
        return;
    const float step = dy > 0 ? 1.2f : 0.8333333f;
    const float current = m_zoomAnimActive ? m_zoomTargetWidth : m_viewport.slotWidth(w);
    const float lowest = std::clamp(w / float(count + 24), 1.0f, 64.0f);
    m_zoomTargetWidth = std::clamp(step * current, lowest, 64.0f);
    m_zoomAnchorX = float(event->position().x());
    m_zoomAnchorLastBar = m_visibleCount > 0 && m_visibleFirst + m_visibleCount >= count;
    m_zoomAnimActive = true;
    m_zoomedLast = true;
    m_scrollShiftPx = 0;
    markDirty();
}

bool ChartCanvasV3::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            const int d = int(std::lround(g->value() * 400));
            if (d != 0) {
                QWheelEvent wheel(g->position(), g->globalPosition(), QPoint(), QPoint(0, d), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                wheelEvent(&wheel);
            }
            return true;
        }
    }
    return QWidget::event(e);
}

void ChartCanvasV3::leaveEvent(QEvent* event) {
    m_mouse = QPoint(-1, -1);
    // A drawing gesture ends without a signal; a moved copy stays until the next push.
    m_drawings->endDrag();
    m_framePacing->cursorDirty = true;
    const bool held = QGuiApplication::mouseButtons() & Qt::LeftButton;
    if (m_dividerHover) {
        m_dividerHover = false;
        unsetCursor();
    }
    if ((m_panActive || m_priceAxisDragActive || m_dividerDragIndex >= 0) && !held) {
        m_panActive = false;
        m_verticalPanActive = false;
        m_priceAxisDragActive = false;
        endDividerDrag();
        applyPendingWorkspace();
    }
    m_lastPublishedCrosshair = std::numeric_limits<int64_t>::min();
    emit crosshairFractionChanged(-1);
    emit crosshairTimeChanged(std::numeric_limits<int64_t>::min());
    update();
    QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------- keys

void ChartCanvasV3::keyPressEvent(QKeyEvent* event) {
    // Any key, even one passed on, stops a fling or a zoom in progress.
    stopKinetic();
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Shift changes the constraint the placement preview shows.
    if (key == Qt::Key_Shift && m_drawings->isPlacing())
        markDirty();
    if ((mods & Qt::ControlModifier) && levelsEnabled) {
        const bool shift = mods & Qt::ShiftModifier;
        if (key == Qt::Key_Z && !shift) {
            emit undoRequested();
            event->accept();
            return;
        }
        if (key == Qt::Key_Y || (key == Qt::Key_Z && shift)) {
            emit redoRequested();
            event->accept();
            return;
        }
    }
    if (m_drawings->key(event))
        return;
    const uint64_t count = rowCount();
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const float plotW = float(width() - 72);
    Viewport& vp = m_viewport;
    const auto leaveFit = [&] {
        if (vp.barWidth <= 0)
            vp.barWidth = plotW / float(std::max<uint64_t>(vp.visibleBars, 1));
    };
    const auto zoom = [&](float factor) { vp.zoomTimeAxis(factor, kNavLeft + plotW / 2, kNavLeft, plotW, count); };
    const bool wide = mods & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_End:
        resetView();
        update();
        event->accept();
        return;
    case Qt::Key_Home:
        leaveFit();
        vp.setFirstClamped(0, count);
        break;
    case Qt::Key_Left:
        leaveFit();
        vp.panByBars(wide ? -25 : -4, count);
        break;
    case Qt::Key_Right:
        leaveFit();
        vp.panByBars(wide ? 25 : 4, count);
        break;
    case Qt::Key_Up:
        zoom(1.2f);
        break;
    case Qt::Key_Down:
        zoom(0.8333333f);
        break;
    case Qt::Key_PageUp:
        zoom(1.6f);
        break;
    case Qt::Key_PageDown:
        zoom(0.625f);
        break;
    case Qt::Key_I: {
        m_trendPanelHidden = !m_trendPanelHidden;
        m_trendPanelHiddenLoaded = true;
        QSettings().setValue(QStringLiteral("chart/trend_panel_hidden"), m_trendPanelHidden);
        update();
        event->accept();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    m_scrollShiftPx = 0;
    markDirty();
    update();
    event->accept();
}

void ChartCanvasV3::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift && m_drawings->isPlacing())
        markDirty();
    QWidget::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- time windows and dates

bool ChartCanvasV3::externalTimeToX(qint64 ms, const CoordinateMapper& m, float& x) const {
    const auto* r = rows();
    if (!r || m_visibleCount == 0)
        return false;
    const uint64_t end = m_visibleFirst + m_visibleCount;
    if (ms < rowTimeMs(r[m_visibleFirst].time) || ms > rowTimeMs(r[end - 1].time))
        return false;
    uint64_t lo = m_visibleFirst, hi = end;
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (rowTimeMs(r[mid].time) < ms)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > m_visibleFirst && ms - rowTimeMs(r[lo - 1].time) <= rowTimeMs(r[lo].time) - ms)
        --lo;
    x = float(m.plotLeft + (double(lo) - m.firstPos + 0.5) * m.barWidth);
    return true;
}

bool ChartCanvasV3::frameTimeWindow(qint64 fromMs, qint64 toMs) {
    const auto* r = rows();
    const uint64_t count = rowCount();
    const float plotW = m_plotWidth > 1 ? m_plotWidth : float(width() - 72);
    if (!r || count == 0 || plotW <= 1)
        return false;
    const int64_t early = std::min(fromMs, toMs), late = std::max(fromMs, toMs);
    if (early < rowTimeMs(r[0].time) || late > rowTimeMs(r[count - 1].time))
        return false;
    const auto lowerBound = [&](int64_t t) {
        uint64_t lo = 0, hi = count;
        while (lo < hi) {
            const uint64_t mid = (lo + hi) / 2;
            if (rowTimeMs(r[mid].time) < t)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const uint64_t a = lowerBound(early);
    const uint64_t z = std::min(lowerBound(late), count - 1);
    const uint64_t span = a < z ? z - a + 1 : 1;
    uint64_t p = span * 35 / 100;
    if (p < 9)
        p = 8;
    const uint64_t visible = count == 1 ? count : std::min(span + 2 * p, count - 1);
    Viewport& vp = m_viewport;
    vp.visibleBars = visible;
    if (p >= std::min(a, count - 1) || visible > count)
        vp.first = 0;
    else
        vp.first = std::min(count - visible, a - p);
    vp.frac = 0;
    vp.barWidth = std::clamp(plotW / float(visible), Viewport::minBarWidth(plotW, count), Viewport::kMaxBarWidth);
    markDirty();
    update();
    return true;
}

void ChartCanvasV3::beginJumpToDate(const QDate& date) {
    if (!date.isValid())
        return;
    // Midnight of the day in the display zone; the offset is read again at the result, so a day
    // that starts next to a daylight-saving change still starts at its own midnight.
    const long s = long(QDate(1970, 1, 1).daysTo(date)) * 86400;
    const long off = navDisplayOffsetSec(s);
    long start = s - off;
    const long again = navDisplayOffsetSec(start);
    if (again != off)
        start = s - again;
    m_jumpFromMs = int64_t(start) * 1000;
    m_jumpToMs = m_jumpFromMs + 86399999;
    m_jumpAttemptsLeft = 8;
    tryPendingJump();
}

void ChartCanvasV3::tryPendingJump() {
    if (m_jumpFromMs <= 0)
        return;
    const auto* r = rows();
    const uint64_t count = rowCount();
    if (!r || count == 0)
        return; // retried when a workspace lands
    const int64_t newest = rowTimeMs(r[count - 1].time);
    const int64_t to = newest >= 1 && newest < m_jumpToMs ? newest : m_jumpToMs;
    if (frameTimeWindow(m_jumpFromMs, to)) {
        m_jumpFromMs = 0;
        m_knownFirstBarMs = rowTimeMs(r[0].time);
        markDirty();
        update();
        return;
    }
    const auto fail = [this](const QString& reason) {
        m_jumpFromMs = 0;
        emit jumpToDateFailed(reason);
    };
    if (newest > 0 && newest < m_jumpFromMs) {
        fail(QStringLiteral(QT_TR_NOOP("That date is newer than the loaded series.")));
        return;
    }
    if (m_historyExhausted || m_jumpAttemptsLeft <= 0 || timeframeBucketSeconds(m_timeframe) < 1) {
        fail(QStringLiteral(
            QT_TR_NOOP("That date is past the history this timeframe reaches \u2014 try a higher timeframe.")));
        return;
    }
    if (m_olderHistoryPending)
        return;
    const int64_t s = rowTimeMs(r[0].time) / 1000;
    if (s == m_olderHistoryRequestSec)
        return;
    --m_jumpAttemptsLeft;
    m_olderHistoryPending = true;
    m_olderHistoryRequestSec = s;
    emit olderHistoryRequested(m_symbol, m_timeframe, s);
}

} // namespace quorvane
