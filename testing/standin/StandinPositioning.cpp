// The market-wide positioning documents: the day's Reg SHO threshold and short-sale-restriction
// lists (a restriction appears once its trigger time has passed), put/call ratios by underlying
// with the index ratio and the extremes, the weekly COT managed-money and producer positions by
// futures root with five-year ranks, the daily short-sale volume of three thousand symbols, the
// largest settlement fails of the latest half-month and the squeeze-risk short interest. Every
// figure wanders with the clock, so consecutive fetches differ and the flashing panels flash.
#include "StandinDocuments.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "market/NewYorkClock.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::standin {

namespace {

constexpr int64_t kDayMs = 86400000;

// Symbol, name, price and float of one stock. The float also classes the name: below 5e8 shares it
// counts as small and gets higher threshold odds and short interest. It must not be zero, since
// shortInterestJson divides by it.
struct Listed {
    const char* symbol;
    const char* name;
    double price;       // a typical price
    double floatShares; // shares available to trade
};

// The names the positioning documents are about, large and small.
constexpr Listed kListed[] = {
    {"AAPL", "Apple Inc.", 232, 1.49e10},
    {"MSFT", "Microsoft Corp.", 428, 7.4e9},
    {"NVDA", "NVIDIA Corp.", 131, 2.34e10},
    {"TSLA", "Tesla, Inc.", 248, 2.79e9},
    {"AMZN", "Amazon.com, Inc.", 186, 9.7e9},
    {"META", "Meta Platforms, Inc.", 512, 2.18e9},
    {"GME", "GameStop Corp.", 24, 3.8e8},
    {"AMC", "AMC Entertainment", 4.6, 3.4e8},
    {"CVNA", "Carvana Co.", 158, 1.1e8},
    {"UPST", "Upstart Holdings", 48, 8.0e7},
    {"BYND", "Beyond Meat, Inc.", 6.1, 6.2e7},
    {"PLUG", "Plug Power Inc.", 2.3, 8.4e8},
    {"RIVN", "Rivian Automotive", 12.4, 7.5e8},
    {"LCID", "Lucid Group", 3.1, 1.1e9},
    {"SOFI", "SoFi Technologies", 8.9, 1.0e9},
    {"MARA", "MARA Holdings", 18.2, 2.9e8},
    {"RIOT", "Riot Platforms", 9.4, 2.8e8},
    {"COIN", "Coinbase Global", 212, 1.9e8},
    {"HOOD", "Robinhood Markets", 24, 7.2e8},
    {"AFRM", "Affirm Holdings", 41, 2.6e8},
    {"SMCI", "Super Micro Computer", 44, 5.3e8},
    {"CELH", "Celsius Holdings", 31, 1.5e8},
    {"CHWY", "Chewy, Inc.", 29, 1.6e8},
    {"W", "Wayfair Inc.", 52, 1.0e8},
    {"PTON", "Peloton Interactive", 6.8, 3.4e8},
    {"NKLA", "Nikola Corp.", 4.2, 5.1e7},
    {"SPCE", "Virgin Galactic", 6.5, 2.6e7},
    {"FUBO", "fuboTV Inc.", 1.6, 2.9e8},
    {"BBBY", "Beyond Holdings", 0.9, 1.2e8},
    {"WOLF", "Wolfspeed, Inc.", 9.8, 1.2e8},
    {"SAVE", "Spirit Airlines", 2.9, 1.0e8},
    {"NVAX", "Novavax, Inc.", 11.6, 1.4e8},
    {"RUN", "Sunrun Inc.", 17.2, 2.1e8},
    {"ENPH", "Enphase Energy", 92, 1.3e8},
    {"INTC", "Intel Corp.", 22, 4.3e9},
    {"PFE", "Pfizer Inc.", 28.9, 5.6e9},
    {"XOM", "Exxon Mobil Corp.", 118, 4.4e9},
    {"JPM", "JPMorgan Chase & Co.", 214, 2.8e9},
    {"BAC", "Bank of America", 40, 7.7e9},
    {"KO", "The Coca-Cola Company", 70, 4.3e9},
    {"DIS", "Walt Disney Co.", 92, 1.8e9},
    {"NFLX", "Netflix, Inc.", 688, 4.3e8},
    {"AMD", "Advanced Micro Devices", 156, 1.6e9},
    {"BABA", "Alibaba Group", 86, 2.4e9},
    {"NIO", "NIO Inc.", 5.1, 1.7e9},
    {"SNAP", "Snap Inc.", 10.8, 1.4e9},
    {"PARA", "Paramount Global", 10.4, 6.0e8},
    {"WBD", "Warner Bros. Discovery", 8.1, 2.4e9},
};

QByteArray bytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

uint64_t keyOf(const char* text) { return docnoise::keyOf(text); }

QDate utcDate(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date(); }

bool tradingDay(const QDate& d) { return d.dayOfWeek() <= 5 && !isUsMarketHoliday(d.year(), d.month(), d.day()); }

// The latest New York trading day on or before the instant's New York date.
QDate lastTradingDay(int64_t nowMs) {
    // The current day counts from New York midnight, before the market opens. On a Sunday the loop
    // steps back to Friday, or to Thursday if that Friday is a holiday.
    QDate d = newYorkDate(nowMs);
    while (!tradingDay(d))
        d = d.addDays(-1);
    return d;
}

// A value around `base`, wandering by up to `swing` of it.
double around(double base, double swing, uint64_t seed, uint64_t key, int64_t nowMs) {
    // A base of 50 with a swing of 0.12 stays between 44 and 56. The swing is relative, so a base
    // of zero stays zero.
    return base * (1.0 + swing * docnoise::drift(seed, key, nowMs));
}

} // namespace

