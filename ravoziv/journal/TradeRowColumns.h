// Reads a trade's own columns (the first thirty of the journal's trade selects, in the order of
// the trades table) from the current row, for every reader that walks the trades table.
#pragma once

namespace quorvane {

class SharedTexts;
class SqliteStatement;
struct RoundTripTrade;

void readTradeColumns(const SqliteStatement& q, SharedTexts& shared, RoundTripTrade& t);

// Appends the fill on the current row to its trade's entry or exit fills. `first` is the column
// of its time; the other fill columns follow in the fills table's order (price, qty, fee,
// order id, intent price, is exit, source, import key, fee source).
void appendFillColumns(const SqliteStatement& q, int first, SharedTexts& shared, RoundTripTrade& t);

} // namespace quorvane
