// The backtest window's pure rules as tables: sweep values, fold boundaries, the elapsed text,
// the strategy template and periods, the reading of a reply, where a 200 without a summary or
// without JSON is unreadable rather than a run of zeros, and the points a long curve is drawn by.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

#include "panels/backtest/backtests.h"
#include "render/dense.h"

using namespace quorvane;

TEST(BacktestRules, SweepValues) {
    struct Case {
        int from, to, steps;
        std::vector<int> values;
    };
    const Case cases[] = {
        {20, 200, 10, {20, 40, 60, 80, 100, 120, 140, 160, 180, 200}},
        {200, 20, 10, {20, 40, 60, 80, 100, 120, 140, 160, 180, 200}}, // backwards sweeps alike
        {10, 12, 5, {10, 11, 12}},                                     // 10.5 → 11, 11.5 → 12, repeats dropped
        {12, 10, 5, {10, 11, 12}},
        {30, 30, 5, {30}}, // equal ends: one value, which the window refuses
        {2, 3, 2, {2, 3}}, //
        {7, 50, 1, {7}},   // fewer than 2 steps: the smaller end alone
        {1, 1, 1, {2}},    // never below 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(backtests::sweepValues(c.from, c.to, c.steps), c.values) << c.from << ".." << c.to << "/" << c.steps;
}

TEST(BacktestRules, FoldBoundaries) {
    const QList<QDate> q1 = backtests::foldBoundaries(QDate(2026, 1, 1), QDate(2026, 3, 31), 4);
    ASSERT_EQ(q1.size(), 5);
    QStringList days;
    for (const QDate& d : q1)
        days << d.toString(QStringLiteral("MM-dd"));
    EXPECT_EQ(days.join(' '), QStringLiteral("01-01 01-23 02-14 03-08 03-31"));
    EXPECT_TRUE(backtests::foldBoundaries(QDate(2026, 1, 1), QDate(2026, 1, 8), 4).isEmpty()) << "7 days, 4 folds";
    EXPECT_EQ(backtests::foldBoundaries(QDate(2026, 1, 1), QDate(2026, 1, 9), 4).size(), 5) << "8 days, 4 folds";
    EXPECT_TRUE(backtests::foldBoundaries(QDate(2026, 3, 1), QDate(2026, 1, 1), 2).isEmpty()) << "backwards";
    EXPECT_TRUE(backtests::foldBoundaries(QDate(), QDate(2026, 1, 1), 2).isEmpty());
}

TEST(BacktestRules, ElapsedTextAtTheEdges) {
    struct Case {
        int64_t ms;
        const char* text;
    };
    const Case cases[] = {{0, "0s"},       {59999, "59s"},    {60000, "1m"}, {3599999, "59m"},
                          {3600000, "1h"}, {86400000, "24h"}, {-5000, "-5s"}};
    for (const Case& c : cases)
        EXPECT_EQ(backtests::elapsedText(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

TEST(BacktestRules, TemplateAndPeriods) {
    const QStringList lines =
        backtests::templateText("SMA 10/30 Crossover", "NQ", "1h").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "// SMA 10/30 Crossover on NQ (1h bars).");
    EXPECT_EQ(lines[4], "let bars = feed::bars(\"NQ\", \"1h\", 3000);");
    EXPECT_EQ(lines[9], "bt::backtest_with_bars(bars, sig, 100000.0, 5.0, \"limit_at_close\")");
    EXPECT_TRUE(backtests::templateText("a", "b", "c").endsWith('\n'));
    int fast = 0, slow = 0;
    backtests::fastSlowFor("SMA 10/30 Crossover", &fast, &slow);
    EXPECT_EQ(std::pair(fast, slow), std::pair(10, 30));
    backtests::fastSlowFor("SMA 20/50 Crossover", &fast, &slow);
    EXPECT_EQ(std::pair(fast, slow), std::pair(20, 50));
}

TEST(BacktestRules, ReadingReplies) {
    using R = backtests::ReplyRead;
    struct Case {
        const char* what;
        const char* body;
        R::Kind kind;
        const char* message;
    };
    const Case cases[] = {
        {"not JSON", "<html>upstream error</html>", R::Unreadable, ""},
        {"empty", "", R::Unreadable, ""},
        {"an array", "[1,2]", R::Unreadable, ""},
        {"no summary", R"({"equity_curve":{"values":[1,2]}})", R::Unreadable, ""},
        {"a summary that is no object", R"({"summary":3})", R::Unreadable, ""},
        {"errors", R"({"errors":[{"message":"line 3: boom"},{"message":"x"}]})", R::ScriptError, "line 3: boom"},
        {"errors without a message", R"({"errors":[{}],"summary":{}})", R::ScriptError, ""},
        {"empty errors and a summary", R"({"errors":[],"summary":{}})", R::Result, ""},
    };
    for (const Case& c : cases) {
        const R r = backtests::readReply(QByteArray(c.body));
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.scriptMessage, QString::fromLatin1(c.message)) << c.what;
    }
    // A missing count reads as 0; missing percentages, ratios, expectancy and final equity as no
    // number (a return, win rate, drawdown or end nobody sent is no 0, nor a flat run); the initial
    // equity defaults to 100000.
    const R empty = backtests::readReply(R"({"summary":{}})");
    EXPECT_DOUBLE_EQ(empty.initialEquity, 100000);
    EXPECT_TRUE(std::isnan(empty.finalEquity));
    EXPECT_EQ(empty.trades, 0);
    EXPECT_TRUE(std::isnan(empty.totalReturnPct));
    EXPECT_TRUE(std::isnan(empty.winRate));
    EXPECT_TRUE(std::isnan(empty.maxDrawdownPct));
    EXPECT_TRUE(std::isnan(empty.sharpe));
    EXPECT_TRUE(std::isnan(empty.sortino));
    EXPECT_TRUE(std::isnan(empty.expectancy));
    EXPECT_FALSE(empty.hasCagr);
    EXPECT_FALSE(empty.hasTradeStats);
    // A null ratio (the runner's "no value") is no number, never a measured 0.
    const R full = backtests::readReply(R"({"summary":{"initial_equity":50000,"final_equity":51000,
        "total_return_pct":2,"n_trades":3,"win_rate":0.5,"max_drawdown_pct":-12.5,"sharpe":null,"cagr":4},
        "equity_curve":{"values":[50000,50500,51000]},
        "trades":[{"pnl":0,"bars_held":2},{"pnl":30,"bars_held":4},{"pnl":-12.5}]})");
    ASSERT_EQ(full.kind, R::Result);
    EXPECT_EQ(full.equity, (std::vector<double>{0, 500, 1000}));
    EXPECT_TRUE(std::isnan(full.sharpe));
    EXPECT_TRUE(full.hasCagr);
    EXPECT_DOUBLE_EQ(full.cagr, 4);
    EXPECT_EQ(full.trades, 3);
    EXPECT_DOUBLE_EQ(full.maxDrawdownPct, -12.5);
    EXPECT_TRUE(full.hasTradeStats);
    EXPECT_DOUBLE_EQ(full.avgWin, 15) << "a zero-profit trade is a win";
    EXPECT_DOUBLE_EQ(full.avgLoss, -12.5);
    EXPECT_DOUBLE_EQ(full.avgBarsHeld, 2);
    // A count is a count: one past what an int holds, below zero or in pieces reads as the
    // whole trades it can be, never as a wrapped -2147483648.
    const struct {
        const char* count;
        int trades;
    } counts[] = {{"1e12", 2147483647}, {"-4", 0}, {"2.9", 2}, {"\"7\"", 0}, {"null", 0}};
    for (const auto& c : counts)
        EXPECT_EQ(backtests::readReply(QByteArray(R"({"summary":{"n_trades":)") + c.count + "}}").trades, c.trades)
            << c.count;
    EXPECT_EQ(backtests::readReply(R"({"error":"runner busy"})").errorText, "runner busy");
    EXPECT_EQ(backtests::readReply("oops").errorText, "");
}

