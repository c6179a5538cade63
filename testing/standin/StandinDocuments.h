// The service documents the stand-in makes rather than reads: each panel path is answered by a
// small seeded generator over the stand-in's clock, ahead of the fixture folder, so a panel
// opened against the stand-in shows live-looking data that drifts from one refresh to the
// next. The same seed and time always give the same bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvane::standin {

struct DocumentClock {
    uint64_t seed = 1;
    int64_t nowMs = 0;
    // The request's query, for the documents that answer about what was asked (a company, a
    // screen); empty when a generator is called without a request.
    QUrlQuery query = {};
};

using DocumentGenerator = QByteArray (*)(const DocumentClock&);

struct GeneratedDocument {
    const char* path; // the service path, without a query
    DocumentGenerator make;
};

// Every generated path, one row each.
std::span<const GeneratedDocument> generatedDocuments();
// The row answering a service path (its query is ignored); null when the path is not generated.
const GeneratedDocument* generatedDocumentFor(const QString& path);

// The generators (one source file each).
QByteArray newsJson(const DocumentClock& clock);              // "/api/news"
QByteArray correlationMatrixJson(const DocumentClock& clock); // "/api/panels/correlation-matrix"
QByteArray fxMatrixJson(const DocumentClock& clock);          // "/api/panels/fx-matrix"
QByteArray sectorRotationJson(const DocumentClock& clock);    // "/api/panels/sector-rotation"
QByteArray etfFlowsJson(const DocumentClock& clock);          // "/api/panels/etf-flows"
QByteArray creditSpreadsJson(const DocumentClock& clock);     // "/api/panels/credit-spreads"
QByteArray fedFundingJson(const DocumentClock& clock);        // "/api/panels/fed-funding"
QByteArray nyfedRrpJson(const DocumentClock& clock);          // "/api/panels/nyfed-rrp"
QByteArray netLiquidityJson(const DocumentClock& clock);      // "/api/panels/net-liquidity"
QByteArray centralBanksJson(const DocumentClock& clock);      // "/api/panels/central-banks"
QByteArray regulatoryJson(const DocumentClock& clock);        // "/api/panels/regulatory"
QByteArray bankStressJson(const DocumentClock& clock);        // "/api/panels/bank-stress"
QByteArray cdsJson(const DocumentClock& clock);               // "/api/panels/cds"
QByteArray financialStressJson(const DocumentClock& clock);   // "/api/panels/ofr-fsi"
QByteArray treasuryFiscalJson(const DocumentClock& clock);    // "/api/panels/treasury-fiscal"
QByteArray tipsBreakevenJson(const DocumentClock& clock);     // "/api/panels/tips-breakeven"
QByteArray treasuryAuctionsJson(const DocumentClock& clock);  // "/api/panels/treasury-auctions"
QByteArray yieldCurveJson(const DocumentClock& clock);        // "/api/panels/yield-curve"
QByteArray yieldSpreadsJson(const DocumentClock& clock);      // "/api/panels/yield-spreads"
QByteArray inflationMonitorJson(const DocumentClock& clock);  // "/api/panels/inflation-monitor"
QByteArray fxSwapLinesJson(const DocumentClock& clock);       // "/api/panels/fx-swap-lines"
QByteArray debtCompositionJson(const DocumentClock& clock);   // "/api/panels/debt-composition"
QByteArray treasuryBuybacksJson(const DocumentClock& clock);  // "/api/panels/treasury-buybacks"
QByteArray bankFinancialsJson(const DocumentClock& clock);    // "/api/panels/bank-financials"
QByteArray kelvoxJson(const DocumentClock& clock);            // "/live/kelvox"
// The pulse documents (StandinPulse.cpp): one envelope around each slug's members.
QByteArray nationalActivityJson(const DocumentClock& clock);     // "/api/panels/national-activity"
QByteArray gdpNowcastJson(const DocumentClock& clock);           // "/api/panels/gdp-nowcast"
QByteArray joblessClaimsJson(const DocumentClock& clock);        // "/api/panels/jobless-claims"
QByteArray consumerPulseJson(const DocumentClock& clock);        // "/api/panels/consumer-pulse"
QByteArray industrialProductionJson(const DocumentClock& clock); // "/api/panels/industrial-production"
QByteArray productSuppliedJson(const DocumentClock& clock);      // "/api/panels/product-supplied"
QByteArray businessPulseJson(const DocumentClock& clock);        // "/api/panels/business-pulse"
QByteArray joltsJson(const DocumentClock& clock);                // "/api/panels/jolts"
QByteArray bankCreditJson(const DocumentClock& clock);           // "/api/panels/bank-credit"
QByteArray loanDelinquencyJson(const DocumentClock& clock);      // "/api/panels/loan-delinquency"
QByteArray moneySupplyJson(const DocumentClock& clock);          // "/api/panels/money-supply"
// The economy desk's country boards (StandinEconomyBoards.cpp).
QByteArray oecdCliJson(const DocumentClock& clock);           // "/api/panels/oecd-cli"
QByteArray confidenceHeatmapJson(const DocumentClock& clock); // "/api/panels/confidence-heatmap"
QByteArray economicSurpriseJson(const DocumentClock& clock);  // "/api/panels/economic-surprise"
QByteArray chokepointsJson(const DocumentClock& clock);       // "/api/panels/chokepoints"
QByteArray intlMacroJson(const DocumentClock& clock);         // "/api/panels/intl-macro"
QByteArray brazilFocusJson(const DocumentClock& clock);       // "/api/panels/brazil-focus"
QByteArray euMacroJson(const DocumentClock& clock);           // "/api/panels/eu-macro"
// The company filings documents echo the company asked for ("symbol", NVDA when absent); a
// futures or crypto symbol has no filings and gets "no_filer".
QByteArray financialsJson(const DocumentClock& clock);             // "/api/panels/financials"
QByteArray stockScorecardJson(const DocumentClock& clock);         // "/api/panels/stock-scorecard"
QByteArray filingScreenerJson(const DocumentClock& clock);         // "/api/panels/stock-screener"
QByteArray corporateBlueprintJson(const DocumentClock& clock);     // "/api/panels/corporate-blueprint"
QByteArray institutionalHoldingsJson(const DocumentClock& clock);  // "/api/panels/institutional-holdings"
QByteArray companyRelationshipsJson(const DocumentClock& clock);   // "/api/panels/company-relationships"
// The company research documents (StandinResearch.cpp), about the symbol asked for.
QByteArray securityMasterJson(const DocumentClock& clock);  // "/api/panels/security-master"
QByteArray analystRatingsJson(const DocumentClock& clock);  // "/api/panels/analyst-ratings"
QByteArray darkPoolJson(const DocumentClock& clock);        // "/api/panels/dark-pool"
QByteArray wikiBuzzJson(const DocumentClock& clock);        // "/api/panels/wiki-buzz"
QByteArray fundamentalsJson(const DocumentClock& clock);    // "/api/panels/fundamentals"
QByteArray peerComparisonJson(const DocumentClock& clock);  // "/api/panels/peer-comparison"
QByteArray capitalReturnsJson(const DocumentClock& clock);  // "/api/panels/capital-returns"
QByteArray insiderActivityJson(const DocumentClock& clock); // "/api/panels/insider-activity"
QByteArray filingDiffJson(const DocumentClock& clock);      // "/api/panels/filing-diff"
// The roster of 13F funds, or with "cik" one fund's book.
QByteArray fundHoldingsJson(const DocumentClock& clock); // "/api/panels/fund-holdings"

