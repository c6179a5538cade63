// The macro sheet: what a reply gives a row and what it refuses, the shared labels, the walk of a
// series sheet against a real loopback service (one request at a time in row order, failures and
// refusals moving on, a stale reply keeping the old values, one retry 90 s later, a show starting
// again), a bulk sheet's waiting and failed states, and the picture: the columns a width admits,
// the rows that fit, the change cells, the section banners, the header and the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Deadlines.h"
#include "PaintedCaptionFit.h"
#include "StandinDocuments.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/macro/MacroSheetWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"
#include "selftest/ShotWork.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

constexpr int64_t kSheetNowMs = 1786492800000; // 2026-08-12 00:00 UTC

using SeriesDef = MacroSheetWindow::SeriesDef;

class MacroSheet : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = kSheetNowMs; }
    void TearDown() override {
        fixedNowMsRef() = 0;
        qunsetenv("QUORVANE_MACROSHEETSHOT");
    }
};

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QJsonObject live(double value, QJsonObject more = {}) {
    more.insert("value", value);
    more.insert("data_state", "live");
    return more;
}

QList<SeriesDef> series(int n, const QString& group = QStringLiteral("G")) {
    QList<SeriesDef> defs;
    for (int i = 0; i < n; ++i)
        defs.append({group, QStringLiteral("Series %1").arg(i), QStringLiteral("/api/panels/s%1").arg(i),
                     QStringLiteral("key%1").arg(i)});
    return defs;
}

// One reply for each row of a hidden series sheet, in order.
void feed(MacroSheetWindow& sheet, const QList<QByteArray>& replies) {
    for (const QByteArray& r : replies)
        sheet.onFetched(r);
}

QStringList captions(QWidget* panel) { return recordedTexts(panel).all(); }

QColor penOf(QWidget* panel, const QString& text) {
    const testing_support::RecordedTexts texts = recordedTexts(panel);
    const testing_support::RecordedText* t = texts.find(text);
    return t ? t->colour : QColor();
}

} // namespace

TEST_F(MacroSheet, AReplyIsTakenOnlyWhenLiveWithANumberAndARefusalKeepsTheLastValues) {
    MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(1));
    sheet.onFetched(json(live(4.2, {{"prefix", "$"}, {"suffix", "%"}, {"decimals", 2}, {"mom", 0.1}})));
    ASSERT_TRUE(sheet.rows()[0].hasData);
    EXPECT_DOUBLE_EQ(sheet.rows()[0].value, 4.2);
    EXPECT_EQ(sheet.rows()[0].decimals, 2);
    EXPECT_TRUE(sheet.rows()[0].mom.has_value());
    EXPECT_FALSE(sheet.rows()[0].yoyPct.has_value());

    const QByteArray refused[] = {json(QJsonObject{{"value", 5.0}, {"data_state", "stale"}}),
                                  json(QJsonObject{{"value", "5.0"}, {"data_state", "live"}}),
                                  "{}",
                                  "not json",
                                  "[1]",
                                  json(QJsonObject{{"rows", QJsonArray{live(9)}}})};
    for (const QByteArray& body : refused) {
        SCOPED_TRACE(body.toStdString());
        MacroSheetWindow fresh(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(1));
        fresh.onFetched(body);
        EXPECT_FALSE(fresh.rows()[0].hasData);
        EXPECT_EQ(fresh.rows()[0].error, QStringLiteral("no data"));
        EXPECT_EQ(fresh.failedCount(), 1);
    }
}

TEST_F(MacroSheet, DecimalsFromTheServiceAreClampedBeforeAnyFormatting) {
    MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(4));
    feed(sheet, {json(live(1234.5, {{"prefix", "$"}, {"decimals", 2}})), json(live(1234.4, {{"decimals", -2}})),
                 json(live(1234.5, {{"decimals", 2.5}})), json(live(1.5, {{"decimals", 1e9}}))});
    EXPECT_EQ(sheet.fmtValue(sheet.rows()[0], sheet.rows()[0].value), QStringLiteral("$1,234.50"));
    EXPECT_EQ(sheet.fmtValue(sheet.rows()[1], sheet.rows()[1].value), QStringLiteral("1,234"));
    EXPECT_EQ(sheet.fmtValue(sheet.rows()[2], sheet.rows()[2].value), QStringLiteral("1,234.5"));
    EXPECT_EQ(sheet.rows()[3].decimals, 10);
    EXPECT_EQ(sheet.fmtValue(sheet.rows()[3], -1.5), QStringLiteral("-1.5000000000"));
    sheet.resize(1000, 400);
    EXPECT_FALSE(picture(&sheet).isNull()) << "a huge decimals request still paints";
}

TEST_F(MacroSheet, RangeAndAverageLabelsAreSharedUntilTwoRowsDisagree) {
    MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("/api/panels/t"));
    const auto table = [](const char* second) {
        return json(QJsonObject{{"rows", QJsonArray{live(1, {{"range_label", "5Y"}, {"avg_label", "3M AVG"}}),
                                                    live(2, {{"range_label", second}})}}});
    };
    sheet.onFetched(table("5Y"));
    EXPECT_EQ(sheet.commonRangeLabel(), QStringLiteral("5Y"));
    EXPECT_EQ(sheet.commonAvgLabel(), QStringLiteral("3M AVG"));
    sheet.onFetched(table("10Y"));
    EXPECT_TRUE(sheet.commonRangeLabel().isEmpty());
    // Once mixed, rows that agree again do not bring the label back.
    sheet.onFetched(table("5Y"));
    EXPECT_TRUE(sheet.commonRangeLabel().isEmpty());
    EXPECT_EQ(sheet.commonAvgLabel(), QStringLiteral("3M AVG"));
}

// A bulk table answering a series row's path is a refused reply for that row; the row keeps its
// path and panel key, so a click still asks for the row's own panel.
TEST_F(MacroSheet, ARowsDocumentInASeriesSheetIsARefusedRowThatStillOpensItsPanel) {
    MacroSheetWindow sheet(nullptr, QStringLiteral("OIL"), QStringLiteral("EIA"), series(2));
    feed(sheet, {json(QJsonObject{{"rows", QJsonArray{live(1), live(2), live(3)}}}), json(live(7))});
    ASSERT_EQ(sheet.rows().size(), 2) << "the series' rows are not replaced";
    EXPECT_FALSE(sheet.rows()[0].hasData);
    EXPECT_EQ(sheet.rows()[0].error, QStringLiteral("no data"));
    EXPECT_EQ(sheet.rows()[0].path, QStringLiteral("/api/panels/s0"));
    EXPECT_EQ(sheet.rows()[0].panelKey, QStringLiteral("key0"));
    EXPECT_TRUE(sheet.rows()[1].hasData);

    sheet.resize(900, 400);
    picture(&sheet);
    QSignalSpy asked(&sheet, &MacroSheetWindow::seriesActivated);
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, sheet.rowRects()[0].center());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("key0"));
}

