// Where in the week the trader's closed P&L is made: every closed round trip of the journal
// summed into a grid of seven weekdays by 24 hours of its local close time, with a total per
// weekday and per hour; today's row and the current hour are outlined. Rebuilt when a trade
// closes or the store is reloaded, shown or not, and every 2 s while shown when the book moved.
#pragma once

#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <cstdint>

#include "analytics/journalstats.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class TradeStore;

class TodHeatmapWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 2000;

    // Null store: the process-wide one.
    explicit TodHeatmapWindow(QWidget* parent = nullptr, TradeStore* store = nullptr);

    const journalstats::TodGrid& grid() const { return m_grid; }
    int64_t lastComputedMs() const { return m_lastComputed.wallMs; }
    int recomputeCount() const { return m_recomputes; }
    // The zone the close times are bucketed in: the computer's own unless pinned.
    void setTimeZone(const QTimeZone& zone);
    QTimeZone timeZone() const { return m_zone; }
    // The row label of a weekday (0 Monday .. 6 Sunday) in the interface language.
    static QString dayLabel(int weekday);

public slots:
    void recompute();
    // The clock's way in: the grid is rebuilt only when the book moved since the last build.
    void refreshIfBookMoved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TradeStore> m_store;
    QTimeZone m_zone;
    QTimer* m_recomputeTimer;
    QTimer* m_repaintTimer;
    journalstats::TodGrid m_grid;
    OwnStamp m_lastComputed;
    int m_recomputes = 0;
    quint64 m_bookVersion = 0;
};

} // namespace quorvane
