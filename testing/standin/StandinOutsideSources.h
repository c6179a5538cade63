// The public sources the terminal reads from the trader's machine (OKX, a coin-market service,
// NYISO, CAISO, Cboe and Deribit), answered by the stand-in while the terminal's service is a
// loopback one: every default host then resolves here. Small generators over the stand-in's
// clock and seed, so the panels show live-looking books that move between refreshes; the
// options books sit around the simulated market's own BTC and ETH prices.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrlQuery>

#include <cstdint>
#include <optional>

#include "StandinDocuments.h"

namespace quorvane::standin {

struct OutsideAnswer {
    QByteArray body;
    QByteArray contentType;
};

// The simulated market's prices the options books are built around.
struct OutsideSpot {
    double btc = 0;
    double eth = 0;
};

// The answer to a public source's path (with its query), or nothing when the path is none of
// theirs. A query that names nothing the source knows answers as the source would (an empty
// data list), never with a made-up book.
std::optional<OutsideAnswer> outsideSourceAnswer(const QString& path, const QUrlQuery& query,
                                                 const DocumentClock& clock, const OutsideSpot& spot);

// The generators, one per document.
QByteArray okxTickersJson(const DocumentClock& clock);
QByteArray okxFundingJson(const DocumentClock& clock, const QString& instId);
QByteArray okxOpenInterestJson(const DocumentClock& clock);
QByteArray coinMarketsJson(const DocumentClock& clock);
// NYISO's real-time zonal file of a New York day: every five minutes up to the clock.
QByteArray nyisoZoneCsv(const DocumentClock& clock, const QDate& day);
// CAISO's interval prices of the last two hours for three hubs, zipped as OASIS answers.
QByteArray caisoIntervalZip(const DocumentClock& clock);
// A Cboe daily history file: a random walk of daily closes up to the clock's day.
QByteArray cboeHistoryCsv(const DocumentClock& clock, const QString& symbol);
// A Deribit option book summary: six expiries, calls and puts on a strike grid around the
// spot (strikeStep 0: the currency's usual grid).
QByteArray deribitBookJson(const QString& currency, double spot, int64_t nowMs, double strikeStep = 0);

} // namespace quorvane::standin
