// The company research documents: identity, analyst ratings with their trend, the weekly
// off-exchange venues, 90 days of page views, fundamentals (one document for the sheet and the
// briefing's profile), ten industry peers with their medians, twelve quarters of dividends and
// buybacks, insider transactions, the risk-factor changes of the last two annual reports, and the
// 13F books of thirty funds. Each company document echoes the symbol asked for, and its figures
// come from that symbol; figures that are filed stand still between filings, prices move.
#include "StandinCompanies.h"
#include "StandinDocuments.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "market/FuturesSymbols.h"

namespace quorvane::standin {

using namespace companydoc;

namespace research_docs {

// Days are counted in UTC throughout these documents, so the date turns at midnight UTC wherever
// the server runs.
QDate dayOf(int64_t nowMs) { return QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).date(); }

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

// The last day of a (year, quarter).
QDate quarterEndDay(const std::pair<int, int>& q) {
    // The third month of the quarter is 3 times its number, and its length gives the last day:
    // (2025, 2) becomes 30 June 2025.
    const QDate first(q.first, 3 * q.second, 1);
    return QDate(q.first, 3 * q.second, first.daysInMonth());
}

// The code falls between 2000 and 8999 and comes from the symbol's key alone, so the security
// master and the peer comparison show the same one.
QString sicCode(uint64_t key) { return QString::number(2000 + int(key % 7000)); }

// The sector is read out of the industry description by case-sensitive search. The first match
// wins, and a description with none of the words falls through to Industrials, so a new kind of
// company needs its own test here.
QString sectorOf(const Company& c) {
    const QString sic = QString::fromUtf8(c.sic);
    if (sic.contains(QLatin1String("Semiconductor")) || sic.contains(QLatin1String("Computer")) ||
        sic.contains(QLatin1String("Software")))
        return QStringLiteral("Technology");
    if (sic.contains(QLatin1String("Motor")))
        return QStringLiteral("Consumer Cyclical");
    if (sic.contains(QLatin1String("Retail")))
        return QStringLiteral("Consumer Cyclical");
    if (sic.contains(QLatin1String("Insurance")))
        return QStringLiteral("Financial Services");
    return QStringLiteral("Industrials");
}

// A price that wanders through the day, around a level of the company's own.
double priceOf(const DocumentClock& clock, uint64_t key) {
    // The level lies between 40 and 440. The venue and insider documents repeat this expression
    // with the same salt 2 to get the price without its drift, so a change here has to be made
    // there too.
    const double level = 40.0 + 400.0 * docnoise::unit(clock.seed, key, 2);
    return docnoise::rounded(level * (1.0 + 0.03 * docnoise::drift(clock.seed, key, clock.nowMs)), 2);
}

} // namespace research_docs

namespace rd = research_docs;

// Symbols without filings and futures contracts get their symbol back with an empty name and no
// identifiers, so a reader can tell there is no company to show.
QByteArray securityMasterJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    if (!hasFilings(symbol) || isFuturesContractSymbol(symbol))
        return json({{QStringLiteral("symbol"), symbol}, {QStringLiteral("name"), QString()}});
    QByteArray store;
    const Company c = companyOf(symbol, store);
    const uint64_t key = keyOf(symbol);
    // The figi, the lei and the number of former names depend on the seed through this value. The
    // cik and the sic use the symbol's key directly and stay the same under another seed.
    const uint64_t id = docnoise::mix(clock.seed, key);
    // The stem is the first word of the name without its comma, so a name beginning "Acme, Inc."
    // would yield "Acme" for building the former names.
    const QString stem = QString::fromUtf8(c.name).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','));
    QJsonArray former{stem + QStringLiteral(" Corp"), stem + QStringLiteral(" Systems Inc")};
    if (id % 3 == 0)
        former.append(stem + QStringLiteral(" Computer Company"));
    // The identifiers are padded with zeros to a fixed width: a key leaving 1234 after the modulo
    // gives the cik 0001001234. The exchange rule, one key in four on the NYSE, is repeated in
    // fundamentalsJson and must stay the same there.
    return json(
        {{QStringLiteral("symbol"), symbol},
         {QStringLiteral("name"), QString::fromUtf8(c.name)},
         {QStringLiteral("cik"), QStringLiteral("%1").arg(1000000 + key % 900000, 10, 10, QLatin1Char('0'))},
         {QStringLiteral("figi"), QStringLiteral("BBG%1").arg(id % 1000000000ULL, 9, 10, QLatin1Char('0'))},
         {QStringLiteral("lei"), QStringLiteral("5493%1").arg(id % 10000000000000000ULL, 16, 10, QLatin1Char('0'))},
         {QStringLiteral("sic"), rd::sicCode(key)},
         {QStringLiteral("sector"), rd::sectorOf(c)},
         {QStringLiteral("security_type"), QStringLiteral("Common Stock")},
         {QStringLiteral("exchange"), key % 4 == 0 ? QStringLiteral("NYSE") : QStringLiteral("NASDAQ")},
         {QStringLiteral("jurisdiction"), QStringLiteral("US-DE")},
         {QStringLiteral("incorporated"), QStringLiteral("Delaware, %1").arg(1960 + int(key % 55))},
         {QStringLiteral("hq"), QString::fromUtf8(c.hq)},
         {QStringLiteral("former_names"), former}});
}