// Walks the table once and draws each name's place on the two lists separately, so a name can be
// on both, one or neither. Rows keep table order, and either array may be empty.
QByteArray regShoJson(const DocumentClock& clock) {
    const QDate day = lastTradingDay(clock.nowMs);
    // The draws take this day number and not the clock, so membership and trigger times hold for
    // the whole trading day and through a weekend, and are drawn anew for the next trading day.
    const uint64_t dayKey = uint64_t(day.toJulianDay());
    QJsonArray threshold;
    QJsonArray ssr;
    for (const Listed& l : kListed) {
        const uint64_t key = keyOf(l.symbol);
        // Small, crowded names sit on the threshold list more often than large ones.
        const double odds = l.floatShares < 5e8 ? 0.35 : 0.04;
        // Each question XORs the key with its own constant, which keeps the draws apart. A draw of
        // 0.2 lists GME, whose float of 3.8e8 gives odds of 0.35, but not AAPL at 0.04.
        if (docnoise::unit(clock.seed, key ^ 0x7e5, dayKey) < odds)
            threshold.append(QJsonObject{{QStringLiteral("symbol"), QString::fromLatin1(l.symbol)},
                                         {QStringLiteral("name"), QString::fromUtf8(l.name)}});
        if (docnoise::unit(clock.seed, key ^ 0x201, dayKey) < 0.45) {
            // Triggered at a minute of the session, 09:30 to 16:00 New York time; shown once passed.
            const int minute =
                int(docnoise::unit(clock.seed, key ^ 0x2011, dayKey) * double(kRegularCloseMinute - kRegularOpenMinute));
            const QTime time = regularOpenTime().addSecs(minute * 60 + int(key % 60));
            // Before the open no trigger has passed and the list is empty; it then grows through
            // the session. Once the session is over, or on a weekend, every drawn trigger is
            // shown.
            if (newYorkMs(day, time) <= clock.nowMs)
                ssr.append(QJsonObject{{QStringLiteral("symbol"), QString::fromLatin1(l.symbol)},
                                       {QStringLiteral("name"), QString::fromUtf8(l.name)},
                                       {QStringLiteral("trigger"), day.toString(Qt::ISODate) + QLatin1Char(' ') +
                                                                       time.toString(QStringLiteral("HH:mm:ss"))}});
        }
    }
    return bytes(QJsonObject{{QStringLiteral("threshold"), threshold},
                             {QStringLiteral("ssr"), ssr},
                             {QStringLiteral("as_of_ms"), double(clock.nowMs)}});
}

