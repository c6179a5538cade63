// The simulated market behind the stand-in: one zero-intelligence book per symbol, paced by
// an activity curve shaped like the instrument's trading day, a tape and live one-minute bars
// per symbol, and a synthetic history fixed by the seed and the calendar alone, which the live
// book starts from at its start minute. Nothing here reads the wall clock: the owner advances
// it, so a seed and a clock give one tape, and two stand-ins of one seed started at different
// times tell the same past.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ZiBook.h"

namespace quorvane::standin {

enum class AssetKind { Future, Equity, Crypto };

struct InstrumentSpec {
    const char* symbol; // as the terminal subscribes it
    AssetKind kind;
    double startPrice;
    double eventsPerSec; // book events at an activity of 1
    int stepTicks;       // the book's price step in ticks: coarser for a cent-tick coin
    double depthScale;   // typical distance of a limit order from the touch, in steps
    double lotSize;      // one lot in the instrument's size unit
    double meanLots;
};

// The built-in instruments, and a made-up but stable one for any other symbol.
InstrumentSpec instrumentFor(const QString& canonicalSymbol);
// "/api/panels/symbol-search": {"query": q as asked, "rows": [{"ticker", "name"}]} of the
// instruments whose symbol contains q in any case, prefix matches first, at most `limit`
// (25 when 0 or less); a blank q has no rows.
QJsonObject symbolSearchJson(const QString& query, int limit);
// One key per instrument whatever form it is named in (BTC-USD and BTC-PERP are one market).
QString canonicalMarketSymbol(const QString& symbol);

struct MarketOptions {
    uint64_t seed = 1;
    double rateMultiplier = 1.0;
    bool followSessions = false; // closed markets stay quiet instead of streaming all hours
    int64_t startNs = 0;         // when the live books open (wall-clock nanoseconds)
    // A market nobody watched falls behind the clock; when it is watched again it replays
    // at most this much and skips the rest, so a returning client meets no burst.
    int64_t maxCatchUpNs = 2000000000;
    // The recorded book: a snapshot of the top 20 levels every this many milliseconds while the
    // book runs, the latest `maxBookRecords` kept (two hours at the default pace).
    int bookRecordIntervalMs = 250;
    size_t maxBookRecords = 28800;
};

struct Trade {
    int64_t timeNs = 0;
    double price = 0;
    double size = 0;
    bool buy = false;
};

struct Bar {
    int64_t time = 0; // bucket start, epoch seconds
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
    // The aggressor split of time bars (0 and 0 where a bar kind has none).
    double buyVolume = 0, sellVolume = 0;
};

// One recorded book: the best levels of each side (price in book steps, lots), best first.
struct BookRecord {
    static constexpr int kLevels = 20;
    int64_t timeMs = 0;
    uint8_t bidCount = 0;
    uint8_t askCount = 0;
    int64_t bidSteps[kLevels] = {};
    int64_t askSteps[kLevels] = {};
    int32_t bidLots[kLevels] = {};
    int32_t askLots[kLevels] = {};
};

// The book of one instant as the replay service keeps it: the best levels of each side, best
// first, as (price in book steps, lots).
struct BookSnapshot {
    int64_t timeMs = 0;
    std::vector<std::pair<int64_t, int64_t>> bids, asks;
};

// A volume bar with what traded at each price inside it: the footprint and profile windows
// build their cells from these levels. Buy and sell add up to the bar's volume.
struct VolumeBarLevels {
    Bar bar;
    double buyVolume = 0, sellVolume = 0;
    std::map<int64_t, std::pair<double, double>> levels; // price in whole ticks -> (buy, sell)
};

// How busy a market is at an instant, relative to its mean (0 when closed).
double sessionActivity(AssetKind kind, int64_t utcSec, bool followSessions);

class SymbolMarket {
public:
    SymbolMarket(const QString& symbol, const InstrumentSpec& spec, const MarketOptions& options);

