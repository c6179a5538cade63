// The public sources' answers; see StandinOutsideSources.h.
#include "StandinOutsideSources.h"

#include <QBuffer>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <private/qzipwriter_p.h>

#include <algorithm>
#include <cmath>

#include "market/NewYorkClock.h"

namespace quorvane::standin {

namespace {

constexpr int64_t kOutsideDayMs = 86400000;

// The figures are centres, not quotes: the generators let price, funding and open interest wander
// around them.
struct OkxCoin {
    const char* coin;
    double price;
    double fundingHabit; // the usual 8-hour rate
    double oiCoins;      // the usual open interest in coins
};

// Bitcoin must stay first, because the coin-margined rows in the ticker and open-interest lists
// read entry 0.
const OkxCoin kOkxCoins[] = {
    {"BTC", 97000, 0.00010, 28000},   {"ETH", 3400, 0.00012, 310000},   {"SOL", 190, 0.00028, 5200000},
    {"XRP", 2.3, 0.00006, 220000000}, {"DOGE", 0.32, 0.00055, 1.9e9},   {"BNB", 690, 0.00004, 140000},
    {"ADA", 0.95, -0.00008, 3.1e8},   {"AVAX", 36, 0.00009, 7800000},   {"LINK", 22, 0.00011, 15000000},
    {"LTC", 105, 0.00003, 1900000},   {"DOT", 7.1, -0.00012, 26000000}, {"TRX", 0.25, 0.00002, 6.0e8},
    {"TON", 5.4, 0.00007, 21000000},  {"SUI", 4.1, 0.00031, 52000000},
};

// A wander that depends on the seed, the name, the salt and the clock alone, so equal arguments
// give equal values across documents. Each quantity takes its own salt to move independently: 1
// for the swap price, 3 for funding, 5 for open interest, 7 for grid prices, 11 to 13 for the
// stablecoins.
double outsideWander(const DocumentClock& clock, const char* name, uint64_t salt) {
    return docnoise::drift(clock.seed, docnoise::keyOf(name) + salt, clock.nowMs);
}

// Number fields travel as JSON strings in these replies, so values are formatted here instead of
// being left to the JSON writer.
QString okxText(double v, int decimals) { return QString::number(v, 'f', decimals); }

// The ticker passes the table's centre price, not the moving one, so a coin's number of decimals
// does not flip when its price crosses 1 or 100. BTC gets 1 decimal, XRP 3 and DOGE 5.
int okxDecimals(double price) { return price >= 100 ? 1 : price >= 1 ? 3 : 5; }

// The ticker list and the dollar open interest both call this, so they agree on a coin's price for
// the same clock.
double okxPrice(const DocumentClock& clock, const OkxCoin& c) {
    return c.price * (1.0 + 0.03 * outsideWander(clock, c.coin, 1));
}

// Code "0" means success. An error goes through the same envelope with its own code, a message and
// an empty data list.
QByteArray okxEnvelope(const QJsonArray& data, const char* code = "0", const char* msg = "") {
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), QLatin1String(code)},
                                     {QStringLiteral("msg"), QLatin1String(msg)},
                                     {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// The match is exact and limited to USDT swaps, so the coin-margined BTC-USD-SWAP of the lists
// finds nothing here and the caller must handle null.
const OkxCoin* okxCoinOf(const QString& instId) {
    for (const OkxCoin& c : kOkxCoins)
        if (instId == QLatin1String(c.coin) + QStringLiteral("-USDT-SWAP"))
            return &c;
    return nullptr;
}

// A stablecoin as the coin-market service lists it.
struct PegCoin {
    // Also the key of the coin's wander, so changing it changes the coin's simulated path.
    const char* id;
    const char* symbol;
    const char* name;
    double peg;    // where it usually trades
    double wobble; // how far it strays, in dollars
    double mcap;
};

const PegCoin kPegCoins[] = {
    {"tether", "usdt", "Tether", 1.0002, 0.0004, 140e9},
    {"usd-coin", "usdc", "USDC", 0.9999, 0.0003, 55e9},
    {"usds", "usds", "USDS", 1.0001, 0.0006, 7.2e9},
    {"ethena-usde", "usde", "Ethena USDe", 1.0006, 0.0012, 5.9e9},
    {"dai", "dai", "Dai", 0.9997, 0.0005, 5.3e9},
    {"first-digital-usd", "fdusd", "First Digital USD", 0.9982, 0.0015, 2.1e9},
    {"paypal-usd", "pyusd", "PayPal USD", 0.9994, 0.0008, 0.8e9},
    {"true-usd", "tusd", "TrueUSD", 0.9961, 0.0025, 0.49e9},
    {"frax", "frax", "Frax", 0.9968, 0.0020, 0.32e9},
    {"magic-internet-money", "mim", "Magic Internet Money", 0.9880, 0.0060, 0.08e9},
};

// The base price also sorts the New York zones: nyisoZoneCsv picks the signs of losses and
// congestion by comparing it with 40 and 45.
struct GridZone {
    const char* name;
    int ptid;
    double base; // $/MWh
};

const GridZone kNyisoZones[] = {
    {"CAPITL", 61757, 44}, {"CENTRL", 61754, 31}, {"DUNWOD", 61760, 52}, {"GENESE", 61753, 27}, {"H Q", 61844, 24},
    {"HUD VL", 61758, 48}, {"LONGIL", 61762, 66}, {"MHK VL", 61756, 33}, {"MILLWD", 61759, 50}, {"N.Y.C.", 61761, 58},
    {"NORTH", 61755, 18},  {"NPX", 61845, 39},    {"O H", 61846, 26},    {"PJM", 61847, 35},    {"WEST", 61752, 22},
};

// The fourth character of a name is read by caisoIntervalZip to pick the congestion, so the name
// format matters. The zero ids are not written to that file.
const GridZone kCaisoHubs[] = {
    {"TH_NP15_GEN-APND", 0, 42},
    {"TH_SP15_GEN-APND", 0, 38},
    {"TH_ZP26_GEN-APND", 0, 40},
};

// A price of the grid: a base, the day's load shape by the hour and a wander.
double gridPrice(const DocumentClock& clock, const char* name, double base, double hourOfDay, int64_t atMs) {
    // The load shape crosses zero at 9:00, peaks at +35% at 15:00 and bottoms at -35% at 3:00. It
    // repeats every 24 hours, so hours below 0 or above 24 are fine.
    const double shape = 0.35 * std::sin((hourOfDay - 9.0) / 24.0 * 2.0 * 3.14159265358979);
    // The wander is taken at the row's own time instead of the clock's, so a row already published
    // keeps its price when the file is fetched again later.
    DocumentClock at = clock;
    at.nowMs = atMs;
    return base * (1.0 + shape + 0.18 * outsideWander(at, name, 7));
}

// The slope sets how hard an index follows the shared factor. With a factor of 2 and no noise of
// its own, VIX goes from 15.6 to 17.6 and VIX3M from 17.4 to 18.8, while SKEW drops from 142 to
// 139.2 because its slope is negative.
struct CboeIndex {
    const char* symbol;
    double base;
    double slope; // response to the common fear factor
    bool ohlc;    // the VIX family's files carry open, high, low and close
};

const CboeIndex kCboeIndices[] = {
    {"VIX9D", 14.2, 1.25, true}, {"VIX", 15.6, 1.0, true},   {"VIX3M", 17.4, 0.7, true},   {"VIX6M", 18.7, 0.5, true},
    {"VIX1Y", 19.6, 0.4, true},  {"VVIX", 92.0, 3.0, false}, {"SKEW", 142.0, -1.4, false}, {"DSPX", 24.0, 0.6, false},
};

// The fear factor of a day: a mean-reverting walk over the stand-in's seeded steps, moving a
// little within the current day as well.
double fearFactor(uint64_t seed, int64_t day, const DocumentClock& clock, int64_t today) {
    // The walk is rebuilt from 120 days back for each day asked. Every step fades by a tenth a
    // day, so one that old weighs about three millionths and cutting the walk there does not show.
    // A past day depends on the seed and its day number alone, so its close stays put.
    double f = 0;
    for (int64_t d = day - 120; d <= day; ++d)
        f = 0.9 * f + 3.2 * (docnoise::unit(seed, 0xfea5, uint64_t(d)) - 0.5);
    // Only the current day follows the clock, so its close moves between refreshes while the
    // earlier rows stand still.
    if (day == today)
        f += 0.6 * docnoise::drift(clock.seed, 0xfea5, clock.nowMs);
    return f;
}

// The day has no leading zero, the year has two digits, and the month names come from a fixed
// English table so that the machine's locale cannot change them. The seventh of March 2031 gives
// 7MAR31.
QString deribitCode(const QDate& d) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    return QStringLiteral("%1%2%3")
        .arg(d.day())
        .arg(QLatin1String(kMonths[d.month() - 1]))
        .arg(d.year() % 100, 2, 10, QLatin1Char('0'));
}

QDate lastFriday(int year, int month) {
    // Going to the first of the next month and one day back finds the month's end whatever its
    // length. A 30-day month that ends on a Wednesday then gives the 25th.
    QDate d = QDate(year, month, 1).addMonths(1).addDays(-1);
    while (d.dayOfWeek() != Qt::Friday)
        d = d.addDays(-1);
    return d;
}

} // namespace

