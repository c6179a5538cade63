// The walk-forward analysis: the folds of 2026-01-01 to 03-31 and the (n − 1)(V + 1) requests
// in their order, the compounded headline (+10 % then −10 % is −1.00 %) over a stitched curve,
// an unreadable in-sample reply that crowns no winner, the refusals, and a real analysis on the
// stand-in.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "BacktestWindowTestKit.h"
#include "LocaleScope.h"
#include "core/Translation.h"
#include "StandinServer.h"

using namespace quorvane;
using namespace quorvane::backtest_test;

namespace {

void setUp(BacktestWindow& window, const QDate& from, const QDate& to, int folds, int sweepFrom, int sweepTo,
           int steps) {
    child<QDateEdit>(window, "fromDate")->setDate(from);
    child<QDateEdit>(window, "toDate")->setDate(to);
    child<QSpinBox>(window, "foldsSpin")->setValue(folds);
    child<QSpinBox>(window, "sweepFrom")->setValue(sweepFrom);
    child<QSpinBox>(window, "sweepTo")->setValue(sweepTo);
    child<QSpinBox>(window, "sweepSteps")->setValue(steps);
}

QString describe(const QJsonObject& b) {
    return QStringLiteral("%1..%2 slow=%3")
        .arg(b["start"].toString().mid(5), b["end"].toString().mid(5))
        .arg(b["params"]["slow_len"].toInt());
}

// The answers of two fold pairs of two candidates, which come as IS, IS, OOS, IS, IS, OOS (the
// first pair's out-of-sample window is the second pair's in-sample window, so only the order
// tells them apart): slow 30 wins in sample, and the out-of-sample runs return `first` and
// `second` percent.
std::function<testkit::HttpReply(const QJsonObject&)> twoPairsOutOfSample(double first, double second) {
    auto sent = std::make_shared<int>(0);
    return [sent, first, second](const QJsonObject& r) {
        const int index = (*sent)++;
        if (index == 2 || index == 5)
            return resultReply(index == 2 ? first : second, 2);
        return resultReply(r["params"]["slow_len"].toInt() == 30 ? 3.0 : 1.0, 1);
    };
}

// The walk-forward of two pairs: 90 days in 3 folds (01-01, 01-31, 03-02, 04-01) over slow 30 and
// 40, started from its button.
void startTwoPairs(BacktestWindow& window) {
    setUp(window, QDate(2026, 1, 1), QDate(2026, 4, 1), 3, 30, 40, 2);
    child<QPushButton>(window, "walkForwardButton")->click();
}

// That walk-forward answered by twoPairsOutOfSample.
struct TwoPairsRun {
    ScriptedService service;
    WindowWorld world;
    BacktestWindow window;
    TwoPairsRun(double first, double second) : world(service.http.baseUrl()), window(nullptr) {
        service.answer = twoPairsOutOfSample(first, second);
        startTwoPairs(window);
    }
};

} // namespace