// The consensus, the firms' changes and the monthly trend are drawn separately from the symbol's
// key, but they share two anchors: the consensus counts are also the newest trend row, and the
// firms' targets scatter round the consensus mean.
QByteArray analystRatingsJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    const uint64_t key = keyOf(symbol);
    if (!hasFilings(symbol))
        return json({{QStringLiteral("symbol"), symbol}});
    // Each document adds its own base to the salt, here 200, so its draws do not coincide with
    // those of another document about the same symbol.
    const auto u = [&](uint64_t salt) { return docnoise::unit(clock.seed, key, 200 + salt); };
    // With draws below one, this gives 4 to 17 strong buys, 6 to 21 buys, 3 to 14 holds, 0 to 3
    // sells and at most one strong sell.
    const int strongBuy = 4 + int(u(1) * 14), buy = 6 + int(u(2) * 16), hold = 3 + int(u(3) * 12), sell = int(u(4) * 4),
              strongSell = int(u(5) * 2);
    const double last = rd::priceOf(clock, key);
    // The mean target is 0.95 to 1.3 times the current price, and since it is worked out from that
    // price it moves with it through the day.
    const double mean = docnoise::rounded(last * (0.95 + 0.35 * u(6)), 2);
    static constexpr const char* kFirms[] = {"Morgan Stanley", "Goldman Sachs",
                                             "JPMorgan",       "Bank of America",
                                             "Citigroup",      "Wells Fargo",
                                             "Barclays",       "UBS",
                                             "Jefferies",      "Bernstein",
                                             "Evercore ISI",   "Piper Sandler",
                                             "Raymond James",  "KeyBanc Capital Markets"};
    static constexpr const char* kActions[] = {"UPGRADE",   "DOWNGRADE",  "REITERATED",
                                               "INITIATED", "REITERATED", "UPGRADE"};
    static constexpr const char* kRatings[] = {"STRONGBUY", "BUY", "HOLD", "SELL", "BUY", "OUTPERFORM"};
    const QDate today = rd::dayOf(clock.nowMs);
    QJsonArray changes;
    for (int i = 0; i < int(std::size(kFirms)); ++i) {
        // One mixed number per firm supplies several choices: the action from the whole value, the
        // new rating after a shift of 8 bits and the old rating after 16.
        const uint64_t k = docnoise::mix(clock.seed, key, 300 + i);
        const QString action = QLatin1String(kActions[k % std::size(kActions)]);
        const QString to = QLatin1String(kRatings[(k >> 8) % std::size(kRatings)]);
        // A first or repeated rating has nothing to move from, so from_rating is then empty text,
        // but the key is still present.
        const QString from = action == QLatin1String("INITIATED") || action == QLatin1String("REITERATED")
                                 ? QString()
                                 : QLatin1String(kRatings[(k >> 16) % std::size(kRatings)]);
        // The old target is 0.8 to 1.1 times the mean. A downgrade cuts it by a tenth and each
        // other action, a repeat included, raises it by 12 percent: 100 becomes 90 or 112.
        const double prior = docnoise::rounded(mean * (0.8 + 0.3 * docnoise::unit(k, 1)), 2);
        const double next = docnoise::rounded(prior * (action == QLatin1String("DOWNGRADE") ? 0.9 : 1.12), 2);
        // Firm i is dated 2 + 6i to 6 + 6i days back. The next firm starts at 8 + 6i, so the
        // ranges do not overlap and the list runs newest first without sorting.
        QJsonObject c{{QStringLiteral("firm"), QLatin1String(kFirms[i])},
                      {QStringLiteral("action"), action},
                      {QStringLiteral("from_rating"), from},
                      {QStringLiteral("to_rating"), to},
                      {QStringLiteral("date"), rd::iso(today.addDays(-int(2 + 6 * i + k % 5)))},
                      {QStringLiteral("price_target_new"), next}};
        // A first rating has no earlier target, so the key is left out altogether, unlike
        // from_rating.
        if (action != QLatin1String("INITIATED"))
            c.insert(QStringLiteral("price_target_prior"), prior);
        changes.append(c);
    }
    QJsonArray trend;
    const char* periods[] = {"0m", "-1m", "-2m", "-3m"};
    // Each step back in time takes two strong buys away and adds one buy and one hold, so
    // sentiment appears to have improved towards today. Starting from 4 strong buys, the rows read
    // 4, 2, 0 and 0, the last held at zero.
    for (int i = 0; i < 4; ++i)
        trend.append(QJsonObject{{QStringLiteral("period"), QLatin1String(periods[i])},
                                 {QStringLiteral("n_strong_buy"), std::max(0, strongBuy - 2 * i)},
                                 {QStringLiteral("n_buy"), buy + i},
                                 {QStringLiteral("n_hold"), hold + i},
                                 {QStringLiteral("n_sell"), sell},
                                 {QStringLiteral("n_strong_sell"), strongSell}});
    return json(
        {{QStringLiteral("symbol"), symbol},
         {QStringLiteral("consensus"), QJsonObject{{QStringLiteral("n_strong_buy"), strongBuy},
                                                   {QStringLiteral("n_buy"), buy},
                                                   {QStringLiteral("n_hold"), hold},
                                                   {QStringLiteral("n_sell"), sell},
                                                   {QStringLiteral("n_strong_sell"), strongSell},
                                                   {QStringLiteral("target_mean"), mean},
                                                   {QStringLiteral("target_high"), docnoise::rounded(mean * 1.35, 2)},
                                                   {QStringLiteral("target_low"), docnoise::rounded(mean * 0.62, 2)},
                                                   {QStringLiteral("last_price"), last}}},
         {QStringLiteral("changes"), changes},
         {QStringLiteral("trend"), trend}});
}

QByteArray darkPoolJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    // The week below is found from this day. Qt numbers Monday 1, so a Monday gives (1 + 2) % 7 =
    // 3 days back to the Friday just past, and 14 more make 17. On a Friday the first part is
    // zero.
    const QDate today = rd::dayOf(clock.nowMs);
    // FINRA publishes a week's ATS volume two weeks after it ends, dated by its Friday.
    const QDate week = today.addDays(-((today.dayOfWeek() + 2) % 7) - 14);
    // The refusal still carries the week and an empty venue list, so the reader can show its
    // heading and its note without special handling of absent fields.
    if (!hasFilings(symbol))
        return json({{QStringLiteral("symbol"), symbol},
                     {QStringLiteral("state"), QStringLiteral("no_data")},
                     {QStringLiteral("week"), rd::iso(week)},
                     {QStringLiteral("note"),
                      QStringLiteral("No ATS prints for %1 \u2014 FINRA reports NMS stocks only").arg(symbol)},
                     {QStringLiteral("venues"), QJsonArray()}});
    const uint64_t key = keyOf(symbol);
    // The weight is a venue's relative part of the volume and need not add up to 100. The average
    // size is in shares per trade, and an empty firm means that no name is sent.
    struct Ats {
        const char* mpid;
        const char* firm;
        double weight;
        double avgSize;
    };
    // The order of the rows carries meaning: the first is reported as top venue, the last as block
    // venue, the first nine as tier T1, and the last but one has no weekly change. Insert or move
    // rows with that in mind.
    static constexpr Ats kVenues[] = {
        {"UBSA", "UBS ATS", 17, 180},           {"JPMX", "JPM-X", 13, 165},        {"MSPL", "MS Pool", 11, 190},
        {"INCR", "INTELLIGENT CROSS", 10, 110}, {"CROS", "CROSSFINDER", 9, 150},   {"LEVL", "LEVEL ATS", 8, 210},
        {"SGMA", "SIGMA X2", 7, 175},           {"ICBX", "CBOE BIDS", 5, 1900},    {"DBAX", "SUPERX", 4, 160},
        {"IATS", "IBKR ATS", 4, 140},           {"EBXL", "LEVEL CROSS", 3, 230},   {"XSTM", "", 3, 120},
        {"MLIX", "INSTINCT X", 2, 170},         {"PURE", "PURESTREAM", 1.5, 4200},
    };
    // The weights here sum to 97.5, so a venue's part is its weight over this sum and rows can be
    // added without rebalancing the others.
    double weights = 0;
    for (const Ats& a : kVenues)
        weights += a.weight;
    // The week's total lies between 12 and 92 million shares.
    const double totalShares = docnoise::rounded(4.0e7 * (0.3 + 2 * docnoise::unit(clock.seed, key, 400)), 0);
    // The undrifted price is used because the figures describe a finished week: with the moving
    // price, the notional would change on each request.
    const double price = 40.0 + 400.0 * docnoise::unit(clock.seed, key, 2);
    QJsonArray venues;
    double trades = 0;
    double notional = 0;
    for (int i = 0; i < int(std::size(kVenues)); ++i) {
        const Ats& a = kVenues[i];
        // The factor of 0.8 to 1.2 is applied after the split, so the venues' shares come near the
        // total without adding up to it. The trades and the notional, by contrast, are summed from
        // the rows.
        const double wobble = 0.8 + 0.4 * docnoise::unit(clock.seed, key, 410 + i);
        const double shares = docnoise::rounded(totalShares * a.weight / weights * wobble, 0);
        const double size = a.avgSize * (0.85 + 0.3 * docnoise::unit(clock.seed, key, 430 + i));
        // A venue reports at least one trade, which also keeps the division for its average size
        // from having a zero below the line.
        const double prints = std::max(1.0, std::round(shares / size));
        // The average size sent is the rounded shares over the rounded trades, so it agrees with
        // the two counts beside it. 9000 shares in 50 trades give 180.
        QJsonObject v{{QStringLiteral("mpid"), QLatin1String(a.mpid)},
                      {QStringLiteral("tier"), i < 9 ? QStringLiteral("T1") : QStringLiteral("T2")},
                      {QStringLiteral("shares"), shares},
                      {QStringLiteral("trades"), prints},
                      {QStringLiteral("notional_usd"), docnoise::rounded(shares * price, 0)},
                      {QStringLiteral("pct_of_ats"), docnoise::rounded(shares / totalShares * 100.0, 2)},
                      {QStringLiteral("avg_trade_size"), docnoise::rounded(shares / prints, 0)}};
        if (*a.firm)
            v.insert(QStringLiteral("firm"), QLatin1String(a.firm));
        // The newest venue has no prior week to compare with.
        if (i != int(std::size(kVenues)) - 2)
            v.insert(QStringLiteral("pct_change_pp"),
                     docnoise::rounded(4.0 * docnoise::unit(clock.seed, key, 450 + i) - 2.0, 2));
        venues.append(v);
        trades += prints;
        notional += shares * price;
    }
    // The top venue is copied from the finished first row, so its share matches the table. The
    // block venue's name is written out in the answer and has to match the last row.
    const QJsonObject top = venues.first().toObject();
    return json({{QStringLiteral("symbol"), symbol},
                 {QStringLiteral("state"), QStringLiteral("ok")},
                 {QStringLiteral("week"), rd::iso(week)},
                 {QStringLiteral("total_shares"), totalShares},
                 {QStringLiteral("total_trades"), trades},
                 {QStringLiteral("total_notional_usd"), docnoise::rounded(notional, 0)},
                 {QStringLiteral("top_venue"),
                  QJsonObject{{QStringLiteral("firm"), top.value(QStringLiteral("firm"))},
                              {QStringLiteral("pct_of_ats"), top.value(QStringLiteral("pct_of_ats"))}}},
                 {QStringLiteral("block_venue"),
                  QJsonObject{{QStringLiteral("firm"), QStringLiteral("PURESTREAM")},
                              {QStringLiteral("avg_trade_size"),
                               venues.last().toObject().value(QStringLiteral("avg_trade_size"))}}},
                 {QStringLiteral("venues"), venues}});
}