QByteArray okxTickersJson(const DocumentClock& clock) {
    QJsonArray data;
    const QString ts = QString::number(clock.nowMs);
    for (const OkxCoin& c : kOkxCoins) {
        const double last = okxPrice(clock, c);
        // The same key and salt as okxPrice, read one day earlier, so the 24-hour open is exactly
        // what the last price was a day ago and the change shown is consistent.
        const double open = c.price * (1.0 + 0.03 * docnoise::drift(clock.seed, docnoise::keyOf(c.coin) + 1,
                                                                    clock.nowMs - kOutsideDayMs));
        const int dp = okxDecimals(c.price);
        data.append(QJsonObject{{QStringLiteral("instType"), QStringLiteral("SWAP")},
                                {QStringLiteral("instId"), QLatin1String(c.coin) + QStringLiteral("-USDT-SWAP")},
                                {QStringLiteral("last"), okxText(last, dp)},
                                {QStringLiteral("open24h"), okxText(open, dp)},
                                {QStringLiteral("high24h"), okxText(std::max(last, open) * 1.012, dp)},
                                {QStringLiteral("low24h"), okxText(std::min(last, open) * 0.988, dp)},
                                {QStringLiteral("vol24h"), okxText(c.oiCoins * 1.7, 0)},
                                {QStringLiteral("ts"), ts}});
    }
    // Coin-margined swaps sit in the same list; the panels keep only the USDT ones.
    data.append(QJsonObject{{QStringLiteral("instType"), QStringLiteral("SWAP")},
                            {QStringLiteral("instId"), QStringLiteral("BTC-USD-SWAP")},
                            {QStringLiteral("last"), okxText(okxPrice(clock, kOkxCoins[0]), 1)},
                            {QStringLiteral("open24h"), okxText(kOkxCoins[0].price, 1)},
                            {QStringLiteral("ts"), ts}});
    return okxEnvelope(data);
}