TEST(BacktestWalkForward, FoldsAndRequestsInOrder) {
    ScriptedService service;
    // The middle candidate wins each fold in-sample, and makes 4 % out of sample too.
    service.answer = [](const QJsonObject& r) {
        const int slow = r["params"]["slow_len"].toInt();
        return resultReply(slow == 31 ? 4.0 : 1.0);
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    setUp(window, QDate(2026, 1, 1), QDate(2026, 3, 31), 4, 30, 32, 5);
    child<QPushButton>(window, "walkForwardButton")->click();
    ASSERT_TRUE(waitIdle(window));
    QStringList sent;
    for (const QJsonObject& b : service.bodies())
        sent << describe(b);
    const QStringList expected = {
        "01-01..01-23 slow=30", "01-01..01-23 slow=31", "01-01..01-23 slow=32", "01-23..02-14 slow=31",
        "01-23..02-14 slow=30", "01-23..02-14 slow=31", "01-23..02-14 slow=32", "02-14..03-08 slow=31",
        "02-14..03-08 slow=30", "02-14..03-08 slow=31", "02-14..03-08 slow=32", "03-08..03-31 slow=31",
    };
    EXPECT_EQ(sent, expected) << "(4 − 1) × (3 + 1) requests";
    auto* table = child<QTableWidget>(window, "statsTable");
    ASSERT_EQ(table->rowCount(), 3);
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(cell(window, 0, 1), QStringLiteral("01-01 \u2192 01-23"));
    EXPECT_EQ(cell(window, 0, 4), QStringLiteral("01-23 \u2192 02-14"));
    EXPECT_EQ(cell(window, 2, 4), QStringLiteral("03-08 \u2192 03-31"));
    EXPECT_EQ(cell(window, 1, 2), "31");
    EXPECT_EQ(cell(window, 1, 3), "4.00%");
    EXPECT_EQ(cell(window, 1, 5), "4.00%");
    EXPECT_EQ(cell(window, 1, 6), "4");
    EXPECT_FALSE(BacktestResultBus::instance().hasResult) << "a walk-forward publishes nothing";
}

TEST(BacktestWalkForward, CompoundsTheOutOfSampleReturnsAndStitchesTheCurve) {
    // Two pairs of two candidates; out of sample +10 % on the first pair, −10 % on the second.
    TwoPairsRun run(10.0, -10.0);
    BacktestWindow& window = run.window;
    ScriptedService& service = run.service;
    ASSERT_TRUE(waitIdle(window));
    ASSERT_EQ(window.walkForwardPairs().size(), 2u);
    EXPECT_EQ(service.bodies().size(), 6);
    for (const BacktestWindow::WfPair& p : window.walkForwardPairs()) {
        EXPECT_EQ(p.bestSlow, 30);
        EXPECT_TRUE(p.oosOk);
    }
    EXPECT_EQ(
        window.statusText(),
        QStringLiteral("Walk-forward done: -1.00% total OUT-OF-SAMPLE across 2 folds (in-sample winners averaged "
                       "3.00%). The curve only shows windows the optimizer never saw. Real data, no fabrication."));
    // The second pair's curve continues from the first pair's last point.
    const auto& first = window.walkForwardPairs()[0].oosEquity;
    const auto& second = window.walkForwardPairs()[1].oosEquity;
    ASSERT_EQ(window.equityCurve().size(), first.size() + second.size());
    EXPECT_DOUBLE_EQ(window.equityCurve()[first.size()], second.front() + first.back());
    EXPECT_DOUBLE_EQ(window.equityCurve().back(), first.back() + second.back());
}

// Out of sample, a fold that loses more than the account (a leveraged run whose equity went
// below zero) leaves nothing to compound: the next fold's loss or gain never turns the total.
TEST(BacktestWalkForward, AFoldThatLosesTheWholeAccountEndsTheCompounding) {
    const struct {
        double first, second;
        const char* total;
    } cases[] = {
        {-150, -150, "-150.00%"}, // compounded blindly: -0.5 × -0.5 = +0.25, a "-75 %"
        {-150, 20, "-150.00%"},   // and a gain after the wipe-out a deeper loss, "-160 %"
        {-100, 50, "-100.00%"},
        {-60, -50, "-80.00%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        TwoPairsRun run(c.first, c.second);
        ASSERT_TRUE(waitIdle(run.window));
        EXPECT_TRUE(run.window.statusText().startsWith(
            QStringLiteral("Walk-forward done: %1 total OUT-OF-SAMPLE across 2 folds").arg(QLatin1String(c.total))))
            << run.window.statusText().toStdString();
    }
}

// An out-of-sample run whose runner sent no return leaves the fold's cell a gap and the compounded
// total unknown: the headline says a fold sent none, never "nan%", "—%" or the other folds'
// total as the analysis's; in German too.
TEST(BacktestWalkForward, AFoldWithoutAReturnLeavesTheTotalUnknown) {
    const struct {
        const char* locale;
        const char* status;
    } cases[] = {
        {"en", "Walk-forward done across 2 folds, but a fold sent no return: no total OUT-OF-SAMPLE return to show "
               "(in-sample winners averaged 3.00%). The curve only shows windows the optimizer never saw. Real data, "
               "no fabrication."},
        {"de", "Walk-Forward fertig \u00fcber 2 Folds, aber ein Fold meldete keine Rendite: keine Gesamtrendite "
               "OUT-OF-SAMPLE (In-Sample-Gewinner im Schnitt 3.00%). Die Kurve zeigt nur Fenster, die der Optimierer "
               "nie gesehen hat. Echte Daten, nichts erfunden."},
    };
    const i18n_testing::EnglishAfterScope english;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        TwoPairsRun run(std::numeric_limits<double>::quiet_NaN(), 10.0);
        BacktestWindow& window = run.window;
        ASSERT_TRUE(waitIdle(window));
        ASSERT_EQ(window.walkForwardPairs().size(), 2u);
        EXPECT_TRUE(window.walkForwardPairs()[0].oosOk);
        EXPECT_EQ(cell(window, 0, 5), QStringLiteral("\u2014"));
        EXPECT_EQ(cell(window, 1, 5), QStringLiteral("10.00%"));
        EXPECT_EQ(window.statusText().toStdString(), std::string(c.status));
    }
}

// In-sample replies that are not results crown no winner; the pair says so and the analysis
// goes on with the next pair, whose curve then starts at zero.
TEST(BacktestWalkForward, UnreadableInSampleRepliesCrownNoWinner) {
    ScriptedService service;
    service.answer = [](const QJsonObject& r) {
        if (r["start"].toString() == "2026-01-01")
            return testkit::HttpReply::json("not json at all");
        if (r["end"].toString() == "2026-04-01")
            return testkit::HttpReply::withStatus(500);
        return resultReply(2, 1);
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    setUp(window, QDate(2026, 1, 1), QDate(2026, 4, 1), 3, 30, 40, 2);
    child<QPushButton>(window, "walkForwardButton")->click();
    ASSERT_TRUE(waitIdle(window));
    // Pair 1: two unreadable candidates, no out-of-sample request. Pair 2: two candidates and a
    // failed out-of-sample run.
    EXPECT_EQ(service.bodies().size(), 5);
    const auto& pairs = window.walkForwardPairs();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].bestSlow, -1);
    EXPECT_EQ(pairs[0].error, "in-sample: no candidate ran");
    EXPECT_EQ(cell(window, 0, 2), QStringLiteral("\u2014"));
    EXPECT_EQ(cell(window, 0, 3), "");
    EXPECT_EQ(cell(window, 0, 5), "in-sample: no candidate ran");
    EXPECT_EQ(cell(window, 1, 5), "HTTP 500");
    EXPECT_EQ(window.statusText(), QStringLiteral("Walk-forward: no out-of-sample fold completed \u2014 widen the date "
                                                  "range, lower the folds, or use a smaller timeframe."));
    EXPECT_TRUE(window.equityCurve().empty());
}

