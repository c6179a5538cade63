// The rules each panel adds to the frame: the pre-market tags, filters and order, the earnings
// week, day texts and countdown, the prediction-market categories and "no_data", the expiration
// rows, the penny board's as-of time and flashes, the trial phases and dates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "LocaleScope.h"
#include "Sandbox.h"
#include "TraderLook.h"
#include "ScannerTestKit.h"
#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "panels/scanners/wire.h"
#include "render/PerfPanel.h"
#include "render/tests/TextRecorder.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::scannertest;

namespace {

class ScannerPanelRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
        fixedNowMsRef() = newYorkMs(QDate(2026, 12, 16), QTime(8, 0));
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    testkit::Sandbox sandbox;
};

QJsonObject mover(const char* symbol, double gap, double change, double rvol, bool high = false, bool low = false) {
    return {{"symbol", symbol}, {"last_price", 5.0}, {"gap_pct", gap},     {"change_pct", change},
            {"volume", 1e6},    {"rvol", rvol},      {"hit_52w_hi", high}, {"hit_52w_lo", low}};
}

QByteArray rowsReply(const char* key, const QList<QJsonObject>& elements) {
    QJsonArray list;
    for (const QJsonObject& o : elements)
        list.append(o);
    return json(QJsonObject{{QLatin1String(key), list}});
}

// Every text the panel paints now, with its place, pen and font, its content painted afresh.
testing_support::RecordedTexts recordedTexts(PerfPanel& panel) {
    panel.markContentDirty();
    testing_support::TextRecorder recorder(panel.width(), panel.height());
    {
        QPainter p(&recorder);
        panel.paintContentOnto(p);
    }
    return recorder.snapshot();
}

QStringList paintedTexts(PerfPanel& panel) { return recordedTexts(panel).all(); }

} // namespace

TEST_F(ScannerPanelRulesTest, PreMarketTagsFollowTheirOrderOfRules) {
    struct Case {
        QJsonObject row;
        const char* tag;
        bool unusual;
    };
    const Case cases[] = {
        {mover("A", 0.05, 0.01, 4, true, true), "52W Hi", true},
        {mover("B", 0.05, 0.01, 4, false, true), "52W Lo", true},
        {mover("C", 0.02, -0.01, 4), "Gap Up", true},
        {mover("D", -0.02, 0.01, 4), "Gap Dn", true},
        {mover("E", 0.0199, 0.01, 3), "Unusual", true},
        {mover("F", -0.0199, 0.0, 2.99), "Gainer", false},
        {mover("G", 0.01, -0.0001, 1), "Loser", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.value("symbol").toString().toStdString());
        const auto rows = PreMarketScannerWindow::read(rowsReply("rows", {c.row}));
        ASSERT_TRUE(rows && rows->size() == 1);
        EXPECT_EQ(rows->front().tag, QString::fromLatin1(c.tag));
        EXPECT_EQ(rows->front().unusual, c.unusual);
    }
}

TEST_F(ScannerPanelRulesTest, PreMarketFiltersAndTheOrderBySizeOfGap) {
    const QByteArray body =
        rowsReply("rows", {mover("UP2", 0.02, 0.01, 1), mover("DN2", -0.02, -0.02, 1), mover("RV3", 0.001, 0.005, 3),
                           mover("HI", -0.003, 0.03, 1, true), mover("BIG", -0.09, -0.05, 2), mover("", 0.5, 0, 0)});
    const auto rows = PreMarketScannerWindow::read(body);
    ASSERT_TRUE(rows);
    QStringList order;
    for (const auto& m : *rows)
        order.append(m.symbol);
    EXPECT_EQ(order, QStringList({"BIG", "UP2", "DN2", "HI", "RV3"})) << "by |gap|, largest first; no symbol, no row";
    const auto shown = [&](int filter) {
        QStringList out;
        for (const auto& m : *rows)
            if (PreMarketScannerWindow::passes(m, filter))
                out.append(m.symbol);
        return out;
    };
    EXPECT_EQ(shown(PreMarketScannerWindow::AllMovers), order);
    EXPECT_EQ(shown(PreMarketScannerWindow::GappersUp), QStringList({"UP2"}));
    EXPECT_EQ(shown(PreMarketScannerWindow::GappersDown), QStringList({"BIG", "DN2"}));
    EXPECT_EQ(shown(PreMarketScannerWindow::UnusualVolume), QStringList({"RV3"}));
    EXPECT_EQ(shown(PreMarketScannerWindow::Highs52w), QStringList({"HI"}));

    // The panel paints only the filter's rows, and a click picks from them.
    PreMarketScannerWindow panel;
    panel.resize(760, 460);
    panel.onFetched(body);
    panel.filterBox()->setCurrentIndex(PreMarketScannerWindow::GappersDown);
    panel.ensureContentCache(1.0);
    ASSERT_EQ(panel.shownRows().size(), 2);
    EXPECT_EQ(panel.rows().at(panel.shownRows().at(1)).symbol, "DN2");
    panel.filterBox()->setCurrentIndex(PreMarketScannerWindow::Highs52w);
    panel.filterBox()->setCurrentIndex(PreMarketScannerWindow::UnusualVolume);
    panel.ensureContentCache(1.0);
    ASSERT_EQ(panel.shownRows().size(), 1);
    EXPECT_EQ(panel.filterBox()->count(), 5);
}

// A name with no pre-market trade yet comes with null, missing or text figures: its row reads
// "—" in each, never a price of 0.00 or a flat +0.00 %, it takes no tag it has no figure for, and
// it sorts under every gap. Equal gaps keep the order sent, and a symbol sent twice is one row.
TEST_F(ScannerPanelRulesTest, PreMarketFiguresNotSentReadAsDashes) {
    const QJsonObject unsent{
        {"symbol", "NUL"}, {"last_price", QJsonValue::Null}, {"change_pct", "1.5"}, {"volume", QJsonValue::Null}};
    const QByteArray body = rowsReply("rows", {unsent, mover("TIE1", -0.01, 0.01, 1), mover("BIG", 0.05, 0.02, 1),
                                               mover("TIE2", 0.01, -0.01, 1), mover("BIG", 0.01, 0.5, 9)});
    const auto rows = PreMarketScannerWindow::read(body);
    ASSERT_TRUE(rows);
    QStringList order;
    for (const auto& m : *rows)
        order.append(m.symbol);
    EXPECT_EQ(order, QStringList({"BIG", "TIE1", "TIE2", "NUL"}));
    EXPECT_DOUBLE_EQ(rows->front().change, 0.02) << "the first BIG sent stays";
    EXPECT_EQ(rows->back().tag, QString());
    for (int filter = PreMarketScannerWindow::GappersUp; filter <= PreMarketScannerWindow::Highs52w; ++filter)
        EXPECT_FALSE(PreMarketScannerWindow::passes(rows->back(), filter)) << filter;

    PreMarketScannerWindow panel;
    panel.resize(760, 460);
    panel.onFetched(body);
    panel.ensureContentCache(1.0);
    ASSERT_EQ(panel.paintedRows(), 4);
    testing_support::TextRecorder recorder(panel.width(), panel.height());
    {
        QPainter p(&recorder);
        panel.paintContentOnto(p);
    }
    const int nulTop = panel.rowsTop() + 3 * panel.rowHeight();
    QStringList nulRow;
    for (const auto& t : recorder.snapshot().texts())
        if (t.pos.y() > nulTop && t.pos.y() < nulTop + panel.rowHeight())
            nulRow.append(t.text);
    const QString d = wire::dash();
    EXPECT_EQ(nulRow, QStringList({"NUL", d, d, d, d, d, d}));
    const QStringList all = recorder.snapshot().all();
    EXPECT_TRUE(all.contains("BIG +2.00%")) << "TOP is the largest change sent";
    EXPECT_TRUE(all.contains("TIE2 -1.00%")) << "BOTTOM skips the name without a change";
}

