// The shot table of the data panels: against an in-process stand-in, the real terminal runs
// as a child once per panel key with the panel screenshot switch, and each run must end OK:
// the picture's body holds the panel's rows, not an empty state or an error line (the shot's
// body score fails those). A panel with no service behind it is the control: it must fail.
// A panel issue adds its key to the table when it lands.
#include <gtest/gtest.h>

#include "SanitizerSkips.h"

#include <cstdlib>

#include <QDir>
#include <QRect>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

#include "Sandbox.h"
#include "StandinServer.h"
#include "WsGateway.h"

using namespace quorvane::standin;
using quorvane::testkit::Sandbox;
using quorvane::testkit::WsGateway;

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

struct ShotRun {
    int exitCode = -1; // -1: did not end in time
    QByteArray standardError;
};

// The terminal as a child, its event loop and the stand-in's sharing the time: the test's
// own loop keeps serving while it waits.
ShotRun shootPanel(const Sandbox& sandbox, const QString& key, const QString& backend, const QString& gateway,
                   const QString& output, const QList<QPair<QString, QString>>& extraEnv = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : extraEnv)
        env.insert(name, value);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVANE_PANELSHOT"), output);
    env.insert(QStringLiteral("QUORVANE_PANELSHOT_PANEL"), key);
    env.insert(QStringLiteral("QUORVANE_PANELSHOT_SETTLE_MS"), QStringLiteral("1500"));
    env.insert(QStringLiteral("QUORVANE_PANELSHOT_FETCH_WAIT_MS"), QStringLiteral("15000"));
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), backend);
    env.insert(QStringLiteral("QUORVANE_WS_URL"), gateway);
    env.insert(QStringLiteral("QUORVANE_WS_TOKEN"), QString());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), sandbox.root());
    for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET",
                             "QUORVANE_PANELSHOT_JSON", "QUORVANE_CAPTURE"})
        env.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : extraEnv)
        env.insert(name, value);
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    ShotRun run;
    if (!proc.waitForStarted(10000))
        return run;
    const bool ended = WsGateway::waitFor([&] { return proc.state() == QProcess::NotRunning; }, 120000);
    if (!ended) {
        proc.kill();
        proc.waitForFinished(5000);
        return run;
    }
    run.standardError = proc.readAllStandardError();
    run.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    return run;
}

QString shotFolder() {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("standin_panel_shots"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// One case per key, so the table grows without any one case running long.
class StandinDataPanelShot : public ::testing::TestWithParam<const char*> {};

TEST_P(StandinDataPanelShot, EndsOkAgainstTheStandin) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS(); // the terminal runs as a child
    Sandbox sandbox;
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    const char* key = GetParam();
    const QString output = shotFolder() + QStringLiteral("/%1.png").arg(QLatin1String(key));
    QFile::remove(output);
    // A sheet walks its eleven series one request at a time behind the window's start-up bar
    // requests to the same stand-in: on a loaded machine the walk outlasts the common wait.
    QList<QPair<QString, QString>> extraEnv;
    if (qstrcmp(key, "oilSheet") == 0 || qstrcmp(key, "fxCrossBoard") == 0)
        extraEnv.append({QStringLiteral("QUORVANE_PANELSHOT_FETCH_WAIT_MS"), QStringLiteral("45000")});
    const ShotRun run =
        shootPanel(sandbox, QString::fromLatin1(key), server.backendUrl(), server.gatewayUrl(), output, extraEnv);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.contains(QByteArray("panelshot: ") + key + " OK nonbg="))
        << run.standardError.constData();
    // Work a panel does for its picture (a sheet's whole walk of its series) ended before it.
    EXPECT_FALSE(run.standardError.contains(": unfinished")) << run.standardError.constData();
    EXPECT_FALSE(QImage(output).isNull());
}

