// How the trading tables fade their washes cheaply: a model's rows turn their wash a step on the
// frames of one grid every wash shares (ColoredPnlDelegate::washStepAlpha), on one single-shot
// timer that wakes at the next frame while a wash a trader can see fades, once for all of them,
// and sleeps while none fades in sight; the timer is on the window thread's frame clock, so the
// washes step in the same turn as the other panels' frame work; and the watch on the view that tells the model which rows
// are in sight and when that changes.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRegion>
#include <QVarLengthArray>

#include <cstdint>
#include <functional>

#include "core/FrameClock.h"
#include "trading/panels/ColoredPnlDelegate.h"

class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QEvent;
class QWidget;

namespace quorvane {

// The model's flash timer. Rows carry `flashDir`, `flashStartMs` and `flashAlpha` (the stepped
// wash the row was last reported with).
class WashSteps : public FrameTimer {
    Q_OBJECT
public:
    explicit WashSteps(QObject* parent);

    // Which rows a trader can see a wash on: every row until a view says. A row out of sight is
    // painted from the clock when it comes into sight, its flash over or partly run.
    void setInSight(std::function<bool(int row)> inSight) { m_inSight = std::move(inSight); }
    bool inSight(int row) const { return !m_inSight || m_inSight(row); }

    // A row's wash began at `startMs`: it is at its first step, and the timer wakes for its next
    // one when the row is in sight. A wake already due by then weighs the row's sight itself, so a
    // busy list's prices do not ask it (asking costs the view's rectangles of the row's cells).
    template <class Row>
    void began(Row& r, int row, int64_t startMs, int64_t nowMs) {
        r.flashStartMs = startMs;
        r.flashAlpha = ColoredPnlDelegate::washStepAlpha(startMs, startMs, false);
        const int64_t next = ColoredPnlDelegate::nextWashStepMs(startMs, startMs);
        if (next > 0 && isActive() && m_dueMs > 0 && m_dueMs <= next)
            return;
        if (inSight(row))
            wakeAt(next, nowMs);
    }

    // One wake at `nowMs`: `report(i)` for each row in sight whose wash turned a step (a wash that
    // has gone is reported once and flashes no more), then the timer is set for the next step in
    // sight. A row out of sight steps unreported: whatever brings it into sight paints it anew,
    // from the clock.
    template <class Rows, class Report>
    void step(Rows& rows, int64_t nowMs, Report&& report) {
        m_dueMs = 0;
        // Whether each row is in sight, asked once a wake: a row that turned a step is mostly the
        // one the next wake is set for.
        QVarLengthArray<signed char, 64> sight(rows.size(), -1);
        const auto seen = [&](int i) {
            if (sight[i] < 0)
                sight[i] = inSight(i) ? 1 : 0;
            return sight[i] == 1;
        };
        for (int i = 0; i < int(rows.size()); ++i) {
            auto& r = rows[i];
            if (r.flashDir == 0)
                continue;
            const int alpha = ColoredPnlDelegate::washStepAlpha(r.flashStartMs, nowMs, false);
            if (alpha == 0) {
                r.flashDir = 0;
                r.flashStartMs = 0;
            }
            if (alpha != r.flashAlpha) {
                r.flashAlpha = alpha;
                if (seen(i))
                    report(i);
            }
        }
        wakeAt(nextInSight(rows, nowMs, seen), nowMs);
    }

    // When the timer is due to wake, in ms of the model's clock; 0 while it sleeps.
    int64_t dueMs() const { return isActive() ? m_dueMs : 0; }

    // The rows in sight changed (a scroll, a resize, the view shown): a flash now in sight fades on
    // from where it stands.
    template <class Rows>
    void sightChanged(const Rows& rows, int64_t nowMs) {
        wakeAt(nextInSight(rows, nowMs, [this](int i) { return inSight(i); }), nowMs);
    }

private:
    // The next moment a wash in sight (`seen`) turns a step; 0 when none fades in sight.
    template <class Rows, class Seen>
    int64_t nextInSight(const Rows& rows, int64_t nowMs, Seen&& seen) const {
        int64_t next = 0;
        for (int i = 0; i < int(rows.size()); ++i) {
            const auto& r = rows[i];
            if (r.flashDir == 0)
                continue;
            const int64_t at = ColoredPnlDelegate::nextWashStepMs(r.flashStartMs, nowMs);
            if (at > 0 && (next == 0 || at < next) && seen(i))
                next = at;
        }
        return next;
    }
    void wakeAt(int64_t atMs, int64_t nowMs);

    int64_t m_dueMs = 0; // when the timer is due to wake, 0 while it sleeps
    std::function<bool(int row)> m_inSight;
};

// Tells a model which of its rows a trader sees the wash on: the washed cells of a row inside the
// part of the table on screen (a docked table is often shorter than its rows, or cut by its dock),
// and tells it again when that part moves: a scroll, a resize, the table shown, rows coming or
// going in the view's model, the window moved inside its dock, or any widget holding it resized or
// moved (a dock's scroll area showing more of a window it does not resize). `moved` hears of those
// moves of the window too.
class WashSight final : public QObject {
    Q_OBJECT
public:
    // `washed(row)`: the view's first and last washed cell of a model row, invalid when the view
    // does not show the row.
    WashSight(QWidget* window, QAbstractItemView* view, std::function<QPair<QModelIndex, QModelIndex>(int row)> washed,
              std::function<void()> sightChanged, std::function<void()> moved = {});

    // Whether a row's washed cells are on screen. A row's answer is kept until something that may
    // move it comes: a scroll, a resize or move of the table or a widget holding or covering it,
    // a column or row moved, resized or hidden, rows coming, going or sorted in any model under
    // the view. The wash timer asks each flashing row on every wake, and asking the view costs
    // its rectangles of the row's cells.
    bool inSight(int row) const;
    // The times the view was asked where a row's washed cells lie.
    qint64 rowsAsked() const { return m_rowsAsked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window and every widget holding it, as they stand (a dock takes the window in later),
    // and the widgets beside each of them and the viewport, which may lie over the table.
    void watchHolders();
    void watchBeside(QWidget* widget);
    // The part of the viewport on screen, read again only after something that may move it.
    const QRegion& shown() const;
    void sightLater();
    // The rows' kept answers are dropped; `changed` tells the model its rows' sight moved.
    void forget() const;
    void unknownShown();
    void changed();
    // Rows coming, going or moving in `model` or any model it is a proxy of move the view's rows.
    void watchModel(QAbstractItemModel* model);
    // What no signal tells of: columns or rows hidden or shown again.
    quint64 hiddenKey() const;

    QWidget* m_window;
    QAbstractItemView* m_view;
    std::function<QPair<QModelIndex, QModelIndex>(int row)> m_washed;
    std::function<void()> m_sightChanged;
    std::function<void()> m_moved;
    mutable QRegion m_shown;
    mutable bool m_shownKnown = false;
    // Each row's answer, by the model's row: -1 not asked since it was last dropped.
    mutable QVarLengthArray<signed char, 64> m_sight;
    mutable quint64 m_sightHidden = 0; // hiddenKey() the answers were given under
    mutable qint64 m_rowsAsked = 0;
    QList<QMetaObject::Connection> m_modelWatch;
    QList<QPointer<QHeaderView>> m_heads;
    bool m_sightDue = false; // a read of the sight waits for the next turn
};

} // namespace quorvane
