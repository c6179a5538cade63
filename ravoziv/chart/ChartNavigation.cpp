// The chart's navigation gestures: the drags of the chart and its axes, the fling and the wheel's
// zoom animation, and framing a time window or a calendar day. They only change view state and
// ask for frames; the fling and the zoom animation are stepped by the frame preparation.
#include "chart/ChartNavigation.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"

#include "chart/ChartDrawingTools.h"
#include "chart/ChartFramePacing.h"

#include "core/DisplayClock.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "market/Timeframe.h"

#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace quorvane {
namespace {

constexpr float kGestureLeft = 8.0f;
constexpr int kGestureGutter = 64;
constexpr int kGestureTimeBand = 22;
constexpr double kFlingMin = 0.35;
constexpr double kFlingMax = 220.0;

double gestureMonotonicMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Scales a price range about its centre by 1 / factor; in log space (half-span capped at 30)
// when the scale is logarithmic and the low is positive.
void gestureScaleRange(double& lo, double& hi, double factor, bool logScale) {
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
long gestureDisplayOffsetSec(long utcSeconds) {
    std::tm tm{};
    displayTm(utcSeconds, &tm);
    return long(timegm(&tm)) - utcSeconds;
}

} // namespace

ChartNavigation::ChartNavigation(ChartCanvasV3& chart) : m_chart(chart) {}

// ---------------------------------------------------------------- state

bool ChartNavigation::motionGesture() const {
    return m_panActive || m_kineticActive || m_zoomAnimActive || m_priceAxisDragActive || m_timeAxisDragActive;
}

bool ChartNavigation::zoomSettling() const { return m_zoomedLast && m_chart.framePacing().isInteracting(); }

QPoint ChartNavigation::hoverPoint() const { return m_chart.view().pointer(); }

float ChartNavigation::priceZoom() const { return m_chart.view().priceZoomFactor(); }

double ChartNavigation::priceRangeLo() const { return m_chart.view().scaleState().lo; }

double ChartNavigation::priceRangeHi() const { return m_chart.view().scaleState().hi; }

// ---------------------------------------------------------------- helpers

void ChartNavigation::stopKinetic() {
    m_kineticActive = false;
    m_kineticVelocity = 0;
    m_kineticSampleValid = false;
    m_zoomAnimActive = false;
}

// A fitted view becomes an explicit one with the slot width it had, so a drag or a key scrolls
// from what is on screen.
void ChartNavigation::freezeFit() {
    const uint64_t count = m_chart.series().rowCount();
    Viewport& vp = m_chart.view().viewportToMove();
    if (count == 0 || vp.barWidth > 0)
        return;
    const uint64_t want = vp.visibleBars == 0 ? 120 : vp.visibleBars;
    vp.visibleBars = std::max<uint64_t>(1, std::min(count, want));
    const float plotW = float(m_chart.width() - 72);
    vp.barWidth = vp.slotWidth(plotW);
    // A few bars held at the widest slot leave the rest of the plot as slots for the bars to come.
    if (plotW / float(vp.visibleBars) > Viewport::kMaxBarWidth)
        vp.visibleBars = Viewport::barsFitting(plotW, vp.barWidth);
    vp.first = count > vp.visibleBars ? count - vp.visibleBars : 0;
    vp.frac = 0;
}

void ChartNavigation::startChartDrag(const QPoint& at) {
    ChartCanvasV3& c = m_chart;
    m_panActive = true;
    m_pressPos = at;
    m_verticalPanActive = false;
    const ChartView::ScaleState scale = c.view().scaleState();
    m_panScaleSnapshot = {scale.locked, scale.valid, scale.lo, scale.hi};
    freezeFit();
    m_panStartFirst = c.view().layout().viewport.first;
    m_pressPosition = c.view().layout().viewport.position();
    c.setCursor(Qt::ClosedHandCursor);
}

void ChartNavigation::hideCrosshairForGesture() {
    ChartCanvasV3& c = m_chart;
    c.view().setPointer(QPoint(-1, -1));
    c.drawings().clearHover();
    if (c.view().forgetPublishedCrosshair()) {
        emit c.events().crosshairFractionChanged(-1);
        emit c.events().crosshairTimeChanged(std::numeric_limits<int64_t>::min());
    }
    c.framePacing().askCursorFrame();
}

void ChartNavigation::endGestureFlags() {
    m_panActive = false;
    m_verticalPanActive = false;
    m_priceAxisDragActive = false;
    m_timeAxisDragActive = false;
}

void ChartNavigation::cancelDrags() {
    m_panActive = false;
    m_verticalPanActive = false;
    m_priceAxisDragActive = false;
}

void ChartNavigation::settle() {
    m_panActive = false;
    m_verticalPanActive = false;
    m_gestureMoved = false;
}

// ---------------------------------------------------------------- fling and zoom animation

bool ChartNavigation::stepPanKinetic(double dt) {
    if (!m_kineticActive)
        return false;
    const uint64_t count = m_chart.series().rowCount();
    Viewport& vp = m_chart.view().viewportToMove();
    const double v = m_kineticVelocity;
    if (std::abs(v) >= kFlingMin && count > 0) {
        const double target = vp.position() + v * dt;
        vp.setFirstClamped(target, count);
        if (std::abs(vp.position() - target) <= 1e-6) {
            m_kineticVelocity = v * std::pow(0.94, 60.0 * dt);
            if (std::abs(m_kineticVelocity) >= kFlingMin)
                return true;
        }
    }
    m_kineticActive = false;
    m_kineticVelocity = 0;
    m_kineticSampleValid = false;
    return false;
}

bool ChartNavigation::stepZoomX(double dt) {
    if (!m_zoomAnimActive)
        return false;
    const uint64_t count = m_chart.series().rowCount();
    const float w = float(m_chart.width() - 72);
    if (count == 0 || w <= 1) {
        m_zoomAnimActive = false;
        return false;
    }
    Viewport& vp = m_chart.view().viewportToMove();
    const float c = vp.slotWidth(w);
    const float target = m_zoomTargetWidth;
    float anchor = m_zoomAnchorX;
    if (m_zoomAnchorLastBar) {
        const float centre = kGestureLeft + float((double(count) - 0.5 - vp.position()) * c);
        if (centre >= kGestureLeft && centre <= w + kGestureLeft)
            anchor = centre;
    }
    if (std::abs(target - c) < 0.05f) {
        vp.setBarWidthAnchored(target, anchor, kGestureLeft, w, count);
        m_zoomAnimActive = false;
        return false;
    }
    const float next = dt <= 0 ? target : c + (target - c) * float(1 - std::exp(-dt / 0.02));
    vp.setBarWidthAnchored(next, anchor, kGestureLeft, w, count);
    return true;
}

// ---------------------------------------------------------------- presses and drags

void ChartNavigation::press(const QPoint& at) {
    ChartCanvasV3& c = m_chart;
    const int W = c.width(), H = c.height();
    if (at.x() >= W - kGestureGutter) {
        m_priceAxisDragActive = true;
        m_priceAxisPressY = at.y();
        m_priceZoomAtPress = c.view().priceZoomFactor();
        m_priceRangeAtPressLo = c.view().scaleState().lo;
        m_priceRangeAtPressHi = c.view().scaleState().hi;
        c.setCursor(Qt::SizeVerCursor);
    } else if (at.y() >= H - kGestureTimeBand && at.x() >= int(kGestureLeft)) {
        if (c.series().rowCount() > 0)
            freezeFit();
        m_timeAxisDragActive = true;
        m_timeAxisPressX = at.x();
        m_barWidthAtPress = c.view().layout().viewport.slotWidth(float(W - 72));
        c.setCursor(Qt::SizeHorCursor);
    } else {
        startChartDrag(at);
    }
}

bool ChartNavigation::dragTo(const QPoint& at) {
    ChartCanvasV3& c = m_chart;
    const uint64_t count = c.series().rowCount();
    const int W = c.width();
    if (m_priceAxisDragActive) {
        const double factor = std::clamp(double(m_priceAxisPressY - at.y()) / 200.0 + 1.0, 0.2, 8.0);
        const ChartView::ScaleState scale = c.view().scaleState();
        if (scale.locked && scale.valid && m_priceRangeAtPressHi > m_priceRangeAtPressLo) {
            double lo = m_priceRangeAtPressLo, hi = m_priceRangeAtPressHi;
            gestureScaleRange(lo, hi, factor, c.view().layout().priceScaleMode == PriceScaleMode::Logarithmic);
            c.view().showRange(lo, hi);
        } else {
            c.view().setPriceZoom(float(std::clamp(double(m_priceZoomAtPress) * factor, 0.2, 8.0)));
        }
        c.markDirty();
    } else if (m_timeAxisDragActive) {
        const float factor = std::clamp(float(at.x() - m_timeAxisPressX) / 200.0f + 1.0f, 0.2f, 8.0f);
        const float w = float(W - 72);
        if (count > 0 && w > 1)
            c.view().viewportToMove().setBarWidthAnchored(factor * m_barWidthAtPress, float(W - kGestureGutter),
                                                          kGestureLeft, w, count);
        c.markDirty();
    } else if (m_panActive) {
        const int dx = at.x() - m_pressPos.x();
        const float w = c.view().layout().viewport.slotWidth(float(W - 72));
        const double shift = w > 0.5f ? double(dx) / double(w) : 0.0;
        if (count > 0)
            c.view().viewportToMove().setFirstClamped(m_pressPosition - shift, count);
        const int dy = at.y() - m_pressPos.y();
        if (!m_verticalPanActive) {
            const ChartView::ScaleState scale = c.view().scaleState();
            if (std::abs(dy) >= 9 && std::abs(dy) > std::abs(dx) && scale.hi > scale.lo) {
                m_verticalPanActive = true;
                m_verticalPanAnchorY = at.y();
                m_verticalPanStartLo = scale.lo;
                m_verticalPanStartHi = scale.hi;
                c.view().restoreScale({true, scale.valid, scale.lo, scale.hi});
            }
        } else if (c.view().layout().plotHeight > 1 && m_verticalPanStartHi > m_verticalPanStartLo) {
            const bool log =
                m_verticalPanStartLo > 0 && c.view().layout().priceScaleMode == PriceScaleMode::Logarithmic;
            double lo = m_verticalPanStartLo, hi = m_verticalPanStartHi;
            if (log) {
                lo = std::log(std::max(lo, 1e-12));
                hi = std::log(std::max(hi, 1e-12));
            }
            double shift = (hi - lo) * double(at.y() - m_verticalPanAnchorY) / double(c.view().layout().plotHeight);
            if (c.view().layout().priceScaleInverted)
                shift = -shift;
            lo += shift;
            hi += shift;
            if (log) {
                lo = std::exp(lo);
                hi = std::exp(hi);
            }
            c.view().showRange(lo, hi);
        }
        const double now = gestureMonotonicMs();
        const double pos = c.view().layout().viewport.position();
        if (m_kineticSampleValid) {
            const double dt = (now - m_kineticSampleMs) / 1000.0;
            if (dt > 0.0001)
                m_kineticVelocity = 0.55 * m_kineticVelocity + 0.45 * (pos - m_kineticSamplePos) / dt;
        }
        m_kineticSampleMs = now;
        m_kineticSamplePos = pos;
        m_kineticSampleValid = true;
        hideCrosshairForGesture();
        c.markDirty();
    } else {
        return false;
    }
    return true;
}

bool ChartNavigation::release(const QPoint& at) {
    ChartCanvasV3& c = m_chart;
    if (m_timeAxisDragActive) {
        m_timeAxisDragActive = false;
        m_gestureMoved =
            std::abs(c.view().layout().viewport.slotWidth(float(c.width() - 72)) - m_barWidthAtPress) > 0.01f;
        c.unsetCursor();
        c.series().applyPendingWorkspace();
    } else if (m_priceAxisDragActive) {
        m_priceAxisDragActive = false;
        m_gestureMoved = c.view().priceZoomFactor() != m_priceZoomAtPress;
        c.unsetCursor();
        c.series().applyPendingWorkspace();
    } else if (m_panActive) {
        m_panActive = false;
        m_verticalPanActive = false;
        const int dx = at.x() - m_pressPos.x(), dy = at.y() - m_pressPos.y();
        const bool click = std::abs(dx) < 6 && std::abs(dy) < 6;
        if (click) {
            c.view().restoreScale({m_panScaleSnapshot.scaleLocked, m_panScaleSnapshot.priceRangeValid,
                                   m_panScaleSnapshot.lo, m_panScaleSnapshot.hi});
        }
        m_gestureMoved = std::abs(dx) > 12;
        c.unsetCursor();
        const double now = gestureMonotonicMs();
        double v = m_kineticSampleValid && now - m_kineticSampleMs < 70 ? m_kineticVelocity : 0.0;
        if (click)
            v = 0;
        v = std::clamp(v, -kFlingMax, kFlingMax);
        if (std::abs(v) >= kFlingMin) {
            m_kineticActive = true;
            m_kineticVelocity = v;
            c.framePacing().askAnotherFrame();
        } else {
            m_kineticVelocity = 0;
            m_kineticActive = false;
        }
        m_kineticSampleValid = false;
        c.series().applyPendingWorkspace();
        c.view().setPointer(at);
    } else {
        return false;
    }
    return true;
}

void ChartNavigation::resetTimeAxis() {
    stopKinetic();
    Viewport& vp = m_chart.view().viewportToMove();
    vp.first = 0;
    vp.frac = 0;
    vp.visibleBars = 120;
    vp.barWidth = 0;
    m_gestureMoved = false;
}

// ---------------------------------------------------------------- wheel

bool ChartNavigation::wheel(const QWheelEvent& event) {
    ChartCanvasV3& c = m_chart;
    const int dy = event.angleDelta().y();
    if (dy == 0)
        return false;
    if (m_panActive || m_priceAxisDragActive)
        return true;
    c.framePacing().noteInputAt(gestureMonotonicMs());
    m_kineticActive = false;
    m_kineticVelocity = 0;
    m_kineticSampleValid = false;
    if (event.modifiers() & Qt::ControlModifier) {
        const double factor = double(dy) / 400.0 + 1.0;
        const ChartView::ScaleState scale = c.view().scaleState();
        if (scale.locked && scale.valid && scale.hi > scale.lo) {
            double lo = scale.lo, hi = scale.hi;
            gestureScaleRange(lo, hi, std::max(factor, 0.1),
                              c.view().layout().priceScaleMode == PriceScaleMode::Logarithmic);
            c.view().showRange(lo, hi);
        } else {
            c.view().setPriceZoom(float(std::clamp(double(c.view().priceZoomFactor()) * factor, 0.2, 8.0)));
        }
        c.markDirty();
        return true;
    }
    const uint64_t count = c.series().rowCount();
    const float w = float(c.width() - 72);
    if (count == 0 || w <= 1)
        return true;
    const float step = dy > 0 ? 1.2f : 0.8333333f;
    const float current = m_zoomAnimActive ? m_zoomTargetWidth : c.view().layout().viewport.slotWidth(w);
    const float lowest = std::clamp(w / float(count + 24), 1.0f, 64.0f);
    m_zoomTargetWidth = std::clamp(step * current, lowest, 64.0f);
    m_zoomAnchorX = float(event.position().x());
    m_zoomAnchorLastBar =
        c.view().layout().visibleCount > 0 && c.view().layout().visibleFirst + c.view().layout().visibleCount >= count;
    m_zoomAnimActive = true;
    m_zoomedLast = true;
    c.view().dropScrollShift();
    c.markDirty();
    return true;
}

// ---------------------------------------------------------------- time windows and dates

bool ChartNavigation::frameTimeWindow(qint64 fromMs, qint64 toMs) {
    ChartCanvasV3& c = m_chart;
    const auto* r = c.series().rows();
    const uint64_t count = c.series().rowCount();
    const float plotW = c.view().layout().plotWidth > 1 ? c.view().layout().plotWidth : float(c.width() - 72);
    if (!r || count == 0 || plotW <= 1)
        return false;
    const int64_t early = std::min(fromMs, toMs), late = std::max(fromMs, toMs);
    if (early < ChartSeries::rowTimeMs(r[0].time) || late > ChartSeries::rowTimeMs(r[count - 1].time))
        return false;
    const auto lowerBound = [&](int64_t t) {
        uint64_t lo = 0, hi = count;
        while (lo < hi) {
            const uint64_t mid = (lo + hi) / 2;
            if (ChartSeries::rowTimeMs(r[mid].time) < t)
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
    Viewport& vp = c.view().viewportToMove();
    vp.visibleBars = visible;
    if (p >= std::min(a, count - 1) || visible > count)
        vp.first = 0;
    else
        vp.first = std::min(count - visible, a - p);
    vp.frac = 0;
    vp.barWidth = std::clamp(plotW / float(visible), Viewport::minBarWidth(plotW, count), Viewport::kMaxBarWidth);
    c.markDirty();
    c.update();
    return true;
}

void ChartNavigation::beginJumpToDate(const QDate& date) {
    if (!date.isValid())
        return;
    // Midnight of the day in the display zone; the offset is read again at the result, so a day
    // that starts next to a daylight-saving change still starts at its own midnight.
    const long s = long(QDate(1970, 1, 1).daysTo(date)) * 86400;
    const long off = gestureDisplayOffsetSec(s);
    long start = s - off;
    const long again = gestureDisplayOffsetSec(start);
    if (again != off)
        start = s - again;
    setPendingJump(int64_t(start) * 1000, int64_t(start) * 1000 + 86399999);
}

void ChartNavigation::setPendingJump(int64_t fromMs, int64_t toMs) {
    m_jumpFromMs = fromMs;
    m_jumpToMs = toMs;
    m_jumpAttemptsLeft = 8;
    tryPendingJump();
}

void ChartNavigation::tryPendingJump() {
    if (m_jumpFromMs <= 0)
        return;
    ChartCanvasV3& c = m_chart;
    const auto* r = c.series().rows();
    const uint64_t count = c.series().rowCount();
    if (!r || count == 0)
        return; // retried when a workspace lands
    const int64_t newest = ChartSeries::rowTimeMs(r[count - 1].time);
    const int64_t to = newest >= 1 && newest < m_jumpToMs ? newest : m_jumpToMs;
    if (frameTimeWindow(m_jumpFromMs, to)) {
        m_jumpFromMs = 0;
        c.series().noteOldestFramed();
        c.markDirty();
        c.update();
        return;
    }
    const auto fail = [this, &c](const QString& reason) {
        m_jumpFromMs = 0;
        emit c.events().jumpToDateFailed(reason);
    };
    if (newest > 0 && newest < m_jumpFromMs) {
        fail(QStringLiteral(QT_TR_NOOP("That date is newer than the loaded series.")));
        return;
    }
    const ChartSeries::Paging& paging = c.series().paging();
    if (paging.exhausted || m_jumpAttemptsLeft <= 0 || timeframeBucketSeconds(c.timeframe()) < 1) {
        fail(QStringLiteral(
            QT_TR_NOOP("That date is past the history this timeframe reaches \u2014 try a higher timeframe.")));
        return;
    }
    if (paging.olderPending)
        return;
    const int64_t s = ChartSeries::rowTimeMs(r[0].time) / 1000;
    if (s == paging.olderRequestSec)
        return;
    --m_jumpAttemptsLeft;
    c.series().requestOlderHistory(s);
}

} // namespace quorvane
