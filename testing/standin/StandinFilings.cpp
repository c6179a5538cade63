// The company filings documents: as-filed quarterly statements, the quality scorecard, a
// screener over a seeded universe of a few hundred filers, the corporate blueprint with
// subsidiaries over many jurisdictions, the largest institutional holders and the companies
// named in the annual report. Every company document echoes the symbol it was asked for, and
// its figures come from that symbol, so two companies never look alike.
#include "StandinCompanies.h"
#include "StandinDocuments.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "market/CryptoSymbols.h"
#include "market/FuturesSymbols.h"

namespace quorvane::standin {

namespace companydoc {

namespace {

// The last column is revenue in billions of dollars for one quarter: financialsJson multiplies it
// by 1e9 for a quarter and stockScorecardJson by 4e9 for a year. The table also puts these
// companies at the head of the screener's universe and supplies the mentions in
// companyRelationshipsJson, so a new row changes all of those documents.
const Company kCompanies[] = {
    {"NVDA", "NVIDIA Corporation", "Semiconductors & Related Devices", "2788 San Tomas Expressway, Santa Clara, CA",
     "Jensen Huang", 35.1},
    {"AAPL", "Apple Inc.", "Electronic Computers", "One Apple Park Way, Cupertino, CA", "Tim Cook", 94.9},
    {"MSFT", "Microsoft Corporation", "Services-Prepackaged Software", "One Microsoft Way, Redmond, WA",
     "Satya Nadella", 65.6},
    {"TSLA", "Tesla, Inc.", "Motor Vehicles & Passenger Car Bodies", "1 Tesla Road, Austin, TX", "Elon Musk", 25.2},
    {"AMZN", "Amazon.com, Inc.", "Retail-Catalog & Mail-Order Houses", "410 Terry Avenue North, Seattle, WA",
     "Andy Jassy", 158.9},
    {"META", "Meta Platforms, Inc.", "Services-Computer Programming", "1 Meta Way, Menlo Park, CA", "Mark Zuckerberg",
     40.6},
    {"BRK", "Berkshire Hathaway Inc.", "Fire, Marine & Casualty Insurance", "3555 Farnam Street, Omaha, NE",
     "Greg Abel", 92.5},
};

} // namespace

// The "symbol" parameter wins over "symbols", and of a list only the first entry counts, so
// "symbols=abc,def" gives "ABC". Upper-casing matters because the table lookup is an exact match
// and the noise key is taken from the symbol's bytes.
QString askedSymbol(const DocumentClock& clock) {
    QString s = clock.query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
    if (s.isEmpty())
        s = clock.query.queryItemValue(QStringLiteral("symbols"), QUrl::FullyDecoded).section(QLatin1Char(','), 0, 0);
    // The trim comes after the choice between the two parameters, so a "symbol" of blanks does not
    // fall through to "symbols". It ends up empty here and gets the default on the next line.
    s = s.trimmed().toUpper();
    return s.isEmpty() ? QStringLiteral("NVDA") : s;
}

// Futures and crypto symbols have no filer behind them. Each company document tests this before it
// builds any figures, and any other symbol is accepted, known or not.
bool hasFilings(const QString& symbol) { return !isFuturesSymbol(symbol) && !isCryptoSymbol(symbol); }

// The company's own record, or one made up from its symbol.
Company companyOf(const QString& symbol, QByteArray& nameStore) {
    // A match returns a copy of the row, whose pointers lead to string literals, and leaves
    // nameStore untouched.
    for (const Company& c : kCompanies)
        if (symbol == QLatin1String(c.symbol))
            return c;
    // The returned Company only points at these bytes. The caller must therefore keep its
    // QByteArray alive and unchanged for as long as it reads the name, which is why callers
    // declare the store just before the company.
    nameStore = (symbol + QStringLiteral(" Holdings, Inc.")).toUtf8();
    // The seed is the constant 7 and not the clock's seed, so a made-up company keeps the same
    // base revenue when the document seed changes. A draw of 0.5 gives 0.4 + 6.0 = 6.4 billion a
    // quarter.
    const double unit = docnoise::unit(7, docnoise::keyOf(symbol.toUtf8().constData()));
    // The symbol pointer is null for a made-up company, so callers must use the symbol they asked
    // with and not read it from the record.
    return {nullptr,       nameStore.constData(), "Services-Business Services", "100 Main Street, Wilmington, DE",
            "Alex Morgan", 0.4 + 12.0 * unit};
}

uint64_t keyOf(const QString& symbol) { return docnoise::keyOf(symbol.toUtf8().constData()); }

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Returns (year, quarter) pairs, newest first, counted in UTC so that the result does not depend
// on the machine's time zone. The quarter still running is left out, and a count of zero gives an
// empty list.
QList<std::pair<int, int>> closedQuarters(int64_t nowMs, int count) {
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).date();
    // The zero-based index of the current quarter is the same number as the one-based previous
    // quarter. In May it is (5 - 1) / 3 = 1, meaning Q1; in February it is 0, which the loop turns
    // into Q4 of the year before.
    int q = (today.month() - 1) / 3; // the quarter before today's
    int y = today.year();
    QList<std::pair<int, int>> out;
    for (int i = 0; i < count; ++i) {
        // The wrap is tested before the append so that a quarter of 0 never reaches the list.
        // Starting in May 2026 with a count of 3, the result is Q1 2026, Q4 2025, Q3 2025.
        if (q == 0) {
            q = 4;
            --y;
        }
        out.append({y, q});
        --q;
    }
    return out;
}

} // namespace companydoc

using namespace companydoc;