// A gap or change under half a basis point writes as "0.00%" and is painted and tagged as no
// move, as a gap of exactly 0 is: a change of -0.004 % read "0.00%" in red, the name tagged a
// loser and the list's BOTTOM in red, a fall where the figure shows none.
TEST_F(ScannerPanelRulesTest, PreMarketMoveThatWritesAsZeroIsFlat) {
    const struct {
        const char* symbol;
        double gap;
        double change;
        const char* gapText;
        const char* changeText;
        QColor changeColour;
        const char* tag;
    } cases[] = {
        {"TINY", -0.00004, -0.00004, "0.00%", "0.00%", kLong, "Gainer"},
        {"ZERO", 0.0, 0.0, "0.00%", "0.00%", kLong, "Gainer"},
        {"FELL", -0.00006, -0.00006, "-0.01%", "-0.01%", kShort, "Loser"},
    };
    QList<QJsonObject> movers;
    for (const auto& c : cases)
        movers.append(mover(c.symbol, c.gap, c.change, 1));
    PreMarketScannerWindow panel;
    panel.resize(760, 460);
    panel.onFetched(rowsReply("rows", movers));
    panel.ensureContentCache(1.0);
    ASSERT_EQ(panel.paintedRows(), 3);
    const testing_support::RecordedTexts recorded = recordedTexts(panel);
    const auto texts = recorded.texts();
    for (int i = 0; i < panel.shownRows().size(); ++i) {
        const auto& m = panel.rows().at(panel.shownRows().at(i));
        const auto& c = *std::find_if(std::begin(cases), std::end(cases),
                                      [&](const auto& k) { return m.symbol == QLatin1String(k.symbol); });
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(m.tag, QLatin1String(c.tag));
        const int top = panel.rowsTop() + i * panel.rowHeight();
        QList<testing_support::RecordedText> row;
        for (const auto& t : texts)
            if (t.pos.y() > top && t.pos.y() < top + panel.rowHeight())
                row.append(t);
        ASSERT_GE(row.size(), 4) << recorded.all().join('|').toStdString();
        EXPECT_EQ(row[2].text, QLatin1String(c.gapText));
        EXPECT_EQ(row[3].text, QLatin1String(c.changeText));
        EXPECT_EQ(row[2].colour, c.changeColour);
        EXPECT_EQ(row[3].colour, c.changeColour);
    }
    // The list's only name is its TOP and its BOTTOM, both reading no move.
    panel.onFetched(rowsReply("rows", {movers.front()}));
    const testing_support::RecordedTexts header = recordedTexts(panel);
    int extremes = 0;
    for (const auto& t : header.texts())
        if (t.text == QLatin1String("TINY 0.00%")) {
            ++extremes;
            EXPECT_EQ(t.colour, kLong);
        }
    EXPECT_EQ(extremes, 2) << header.all().join('|').toStdString();
}

TEST_F(ScannerPanelRulesTest, EarningsWeekAndDayTexts) {
    struct Case {
        int days;
        bool thisWeek;
    };
    const Case cases[] = {{7, true}, {8, false}, {-1, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EarningsCalendarWindow::Earnings e;
        e.daysToReport = c.days;
        EXPECT_EQ(EarningsCalendarWindow::passes(e, EarningsCalendarWindow::Next7Days), c.thisWeek);
        EXPECT_EQ(EarningsCalendarWindow::dueThisWeek({e}), c.thisWeek ? 1 : 0);
    }

    // The DATE column: "reported" dimmed, "TODAY" and a date in the date colour.
    EarningsCalendarWindow panel;
    panel.resize(760, 380);
    QJsonArray entries;
    const int dayList[] = {-1, 0, 1};
    for (int i = 0; i < 3; ++i)
        entries.append(QJsonObject{{"symbol", tickerOf(i)},
                                   {"report_date", QDate(2026, 12, 16).addDays(dayList[i]).toString(Qt::ISODate)},
                                   {"days_to_report", dayList[i]},
                                   {"time_of_day", "BMO"},
                                   {"market_cap_usd", 1e9}});
    panel.onFetched(json(QJsonObject{{"entries", entries}}));
    panel.ensureContentCache(1.0);
    const QImage picture = panel.contentCache().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect date(14, panel.rowsTop() + 18 * i, 84, 17);
        const int mag = pixelsOf(picture, date, kAccentMag, 60);
        if (dayList[i] < 0)
            EXPECT_EQ(mag, 0) << "reported is dimmed";
        else
            EXPECT_GT(mag, 2);
    }
}

// The service counts the days to each report from its New York day. A calendar held past New
// York midnight (the feed failing through the night, the rows kept under STALE) read Thursday's
// report as "TODAY" on Friday, Friday's by its date, and left the week's count and the next-7-days
// filter a day behind; the days turn with New York's midnight as the expiration calendar's do.
TEST_F(ScannerPanelRulesTest, EarningsDaysTurnAtNewYorkMidnightWhileTheFeedIsDown) {
    const QDate thursday(2026, 12, 17);
    fixedNowMsRef() = newYorkMs(thursday, QTime(23, 0));
    EarningsCalendarWindow panel;
    panel.resize(760, 380);
    QJsonArray entries;
    const int dayList[] = {0, 1, 8};
    for (int i = 0; i < 3; ++i)
        entries.append(QJsonObject{{"symbol", tickerOf(i)},
                                   {"report_date", thursday.addDays(dayList[i]).toString(Qt::ISODate)},
                                   {"days_to_report", dayList[i]},
                                   {"time_of_day", "AMC"},
                                   {"market_cap_usd", 1e9}});
    panel.onFetched(json(QJsonObject{{"entries", entries}}));
    ASSERT_EQ(panel.rowCount(), 3);
    const auto daysOf = [&] {
        QList<int> out;
        for (const EarningsCalendarWindow::Earnings& e : panel.rows())
            out << e.daysToReport;
        return out;
    };
    struct Step {
        QDate day;
        QTime at;
        QList<int> days;
    };
    const Step steps[] = {
        {thursday, QTime(23, 59), {0, 1, 8}},
        {thursday.addDays(1), QTime(0, 30), {-1, 0, 7}},
        {thursday.addDays(4), QTime(9, 0), {-4, -3, 4}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.day.toString(Qt::ISODate).toStdString());
        fixedNowMsRef() = newYorkMs(step.day, step.at);
        panel.onFetchFailed(QStringLiteral("timeout"));
        panel.onTick();
        EXPECT_EQ(daysOf(), step.days);
        const QStringList texts = paintedTexts(panel);
        EXPECT_EQ(texts.count(QStringLiteral("TODAY")), int(step.days.count(0))) << texts.join('|').toStdString();
        EXPECT_EQ(EarningsCalendarWindow::dueThisWeek(panel.rows()),
                  int(std::count_if(step.days.begin(), step.days.end(), [](int d) { return d >= 0 && d <= 7; })));
    }
}

