// The blotter's columns of numbers (time, quantity, prices, hold, net, R) and its symbols are
// as wide as the widest value they show in the font and padding the table really draws with:
// the listed widths were chosen for a face this platform may lack, and a wider fallback cut
// "42003.25" to "42003…" and "BTC-PERP" to "BTC-P…". The listed widths stay the least; a column
// is widened, never narrowed, as rows arrive and change.
#pragma once

class QTableView;

namespace quorvane {

class JournalBlotterModel;

namespace blotter_columns {

// The blotter's columns kept whole, by their index: the symbol and those that show numbers.
inline constexpr int kNumberColumns[] = {0, 1, 3, 4, 5, 6, 7, 9};

// Widens each number column of `view` (which shows `model`, through a proxy or not) to the
// widest display text of the model's rows `first` to `last` (all rows when `last` is below 0).
void widenToValues(QTableView* view, const JournalBlotterModel& model, int first = 0, int last = -1);

// Widens now and again whenever the model resets, gains rows or changes some.
void keepValuesWhole(QTableView* view, const JournalBlotterModel& model);

} // namespace blotter_columns
} // namespace quorvane