// In French the folds table and the progress read in French; the fold keeps its English reason.
TEST(BacktestWalkForward, TheFoldsReasonsReadInTheTradersLanguage) {
    ScriptedService service;
    service.answer = [](const QJsonObject& r) {
        if (r["start"].toString() == "2026-01-01")
            return testkit::HttpReply::json("not json at all");
        return resultReply(2, 1);
    };
    WindowWorld world(service.http.baseUrl());
    setCurrentLocale(QStringLiteral("fr"));
    {
        BacktestWindow window(nullptr);
        setUp(window, QDate(2026, 1, 1), QDate(2026, 4, 1), 3, 30, 40, 2);
        child<QPushButton>(window, "walkForwardButton")->click();
        ASSERT_TRUE(waitIdle(window));
        const auto& pairs = window.walkForwardPairs();
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[0].error, "in-sample: no candidate ran");
        EXPECT_EQ(cell(window, 0, 5), QString::fromUtf8("en \u00e9chantillon : aucun candidat n'a tourn\u00e9"));
    }
    setCurrentLocale(QStringLiteral("en"));
}

// An in-sample run without trades is never the winner, however its 0 % compares with the losses
// of the candidates that traded; a pair whose candidates all ran without trading says so.
TEST(BacktestWalkForward, ACandidateThatNeverTradedCrownsNoFold) {
    ScriptedService service;
    int sent = 0;
    service.answer = [&sent](const QJsonObject& r) {
        ++sent;
        const bool firstPair = r["start"].toString() == "2026-01-01";
        if (firstPair)
            return resultReply(0, 0); // nothing traded in the first in-sample window
        return r["params"]["slow_len"].toInt() == 30 ? resultReply(0, 0) : resultReply(-2.0, 3);
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    startTwoPairs(window);
    ASSERT_TRUE(waitIdle(window));
    const auto& pairs = window.walkForwardPairs();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].bestSlow, -1);
    EXPECT_EQ(pairs[0].error, "in-sample: no candidate traded");
    EXPECT_EQ(pairs[1].bestSlow, 40) << "the losing candidate that traded, not the idle one at 0 %";
    EXPECT_EQ(sent, 5);
}

// In-sample candidates that traded but sent no return crown no winner, and the fold says that,
// not that nothing traded; in French the folds table reads it in French.
TEST(BacktestWalkForward, CandidatesThatTradedWithoutAReturnAreNotIdle) {
    ScriptedService service;
    service.answer = [](const QJsonObject& r) {
        if (r["start"].toString() == "2026-01-01")
            return resultReply(std::numeric_limits<double>::quiet_NaN(), 3);
        return resultReply(2, 1);
    };
    WindowWorld world(service.http.baseUrl());
    const i18n_testing::EnglishAfterScope english;
    const struct {
        const char* locale;
        const char* reason;
    } cases[] = {
        {"en", "in-sample: no return sent \u2014 nothing to rank"},
        {"fr", "en \u00e9chantillon : aucun rendement envoy\u00e9 \u2014 rien \u00e0 classer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        BacktestWindow window(nullptr);
        startTwoPairs(window);
        ASSERT_TRUE(waitIdle(window));
        const auto& pairs = window.walkForwardPairs();
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[0].bestSlow, -1);
        EXPECT_EQ(pairs[0].error.toStdString(), "in-sample: no return sent \u2014 nothing to rank");
        EXPECT_EQ(cell(window, 0, 5).toStdString(), std::string(c.reason));
        EXPECT_EQ(pairs[1].bestSlow, 30);
    }
}