TEST_F(MacroSheet, ABulkSheetSaysLoadingThenFeedUnavailableWhenItsFirstFetchFails) {
    MacroSheetWindow sheet(nullptr, QStringLiteral("US LABOR"), QStringLiteral("BLS"),
                           QStringLiteral("/api/panels/bls-labor-table"));
    sheet.resize(900, 400);
    EXPECT_TRUE(paints(&sheet, QStringLiteral("LOADING")));
    EXPECT_FALSE(paints(&sheet, QStringLiteral("NO VINTAGE")));
    EXPECT_EQ(penOf(&sheet, QStringLiteral("LOADING")), kTextMuted);

    sheet.onFetchFailed(QStringLiteral("Connection refused"));
    EXPECT_TRUE(paints(&sheet, QStringLiteral("FEED UNAVAILABLE")));
    EXPECT_TRUE(paints(&sheet, QStringLiteral("Couldn't reach the data feed")));
    EXPECT_FALSE(paints(&sheet, QStringLiteral("NO VINTAGE")));
    EXPECT_EQ(penOf(&sheet, QStringLiteral("FEED UNAVAILABLE")), kLedOffline);
    EXPECT_TRUE(sheet.retryTimer()->isActive());
    EXPECT_EQ(sheet.retryTimer()->interval(), MacroSheetWindow::kRetryMs);

    // A document without rows is no table either.
    MacroSheetWindow other(nullptr, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("/api/panels/x"));
    other.resize(900, 400);
    other.onFetched(json(live(3)));
    EXPECT_TRUE(other.rows().isEmpty());
    EXPECT_TRUE(paints(&other, QStringLiteral("FEED UNAVAILABLE")));

    // Rows arrive; an empty table later keeps them and stamps the time; a failure keeps them too.
    sheet.onFetched(json(QJsonObject{{"rows", QJsonArray{live(1, {{"group", "A"}, {"label", "One"}}),
                                                         live(2, {{"group", "A"}, {"label", "Two"}})}}}));
    ASSERT_EQ(sheet.rows().size(), 2);
    EXPECT_EQ(sheet.rows()[1].label, QStringLiteral("Two"));
    EXPECT_TRUE(sheet.rows()[1].path.isEmpty());
    fixedNowMsRef() += 60000;
    sheet.onFetched(json(QJsonObject{{"rows", QJsonArray{}}}));
    EXPECT_EQ(sheet.rows().size(), 2);
    EXPECT_EQ(sheet.fetchedAtMs(), fixedNowMsRef());
    sheet.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_TRUE(paints(&sheet, QStringLiteral("One")));
    EXPECT_TRUE(paints(&sheet, QStringLiteral("2 DOWN")));
}

TEST_F(MacroSheet, AClickAfterABulkReplyShrankTheRowsStaysInBounds) {
    MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("/api/panels/x"));
    sheet.resize(900, 400);
    QJsonArray five;
    for (int i = 0; i < 5; ++i)
        five.append(live(i, {{"label", QStringLiteral("Row %1").arg(i)}}));
    sheet.onFetched(json(QJsonObject{{"rows", five}}));
    sheet.show();
    QTest::qWaitForWindowExposed(&sheet);
    picture(&sheet);
    const QPoint fourth = sheet.rowRects()[3].center();
    QTest::mouseMove(&sheet, fourth);
    EXPECT_EQ(sheet.hoverRow(), 3);
    sheet.onFetched(json(QJsonObject{{"rows", QJsonArray{live(1), live(2)}}}));
    QSignalSpy asked(&sheet, &MacroSheetWindow::seriesActivated);
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, fourth); // the rectangles are still the old five
    QTest::mouseMove(&sheet, fourth + QPoint(1, 0));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(picture(&sheet).isNull());
}

TEST_F(MacroSheet, AsOfIsAdmittedFromFourHundredSixteenPixels) {
    for (const int width : {415, 416}) {
        MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(1));
        sheet.onFetched(json(live(1.5, {{"as_of", "2026-08-01"}})));
        // Narrower than a docked sheet may be, to see the rule at its edge.
        sheet.setMinimumSize(0, 0);
        sheet.resize(width, 300);
        EXPECT_EQ(captions(&sheet).contains(QStringLiteral("AS OF")), width == 416) << width;
    }
}

TEST_F(MacroSheet, RowsThatDoNotFitAreCountedInTheLegend) {
    MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(60));
    QList<QByteArray> replies;
    for (int i = 0; i < 60; ++i)
        replies << json(live(i));
    feed(sheet, replies);
    sheet.resize(700, 300);
    recordedTexts(&sheet);
    // 22 header, 3 + 14 captions, one 15 px banner, rows of 17 until y + 17 > 268.
    EXPECT_EQ(sheet.paintedCount(), 12);
    EXPECT_TRUE(recordedTexts(&sheet).says(QStringLiteral("showing 12/60")));
    EXPECT_TRUE(sheet.rowRects()[12].isNull());
    EXPECT_FALSE(sheet.rowRects()[11].isNull());
}

TEST_F(MacroSheet, ChangeCellsSectionsAndTheHeader) {
    const QJsonArray dates{"2026-01-01", "2026-02-01", "2026-03-01", "2026-04-01",
                           "2026-05-01", "2026-06-01", "2026-07-01"};
    const auto history = [&](double first, double last) {
        QJsonArray a;
        for (int i = 0; i < 7; ++i)
            a.append(first + (last - first) * i / 6.0);
        return a;
    };
    QList<SeriesDef> defs = series(2, QStringLiteral("PRICES"));
    defs.append({QStringLiteral("FLOWS"), QStringLiteral("Flow"), QStringLiteral("/x"), {}});
    defs.append({QStringLiteral("FLOWS"), QStringLiteral("Stock"), QStringLiteral("/y"), {}});
    defs.append({QStringLiteral("FLOWS"), QStringLiteral("Missing"), QStringLiteral("/z"), {}});
    MacroSheetWindow sheet(nullptr, QStringLiteral("DESK"), QStringLiteral("EIA"), defs);
    feed(sheet, {json(live(4.1, {{"suffix", "%"},
                                 {"mom_str", "MoM"},
                                 {"as_of", "2026-07-01"},
                                 {"spark", history(3.9, 4.0)},
                                 {"spark_dates", dates}})),
                 json(live(3.0, {{"suffix", "%"},
                                 {"mom_str", "MoM"},
                                 {"as_of", "2026-07-01"},
                                 {"spark", history(48.3, 48.3)},
                                 {"spark_dates", dates}})),
                 json(live(12001, {{"mom", 1},
                                   {"sub", "Quarterly"},
                                   {"as_of", "2026-07-01"},
                                   {"spark", history(100, 1)},
                                   {"spark_dates", dates}})),
                 json(live(223.4, {{"suffix", "K"},
                                   {"sub", "Monthly"},
                                   {"as_of", "2026-04-01"},
                                   {"spark", history(50, 100)},
                                   {"spark_dates", dates}}))});
    sheet.onFetchFailed(QStringLiteral("unavailable"));
    sheet.resize(1200, 400);
    const testing_support::RecordedTexts texts = recordedTexts(&sheet);
    // The first section's loaded rows agree on "%" and monthly: one banner says so.
    EXPECT_TRUE(texts.says(QStringLiteral("PRICES   \u00b7   %   \u00b7   monthly")));
    EXPECT_TRUE(texts.says(QStringLiteral("FLOWS"))) << texts.all().join('|').toStdString();
    EXPECT_FALSE(texts.says(QStringLiteral("FLOWS   \u00b7"))) << "the second section's units differ";
    // Points in a "%" section; 12 000 % as >9999; and a row's failure beside its label.
    EXPECT_TRUE(texts.contains(QStringLiteral("+0.1pp")));
    EXPECT_TRUE(texts.contains(QString(QChar(0x2212)) + QStringLiteral("45.3pp")));
    EXPECT_TRUE(texts.contains(QStringLiteral("+>9999%"))) << texts.all().join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("   unavailable")));
    EXPECT_EQ(penOf(&sheet, QStringLiteral("   unavailable")), kLedOffline);
    // Header: the latest vintage, one overdue (April, monthly, 133 days), one down, amber LED.
    EXPECT_TRUE(texts.says(QStringLiteral("LATEST 1 JUL \u00b7 1 OVERDUE \u00b7 1 DOWN")))
        << texts.all().join('|').toStdString();
}

