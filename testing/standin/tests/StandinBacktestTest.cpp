// The stand-in's backtest runner: a 40-bar fixture worked by hand (crossovers, next-open fills
// moved 1 bp, money, drawdown, win rate, bars held), the statistics' conventions on small
// curves, the script reader's refusals with their lines, and "/api/backtest/run" on loopback:
// byte-identical repeats, the end day left out, and script errors answered as "errors".
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

#include "BacktestRunner.h"
#include "BacktestScript.h"
#include "StandinBacktest.h"
#include "StandinServer.h"

using namespace quorvane::standin;
using namespace quorvane::standin::backtest;

namespace {

// The backtest window's template for "SMA 20/50 Crossover" on ES 15m, as it sends it.
const char* const kTemplate = "// SMA 20/50 Crossover on ES (15m bars).\n"
                              "// Long when the fast SMA is above the slow SMA, flat otherwise.\n"
                              "// Periods come from the fast_len / slow_len parameters \xe2\x80\x94 the sweep\n"
                              "// varies slow_len. Edit freely \xe2\x80\x94 the editor is what the runner runs.\n"
                              "let bars = feed::bars(\"ES\", \"15m\", 3000);\n"
                              "let closes = bars.close;\n"
                              "let fast = ts::rolling_mean(closes, fast_len);\n"
                              "let slow = ts::rolling_mean(closes, slow_len);\n"
                              "let sig = fast > slow;\n"
                              "bt::backtest_with_bars(bars, sig, 100000.0, 5.0, \"limit_at_close\")\n";

constexpr int64_t kFixtureStart = 1767623400; // 2026-01-05 14:30 UTC

// Closes of the fixture; each open is the previous close plus 0.5 (the first 99.5), so an open
// fill can never be mistaken for a close.
constexpr double kCloses[40] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 108, 106, 104, 102,
                                100, 98,  96,  94,  92,  90,  91,  93,  95,  97,  99,  101, 103, 105,
                                107, 109, 108, 105, 103, 104, 106, 105, 102, 103, 106, 108};

std::vector<RunBar> fixtureBars() {
    std::vector<RunBar> bars;
    for (int i = 0; i < 40; ++i) {
        const double open = i == 0 ? 99.5 : kCloses[i - 1] + 0.5;
        bars.push_back({kFixtureStart + 900 * i, open, std::max(open, kCloses[i]) + 1, std::min(open, kCloses[i]) - 1,
                        kCloses[i], 1000});
    }
    return bars;
}

RunRequest fixtureRequest(int fast, int slow) {
    RunRequest r;
    r.source = kTemplate;
    r.params = {{"fast_len", fast}, {"slow_len", slow}};
    r.symbol = "ES";
    r.timeframe = "15m";
    r.start = "2026-01-05";
    r.end = "2026-01-06";
    r.multiplier = 50;
    r.terms.hasInitialEquity = true;
    r.terms.initialEquity = 100000;
    r.terms.hasFeesPerUnit = true;
    r.terms.feesPerUnit = 2;
    r.terms.slippageBps = 1;
    r.terms.hasFillModel = true;
    r.terms.fillModel = "next_open";
    return r;
}

} // namespace

