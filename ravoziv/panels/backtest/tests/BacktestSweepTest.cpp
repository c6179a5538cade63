// The slow-period sweep: the periods it sends and their order, a backwards range, the periods at
// or below the fast one left out and a point without trades never ranked, a failing point that
// does not stop it, equal returns keeping the smaller period, an unreadable reply that never
// outranks real losses, its refusals, and a real sweep on the stand-in.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <limits>
#include <string>

#include "LocaleScope.h"
#include "BacktestWindowTestKit.h"
#include "StandinServer.h"
#include "core/Theme.h"
#include "core/Translation.h"

using namespace quorvane;
using namespace quorvane::backtest_test;

namespace {

// The three values go into the spin boxes as given, so a backwards pair such as 32 and 30 reaches
// the window unsorted. A value outside a box's limits is clamped by QSpinBox without a word, so a
// new range has to lie within them to test what it says.
void setRange(BacktestWindow& window, int from, int to, int steps) {
    child<QSpinBox>(window, "sweepFrom")->setValue(from);
    child<QSpinBox>(window, "sweepTo")->setValue(to);
    child<QSpinBox>(window, "sweepSteps")->setValue(steps);
}

// The periods in the order the service holds its requests, unsorted, so a comparison checks the
// sending order as well as the values. A body without a numeric slow_len comes out as 0 and is not
// left out.
QList<int> sentSlows(const ScriptedService& service) {
    QList<int> out;
    for (const QJsonObject& b : service.bodies())
        out.append(b["params"]["slow_len"].toInt());
    return out;
}

// The winner is told by the font weight of its first cell. A missing item counts as not bold, so a
// false answer does not show that the row exists; check the row count or a cell's text beside it.
bool bold(BacktestWindow& window, int row) {
    const QTableWidgetItem* item = child<QTableWidget>(window, "statsTable")->item(row, 0);
    return item && item->font().weight() == QFont::Bold;
}

} // namespace

TEST(BacktestSweep, SendsEachPeriodInOrderEitherWayRound) {
    ScriptedService service;
    // The return is the period less 31, so 30, 31 and 32 give -1, 0 and 1 %: a loss for the short
    // colour, a gain for the long one, and the winner in the last row, where a sweep that merely
    // kept its first point would fail.
    service.answer = [](const QJsonObject& r) { return resultReply(r["params"]["slow_len"].toInt() - 31.0); };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    // Five steps over a span of two land on 30, 30.5, 31, 31.5 and 32; rounded and with repeats
    // dropped, that leaves three requests. The second pair gives the same range backwards and must
    // send the same ascending list.
    for (const auto& [from, to] : {std::pair(30, 32), std::pair(32, 30)}) {
        // Both ranges run on one window and one service; without this the second pass would read
        // the first pass's three requests as well.
        service.http.clearRequests();
        setRange(window, from, to, 5);
        child<QPushButton>(window, "sweepButton")->click();
        // Looked at before waitIdle, while the replies are still to come: the table cannot be
        // cleared under a running sweep.
        EXPECT_FALSE(child<QPushButton>(window, "clearButton")->isEnabled());
        ASSERT_TRUE(waitIdle(window));
        EXPECT_EQ(sentSlows(service), (QList<int>{30, 31, 32})) << from << ".." << to;
        // The test sets neither the fast period nor the dates, so these are the values the new
        // window starts with, and they must be the same in every request of the sweep.
        for (const QJsonObject& b : service.bodies()) {
            EXPECT_EQ(b["params"]["fast_len"].toInt(), 20);
            EXPECT_EQ(b["start"].toString(), "2026-01-01");
            EXPECT_EQ(b["end"].toString(), "2026-04-01");
        }
        auto* table = child<QTableWidget>(window, "statsTable");
        ASSERT_EQ(table->rowCount(), 3);
        ASSERT_EQ(table->columnCount(), 6);
        EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Slow period");
        EXPECT_EQ(cell(window, 0, 1), "-1.00%");
        EXPECT_EQ(table->item(0, 1)->foreground().color(), kShort);
        EXPECT_EQ(cell(window, 2, 1), "1.00%");
        EXPECT_EQ(table->item(2, 1)->foreground().color(), kLong);
        EXPECT_EQ(cell(window, 2, 4), "50.0%");
        EXPECT_TRUE(bold(window, 2));
        EXPECT_FALSE(bold(window, 0));
        EXPECT_EQ(window.statusText(),
                  QStringLiteral("Sweep done: best slow=32 \u2192 1.00% return (3 of 3 values ran). "
                                 "Curve shows the winner. Real data, no fabrication."));
        EXPECT_EQ(window.equityCurve(), window.sweepResults()[2].equity);
    }
    // A finished sweep leaves the bus's error alone too, unlike a refused one, whose message
    // RefusalsAndAllFailing finds there.
    EXPECT_FALSE(BacktestResultBus::instance().hasResult) << "a sweep publishes nothing";
    EXPECT_TRUE(BacktestResultBus::instance().lastError.isEmpty());
}