namespace {

// The reply shared by the documents that carry a data_state. The holdings and relationships
// documents answer such symbols in their own shape, with empty lists.
QJsonObject noFiler(const QString& symbol) {
    return {{QStringLiteral("symbol"), symbol}, {QStringLiteral("data_state"), QStringLiteral("no_filer")}};
}

// The fiscal quarters before the one the clock is in, most recent first.
QStringList quarterLabels(int64_t nowMs, int count) {
    QStringList out;
    // The label has to begin with the quarter, because financialsJson finds fourth quarters by the
    // prefix "Q4".
    for (const auto& [year, quarter] : closedQuarters(nowMs, count))
        out << QStringLiteral("Q%1 %2").arg(quarter).arg(year);
    return out;
}

} // namespace

// Builds one row per statement line, with one value per period. Periods, values and derived are
// parallel arrays, newest quarter first, so entry i of each belongs to the same quarter.
QByteArray financialsJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    if (!hasFilings(symbol))
        return json(noFiler(symbol));
    // Backs the name inside company for a made-up filer, so it must outlive the last use of
    // company.name in the reply.
    QByteArray store;
    const Company company = companyOf(symbol, store);
    const uint64_t key = keyOf(symbol);
    const QStringList labels = quarterLabels(clock.nowMs, 8);
    QJsonArray periods;
    for (const QString& l : labels)
        periods.append(QJsonObject{{QStringLiteral("label"), l}});
    // Salts 1 to 4 give the figures fixed for the whole company, and 100 + i those of a single
    // quarter. Reusing a salt under the same key would tie two figures together. A draw of 0.5
    // here means 4% growth per quarter.
    const double growth = 0.01 + 0.06 * docnoise::unit(clock.seed, key, 1);
    const double gross = 0.35 + 0.4 * docnoise::unit(clock.seed, key, 2);
    // Operating income is a share of gross profit, which keeps it below gross profit before noise.
    // With gross at 0.55 and opShare at 0.5, the operating margin is 27.5% and the net margin
    // 0.275 * 0.82 = 22.55%.
    const double opShare = 0.3 + 0.4 * docnoise::unit(clock.seed, key, 3);
    struct Line {
        const char* section;
        const char* label;
        const char* key;
        const char* unit;
        double share; // of revenue
        bool flow;    // a fourth fiscal quarter of a flow is derived as the year less nine months
    };
    // EPS and diluted shares have a share of 0 because the loop works them out by key instead.
    // Liabilities of 4.1 and equity of 4.9 add up to the 9.0 of total assets before each line's
    // own noise is applied.
    const Line lines[] = {
        {"income", "Revenue", "revenue", "USD", 1.0, true},
        {"income", "Gross profit", "grossProfit", "USD", gross, true},
        {"income", "Operating income", "opIncome", "USD", gross * opShare, true},
        {"income", "Net income", "netIncome", "USD", gross * opShare * 0.82, true},
        {"income", "EPS (diluted)", "eps", "USD/shares", 0, true},
        {"income", "Diluted shares", "shares", "shares", 0, false},
        {"balance", "Cash & equivalents", "cash", "USD", 1.6, false},
        {"balance", "Total assets", "totalAssets", "USD", 9.0, false},
        {"balance", "Total liabilities", "totalLiabilities", "USD", 4.1, false},
        {"balance", "Stockholders' equity", "equity", "USD", 4.9, false},
        {"cashflow", "Operating cash flow", "ocf", "USD", gross * opShare * 1.05, true},
        {"cashflow", "Capital expenditure", "capex", "USD", 0.07, true},
        {"cashflow", "Share repurchases", "buybacks", "USD", 0.12, true},
    };
    // One share count for the company, used by both the share row and the EPS row. A draw of 0.5
    // gives 2.4e9 * 0.7 = 1.68 billion shares.
    const double sharesOut = 2.4e9 * (0.2 + docnoise::unit(clock.seed, key, 4));
    QJsonArray rows;
    for (const Line& line : lines) {
        QJsonArray values;
        QJsonArray derived;
        for (int i = 0; i < labels.size(); ++i) {
            // Index 0 is the newest quarter, so the negative exponent shrinks revenue going back
            // in time. With 4% growth, a base of 10 billion becomes about 8.55 billion at i = 4,
            // before noise. The noise depends on the quarter alone, so every row of a column
            // starts from the same revenue.
            const double revenue = company.revenueBn * 1e9 * std::pow(1.0 + growth, -i) *
                                   (1.0 + 0.04 * (docnoise::unit(clock.seed, key, 100 + i) - 0.5));
            // Mixing the line's key into the company's key gives each line its own noise for the
            // same quarter. Without it, all the lines would rise and fall together. A draw of 0.5
            // leaves the value as it is.
            const double wobble = 1.0 + 0.1 * (docnoise::unit(clock.seed, key ^ docnoise::keyOf(line.key), i) - 0.5);
            double v;
            // The count grows by 0.4% per step back in time, so it shrinks towards the present.
            // The EPS branch divides by this same expression, which keeps the two rows consistent.
            if (QLatin1String(line.key) == QLatin1String("shares"))
                v = sharesOut * (1.0 + 0.004 * i);
            else if (QLatin1String(line.key) == QLatin1String("eps"))
                v = revenue * gross * opShare * 0.82 / (sharesOut * (1.0 + 0.004 * i));
            else
                v = revenue * line.share * wobble;
            // The oldest buyback quarter was not tagged in its filing.
            if (QLatin1String(line.key) == QLatin1String("buybacks") && i == labels.size() - 1)
                values.append(QJsonValue::Null);
            else
                values.append(docnoise::rounded(v, QLatin1String(line.unit) == QLatin1String("USD/shares") ? 2 : 0));
            // Only flows in a Q4 column are flagged; balances and the share count get 0 there too.
            // The flag is appended even where the value is null, so both arrays keep the length of
            // periods. Eight consecutive quarters always hold two Q4 columns.
            derived.append(line.flow && labels.at(i).startsWith(QLatin1String("Q4")) ? 1 : 0);
        }
        rows.append(QJsonObject{{QStringLiteral("section"), QLatin1String(line.section)},
                                {QStringLiteral("label"), QLatin1String(line.label)},
                                {QStringLiteral("key"), QLatin1String(line.key)},
                                {QStringLiteral("unit"), QLatin1String(line.unit)},
                                {QStringLiteral("values"), values},
                                {QStringLiteral("derived"), derived}});
    }
    return json({{QStringLiteral("symbol"), symbol},
                 {QStringLiteral("name"), QString::fromUtf8(company.name)},
                 {QStringLiteral("data_state"), QStringLiteral("ok")},
                 {QStringLiteral("periods"), periods},
                 {QStringLiteral("rows"), rows}});
}