QByteArray wikiBuzzJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    if (!hasFilings(symbol))
        return json({{QStringLiteral("symbol"), symbol}, {QStringLiteral("series"), QJsonArray()}});
    QByteArray store;
    const Company c = companyOf(symbol, store);
    const uint64_t key = keyOf(symbol);
    const QDate today = rd::dayOf(clock.nowMs);
    // The company's usual level is 8000 to 98000 views a day, and the weekly pattern, the spike
    // and today's part scale with it.
    const double level = 8000 + 90000 * docnoise::unit(clock.seed, key, 500);
    QJsonArray series;
    QList<double> views;
    // Runs from 89 days back to today, which gives the series in date order and puts today last,
    // where the latest value is read.
    for (int i = 89; i >= 0; --i) {
        const QDate day = today.addDays(-i);
        // The salt includes the calendar day, so a date keeps its draw as the window slides
        // forward from one day to the next.
        double v = level * (0.75 + 0.5 * docnoise::unit(clock.seed, key, 510 + uint64_t(day.toJulianDay())));
        if (day.dayOfWeek() >= 6)
            v *= 0.7;
        // An earnings day a few weeks back draws a crowd.
        if (i == 24)
            v *= 3.2;
        // Today's factor climbs from 0.4 at midnight UTC to nearly 1.4 at the day's end; at noon
        // it is 0.9.
        if (i == 0) // today so far
            v *= double(clock.nowMs % 86400000) / 86400000.0 + 0.4;
        views << std::round(v);
        series.append(QJsonObject{{QStringLiteral("date"), rd::iso(day)}, {QStringLiteral("views"), std::round(v)}});
    }
    // A copy is sorted because views must stay in date order for the latest value below.
    QList<double> sorted = views;
    std::sort(sorted.begin(), sorted.end());
    // The baseline is the 46th of the 90 sorted counts. As a middle value it barely feels the
    // one-day spike, so the ratio compares today with an ordinary day.
    const double baseline = sorted.at(sorted.size() / 2);
    const double latest = views.last();
    return json({{QStringLiteral("symbol"), symbol},
                 {QStringLiteral("article"), QString::fromUtf8(c.name)},
                 {QStringLiteral("latest"), latest},
                 {QStringLiteral("baseline"), baseline},
                 {QStringLiteral("ratio"), docnoise::rounded(latest / baseline, 3)},
                 {QStringLiteral("series"), series}});
}