    // Runs every book event up to the given time and appends the prints to out.
    void advanceTo(int64_t nowNs, std::vector<Trade>* out);

    const QString& symbol() const { return m_symbol; }
    AssetKind kind() const { return m_spec.kind; }
    double tick() const { return m_tick; }
    // The price of a book level (the book counts in steps of whole ticks).
    double priceOf(int64_t steps) const { return static_cast<double>(steps) * m_step; }
    int priceDecimals() const { return m_priceDecimals; }
    int sizeDecimals() const { return m_sizeDecimals; }
    double lotSize() const { return m_spec.lotSize; }
    double lastPrice() const { return priceOf(m_book.lastTicks()); }
    const ZiBook& book() const { return m_book; }
    int64_t clockNs() const { return m_clockNs; }
    int64_t startNs() const { return m_options.startNs; }
    // The most recent prints, oldest first (bounded).
    const std::deque<Trade>& recentTrades() const { return m_recent; }

    // Time bars of a bucket length (a multiple of 60 s, or a day or a week) whose start lies
    // in [fromSec, toSec): synthetic minutes before the live start, live minutes after it.
    // The synthetic minutes of a time are the same whenever the market was started. A day is
    // the instrument's trading day (tradeDayOf), its bar stamped with the day's start; other
    // buckets start at whole multiples of their length.
    std::vector<Bar> timeBars(int64_t bucketSec, int64_t fromSec, int64_t toSec) const;
    // The same bars from the live minutes handed in (liveMinutes of the same window, taken
    // before): the rest reads only what the market fixed when it was made, so it may run on
    // another thread while this one trades on.
    std::vector<Bar> timeBarsOver(int64_t bucketSec, int64_t fromSec, int64_t toSec,
                                  const std::vector<Bar>& live) const;
    // The live one-minute bars of the minutes that time bars of [fromSec, toSec) read.
    std::vector<Bar> liveMinutesFor(int64_t bucketSec, int64_t fromSec, int64_t toSec) const;
    // Bars of n seconds or of n prints, from the live tape.
    std::vector<Bar> secondBars(int secs) const;
    std::vector<Bar> tickBars(int count) const;
    // Price-driven bars built over the one-minute path of the last days.
    std::vector<Bar> rangeBars(double range, int64_t fromSec, int64_t toSec) const;
    std::vector<Bar> renkoBars(double brick, int64_t fromSec, int64_t toSec) const;
    std::vector<Bar> volumeBars(int n, int64_t fromSec, int64_t toSec) const;
    // The same bars with their volume by price: each one-minute bar's volume spread over the
    // ticks it spanned, buyers leading an up minute and sellers a down one.
    std::vector<VolumeBarLevels> volumeBarsWithLevels(int n, int64_t fromSec, int64_t toSec) const;
    // The recorded books with a time in [fromMs, toMs], oldest first; none before the live start.
    std::vector<const BookRecord*> bookRecords(int64_t fromMs, int64_t toMs, size_t maxRecords) const;
    // The prints in [fromMs, toMs), oldest first: the live tape after the live start, and
    // before it each synthetic minute's seeded path of prints (minutePrints), so ticks and bars
    // tell one story. At most maxTicks are returned; a
    // longer answer is cut and flagged truncated.
    std::vector<Trade> historicalTicks(int64_t fromMs, int64_t toMs, size_t maxTicks, bool* truncated) const;
    // The seeded path of prints of one synthetic minute: from the open through both extremes
    // to the close, on the price grid, its sizes adding up to the minute's volume. The same
    // minute gives the same prints on every call.
    void minutePrints(const Bar& minute, std::vector<Trade>& out) const;
    // The recorded book, one snapshot a second with times in [fromMs, toMs), at most maxBooks
    // (a longer answer is cut and flagged truncated): the seconds the live book was recorded,
    // and for any other minute of the path a seeded book around its prints. Only futures keep
    // a book, and only for the last 28 days before nowMs.
    std::vector<BookSnapshot> bookSnapshots(int64_t fromMs, int64_t toMs, int64_t nowMs, size_t maxBooks,
                                            bool* truncated) const;
    static constexpr int kBookLevels = 10;
    static constexpr int64_t kBookRetentionMs = 28LL * 86400 * 1000;
    static constexpr int64_t kTapeRetentionMs = 365LL * 86400 * 1000;

