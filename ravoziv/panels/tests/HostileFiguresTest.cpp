// Every backend data panel fed its own document with each number made hostile but finite (all
// 1e308, 1e308 against -1e308, huge against tiny, all zero): whatever a panel derives from them
// (a change, a percentage, a mean, a ratio) it paints as a figure or as the missing mark, never
// as "nan", "inf" or "+nan", and every text it paints at 900x560 holds in its cell: no figure
// cut by its box or running into the next text (a compact "+1e308%" in a 46 px column set
// smaller or shown as the missing mark), no caption cut with all-zero numbers either. One row a
// panel: how it is built, the document it reads, the slot that takes it. The trader's own
// surfaces that read the same numbers on their own roads (the watchlist's and the correlated
// markets' quotes, the chart's history, the ladder's book, tape and session box) are a second
// table, held to the same: never 309 digits, never digits cut by their box.
#include <gtest/gtest.h>

#include "Deadlines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTableView>
#include <QTimer>
#include <QTest>

#include <functional>
#include <memory>

#include "DataPanelTestKit.h"
#include "PaintedCaptionFit.h"
#include "StandinDocuments.h"
#include "StandinOutsideSources.h"
#include "TraderLook.h"
#include "chart/ChartParts.h"
#include "chart/ChartSeries.h"
#include "chart/ChartView.h"
#include "chart/tests/ChartTestBars.h"
#include "core/Theme.h"
#include "data/SessionStats.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineHandle.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderWidget.h"
#include "orderflow/PanelHeader.h"
#include "orderflow/flowkit/TpoFixture.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "panels/xasset/CorrelatedMarketsWindow.h"
#include "selftest/FixedClock.h"
#include "trading/panels/WatchlistWindow.h"
#include "data/feeds/ByodFetcher.h"
#include "panels/economy/BankCreditWindow.h"
#include "panels/economy/BrazilFocusWindow.h"
#include "panels/economy/BusinessPulseWindow.h"
#include "panels/economy/ChokepointMonitorWindow.h"
#include "panels/economy/ConfidenceHeatmapWindow.h"
#include "panels/economy/ConsumerPulseWindow.h"
#include "panels/economy/EconSurpriseWindow.h"
#include "panels/economy/EuMacroWindow.h"
#include "panels/economy/GdpNowcastWindow.h"
#include "panels/economy/IndustrialProductionWindow.h"
#include "panels/economy/IntlMacroWindow.h"
#include "panels/economy/JoblessClaimsWindow.h"
#include "panels/economy/JoltsWindow.h"
#include "panels/economy/LoanDelinquencyWindow.h"
#include "panels/economy/MoneySupplyWindow.h"
#include "panels/economy/NationalActivityWindow.h"
#include "panels/economy/OecdCliWindow.h"
#include "panels/economy/ProductSuppliedWindow.h"
#include "panels/filings/ActivistStakesWindow.h"
#include "panels/filings/CorporateBlueprintWindow.h"
#include "panels/filings/EdgarTapeWindow.h"
#include "panels/filings/FinancialsSheetWindow.h"
#include "panels/filings/StockScorecardWindow.h"
#include "panels/filings/StockScreenerWindow.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/macro/HousingWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "panels/macro/MetricsPanelWindow.h"
#include "panels/positioning/CotReportWindow.h"
#include "panels/positioning/FtdWindow.h"
#include "panels/positioning/PutCallRatioWindow.h"
#include "panels/positioning/RegShoWindow.h"
#include "panels/positioning/ShortInterestWindow.h"
#include "panels/positioning/ShortVolumeWindow.h"
#include "panels/rates/BankFinancialsWindow.h"
#include "panels/rates/BankStressWindow.h"
#include "panels/rates/CdsWindow.h"
#include "panels/rates/CentralBankWindow.h"
#include "panels/rates/DebtCompositionWindow.h"
#include "panels/rates/FedFundingWindow.h"
#include "panels/rates/FinancialStressWindow.h"
#include "panels/rates/FxSwapLinesWindow.h"
#include "panels/rates/InflationMonitorWindow.h"
#include "panels/rates/NetLiquidityWindow.h"
#include "panels/rates/NyFedRrpWindow.h"
#include "panels/rates/RegulatoryWindow.h"
#include "panels/rates/TipsBreakevenWindow.h"
#include "panels/rates/TreasuryAuctionsWindow.h"
#include "panels/rates/TreasuryBuybacksWindow.h"
#include "panels/rates/TreasuryFiscalWindow.h"
#include "panels/rates/YieldCurveWindow.h"
#include "panels/research/AnalystRatingsWindow.h"
#include "panels/research/CapitalReturnsWindow.h"
#include "panels/research/DarkPoolWindow.h"
#include "panels/research/FundBrowserWindow.h"
#include "panels/research/FundamentalsWindow.h"
#include "panels/research/InsiderActivityWindow.h"
#include "panels/research/InstitutionalOwnershipWindow.h"
#include "panels/research/PeerComparisonWindow.h"
#include "panels/research/SecurityMasterWindow.h"
#include "panels/research/WikiBuzzWindow.h"
#include "panels/scanners/SectorTreemapWindow.h"
#include "panels/scanners/tests/ScannerTestKit.h"
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CryptoFundingWindow.h"
#include "panels/xasset/CryptoOiWindow.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/DeribitOptionsWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "panels/xasset/StablecoinPegWindow.h"
#include "render/tests/NonFiniteText.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