// A month without a print (null, or FRED's ".") three months back: the 3M cell of a rate row has
// no change to show, never the whole rate counted from a 0 standing in for the gap; the other
// horizons keep theirs.
TEST_F(MacroSheet, AChangeFromAMonthWithoutAPrintIsNotShown) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QJsonValue gaps[] = {QJsonValue(QJsonValue::Null), QStringLiteral(".")};
    for (int i = 0; i < 2; ++i) {
        QJsonArray spark, dates;
        const double prints[] = {2.6, 2.7, 2.8, 0, 2.85, 2.9, 3.0};
        for (int m = 0; m < 7; ++m) {
            spark.append(m == 3 ? gaps[i] : QJsonValue(prints[m]));
            dates.append(QDate(2026, 1 + m, 1).toString(Qt::ISODate));
        }
        backend.service.setReply(QStringLiteral("/api/panels/s%1").arg(i),
                                 testkit::HttpReply::json(json(live(3.0, {{"suffix", "%"},
                                                                          {"as_of", "2026-07-01"},
                                                                          {"spark", spark},
                                                                          {"spark_dates", dates}}))));
    }
    MacroSheetWindow sheet(nullptr, QStringLiteral("PRICES"), QStringLiteral("BLS"), series(2));
    sheet.resize(1200, 400);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.cursor() == 2 && sheet.fetchedAtMs() > 0; }, testkit::kMustHappenMs));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const MacroSheetWindow::Row& row = sheet.rows()[i];
        ASSERT_TRUE(row.hasData);
        ASSERT_TRUE(MacroSheetWindow::changeOver(row, 1));
        EXPECT_NEAR(MacroSheetWindow::changeOver(row, 1)->value, 0.1, 1e-9);
        EXPECT_FALSE(MacroSheetWindow::changeOver(row, 3)) << "April has no print";
        ASSERT_TRUE(MacroSheetWindow::changeOver(row, 6));
        EXPECT_NEAR(MacroSheetWindow::changeOver(row, 6)->value, 0.4, 1e-9);
    }
    const QStringList texts = captions(&sheet);
    EXPECT_EQ(texts.count(QStringLiteral("+0.1pp")), 2) << texts.join('|').toStdString();
    EXPECT_EQ(texts.count(QStringLiteral("+0.4pp")), 2);
    EXPECT_FALSE(texts.contains(QStringLiteral("+3.0pp"))) << "a change counted from 0";
}

// A goods deficit that widens from $50B to $60B in a month fell by a fifth of its size: its
// percent cells read -20 % in red, as its change in dollars does, never +20 % in green, and a
// surplus that grows keeps its +20 %. Both the %Δ against the prior print and the 1M, 3M and 6M
// changes counted from the history, from the freight and trade table the service sends.
TEST_F(MacroSheet, APercentChangeOfADeficitHasTheSignOfItsChange) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const auto row = [](const char* label, const QList<double>& prints) {
        QJsonArray spark, dates;
        for (int m = 0; m < prints.size(); ++m) {
            spark.append(prints[m]);
            dates.append(QDate(2026, 1 + m, 1).toString(Qt::ISODate));
        }
        return live(prints.last(), {{"group", "TRADE"},
                                    {"label", label},
                                    {"prefix", "$"},
                                    {"suffix", "B"},
                                    {"mom", prints.last() - prints[prints.size() - 2]},
                                    {"mom_str", "MoM"},
                                    {"as_of", "2026-07-01"},
                                    {"spark", spark},
                                    {"spark_dates", dates}});
    };
    backend.service.setReply(
        QStringLiteral("/api/panels/freight-trade-table"),
        testkit::HttpReply::json(json(QJsonObject{
            {"rows", QJsonArray{row("Goods balance", {-40, -42, -44, -46, -48, -50, -60}),
                                row("Services balance", {40, 42, 44, 46, 48, 50, 60})}}})));
    MacroSheetWindow sheet(nullptr, QStringLiteral("FREIGHT & TRADE"), QStringLiteral("BTS \u00b7 BLS \u00b7 FRED"),
                           QStringLiteral("/api/panels/freight-trade-table"));
    sheet.resize(1200, 400);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.fetchedAtMs() > 0; }, testkit::kMustHappenMs));
    ASSERT_EQ(sheet.rows().size(), 2);
    // An independent count: (now - then) / |then|.
    const struct {
        int months;
        double deficit;
        double surplus;
    } horizons[] = {{1, (-60.0 + 50) / 50 * 100, (60.0 - 50) / 50 * 100},
                    {3, (-60.0 + 46) / 46 * 100, (60.0 - 46) / 46 * 100},
                    {6, (-60.0 + 40) / 40 * 100, (60.0 - 40) / 40 * 100}};
    for (const auto& h : horizons) {
        SCOPED_TRACE(h.months);
        const auto deficit = MacroSheetWindow::changeOver(sheet.rows()[0], h.months);
        const auto surplus = MacroSheetWindow::changeOver(sheet.rows()[1], h.months);
        ASSERT_TRUE(deficit && surplus);
        EXPECT_FALSE(deficit->points);
        EXPECT_NEAR(deficit->value, h.deficit, 1e-9);
        EXPECT_NEAR(surplus->value, h.surplus, 1e-9);
    }
    const testing_support::RecordedTexts texts = recordedTexts(&sheet);
    const QString minus(QChar(0x2212));
    for (const QString& cell : {minus + QStringLiteral("20.0%"), minus + QStringLiteral("30.4%"),
                                minus + QStringLiteral("50.0%"), QStringLiteral("+20.0%"), QStringLiteral("+30.4%")}) {
        SCOPED_TRACE(cell.toStdString());
        const testing_support::RecordedText* painted = texts.find(cell);
        ASSERT_NE(painted, nullptr) << texts.all().join('|').toStdString();
        EXPECT_EQ(painted->colour, cell.startsWith(minus) ? kShort : kLong);
    }
    // The %Δ against the prior print and the 1M change are the same -20 % for the deficit.
    EXPECT_EQ(texts.all().count(minus + QStringLiteral("20.0%")), 2) << texts.all().join('|').toStdString();
    EXPECT_EQ(texts.all().count(QStringLiteral("+20.0%")), 2);
}

