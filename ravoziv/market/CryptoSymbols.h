// Canonical user symbols and crypto base assets: one written form for a symbol a user
// names, and one way to tell the base asset of a crypto symbol. Pure functions.
#pragma once

#include <QString>

namespace quorvane {

QString cryptoBaseAsset(const QString& text);
bool isKnownCryptoBase(const QString& text);
bool isCryptoSymbol(const QString& text);
// Upper case; a known coin in any notation is its perpetual ("BTC-PERP"), a spot currency pair
// in any notation its six letters ("EURUSD" for "eur/usd" and "EURUSD=X").
QString canonicalUserSymbol(const QString& text);
QString reconcileCryptoSymbol(const QString& incoming, const QString& preferred);

} // namespace quorvane