// A row the service sent without "days_to_report" (left out or null) read as 0 days: a report
// weeks away showed TODAY, sorted first and counted in the week. Its days come from its date on
// the desk's New York day (at 02:00 UTC New York is still on the day before), and a row with no
// date either shows the missing mark at the end of the list.
TEST_F(ScannerPanelRulesTest, EarningsRowWithoutItsDayCountIsCountedFromItsDate) {
    const QDate deskDay(2026, 12, 16);
    fixedNowMsRef() = newYorkMs(deskDay, QTime(21, 0)); // 02:00 UTC on the 17th
    struct Case {
        const char* symbol;
        QJsonValue date;
        QJsonValue days;
        int expected;
        const char* shown;
    };
    const QJsonValue none;
    const Case cases[] = {
        {"NODAY", none, none, EarningsCalendarWindow::kNoDay, "\u2014"},
        {"LATER", "2027-01-06", QJsonValue::Null, 21, "Wed Jan 6"},
        {"NEXTD", "2026-12-17", none, 1, "Thu Dec 17"},
        {"SENT", "2026-12-18", 2, 2, "Fri Dec 18"},
        {"TDAY", "2026-12-16", none, 0, "TODAY"},
    };
    QJsonArray entries;
    for (const Case& c : cases) {
        QJsonObject o{{"symbol", c.symbol}, {"time_of_day", "AMC"}, {"market_cap_usd", 1e9}};
        if (!c.date.isUndefined())
            o.insert("report_date", c.date);
        if (!c.days.isUndefined())
            o.insert("days_to_report", c.days);
        entries.append(o);
    }
    EarningsCalendarWindow panel;
    panel.resize(760, 380);
    panel.onFetched(json(QJsonObject{{"entries", entries}}));
    ASSERT_EQ(panel.rowCount(), 5);
    QStringList order;
    for (const EarningsCalendarWindow::Earnings& e : panel.rows()) {
        order << e.symbol;
        const Case& c =
            *std::find_if(std::begin(cases), std::end(cases), [&](const Case& k) { return e.symbol == k.symbol; });
        EXPECT_EQ(e.daysToReport, c.expected) << c.symbol;
    }
    EXPECT_EQ(order, QStringList({"TDAY", "NEXTD", "SENT", "LATER", "NODAY"}));
    EXPECT_EQ(EarningsCalendarWindow::dueThisWeek(panel.rows()), 3);
    const QStringList texts = paintedTexts(panel);
    for (const Case& c : cases)
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.shown))) << c.symbol << " " << texts.join('|').toStdString();
    EXPECT_EQ(texts.count(QStringLiteral("TODAY")), 1);
    // A night with the feed down turns the dated rows, not the one without a day.
    fixedNowMsRef() = newYorkMs(deskDay.addDays(1), QTime(1, 0));
    panel.onFetchFailed(QStringLiteral("timeout"));
    panel.onTick();
    EXPECT_EQ(panel.rows().back().daysToReport, EarningsCalendarWindow::kNoDay);
    EXPECT_EQ(panel.rows().front().daysToReport, -1);
}

TEST_F(ScannerPanelRulesTest, EarningsCountdownRunsToTheReportsHourInNewYork) {
    const int64_t now = fixedOrWallNowMs(); // 08:00 New York
    const QDate today(2026, 12, 16);
    EXPECT_EQ(EarningsCalendarWindow::reportInstant(today, true, false), newYorkMs(today, QTime(9, 30)));
    EXPECT_EQ(EarningsCalendarWindow::reportInstant(today, false, true), newYorkMs(today, QTime(16, 0)));
    EXPECT_EQ(EarningsCalendarWindow::reportInstant(today, false, false), newYorkMs(today, QTime(0, 0)));
    EXPECT_EQ(EarningsCalendarWindow::reportInstant(QDate(), true, false), 0);
    // The day after Thanksgiving and Christmas Eve close at 13:00: a report after the close
    // lands then, not three hours later.
    for (const QDate& halfDay : {QDate(2026, 11, 27), QDate(2026, 12, 24)}) {
        EXPECT_EQ(EarningsCalendarWindow::reportInstant(halfDay, false, true), newYorkMs(halfDay, QTime(13, 0)))
            << halfDay.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(EarningsCalendarWindow::reportInstant(halfDay, true, false), newYorkMs(halfDay, QTime(9, 30)));
    }

    const auto at = [](const char* symbol, int64_t ms) {
        EarningsCalendarWindow::Earnings e;
        e.symbol = QString::fromLatin1(symbol);
        e.reportMs = ms;
        return e;
    };
    const int64_t minute = 60000;
    EXPECT_EQ(EarningsCalendarWindow::countdown({at("AAA", now + (29 * 60 + 59) * minute)}, now), "AAA \u00b7 1d 5h")
        << "1 d 5 h 59 min reads 1d 5h";
    // Later reports today still count: the one before the open, an hour and a half away.
    EXPECT_EQ(EarningsCalendarWindow::countdown(
                  {at("OLD", now - minute), at("BMO", EarningsCalendarWindow::reportInstant(today, true, false))}, now),
              "BMO \u00b7 0d 1h");
    EXPECT_EQ(EarningsCalendarWindow::countdown({at("UND", 0), at("PAST", now - 1)}, now), "")
        << "no date, or every report passed: no countdown";

    // The panel's tick builds NEXT from the reply: today's report after the close.
    EarningsCalendarWindow panel;
    panel.onFetched(json(QJsonObject{{"entries", QJsonArray{QJsonObject{{"symbol", "AMCX"},
                                                                        {"report_date", "2026-12-16"},
                                                                        {"days_to_report", 0},
                                                                        {"time_of_day", "AFTERCLOSE"}}}}}));
    EXPECT_EQ(panel.countdownText(), "AMCX \u00b7 0d 8h") << "NEXT reads from the reply's first paint";
    panel.onTick();
    EXPECT_EQ(panel.countdownText(), "AMCX \u00b7 0d 8h");

    // The service lists today's report after the close before the one before the open: the
    // table reads the open's first, and NEXT counts down to it, not to the close's.
    const auto dueToday = [](const char* symbol, const char* when) {
        return QJsonObject{
            {"symbol", symbol}, {"report_date", "2026-12-16"}, {"days_to_report", 0}, {"time_of_day", when}};
    };
    panel.onFetched(json(QJsonObject{{"entries", QJsonArray{dueToday("LATE", "AMC"), dueToday("EARLY", "BMO")}}}));
    panel.onTick();
    EXPECT_EQ(panel.countdownText(), "EARLY \u00b7 0d 1h");
    ASSERT_EQ(panel.rows().size(), 2);
    EXPECT_EQ(panel.rows().front().symbol, "EARLY");
    // Days and dates that disagree still count down to the soonest instant.
    EXPECT_EQ(EarningsCalendarWindow::countdown(
                  {at("LATER", now + 48 * 60 * minute), at("SOONER", now + 3 * 60 * minute)}, now),
              "SOONER \u00b7 0d 3h");
}

TEST_F(ScannerPanelRulesTest, EarningsTimingAndMegaCap) {
    struct Case {
        const char* when;
        const char* timing;
    };
    const Case cases[] = {{"BMO", "BMO"},    {"BEFOREOPEN", "BMO"},    {"AMC", "AMC"},   {"AFTERCLOSE", "AMC"},
                          {"bmo", "\u2014"}, {"AfterClose", "\u2014"}, {"TNS", "\u2014"}};
    for (const Case& c : cases) {
        const auto rows = EarningsCalendarWindow::read(
            json(QJsonObject{{"entries", QJsonArray{QJsonObject{{"symbol", "X"}, {"time_of_day", c.when}}}}}));
        ASSERT_TRUE(rows && rows->size() == 1);
        EXPECT_EQ(rows->front().timing, QString::fromUtf8(c.timing)) << c.when;
    }
    const auto caps = EarningsCalendarWindow::read(json(QJsonObject{
        {"entries", QJsonArray{QJsonObject{{"symbol", "M"}, {"market_cap_usd", 2e11}, {"days_to_report", 2}},
                               QJsonObject{{"symbol", "S"}, {"market_cap_usd", 1.999e11}, {"days_to_report", 1}}}}}));
    ASSERT_TRUE(caps && caps->size() == 2);
    EXPECT_EQ(caps->at(0).symbol, "S") << "soonest first";
    EXPECT_FALSE(caps->at(0).megaCap);
    EXPECT_TRUE(caps->at(1).megaCap);
}