QByteArray stockScorecardJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    if (!hasFilings(symbol))
        return json(noFiler(symbol));
    QByteArray store;
    const Company company = companyOf(symbol, store);
    const uint64_t key = keyOf(symbol);
    // The offset of 300 keeps these draws apart from the salts financialsJson uses for the same
    // company. The salts passed below must also stay distinct from one another, or two figures
    // would move in step.
    const auto u = [&](uint64_t salt) { return docnoise::unit(clock.seed, key, 300 + salt); };
    struct Check {
        const char* label;
        const char* detail;
    };
    // The order matters: the loop below treats the first two entries and index 5 specially and
    // runs to a literal 9. Moving or adding a check means changing those numbers as well.
    const Check checks[] = {
        {"Positive net income", "NI %1 vs %2"},
        {"Positive operating cash flow", "CFO %1 vs %2"},
        {"Return on assets rising", "ROA %1 vs %2"},
        {"Cash flow above net income", "CFO−NI %1 vs %2"},
        {"Long-term leverage falling", "LTD/TA %1 vs %2"},
        {"Current ratio rising", "CR %1 vs %2"},
        {"No new shares issued", "shares %1 vs %2"},
        {"Gross margin rising", "GM %1 vs %2"},
        {"Asset turnover rising", "AT %1 vs %2"},
    };
    QJsonArray tests;
    int score = 0;
    int scored = 0;
    for (int i = 0; i < 9; ++i) {
        // Both figures are rounded before they are compared, so the test works on the same two
        // decimals that the detail text prints.
        const double now = docnoise::rounded(u(i) * 2.0, 2);
        const double prior = docnoise::rounded(u(i + 20) * 2.0, 2);
        QJsonObject t{
            {QStringLiteral("label"), QLatin1String(checks[i].label)},
            {QStringLiteral("detail"),
             QString::fromUtf8(checks[i].detail).arg(QString::number(now, 'f', 2), QString::number(prior, 'f', 2))}};
        // The current ratio needs a classified balance sheet; this filer's prior year lacks one.
        if (i == 5) {
            // A null pass means the check could not be made. It adds to neither score nor scored,
            // so scored ends at 8 with nine tests listed.
            t.insert(QStringLiteral("pass"), QJsonValue::Null);
            // Inserting under an existing key replaces its value, so this overwrites the detail
            // with drawn figures that was set when the object was built.
            t.insert(QStringLiteral("detail"), QStringLiteral("CR n/a vs n/a"));
        } else {
            // The first two checks pass whatever the prior figure is, since they ask about a sign
            // and not about a change.
            const bool pass = i < 2 || now >= prior;
            t.insert(QStringLiteral("pass"), pass);
            score += pass ? 1 : 0;
            ++scored;
        }
        tests.append(t);
    }
    // The score is rounded first so that the zone agrees with the number shown. The upper bound is
    // exclusive: 2.99 is still grey and 3.00 is safe. A draw of 0.3 gives 0.8 + 1.8 = 2.6, which
    // is grey.
    const double z = docnoise::rounded(0.8 + 6.0 * u(50), 2);
    const QString zone = z > 2.99    ? QStringLiteral("safe")
                         : z >= 1.81 ? QStringLiteral("grey")
                                     : QStringLiteral("distress");
    QJsonArray history;
    // These labels are fixed and run oldest first, the reverse of the quarterly statements. They
    // do not follow the clock, and the last two must stay in line with the current and prior years
    // in the reply.
    const QStringList years = {QStringLiteral("FY2021"), QStringLiteral("FY2022"), QStringLiteral("FY2023"),
                               QStringLiteral("FY2024"), QStringLiteral("FY2025")};
    for (int i = 0; i < years.size(); ++i) {
        // Four quarters' worth of base revenue is the level of the last year, where the exponent
        // is 0. Earlier years are discounted by 12% growth: a base of 10 billion a quarter gives
        // 40 billion in the last year and about 25.4 billion in the first, before noise.
        const double revenue = company.revenueBn * 4e9 * std::pow(1.12, i - 4) * (0.95 + 0.1 * u(60 + i));
        history.append(QJsonObject{{QStringLiteral("label"), years.at(i)},
                                   {QStringLiteral("revenue"), docnoise::rounded(revenue, 0)},
                                   {QStringLiteral("fcf"), docnoise::rounded(revenue * (0.3 * u(70 + i) - 0.05), 0)},
                                   {QStringLiteral("netIncome"), docnoise::rounded(revenue * 0.2, 0)},
                                   {QStringLiteral("grossMargin"), docnoise::rounded(0.4 + 0.3 * u(80 + i), 4)}});
    }
    return json({{QStringLiteral("symbol"), symbol},
                 {QStringLiteral("data_state"), QStringLiteral("ok")},
                 {QStringLiteral("name"), QString::fromUtf8(company.name)},
                 {QStringLiteral("fiscal"), QJsonObject{{QStringLiteral("current"), QStringLiteral("FY2025")},
                                                        {QStringLiteral("prior"), QStringLiteral("FY2024")}}},
                 {QStringLiteral("piotroski"), QJsonObject{{QStringLiteral("score"), score},
                                                           {QStringLiteral("scored"), scored},
                                                           {QStringLiteral("tests"), tests}}},
                 {QStringLiteral("altman"), QJsonObject{{QStringLiteral("z"), z}, {QStringLiteral("zone"), zone}}},
                 {QStringLiteral("quality"),
                  QJsonObject{{QStringLiteral("accrualsRatio"), docnoise::rounded(0.1 * u(90) - 0.05, 3)},
                              {QStringLiteral("cashConversion"), docnoise::rounded(0.6 + u(91), 2)},
                              {QStringLiteral("dilutionPct"), docnoise::rounded(4.0 * u(92) - 2.5, 2)}}},
                 {QStringLiteral("history"), history}});
}

