// How a risk view follows the positions model. A price tick (dataChanged, many a second) only
// marks the view dirty; a position opened or closed (rows inserted or removed, a reset)
// recomputes it on the next turn of the event loop, shown or not, so a closed book empties at
// once. The view's own period recomputes a dirty view while it is shown, and showing a dirty
// view recomputes it. Between recomputes the period only repaints (the header's age).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

#include "selftest/FixedClock.h"

class QTimer;
class QWidget;

namespace quorvane {

class PositionsModel;
struct PositionLegSnapshot;

// A leg as the views label it: its symbol, and for an option a blank and C or P.
QString legLabel(const PositionLegSnapshot& leg);

class BookFollow : public QObject {
    Q_OBJECT
public:
    // A child of the view; null model: nothing to follow, the period still runs.
    BookFollow(QWidget* view, PositionsModel* model, int periodMs, std::function<void()> recompute);

    bool dirty() const { return m_dirty; }
    void markDirty() { m_dirty = true; }
    // Recomputes now and clears the dirty mark.
    void recomputeNow();
    QTimer* timer() const { return m_timer; }
    // When the model last signalled a change (ms since the epoch), 0 before the first.
    const OwnStamp& lastChange() const { return m_lastChange; }
    int recomputeCount() const { return m_recomputes; }
    // One step of the period: recompute when shown and dirty (or still waiting for data of its
    // own, see setRetry), else repaint.
    void tick();
    // A view whose last recompute lacked data the model does not signal (bars still loading)
    // says so here; its period then recomputes it though nothing in the book moved.
    void setRetry(std::function<bool()> wanted) { m_retry = std::move(wanted); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onStructure();

    QWidget* m_view;
    QPointer<PositionsModel> m_model;
    QTimer* m_timer;
    std::function<void()> m_recompute;
    std::function<bool()> m_retry;
    bool m_dirty = false;
    bool m_structurePending = false;
    OwnStamp m_lastChange;
    int m_recomputes = 0;
};

} // namespace quorvane
