// Canonical user symbols and crypto base assets: one written form for a symbol a user
// names, and one way to tell the base asset of a crypto symbol. Pure functions.
#pragma once

#include <QString>

namespace quorvane {

QString cryptoBaseAsset(const QString& text);
bool isKnownCryptoBase(const QString& text);
bool isCryptoSymbol(const QString& text);
// The currency a crypto symbol is priced in: "USD" for the dollar quotes (USD, USDT, USDC, BUSD)
// and for a perpetual or a bare coin, else the quote as written ("EUR" for BTC-EUR, "BTC" for
// ETH-BTC).
QString cryptoQuoteCurrency(const QString& text);
// Whether two symbols are one crypto market written two ways: the same coin priced in the same
// currency. BTC-EUR is not BTCUSDT, nor ETH-BTC ETHUSDT: their prints are another price.
bool sameCryptoMarket(const QString& a, const QString& b);
// Upper case; a known coin in any notation is its perpetual ("BTC-PERP"), a spot currency pair
// in any notation its six letters ("EURUSD" for "eur/usd" and "EURUSD=X").
QString canonicalUserSymbol(const QString& text);
QString reconcileCryptoSymbol(const QString& incoming, const QString& preferred);

} // namespace quorvane
