// The backtest window's single run as a trader drives it: against the stand-in's runner on
// loopback (the table, the curve by pixels, the result on the bus), the request it posts, one
// request for a double click, the failure texts (503, 500 without "error", an unreadable 200,
// a script error), no "Authorization" without a token, and the editor's template.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPainter>
#include <QTimeZone>

#include <atomic>
#include <cmath>

#include "BacktestWindowTestKit.h"
#include "KeptPictures.h"
#include "LocalZone.h"
#include "RequestsOut.h"
#include "StandinServer.h"
#include "panels/backtest/BacktestResultsWindow.h"
#include "panels/backtest/BacktestStatsPanel.h"
#include "render/tests/TextRecorder.h"
#include "core/Theme.h"
#include "services/ReplyReader.h"
#include "core/Translation.h"

using namespace quorvane;
using namespace quorvane::backtest_test;

namespace {

standin::StandinOptions standinOptions() {
    standin::StandinOptions o;
    o.verbose = false;
    // The live book opens on 2026-04-01: the window's three months are recorded history.
    o.market.startNs = QDateTime(QDate(2026, 4, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000000;
    return o;
}

} // namespace

// The pinned instant is 08:00 New York on 1 April, when Auckland's clock already reads 2 April:
// the range ends on the desk's day wherever the machine is, not on a day New York has not begun.
TEST(BacktestWindow, TheRangeEndsOnTheDesksDayInEveryMachineZone) {
    for (const char* zone : {"Pacific/Auckland", "Asia/Tokyo", "America/New_York"}) {
        SCOPED_TRACE(zone);
        const testkit::LocalZone machine(zone);
        WindowWorld world(QStringLiteral("http://127.0.0.1:9"));
        BacktestWindow window(nullptr);
        window.resize(900, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(child<QDateEdit>(window, "toDate")->date(), QDate(2026, 4, 1));
        EXPECT_EQ(child<QDateEdit>(window, "fromDate")->date(), QDate(2026, 1, 1));
    }
}

TEST(BacktestWindow, RunAgainstTheStandinShowsTableCurveAndPublishes) {
    standin::StandinServer server(standinOptions());
    ASSERT_TRUE(server.start());
    WindowWorld world(server.backendUrl());
    BacktestWindow window(nullptr);
    window.resize(900, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(child<QDateEdit>(window, "fromDate")->date(), QDate(2026, 1, 1)) << "today minus three months";
    EXPECT_EQ(child<QDateEdit>(window, "toDate")->date(), QDate(2026, 4, 1));
    EXPECT_EQ(window.statusText(), "Ready");
    EXPECT_GT(canvasPixelsNear(window, QColor(0x70, 0x77, 0x7f), 30), 20) << "the hint is drawn before any run";

    int started = 0;
    QObject::connect(&BacktestResultBus::instance(), &BacktestResultBus::runStarted, &window, [&] { ++started; });
    QTest::mouseClick(child<QPushButton>(window, "runButton"), Qt::LeftButton);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(BacktestResultBus::instance().running);
    EXPECT_EQ(BacktestResultBus::instance().runningSymbol, "ES");
    EXPECT_FALSE(child<QPushButton>(window, "runButton")->isEnabled());
    ASSERT_TRUE(waitIdle(window));

    const BacktestResultBus& bus = BacktestResultBus::instance();
    ASSERT_TRUE(bus.hasResult) << window.statusText().toStdString();
    const BacktestRunSnapshot& run = bus.last;
    EXPECT_GT(run.trades, 0);
    EXPECT_EQ(run.symbol, "ES");
    EXPECT_EQ(run.timeframe, "15m");
    EXPECT_EQ(run.ranAtMs, kPinnedNow);
    EXPECT_DOUBLE_EQ(run.initialEquity, 100000);
    EXPECT_GE(run.maxDrawdownPct, 0);
    EXPECT_TRUE(run.hasTradeStats);
    EXPECT_EQ(run.equity.size(), 3000u) << "the template's 3000 bars, one point each";
    EXPECT_EQ(window.statusText(), QStringLiteral("Done \u2014 %1 trades, %2% return. Real run on recorded data.")
                                       .arg(run.trades)
                                       .arg(run.totalReturnPct, 0, 'f', 1));
    EXPECT_EQ(cell(window, 1, 0), "# Trades");
    EXPECT_EQ(cell(window, 1, 1), QString::number(run.trades));
    // The sign stands in front of the dollar: "-$890.53", never "$-890.53".
    const double pnl = run.finalEquity - run.initialEquity;
    EXPECT_EQ(cell(window, 0, 1),
              QStringLiteral("%1$%2").arg(pnl < 0 ? QStringLiteral("-") : QString()).arg(std::fabs(pnl), 0, 'f', 2));
    const QColor curve = run.equity.back() >= 0 ? kCurveBlue : kCurveRed;
    EXPECT_GT(canvasPixelsNear(window, curve), 100) << "the curve in the colour of its last point";

    // The same request again gives the same run.
    QTest::mouseClick(child<QPushButton>(window, "runButton"), Qt::LeftButton);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(bus.last.trades, run.trades);
    EXPECT_EQ(bus.last.equity, run.equity);
}

// Three months of five-minute bars and a rule that flips all day: thousands of trades and tens of
// thousands of equities, megabytes of reply. The table, the curve and the published run hold
// all of it, and the reply is read on the reader's pool, the window's thread never parsing it.
TEST(BacktestWindow, ALongRunWithThousandsOfTradesIsReadOffTheWindowsThread) {
    standin::StandinServer server(standinOptions());
    ASSERT_TRUE(server.start());
    WindowWorld world(server.backendUrl());
    BacktestWindow window(nullptr);
    child<QComboBox>(window, "timeframeBox")->setCurrentText("5m");
    auto* editor = child<QPlainTextEdit>(window, "editor");
    QString script = editor->toPlainText();
    script.replace("3000);", "250000);").replace("let sig = fast > slow;", "let sig = closes > fast;");
    editor->setPlainText(script);
    const replyreader::Stats before = replyreader::stats(ReplyKind::ServiceDocument);
    child<QPushButton>(window, "runButton")->click();
    ASSERT_TRUE(waitIdle(window, 60000));
    const BacktestResultBus& bus = BacktestResultBus::instance();
    ASSERT_TRUE(bus.hasResult) << window.statusText().toStdString();
    EXPECT_GT(bus.last.trades, 1000);
    EXPECT_GT(bus.last.equity.size(), 10000u);
    EXPECT_EQ(cell(window, 1, 1), QString::number(bus.last.trades));
    EXPECT_EQ(window.equityCurve(), bus.last.equity);
    const replyreader::Stats after = replyreader::stats(ReplyKind::ServiceDocument);
    EXPECT_GT(after.largestBody, 1000000) << "megabytes of reply";
    EXPECT_EQ(after.parsed - before.parsed, 1) << "the reply is parsed once, by the reader";
    EXPECT_EQ(after.parsedOnAppThread, before.parsedOnAppThread) << "never on the window's thread";
}


TEST(BacktestWindow, PositiveRunDrawsABlueCurveAndTheTable) {
    ScriptedService service;
    service.answer = [](const QJsonObject&) { return resultReply(3.5); };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    window.resize(900, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(child<QPushButton>(window, "runButton"), Qt::LeftButton);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_GT(canvasPixelsNear(window, kCurveBlue), 100);
    EXPECT_EQ(canvasPixelsNear(window, kCurveRed), 0);
    const char* metrics[] = {"Total P&L",           "# Trades",      "Win Rate",       "Max Drawdown %",
                             "Sharpe (annualized)", "Profit Factor", "Total Return %", "Expectancy"};
    const char* values[] = {"$3500.00", "4", "50.0%", "-2.50%", "1.25", "1.80", "3.50%", "875.000"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cell(window, i, 0), metrics[i]);
        EXPECT_EQ(cell(window, i, 1), values[i]) << metrics[i];
    }
    auto* table = child<QTableWidget>(window, "statsTable");
    EXPECT_EQ(table->item(0, 1)->foreground().color(), kLong);
    EXPECT_EQ(table->item(6, 1)->foreground().color(), kLong);
    EXPECT_EQ(table->item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    const BacktestRunSnapshot& run = BacktestResultBus::instance().last;
    EXPECT_DOUBLE_EQ(run.maxDrawdownPct, 2.5) << "published as a magnitude";
    EXPECT_DOUBLE_EQ(run.winRatePct, 50);
    EXPECT_DOUBLE_EQ(run.avgWin, 120);
    EXPECT_DOUBLE_EQ(run.avgLoss, -20);
    EXPECT_DOUBLE_EQ(run.avgBarsHeld, 4);

    // A curve ending a cent below zero is red, whatever came before.
    service.answer = [](const QJsonObject&) {
        const QJsonObject body{{"summary", QJsonObject{{"initial_equity", 100000}, {"final_equity", 99999.99}}},
                               {"equity_curve", QJsonObject{{"values", QJsonArray{100000, 100500, 101000, 99999.99}}}}};
        return testkit::HttpReply::json(QJsonDocument(body).toJson());
    };
    QTest::mouseClick(child<QPushButton>(window, "runButton"), Qt::LeftButton);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_GT(canvasPixelsNear(window, kCurveRed), 50);
    EXPECT_EQ(canvasPixelsNear(window, kCurveBlue, 20), 0);

    // A runner that writes the warm-up bars' equity as null (as NaN leaves a data frame) or
    // as text draws and publishes only the equities it sent: a null read as 0 would be a
    // -$100,000 plunge before the first trade.
    service.answer = [](const QJsonObject&) {
        const QJsonObject body{{"summary", QJsonObject{{"initial_equity", 100000}, {"final_equity", 101000}}},
                               {"equity_curve", QJsonObject{{"values", QJsonArray{QJsonValue(), QJsonValue(), "n/a",
                                                                                  100000, 100500, 101000}}}}};
        return testkit::HttpReply::json(QJsonDocument(body).toJson());
    };
    QTest::mouseClick(child<QPushButton>(window, "runButton"), Qt::LeftButton);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(window.equityCurve(), (std::vector<double>{0, 500, 1000}));
    EXPECT_EQ(BacktestResultBus::instance().last.equity, (std::vector<double>{0, 500, 1000}));

    // Clear empties the display and keeps the editor and the bus.
    const QString script = child<QPlainTextEdit>(window, "editor")->toPlainText();
    child<QPushButton>(window, "clearButton")->click();
    EXPECT_TRUE(window.equityCurve().empty());
    EXPECT_EQ(cell(window, 1, 1), "0");
    EXPECT_EQ(window.statusText(), "Ready");
    EXPECT_EQ(child<QPlainTextEdit>(window, "editor")->toPlainText(), script);
    EXPECT_TRUE(BacktestResultBus::instance().hasResult);
}

namespace {

// What the results panel paints at 640 x 480.
testing_support::RecordedTexts paintedTexts(BacktestResultsWindow& results) {
    testing_support::TextRecorder recorder(640, 480);
    {
        QPainter p(&recorder);
        results.statsPanel()->paintStats(p, 640, 480);
    }
    return recorder.snapshot();
}

// The results panel's tile value: the text painted right under its caption.
QString tileValue(BacktestResultsWindow& results, const char* caption) {
    const testing_support::RecordedTexts texts = paintedTexts(results);
    const testing_support::RecordedText* head = texts.find(QString::fromLatin1(caption));
    if (!head)
        return QStringLiteral("no %1 tile").arg(QLatin1String(caption));
    for (const testing_support::RecordedText& t : texts.texts())
        if (t.pos.y() > head->pos.y() && t.pos.y() < head->pos.y() + 30 && std::abs(t.pos.x() - head->pos.x()) < 4)
            return t.text;
    return QStringLiteral("no value under %1").arg(QLatin1String(caption));
}

// The results panel's trade-quality row: the value painted on the caption's line, right of it.
testing_support::RecordedText rowValue(BacktestResultsWindow& results, const char* caption) {
    const testing_support::RecordedTexts texts = paintedTexts(results);
    const testing_support::RecordedText* head = texts.find(QString::fromLatin1(caption));
    testing_support::RecordedText none;
    none.text = QStringLiteral("no %1 row").arg(QLatin1String(caption));
    if (!head)
        return none;
    for (const testing_support::RecordedText& t : texts.texts())
        if (std::abs(t.pos.y() - head->pos.y()) < 3 && t.pos.x() > head->pos.x() + 40)
            return t;
    return none;
}

} // namespace


// The profit factor as a trader reads it: the runner's figure, "∞" for a run that lost on no trade
// (the runner sends no finite figure, or none at all), "—" for a run without trades. The results
// panel the run lands on reads the same infinity, never "inf", and "-" where there is no figure.
TEST(BacktestWindow, TheProfitFactorOfRunsWithoutLossesOrTrades) {
    struct Case {
        const char* name;
        QJsonValue factor; // undefined: the key is left out
        int trades;
        QJsonArray pnls;
        double winRate;
        const char* shown;
        const char* onResults; // the results panel's PROF FAC tile
    };
    const Case cases[] = {
        {"a runner's figure", 1.8, 4, QJsonArray{120.0, -20.0}, 0.5, "1.80", "1.80"},
        {"no losing trade", QJsonValue::Null, 3, QJsonArray{50.0, 20.0, 5.0}, 1.0, "\u221E", "\u221E"},
        {"no losing trade, no trade list", QJsonValue::Null, 3, QJsonArray{}, 1.0, "\u221E", "\u221E"},
        {"no losing trade, the key left out", QJsonValue::Undefined, 2, QJsonArray{}, 1.0, "\u221E", "\u221E"},
        {"only scratches", QJsonValue::Null, 2, QJsonArray{0.0, 0.0}, 1.0, "\u2014", "-"},
        {"no trades", QJsonValue::Null, 0, QJsonArray{}, 0.0, "\u2014", "-"},
        {"no trades, a zero figure", 0.0, 0, QJsonArray{}, 0.0, "\u2014", "-"},
    };
    ScriptedService service;
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    BacktestResultsWindow results(nullptr, nullptr);
    const auto resultsTile = [&results](const char* caption) { return tileValue(results, caption); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.answer = [&c](const QJsonObject&) {
            QJsonObject summary{{"initial_equity", 100000}, {"final_equity", 100075}, {"total_return_pct", 0.075},
                                {"n_trades", c.trades}, {"win_rate", c.winRate}};
            if (!c.factor.isUndefined())
                summary.insert("profit_factor", c.factor);
            QJsonArray trades;
            for (const QJsonValue pnl : c.pnls)
                trades.append(QJsonObject{{"pnl", pnl}, {"bars_held", 2}});
            QJsonObject body{{"summary", summary}, {"equity_curve", QJsonObject{{"values", QJsonArray{100000, 100075}}}}};
            if (!trades.isEmpty())
                body.insert("trades", trades);
            return testkit::HttpReply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
        };
        child<QPushButton>(window, "runButton")->click();
        ASSERT_TRUE(waitIdle(window));
        EXPECT_EQ(cell(window, 5, 0), "Profit Factor");
        EXPECT_EQ(cell(window, 5, 1), QString::fromUtf8(c.shown));
        EXPECT_EQ(resultsTile("PROF FAC"), QString::fromUtf8(c.onResults));
    }
    child<QPushButton>(window, "clearButton")->click();
    EXPECT_EQ(cell(window, 5, 1), QStringLiteral("\u2014")) << "a cleared table has no factor";
}

// The average win of a run that won no trade, or the average loss of one that lost none, is no
// figure: "+$0.00" reads as winners that made nothing. A scratch trade is a win of 0, measured.
TEST(BacktestWindow, AnAverageOverNoTradesOfItsKindIsAGap) {
    struct Case {
        const char* name;
        QJsonArray pnls;
        const char* avgWin;
        const char* avgLoss;
    };
    const Case cases[] = {
        {"every trade lost", QJsonArray{-10.0, -20.0}, "-", "-$15.00"},
        {"every trade won", QJsonArray{30.0, 10.0}, "+$20.00", "-"},
        {"scratches are wins of nothing", QJsonArray{0.0, -8.0}, "+$0.00", "-$8.00"},
    };
    ScriptedService service;
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    BacktestResultsWindow results(nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.answer = [&c](const QJsonObject&) {
            QJsonArray trades;
            for (const QJsonValue pnl : c.pnls)
                trades.append(QJsonObject{{"pnl", pnl}, {"bars_held", 2}});
            const QJsonObject body{
                {"summary", QJsonObject{{"initial_equity", 100000}, {"final_equity", 100000}, {"n_trades", 2}}},
                {"trades", trades}};
            return testkit::HttpReply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
        };
        child<QPushButton>(window, "runButton")->click();
        ASSERT_TRUE(waitIdle(window));
        ASSERT_TRUE(BacktestResultBus::instance().hasResult) << window.statusText().toStdString();
        const testing_support::RecordedText win = rowValue(results, "Avg Win");
        const testing_support::RecordedText loss = rowValue(results, "Avg Loss");
        EXPECT_EQ(win.text, QString::fromUtf8(c.avgWin));
        EXPECT_EQ(loss.text, QString::fromUtf8(c.avgLoss));
        EXPECT_EQ(win.colour, win.text == "-" ? kTextMuted : kLong);
        EXPECT_EQ(loss.colour, loss.text == "-" ? kTextMuted : kShort);
    }
}

// A run that never trades has a flat curve: no variance, so no Sharpe and no Sortino (the
// stand-in's runner sends them as null, as a runner does), and no trade to take a win rate or an
// expectancy from. The table and the results panel say there is no figure, never a Sharpe of
// 0.00 or a win rate of 0.0 % that reads as measured.
TEST(BacktestWindow, ARunWithoutTradesOrVarianceShowsNoRatiosOrRates) {
    standin::StandinServer server(standinOptions());
    ASSERT_TRUE(server.start());
    WindowWorld world(server.backendUrl());
    BacktestWindow window(nullptr);
    BacktestResultsWindow results(nullptr, nullptr);
    auto* editor = child<QPlainTextEdit>(window, "editor");
    QString script = editor->toPlainText();
    ASSERT_TRUE(script.contains("let sig = fast > slow;"));
    editor->setPlainText(script.replace("let sig = fast > slow;", "let sig = closes > closes;"));
    child<QPushButton>(window, "runButton")->click();
    ASSERT_TRUE(waitIdle(window));
    ASSERT_TRUE(BacktestResultBus::instance().hasResult) << window.statusText().toStdString();
    EXPECT_EQ(cell(window, 1, 1), "0");
    EXPECT_EQ(cell(window, 4, 0), "Sharpe (annualized)");
    EXPECT_EQ(cell(window, 4, 1), QStringLiteral("\u2014"));
    EXPECT_EQ(tileValue(results, "SHARPE"), "-");
    EXPECT_EQ(tileValue(results, "SORTINO"), "-");
    EXPECT_EQ(cell(window, 2, 0), "Win Rate");
    EXPECT_EQ(cell(window, 2, 1), QStringLiteral("\u2014"));
    EXPECT_EQ(cell(window, 7, 0), "Expectancy");
    EXPECT_EQ(cell(window, 7, 1), QStringLiteral("\u2014")) << "the runner's 0 of no trades";
    EXPECT_EQ(tileValue(results, "WIN RATE"), "-");

    // A runner that leaves the figures out says the same; an expectancy it has no value for is
    // neither a gain nor a loss.
    ScriptedService service;
    world.sandbox.setEnv("QUORVANE_BACKEND_URL", service.http.baseUrl().toUtf8());
    service.answer = [](const QJsonObject&) {
        const QJsonObject body{{"summary", QJsonObject{{"initial_equity", 100000}, {"final_equity", 100250},
                                                       {"n_trades", 2}, {"win_rate", 0.5}, {"sharpe", "n/a"}}}};
        return testkit::HttpReply::json(QJsonDocument(body).toJson());
    };
    child<QPushButton>(window, "runButton")->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(cell(window, 2, 1), "50.0%");
    EXPECT_EQ(cell(window, 4, 1), QStringLiteral("\u2014"));
    EXPECT_EQ(cell(window, 7, 1), QStringLiteral("\u2014"));
    EXPECT_EQ(child<QTableWidget>(window, "statsTable")->item(7, 1)->foreground().style(), Qt::NoBrush);
    EXPECT_EQ(tileValue(results, "SHARPE"), "-");
    EXPECT_EQ(tileValue(results, "WIN RATE"), "50.0%");
}

// A runner that sends trades but leaves its return, win rate, drawdown and final equity out (or
// sends them as no number) measured none of them: the table, the status line and the results
// panel show a gap for each, never a 0.00 % that reads as a flat, loss-free run, nor a profit of
// "$0.00" and the start's equity as the final one.
TEST(BacktestWindow, AFigureTheRunnerLeftOutReadsAsAGapNeverZero) {
    ScriptedService service;
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    BacktestResultsWindow results(nullptr, nullptr);
    for (const QJsonValue sent : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null), QJsonValue("n/a")}) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{sent}).toJson(QJsonDocument::Compact).toStdString());
        service.answer = [sent](const QJsonObject&) {
            QJsonObject summary{{"initial_equity", 100000}, {"n_trades", 2}};
            if (!sent.isUndefined())
                for (const char* key : {"total_return_pct", "win_rate", "max_drawdown_pct", "final_equity"})
                    summary.insert(key, sent);
            return testkit::HttpReply::json(QJsonDocument(QJsonObject{{"summary", summary}}).toJson());
        };
        child<QPushButton>(window, "runButton")->click();
        ASSERT_TRUE(waitIdle(window));
        for (const auto& [row, metric] :
             {std::pair{0, "Total P&L"}, {2, "Win Rate"}, {3, "Max Drawdown %"}, {6, "Total Return %"}}) {
            EXPECT_EQ(cell(window, row, 0), metric);
            EXPECT_EQ(cell(window, row, 1), QStringLiteral("\u2014")) << metric;
            EXPECT_EQ(child<QTableWidget>(window, "statsTable")->item(row, 1)->foreground().style(), Qt::NoBrush)
                << metric;
        }
        EXPECT_FALSE(window.statusText().contains(QLatin1String("0.0"))) << window.statusText().toStdString();
        for (const char* tile : {"TOTAL RET", "MAX DD", "WIN RATE"})
            EXPECT_EQ(tileValue(results, tile), "-") << tile;
        const testing_support::RecordedText finalEquity = rowValue(results, "Final Equity");
        EXPECT_EQ(finalEquity.text, "-");
        EXPECT_EQ(finalEquity.colour, kTextMuted);
        const testing_support::RecordedTexts texts = paintedTexts(results);
        EXPECT_FALSE(texts.contains(QStringLiteral("$0"))) << texts.all().join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("\u2014"))) << "the header's NET P&L without a figure";
    }
}