// Fast 2 over slow 4. The fast mean first tops the slow one at bar 3 (102.5 > 101.5) and stays
// above to bar 10 (108.5 > 108.0); it is under from bar 11 (107.0 < 107.75) to bar 20, above
// from bar 21 (92.0 > 91.5) to bar 30, under at 31 to 33 (33: 103.5 < 105.25), above at 34
// (105 > 104.5) and 35, under at 36 and 37 (103.5 < 104.25, 102.5 < 104), above at 38 and 39.
// Each change trades at the next bar's open, buys 1 bp up and sells 1 bp down; the position
// still open after bar 39 closes at its close. ES is worth 50 a point; each fill pays 2.
TEST(BacktestRunner, FortyBarFixtureWorkedByHand) {
    const std::vector<RunBar> bars = fixtureBars();
    const RunOutcome out = runBacktest(fixtureRequest(2, 4), bars);
    ASSERT_TRUE(out.ok) << out.error.text();

    struct Expected {
        int entryBar, exitBar;
        double entryPrice, exitPrice, pnl;
        int held;
    };
    const Expected trades[] = {
        // 103.5 × 1.0001, 106.5 × 0.9999: 2.979 × 50 − 4
        {4, 12, 103.51035, 106.48935, 144.95, 8},
        // 93.5 × 1.0001, 105.5 × 0.9999: 11.9801 × 50 − 4
        {22, 32, 93.50935, 105.48945, 595.005, 10},
        // 106.5 × 1.0001, 102.5 × 0.9999: −4.0209 × 50 − 4, the one loss
        {35, 37, 106.51065, 102.48975, -205.045, 2},
        // bought at bar 39's open, closed at its close 108 × 0.9999: 1.47855 × 50 − 4
        {39, 39, 106.51065, 107.9892, 69.9275, 1},
    };
    ASSERT_EQ(out.trades.size(), std::size(trades));
    for (size_t i = 0; i < std::size(trades); ++i) {
        const Expected& e = trades[i];
        const RunTrade& t = out.trades[i];
        EXPECT_EQ(t.entryTime, bars[size_t(e.entryBar)].time) << i;
        EXPECT_EQ(t.exitTime, bars[size_t(e.exitBar)].time) << i;
        EXPECT_NEAR(t.entryPrice, e.entryPrice, 1e-9) << i;
        EXPECT_NEAR(t.exitPrice, e.exitPrice, 1e-9) << i;
        EXPECT_NEAR(t.pnl, e.pnl, 1e-9) << i;
        EXPECT_DOUBLE_EQ(t.fees, 4) << i;
        EXPECT_EQ(t.barsHeld, e.held) << i;
    }
    ASSERT_EQ(out.fills.size(), 8u);
    for (size_t i = 0; i < out.fills.size(); ++i)
        EXPECT_EQ(out.fills[i].buy, i % 2 == 0) << i;
    EXPECT_EQ(out.fills[7].time, bars[39].time);

    // The curve: flat until the first fill, marked at each close with the entry fee paid.
    ASSERT_EQ(out.equity.size(), 40u);
    EXPECT_DOUBLE_EQ(out.equity[3], 100000);
    EXPECT_NEAR(out.equity[4], 100000 + (104 - 103.51035) * 50 - 2, 1e-9);
    EXPECT_NEAR(out.equity[12], 100144.95, 1e-9);
    EXPECT_NEAR(out.equity[29], 100917.4825, 1e-9); // the peak: 100144.95 + 15.49065 × 50 − 2
    EXPECT_NEAR(out.equity[36], 100512.4225, 1e-9); // the trough: 100739.955 − 4.51065 × 50 − 2
    EXPECT_NEAR(out.equity[39], 100604.8375, 1e-9);

    const RunSummary& s = out.summary;
    EXPECT_NEAR(s.finalEquity, 100604.8375, 1e-9);
    EXPECT_NEAR(s.totalReturnPct, 0.6048375, 1e-9);
    EXPECT_EQ(s.trades, 4);
    EXPECT_DOUBLE_EQ(s.winRate, 0.75);
    EXPECT_NEAR(s.maxDrawdownPct, -405.06 / 100917.4825 * 100, 1e-9);
    EXPECT_NEAR(s.profitFactor, (144.95 + 595.005 + 69.9275) / 205.045, 1e-9);
    EXPECT_NEAR(s.expectancy, 604.8375 / 4, 1e-9);
    EXPECT_TRUE(std::isfinite(s.sharpe));
    EXPECT_GT(s.sharpe, 0);
    // 39 gaps of 15 minutes: bars per year = 39 / (39 × 900 s / a year of 365.25 days).
    EXPECT_NEAR(s.barsPerYear, 365.25 * 96, 1e-6);

    // The reply carries the same figures.
    const QJsonObject reply =
        QJsonDocument::fromJson(QByteArray::fromStdString(backtestReplyJson(fixtureRequest(2, 4), out))).object();
    EXPECT_TRUE(reply.value("errors").toArray().isEmpty());
    const QJsonObject summary = reply.value("summary").toObject();
    EXPECT_NEAR(summary.value("final_equity").toDouble(), 100604.8375, 1e-9);
    EXPECT_EQ(summary.value("n_trades").toInt(), 4);
    EXPECT_DOUBLE_EQ(summary.value("win_rate").toDouble(), 0.75);
    EXPECT_LT(summary.value("max_drawdown_pct").toDouble(), 0);
    EXPECT_EQ(reply.value("equity_curve").toObject().value("values").toArray().size(), 40);
    const QJsonArray replyTrades = reply.value("trades").toArray();
    ASSERT_EQ(replyTrades.size(), 4);
    EXPECT_NEAR(replyTrades[2].toObject().value("pnl").toDouble(), -205.045, 1e-9);
    EXPECT_EQ(replyTrades[3].toObject().value("bars_held").toInt(), 1);
    EXPECT_EQ(reply.value("terms").toObject().value("fill_model").toString(), "next_open");
}