TEST_F(MacroSheet, HoverShowsARowsDetailAndLeavingBringsTheSummaryBack) {
    MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("Census"), series(2));
    feed(sheet,
         {json(live(
              5, {{"sub", "Monthly, SA"}, {"avg", 4.5}, {"range_lo", 1.0}, {"range_hi", 9.0}, {"as_of", "2026-07"}})),
          "{}"});
    sheet.resize(900, 300);
    sheet.show();
    QTest::qWaitForWindowExposed(&sheet);
    picture(&sheet);
    EXPECT_TRUE(recordedTexts(&sheet).says(QStringLiteral("2 series \u00b7 Census")));
    QTest::mouseMove(&sheet, sheet.rowRects()[1].center());
    EXPECT_TRUE(recordedTexts(&sheet).says(QStringLiteral("2 series \u00b7 Census"))) << "a row without data";
    QTest::mouseMove(&sheet, sheet.rowRects()[0].center());
    EXPECT_TRUE(recordedTexts(&sheet).says(
        QStringLiteral("Series 0  \u00b7  Monthly, SA  \u00b7  AVG 4.5  \u00b7  range 1.0\u20139.0")))
        << recordedTexts(&sheet).all().join('|').toStdString();
    EXPECT_TRUE(recordedTexts(&sheet).says(QStringLiteral("as of 2026-07")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&sheet, &leave);
    EXPECT_EQ(sheet.hoverRow(), -1);
}

TEST_F(MacroSheet, TheOilDeskAndTheEuroBoardLists) {
    const QList<SeriesDef> oil = MacroSheetWindow::oilDesk();
    ASSERT_EQ(oil.size(), 11);
    QStringList groups;
    for (const SeriesDef& d : oil)
        if (groups.isEmpty() || groups.last() != d.group)
            groups << d.group;
    EXPECT_EQ(groups, (QStringList{"CRUDE SUPPLY", "STOCKS", "REFINED OUTPUT", "PRICES"}));
    EXPECT_EQ(oil[8].label, QStringLiteral("Henry Hub gas"));
    EXPECT_EQ(oil[8].panelKey, QStringLiteral("natgasPrice"));
    const QList<SeriesDef> fx = MacroSheetWindow::fxCrossBoard();
    ASSERT_EQ(fx.size(), 12);
    EXPECT_EQ(fx[10].label, QStringLiteral("ZAR"));
    EXPECT_EQ(fx[11].label, QStringLiteral("TRY"));
    EXPECT_EQ(fx[2].path, QStringLiteral("/api/panels/eur-jpy"));
    EXPECT_EQ(fx[2].panelKey, QStringLiteral("fxEurJpy"));
    for (const SeriesDef& d : fx)
        EXPECT_EQ(d.group, QStringLiteral("EUR CROSSES"));
}

// The sheet in the trader's language, set back to English however the case ends.
class MacroSheetInLocale : public MacroSheet {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        MacroSheet::TearDown();
    }
};

// Columns of the caption row that hold ink in the caption band: anything off the card colour.
bool inkInColumn(const QImage& image, int x, int top, int bottom) {
    const QRgb card = kBgCard.rgb();
    for (int y = top; y <= bottom; ++y) {
        const QRgb c = image.pixel(x, y);
        if (std::abs(qRed(c) - qRed(card)) + std::abs(qGreen(c) - qGreen(card)) + std::abs(qBlue(c) - qBlue(card)) > 60)
            return true;
    }
    return false;
}

TEST_F(MacroSheetInLocale, TheCadenceCaptionAndThePriorChangeCaptionKeepToTheirCells) {
    // The cells are those of the English sheet, whose short FQ is centred in its 24-pixel cell
    // and whose prior-change cell (68 pixels, right-aligned) begins where it ends, grown where a
    // language's caption needs more (a pixel clear of each edge), so found in each language from
    // the prior-change caption's right end. A centred caption cut by its cell leaves ink at both
    // of its edges, a right-aligned one at its left edge; two captions that run together leave
    // no blank column between them.
    const auto sheetPicture = [](testing_support::RecordedTexts* texts) {
        auto sheet = std::make_unique<MacroSheetWindow>(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(1));
        sheet->onFetched(json(live(4.2, {{"mom", 0.1}, {"as_of", "2026-08-01"}})));
        sheet->resize(1200, 300);
        if (texts)
            *texts = recordedTexts(sheet.get());
        return picture(sheet.get());
    };
    const auto cellOf = [](const testing_support::RecordedText& caption, int usual) {
        return std::max(usual, int(std::ceil(caption.width)) + 2);
    };

    for (const char* code : {"en", "de", "ja", "ar"}) {
        setCurrentLocale(QString::fromLatin1(code));
        testing_support::RecordedTexts texts;
        QImage shown = sheetPicture(&texts);
        if (qEnvironmentVariableIsSet("QUORVANE_I18N_SHOT_DIR"))
            shown.save(qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR") +
                       QStringLiteral("/macro-sheet-%1.png").arg(code));
        // An Arabic desk reads the sheet from the right, every cell mirrored: seen in a mirror,
        // its cells stand where the English sheet's do.
        if (QLatin1String(code) == QLatin1String("ar")) {
            shown = shown.mirrored(true, false);
            QList<testing_support::RecordedText> runs = texts.texts();
            for (testing_support::RecordedText& t : runs)
                t.pos.setX(shown.width() - t.pos.x() - t.width);
            texts = testing_support::RecordedTexts(runs);
        }
        const testing_support::RecordedText* fq = texts.find(tr_("FQ"));
        const testing_support::RecordedText* pct = texts.find(QStringLiteral("%\u0394"));
        ASSERT_TRUE(fq) << code << ": the cadence caption is drawn whole: " << texts.all().join('|').toStdString();
        ASSERT_TRUE(pct) << texts.all().join('|').toStdString();
        // The prior-change caption lies between the two, one run per script or direction.
        double priorLeft = pct->pos.x(), priorRightEnd = fq->pos.x() + fq->width;
        QString priorText;
        for (const testing_support::RecordedText& t : texts.texts()) {
            if (std::fabs(t.pos.y() - fq->pos.y()) > 0.5 || t.pos.x() <= fq->pos.x() || t.pos.x() >= pct->pos.x())
                continue;
            priorLeft = std::min(priorLeft, t.pos.x());
            priorRightEnd = std::max(priorRightEnd, t.pos.x() + t.width);
            priorText += t.text;
        }
        ASSERT_FALSE(priorText.trimmed().isEmpty()) << code << ": the prior-change caption is drawn";
        EXPECT_FALSE(priorText.contains(QChar(0x2026))) << code << ": the prior-change caption is elided";
        testing_support::RecordedText prior;
        prior.width = priorRightEnd - priorLeft;
        const int priorRight = int(std::lround(priorRightEnd));
        const int shared = priorRight - cellOf(prior, 68), fqLeft = shared - cellOf(*fq, 24);
        const QFontMetricsF metrics(fq->font);
        const int top = int(fq->pos.y() - metrics.ascent()), bottom = int(fq->pos.y() + metrics.descent()) - 1;
        const auto ink = [&](int x) { return inkInColumn(shown, x, top, bottom); };
        int fqInkRight = -1, priorInkLeft = -1;
        for (int x = fqLeft; x < shared; ++x)
            fqInkRight = ink(x) ? x : fqInkRight;
        for (int x = priorRight - 1; x >= shared; --x)
            priorInkLeft = ink(x) ? x : priorInkLeft;
        ASSERT_GE(fqInkRight, 0) << code << ": the cadence caption is drawn";
        ASSERT_GE(priorInkLeft, 0) << code << ": the prior-change caption is drawn";
        EXPECT_FALSE(ink(fqLeft) && ink(shared - 1)) << code << ": the cadence caption is cut by its cell";
        EXPECT_FALSE(ink(shared)) << code << ": the prior-change caption is cut at its left";
        EXPECT_GE(priorInkLeft - fqInkRight - 1, 2)
            << code << ": the cadence caption runs into the prior-change caption";
    }
}