// A key may hold hyphens, which a case name may not.
INSTANTIATE_TEST_SUITE_P(EveryDataPanelKey, StandinDataPanelShot, ::testing::ValuesIn(kShotKeys),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The playbook tree needs no service: against the stand-in it paints the example playbook the
// first start saves, never an empty canvas.
INSTANTIATE_TEST_SUITE_P(ThePlaybookTree, StandinDataPanelShot, ::testing::Values("playbook"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The indicator windows read the engine's bars, which the shot's bar feed fills from the
// stand-in's chart for the symbol; they recompute on their 5 s timer, so a shot settles 8 s past
// the bars, a whole period and room for a late timer. The gauge reads the live tape of a
// future, opened in the shown window whose stream carries it.
namespace {

struct IndicatorShot {
    const char* key;
    const char* symbol;
    const char* opener;
};

void shootIndicatorWindows(std::initializer_list<IndicatorShot> shots) {
    Sandbox sandbox;
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    for (const IndicatorShot& shot : shots) {
        SCOPED_TRACE(shot.key);
        const QString output = shotFolder() + QStringLiteral("/%1.png").arg(QLatin1String(shot.key));
        QFile::remove(output);
        QList<QPair<QString, QString>> env{{QStringLiteral("QUORVANE_PANELSHOT_SYMBOL"), QLatin1String(shot.symbol)},
                                           {QStringLiteral("QUORVANE_PANELSHOT_SETTLE_MS"), QStringLiteral("8000")}};
        if (shot.opener) {
            env.append({QStringLiteral("QUORVANE_PANELSHOT_ADD"), QLatin1String(shot.opener)});
            env.append({QStringLiteral("QUORVANE_RAVOZIV_SYMBOL"), QLatin1String(shot.symbol)});
        }
        const ShotRun run = shootPanel(sandbox, QString::fromLatin1(shot.key), server.backendUrl(),
                                       server.gatewayUrl(), output, env);
        EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
        EXPECT_TRUE(run.standardError.contains(" OK nonbg=")) << run.standardError.constData();
        EXPECT_FALSE(QImage(output).isNull());
    }
}

} // namespace

TEST(StandinPanelShots, TheChannelAndOscillatorWindowsPaintAgainstTheStandin) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    shootIndicatorWindows({{"donchian", "AAPL", nullptr},
                           {"squeeze", "AAPL", nullptr},
                           {"ichimoku", "AAPL", nullptr},
                           {"choppiness", "AAPL", nullptr},
                           {"williamsR", "AAPL", nullptr},
                           {"anchoredVwap", "AAPL", nullptr},
                           {"fibonacci", "AAPL", nullptr}});
}

TEST(StandinPanelShots, TheLevelFlowAndPatternWindowsAndTheGaugePaintAgainstTheStandin) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    shootIndicatorWindows({{"srDetector", "AAPL", nullptr},
                           {"pivotPoints", "AAPL", nullptr},
                           {"cvd", "AAPL", nullptr},
                           {"obv", "AAPL", nullptr},
                           {"patternRec", "AAPL", nullptr},
                           {"orderflowGauge", "ES", "onAddOrderflowGaugePanel"}});
}

// The quote card and the session panels read the engine's bars of their symbol: the shot names the
// symbol so that it waits for those bars rather than a fixed settle, which a loaded machine could
// outrun.
TEST(StandinPanelShots, TheQuoteCardAndSessionPanelsPaintTheirSymbolsBars) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    shootIndicatorWindows(
        {{"symbolQuote", "ES", nullptr}, {"sessionStats", "ES", nullptr}, {"volumeProfile", "ES", nullptr}});
}

