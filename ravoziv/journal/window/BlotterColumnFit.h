// The blotter's columns of numbers (time, quantity, prices, hold, net, R) are as wide as the
// widest value they show in the font the table really draws with: the listed widths were
// chosen for a face this platform may lack, and a wider fallback cut "42003.25" to "42003…".
// The listed widths stay the least; a column is widened, never narrowed, as rows arrive.
#pragma once

class QTableView;

namespace quorvane::blotter_columns {

// The blotter's columns that show numbers, by their index.
inline constexpr int kNumberColumns[] = {0, 3, 4, 5, 6, 7, 9};

// Widens each number column of `view` to the widest display text of its model's rows
// `first` to `last` (all rows when `last` is below 0).
void widenToValues(QTableView* view, int first = 0, int last = -1);

// Widens now and again whenever the view's model resets, gains rows or changes some.
void keepValuesWhole(QTableView* view);

} // namespace quorvane::blotter_columns