TEST_F(MacroSheetInLocale, TheOilDesksStocksAreInventoriesAndItsLoadingCountIsTranslated) {
    MacroSheetWindow sheet(nullptr, QStringLiteral("OIL DESK"), QStringLiteral("EIA"), MacroSheetWindow::oilDesk());
    sheet.resize(900, 420);
    const struct {
        const char* code;
        const char* stocks;
        const char* equities; // the word for shares, which the banner must not say
        const char* loading;
    } cases[] = {
        {"de", "BESTÄNDE", "AKTIEN", "LADE 0/11"},
        {"ar", "المخزونات", "الأسهم", nullptr},
        {"ja", "在庫", "株式", "読み込み中 0/11"},
        {"en", "STOCKS", nullptr, "LOADING 0/11"},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        const testing_support::RecordedTexts texts = recordedTexts(&sheet);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.stocks))) << c.code << ": " << texts.all().join('|').toStdString();
        if (c.equities)
            EXPECT_FALSE(texts.says(QString::fromUtf8(c.equities))) << c.code;
        // Right-to-left runs are recorded in the order they are laid, so the Arabic count is
        // not read back as one text.
        if (c.loading)
            EXPECT_TRUE(texts.says(QString::fromUtf8(c.loading))) << c.code << ": " << texts.all().join('|').toStdString();
    }
}

// The boards of economies name their rows as the trader's press writes them: the stand-in's
// emerging-markets and euro-members tables in Japanese and Arabic.
TEST_F(MacroSheetInLocale, TheBoardsOfEconomiesNameTheirCountriesInTheTradersLanguage) {
    const struct {
        const char* path;
        const char* code;
        const char* sent;
        const char* shown;
    } cases[] = {
        {"/api/panels/em-macro-table", "ja", "Indonesia", "インドネシア"},
        {"/api/panels/em-macro-table", "ar", "South Africa", "جنوب أفريقيا"},
        {"/api/panels/eurostat-euro-table", "ja", "Netherlands", "オランダ"},
        {"/api/panels/eurostat-euro-table", "ar", "Greece", "اليونان"},
        {"/api/panels/imf-sovereign-table", "ja", "United States", "米国"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), QLatin1String(c.path));
        sheet.onFetched(*standin::macroDocumentFor(QLatin1String(c.path), {7, kSheetNowMs}));
        sheet.resize(1100, 520);
        const testing_support::RecordedTexts texts = recordedTexts(&sheet);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.shown))) << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.contains(QString::fromUtf8(c.sent))) << texts.all().join('|').toStdString();
    }
}

// A section banner joins the group's head, the unit and the cadence, each translated: in French
// the rates board's bills read as the desks say them, and the joined banner is not looked up
// again as a text of its own (it has no row; the lookup would count it as missing).
TEST_F(MacroSheetInLocale, ASectionBannerIsJoinedFromTranslationsAndNotLookedUpAgain) {
    testkit::Sandbox sandbox;
    const QString misses = sandbox.path(QStringLiteral("misses.txt"));
    sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("fr"));
    QList<SeriesDef> defs = series(2, QStringLiteral("BILLS"));
    defs.append({QStringLiteral("WHEAT"), QStringLiteral("Series 2"), QStringLiteral("/w"), QStringLiteral("key2")});
    MacroSheetWindow sheet(nullptr, QStringLiteral("RATES"), QStringLiteral("S"), defs);
    const QJsonArray dates{"2026-01-01", "2026-02-01", "2026-03-01", "2026-04-01",
                           "2026-05-01", "2026-06-01", "2026-07-01"};
    const QJsonArray spark{3.9, 3.9, 4.0, 4.0, 4.1, 4.0, 4.1};
    for (int i = 0; i < 3; ++i)
        sheet.onFetched(json(live(4.1 + i, {{"suffix", "%"},
                                            {"mom_str", "MoM"},
                                            {"as_of", "2026-07-01"},
                                            {"spark", spark},
                                            {"spark_dates", dates}})));
    sheet.resize(1200, 400);
    const testing_support::RecordedTexts texts = recordedTexts(&sheet);
    EXPECT_TRUE(texts.says(QStringLiteral("BONS DU TR\u00c9SOR   \u00b7   %   \u00b7   mensuel")))
        << texts.all().join('|').toStdString();
    EXPECT_TRUE(texts.says(QStringLiteral("BL\u00c9   \u00b7   %   \u00b7   mensuel"))) << texts.all().join('|').toStdString();
    EXPECT_EQ(testkit::Sandbox::readFile(misses).toStdString(), std::string()) << "looked up without a row";
    i18n_testing::resetProcessState();
}

