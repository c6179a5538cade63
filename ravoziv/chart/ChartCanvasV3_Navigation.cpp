// The chart's pointer, wheel and key handlers: each hands the event to what it belongs to (the
// toolbar, the study buttons, the paper orders, the drawings, the dividers between the sub-panes,
// and the navigation gestures, ChartCanvasV3Navigation), and the pointer's crosshair and keys.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartView.h"
#include "chart/ChartScene.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartNavigation.h"
#include "chart/ChartStudies.h"
#include "chart/ChartStudyButtons.h"
#include "chart/PaperTradingLayer.h"

#include "core/Logging.h"
#include "engine_bridge/ChartV2Workspace.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {
namespace {

// Offers each input event to a chain of owners, where the first to claim it ends the chain, and
// navigation comes last for the pointer. A press settles who holds the gesture; moves and the
// release then ask the holders again. The drag state lives in the navigation, the studies, the
// drawings and the paper trading layer, not here, so a path that ends a gesture must clear it
// there. After a gesture is cut short, the pending workspace is applied once its flags are down. A
// move that no one holds is a hover and drives the crosshair.
constexpr float kNavLeft = 8.0f;
// Together with kNavLeft this makes the 72 the handlers take off the width: a widget 800 wide has
// a plot of 728, from x = 8 to x = 736.
constexpr int kNavGutter = 64;
constexpr int kNavTimeBand = 22;

} // namespace

// ---------------------------------------------------------------- helpers

// ---------------------------------------------------------------- presses and drags

void ChartCanvasV3::mousePressEvent(QMouseEvent* event) {
    ChartNavigation& nav = *m_navigation;
    nav.notePress();
    setFocus(Qt::MouseFocusReason);
    emit m_events->activated();
    // Comes before the button test, so a right or middle press stops a fling too.
    nav.stopKinetic();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A new left press cannot find a drag still running unless the last release was missed. Both
    // kinds of flag are cleared before the pending workspace is applied, or this press would start
    // on top of the old drag.
    if (nav.interactionRunning() || m_studies->dividerDragIndex() >= 0) {
        logFormatted(LogLevel::Warn,
                     "chartv3: stale gesture flags at press (drag={} scale={} tscale={}) - clearing wedge",
                     nav.isPanActive(), nav.isPriceAxisDragActive(), nav.isTimeAxisDragActive());
        nav.endGestureFlags();
        m_studies->endDividerDrag();
        m_series->applyPendingWorkspace();
    }
    const QPoint at = event->position().toPoint();
    // A drawing gesture whose release never arrived (the button was let go elsewhere) is over.
    if (m_drawings->levelDragMode() != 0)
        m_drawings->endDrag();
    // The order decides who wins where these overlap: once one returns true, the ones after it are
    // not asked, and nothing below sees the press.
    if (m_drawings->toolbarPress(at) || chartStudyButtonPress(*this, at) || m_overlays->paperTradingLayer().press(at)) {
        event->accept();
        return;
    }
    if (const QString alert = m_drawings->alertTagAt(at); !alert.isEmpty()) {
        emit m_events->alertDisarmRequested(alert);
        event->accept();
        return;
    }
    const ChartDrawTool tool = m_drawings->drawTool();
    // With a drawing tool chosen, an alert line or the live-edge mark does not take the press, so
    // a drawing can be placed over them. The alert tag above is tested whatever the tool.
    const bool navTool = tool == ChartDrawTool::Select || tool == ChartDrawTool::None;
    // An alert line is a handle: pressed, it is taken, not the chart under it.
    if (navTool && m_drawings->alertPress(at)) {
        setCursor(Qt::SizeVerCursor);
        markDirty();
        event->accept();
        return;
    }
    if (m_drawings->press(event, at)) {
        markDirty();
        update();
        event->accept();
        return;
    }
    // Acts only while rows remain to the right of the view. With 500 rows, a view of 100 from row
    // 300 ends at 400 and is reset; from row 400 it ends at 500 and the press falls through.
    if (navTool && !m_scene->liveEdgeRect().isEmpty() && m_scene->liveEdgeRect().contains(QPointF(at)) &&
        m_series->rowCount() > 0 &&
        m_view->layout().visibleFirst + m_view->layout().visibleCount < m_series->rowCount()) {
        m_view->resetView();
        repaint();
        event->accept();
        return;
    }
    // The symbol in the header picks another symbol for this chart alone.
    if (!m_scene->symbolHitRect().isEmpty() && m_scene->symbolHitRect().contains(QPointF(at))) {
        event->accept();
        openSymbolPicker();
        return;
    }
    if (m_studies->dividerPress(at)) {
        event->accept();
        return;
    }
    nav.press(at);
    markDirty();
    event->accept();
}