TEST_F(ScannerPanelRulesTest, PredictionCategoriesAndNoData) {
    const auto contract = [](const char* title, const char* category, double volume) {
        return QJsonObject{{"title", title}, {"category", category}, {"volume_24h_usd", volume}, {"yes_mid", 0.5}};
    };
    QJsonArray contracts{contract("a", "Crypto", 10), contract("b", "", 50), contract("c", "crypto", 30),
                         contract("d", "Crypto", 40), contract("", "Crypto", 99)};
    const QByteArray body = json(QJsonObject{{"contracts", contracts}, {"live_count", 4}});
    const auto reply = PredictionMarketsWindow::read(body);
    ASSERT_TRUE(reply);
    QStringList titles;
    for (const auto& r : reply->rows)
        titles.append(r.title);
    EXPECT_EQ(titles, QStringList({"b", "d", "c", "a"})) << "by 24-hour volume; no title, no row";
    EXPECT_EQ(PredictionMarketsWindow::categories(reply->rows), QStringList({"", "Crypto", "crypto"}))
        << "first appearance, case-sensitive, the empty one kept (painted OTHER)";
    EXPECT_EQ(reply->liveCount, 4);

    PredictionMarketsWindow panel(nullptr);
    panel.onFetched(body);
    EXPECT_EQ(panel.status(), kFeedLive);
    EXPECT_EQ(panel.headerStatus(), QStringLiteral("LIVE \u00b7 0s"));
    QJsonObject noData{{"contracts", contracts}, {"data_state", "no_data"}};
    panel.onFetched(json(noData));
    EXPECT_EQ(panel.status(), QStringLiteral("NO DATA"));
    EXPECT_EQ(panel.rowCount(), 4) << "the rows are painted";
    EXPECT_EQ(panel.headerStatus(), QStringLiteral("\u2026"));
    EXPECT_EQ(panel.headerStatusColour(), kTextMuted);
}

TEST_F(ScannerPanelRulesTest, ExpirationRows) {
    EXPECT_EQ(OpexWindow::dateText("2026-12-18"), "Fri Dec 18");
    EXPECT_EQ(OpexWindow::dateText("Dec 18"), "Dec 18") << "shown as sent";
    EXPECT_EQ(OpexWindow::kindColour("quad"), kShort);
    EXPECT_EQ(OpexWindow::kindColour("monthly"), kAccent);
    EXPECT_EQ(OpexWindow::kindColour("vix"), kLong);
    EXPECT_EQ(OpexWindow::kindColour("VIX"), kTextMuted);
    const auto events = OpexWindow::read(
        R"({"events":[{"date":"2026-12-18","label":"Quad","kind":"quad","days":2},{"label":"no date"},)"
        R"({"date":"2026-12-16","kind":"vix","days":0},{"date":"2026-12-01","kind":"monthly","days":-15}]})");
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 3) << "as sent, without the one with no date";
    EXPECT_EQ(events->at(0).date, "2026-12-18");
    EXPECT_EQ(events->at(2).days, -15);
}

// An expiration sent without "days" (left out or null) read as 0 and said "today" whatever its
// date; it is counted from its date on the desk's New York day, which at 02:00 UTC is still the
// day before, and one whose date does not parse either shows the missing mark.
TEST_F(ScannerPanelRulesTest, ExpirationWithoutItsDayCountIsCountedFromItsDate) {
    fixedNowMsRef() = newYorkMs(QDate(2026, 12, 17), QTime(21, 0)); // 02:00 UTC on the 18th
    const struct {
        const char* event;
        int days;
        const char* shown;
    } cases[] = {
        {R"({"date":"2026-12-18","label":"Quad witching","kind":"quad"})", 1, "1d"},
        {R"({"date":"2026-12-17","label":"VIX expiration","kind":"vix","days":null})", 0, "today"},
        {R"({"date":"2027-01-15","label":"Monthly OPEX","kind":"monthly","days":29})", 29, "29d"},
        {R"({"date":"Jan 20","label":"VIX expiration","kind":"vix"})", OpexWindow::kNoDay, "\u2014"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        OpexWindow panel(nullptr);
        panel.resize(520, 320);
        panel.onFetched(QByteArray(R"({"events":[)") + c.event + "]}");
        ASSERT_EQ(panel.rowCount(), 1);
        EXPECT_EQ(panel.events().front().days, c.days);
        const QStringList texts = paintedTexts(panel);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.shown))) << texts.join('|').toStdString();
        EXPECT_EQ(texts.contains(QStringLiteral("today")), c.days == 0) << texts.join('|').toStdString();
    }
}

// A date in the trader's language can be wider than its column: on an Arabic desk February's
// Wednesday ("الأربعاء 17 فبراير") showed the missing mark in the expiration calendar, as a
// figure too wide for its cell does, and the earnings calendar's date column is narrower still.
// Every Wednesday of the year reads whole, set smaller where it must.
TEST_F(ScannerPanelRulesTest, CalendarDatesReadWholeInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const testkit::TraderLook look; // the terminal's own faces, whose widths decide what fits
    QList<QDate> wednesdays;
    for (int month = 1; month <= 12; ++month) {
        QDate d(2027, month, 15);
        while (d.dayOfWeek() != Qt::Wednesday)
            d = d.addDays(1);
        wednesdays << d;
    }
    for (const char* locale : {"ar", "de", "fr", "es", "pt", "it", "ru"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        QJsonArray events;
        QJsonArray entries;
        for (const QDate& d : wednesdays) {
            events.append(
                QJsonObject{{"date", d.toString(Qt::ISODate)}, {"label", "VIX"}, {"kind", "vix"}, {"days", 9}});
            entries.append(QJsonObject{{"symbol", "X"},
                                       {"report_date", d.toString(Qt::ISODate)},
                                       {"days_to_report", 9},
                                       {"time_of_day", "BMO"},
                                       {"eps_estimate", 1.5},
                                       {"revenue_estimate", 1e9},
                                       {"market_cap_usd", 1e9}});
        }
        OpexWindow opex(nullptr);
        opex.resize(520, 420);
        opex.onFetched(json(QJsonObject{{"events", events}}));
        EarningsCalendarWindow earnings;
        earnings.resize(760, 460);
        earnings.onFetched(json(QJsonObject{{"entries", entries}}));
        for (PerfPanel* panel : {static_cast<PerfPanel*>(&opex), static_cast<PerfPanel*>(&earnings)}) {
            const testing_support::RecordedTexts texts = recordedTexts(*panel);
            // A right-to-left date is painted as runs in their visual order: each of its words is.
            for (const QDate& d : wednesdays)
                for (const QString& word : uiDate(d, QStringLiteral("ddd MMM d")).split(QLatin1Char(' ')))
                    EXPECT_TRUE(texts.says(word)) << uiDate(d, QStringLiteral("ddd MMM d")).toStdString();
            EXPECT_FALSE(texts.says(wire::dash())) << texts.all().join('|').toStdString();
        }
    }
}

// The days to an expiration count in the trader's unit, as the vol surface's expiry heads do, and
// an expiration of the day says so in the trader's language.
TEST_F(ScannerPanelRulesTest, ExpirationDaysCountInTheTradersUnit) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        int days;
        const char* shown;
        const char* english;
    } cases[] = {{"ja", 107, "107日", "107d"}, {"de", 107, "107T", "107d"}, {"zh", 107, "107天", "107d"},
                 {"en", 107, "107d", nullptr}, {"de", 0, "heute", "today"}, {"ar", 0, "اليوم", "today"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        OpexWindow panel(nullptr);
        panel.resize(520, 320);
        const QByteArray reply = QStringLiteral(R"({"events":[{"date":"2027-04-16","label":"Monthly",)"
                                                R"("kind":"monthly","days":%1}]})")
                                     .arg(c.days)
                                     .toUtf8();
        QMetaObject::invokeMethod(&panel, "onFetched", Qt::DirectConnection, Q_ARG(QByteArray, reply));
        ASSERT_EQ(panel.rowCount(), 1);
        testing_support::TextRecorder recorder(panel.width(), panel.height());
        {
            QPainter p(&recorder);
            panel.paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.shown))) << texts.all().join('|').toStdString();
        if (c.english) {
            EXPECT_FALSE(texts.says(QString::fromUtf8(c.english))) << texts.all().join('|').toStdString();
        }
    }
}