// The walk of a series sheet against a real service: one request at a time, in row order.
TEST_F(MacroSheet, TheWalkAsksOneRowAtATimeInOrderAndRetriesOnceAfterFailures) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    backend.service.setReply(QStringLiteral("/api/panels/s0"), testkit::HttpReply::json(json(live(1))));
    backend.service.setReply(QStringLiteral("/api/panels/s1"),
                             testkit::HttpReply::json(json(QJsonObject{{"value", 2}, {"data_state", "stale"}})));
    backend.service.setReply(QStringLiteral("/api/panels/s2"), testkit::HttpReply::json(R"({"error":"x"})", 404));
    backend.service.setReply(QStringLiteral("/api/panels/s3"), testkit::HttpReply::json(json(live(4))));
    MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(4));
    shortRetries(&sheet);
    sheet.resize(900, 300);
    // Never more than one request on the wire while the walk runs.
    int most = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        int open = 0;
        for (const QNetworkReply* reply : sheet.findChildren<QNetworkReply*>())
            open += reply->isFinished() ? 0 : 1;
        most = std::max(most, open);
    });
    watch.start(1);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.cursor() == 4 && sheet.fetchedAtMs() > 0; }, 10000));
    watch.stop();
    EXPECT_LE(most, 1);
    QStringList order;
    for (const testkit::HttpRequestRecord& r : backend.service.requests())
        order << r.target;
    EXPECT_EQ(order, (QStringList{"/api/panels/s0", "/api/panels/s1", "/api/panels/s2", "/api/panels/s3"}));
    EXPECT_TRUE(sheet.rows()[0].hasData);
    EXPECT_EQ(sheet.rows()[1].error, QStringLiteral("no data"));
    EXPECT_FALSE(sheet.rows()[2].error.isEmpty());
    EXPECT_TRUE(sheet.rows()[3].hasData);
    EXPECT_EQ(sheet.failedCount(), 2);
    EXPECT_TRUE(sheet.retryTimer()->isActive()) << "a pass with failures asks again in 90 s";
    EXPECT_TRUE(sheet.retryTimer()->isSingleShot());

    // The retry: the stale reply keeps row 0's values, and the pass is walked again once.
    backend.service.setReply(QStringLiteral("/api/panels/s0"),
                             testkit::HttpReply::json(json(QJsonObject{{"value", 99}, {"data_state", "stale"}})));
    QMetaObject::invokeMethod(const_cast<QTimer*>(sheet.retryTimer()), "timeout", Qt::DirectConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.service.requests().size() == 8 && sheet.cursor() == 4; }, 10000));
    EXPECT_DOUBLE_EQ(sheet.rows()[0].value, 1) << "a stale reply keeps the old values";
    EXPECT_EQ(sheet.rows()[0].error, QStringLiteral("no data"));

    // Hidden, the six-hour timer asks nothing; a show walks from the first row again.
    sheet.hide();
    sheet.refresh();
    EXPECT_FALSE(requestOnTheWire(&sheet));
    EXPECT_EQ(backend.service.requests().size(), 8);
    sheet.show();
    ASSERT_TRUE(backend.service.waitForRequests(9));
    EXPECT_EQ(backend.service.requests()[8].target, QStringLiteral("/api/panels/s0"));
}

TEST_F(MacroSheet, AScreenshotRunAsksNothing) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    qputenv("QUORVANE_MACROSHEETSHOT", "shot.png");
    MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(3));
    sheet.show();
    // A show asks at once what it asks.
    EXPECT_FALSE(requestOnTheWire(&sheet));
    EXPECT_TRUE(backend.service.requests().isEmpty());
}

// In a panel screenshot the sheet's whole pass is work the shot waits for, not only its first
// answer: it ends when the walk passes the last row, saying what it came to.
TEST_F(MacroSheet, AScreenshotWaitsForTheWholeWalk) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    for (int i = 0; i < 3; ++i)
        backend.service.setReply(QStringLiteral("/api/panels/s%1").arg(i),
                                 testkit::HttpReply::json(i == 1 ? QByteArray("{}") : json(live(i))));
    qputenv("QUORVANE_PANELSHOT", "shot.png");
    MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(3));
    EXPECT_TRUE(sheet.findChildren<ShotWork*>().isEmpty()) << "nothing asked while hidden";
    sheet.show();
    const QList<ShotWork*> works = sheet.findChildren<ShotWork*>();
    ASSERT_EQ(works.size(), 1);
    EXPECT_FALSE(works.first()->done());
    ASSERT_TRUE(QTest::qWaitFor([&] { return works.first()->done(); }, 10000));
    EXPECT_EQ(works.first()->outcome(), QStringLiteral("3 rows, 1 failed"));
    EXPECT_EQ(sheet.cursor(), 3);
    qunsetenv("QUORVANE_PANELSHOT");
}

// What the sheet composes around the service's rows reads in the trader's language: the range and
// average labels in the captions, the one-letter cadence of rows that differ within a section, and
// the oil desk's own names for the series it asks for.
TEST_F(MacroSheetInLocale, TheRangeTheCadenceLettersAndTheOilDesksNamesReadInTheTradersLanguage) {
    const auto row = [](const char* label, const char* change) {
        return QJsonObject{{"group", "G"},        {"label", label},         {"value", 4.2},
                           {"data_state", "live"}, {"mom", 0.1},             {"mom_str", change},
                           {"range_lo", 3.0},      {"range_hi", 5.0},        {"range_label", "5Y"},
                           {"avg", 4.0},           {"avg_label", "3M AVG"}, {"as_of", "2026-07-01"}};
    };
    const QByteArray reply =
        json(QJsonObject{{"rows", QJsonArray{row("Alpha", "+0.1 MoM"), row("Beta", "+0.1 QoQ")}}});
    const struct {
        const char* code;
        std::vector<const char*> shown;
        std::vector<const char*> english;
    } cases[] = {
        {"ja", {"5年", "3ヶ月", "月", "期", "クッシング原油", "ヘンリーハブ天然ガス"}, {"5Y", "Cushing", "Henry"}},
        {"de", {"5J", "Rohöl Cushing", "Strompreis"}, {"5Y", "Cushing crude", "Retail"}},
        {"ar", {"سنوات", "أعلى ", "أدنى ", "ش", "ر", "خام كوشينغ"}, {"5Y", "Cushing", "Henry"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        MacroSheetWindow bulk(nullptr, QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("/api/panels/t"));
        bulk.onFetched(reply);
        bulk.resize(1200, 300);
        MacroSheetWindow oil(nullptr, QStringLiteral("OIL DESK"), QStringLiteral("EIA"), MacroSheetWindow::oilDesk());
        oil.resize(900, 420);
        const testing_support::RecordedTexts oilTexts = recordedTexts(&oil);
        QStringList all = recordedTexts(&bulk).all() + oilTexts.all();
        if (qEnvironmentVariableIsSet("QUORVANE_I18N_SHOT_DIR"))
            picture(&bulk).save(qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR") +
                                QStringLiteral("/macro-sheet-range-%1.png").arg(QLatin1String(c.code)));
        const QString joined = all.join(QString());
        for (const char* word : c.shown)
            EXPECT_TRUE(joined.contains(QString::fromUtf8(word))) << word << " in " << all.join('|').toStdString();
        for (const char* word : c.english)
            EXPECT_FALSE(joined.contains(QString::fromUtf8(word))) << word << " in " << all.join('|').toStdString();
        // The letter column is read in its sense: a quarterly row is not "Q" in a language that
        // writes another letter.
        if (QByteArray(c.code) != "de")
            EXPECT_FALSE(all.contains(QStringLiteral("Q")) || all.contains(QStringLiteral("M"))) << all.join('|').toStdString();
    }
}

// A row the service could not give says so in the trader's language, whichever way it failed.
TEST_F(MacroSheetInLocale, ARowWithoutDataSaysSoInTheTradersLanguage) {
    const struct {
        const char* code;
        const char* noData;
        const char* unavailable;
    } cases[] = {{"ja", "データなし", "利用不可"}, {"de", "keine Daten", nullptr}, {"ar", "لا بيانات", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"), series(3));
        sheet.onFetched(json(live(4.2, {{"mom", 0.1}, {"as_of", "2026-08-01"}})));
        sheet.onFetched(json(QJsonObject{}));
        sheet.onFetchFailed(QString());
        sheet.resize(1200, 300);
        const testing_support::RecordedTexts texts = recordedTexts(&sheet);
        const std::string all = texts.all().join('|').toStdString();
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.noData))) << all;
        if (c.unavailable)
            EXPECT_TRUE(texts.says(QString::fromUtf8(c.unavailable))) << all;
        EXPECT_FALSE(texts.says(QStringLiteral("no data"))) << all;
        EXPECT_FALSE(texts.says(QStringLiteral("unavailable"))) << all;
    }
}