namespace {

// One row of the screener's universe. NAN in values marks a figure the filer does not report; it
// fails the screens' comparisons, sorts last and is written as null.
struct Filer {
    QString ticker;
    QString name;
    double values[13]; // in the order of kFilerFields
};

// These are the field names in the reply and also the names matched against the "sort" parameter.
// Their order must match FilerField and the size of Filer::values, because the reply walks names
// and values by one index.
constexpr const char* kFilerFields[] = {"revenue",      "revenueGrowth", "grossMargin", "opMargin",     "netMargin",
                                        "roe",          "fcf",           "fcfMargin",   "debtToEquity", "currentRatio",
                                        "cashToAssets", "fScore",        "zDoublePrime"};
// The enum is unscoped so that its members can index Filer::values directly.
enum FilerField { Revenue, Growth, Gm, Om, Nm, Roe, Fcf, FcfM, De, Cr, Cash, F, Z };

// The pass member is a plain function pointer, so a screen's test must be a lambda without
// captures. The rule text is only for display and has to be kept in step with the test by hand.
struct Screen {
    const char* key;
    const char* label;
    const char* rule;
    bool (*pass)(const Filer&);
};

// Margins, growth and ROE are held in percent, so 15 means 15%. A comparison with NAN is false,
// which keeps filers with missing growth, margins or current ratio out of the growth and cash
// screens without a separate check.
const Screen kScreens[] = {
    {"quality", "Quality compounders", "F \u2265 7 \u00b7 ROE \u2265 15% \u00b7 D/E \u2264 1",
     [](const Filer& f) { return f.values[F] >= 7 && f.values[Roe] >= 15 && f.values[De] <= 1; }},
    {"growth", "Fast growers", "revenue growth \u2265 20% \u00b7 gross margin \u2265 40%",
     [](const Filer& f) { return f.values[Growth] >= 20 && f.values[Gm] >= 40; }},
    {"cash", "Cash machines", "FCF margin \u2265 20% \u00b7 current ratio \u2265 1.5",
     [](const Filer& f) { return f.values[FcfM] >= 20 && f.values[Cr] >= 1.5; }},
    {"distress", "Distress watch", "Z'' < 1.1 \u00b7 F \u2264 3",
     [](const Filer& f) { return f.values[Z] < 1.1 && f.values[F] <= 3; }},
};

// Builds the filers in two passes: first the names and tickers, then the figures drawn from seed
// and ticker. It runs afresh for every screener request.
QList<Filer> universe(uint64_t seed) {
    static const char* const kWords[] = {"Apex",   "Blue",    "Cedar",   "Delta",    "Ember",  "Falcon",   "Granite",
                                         "Harbor", "Iron",    "Juniper", "Keystone", "Lumen",  "Meridian", "North",
                                         "Orbit",  "Pioneer", "Quarry",  "River",    "Summit", "Titan"};
    static const char* const kKinds[] = {"Systems",    "Foods",    "Energy",    "Bancorp",   "Therapeutics",
                                         "Industries", "Software", "Logistics", "Materials", "Retail"};
    QList<Filer> out;
    for (const Company& c : kCompanies) {
        // The empty braces set all the figures to zero until the last loop fills them in.
        Filer f{QLatin1String(c.symbol), QString::fromUtf8(c.name), {}};
        out << f;
    }
    // The size of the list ends the loop, not i. A rejected ticker costs one more turn with the
    // next i, so the universe always reaches 320 entries, including the named companies placed
    // first.
    for (int i = 0; out.size() < 320; ++i) {
        const uint64_t k = docnoise::mix(seed, 5000 + i);
        QString ticker;
        // The lowest bit of k picks three or four letters, and each letter is taken after shifting
        // k by another 8 bits.
        for (int j = 0; j < 3 + int(k % 2); ++j)
            ticker += QChar('A' + int((k >> (8 * j)) % 26));
        // Tickers must be unique because the figures are keyed on them: two filers sharing one
        // would draw the same numbers. The named companies are already in the list, so a generated
        // ticker cannot repeat theirs.
        if (std::any_of(out.begin(), out.end(), [&](const Filer& f) { return f.ticker == ticker; }))
            continue;
        // Kind and name word are taken from higher bits of k than the shifts for the letters start
        // from. The kind matters beyond the name, as "Bancorp" decides below which figures are
        // missing.
        const QString kind = QLatin1String(kKinds[(k >> 40) % std::size(kKinds)]);
        out << Filer{ticker,
                     QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(kWords[(k >> 32) % std::size(kWords)]), kind, QStringLiteral("Inc.")),
                     {}};
    }
    for (int i = 0; i < out.size(); ++i) {
        Filer& f = out[i];
        // Keyed on the ticker and not on the position, so a filer's figures survive a change in
        // the order of the list. Named companies are drawn here like the others, without using
        // their revenueBn.
        const uint64_t k = docnoise::keyOf(f.ticker.toUtf8().constData());
        const auto u = [&](uint64_t salt) { return docnoise::unit(seed, k, salt); };
        // Banks are recognised by name alone. They report no revenue, growth, margins or current
        // ratio here, but they do keep ROE, free cash flow, debt to equity, cash and both scores.
        const bool bank = f.name.contains(QLatin1String("Bancorp"));
        // The draw is spread over powers of ten, so small filers are as common as large ones. A
        // draw of 0 gives 100 million and one of 0.5 gives 10^9.75, about 5.6 billion.
        const double revenue = std::pow(10.0, 8.0 + 3.5 * u(1));
        f.values[Revenue] = bank ? NAN : docnoise::rounded(revenue, 0);
        f.values[Growth] = bank ? NAN : docnoise::rounded(60 * u(2) - 15, 1);
        f.values[Gm] = bank ? NAN : docnoise::rounded(15 + 65 * u(3), 1);
        // Taken from the gross margin just set, so the order of these lines matters. A gross
        // margin of 50 with a draw of 0.5 gives 50 * 0.3 = 15.0, and the net margin then becomes
        // 12.0. A draw below 0.25 makes both negative.
        f.values[Om] = bank ? NAN : docnoise::rounded(f.values[Gm] * (u(4) * 1.2 - 0.3), 1);
        f.values[Nm] = bank ? NAN : docnoise::rounded(f.values[Om] * 0.8, 1);
        f.values[Roe] = docnoise::rounded(50 * u(5) - 10, 1);
        // A bank has no revenue to scale by, so a fixed 500 million stands in for it. The margin
        // on the next line needs this value and must come after it.
        f.values[Fcf] = docnoise::rounded((bank ? 5e8 : revenue) * (0.4 * u(6) - 0.1), 0);
        f.values[FcfM] = bank ? NAN : docnoise::rounded(f.values[Fcf] / revenue * 100, 1);
        // A second draw below 0.05 takes 3.5 off the ratio, which gives a few filers a negative
        // figure. With a first draw of 0.5, the ratio goes from 1.5 to -2.0.
        f.values[De] = docnoise::rounded(3 * u(7) - (u(8) < 0.05 ? 3.5 : 0), 2);
        f.values[Cr] = bank ? NAN : docnoise::rounded(0.5 + 3 * u(9), 2);
        f.values[Cash] = docnoise::rounded(0.4 * u(10), 3);
        // The floor keeps this a whole number, as a count of passed tests would be: a draw of 0.73
        // gives 7.
        f.values[F] = std::floor(10 * u(11));
        f.values[Z] = docnoise::rounded(8 * u(12) - 1, 2);
    }
    return out;
}

} // namespace