QByteArray okxFundingJson(const DocumentClock& clock, const QString& instId) {
    const OkxCoin* c = okxCoinOf(instId);
    if (!c)
        return okxEnvelope({}, "51001", "Instrument ID does not exist");
    const int64_t period = 8 * 3600000LL;
    // Integer division puts settlements at 00:00, 08:00 and 16:00 UTC and the added one takes the
    // next: 09:30 gives 16:00, and exactly 16:00 gives midnight, so the time is strictly ahead of
    // the clock.
    const int64_t next = (clock.nowMs / period + 1) * period;
    // The wander is wide enough to turn the sign: at -1, BTC's usual 0.0001 becomes -0.00012.
    const double rate = c->fundingHabit + 0.00022 * outsideWander(clock, c->coin, 3);
    // The panel counts down to "nextFundingTime": the stand-in gives the settlement ahead there.
    const QJsonObject o{{QStringLiteral("instType"), QStringLiteral("SWAP")},
                        {QStringLiteral("instId"), instId},
                        {QStringLiteral("fundingRate"), okxText(rate, 8)},
                        {QStringLiteral("fundingTime"), QString::number(next)},
                        {QStringLiteral("nextFundingTime"), QString::number(next)},
                        {QStringLiteral("ts"), QString::number(clock.nowMs)}};
    return okxEnvelope(QJsonArray{o});
}

