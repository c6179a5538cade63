// The macro desk's documents: the one-series document of every indicator the catalog charts (and
// the rows of the oil and EUR sheets, which read the same paths), and the bulk tables of the macro
// sheets. Each series' shape comes from its slug's hash (dated or not, a percent unit, falling is
// good, compare lines, daily to quarterly spacing), so the same path always looks the same while
// its latest print wanders a little between refreshes.
#include "StandinDocuments.h"
#include "StandinJson.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace quorvane::standin {

namespace {

// The indicator slugs the service answers with one series each, in the catalog's order.
const char* const kIndicatorSlugs[] = {
    "heavy-truck-sales",
    "freight-activity",
    "durable-goods",
    "core-capex",
    "vehicle-sales",
    "saving-rate",
    "state-tax-receipts",
    "corporate-profits",
    "credit-card-delinquency",
    "debt-service-ratio",
    "revolving-credit",
    "consumer-sentiment",
    "unemployment-rate",
    "nonfarm-payrolls",
    "participation-rate",
    "hourly-earnings",
    "disposable-income",
    "inventory-sales",
    "capacity-utilization",
    "trade-balance",
    "mortgage-delinquency",
    "mortgage-rate",
    "dollar-index",
    "weekly-activity",
    "financial-conditions",
    "gas-price",
    "weekly-hours",
    "temp-employment",
    "underemployment",
    "consumer-spending",
    "corporate-yield",
    "credit-risk-premium",
    "business-sales",
    "construction-spending",
    "sovereign-debt-us",
    "sovereign-debt-japan",
    "sovereign-debt-china",
    "sovereign-debt-germany",
    "sovereign-debt-france",
    "sovereign-debt-italy",
    "sovereign-debt-uk",
    "sovereign-debt-canada",
    "sovereign-debt-spain",
    "sovereign-debt-mexico",
    "sovereign-debt-turkey",
    "sovereign-debt-south-africa",
    "eur-usd",
    "eur-gbp",
    "eur-jpy",
    "eur-chf",
    "eur-aud",
    "eur-cad",
    "eur-cny",
    "eur-sek",
    "eur-nok",
    "eur-mxn",
    "eur-zar",
    "eur-try",
    "fiscal-balance-us",
    "fiscal-balance-japan",
    "fiscal-balance-china",
    "fiscal-balance-germany",
    "fiscal-balance-france",
    "fiscal-balance-italy",
    "fiscal-balance-uk",
    "fiscal-balance-canada",
    "fiscal-balance-spain",
    "fiscal-balance-mexico",
    "fiscal-balance-turkey",
    "fiscal-balance-south-africa",
    "current-account-us",
    "current-account-japan",
    "current-account-china",
    "current-account-germany",
    "current-account-france",
    "current-account-italy",
    "current-account-uk",
    "current-account-canada",
    "current-account-spain",
    "current-account-mexico",
    "current-account-turkey",
    "current-account-south-africa",
    "euro-ip-compare",
    "crude-production",
    "crude-exports",
    "crude-imports",
    "refinery-inputs",
    "cushing-stocks",
    "natgas-price",
    "electricity-retail-price",
    "gasoline-production",
    "distillate-production",
    "diesel-price",
    "propane-stocks",
    "business-loan-delinquency",
    "em-credit-spread",
    "electricity-generation",
    "nuclear-generation",
    "solar-generation",
    "wind-generation",
    "gas-generation",
    "coal-generation",
    "ethanol-production",
    "euro-area-rate",
    "uk-rate",
    "japan-rate",
    "canada-rate",
    "australia-rate",
    "switzerland-rate",
    "china-rate",
    "india-rate",
    "mexico-rate",
    "cp-outstanding",
    "cp-rate-nonfinancial",
    "cp-rate-financial",
    "cre-delinquency",
    "business-loan-chargeoff",
    "mortgage-chargeoff",
    "daily-sentiment",
    "de-unemployment",
    "it-unemployment",
    "ea-retail-sales",
    "em-gdp-china",
    "em-gdp-india",
    "em-gdp-indonesia",
    "em-cpi-turkey",
    "em-cpi-brazil",
    "em-cpi-india",
    "em-debt-brazil",
    "em-debt-india",
    "em-current-account-south-africa",
    "em-current-account-turkey",
    "em-unemployment-south-africa",
    "sofr",
    "fed-funds-rate",
    "iorb",
    "rrp-award-rate",
    "cp-rate-financial-1m",
    "cp-rate-nonfinancial-1m",
    "chargeoff-all-loans",
    "chargeoff-consumer",
    "sloos-ci-large",
    "sloos-ci-small",
    "real-yield-10y",
    "inflation-5y5y",
    "foreign-ust-holdings",
    "reer-usd",
    "reer-cny",
    "credit-to-gdp",
    "credit-gap",
    "turkey-rate",
    "indonesia-rate",
    "south-africa-rate",
    "wti-spot",
    "brent-spot",
    "gasoline-crack",
    "lumber-ppi",
    "breakeven-5y",
    "energy-cpi",
    "food-cpi",
    "shelter-cpi",
    "supercore-cpi",
    "ea-hicp",
    "fr-hicp",
    "es-hicp",
    "fr-unemployment",
    "ea-industrial-production",
    "ea-ppi",
    "de-industrial-production",
    "fr-industrial-production",
    "it-industrial-production",
    "es-industrial-production",
    "de-ppi",
    "fr-ppi",
    "it-ppi",
    "es-ppi",
    "de-hicp",
    "it-hicp",
    "es-unemployment",
    "grain-transport",
    "transportation-services-index",
    "soybean-export-sales",
    "corn-export-sales",
    "wheat-export-sales",
    "soybean-stocks",
    "corn-stocks",
    "wheat-stocks",
    "dollar-index-aff",
    "private-dsr",
    "south-korea-rate",
    "ppi-final-demand",
    "copper-ppi",
};

// The bulk tables: the path and its rows as "GROUP:label|label;GROUP:label|…".
struct BulkTable {
    // Compared with the request path by exact equality in bulkTableFor, and also the start of
    // every row's hash name, so changing a path redraws the figures of its whole table.
    const char* path;
    // bulkJson splits this on ';' into groups, cuts each group at its first ':' and splits the
    // rest on '|'. Those three characters are therefore reserved: a label can't hold ';' or '|',
    // and a group name can't hold ':'.
    const char* rows;
    bool percent; // the table's values are rates or shares
};

// Adding a table here is enough to serve it: bulkTableFor, bulkJson and macroBulkTablePaths all
// read this array.
const BulkTable kBulkTables[] = {
    {"/api/panels/bls-labor-table",
     "PAYROLLS:Nonfarm payrolls|Private payrolls|Manufacturing|Government;UNEMPLOYMENT:U-3 rate|U-6 rate|"
     "Participation rate;WAGES:Avg hourly earnings|Avg weekly hours;JOLTS:Openings|Quits rate|Hires",
     false},
    {"/api/panels/fred-consumer-table",
     "SPENDING:Retail sales|Control group|Real PCE;INCOME:Real disposable income|Saving rate;CREDIT:Revolving "
     "credit|Auto loans;SENTIMENT:UMich sentiment|Conference Board confidence",
     false},
    {"/api/panels/usda-ag-table",
     "CORN:Ending stocks|Exports|Yield;SOYBEANS:Ending stocks|Exports|Crush;WHEAT:Ending stocks|Exports", false},
    {"/api/panels/fred-rates-table",
     "POLICY:Fed funds|SOFR|IORB;BILLS:3M bill|6M bill;CURVE:2Y|5Y|10Y|30Y;SPREADS:2s10s|3M10Y", true},
    {"/api/panels/bls-inflation-table",
     "HEADLINE:CPI all items|Core CPI;GOODS:Food|Energy|Core goods|Used cars;SERVICES:Shelter|Medical care|"
     "Transportation|Supercore",
     true},
    {"/api/panels/fred-credit-table",
     "SPREADS:IG OAS|HY OAS|BBB OAS;DELINQUENCY:Cards|Autos|CRE;STANDARDS:C&I large firms|C&I small firms", true},
    {"/api/panels/imf-sovereign-table",
     "G7:United States|Japan|Germany|France|Italy|United Kingdom|Canada;EMERGING:China|India|Brazil|Mexico", true},
    {"/api/panels/imf-fiscal-table",
     "G7:United States|Japan|Germany|France|Italy|United Kingdom|Canada;EMERGING:China|India|Brazil|Mexico", true},
    {"/api/panels/imf-current-table",
     "G7:United States|Japan|Germany|France|Italy|United Kingdom|Canada;EMERGING:China|India|Brazil|Mexico", true},
    {"/api/panels/eurostat-euro-table",
     "CORE:Germany|France|Netherlands|Austria;PERIPHERY:Italy|Spain|Portugal|Greece;NORDIC:Finland", true},
    {"/api/panels/em-macro-table",
     "ASIA:China|India|Indonesia|Korea;LATAM:Brazil|Mexico|Chile;EMEA:Turkey|South Africa|Poland", true},
    {"/api/panels/eia-power-table",
     "GENERATION:Total|Natural gas|Coal|Nuclear|Wind|Solar;PRICES:Retail electricity|Henry Hub|Coal spot", false},
    {"/api/panels/eia-gas-storage-table",
     "LOWER 48:Working gas|vs 5Y average|vs last year;REGIONS:East|Midwest|Mountain|Pacific|South Central", false},
    {"/api/panels/eia-refining-table",
     "CRUDE:Refinery inputs|Utilization|Crude stocks;GASOLINE:Production|Stocks|Demand;DISTILLATE:Production|Stocks|"
     "Demand",
     false},
    {"/api/panels/funding-plumbing-table",
     "REPO:SOFR volume|Tri-party repo|GCF repo;DEALERS:Primary dealer positions|Fails to deliver;RESERVES:Bank "
     "reserves|ON RRP",
     false},
    {"/api/panels/ofr-leverage-table",
     "HEDGE FUNDS:Gross leverage|Net leverage|Borrowing;BY STRATEGY:Macro|Equity|Relative value|Credit", false},
    {"/api/panels/freight-trade-table",
     "FREIGHT:Truck tonnage|Rail carloads|Cass shipments;TRADE:Imports|Exports|Goods balance;PORTS:Container "
     "throughput",
     false},
    {"/api/panels/gie-storage-table",
     "EU:Storage fill|Injection|Withdrawal;COUNTRIES:Germany|France|Italy|Netherlands|Austria", true},
    {"/api/panels/pin-risk-table",
     "WEEKLY:This Friday|Next Friday;MONTHLY:Front month|Second month;QUARTERLY:Quarter end", false},
    {"/api/panels/ecb-euro-table",
     "RATES:Deposit facility|Main refinancing|EURSTR;MONEY:M3 growth|Loans to firms|Loans to households;FX:EUR/USD",
     false},
    {"/api/panels/ofr-stress-table",
     "COMPOSITE:Financial stress index;CONTRIBUTIONS:Credit|Equity valuation|Funding|Safe assets|Volatility", false},
    {"/api/panels/fred-liquidity-table", "FED:Total assets|Reserves|ON RRP|TGA;RISK:HY OAS|VIX|Financial conditions",
     false},
    {"/api/panels/treasury-auctions-table",
     "BILLS:4-week|13-week|26-week;COUPONS:2-year|5-year|10-year|30-year;DEMAND:Indirect share|Dealer share", true},
    {"/api/panels/cot-positioning-table",
     "EQUITIES:E-mini S&P|E-mini Nasdaq;RATES:10Y note|Bond;FX:Euro|Yen;COMMODITIES:Crude oil|Gold", false},
};

// A new value needs a case in datesOf, cadenceCode, cadenceWord and periodsPerYear, which each
// switch over all four.
enum class Spacing { Daily, Weekly, Monthly, Quarterly };

// Everything about a series but its numbers and dates. shapeOf fills it from the slug, bulkJson
// overrides parts of it for a table row, and historyOf and seriesObject then only read it.
struct Shape {
    Spacing spacing = Spacing::Monthly;
    // Length of the history. It must be at least 2, because seriesObject reads the print before
    // the last one to get the change.
    int points = 60;
    bool dated = true;
    bool monthText = false; // dates sent as "yyyy-MM"
    bool percent = false;
    bool dollars = false;
    bool upIsGood = true;
    // Number of compare lines sent beside the main one; at 0 the document has neither "extras" nor
    // "primary_label".
    int extras = 0;
    int decimals = 1;
    // Where the history starts. It also sets the size of the steps and the floor of a series that
    // isn't in percent, so changing it rescales the whole walk.
    double level = 100;
    // A bare pointer the shape doesn't own: it has to point at a literal or other static text, and
    // it must not be null, as seriesObject reads its first character.
    const char* unit = "";
    bool anchored = false; // wanders about its level rather than away from it
};

// Where a series has a level every trader knows (a currency cross, a utilisation, a policy rate,
// a barrel of crude), the hashed level would read as nonsense ("EUR/AUD 4237 K", "Capacity
// utilization 1.64 %"), so those series wander about their real level, in their real unit.
struct Anchor {
    const char* name; // the series' slug, or a bulk row's label
    double level;
    int decimals;
    const char* unit;
};

// Names are matched whole, so "dollar-index" and "dollar-index-aff" each need an entry. Several
// levels appear again in kRowAnchors under a label (sofr and SOFR at 4.31, eur-usd and EUR/USD at
// 1.085); change both together or the chart and the table disagree.
const Anchor kAnchors[] = {
    {"eur-usd", 1.085, 4, ""},
    {"eur-gbp", 0.845, 4, ""},
    {"eur-jpy", 162.4, 2, ""},
    {"eur-chf", 0.952, 4, ""},
    {"eur-aud", 1.648, 4, ""},
    {"eur-cad", 1.472, 4, ""},
    {"eur-cny", 7.82, 4, ""},
    {"eur-sek", 11.42, 4, ""},
    {"eur-nok", 11.63, 4, ""},
    {"eur-mxn", 19.85, 4, ""},
    {"eur-zar", 20.12, 4, ""},
    {"eur-try", 36.4, 3, ""},
    {"capacity-utilization", 77.6, 2, "%"},
    {"participation-rate", 62.6, 2, "%"},
    {"unemployment-rate", 4.1, 2, "%"},
    {"fed-funds-rate", 4.33, 2, "%"},
    {"sofr", 4.31, 2, "%"},
    {"iorb", 4.40, 2, "%"},
    {"rrp-award-rate", 4.25, 2, "%"},
    {"mortgage-rate", 6.62, 2, "%"},
    {"dollar-index", 104.2, 2, "idx"},
    {"dollar-index-aff", 104.2, 2, "idx"},
    {"consumer-sentiment", 71.5, 1, "idx"},
    {"daily-sentiment", 71.5, 1, "idx"},
    {"wti-spot", 71.4, 2, ""},
    {"brent-spot", 75.1, 2, ""},
    {"natgas-price", 2.91, 2, ""},
    {"gas-price", 3.14, 2, ""},
    {"diesel-price", 3.72, 2, ""},
};

// The bulk tables' rows of the same kind, by their label.
const Anchor kRowAnchors[] = {
    {"Utilization", 88.4, 2, "%"}, {"Storage fill", 74.0, 2, "%"}, {"Participation rate", 62.6, 2, "%"},
    {"U-3 rate", 4.1, 2, "%"},     {"U-6 rate", 7.8, 2, "%"},      {"Fed funds", 4.33, 2, "%"},
    {"SOFR", 4.31, 2, "%"},        {"IORB", 4.40, 2, "%"},         {"EUR/USD", 1.085, 4, ""},
};

// Takes the array by reference so that its length comes from the type, which lets one lookup serve
// both anchor tables.
template <size_t N>
const Anchor* anchorIn(const Anchor (&table)[N], const QString& name) {
    // A plain scan for an exact match: the row "SOFR" finds its anchor, while "SOFR volume" finds
    // none and keeps its hashed level.
    for (const Anchor& a : table)
        if (name == QLatin1String(a.name))
            return &a;
    // Null means the series has no real level to hold to, and callers then leave the shape as it
    // was.
    return nullptr;
}

const Anchor* anchorOf(const QString& slug) { return anchorIn(kAnchors, slug); }

// True when at least one word occurs anywhere in the slug, including inside a longer word. A short
// word added to one of the lists below can therefore catch slugs it wasn't meant for; check it
// against kIndicatorSlugs first.
bool mentions(const QString& slug, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (slug.contains(QLatin1String(w)))
            return true;
    return false;
}

// Replaces level, decimals and unit but leaves percent and dollars alone, so the step size and the
// "$" prefix still follow from the name. It has to run after the hashed values are set, or they
// would overwrite the anchor.
void anchor(Shape& s, const Anchor& a) {
    s.anchored = true;
    s.level = a.level;
    s.decimals = a.decimals;
    s.unit = a.unit;
}

// Draws each trait from the slug alone, with no clock or seed, which is what keeps a path's look
// fixed. The traits read different bits of one hash, so changing a shift or a modulus reshuffles
// that trait for all the series at once.
Shape shapeOf(const QString& slug) {
    const QByteArray bytes = slug.toUtf8();
    const uint64_t h = docnoise::keyOf(bytes.constData());
    Shape s;
    // Decided first because dollars, level, decimals and unit all depend on it further down.
    s.percent = mentions(slug, {"rate", "yield", "unemployment", "inflation", "cpi", "hicp", "ratio", "participation",
                                "utilization", "sofr", "iorb", "breakeven", "5y5y", "spread", "delinquency",
                                "chargeoff", "gdp"});
    // Percent wins when a slug matches both lists, so a series never carries a dollar prefix and a
    // percent sign together.
    s.dollars = !s.percent && mentions(slug, {"price", "spot", "crack"});
    // A listed word settles it as false; for other slugs the hash makes one remainder in four
    // false as well.
    s.upIsGood =
        !mentions(slug, {"unemployment", "delinquency", "chargeoff", "claims", "underemployment"}) && (h >> 7) % 4 != 0;
    // One remainder in seven leaves the series undated: seriesObject then sends "as_of" but no
    // "spark_dates".
    s.dated = h % 7 != 3;
    s.monthText = (h >> 11) % 4 == 0;
    // The first branch that matches wins. A slug from the weekly or daily lists can still turn
    // quarterly here by its hash, since this test comes before theirs.
    if (mentions(slug, {"gdp", "profits", "debt-service", "credit-to-gdp", "credit-gap"}) || (h >> 3) % 6 == 0) {
        s.spacing = Spacing::Quarterly;
        // Forty quarters are ten years of prints.
        s.points = 40;
    } else if (mentions(slug, {"export-sales", "claims", "weekly", "mortgage-rate"}) || (h >> 5) % 7 == 1) {
        s.spacing = Spacing::Weekly;
        // Two years of weeks.
        s.points = 104;
    } else if (mentions(slug, {"spot", "sofr", "fed-funds", "iorb", "award-rate", "dollar-index", "sentiment"})) {
        s.spacing = Spacing::Daily;
        // One year of weekdays, the same 260 that periodsPerYear gives.
        s.points = 260;
    }
    // One long daily history: the chart's zoom and its table of prints have something to page.
    if (slug == QLatin1String("sofr"))
        s.points = 2000;
    // A month sent as "yyyy-MM" only where one print a month or a quarter makes it unambiguous.
    s.monthText = s.monthText && (s.spacing == Spacing::Monthly || s.spacing == Spacing::Quarterly);
    // One remainder in three may have compare lines, and the second draw then gives 0 to 7 of
    // them, so even some of these end up with none.
    if ((h >> 12) % 3 == 0)
        s.extras = int((h >> 9) % 8);
    // A draw of 0 gives a level of 0.8 for a percent series and 20 for the rest; a draw of 1 gives
    // 7.8 and 4020. The numbers 1 and 2 keep the two draws apart.
    s.level = s.percent ? 0.8 + 7.0 * docnoise::unit(h, 1) : 20.0 + 4000.0 * docnoise::unit(h, 2);
    // Two decimals for percent, none above 1000 and one otherwise, so 2345.6 is shown as 2346 and
    // 345.67 as 345.7.
    s.decimals = s.percent ? 2 : s.level > 1000 ? 0 : 1;
    // Static, because the shape keeps the pointer after this function has returned.
    static const char* const kUnits[] = {"", "K", "B", "idx", "M"};
    s.unit = s.percent ? "%" : s.dollars ? "" : kUnits[(h >> 17) % 5];
    if (const Anchor* a = anchorOf(slug))
        anchor(s, *a);
    return s;
}

// The dates of the latest `count` releases at `today`, oldest first: weekdays, Fridays, the
// firsts of months or of quarters, the latest a period back.
QList<QDate> datesOf(Spacing spacing, const QDate& today, int count) {
    // Created at full length because the loop below fills it by index from the back, which gives
    // oldest first without a reversal.
    QList<QDate> dates(count);
    QDate d;
    switch (spacing) {
    case Spacing::Daily:
        // Yesterday may fall on a weekend; the loop below steps back to Friday before storing it.
        d = today.addDays(-1);
        break;
    case Spacing::Weekly:
        // The bracket counts the days since the last Friday: 0 on a Friday, 3 on a Monday, 5 on a
        // Wednesday. A further week is taken off, so on a Wednesday the latest date is the Friday
        // 12 days ago.
        d = today.addDays(-((today.dayOfWeek() + 2) % 7) - 7);
        break;
    case Spacing::Monthly:
        // Goes to the first of the month before stepping back, so that the day is never clamped as
        // the 31st would be.
        d = QDate(today.year(), today.month(), 1).addMonths(-1);
        break;
    case Spacing::Quarterly:
        // Integer division finds the quarter's first month: May gives (5 - 1) / 3 = 1, then 1 * 3
        // + 1 = 4, April. Three months back makes the latest print January 1.
        d = QDate(today.year(), ((today.month() - 1) / 3) * 3 + 1, 1).addMonths(-3);
        break;
    }
    for (int i = count - 1; i >= 0; --i) {
        // Skips Sunday (7) and Saturday (6). It runs for each entry, since stepping back one day
        // from a Monday lands on a weekend again.
        while (spacing == Spacing::Daily && d.dayOfWeek() > 5)
            d = d.addDays(-1);
        dates[i] = d;
        switch (spacing) {
        case Spacing::Daily:
            d = d.addDays(-1);
            break;
        case Spacing::Weekly:
            d = d.addDays(-7);
            break;
        case Spacing::Monthly:
            d = d.addMonths(-1);
            break;
        case Spacing::Quarterly:
            d = d.addMonths(-3);
            break;
        }
    }
    return dates;
}

// A wandering history with its latest print moving a little between refreshes.
QList<double> historyOf(uint64_t key, const Shape& s, const DocumentClock& clock) {
    // The draws depend on the seed, the series key and the point's index, so a refresh with the
    // same seed repeats the same walk. Only the last point also depends on the time.
    QList<double> values;
    values.reserve(s.points);
    // A percent series moves in points, 0.06 at a time, whatever its level. The others move by 1.2
    // % of theirs, which is 1.2 for a level of 100.
    const double step = s.percent ? 0.06 : s.level * 0.012;
    double v = s.level;
    for (int i = 0; i < s.points; ++i) {
        // A random step plus a slow sine that repeats about every 57 points, so that the line
        // shows swings as well as noise.
        v += step * (2.0 * docnoise::unit(clock.seed, key, uint64_t(i)) - 1.0) + 0.15 * step * std::sin(i / 9.0);
        // Closes 2 % of the gap to the level at each point; without it the steps would add up and
        // carry a known rate far from its anchor.
        if (s.anchored)
            v += 0.02 * (s.level - v);
        // A floor at a fifth of the level keeps prices and amounts above zero, which the
        // year-on-year division relies on. Percent series have no floor and may go negative.
        if (!s.percent)
            v = std::max(v, s.level * 0.2);
        values.append(v);
    }
    // Added after the loop so that earlier prints stay put. It needs at least one point in the
    // list.
    values.last() += 0.5 * step * docnoise::drift(clock.seed, key, clock.nowMs);
    // Rounded only now, so that rounding errors don't build up in the walk. The change, average
    // and range are then worked out from the same figures the client sees.
    for (double& x : values)
        x = docnoise::rounded(x, s.decimals);
    return values;
}

const char* cadenceCode(Spacing s) {
    switch (s) {
    case Spacing::Daily:
        return "DoD";
    case Spacing::Weekly:
        return "WoW";
    case Spacing::Monthly:
        return "MoM";
    case Spacing::Quarterly:
        return "QoQ";
    }
    return "";
}

const char* cadenceWord(Spacing s) {
    switch (s) {
    case Spacing::Daily:
        return "Daily";
    case Spacing::Weekly:
        return "Weekly";
    case Spacing::Monthly:
        return "Monthly";
    case Spacing::Quarterly:
        return "Quarterly";
    }
    return "";
}

// Must agree with the dates datesOf makes: 260 is 52 weeks of five weekdays.
int periodsPerYear(Spacing s) {
    switch (s) {
    case Spacing::Daily:
        return 260;
    case Spacing::Weekly:
        return 52;
    case Spacing::Monthly:
        return 12;
    case Spacing::Quarterly:
        return 4;
    }
    return 12;
}

QJsonArray jsonOf(const QList<double>& values) {
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// The plus flag writes a sign for gains too: 0.25 with two decimals becomes "+0.25".
QString signedText(double v, int decimals) { return QString::asprintf("%+.*f", decimals, v); }

// One series document of the shape the sheets' rows and the indicator chart read.
QJsonObject seriesObject(const QString& name, const Shape& s, const DocumentClock& clock) {
    // The name seeds the numbers. An indicator passes its slug and a table row its path, symbol
    // and label, so rows with the same label in two tables get their own histories.
    const QByteArray bytes = name.toUtf8();
    const uint64_t key = docnoise::keyOf(bytes.constData());
    const QList<double> spark = historyOf(key, s, clock);
    const double last = spark.last();
    const double prior = spark[spark.size() - 2];
    // Taken in UTC, so the dates don't depend on the time zone of the machine running this.
    const QDate today = QDateTime::fromMSecsSinceEpoch(clock.nowMs, Qt::UTC).date();
    // "mom" holds the change since the previous print whatever the spacing, and the code in
    // "mom_str" tells which it is. With 4.33 after 4.31, a weekly series sends 0.02 and "+0.02
    // WoW".
    QJsonObject o{
        {QStringLiteral("value"), last},
        {QStringLiteral("data_state"), QStringLiteral("live")},
        {QStringLiteral("decimals"), s.decimals},
        {QStringLiteral("mom"), docnoise::rounded(last - prior, s.decimals)},
        {QStringLiteral("mom_str"),
         signedText(last - prior, s.decimals) + QLatin1Char(' ') + QLatin1String(cadenceCode(s.spacing))},
        {QStringLiteral("sub"), QStringLiteral("%1 · seasonally adjusted").arg(QLatin1String(cadenceWord(s.spacing)))},
        {QStringLiteral("up_is_good"), s.upIsGood},
        {QStringLiteral("spark"), jsonOf(spark)}};
    if (s.dollars)
        o.insert(QStringLiteral("prefix"), QStringLiteral("$"));
    // Looks at the first character, so a series without a unit leaves "suffix" out rather than
    // sending an empty one.
    if (*s.unit)
        o.insert(QStringLiteral("suffix"), QLatin1String(s.unit));
    const int year = periodsPerYear(s.spacing);
    // The comparison is strict because the print a year back sits at size - 1 - year: for 60
    // monthly prints that is index 47 against 59. A daily series of exactly 260 prints is one
    // short and sends no yearly change, and percent series send none either.
    if (!s.percent && spark.size() > year)
        o.insert(QStringLiteral("yoy_pct"),
                 docnoise::rounded((last / spark[spark.size() - 1 - year] - 1.0) * 100.0, 2));
    double sum = 0;
    const qsizetype tail = std::min<qsizetype>(3, spark.size());
    for (qsizetype i = spark.size() - tail; i < spark.size(); ++i)
        sum += spark[i];
    o.insert(QStringLiteral("avg"), docnoise::rounded(sum / double(tail), s.decimals));
    o.insert(QStringLiteral("avg_label"), QStringLiteral("3M AVG"));
    // Five years of prints, or all of them if there are fewer, so the iterator below can't start
    // before the list: a quarterly series looks at the last 20 of its 40.
    const qsizetype window = std::min<qsizetype>(spark.size(), 5 * year);
    const auto [lo, hi] = std::minmax_element(spark.end() - window, spark.end());
    o.insert(QStringLiteral("range_lo"), *lo);
    o.insert(QStringLiteral("range_hi"), *hi);
    o.insert(QStringLiteral("range_label"), QStringLiteral("5Y"));
    // One date for each point, so that index i of "spark_dates" belongs to index i of "spark".
    // They are worked out for undated series too, because "as_of" needs the last one.
    const QList<QDate> dates = datesOf(s.spacing, today, int(spark.size()));
    const QString dateFormat = s.monthText ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd");
    o.insert(QStringLiteral("as_of"), dates.last().toString(dateFormat));
    if (s.dated) {
        QJsonArray texts;
        for (const QDate& d : dates)
            texts.append(d.toString(dateFormat));
        o.insert(QStringLiteral("spark_dates"), texts);
    }
    if (s.extras > 0) {
        QJsonArray extras;
        for (int e = 0; e < s.extras; ++e) {
            // Each compare line begins as a copy of the main one, so it has the same length and
            // shares its dates.
            QList<double> line = spark;
            // Scales the copy by 0.90 for the first line, 0.95 for the second and so on up to 1.20
            // for a seventh, then adds a wave of 2 % of the level whose period and phase change
            // with e, so the lines don't run in parallel.
            for (qsizetype i = 0; i < line.size(); ++i)
                line[i] = docnoise::rounded(line[i] * (0.9 + 0.05 * e) + 0.02 * s.level * std::sin(i / (5.0 + e) + e),
                                            s.decimals);
            extras.append(QJsonObject{{QStringLiteral("label"), QStringLiteral("Compare %1").arg(e + 1)},
                                      {QStringLiteral("spark"), jsonOf(line)}});
        }
        o.insert(QStringLiteral("extras"), extras);
        o.insert(QStringLiteral("primary_label"), QStringLiteral("Headline"));
    }
    return o;
}

// Null tells macroDocumentFor that the path is no table, and it goes on to try the indicators.
const BulkTable* bulkTableFor(const QString& path) {
    for (const BulkTable& t : kBulkTables)
        if (path == QLatin1String(t.path))
            return &t;
    return nullptr;
}

QByteArray bulkJson(const BulkTable& table, const DocumentClock& clock) {
    // The pin-risk table is about the symbol asked for.
    const QString symbol = clock.query.queryItemValue(QStringLiteral("symbol")).toUpper();
    QJsonArray rows;
    // In "CREDIT:Revolving credit|Auto loans" the part before the colon is the group, and the rest
    // splits into two labels.
    for (const QString& section : QString::fromUtf8(table.rows).split(QLatin1Char(';'))) {
        const QString group = section.section(QLatin1Char(':'), 0, 0);
        for (const QString& label : section.section(QLatin1Char(':'), 1).split(QLatin1Char('|'))) {
            // The symbol goes into the hashed name, so a table asked for with another symbol gets
            // other numbers.
            const QString name = QLatin1String(table.path) + QLatin1Char('/') + symbol + label;
            // What survives from the hashed shape is upIsGood and, for rows not in percent, the
            // level. The lines below set the rest so that all rows of a table line up.
            Shape s = shapeOf(name);
            s.spacing = Spacing::Monthly;
            // Three years of months, enough for the yearly change in seriesObject.
            s.points = 36;
            s.dated = true;
            s.monthText = false;
            // A rate, a share or a utilisation reads in percent whatever its table holds.
            s.percent = table.percent || label.contains(QLatin1String("rate")) ||
                        label.contains(QLatin1String("share")) || label.contains(QLatin1String("Utilization")) ||
                        label.contains(QLatin1String("fill"));
            s.dollars = !s.percent && label.contains(QLatin1String("Friday"));
            s.unit = s.percent ? "%" : "";
            s.extras = 0;
            // Worked out again because percent may have just changed from what shapeOf chose.
            s.decimals = s.percent ? 2 : s.level > 1000 ? 0 : 1;
            // The level from shapeOf may be in the thousands if the name didn't look like a rate
            // there, so a percent row draws a new one: 0.5 for a draw of 0, 6.5 for a draw of 1.
            if (s.percent)
                s.level = 0.5 + 6.0 * docnoise::unit(docnoise::keyOf(name.toUtf8().constData()), 3);
            // Looked up by label, not by the hashed name, and last, so that a known level replaces
            // the drawn one.
            if (const Anchor* a = anchorIn(kRowAnchors, label))
                anchor(s, *a);
            QJsonObject row = seriesObject(name, s, clock);
            row.insert(QStringLiteral("group"), group);
            row.insert(QStringLiteral("label"), label);
            rows.append(row);
        }
    }
    // The table's "as_of" is the current UTC date, while each row carries the date of its own
    // latest print.
    return compactJson(QJsonObject{
        {QStringLiteral("rows"), rows},
        {QStringLiteral("as_of"), QDateTime::fromMSecsSinceEpoch(clock.nowMs, Qt::UTC).date().toString(Qt::ISODate)}});
}

} // namespace

QStringList macroIndicatorSlugs() {
    QStringList slugs;
    for (const char* s : kIndicatorSlugs)
        slugs.append(QLatin1String(s));
    return slugs;
}

QStringList macroBulkTablePaths() {
    QStringList paths;
    for (const BulkTable& t : kBulkTables)
        paths.append(QLatin1String(t.path));
    return paths;
}

// Doesn't check the slug: any text gets a plausible series. macroDocumentFor does the check before
// it calls this.
QByteArray indicatorJson(const QString& slug, const DocumentClock& clock) {
    return compactJson(seriesObject(slug, shapeOf(slug), clock));
}

// Answers nullopt for a path that is neither a table nor a listed indicator, so the caller can
// tell "not mine" from a document.
std::optional<QByteArray> macroDocumentFor(const QString& path, const DocumentClock& clock) {
    // Drops the query, which would otherwise spoil the exact matches; the symbol is read from
    // clock.query instead.
    const QString bare = QUrl(path).path();
    if (const BulkTable* table = bulkTableFor(bare))
        return bulkJson(*table, clock);
    const QLatin1String prefix("/api/panels/");
    if (!bare.startsWith(prefix))
        return std::nullopt;
    const QString slug = bare.mid(prefix.size());
    // Only listed slugs are answered, so a mistyped path gets no made-up series.
    for (const char* known : kIndicatorSlugs)
        if (slug == QLatin1String(known))
            return indicatorJson(slug, clock);
    return std::nullopt;
}

} // namespace quorvane::standin