// Filters the universe by the chosen screen, sorts what is left and cuts it to the limit. The
// reply reports the sizes before filtering and before cutting, so a reader can tell how much was
// left out.
QByteArray filingScreenerJson(const DocumentClock& clock) {
    const QList<Filer> all = universe(clock.seed);
    const QString screenKey = clock.query.queryItemValue(QStringLiteral("screen"), QUrl::FullyDecoded);
    const QString sort = clock.query.queryItemValue(QStringLiteral("sort"), QUrl::FullyDecoded);
    // Any value other than "asc", including none, sorts from largest to smallest.
    const bool ascending = clock.query.queryItemValue(QStringLiteral("dir")) == QLatin1String("asc");
    bool limitOk = false;
    // An empty, non-numeric or overflowing value clears limitOk, and zero or a negative number is
    // refused too; all of these get 120. A large limit is harmless because the row loop also stops
    // at the end of the matches.
    int limit = clock.query.queryItemValue(QStringLiteral("limit")).toInt(&limitOk);
    if (!limitOk || limit <= 0)
        limit = 120;
    // Stays null when the key is empty or unknown. Every filer then matches, and the reply carries
    // an empty "screen" object.
    const Screen* screen = nullptr;
    for (const Screen& s : kScreens)
        if (screenKey == QLatin1String(s.key))
            screen = &s;
    // Index 0 is revenue, so an absent or unknown sort name orders by revenue.
    int field = 0;
    for (int i = 0; i < 10; ++i)
        if (sort == QLatin1String(kFilerFields[i]))
            field = i;
    QList<Filer> matched;
    for (const Filer& f : all)
        if (!screen || screen->pass(f))
            matched << f;
    // Missing figures sort last in either direction.
    std::stable_sort(matched.begin(), matched.end(), [&](const Filer& a, const Filer& b) {
        const double x = a.values[field];
        const double y = b.values[field];
        // With a missing figure on either side, a goes first only if it has a value and b does
        // not; two missing figures count as equal. Plain < and > are false for NAN, which would
        // break the consistent ordering the sort requires. Ties keep their order in the universe.
        if (std::isnan(x) || std::isnan(y))
            return !std::isnan(x) && std::isnan(y);
        return ascending ? x < y : x > y;
    });
    QJsonArray rows;
    for (int i = 0; i < matched.size() && i < limit; ++i) {
        const Filer& f = matched.at(i);
        QJsonObject row{{QStringLiteral("ticker"), f.ticker}, {QStringLiteral("name"), f.name}};
        // JSON has no NaN, so missing figures are written as null and every row still has all the
        // keys.
        for (int j = 0; j < int(std::size(kFilerFields)); ++j)
            row.insert(QLatin1String(kFilerFields[j]),
                       std::isnan(f.values[j]) ? QJsonValue() : QJsonValue(f.values[j]));
        rows.append(row);
    }
    // The full list of screens is sent whatever was asked for, so a client can offer the choice
    // without knowing the keys in advance.
    QJsonArray screens;
    for (const Screen& s : kScreens)
        screens.append(QJsonObject{{QStringLiteral("key"), QLatin1String(s.key)},
                                   {QStringLiteral("label"), QString::fromUtf8(s.label)},
                                   {QStringLiteral("rule"), QString::fromUtf8(s.rule)}});
    QJsonObject applied;
    if (screen)
        applied = {{QStringLiteral("key"), QLatin1String(screen->key)},
                   {QStringLiteral("label"), QString::fromUtf8(screen->label)},
                   {QStringLiteral("rule"), QString::fromUtf8(screen->rule)}};
    // The period labels are constants and do not move with the clock.
    return json({{QStringLiteral("rows"), rows},
                 {QStringLiteral("screens"), screens},
                 {QStringLiteral("screen"), applied},
                 {QStringLiteral("matched"), int(matched.size())},
                 {QStringLiteral("universe"), int(all.size())},
                 {QStringLiteral("period"), QJsonObject{{QStringLiteral("durations"), QStringLiteral("CY2025 TTM")},
                                                        {QStringLiteral("prior"), QStringLiteral("CY2024 TTM")},
                                                        {QStringLiteral("instants"), QStringLiteral("CY2025Q4I")}}}});
}