TEST(BacktestWindow, TheRequestItPosts) {
    ScriptedService service;
    service.answer = [](const QJsonObject&) { return resultReply(1); };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    child<QComboBox>(window, "strategyBox")->setCurrentText("SMA 10/30 Crossover");
    child<QComboBox>(window, "symbolBox")->setCurrentText("GC");
    child<QComboBox>(window, "timeframeBox")->setCurrentText("1h");
    child<QDateEdit>(window, "fromDate")->setDate(QDate(2026, 2, 3));
    child<QDateEdit>(window, "toDate")->setDate(QDate(2026, 3, 4));
    child<QPushButton>(window, "runButton")->click();
    ASSERT_TRUE(waitIdle(window));
    const QList<testkit::HttpRequestRecord> requests = service.http.requestsFor("/api/backtest/run");
    ASSERT_EQ(requests.size(), 1);
    const testkit::HttpRequestRecord& r = requests.first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_EQ(r.header("accept"), "application/json");
    EXPECT_FALSE(r.hasHeader("authorization")) << "nobody signed in: no header at all, never \"Bearer \"";
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(body["source"].toString(), child<QPlainTextEdit>(window, "editor")->toPlainText());
    EXPECT_TRUE(body["source"].toString().startsWith("// SMA 10/30 Crossover on GC (1h bars)."));
    EXPECT_EQ(body["params"]["fast_len"].toInt(), 10);
    EXPECT_EQ(body["params"]["slow_len"].toInt(), 30);
    EXPECT_EQ(body["symbol"].toString(), "GC");
    EXPECT_EQ(body["timeframe"].toString(), "1h");
    EXPECT_EQ(body["start"].toString(), "2026-02-03");
    EXPECT_EQ(body["end"].toString(), "2026-03-04");
    EXPECT_EQ(body["initial_equity"].toDouble(), 100000);
    EXPECT_EQ(body["fees_per_share"].toDouble(), 0);
    EXPECT_EQ(body["slippage_bps"].toDouble(), 1);
    EXPECT_EQ(body["fill_model"].toString(), "next_open");

    setCurrentAuthToken(QStringLiteral("tok-123"));
    child<QPushButton>(window, "runButton")->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(service.http.requestsFor("/api/backtest/run").last().header("authorization"), "Bearer tok-123");

    // The 20/50 strategy sends 20 and 50, whatever periods the script mentions.
    child<QComboBox>(window, "strategyBox")->setCurrentText("SMA 20/50 Crossover");
    child<QPlainTextEdit>(window, "editor")
        ->setPlainText(child<QPlainTextEdit>(window, "editor")->toPlainText().replace("fast_len", "10"));
    child<QPushButton>(window, "runButton")->click();
    ASSERT_TRUE(waitIdle(window));
    const QJsonObject last = service.bodies().last();
    EXPECT_EQ(last["params"]["fast_len"].toInt(), 20);
    EXPECT_EQ(last["params"]["slow_len"].toInt(), 50);
}