QByteArray okxOpenInterestJson(const DocumentClock& clock) {
    QJsonArray data;
    for (const OkxCoin& c : kOkxCoins) {
        // One coin figure feeds three fields: tenfold as the contract count, as it is in coins,
        // and times the current swap price in dollars.
        const double coins = c.oiCoins * (1.0 + 0.12 * outsideWander(clock, c.coin, 5));
        data.append(QJsonObject{{QStringLiteral("instType"), QStringLiteral("SWAP")},
                                {QStringLiteral("instId"), QLatin1String(c.coin) + QStringLiteral("-USDT-SWAP")},
                                {QStringLiteral("oi"), okxText(coins * 10.0, 0)},
                                {QStringLiteral("oiCcy"), okxText(coins, 2)},
                                {QStringLiteral("oiUsd"), okxText(coins * okxPrice(clock, c), 2)},
                                {QStringLiteral("ts"), QString::number(clock.nowMs)}});
    }
    // This coin-margined row is constant: it uses the table's centre price and does not move with
    // the clock.
    data.append(QJsonObject{{QStringLiteral("instType"), QStringLiteral("SWAP")},
                            {QStringLiteral("instId"), QStringLiteral("BTC-USD-SWAP")},
                            {QStringLiteral("oiCcy"), okxText(9000, 2)},
                            {QStringLiteral("oiUsd"), okxText(9000 * kOkxCoins[0].price, 2)}});
    return okxEnvelope(data);
}

QByteArray coinMarketsJson(const DocumentClock& clock) {
    QJsonArray coins;
    for (const PegCoin& c : kPegCoins) {
        const double price = c.peg + c.wobble * outsideWander(clock, c.id, 11);
        // Both ends are measured from price and peg together, so the range holds the two of them.
        // For Tether at 1.0004 the high is 1.00064 and the low 0.99996.
        const double high = std::max(price, c.peg) + c.wobble * 0.6;
        const double low = std::min(price, c.peg) - c.wobble * 0.6;
        // The market cap and the 24-hour change each have their own salt, so the change is not
        // computed from the price beside it. With a wobble in dollars around a peg near 1,
        // multiplying by 100 reads as percent.
        coins.append(QJsonObject{
            {QStringLiteral("id"), QLatin1String(c.id)},
            {QStringLiteral("symbol"), QLatin1String(c.symbol)},
            {QStringLiteral("name"), QLatin1String(c.name)},
            {QStringLiteral("current_price"), docnoise::rounded(price, 5)},
            {QStringLiteral("market_cap"),
             docnoise::rounded(c.mcap * (1.0 + 0.01 * outsideWander(clock, c.id, 12)), 0)},
            {QStringLiteral("high_24h"), docnoise::rounded(high, 5)},
            {QStringLiteral("low_24h"), docnoise::rounded(low, 5)},
            {QStringLiteral("price_change_percentage_24h"),
             docnoise::rounded(100.0 * c.wobble * outsideWander(clock, c.id, 13), 4)},
        });
    }
    // This service answers with a bare array, without the envelope of the swap documents.
    return QJsonDocument(coins).toJson(QJsonDocument::Compact);
}