    static constexpr int64_t kDaySec = 86400;

private:
    // Where the bucket holding the instant starts.
    int64_t bucketStart(int64_t bucketSec, int64_t sec) const;
    // Every one-minute bar in [fromMin, toMin), oldest first.
    void forEachMinute(int64_t fromMin, int64_t toMin, const std::function<void(const Bar&)>& sink) const;
    // Only those before the live start: the seed's and the calendar's, never changed by trading.
    void forEachSyntheticMinute(int64_t fromMin, int64_t toMin, const std::function<void(const Bar&)>& sink) const;
    void minuteBars(int64_t fromMin, int64_t toMin, std::vector<Bar>& out) const;
    double minuteReturn(int64_t minute, double activity) const;
    // The synthetic path's log price where a path day begins: a stationary draw around the
    // instrument's level, one per day from the seed, so any day's price is known without walking
    // from some other time.
    double dayAnchorLog(int64_t day) const;
    // The synthetic log price at the start of a minute (where the live book opens).
    double pathLogAt(int64_t minute) const;
    // Walks one path day: every active minute with its log price before and after it, the day
    // running from its anchor to the next day's (the minute draws bent to meet it).
    void
    walkPathDay(int64_t day,
                const std::function<void(int64_t minute, double activity, double fromLog, double toLog)>& sink) const;
    // The synthetic day's volume against an average day (log-normal, one draw per day).
    static int64_t volumeDayOf(int64_t minute);
    static int64_t firstMinuteOfDay(int64_t day);
    double dayVolumeFactor(int64_t day) const;
    double minuteSigma(double activity) const;
    void record(const Print& p);
    // Records the book at every grid time before `timeNs` (the book as it stood then).
    void recordBookBefore(int64_t timeNs);
    BookSnapshot seededBook(const Bar& minute, const std::vector<Trade>& prints, int64_t secondMs) const;

    QString m_symbol;
    InstrumentSpec m_spec;
    MarketOptions m_options;
    double m_tick;
    double m_step;
    int m_priceDecimals;
    int m_sizeDecimals;
    uint64_t m_key;
    // A symbol with a level rule of its own (the volatility index) trades at that level: the
    // service's bars and quote of it are the rule's, and its prints must be of the same level.
    bool m_followsLevel;
    ZiBook m_book;
    SplitMix m_clockRng;
    int64_t m_clockNs;
    int64_t m_nextEventNs;
    std::vector<Print> m_scratch;
    std::deque<Trade> m_recent;
    std::map<int64_t, Bar> m_liveMinutes; // epoch minute → bar
    std::deque<BookRecord> m_books;
    int64_t m_nextBookNs = 0;
};

class Market {
public:
    explicit Market(const MarketOptions& options) : m_options(options) {}

    // The market of a symbol in any of its forms, created on first use.
    SymbolMarket& symbol(const QString& symbol);
    // The same market, held for as long as a worker making an answer from it needs it.
    std::shared_ptr<const SymbolMarket> share(const QString& symbol);
    const MarketOptions& options() const { return m_options; }

private:
    std::shared_ptr<SymbolMarket> shareMutable(const QString& symbol);

    MarketOptions m_options;
    QHash<QString, std::shared_ptr<SymbolMarket>> m_symbols;
};

// Decimal text of a price or size with a fixed number of decimals.
QByteArray decimalText(double value, int decimals);
// A text as a JSON string value, quotes and escapes included.
QByteArray jsonString(const QString& s);
// RFC 3339 UTC time with microseconds.
QByteArray rfc3339(int64_t timeNs);

} // namespace quorvane::standin