constexpr int64_t kHostileNowMs = 1786492800000; // 2026-08-12 00:00:00 UTC

// How the numbers of a document are made hostile, by their place in reading order.
struct Hostility {
    const char* name;
    double (*number)(int index);
};

const Hostility kHostilities[] = {
    {"every number 1e308", [](int) { return 1e308; }},
    {"1e308 against -1e308", [](int i) { return i % 2 ? -1e308 : 1e308; }},
    {"1e308 against 1e-300", [](int i) { return i % 2 ? 1e-300 : 1e308; }},
    {"every number zero", [](int) { return 0.0; }},
};

// Numbers, and texts that are numbers ("-2.1", which some services send), in reading order.
QJsonValue hostile(const QJsonValue& value, const Hostility& h, int& index) {
    if (value.isDouble())
        return h.number(index++);
    if (value.isString()) {
        bool number = false;
        value.toString().toDouble(&number);
        return number ? QJsonValue(QString::number(h.number(index++), 'g', 17)) : value;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray())
            out.append(hostile(v, h, index));
        return out;
    }
    if (value.isObject()) {
        const QJsonObject in = value.toObject();
        QJsonObject out;
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), hostile(it.value(), h, index));
        return out;
    }
    return value;
}

// The document with its numbers replaced; `index` ends at how many there were.
QByteArray hostileDocument(const QByteArray& good, const Hostility& h, int& index) {
    const QJsonDocument doc = QJsonDocument::fromJson(good);
    index = 0;
    const QJsonValue root = hostile(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), h, index);
    return (root.isArray() ? QJsonDocument(root.toArray()) : QJsonDocument(root.toObject()))
        .toJson(QJsonDocument::Compact);
}

using Document = std::function<QByteArray(const standin::DocumentClock&)>;

// The stand-in's own document for a generated path.
Document generated(const char* path) {
    return [path](const standin::DocumentClock& clock) {
        const standin::GeneratedDocument* row = standin::generatedDocumentFor(QString::fromLatin1(path));
        return row ? row->make(clock) : QByteArray();
    };
}

Document macro(const char* path) {
    return [path](const standin::DocumentClock& clock) {
        return standin::macroDocumentFor(QString::fromLatin1(path), clock).value_or(QByteArray());
    };
}

// One reply a panel takes: through onFetched(tag, body) when it has a tag (the panels of public
// sources), else through the row's slot.
struct Feed {
    QString tag;
    Document document;
};

struct HostileRow {
    const char* name;
    std::function<QWidget*()> make;
    Document document; // unset: the feeds below
    const char* slot = "onFetched";
    // The panel's own reply where it depends on the panel (a scanner's list key).
    std::function<QByteArray(QWidget*)> ownDocument = {};
    QList<Feed> feeds = {};
};

template <typename W>
std::function<QWidget*()> plain() {
    return [] { return new W(nullptr); };
}
template <typename W>
std::function<QWidget*()> twoNulls() {
    return [] { return new W(nullptr, nullptr); };
}

QByteArray scannerReply(QWidget* panel) {
    if (auto* feed = qobject_cast<FeedPanel*>(panel))
        return scannertest::goodReply(feed->feed()->spec(), 6);
    return scannertest::goodReply(static_cast<PennyScannerWindow*>(panel)->feed()->spec(), 6);
}

QList<Feed> cryptoFundingFeeds() {
    QList<Feed> feeds{{QStringLiteral("TICK"), &standin::okxTickersJson}};
    for (const QString& coin : CryptoFundingWindow::coins()) {
        const QString instrument = CryptoFundingWindow::instrumentFor(coin);
        feeds.append({QStringLiteral("FUND:") + instrument, [instrument](const standin::DocumentClock& c) {
                          return standin::okxFundingJson(c, instrument);
                      }});
    }
    return feeds;
}

