// The stand-in's equity screens, computed from its simulated equities: "/api/panels/market-movers"
// (every equity with its last price, change and gap against the previous New York close,
// volume, relative volume against its own daily history and the 52-week marks) and
// "/api/panels/penny-scanner" (the names under $10 split into the six lists of the penny board).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <span>

namespace quorvane::standin {

class Market;
class SymbolMarket;

struct EquityListing {
    const char* symbol;
    const char* sector;
    double floatShares;
};
// The equities the screens are computed from, big names first.
std::span<const EquityListing> equityListings();

struct EquitySnapshot {
    QString symbol;
    QString sector;
    double last = 0;
    double prevClose = 0; // the previous business day's 16:00 New York price
    double change = 0;    // last against the previous close, a fraction
    double gap = 0;       // the day's 09:30 open (before it, the last price) against the previous close
    double volume = 0;    // since New York midnight
    double rvol = 0;      // the day's volume against what the 20 previous days had traded by this time
    double floatShares = 0;
    double yearHigh = 0;  // the highest price of the 52 weeks up to now, today included
    double yearLow = 0;
    bool high52w = false; // the day's high reached the high of the 52 weeks before it
    bool low52w = false;
};

class EquityBoard {
public:
    explicit EquityBoard(Market& market) : m_market(market) {}

    // One snapshot per listed equity at the instant, in listing order.
    QList<EquitySnapshot> snapshots(int64_t nowMs);

private:
    struct History {
        QDate day; // the New York day it was taken for
        double prevClose = 0;
        double high = 0;
        double low = 0;
        double averageVolume = 0;
    };
    const History& history(SymbolMarket& m, const QDate& today);

    Market& m_market;
    QHash<QString, History> m_history;
};

QByteArray marketMoversJson(const QList<EquitySnapshot>& equities);
// Names under $10 only; as_of_ms the instant of the snapshots.
QByteArray pennyScannerJson(const QList<EquitySnapshot>& equities, int64_t nowMs);

} // namespace quorvane::standin
