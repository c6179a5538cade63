// The 248 catalog entries, in the order the menus list them, as one table. Table-driven
// entries name only what differs from the defaults: the slug when the key's hyphen form would
// read badly, and the menu text or heading when they are not the title with a mnemonic on its
// first letter or the title in capitals.
#include "panels/CatalogEntries.h"

namespace quorvane {
namespace {

using R = CatalogRegistrar;
using B = BespokePanel;

// Holds one menu entry as plain constant data, which buildEntries() later turns into a
// QString-based CatalogEntryTexts. Rows fall into two kinds, split by registrar: table-driven rows
// derive their endpoint and heading from the fields here, while bespoke rows take them from
// bulkSheetFor(), seriesSheetFor() or edgarSheetFor(), or fall back to the title. The table uses
// positional aggregate initialisation, so a new field goes at the end or every row has to be
// edited; swapping two of the const char* fields would still compile and silently mix up texts.
struct CatalogRow {
    // Drives two derivations, so renaming a key is not cosmetic. On a table-driven row without a
    // slug it becomes the last part of the endpoint, and on a bulk sheet it is the lookup key into
    // kBulkSheets, which must be renamed with it. Keep it ASCII, because bulkSheetFor() compares
    // it as Latin-1.
    const char* key;
    // UTF-8 text with single ampersands; escaping for menus happens later. Titles are not unique:
    // ratesBoard and ratesTable are both "Rates & Curve Table", so code that has to identify an
    // entry should use the key.
    const char* title;
    // An explicit text is used exactly as written, so it must already be in menu form: "Frei&ght
    // && Trade (table)" puts the mnemonic on the g and shows one literal ampersand. It may also
    // leave the mnemonic out, as "Credit Board (table)" does.
    const char* menuText; // null: the title with a mnemonic on its first letter
    // The three rows without a category are laborSheet, ratesBoard and inflationBoard. Each has a
    // categorised counterpart, laborTable, ratesTable and inflationTable, with the same title,
    // menu text and endpoint, so an edit to one of a pair usually belongs in both.
    const char* category; // "" for none
    // Only the final path segment, without the "/api/panels/" prefix that buildEntries() adds. It
    // is joined on unescaped, so keep to characters that are valid in a URL path.
    const char* slug;     // null: hyphenSlug(key); always null for bespoke entries
    // Read for table-driven rows only; on a bespoke row a value here would have no effect.
    // Explicit headings allow what capitals cannot give, such as the mixed case in "EURO-AREA HICP
    // (YoY)" or the shortened "REAL DISP. INCOME".
    const char* heading;  // null: the title in capitals
    // Selects the branch in buildEntries(): Bespoke goes one way, while Fred, Edgar and Award are
    // handled alike there and differ only in the value passed on to the entry.
    R registrar;
    // Must agree with registrar: a real panel when registrar is Bespoke, and None otherwise.
    // Nothing enforces this at compile time, so check both values when adding or converting a row.
    B bespoke;
};

// Blocks in order: 34 bespoke, 34 indicator charts, 13 filings tapes, 2 filings sheets,
// 62 indicator charts, 7 awards tapes, 96 indicator charts.
constexpr CatalogRow kCatalogRows[] = {
    {"calloutLog", "Veylor Call-outs", "Veylor &Call-outs (what she called, time and price)", "Workflow", nullptr,
     nullptr, R::Bespoke, B::CalloutLog},
    {"hedgeTape", "Hedge Tape", "&Hedge Tape (model-implied dealer hedging)", "Options", nullptr, nullptr, R::Bespoke,
     B::HedgeTape},
    {"trialSetbacks", "Trial Setbacks", "Trial Setbac&ks (terminated / suspended)", "Catalysts", nullptr, nullptr,
     R::Bespoke, B::TrialSetbacks},
    {"jolts", "Labor Turnover", "Labor T&urnover (JOLTS / Beveridge)", "Growth", nullptr, nullptr, R::Bespoke,
     B::Jolts},
    {"laborSheet", "Labor Market Table", "Labor &Market (table)", "", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"consumerSheet", "Consumer Desk", "&Consumer Desk (table)", "Global", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"agSheet", "Ag Balance Desk", "&Ag Balance Desk (table)", "Global", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"ratesBoard", "Rates & Curve Table", "Rates && Cur&ve (table)", "", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"inflationBoard", "CPI Components", "CPI Co&mponents (table)", "", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"creditBoard", "Credit Board", "Credit Board (table)", "Rates", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"sovereignBoard", "Sovereign Debt / GDP", "Sovereign Debt / GDP (table)", "Global", nullptr, nullptr, R::Bespoke,
     B::BulkSheet},
    {"fxCrossBoard", "EUR Cross Rates", "EUR Cross Rates (table)", "Global", nullptr, nullptr, R::Bespoke,
     B::FxCrossSheet},
    {"fiscalBalanceBoard", "Fiscal Balance / GDP", "Fiscal Balance / GDP (table)", "Global", nullptr, nullptr,
     R::Bespoke, B::BulkSheet},
    {"currentAccountBoard", "Current Account / GDP", "Current Account / GDP (table)", "Global", nullptr, nullptr,
     R::Bespoke, B::BulkSheet},
    {"marketBoard", "Euro Area — Member States", "Euro Area — Member States (table)", "Global", nullptr, nullptr,
     R::Bespoke, B::BulkSheet},
    {"emBoard", "Emerging Markets", "Emerging Markets (table)", "Global", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"powerBoard", "Power & Fuels", "Power && Fuels (table)", "Global", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"gasStorageTable", "Gas Storage vs 5Y Band", "&Gas Storage vs 5Y band (table)", "Global", nullptr, nullptr,
     R::Bespoke, B::BulkSheet},
    {"refiningTable", "US Refining Balance", "US &Refining Balance (table)", "Global", nullptr, nullptr, R::Bespoke,
     B::BulkSheet},
    {"fundingPlumbingTable", "Dealer & Funding Plumbing", "Dealer && &Funding Plumbing (table)", "Liquidity", nullptr,
     nullptr, R::Bespoke, B::BulkSheet},
    {"fundLeverageTable", "Fund Leverage", "F&und Leverage (table)", "Positioning", nullptr, nullptr, R::Bespoke,
     B::BulkSheet},
    {"freightTradeTable", "Freight & Trade", "Frei&ght && Trade (table)", "Growth", nullptr, nullptr, R::Bespoke,
     B::BulkSheet},
    {"gieStorageTable", "EU Gas Storage", "EU Gas St&orage (table)", "Global", nullptr, nullptr, R::Bespoke,
     B::BulkSheet},
    {"gexExpiries", "Gamma by Expiry", "Gamma by &Expiry (each expiry's walls and flip)", "Options", nullptr, nullptr,
     R::Bespoke, B::GexExpiries},
    {"pinRisk", "Pin Risk Calendar", "&Pin Risk Calendar (table)", "Options", nullptr, nullptr, R::Bespoke,
     B::BulkSheet},
    {"euroTable", "Euro Desk", "&Euro Desk (table)", "Global", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"ratesTable", "Rates & Curve Table", "Rates && Cur&ve (table)", "Rates", nullptr, nullptr, R::Bespoke,
     B::BulkSheet},
    {"stressTable", "Financial Stress, Decomposed", "Financial &Stress, decomposed (table)", "Liquidity", nullptr,
     nullptr, R::Bespoke, B::BulkSheet},
    {"liquidityTable", "Fed Liquidity & Risk", "Fed Li&quidity && Risk (table)", "Liquidity", nullptr, nullptr,
     R::Bespoke, B::BulkSheet},
    {"auctionsTable", "Treasury Auction Demand", "Treasury &Auction Demand (table)", "Rates", nullptr, nullptr,
     R::Bespoke, B::BulkSheet},
    {"positioningTable", "Positioning (COT)", "&Positioning — large traders (table)", "Positioning", nullptr, nullptr,
     R::Bespoke, B::BulkSheet},
    {"laborTable", "Labor Market Table", "Labor &Market (table)", "Growth", nullptr, nullptr, R::Bespoke, B::BulkSheet},
    {"inflationTable", "CPI Components", "CPI Co&mponents (table)", "Growth", nullptr, nullptr, R::Bespoke,
     B::BulkSheet},
    {"oilSheet", "Oil & Energy Desk", "Oil && Energy &Desk (sheet)", "Global", nullptr, nullptr, R::Bespoke,
     B::OilSheet},
    {"heavyTruck", "Heavy Truck Sales", "Heavy &Truck Sales (recession lead)", "Growth", "heavy-truck-sales",
     "HEAVY TRUCK SALES", R::Fred, B::None},
    {"freightTsi", "Freight Activity", nullptr, "Growth", "freight-activity", nullptr, R::Fred, B::None},
    {"durableGoods", "Durable Goods Orders", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"coreCapex", "Core Capex Orders", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"vehicleSales", "Vehicle Sales", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"savingRate", "Saving Rate", "Personal &Saving Rate", "Growth", nullptr, "PERSONAL SAVING RATE", R::Fred, B::None},
    {"stateTax", "State Tax Receipts", nullptr, "Fiscal", "state-tax-receipts", nullptr, R::Fred, B::None},
    {"corpProfits", "Corporate Profits", nullptr, "Equities", "corporate-profits", nullptr, R::Fred, B::None},
    {"ccDelinquency", "Card Delinquency", nullptr, "Credit", "credit-card-delinquency", nullptr, R::Fred, B::None},
    {"debtService", "Debt Service Ratio", nullptr, "Credit", "debt-service-ratio", nullptr, R::Fred, B::None},
    {"revolvingCredit", "Revolving Credit", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"consumerSentiment", "Consumer Sentiment", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"unemployment", "Unemployment Rate", nullptr, "Growth", "unemployment-rate", nullptr, R::Fred, B::None},
    {"payrolls", "Nonfarm Payrolls", nullptr, "Growth", "nonfarm-payrolls", nullptr, R::Fred, B::None},
    {"participation", "Participation Rate", nullptr, "Growth", "participation-rate", nullptr, R::Fred, B::None},
    {"hourlyEarnings", "Hourly Earnings", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"disposableIncome", "Disposable Income", "Disposable &Income", "Growth", nullptr, "REAL DISP. INCOME", R::Fred,
     B::None},
    {"inventorySales", "Inventory/Sales", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"capacityUtil", "Capacity Utilization", nullptr, "Growth", "capacity-utilization", nullptr, R::Fred, B::None},
    {"tradeBalance", "Trade Balance", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"mortgageDelinq", "Mortgage Delinquency", nullptr, "Credit", "mortgage-delinquency", nullptr, R::Fred, B::None},
    {"mortgageRate", "Mortgage Rate", "30-Yr Mortgage R&ate", "Rates", nullptr, "MORTGAGE RATE", R::Fred, B::None},
    {"dollarIndex", "Dollar Index", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"weeklyActivity", "Weekly Activity", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"financialConditions", "Financial Conditions", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"gasPrice", "Gasoline Price", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"weeklyHours", "Avg Weekly Hours", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"tempEmployment", "Temp Employment", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"underemployment", "U-6 Underemployment", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"consumerSpending", "Consumer Spending", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"corporateYield", "Prime Loan Rate", "&Prime Loan Rate", "Credit", nullptr, "PRIME LOAN RATE", R::Fred, B::None},
    {"creditRiskPremium", "Financial Risk", "Financial &Risk", "Credit", nullptr, "FINANCIAL RISK CONDITIONS", R::Fred,
     B::None},
    {"businessSales", "Business Sales", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"constructionSpending", "Construction Spending", "Constr&uction Spending", "Growth", nullptr, "RESI CONSTRUCTION",
     R::Fred, B::None},
    {"goingPrivate", "Going-Private", "&Going-Private Watch", "Catalysts", nullptr, "GOING-PRIVATE WATCH", R::Edgar,
     B::None},
    {"lateFilers", "Late Filers", nullptr, "Catalysts", nullptr, nullptr, R::Edgar, B::None},
    {"tenderOffers", "Tender Offers", nullptr, "Catalysts", nullptr, nullptr, R::Edgar, B::None},
    {"passiveStakes", "Passive Stakes", "&Passive Stakes (13G)", "Positioning", nullptr, "PASSIVE STAKES (13G)",
     R::Edgar, B::None},
    {"drugShortages", "Drug Shortages", nullptr, "Catalysts", nullptr, nullptr, R::Edgar, B::None},
    {"tradeActions", "Trade Actions", "&Trade Actions (Tariffs)", "Catalysts", "tariff-tape", "TRADE ACTIONS & TARIFFS",
     R::Edgar, B::None},
    {"buybackFilings", "Buyback Tape", nullptr, "Catalysts", nullptr, nullptr, R::Edgar, B::None},
    {"spinoffFilings", "Spin-off Tape", nullptr, "Catalysts", nullptr, nullptr, R::Edgar, B::None},
    {"bondIssuance", "Bond Issuance", nullptr, "Catalysts", nullptr, nullptr, R::Edgar, B::None},
    {"bankruptcyFilings", "Bankruptcy (Ch.11)", "&Bankruptcy (Ch.11)", "Distress", nullptr, "BANKRUPTCY · CH.11",
     R::Edgar, B::None},
    {"restatementFilings", "Restatements", nullptr, "Distress", nullptr, nullptr, R::Edgar, B::None},
    {"goingConcern", "Going Concern", nullptr, "Distress", nullptr, nullptr, R::Edgar, B::None},
    {"materialWeakness", "Material Weakness", nullptr, "Distress", nullptr, nullptr, R::Edgar, B::None},
    {"filingsSheet", "Filings Sheet", "&Filings Sheet (all EDGAR tapes)", "Distress", nullptr, nullptr, R::Bespoke,
     B::FilingsSheet},
    {"dealsSheet", "Deals & Flags", "&Deals && Flags (M&&A, 13G, late filers)", "Catalysts", nullptr, nullptr,
     R::Bespoke, B::DealsSheet},
    {"sovDebtUs", "US Sovereign Debt", "&US Debt/GDP", "Global", "sovereign-debt-us", "US DEBT / GDP", R::Fred,
     B::None},
    {"sovDebtJapan", "Japan Sovereign Debt", "&Japan Debt/GDP", "Global", "sovereign-debt-japan", "JAPAN DEBT / GDP",
     R::Fred, B::None},
    {"sovDebtChina", "China Sovereign Debt", "&China Debt/GDP", "Global", "sovereign-debt-china", "CHINA DEBT / GDP",
     R::Fred, B::None},
    {"sovDebtGermany", "Germany Sovereign Debt", "&Germany Debt/GDP", "Global", "sovereign-debt-germany",
     "GERMANY DEBT / GDP", R::Fred, B::None},
    {"sovDebtFrance", "France Sovereign Debt", "&France Debt/GDP", "Global", "sovereign-debt-france",
     "FRANCE DEBT / GDP", R::Fred, B::None},
    {"sovDebtItaly", "Italy Sovereign Debt", "&Italy Debt/GDP", "Global", "sovereign-debt-italy", "ITALY DEBT / GDP",
     R::Fred, B::None},
    {"sovDebtUk", "UK Sovereign Debt", "&UK Debt/GDP", "Global", "sovereign-debt-uk", "UK DEBT / GDP", R::Fred,
     B::None},
    {"sovDebtCanada", "Canada Sovereign Debt", "&Canada Debt/GDP", "Global", "sovereign-debt-canada",
     "CANADA DEBT / GDP", R::Fred, B::None},
    {"sovDebtSpain", "Spain Sovereign Debt", "&Spain Debt/GDP", "Global", "sovereign-debt-spain", "SPAIN DEBT / GDP",
     R::Fred, B::None},
    {"sovDebtMexico", "Mexico Sovereign Debt", "&Mexico Debt/GDP", "Global", "sovereign-debt-mexico",
     "MEXICO DEBT / GDP", R::Fred, B::None},
    {"sovDebtTurkey", "Turkey Sovereign Debt", "&Turkey Debt/GDP", "Global", "sovereign-debt-turkey",
     "TURKEY DEBT / GDP", R::Fred, B::None},
    {"sovDebtSouthAfrica", "S.Africa Sovereign Debt", "&S.Africa Debt/GDP", "Global", "sovereign-debt-south-africa",
     "S.AFRICA DEBT / GDP", R::Fred, B::None},
    {"fxEurUsd", "EUR/USD", "&EUR/USD", "Global", "eur-usd", "EUR / USD", R::Fred, B::None},
    {"fxEurGbp", "EUR/GBP", "&EUR/GBP", "Global", "eur-gbp", "EUR / GBP", R::Fred, B::None},
    {"fxEurJpy", "EUR/JPY", "&EUR/JPY", "Global", "eur-jpy", "EUR / JPY", R::Fred, B::None},
    {"fxEurChf", "EUR/CHF", "&EUR/CHF", "Global", "eur-chf", "EUR / CHF", R::Fred, B::None},
    {"fxEurAud", "EUR/AUD", "&EUR/AUD", "Global", "eur-aud", "EUR / AUD", R::Fred, B::None},
    {"fxEurCad", "EUR/CAD", "&EUR/CAD", "Global", "eur-cad", "EUR / CAD", R::Fred, B::None},
    {"fxEurCny", "EUR/CNY", "&EUR/CNY", "Global", "eur-cny", "EUR / CNY", R::Fred, B::None},
    {"fxEurSek", "EUR/SEK", "&EUR/SEK", "Global", "eur-sek", "EUR / SEK", R::Fred, B::None},
    {"fxEurNok", "EUR/NOK", "&EUR/NOK", "Global", "eur-nok", "EUR / NOK", R::Fred, B::None},
    {"fxEurMxn", "EUR/MXN", "&EUR/MXN", "Global", "eur-mxn", "EUR / MXN", R::Fred, B::None},
    {"fxEurZar", "EUR/ZAR", "&EUR/ZAR", "Global", "eur-zar", "EUR / ZAR", R::Fred, B::None},
    {"fxEurTry", "EUR/TRY", "&EUR/TRY", "Global", "eur-try", "EUR / TRY", R::Fred, B::None},
    {"fiscalBalUS", "US Fiscal Balance", "&US Fiscal Bal", "Global", "fiscal-balance-us", "US FISCAL BAL", R::Fred,
     B::None},
    {"fiscalBalJapan", "Japan Fiscal Balance", "&Japan Fiscal Bal", "Global", "fiscal-balance-japan",
     "JAPAN FISCAL BAL", R::Fred, B::None},
    {"fiscalBalChina", "China Fiscal Balance", "&China Fiscal Bal", "Global", "fiscal-balance-china",
     "CHINA FISCAL BAL", R::Fred, B::None},
    {"fiscalBalGermany", "Germany Fiscal Balance", "&Germany Fiscal Bal", "Global", "fiscal-balance-germany",
     "GERMANY FISCAL BAL", R::Fred, B::None},
    {"fiscalBalFrance", "France Fiscal Balance", "&France Fiscal Bal", "Global", "fiscal-balance-france",
     "FRANCE FISCAL BAL", R::Fred, B::None},
    {"fiscalBalItaly", "Italy Fiscal Balance", "&Italy Fiscal Bal", "Global", "fiscal-balance-italy",
     "ITALY FISCAL BAL", R::Fred, B::None},
    {"fiscalBalUK", "UK Fiscal Balance", "&UK Fiscal Bal", "Global", "fiscal-balance-uk", "UK FISCAL BAL", R::Fred,
     B::None},
    {"fiscalBalCanada", "Canada Fiscal Balance", "&Canada Fiscal Bal", "Global", "fiscal-balance-canada",
     "CANADA FISCAL BAL", R::Fred, B::None},
    {"fiscalBalSpain", "Spain Fiscal Balance", "&Spain Fiscal Bal", "Global", "fiscal-balance-spain",
     "SPAIN FISCAL BAL", R::Fred, B::None},
    {"fiscalBalMexico", "Mexico Fiscal Balance", "&Mexico Fiscal Bal", "Global", "fiscal-balance-mexico",
     "MEXICO FISCAL BAL", R::Fred, B::None},
    {"fiscalBalTurkey", "Turkey Fiscal Balance", "&Turkey Fiscal Bal", "Global", "fiscal-balance-turkey",
     "TURKEY FISCAL BAL", R::Fred, B::None},
    {"fiscalBalSAfrica", "S.Africa Fiscal Balance", "&S.Africa Fiscal Bal", "Global", "fiscal-balance-south-africa",
     "S.AFRICA FISCAL BAL", R::Fred, B::None},
    {"caBalUS", "US Current Account", "&US Curr Acct", "Global", "current-account-us", "US CURRENT ACCT", R::Fred,
     B::None},
    {"caBalJapan", "Japan Current Account", "&Japan Curr Acct", "Global", "current-account-japan", "JAPAN CURRENT ACCT",
     R::Fred, B::None},
    {"caBalChina", "China Current Account", "&China Curr Acct", "Global", "current-account-china", "CHINA CURRENT ACCT",
     R::Fred, B::None},
    {"caBalGermany", "Germany Current Account", "&Germany Curr Acct", "Global", "current-account-germany",
     "GERMANY CURRENT ACCT", R::Fred, B::None},
    {"caBalFrance", "France Current Account", "&France Curr Acct", "Global", "current-account-france",
     "FRANCE CURRENT ACCT", R::Fred, B::None},
    {"caBalItaly", "Italy Current Account", "&Italy Curr Acct", "Global", "current-account-italy", "ITALY CURRENT ACCT",
     R::Fred, B::None},
    {"caBalUK", "UK Current Account", "&UK Curr Acct", "Global", "current-account-uk", "UK CURRENT ACCT", R::Fred,
     B::None},
    {"caBalCanada", "Canada Current Account", "&Canada Curr Acct", "Global", "current-account-canada",
     "CANADA CURRENT ACCT", R::Fred, B::None},
    {"caBalSpain", "Spain Current Account", "&Spain Curr Acct", "Global", "current-account-spain", "SPAIN CURRENT ACCT",
     R::Fred, B::None},
    {"caBalMexico", "Mexico Current Account", "&Mexico Curr Acct", "Global", "current-account-mexico",
     "MEXICO CURRENT ACCT", R::Fred, B::None},
    {"caBalTurkey", "Turkey Current Account", "&Turkey Curr Acct", "Global", "current-account-turkey",
     "TURKEY CURRENT ACCT", R::Fred, B::None},
    {"caBalSAfrica", "S.Africa Current Account", "&S.Africa Curr Acct", "Global", "current-account-south-africa",
     "S.AFRICA CURRENT ACCT", R::Fred, B::None},
    {"euroIpCompare", "Euro IP Compare", "&Euro IP Compare (DE/FR/IT/ES)", "Global", nullptr, "EURO IP · DE/FR/IT/ES",
     R::Fred, B::None},
    {"crudeProduction", "Crude Production", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"crudeExports", "Crude Exports", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"crudeImports", "Crude Imports", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"refineryInputs", "Refinery Inputs", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"cushingStocks", "Cushing Stocks", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"natgasPrice", "Natural Gas Price", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"electricityPrice", "Electricity Price", "&Electricity Retail Price", "Global", "electricity-retail-price",
     "ELECTRICITY RETAIL PRICE", R::Fred, B::None},
    {"gasolineProduction", "Gasoline Production", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"distillateProduction", "Distillate Production", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"dieselPrice", "Diesel Price", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"propaneStocks", "Propane Stocks", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"businessLoanDelinq", "Business Loan Delinq", nullptr, "Credit", "business-loan-delinquency", nullptr, R::Fred,
     B::None},
    {"emCreditSpread", "EM Currency Stress", "EM &Currency Stress", "Credit", nullptr, "EM CURRENCY STRESS", R::Fred,
     B::None},
    {"federalContracts", "Federal Contracts", nullptr, "Fiscal", nullptr, nullptr, R::Award, B::None},
    {"defenseContracts", "Defense Contracts", nullptr, "Fiscal", nullptr, nullptr, R::Award, B::None},
    {"federalGrants", "Federal Grants", nullptr, "Fiscal", nullptr, nullptr, R::Award, B::None},
    {"nasaContracts", "NASA / Space", "&NASA / Space Contracts", "Fiscal", nullptr, "NASA / SPACE CONTRACTS", R::Award,
     B::None},
    {"transportContracts", "Transport Contracts", "Transp&ort Contracts (infra)", "Fiscal", nullptr,
     "TRANSPORT CONTRACTS", R::Award, B::None},
    {"homelandContracts", "Homeland Contracts", nullptr, "Fiscal", nullptr, nullptr, R::Award, B::None},
    {"healthContracts", "Health Contracts", nullptr, "Fiscal", nullptr, nullptr, R::Award, B::None},
    {"electricityGen", "Electricity Generation", nullptr, "Global", "electricity-generation", nullptr, R::Fred,
     B::None},
    {"nuclearGen", "Nuclear Generation", nullptr, "Global", "nuclear-generation", nullptr, R::Fred, B::None},
    {"solarGen", "Solar Generation", nullptr, "Global", "solar-generation", nullptr, R::Fred, B::None},
    {"windGen", "Wind Generation", nullptr, "Global", "wind-generation", nullptr, R::Fred, B::None},
    {"gasGen", "Gas Generation", nullptr, "Global", "gas-generation", nullptr, R::Fred, B::None},
    {"coalGen", "Coal Generation", nullptr, "Global", "coal-generation", nullptr, R::Fred, B::None},
    {"ethanolProduction", "Ethanol Production", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"euroAreaRate", "Euro-Area Rate", "&Euro-Area Policy Rate", "Rates", nullptr, "EURO-AREA POLICY RATE", R::Fred,
     B::None},
    {"ukRate", "UK Rate", "&UK Policy Rate", "Rates", nullptr, "UK POLICY RATE", R::Fred, B::None},
    {"japanRate", "Japan Rate", "&Japan Policy Rate", "Rates", nullptr, "JAPAN POLICY RATE", R::Fred, B::None},
    {"canadaRate", "Canada Rate", "&Canada Policy Rate", "Rates", nullptr, "CANADA POLICY RATE", R::Fred, B::None},
    {"australiaRate", "Australia Rate", "&Australia Policy Rate", "Rates", nullptr, "AUSTRALIA POLICY RATE", R::Fred,
     B::None},
    {"switzerlandRate", "Switzerland Rate", "&Switzerland Policy Rate", "Rates", nullptr, "SWITZERLAND POLICY RATE",
     R::Fred, B::None},
    {"chinaRate", "China Rate", "C&hina Policy Rate", "Rates", nullptr, "CHINA POLICY RATE", R::Fred, B::None},
    {"indiaRate", "India Rate", "&India Policy Rate", "Rates", nullptr, "INDIA POLICY RATE", R::Fred, B::None},
    {"mexicoRate", "Mexico Rate", "&Mexico Policy Rate", "Rates", nullptr, "MEXICO POLICY RATE", R::Fred, B::None},
    {"cpOutstanding", "CP Outstanding", nullptr, "Liquidity", nullptr, nullptr, R::Fred, B::None},
    {"cpRateNonfin", "CP Rate (Nonfin)", nullptr, "Liquidity", "cp-rate-nonfinancial", nullptr, R::Fred, B::None},
    {"cpRateFin", "CP Rate (Fin)", nullptr, "Liquidity", "cp-rate-financial", nullptr, R::Fred, B::None},
    {"creDelinquency", "CRE Delinquency", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"bizLoanChargeoff", "Biz Loan Charge-Off", nullptr, "Credit", "business-loan-chargeoff", nullptr, R::Fred,
     B::None},
    {"mortgageChargeoff", "Mortgage Charge-Off", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"dailySentiment", "Daily News Sentiment", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"deUnemployment", "Germany Unemployment Rate", "DE &Unemployment", "Global", nullptr, "GERMANY UNEMPLOYMENT RATE",
     R::Fred, B::None},
    {"itUnemployment", "Italy Unemployment Rate", "IT &Unemployment", "Global", nullptr, "ITALY UNEMPLOYMENT RATE",
     R::Fred, B::None},
    {"eaRetailSales", "Euro-Area Retail Sales", "EA &Retail Sales", "Global", nullptr, "EURO-AREA RETAIL SALES",
     R::Fred, B::None},
    {"emGdpChina", "China Real GDP Growth", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"emGdpIndia", "India Real GDP Growth", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"emGdpIndonesia", "Indonesia Real GDP Growth", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"emCpiTurkey", "Turkey CPI Inflation", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"emCpiBrazil", "Brazil CPI Inflation", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"emCpiIndia", "India CPI Inflation", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"emDebtBrazil", "Brazil Govt Debt / GDP", nullptr, "Fiscal", nullptr, nullptr, R::Fred, B::None},
    {"emDebtIndia", "India Govt Debt / GDP", nullptr, "Fiscal", nullptr, nullptr, R::Fred, B::None},
    {"emCurrentAccountSouthAfrica", "South Africa Current Account / GDP", nullptr, "Global", nullptr, nullptr, R::Fred,
     B::None},
    {"emCurrentAccountTurkey", "Turkey Current Account / GDP", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"emUnemploymentSouthAfrica", "South Africa Unemployment Rate", nullptr, "Global", nullptr, nullptr, R::Fred,
     B::None},
    {"sofr", "Secured Overnight Financing Rate (SOFR)", "&SOFR", "Rates", nullptr, "SOFR", R::Fred, B::None},
    {"fedFundsRate", "Effective Federal Funds Rate (EFFR)", nullptr, "Rates", nullptr, nullptr, R::Fred, B::None},
    {"iorb", "Interest on Reserve Balances (IORB)", nullptr, "Rates", nullptr, nullptr, R::Fred, B::None},
    {"rrpAwardRate", "Overnight Reverse Repo Award Rate", nullptr, "Liquidity", nullptr, nullptr, R::Fred, B::None},
    {"cpRateFinancial1m", "30-Day Financial Commercial Paper Rate", nullptr, "Liquidity", "cp-rate-financial-1m",
     nullptr, R::Fred, B::None},
    {"cpRateNonfinancial1m", "30-Day Nonfinancial Commercial Paper Rate", nullptr, "Liquidity",
     "cp-rate-nonfinancial-1m", nullptr, R::Fred, B::None},
    {"chargeoffAllLoans", "Charge-Off Rate · All Loans", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"chargeoffConsumer", "Charge-Off Rate · Consumer Loans", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"sloosCiLarge", "Lending Standards — Large Firms", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"sloosCiSmall", "Lending Standards — Small Firms", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"realYield10y", "10-Year Real Yield (TIPS)", nullptr, "Rates", "real-yield-10y", nullptr, R::Fred, B::None},
    {"inflation5y5y", "5Y/5Y Forward Inflation Expectations", nullptr, "Rates", "inflation-5y5y", nullptr, R::Fred,
     B::None},
    {"foreignUstHoldings", "Foreign Holdings of US Treasury Debt", "&Foreign UST Holdings", "Fiscal", nullptr,
     "FOREIGN-HELD US TREASURY DEBT", R::Fred, B::None},
    {"reerUsd", "US Real Effective Exchange Rate", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"reerCny", "China Real Effective Exchange Rate", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"creditToGdp", "Private Credit-to-GDP Ratio", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"creditGap", "Credit-to-GDP Gap", "Credit &Gap", "Credit", nullptr, "CREDIT-TO-GDP GAP (EARLY WARNING)", R::Fred,
     B::None},
    {"turkeyRate", "Turkey Policy Rate", "&Turkey Rate", "Rates", nullptr, "TURKEY POLICY RATE", R::Fred, B::None},
    {"indonesiaRate", "Indonesia Policy Rate", "&Indonesia Rate", "Rates", nullptr, "INDONESIA POLICY RATE", R::Fred,
     B::None},
    {"southAfricaRate", "South Africa Policy Rate", "South &Africa Rate", "Rates", nullptr, "SOUTH AFRICA POLICY RATE",
     R::Fred, B::None},
    {"wtiSpot", "WTI Crude Spot", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"brentSpot", "Brent Crude Spot", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"gasolineCrack", "Gasoline Crack Spread", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"lumberPpi", "Lumber Producer Prices", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"breakeven5y", "5Y Inflation Breakeven", nullptr, "Rates", "breakeven-5y", nullptr, R::Fred, B::None},
    {"energyCpi", "Energy CPI", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"foodCpi", "Food CPI", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"shelterCpi", "Shelter CPI", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"supercoreCpi", "Supercore Services CPI", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"eaHicp", "Euro-Area Inflation Rate", "EA &Inflation (HICP)", "Global", nullptr, "EURO-AREA HICP (YoY)", R::Fred,
     B::None},
    {"frHicp", "France Inflation Rate", "FR &Inflation (HICP)", "Global", nullptr, "FRANCE HICP (YoY)", R::Fred,
     B::None},
    {"esHicp", "Spain Inflation Rate", "ES &Inflation (HICP)", "Global", nullptr, "SPAIN HICP (YoY)", R::Fred, B::None},
    {"frUnemployment", "France Unemployment Rate", "FR &Unemployment", "Global", nullptr, "FRANCE UNEMPLOYMENT RATE",
     R::Fred, B::None},
    {"eaIndustrialProduction", "Euro-Area Industrial Production", "EA Industrial &Output", "Global", nullptr,
     "EURO-AREA INDUSTRIAL OUTPUT", R::Fred, B::None},
    {"eaPpi", "Euro-Area Producer Prices", "EA &Producer Prices", "Global", nullptr, "EURO-AREA PPI", R::Fred, B::None},
    {"deIndustrialProduction", "Germany Industrial Production", "DE Industrial Output", "Global", nullptr,
     "GERMANY INDUSTRIAL OUTPUT", R::Fred, B::None},
    {"frIndustrialProduction", "France Industrial Production", "FR Industrial Output", "Global", nullptr,
     "FRANCE INDUSTRIAL OUTPUT", R::Fred, B::None},
    {"itIndustrialProduction", "Italy Industrial Production", "IT Industrial Output", "Global", nullptr,
     "ITALY INDUSTRIAL OUTPUT", R::Fred, B::None},
    {"esIndustrialProduction", "Spain Industrial Production", "ES Industrial Output", "Global", nullptr,
     "SPAIN INDUSTRIAL OUTPUT", R::Fred, B::None},
    {"dePpi", "Germany Producer Prices", "DE Producer Prices", "Global", nullptr, "GERMANY PPI", R::Fred, B::None},
    {"frPpi", "France Producer Prices", "FR Producer Prices", "Global", nullptr, "FRANCE PPI", R::Fred, B::None},
    {"itPpi", "Italy Producer Prices", "IT Producer Prices", "Global", nullptr, "ITALY PPI", R::Fred, B::None},
    {"esPpi", "Spain Producer Prices", "ES Producer Prices", "Global", nullptr, "SPAIN PPI", R::Fred, B::None},
    {"deHicp", "Germany Inflation Rate", "DE Inflation (HICP)", "Global", nullptr, "GERMANY HICP (YoY)", R::Fred,
     B::None},
    {"itHicp", "Italy Inflation Rate", "IT Inflation (HICP)", "Global", nullptr, "ITALY HICP (YoY)", R::Fred, B::None},
    {"esUnemployment", "Spain Unemployment Rate", "ES Unemployment", "Global", nullptr, "SPAIN UNEMPLOYMENT RATE",
     R::Fred, B::None},
    {"grainTransport", "Grain Barge Movements", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"transportServicesIndex", "Transport Services Index", nullptr, "Growth", "transportation-services-index", nullptr,
     R::Fred, B::None},
    {"soybeanExports", "Soybean Export Sales", nullptr, "Global", "soybean-export-sales", nullptr, R::Fred, B::None},
    {"cornExports", "Corn Export Sales", nullptr, "Global", "corn-export-sales", nullptr, R::Fred, B::None},
    {"wheatExports", "Wheat Export Sales", nullptr, "Global", "wheat-export-sales", nullptr, R::Fred, B::None},
    {"soybeanStocks", "Soybean Stocks", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"cornStocks", "Corn Stocks", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"wheatStocks", "Wheat Stocks", nullptr, "Global", nullptr, nullptr, R::Fred, B::None},
    {"dollarIndexAff", "Advanced-Economies Dollar Index", "&Dollar (Advanced)", "Global", nullptr,
     "DOLLAR vs ADVANCED ECONOMIES", R::Fred, B::None},
    {"privateDsr", "Private-Sector Debt-Service Ratio", nullptr, "Credit", nullptr, nullptr, R::Fred, B::None},
    {"southKoreaRate", "South Korea Policy Rate", "South &Korea Rate", "Rates", nullptr, "SOUTH KOREA POLICY RATE",
     R::Fred, B::None},
    {"ppiFinalDemand", "Producer Prices (Final Demand)", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
    {"copperPpi", "Copper Producer Prices", nullptr, "Growth", nullptr, nullptr, R::Fred, B::None},
};

// Describes a bespoke sheet that needs nothing beyond three texts and one endpoint. Rows are found
// by key through bulkSheetFor(), so their order has no effect on the menus; that order comes from
// kCatalogRows alone.
struct BulkSheetRow {
    // Has to match the key of a kCatalogRows entry exactly, including case. A mismatch compiles,
    // and the entry then ends up with an empty endpoint and its plain title in capitals as the
    // heading.
    const char* key;
    // Becomes the heading of the catalog entry and may differ from the title in capitals:
    // stressTable has the title "Financial Stress, Decomposed" but the heading "FINANCIAL STRESS —
    // DECOMPOSED". It must not be empty, since buildEntries() takes an empty sheet title to mean
    // that no row was found.
    const char* sheetTitle;
    // Not copied into the catalog entry; it is available only through bulkSheetFor(). It usually
    // names the data source but can carry a reading note too, as the pinRisk and stressTable rows
    // do.
    const char* sourceLabel;
    // The complete path, prefix included, unlike the slug of a CatalogRow. It can already contain
    // a query, as in "/api/panels/pin-risk-table?symbol=SPY", so code that adds a parameter cannot
    // assume that a question mark is still needed.
    const char* endpoint;
};

// Has one row for each of the 27 catalog rows marked B::BulkSheet, and none for the other bespoke
// panels. A new bulk sheet therefore needs a row in both tables. Endpoints may repeat: laborSheet
// and laborTable, ratesBoard and ratesTable, and inflationBoard and inflationTable are pairs that
// read the same one under separate keys.
constexpr BulkSheetRow kBulkSheets[] = {
    {"laborSheet", "US LABOR MARKET", "BLS · Employment Situation / JOLTS", "/api/panels/bls-labor-table"},
    {"consumerSheet", "US CONSUMER", "Census · BEA · Fed · UMich", "/api/panels/fred-consumer-table"},
    {"agSheet", "AG COMPLEX", "USDA FAS · NASS", "/api/panels/usda-ag-table"},
    {"ratesBoard", "RATES & CURVE", "Federal Reserve H.15 / Treasury", "/api/panels/fred-rates-table"},
    {"inflationBoard", "CPI BY COMPONENT", "BLS · Consumer Price Index", "/api/panels/bls-inflation-table"},
    {"creditBoard", "CREDIT & BANK STRESS", "Federal Reserve", "/api/panels/fred-credit-table"},
    {"sovereignBoard", "SOVEREIGN DEBT / GDP", "IMF WEO", "/api/panels/imf-sovereign-table"},
    {"fiscalBalanceBoard", "FISCAL BALANCE / GDP", "IMF WEO", "/api/panels/imf-fiscal-table"},
    {"currentAccountBoard", "CURRENT ACCOUNT / GDP", "IMF WEO", "/api/panels/imf-current-table"},
    {"marketBoard", "EURO AREA — MEMBER STATES", "Eurostat", "/api/panels/eurostat-euro-table"},
    {"emBoard", "EMERGING MARKETS", "IMF WEO", "/api/panels/em-macro-table"},
    {"powerBoard", "POWER & FUELS", "EIA · FRED", "/api/panels/eia-power-table"},
    {"gasStorageTable", "GAS STORAGE vs 5Y SEASONAL BAND", "EIA · Weekly Natural Gas Storage Report",
     "/api/panels/eia-gas-storage-table"},
    {"refiningTable", "US REFINING BALANCE", "EIA · Weekly Petroleum Status Report", "/api/panels/eia-refining-table"},
    {"fundingPlumbingTable", "DEALER & FUNDING PLUMBING", "NY Fed · OFR", "/api/panels/funding-plumbing-table"},
    {"fundLeverageTable", "FUND LEVERAGE", "OFR · Form PF", "/api/panels/ofr-leverage-table"},
    {"freightTradeTable", "FREIGHT & TRADE", "BTS · BLS · FRED", "/api/panels/freight-trade-table"},
    {"gieStorageTable", "EU GAS STORAGE", "GIE AGSI+", "/api/panels/gie-storage-table"},
    {"pinRisk", "PIN RISK CALENDAR - SPY", "Max pain by expiry - describes where the book is heaviest, not a forecast",
     "/api/panels/pin-risk-table?symbol=SPY"},
    {"euroTable", "EURO DESK", "European Central Bank", "/api/panels/ecb-euro-table"},
    {"ratesTable", "RATES & CURVE", "Federal Reserve H.15 / Treasury", "/api/panels/fred-rates-table"},
    {"stressTable", "FINANCIAL STRESS — DECOMPOSED", "OFR Financial Stress Index · contributions sum to the composite",
     "/api/panels/ofr-stress-table"},
    {"liquidityTable", "FED LIQUIDITY & RISK", "Federal Reserve H.4.1 / ICE BofA / CBOE",
     "/api/panels/fred-liquidity-table"},
    {"auctionsTable", "TREASURY AUCTION DEMAND", "US Treasury · FiscalData auction results",
     "/api/panels/treasury-auctions-table"},
    {"positioningTable", "LARGE-TRADER POSITIONING", "CFTC Commitments of Traders · non-commercial net",
     "/api/panels/cot-positioning-table"},
    {"laborTable", "US LABOR MARKET", "BLS · Employment Situation / JOLTS", "/api/panels/bls-labor-table"},
    {"inflationTable", "CPI BY COMPONENT", "BLS · Consumer Price Index", "/api/panels/bls-inflation-table"},
};

// Every table string that is stored in a result passes through here. Decoding as UTF-8 matters
// because titles and labels contain characters such as the em dash and the middle dot, which a
// Latin-1 conversion would break into several wrong characters. A null pointer gives a null
// QString, so optional fields can be passed without a check, but the caller must still test the
// pointer itself when null means "use a default".
QString catalogText(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

// The title as a menu text: literal ampersands doubled, a mnemonic on the first letter.
QString defaultMenuText(const QString& title) {
    // Works on a copy because replace() edits the string in place, and the caller still needs the
    // unescaped title for the heading.
    QString escaped = title;
    // In Qt menu texts a single ampersand marks the next character as the mnemonic and a doubled
    // one shows as a literal. The titles in the table that contain an ampersand all bring their
    // own menu text at present, so this step covers titles added later without one.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The mnemonic marker has to be added after the doubling. "Freight & Trade" becomes "Freight
    // && Trade" and then "&Freight && Trade"; in the reverse order the marker itself would be
    // doubled, giving "&&Freight && Trade", which shows a literal ampersand and has no mnemonic.
    // The title should not be empty, as the result would then be a lone marker.
    return QLatin1Char('&') + escaped;
}

// Resolves every default once, so that readers of the catalog never see the null conventions of
// CatalogRow. It makes one pass over the table and leans on the lookup functions defined further
// down, which are visible here through the header. It runs while the static in catalogEntries() is
// being initialised, so neither it nor anything it calls may call catalogEntries(): re-entering
// that initialisation is undefined behaviour.
std::vector<CatalogEntryTexts> buildEntries() {
    std::vector<CatalogEntryTexts> entries;
    // The final size is known, one entry per row, so the vector allocates once and no entry is
    // moved by growth.
    entries.reserve(std::size(kCatalogRows));
    // Rows are neither skipped nor sorted, so entry i always comes from row i: calloutLog is entry
    // 0 and heavyTruck, the first row after the 34 leading bespoke ones, is entry 34. Moving a row
    // in the table moves it in the result.
    for (const CatalogRow& row : kCatalogRows) {
        // A fresh object per row, so a field that one branch leaves unset keeps its initial value
        // and cannot carry over from the previous row.
        CatalogEntryTexts e;
        // Set before the branches below, because both the bulk sheet lookup and the slug
        // derivation read e.key rather than the raw pointer.
        e.key = catalogText(row.key);
        // Also needed early: the default menu text and the default heading are both built from it.
        e.title = catalogText(row.title);
        // The pointer is tested, not the converted string, so null alone selects the default.
        // coreCapex has no menu text and gets "&Core Capex Orders", while goingPrivate keeps its
        // own "&Going-Private Watch", which is longer than its title.
        e.menuText = row.menuText ? catalogText(row.menuText) : defaultMenuText(e.title);
        e.category = catalogText(row.category);
        // Stored as well as tested, so that users of the entry can still tell the three
        // table-driven kinds apart after their texts have been resolved in the same way.
        e.registrar = row.registrar;
        e.bespoke = row.bespoke;
        // Bespoke rows ignore the slug and heading columns and do not assign slugOverridden. Their
        // heading is taken from the first source that applies: bulk sheet title, series sheet
        // title, filings sheet title, then the entry title in capitals.
        if (row.registrar == R::Bespoke) {
            // Asked for every bespoke row, not just those marked B::BulkSheet, because the match
            // is on the key. The 27 bulk rows find their data; the other nine bespoke rows, such
            // as jolts or oilSheet, get an empty result.
            const BulkSheetTexts bulk = bulkSheetFor(e.key);
            // Empty when the key has no bulk row. Such panels, for example hedgeTape or
            // filingsSheet, have no single endpoint in the catalog, so a caller has to check for
            // an empty string before requesting anything. For the filings and deals sheets the
            // endpoints are listed per tape in edgarSheetFor() instead.
            e.endpoint = bulk.endpoint;
            // The sheet title doubles as the "found" signal. laborSheet takes this path and gets
            // "US LABOR MARKET" instead of "LABOR MARKET TABLE"; jolts falls through all the tests
            // to "LABOR TURNOVER". Taking headings from the sheet functions keeps each one written
            // in a single place. A new bespoke kind with its own sheet title needs a branch here,
            // or it silently gets the capitalised entry title.
            if (!bulk.sheetTitle.isEmpty())
                e.heading = bulk.sheetTitle;
            else if (row.bespoke == B::FxCrossSheet || row.bespoke == B::OilSheet)
                e.heading = seriesSheetFor(row.bespoke).sheetTitle;
            else if (row.bespoke == B::FilingsSheet || row.bespoke == B::DealsSheet)
                e.heading = edgarSheetFor(row.bespoke).title;
            else
                e.heading = e.title.toUpper();
        } else {
            // Records whether the row supplied a slug, not whether the slug differs from the
            // derived one. It must be taken from the row, since the finished endpoint no longer
            // shows where its last segment came from.
            e.slugOverridden = row.slug != nullptr;
            // durableGoods has no slug and becomes "/api/panels/durable-goods". ccDelinquency
            // would derive "cc-delinquency" but supplies "credit-card-delinquency", so that is
            // used. Changing a key or a slug therefore changes the address that is requested, and
            // it has to stay in step with the server's routes.
            e.endpoint = QStringLiteral("/api/panels/") + (row.slug ? catalogText(row.slug) : hyphenSlug(e.key));
            // toUpper() works on Unicode text and leaves symbols alone, so "Charge-Off Rate · All
            // Loans" becomes "CHARGE-OFF RATE · ALL LOANS". Ampersands stay single in headings;
            // the doubling is for menu texts only.
            e.heading = row.heading ? catalogText(row.heading) : e.title.toUpper();
        }
        // The entry is moved, as it is not used again in this iteration; this hands its strings
        // over without touching their reference counts. Any new field has to be assigned above
        // this line.
        entries.push_back(std::move(e));
    }
    // Returned by value, which moves or elides the vector rather than copying its entries.
    return entries;
}

} // namespace

// The access point to the finished catalog. It returns a reference to one shared, read-only
// vector, so callers can keep references or pointers to entries for the life of the program
// without copying. They should not be used from destructors of other static objects, which may run
// after this vector is gone.
const std::vector<CatalogEntryTexts>& catalogEntries() {
    // Built on the first call, not at program start, so the cost falls on the first caller and no
    // other static's initialisation order matters. C++ guarantees that this happens once even if
    // several threads arrive together; the later ones wait until the vector is complete.
    static const std::vector<CatalogEntryTexts> entries = buildEntries();
    return entries;
}

// Converts a camel-case key to a path segment by putting a hyphen before each capital and lowering
// it: "fedFundsRate" becomes "fed-funds-rate". Each capital counts on its own, so "fiscalBalUS"
// would give "fiscal-bal-u-s", and digits start no new word, so "realYield10y" would give
// "real-yield10y". Rows with such keys supply a slug, here "fiscal-balance-us" and
// "real-yield-10y". An empty key gives an empty slug.
QString hyphenSlug(const QString& key) {
    QString slug;
    // Room for four added hyphens, which is what "emCurrentAccountSouthAfrica" needs: 27
    // characters grow to 31. This is only a hint for the allocation; a key with more capitals
    // still works, as the string grows when needed.
    slug.reserve(key.size() + 4);
    for (const QChar c : key) {
        // There is no exception for the first character, so a key that begins with a capital would
        // produce a slug with a leading hyphen. Keys are expected to start in lower case, as those
        // in the tables do.
        if (c.isUpper()) {
            slug += QLatin1Char('-');
            slug += c.toLower();
        } else {
            // Digits and anything else that is not upper case pass through unchanged, including
            // characters that would need escaping in a URL; nothing is filtered here.
            slug += c;
        }
    }
    // The result is the bare segment. The caller adds the "/api/panels/" prefix, and an existing
    // slug should not be passed through here in the expectation of new hyphens, since text already
    // in lower case comes back unchanged.
    return slug;
}

// Finds the texts of a bulk sheet by exact, case-sensitive key. A linear scan is enough for 27
// rows: building the whole catalog takes 378 comparisons for the 27 hits and 243 for the nine
// misses, and that happens once. If a key were entered twice, the first row would win and the
// second would never be reached.
BulkSheetTexts bulkSheetFor(const QString& key) {
    // The key is wrapped as QLatin1String for the comparison, which avoids creating a QString for
    // every row, and only the matching row has its texts converted. That is correct for ASCII
    // keys; a key with other characters would be read byte by byte and never match, even though
    // the texts beside it may contain any UTF-8.
    for (const BulkSheetRow& row : kBulkSheets)
        if (key == QLatin1String(row.key))
            return {catalogText(row.sheetTitle), catalogText(row.sourceLabel), catalogText(row.endpoint)};
    // A miss is an ordinary outcome, not an error: all three texts are empty, and buildEntries()
    // recognises it by the empty sheet title. Other callers should test for that as well before
    // using the endpoint.
    return {};
}

// Supplies the heading and source label of the two bespoke sheets that are chosen by panel kind
// rather than by key. buildEntries() uses only the title, so a changed source label does not show
// up in the catalog entry.
SeriesSheetTexts seriesSheetFor(BespokePanel sheet) {
    switch (sheet) {
    // fxCrossBoard is the one catalog row with this kind, which is why the kind alone is enough to
    // pick the texts. A second row of the same kind would receive the same heading.
    case B::FxCrossSheet:
        return {QStringLiteral("EUR CROSS RATES"), QStringLiteral("ECB daily reference rates")};
    case B::OilSheet:
        // Written with a single ampersand, because this is a heading and not a menu text. The
        // oilSheet row has its own doubled form for the menu.
        return {QStringLiteral("OIL & ENERGY DESK"), QStringLiteral("EIA")};
    // Any other kind, None included, gives empty texts. The default also keeps the compiler from
    // warning about a kind without a case, so adding a series sheet means remembering two places:
    // a case here and the condition in buildEntries() that asks for it. With the condition but no
    // case, the heading would come out empty.
    default:
        return {};
    }
}

// Describes the two sheets that combine several filings tapes under one heading: title, group
// names, explanatory note, then the tapes with label, endpoint and group number. The values are
// built anew on each call and belong to the caller. buildEntries() reads only the title, so the
// groups and tapes matter to direct callers alone.
EdgarSheetTexts edgarSheetFor(BespokePanel sheet) {
    // Every tape endpoint in this sheet repeats the one buildEntries() derives for a table-driven
    // row: buybackFilings gives "/api/panels/buyback-filings". These are literals, not lookups, so
    // renaming such a key or giving it a slug means changing the path here too.
    if (sheet == B::FilingsSheet) {
        // The number that ends each tape is a zero-based position in the list of group names: 0 is
        // CATALYSTS and 1 is DISTRESS, so CHAPTER 11 with 1 belongs to DISTRESS. Reordering the
        // names without renumbering the tapes would file them under the wrong group. The note goes
        // through fromUtf8() because its middle dot takes two bytes in UTF-8.
        return {QStringLiteral("FILINGS RADAR"),
                {QStringLiteral("CATALYSTS"), QStringLiteral("DISTRESS")},
                QString::fromUtf8(
                    "EDGAR full-text 8-K / 10-K signals, newest first \u00B7 NEW = fresh filing, AMD = amendment"),
                {{QStringLiteral("BUYBACKS"), QStringLiteral("/api/panels/buyback-filings"), 0},
                 {QStringLiteral("SPIN-OFFS"), QStringLiteral("/api/panels/spinoff-filings"), 0},
                 {QStringLiteral("BOND ISSUANCE"), QStringLiteral("/api/panels/bond-issuance"), 0},
                 {QStringLiteral("CHAPTER 11"), QStringLiteral("/api/panels/bankruptcy-filings"), 1},
                 {QStringLiteral("RESTATEMENTS"), QStringLiteral("/api/panels/restatement-filings"), 1},
                 {QStringLiteral("GOING CONCERN"), QStringLiteral("/api/panels/going-concern"), 1},
                 {QStringLiteral("MATERIAL WEAKNESS"), QStringLiteral("/api/panels/material-weakness"), 1}}};
    }
    // Tapes here come from the same block of table-driven rows, and none of them also appears in
    // the filings sheet. tradeActions is the one row of that block in neither sheet, so adding a
    // filings tape to the catalog does not by itself add it to a combined sheet.
    if (sheet == B::DealsSheet) {
        // Three groups here, so the numbers run from 0 to 2: TENDER OFFERS is in DEALS, LATE
        // FILERS in FLAGS, and DRUG SHORTAGES in CATALYSTS. The number 0 means DEALS in this sheet
        // but CATALYSTS in the filings sheet, so a tape moved from one to the other needs its
        // group number checked.
        return {QStringLiteral("DEALS & FLAGS"),
                {QStringLiteral("DEALS"), QStringLiteral("FLAGS"), QStringLiteral("CATALYSTS")},
                QString::fromUtf8("Takeover, stake and late-filing signals from EDGAR, drug shortages from the FDA "
                                  "\u00B7 NEW = fresh filing"),
                {{QStringLiteral("GOING-PRIVATE"), QStringLiteral("/api/panels/going-private"), 0},
                 {QStringLiteral("TENDER OFFERS"), QStringLiteral("/api/panels/tender-offers"), 0},
                 {QStringLiteral("13G STAKES"), QStringLiteral("/api/panels/passive-stakes"), 0},
                 {QStringLiteral("LATE FILERS"), QStringLiteral("/api/panels/late-filers"), 1},
                 {QStringLiteral("DRUG SHORTAGES"), QStringLiteral("/api/panels/drug-shortages"), 2}}};
    }
    // Kinds other than the two above get an empty title, no groups and no tapes. buildEntries()
    // tests the kind before calling, so it does not reach this line; other callers can treat an
    // empty title as "not a filings sheet".
    return {};
}

} // namespace quorvane