QByteArray nyisoZoneCsv(const DocumentClock& clock, const QDate& day) {
    QByteArray out = "\"Time Stamp\",\"Name\",\"PTID\",\"LBMP ($/MWHr)\",\"Marginal Cost Losses ($/MWHr)\","
                     "\"Marginal Cost Congestion ($/MWHr)\"\n";
    // Midnight in New York, not UTC; the cut-off against the clock below depends on it.
    const int64_t dayStart = newYorkMs(day, QTime(0, 0));
    // Stamps mark the end of each five minutes, so a day starts at 00:05 and its last row is 00:00
    // of the next date. Minute 1440 therefore wraps the time to zero and moves the date on.
    for (int minute = 5; minute <= 1440; minute += 5) {
        const int64_t at = dayStart + int64_t(minute) * 60000;
        // A day in progress stops at the clock, a past day comes out whole, and a future day
        // leaves only the header.
        if (at > clock.nowMs)
            break;
        const QTime wall = QTime(0, 0).addSecs(minute * 60 % 86400);
        const QDate wallDay = minute == 1440 ? day.addDays(1) : day;
        const QByteArray stamp = (wallDay.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ') +
                                  wall.toString(QStringLiteral("HH:mm:ss")))
                                     .toLatin1();
        for (const GridZone& z : kNyisoZones) {
            const double lbmp = gridPrice(clock, z.name, z.base, minute / 60.0, at);
            // Dearer zones pay for losses and cheaper ones get a credit of half the rate: N.Y.C.
            // at 60 shows 2.40, WEST at 20 shows -0.40.
            const double losses = 0.04 * lbmp * (z.base > 40 ? 1.0 : -0.5);
            // Zones with a base above 45 carry 12% of their price as negative congestion, -7.20 at
            // a price of 60; the rest swing within 0.30 of zero.
            const double congestion = z.base > 45 ? -0.12 * lbmp : 0.3 * std::sin(minute / 37.0);
            out += '"' + stamp + "\",\"" + z.name + "\"," + QByteArray::number(z.ptid) + ',' +
                   QByteArray::number(lbmp, 'f', 2) + ',' + QByteArray::number(losses, 'f', 2) + ',' +
                   QByteArray::number(congestion, 'f', 2) + '\n';
        }
    }
    return out;
}

QByteArray caisoIntervalZip(const DocumentClock& clock) {
    QByteArray csv = "INTERVALSTARTTIME_GMT,INTERVALENDTIME_GMT,OPR_DT,OPR_HR,OPR_INTERVAL,NODE_ID_XML,NODE_ID,NODE,"
                     "LMP_TYPE,MARKET_RUN_ID,XML_DATA_ITEM,PNODE_RESMRID,GRP_TYPE,MW,POS,GROUP\n";
    const int64_t step = 5 * 60000;
    // Rounds down to the five-minute mark, so the newest interval is the one the clock is in.
    const int64_t last = clock.nowMs / step * step;
    // Starting one step after the two-hour mark and including the last gives 24 intervals.
    for (int64_t at = last - 2 * 3600000LL + step; at <= last; at += step) {
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(at, QTimeZone::utc());
        const QDateTime end = start.addSecs(300);
        const QByteArray s = start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss-00:00")).toLatin1();
        const QByteArray e = end.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss-00:00")).toLatin1();
        const QByteArray oprDate = start.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        // Hour and interval count from 1: a start at 14:35 is hour 15, interval 8.
        const QByteArray hour = QByteArray::number(start.time().hour() + 1);
        const QByteArray interval = QByteArray::number(start.time().minute() / 5 + 1);
        for (const GridZone& hub : kCaisoHubs) {
            // A fixed eight-hour shift from UTC towards Pacific time for the load shape. It goes
            // negative in the first hours of a UTC day, which gridPrice accepts.
            const double hourOfDay = start.time().hour() + start.time().minute() / 60.0 - 8.0;
            const double lmp = gridPrice(clock, hub.name, hub.base, hourOfDay, at);
            // Only the SP15 hub has an S in this place, so it alone gets the positive, moving
            // congestion.
            const double mcc = hub.name[3] == 'S' ? 2.4 + 0.8 * std::sin(at / 7.0e5) : -0.6;
            const double mcl = 0.02 * lmp;
            const struct {
                const char* type;
                // The energy part is what remains, so the three components add up to the full
                // price: 40 with 2.4 congestion and 0.8 losses leaves 36.8.
                double value;
            } parts[] = {{"LMP", lmp}, {"MCE", lmp - mcc - mcl}, {"MCC", mcc}, {"MCL", mcl}};
            for (const auto& part : parts)
                csv += s + ',' + e + ',' + oprDate + ',' + hour + ',' + interval + ',' + hub.name + ',' + hub.name +
                       ',' + hub.name + ',' + part.type + ",RTM,LMP_" + part.type + "_PRC,,ALL," +
                       QByteArray::number(part.value, 'f', 5) + ",1,1\n";
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block and is closed there, because the archive's directory
        // is written on closing; reading the buffer earlier would return an incomplete zip. The
        // buffer is declared outside so that it outlives the writer.
        QZipWriter zip(&buffer);
        const QByteArray day = QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc())
                                   .toString(QStringLiteral("yyyyMMdd"))
                                   .toLatin1();
        zip.addFile(QString::fromLatin1(day + "_" + day + "_PRC_INTVL_LMP_RTM_20250101_00_00_v3.csv"), csv);
        zip.close();
    }
    return buffer.data();
}