// The request's terms hold over the script's constants; missing ones come from the script.
TEST(BacktestRunner, RequestTermsHoldOverTheScriptsConstants) {
    const std::vector<RunBar> bars = fixtureBars();
    RunRequest r = fixtureRequest(2, 4);
    r.terms = RunTerms{};
    r.terms.slippageBps = 0;
    // No request terms: the template's 100000.0 equity and 5.0 a fill, and its fill model,
    // which the runner does not serve.
    RunOutcome out = runBacktest(r, bars);
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.error.text(),
              "line 10: the fill model \"limit_at_close\" is not served; the runner fills \"next_open\"");
    r.terms.hasFillModel = true;
    r.terms.fillModel = "next_open";
    out = runBacktest(r, bars);
    ASSERT_TRUE(out.ok) << out.error.text();
    EXPECT_DOUBLE_EQ(out.initialEquity, 100000);
    EXPECT_DOUBLE_EQ(out.feesPerUnit, 5);
    EXPECT_DOUBLE_EQ(out.trades[0].fees, 10);
    // Without slippage the first trade is 106.5 − 103.5 points less two fees of 5.
    EXPECT_DOUBLE_EQ(out.trades[0].pnl, 3 * 50 - 10);
    // The request's symbol wins over the script's "ES": bars are what the request cut.
    r.symbol = "NQ";
    EXPECT_TRUE(runBacktest(r, bars).ok);
}