// On a sheet of balances the service's row "Stocks" names inventories: it reads as the trader's
// word for stocks of oil, never as his word for equities, which the same English names elsewhere.
TEST_F(MacroSheetInLocale, ARowOfStocksReadsAsInventories) {
    const struct {
        const char* code;
        const char* stocks;
        const char* equities;
    } cases[] = {{"de", "Bestände", "Aktien"}, {"ja", "在庫", "株式"}, {"ar", "المخزونات", "الأسهم"}, {"en", "Stocks", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        QList<SeriesDef> defs = series(1);
        defs[0].label = QStringLiteral("Stocks");
        MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("EIA"), defs);
        sheet.onFetched(json(live(4.2, {{"mom", 0.1}, {"as_of", "2026-08-01"}})));
        sheet.resize(1200, 300);
        const testing_support::RecordedTexts texts = recordedTexts(&sheet);
        const std::string all = texts.all().join('|').toStdString();
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.stocks))) << all;
        if (c.equities) {
            EXPECT_FALSE(texts.says(QString::fromUtf8(c.equities))) << all;
        }
    }
}

// A monthly print's AS OF names its month and year. Right to left, "نوفمبر 26" is laid out as
// "26 نوفمبر" and reads as the 26th of November, so Arabic writes the year whole.
TEST_F(MacroSheetInLocale, AMonthlyPrintsMonthReadsAsAMonthOfAYear) {
    const struct {
        const char* code;
        const char* asOf;
    } cases[] = {{"ar", "2026"}, {"ja", "26年11月"}, {"en", "Nov 26"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("EIA"), series(1));
        sheet.onFetched(json(live(4.2, {{"mom", 0.1}, {"as_of", "2026-11"}})));
        sheet.resize(1200, 300);
        const testing_support::RecordedTexts texts = recordedTexts(&sheet);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.asOf))) << texts.all().join('|').toStdString();
    }
}

// A sheet's source is mostly an agency and its report, named as they name themselves; a source
// the desk describes in words reads in the trader's language.
TEST_F(MacroSheetInLocale, ASourceDescribedInWordsReadsInTheTradersLanguage) {
    const QString pinRisk = QStringLiteral("Max pain by expiry - describes where the book is heaviest, not a forecast");
    const struct {
        const char* code;
        const char* source;
    } cases[] = {
        {"ja", "満期別マックスペイン"},
        {"de", "Max Pain je Verfall"},
        {"en", "Max pain by expiry - describes where the book is heaviest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        for (const QString& source : {pinRisk, QStringLiteral("Eurostat")}) {
            MacroSheetWindow sheet(nullptr, QStringLiteral("T"), source, series(3));
            sheet.onFetched(json(live(4.2, {{"mom", 0.1}, {"as_of", "2026-08-01"}})));
            sheet.resize(1200, 300);
            const testing_support::RecordedTexts texts = recordedTexts(&sheet);
            const std::string all = texts.all().join('|').toStdString();
            if (source == pinRisk) {
                EXPECT_TRUE(texts.says(QString::fromUtf8(c.source))) << all;
                if (QLatin1String(c.code) != QLatin1String("en")) {
                    EXPECT_FALSE(texts.says(QStringLiteral("not a forecast"))) << all;
                }
            } else {
                EXPECT_TRUE(texts.says(QStringLiteral("Eurostat"))) << all;
            }
        }
    }
}

// The sheet as the shot switches and the desk show it, every optional column in play, in the
// languages that run longest or right to left and at the widths a trader docks it at: no column
// caption is set smaller or cut ("تواتر", "أعلى 5 سنوات", "vs. 3M"), no painted text is cut by
// its room or runs into its neighbour, and the AS OF date ("18. Dez.", "١٨ ديسمبر") keeps a
// clear gap from the range column beside it.
// The labour sheet's rows as the service names them read whole in Arabic at the width the sheet
// opens at, in the terminal's own face: a row label is shortened only where a translator could
// not say it in the column.
TEST_F(MacroSheetInLocale, TheLabourSheetsRowsReadWholeInArabic) {
    struct FontGuard {
        QFont before = QApplication::font();
        ~FontGuard() { QApplication::setFont(before); }
    } fontGuard;
    for (const char* face : {":/fonts/B612Mono-Regular.ttf", ":/fonts/B612Mono-Bold.ttf"})
        ASSERT_GE(QFontDatabase::addApplicationFont(QLatin1String(face)), 0) << face;
    QFont terminalFont(QStringLiteral("B612 Mono"), 10);
    terminalFont.setStyleHint(QFont::Monospace);
    terminalFont.setFixedPitch(true);
    QApplication::setFont(terminalFont);
    setCurrentLocale(QStringLiteral("ar"));
    const char* const labels[] = {"Nonfarm payrolls",    "Private payrolls", "Manufacturing",      "Government",
                                  "Avg hourly earnings", "Avg weekly hours", "Participation rate", "Quits rate"};
    QJsonArray rows;
    for (const char* label : labels)
        rows.append(live(3158, {{"label", QLatin1String(label)}, {"group", "PAYROLLS"}, {"mom", 12.0}}));
    MacroSheetWindow sheet(nullptr, QStringLiteral("US LABOR MARKET"),
                           QStringLiteral("BLS \u00b7 Employment Situation / JOLTS"),
                           QStringLiteral("/api/panels/bls-labor-table"));
    sheet.resize(900, 520);
    sheet.onFetched(json(QJsonObject{{"rows", rows}}));
    // Arabic is recorded a run per word; the row reads as the runs joined.
    const QString painted = captions(&sheet).join(QString());
    EXPECT_FALSE(painted.contains(QChar(0x2026))) << "a row shortened: " << painted.toStdString();
    for (const char* label : labels) {
        const QString shown = trProbe(QLatin1String(label) + QStringLiteral(" (a macro sheet's row)"));
        ASSERT_FALSE(shown.isEmpty()) << label;
        EXPECT_TRUE(painted.contains(shown))
            << label << " is not painted whole as " << shown.toStdString() << ": " << painted.toStdString();
    }
}