// The market-wide positioning documents (StandinPositioning.cpp).
QByteArray regShoJson(const DocumentClock& clock);        // "/api/panels/regsho"
QByteArray putCallRatioJson(const DocumentClock& clock);  // "/api/panels/put-call-ratio"
QByteArray cotReportJson(const DocumentClock& clock);     // "/api/panels/cot-report"
QByteArray shortVolumeJson(const DocumentClock& clock);   // "/api/panels/short-volume"
QByteArray ftdJson(const DocumentClock& clock);           // "/api/panels/ftd"
QByteArray shortInterestJson(const DocumentClock& clock); // "/api/panels/short-interest"

// The filings tapes and the awards tapes (StandinFilingTapes.cpp): one generator each over its
// list of tapes, in the catalog's order (a test holds the lists to the catalog), and the
// activist 13D stakes.
inline constexpr const char* kFilingTapePaths[] = {
    "/api/panels/going-private",      "/api/panels/late-filers",         "/api/panels/tender-offers",
    "/api/panels/passive-stakes",     "/api/panels/drug-shortages",      "/api/panels/tariff-tape",
    "/api/panels/buyback-filings",    "/api/panels/spinoff-filings",     "/api/panels/bond-issuance",
    "/api/panels/bankruptcy-filings", "/api/panels/restatement-filings", "/api/panels/going-concern",
    "/api/panels/material-weakness",
};
inline constexpr const char* kAwardTapePaths[] = {
    "/api/panels/federal-contracts",   "/api/panels/defense-contracts",  "/api/panels/federal-grants",
    "/api/panels/nasa-contracts",      "/api/panels/transport-contracts", "/api/panels/homeland-contracts",
    "/api/panels/health-contracts",
};
// The document of the tape at a path of the lists above (an unknown path gets an empty tape).
QByteArray filingTapeJson(const char* path, const DocumentClock& clock);
QByteArray awardTapeJson(const char* path, const DocumentClock& clock);
template <std::size_t I>
QByteArray filingTapeDocument(const DocumentClock& clock) {
    return filingTapeJson(kFilingTapePaths[I], clock);
}
template <std::size_t I>
QByteArray awardTapeDocument(const DocumentClock& clock) {
    return awardTapeJson(kAwardTapePaths[I], clock);
}
QByteArray activistStakesJson(const DocumentClock& clock); // "/api/panels/activist-stakes"

