// The instrument's side of an order's prices before the engine encodes it: the engine writes a
// price below zero with its sign (crude and its spreads trade there), and only the instrument
// table here knows which symbols may go there.
#pragma once

#include <QByteArray>

namespace quorvane {

// Throws EngineError (code 100, "<call>: ...") when a price the order carries lies below zero
// for a symbol that never trades there (a share, a coin, an option). Zero, a missing price and
// a price the order does not carry are the engine's to judge.
void refuseOrderPriceBelowZero(const char* call, const QByteArray& symbol, bool carriesPrice, double price,
                               bool carriesStop, double stopPx);

} // namespace quorvane
