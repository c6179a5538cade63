// Reading venue book frames: level readers and the per-venue extractors that turn one frame
// into a symbol, bid and ask levels and a snapshot flag. Pure functions, so the depth
// self-check, the fuzz targets and the benchmarks run them without a session.
#pragma once

#include <QList>
#include <QString>
#include <utility>

class QJsonArray;
class QJsonObject;
class QJsonValue;
class QLatin1String;

namespace quorvane::cryptodepth {

using Level = std::pair<double, double>; // price, size; a size of 0 or less removes the price
using Levels = QList<Level>;

double jnum(const QJsonValue& v);
Levels arrPairs(const QJsonArray& levels);
Levels objPairs(const QJsonArray& levels, QLatin1String priceKey, QLatin1String sizeKey);
Levels deribitPairs(const QJsonArray& levels);
void bitfinexLevels(const QJsonArray& payload, bool snapshot, Levels& bids, Levels& asks);

bool bitgetExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks);
bool cryptoComExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks);
bool bitstampExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks);
bool geminiExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks);
bool coinbaseExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot);
bool krakenFuturesExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot);
bool dydxExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot);
bool gateExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot);
bool mexcExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks, bool& snapshot);
bool kucoinExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks);
bool htxExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks);
bool backpackExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks);
bool wooExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks);
bool bitmexExtract(const QJsonObject& f, QString& sym, Levels& bids, Levels& asks);

// The venue's own text when a frame is an error or a rejected subscription; empty otherwise.
QString venueErrorText(int venue, const QJsonObject& frame);

// The twenty fixed extractor cases; the report lists one line per case after a summary.
bool runDepthSelfTest(QString* report);

} // namespace quorvane::cryptodepth
