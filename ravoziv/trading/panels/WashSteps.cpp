// See WashSteps.h.
#include "trading/panels/WashSteps.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QChildEvent>
#include <QEvent>
#include <QMetaObject>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace quorvane {

WashSteps::WashSteps(QObject* parent) : FrameTimer(parent) {
    setSingleShot(true);
    // The washes' grid is the clock's whole frames.
    setWholeFrames(true);
}

// Wakes at `atMs` unless a wake is due sooner; 0 lets a pending wake stand or, with none, sleeps.
void WashSteps::wakeAt(int64_t atMs, int64_t nowMs) {
    if (atMs <= 0) {
        if (m_dueMs == 0)
            stop();
        return;
    }
    if (isActive() && m_dueMs > 0 && m_dueMs <= atMs)
        return;
    m_dueMs = atMs;
    // The model's clock is the frame clock's in the terminal, read a moment apart; a test's own
    // clock stands anywhere, and its wait is what counts.
    int64_t offset = FrameClock::nowMs() - nowMs;
    if (offset >= -2 && offset <= 2)
        offset = 0;
    const int64_t wait = std::clamp<int64_t>(atMs - nowMs, 0, 1000);
    startAt(nowMs + wait + offset, int(wait));
}

WashSight::WashSight(QWidget* window, QAbstractItemView* view,
                     std::function<QPair<QModelIndex, QModelIndex>(int row)> washed, std::function<void()> sightChanged,
                     std::function<void()> moved)
    : QObject(window), m_window(window), m_view(view), m_washed(std::move(washed)),
      m_sightChanged(std::move(sightChanged)), m_moved(std::move(moved)) {
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    watchHolders();
    for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { m_sightChanged(); });
    // Rows that come or go move the others: a flashing row may come into sight. The view lays its
    // rows out after it hears of them, so the sight is read on the next turn.
    if (QAbstractItemModel* model = view->model()) {
        const auto later = [this] { m_sightChanged(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, later, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::rowsRemoved, this, later, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::modelReset, this, later, Qt::QueuedConnection);
    }
}

bool WashSight::inSight(int row) const {
    if (!m_view->isVisible())
        return false;
    const auto [first, last] = m_washed(row);
    if (!first.isValid() || !last.isValid())
        return false;
    return shown().intersects(m_view->visualRect(first).united(m_view->visualRect(last)));
}

// Reading the viewport's part on screen walks every widget over it and its holders: it is read once
// after any of them moved, came, went or changed how it covers, not for every price.
const QRegion& WashSight::shown() const {
    if (!m_shownKnown) {
        m_shown = m_view->viewport()->visibleRegion();
        m_shownKnown = true;
    }
    return m_shown;
}

bool WashSight::eventFilter(QObject* watched, QEvent* event) {
    // The viewport, the table, the window and its holders; the rest are widgets beside them.
    const auto holds = [&] {
        return watched == m_view || watched == m_view->viewport() ||
               (watched->isWidgetType() && static_cast<QWidget*>(watched)->isAncestorOf(m_view));
    };
    switch (event->type()) {
    case QEvent::ChildAdded:
        m_shownKnown = false;
        // A widget laid over the viewport or beside a holder may cover the table once shown.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType() && holds())
            child->installEventFilter(this);
        break;
    case QEvent::ChildRemoved:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        m_shownKnown = false;
        // A widget over the table hidden, lowered or gone uncovers its washes (a holder raised
        // over a widget that covered it, too).
        sightLater();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        m_shownKnown = false;
        break;
    case QEvent::ParentChange:
        m_shownKnown = false;
        if (watched == m_window)
            watchHolders();
        if (!holds())
            break;
        [[fallthrough]];
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
        m_shownKnown = false;
        if (!holds()) {
            sightLater();
            break;
        }
        m_sightChanged();
        if (m_moved)
            m_moved();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// A widget beside the table moves as its layout or its own owner moves it, and may be on its way
// out: the sight is read on the next turn, once for every such move of the turn.
void WashSight::sightLater() {
    if (m_sightDue)
        return;
    m_sightDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_sightDue = false;
            m_sightChanged();
        },
        Qt::QueuedConnection);
}

void WashSight::watchHolders() {
    m_shownKnown = false;
    watchBeside(m_view->viewport());
    watchBeside(m_view);
    for (QWidget* w = m_window; w; w = w->parentWidget()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
        watchBeside(w);
    }
}

// The widgets beside `widget` in its parent: one stacked over it (a pinned column, another dock)
// hides what it covers.
void WashSight::watchBeside(QWidget* widget) {
    QWidget* parent = widget->parentWidget();
    if (!parent)
        return;
    for (QObject* child : parent->children())
        if (child != widget && child->isWidgetType())
            child->installEventFilter(this);
}

} // namespace quorvane