const HostileRow kRows[] = {
    // Cross-asset.
    {"correlation", twoNulls<CorrelationMatrixWindow>(), generated("/api/panels/correlation-matrix")},
    {"currencyStrength", plain<CurrencyStrengthWindow>(), generated("/api/panels/fx-matrix")},
    {"fxMatrix", plain<FxMatrixWindow>(), generated("/api/panels/fx-matrix")},
    {"sectorRotation", plain<SectorRotationWindow>(), generated("/api/panels/sector-rotation")},
    {"sectorTreemap", plain<SectorTreemapWindow>(), generated("/api/panels/sector-rotation")},
    {"etfFlows", plain<EtfFlowsWindow>(), generated("/api/panels/etf-flows")},
    {"creditSpreads", plain<CreditSpreadsWindow>(), generated("/api/panels/credit-spreads")},
    // Rates.
    {"fedFunding", plain<FedFundingWindow>(), generated("/api/panels/fed-funding")},
    {"nyfedRrp", plain<NyFedRrpWindow>(), generated("/api/panels/nyfed-rrp")},
    {"netLiquidity", plain<NetLiquidityWindow>(), generated("/api/panels/net-liquidity")},
    {"centralBanks", plain<CentralBankWindow>(), generated("/api/panels/central-banks")},
    {"regulatory", plain<RegulatoryWindow>(), generated("/api/panels/regulatory")},
    {"bankStress", plain<BankStressWindow>(), generated("/api/panels/bank-stress")},
    {"cds", plain<CdsWindow>(), generated("/api/panels/cds")},
    {"financialStress", plain<FinancialStressWindow>(), generated("/api/panels/ofr-fsi")},
    {"treasuryFiscal", plain<TreasuryFiscalWindow>(), generated("/api/panels/treasury-fiscal")},
    {"tipsBreakeven", plain<TipsBreakevenWindow>(), generated("/api/panels/tips-breakeven")},
    {"treasuryAuctions", plain<TreasuryAuctionsWindow>(), generated("/api/panels/treasury-auctions")},
    {"yieldCurve", plain<YieldCurveWindow>(), generated("/api/panels/yield-curve")},
    {"inflationMonitor", plain<InflationMonitorWindow>(), generated("/api/panels/inflation-monitor")},
    {"fxSwapLines", plain<FxSwapLinesWindow>(), generated("/api/panels/fx-swap-lines")},
    {"debtComposition", plain<DebtCompositionWindow>(), generated("/api/panels/debt-composition")},
    {"treasuryBuybacks", plain<TreasuryBuybacksWindow>(), generated("/api/panels/treasury-buybacks")},
    {"bankFinancials", plain<BankFinancialsWindow>(), generated("/api/panels/bank-financials")},
    // Economy.
    {"nationalActivity", plain<NationalActivityWindow>(), generated("/api/panels/national-activity")},
    {"gdpNowcast", plain<GdpNowcastWindow>(), generated("/api/panels/gdp-nowcast")},
    {"joblessClaims", plain<JoblessClaimsWindow>(), generated("/api/panels/jobless-claims")},
    {"consumerPulse", plain<ConsumerPulseWindow>(), generated("/api/panels/consumer-pulse")},
    {"industrialProduction", plain<IndustrialProductionWindow>(), generated("/api/panels/industrial-production")},
    {"productSupplied", plain<ProductSuppliedWindow>(), generated("/api/panels/product-supplied")},
    {"businessPulse", plain<BusinessPulseWindow>(), generated("/api/panels/business-pulse")},
    {"jolts", plain<JoltsWindow>(), generated("/api/panels/jolts")},
    {"bankCredit", plain<BankCreditWindow>(), generated("/api/panels/bank-credit")},
    {"loanDelinquency", plain<LoanDelinquencyWindow>(), generated("/api/panels/loan-delinquency")},
    {"moneySupply", plain<MoneySupplyWindow>(), generated("/api/panels/money-supply")},
    {"oecdCli", plain<OecdCliWindow>(), generated("/api/panels/oecd-cli")},
    {"confidenceHeatmap", plain<ConfidenceHeatmapWindow>(), generated("/api/panels/confidence-heatmap")},
    {"econSurprise", plain<EconSurpriseWindow>(), generated("/api/panels/economic-surprise")},
    {"chokepoints", plain<ChokepointMonitorWindow>(), generated("/api/panels/chokepoints")},
    {"intlMacro", plain<IntlMacroWindow>(), generated("/api/panels/intl-macro")},
    {"brazilFocus", plain<BrazilFocusWindow>(), generated("/api/panels/brazil-focus")},
    {"euMacro", plain<EuMacroWindow>(), generated("/api/panels/eu-macro")},
    // Filings.
    {"financialsSheet", twoNulls<FinancialsSheetWindow>(), generated("/api/panels/financials"), "onSheet"},
    {"stockScorecard", twoNulls<StockScorecardWindow>(), generated("/api/panels/stock-scorecard"), "onCard"},
    {"stockScreener", twoNulls<StockScreenerWindow>(), generated("/api/panels/stock-screener"), "onRows"},
    {"blueprint", twoNulls<CorporateBlueprintWindow>(), generated("/api/panels/corporate-blueprint"), "onBlueprint"},
    {"blueprintHolders", twoNulls<CorporateBlueprintWindow>(), generated("/api/panels/institutional-holdings"),
     "onHolders"},
    {"activistStakes", plain<ActivistStakesWindow>(), generated("/api/panels/activist-stakes")},
    {"buybackTape",
     [] {
         return new EdgarTapeWindow(nullptr, QStringLiteral("/api/panels/buyback-filings"), QStringLiteral("BUYBACKS"));
     },
     [](const standin::DocumentClock& c) { return standin::filingTapeJson("/api/panels/buyback-filings", c); }},
    // Research.
    {"institutionalOwnership", plain<InstitutionalOwnershipWindow>(), generated("/api/panels/institutional-holdings")},
    {"securityMaster", plain<SecurityMasterWindow>(), generated("/api/panels/security-master")},
    {"analystRatings", plain<AnalystRatingsWindow>(), generated("/api/panels/analyst-ratings")},
    {"darkPool", twoNulls<DarkPoolWindow>(), generated("/api/panels/dark-pool")},
    {"wikiBuzz", plain<WikiBuzzWindow>(), generated("/api/panels/wiki-buzz")},
    {"fundamentals", plain<FundamentalsWindow>(), generated("/api/panels/fundamentals")},
    {"peerComparison", twoNulls<PeerComparisonWindow>(), generated("/api/panels/peer-comparison")},
    {"capitalReturns", plain<CapitalReturnsWindow>(), generated("/api/panels/capital-returns")},
    {"insiderActivity", plain<InsiderActivityWindow>(), generated("/api/panels/insider-activity")},
    {"fundBrowser", plain<FundBrowserWindow>(), generated("/api/panels/fund-holdings")},
    // Positioning.
    {"regSho", plain<RegShoWindow>(), generated("/api/panels/regsho")},
    {"putCallRatio", plain<PutCallRatioWindow>(), generated("/api/panels/put-call-ratio")},
    {"cotReport",
     [] {
         auto* cot = new CotReportWindow(nullptr);
         cot->setSymbol(QStringLiteral("MESZ5"));
         return cot;
     },
     generated("/api/panels/cot-report")},
    {"shortVolume", plain<ShortVolumeWindow>(), generated("/api/panels/short-volume")},
    {"ftd", plain<FtdWindow>(), generated("/api/panels/ftd")},
    {"shortInterest", plain<ShortInterestWindow>(), generated("/api/panels/short-interest")},
    // Macro.
    {"housing", plain<HousingWindow>(), generated("/api/panels/housing")},
    {"energyList",
     [] {
         return new MetricsPanelWindow(nullptr, QStringLiteral("/api/panels/energy"), QStringLiteral("ENERGY"),
                                       3600000);
     },
     generated("/api/panels/energy")},
    {"indicatorChart",
     [] {
         return new FredIndicatorWindow(nullptr, QStringLiteral("/api/panels/unemployment-rate"),
                                        QStringLiteral("UNEMPLOYMENT RATE"));
     },
     [](const standin::DocumentClock& c) { return standin::indicatorJson(QStringLiteral("unemployment-rate"), c); }},
    {"laborSheet",
     [] {
         return new MacroSheetWindow(nullptr, QStringLiteral("US LABOR MARKET"), QStringLiteral("BLS"),
                                     QStringLiteral("/api/panels/bls-labor-table"));
     },
     macro("/api/panels/bls-labor-table")},
    // The service-fed scanners, each with a good reply under its own list key.
    {"halts", plain<HaltsWindow>(), {}, "onFetched", scannerReply},
    {"catalysts", plain<CatalystFeedWindow>(), {}, "onFetched", scannerReply},
    {"ipoPipeline", plain<IpoPipelineWindow>(), {}, "onFetched", scannerReply},
    {"fdaCatalysts", plain<FdaCatalystWindow>(), {}, "onFetched", scannerReply},
    {"intelScreen", plain<IntelScreenWindow>(), {}, "onFetched", scannerReply},
    {"pennyScanner", plain<PennyScannerWindow>(), {}, "onFetched", scannerReply},
    {"scannerPreset",
     [] { return new ScannerPanelWindow(nullptr, "gainers", "Top Gainers"); },
     {},
     "onFetched",
     scannerReply},
    {"preMarketScanner", plain<PreMarketScannerWindow>(), {}, "onFetched", scannerReply},
    {"earningsCalendar", plain<EarningsCalendarWindow>(), {}, "onFetched", scannerReply},
    {"predictionMarkets", plain<PredictionMarketsWindow>(), {}, "onFetched", scannerReply},
    {"opex", plain<OpexWindow>(), {}, "onFetched", scannerReply},
    // The panels of public sources, fed by tag.
    {"cryptoFunding", plain<CryptoFundingWindow>(), {}, nullptr, {}, cryptoFundingFeeds()},
    {"stablecoinPeg",
     plain<StablecoinPegWindow>(),
     {},
     nullptr,
     {},
     {{QStringLiteral("PEG"), &standin::coinMarketsJson}}},
    {"cryptoOi",
     plain<CryptoOiWindow>(),
     {},
     nullptr,
     {},
     {{QStringLiteral("TICK"), &standin::okxTickersJson}, {QStringLiteral("OI"), &standin::okxOpenInterestJson}}},
    {"deribitOptions",
     plain<DeribitOptionsWindow>(),
     {},
     nullptr,
     {},
     {{QStringLiteral("BTC"),
       [](const standin::DocumentClock& c) { return standin::deribitBookJson(QStringLiteral("BTC"), 64000, c.nowMs); }},
      {QStringLiteral("ETH"),
       [](const standin::DocumentClock& c) {
           return standin::deribitBookJson(QStringLiteral("ETH"), 3100, c.nowMs);
       }}}},
};