QByteArray corporateBlueprintJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    if (!hasFilings(symbol))
        return json(noFiler(symbol));
    QByteArray store;
    const Company company = companyOf(symbol, store);
    const uint64_t key = keyOf(symbol);
    // The first word of the name, without a comma: "XYZ Holdings, Inc." gives "XYZ". It starts the
    // names of the subsidiaries, former names and brands, so they all visibly belong to the
    // company.
    const QString stem = QString::fromUtf8(company.name).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','));
    // The weight is the largest number of subsidiaries listed for the place, not a percentage.
    struct Place {
        const char* jurisdiction;
        bool offshore;
        int weight;
    };
    const Place places[] = {
        {"Delaware", false, 9},       {"California", false, 4},
        {"Ireland", false, 3},        {"Netherlands", false, 3},
        {"Cayman Islands", true, 3},  {"Singapore", false, 2},
        {"United Kingdom", false, 2}, {"Bermuda", true, 2},
        {"Japan", false, 1},          {"British Virgin Islands", true, 1},
        {"Cura\u00e7ao", true, 1},    {"Luxembourg", false, 1},
        {"India", false, 1},          {"Jersey", true, 1},
        {"Israel", false, 1},
    };
    // The legal form is picked by a running number and not by the place, so it need not suit the
    // jurisdiction beside it.
    const char* const forms[] = {"LLC", "Inc.", "Ltd.", "B.V.", "GmbH", "Pte. Ltd.", "Limited", "Holdings Ltd"};
    const char* const roles[] = {"Holdings", "International", "Technologies", "Sales",     "Finance",
                                 "Services", "Research",      "Ventures",     "Operations"};
    QJsonArray subsidiaries;
    // Runs on across all places and is not reset. Nine roles and eight forms stepping together
    // repeat a pair only after 72 subsidiaries, while the weights add up to 35, so names do not
    // recur within a document.
    int serial = 0;
    for (const Place& place : places) {
        // Takes 0 or 1 off the weight but keeps at least one entry for each place. With a draw of
        // 0.7, a weight of 9 gives 8, and a weight of 1 drops to 0 and is raised back to 1.
        const int count = std::max(1, place.weight - int(docnoise::unit(clock.seed, key, serial) * 2));
        for (int i = 0; i < count; ++i, ++serial) {
            const QString name = QStringLiteral("%1 %2 %3")
                                     .arg(stem, QLatin1String(roles[(key + serial) % std::size(roles)]),
                                          QLatin1String(forms[(key / 7 + serial) % std::size(forms)]));
            subsidiaries.append(QJsonObject{{QStringLiteral("name"), name},
                                            {QStringLiteral("jurisdiction"), QString::fromUtf8(place.jurisdiction)},
                                            {QStringLiteral("offshore"), place.offshore}});
        }
    }
    // This single draw feeds the founding year, staff and ownership figures, so they move
    // together. At 0.5 they are 1985, 79000 employees, 4.2% insiders, 70% institutions and 4000
    // holders.
    const double u = docnoise::unit(clock.seed, key, 900);
    // The identifiers are made from the symbol's key, so they stay the same for any seed. Zero
    // padding keeps their length fixed: a remainder of 42 gives the cik "0001000042", and the isin
    // is always "US" and ten digits.
    return json(
        {{QStringLiteral("symbol"), symbol},
         {QStringLiteral("data_state"), QStringLiteral("ok")},
         {QStringLiteral("identity"),
          QJsonObject{
              {QStringLiteral("name"), QString::fromUtf8(company.name)},
              {QStringLiteral("cik"), QStringLiteral("%1").arg(1000000 + key % 900000, 10, 10, QLatin1Char('0'))},
              {QStringLiteral("sic_description"), QString::fromUtf8(company.sic)},
              {QStringLiteral("incorporated"), QStringLiteral("DE")},
              {QStringLiteral("hq"), QString::fromUtf8(company.hq)},
              {QStringLiteral("former_names"),
               QJsonArray{stem + QStringLiteral(" Corp"), stem + QStringLiteral(" Systems Inc")}}}},
         {QStringLiteral("profile"),
          QJsonObject{
              {QStringLiteral("wikidata_id"), QStringLiteral("Q%1").arg(100000 + key % 800000)},
              {QStringLiteral("founded"), QStringLiteral("%1-04-05").arg(1960 + int(u * 50))},
              {QStringLiteral("employees"), double(int(4000 + u * 150000))},
              {QStringLiteral("employees_as_of"), QStringLiteral("2025-01-26")},
              {QStringLiteral("ceo"), QString::fromUtf8(company.ceo)},
              {QStringLiteral("industry"), QString::fromUtf8(company.sic).toLower()},
              {QStringLiteral("isin"), QStringLiteral("US%1").arg(key % 10000000000ULL, 10, 10, QLatin1Char('0'))},
              {QStringLiteral("exchange"), QStringLiteral("NASDAQ")},
              {QStringLiteral("brands"), QJsonArray{stem + QStringLiteral(" One"), stem + QStringLiteral(" Cloud"),
                                                    stem + QStringLiteral(" Pro")}}}},
         {QStringLiteral("ownership"),
          QJsonObject{{QStringLiteral("insiders_pct"), docnoise::rounded(0.2 + 8 * u, 2)},
                      {QStringLiteral("institutions_pct"), docnoise::rounded(55 + 30 * u, 2)},
                      {QStringLiteral("institutions_count"), 2000 + int(u * 4000)}}},
         {QStringLiteral("subsidiaries"), subsidiaries},
         {QStringLiteral("sub_source"), QJsonObject{{QStringLiteral("form"), QStringLiteral("10-K")},
                                                    {QStringLiteral("filed"), QStringLiteral("2026-02-21")}}}});
}