TEST_F(ScannerPanelRulesTest, PennyAsOfTimeIsRangeCheckedBeforeItBecomesAnInteger) {
    struct Case {
        QJsonValue value;
        int64_t ms;
    };
    const Case cases[] = {
        {QJsonValue(1797000000000.0), 1797000000000},
        {QJsonValue(1797000000000.9), 1797000000000},
        {QJsonValue(-5.0), -5},
        {QJsonValue(1e19), 0},
        {QJsonValue(-1e19), 0},
        {QJsonValue(9.3e18), 0},
        {QJsonValue(std::numeric_limits<double>::infinity()), 0},
        {QJsonValue(std::numeric_limits<double>::quiet_NaN()), 0},
        {QJsonValue(QStringLiteral("1797000000000")), 0},
        {QJsonValue(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PennyScannerWindow::asOfMs(c.value), c.ms) << c.value.toDouble();
    // A huge number in a reply is no as-of time, and the reply is still good.
    const auto payload = PennyScannerWindow::read(R"({"as_of_ms":1e300,"gainers":[{"symbol":"A","price":1}]})");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->asOfMs, 0);
    EXPECT_EQ(payload->lists[0].size(), 1);

    const int64_t now = 1797000000000;
    EXPECT_EQ(PennyScannerWindow::statusText(kFeedLive, now - 12345, now), QStringLiteral("LIVE \u00b7 12s"));
    EXPECT_EQ(PennyScannerWindow::statusText(kFeedLive, now + 999, now), QStringLiteral("LIVE \u00b7 0s"));
    EXPECT_EQ(PennyScannerWindow::statusText(kFeedLive, now + 1000, now), kFeedLive) << "from the future";
    EXPECT_EQ(PennyScannerWindow::statusText(kFeedLive, now - 86400000, now), kFeedLive) << "over a day old";
    EXPECT_EQ(PennyScannerWindow::statusText(kFeedLive, 0, now), kFeedLive);
    EXPECT_EQ(PennyScannerWindow::statusText(QStringLiteral("NO MOVERS"), now, now), QStringLiteral("NO MOVERS"));
}

TEST_F(ScannerPanelRulesTest, PennyRowsFlashWhenTheirPriceMoved) {
    const auto reply = [](double up, double down, double same, double zero) {
        return json(QJsonObject{{"gainers", QJsonArray{QJsonObject{{"symbol", "UP"}, {"price", up}},
                                                       QJsonObject{{"symbol", "DN"}, {"price", down}}}},
                                {"losers", QJsonArray{QJsonObject{{"symbol", "UP"}, {"price", up}},
                                                      QJsonObject{{"symbol", "EQ"}, {"price", same}},
                                                      QJsonObject{{"symbol", "ZR"}, {"price", zero}}}}});
    };
    PennyScannerWindow board(nullptr);
    board.onFetched(reply(1.20, 2.00, 3.00, 0.0));
    for (const char* s : {"UP", "DN", "EQ", "ZR"})
        EXPECT_EQ(board.flashEndOf(QString::fromLatin1(s)), 0) << s << ": a first sighting does not flash";
    EXPECT_FALSE(board.flashTimer()->isActive());
    board.onFetched(reply(1.25, 1.95, 3.00, 0.0));
    const int64_t now = fixedOrWallNowMs();
    EXPECT_EQ(board.flashEndOf("UP"), now + 120);
    EXPECT_EQ(board.flashDirectionOf("UP"), 1);
    EXPECT_EQ(board.flashEndOf("DN"), now + 120);
    EXPECT_EQ(board.flashDirectionOf("DN"), -1);
    EXPECT_EQ(board.flashEndOf("EQ"), 0);
    EXPECT_EQ(board.flashEndOf("ZR"), 0);
    EXPECT_TRUE(board.flashTimer()->isActive());

    // The flash washes the row band in the long colour, in every card that shows the symbol.
    board.resize(840, 480);
    const QImage picture = board.grab().toImage();
    const auto wash = [](const QColor& c) {
        const auto mix = [](int over, int under) { return (over * 95 + under * 160) / 255; };
        return QColor(mix(c.red(), kBgCard.red()), mix(c.green(), kBgCard.green()), mix(c.blue(), kBgCard.blue()));
    };
    QHash<QString, int> washedLong;
    QHash<QString, int> washedShort;
    for (const auto& [band, symbol] : board.clickTargets()) {
        washedLong[symbol] += pixelsOf(picture, band, wash(kLong), 9) > 100 ? 1 : 0;
        washedShort[symbol] += pixelsOf(picture, band, wash(kShort), 9) > 100 ? 1 : 0;
    }
    EXPECT_EQ(washedLong.value("UP"), 2) << "both cards";
    EXPECT_EQ(washedShort.value("DN"), 1);
    EXPECT_EQ(washedLong.value("EQ") + washedShort.value("EQ"), 0);
}

TEST_F(ScannerPanelRulesTest, TrialPhasesAndDates) {
    EXPECT_EQ(TrialSetbacksWindow::shortDate("2025-03-07"), "03-07");
    EXPECT_EQ(TrialSetbacksWindow::shortDate("2025-3-7"), "2025-3-7");
    EXPECT_TRUE(TrialSetbacksWindow::isMidOrLatePhase("P3"));
    EXPECT_TRUE(TrialSetbacksWindow::isMidOrLatePhase("P2/P3"));
    EXPECT_FALSE(TrialSetbacksWindow::isMidOrLatePhase("Phase 3"));
    EXPECT_FALSE(TrialSetbacksWindow::isMidOrLatePhase("p3"));
    // An empty object is no list: with trials held the header goes stale and the list stays.
    TrialSetbacksWindow panel(nullptr);
    panel.onFetched(R"({"rows":[{"sponsor":"S","phase":"P3"}],"count":7,"phase_late":3})");
    EXPECT_EQ(panel.status(), kFeedLive);
    panel.onFetched("{}");
    EXPECT_EQ(panel.status(), QStringLiteral("STALE"));
    EXPECT_EQ(panel.trials().size(), 1);
}

// A press on the footer under a list longer than the panel picks nothing: only painted rows are
// rows to click, in the pre-market scanner and the earnings calendar alike.
TEST_F(ScannerPanelRulesTest, OnlyAPaintedRowTakesAClick) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ES"));
    QList<QJsonObject> movers;
    for (int i = 0; i < 40; ++i)
        movers.append(mover(qPrintable(tickerOf(i % 26) + QString::number(i)), 0.001 * (40 - i), 0.01, 1));
    PreMarketScannerWindow premarket(&bus);
    premarket.resize(760, 460);
    premarket.onFetched(rowsReply("rows", movers));
    premarket.ensureContentCache(1.0);
    ASSERT_GT(premarket.paintedRows(), 5);
    ASSERT_LT(premarket.paintedRows(), 40);
    const int below = premarket.rowsTop() + premarket.rowHeight() * premarket.paintedRows() + 2;
    ASSERT_LT(below, 460);
    QTest::mouseClick(&premarket, Qt::LeftButton, {}, QPoint(40, below));
    EXPECT_EQ(bus.symbol(), "ES") << "the footer is no row";
    QTest::mouseClick(&premarket, Qt::LeftButton, {}, QPoint(40, below - premarket.rowHeight()));
    EXPECT_EQ(bus.symbol(), premarket.rows().at(premarket.shownRows().at(premarket.paintedRows() - 1)).symbol);

    bus.setSymbol(QStringLiteral("ES"));
    QJsonArray entries;
    for (int i = 0; i < 40; ++i)
        entries.append(QJsonObject{{"symbol", QStringLiteral("E%1").arg(i)}, {"days_to_report", i}});
    EarningsCalendarWindow earnings(&bus);
    earnings.resize(760, 380);
    earnings.onFetched(json(QJsonObject{{"entries", entries}}));
    earnings.ensureContentCache(1.0);
    ASSERT_LT(earnings.paintedRows(), 40);
    const int under = earnings.rowsTop() + earnings.rowHeight() * earnings.paintedRows() + 2;
    QTest::mouseClick(&earnings, Qt::LeftButton, {}, QPoint(40, under));
    EXPECT_EQ(bus.symbol(), "ES");
    QTest::mouseClick(&earnings, Qt::LeftButton, {}, QPoint(40, earnings.rowsTop() + 3));
    EXPECT_EQ(bus.symbol(), "E0");
}

