// Four slow documents of the rates desk: "/api/panels/fx-swap-lines" (the Fed's dollar swaps to
// five central banks and 26 weeks of amounts provided), "/api/panels/debt-composition" (the
// monthly mix of public debt), "/api/panels/treasury-buybacks" (recent buyback operations) and
// "/api/panels/bank-financials" (the uninsured share of the largest banks' deposits). Their
// figures move only a little with the clock, as monthly and quarterly data would.
#include "StandinDocuments.h"
#include "StandinJson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace quorvane::standin {

namespace {

// Each of the four builders starts from a small table of base figures, nudges some of them with a
// drift drawn from the seed and clock, adds up its totals from the rows and returns compact JSON.
// They share no state and can be called in any order. Dates are set back from the clock by fixed
// numbers of days, so the documents look recent whenever they are asked for.
constexpr int64_t kDayMs = 86400000;

// The day is taken in UTC, so the host's time zone cannot shift a date.
QString dayText(int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QByteArray fxSwapLinesJson(const DocumentClock& clock) {
    struct Line {
        const char* shortName;
        double outstanding; // dollars
        // Zero marks a line without terms, whose term and rate are then left out of the document.
        int termDays;
        double rate;
    };
    const Line lines[] = {
        {"ECB", 2.15e9, 7, 4.83}, {"BOJ", 0.85e9, 7, 4.83}, {"SNB", 0, 7, 4.83},
        {"BOE", 0.12e9, 7, 4.83}, {"BOC", 0, 0, 0},
    };
    QJsonArray counterparties;
    double total = 0;
    for (const Line& l : lines) {
        // A line at zero stays exactly zero, so the drift cannot open an unused one. Others move
        // by a tenth of the drift and are rounded to whole millions: 2.15e9 at a drift of 0.2
        // becomes 2.193e9.
        const double amount =
            l.outstanding > 0
                ? docnoise::rounded(l.outstanding * (1 + 0.1 * docnoise::drift(clock.seed, docnoise::keyOf(l.shortName),
                                                                               clock.nowMs)),
                                    -6)
                : 0.0;
        // Adds the rounded amounts, so the total matches the rows a reader can sum.
        total += amount;
        QJsonObject o{{QStringLiteral("short"), QString::fromLatin1(l.shortName)},
                      {QStringLiteral("outstanding"), amount},
                      {QStringLiteral("last_amount"), amount},
                      {QStringLiteral("last_date"), dayText(clock.nowMs - 2 * kDayMs)},
                      {QStringLiteral("is_outstanding"), amount > 0}};
        // This tests the term, not the amount: SNB has nothing outstanding but keeps its 7 days
        // and rate, while BOC has neither key.
        if (l.termDays > 0) {
            o.insert(QStringLiteral("term_days"), l.termDays);
            o.insert(QStringLiteral("rate"), l.rate);
        }
        counterparties.append(o);
    }
    QJsonArray history;
    // Runs from 25 weeks back to the clock itself, so the oldest amount comes first. The wave
    // turns a drift of -1 into 0 and of 1 into 1, and its midpoint gives 2.0e9. The amounts are
    // drawn apart from the lines above and do not add up to them.
    for (int w = 25; w >= 0; --w) {
        const double wave =
            0.5 + 0.5 * docnoise::drift(clock.seed, docnoise::keyOf("swap-weeks"), clock.nowMs - w * 7 * kDayMs);
        history.append(QJsonObject{{QStringLiteral("amount"), docnoise::rounded(0.4e9 + 3.2e9 * wave, -6)}});
    }
    return compactJson({{QStringLiteral("total_outstanding"), total},
                        {QStringLiteral("regime"), QStringLiteral("CALM")},
                        {QStringLiteral("as_of"), dayText(clock.nowMs - kDayMs)},
                        {QStringLiteral("counterparties"), counterparties},
                        {QStringLiteral("history"), history}});
}

QByteArray debtCompositionJson(const DocumentClock& clock) {
    struct Cls {
        const char* label;
        double billions;
    };
    // One drift serves both the bills and the monthly change, so the two rise and fall together.
    const double drift = docnoise::drift(clock.seed, docnoise::keyOf("debt"), clock.nowMs);
    // Figures are in billions and only the bills move. Bills must stay first, because the bill
    // share below reads classes[0].
    const Cls classes[] = {
        {"Bills", 6210 + 80 * drift}, {"Notes", 14840}, {"Bonds", 4890}, {"TIPS", 2040}, {"FRN", 640},
    };
    // The sum needs a pass of its own, since every share divides by the finished total. Without
    // drift it is 28620, which makes the bills 21.70 percent.
    double marketable = 0;
    for (const Cls& c : classes)
        marketable += c.billions;
    QJsonArray rows;
    for (const Cls& c : classes)
        rows.append(QJsonObject{{QStringLiteral("label"), QString::fromLatin1(c.label)},
                                {QStringLiteral("total_b"), docnoise::rounded(c.billions, 1)},
                                {QStringLiteral("share_pct"), docnoise::rounded(100 * c.billions / marketable, 2)}});
    // Added to the headline total only; the shares are of marketable debt. Without drift the total
    // is 35940.
    const double nonMarketable = 7320;
    return compactJson(
        {{QStringLiteral("total_b"), docnoise::rounded(marketable + nonMarketable, 1)},
         {QStringLiteral("marketable_b"), docnoise::rounded(marketable, 1)},
         {QStringLiteral("nonmarketable_b"), nonMarketable},
         {QStringLiteral("bill_share_pct"), docnoise::rounded(100 * classes[0].billions / marketable, 2)},
         {QStringLiteral("mom_total_chg_b"), docnoise::rounded(180 + 60 * drift, 1)},
         {QStringLiteral("classes"), rows},
         {QStringLiteral("as_of"), dayText(clock.nowMs - 12 * kDayMs)},
         {QStringLiteral("data_state"), QStringLiteral("live")}});
}

QByteArray treasuryBuybacksJson(const DocumentClock& clock) {
    struct Op {
        int daysAgo;
        const char* type;
        const char* bucket;
        double offered;
        double redeemed;
    };
    // Newest first. The first entry's one day must agree with latest_date, which is computed
    // separately below. Redeemed amounts must not be zero, as the ratio divides by them.
    const Op ops[] = {
        {1, "Nominal Coupons", "10Y-20Y", 12.4, 2.0},    {6, "Nominal Coupons", "1M-2Y", 9.1, 5.0},
        {8, "Inflation-Protected", "1Y-7.5Y", 1.9, 0.5}, {13, "Nominal Coupons", "2Y-3Y", 7.8, 4.0},
        {15, "Nominal Coupons", "20Y-30Y", 3.1, 2.0},    {20, "Floating Rate", "0-2Y", 0.6, 0.75},
        {22, "Nominal Coupons", "7Y-10Y", 10.2, 4.0},    {27, "Inflation-Protected", "7.5Y-30Y", 1.4, 0.5},
        {29, "Nominal Coupons", "3Y-5Y", 8.3, 4.0},      {34, "Nominal Coupons", "5Y-7Y", 7.0, 4.0},
    };
    QJsonArray rows;
    double offered = 0, redeemed = 0;
    for (const Op& op : ops) {
        // Only the offered amount drifts, keyed by its maturity bucket; two operations with the
        // same bucket would move by the same proportion.
        const double o = docnoise::rounded(
            op.offered * (1 + 0.05 * docnoise::drift(clock.seed, docnoise::keyOf(op.bucket), clock.nowMs)), 2);
        offered += o;
        redeemed += op.redeemed;
        // The ratio uses the rounded offer, so it can be recomputed from the row: 12.4 offered
        // against 2.0 redeemed gives 6.2.
        rows.append(QJsonObject{{QStringLiteral("date"), dayText(clock.nowMs - op.daysAgo * kDayMs)},
                                {QStringLiteral("security_type"), QString::fromLatin1(op.type)},
                                {QStringLiteral("maturity_bucket"), QString::fromLatin1(op.bucket)},
                                {QStringLiteral("offered_b"), o},
                                {QStringLiteral("redeemed_b"), op.redeemed},
                                {QStringLiteral("ratio"), docnoise::rounded(o / op.redeemed, 2)}});
    }
    // The redeemed amounts are all multiples of 0.25, so their sum of 26.75 is exact and goes out
    // unrounded; the offered sum is rounded again to drop binary residue.
    return compactJson({{QStringLiteral("operations"), rows},
                        {QStringLiteral("latest_date"), dayText(clock.nowMs - kDayMs)},
                        {QStringLiteral("total_offered_b"), docnoise::rounded(offered, 2)},
                        {QStringLiteral("total_redeemed_b"), redeemed},
                        {QStringLiteral("data_state"), QStringLiteral("live")}});
}

QByteArray bankFinancialsJson(const DocumentClock& clock) {
    struct Bank {
        const char* name;
        double assets; // trillions
        // Percent of the bank's deposits, the only figure here that drifts.
        double uninsured;
        // Passed through as it stands, and may be negative.
        double roa;
    };
    const Bank banks[] = {
        {"JPMorgan Chase Bank", 3.50, 52.4, 1.31},
        {"Bank of America", 2.55, 38.9, 0.83},
        {"Citibank", 1.70, 61.2, 0.58},
        {"Wells Fargo Bank", 1.72, 35.1, 0.97},
        {"U.S. Bank", 0.66, 41.7, 0.92},
        {"PNC Bank", 0.56, 39.2, 0.95},
        {"Truist Bank", 0.52, 36.8, -0.12},
        {"Goldman Sachs Bank USA", 0.54, 71.5, 1.05},
        {"Capital One", 0.48, 22.3, 0.88},
        {"TD Bank", 0.37, 44.0, 0.61},
    };
    QJsonArray rows;
    double sum = 0;
    for (const Bank& b : banks) {
        const double share =
            docnoise::rounded(b.uninsured + 0.4 * docnoise::drift(clock.seed, docnoise::keyOf(b.name), clock.nowMs), 1);
        sum += share;
        rows.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(b.name)},
                                {QStringLiteral("asset_t"), b.assets},
                                {QStringLiteral("uninsured_pct"), share},
                                {QStringLiteral("roa"), b.roa}});
    }
    // A plain mean in which each bank counts the same whatever its assets. Without drift the ten
    // shares add up to 443.1 and give 44.3.
    return compactJson({{QStringLiteral("system_uninsured_pct"), docnoise::rounded(sum / std::size(banks), 1)},
                        {QStringLiteral("banks"), rows}});
}

} // namespace quorvane::standin