// Works as a drag for the first holder that claims the move, and as a hover only if none does. The
// base class gets the event on each path.
void ChartCanvasV3::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const uint64_t count = m_series->rowCount();
    const int W = width();
    bool orderMoved = false;
    if (m_overlays->paperTradingLayer().move(at, m_view->priceMapper(),
                                             m_series->tickSize(), orderMoved)) {
        if (orderMoved) {
            m_overlays->noteSceneObjectsChanged();
            markDirty();
        }
        QWidget::mouseMoveEvent(event);
        return;
    }
    // A held alert line keeps the move even when its price did not change; only the repaint
    // depends on that.
    if (m_drawings->alertHolding()) {
        if (m_drawings->alertMove(at)) {
            markDirty();
            update();
        }
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (m_drawings->move(event, at) || m_studies->dividerMove(event->buttons(), at)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (!m_navigation->dragTo(at)) {
        m_view->setPointer(at);
        const float plotW = float(W - 72);
        if (plotW > 1 && at.x() >= int(kNavLeft) && at.x() <= W - kNavGutter) {
            // With rows in view the crosshair goes out through the view; without them only a
            // fraction of the plot can be given. At x = 372 in a width of 800 that is (372 - 8) /
            // 728 = 0.5.
            if (count > 0 && m_view->layout().visibleCount > 0)
                m_view->publishCrosshairAt(at.x());
            else
                emit m_events->crosshairFractionChanged(
                    std::clamp(double(at.x() - kNavLeft) / double(plotW), 0.0, 1.0));
        } else if (m_view->forgetPublishedCrosshair()) {
            // The clamp above keeps positions within 0 to 1, so -1 can only mean that there is no
            // crosshair.
            emit m_events->crosshairFractionChanged(-1);
            emit m_events->crosshairTimeChanged(std::numeric_limits<int64_t>::min());
        }
        m_framePacing->askCursorFrame();
        m_studies->dividerHoverAt(at);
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
    if (m_drawings->alertHolding()) {
        const ChartDrawingTools::AlertRelease alert = m_drawings->alertRelease();
        unsetCursor();
        // A click that did not move the line asks for nothing.
        if (alert.moved)
            emit m_events->alertMoveRequested(alert.id, alert.price);
        markDirty();
        repaint();
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const PaperTradingLayer::Release order = m_overlays->paperTradingLayer().release(
        at, m_view->priceMapper(), m_series->tickSize());
    if (order.handled) {
        m_overlays->noteSceneObjectsChanged();
        markDirty();
        // A cancel goes ahead of any price. A price the series does not take sends no request, but
        // the layer is still redrawn, because the order's drag has ended either way.
        if (order.cancel)
            emit m_events->cancelOrderRequested(order.id);
        else if (m_series->takesPrice(order.price))
            emit m_events->modifyOrderRequested(order.id, order.price);
    }
    if (order.handled || m_drawings->release(at)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Ending a divider drag counts as ended at once; for navigation, release() tells whether the
    // gesture is really over, and the chrome image is kept while it is not.
    bool ended = true;
    if (m_studies->dividerDragIndex() >= 0) {
        m_studies->endDividerDrag();
    } else {
        ended = m_navigation->release(at);
    }
    if (ended)
        m_frameCaches->dropChromeImage(); // the chrome is rebuilt once the gesture is over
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
    if (m_studies->dividerDoubleClick(at)) {
        event->accept();
        return;
    }
    // In a widget of 800 by 600 this is y from 578 down and x from 8 to 735. It is tested ahead of
    // the drag check below, so it resets the axis even right after a pan.
    if (at.y() >= H - kNavTimeBand && at.x() >= int(kNavLeft) && at.x() < W - kNavGutter) {
        // The time axis only: the price scale stays as it is.
        m_navigation->resetTimeAxis();
        markDirty();
        repaint();
        event->accept();
        return;
    }
    if (!m_navigation->gestureMoved() && m_drawings->doubleClick(at, event->globalPosition().toPoint())) {
        event->accept();
        return;
    }
    if (m_navigation->gestureMoved()) {
        // A quick second drag right after a pan is a grab, not a request to reset the view.
        logFormatted(LogLevel::Debug, "chartv3: dblclick after pan -> treated as grab");
        // Qt delivers the second press of a double click as this event in place of a press, so
        // without this call the drag would have no start.
        mousePressEvent(event);
        return;
    }
    m_view->resetView();
    repaint();
    QWidget::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------- wheel and pinch

void ChartCanvasV3::wheelEvent(QWheelEvent* event) {
    if (!m_navigation->wheel(*event)) {
        QWidget::wheelEvent(event);
        return;
    }
    event->accept();
}

// Turns a trackpad pinch into a wheel event with no buttons or modifiers, so both zoom through the
// same path.
bool ChartCanvasV3::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // A pinch step of 0.05 becomes a wheel delta of 20, while 0.001 gives 0.4 and rounds
            // to 0. Such a step sends no wheel event but is still consumed.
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
    m_view->setPointer(QPoint(-1, -1));
    // A drawing gesture ends without a signal; a moved copy stays until the next push.
    m_drawings->endDrag();
    m_framePacing->askCursorFrame();
    // The pointer may leave with the button down, and Qt goes on sending moves to the pressed
    // widget. The drag is therefore cancelled only when the button is up, which means its release
    // was missed.
    const bool held = QGuiApplication::mouseButtons() & Qt::LeftButton;
    m_studies->clearDividerHover();
    const ChartNavigation& nav = *m_navigation;
    if ((nav.isPanActive() || nav.isPriceAxisDragActive() || m_studies->dividerDragIndex() >= 0) && !held) {
        m_navigation->cancelDrags();
        m_studies->endDividerDrag();
        m_series->applyPendingWorkspace();
    }
    m_view->forgetPublishedCrosshair();
    emit m_events->crosshairFractionChanged(-1);
    emit m_events->crosshairTimeChanged(std::numeric_limits<int64_t>::min());
    update();
    QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------- keys

void ChartCanvasV3::keyPressEvent(QKeyEvent* event) {
    // Any key, even one passed on, stops a fling or a zoom in progress.
    m_navigation->stopKinetic();
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Shift changes the constraint the placement preview shows.
    if (key == Qt::Key_Shift && m_drawings->isPlacing())
        markDirty();
    // Stands before the empty-chart test, so undo and redo work with no rows loaded. Ctrl+Shift+Z
    // and Ctrl+Y both redo.
    if ((mods & Qt::ControlModifier) && levelsEnabled) {
        const bool shift = mods & Qt::ShiftModifier;
        if (key == Qt::Key_Z && !shift) {
            emit m_events->undoRequested();
            event->accept();
            return;
        }
        if (key == Qt::Key_Y || (key == Qt::Key_Z && shift)) {
            emit m_events->redoRequested();
            event->accept();
            return;
        }
    }
    // A key the drawings take does not reach the chart's own keys below.
    if (m_drawings->key(event))
        return;
    const uint64_t count = m_series->rowCount();
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const float plotW = float(width() - 72);
    Viewport& vp = m_view->viewportToMove();
    // Home, Left and Right call this before they touch the viewport; the zoom keys do not.
    const auto leaveFit = [&] { m_navigation->freezeFit(); };
    // Keeps the middle of the plot as the anchor: with a width of 800 that is 8 + 728 / 2 = 372.
    const auto zoom = [&](float factor) { vp.zoomTimeAxis(factor, kNavLeft + plotW / 2, kNavLeft, plotW, count); };
    const bool wide = mods & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_End:
        // Returns at once, without the shared ending after the switch.
        m_view->resetView();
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
    // The factors come in pairs that undo each other: 1.2 with 0.8333333, and 1.6 with 0.625,
    // whose product is 1.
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
        m_studies->toggleTrendPanel();
        update();
        event->accept();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Reached only by the cases that break, which are those that moved or zoomed the viewport; a
    // new key of that kind should break as well.
    m_view->dropScrollShift();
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

} // namespace quorvane
