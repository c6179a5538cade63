// The built-in workspace presets: the id by which menus, commands and the opening-preset
// setting name a preset, its display title, its category and its menu tooltip.
#include "core/WorkspacePresets.h"

#include <iterator>

namespace quorvane {

namespace {

// Table order is menu order.
constexpr WorkspacePresetDef kPresets[] = {
    {"opening", "Opening", "trading",
     "What the terminal opens on: the order-flow DOM (footprint + liquidity heatmap built in) big in the CENTER; the "
     "Chart over the policy stream (central-bank speeches + regulatory wire tabbed) on the LEFT; and Correlated "
     "Markets — the traded symbol's complex (XLK/QQQ on an NQ day) plus all eleven S&P sectors sorted by day move, "
     "live quotes + relative strength + real 1m-return correlation — over the watchlist over the Gamma Stream ladder "
     "on the RIGHT, with Bank Stress tabbed behind it. Preferences ▸ General changes it, or turns it off and restores "
     "your own last layout instead."},
    {"wall-of-data", "Wall of Data", "trading",
     "MAX DENSITY around the order-flow DOM: the DOM big in the CENTER, Chart/T&S/Watchlist left, Breadth/Macro/News "
     "right, Sector/Yields/Internals bottom"},
    {"command-center", "Command Center", "trading",
     "The order-flow DOM big in the CENTER, Chart + T&S left, Sector Treemap/Watchlist/Breadth right, World Map + News "
     "bottom rail"},
    {"pre-market-prep", "Pre-Market Prep", "trading",
     "Everything for prepping a futures name (ES/NQ/CL/GC): the instrument chart with GEX walls + volume profile as "
     "the hero, order flow (DOM + Footprint) on the LEFT, cross-market Overview + Watchlist on the RIGHT, and the "
     "macro docket (Econ Calendar + News) along the BOTTOM. Every panel follows the instrument. What Veylor opens when "
     "you ask for a forecast on a future."},
    {"lumora", "Lumora", "trading",
     "A calm single-screen desk: a live chart with its volume profile in the centre, the watchlist beside it over the "
     "week's economic calendar, and the newswire along the bottom. Quotes that arrive delayed are marked delayed."},
    {"one-screen", "One Screen", "trading",
     "Fit the whole read on a SINGLE monitor — for traders without a multi-screen wall. Chart hero with the gamma "
     "walls + volume profile drawn as overlays, the order-flow DOM (mag7 basket built in) on the RIGHT, and a compact "
     "session/VIX stats strip along the BOTTOM. Everything on one dense screen."},
    {"flight-deck", "Flight Deck", "trading",
     "3-column day-trading cockpit: a Footprint chart on the LEFT, the order-flow DOM big in the CENTER with an ES "
     "1-min chart (POC + GEX), the TPO profile, and an NQ liquidity heatmap below it, multi-symbol Overview over the "
     "Watchlist on the RIGHT. Click a panel's header symbol to re-point it."},
    {"market-pulse", "Market Pulse", "trading",
     "Market-wide cockpit: Breadth + Watchlist left, hero Chart over the live SEC filings feed center, News + "
     "Corporate Actions right, and the Econ/Earnings calendars + IPO/M&A pipeline + Trading Halts along the bottom — "
     "every live event pipeline on one wall"},
    {"cpi-day", "CPI Day", "events",
     "The inflation-print desk: the CPI components sheet leads with supercore/food/energy tabbed behind, "
     "realized-vs-target inflation + market breakevens left over the calendar + surprise index, the chart under the "
     "hero, and the Treasury curve over the Gamma Stream ladder right — how the print reprices rates and dealer gamma"},
    {"fomc-day", "FOMC Day", "events",
     "The Fed-decision desk: the full US rates sheet leads, central-bank speeches + the regulatory wire left over the "
     "calendar, the chart under the hero, and the Treasury curve (curve spreads + effective funds rate tabbed) over "
     "the funding plumbing (SOFR/QT, net liquidity tabbed) over the Gamma Stream right"},
    {"nfp-day", "NFP Day", "events",
     "The jobs-Friday desk: the labor-market sheet leads with payrolls/unemployment/wages/JOLTS tabbed behind, weekly "
     "claims left over the calendar + surprise index, the chart under the hero, and the Treasury curve over the dollar "
     "board over the Gamma Stream right"},
    {"opex-day", "OPEX Day", "events",
     "The expiration desk: the Gamma Stream ladder is the hero (walls, regime, per-strike dealer positioning), the "
     "expiration calendar + put/call ratio left, the chart under the hero, and the vol complex right — term structure "
     "over the realized-vol cone with the forecast tabbed — for quad-witch and monthly opex"},
    {"global-macro", "Global Macro", "macro-global",
     "The rates & curve + CPI sheets lead the center with the World Map tabbed beside them; Breadth + Internals left, "
     "Macro Dashboard + Yield Curve right, Sector Treemap + Econ Calendar + FX bottom"},
    {"crypto-desk", "Crypto Desk", "research",
     "Crypto BYOD cockpit: Chart center, Deribit options IV term structure right, multi-exchange perp funding rail "
     "bottom — streams live from your own exchange connections"},
    {"day-trader", "Day Trader", "trading",
     "The order-flow DOM big in the CENTER, the chart family (Chart/Footprint/TPO/MTF) left, T&S right, Positions + "
     "Orders bottom"},
    {"order-flow", "Order Flow", "orderflow",
     "The order-flow DOM big in the CENTER (footprint + meter built in), standalone Footprint left, T&S + Order-Flow "
     "Gauge right"},
    {"quorvane", "Quorvane", "orderflow",
     "The signature Quorvane cockpit: the order-flow DOM (heatmap + cumulative delta) the hero on the LEFT, a "
     "Footprint chart top-RIGHT, and the Gamma Stream ladder bottom-RIGHT — dealer gamma on the same screen as the DOM "
     "and footprint"},
    {"market-brief", "Market Brief", "trading",
     "The daily brief as a live wall: the Gamma Stream ladder (per-strike dealer positioning, walls, regime) as the "
     "hero, the chart beside it, cross-market Overview + Watchlist on the RIGHT, and the docket (Econ Calendar) + "
     "pre-market movers along the BOTTOM. The terminal-native version of the daily Quorvane Market Brief."},
    {"multi-dom", "Multi-DOM", "orderflow",
     "Four live depth ladders side by side — ES · NQ · QQQ · SPY — each on its own symbol: the multi-instrument "
     "scalping wall"},
    {"gex-board", "GEX Board", "options",
     "Four Gamma Stream panels in a 2x2 — ES and NQ, spot ladders on top, level history below — and any panel repoints "
     "to any book in the picker: gold, the Dow, bonds, crypto, the big single names"},
    {"chart-fleet", "Chart Fleet", "trading",
     "The 20-chart wall: ES + NQ execution charts big on the LEFT, an 18-symbol small-multiples wall (index · "
     "metals/energy · FX · EUREX · megacaps · ETFs) tiled 6x3 on the RIGHT — every chart pinned to its own live "
     "symbol. Stays only while it is the active layout."},
    {"options-desk", "Options Desk", "options",
     "The Options Chain sheet leads the center (full NBBO + IV + greeks; Strategy Builder + Pin Risk tabbed) with the "
     "chart below; Vol Term over the chain-derived IV Surface left; Greeks over dealer gamma over the realized-vol "
     "cone right — implied, quoted and positioned vol on one screen"},
    {"options-analyst", "Options Analyst", "options",
     "The single-name workstation: pick one underlying and read everything computed for it — the full chain (Strategy "
     "Builder + Payoff tabbed) over its chart, the IV surface over portfolio greeks with the what-if slide, and the "
     "name's OWN dealer-gamma book over the greeks dashboard. Follows the symbol: the megacaps, AMD, COIN, MSTR, NFLX "
     "and the index ETFs all carry a live chain and a gamma book"},
    {"macro-desk", "Macro Desk", "macro",
     "The rates & curve + CPI sheets lead with the Macro Dashboard tabbed beside them and the Yield Curve below; "
     "Central Banks + the Economic Calendar left, FX Matrix + Housing right"},
    {"energy-desk", "Energy Desk", "macro",
     "Physical-power + energy cockpit: the real-time Grid Price Map (NYISO + CAISO zonal LMP, client-side BYOD) as the "
     "hero, with EIA inventories, energy-futures COT positioning, a chart for the crude/gas complex, and macro "
     "context"},
    {"research", "Research", "research", "Chart + News Feed + Economic Calendar + Earnings + Scanner"},
    {"portfolio", "Portfolio", "trading", "Positions + Orders + Account, Correlation, Risk Dashboard + Short Interest"},
    {"scalper", "Scalper", "orderflow",
     "The DOM big in the CENTER, Chart left, T&S right, Positions + Order Entry bottom"},
    {"swing", "Swing", "trading", "One large chart with the Positions strip below"},
    {"analysis", "Analysis", "trading", "2x2 multi-chart grid for cross-timeframe study"},
    {"scanner", "Scanner", "research", "Signal Scanner left, Chart + News right"},
    {"pennystocks", "Penny Stocks", "research",
     "Penny Scanner momentum wall center, Chart + T&S left, Watchlist + DOM right — click a runner to chart it"},
    {"shortsqueeze", "Short Squeeze", "research",
     "Squeeze workspace: Short Sale Heat Map + Reg SHO (threshold/SSR) + FTD Pressure + Trading Halts, with Chart + "
     "Catalyst Feed — every clean SRO short-data feed in one wall"},
    {"voldesk", "Volatility Desk", "options",
     "VIX term structure (the curve) as the hero over Put/Call, the chain-derived IV Surface over the realized-vol "
     "cone left, and dealer gamma over the policy stream right — implied vol beside positioned vol, with the "
     "macro-event docket one tab away"},
    {"policydesk", "Policy Desk", "macro",
     "The rates & curve sheet leads the center with the Chart tabbed beside it over the Economic Calendar; Central "
     "Bank speeches + Regulatory Wire left, Bank Stress + Yield Curve right — the macro-event & policy cockpit"},
    {"stock-scorecard", "Scorecard", "stocks",
     "The decision desk: the Scorecard leads — Piotroski's nine tests and Altman's distress score computed on as-filed "
     "annuals, each test printing the two figures behind it, revenue and free cash flow drawn as six years of bars — "
     "with the Financials Sheet and Corporate Blueprint one tab away, the chart below, and the Street's ratings over "
     "13F ownership and insider trades on the right. Analysis with its work shown, never advice"},
    {"china-desk", "China", "stocks",
     "The China wall: 4,501 mainland listings as a live quote board — Shanghai and Shenzhen main boards, STAR, "
     "B-shares, movers and the limit-up/limit-down tape — with the chart below it and the market clock beside. Opens "
     "on the main board and flashes on a real price change, not on a refresh"},
    {"us-tape-desk", "US Tape", "stocks",
     "The US wall that MOVES: the live tape replayed at session speed — every price a real print, only the clock "
     "manufactured, stamped as replay on the glass — as a wall of quote boxes with the DOM ladder and the "
     "reconstructed tape beside it. The screen to leave up, and the one to film"},
    {"europe-desk", "Europe", "stocks",
     "The Europe wall: Amsterdam and Brussels as a live quote board — every Euronext name we carry, priced in euros, "
     "movers first — with the market clock beside it. The board's other European sections are one chip away: Paris, "
     "Lisbon, Oslo and the growth market"},
    {"stock-hunt", "Stock Hunt", "stocks",
     "The discovery desk: the Screener leads — the whole US market on as-filed SEC fundamentals, cycle the named "
     "screens, sort any column — and clicking a row walks the entire desk to that company. The Corporate Blueprint and "
     "the Financials Sheet sit tabbed beside it, the chart below, ownership + insiders right. Find it, then X-ray it, "
     "without typing a ticker"},
    {"company-blueprint", "Blueprint", "stocks",
     "The corporate-structure desk: the Blueprint schematic as the hero — parent node over jurisdiction clusters over "
     "the full entity ledger, offshore flagged, ownership rail beside it — with the as-filed Financials Sheet tabbed "
     "behind and the chart below; 13F ownership + Form 4 insiders + 13D activists left; identity + dividends/buybacks "
     "+ squeeze risk right. Click a ticker, X-ray the company"},
    {"financials-lab", "Financials Lab", "stocks",
     "The as-filed statements grid is the hero — income, balance and cash flow up to eight quarters across, margins + "
     "free cash flow computed, YoY and a trend per line, straight from SEC XBRL — over the chart; identity + "
     "dividends/buybacks left; the Street's ratings + short-squeeze risk over 13F ownership + insider trades right"},
    {"equity-research", "Equity Research", "stocks",
     "The full stock tearsheet, opening on the Corporate Blueprint — the company as a radial map: filed subsidiaries "
     "by jurisdiction with offshore flagged, 13F holders, counterparties named in its own 10-K, disclosed customer "
     "concentration — with the chart, options chain and dealer-gamma book one tab away; identity + financials + "
     "dividends/buybacks left; ratings + squeeze risk over ownership + insiders right. Click any ticker and the whole "
     "desk follows"},
    {"systemic-risk", "Systemic Risk", "macro",
     "The 'what's breaking' monitor: Bank Stress + Regulatory left, Vol Term Structure + Yield Curve center, Central "
     "Banks + Market Internals right"},
    {"rates-desk", "Rates Desk", "macro",
     "Pure rates cockpit: the Treasury curve hero (breakeven + curve-spread tabs), overnight funding plumbing left, "
     "credit-spread/CDS context right, and the auction/buyback/debt-cost supply tables along the bottom"},
    {"liquidity-desk", "Liquidity", "macro",
     "The Fed liquidity & risk sheet leads, with the net-liquidity tide, the stress decomposition and the "
     "dealer/funding plumbing tabbed behind it; RRP + fiscal-cash drains left, repo/SOFR + swap lines + money funds "
     "right, the rates sheet + M2/bank credit along the bottom"},
    {"econ-data", "Econ Data", "macro",
     "Business-cycle board: the labor-market and CPI sheets lead with the live GDP tracker tabbed behind them, the "
     "weekly claims/activity/recession stack left, production + the business/consumer pulse right, confidence + "
     "data-surprise gauges below"},
    {"credit-desk", "Credit Desk", "macro",
     "Credit-stress cockpit: an IG/HY spread hero, financial-stress gauges + single-name CDS left, bank balance-sheet "
     "context right, and a loan-delinquency rail — where is credit cracking"},
    {"fx-desk", "FX Desk", "macro",
     "Cross-rate grid hero flanked by currency strength + rate-differential drivers and central-bank policy + "
     "cross-border swap-line funding, with regional macro feeds along the bottom"},
    {"smart-money", "Smart Money", "orderflow",
     "Follow-the-big-money desk: a chart hero with the short-positioning stack, 13F ownership, activist stakes, "
     "insider trades, COT futures positioning and fund flows — click any name to chart it"},
    {"earnings-desk", "Earnings Desk", "trading",
     "Trade-the-print board: a chart hero, analyst expectations + financials left, buyback/dividend signal + insider "
     "activity right, and the earnings schedule + live filings tape + new-issue pipeline in a bottom rail"},
    {"morning-brief", "Morning Brief", "trading",
     "Pre-open prep board: the overnight briefing centerpiece, session clock + watchlist left, pre-market movers + "
     "breadth right, news and the econ/earnings calendars in a full-width bottom rail"},
    {"quant-desk", "Quant Desk", "research",
     "Stat-arb cockpit: a pairs scanner over its live spread, regime + correlation context left, cointegration + "
     "dynamic hedge ratio right, and spread/causality/regime diagnostics across the bottom"},
    {"risk-monitor", "Risk Monitor", "macro",
     "The risk-on/risk-off board: a vol-curve hero with positioning, rates + credit left, breadth + sector + FX "
     "leadership right, and stress + recession composite gauges below — read the regime at a glance"},
    {"geo-risk-desk", "Geo Risk", "macro-global",
     "Geopolitical hazard + sanctions map over the risk-premium stack it feeds — financial stress, credit spreads, the "
     "vol curve and safe-haven currency flows"},
    {"trade-flows", "Trade Flows", "macro-global",
     "Maritime chokepoints + production-geography map over the trade-balance, currency and futures-positioning lens — "
     "where physical flows meet price"},
    {"energy-geo", "Energy Geo", "macro-global",
     "Refinery/LNG/fab infrastructure map over the physical-power grid, inventories, a crude/gas chart and "
     "energy-futures positioning"},
    {"fx-flows", "FX Flows", "macro-global",
     "Financial-center index map over the cross-rate grid, rate-differential drivers, dollar-funding swap taps and "
     "central-bank policy stance"},
    {"risk-regime-map", "Risk Regime", "macro-global",
     "World-sessions + macro-HUD map over the risk-on/risk-off read — vol curve, credit spreads, single-name CDS, "
     "put/call and recession odds"},
    {"labor-desk", "Labor Desk", "macro",
     "The jobs wall: JOLTS, unemployment, payrolls, participation, wages, hours, temp employment + jobless claims — "
     "every labor-market read tiled at once"},
    {"oil-desk", "Oil & Energy", "macro",
     "The crude complex tiled: production/exports/imports/refining supply, Cushing + inventories + demand, and "
     "natgas/gasoline/diesel + electricity prices"},
    {"fiscal-desk", "Federal Money", "macro",
     "Where federal money flows: the contract + defense + grant award tapes over the Treasury / debt-composition / "
     "auction / debt-cost complex"},
    {"consumer-desk", "Consumer Health", "macro",
     "The consumer sheet: retail sales beside real PCE by category, income + saving, the Fed's PCE inflation pair, "
     "vehicles + housing, household credit stress and the Michigan sentiment split — CPI components beside it"},
    {"ag-desk", "Ag Balance", "macro",
     "The ag sheet: weekly soybean / corn / wheat export net sales (demand) against quarterly grain stocks (supply), "
     "plus crop condition and planting/harvest progress, with a chart + Mississippi grain-barge flow"},
    {"euro-desk", "Euro Macro", "macro-global",
     "Germany / France / Italy / Spain on one sheet — industrial production, producer prices, HICP and unemployment, "
     "every row read against the euro-area aggregate beside it"},
    {"events-desk", "M&A & Catalysts", "research",
     "The deal + catalyst desk: going-private, tender offers, 13G stakes, late filers and drug shortages as ONE sheet, "
     "newest first, beside activist 13D + the IPO pipeline and the live filings, halts and corporate-action feeds"},
    {"edgar-desk", "Filings Radar", "research",
     "Every EDGAR full-text 8-K/10-K signal on one sheet, newest first: buybacks, spin-offs and bond issuance "
     "(catalysts) with Chapter 11, restatements, going concern and material weakness (distress) - one keypress "
     "switches between them"},
    {"rates-board", "Rates & Curve", "macro",
     "The US rates complex on one sheet: policy + the SOFR complex, bills, the whole nominal curve, real yields + "
     "breakevens, curve spreads, commercial paper and corporate/mortgage rates"},
    {"inflation-board", "Inflation", "macro",
     "CPI on one sheet, headline to the components: food, energy, shelter, core goods and services, transport, "
     "education + recreation — the full BLS breakdown"},
    {"credit-board", "Credit & Funding", "macro",
     "Credit & bank stress on one sheet: corporate spreads by rating, charge-offs + delinquencies by loan type, SLOOS "
     "lending standards, commercial paper and the bank balance sheet"},
    {"em-desk", "EM Macro", "macro-global",
     "Emerging markets on one sheet: growth, inflation, current account and government debt read across China / India "
     "/ Brazil / Indonesia / Mexico / Turkey / South Africa / Korea — IMF WEO"},
    {"power-desk", "Energy & Power", "macro",
     "The power & fuels sheet: US generation by fuel (coal / gas / nuclear / wind / solar / hydro), retail electricity "
     "by sector, and the fuel-price complex from Brent to the pump"},
    {"euro-detail", "Euro Desk", "macro-global",
     "The euro complex on one sheet: the ECB policy corridor + €STR, both euro yield curves at eleven tenors each (AAA "
     "and all-governments, so the periphery premium reads off the gap), fourteen EUR crosses, and euro-area HICP"},
    {"awards-desk", "Fiscal & Gov", "research",
     "Federal fiscal + government-spend wall: foreign UST holdings + corporate profits beside federal award tapes — "
     "health / homeland / NASA / transportation contracts + clinical-trial setbacks"},
    {"sovereign-desk", "Sovereign Debt", "macro-global",
     "Government debt to GDP on one sheet — the G7, Spain + Korea, the big emerging markets and the euro-area "
     "aggregate, IMF WEO; the stock side of the sovereign trio, same economies row for row as the fiscal + "
     "current-account boards"},
    {"fx-rates-desk", "Euro FX", "macro-global",
     "ECB daily reference exchange rates — EUR vs USD / GBP / JPY / CHF / AUD / CAD majors + CNY / SEK / NOK and EM "
     "MXN / ZAR / TRY, the euro-cross board"},
    {"fiscal-balance-desk", "Fiscal Balance", "macro-global",
     "Fiscal balance, % of GDP — deficit or surplus for the same economies as the Sovereign Debt board, row for row, "
     "IMF WEO; the flow that builds the debt stock"},
    {"current-account-desk", "Current Account", "macro-global",
     "External balance — current account, % of GDP, for the same economies as the debt + fiscal boards, row for row; "
     "the third leg of the sovereign trio, IMF WEO"},
    {"euro-compare-desk", "Euro Compare", "macro-global",
     "Peer-overlay view: DE / FR / IT / ES industrial production on ONE multi-line chart (legend + per-country pills + "
     "all-series hover) beside the member-state sheet - industrial production, producer prices, HICP and unemployment "
     "for the same four and the euro area on shared columns"},
    {"review-desk", "Review Desk", "review",
     "The post-session review board: the Journal Board (blotter + analytics + Report Card export) as the hero, the "
     "Playbook Tree over the Trade Plan on the LEFT — what the trade was supposed to be — and the chart over the "
     "Commander Profile process metrics on the RIGHT. Click a blotter row's SHOW ON CHART to jump the chart to that "
     "trade's fills; REPLAY on the row opens that trade's Game Film over the desk"},
    {"footprint", "Footprint", "orderflow", "Full-screen Footprint order-flow"},
    {"dom-only", "DOM Only", "orderflow", "DOM + T&S side by side"},
    {"minimal", "Minimal", "trading", "A single chart — build the rest yourself"},
};

} // namespace

// Hands out the built-in presets as one shared, read-only list. The order is that of the rows in
// kPresets, so moving a row moves the preset for every caller that walks the list: index 0 is
// "opening", index 1 is "wall-of-data", and the last element is "minimal". The list is never
// empty, because the table behind it is fixed at compile time. There is no lookup by id here; a
// caller that holds an id has to search the elements for it.
const std::vector<WorkspacePresetDef>& workspacePresets() {
    // A function-local static is built on the first call and kept for later ones, so the table is
    // copied into the vector once, and code that runs during start-up can call this without
    // depending on the order in which globals are initialised. The language makes threads that
    // arrive during the first call wait until the copy is complete. std::begin and std::end take
    // the bounds from the array itself, so a row added to or removed from kPresets needs no count
    // changed here. Being const, the vector never reallocates, which keeps references to its
    // elements valid.
    static const std::vector<WorkspacePresetDef> presets(std::begin(kPresets), std::end(kPresets));
    // Returning a reference is sound because the static outlives the call, lasting until the
    // statics are destroyed at program exit. A caller that binds the result to a const reference
    // shares this list, while one that stores it in a plain vector variable pays for a copy of
    // every row.
    return presets;
}

} // namespace quorvane
