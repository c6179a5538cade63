// What the first-run chooser's picks turn into: the desk preset of a single market, the symbol
// the desk opens on, and the remembered style, marquee symbols and board region. Shared by
// the tour, the menu's chooser and the chooser's own review page.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvane::onboarding {

// Exactly one market: options, stocks, crypto and forex have a desk preset; anything else none.
QString presetForPicks(const QStringList& markets);
// The first instrument that is neither a stock region nor a stock style, in the desk's own form:
// BTC, ETH and SOL open their perpetual, a currency pair its six letters (EUR/USD opens EURUSD,
// the symbol the chart, the watchlist, the feed and the command line know it by); empty when
// there is none.
QString openingSymbolFor(const QStringList& instruments);
// "prefs/stock_style", removed when empty.
void rememberStockStyle(const QString& style);
// "prefs/marquee_symbols" (pairs in the desk's form, as the opening symbol) and
// "prefs/board_region" (the first region);
// a key whose list is empty is left as it was.
void rememberInstruments(const QStringList& instruments);
// With QUORVANE_WELCOME_TRACE naming a file: the five lines of what was allocated.
void traceAllocation(const QStringList& markets, const QStringList& instruments, const QString& style,
                     const QString& preset, const QString& symbol);
// The desk's name on the review page ("FX DESK", ..., "OPENING DESK").
QString deskTitleFor(const QString& preset);
bool isStockRegion(const QString& instrument);
bool isStockStyle(const QString& instrument);

} // namespace quorvane::onboarding