// A reply that lands between the last paint and the trader's press may reorder the list under
// the pointer: the press sends the symbol painted there, and nothing once that symbol has left.
TEST_F(ScannerPanelRulesTest, APressSendsTheSymbolPaintedUnderIt) {
    SymbolBus bus;
    PreMarketScannerWindow premarket(&bus);
    EarningsCalendarWindow earnings(&bus);
    const auto movers = [](QList<QPair<const char*, double>> gaps) {
        QList<QJsonObject> list;
        for (const auto& [symbol, gap] : gaps)
            list.append(mover(symbol, gap, 0.01, 1));
        return rowsReply("rows", list);
    };
    const auto reports = [](QList<QPair<const char*, int>> days) {
        QJsonArray list;
        for (const auto& [symbol, d] : days)
            list.append(QJsonObject{{"symbol", symbol}, {"days_to_report", d}});
        return json(QJsonObject{{"entries", list}});
    };
    const struct {
        FeedPanel* panel;
        std::function<int()> rowsTop;
        QByteArray painted, reordered, without;
    } cases[] = {
        {&premarket, [&] { return premarket.rowsTop(); }, movers({{"AAA", 0.05}, {"BBB", 0.04}}),
         movers({{"BBB", 0.09}, {"AAA", 0.05}}), movers({{"BBB", 0.09}, {"CCC", 0.01}})},
        {&earnings, [&] { return earnings.rowsTop(); }, reports({{"AAA", 1}, {"BBB", 2}}),
         reports({{"BBB", 0}, {"AAA", 1}}), reports({{"BBB", 0}, {"CCC", 3}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel->metaObject()->className());
        c.panel->resize(760, 460);
        c.panel->onFetched(c.painted);
        c.panel->ensureContentCache(1.0);
        const QPoint firstRow(40, c.rowsTop() + 3);
        c.panel->onFetched(c.reordered);
        bus.setSymbol(QStringLiteral("ES"));
        QTest::mouseClick(c.panel, Qt::LeftButton, {}, firstRow);
        EXPECT_EQ(bus.symbol(), "AAA") << "the row painted first was AAA";
        c.panel->onFetched(c.without);
        bus.setSymbol(QStringLiteral("ES"));
        QTest::mouseClick(c.panel, Qt::LeftButton, {}, firstRow);
        EXPECT_EQ(bus.symbol(), "ES") << "AAA is gone from the list";
        c.panel->ensureContentCache(1.0);
        QTest::mouseClick(c.panel, Qt::LeftButton, {}, firstRow);
        EXPECT_EQ(bus.symbol(), "BBB") << "the new paint put BBB first";
        QTest::mouseClick(c.panel, Qt::RightButton, {}, QPoint(40, c.rowsTop() + 3 + 18));
        EXPECT_EQ(bus.symbol(), "BBB") << "only the left button picks";
    }
}

// The words a feed sends from its short list (a listing's stage, a corporate action, an FDA
// action) read in the trader's language where they are painted, a value written into one keeps
// its value ("Priced $14"), and a description the list does not hold stays as the service wrote
// it. The rows stay English in the panel: the kind, not the word, picks the colour.
TEST_F(ScannerPanelRulesTest, FeedWordsOfTheServicesListReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    enum Panel { Ipo, Corp, Fda };
    const struct {
        Panel panel;
        const char* locale;
        const char* word;  // as the service sends it
        const char* shown; // as the trader reads it
    } cases[] = {
        {Ipo, "ja", "Withdrawn", "撤回"},
        {Ipo, "ja", "Expected", "上場予定"},
        {Ipo, "ja", "Priced $14", "価格決定 $14"},
        {Ipo, "ja", "S-1 filed", "S-1提出"},
        {Ipo, "ar", "Postponed", "مؤجل"},
        {Ipo, "de", "Vote", "Abstimmung"},
        {Corp, "ja", "Merger", "合併"},
        {Corp, "ja", "3:1 split", "3:1分割"},
        {Corp, "ja", "Div $0.06", "配当 $0.06"},
        {Corp, "ar", "Rights", "حقوق اكتتاب"},
        {Corp, "de", "New CUSIP", "Neue CUSIP"},
        {Fda, "ja", "Recall II", "クラスII回収"},
        {Fda, "ja", "Supplement", "追加承認"},
        {Fda, "ar", "New drug", "دواء جديد"},
        // Not a word of the list: the service's own text.
        {Ipo, "ja", "Lock-up ends", "Lock-up ends"},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        const QString word = QString::fromUtf8(c.word);
        std::unique_ptr<FeedPanel> panel;
        QJsonObject row;
        if (c.panel == Ipo) {
            panel = std::make_unique<IpoPipelineWindow>(nullptr);
            row = {{"date", "2026-12-30"},
                   {"ticker", "SLTE"},
                   {"company", "Slate Robotics"},
                   {"event", word},
                   {"kind", "ipo"}};
        } else if (c.panel == Corp) {
            panel = std::make_unique<CorpActionsFeedWindow>(nullptr);
            row = {{"time", "09:30"},
                   {"symbol", "KYRO"},
                   {"company", "Kyro Motors"},
                   {"action", word},
                   {"kind", "fwdsplit"}};
        } else {
            panel = std::make_unique<FdaCatalystWindow>(nullptr);
            row = {{"kind", "RECALL_II"},
                   {"label", word},
                   {"date", "2026-12-30"},
                   {"company", "Coastline Labs"},
                   {"detail", "Carton print error"}};
        }
        panel->resize(c.panel == Fda ? 820 : 520, 320);
        QMetaObject::invokeMethod(panel.get(), "onFetched", Qt::DirectConnection,
                                  Q_ARG(QByteArray, rowsReply(c.panel == Fda ? "events" : "rows", {row})));
        ASSERT_EQ(panel->rowCount(), 1) << c.word;
        testing_support::TextRecorder recorder(panel->width(), panel->height());
        {
            QPainter p(&recorder);
            panel->paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_TRUE(texts.says(shown)) << c.locale << " " << c.word << ": " << texts.all().join('|').toStdString();
        if (shown != word)
            EXPECT_FALSE(texts.says(word)) << c.locale << " " << c.word << " painted as sent";
    }
}

// `{"halts":[1,2]}` is a broken reply: the trading halts panel reads it as its failure, in the
// trader's language, never as the all-clear of no halts.
TEST_F(ScannerPanelRulesTest, AListOfNumbersReadsAsABrokenReplyInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* offline; // the failure's two words as the trader reads them
        const char* broken;
    } cases[] = {
        {"en", "OFFLINE", "bad reply"},
        {"de", "OFFLINE", "fehlerhafte Antwort"},
        {"ja", "オフライン", "不正な応答"},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        HaltsWindow panel(nullptr);
        panel.resize(360, 220);
        QMetaObject::invokeMethod(&panel, "onFetched", Qt::DirectConnection,
                                  Q_ARG(QByteArray, QByteArray(R"({"halts":[1,2]})")));
        EXPECT_EQ(panel.rowCount(), 0);
        testing_support::TextRecorder recorder(panel.width(), panel.height());
        {
            QPainter p(&recorder);
            panel.paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        const QString painted = texts.all().join(QLatin1Char('|'));
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.offline))) << c.locale << ": " << painted.toStdString();
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.broken))) << c.locale << ": " << painted.toStdString();
        if (QLatin1String(c.locale) != QLatin1String("en"))
            EXPECT_FALSE(texts.says(QStringLiteral("bad reply"))) << c.locale << ": " << painted.toStdString();
        EXPECT_FALSE(texts.says(tr_("No active halts"))) << c.locale << ": " << painted.toStdString();
        EXPECT_FALSE(texts.says(tr_("NO HALTS"))) << c.locale << ": " << painted.toStdString();
    }
}