// Only the bytes given are read: no panel asks the service or a public source here.
class HostileFigures : public ::testing::TestWithParam<HostileRow> {
protected:
    HostileFigures() {
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
        sandbox.setEnv("QUORVANE_BYOD_FIXTURES", sandbox.path(QStringLiteral("no-fixtures")).toUtf8());
        ByodFetcher::forgetFixtureDirForTest();
    }
    ~HostileFigures() override { ByodFetcher::forgetFixtureDirForTest(); }
    testkit::Sandbox sandbox;
};

// The replies a panel is fed, tag by tag, as the stand-in answers them.
QList<std::pair<QString, QByteArray>> goodReplies(const HostileRow& row, QWidget* panel) {
    const standin::DocumentClock clock{7, kHostileNowMs};
    if (!row.feeds.isEmpty()) {
        QList<std::pair<QString, QByteArray>> out;
        for (const Feed& f : row.feeds)
            out.append({f.tag, f.document(clock)});
        return out;
    }
    return {{QString(), row.ownDocument ? row.ownDocument(panel) : row.document(clock)}};
}

bool feed(const HostileRow& row, QWidget* panel, const QString& tag, const QByteArray& body) {
    if (!tag.isEmpty())
        return QMetaObject::invokeMethod(panel, "onFetched", Qt::DirectConnection, Q_ARG(QString, tag),
                                         Q_ARG(QByteArray, body));
    return QMetaObject::invokeMethod(panel, row.slot, Qt::DirectConnection, Q_ARG(QByteArray, body));
}