// A company panel shot for a symbol of its own: the switch hands the symbol to the panel, and
// the stand-in answers for that company.
TEST(StandinPanelShots, CompanyPanelsShootTheSymbolAsked) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    Sandbox sandbox;
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    for (const char* key : {"corporateBlueprint", "financialsSheet"}) {
        SCOPED_TRACE(key);
        const QString output = shotFolder() + QStringLiteral("/%1-MSFT.png").arg(QLatin1String(key));
        const ShotRun run = shootPanel(sandbox, QString::fromLatin1(key), server.backendUrl(), server.gatewayUrl(),
                                       output, {{QStringLiteral("QUORVANE_PANELSHOT_SYMBOL"), QStringLiteral("MSFT")}});
        EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
        EXPECT_TRUE(run.standardError.contains(QByteArray("panelshot: ") + key + " OK nonbg="))
            << run.standardError.constData();
    }
}

// The company research panels, one case per key so they run side by side: each shoots the
// symbol the switch hands it.
class StandinCompanyPanelShot : public ::testing::TestWithParam<const char*> {};

TEST_P(StandinCompanyPanelShot, PaintsTheSymbolAsked) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    Sandbox sandbox;
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    const char* key = GetParam();
    const QString output = shotFolder() + QStringLiteral("/%1-MSFT.png").arg(QLatin1String(key));
    const ShotRun run = shootPanel(sandbox, QString::fromLatin1(key), server.backendUrl(), server.gatewayUrl(), output,
                                   {{QStringLiteral("QUORVANE_PANELSHOT_SYMBOL"), QStringLiteral("MSFT")}});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.contains(QByteArray("panelshot: ") + key + " OK nonbg="))
        << run.standardError.constData();
}

INSTANTIATE_TEST_SUITE_P(CompanyResearch, StandinCompanyPanelShot,
                         ::testing::Values("ownership", "securityMaster", "analystRatings", "darkPool", "wikiBuzz",
                                           "fundamentals", "peerComparison", "capitalReturns", "insider",
                                           "filingDiff"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(StandinPanelShots, APanelWithNoServiceBehindItFails) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    Sandbox sandbox;
    const QString output = shotFolder() + QStringLiteral("/creditSpreads-offline.png");
    const ShotRun run = shootPanel(sandbox, QStringLiteral("creditSpreads"), QStringLiteral("http://127.0.0.1:9"),
                                   QStringLiteral("ws://127.0.0.1:9"), output);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.contains("panelshot: creditSpreads FAIL")) << run.standardError.constData();
    // Its one line of "Data unavailable" is judged blank or a message, never a working panel.
    EXPECT_TRUE(run.standardError.contains("BLANK") || run.standardError.contains("the panel shows only a message"))
        << run.standardError.constData();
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
    Sandbox sandbox;
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    // The strip's own height: one account row under the header.
    const QList<QPair<QString, QString>> strip{{QStringLiteral("QUORVANE_PANELSHOT_SIZE"), QStringLiteral("900x92")}};
    // The "Day P&L" cell of the first row: caption and value, where the empty strip paints nothing.
    const QRect dayCell(170, 24, 111, 33);

    const QString output = shotFolder() + QStringLiteral("/pnlStrip.png");
    QFile::remove(output);
    const ShotRun run =
        shootPanel(sandbox, QStringLiteral("pnlStrip"), server.backendUrl(), server.gatewayUrl(), output, strip);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.contains("panelshot: pnlStrip OK nonbg=")) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.contains("panelshot: work shotRoundTrip: booked a paper ES round trip"))
        << run.standardError.constData();
    const QImage picture(output);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(inkIn(picture, dayCell, picture.pixel(5, 80)), 40) << "the booked trip's day P&L is painted";

    // The control, in a journal of its own: without the net the shot trades nothing, and the same
    // cell stays empty while the generic score still passes the header and the note.
    Sandbox untradedHome;
    const QString empty = shotFolder() + QStringLiteral("/pnlStrip-untraded.png");
    QFile::remove(empty);
    QList<QPair<QString, QString>> untraded = strip;
    untraded.append({QStringLiteral("QUORVANE_SHOT_NO_NET"), QStringLiteral("1")});
    const ShotRun control =
        shootPanel(untradedHome, QStringLiteral("pnlStrip"), server.backendUrl(), server.gatewayUrl(), empty, untraded);
    EXPECT_FALSE(control.standardError.contains("panelshot: work shotRoundTrip")) << control.standardError.constData();
    const QImage emptyPicture(empty);
    ASSERT_FALSE(emptyPicture.isNull()) << control.standardError.constData();
    EXPECT_EQ(inkIn(emptyPicture, dayCell, emptyPicture.pixel(5, 80)), 0);
}