QByteArray cboeHistoryCsv(const DocumentClock& clock, const QString& symbol) {
    const CboeIndex* index = nullptr;
    for (const CboeIndex& c : kCboeIndices)
        if (symbol == QLatin1String(c.symbol))
            index = &c;
    // An unknown symbol returns no bytes at all, not even a header, and outsideSourceAnswer relies
    // on that to decline the path.
    if (!index)
        return {};
    // A day number counted from 1970 in UTC; the seeded noise is keyed by it, so the same day
    // gives the same draw on every request.
    const int64_t today = clock.nowMs / kOutsideDayMs;
    QByteArray out =
        index->ohlc ? QByteArray("DATE,OPEN,HIGH,LOW,CLOSE\n") : "DATE," + QByteArray(index->symbol) + '\n';
    // Both ends are included, which makes 91 days or 13 whole weeks. With weekends skipped the
    // file has 65 rows.
    for (int64_t day = today - 90; day <= today; ++day) {
        const QDate date = QDate(1970, 1, 1).addDays(day);
        if (date.dayOfWeek() > 5)
            continue;
        // The index's own noise is scaled by its base over 15 below, so VVIX at 92 moves about six
        // times as many points as an index at 15.
        const double own = 0.4 * (docnoise::unit(clock.seed, docnoise::keyOf(index->symbol), uint64_t(day)) - 0.5);
        const double close = std::max(1.0, index->base + index->slope * fearFactor(clock.seed, day, clock, today) +
                                               own * index->base / 15.0);
        const QByteArray d = date.toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
        if (index->ohlc) {
            // The key holds no symbol, so on a given day all the open/high/low/close indices open
            // the same fraction away from their close. The 1.03 and 0.97 factors keep high and low
            // outside both.
            const double open = close * (1.0 + 0.02 * (docnoise::unit(clock.seed, 0x0be7, uint64_t(day)) - 0.5));
            out += d + ',' + QByteArray::number(open, 'f', 2) + ',' +
                   QByteArray::number(std::max(open, close) * 1.03, 'f', 2) + ',' +
                   QByteArray::number(std::min(open, close) * 0.97, 'f', 2) + ',' + QByteArray::number(close, 'f', 2) +
                   '\n';
        } else {
            out += d + ',' + QByteArray::number(close, 'f', 2) + '\n';
        }
    }
    return out;
}