TEST_P(HostileFigures, NoDerivedFigurePaintsAsNoNumber) {
    const HostileRow& row = GetParam();
    for (const Hostility& h : kHostilities) {
        SCOPED_TRACE(h.name);
        std::unique_ptr<QWidget> panel(row.make());
        panel->resize(900, 560);
        const QList<std::pair<QString, QByteArray>> replies = goodReplies(row, panel.get());
        int numbers = 0;
        // The good replies first, then the hostile ones: a panel that compares a reply with the
        // one before (a change since the last refresh, a flash) meets both.
        for (const auto& [tag, good] : replies) {
            ASSERT_FALSE(good.isEmpty()) << "no document for " << row.name << " " << tag.toStdString();
            ASSERT_TRUE(feed(row, panel.get(), tag, good)) << row.name;
        }
        for (const auto& [tag, good] : replies) {
            int count = 0;
            ASSERT_TRUE(feed(row, panel.get(), tag, hostileDocument(good, h, count))) << row.name;
            numbers += count;
        }
        ASSERT_GT(numbers, 0) << "a document without numbers tells nothing";
        if (auto* cached = qobject_cast<PerfPanel*>(panel.get()))
            cached->markContentDirty();
        const QStringList texts = paintedTexts(panel.get());
        EXPECT_TRUE(testing_support::firstUnreadableFigure(texts).isEmpty())
            << row.name << " paints \"" << testing_support::firstUnreadableFigure(texts).left(200).toStdString()
            << "\" among: " << texts.join(QLatin1Char('|')).left(1500).toStdString();
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(panel.get()));
        EXPECT_TRUE(misfits.isEmpty()) << row.name << ": " << misfits.size() << " texts that do not fit:\n"
                                       << misfits.join(QLatin1Char('\n')).left(3000).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, HostileFigures, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

// The surfaces a trader keeps open, each fed its numbers on its own road: the good reply first,
// then the hostile one, at the size it opens with.
struct Road {
    const char* name;
    QSize size;
    std::function<QWidget*()> make;
    // Feeds a good and then a hostile reply; returns how many numbers the hostile one held.
    std::function<int(QWidget*, const Hostility&)> feed;
    // The widget the figures are painted on (a table's viewport); the surface itself when unset.
    std::function<QWidget*(QWidget*)> painted = {};
    // What the surface does after a reply before the trader reads it (a table fitting its columns).
    std::function<bool(QWidget*)> settled = {};
    // Makes the next paint draw every text again for the page reader, which sees only the runs
    // drawn while it reads: a surface that composed its frame ahead of the paint would only lay
    // that frame down.
    std::function<void(QWidget*)> paintAfresh = {};
};

// The watchlist fits its columns to their contents a moment after prices change (never on every
// tick): it has settled once that timer has run.
bool columnsFitted(QWidget* w) {
    for (const QTimer* t : w->findChildren<QTimer*>())
        if (t->isSingleShot() && t->interval() == 250 && t->isActive())
            return false;
    return true;
}

// The service's quote for each symbol, as the batch quote answers it.
QByteArray quotesFor(const QStringList& symbols) {
    QJsonArray quotes;
    double last = 100;
    for (const QString& symbol : symbols) {
        last += 37.25;
        quotes.append(QJsonObject{{"symbol", symbol},
                                  {"last", last},
                                  {"prev_close", last - 1.5},
                                  {"open", last - 1},
                                  {"high", last + 2},
                                  {"low", last - 3},
                                  {"volume", 120000},
                                  {"avg_volume", 90000},
                                  {"change", 1.5},
                                  {"change_pct", 1.5 / (last - 1.5) * 100}});
    }
    return QJsonDocument(QJsonObject{{"quotes", quotes}}).toJson(QJsonDocument::Compact);
}

// Feeds a good document and its hostile twin through one slot.
int feedTwice(QObject* to, const char* slot, const QByteArray& good, const Hostility& h) {
    EXPECT_TRUE(QMetaObject::invokeMethod(to, slot, Qt::DirectConnection, Q_ARG(QByteArray, good)));
    int count = 0;
    EXPECT_TRUE(
        QMetaObject::invokeMethod(to, slot, Qt::DirectConnection, Q_ARG(QByteArray, hostileDocument(good, h, count))));
    return count;
}

// A book of ten levels a side around `mid`, with its sizes.
QJsonObject bookAround(double mid, double tick) {
    QJsonArray bids, asks;
    for (int i = 0; i < 10; ++i) {
        bids.append(QJsonObject{{"price", mid - tick * (i + 1)}, {"size", 10 + 7 * i}});
        asks.append(QJsonObject{{"price", mid + tick * i}, {"size", 12 + 5 * i}});
    }
    return QJsonObject{{"bids", bids}, {"asks", asks}};
}

// The hostile numbers where a ladder reads them: the book's prices and sizes, the tape's prints
// and the session box's money, counts aside.
int feedLadder(QWidget* w, const Hostility& h) {
    auto* dom = static_cast<LadderWidget*>(w);
    dom->ingestDepthSnapshot(QStringLiteral("ES"), bookAround(5000, 0.25));
    for (int i = 0; i < 8; ++i)
        dom->ingestTrade(QStringLiteral("ES"), 5000.00 + 0.25 * (i % 3), 3 + i, i % 2 == 0);
    int count = 0;
    const QByteArray book = QJsonDocument(bookAround(5000, 0.25)).toJson(QJsonDocument::Compact);
    dom->ingestDepthSnapshot(QStringLiteral("ES"), QJsonDocument::fromJson(hostileDocument(book, h, count)).object());
    for (int i = 0; i < 8; ++i, count += 2)
        dom->ingestTrade(QStringLiteral("ES"), h.number(count), h.number(count + 1), i % 2 == 0);
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = QStringLiteral("ES");
    s.trades = 3;
    s.contracts = 3;
    s.hasOpenPosition = true;
    s.hasOpenPnl = true;
    s.openQty = 2;
    double* money[] = {&s.openPnl, &s.netPnl,     &s.grossPnl,     &s.fees,        &s.avgWin,
                       &s.avgLoss, &s.winRatePct, &s.profitFactor, &s.maxDrawdown, &s.maxRunUp};
    for (double* m : money)
        *m = h.number(count++);
    s.winners = 2;
    s.losers = 1;
    s.profitFactorState = 2;
    s.drawdownValid = true;
    dom->setSessionStats(s);
    EXPECT_TRUE(dom->renderRasterFrame());
    return count;
}

// The chart's history with its prices and volumes made hostile (its times stay times).
int feedChart(QWidget* w, const Hostility& h) {
    ChartParts* chart = chartPartsIn(w);
    constexpr int64_t kLastStartSec = 1749650400; // a Wednesday's regular-session minute
    const QByteArray good = charttest::wavePayload(120, kLastStartSec);
    QJsonObject doc = QJsonDocument::fromJson(good).object();
    QJsonArray bars;
    int count = 0;
    for (const QJsonValue& v : doc.value(QLatin1String("ohlc")).toArray()) {
        QJsonObject bar = v.toObject();
        for (const char* key : {"open", "high", "low", "close", "volume", "buy_volume", "sell_volume"})
            bar.insert(QLatin1String(key), h.number(count++));
        bars.append(bar);
    }
    doc.insert(QLatin1String("ohlc"), bars);
    chart->series().setNowForTest(kLastStartSec * 1000 + 30000);
    chart->setTimeframe(QStringLiteral("1m"));
    // The history is built on the workspace pool; its bars reach the chart on this thread.
    const auto arrived = [&](uint64_t generation) {
        return QTest::qWaitFor([&] { return chart->series().dataGeneration() > generation; },
                               testkit::kMustHappenMs);
    };
    uint64_t generation = chart->series().dataGeneration();
    EXPECT_TRUE(SnapshotStore::instance().ingestChartJson("ES", "1m", good));
    EXPECT_TRUE(arrived(generation)) << "the good history never reached the chart";
    generation = chart->series().dataGeneration();
    EXPECT_TRUE(SnapshotStore::instance().ingestChartJson("ES", "1m", QJsonDocument(doc).toJson()));
    EXPECT_TRUE(arrived(generation)) << "the hostile history never reached the chart";
    // The pointer over the newest bars: the crosshair's price pill and its bar card read them.
    chart->view().setPointerForTest(w->width() * 3 / 4, w->height() / 2);
    return count;
}

// The chart reads as a trader's does once its history is off the build pool and in its frame.
bool chartBuilt(QWidget* w) {
    const ChartParts* chart = chartPartsIn(w);
    // Its rows built (a job not yet handed to the pool has no id either) and its frame at its size.
    return !chart->series().isBuilding() && chart->series().rows() &&
           chart->resizeSettled();
}

// Only the numbers under the given keys made hostile (a footprint's volumes, not its prices).
QJsonValue hostileUnder(const QJsonValue& value, const QStringList& keys, const Hostility& h, int& index) {
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray())
            out.append(hostileUnder(v, keys, h, index));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it)
        it.value() = keys.contains(it.key()) && it.value().isDouble() ? QJsonValue(h.number(index++))
                                                                      : hostileUnder(it.value(), keys, h, index);
    return out;
}

