// The state table of the backend data panels: each panel joins with one row (how it is built,
// the path it asks, a good document from the stand-in's generator, a text only data paints and
// the note it shows when the service has nothing) and runs the same road against a real
// loopback service: a good reply is painted; an empty document gives the waiting note; a
// failure after data (a 404, and a 500 that the fetcher retries three times first) keeps the
// rows under a STALE status; a malformed body (not JSON, cut short, an array, a bare value)
// keeps the last good rows with the notice, never a crash. The panels whose Part makes an empty
// document a failure keep their rows through it too, and show their note when it comes first.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMetaObject>

#include <algorithm>
#include <functional>
#include <memory>

#include "DataPanelTestKit.h"
#include "PaintedCaptionFit.h"
#include "StandinDocuments.h"
#include "panels/economy/BrazilFocusWindow.h"
#include "panels/economy/ChokepointMonitorWindow.h"
#include "panels/economy/ConfidenceHeatmapWindow.h"
#include "panels/economy/EconSurpriseWindow.h"
#include "panels/economy/EuMacroWindow.h"
#include "panels/economy/IntlMacroWindow.h"
#include "panels/economy/OecdCliWindow.h"
#include "panels/filings/FinancialsSheetWindow.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/macro/HousingWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "panels/macro/MetricsPanelWindow.h"
#include "panels/filings/StockScorecardWindow.h"
#include "panels/filings/StockScreenerWindow.h"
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
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

constexpr int64_t kStateNowMs = 1786492800000; // 2026-08-12 00:00:00 UTC

struct StateRow {
    const char* key;
    std::function<QWidget*()> make;
    const char* path;
    standin::DocumentGenerator good;
    QString dataText;    // painted only while rows are held
    QString waitingNote; // what an empty document leaves
    // Brings an animation to its end (the tests pin the clock, so it would not run there).
    std::function<void(QWidget*)> settle = {};
    // Asks at construction and on every tick of its timer, shown or not (and not on a show).
    bool asksHidden = false;
    // An empty document is a failure: the rows stay under STALE, and the waiting note is what a
    // panel whose first answer is empty shows.
    bool emptyIsFailure = false;
    // The words that say the rows on screen are fresh, and that they are no longer.
    const char* staleWord = "STALE";
    const char* liveWord = "LIVE";
};

