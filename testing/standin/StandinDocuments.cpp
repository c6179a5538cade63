// The table of generated documents and their noise; see StandinDocuments.h.
#include "StandinDocuments.h"

#include <QUrl>

#include <cmath>
#include <numbers>

namespace quorvane::standin {

namespace {

// Serves as the routing table from service path to generator function, and holds the noise
// functions the generators draw on. A lookup reduces the requested path to its bare form, scans
// the rows in order and hands back a pointer to the matching row, whose function the caller then
// runs with a clock. The tape rows use the same index for the path and the template argument, so a
// row cannot pair one tape's path with another tape's document. Nothing here keeps mutable state:
// each noise value depends on its arguments alone, so generators may run in any order and still
// repeat their figures.
constexpr GeneratedDocument kDocuments[] = {
    {"/api/news", &newsJson},
    {"/api/panels/correlation-matrix", &correlationMatrixJson},
    {"/api/panels/fx-matrix", &fxMatrixJson},
    {"/api/panels/sector-rotation", &sectorRotationJson},
    {"/api/panels/etf-flows", &etfFlowsJson},
    {"/api/panels/credit-spreads", &creditSpreadsJson},
    {"/api/panels/fed-funding", &fedFundingJson},
    {"/api/panels/nyfed-rrp", &nyfedRrpJson},
    {"/api/panels/net-liquidity", &netLiquidityJson},
    {"/api/panels/central-banks", &centralBanksJson},
    {"/api/panels/regulatory", &regulatoryJson},
    {"/api/panels/bank-stress", &bankStressJson},
    {"/api/panels/cds", &cdsJson},
    {"/api/panels/ofr-fsi", &financialStressJson},
    {"/api/panels/treasury-fiscal", &treasuryFiscalJson},
    {"/api/panels/tips-breakeven", &tipsBreakevenJson},
    {"/api/panels/treasury-auctions", &treasuryAuctionsJson},
    {"/api/panels/yield-curve", &yieldCurveJson},
    {"/api/panels/yield-spreads", &yieldSpreadsJson},
    {"/api/panels/inflation-monitor", &inflationMonitorJson},
    {"/api/panels/fx-swap-lines", &fxSwapLinesJson},
    {"/api/panels/debt-composition", &debtCompositionJson},
    {"/api/panels/treasury-buybacks", &treasuryBuybacksJson},
    {"/api/panels/bank-financials", &bankFinancialsJson},
    {"/live/kelvox", &kelvoxJson},
    {"/api/panels/national-activity", &nationalActivityJson},
    {"/api/panels/gdp-nowcast", &gdpNowcastJson},
    {"/api/panels/jobless-claims", &joblessClaimsJson},
    {"/api/panels/consumer-pulse", &consumerPulseJson},
    {"/api/panels/industrial-production", &industrialProductionJson},
    {"/api/panels/product-supplied", &productSuppliedJson},
    {"/api/panels/business-pulse", &businessPulseJson},
    {"/api/panels/jolts", &joltsJson},
    {"/api/panels/bank-credit", &bankCreditJson},
    {"/api/panels/loan-delinquency", &loanDelinquencyJson},
    {"/api/panels/money-supply", &moneySupplyJson},
    {"/api/panels/oecd-cli", &oecdCliJson},
    {"/api/panels/confidence-heatmap", &confidenceHeatmapJson},
    {"/api/panels/economic-surprise", &economicSurpriseJson},
    {"/api/panels/chokepoints", &chokepointsJson},
    {"/api/panels/intl-macro", &intlMacroJson},
    {"/api/panels/brazil-focus", &brazilFocusJson},
    {"/api/panels/eu-macro", &euMacroJson},
    {"/api/panels/financials", &financialsJson},
    {"/api/panels/stock-scorecard", &stockScorecardJson},
    {"/api/panels/stock-screener", &filingScreenerJson},
    {"/api/panels/corporate-blueprint", &corporateBlueprintJson},
    {"/api/panels/institutional-holdings", &institutionalHoldingsJson},
    {"/api/panels/company-relationships", &companyRelationshipsJson},
    {"/api/panels/security-master", &securityMasterJson},
    {"/api/panels/analyst-ratings", &analystRatingsJson},
    {"/api/panels/dark-pool", &darkPoolJson},
    {"/api/panels/wiki-buzz", &wikiBuzzJson},
    {"/api/panels/fundamentals", &fundamentalsJson},
    {"/api/panels/peer-comparison", &peerComparisonJson},
    {"/api/panels/capital-returns", &capitalReturnsJson},
    {"/api/panels/insider-activity", &insiderActivityJson},
    {"/api/panels/filing-diff", &filingDiffJson},
    {"/api/panels/fund-holdings", &fundHoldingsJson},
    {"/api/panels/regsho", &regShoJson},
    {"/api/panels/put-call-ratio", &putCallRatioJson},
    {"/api/panels/cot-report", &cotReportJson},
    {"/api/panels/short-volume", &shortVolumeJson},
    {"/api/panels/ftd", &ftdJson},
    {"/api/panels/short-interest", &shortInterestJson},
    {"/api/panels/activist-stakes", &activistStakesJson},
    {kFilingTapePaths[0], &filingTapeDocument<0>},
    {kFilingTapePaths[1], &filingTapeDocument<1>},
    {kFilingTapePaths[2], &filingTapeDocument<2>},
    {kFilingTapePaths[3], &filingTapeDocument<3>},
    {kFilingTapePaths[4], &filingTapeDocument<4>},
    {kFilingTapePaths[5], &filingTapeDocument<5>},
    {kFilingTapePaths[6], &filingTapeDocument<6>},
    {kFilingTapePaths[7], &filingTapeDocument<7>},
    {kFilingTapePaths[8], &filingTapeDocument<8>},
    {kFilingTapePaths[9], &filingTapeDocument<9>},
    {kFilingTapePaths[10], &filingTapeDocument<10>},
    {kFilingTapePaths[11], &filingTapeDocument<11>},
    {kFilingTapePaths[12], &filingTapeDocument<12>},
    {kAwardTapePaths[0], &awardTapeDocument<0>},
    {kAwardTapePaths[1], &awardTapeDocument<1>},
    {kAwardTapePaths[2], &awardTapeDocument<2>},
    {kAwardTapePaths[3], &awardTapeDocument<3>},
    {kAwardTapePaths[4], &awardTapeDocument<4>},
    {kAwardTapePaths[5], &awardTapeDocument<5>},
    {kAwardTapePaths[6], &awardTapeDocument<6>},
    {"/api/panels/world-map/worldbank", &worldMapWorldBankJson},
    {"/api/panels/world-map/events", &worldMapEventsJson},
    {"/api/panels/world-map/earthquakes", &worldMapQuakesJson},
    {"/api/panels/world-map/storms", &worldMapStormsJson},
    {"/api/panels/world-map/wildfires", &worldMapFiresJson},
    {"/api/panels/world-map/volcanoes", &worldMapVolcanoesJson},
    {"/api/panels/world-map/vessels", &worldMapVesselsJson},
    {"/api/panels/world-map/sanctioned-vessels", &worldMapSanctionedVesselsJson},
    {"/api/panels/world-map/sanctions-events", &worldMapSanctionEventsJson},
    {"/api/panels/world-map/rates", &worldMapRatesJson},
    {"/api/panels/world-map/co2", &worldMapCo2Json},
    {"/api/panels/world-map/space-weather", &worldMapSpaceWeatherJson},
    {"/api/panels/world-map/enso", &worldMapEnsoJson},
    {"/api/panels/world-map/gas-storage", &worldMapGasJson},
    {"/api/panels/world-map/cot", &worldMapCotJson},
    {"/api/panels/world-map/flights", &worldMapFlightsJson},
    {"/api/panels/world-map/buoys", &worldMapBuoysJson},
    {"/api/panels/world-map/storm-reports", &worldMapStormReportsJson},
    {"/api/panels/world-map/metar", &worldMapMetarJson},
    {"/api/panels/world-map/river-gauges", &worldMapRiverGaugesJson},
    {"/api/panels/world-map/tide-stations", &worldMapTideStationsJson},
    {"/api/panels/world-map/eonet", &worldMapEonetJson},
    {"/api/panels/world-map/tsunamis", &worldMapTsunamisJson},
    {"/api/panels/world-map/drought", &worldMapDroughtJson},
    {"/api/panels/world-map/alerts", &worldMapWxAlertsJson},
};

// The SplitMix64 step. Each operation can be undone modulo 2^64, so two different inputs never
// give the same output. The addition comes first because the shifts and multiplications alone
// would leave zero at zero.
uint64_t splitmix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

// The span views a table with static storage, so it stays valid for the whole run and needs no
// owner.
std::span<const GeneratedDocument> generatedDocuments() { return kDocuments; }

const GeneratedDocument* generatedDocumentFor(const QString& path) {
    // Parsing as a URL drops the query, so "/api/panels/financials?symbol=NVDA" is looked up as
    // "/api/panels/financials".
    const QString bare = QUrl(path).path();
    // The match is exact and case-sensitive, so a trailing slash misses. If a path were listed
    // twice, the first row would answer.
    for (const GeneratedDocument& d : kDocuments)
        if (bare == QLatin1String(d.path))
            return &d;
    return nullptr;
}

namespace docnoise {

// Nesting makes the order of the arguments count, unlike a plain xor, where swapped or equal
// inputs would collide or cancel. With two arguments held fixed, changing the third always changes
// the result.
uint64_t mix(uint64_t a, uint64_t b, uint64_t c) { return splitmix(a ^ splitmix(b ^ splitmix(c))); }

// The shift keeps the top 53 bits, which a double holds exactly, and the factor 2^-53 scales them,
// so the largest result is 1 - 2^-53. Converting all 64 bits could round up to exactly 1.0.
double unit(uint64_t seed, uint64_t a, uint64_t b) { return double(mix(seed, a, b) >> 11) * 0x1.0p-53; }

// 64-bit FNV-1a over the bytes up to the terminator, so the text must not be null. An empty text
// returns the starting value.
uint64_t keyOf(const char* text) {
    uint64_t h = 14695981039346656037ULL;
    // The cast to unsigned char keeps bytes above 127 from being sign-extended where char is
    // signed, so a key is the same on every platform.
    for (const char* p = text; *p; ++p)
        h = (h ^ uint64_t(static_cast<unsigned char>(*p))) * 1099511628211ULL;
    return h;
}

// Sums three sine waves with periods of 9 days, 2.3 hours and 170 seconds. It reads no earlier
// value, so any moment can be computed directly.
double drift(uint64_t seed, uint64_t key, int64_t nowMs) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const double t = double(nowMs);
    // The phase is a fraction of a full turn drawn from seed, key and salt. Distinct salts keep
    // the three waves from starting together, and distinct keys keep two figures from moving in
    // step.
    const auto wave = [&](double periodMs, uint64_t salt) {
        return std::sin(kTwoPi * (t / periodMs + unit(seed, key, salt)));
    };
    // The weights add up to 1, which is what bounds the result to [-1, 1]; keep that sum when
    // changing one. The fastest wave can swing by 0.3 in 85 seconds, half its period.
    return 0.55 * wave(9.0 * 86400000.0, 1) + 0.3 * wave(2.3 * 3600000.0, 2) + 0.15 * wave(170000.0, 3);
}

// Negative decimals round to the left of the point: with -3 the scale is 0.001, and 2751400
// becomes 2751000.
double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3 at zero decimals.
    return std::round(value * scale) / scale;
}

} // namespace docnoise

} // namespace quorvane::standin