// Each row starts from its volume ratio: puts are calls times that ratio and the open-interest
// ratio is a multiple of it, so the columns agree with each other. The summary is gathered in the
// same pass.
QByteArray putCallRatioJson(const DocumentClock& clock) {
    static constexpr const char* kUnderlyings[] = {
        "SPX", "SPY",  "QQQ",  "IWM",  "DIA",  "VIX",  "TLT",  "HYG",  "XLF",  "XLE", "GLD",  "SLV",
        "USO", "EEM",  "FXI",  "AAPL", "MSFT", "NVDA", "TSLA", "AMZN", "META", "AMD", "NFLX", "GME",
        "AMC", "COIN", "MARA", "PLTR", "SOFI", "BABA", "INTC", "BAC",  "JPM",  "XOM"};
    QJsonArray rows;
    QString heavy, light;
    // Start values outside the range of the ratios, so the first row takes both extremes. The
    // comparisons are strict, so on a tie the earlier underlying stays.
    double heavyRatio = -1, lightRatio = 1e9, spx = 0;
    for (const char* u : kUnderlyings) {
        const uint64_t key = keyOf(u);
        // A fixed centre between 0.4 and 1.3. With 0.8 the ratio wanders from 0.6 to 1.0, and it
        // is rounded before use so that the rows and the summary carry the same number.
        const double base = 0.4 + 0.9 * docnoise::unit(clock.seed, key, 1);
        const double ratio = docnoise::rounded(std::max(0.05, around(base, 0.25, clock.seed, key, clock.nowMs)), 2);
        // Squaring the draw favours small volumes: 0.5 gives 645,000 calls, where 1 would give
        // 2.52 million. The calls don't follow the clock; at a ratio of 0.8 the puts are 516,000.
        const double calls = docnoise::rounded(2e4 + 2.5e6 * std::pow(docnoise::unit(clock.seed, key, 2), 2.0), 0);
        const double oi = docnoise::rounded(ratio * (0.8 + 0.5 * docnoise::unit(clock.seed, key, 3)), 2);
        rows.append(QJsonObject{{QStringLiteral("symbol"), QString::fromLatin1(u)},
                                {QStringLiteral("pcr_volume"), ratio},
                                {QStringLiteral("pcr_oi"), oi},
                                {QStringLiteral("put_volume"), docnoise::rounded(calls * ratio, 0)},
                                {QStringLiteral("call_volume"), calls}});
        if (QLatin1String(u) == QLatin1String("SPX"))
            spx = ratio;
        if (ratio > heavyRatio) {
            heavyRatio = ratio;
            heavy = QString::fromLatin1(u);
        }
        if (ratio < lightRatio) {
            lightRatio = ratio;
            light = QString::fromLatin1(u);
        }
    }
    return bytes(
        QJsonObject{{QStringLiteral("rows"), rows},
                    {QStringLiteral("summary"), QJsonObject{{QStringLiteral("spx_pcr_volume"), spx},
                                                            {QStringLiteral("most_put_heavy"), heavy},
                                                            {QStringLiteral("most_put_heavy_ratio"), heavyRatio},
                                                            {QStringLiteral("most_call_heavy"), light},
                                                            {QStringLiteral("most_call_heavy_ratio"), lightRatio}}}});
}