// The world map's live feeds (StandinWorldMap.cpp); its "/map-data/" files are fixtures.
QByteArray worldMapWorldBankJson(const DocumentClock& clock); // "/api/panels/world-map/worldbank"
QByteArray worldMapEventsJson(const DocumentClock& clock); // "/api/panels/world-map/events"
QByteArray worldMapQuakesJson(const DocumentClock& clock); // "/api/panels/world-map/earthquakes"
QByteArray worldMapStormsJson(const DocumentClock& clock); // "/api/panels/world-map/storms"
QByteArray worldMapFiresJson(const DocumentClock& clock); // "/api/panels/world-map/wildfires"
QByteArray worldMapVolcanoesJson(const DocumentClock& clock); // "/api/panels/world-map/volcanoes"
QByteArray worldMapVesselsJson(const DocumentClock& clock); // "/api/panels/world-map/vessels"
QByteArray worldMapSanctionedVesselsJson(const DocumentClock& clock); // "/api/panels/world-map/sanctioned-vessels"
QByteArray worldMapSanctionEventsJson(const DocumentClock& clock); // "/api/panels/world-map/sanctions-events"
QByteArray worldMapRatesJson(const DocumentClock& clock); // "/api/panels/world-map/rates"
QByteArray worldMapCo2Json(const DocumentClock& clock); // "/api/panels/world-map/co2"
QByteArray worldMapSpaceWeatherJson(const DocumentClock& clock); // "/api/panels/world-map/space-weather"
QByteArray worldMapEnsoJson(const DocumentClock& clock); // "/api/panels/world-map/enso"
QByteArray worldMapGasJson(const DocumentClock& clock); // "/api/panels/world-map/gas-storage"
QByteArray worldMapCotJson(const DocumentClock& clock); // "/api/panels/world-map/cot"
QByteArray worldMapFlightsJson(const DocumentClock& clock); // "/api/panels/world-map/flights"
QByteArray worldMapBuoysJson(const DocumentClock& clock); // "/api/panels/world-map/buoys"
QByteArray worldMapStormReportsJson(const DocumentClock& clock); // "/api/panels/world-map/storm-reports"
QByteArray worldMapMetarJson(const DocumentClock& clock); // "/api/panels/world-map/metar"
QByteArray worldMapRiverGaugesJson(const DocumentClock& clock); // "/api/panels/world-map/river-gauges"
QByteArray worldMapTideStationsJson(const DocumentClock& clock); // "/api/panels/world-map/tide-stations"
QByteArray worldMapEonetJson(const DocumentClock& clock); // "/api/panels/world-map/eonet"
QByteArray worldMapTsunamisJson(const DocumentClock& clock); // "/api/panels/world-map/tsunamis"
QByteArray worldMapDroughtJson(const DocumentClock& clock); // "/api/panels/world-map/drought"
QByteArray worldMapWxAlertsJson(const DocumentClock& clock); // "/api/panels/world-map/alerts"

// Deterministic noise for the generators.
namespace docnoise {
// A well-mixed 64-bit value of its inputs.
uint64_t mix(uint64_t a, uint64_t b = 0, uint64_t c = 0);
// Uniform in [0, 1).
double unit(uint64_t seed, uint64_t a, uint64_t b = 0);
// A key for a text (a symbol, a currency).
uint64_t keyOf(const char* text);
// A smooth wander in [-1, 1]: slow swings over days with faster ripples over minutes, so
// a value moves between refreshes and still looks like a market.
double drift(uint64_t seed, uint64_t key, int64_t nowMs);
// Rounds to a number of decimals, so documents carry the precision a service would send.
double rounded(double value, int decimals);
} // namespace docnoise

} // namespace quorvane::standin