// A range too short for its folds is refused with the folds counted in the trader's language.
TEST(BacktestWalkForward, TooShortARangeCountsItsFoldsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    ScriptedService service;
    service.answer = [](const QJsonObject&) { return resultReply(1); };
    WindowWorld world(service.http.baseUrl());
    struct Said {
        const char* locale;
        int folds;
        const char* counted;
    };
    const Said cases[] = {
        {"en", 2, "too short for 2 folds \u2014"},
        {"de", 2, "zu kurz f\u00fcr 2 Folds \u2014"},
        {"de", 5, "zu kurz f\u00fcr 5 Folds \u2014"},
        {"ar", 2, "\u064a\u062a\u0633\u0639 \u0644\u0640 2 \u0637\u064a\u0651\u062a\u064a\u0646 \u2014"},
        {"ar", 5, "\u064a\u062a\u0633\u0639 \u0644\u0640 5 \u0637\u064a\u0651\u0627\u062a \u2014"},
        {"ja", 5, "5 \u30d5\u30a9\u30fc\u30eb\u30c9\u306b\u306f\u671f\u9593\u304c\u77ed\u3059\u304e\u307e\u3059"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.folds));
        setCurrentLocale(QString::fromLatin1(c.locale));
        BacktestWindow window(nullptr);
        setUp(window, QDate(2026, 1, 1), QDate(2026, 1, 2), c.folds, 30, 40, 2);
        child<QPushButton>(window, "walkForwardButton")->click();
        EXPECT_TRUE(window.statusText().contains(QString::fromUtf8(c.counted))) << window.statusText().toStdString();
        setCurrentLocale(QStringLiteral("en"));
    }
    EXPECT_EQ(service.http.requestCount(), 0);
}

TEST(BacktestWalkForward, Refusals) {
    ScriptedService service;
    service.answer = [](const QJsonObject&) { return resultReply(1); };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    const QString tooShort = QStringLiteral("Date range too short for 4 folds \u2014 each fold needs at least 2 days. "
                                            "Widen From/To or lower the fold count.");
    setUp(window, QDate(2026, 1, 1), QDate(2026, 1, 8), 4, 30, 40, 2);
    child<QPushButton>(window, "walkForwardButton")->click();
    EXPECT_EQ(window.statusText(), tooShort);
    EXPECT_EQ(BacktestResultBus::instance().lastError, tooShort);
    setUp(window, QDate(2026, 1, 9), QDate(2026, 1, 1), 4, 30, 40, 2);
    child<QPushButton>(window, "walkForwardButton")->click();
    EXPECT_EQ(window.statusText(), tooShort) << "backwards";
    setUp(window, QDate(2026, 1, 1), QDate(2026, 1, 9), 4, 20, 20, 2);
    child<QPushButton>(window, "walkForwardButton")->click();
    EXPECT_EQ(window.statusText(), QStringLiteral("Set a valid slow-period range (from below to, 2+ steps) \u2014 "
                                                  "walk-forward optimizes over the sweep range."));
    // Slow periods at or below the fast one (20) are no candidates.
    setUp(window, QDate(2026, 1, 1), QDate(2026, 1, 9), 4, 10, 20, 2);
    child<QPushButton>(window, "walkForwardButton")->click();
    EXPECT_EQ(window.statusText(), QStringLiteral("Set a slow-period range above the fast period (20), with 2+ values "
                                                  "there \u2014 walk-forward optimizes over the sweep range."));
    EXPECT_EQ(service.http.requestCount(), 0);
    // Eight days for four folds is enough.
    setUp(window, QDate(2026, 1, 1), QDate(2026, 1, 9), 4, 30, 40, 2);
    child<QPushButton>(window, "walkForwardButton")->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(service.http.requestCount(), 9);
}