QByteArray cotReportJson(const DocumentClock& clock) {
    struct Root {
        const char* symbol;
        double openInterest;
    };
    // The full-size roots the micros link to come first.
    static constexpr Root kRoots[] = {{"ES", 2.2e6}, {"NQ", 2.6e5}, {"YM", 9.0e4}, {"RTY", 4.6e5}, {"GC", 5.1e5},
                                      {"CL", 1.6e6}, {"SI", 1.5e5}, {"HG", 2.1e5}, {"NG", 1.5e6},  {"ZN", 4.4e6},
                                      {"ZB", 1.7e6}, {"ZF", 5.9e6}, {"ZT", 4.1e6}, {"ZC", 1.5e6},  {"ZS", 8.0e5},
                                      {"ZW", 4.4e5}, {"6E", 7.1e5}, {"6J", 2.3e5}, {"6B", 2.4e5},  {"6A", 1.8e5},
                                      {"6C", 1.7e5}, {"VX", 3.6e5}, {"LE", 3.4e5}, {"HE", 2.5e5}};
    // The latest report, released on a Friday, holds the positions of the Tuesday before.
    QDate friday = utcDate(clock.nowMs);
    // A Friday counts as its own release day from midnight UTC, and the report date is then three
    // days back. On a Thursday the loop first goes back six days, so the report date is nine days
    // back.
    while (friday.dayOfWeek() != 5)
        friday = friday.addDays(-1);
    const QString reportDate = friday.addDays(-3).toString(Qt::ISODate);
    QJsonArray entries;
    for (const Root& r : kRoots) {
        const uint64_t key = keyOf(r.symbol);
        const double oi = docnoise::rounded(around(r.openInterest, 0.04, clock.seed, key, clock.nowMs), 0);
        // Between -1 and 1, this drives both position and rank, so they point the same way. A lean
        // of 0.5 on 1,000,000 open contracts gives a net of 110,000, a rank of 75 and a producer
        // net of -88,000.
        const double lean = docnoise::drift(clock.seed, key ^ 0xc07, clock.nowMs);
        const double net = docnoise::rounded(oi * 0.22 * lean, 0);
        // Drawn on its own, up to 3% of open interest; it is not the difference between two served
        // net positions.
        const double change = docnoise::rounded(oi * 0.03 * docnoise::drift(clock.seed, key ^ 0x3ee, clock.nowMs), 0);
        const double rank = docnoise::rounded(std::clamp(50.0 + 50.0 * lean, 0.0, 100.0), 0);
        entries.append(QJsonObject{{QStringLiteral("symbol"), QString::fromLatin1(r.symbol)},
                                   {QStringLiteral("managed_money_net"), net},
                                   {QStringLiteral("managed_money_net_change_wow"), change},
                                   {QStringLiteral("managed_money_net_pct_rank"), rank},
                                   {QStringLiteral("open_interest"), oi},
                                   {QStringLiteral("producer_net"), docnoise::rounded(-net * 0.8, 0)},
                                   {QStringLiteral("report_date"), reportDate}});
    }
    return bytes(QJsonObject{{QStringLiteral("entries"), entries}});
}

