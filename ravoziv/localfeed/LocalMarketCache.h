// The latest market state per symbol that the terminal has seen while the loopback feed or the
// alert webhook is switched on: the last print, a running tape tally and the best 40 levels a
// side of the latest book. GUI thread only; bounded to 128 symbols.
#pragma once

#include "data/DepthBook.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorvane {

struct LocalQuote {
    QString symbol;
    bool hasTrade = false;
    double lastPrice = 0;
    double lastSize = 0;
    bool lastBuy = false;
    int64_t lastTradeMs = 0;
    bool hasBook = false;
    double bid = 0;
    double ask = 0;
    double bidSize = 0;
    double askSize = 0;
    int64_t bookMs = 0;
    bool crossed = false;
};

class LocalMarketCache {
public:
    static constexpr int kMaxEntries = 128;
    static constexpr int kMaxLevelsPerSide = 40;

    struct Level {
        double price = 0;
        double size = 0;
    };

    // The summary a quote copies, then the tape tally, the stored levels and the recency.
    struct Entry : LocalQuote {
        bool tapeStarted = false;
        int64_t tapeSinceMs = 0;
        int64_t tapeLastMs = 0;
        double buyVolume = 0;
        double sellVolume = 0;
        int64_t prints = 0;
        QList<Level> bids;
        QList<Level> asks;
        double tick = 0;
        uint64_t touchSeq = 0;
        // The newest exchange time of a noted print (µs since the epoch; 0 when none had one).
        int64_t newestTradeUs = 0;
    };

    static LocalMarketCache& instance();

    // `tradeTimeUs` is the print's own exchange time (0 when it has none): a print older than
    // the newest already noted for the symbol is the stream sending its past again after a
    // reconnect, and is not noted, so neither the last print nor the tape tally counts it twice.
    // The times the cache keeps stay the wall clock's.
    void noteTrade(const QString& symbol, double price, double size, bool buy, int64_t timeMs,
                   int64_t tradeTimeUs = 0);
    void noteDepth(const QString& symbol, const DepthBook& book, int64_t timeMs);

    QStringList symbols() const;
    bool quote(const QString& symbol, LocalQuote* out) const;
    bool topOfBook(const QString& symbol, int levels, double* bidSum, double* askSum, int* levelsUsed,
                   int64_t* bookMs) const;
    bool sizesAtLevel(const QString& symbol, double price, double* bidSize, double* askSize, int64_t* bookMs,
                      QString* why) const;

    // The entry of a symbol (looked up upper-cased), or null.
    const Entry* entry(const QString& symbol) const;

    // Collection: only the gate (and the self-test) open and close it. Closing drops everything.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    void clear();
    uint64_t touchCounter() const { return m_touchCounter; }

private:
    Entry& touch(const QString& key);
    void evictIfOver();

    QHash<QString, Entry> m_entries;
    uint64_t m_touchCounter = 0;
    bool m_enabled = false;
};

} // namespace quorvane
