// Combining several depth venues' books for one coin: the venue-native symbol of a coin on
// each venue, and one merged book of summed sizes per price bucket. Pure functions.
#pragma once

#include "data/crypto/CryptoExchange.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

namespace quorvane {

class CryptoDepthAggregator {
public:
    struct VenueBook {
        CryptoDepthVenues::Exchange venue = CryptoDepthVenues::Binance;
        QList<std::pair<double, double>> bids;
        QList<std::pair<double, double>> asks;
    };

    static QString venueNativeSymbol(CryptoDepthVenues::Exchange venue, const QString& symbol);
    // bucket <= 0: no bucketing; maxLevels caps each side.
    static QJsonObject mergeBooks(const QList<VenueBook>& books, double bucket, int maxLevels);
    static bool runSelfTest(QString* out);
};

} // namespace quorvane
