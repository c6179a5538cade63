// The desk's calendar day: the date the display clock shows for an instant (New York's on the
// exchange clock, the default), and the instant that day begins. A trading day, a session's P&L
// and a "today" shown beside desk times are counted on it, not on the machine's own date, so a
// trader in Tokyo or Auckland watching New York sees Monday's session as one day.
#pragma once

#include <QDate>
#include <QTime>

#include <cstdint>

namespace quorvane {

QDate deskDateOf(int64_t utcMs);
// The instant (ms) the desk's clock reads 00:00 of that date (its first instant where a
// daylight-saving change skips midnight).
int64_t deskDayStartMs(const QDate& date);
// The instant (ms) the desk's clock reads that date and time: what a date and a time typed
// beside desk times mean.
int64_t deskMsOf(const QDate& date, const QTime& time);

// deskDateOf for instants read in time order: the clock is read once per day met, not once per
// instant, so a pass over a large book stays cheap.
class DeskDayCursor {
public:
    QDate dateOf(int64_t utcMs);

private:
    QDate day_;
    int64_t fromMs_ = 0;
    int64_t toMs_ = 0;
};

} // namespace quorvane