// The statistics' conventions on curves small enough to follow.
TEST(BacktestRunner, SummaryConventions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int64_t year = int64_t(365.25 * 86400);
    struct Case {
        const char* what;
        std::vector<int64_t> times;
        std::vector<double> equity;
        std::vector<double> pnls;
        double returnPct, drawdownPct, sharpe, sortino, winRate, profitFactor, expectancy;
        bool hasCagr;
        double cagr;
    };
    const Case cases[] = {
        // Returns +10 %, −10 %, +10 % over one year in two gaps: 2 bars a year. Mean 1/30, sample
        // deviation √(0.02666…/2), downside √(0.01/3).
        {"up, down, up",
         {0, year / 2, year},
         {110000, 99000, 108900},
         {500, -100, 0},
         8.9,
         -10,
         (0.1 / 3) / std::sqrt(0.08 / 6) * std::sqrt(2.0),
         (0.1 / 3) / std::sqrt(0.01 / 3) * std::sqrt(2.0),
         2.0 / 3,
         5.0,
         400.0 / 3,
         true,
         8.9},
        // A flat curve has no spread: both ratios have no value; no trades, no profit factor.
        {"flat", {0, 900, 1800}, {100000, 100000, 100000}, {}, 0, 0, nan, nan, 0, nan, 0, true, 0},
        // Only gains: no downside, no losses.
        {"only gains", {0, year}, {101000, 102010}, {2010}, 2.01, 0, nan, nan, 1, nan, 2010, true, 2.01},
        // One bar: no span, nothing to annualise; a zero-profit trade is a win.
        {"one bar", {0}, {100000}, {0}, 0, 0, nan, nan, 1, nan, 0, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<RunTrade> trades;
        for (double p : c.pnls)
            trades.push_back(RunTrade{0, 0, 0, 0, 0, p, 1});
        const RunSummary s = summarise(100000, c.times, c.equity, trades);
        EXPECT_NEAR(s.totalReturnPct, c.returnPct, 1e-9) << c.what;
        EXPECT_NEAR(s.maxDrawdownPct, c.drawdownPct, 1e-9) << c.what;
        for (const auto& [got, want, name] :
             {std::tuple{s.sharpe, c.sharpe, "sharpe"}, std::tuple{s.sortino, c.sortino, "sortino"},
              std::tuple{s.profitFactor, c.profitFactor, "profit factor"}}) {
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << c.what << " " << name << " " << got;
            else
                EXPECT_NEAR(got, want, 1e-9) << c.what << " " << name;
        }
        EXPECT_NEAR(s.winRate, c.winRate, 1e-12) << c.what;
        EXPECT_NEAR(s.expectancy, c.expectancy, 1e-9) << c.what;
        EXPECT_EQ(s.hasCagr, c.hasCagr) << c.what;
        if (c.hasCagr) {
            EXPECT_NEAR(s.cagr, c.cagr, 1e-9) << c.what;
        }
    }
    // A ratio without a value is written as null, which the window reads as 0.
    EXPECT_EQ(jsonNumber(nan), "null");
    EXPECT_EQ(jsonNumber(100000), "100000");
    EXPECT_EQ(jsonNumber(-0.0), "0");
    EXPECT_EQ(jsonNumber(0.1), "0.1");
}

// A script that cannot run is answered with the line that stopped it.
TEST(BacktestRunner, ScriptRefusalsNameTheLine) {
    const std::vector<RunBar> bars = fixtureBars();
    struct Case {
        const char* what;
        std::string source;
        std::vector<std::pair<std::string, double>> params;
        const char* error;
    };
    const std::string tail = "let sig = fast > slow;\nbt::backtest_with_bars(bars, sig, 1.0, 0.0, \"next_open\")\n";
    const std::string head = "let bars = feed::bars(\"ES\", \"15m\", 3000);\nlet closes = bars.close;\n";
    const Case cases[] = {
        {"too few bars for the slow period",
         kTemplate,
         {{"fast_len", 20}, {"slow_len", 50}},
         "line 8: ts::rolling_mean over 50 bars needs at least 50 bars; the run has 40"},
        {"the script's count leaves too few",
         "let bars = feed::bars(\"ES\", \"15m\", 10);\nlet closes = bars.close;\nlet fast = ts::rolling_mean(closes, "
         "2);\nlet slow = ts::rolling_mean(closes, 12);\n" +
             tail,
         {},
         "line 4: ts::rolling_mean over 12 bars needs at least 12 bars; the run has 10"},
        {"an unknown function",
         head + "let fast = ts::ema(closes, 2);\nlet slow = ts::rolling_mean(closes, 4);\n" + tail,
         {},
         "line 3: unknown function 'ts::ema'"},
        {"a missing semicolon",
         head + "let fast = ts::rolling_mean(closes, 2)\nlet slow = ts::rolling_mean(closes, 4);\n" + tail,
         {},
         "line 4: expected ';' after the value of 'fast', found 'let'"},
        {"an unknown character",
         head + "let fast = ts::rolling_mean(closes, 2) # 3;\n",
         {},
         "line 3: unexpected character '#'"},
        {"an unclosed string",
         "let s = \"abc\nlet b = 1;\n",
         {},
         "line 1: a string is not closed before the end of the line"},
        {"a missing parameter",
         kTemplate,
         {{"fast_len", 2}},
         "line 8: unknown name 'slow_len' (neither a let above nor a request parameter)"},
        {"a parameter redefined",
         std::string(kTemplate) + "",
         {{"fast_len", 2}, {"slow_len", 4}, {"closes", 1}},
         "line 6: 'closes' is already defined (a request parameter)"},
        {"no backtest at the end", head, {}, "line 2: the script must end with bt::backtest_with_bars(...)"},
        {"an empty script",
         "// nothing but a comment\n",
         {},
         "line 2: the script is empty; it must end with bt::backtest_with_bars(...)"},
        {"a field bars lack",
         "let bars = feed::bars(\"ES\", \"15m\", 3000);\nlet v = bars.vwap;\n",
         {},
         "line 2: bars have no field 'vwap' (open, high, low, close, volume)"},
        {"chained comparisons",
         head + "let sig = closes > 1 > 2;\n",
         {},
         "line 3: comparisons do not chain; compare two values at a time"},
        {"a window that is not whole",
         head + "let fast = ts::rolling_mean(closes, 2.5);\n",
         {},
         "line 3: the length of ts::rolling_mean must be a whole number of at least 1, not 2.5"},
        {"a wrong argument",
         head + "let fast = ts::rolling_mean(bars, 2);\n",
         {},
         "line 3: ts::rolling_mean(series, length): argument 1 is bars, not a series"},
        {"statements after the end",
         "bt::x()\nlet a = 1;\n",
         {},
         "line 2: only the last statement may stand without 'let'; found 'let' after it"},
    };
    for (const Case& c : cases) {
        RunRequest r = fixtureRequest(2, 4);
        r.source = c.source;
        r.params = c.params;
        const RunOutcome out = runBacktest(r, bars);
        EXPECT_FALSE(out.ok) << c.what;
        EXPECT_EQ(out.error.text(), c.error) << c.what;
        const QJsonObject reply =
            QJsonDocument::fromJson(QByteArray::fromStdString(backtestReplyJson(r, out))).object();
        const QJsonArray errors = reply.value("errors").toArray();
        ASSERT_EQ(errors.size(), 1) << c.what;
        EXPECT_EQ(errors[0].toObject().value("message").toString().toStdString(), c.error) << c.what;
        EXPECT_FALSE(reply.contains("summary")) << c.what;
    }
    // No bars in the window at all names the window.
    RunRequest r = fixtureRequest(2, 4);
    const RunOutcome empty = runBacktest(r, {});
    EXPECT_EQ(empty.error.text(), "line 5: no closed ES 15m bars from 2026-01-05 up to 2026-01-06");
}

// The reader's caps: anything too big is refused on the line it reached, never read on.
TEST(BacktestRunner, ScriptReaderCaps) {
    Script script;
    ScriptError error;
    EXPECT_FALSE(readScript(std::string(kMaxScriptBytes + 1, ' '), &script, &error));
    EXPECT_EQ(error.text(), "line 1: the script is longer than 65536 bytes");
    std::string deep = "let a = ";
    for (int i = 0; i < 40; ++i)
        deep += "(";
    EXPECT_FALSE(readScript(deep, &script, &error));
    EXPECT_EQ(error.text(), "line 1: the expression nests deeper than 32 levels");
    EXPECT_FALSE(readScript(std::string(5000, '\n') + "x", &script, &error));
    EXPECT_EQ(error.text(), "line 4001: the script is longer than 4000 lines");
    EXPECT_FALSE(readScript("let " + std::string(65, 'a') + " = 1;", &script, &error));
    EXPECT_EQ(error.text(), "line 1: a name is longer than 64 characters");
    EXPECT_TRUE(readScript(kTemplate, &script, &error)) << error.text();
    EXPECT_EQ(script.statements.size(), 6u);
    EXPECT_EQ(script.statements.back().line, 10);
}

namespace {

struct Loopback {
    StandinServer server;
    QNetworkAccessManager net;

    static StandinOptions options(const QDate& liveFrom) {
        StandinOptions o;
        o.verbose = false;
        // The live book opens on that day (2026-04-01 unless said): everything before it is the
        // recorded history.
        o.market.startNs = QDateTime(liveFrom, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000000;
        return o;
    }
    explicit Loopback(const QDate& liveFrom = QDate(2026, 4, 1)) : server(options(liveFrom)) {}

    std::pair<int, QByteArray> post(const QJsonObject& body, const QByteArray& method = "POST") {
        QNetworkRequest req(QUrl(server.backendUrl() + QStringLiteral("/api/backtest/run")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply =
            method == "POST" ? net.post(req, QJsonDocument(body).toJson(QJsonDocument::Compact)) : net.get(req);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 20000));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        return {status, bytes};
    }
};

QJsonObject templateRequest(const QString& start, const QString& end, int fast = 20, int slow = 50,
                            const QString& timeframe = QStringLiteral("15m")) {
    return QJsonObject{{"source", QString::fromUtf8(kTemplate)},
                       {"params", QJsonObject{{"fast_len", fast}, {"slow_len", slow}}},
                       {"symbol", "ES"},
                       {"start", start},
                       {"end", end},
                       {"timeframe", timeframe},
                       {"initial_equity", 100000},
                       {"fees_per_share", 0},
                       {"slippage_bps", 1},
                       {"fill_model", "next_open"}};
}

} // namespace

// The history is the seed's and the calendar's: a stand-in started a week and a half later, on the
// same seed, runs the same backtest of the same past to the same bytes.
TEST(StandinBacktest, TheSameBacktestWhenTheStandinStartedLater) {
    Loopback first;
    Loopback later(QDate(2026, 4, 11));
    ASSERT_TRUE(first.server.start());
    ASSERT_TRUE(later.server.start());
    for (const char* timeframe : {"15m", "1h"}) {
        SCOPED_TRACE(timeframe);
        const QJsonObject request = templateRequest("2026-01-05", "2026-03-27", 20, 50, QString::fromLatin1(timeframe));
        const auto [status, bytes] = first.post(request);
        ASSERT_EQ(status, 200) << bytes.constData();
        ASSERT_GT(QJsonDocument::fromJson(bytes).object().value("summary").toObject().value("n_trades").toInt(), 0);
        const auto [laterStatus, laterBytes] = later.post(request);
        ASSERT_EQ(laterStatus, 200);
        EXPECT_EQ(laterBytes, bytes);
    }
}

TEST(StandinBacktest, SameRequestTwiceGivesTheSameBytes) {
    Loopback lb;
    ASSERT_TRUE(lb.server.start());
    const QJsonObject request = templateRequest("2026-01-01", "2026-03-31");
    const auto [status, first] = lb.post(request);
    ASSERT_EQ(status, 200) << first.constData();
    const QJsonObject reply = QJsonDocument::fromJson(first).object();
    ASSERT_TRUE(reply.value("errors").toArray().isEmpty()) << first.left(300).constData();
    // The script caps the window's bars at its count of 3000, taken from the end.
    EXPECT_EQ(reply.value("bars").toInt(), 3000);
    EXPECT_GT(reply.value("summary").toObject().value("n_trades").toInt(), 0);
    EXPECT_DOUBLE_EQ(reply.value("multiplier").toDouble(), 50);
    const auto [again, second] = lb.post(request);
    EXPECT_EQ(again, 200);
    EXPECT_EQ(first, second) << "the same bars and request give the same bytes";
}

// The window is [start, end): a bar on the end day is out, so neighbouring windows that share
// a boundary day never share a bar.
TEST(StandinBacktest, TheEndDayIsOut) {
    Loopback lb;
    ASSERT_TRUE(lb.server.start());
    const int64_t endSec = QDateTime(QDate(2026, 2, 14), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    auto times = [&](const QString& start, const QString& end) {
        const auto [status, bytes] = lb.post(templateRequest(start, end, 2, 4, QStringLiteral("1h")));
        EXPECT_EQ(status, 200);
        QList<int64_t> out;
        for (const QJsonValue v : QJsonDocument::fromJson(bytes)["equity_curve"]["times"].toArray())
            out.append(v.toInteger());
        return out;
    };
    const QList<int64_t> before = times("2026-01-23", "2026-02-14");
    const QList<int64_t> after = times("2026-02-14", "2026-03-08");
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(before.last(), endSec - 3600) << "the last hour before the end day is in";
    EXPECT_EQ(after.first(), endSec) << "the boundary day's first hour opens the next window";
    // One more day takes in the whole of 14 February.
    const QList<int64_t> longer = times("2026-01-23", "2026-02-15");
    EXPECT_EQ(longer.last(), endSec + 23 * 3600);
}

TEST(StandinBacktest, ScriptErrorsAndBadRequests) {
    Loopback lb;
    ASSERT_TRUE(lb.server.start());
    // Five daily bars cannot carry a 50-bar mean: 200 with the line.
    auto [status, bytes] = lb.post(templateRequest("2026-01-01", "2026-01-06", 2, 50, QStringLiteral("1d")));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(bytes)["errors"][0]["message"].toString(),
              "line 8: ts::rolling_mean over 50 bars needs at least 50 bars; the run has 5");
    QJsonObject unknown = templateRequest("2026-01-01", "2026-03-31");
    unknown["source"] =
        unknown["source"].toString().replace("ts::rolling_mean(closes, fast_len)", "ts::wma(closes, 3)");
    std::tie(status, bytes) = lb.post(unknown);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(bytes)["errors"][0]["message"].toString(), "line 7: unknown function 'ts::wma'");
    QJsonObject syntax = templateRequest("2026-01-01", "2026-03-31");
    syntax["source"] = syntax["source"].toString().replace("let sig = fast > slow;", "let sig = fast >;");
    std::tie(status, bytes) = lb.post(syntax);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(bytes)["errors"][0]["message"].toString(), "line 9: expected a value, found ';'");

    struct Bad {
        const char* what;
        QJsonObject body;
        int status;
        const char* error;
    };
    QJsonObject backwards = templateRequest("2026-03-01", "2026-02-01");
    QJsonObject fill = templateRequest("2026-01-01", "2026-02-01");
    fill["fill_model"] = "limit_at_close";
    QJsonObject noDay = templateRequest("", "2026-02-01");
    QJsonObject param = templateRequest("2026-01-01", "2026-02-01");
    param["params"] = QJsonObject{{"slow len", 3}};
    const Bad bad[] = {
        {"end before start", backwards, 400, "\"end\" must come after \"start\"."},
        {"a fill model not served", fill, 400,
         "\"fill_model\" \"limit_at_close\" is not served; the runner fills \"next_open\"."},
        {"no start day", noDay, 400, "\"start\" must be a day written yyyy-MM-dd."},
        {"a parameter that is no name", param, 400, "\"params\".\"slow len\" must be a script name bound to a number."},
    };
    for (const Bad& b : bad) {
        std::tie(status, bytes) = lb.post(b.body);
        EXPECT_EQ(status, b.status) << b.what;
        EXPECT_EQ(QJsonDocument::fromJson(bytes)["error"].toString(), b.error) << b.what;
    }
    std::tie(status, bytes) = lb.post({}, "GET");
    EXPECT_EQ(status, 405);
}
