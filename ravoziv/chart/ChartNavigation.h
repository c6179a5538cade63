// The chart's navigation gestures: the drag of the chart (with its vertical pan), of the price
// axis and of the time axis, the fling that follows a drag, the wheel's zoom animation, and
// framing a time window or a calendar day. The chart's event handlers hand it the presses, moves,
// releases and wheel turns that are not a drawing's or a button's; the frame preparation steps
// the fling and the zoom.
#pragma once


#include <QDate>
#include <QPoint>

#include <cstdint>

class QWheelEvent;

namespace quorvane {

class ChartCanvasV3;
class ChartNavigation {
public:
    explicit ChartNavigation(ChartCanvasV3& chart);
    ChartNavigation(const ChartNavigation&) = delete;
    ChartNavigation& operator=(const ChartNavigation&) = delete;

    // --- presses, drags and releases
    // A press on the price axis, the time axis or the plot starts the matching drag.
    void press(const QPoint& at);
    // Follows the pointer with the drag in progress; false when none is.
    bool dragTo(const QPoint& at);
    // Ends the drag in progress (a pan may fling); false when none was.
    bool release(const QPoint& at);
    // A double click on the time axis gives the time axis its fitted view back.
    void resetTimeAxis();
    // The wheel zooms the time axis (animated), or the price axis with Ctrl; false when it
    // carried no turn.
    bool wheel(const QWheelEvent& event);
    // A press arrived: the last gesture is no longer the wheel's zoom.
    void notePress() { m_zoomedLast = false; }
    void startChartDrag(const QPoint& at);
    // A fitted view becomes an explicit one with the slot width it had.
    void freezeFit();
    void stopKinetic();
    void endGestureFlags();
    // The chart and price-axis drags end without a release (a menu opened, the pointer left).
    void cancelDrags();
    // The view goes back to its fitted state: no drag, no moved gesture.
    void settle();
    void clearGestureMoved() { m_gestureMoved = false; }
    void setPanActive(bool on) { m_panActive = on; }

    // --- fling and zoom animation, stepped by the frame preparation
    bool stepPanKinetic(double dt);
    bool stepZoomX(double dt);

    // --- time windows and dates
    bool frameTimeWindow(qint64 fromMs, qint64 toMs);
    void beginJumpToDate(const QDate& date);
    // Frames the pending jump once its bars are loaded, asking for older history until they are.
    void tryPendingJump();
    void setPendingJump(int64_t fromMs, int64_t toMs);
    void clearPendingJump() { m_jumpFromMs = 0; }
    bool isJumpPending() const { return m_jumpFromMs > 0; }

    // --- state
    // A drag of the chart or of an axis is held.
    bool interactionRunning() const { return m_panActive || m_priceAxisDragActive || m_timeAxisDragActive; }
    // A gesture moves the view: the layer is shown from the motion picture.
    bool motionGesture() const;
    // The frames just after a wheel notch: the next notch is likely to follow, so the view keeps
    // the moving pictures until the zoom has rested a moment.
    bool zoomSettling() const;
    QPoint hoverPoint() const;
    bool isKineticActive() const { return m_kineticActive; }
    double kineticVelocity() const { return m_kineticVelocity; }
    bool isZoomAnimating() const { return m_zoomAnimActive; }
    float zoomTargetWidth() const { return m_zoomTargetWidth; }
    float priceZoom() const;
    double priceRangeLo() const;
    double priceRangeHi() const;
    bool gestureMoved() const { return m_gestureMoved; }
    bool isVerticalPanActive() const { return m_verticalPanActive; }
    bool isPanActive() const { return m_panActive; }
    bool isPriceAxisDragActive() const { return m_priceAxisDragActive; }
    bool isTimeAxisDragActive() const { return m_timeAxisDragActive; }

private:
    void hideCrosshairForGesture();

    ChartCanvasV3& m_chart;
    bool m_panActive = false;
    QPoint m_pressPos;
    uint64_t m_panStartFirst = 0;
    double m_pressPosition = 0;
    bool m_verticalPanActive = false;
    int m_verticalPanAnchorY = 0;
    double m_verticalPanStartLo = 0, m_verticalPanStartHi = 0;
    // The scale as it was at the press: a click gives it back.
    struct PanScaleSnapshot {
        bool scaleLocked = false, priceRangeValid = false;
        double lo = 0, hi = 1;
    } m_panScaleSnapshot;
    bool m_priceAxisDragActive = false;
    int m_priceAxisPressY = 0;
    float m_priceZoomAtPress = 1.0f;
    double m_priceRangeAtPressLo = 0, m_priceRangeAtPressHi = 1;
    bool m_timeAxisDragActive = false;
    int m_timeAxisPressX = 0;
    float m_barWidthAtPress = 0;
    bool m_gestureMoved = false;
    bool m_kineticActive = false;
    double m_kineticVelocity = 0;
    bool m_kineticSampleValid = false;
    double m_kineticSampleMs = 0, m_kineticSamplePos = 0;
    bool m_zoomAnimActive = false;
    bool m_zoomedLast = false; // the last gesture was the wheel's zoom
    float m_zoomTargetWidth = 0;
    float m_zoomAnchorX = 0;
    bool m_zoomAnchorLastBar = false;
    int64_t m_jumpFromMs = 0, m_jumpToMs = 0;
    int m_jumpAttemptsLeft = 0;
};

} // namespace quorvane