// Price, shares, revenue, earnings and dividend are fixed first and the ratios between them
// computed, so the market value, price ratios, yield and payout agree. The remaining percentages
// are independent draws.
QByteArray fundamentalsJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    // The overview is kept, with the symbol as name, so a reader finds that part of the document
    // even when there are no figures.
    if (!hasFilings(symbol) || isFuturesContractSymbol(symbol))
        return json({{QStringLiteral("symbol"), symbol},
                     {QStringLiteral("overview"), QJsonObject{{QStringLiteral("name"), symbol}}}});
    QByteArray store;
    const Company c = companyOf(symbol, store);
    const uint64_t key = keyOf(symbol);
    const auto u = [&](uint64_t salt) { return docnoise::unit(clock.seed, key, 600 + salt); };
    const double price = rd::priceOf(clock, key);
    const double shares = 2.4e9 * (0.2 + u(1));
    // The company's figure is treated as one quarter's revenue in billions, so 4e9 turns it into a
    // year in dollars: 2.5 becomes 10 billion. The peer comparison uses the same factor.
    const double revenue = c.revenueBn * 4e9;
    // Earnings are 8 to 33 percent of revenue, spread over the shares. Ten billion at 20 percent
    // over 1 billion shares gives 2.00.
    const double eps = docnoise::rounded(revenue * (0.08 + 0.25 * u(2)) / shares, 2);
    const double target = docnoise::rounded(price * (0.95 + 0.35 * u(3)), 2);
    // The rating runs from 1.4 to 3.6 with lower being stronger. The bounds are exclusive: 2.49 is
    // a BUY, 2.5 already a HOLD, and 3.2 a SELL.
    const double ratingNumeric = docnoise::rounded(1.4 + 2.2 * u(4), 2);
    const QString label = ratingNumeric < 1.8   ? QStringLiteral("STRONG BUY")
                          : ratingNumeric < 2.5 ? QStringLiteral("BUY")
                          : ratingNumeric < 3.2 ? QStringLiteral("HOLD")
                                                : QStringLiteral("SELL");
    // The yearly high is at least 5 percent above the current price and the low at least 15
    // percent below it, so the price lies inside its own range.
    const double high = docnoise::rounded(price * (1.05 + 0.3 * u(5)), 2);
    const double low = docnoise::rounded(price * (0.55 + 0.3 * u(6)), 2);
    // About a quarter of the symbols pay nothing. A dividend of zero then gives a yield and a
    // payout of zero without further tests.
    const double dividend = u(7) < 0.25 ? 0.0 : docnoise::rounded(0.2 + 2.5 * u(8), 2);
    // Earnings are held to at least 0.01 where they divide, since small ones can round to zero.
    // With a price of 100, earnings of 4 and a dividend of 2, the ratio is 25, the forward ratio
    // 21.74, the yield 2 and the payout 50 percent.
    return json(
        {{QStringLiteral("symbol"), symbol},
         {QStringLiteral("overview"),
          QJsonObject{{QStringLiteral("name"), QString::fromUtf8(c.name)},
                      {QStringLiteral("sector"), rd::sectorOf(c)},
                      {QStringLiteral("industry"), QString::fromUtf8(c.sic)},
                      {QStringLiteral("exchange"), key % 4 == 0 ? QStringLiteral("NYSE") : QStringLiteral("NASDAQ")},
                      {QStringLiteral("market_cap"), docnoise::rounded(price * shares, 0)},
                      {QStringLiteral("float_shares"), docnoise::rounded(shares * 0.97, 0)},
                      {QStringLiteral("avg_volume_30d"), docnoise::rounded(shares * (0.004 + 0.02 * u(9)), 0)},
                      {QStringLiteral("beta"), docnoise::rounded(0.6 + 1.4 * u(10), 2)},
                      {QStringLiteral("short_interest_pct"), docnoise::rounded(0.5 + 14 * u(11), 2)},
                      {QStringLiteral("week_52_high"), high},
                      {QStringLiteral("week_52_low"), low},
                      {QStringLiteral("employees"), double(int(4000 + u(12) * 150000))}}},
         {QStringLiteral("valuation"),
          QJsonObject{
              {QStringLiteral("pe_ttm"), docnoise::rounded(price / std::max(eps, 0.01), 2)},
              {QStringLiteral("pe_forward"), docnoise::rounded(price / std::max(eps * 1.15, 0.01), 2)},
              {QStringLiteral("peg"), docnoise::rounded(0.6 + 2.4 * u(13), 2)},
              {QStringLiteral("pb"), docnoise::rounded(1.2 + 30 * u(14), 2)},
              {QStringLiteral("ps"), docnoise::rounded(price * shares / revenue, 2)},
              {QStringLiteral("ev_ebitda"), docnoise::rounded(8 + 40 * u(15), 2)},
              {QStringLiteral("dividend_yield_pct"), docnoise::rounded(dividend / price * 100.0, 2)},
              {QStringLiteral("payout_ratio_pct"), docnoise::rounded(dividend / std::max(eps, 0.01) * 100.0, 1)}}},
         {QStringLiteral("profitability"),
          QJsonObject{{QStringLiteral("revenue_ttm"), docnoise::rounded(revenue, 0)},
                      {QStringLiteral("revenue_growth_yoy_pct"), docnoise::rounded(60 * u(16) - 12, 1)},
                      {QStringLiteral("eps_ttm"), eps},
                      {QStringLiteral("eps_growth_yoy_pct"), docnoise::rounded(80 * u(17) - 20, 1)},
                      {QStringLiteral("gross_margin_pct"), docnoise::rounded(30 + 45 * u(18), 1)},
                      {QStringLiteral("operating_margin_pct"), docnoise::rounded(8 + 35 * u(19), 1)},
                      {QStringLiteral("net_margin_pct"), docnoise::rounded(5 + 30 * u(20), 1)},
                      {QStringLiteral("roe_pct"), docnoise::rounded(5 + 60 * u(21), 1)},
                      {QStringLiteral("roa_pct"), docnoise::rounded(2 + 25 * u(22), 1)},
                      {QStringLiteral("debt_to_equity"), docnoise::rounded(0.1 + 2 * u(23), 2)},
                      {QStringLiteral("current_ratio"), docnoise::rounded(0.8 + 3 * u(24), 2)}}},
         {QStringLiteral("consensus"), QJsonObject{{QStringLiteral("rating_numeric"), ratingNumeric},
                                                   {QStringLiteral("rating_label"), label},
                                                   {QStringLiteral("target_price"), target},
                                                   {QStringLiteral("current_price"), price},
                                                   {QStringLiteral("analyst_count"), double(12 + int(u(25) * 40))}}}});
}