// With the defaults (fast 20, slow 20 to 200 in 10 steps) every period loses: the best loser is
// bold, never a point that could not trade. A slow period at the fast one is not even asked for,
// and a point the runner reports without trades is shown but not ranked.
TEST(BacktestSweep, TheBestPointIsOneThatTraded) {
    ScriptedService service;
    service.answer = [](const QJsonObject& r) {
        const int slow = r["params"]["slow_len"].toInt();
        // Every point that trades loses a twentieth of its period: 40 gives -2 %, 200 gives -10 %.
        // The 0 % at 60 is therefore the highest return in the table, and a ranking by return
        // alone would pick it.
        return slow == 60 ? resultReply(0, 0) : resultReply(-slow / 20.0, 5);
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    child<QPushButton>(window, "sweepButton")->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(sentSlows(service), (QList<int>{40, 60, 80, 100, 120, 140, 160, 180, 200})) << "20 = fast is skipped";
    // The skipped period leaves no empty row behind, so row 0 is 40 and row 1 is 60.
    ASSERT_EQ(window.sweepResults().size(), 9u);
    EXPECT_EQ(cell(window, 1, 1), "0.00%") << "the point without trades keeps its row";
    EXPECT_EQ(cell(window, 1, 3), "0");
    EXPECT_EQ(cell(window, 1, 4), QStringLiteral("\u2014")) << "no trades, no win rate";
    EXPECT_EQ(cell(window, 0, 4), "50.0%");
    EXPECT_FALSE(bold(window, 1)) << "and is never the best";
    EXPECT_TRUE(bold(window, 0));
    EXPECT_TRUE(window.statusText().startsWith(QStringLiteral("Sweep done: best slow=40 \u2192 -2.00% return (9 of "
                                                              "9 values ran).")))
        << window.statusText().toStdString();
    EXPECT_EQ(window.equityCurve(), window.sweepResults()[0].equity);

    // Nothing traded anywhere: nothing is ranked, no curve.
    service.answer = [](const QJsonObject&) { return resultReply(0, 0); };
    setRange(window, 30, 32, 3);
    child<QPushButton>(window, "sweepButton")->click();
    ASSERT_TRUE(waitIdle(window));
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(bold(window, row)) << row;
    // The window still held the curve of 40 from the sweep before, so an empty one here means the
    // new sweep dropped it.
    EXPECT_TRUE(window.equityCurve().empty());
    EXPECT_EQ(window.statusText(), QStringLiteral("Sweep: none of the 3 values that ran made a trade \u2014 nothing "
                                                  "to rank. Try another range or a longer date range."));

    // A range at or below the fast period has nothing to sweep; one value above it is not a sweep.
    const int asked = service.http.requestCount();
    // 10 to 20 leaves nothing above the fast 20. 5 to 21 in three steps gives 5, 13 and 21, of
    // which only 21 is left, one short of the two a sweep needs. The refusal is written during the
    // click, so there is nothing to wait for.
    for (const auto& [from, to] : {std::pair(10, 20), std::pair(5, 21)}) {
        setRange(window, from, to, 3);
        child<QPushButton>(window, "sweepButton")->click();
        EXPECT_EQ(window.statusText(), QStringLiteral("Set a slow-period range above the fast period (20), with 2+ "
                                                      "values there, to sweep."))
            << from << ".." << to;
    }
    EXPECT_EQ(service.http.requestCount(), asked);
}

TEST(BacktestSweep, AFailingPointIsShownAndTheSweepGoesOn) {
    ScriptedService service;
    // Three ways to fail, each with its own text in the return column: a bare status shows its
    // number, a script error without a message gets a general wording, and an error text in the
    // body is shown in place of the 503 it came with.
    service.answer = [](const QJsonObject& r) {
        switch (r["params"]["slow_len"].toInt()) {
        case 30:
            return testkit::HttpReply::withStatus(500);
        case 50:
            return testkit::HttpReply::json(R"({"errors":[{}]})");
        case 70:
            return testkit::HttpReply::json(R"({"error":"runner busy"})", 503);
        default:
            return resultReply(-2);
        }
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    // Four steps over 60 are 20 apart: 30, 50, 70 and 90, one for each branch of the answer.
    setRange(window, 30, 90, 4);
    child<QPushButton>(window, "sweepButton")->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(sentSlows(service), (QList<int>{30, 50, 70, 90}));
    auto* table = child<QTableWidget>(window, "statsTable");
    EXPECT_EQ(cell(window, 0, 1), "HTTP 500");
    EXPECT_EQ(table->item(0, 1)->foreground().color(), kShort);
    // A failed row has its reason in the return column and nothing after it, so no figure can be
    // taken for a measured one.
    EXPECT_EQ(cell(window, 0, 2), "");
    EXPECT_EQ(cell(window, 1, 1), "script error");
    EXPECT_EQ(cell(window, 2, 1), "runner busy");
    EXPECT_EQ(cell(window, 3, 1), "-2.00%");
    // The one point that ran wins with a loss; a failure counted as 0 % would have beaten it.
    EXPECT_TRUE(bold(window, 3));
    EXPECT_TRUE(window.statusText().contains("(1 of 4 values ran)"));
}

// The result line in the trader's language: the verb agrees with the one value that ran, the
// noun with the four tried.
TEST(BacktestSweep, TheResultCountsTheValuesInTheTradersLanguage) {
    ScriptedService service;
    service.answer = [](const QJsonObject& r) {
        // Only the last of 30, 50, 70 and 90 succeeds, which makes the two counts differ, 1 and 4,
        // so that each word's number form can be told apart.
        return r["params"]["slow_len"].toInt() == 90 ? resultReply(-2) : testkit::HttpReply::withStatus(500);
    };
    WindowWorld world(service.http.baseUrl());
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* ran;
    } cases[] = {
        {"de", "(1 von 4 Werten lief)"},
        {"fr", "(1 valeur sur 4 exécutée)"},
        {"ar", "(شُغّلت 1 من 4 قيم)"},
    };
    for (const auto& c : cases) {
        // Set before the window is built, so that its texts are in this language from the
        // constructor on; each language gets a window of its own.
        setCurrentLocale(QString::fromLatin1(c.code));
        BacktestWindow window(nullptr);
        setRange(window, 30, 90, 4);
        child<QPushButton>(window, "sweepButton")->click();
        ASSERT_TRUE(waitIdle(window));
        EXPECT_TRUE(window.statusText().contains(QString::fromUtf8(c.ran)))
            << c.code << ": " << window.statusText().toStdString();
    }
}

// A point that traded but whose runner sent no return has nothing to rank by: the result says
// so, never that no value made a trade; in German too.
TEST(BacktestSweep, TradesWithoutAReturnAreNotNoTrades) {
    ScriptedService service;
    service.answer = [](const QJsonObject& r) {
        // 30 reports three trades and no return, 31 and 32 a return of 0 without trades. No point
        // has both, so none can be ranked, yet one did trade, and that one is what the status
        // counts.
        return r["params"]["slow_len"].toInt() == 30 ? resultReply(std::numeric_limits<double>::quiet_NaN(), 3)
                                                     : resultReply(0, 0);
    };
    WindowWorld world(service.http.baseUrl());
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* status;
    } cases[] = {
        {"en", "Sweep: 1 value traded, but no return sent \u2014 nothing to rank. Check the strategy."},
        {"de", "Sweep: 1 Wert hat gehandelt, aber keine Rendite gemeldet \u2014 nichts zu ranken. Die Strategie "
               "pr\u00fcfen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        BacktestWindow window(nullptr);
        setRange(window, 30, 32, 3);
        child<QPushButton>(window, "sweepButton")->click();
        ASSERT_TRUE(waitIdle(window));
        // Points that cannot be ranked still keep their place and their row.
        ASSERT_EQ(window.sweepResults().size(), 3u);
        EXPECT_EQ(cell(window, 0, 1), QStringLiteral("\u2014")) << "no return, no figure";
        EXPECT_EQ(cell(window, 0, 3), "3");
        for (int row = 0; row < 3; ++row)
            EXPECT_FALSE(bold(window, row)) << row;
        EXPECT_TRUE(window.equityCurve().empty());
        EXPECT_EQ(window.statusText().toStdString(), std::string(c.status));
    }
}

// A 200 without a summary is no point at 0 %: it must not outrank real losses.
TEST(BacktestSweep, AnUnreadableReplyNeverOutranksRealLosses) {
    ScriptedService service;
    service.answer = [](const QJsonObject& r) {
        const int slow = r["params"]["slow_len"].toInt();
        if (slow == 31)
            return testkit::HttpReply::json(R"({"note":"upstream timeout"})");
        return resultReply(slow == 30 ? -3.0 : -5.0);
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    setRange(window, 30, 32, 3);
    child<QPushButton>(window, "sweepButton")->click();
    ASSERT_TRUE(waitIdle(window));
    ASSERT_EQ(window.sweepResults().size(), 3u);
    // JSON without a summary reads as unreadable, not as a result of zeros, so the point is marked
    // as failed. It stays between 30 and 32, with the reason where the return would be.
    EXPECT_FALSE(window.sweepResults()[1].ok);
    EXPECT_EQ(cell(window, 1, 1), "Backtest reply unreadable.");
    EXPECT_TRUE(bold(window, 0)) << "the smaller loss wins";
    EXPECT_FALSE(bold(window, 1));
    EXPECT_TRUE(window.statusText().startsWith(QStringLiteral("Sweep done: best slow=30 \u2192 -3.00% return")));
}

TEST(BacktestSweep, EqualReturnsBoldTheSmallerPeriod) {
    ScriptedService service;
    service.answer = [](const QJsonObject& r) {
        const int slow = r["params"]["slow_len"].toInt();
        return resultReply(slow == 31 ? 1.0 : 5.0, slow); // 30 and 32 tie; the trade count tells them apart
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    setRange(window, 30, 32, 3);
    child<QPushButton>(window, "sweepButton")->click();
    ASSERT_TRUE(waitIdle(window));
    // Periods run in ascending order, so the smaller of two equal ones is the earlier row. A
    // comparison that let a later equal return replace the best would bold row 2.
    EXPECT_TRUE(bold(window, 0));
    EXPECT_FALSE(bold(window, 2));
    EXPECT_EQ(cell(window, 0, 3), "30");
    EXPECT_EQ(window.equityCurve(), window.sweepResults()[0].equity);
    EXPECT_TRUE(window.statusText().startsWith(QStringLiteral("Sweep done: best slow=30 ")));
}

TEST(BacktestSweep, RefusalsAndAllFailing) {
    ScriptedService service;
    // Any request that is sent fails, so a check let through by mistake would end in the "all
    // values failed" text and not in the refusal expected.
    service.answer = [](const QJsonObject&) { return testkit::HttpReply::withStatus(500); };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    QPlainTextEdit* editor = child<QPlainTextEdit>(window, "editor");
    const QString script = editor->toPlainText();

    // Equal ends give the single value 30 however many steps are asked for.
    setRange(window, 30, 30, 5);
    child<QPushButton>(window, "sweepButton")->click();
    EXPECT_EQ(window.statusText(), "Set a valid slow-period range (from below to, 2+ steps) to sweep.");
    // A refusal goes to the bus as well as to the status line, so an open results view hears of
    // it.
    EXPECT_EQ(BacktestResultBus::instance().lastError, window.statusText());

    // QString::replace edits in place, so it works on a copy; the script is needed whole again
    // further down.
    editor->setPlainText(QString(script).replace("slow_len", "50"));
    setRange(window, 30, 32, 3);
    child<QPushButton>(window, "sweepButton")->click();
    EXPECT_EQ(window.statusText(), QStringLiteral("The strategy must reference 'slow_len' for the sweep to vary it "
                                                  "\u2014 reload a template if you removed it."));
    // Mentioned only in a comment is enough.
    editor->setPlainText(QString(script).replace("slow_len", "50") + "// slow_len\n");
    child<QPushButton>(window, "sweepButton")->click();
    ASSERT_TRUE(waitIdle(window));
    // Counted from the start of the test: three for the sweep that ran, none for the two refusals
    // before it.
    EXPECT_EQ(service.http.requestCount(), 3);
    EXPECT_EQ(window.statusText(), QStringLiteral("Sweep: all 3 values failed \u2014 try a lower timeframe or smaller "
                                                  "periods (not enough bars), or check the strategy."));
    EXPECT_TRUE(window.equityCurve().empty());
}

TEST(BacktestSweep, EditsDuringTheSweepDoNotReachItsRequests) {
    ScriptedService service;
    service.answer = [](const QJsonObject&) {
        testkit::HttpReply r = resultReply(1);
        // The delay holds each reply back long enough for the edits below to fall while the sweep
        // is still under way.
        r.delayMs = 100;
        return r;
    };
    WindowWorld world(service.http.baseUrl());
    BacktestWindow window(nullptr);
    QPlainTextEdit* editor = child<QPlainTextEdit>(window, "editor");
    const QString script = editor->toPlainText();
    setRange(window, 30, 32, 3);
    child<QPushButton>(window, "sweepButton")->click();
    // Once the first request has arrived the sweep is surely running, and the editor changes
    // before the last reply is in.
    ASSERT_TRUE(service.http.waitForRequests(1));
    editor->setPlainText("changed mid-sweep");
    child<QPushButton>(window, "runButton")->click(); // disabled: nothing
    // Called by name, the slot is reached past the disabled button. It has to stay invokable as
    // "onRun": Qt only logs a warning for a name it cannot find, and the test would then prove
    // nothing about the slot.
    QMetaObject::invokeMethod(&window, "onRun");      // and the slot itself refuses while sweeping
    ASSERT_TRUE(waitIdle(window));
    // A run that slipped in would make a fourth body, and one carrying the edited text.
    ASSERT_EQ(service.bodies().size(), 3);
    for (const QJsonObject& b : service.bodies())
        EXPECT_EQ(b["source"].toString(), script);
}

TEST(BacktestSweep, ARealSweepOnTheStandin) {
    standin::StandinOptions o;
    o.verbose = false;
    // Milliseconds to nanoseconds: midnight UTC on that day is 1775001600000 ms, and a million
    // times that, about 1.8e18, still fits in 64 signed bits.
    o.market.startNs = QDateTime(QDate(2026, 4, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000000;
    standin::StandinServer server(o);
    ASSERT_TRUE(server.start());
    WindowWorld world(server.backendUrl());
    BacktestWindow window(nullptr);
    // 30, 40, 50 and 60, all above the fast 20, so none is skipped and four points are due.
    setRange(window, 30, 60, 4);
    child<QPushButton>(window, "sweepButton")->click();
    ASSERT_TRUE(waitIdle(window));
    ASSERT_EQ(window.sweepResults().size(), 4u);
    for (const BacktestWindow::SweepPoint& p : window.sweepResults())
        EXPECT_TRUE(p.ok) << p.slow << " " << p.error.toStdString();
    EXPECT_TRUE(window.statusText().contains("(4 of 4 values ran)")) << window.statusText().toStdString();
    // One equity value for each of the 3000 bars the template's script asks for: the window keeps
    // the whole curve, not a thinned one.
    EXPECT_EQ(window.equityCurve().size(), 3000u);
}
