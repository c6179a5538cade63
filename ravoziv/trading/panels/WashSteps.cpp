// See WashSteps.h.
#include "trading/panels/WashSteps.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QAbstractItemView>
#include <QChildEvent>
#include <QEvent>
#include <QHeaderView>
#include <QMetaObject>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <utility>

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
        connect(bar, &QScrollBar::valueChanged, this, [this] { changed(); });
    // The view's own heads (a table's two, a tree's one) lay its columns and rows out: a column
    // or row moved, resized, hidden, come or gone moves the washed cells of the rows beside it.
    for (QHeaderView* head : view->findChildren<QHeaderView*>(Qt::FindDirectChildrenOnly)) {
        m_heads.append(head);
        const auto drop = [this] { forget(); };
        connect(head, &QHeaderView::sectionResized, this, drop);
        connect(head, &QHeaderView::sectionMoved, this, drop);
        connect(head, &QHeaderView::sectionCountChanged, this, drop);
    }
    watchModel(view->model());
    // Rows that come or go move the others: a flashing row may come into sight. The view lays its
    // rows out after it hears of them, so the sight is read on the next turn.
    if (QAbstractItemModel* model = view->model()) {
        const auto later = [this] { changed(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, later, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::rowsRemoved, this, later, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::modelReset, this, later, Qt::QueuedConnection);
    }
}

// The model's rows are the rows the answers are kept by; a proxy's rows move with its source's,
// and a row the proxy leaves out moves the source's rows beside it without a word from the proxy.
void WashSight::watchModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& c : std::as_const(m_modelWatch))
        disconnect(c);
    m_modelWatch.clear();
    forget();
    const auto drop = [this] { forget(); };
    for (QAbstractItemModel* m = model; m;) {
        m_modelWatch << connect(m, &QAbstractItemModel::rowsInserted, this, drop)
                     << connect(m, &QAbstractItemModel::rowsRemoved, this, drop)
                     << connect(m, &QAbstractItemModel::rowsMoved, this, drop)
                     << connect(m, &QAbstractItemModel::columnsInserted, this, drop)
                     << connect(m, &QAbstractItemModel::columnsRemoved, this, drop)
                     << connect(m, &QAbstractItemModel::columnsMoved, this, drop)
                     << connect(m, &QAbstractItemModel::modelReset, this, drop)
                     << connect(m, &QAbstractItemModel::layoutChanged, this, drop);
        auto* proxy = qobject_cast<QAbstractProxyModel*>(m);
        if (!proxy)
            break;
        m_modelWatch << connect(proxy, &QAbstractProxyModel::sourceModelChanged, this,
                                [this] { watchModel(m_view->model()); });
        m = proxy->sourceModel();
    }
}

void WashSight::forget() const { m_sight.clear(); }

// The rows' answers were read against the part on screen.
void WashSight::unknownShown() {
    m_shownKnown = false;
    forget();
}

void WashSight::changed() {
    forget();
    m_sightChanged();
}

quint64 WashSight::hiddenKey() const {
    quint64 key = 0;
    for (const QHeaderView* head : m_heads)
        if (head)
            key = key << 21 ^ quint64(head->orientation()) << 20 ^ quint64(head->hiddenSectionCount());
    return key;
}

bool WashSight::inSight(int row) const {
    if (!m_view->isVisible() || row < 0)
        return false;
    if (const quint64 hidden = hiddenKey(); hidden != m_sightHidden) {
        forget();
        m_sightHidden = hidden;
    }
    if (row < m_sight.size() && m_sight[row] >= 0)
        return m_sight[row] == 1;
    ++m_rowsAsked;
    const auto [first, last] = m_washed(row);
    const bool seen = first.isValid() && last.isValid() &&
                      shown().intersects(m_view->visualRect(first).united(m_view->visualRect(last)));
    if (row >= m_sight.size())
        m_sight.resize(row + 1, -1);
    m_sight[row] = seen ? 1 : 0;
    return seen;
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
        unknownShown();
        // A widget laid over the viewport or beside a holder may cover the table once shown.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType() && holds())
            child->installEventFilter(this);
        break;
    case QEvent::ChildRemoved:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        unknownShown();
        // A widget over the table hidden, lowered or gone uncovers its washes (a holder raised
        // over a widget that covered it, too).
        sightLater();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        unknownShown();
        break;
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        // The rows' heights or the columns' side move.
        forget();
        break;
    case QEvent::ParentChange:
        unknownShown();
        if (watched == m_window)
            watchHolders();
        if (!holds())
            break;
        [[fallthrough]];
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
        unknownShown();
        if (!holds()) {
            sightLater();
            break;
        }
        changed();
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
            changed();
        },
        Qt::QueuedConnection);
}

void WashSight::watchHolders() {
    unknownShown();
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
