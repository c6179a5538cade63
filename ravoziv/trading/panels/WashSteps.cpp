// See WashSteps.h.
#include "trading/panels/WashSteps.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace quorvane {

WashSteps::WashSteps(QObject* parent) : QTimer(parent) {
    setSingleShot(true);
    // A frame is 33 ms: a coarse timer would wake late by more than a frame.
    setTimerType(Qt::PreciseTimer);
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
    start(int(std::clamp<int64_t>(atMs - nowMs, 0, 1000)));
}

WashSight::WashSight(QWidget* window, QAbstractItemView* view,
                     std::function<QPair<QModelIndex, QModelIndex>(int row)> washed, std::function<void()> sightChanged,
                     std::function<void()> moved)
    : QObject(window), m_window(window), m_view(view), m_washed(std::move(washed)),
      m_sightChanged(std::move(sightChanged)), m_moved(std::move(moved)) {
    watchHolders();
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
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
    return m_view->viewport()->visibleRegion().intersects(m_view->visualRect(first).united(m_view->visualRect(last)));
}

bool WashSight::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        if (watched == m_window)
            watchHolders();
        [[fallthrough]];
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
        m_sightChanged();
        if (m_moved)
            m_moved();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WashSight::watchHolders() {
    for (QWidget* w = m_window; w; w = w->parentWidget()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

} // namespace quorvane