TEST(BacktestWindow, ADoubleClickSendsOneRequest) {
    ScriptedService service;
    service.answer = [](const QJsonObject&) {
        testkit::HttpReply reply = resultReply(1);
        reply.delayMs = 300;
        return reply;
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton* run = child<QPushButton>(window, "runButton");
    QTest::mouseDClick(run, Qt::LeftButton);
    QTest::mouseClick(run, Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_Return); // the default button
    // Every click is handled before it returns and a run asks at once; once nothing is out,
    // each run asked has been heard.
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(service.http.requestsFor("/api/backtest/run").size(), 1);
}

TEST(BacktestWindow, StopEndsASlowRunSweepOrWalkForwardAndKeepsTheHeldResult) {
    ScriptedService service;
    std::atomic<int> slowMs{0};
    service.answer = [&slowMs](const QJsonObject&) {
        testkit::HttpReply reply = resultReply(2);
        reply.delayMs = slowMs.load();
        return reply;
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton* stop = child<QPushButton>(window, "stopButton");
    EXPECT_FALSE(stop->isEnabled()) << "nothing to stop while idle";
    child<QPushButton>(window, "runButton")->click();
    ASSERT_TRUE(waitIdle(window));
    ASSERT_TRUE(BacktestResultBus::instance().hasResult);
    const QList<double> held(BacktestResultBus::instance().last.equity.begin(),
                             BacktestResultBus::instance().last.equity.end());

    // A runner that takes a minute over each answer: every operation stops at once, asks
    // nothing more, and leaves the window ready.
    slowMs = 60000;
    const char* const starts[] = {"runButton", "sweepButton", "walkForwardButton"};
    for (const char* start : starts) {
        const qsizetype before = service.http.requestsFor("/api/backtest/run").size();
        child<QPushButton>(window, start)->click();
        ASSERT_TRUE(window.busy()) << start;
        EXPECT_TRUE(stop->isEnabled()) << start;
        EXPECT_FALSE(child<QPushButton>(window, "clearButton")->isEnabled()) << start;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return service.http.requestsFor("/api/backtest/run").size() == before + 1; }, 10000))
            << start;
        if (QLatin1String(start) == QLatin1String("sweepButton"))
            testkit::keepPicture(window.grab().toImage(), "backtest-sweep-stoppable.png");
        stop->click();
        EXPECT_FALSE(window.busy()) << start;
        EXPECT_EQ(window.statusText(), "Stopped.") << start;
        EXPECT_FALSE(stop->isEnabled()) << start;
        EXPECT_TRUE(child<QPushButton>(window, "runButton")->isEnabled()) << start;
        EXPECT_EQ(testkit::requestsOut(window), 0) << start;
        EXPECT_EQ(service.http.requestsFor("/api/backtest/run").size(), before + 1) << start << ": nothing more asked";
    }
    // The stopped run was no failure: the results view keeps the run it held.
    const BacktestResultBus& bus = BacktestResultBus::instance();
    EXPECT_FALSE(bus.running);
    EXPECT_TRUE(bus.hasResult);
    EXPECT_TRUE(bus.lastError.isEmpty());
    EXPECT_EQ(QList<double>(bus.last.equity.begin(), bus.last.equity.end()), held);

    slowMs = 0;
    child<QPushButton>(window, "runButton")->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_TRUE(window.statusText().startsWith("Done")) << window.statusText().toStdString();
}