TEST_F(MacroSheetInLocale, EveryCaptionAndDateKeepsToItsCellInTheLongerLanguages) {
    QJsonArray dates, history;
    for (int m = 0; m < 13; ++m) {
        dates.append(QDate(2024, 12, 18).addMonths(m).toString(Qt::ISODate));
        history.append(2000.0 + 9.0 * m * (m % 3 == 0 ? -1 : 1));
    }
    const auto reply = [&](double value, const char* asOf, const char* cadence) {
        return json(live(value, {{"mom", -12.0},
                                 {"mom_str", cadence},
                                 {"yoy_pct", 3.4},
                                 {"suffix", "K"},
                                 {"decimals", 0},
                                 {"range_lo", value - 180.0},
                                 {"range_hi", value + 940.0},
                                 {"range_label", "5Y"},
                                 {"avg", value - 31.0},
                                 {"avg_label", "3M AVG"},
                                 {"as_of", asOf},
                                 {"spark", history},
                                 {"spark_dates", dates}}));
    };
    const struct {
        const char* code;
        int width;
    } cases[] = {{"de", 900}, {"de", 1000}, {"de", 1100}, {"ja", 900},  {"ja", 1000}, {"ja", 1100},
                 {"ar", 900}, {"ar", 1000}, {"ar", 1100}, {"fr", 1000}, {"en", 1000}, {"de", 700}};
    // In the terminal's own monospaced face at its 10 points, as the desk and its shots paint the
    // sheet: its figures and dates are wider than a proportional face's.
    struct FontGuard {
        QFont before = QApplication::font();
        ~FontGuard() { QApplication::setFont(before); }
    } fontGuard;
    for (const char* face : {":/fonts/B612Mono-Regular.ttf", ":/fonts/B612Mono-Bold.ttf"})
        ASSERT_GE(QFontDatabase::addApplicationFont(QLatin1String(face)), 0) << face;
    QFont terminalFont(QStringLiteral("B612 Mono"), 10);
    terminalFont.setStyleHint(QFont::Monospace);
    terminalFont.setFixedPitch(true);
    QApplication::setFont(terminalFont);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " at " << c.width << " px");
        setCurrentLocale(QString::fromLatin1(c.code));
        MacroSheetWindow sheet(nullptr, QStringLiteral("OIL & ENERGY DESK"), QStringLiteral("EIA"),
                               MacroSheetWindow::oilDesk());
        // Weekly and monthly rows side by side, so the cadence letters stay in their column, and
        // December dates, the longest month in German and Arabic.
        for (int i = 0; i < int(sheet.rows().size()); ++i)
            sheet.onFetched(reply(2000 + 37 * i, i % 2 ? "2025-12-18" : "2025-12-11", i % 2 ? "-12 WoW" : "-12 MoM"));
        sheet.resize(c.width, 420);
        if (qEnvironmentVariableIsSet("QUORVANE_I18N_SHOT_DIR"))
            picture(&sheet).save(qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR") +
                                 QStringLiteral("/macro-sheet-fit-%1-%2.png").arg(QLatin1String(c.code)).arg(c.width));

        const testkit::PaintedPage page = testkit::paintedPage(&sheet);
        const QStringList misfits = testkit::misfitRuns(page);
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();

        // The caption row: every caption in the caption font's own size, none shortened.
        const testing_support::RecordedTexts texts = recordedTexts(&sheet);
        const testing_support::RecordedText* series = texts.find(tr_("SERIES"));
        ASSERT_TRUE(series) << texts.all().join('|').toStdString();
        int captions = 0;
        for (const testing_support::RecordedText& t : texts.texts()) {
            if (std::fabs(t.pos.y() - series->pos.y()) > 0.5)
                continue;
            ++captions;
            EXPECT_FALSE(t.text.contains(QChar(0x2026))) << "elided caption " << t.text.toStdString();
            EXPECT_GE(t.font.pointSizeF(), series->font.pointSizeF() - 0.01)
                << "caption set smaller: " << t.text.toStdString();
        }
        EXPECT_GE(captions, 8) << "the sheet admits its range and change columns at this width";

        // Each row ends in its AS OF date, one run or (right to left) a run per direction: a clear
        // gap to the value before it on the line. An Arabic desk reads the row from the right, so
        // there the row ends at its left edge.
        const bool fromTheRight = QLatin1String(c.code) == QLatin1String("ar");
        const QStringList dateTexts = {uiDate(QDate(2025, 12, 18), QStringLiteral("d MMM")),
                                       uiDate(QDate(2025, 12, 11), QStringLiteral("d MMM"))};
        const auto ofTheDate = [&](const testkit::PaintedRun& run) {
            return dateTexts[0].contains(run.text.trimmed()) || dateTexts[1].contains(run.text.trimmed());
        };
        for (const QRect& row : sheet.rowRects()) {
            if (row.isNull())
                continue;
            QList<const testkit::PaintedRun*> line;
            for (const testkit::PaintedRun& run : page.runs)
                if (run.box.center().y() > row.top() && run.box.center().y() < row.bottom())
                    line.append(&run);
            std::sort(line.begin(), line.end(), [fromTheRight](const auto* a, const auto* b) {
                return fromTheRight ? a->box.left() < b->box.left() : a->box.right() > b->box.right();
            });
            qsizetype k = 0;
            qreal dateInner = fromTheRight ? row.left() : row.right();
            while (k < line.size() && ofTheDate(*line[k])) {
                const QRectF& box = line[k++]->box;
                dateInner = fromTheRight ? std::max(dateInner, box.right()) : std::min(dateInner, box.left());
            }
            ASSERT_GT(k, 0) << "a row ends in its date";
            ASSERT_LT(k, line.size());
            const testkit::PaintedRun* last = line[k - 1];
            const qreal gap = fromTheRight ? line[k]->box.left() - dateInner : dateInner - line[k]->box.right();
            EXPECT_GE(gap, 6.0) << "the date " << last->text.toStdString() << " meets the cell before it";
        }
    }
}