// The subject and its peers are made by the same function, so their fields match. The medians are
// collected from the peers as they are built and leave the subject out.
QByteArray peerComparisonJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    if (!hasFilings(symbol) || isFuturesContractSymbol(symbol))
        return json(
            {{QStringLiteral("symbol"), symbol}, {QStringLiteral("data_state"), QStringLiteral("no_such_symbol")}});
    // A limit that is absent, not a number, zero or negative becomes 10, and a larger one is cut
    // to 25: asking for 40 gives 25 peers.
    bool ok = false;
    int limit = clock.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit <= 0)
        limit = 10;
    limit = std::min(limit, 25);
    QByteArray store;
    const Company c = companyOf(symbol, store);
    const uint64_t key = keyOf(symbol);
    // Each company draws from its own key k, so a peer's figures do not change with the number of
    // peers asked for.
    const auto company = [&](const QString& ticker, const QString& name, uint64_t k, bool financial) {
        const auto u = [&](uint64_t salt) { return docnoise::unit(clock.seed, k, 700 + salt); };
        // The revenue is drawn on a logarithmic scale, from about 316 million to 316 billion, so
        // small and large filers are equally likely. The f_score is a whole number from 0 to 9.
        QJsonObject o{{QStringLiteral("symbol"), ticker},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("financial"), financial},
                      {QStringLiteral("revenue"), docnoise::rounded(std::pow(10.0, 8.5 + 3.0 * u(1)), 0)},
                      {QStringLiteral("gross_margin"), docnoise::rounded(20 + 55 * u(2), 1)},
                      {QStringLiteral("rev_growth"), docnoise::rounded(50 * u(3) - 12, 1)},
                      {QStringLiteral("cash_conversion"), docnoise::rounded(0.4 + 1.2 * u(4), 2)},
                      {QStringLiteral("f_score"), std::floor(10 * u(5))},
                      {QStringLiteral("z_double_prime"), docnoise::rounded(9 * u(6) - 1, 2)}};
        // One filer did not tag its gross profit.
        if (u(7) < 0.15)
            o.insert(QStringLiteral("gross_margin"), QJsonValue());
        return o;
    };
    QJsonObject subject = company(symbol, QString::fromUtf8(c.name), key, false);
    // Replaces the random revenue with the company's own, so the subject agrees with the
    // revenue_ttm of the fundamentals document.
    subject.insert(QStringLiteral("revenue"), docnoise::rounded(c.revenueBn * 4e9, 0));
    static constexpr const char* kStems[] = {"Apex",   "Cedar",    "Falcon", "Granite", "Harbor", "Juniper", "Keystone",
                                             "Lumen",  "Meridian", "Orbit",  "Pioneer", "Quarry", "Summit",  "Titan",
                                             "Vector", "Willow",   "Xenon",  "Yarrow",  "Zenith", "Beacon",  "Coral",
                                             "Drift",  "Ember",    "Fjord",  "Glade"};
    QJsonArray peers;
    QList<double> gm, growth, cash, f, z;
    for (int i = 0; i < limit; ++i) {
        // The peer key comes from the subject's key without the seed, so tickers and names stay
        // the same under another seed while the figures change.
        const uint64_t k = docnoise::mix(key, 800 + i);
        QString ticker;
        // Each letter is the key, shifted by 8 more bits, modulo 26: remainders 0, 1, 2 and 3
        // spell ABCD.
        for (int j = 0; j < 4; ++j)
            ticker += QChar('A' + int((k >> (8 * j)) % 26));
        // The seventh peer is the financial one, so a request for six or fewer has none.
        const bool financial = i == 6;
        const QString name = QStringLiteral("%1 %2").arg(QLatin1String(kStems[(k >> 40) % std::size(kStems)]),
                                                         financial ? QStringLiteral("Financial Corp")
                                                                   : QStringLiteral("Technologies Inc."));
        const QJsonObject peer = company(ticker, name, k, financial);
        peers.append(peer);
        // A gross margin may be null. It is left out of the median, not counted as zero, and the n
        // sent with that median is then smaller than the number of peers.
        if (peer.value(QStringLiteral("gross_margin")).isDouble())
            gm << peer.value(QStringLiteral("gross_margin")).toDouble();
        growth << peer.value(QStringLiteral("rev_growth")).toDouble();
        cash << peer.value(QStringLiteral("cash_conversion")).toDouble();
        f << peer.value(QStringLiteral("f_score")).toDouble();
        // The financial peer's z_double_prime stays in its row but does not enter the median.
        if (!financial)
            z << peer.value(QStringLiteral("z_double_prime")).toDouble();
    }
    // The list is taken by value because it is sorted here. Four values 1, 2, 4, 9 give the mean
    // of the middle two, 3; an empty list gives n = 0 and no value key.
    const auto median = [](QList<double> v) {
        QJsonObject o{{QStringLiteral("n"), int(v.size())}};
        if (v.isEmpty())
            return o;
        std::sort(v.begin(), v.end());
        const qsizetype n = v.size();
        o.insert(QStringLiteral("value"),
                 docnoise::rounded(n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2, 2));
        return o;
    };
    // The number of filers named in the basis is the limit plus 20 to 59, so the list reads as a
    // part of a larger group.
    return json({{QStringLiteral("symbol"), symbol},
                 {QStringLiteral("data_state"), QStringLiteral("ok")},
                 {QStringLiteral("peer_basis"), QStringLiteral("SIC %1 \u00b7 %2 \u00b7 %3 of %4 filers by revenue")
                                                    .arg(rd::sicCode(key), QString::fromUtf8(c.sic))
                                                    .arg(limit)
                                                    .arg(limit + 20 + int(key % 40))},
                 {QStringLiteral("subject"), subject},
                 {QStringLiteral("medians"), QJsonObject{{QStringLiteral("grossMargin"), median(gm)},
                                                         {QStringLiteral("revGrowth"), median(growth)},
                                                         {QStringLiteral("cashConv"), median(cash)},
                                                         {QStringLiteral("f"), median(f)},
                                                         {QStringLiteral("zpp"), median(z)}}},
                 {QStringLiteral("peers"), peers}});
}

// Walks back from the newest closed quarter, building the dividend and buyback lists together. The
// first four quarters of each also make up its twelve-month sum.
QByteArray capitalReturnsJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    if (!hasFilings(symbol))
        return json({{QStringLiteral("symbol"), symbol}, {QStringLiteral("error"), QStringLiteral("404 no filings")}});
    QByteArray store;
    const Company c = companyOf(symbol, store);
    const uint64_t key = keyOf(symbol);
    const auto u = [&](uint64_t salt) { return docnoise::unit(clock.seed, key, 900 + salt); };
    const bool pays = u(0) > 0.15;
    // This is the newest dividend per share, 0.1 to 1.3. Older quarters are derived from it by
    // undoing the yearly raises, which is why it is not constant.
    double dps = 0.1 + 1.2 * u(1);
    // Here the company's revenue is used for a single quarter, hence 1e9 and not 4e9; 5 to 25
    // percent of it goes into buybacks.
    double buyback = c.revenueBn * 1e9 * (0.05 + 0.2 * u(2));
    QJsonArray dividends;
    QJsonArray buybacks;
    double ttmDiv = 0;
    double ttmBuy = 0;
    const QList<std::pair<int, int>> quarters = closedQuarters(clock.nowMs, 12);
    for (int i = 0; i < quarters.size(); ++i) {
        const QDate end = rd::quarterEndDay(quarters.at(i));
        const QDate start = end.addMonths(-3).addDays(1);
        const QString label = QStringLiteral("Q%1 %2").arg(quarters.at(i).second).arg(quarters.at(i).first);
        if (pays) {
            // The rounded amount is both shown and summed, so the twelve-month dividend equals the
            // sum of the four rows a reader sees. The second quarter is written before the raise
            // is undone, so it already carries the higher amount: 1.08 there and, with a raise of
            // 8 percent, 1.00 in the quarter before.
            const double v = docnoise::rounded(dps, 2);
            dividends.append(QJsonObject{{QStringLiteral("period"), label},
                                         {QStringLiteral("start"), rd::iso(start)},
                                         {QStringLiteral("end"), rd::iso(end)},
                                         {QStringLiteral("val"), v}});
            ttmDiv += i < 4 ? v : 0;
            // Raised once a year, in the second quarter, looking back.
            if (quarters.at(i).second == 2)
                dps /= 1.0 + 0.08 * u(3);
        }
        // A quarter spends 0.6 to 1.4 times the usual amount. The eighth quarter back is then set
        // to zero and still listed, so the series has no hole.
        const double spent = docnoise::rounded(buyback * (0.6 + 0.8 * u(10 + i)), 0);
        // One quarter the programme paused.
        const double v = i == 7 ? 0.0 : spent;
        buybacks.append(QJsonObject{{QStringLiteral("period"), label},
                                    {QStringLiteral("start"), rd::iso(start)},
                                    {QStringLiteral("end"), rd::iso(end)},
                                    {QStringLiteral("val"), v}});
        ttmBuy += i < 4 ? v : 0;
    }
    QJsonObject out{{QStringLiteral("symbol"), symbol},
                    {QStringLiteral("ttm_buyback"), docnoise::rounded(ttmBuy, 0)},
                    {QStringLiteral("dividends"), dividends},
                    {QStringLiteral("buybacks"), buybacks}};
    // A company that pays no dividend has an empty list and no ttm_div key, which sets it apart
    // from one whose sum is zero.
    if (pays)
        out.insert(QStringLiteral("ttm_div"), docnoise::rounded(ttmDiv, 2));
    return json(out);
}