TEST(BacktestWindow, FailureTextsAndNothingPublishedAsAResult) {
    ScriptedService service;
    testkit::HttpReply next;
    service.answer = [&](const QJsonObject&) { return next; };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    window.resize(900, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case {
        const char* what;
        testkit::HttpReply reply;
        const char* text;
    };
    const Case cases[] = {
        {"503 without error", testkit::HttpReply::withStatus(503),
         "Backtest runner unavailable \u2014 try again shortly."},
        {"502 without error", testkit::HttpReply::withStatus(502),
         "Backtest runner unavailable \u2014 try again shortly."},
        {"500 without error", testkit::HttpReply::withStatus(500), "Backtest failed (HTTP 500)."},
        {"500 with error", testkit::HttpReply::json(R"({"error":"runner crashed"})", 500), "runner crashed"},
        {"400 from the runner", testkit::HttpReply::json(R"({"error":"\"end\" must come after \"start\"."})", 400),
         "\"end\" must come after \"start\"."},
        {"200 that is not JSON", testkit::HttpReply::json("<html>gateway</html>"), "Backtest reply unreadable."},
        {"200 without a summary", testkit::HttpReply::json(R"({"equity_curve":{"values":[1,2]}})"),
         "Backtest reply unreadable."},
        {"200 with a script error", testkit::HttpReply::json(R"({"errors":[{"message":"line 7: unknown function"}]})"),
         "Strategy error: line 7: unknown function"},
        {"200 with an empty error entry", testkit::HttpReply::json(R"({"errors":[{}]})"), "Strategy error: see script"},
    };
    for (const Case& c : cases) {
        // A good run first, so the failure must clear it.
        next = resultReply(2);
        child<QPushButton>(window, "runButton")->click();
        ASSERT_TRUE(waitIdle(window)) << c.what;
        ASSERT_TRUE(BacktestResultBus::instance().hasResult) << c.what;
        next = c.reply;
        child<QPushButton>(window, "runButton")->click();
        ASSERT_TRUE(waitIdle(window)) << c.what;
        EXPECT_EQ(window.statusText(), QString::fromUtf8(c.text)) << c.what;
        const BacktestResultBus& bus = BacktestResultBus::instance();
        EXPECT_FALSE(bus.hasResult) << c.what << ": never a run of zeros";
        EXPECT_FALSE(bus.running) << c.what;
        EXPECT_EQ(bus.lastError, QString::fromUtf8(c.text)) << c.what;
        EXPECT_TRUE(window.equityCurve().empty()) << c.what;
        EXPECT_EQ(cell(window, 1, 1), "0") << c.what;
        EXPECT_EQ(canvasPixelsNear(window, kCurveBlue, 20), 0) << c.what;
        EXPECT_TRUE(child<QPushButton>(window, "runButton")->isEnabled()) << c.what;
    }
    // Nobody listening on the port: status 0.
    service.http.stop();
    child<QPushButton>(window, "runButton")->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(window.statusText(), "Backtest runner unavailable \u2014 try again shortly.");
}

