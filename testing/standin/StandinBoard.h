// The stand-in's market board, "/api/panels/board": the catalogue of board presets ("my-list",
// "us-live", "eu-ams", "cn-main") and each preset's names priced from the simulated market at
// the instant asked, with the breadth of the board and the poll interval the terminal follows.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdint>

#include "StandinMarket.h"
#include "StandinMovers.h"

namespace quorvane::standin {

// A name's day from its daily bars: the last price, the previous day's close (0 when there is
// none yet) and today's bar so far.
struct DailyQuote {
    double last = 0;
    double prevClose = 0;
    double prevVolume = 0; // the whole of the day before, the quote's average day
    Bar day;
};
DailyQuote dailyQuote(SymbolMarket& m, int64_t nowNs);

QByteArray boardCatalogueJson();
// The board of a preset; "my-list" prices `codes`. An unknown preset answers an "error".
QByteArray boardJson(const QString& preset, const QStringList& codes, const QList<EquitySnapshot>& equities,
                     Market& market, int64_t nowNs);

} // namespace quorvane::standin