const StateRow kStateRows[] = {
    {"newsFeed", [] { return new NewsFeedWindow(nullptr); }, NewsFeedWindow::kPath, &standin::newsJson,
     QStringLiteral("Newswire"), QStringLiteral("NO DATA")},
    {"correlation", [] { return new CorrelationMatrixWindow(nullptr, nullptr); }, CorrelationMatrixWindow::kPath,
     &standin::correlationMatrixJson, QStringLiteral("PAIRWISE rho"), QStringLiteral("Awaiting correlation data...")},
    {"currencyStrength", [] { return new CurrencyStrengthWindow(nullptr); }, CurrencyStrengthWindow::kPath,
     &standin::fxMatrixJson, QStringLiteral("RELATIVE STRENGTH"), QStringLiteral("Awaiting FX data..."), {}, true},
    {"fxMatrix", [] { return new FxMatrixWindow(nullptr); }, FxMatrixWindow::kPath, &standin::fxMatrixJson,
     QStringLiteral("BASE \\ QUOTE"), QStringLiteral("Awaiting FX data...")},
    {"sectorRotation", [] { return new SectorRotationWindow(nullptr); }, SectorRotationWindow::kPath,
     &standin::sectorRotationJson, QStringLiteral("XLK  Technology"),
     QStringLiteral("Awaiting sector rotation data\u2026"),
     [](QWidget* w) { static_cast<SectorRotationWindow*>(w)->pinTraceForTest(1.0); }},
    {"etfFlows", [] { return new EtfFlowsWindow(nullptr); }, EtfFlowsWindow::kPath, &standin::etfFlowsJson,
     QStringLiteral("SPY  SPDR S&P 500"), QStringLiteral("Awaiting ETF-flow data\u2026")},
    {"creditSpreads", [] { return new CreditSpreadsWindow(nullptr); }, CreditSpreadsWindow::kPath,
     &standin::creditSpreadsJson, QStringLiteral("IG corporate OAS"),
     QStringLiteral("Awaiting credit-spread data\u2026")},
    {"fedFunding", [] { return new FedFundingWindow(nullptr); }, FedFundingWindow::kPath, &standin::fedFundingJson,
     QStringLiteral("EFFR"), QStringLiteral("Awaiting funding data..."), {}, true},
    {"nyfedRrp", [] { return new NyFedRrpWindow(nullptr); }, NyFedRrpWindow::kPath, &standin::nyfedRrpJson,
     QStringLiteral("MARKET CONDITIONS"), QStringLiteral("OFFLINE \u2014 no operations"), {}, true, true},
    {"netLiquidity", [] { return new NetLiquidityWindow(nullptr); }, NetLiquidityWindow::kPath,
     &standin::netLiquidityJson, QStringLiteral("FED BALANCE SHEET"),
     QStringLiteral("Couldn't reach the net-liquidity feed"), {}, true, true},
    {"centralBanks", [] { return new CentralBankWindow(nullptr); }, CentralBankWindow::kPath,
     &standin::centralBanksJson, QStringLiteral("POLICY SPEECH STREAM"),
     QStringLiteral("Awaiting central-bank feed\u2026"), {}, true},
    {"regulatory", [] { return new RegulatoryWindow(nullptr); }, RegulatoryWindow::kPath, &standin::regulatoryJson,
     QStringLiteral("Document"), QStringLiteral("Awaiting regulatory feed\u2026"), {}, true},
    {"bankStress", [] { return new BankStressWindow(nullptr); }, BankStressWindow::kPath, &standin::bankStressJson,
     QStringLiteral("DIF Cost"), QStringLiteral("Awaiting data\u2026"), {}, true},
    {"cds", [] { return new CdsWindow(nullptr); }, CdsWindow::kPath, &standin::cdsJson, QStringLiteral("Reference"),
     QStringLiteral("Awaiting DTCC credit SDR\u2026"), {}, true},
    {"financialStress", [] { return new FinancialStressWindow(nullptr); }, FinancialStressWindow::kPath,
     &standin::financialStressJson, QStringLiteral("Sub-indices"), QStringLiteral("OFFLINE \u2014 no entries"), {}, true,
     true},
    {"treasuryFiscal", [] { return new TreasuryFiscalWindow(nullptr); }, TreasuryFiscalWindow::kPath,
     &standin::treasuryFiscalJson, QStringLiteral("TOTAL DEBT"), QStringLiteral("Awaiting Treasury data..."), {}, true},
    {"tipsBreakeven", [] { return new TipsBreakevenWindow(nullptr); }, TipsBreakevenWindow::kPath,
     &standin::tipsBreakevenJson, QStringLiteral("TENOR CURVE"), QStringLiteral("Awaiting Treasury curves..."), {},
     true},
    {"treasuryAuctions", [] { return new TreasuryAuctionsWindow(nullptr); }, TreasuryAuctionsWindow::kPath,
     &standin::treasuryAuctionsJson, QStringLiteral("RECENT AUCTIONS"),
     QStringLiteral("Awaiting Treasury auction data\u2026"), {}, true},
    {"yieldCurve", [] { return new YieldCurveWindow(nullptr); }, YieldCurveWindow::kPath, &standin::yieldCurveJson,
     QStringLiteral("2s10s"), QStringLiteral("Awaiting yield-curve data\u2026"),
     [](QWidget* w) { static_cast<YieldCurveWindow*>(w)->pinTraceForTest(1.0); }},
    {"inflationMonitor", [] { return new InflationMonitorWindow(nullptr); }, InflationMonitorWindow::kPath,
     &standin::inflationMonitorJson, QStringLiteral("CORE PCE"), QStringLiteral("Awaiting inflation data\u2026"),
     [](QWidget* w) { static_cast<InflationMonitorWindow*>(w)->pinTraceForTest(1.0); }},
    {"fxSwapLines", [] { return new FxSwapLinesWindow(nullptr); }, FxSwapLinesWindow::kPath,
     &standin::fxSwapLinesJson, QStringLiteral("SWAP LINES"), QStringLiteral("Couldn't reach the swap-line feed"), {},
     true, true},
    {"debtComposition", [] { return new DebtCompositionWindow(nullptr); }, DebtCompositionWindow::kPath,
     &standin::debtCompositionJson, QStringLiteral("BY INSTRUMENT"),
     QStringLiteral("Couldn't reach the debt-composition feed"), {}, true, true},
    {"treasuryBuybacks", [] { return new TreasuryBuybacksWindow(nullptr); }, TreasuryBuybacksWindow::kPath,
     &standin::treasuryBuybacksJson, QStringLiteral("RECENT OPERATIONS"),
     QStringLiteral("Couldn't reach the buyback feed"), {}, true, true},
    {"bankFinancials", [] { return new BankFinancialsWindow(nullptr); }, BankFinancialsWindow::kPath,
     &standin::bankFinancialsJson, QStringLiteral("LARGEST BANKS"),
     QStringLiteral("Couldn't reach the bank-financials feed"), {}, true, true},
    {"oecdCli", [] { return new OecdCliWindow(nullptr); }, OecdCliWindow::kPath, &standin::oecdCliJson,
     QStringLiteral("United States"), QStringLiteral("Awaiting data\u2026"), {}, true},
    {"confidenceHeatmap", [] { return new ConfidenceHeatmapWindow(nullptr); }, ConfidenceHeatmapWindow::kPath,
     &standin::confidenceHeatmapJson, QStringLiteral("BY COUNTRY"),
     QStringLiteral("Couldn't reach the confidence feed"), {}, true, true},
    {"econSurprise", [] { return new EconSurpriseWindow(nullptr); }, EconSurpriseWindow::kPath,
     &standin::economicSurpriseJson, QStringLiteral("Nonfarm payrolls"), QStringLiteral("Awaiting releases\u2026"),
     {}, true},
    {"chokepoints", [] { return new ChokepointMonitorWindow(nullptr); }, ChokepointMonitorWindow::kPath,
     &standin::chokepointsJson, QStringLiteral("Suez Canal"), QStringLiteral("Awaiting transit data..."), {}, true},
    {"intlMacro", [] { return new IntlMacroWindow(nullptr); }, IntlMacroWindow::kPath, &standin::intlMacroJson,
     QStringLiteral("United States"), QStringLiteral("Awaiting data...")},
    {"brazilFocus", [] { return new BrazilFocusWindow(nullptr); }, BrazilFocusWindow::kPath,
     &standin::brazilFocusJson, QStringLiteral("IPCA"), QStringLiteral("Awaiting EM consensus..."), {}, true},
    {"euMacro", [] { return new EuMacroWindow(nullptr); }, EuMacroWindow::kPath, &standin::euMacroJson,
     QStringLiteral("Austria"), QStringLiteral("Awaiting EU macro data...")},
    {"financialsSheet", [] { return new FinancialsSheetWindow(nullptr, nullptr); }, FinancialsSheetWindow::kPath,
     &standin::financialsJson, QStringLiteral("INCOME STATEMENT"), QStringLiteral("Loading statements\u2026")},
    {"stockScorecard", [] { return new StockScorecardWindow(nullptr, nullptr); }, StockScorecardWindow::kPath,
     &standin::stockScorecardJson, QStringLiteral("PIOTROSKI F-SCORE"), QStringLiteral("Reading the filings\u2026")},
    {"stockScreener", [] { return new StockScreenerWindow(nullptr, nullptr); }, StockScreenerWindow::kPath,
     &standin::filingScreenerJson, QStringLiteral("REVENUE"),
     QStringLiteral("Building the universe from SEC filings")},
    {"fredIndicator",
     [] {
         return new FredIndicatorWindow(nullptr, QStringLiteral("/api/panels/unemployment-rate"),
                                        QStringLiteral("UNEMPLOYMENT RATE"));
     },
     "/api/panels/unemployment-rate",
     [](const standin::DocumentClock& c) { return standin::indicatorJson(QStringLiteral("unemployment-rate"), c); },
     QStringLiteral("3M AVG"), QStringLiteral("Couldn't reach the data feed"), {}, true, true, "STALE", "1 JUL"},
    {"macroSheetSeries",
     [] {
         return new MacroSheetWindow(nullptr, QStringLiteral("LABOR"), QStringLiteral("BLS"),
                                     QList<MacroSheetWindow::SeriesDef>{{QStringLiteral("JOBS"),
                                                                         QStringLiteral("Unemployment"),
                                                                         QStringLiteral("/api/panels/unemployment-rate"),
                                                                         QStringLiteral("unemployment")}});
     },
     "/api/panels/unemployment-rate",
     [](const standin::DocumentClock& c) { return standin::indicatorJson(QStringLiteral("unemployment-rate"), c); },
     QStringLiteral("LAST"), QStringLiteral("Couldn't reach the data feed"), {}, false, true, "1 DOWN", "LATEST"},
    {"laborSheet",
     [] {
         return new MacroSheetWindow(nullptr, QStringLiteral("US LABOR MARKET"), QStringLiteral("BLS"),
                                     QStringLiteral("/api/panels/bls-labor-table"));
     },
     "/api/panels/bls-labor-table",
     [](const standin::DocumentClock& c) {
         return *standin::macroDocumentFor(QStringLiteral("/api/panels/bls-labor-table"), c);
     },
     QStringLiteral("Nonfarm payrolls"), QStringLiteral("Couldn't reach the data feed"), {}, false, true, "12 DOWN",
     "LATEST"},
    {"energy",
     [] {
         return new MetricsPanelWindow(nullptr, QStringLiteral("/api/panels/energy"),
                                       QStringLiteral("ENERGY INVENTORIES"), 3600000);
     },
     "/api/panels/energy", &standin::energyMetricsJson, QStringLiteral("INDICATORS"),
     QStringLiteral("Awaiting data..."), {}, true},
    {"housing", [] { return new HousingWindow(nullptr); }, HousingWindow::kPath, &standin::housingJson,
     QStringLiteral("FINANCING"), QStringLiteral("Awaiting housing data..."), {}, true},
};

