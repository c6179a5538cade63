// The journal's period switch (TODAY / 7D / 30D / ALL), shared by the blotter's range box and the
// gallery's range chips so both windows start a period at the same instant.
#pragma once

#include <QDate>
#include <QDateTime>

namespace quorvane {

// In switch order; the index is what the range box and the chips hold.
inline constexpr const char* kJournalPeriodLabels[] = {"TODAY", "7D", "30D", "ALL"};
inline constexpr int kJournalPeriodCount = 4;
inline constexpr int kJournalPeriodAll = 3;

// The lower bound of the period at `now`: the local day's start for TODAY (the start of the day,
// not 00:00, which a daylight-saving change can skip), a rolling 7 or 30 days before `now`, and no
// bound (an invalid time) for ALL or an index outside the switch.
QDateTime journalPeriodStart(int period, const QDateTime& now);
// The same at this instant on the desk's clock: TODAY starts at the desk's midnight, so a trader
// in Tokyo watching New York sees the whole New York session under TODAY, not its part after
// Tokyo's midnight.
QDateTime journalPeriodStart(int period);

// The journal's days are the desk's: today's date, and the first and last instants of a date, on
// the display clock (New York's by default).
QDate journalToday();
QDateTime journalDayStart(const QDate& date);
QDateTime journalDayEnd(const QDate& date);

} // namespace quorvane