TEST(BacktestWalkForward, ARealAnalysisOnTheStandin) {
    standin::StandinOptions o;
    o.verbose = false;
    o.market.startNs = QDateTime(QDate(2026, 4, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000000;
    standin::StandinServer server(o);
    ASSERT_TRUE(server.start());
    WindowWorld world(server.backendUrl());
    BacktestWindow window(nullptr);
    child<QComboBox>(window, "timeframeBox")->setCurrentText("1h");
    setUp(window, QDate(2026, 1, 1), QDate(2026, 3, 31), 4, 30, 60, 3);
    child<QPushButton>(window, "walkForwardButton")->click();
    ASSERT_TRUE(waitIdle(window, 60000));
    ASSERT_EQ(window.walkForwardPairs().size(), 3u);
    for (const BacktestWindow::WfPair& p : window.walkForwardPairs()) {
        EXPECT_NE(p.bestSlow, -1);
        EXPECT_TRUE(p.oosOk) << p.error.toStdString();
        // 22 or 23 days of hourly bars, the boundary day in the later window only.
        EXPECT_GE(p.oosEquity.size(), 22u * 24);
        EXPECT_LE(p.oosEquity.size(), 23u * 24);
    }
    EXPECT_TRUE(window.statusText().startsWith("Walk-forward done: ")) << window.statusText().toStdString();
}

// The refusals that carry no count read in the trader's language: an empty strategy, a slow
// range that leaves fewer than two periods above the fast one (for a walk-forward and for a
// sweep, each sentence whole), and a runner that is down; the result bus hears the same words.
TEST(BacktestWalkForward, ItsRefusalsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    ScriptedService service;
    service.answer = [](const QJsonObject&) { return testkit::HttpReply{503, QByteArray()}; };
    WindowWorld world(service.http.baseUrl());
    struct Said {
        const char* locale;
        const char* empty;
        const char* walkForwardAboveFast;
        const char* sweepAboveFast;
        const char* runnerDown;
    };
    const Said cases[] = {
        {"de", "Zuerst eine Strategie schreiben.",
         "Einen Slow-Perioden-Bereich oberhalb der Fast-Periode (20) setzen, mit 2+ Werten darin — Walk-Forward "
         "optimiert über den Sweep-Bereich.",
         "Für den Sweep einen Slow-Perioden-Bereich oberhalb der Fast-Periode (20) setzen, mit 2+ Werten darin.",
         "Backtest-Runner nicht verfügbar — gleich erneut versuchen."},
        {"ja", "先にストラテジーを書いてください。",
         "速い期間（20）より上に 2 つ以上の値を含む遅い期間の範囲を設定してください — "
         "ウォークフォワードはスイープ範囲で最適化します。",
         "スイープするには、速い期間（20）より上に 2 つ以上の値を含む遅い期間の範囲を設定してください。",
         "バックテスト実行環境を利用できません — しばらくしてから再試行してください。"},
        {"ar", "اكتب استراتيجية أولًا.",
         "اضبط نطاقًا للفترة البطيئة فوق الفترة السريعة (20) يضم قيمتين أو أكثر — يحسّن تحليل السير للأمام ضمن نطاق "
         "المسح.",
         "للمسح، اضبط نطاقًا للفترة البطيئة فوق الفترة السريعة (20) يضم قيمتين أو أكثر.",
         "مشغّل الاختبار الرجعي غير متاح — حاول مجددًا بعد قليل."},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        const QString empty = QString::fromUtf8(c.empty);
        BacktestWindow window(nullptr);
        setUp(window, QDate(2026, 1, 1), QDate(2026, 1, 9), 4, 10, 20, 2);
        child<QPushButton>(window, "walkForwardButton")->click();
        EXPECT_EQ(window.statusText().toStdString(), std::string(c.walkForwardAboveFast));
        child<QPushButton>(window, "sweepButton")->click();
        EXPECT_EQ(window.statusText().toStdString(), std::string(c.sweepAboveFast));
        EXPECT_EQ(BacktestResultBus::instance().lastError, window.statusText());
        child<QPushButton>(window, "runButton")->click();
        ASSERT_TRUE(waitIdle(window));
        EXPECT_EQ(window.statusText(), QString::fromUtf8(c.runnerDown));
        const QString source = child<QPlainTextEdit>(window, "editor")->toPlainText();
        child<QPlainTextEdit>(window, "editor")->setPlainText(QStringLiteral("  "));
        for (const char* button : {"runButton", "sweepButton", "walkForwardButton"}) {
            child<QPushButton>(window, button)->click();
            EXPECT_EQ(window.statusText(), empty) << button;
        }
        child<QPlainTextEdit>(window, "editor")->setPlainText(source);
        setCurrentLocale(QStringLiteral("en"));
    }
    EXPECT_EQ(service.http.requestCount(), 3) << "only the runs asked the runner";
}