// A symbol without filings still gets a full reply here, with both quarters, empty lists and an
// empty summary. There is no data_state in this document.
QByteArray institutionalHoldingsJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    const uint64_t key = keyOf(symbol);
    struct Manager {
        const char* name;
        const char* kind;
    };
    // The order is the ranking: the loop below shrinks the holding from one entry to the next, so
    // the first manager holds the most. Positions also decide who may open a position and which
    // percentages are null.
    static constexpr Manager kManagers[] = {
        {"Vanguard Group Inc", "PASSIVE"},
        {"BlackRock Inc.", "PASSIVE"},
        {"State Street Corp", "PASSIVE"},
        {"FMR LLC", "ACTIVEMUTUAL"},
        {"Geode Capital Management", "PASSIVE"},
        {"T. Rowe Price Associates", "ACTIVEMUTUAL"},
        {"Capital Research Global", "ACTIVEMUTUAL"},
        {"Morgan Stanley", "OTHER"},
        {"JPMorgan Chase & Co", "OTHER"},
        {"Northern Trust Corp", "PASSIVE"},
        {"Norges Bank", "SOVEREIGNPENSION"},
        {"Bank of America Corp", "OTHER"},
        {"Wellington Management", "ACTIVEMUTUAL"},
        {"Goldman Sachs Group", "OTHER"},
        {"UBS Asset Management", "OTHER"},
        {"Invesco Ltd.", "PASSIVE"},
        {"Charles Schwab Investment", "PASSIVE"},
        {"Legal & General Group", "PASSIVE"},
        {"Dimensional Fund Advisors", "VALUE"},
        {"Amundi", "ACTIVEMUTUAL"},
        {"California Public Employees", "SOVEREIGNPENSION"},
        {"Renaissance Technologies", "HEDGEFUND"},
        {"Two Sigma Investments", "HEDGEFUND"},
        {"Citadel Advisors", "HEDGEFUND"},
        {"Bridgewater Associates", "HEDGEFUND"},
        {"Dodge & Cox", "VALUE"},
        {"Ontario Teachers' Pension", "SOVEREIGNPENSION"},
        {"Franklin Resources", "ACTIVEMUTUAL"},
        {"Millennium Management", "HEDGEFUND"},
        {"Jane Street Group", "HEDGEFUND"},
        {"AQR Capital Management", "HEDGEFUND"},
        {"Baillie Gifford & Co", "ACTIVEMUTUAL"},
        {"Fisher Asset Management", "VALUE"},
        {"Capital World Investors", "ACTIVEMUTUAL"},
        {"Viking Global Investors", "HEDGEFUND"},
        {"GIC Private Limited", "SOVEREIGNPENSION"},
        {"Lazard Asset Management", "VALUE"},
        {"Tiger Global Management", "HEDGEFUND"},
        {"Pzena Investment Management", "VALUE"},
        {"Coatue Management", "HEDGEFUND"},
    };
    // Two entries are requested because the lines below read index 0 as the reported quarter and
    // index 1 as the one before.
    const QList<std::pair<int, int>> quarters = closedQuarters(clock.nowMs, 2);
    const auto period = [](const std::pair<int, int>& q) {
        return QStringLiteral("%1-Q%2").arg(q.first).arg(q.second);
    };
    const QString quarter = period(quarters.at(0));
    const QString prior = period(quarters.at(1));
    QJsonArray holders;
    QJsonArray excluded;
    QJsonObject summary;
    if (hasFilings(symbol)) {
        // Salts 1 to 8 belong to the company, 10 + i and 60 + i to the managers. The forty
        // managers fit between them; with more than fifty, the first range would run into the
        // second.
        const double price = 40.0 + 400.0 * docnoise::unit(clock.seed, key, 2);
        const double floatShares = 6.0e9 * (0.3 + docnoise::unit(clock.seed, key, 3));
        // The holding of the first manager, reduced at the end of each turn. A draw of 0.5 gives
        // 2.0e9 * 0.8 = 1.6 billion shares.
        double shares = 2.0e9 * (0.3 + docnoise::unit(clock.seed, key, 1));
        int added = 0, reduced = 0, opened = 0;
        double net = 0;
        double total = 0;
        for (int i = 0; i < int(std::size(kManagers)); ++i) {
            const double u = docnoise::unit(clock.seed, key, 10 + i);
            // A few of the smaller filers opened the position this quarter.
            const bool opening = i >= 30 && u < 0.35;
            // The same draw sets the direction of the change. At 0.25 the prior holding is 95% of
            // the present one, so the manager added; above 0.5 it is larger, so the manager
            // reduced. An opening has a prior holding of 0.
            const double priorShares = opening ? 0.0 : docnoise::rounded(shares * (0.9 + 0.2 * u), 0);
            // Rounded before it is priced, so the value shown matches the whole number of shares
            // shown.
            const double held = docnoise::rounded(shares, 0);
            const double value = docnoise::rounded(held * price, 0);
            const double book = docnoise::rounded(0.2 + 14.0 * docnoise::unit(clock.seed, key, 60 + i), 2);
            // Two percentages are left null at fixed intervals: portfolio_pct for every ninth
            // manager and float_pct for every seventh. Readers of the document have to accept null
            // in both.
            holders.append(QJsonObject{
                {QStringLiteral("manager_name"), QLatin1String(kManagers[i].name)},
                {QStringLiteral("manager_kind"), QLatin1String(kManagers[i].kind)},
                {QStringLiteral("quarter"), quarter},
                {QStringLiteral("shares"), held},
                {QStringLiteral("shares_prior"), priorShares},
                {QStringLiteral("market_value_usd"), value},
                {QStringLiteral("portfolio_pct"), i % 9 == 8 ? QJsonValue() : QJsonValue(book)},
                {QStringLiteral("float_pct"),
                 i % 7 == 6 ? QJsonValue() : QJsonValue(docnoise::rounded(held / floatShares * 100.0, 2))}});
            // Openings are counted apart and kept out of the added count, though held exceeds the
            // prior 0. They do count in full towards the net change.
            opened += opening ? 1 : 0;
            added += !opening && held > priorShares ? 1 : 0;
            reduced += !opening && held < priorShares ? 1 : 0;
            net += held - priorShares;
            total += value;
            // The fall is steep over the first twelve managers, to about 5% of the starting
            // figure, and gentler afterwards. This keeps the list in descending order without a
            // sort.
            shares *= i < 12 ? 0.78 : 0.9;
        }
        // Managers without a filing for the reported quarter. They are listed with a reason, and
        // the prior quarter is given as their latest date.
        static constexpr const char* kQuiet[][2] = {{"Berkshire Hathaway Inc", "13F not yet filed for the quarter"},
                                                    {"Susquehanna International", "confidential treatment requested"}};
        for (const auto& q : kQuiet)
            excluded.append(QJsonObject{{QStringLiteral("name"), QLatin1String(q[0])},
                                        {QStringLiteral("reason"), QLatin1String(q[1])},
                                        {QStringLiteral("as_of"), prior}});
        // The summary covers more holders than are listed: the value is scaled by 1.6, and the
        // position counts start from those tallied above plus a draw, so they are never below what
        // the list shows. The net share change covers the listed managers only.
        summary = {{QStringLiteral("total_holders"), 2400 + int(docnoise::unit(clock.seed, key, 4) * 2600)},
                   {QStringLiteral("total_value_usd"), docnoise::rounded(total * 1.6, 0)},
                   {QStringLiteral("new_positions"), opened + int(docnoise::unit(clock.seed, key, 5) * 180)},
                   {QStringLiteral("added_positions"), added + int(docnoise::unit(clock.seed, key, 6) * 900)},
                   {QStringLiteral("reduced_positions"), reduced + int(docnoise::unit(clock.seed, key, 7) * 900)},
                   {QStringLiteral("sold_out_positions"), int(docnoise::unit(clock.seed, key, 8) * 120)},
                   {QStringLiteral("net_shares_change"), docnoise::rounded(net, 0)}};
    }
    return json({{QStringLiteral("symbol"), symbol},
                 {QStringLiteral("quarter"), quarter},
                 {QStringLiteral("quarter_prior"), prior},
                 {QStringLiteral("holders"), holders},
                 {QStringLiteral("excluded"), excluded},
                 {QStringLiteral("summary"), summary}});
}