TEST(StandinPanelShots, TheNotesPadShowsThePlanItTypedAsReadBackFromTheStore) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    Sandbox sandbox;
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    const QString output = shotFolder() + QStringLiteral("/notes-typed.png");
    QFile::remove(output);
    const ShotRun run = shootPanel(sandbox, QStringLiteral("notes"), server.backendUrl(), server.gatewayUrl(), output);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.contains("panelshot: notes OK nonbg=")) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.contains("panelshot: work shotNote: typed a ES plan"))
        << run.standardError.constData();
    const QImage picture(output);
    ASSERT_FALSE(picture.isNull());
    // Below the header row, inside the editor: the typed lines in the editor's bright ink.
    EXPECT_GT(brightIn(picture, QRect(20, 44, 860, 300)), 200);
}

// The single-symbol quant windows read the engine's bars of the symbol the shot names.
TEST(StandinPanelShots, TheSingleSymbolQuantWindowsPaintTheirSymbolsBars) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    shootIndicatorWindows({{"regressionChannel", "AAPL", nullptr},
                           {"volForecast", "AAPL", nullptr},
                           {"fftPeriodogram", "AAPL", nullptr},
                           {"regimeClassifier", "AAPL", nullptr}});
}

TEST(StandinPanelShots, TheChangeAnomalyPersistenceAndHmmWindowsPaintTheirSymbolsBars) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    shootIndicatorWindows({{"cusum", "AAPL", nullptr},
                           {"anomalyDetector", "AAPL", nullptr},
                           {"hurstDfa", "AAPL", nullptr},
                           {"hmmRegime", "AAPL", nullptr}});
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
    Sandbox sandbox;
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    const TwoLegShot shot = GetParam();
    const QString output = shotFolder() + QStringLiteral("/%1.png").arg(QLatin1String(shot.key));
    QFile::remove(output);
    const ShotRun run =
        shootPanel(sandbox, QString::fromLatin1(shot.key), server.backendUrl(), server.gatewayUrl(), output,
                   {{QStringLiteral("QUORVANE_PANELSHOT_BARS"), QLatin1String(shot.bars)},
                    {QStringLiteral("QUORVANE_PANELSHOT_SETTLE_MS"), QStringLiteral("1500")}});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.contains(QByteArray("panelshot: ") + shot.key + " OK nonbg="))
        << run.standardError.constData();
    EXPECT_FALSE(run.standardError.contains("placeholder")) << run.standardError.constData();
    const QImage picture(output);
    ASSERT_FALSE(picture.isNull());
    // Below the symbol fields and the header, above the footer's legend.
    const QRect body(0, 70, picture.width(), picture.height() - 70 - 20);
    EXPECT_GT(inkedRows(picture, body, picture.pixel(picture.width() - 3, picture.height() / 2)), body.height() / 5)
        << shot.key;
}

INSTANTIATE_TEST_SUITE_P(TwoLegQuant, StandinTwoLegShot,
                         ::testing::Values(TwoLegShot{"pairSpread", "KO,PEP"}, TwoLegShot{"cointegration", "KO,PEP"},
                                           TwoLegShot{"kalmanHedge", "KO,PEP"}, TwoLegShot{"granger", "SPY,QQQ"},
                                           TwoLegShot{"symbolCompare", "ES,NQ,BTC"}),
                         [](const ::testing::TestParamInfo<TwoLegShot>& info) { return std::string(info.param.key); });