// A year of one-minute equities on a plot a few hundred pixels wide: the drawn points are the
// curve's own, in order, with its first and last, and each column's lowest and highest, a one-bar
// plunge and spike among them; the line they paint covers the same rows in every column as the
// line of all 250,000 points.
TEST(BacktestRules, ALongCurveIsDrawnAsItsColumnsShowIt) {
    const std::vector<double> few{0, 3, -2, 5, 1};
    EXPECT_EQ(backtests::drawnCurve(few, 2), few) << "two a column or fewer, and both ends: all of them";
    EXPECT_EQ(backtests::drawnCurve(few, 0), few);
    EXPECT_TRUE(backtests::drawnCurve({}, 100).empty());

    const int columns = 400;
    std::vector<double> curve(250000);
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = 800 * std::sin(double(i) / 9000) + 120 * std::sin(double(i) / 37) + double(i % 11);

    const auto paint = [&](const std::vector<double>& values) {
        QImage img(columns, 120, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        dense::sparkline(p, QRectF(0, 0, columns, 120), QList<double>(values.begin(), values.end()), Qt::white,
                         std::numeric_limits<double>::quiet_NaN(), false, QColor());
        return img;
    };
    const QImage all = paint(curve), shown = paint(backtests::drawnCurve(curve, columns));
    // The rows a column paints, with its neighbours: a point keeps its column, not the fraction
    // of a pixel inside it, and a smoothed edge may fall either side of the threshold.
    const auto rows = [](const QImage& img, int x) {
        int top = img.height(), bottom = -1;
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x + dx, y)) > 96) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::pair{top, bottom};
    };
    for (int x = 1; x < columns - 1; ++x) {
        const auto [top, bottom] = rows(all, x);
        const auto [shownTop, shownBottom] = rows(shown, x);
        // The line of every point runs hundreds of sharp joins a column, whose corners stand up to
        // a few pixels past the points themselves.
        EXPECT_NEAR(shownTop, top, 3) << "column " << x;
        EXPECT_NEAR(shownBottom, bottom, 3) << "column " << x;
    }

    curve[123457] = -5000; // one bar's plunge and one bar's spike
    curve[200001] = 7000;
    curve.front() = 0.5;
    curve.back() = -1.25;
    const std::vector<double> drawn = backtests::drawnCurve(curve, columns);
    ASSERT_EQ(drawn.size(), size_t(2 * columns + 2));
    EXPECT_EQ(drawn.front(), 0.5);
    EXPECT_EQ(drawn.back(), -1.25);
    EXPECT_EQ(*std::min_element(drawn.begin(), drawn.end()), -5000);
    EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), 7000);
    // The curve's own points in its own order, and every column's extremes among them.
    size_t at = 0;
    for (const double v : drawn) {
        while (at < curve.size() && curve[at] != v)
            ++at;
        ASSERT_LT(at, curve.size()) << "a point the curve does not hold, or out of order";
    }
    for (int b = 0; b < columns; ++b) {
        const auto from = curve.begin() + ptrdiff_t(size_t(b) * curve.size() / columns);
        const auto to = curve.begin() + ptrdiff_t(size_t(b + 1) * curve.size() / columns);
        const auto [lo, hi] = std::minmax_element(from, to);
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), *lo), drawn.end()) << "column " << b;
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), *hi), drawn.end()) << "column " << b;
    }
}