// Eighteen transactions are generated and the 30-day summary is gathered in the same pass, so its
// counts and values come from the events listed.
QByteArray insiderActivityJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    if (!hasFilings(symbol))
        return json({{QStringLiteral("symbol"), symbol}, {QStringLiteral("events"), QJsonArray()}});
    const uint64_t key = keyOf(symbol);
    static constexpr const char* kPeople[][2] = {
        {"Morgan Alex", "OFFICER"},      {"Rivera Jordan", "DIRECTOR"}, {"Chen Wei", "OFFICER"},
        {"Patel Priya", "DIRECTOR"},     {"Okafor Daniel", "OFFICER"},  {"Larsen Ingrid", "DIRECTOR"},
        {"Holdings Trust LP", "TENPCT"}, {"Silva Marco", "OFFICER"},    {"Nakamura Ken", "DIRECTOR"},
    };
    static constexpr const char* kTypes[] = {"OPENMARKETSELL", "OPENMARKETSELL", "OPENMARKETBUY", "OPTIONEXERCISE",
                                             "GRANT",          "OPENMARKETSELL", "GIFT",          "OPENMARKETBUY"};
    const QDate today = rd::dayOf(clock.nowMs);
    // The undrifted price keeps the value of a past trade from moving with today's price.
    const double price = 40.0 + 400.0 * docnoise::unit(clock.seed, key, 2);
    QJsonArray events;
    int buys = 0, sells = 0;
    double bought = 0, sold = 0;
    QStringList buyers, sellers;
    for (int i = 0; i < 18; ++i) {
        // One number per event picks the person, the type and the day from different bits, so the
        // three vary independently of the event's place in the list.
        const uint64_t k = docnoise::mix(clock.seed, key, 1000 + i);
        const auto& person = kPeople[k % std::size(kPeople)];
        const QString type = QLatin1String(kTypes[(k >> 8) % std::size(kTypes)]);
        // Event i lies 1 + 5i to 4 + 5i days back. The next begins at 6 + 5i, so the dates fall
        // steadily and no sort is needed.
        const QDate day = today.addDays(-int(1 + i * 5 + (k >> 16) % 4));
        // Gifts count as disposals for the sign of the shares, although the summary below does not
        // count them as sales.
        const bool sale = type == QLatin1String("OPENMARKETSELL") || type == QLatin1String("GIFT");
        // Shares run from 2000 to 62000, negative when they leave the insider's holding. The
        // percentage takes its sign from this, while dollar values use the absolute number.
        const double shares = std::round((2000 + 60000 * docnoise::unit(k, 1)) * (sale ? -1 : 1));
        QJsonObject e{{QStringLiteral("insider_name"), QLatin1String(person[0])},
                      {QStringLiteral("relationship"), QLatin1String(person[1])},
                      {QStringLiteral("tx_type"), type},
                      {QStringLiteral("tx_date"), rd::iso(day)},
                      {QStringLiteral("shares"), shares},
                      {QStringLiteral("pct_change_holding"),
                       docnoise::rounded(shares / (8000 + 400000 * docnoise::unit(k, 2)) * 100, 2)}};
        // Grants and gifts change hands without a price, so they have no value_usd key.
        if (type != QLatin1String("GRANT") && type != QLatin1String("GIFT"))
            e.insert(QStringLiteral("value_usd"), docnoise::rounded(std::fabs(shares) * price, 0));
        events.append(e);
        // The days to a past date are negative, and the thirtieth day back is still inside. By the
        // spacing above, the first six events, at most 29 days back, fall in; the seventh is at
        // least 31 days back.
        if (today.daysTo(day) >= -30) {
            if (type == QLatin1String("OPENMARKETBUY")) {
                ++buys;
                bought += std::fabs(shares) * price;
                // Someone who buys twice adds to the count and the value twice but to the unique
                // buyers once.
                if (!buyers.contains(QLatin1String(person[0])))
                    buyers << QLatin1String(person[0]);
            } else if (type == QLatin1String("OPENMARKETSELL")) {
                ++sells;
                sold += std::fabs(shares) * price;
                if (!sellers.contains(QLatin1String(person[0])))
                    sellers << QLatin1String(person[0]);
            }
        }
    }
    return json(
        {{QStringLiteral("symbol"), symbol},
         {QStringLiteral("events"), events},
         {QStringLiteral("summary"), QJsonObject{{QStringLiteral("buy_count_30d"), buys},
                                                 {QStringLiteral("sell_count_30d"), sells},
                                                 {QStringLiteral("unique_buyers_30d"), int(buyers.size())},
                                                 {QStringLiteral("unique_sellers_30d"), int(sellers.size())},
                                                 {QStringLiteral("buy_value_30d"), docnoise::rounded(bought, 0)},
                                                 {QStringLiteral("sell_value_30d"), docnoise::rounded(sold, 0)}}}});
}