// The footprint's history with its volumes made hostile, the pointer on a cell of the newest
// bars: the cells, the statistics table and the hover card read them. With its trade counts
// (whole numbers to the engine) made hostile too, the engine refuses the history and the window
// says why. (A history of the same bars again merges into the one held, so it comes alone.)
int feedFootprint(QWidget* w, const Hostility& h, const QStringList& keys) {
    auto* fp = static_cast<FootprintV2Window*>(w);
    fp->setLivePollEnabled(false);
    int count = 0;
    const QJsonValue hostile =
        hostileUnder(QJsonDocument::fromJson(buildOrderflowHistoryJson(1, 30)).object(), keys, h, count);
    EXPECT_TRUE(SnapshotStore::instance().ingestChartJson(
        "ES", "tpo", QJsonDocument(hostile.toObject()).toJson(QJsonDocument::Compact)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fp->pendingJobId() == 0; }, 10000)) << "the history was never built";
    fp->setVisibleBars(4);
    fp->repaint();
    // A cell of no or negative volume is no cell to read: the card shows only where one is.
    QTest::mouseMove(fp, QPoint(8 + 40, int(fp->plotTop() + fp->plotHeight() / 2)));
    return count;
}

EngineHandle& hostileEngine() {
    static EngineHandle engine;
    return engine;
}