// A Japanese date ("12月30日") is wider than the English one: it keeps its column whole, neither
// cut at the column's edge nor drawn over the ticker.
TEST_F(ScannerPanelRulesTest, AListingsDateFitsItsColumnInJapanese) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ja"));
    IpoPipelineWindow panel(nullptr);
    panel.resize(520, 240);
    panel.onFetched(rowsReply("rows", {QJsonObject{{"date", "2026-12-30"},
                                                   {"ticker", "SLTE"},
                                                   {"company", "Slate Robotics"},
                                                   {"event", "Expected"},
                                                   {"kind", "ipo"}}}));
    testing_support::TextRecorder recorder(panel.width(), panel.height());
    {
        QPainter p(&recorder);
        panel.paintContentOnto(p);
    }
    // The date is laid out in script runs ("12", "月", "30", "日"): every run left of the ticker
    // ends inside the column.
    QString date;
    for (const testing_support::RecordedText& t : recorder.snapshot().texts()) {
        if (t.pos.y() < wire::kFirstRowTop || t.pos.x() >= 62)
            continue;
        date += t.text;
        EXPECT_LE(t.pos.x() + t.width, 58.0) << t.text.toStdString() << " runs past x 57";
    }
    EXPECT_EQ(date, QStringLiteral("12月30日"));
}

// A filing's stamp that names its zone is an instant and reads on the desk's clock, in New York
// (the default), London or Tokyo, across the weeks the clocks change on one side only; a stamp
// without a zone is New York's wall time, the service's own, and reads on the desk's clock too.
// A zone Qt cannot place is no time at all rather than that wall time shown as the desk's.
TEST_F(ScannerPanelRulesTest, AFilingsZonedStampReadsOnTheDesksClock) {
    struct ClockBack {
        ~ClockBack() { setDisplayClock(DisplayTzMode::Exchange, {}); }
    } clockBack;
    struct Case {
        const char* stamp;
        const char* newYork;
        const char* london;
        const char* tokyo;
    };
    const Case cases[] = {
        {"2026-12-10T13:30:00Z", "08:30", "13:30", "22:30"},      // winter on both sides
        {"2027-03-17T12:30:00Z", "08:30", "12:30", "21:30"},      // New York in summer time, London not yet
        {"2027-10-27T12:30:00Z", "08:30", "13:30", "21:30"},      // London back in winter time, New York not yet
        {"2026-12-10T08:30:00-05:00", "08:30", "13:30", "22:30"}, // an offset of its own
        {"2026-12-10T23:45:00+09:00", "09:45", "14:45", "23:45"},
        {"2024-05-01T14:32:10", "14:32", "19:32", "03:32"}, // no zone: New York's wall time
        {"2027-03-17T08:30:00", "08:30", "12:30", "21:30"},
        {"2024-05-01T14:32:10+25:00", "\u2014", "\u2014", "\u2014"},
        {"2024-05-01", "\u2014", "\u2014", "\u2014"},
        {"2024-05-01T14:3", "\u2014", "\u2014", "\u2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        const QString stamp = QString::fromLatin1(c.stamp);
        setDisplayClock(DisplayTzMode::Exchange, {});
        EXPECT_EQ(CatalystFeedWindow::timeOfDay(stamp), QString::fromUtf8(c.newYork));
        setDisplayClock(DisplayTzMode::Custom, "Europe/London");
        EXPECT_EQ(CatalystFeedWindow::timeOfDay(stamp), QString::fromUtf8(c.london));
        setDisplayClock(DisplayTzMode::Custom, "Asia/Tokyo");
        EXPECT_EQ(CatalystFeedWindow::timeOfDay(stamp), QString::fromUtf8(c.tokyo));
    }

    // On the wire as painted: the New York desk reads the morning's filing at 08:30.
    setDisplayClock(DisplayTzMode::Exchange, {});
    CatalystFeedWindow panel(nullptr);
    panel.resize(panel.minimumSize());
    panel.onFetched(json(QJsonObject{
        {"events",
         QJsonArray{QJsonObject{
             {"company", "Acme Corp"}, {"ticker", "ACME"}, {"form", "8-K"}, {"time", "2026-12-16T13:30:00Z"}}}}}));
    const QStringList texts = paintedTexts(panel);
    EXPECT_TRUE(texts.contains(QStringLiteral("08:30"))) << texts.join('|').toStdString();
}

// The halts and corporate-action wires stamp New York's wall clock ("09:42:13"): a London or
// Tokyo desk reads the halt at its own hour, four or five hours on as the weeks of one-sided
// clock changes have it, never New York's hour as if it were its own; a stamp that does not
// read as a time is the dash, a word stays as sent.
TEST_F(ScannerPanelRulesTest, AHaltsNewYorkStampReadsOnTheDesksClock) {
    struct ClockBack {
        ~ClockBack() { setDisplayClock(DisplayTzMode::Exchange, {}); }
    } clockBack;
    struct Case {
        QDate day;
        const char* zone; // null: the exchange clock, the trader's default
        const char* halted;
        const char* resumes;
        const char* actionAt;
    };
    const Case cases[] = {
        {QDate(2026, 12, 16), nullptr, "09:42:13", "10:07:13", "08:05"},
        {QDate(2026, 12, 16), "Europe/London", "14:42:13", "15:07:13", "13:05"},
        {QDate(2027, 3, 17), "Europe/London", "13:42:13", "14:07:13", "12:05"},  // New York in summer time
        {QDate(2027, 10, 27), "Europe/London", "14:42:13", "15:07:13", "13:05"}, // both in summer time
        {QDate(2027, 11, 3), "Europe/London", "13:42:13", "14:07:13", "12:05"},  // London back in winter
        {QDate(2027, 11, 10), "Europe/London", "14:42:13", "15:07:13", "13:05"}, // both in winter again
        {QDate(2026, 12, 16), "Asia/Tokyo", "23:42:13", "00:07:13", "22:05"},
    };
    const QByteArray halts = rowsReply(
        "halts", {QJsonObject{{"symbol", "QRXN"},
                              {"reason", "News pending"},
                              {"kind", "NEWS"},
                              {"halt_time", "09:42:13"},
                              {"resume_time", "10:07:13"}},
                  QJsonObject{{"symbol", "BADT"}, {"kind", "VOL"}, {"halt_time", "25:61"}, {"resume_time", "TBD"}}});
    const QByteArray actions =
        rowsReply("rows", {QJsonObject{{"action", "Merger"}, {"company", "Acme"}, {"time", "08:05"}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.day.toString(Qt::ISODate), c.zone ? c.zone : "ET").toStdString());
        fixedNowMsRef() = newYorkMs(c.day, QTime(11, 0));
        setDisplayClock(c.zone ? DisplayTzMode::Custom : DisplayTzMode::Exchange, c.zone ? c.zone : "");
        HaltsWindow haltsPanel(nullptr);
        haltsPanel.resize(haltsPanel.minimumSize());
        haltsPanel.onFetched(halts);
        const QStringList shown = paintedTexts(haltsPanel);
        const QString all = shown.join('|');
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.halted))) << all.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.resumes))) << all.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("TBD"))) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("25:61"))) << all.toStdString();
        if (c.zone)
            EXPECT_FALSE(shown.contains(QStringLiteral("09:42:13"))) << all.toStdString();

        CorpActionsFeedWindow actionsPanel(nullptr);
        actionsPanel.resize(actionsPanel.minimumSize());
        actionsPanel.onFetched(actions);
        const QStringList actionTexts = paintedTexts(actionsPanel);
        EXPECT_TRUE(actionTexts.contains(QString::fromLatin1(c.actionAt))) << actionTexts.join('|').toStdString();
    }
}