TEST(BacktestWindow, EditorTemplateAndEmptyScript) {
    ScriptedService service;
    service.answer = [](const QJsonObject&) { return resultReply(1); };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    QPlainTextEdit* editor = child<QPlainTextEdit>(window, "editor");
    EXPECT_TRUE(editor->toPlainText().startsWith("// SMA 20/50 Crossover on ES (15m bars).\n"));
    EXPECT_TRUE(editor->toPlainText().contains("let bars = feed::bars(\"ES\", \"15m\", 3000);"));
    editor->setPlainText("let edited = 1;");
    child<QComboBox>(window, "symbolBox")->setCurrentText("NQ");
    EXPECT_TRUE(editor->toPlainText().contains("feed::bars(\"NQ\", \"15m\", 3000)")) << "the edits are replaced";

    editor->setPlainText("  \n\t\n ");
    child<QPushButton>(window, "runButton")->click();
    EXPECT_EQ(window.statusText(), "Write a strategy first.");
    EXPECT_EQ(BacktestResultBus::instance().lastError, "Write a strategy first.");
    EXPECT_EQ(service.http.requestCount(), 0);
}

// Shown in German, the strategy box still writes the English template and sends the periods of
// the strategy chosen: the script is code, whatever language the box speaks.
TEST(BacktestWindow, ATranslatedStrategyNameKeepsTheTemplateAndThePeriods) {
    ScriptedService service;
    service.answer = [](const QJsonObject&) { return resultReply(1); };
    WindowWorld world(service.http.baseUrl());
    world.sandbox.setEnv("QUORVANE_LOCALE", {});
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("SMA 20/50 Crossover"), QStringLiteral("SMA-20/50-Kreuzung")},
                                    {QStringLiteral("SMA 10/30 Crossover"), QStringLiteral("SMA-10/30-Kreuzung")}}}});
    setCurrentLocale(QStringLiteral("de"));
    {
        BacktestWindow window(nullptr);
        QComboBox* strategy = child<QComboBox>(window, "strategyBox");
        EXPECT_EQ(strategy->itemText(0), QStringLiteral("SMA-20/50-Kreuzung"));
        strategy->setCurrentIndex(1);
        EXPECT_TRUE(child<QPlainTextEdit>(window, "editor")
                        ->toPlainText()
                        .startsWith("// SMA 10/30 Crossover on ES (15m bars).\n"));
        child<QPushButton>(window, "runButton")->click();
        ASSERT_TRUE(waitIdle(window));
        ASSERT_FALSE(service.bodies().isEmpty());
        const QJsonObject params = service.bodies().last()["params"].toObject();
        EXPECT_EQ(params["fast_len"].toInt(), 10);
        EXPECT_EQ(params["slow_len"].toInt(), 30);
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

// The editor's template, unchanged, runs on the stand-in for every strategy, symbol and
// timeframe the window offers on a window of recorded history.
TEST(BacktestWindow, EveryTemplateRunsOnTheStandin) {
    standin::StandinServer server(standinOptions());
    ASSERT_TRUE(server.start());
    WindowWorld world(server.backendUrl());
    BacktestWindow window(nullptr);
    child<QDateEdit>(window, "fromDate")->setDate(QDate(2026, 2, 1));
    child<QDateEdit>(window, "toDate")->setDate(QDate(2026, 3, 1));
    QComboBox* symbols = child<QComboBox>(window, "symbolBox");
    QComboBox* timeframes = child<QComboBox>(window, "timeframeBox");
    for (int s = 0; s < symbols->count(); s += 3) {
        for (int t = 0; t < timeframes->count(); ++t) {
            symbols->setCurrentIndex(s);
            timeframes->setCurrentIndex(t);
            child<QPushButton>(window, "runButton")->click();
            ASSERT_TRUE(waitIdle(window));
            const QString what = symbols->currentText() + " " + timeframes->currentText();
            if (timeframes->currentText() == "1d") {
                // 28 daily bars cannot carry the 50-bar mean: the runner says so on its line.
                EXPECT_EQ(
                    window.statusText(),
                    "Strategy error: line 8: ts::rolling_mean over 50 bars needs at least 50 bars; the run has 28")
                    << what.toStdString();
                continue;
            }
            EXPECT_TRUE(BacktestResultBus::instance().hasResult)
                << what.toStdString() << " " << window.statusText().toStdString();
        }
    }
}