const Road kRoads[] = {
    {"chart",
     QSize(900, 520),
     [] { return makeChartParts(&hostileEngine())->widget(); },
     feedChart,
     {},
     chartBuilt,
     // At rest the chart's frame tick composes the frame before the paint asks for it.
     [](QWidget* w) { chartPartsIn(w)->series().invalidateData(); }},
    {"watchlist", QSize(520, 640), [] { return new WatchlistWindow(nullptr); },
     [](QWidget* w, const Hostility& h) {
         auto* list = static_cast<WatchlistWindow*>(w);
         return feedTwice(list, "onQuotes", quotesFor(list->currentSymbols()), h);
     },
     [](QWidget* w) -> QWidget* { return static_cast<WatchlistWindow*>(w)->table()->viewport(); }, columnsFitted},
    {"correlatedMarkets", QSize(900, 640), [] { return new CorrelatedMarketsWindow(nullptr, nullptr); },
     [](QWidget* w, const Hostility& h) {
         auto* panel = static_cast<CorrelatedMarketsWindow*>(w);
         QStringList symbols{panel->symbol(), panel->dxyRow().symbol};
         for (const auto* rows : {&panel->complexRows(), &panel->sectorRows()})
             for (const CorrelatedMarketsWindow::Row& r : *rows)
                 symbols << r.symbol;
         return feedTwice(panel, "onQuotes", quotesFor(symbols), h);
     }},
    {"ladder", QSize(420, 600), [] { return makeLadder(nullptr, nullptr); }, feedLadder},
    {"footprint", QSize(1100, 700), [] { return new FootprintV2Window(nullptr); },
     [](QWidget* w, const Hostility& h) {
         return feedFootprint(w, h, {"bv", "sv", "volume", "buy_volume", "sell_volume"});
     }},
    {"footprintRefused", QSize(1100, 700), [] { return new FootprintV2Window(nullptr); },
     [](QWidget* w, const Hostility& h) {
         return feedFootprint(w, h, {"tc", "bv", "sv"});
     }},
};

class HostileRoads : public ::testing::TestWithParam<Road> {
protected:
    HostileRoads() {
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
        fixedNowMsRef() = kHostileNowMs;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        SnapshotStore::instance().clear();
    }
    ~HostileRoads() override {
        SnapshotStore::instance().clear();
        fixedNowMsRef() = 0;
    }
    testkit::Sandbox sandbox;
    // The faces and style a trader's terminal starts with: a figure that fits in the test
    // process's own font may not in the terminal's.
    testkit::TraderLook look;
};