class DataPanelState : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = kStateNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

void askAgain(QWidget* panel) { QMetaObject::invokeMethod(panel, "refresh", Qt::DirectConnection); }

// Whether the panel, its animation settled, paints the text now.
bool shows(const StateRow& row, QWidget* panel, const QString& text) {
    if (row.settle)
        row.settle(panel);
    return paints(panel, text);
}

TEST_F(DataPanelState, EveryPanelKeepsItsLastGoodRowsAndSaysSo) {
    for (const StateRow& row : kStateRows) {
        SCOPED_TRACE(row.key);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        const QString path = QString::fromLatin1(row.path);
        const QByteArray good = row.good({3, kStateNowMs});
        backend.service.setReply(path, testkit::HttpReply::json(good));

        std::unique_ptr<QWidget> panel(row.make());
        shortRetries(panel.get());
        panel->resize(900, 520);
        ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->show(); })) << "a shown panel asks at once";
        EXPECT_TRUE(shows(row, panel.get(), row.dataText)) << paintedTexts(panel.get()).join('|').toStdString();
        EXPECT_TRUE(shows(row, panel.get(), QLatin1String(row.liveWord)));

        // Nothing from the service: the waiting note, and no rows left over; or, where an empty
        // document is a failure, the rows under STALE, and the note on a panel that had none.
        backend.service.setReply(path, testkit::HttpReply::json("{}"));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
        if (row.emptyIsFailure) {
            EXPECT_TRUE(shows(row, panel.get(), row.dataText));
            EXPECT_TRUE(shows(row, panel.get(), QLatin1String(row.staleWord)));
            std::unique_ptr<QWidget> first(row.make());
            first->resize(900, 520);
            // A panel that asks only while shown asks when it is shown.
            ASSERT_TRUE(answerAfter(first.get(), [&] { row.asksHidden ? askAgain(first.get()) : first->show(); }));
            EXPECT_TRUE(shows(row, first.get(), row.waitingNote)) << paintedTexts(first.get()).join('|').toStdString();
            EXPECT_FALSE(shows(row, first.get(), row.dataText));
        } else {
            EXPECT_TRUE(shows(row, panel.get(), row.waitingNote)) << paintedTexts(panel.get()).join('|').toStdString();
            EXPECT_FALSE(shows(row, panel.get(), row.dataText));
        }

        // Failures after data keep the rows under STALE: a 404 fails at once, a 500 after
        // three retries.
        struct Failure {
            int status;
            int requests;
        };
        for (const Failure failure : {Failure{404, 1}, Failure{500, 4}}) {
            SCOPED_TRACE(failure.status);
            backend.service.setReply(path, testkit::HttpReply::json(good));
            ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
            ASSERT_TRUE(shows(row, panel.get(), row.dataText));
            backend.service.setReply(path, testkit::HttpReply::json(R"({"error":"down"})", failure.status));
            const int before = int(backend.service.requestsFor(path).size());
            ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
            EXPECT_EQ(int(backend.service.requestsFor(path).size()) - before, failure.requests);
            EXPECT_TRUE(shows(row, panel.get(), row.dataText)) << "the rows stay";
            EXPECT_TRUE(shows(row, panel.get(), QLatin1String(row.staleWord)))
                << paintedTexts(panel.get()).join('|').toStdString();
            EXPECT_FALSE(shows(row, panel.get(), row.waitingNote));
            // The status with the failure's words (an address, the server's reason) stays in its
            // place, at the panel's smallest size and in a long language too: painted over the
            // title it hid the word STALE itself, or pushed it off the edge.
            // (A status in a label of its own is a widget's caption, measured as such elsewhere.)
            const QList<QLabel*> labels = panel->findChildren<QLabel*>();
            if (std::none_of(labels.cbegin(), labels.cend(),
                             [&](const QLabel* l) { return l->text().contains(QLatin1String(row.staleWord)); })) {
                const QStringList faults = failureWordFaults(panel.get(), row.staleWord);
                EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            }
        }

        // Malformed bodies: the last good rows with the notice.
        backend.service.setReply(path, testkit::HttpReply::json(good));
        ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
        const QByteArray malformed[] = {"not json at all", good.left(good.size() / 2), "[]", "[" + good + "]", "42",
                                        "\"headlines\""};
        for (const QByteArray& body : malformed) {
            SCOPED_TRACE(body.left(40).toStdString());
            backend.service.setReply(path, testkit::HttpReply::json(body));
            ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
            EXPECT_TRUE(shows(row, panel.get(), row.dataText)) << "the last good rows stay";
            EXPECT_TRUE(shows(row, panel.get(), QLatin1String(row.staleWord)))
                << paintedTexts(panel.get()).join('|').toStdString();
            // The picture is still drawn whole.
            EXPECT_FALSE(picture(panel.get()).isNull());
        }
    }
}

