// Reads a trade's own columns (the first thirty of the journal's trade selects, in the order of
// the trades table) from the current row, for every reader that walks the trades table.
#pragma once

namespace quorvane {

class SharedTexts;
class SqliteStatement;
struct RoundTripTrade;

void readTradeColumns(const SqliteStatement& q, SharedTexts& shared, RoundTripTrade& t);

} // namespace quorvane