TEST_P(HostileRoads, EveryFigureHoldsInItsCell) {
    const Road& road = GetParam();
    for (const Hostility& h : kHostilities) {
        SCOPED_TRACE(h.name);
        std::unique_ptr<QWidget> surface(road.make());
        surface->resize(road.size);
        surface->show();
        QCoreApplication::processEvents();
        ASSERT_GT(road.feed(surface.get(), h), 0) << "a reply without numbers tells nothing";
        QCoreApplication::processEvents();
        if (road.settled)
            ASSERT_TRUE(QTest::qWaitFor([&] { return road.settled(surface.get()); }, testkit::kMustHappenMs))
                << road.name;
        if (auto* cached = qobject_cast<PerfPanel*>(surface.get()))
            cached->markContentDirty();
        if (road.paintAfresh)
            road.paintAfresh(surface.get());
        QWidget* painted = road.painted ? road.painted(surface.get()) : surface.get();
        const testkit::PaintedPage page = testkit::paintedPage(painted);
        QStringList texts;
        for (const testkit::PaintedRun& run : page.runs)
            texts << run.text;
        ASSERT_FALSE(texts.isEmpty()) << road.name << " painted nothing";
        EXPECT_TRUE(testing_support::firstUnreadableFigure(texts).isEmpty())
            << road.name << " paints \"" << testing_support::firstUnreadableFigure(texts).left(200).toStdString()
            << "\"";
        if (const QString dir = qEnvironmentVariable("QUORVANE_HOSTILE_SHOT_DIR"); !dir.isEmpty())
            painted->grab().save(
                dir + QStringLiteral("/%1-%2.png").arg(QLatin1String(road.name)).arg(int(&h - kHostilities)));
        const QStringList misfits = testkit::misfitRuns(page);
        EXPECT_TRUE(misfits.isEmpty()) << road.name << ": " << misfits.size() << " texts that do not fit:\n"
                                       << misfits.join(QLatin1Char('\n')).left(3000).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, HostileRoads, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Every number of a document replaced by `instead` (a null, a text such as "n/a").
QJsonValue nulled(const QJsonValue& value, const QJsonValue& instead) {
    if (value.isDouble())
        return instead;
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray())
            out.append(nulled(v, instead));
        return out;
    }
    if (value.isObject()) {
        const QJsonObject in = value.toObject();
        QJsonObject out;
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), nulled(it.value(), instead));
        return out;
    }
    return value;
}

QByteArray nulledDocument(const QByteArray& good, const QJsonValue& instead) {
    const QJsonDocument doc = QJsonDocument::fromJson(good);
    const QJsonValue root = nulled(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), instead);
    return (root.isArray() ? QJsonDocument(root.toArray()) : QJsonDocument(root.toObject())).toJson(QJsonDocument::Compact);
}

// Every number of the panel's own document sent as null (a service that has no figure for any of
// them): what the panel paints is the missing mark, a word or a count, never a figure of zero
// standing for one nobody measured ("0" basis points of change on each TIPS tenor, a fund's book
// of "$0" beside no positions). The bare zeros kept are axis ticks, written as such.
TEST_P(HostileFigures, ANumberTheReplyLeftOutPaintsNoZero) {
    const HostileRow& row = GetParam();
    // The housing board paints each change as the service wrote it (texts, no numbers here).
    if (qstrcmp(row.name, "housing") == 0)
        return;
    // The scale of a picture: the correlation legend's middle, the swap-line chart's axis.
    const bool axisZeros = qstrcmp(row.name, "correlation") == 0 || qstrcmp(row.name, "fxSwapLines") == 0;
    static const QRegularExpression zero(
        QStringLiteral("^[+\\-\u2212]?[$\u20ac]?0([.,]0+)?(%|bp|bps|pp|x|K|M|B|T)?$"));
    for (const QJsonValue& instead : {QJsonValue(QJsonValue::Null), QJsonValue(QStringLiteral("n/a"))}) {
        SCOPED_TRACE(instead.isNull() ? "every number null" : "every number \"n/a\"");
        std::unique_ptr<QWidget> panel(row.make());
        panel->resize(900, 560);
        const QList<std::pair<QString, QByteArray>> replies = goodReplies(row, panel.get());
        for (const auto& [tag, good] : replies)
            ASSERT_TRUE(feed(row, panel.get(), tag, nulledDocument(good, instead))) << row.name;
        if (auto* cached = qobject_cast<PerfPanel*>(panel.get()))
            cached->markContentDirty();
        const QStringList texts = paintedTexts(panel.get());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString& t = texts[i];
            const QString figure = t.trimmed().remove(QChar(0x2066)).remove(QChar(0x2069));
            if (axisZeros && figure == QLatin1String("0"))
                continue;
            // A count is measured whatever the reply lacks: no report this week is 0 reports.
            if (figure == QLatin1String("0") && i > 0 && texts[i - 1] == QLatin1String("THIS WK"))
                continue;
            EXPECT_FALSE(zero.match(figure).hasMatch()) << row.name << " paints \"" << t.toStdString()
                                                        << "\" among: " << texts.join('|').left(1500).toStdString();
        }
    }
}

} // namespace
