// The instrument's side of an order's prices before the engine encodes it: the engine writes a
// price below zero with its sign (crude and its spreads trade there), and only the instrument
// table here knows which symbols may go there.
#pragma once

#include <QByteArray>

namespace quorvane {

// Throws EngineError (code 100, "<call>: ...") when a price the order carries lies below zero
// for a symbol that never trades there (a share, a coin, an option). Zero, a missing price and
// a price the order does not carry are the engine's to judge.
// `fixOrdType` is the order's FIX OrdType: '2' limit and '4' stop limit carry the price, '3'
// stop and '4' the stop price; any other type carries neither.
void refuseOrderPriceBelowZero(const char* call, const QByteArray& symbol, char fixOrdType, double price,
                               double stopPx);
// The engine's order codes 0 market, 1 limit, 2 stop, 3 stop limit as FIX OrdTypes ("1" to "4");
// an unknown code is a type that carries no price (the engine refuses it).
inline char fixOrdTypeOf(unsigned char orderCode) { return orderCode <= 3 ? char('1' + orderCode) : '\0'; }

} // namespace quorvane