// A hidden panel sends nothing when its timer asks, and asks at once when shown; the currency
// strength panel and the rates panels ask while hidden (at construction and on their timer)
// and never on a show.
TEST_F(DataPanelState, HiddenPanelsAskNothingButThoseThatAlwaysAsk) {
    for (const StateRow& row : kStateRows) {
        SCOPED_TRACE(row.key);
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        const QString path = QString::fromLatin1(row.path);
        backend.service.setReply(path, testkit::HttpReply::json(row.good({3, kStateNowMs})));
        const bool asksHidden = row.asksHidden;
        std::unique_ptr<QWidget> panel(row.make());
        if (asksHidden) {
            EXPECT_TRUE(requestOnTheWire(panel.get())) << "asked at construction, hidden";
            ASSERT_TRUE(backend.service.waitForRequests(1));
            ASSERT_TRUE(answerAfter(panel.get(), [&] { askAgain(panel.get()); }));
            EXPECT_EQ(backend.service.requestsFor(path).size(), 2) << "and again when its timer asks";
            continue;
        }
        EXPECT_FALSE(requestOnTheWire(panel.get())) << "nothing asked at construction while hidden";
        askAgain(panel.get());
        EXPECT_FALSE(requestOnTheWire(panel.get())) << "nothing asked by the timer while hidden";
        ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->show(); }));
        EXPECT_EQ(backend.service.requestsFor(path).size(), 1) << "a show asks at once, and only it";
    }
}

} // namespace
