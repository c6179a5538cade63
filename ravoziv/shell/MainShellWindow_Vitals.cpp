// The window's trade-day clock and the session log's tape, as the cockpit vitals read them.
#include "shell/MainShellWindow.h"

#include "core/CockpitVitals.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"

#include <chrono>

namespace quorvane {

QDate MainShellWindow::futuresTradeDayFor(const QDateTime& instant) {
    const qint64 ms = instant.toMSecsSinceEpoch();
    // Whole seconds toward the past, so an instant a moment before 18:00 stays on its own day.
    const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const std::chrono::year_month_day d = futuresTradeDay(sec);
    return QDate(int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())));
}

qint64 MainShellWindow::riskTradeDayStartMs() { return futuresTradeDayStartMs(QDateTime::currentMSecsSinceEpoch()); }

VitalsTape MainShellWindow::vitalsTapeFrom(const QList<SessionEvent>& events) { return vitalsTapeFromEvents(events); }

} // namespace quorvane