// Serves the listed names first and fills up to 3,000 rows with generated tickers. Neither seed
// nor clock enters the choice of symbols, so they come in the same order on each fetch while their
// figures move.
QByteArray shortVolumeJson(const DocumentClock& clock) {
    constexpr int kSymbols = 3000;
    constexpr int kThreeLetters = 26 * 26 * 26;
    // 17,576 three-letter tickers plus 456,976 four-letter ones, 474,552 in all. That number has
    // only the prime factors 2, 3 and 13, so the stride 7919 runs through every value before one
    // repeats.
    constexpr int kTickers = kThreeLetters + 26 * 26 * 26 * 26;
    QSet<QString> used;
    QJsonArray rows;
    int next = 0;
    for (int i = 0; i < kSymbols; ++i) {
        QString symbol;
        double typicalVolume;
        if (i < int(std::size(kListed))) {
            symbol = QString::fromLatin1(kListed[i].symbol);
            typicalVolume = kListed[i].floatShares * 0.012;
        } else {
            // The rest of the tape: three- and four-letter tickers spread over AAA to ZZZZ by a
            // stride prime to their number, so none comes twice.
            do {
                // Counter 1 gives n = 7919 and the ticker LSP. Counter 3 gives 23757, past the
                // three-letter range, so 6181 is left and spells AJDT. The product is taken in 64
                // bits because an int would overflow once the counter passes about 271,000.
                int n = int(int64_t(next++) * 7919 % kTickers);
                const int letters = n < kThreeLetters ? 3 : 4;
                if (letters == 4)
                    n -= kThreeLetters;
                symbol.resize(letters);
                for (int k = letters - 1; k >= 0; --k) {
                    symbol[k] = QChar(u'A' + n % 26);
                    n /= 26;
                }
            } while (used.contains(symbol));
            typicalVolume = 2e5 + 8e6 * std::pow(docnoise::unit(clock.seed, uint64_t(i), 11), 3.0);
        }
        // The listed names enter the set too, so the loop above skips a generated ticker that
        // spells one of them, such as AMC.
        used.insert(symbol);
        const uint64_t key = keyOf(symbol.toLatin1().constData()) ^ uint64_t(i);
        const double base = 22.0 + 38.0 * docnoise::unit(clock.seed, key, 1);
        // The centre lies between 22 and 60 percent. The value is rounded before the short volume
        // is worked out from it: 40.25 percent of 1,000,000 shares gives 402,500.
        const double shortPct =
            docnoise::rounded(std::clamp(around(base, 0.12, clock.seed, key, clock.nowMs), 1.0, 95.0), 2);
        const double total = docnoise::rounded(around(typicalVolume, 0.2, clock.seed, key ^ 0x70, clock.nowMs), 0);
        rows.append(
            QJsonObject{{QStringLiteral("symbol"), symbol},
                        {QStringLiteral("short_pct"), shortPct},
                        {QStringLiteral("exempt_pct"), docnoise::rounded(2.4 * docnoise::unit(clock.seed, key, 2), 2)},
                        {QStringLiteral("short_vol"), docnoise::rounded(total * shortPct / 100.0, 0)},
                        {QStringLiteral("total_vol"), total}});
    }
    return bytes(QJsonObject{{QStringLiteral("date"), lastTradingDay(clock.nowMs).toString(QStringLiteral("yyyyMMdd"))},
                             {QStringLiteral("rows"), rows}});
}

QByteArray ftdJson(const DocumentClock& clock) {
    // Fails are published about a month late, in halves of the month.
    const QDate published = utcDate(clock.nowMs).addDays(-30);
    // With 20 June as today, thirty days back is 21 May: the second half, marked b, with 31 May as
    // its last day.
    const bool firstHalf = published.day() <= 15;
    const QString period =
        published.toString(QStringLiteral("yyyyMM")) + (firstHalf ? QStringLiteral(" a") : QStringLiteral(" b"));
    const QDate last = firstHalf ? QDate(published.year(), published.month(), 15)
                                 : QDate(published.year(), published.month(), published.daysInMonth());
    QList<std::pair<double, QJsonObject>> rows;
    for (const Listed& l : kListed) {
        const uint64_t key = keyOf(l.symbol) ^ 0xf7d;
        // The division is by whole numbers, so this draw holds for a block of fifteen days; within
        // it the clock moves the fails by up to 3%. Squaring keeps big fails rare: 0.5 on GME's
        // float gives 380,000.
        const double u = docnoise::unit(clock.seed, key, uint64_t(published.toJulianDay() / 15));
        const double fails =
            docnoise::rounded(around(l.floatShares * 0.004 * u * u, 0.03, clock.seed, key, clock.nowMs), 0);
        const int days = 1 + int(docnoise::unit(clock.seed, key, 5) * 12.0);
        QDate lastFail = last;
        while (!tradingDay(lastFail))
            lastFail = lastFail.addDays(-1);
        rows.append({fails, QJsonObject{{QStringLiteral("symbol"), QString::fromLatin1(l.symbol)},
                                        {QStringLiteral("fails"), fails},
                                        {QStringLiteral("dollar_fails"), docnoise::rounded(fails * l.price, 0)},
                                        {QStringLiteral("days"), days},
                                        {QStringLiteral("last_date"), lastFail.toString(QStringLiteral("yyyyMMdd"))}}});
    }
    // Sorted by fails before the cut to 40, so the eight smallest of the 48 listed names drop out.
    // Equal counts keep table order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QJsonArray out;
    for (qsizetype i = 0; i < std::min<qsizetype>(rows.size(), 40); ++i)
        out.append(rows.at(i).second);
    return bytes(QJsonObject{{QStringLiteral("period"), period}, {QStringLiteral("rows"), out}});
}

