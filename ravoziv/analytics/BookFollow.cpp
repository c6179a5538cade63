// The risk views' way of following the positions model; see BookFollow.h.
#include "analytics/BookFollow.h"

#include <QEvent>
#include <QList>
#include <QModelIndex>
#include <QTimer>
#include <QWidget>

#include "selftest/FixedClock.h"
#include "trading/panels/PositionsModel.h"

namespace quorvane {

// An option kind of 1 gives C and any other value gives P, so the kind is not checked here. An
// option on SPY reads "SPY C" or "SPY P", without strike or expiry.
QString legLabel(const PositionLegSnapshot& leg) {
    if (!leg.isOption)
        return leg.symbol;
    return QStringLiteral("%1 %2").arg(leg.symbol, leg.optionKind == 1 ? QStringLiteral("C") : QStringLiteral("P"));
}

BookFollow::BookFollow(QWidget* view, PositionsModel* model, int periodMs, std::function<void()> recompute)
    : QObject(view), m_view(view), m_model(model), m_timer(new QTimer(this)), m_recompute(std::move(recompute)) {
    if (model) {
        // A wash fading over a position's cells moves nothing in the book.
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    // Only a role list holding exactly the flash role is skipped. An empty list,
                    // which in Qt means that every role may have changed, still marks the view
                    // dirty.
                    if (roles == QList<int>{PositionsModel::kFlashRole})
                        return;
                    m_lastChange = OwnStamp::now();
                    m_dirty = true;
                });
        connect(model, &QAbstractItemModel::rowsInserted, this, &BookFollow::onStructure);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &BookFollow::onStructure);
        connect(model, &QAbstractItemModel::modelReset, this, &BookFollow::onStructure);
    }
    view->installEventFilter(this);
    connect(m_timer, &QTimer::timeout, this, &BookFollow::tick);
    m_timer->start(periodMs);
}

void BookFollow::recomputeNow() {
    // Cleared before the callback runs, so a mark made during the recompute survives it.
    m_dirty = false;
    ++m_recomputes;
    if (m_recompute)
        m_recompute();
}

void BookFollow::tick() {
    // A hidden view keeps its dirty mark; eventFilter picks it up on the next Show.
    if (!m_view->isVisible())
        return;
    if (m_dirty || (m_retry && m_retry()))
        recomputeNow();
    else
        m_view->update();
}

void BookFollow::onStructure() {
    m_lastChange = OwnStamp::now();
    m_dirty = true;
    if (m_structurePending)
        return;
    // Several row signals of one model change make one recompute.
    m_structurePending = true;
    // With this as its context the call is dropped if the object dies first. A tick or a Show may
    // have recomputed in between, hence the second look at m_dirty.
    QTimer::singleShot(0, this, [this] {
        m_structurePending = false;
        if (m_dirty)
            recomputeNow();
    });
}

bool BookFollow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Show && m_dirty)
        recomputeNow();
    // The base filter returns false, so the view still receives its own Show event.
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane
