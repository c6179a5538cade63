// The shot table of the data panels: against an in-process stand-in, the real terminal shoots
// each panel key with the panel screenshot switch, and each shot must end OK: the picture's body
// holds the panel's rows, not an empty state or an error line (the shot's body score fails
// those). A panel with no service behind it is the control: it must fail. A panel issue adds its
// key to the table when it lands. One case per key, so a failing key names itself; the keys of a
// suite that a run selects are shot by one terminal (PanelShotSuite), and the shot waits for the
// panel's data, not for a fixed time, so a slow stand-in makes it later, never wrong.
#include <gtest/gtest.h>

#include "SanitizerSkips.h"

#include <cstdlib>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <optional>
#include <ostream>

#include "PanelShotRun.h"
#include "PanelShotSuite.h"
#include "StandinPanelShots.h"

using namespace quorvane;
using namespace quorvane::standin;
using quorvane::switches::PanelShotBatchLine;
using quorvane::testkit::PanelShotOutcome;
using quorvane::testkit::PanelShotSuite;

namespace {

const char* const kShotKeys[] = {
    "newsFeed",      "correlation",  "currencyStrength", "fxMatrix",       "sectorRotation", "etfFlows",
    "creditSpreads", "fedFunding",   "nyfedRrp",         "netLiquidity",   "centralBanks",   "regulatory",
    "bankStress",    "cds",          "financialStress",  "treasuryFiscal", "tipsBreakeven",  "treasuryAuctions",
    "econCalendar",  "spreadChart",  "financialsSheet",  "stockScorecard", "stockScreener",  "corporateBlueprint",
    "riskDashboard", "positionCalc", "reconTape",        "overview",       "multiChart",
    "tradeGallery",
    "worldMap",
    "yieldCurve", "inflationMonitor", "fxSwapLines", "debtComposition", "treasuryBuybacks", "bankFinancials",
    "fundBrowser",
    "cryptoFunding", "stablecoinPeg", "cryptoOi", "gridLmp", "volTerm", "correlatedMarkets", "deribitOptions",
    "nationalActivity", "gdpNowcast", "joblessClaims", "consumerPulse", "industrialProduction", "productSupplied",
    "businessPulse", "bankCredit", "loanDelinquency", "moneySupply", "oecdCli", "confidenceHeatmap", "econSurprise",
    "chokepoints", "intlMacro", "brazilFocus", "euMacro", "jolts",
    "activistStakes", "regsho", "put-call-ratio-panel", "cotReport", "shortVolume", "ftd", "shortInterest",
    "buybackFilings", "federalContracts", "filingsSheet", "dealsSheet",
    "morningPacket", "dailyBriefing", "tradeIdea", "marketInternals", "newsAlerter", "symbolProfile", "yieldSpread",
    "volSurface3D", "corrNet", "watchlistFilter",
    "unemployment", "oilSheet", "fxCrossBoard", "laborSheet", "energy", "recession", "mmfMonitor", "federalDebtCost",
    "housing",
    "riskOfRuin", "monteCarlo",
};

// The playbook tree needs no service: against the stand-in it paints the example playbook the
// first start saves, never an empty canvas.
const char* const kPlaybookKeys[] = {"playbook"};

// A key may hold hyphens, which a case name may not.
std::string caseNameOf(const char* key) {
    std::string name(key);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

StandinShots againstTheStandin() {
    StandinShots shots;
    shots.executable = QStringLiteral(QUORVANE_EXE_PATH);
    return shots;
}

// The running case's shot, from the batch of its suite: `lineOf` gives the shot of a case by its
// name, for every case of the suite the run selects.
template <typename LineOf>
PanelShotOutcome suiteShot(LineOf lineOf, const StandinShots& shots = againstTheStandin()) {
    return PanelShotSuite::outcome(
        lineOf, [shots](const QList<PanelShotBatchLine>& lines) { return shootPanels(lines, shots); });
}

// The shot of the case named after one of the keys, with the same per-shot variables for all.
template <std::size_t N>
std::optional<PanelShotBatchLine> keyedLine(const char* const (&keys)[N], const QString& caseName,
                                            const QList<QPair<QString, QString>>& options = {}) {
    for (const char* key : keys)
        if (caseName == QString::fromStdString(caseNameOf(key)))
            return PanelShotBatchLine{QString::fromLatin1(key), options};
    return std::nullopt;
}

void expectShownOk(const PanelShotOutcome& shot, const QString& key) {
    EXPECT_EQ(shot.exitCode, 0) << shot.standardError.toStdString();
    EXPECT_TRUE(shot.standardError.contains(QStringLiteral("panelshot: %1 OK nonbg=").arg(key)))
        << shot.standardError.toStdString();
    EXPECT_FALSE(shot.picture.isNull());
}

} // namespace

class StandinDataPanelShot : public ::testing::TestWithParam<const char*> {};

TEST_P(StandinDataPanelShot, EndsOkAgainstTheStandin) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS(); // the terminal runs as a child
    const PanelShotOutcome run = suiteShot([](const QString& name) {
        if (std::optional<PanelShotBatchLine> line = keyedLine(kShotKeys, name))
            return line;
        return keyedLine(kPlaybookKeys, name);
    });
    const QString key = QString::fromLatin1(GetParam());
    expectShownOk(run, key);
    // Work a panel does for its picture (a sheet's whole walk of its series) ended before it.
    EXPECT_FALSE(run.standardError.contains(QStringLiteral(": unfinished"))) << run.standardError.toStdString();
    testkit::keepPanelShot(run.picture, key);
}

INSTANTIATE_TEST_SUITE_P(EveryDataPanelKey, StandinDataPanelShot, ::testing::ValuesIn(kShotKeys),
                         [](const ::testing::TestParamInfo<const char*>& info) { return caseNameOf(info.param); });

INSTANTIATE_TEST_SUITE_P(ThePlaybookTree, StandinDataPanelShot, ::testing::ValuesIn(kPlaybookKeys),
                         [](const ::testing::TestParamInfo<const char*>& info) { return caseNameOf(info.param); });

// The indicator windows read the engine's bars, which the shot's bar feed fills from the
// stand-in's chart for the symbol, and recompute on their own timer: the shot waits for the bars,
// then for the window to paint them. The gauge reads the live tape of a future, opened in the shown
// window whose stream carries it.
namespace {

struct IndicatorShot {
    const char* key;
    const char* symbol;
    const char* opener; // the opener name that opens it, or null for a panel key
};

void PrintTo(const IndicatorShot& shot, std::ostream* os) { *os << shot.key << " on " << shot.symbol; }

class StandinIndicatorShot : public ::testing::TestWithParam<IndicatorShot> {};

const IndicatorShot kChannelAndOscillatorWindows[] = {
    {"donchian", "AAPL", nullptr},   {"squeeze", "AAPL", nullptr},   {"ichimoku", "AAPL", nullptr},
    {"choppiness", "AAPL", nullptr}, {"williamsR", "AAPL", nullptr}, {"anchoredVwap", "AAPL", nullptr},
    {"fibonacci", "AAPL", nullptr},
};
const IndicatorShot kLevelFlowAndPatternWindows[] = {
    {"srDetector", "AAPL", nullptr}, {"pivotPoints", "AAPL", nullptr}, {"cvd", "AAPL", nullptr},
    {"obv", "AAPL", nullptr},        {"patternRec", "AAPL", nullptr},
};
// The window starts on the gauge's future, as the trader who opened it on ES would have it.
const IndicatorShot kTheOrderflowGauge[] = {{"orderflowGauge", "ES", "onAddOrderflowGaugePanel"}};
// The quote card and the session panels read the engine's bars of their symbol: the shot names
// the symbol, so it waits for those bars.
const IndicatorShot kQuoteCardAndSessionPanels[] = {
    {"symbolQuote", "ES", nullptr}, {"sessionStats", "ES", nullptr}, {"volumeProfile", "ES", nullptr}};
// The single-symbol quant windows read the engine's bars of the symbol the shot names.
const IndicatorShot kSingleSymbolQuantWindows[] = {{"regressionChannel", "AAPL", nullptr},
                                                   {"volForecast", "AAPL", nullptr},
                                                   {"fftPeriodogram", "AAPL", nullptr},
                                                   {"regimeClassifier", "AAPL", nullptr}};
const IndicatorShot kChangeAnomalyPersistenceAndHmmWindows[] = {{"cusum", "AAPL", nullptr},
                                                                {"anomalyDetector", "AAPL", nullptr},
                                                                {"hurstDfa", "AAPL", nullptr},
                                                                {"hmmRegime", "AAPL", nullptr}};

const std::initializer_list<std::pair<const IndicatorShot*, const IndicatorShot*>> kIndicatorTables = {
    {std::begin(kChannelAndOscillatorWindows), std::end(kChannelAndOscillatorWindows)},
    {std::begin(kLevelFlowAndPatternWindows), std::end(kLevelFlowAndPatternWindows)},
    {std::begin(kTheOrderflowGauge), std::end(kTheOrderflowGauge)},
    {std::begin(kQuoteCardAndSessionPanels), std::end(kQuoteCardAndSessionPanels)},
    {std::begin(kSingleSymbolQuantWindows), std::end(kSingleSymbolQuantWindows)},
    {std::begin(kChangeAnomalyPersistenceAndHmmWindows), std::end(kChangeAnomalyPersistenceAndHmmWindows)},
};

std::optional<PanelShotBatchLine> indicatorLine(const QString& caseName) {
    for (const auto& [first, last] : kIndicatorTables)
        for (const IndicatorShot* shot = first; shot != last; ++shot)
            if (caseName == QLatin1String(shot->key)) {
                PanelShotBatchLine line{QString::fromLatin1(shot->key),
                                        {{QStringLiteral("QUORVANE_PANELSHOT_SYMBOL"), QLatin1String(shot->symbol)}}};
                if (shot->opener)
                    line.options.append({QStringLiteral("QUORVANE_PANELSHOT_ADD"), QLatin1String(shot->opener)});
                return line;
            }
    return std::nullopt;
}

} // namespace

TEST_P(StandinIndicatorShot, PaintsItsSymbolsBarsAgainstTheStandin) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    const IndicatorShot shot = GetParam();
    StandinShots shots = againstTheStandin();
    // The window's own symbol is read as the terminal starts: a suite of opened panels shares it.
    if (shot.opener)
        shots.extra.append({QStringLiteral("QUORVANE_RAVOZIV_SYMBOL"), QLatin1String(shot.symbol)});
    const PanelShotOutcome run = suiteShot(&indicatorLine, shots);
    expectShownOk(run, QString::fromLatin1(shot.key));
    testkit::keepPanelShot(run.picture, QString::fromLatin1(shot.key));
}

const auto kIndicatorName = [](const ::testing::TestParamInfo<IndicatorShot>& info) {
    return std::string(info.param.key);
};
INSTANTIATE_TEST_SUITE_P(ChannelAndOscillatorWindows, StandinIndicatorShot,
                         ::testing::ValuesIn(kChannelAndOscillatorWindows), kIndicatorName);
INSTANTIATE_TEST_SUITE_P(LevelFlowAndPatternWindows, StandinIndicatorShot,
                         ::testing::ValuesIn(kLevelFlowAndPatternWindows), kIndicatorName);
INSTANTIATE_TEST_SUITE_P(TheOrderflowGauge, StandinIndicatorShot, ::testing::ValuesIn(kTheOrderflowGauge),
                         kIndicatorName);
INSTANTIATE_TEST_SUITE_P(QuoteCardAndSessionPanels, StandinIndicatorShot,
                         ::testing::ValuesIn(kQuoteCardAndSessionPanels), kIndicatorName);
INSTANTIATE_TEST_SUITE_P(SingleSymbolQuantWindows, StandinIndicatorShot, ::testing::ValuesIn(kSingleSymbolQuantWindows),
                         kIndicatorName);
INSTANTIATE_TEST_SUITE_P(ChangeAnomalyPersistenceAndHmmWindows, StandinIndicatorShot,
                         ::testing::ValuesIn(kChangeAnomalyPersistenceAndHmmWindows), kIndicatorName);

// The company panels, shot for a symbol of their own: the switch hands the symbol to the panel,
// and the stand-in answers for that company.
namespace {

const char* const kCompanyPanels[] = {"corporateBlueprint", "financialsSheet"};
const char* const kCompanyResearch[] = {"ownership",    "securityMaster", "analystRatings", "darkPool", "wikiBuzz",
                                        "fundamentals", "peerComparison", "capitalReturns", "insider",  "filingDiff"};

} // namespace

class StandinCompanyPanelShot : public ::testing::TestWithParam<const char*> {};

TEST_P(StandinCompanyPanelShot, PaintsTheSymbolAsked) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    const PanelShotOutcome run = suiteShot([](const QString& name) {
        const QList<QPair<QString, QString>> msft{
            {QStringLiteral("QUORVANE_PANELSHOT_SYMBOL"), QStringLiteral("MSFT")}};
        if (std::optional<PanelShotBatchLine> line = keyedLine(kCompanyPanels, name, msft))
            return line;
        return keyedLine(kCompanyResearch, name, msft);
    });
    expectShownOk(run, QString::fromLatin1(GetParam()));
    testkit::keepPanelShot(run.picture, QString::fromLatin1(GetParam()) + QStringLiteral("-MSFT"));
}

INSTANTIATE_TEST_SUITE_P(CompanyPanels, StandinCompanyPanelShot, ::testing::ValuesIn(kCompanyPanels),
                         [](const ::testing::TestParamInfo<const char*>& info) { return caseNameOf(info.param); });
INSTANTIATE_TEST_SUITE_P(CompanyResearch, StandinCompanyPanelShot, ::testing::ValuesIn(kCompanyResearch),
                         [](const ::testing::TestParamInfo<const char*>& info) { return caseNameOf(info.param); });

TEST(StandinPanelShots, APanelWithNoServiceBehindItFails) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    testkit::PanelShotRequest request;
    request.executable = QStringLiteral(QUORVANE_EXE_PATH);
    request.panelKey = QStringLiteral("creditSpreads");
    // Long enough for the fetcher's retries to give up, so the panel says what it says when
    // nothing answers; its verdict is a failure however long it is waited for.
    request.fetchWaitMs = QStringLiteral("6000");
    request.extra = {{QStringLiteral("QUORVANE_WS_TOKEN"), QString()}};
    const PanelShotOutcome run = testkit::runPanelShot(request);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("panelshot: creditSpreads FAIL")))
        << run.standardError.toStdString();
    // Its one line of "Data unavailable" is judged blank or a message, never a working panel.
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("BLANK")) ||
                run.standardError.contains(QStringLiteral("the panel shows only a message")))
        << run.standardError.toStdString();
}