// Shares short and daily volume depend on the seed and the symbol alone and hold still between
// fetches, and so do the summary's leaders; price and change move with the clock.
QByteArray shortInterestJson(const DocumentClock& clock) {
    QJsonArray rows;
    QString topShort, topDays;
    double topShortPct = -1, topDaysValue = -1;
    for (const Listed& l : kListed) {
        const uint64_t key = keyOf(l.symbol) ^ 0x51;
        const double crowding = std::pow(docnoise::unit(clock.seed, key, 1), 2.0);
        // Small floats get 6% to 40% sold short, the others 0.6% to 3.6%, and the squared draw
        // leans towards the low end. GME at a draw of 0.5 has 14.5%, or 55.1 million shares.
        const double share = (l.floatShares < 5e8 ? 0.06 + 0.34 * crowding : 0.006 + 0.03 * crowding);
        const double shares = docnoise::rounded(l.floatShares * share, 0);
        // Days to cover of a little under one to a dozen.
        const double volume = docnoise::rounded(shares / (0.8 + 11.0 * docnoise::unit(clock.seed, key, 2)), 0);
        const double price = docnoise::rounded(around(l.price, 0.04, clock.seed, key, clock.nowMs), 2);
        const double change = docnoise::rounded(0.035 * docnoise::drift(clock.seed, key ^ 0xd, clock.nowMs), 4);
        rows.append(QJsonObject{{QStringLiteral("symbol"), QString::fromLatin1(l.symbol)},
                                {QStringLiteral("shares_short"), shares},
                                {QStringLiteral("float_shares"), l.floatShares},
                                {QStringLiteral("avg_daily_volume"), volume},
                                {QStringLiteral("last_price"), price},
                                {QStringLiteral("change_pct"), change}});
        if (shares / l.floatShares > topShortPct) {
            topShortPct = shares / l.floatShares;
            topShort = QString::fromLatin1(l.symbol);
        }
        // Gives back the days to cover that the volume was derived from. The volume can't be zero:
        // the smallest float, 2.6e7, still gives 1.56 million shares short and over 130,000 a day.
        if (shares / volume > topDaysValue) {
            topDaysValue = shares / volume;
            topDays = QString::fromLatin1(l.symbol);
        }
    }
    // Both maxima are compared unrounded and rounded only here. The float share is a fraction,
    // such as 0.145, unlike the percentages of the short-volume document.
    return bytes(QJsonObject{{QStringLiteral("rows"), rows},
                             {QStringLiteral("summary"),
                              QJsonObject{{QStringLiteral("top_float_short_symbol"), topShort},
                                          {QStringLiteral("top_float_short_pct"), docnoise::rounded(topShortPct, 4)},
                                          {QStringLiteral("top_dtc_symbol"), topDays},
                                          {QStringLiteral("top_dtc_days"), docnoise::rounded(topDaysValue, 2)}}}});
}

} // namespace quorvane::standin