QByteArray companyRelationshipsJson(const DocumentClock& clock) {
    const QString symbol = askedSymbol(clock);
    QJsonObject out{{QStringLiteral("symbol"), symbol}};
    // A symbol without filings gets an empty mentions list and no concentration or lei keys, so
    // readers must treat those two as optional.
    if (!hasFilings(symbol)) {
        out.insert(QStringLiteral("mentions"), QJsonArray());
        return json(out);
    }
    const uint64_t key = keyOf(symbol);
    QJsonArray mentions;
    // The mention count falls by at least 1 per company until it rests at 1, so the list comes out
    // in descending order. From 14, a draw of 0.5 takes off 1 + 1 and leaves 12 for the next
    // company.
    int count = 14;
    for (const Company& c : kCompanies) {
        // A company does not mention itself. The skip comes before the count is lowered, so it
        // leaves no extra gap in the numbers.
        if (symbol == QLatin1String(c.symbol))
            continue;
        mentions.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(c.name)},
                                    {QStringLiteral("ticker"), QLatin1String(c.symbol)},
                                    {QStringLiteral("count"), count}});
        count -= 1 + int(docnoise::unit(clock.seed, key, count) * 3);
        // Holds the count at 1, since a company on the list is named at least once. The fixed last
        // entry also has 1, which keeps the order.
        count = std::max(count, 1);
    }
    mentions.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Taiwan Semiconductor Manufacturing")},
                                {QStringLiteral("ticker"), QStringLiteral("TSM")},
                                {QStringLiteral("count"), 1}});
    out.insert(QStringLiteral("mentions"), mentions);
    // Both shares are in percent and drawn separately: draws of 0.5 give 14.0% for the customer
    // and 35.0% for the supplier.
    out.insert(
        QStringLiteral("concentration"),
        QJsonArray{
            QJsonObject{{QStringLiteral("kind"), QStringLiteral("customer")},
                        {QStringLiteral("pct"), docnoise::rounded(10 + 8 * docnoise::unit(clock.seed, key, 1), 1)},
                        {QStringLiteral("basis"), QStringLiteral("revenue")}},
            QJsonObject{{QStringLiteral("kind"), QStringLiteral("supplier")},
                        {QStringLiteral("pct"), docnoise::rounded(20 + 30 * docnoise::unit(clock.seed, key, 2), 1)},
                        {QStringLiteral("basis"), QStringLiteral("purchases")}}});
    // Up to four characters of the symbol, unlike corporateBlueprintJson, which takes the first
    // word of the company's name.
    const QString stem = symbol.left(4);
    // The identifier is a fixed prefix of four digits and sixteen zero-padded digits from the key,
    // twenty characters in all. The total of 9 is larger than the four children listed, so readers
    // must not take the length of the list for the total.
    out.insert(
        QStringLiteral("lei"),
        QJsonObject{
            {QStringLiteral("lei"), QStringLiteral("5493%1").arg(key % 10000000000000000ULL, 16, 10, QLatin1Char('0'))},
            {QStringLiteral("children_total"), 9},
            {QStringLiteral("children"),
             QJsonArray{stem + QStringLiteral(" International Holdings Limited"),
                        stem + QStringLiteral(" Finance B.V."), stem + QStringLiteral(" Technologies GmbH"),
                        stem + QStringLiteral(" Singapore Pte. Ltd.")}}});
    return json(out);
}

} // namespace quorvane::standin