// The risk-factor counts are drawn first and the texts and the churn then follow from them, so the
// number of added and removed entries matches the lists sent.
QByteArray filingDiffJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    if (!hasFilings(symbol))
        return json({{QStringLiteral("symbol"), symbol}, {QStringLiteral("data_state"), QStringLiteral("no_filer")}});
    const uint64_t key = keyOf(symbol);
    const auto u = [&](uint64_t salt) { return docnoise::unit(clock.seed, key, 1100 + salt); };
    static constexpr const char* kAdded[] = {
        "We depend on a limited number of suppliers for advanced packaging capacity.",
        "Export controls on advanced computing products may limit our sales in certain regions.",
        "Our use of artificial intelligence in our products may expose us to new regulation.",
        "Climate-related disclosure rules may increase our compliance costs.",
        "Concentration of revenue among a small number of cloud customers could harm our results.",
        "Cybersecurity incidents at third-party service providers could disrupt our operations.",
        "Changes in global minimum tax rules could increase our effective tax rate.",
        "Demand for our data-centre products may not continue at recent levels.",
        "Geopolitical tension in the Taiwan Strait could disrupt our supply chain.",
        "Litigation over training data could affect products that use generative models.",
    };
    static constexpr const char* kRemoved[] = {
        "The COVID-19 pandemic has affected and may continue to affect our business.",
        "Our transition to a new enterprise resource planning system may disrupt operations.",
        "The phase-out of LIBOR could affect our financing arrangements.",
        "Our cryptocurrency-mining revenue is volatile and hard to predict.",
        "We may not complete the proposed acquisition on the expected terms.",
        "Supply constraints for gaming products may persist through the year.",
    };
    // Ten texts give 4 to 9 added factors, and the six below give 2 to 5 removed ones. Taking the
    // sizes from the tables keeps the loops inside them if texts are added.
    const int added = 4 + int(u(1) * (std::size(kAdded) - 4));
    const int removed = 2 + int(u(2) * (std::size(kRemoved) - 2));
    QJsonArray addedLedes, removedLedes;
    for (int i = 0; i < added; ++i)
        addedLedes.append(QJsonObject{{QStringLiteral("lede"), QLatin1String(kAdded[i])}});
    for (int i = 0; i < removed; ++i)
        removedLedes.append(QJsonObject{{QStringLiteral("lede"), QLatin1String(kRemoved[i])}});
    // Unchanged factors number at least 40, so the total below cannot be zero and the percentage
    // needs no guard.
    const int rewritten = 3 + int(u(3) * 8), edited = 5 + int(u(4) * 12), unchanged = 40 + int(u(5) * 50);
    const int total = added + removed + rewritten + edited + unchanged;
    // Whole-number division rounds down: 6 added, 3 removed, 5 rewritten and 10 edited beside 60
    // unchanged make 24 of 84, or 28 percent. From 40 the answer is flagged as suspect.
    const int churn = (added + removed + rewritten + edited) * 100 / total;
    // The current report is that of the last full calendar year, and the prior one is a year
    // older: in 2026 they are 2025 and 2024.
    const int year = rd::dayOf(clock.nowMs).year() - 1;
    return json({{QStringLiteral("symbol"), symbol},
                 {QStringLiteral("data_state"), QStringLiteral("live")},
                 {QStringLiteral("periods"), QJsonObject{{QStringLiteral("prior"), QString::number(year - 1)},
                                                         {QStringLiteral("current"), QString::number(year)}}},
                 {QStringLiteral("riskFactors"),
                  QJsonObject{{QStringLiteral("available"), true},
                              {QStringLiteral("counts"), QJsonObject{{QStringLiteral("added"), added},
                                                                     {QStringLiteral("removed"), removed},
                                                                     {QStringLiteral("rewritten"), rewritten},
                                                                     {QStringLiteral("edited"), edited},
                                                                     {QStringLiteral("unchanged"), unchanged},
                                                                     {QStringLiteral("churnPct"), churn}}},
                              {QStringLiteral("suspectHighChurn"), churn >= 40},
                              {QStringLiteral("added"), addedLedes},
                              {QStringLiteral("removed"), removedLedes}}}});
}

namespace research_docs {

// The kind points at a literal in the static fund table, so it may be copied freely and outlives
// the list.
struct FundRecord {
    QString cik;
    QString name;
    const char* kind;
    double bookUsd;
};

// The roster is rebuilt on each request. Since it depends on nothing but the seed, a cik taken
// from one answer finds the same fund in the next.
QList<FundRecord> roster(uint64_t seed) {
    static constexpr const char* kFunds[][2] = {
        {"Vanguard Group Inc", "PASSIVE"},
        {"BlackRock Inc.", "PASSIVE"},
        {"State Street Corp", "PASSIVE"},
        {"FMR LLC", "ACTIVEMUTUAL"},
        {"Berkshire Hathaway Inc", "VALUE"},
        {"Bridgewater Associates", "HEDGEFUND"},
        {"Renaissance Technologies", "HEDGEFUND"},
        {"Citadel Advisors", "HEDGEFUND"},
        {"Norges Bank", "SOVEREIGNPENSION"},
        {"Capital Research Global", "ACTIVEMUTUAL"},
        {"T. Rowe Price Associates", "ACTIVEMUTUAL"},
        {"Two Sigma Investments", "HEDGEFUND"},
        {"Dodge & Cox", "VALUE"},
        {"Pershing Square Capital", "HEDGEFUND"},
        {"Baupost Group", "VALUE"},
        {"Tiger Global Management", "HEDGEFUND"},
        {"Coatue Management", "HEDGEFUND"},
        {"Viking Global Investors", "HEDGEFUND"},
        {"Lone Pine Capital", "HEDGEFUND"},
        {"Appaloosa Management", "HEDGEFUND"},
        {"Third Point LLC", "HEDGEFUND"},
        {"Elliott Investment Management", "HEDGEFUND"},
        {"Wellington Management", "ACTIVEMUTUAL"},
        {"Geode Capital Management", "PASSIVE"},
        {"California Public Employees", "SOVEREIGNPENSION"},
        {"Ontario Teachers' Pension", "SOVEREIGNPENSION"},
        {"Fisher Asset Management", "VALUE"},
        {"Baillie Gifford & Co", "ACTIVEMUTUAL"},
        {"Scion Asset Management", "VALUE"},
        {"Greenlight Capital", "VALUE"},
    };
    QList<FundRecord> out;
    for (int i = 0; i < int(std::size(kFunds)); ++i) {
        // The cik is made from the fund's name without the seed, so renaming a fund in the table
        // changes its number.
        const uint64_t k = docnoise::keyOf(kFunds[i][0]);
        // Sizes fall by powers of ten along the table: the first fund holds 4 to 8 trillion
        // dollars, the last about 1.3 to 2.6 billion. The 30.0 is the number of rows. The random
        // part exceeds the step between rows, so neighbours can change places in size.
        const double book = std::pow(10.0, 9.0 + 3.6 * (1.0 - i / 30.0) + 0.3 * docnoise::unit(seed, k, 1));
        out.append({QStringLiteral("%1").arg(100000 + k % 1800000, 10, 10, QLatin1Char('0')),
                    QLatin1String(kFunds[i][0]), kFunds[i][1], docnoise::rounded(book, 0)});
    }
    return out;
}

} // namespace research_docs