QByteArray deribitBookJson(const QString& currency, double spot, int64_t nowMs, double strikeStep) {
    QJsonArray result;
    // Other currencies and a spot of zero or less skip the loop and still get a well-formed reply
    // with an empty result list.
    if (spot > 0 && (currency == QLatin1String("BTC") || currency == QLatin1String("ETH"))) {
        const bool btc = currency == QLatin1String("BTC");
        const double step = strikeStep > 0 ? strikeStep : btc ? 1000.0 : 50.0;
        const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).date();
        // The search starts three days out so that the weekly cannot repeat one of the two daily
        // expiries. On a Wednesday it starts at Saturday and finds the Friday nine days ahead.
        QDate friday = today.addDays(3);
        while (friday.dayOfWeek() != Qt::Friday)
            friday = friday.addDays(1);
        // The last Friday of the month after the second weekly, so it is later than that weekly;
        // the quarter is three months on again. The six expiries are thus distinct and in rising
        // order.
        const QDate month = lastFriday(friday.addDays(7).addMonths(1).year(), friday.addDays(7).addMonths(1).month());
        const QDate quarter = lastFriday(month.addMonths(3).year(), month.addMonths(3).month());
        const QDate expiries[6] = {today.addDays(1), today.addDays(2), friday, friday.addDays(7), month, quarter};
        for (const QDate& expiry : expiries) {
            // Contracts end at 08:00 UTC. Tomorrow's is more than eight hours off, about 0.33
            // days, so the 0.1 floor is only a backstop for the square roots below.
            const double days =
                std::max(0.1, double(QDateTime(expiry, QTime(8, 0), QTimeZone::utc()).toMSecsSinceEpoch() - nowMs) /
                                  kOutsideDayMs);
            const double forward = spot * (1.0 + 0.0004 * days);
            // Volatility is in percent here, unlike the fractions of the equity options: BTC gets
            // 49 at 7.5 days and 52 at 30.
            const double atmIv = (btc ? 46.0 : 58.0) + 6.0 * std::sqrt(days / 30.0);
            const QString code = deribitCode(expiry);
            // Strikes are whole multiples of the step from about 60% to 140% of the forward. A
            // forward of 97000 with step 1000 runs from 58000 to 135000, 78 strikes.
            const double first = std::floor(forward * 0.6 / step) * step;
            for (double k = first; k <= forward * 1.4; k += step) {
                const double m = std::log(k / forward);
                for (const bool call : {true, false}) {
                    // Both sides share the curvature but puts have the steeper skew: at a log
                    // distance of -0.2 the put stands 3.32 points above the money's level and the
                    // call 2.32.
                    const double iv = atmIv + 38.0 * m * m - (call ? 4.0 : 9.0) * m;
                    // Every fifth strike draws more open interest. The exact comparison works
                    // because whole-number steps such as 1000 or 50 add up without rounding error.
                    const double round = std::fmod(k, step * 5.0) == 0.0 ? 2.2 : 1.0;
                    // Out-of-the-money options get the larger share: calls above the forward, puts
                    // below it.
                    const double side = call ? (m > 0 ? 1.3 : 0.6) : (m < 0 ? 1.4 : 0.5);
                    // Interest falls off as a bell around the forward and grows with time to
                    // expiry, but stops growing at 60 days.
                    double oi = (btc ? 900.0 : 9000.0) * round * side * std::exp(-(m * m) / (2 * 0.12 * 0.12)) *
                                std::sqrt(std::min(days, 60.0) / 10.0 + 0.2);
                    oi = std::floor(oi * 10.0) / 10.0;
                    const double intrinsic = call ? std::max(forward - k, 0.0) : std::max(k - forward, 0.0);
                    // The price is in coins, hence the division by the forward. Time value is the
                    // usual 0.4 times volatility times root of time at the money, fading on both
                    // sides: 52% over 30 days gives about 0.0596 coins.
                    const double mark =
                        (intrinsic + 0.4 * forward * iv / 100.0 * std::sqrt(days / 365.0) * std::exp(-m * m * 8.0)) /
                        forward;
                    // The strike is written without decimals. The code part is the same text as in
                    // the underlying index, so the two stay in step.
                    const QString name = QStringLiteral("%1-%2-%3-%4")
                                             .arg(currency, code, QString::number(k, 'f', 0),
                                                  call ? QStringLiteral("C") : QStringLiteral("P"));
                    // Bid and ask stand 3% either side of the mark, and volume is 8% of the open
                    // interest.
                    result.append(QJsonObject{
                        {QStringLiteral("instrument_name"), name},
                        {QStringLiteral("base_currency"), currency},
                        {QStringLiteral("quote_currency"), currency},
                        {QStringLiteral("underlying_index"), QStringLiteral("%1-%2").arg(currency, code)},
                        {QStringLiteral("underlying_price"), std::round(forward * 100.0) / 100.0},
                        {QStringLiteral("estimated_delivery_price"), std::round(spot * 100.0) / 100.0},
                        {QStringLiteral("mark_iv"), std::round(iv * 100.0) / 100.0},
                        {QStringLiteral("mark_price"), std::round(mark * 1e4) / 1e4},
                        {QStringLiteral("bid_price"), std::round(mark * 0.97 * 1e4) / 1e4},
                        {QStringLiteral("ask_price"), std::round(mark * 1.03 * 1e4) / 1e4},
                        {QStringLiteral("mid_price"), std::round(mark * 1e4) / 1e4},
                        {QStringLiteral("open_interest"), oi},
                        {QStringLiteral("volume"), std::floor(oi * 0.08 * 10.0) / 10.0},
                        {QStringLiteral("volume_usd"), std::floor(oi * 0.08 * mark * forward)},
                        {QStringLiteral("interest_rate"), 0.0},
                        {QStringLiteral("creation_timestamp"), double(nowMs)},
                    });
                }
            }
        }
    }
    // The timing fields are in microseconds, and the 900 between start and end matches the
    // difference sent beside them.
    const QJsonObject root{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                           {QStringLiteral("result"), result},
                           {QStringLiteral("usIn"), double(nowMs) * 1000.0},
                           {QStringLiteral("usOut"), double(nowMs) * 1000.0 + 900.0},
                           {QStringLiteral("usDiff"), 900},
                           {QStringLiteral("testnet"), false}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<OutsideAnswer> outsideSourceAnswer(const QString& path, const QUrlQuery& query,
                                                 const DocumentClock& clock, const OutsideSpot& spot) {
    const QByteArray json = "application/json";
    if (path == QLatin1String("/api/v5/market/tickers"))
        return OutsideAnswer{okxTickersJson(clock), json};
    // A missing instrument id arrives as an empty string, matches no coin and gets the error
    // envelope.
    if (path == QLatin1String("/api/v5/public/funding-rate"))
        return OutsideAnswer{okxFundingJson(clock, query.queryItemValue(QStringLiteral("instId"))), json};
    if (path == QLatin1String("/api/v5/public/open-interest"))
        return OutsideAnswer{okxOpenInterestJson(clock), json};
    if (path == QLatin1String("/api/v3/coins/markets"))
        return OutsideAnswer{coinMarketsJson(clock), json};
    if (path == QLatin1String("/oasisapi/SingleZip"))
        return OutsideAnswer{caisoIntervalZip(clock), "application/zip"};
    if (path == QLatin1String("/api/v2/public/get_book_summary_by_currency")) {
        const QString currency = query.queryItemValue(QStringLiteral("currency"));
        // Currencies other than ETH pass the BTC spot, but the generator answers only for BTC and
        // ETH, so they still come back with an empty list.
        return OutsideAnswer{
            deribitBookJson(currency, currency == QLatin1String("ETH") ? spot.eth : spot.btc, clock.nowMs), json};
    }
    static const QString nyisoPrefix = QStringLiteral("/public/csv/realtime/");
    static const QString nyisoSuffix = QStringLiteral("realtime_zone.csv");
    if (path.startsWith(nyisoPrefix) && path.endsWith(nyisoSuffix)) {
        const QDate day = QDate::fromString(path.mid(nyisoPrefix.size(), 8), QStringLiteral("yyyyMMdd"));
        // The length test demands exactly eight characters between prefix and suffix; without it a
        // path with extra text after the date would be answered as if it were that day's file.
        if (!day.isValid() || path.size() != nyisoPrefix.size() + 8 + nyisoSuffix.size())
            return std::nullopt;
        return OutsideAnswer{nyisoZoneCsv(clock, day), "text/csv"};
    }
    static const QString cboePrefix = QStringLiteral("/api/global/us_indices/daily_prices/");
    if (path.startsWith(cboePrefix) && path.endsWith(QLatin1String("_History.csv"))) {
        // Twelve is the length of "_History.csv", so a file name of VIX_History.csv leaves VIX.
        // Changing the suffix above means changing this number.
        const QString symbol = path.mid(cboePrefix.size()).chopped(12);
        const QByteArray csv = cboeHistoryCsv(clock, symbol);
        if (csv.isEmpty())
            return std::nullopt;
        return OutsideAnswer{csv, "text/csv"};
    }
    // Nothing matched, so the caller can tell a path that is not one of these sources from a
    // source with an empty answer.
    return std::nullopt;
}

} // namespace quorvane::standin