// A stand-in slower than any fixed wait the shots once had: every answer a second late, the
// sheet's twelve series one after another, the market internals' breadth after its quotes, the
// window's bars before its next recompute. The shot waits for the panel's data, so it is later,
// and the same. A sheet pictured halfway through its series ("LOADING 2/12") never passes: given
// a wait shorter than its walk, the same sheet fails, saying its work was not over.
TEST(StandinPanelShots, ASlowStandinMakesAShotLaterNeverWrong) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    StandinShots slow = againstTheStandin();
    slow.standin.latencyMs = 1000;
    const QList<PanelShotOutcome> runs = shootPanels(
        {{QStringLiteral("oilSheet"), {{QStringLiteral("QUORVANE_PANELSHOT_FETCH_WAIT_MS"), QStringLiteral("3000")}}},
         {QStringLiteral("oilSheet"), {}},
         {QStringLiteral("marketInternals"), {}},
         {QStringLiteral("donchian"), {{QStringLiteral("QUORVANE_PANELSHOT_SYMBOL"), QStringLiteral("AAPL")}}}},
        slow);
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[0].exitCode, 1) << runs[0].standardError.toStdString();
    EXPECT_TRUE(runs[0].standardError.contains(QStringLiteral("panelshot: oilSheet FAIL nonbg=")))
        << runs[0].standardError.toStdString();
    EXPECT_TRUE(runs[0].standardError.contains(QStringLiteral("panelshot: work shotPass: unfinished")))
        << runs[0].standardError.toStdString();
    EXPECT_TRUE(runs[0].standardError.contains(QStringLiteral("the panel's own work was not over")))
        << runs[0].standardError.toStdString();
    expectShownOk(runs[1], QStringLiteral("oilSheet"));
    EXPECT_FALSE(runs[1].standardError.contains(QStringLiteral(": unfinished"))) << runs[1].standardError.toStdString();
    expectShownOk(runs[2], QStringLiteral("marketInternals"));
    expectShownOk(runs[3], QStringLiteral("donchian"));
}

// The desk panels that show the trader's own doings do them first in a shot, on the terminal's
// own roads, and the picture is judged by what only that content paints: the generic score
// cannot tell a strip's booked trip from its "No closed trades today" line, nor a pad's note
// from its placeholder.
namespace {

// Pixels of the box that differ from the background by more than a glyph's faint edge.
int inkIn(const QImage& image, const QRect& box, QRgb background) {
    int count = 0;
    for (int y = box.top(); y <= box.bottom() && y < image.height(); ++y)
        for (int x = box.left(); x <= box.right() && x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
                    std::abs(qBlue(c) - qBlue(background)) >
                90)
                ++count;
        }
    return count;
}

// Bright text in the box: the pad's typed text, never its dimmed placeholder.
int brightIn(const QImage& image, const QRect& box) {
    int count = 0;
    for (int y = box.top(); y <= box.bottom() && y < image.height(); ++y)
        for (int x = box.left(); x <= box.right() && x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += qRed(c) >= 200 && qGreen(c) >= 200 && qBlue(c) >= 200 ? 1 : 0;
        }
    return count;
}

} // namespace

TEST(StandinPanelShots, TheSessionStripShowsThePaperRoundTripItTradedOnTheStandinsTape) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    // The strip's own height: one account row under the header.
    const QList<QPair<QString, QString>> strip{{QStringLiteral("QUORVANE_PANELSHOT_SIZE"), QStringLiteral("900x92")}};
    // The "Day P&L" cell of the first row: caption and value, where the empty strip paints nothing.
    const QRect dayCell(170, 24, 111, 33);

    const PanelShotOutcome run = shootPanel(QStringLiteral("pnlStrip"), strip, againstTheStandin());
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("panelshot: pnlStrip OK nonbg=")))
        << run.standardError.toStdString();
    EXPECT_TRUE(
        run.standardError.contains(QStringLiteral("panelshot: work shotRoundTrip: booked a paper ES round trip")))
        << run.standardError.toStdString();
    ASSERT_FALSE(run.picture.isNull());
    EXPECT_GT(inkIn(run.picture, dayCell, run.picture.pixel(5, 80)), 40) << "the booked trip's day P&L is painted";

    // The control, in a terminal and journal of its own: without the net the shot trades nothing,
    // and the same cell stays empty while the generic score still passes the header and the note.
    StandinShots untraded = againstTheStandin();
    untraded.extra.append({QStringLiteral("QUORVANE_SHOT_NO_NET"), QStringLiteral("1")});
    const PanelShotOutcome control = shootPanel(QStringLiteral("pnlStrip"), strip, untraded);
    EXPECT_FALSE(control.standardError.contains(QStringLiteral("panelshot: work shotRoundTrip")))
        << control.standardError.toStdString();
    ASSERT_FALSE(control.picture.isNull()) << control.standardError.toStdString();
    EXPECT_EQ(inkIn(control.picture, dayCell, control.picture.pixel(5, 80)), 0);
}