QByteArray fundHoldingsJson(const DocumentClock& clock) {
    const QList<rd::FundRecord> funds = rd::roster(clock.seed);
    // The number is compared as text, so it must come with its leading zeros, ten digits in all,
    // just as the roster lists it.
    const QString cik = clock.query.queryItemValue(QStringLiteral("cik"), QUrl::FullyDecoded);
    // Without a cik the answer is the list of funds, from which a reader picks one to ask for
    // again.
    if (cik.isEmpty()) {
        QJsonArray roster;
        for (const rd::FundRecord& f : funds)
            roster.append(QJsonObject{{QStringLiteral("cik"), f.cik},
                                      {QStringLiteral("name"), f.name},
                                      {QStringLiteral("book_value_usd"), f.bookUsd}});
        return json({{QStringLiteral("funds"), roster},
                     {QStringLiteral("excluded"),
                      QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Soros Fund Management")}},
                                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Jane Street Group")}}}}});
    }
    const auto fund = std::find_if(funds.cbegin(), funds.cend(), [&](const rd::FundRecord& f) { return f.cik == cik; });
    if (fund == funds.cend())
        return json({{QStringLiteral("error"), QStringLiteral("no 13F filer with CIK %1").arg(cik)}});
    // Three closed quarters are fetched and the newest is passed over: 13F reports are due 45 days
    // after a quarter ends, so the one just closed may not be filed yet. The second is shown and
    // the third is its comparison.
    const QList<std::pair<int, int>> quarters = closedQuarters(clock.nowMs, 3);
    const QString quarter = rd::iso(rd::quarterEndDay(quarters.at(1)));
    const QString prior = rd::iso(rd::quarterEndDay(quarters.at(2)));
    QJsonObject book{{QStringLiteral("cik"), fund->cik},
                     {QStringLiteral("name"), fund->name},
                     {QStringLiteral("kind"), QLatin1String(fund->kind)},
                     {QStringLiteral("quarter"), quarter},
                     {QStringLiteral("quarter_prior"), prior}};
    // One manager's latest 13F was not usable.
    if (fund->name == QLatin1String("Scion Asset Management")) {
        // This answer ends before the holdings are made. It names the earlier quarter as the
        // newest one with holdings, so the reader knows which book is still usable.
        book.insert(QStringLiteral("state"), QStringLiteral("not_reporting"));
        book.insert(QStringLiteral("reason"), QStringLiteral("Latest 13F filed as a notice, no holdings table"));
        book.insert(QStringLiteral("newest_holdings"), prior);
        return json(book);
    }
    static constexpr const char* kFirst[] = {
        "APEX",     "BLUE",  "CEDAR",    "DELTA", "EMBER", "FALCON",  "GRANITE", "HARBOR", "IRON",   "JUNIPER",
        "KEYSTONE", "LUMEN", "MERIDIAN", "NORTH", "ORBIT", "PIONEER", "QUARRY",  "RIVER",  "SUMMIT", "TITAN"};
    static constexpr const char* kSecond[] = {"SYSTEMS INC",      "FOODS CORP",     "ENERGY INC",   "BANCORP",
                                              "THERAPEUTICS INC", "INDUSTRIES INC", "SOFTWARE INC", "LOGISTICS CO",
                                              "MATERIALS INC",    "RETAIL GROUP",   "HOLDINGS LTD", "PAYMENTS INC",
                                              "MOTORS CORP",      "NETWORKS INC",   "PHARMA PLC"};
    // The repeated entries are weights: of ten draws, four hold, two add, two cut, one is new and
    // one is an exit.
    static constexpr const char* kStates[] = {"HOLD", "HOLD", "ADD", "CUT",  "HOLD",
                                              "NEW",  "ADD",  "CUT", "EXIT", "HOLD"};
    const uint64_t fk = keyOf(fund->cik);
    // A fund has 280 to 319 rows, its exits included; positions later leaves those out.
    const int count = 280 + int(docnoise::unit(clock.seed, fk, 1) * 40);
    QList<QPair<double, QJsonObject>> rows;
    double total = 0;
    int counts[4] = {0, 0, 0, 0}; // new, added, reduced, exited
    for (int i = 0; i < count; ++i) {
        // The first word changes with each row and the second after twenty: row 43 takes index 3
        // and index 2 and reads DELTA ENERGY INC. The words give 300 pairs, so rows from 300 on
        // repeat the names of the first ones.
        const QString issuer =
            QStringLiteral("%1 %2").arg(QLatin1String(kFirst[i % std::size(kFirst)]),
                                        QLatin1String(kSecond[(i / std::size(kFirst)) % std::size(kSecond)]));
        const uint64_t k = docnoise::mix(clock.seed, fk, 2000 + i);
        const QString state = QLatin1String(kStates[k % std::size(kStates)]);
        // A power law: a few large positions, a long tail.
        const double value =
            docnoise::rounded(fund->bookUsd * 0.12 / std::pow(i + 1.0, 1.05) * (0.8 + 0.4 * docnoise::unit(k, 1)), 0);
        // Shares follow from the value at an assumed price between 20 and 420 dollars, so the two
        // are consistent within a row.
        const double shares = std::round(value / (20 + 400 * docnoise::unit(k, 2)));
        // A position that was sold keeps its row, so the exit can be seen, but has no shares and
        // no value.
        QJsonObject h{{QStringLiteral("issuer"), issuer},
                      {QStringLiteral("state"), state},
                      {QStringLiteral("shares"), state == QLatin1String("EXIT") ? 0.0 : shares},
                      {QStringLiteral("value_usd"), state == QLatin1String("EXIT") ? 0.0 : value}};
        // A cut is 2 to 62 percent down and an addition the same range up. A new position gets no
        // change_pct, as there is no earlier holding to measure from.
        if (state == QLatin1String("ADD"))
            h.insert(QStringLiteral("change_pct"), docnoise::rounded(2 + 60 * docnoise::unit(k, 3), 2));
        else if (state == QLatin1String("CUT"))
            h.insert(QStringLiteral("change_pct"), docnoise::rounded(-2 - 60 * docnoise::unit(k, 3), 2));
        else if (state == QLatin1String("EXIT"))
            h.insert(QStringLiteral("change_pct"), -100.0);
        else if (state == QLatin1String("HOLD"))
            h.insert(QStringLiteral("change_pct"), 0.0);
        // The comparisons count as 0 or 1, so each row raises at most one of the four counters,
        // and a held position none.
        counts[0] += state == QLatin1String("NEW");
        counts[1] += state == QLatin1String("ADD");
        counts[2] += state == QLatin1String("CUT");
        counts[3] += state == QLatin1String("EXIT");
        // The total is read from the row as sent, so exits add zero and the percentages below are
        // of what is still held.
        total += h.value(QStringLiteral("value_usd")).toDouble();
        rows.append({h.value(QStringLiteral("value_usd")).toDouble(), h});
    }
    // Random factors upset the falling order of the values, so the rows are sorted after all are
    // known. The stable sort leaves the exits, equal at zero, at the end in the order they were
    // made.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QJsonArray holdings;
    double top10 = 0;
    for (int i = 0; i < rows.size(); ++i) {
        QJsonObject h = rows.at(i).second;
        // Needs the finished total, hence the second pass. A book with nothing in it gives zero
        // percent and no division by zero.
        const double pct = total > 0 ? rows.at(i).first / total * 100.0 : 0;
        h.insert(QStringLiteral("book_pct"), docnoise::rounded(pct, 3));
        // The unrounded percentages are added, so rounding ten rows does not build up in the sum.
        top10 += i < 10 ? pct : 0;
        holdings.append(h);
    }
    book.insert(QStringLiteral("state"), QStringLiteral("reporting"));
    book.insert(QStringLiteral("has_prior"), true);
    // The book value is the sum of the rows listed here, which makes the book_pct column add up to
    // 100 apart from rounding.
    book.insert(QStringLiteral("book_value_usd"), docnoise::rounded(total, 0));
    book.insert(QStringLiteral("positions"), count - counts[3]);
    book.insert(QStringLiteral("top10_pct"), docnoise::rounded(top10, 2));
    book.insert(QStringLiteral("new_count"), counts[0]);
    book.insert(QStringLiteral("added_count"), counts[1]);
    book.insert(QStringLiteral("reduced_count"), counts[2]);
    book.insert(QStringLiteral("exited_count"), counts[3]);
    book.insert(QStringLiteral("holdings"), holdings);
    return json(book);
}

} // namespace quorvane::standin