// The calendar is asked every six hours; an expiration's day still turns at New York midnight.
// Asked on Thursday at 23:00, Friday's expiration reads "1d"; at 00:30 on Friday it reads
// "today" in the day's colour without a new reply, and the panel repaints itself at midnight.
TEST_F(ScannerPanelRulesTest, ExpirationDaysTurnAtNewYorkMidnight) {
    const QDate thursday(2026, 12, 17);
    fixedNowMsRef() = newYorkMs(thursday, QTime(23, 0));
    OpexWindow panel(nullptr);
    panel.resize(panel.minimumSize());
    panel.onFetched(R"({"events":[{"date":"2026-12-18","label":"Quad witching","kind":"quad","days":1},)"
                    R"({"date":"2027-01-15","label":"Monthly","kind":"monthly","days":29}]})");
    ASSERT_EQ(panel.rowCount(), 2);
    EXPECT_TRUE(panel.dayTurnTimer()->isActive());
    EXPECT_NEAR(panel.dayTurnTimer()->interval(), 3600000, 1000) << "armed for New York midnight";
    struct Step {
        QDate day;
        QTime at;
        const char* friday;
        const char* january;
    };
    const Step steps[] = {
        {thursday, QTime(23, 59), "1d", "29d"},
        {thursday.addDays(1), QTime(0, 30), "today", "28d"},
        {thursday.addDays(3), QTime(9, 0), "-2d", "26d"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at.toString().toStdString());
        fixedNowMsRef() = newYorkMs(s.day, s.at);
        const QStringList texts = paintedTexts(panel);
        EXPECT_TRUE(texts.contains(QString::fromLatin1(s.friday))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QString::fromLatin1(s.january))) << texts.join('|').toStdString();
    }
    // Friday's date in the colour of the day, in the picture.
    fixedNowMsRef() = newYorkMs(thursday.addDays(1), QTime(0, 30));
    panel.markContentDirty();
    panel.ensureContentCache(1.0);
    const QImage picture = panel.contentCache().toImage().convertToFormat(QImage::Format_RGB32);
    const int firstRowTop = 22 + 4 + 15; // below the header and the banner
    EXPECT_GT(pixelsOf(picture, QRect(10, firstRowTop, 88, 19), kAccent, 60), 2);
}

// The trial setbacks' headline counts what the reply counted: a count or mid/late-phase count it
// lacks (left out, null, a text, a fraction) reads as the dash, never "0 TRIALS HALTED" over a
// list of halted trials.
TEST_F(ScannerPanelRulesTest, TrialCountsTheReplyLacksReadAsDashes) {
    const QJsonObject trial{{"date", "2026-12-10"}, {"phase", "P3"}, {"status", "TERMINATED"}, {"sponsor", "Acme Bio"}};
    for (const QJsonValue& gap : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null),
                                  QJsonValue(QStringLiteral("n/a")), QJsonValue(2.5)}) {
        QJsonObject root{{"rows", QJsonArray{trial, trial}}};
        if (!gap.isUndefined()) {
            root.insert("count", gap);
            root.insert("phase_late", gap);
        }
        TrialSetbacksWindow panel(nullptr);
        panel.resize(360, 260);
        panel.onFetched(json(root));
        EXPECT_FALSE(panel.count().has_value());
        testing_support::TextRecorder recorder(panel.width(), panel.height());
        {
            QPainter p(&recorder);
            panel.paintContentOnto(p);
        }
        const QStringList all = recorder.snapshot().all();
        EXPECT_FALSE(all.contains(QStringLiteral("0"))) << all.join('|').toStdString();
        EXPECT_TRUE(all.contains(wire::dash())) << all.join('|').toStdString();
        EXPECT_TRUE(all.join('|').contains(QStringLiteral("\u2014 mid/late-phase"))) << all.join('|').toStdString();
    }
    TrialSetbacksWindow counted(nullptr);
    counted.onFetched(json(QJsonObject{{"rows", QJsonArray{trial}}, {"count", 3}, {"phase_late", 0}}));
    EXPECT_EQ(counted.count(), 3);
    EXPECT_EQ(counted.phaseLate(), 0) << "a count of 0 sent is a count";
}
// A corporate action the service dates by its day alone keeps that day: "2026-12-15" (an
// effective or ex-date sent without a time) was painted as the dash of a time that is no time,
// losing the one date the row had; a stamp of yesterday read as an hour of today. A date that
// is no date stays the dash.
TEST_F(ScannerPanelRulesTest, ACorporateActionDatedByItsDayKeepsTheDay) {
    struct Case {
        const char* time;
        const char* shown;
    };
    const Case cases[] = {
        {"2026-12-15", "Dec 15"},
        {"2027-01-04", "Jan 4"},
        {"2026-13-45", "\u2014"},
        {"09:30", "09:30"},
        // Stamped on another of the desk's days: that day, not an hour read as this morning's.
        {"2026-12-15T16:05:00-05:00", "Dec 15"},
        {"2026-12-16T04:30:00Z", "Dec 15"}, // the UTC date is the 16th, New York's the 15th
        {"2026-12-16T07:30:00-05:00", "07:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        CorpActionsFeedWindow panel(nullptr);
        panel.resize(panel.minimumSize());
        panel.onFetched(QStringLiteral(R"({"rows":[{"time":"%1","symbol":"XYZ","company":"XYZ Holdings",)"
                                       R"("action":"1:10 reverse split","kind":"revsplit"}]})")
                            .arg(QLatin1String(c.time))
                            .toUtf8());
        const QStringList texts = paintedTexts(panel);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.shown))) << texts.join('|').toStdString();
    }
}