TEST(StandinPanelShots, TheNotesPadShowsThePlanItTypedAsReadBackFromTheStore) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    const PanelShotOutcome run = shootPanel(QStringLiteral("notes"), {}, againstTheStandin());
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("panelshot: notes OK nonbg=")))
        << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("panelshot: work shotNote: typed a ES plan")))
        << run.standardError.toStdString();
    ASSERT_FALSE(run.picture.isNull());
    // Below the header row, inside the editor: the typed lines in the editor's bright ink.
    EXPECT_GT(brightIn(run.picture, QRect(20, 44, 860, 300)), 200);
}

// The windows over two or three symbols of their own read the engine's bars of each: the shot
// feeds every leg named in its bar list and asks the window to read again once all are in, so
// the picture holds the computed chart, not the empty state that said a leg had no bars. That
// state is a line or two of text in a band a dozen rows high; a chart's lines, bars and rails
// fill rows down much of the body, which is what the probe counts.
namespace {

struct TwoLegShot {
    const char* key;
    const char* bars;
};

void PrintTo(const TwoLegShot& shot, std::ostream* os) { *os << shot.key << " over " << shot.bars; }

const TwoLegShot kTwoLegShots[] = {{"pairSpread", "KO,PEP"},
                                   {"cointegration", "KO,PEP"},
                                   {"kalmanHedge", "KO,PEP"},
                                   {"granger", "SPY,QQQ"},
                                   {"symbolCompare", "ES,NQ,BTC"}};

// Rows of the box holding at least three pixels far from the background.
int inkedRows(const QImage& image, const QRect& box, QRgb background) {
    int rows = 0;
    for (int y = box.top(); y <= box.bottom() && y < image.height(); ++y)
        rows += inkIn(image, QRect(box.left(), y, box.width(), 1), background) >= 3 ? 1 : 0;
    return rows;
}

class StandinTwoLegShot : public ::testing::TestWithParam<TwoLegShot> {};

} // namespace

TEST_P(StandinTwoLegShot, PaintsTheChartOfItsLegsBars) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    const TwoLegShot shot = GetParam();
    const PanelShotOutcome run = suiteShot([](const QString& name) -> std::optional<PanelShotBatchLine> {
        for (const TwoLegShot& row : kTwoLegShots)
            if (name == QLatin1String(row.key))
                return PanelShotBatchLine{QLatin1String(row.key),
                                          {{QStringLiteral("QUORVANE_PANELSHOT_BARS"), QLatin1String(row.bars)}}};
        return std::nullopt;
    });
    expectShownOk(run, QString::fromLatin1(shot.key));
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("placeholder"))) << run.standardError.toStdString();
    ASSERT_FALSE(run.picture.isNull());
    const QImage& picture = run.picture;
    // Below the symbol fields and the header, above the footer's legend.
    const QRect body(0, 70, picture.width(), picture.height() - 70 - 20);
    EXPECT_GT(inkedRows(picture, body, picture.pixel(picture.width() - 3, picture.height() / 2)), body.height() / 5)
        << shot.key;
    testkit::keepPanelShot(picture, QString::fromLatin1(shot.key));
}

INSTANTIATE_TEST_SUITE_P(TwoLegQuant, StandinTwoLegShot, ::testing::ValuesIn(kTwoLegShots),
                         [](const ::testing::TestParamInfo<TwoLegShot>& info) { return std::string(info.param.key); });
