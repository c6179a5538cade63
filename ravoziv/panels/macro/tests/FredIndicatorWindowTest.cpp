// The single-indicator chart: what a reply sets and what a failure keeps, the formatters and the
// point labels, the shown window, the wheel zoom anchored at the pointer, the hover mapped
// through the plot the chart drew, the table of prints and the footer by size.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "Deadlines.h"
#include "HttpService.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/macro/macro.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "render/PaintStamps.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

QByteArray chartJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QJsonArray chartRamp(int n, double from = 10, double step = 0.5) {
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(from + step * i + (i % 3) * 0.2);
    return a;
}

QJsonObject chartSeries(int n, QJsonObject more = {}) {
    more.insert("value", 12.3);
    more.insert("data_state", "live");
    more.insert("spark", chartRamp(n));
    return more;
}

class Chart : public ::testing::Test {
protected:
    void SetUp() override { fixedNowMsRef() = 1786492800000; }
    void TearDown() override { fixedNowMsRef() = 0; }
    FredIndicatorWindow chart{nullptr, QStringLiteral("/api/panels/x"), QStringLiteral("UNEMPLOYMENT RATE")};
};

void chartWheel(QWidget* w, const QPointF& at, int dy, int dx = 0) {
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(dx, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

void chartHover(QWidget* w, const QPointF& at) {
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// The chart as a trader opens it: its own fetch at construction, against a loopback service.
struct ServedChart {
    testkit::Sandbox sandbox;
    testkit::HttpService service;
    ServedChart() {
        EXPECT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET",
                                 "QUORVANE_DIALOGSHOT"})
            sandbox.setEnv(name, {});
    }
};

} // namespace

// A 50 MB answer is refused while it streams: the chart says OFFLINE with the reason and the
// terminal never held the body. The window's stall meanwhile is bench_panels' figure
// (BM_IndicatorChartRefusesALargeReply_LongestGuiGap).
TEST(ChartReplies, AFiftyMegabyteReplyIsRefusedWithItsReasonAndMemoryStaysBounded) {
    ServedChart served;
    const QString big = served.sandbox.path(QStringLiteral("big.json"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"value\":1,\"spark\":[");
        ASSERT_TRUE(file.resize(qint64(50) << 20)); // sparse: the rest reads as zero bytes
    }
    testkit::HttpReply reply;
    reply.bodyFile = big;
    served.service.setReply(QStringLiteral("/api/panels/huge"), reply);
    const qint64 before = residentBytes();
    FredIndicatorWindow chart{nullptr, QStringLiteral("/api/panels/huge"), QStringLiteral("HUGE")};
    chart.resize(600, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chart.lastError().isEmpty(); }, testkit::kMustHappenMs));
    EXPECT_EQ(chart.statusText(), QStringLiteral("OFFLINE"));
    EXPECT_EQ(chart.lastError(), PanelDataFetcher::tooLargeText(PanelDataFetcher::kDefaultMaxBodyBytes));
    EXPECT_TRUE(paints(&chart, QStringLiteral("Couldn't show the data feed: reply too large (over 8 MB)")));
    EXPECT_LT(residentBytes() - before, qint64(40) << 20);
}

// A reply of 200 compare series of 400 points: the chart takes the first dozen, each whole, and
// paints them from a document read on the build pool. The window's stall meanwhile is
// bench_panels' figure (BM_IndicatorChartCompareSeries_LongestGuiGap).
TEST(ChartReplies, TwoHundredCompareSeriesAreBoundedAndPaintWithoutAStall) {
    ServedChart served;
    QJsonArray extras;
    for (int s = 0; s < 200; ++s)
        extras.append(QJsonObject{{"label", QStringLiteral("S%1").arg(s)}, {"spark", chartRamp(400, s, 0.1)}});
    QJsonArray longOne;
    for (int i = 0; i < macro::kMaxComparePoints + 500; ++i)
        longOne.append(i);
    extras.insert(3, QJsonObject{{"label", "long"}, {"spark", longOne}});
    const QByteArray body = chartJson(chartSeries(400, {{"extras", extras}, {"primary_label", "main"}}));
    ASSERT_GE(body.size(), FredIndicatorWindow::kInlineParseBytes) << "the reply must take the pool's road";
    served.service.setReply(QStringLiteral("/api/panels/many"), testkit::HttpReply::json(body));

    FredIndicatorWindow chart{nullptr, QStringLiteral("/api/panels/many"), QStringLiteral("MANY")};
    PanelDataFetcher* fetcher = chart.findChild<PanelDataFetcher*>();
    ASSERT_NE(fetcher, nullptr);
    // Heard after the chart's own slot, within the same delivery.
    bool readOnThePool = false;
    QObject::connect(fetcher, &PanelDataFetcher::fetched, [&](const QByteArray& bytes) {
        readOnThePool = PanelDataFetcher::deliveredDocument(bytes).has_value();
    });
    chart.resize(900, 400);
    chart.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart.live(); }, testkit::kMustHappenMs))
        << chart.lastError().toStdString();
    const QImage shot = chart.grab().toImage();

    EXPECT_TRUE(readOnThePool) << "the chart's reply was read on the window's thread";
    ASSERT_EQ(chart.compareSeries().size(), macro::kMaxCompareSeries);
    EXPECT_EQ(chart.compareSeries().first().label, QStringLiteral("S0"));
    EXPECT_EQ(chart.compareSeries().at(3).label, QStringLiteral("long"));
    EXPECT_EQ(chart.compareSeries().at(3).values.size(), macro::kMaxComparePoints);
    EXPECT_EQ(chart.compareSeries().at(4).values.size(), 400);
    EXPECT_FALSE(shot.isNull());
}

// A month the source has no print for comes as null (or FRED's "." or an empty text): the line,
// its scale and the table of prints have a gap there, never a print of 0 that drags the scale
// down to zero and reads as a step of the whole level down and back up.
TEST(ChartReplies, AMonthWithoutAPrintIsAGapNotAZero) {
    ServedChart served;
    const QJsonValue gaps[] = {QJsonValue(QJsonValue::Null), QStringLiteral("."), QStringLiteral("")};
    int round = 0;
    for (const QJsonValue& gap : gaps) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{gap}).toJson(QJsonDocument::Compact).toStdString());
        QJsonArray spark, dates;
        for (int m = 0; m < 12; ++m) {
            spark.append(m == 6 || m == 9 ? gap : QJsonValue(2.9 + 0.05 * m));
            dates.append(QDate(2025, 8, 1).addMonths(m).toString(Qt::ISODate));
        }
        const QString path = QStringLiteral("/api/panels/cpi-%1").arg(round++);
        served.service.setReply(path, testkit::HttpReply::json(chartJson(QJsonObject{
                                          {"value", 3.45}, {"data_state", "live"}, {"suffix", "%"},
                                          {"spark", spark}, {"spark_dates", dates}})));
        FredIndicatorWindow chart{nullptr, path, QStringLiteral("CPI YoY")};
        chart.resize(900, 560);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chart.live(); }, testkit::kMustHappenMs))
            << chart.lastError().toStdString();
        ASSERT_EQ(chart.spark().size(), 12);
        EXPECT_TRUE(std::isnan(chart.spark()[6]) && std::isnan(chart.spark()[9]));

        const testing_support::RecordedTexts texts = recordedTexts(&chart);
        // The table sets a figure's sign, whole part and decimals apart to align them: joined
        // again, each painted figure is one text.
        QString joined = texts.all().join(QLatin1Char('|'));
        joined.replace(QStringLiteral("|."), QStringLiteral("."))
            .replace(QStringLiteral("+|"), QStringLiteral("+"))
            .replace(QString(QChar(0x2212)) + QLatin1Char('|'), QString(QChar(0x2212)));
        int dashes = 0;
        for (const QString& t : joined.split(QLatin1Char('|'))) {
            dashes += t == QStringLiteral("\u2014") ? 1 : 0;
            QString figure = t;
            figure.replace(QChar(0x2212), QLatin1Char('-')).remove(QLatin1Char('%'));
            bool isNumber = false;
            const double v = figure.toDouble(&isNumber);
            if (!isNumber)
                continue;
            if (t.startsWith(QLatin1Char('+')) || t.startsWith(QChar(0x2212)))
                EXPECT_LE(std::fabs(v), 0.2) << "a step across a gap: " << t.toStdString();
            else
                EXPECT_GE(v, 2.5) << "a scale or print pulled towards 0: " << t.toStdString();
        }
        // The gap's own print and the step into the month after it, for each of the two gaps.
        EXPECT_GE(dashes, 4) << joined.toStdString();
    }
}

TEST_F(Chart, AnEmptyObjectIsBadJsonAndAFailureAfterDataKeepsItStale) {
    chart.resize(600, 300);
    chart.onFetched("{}");
    EXPECT_EQ(chart.statusText(), QStringLiteral("OFFLINE"));
    EXPECT_EQ(chart.lastError(), QStringLiteral("bad json"));
    EXPECT_TRUE(paints(&chart, QStringLiteral("Couldn't reach the data feed")));

    chart.onFetched(chartJson(QJsonObject{{"value", "12"}, {"data_state", "live"}, {"spark", chartRamp(10)}}));
    EXPECT_EQ(chart.statusText(), QStringLiteral("NO DATA"));
    EXPECT_FALSE(chart.live());
    EXPECT_TRUE(paints(&chart, QStringLiteral("Awaiting data\u2026")));

    chart.onFetched(chartJson(chartSeries(10, {{"suffix", "%"}, {"as_of", "2026-08-01"}})));
    EXPECT_EQ(chart.statusText(), QStringLiteral("LIVE"));
    EXPECT_TRUE(paints(&chart, QStringLiteral("12.3%")));
    chart.onFetchFailed(QStringLiteral("Connection refused"));
    EXPECT_EQ(chart.statusText(), QStringLiteral("STALE"));
    EXPECT_TRUE(chart.live());
    EXPECT_TRUE(paints(&chart, QStringLiteral("12.3%"))) << "the data stays";
    EXPECT_TRUE(paints(&chart, QStringLiteral("STALE"))) << "even with a fresh vintage";
    chart.onFetched("[1,2]");
    EXPECT_EQ(chart.lastError(), QStringLiteral("bad json"));
    EXPECT_EQ(chart.spark().size(), 10);
}

TEST_F(Chart, FormatsLabelsDecimalsAndCompareSeries) {
    chart.onFetched(chartJson(QJsonObject{{"value", 3.456}, {"data_state", "live"}, {"prefix", "$"}, {"suffix", "B"}}));
    EXPECT_EQ(chart.fmt(3.456), QStringLiteral("$3.5 B"));
    struct Case {
        QJsonValue decimals;
        const char* suffix;
        double value;
        const char* text;
    };
    const Case cases[] = {{QJsonValue(), "%", 1.2, "1.2%"},
                          {2.5, "pts", 1.2, "1.2 pts"},
                          {QStringLiteral("3"), "", 1.2, "1.2"},
                          {3, "", 1.2, "1.200"},
                          {-4, "", 1.26, "1"},
                          {1e12, "", 0.5, "0.5000000000"}};
    for (const Case& c : cases) {
        chart.onFetched(chartJson(
            QJsonObject{{"value", 1.0}, {"data_state", "live"}, {"suffix", c.suffix}, {"decimals", c.decimals}}));
        EXPECT_EQ(chart.fmt(c.value), QLatin1String(c.text)) << c.text;
    }
    chart.onFetched(
        chartJson(chartSeries(3, {{"spark_dates", QJsonArray{"2024-05-15", "2024-05", "Q2 2024"}},
                                  {"extras", QJsonArray{QJsonObject{{"label", "empty"}, {"spark", QJsonArray{}}},
                                                        QJsonObject{{"label", "prior"}, {"spark", chartRamp(3)}}}}})));
    EXPECT_EQ(chart.longLabels(), (QStringList{"May 2024", "May 2024", "Q2 2024"}));
    EXPECT_EQ(chart.shortLabels(), (QStringList{"15 May 24", "1 May 24", "Q2 2024"}));
    EXPECT_FALSE(chart.pointDates()[2].isValid());
    ASSERT_EQ(chart.compareSeries().size(), 1);
    EXPECT_EQ(chart.compareSeries()[0].label, QStringLiteral("prior"));
    EXPECT_TRUE(chart.upIsGood());
}

TEST_F(Chart, TheShownWindowIsResolvedAgainstTheLatestSeries) {
    chart.onFetched(chartJson(chartSeries(60)));
    chart.shotSetView(40, 30);
    EXPECT_EQ(chart.shownWindow().first, 30);
    EXPECT_EQ(chart.shownWindow().count, 30);
    chart.onFetched(chartJson(chartSeries(20)));
    EXPECT_EQ(chart.viewStart(), 40) << "new data keeps the stored zoom";
    EXPECT_EQ(chart.shownWindow().count, 20) << "a count no longer below N shows all";
    EXPECT_EQ(chart.shownWindow().first, 0);
    chart.shotSetView(5, 3);
    EXPECT_EQ(chart.shownWindow().count, 8) << "never fewer than eight";
}

// Zoom and hover map the pointer through the plot the chart drew (its value gutter is as wide as
// its widest label), so the edges of the line are the edges of the series.
TEST_F(Chart, TheWheelZoomsAtThePointerAndHoverReadsThePlot) {
    chart.resize(1000, 300);
    chart.onFetched(chartJson(QJsonObject{{"value", 12345.6},
                                          {"data_state", "live"},
                                          {"prefix", "$"},
                                          {"decimals", 2},
                                          {"spark", chartRamp(100, 12000, 7)}}));
    picture(&chart);
    const QRectF plot = chart.plotRect();
    ASSERT_GT(plot.width(), 0);
    const double midY = plot.center().y();

    chartHover(&chart, QPointF(plot.right(), midY));
    EXPECT_EQ(chart.hoverIndex(), 99) << "the right edge of the line is the last print";
    chartHover(&chart, QPointF(plot.left(), midY));
    EXPECT_EQ(chart.hoverIndex(), 0);

    chartWheel(&chart, QPointF(plot.left(), midY), 120);
    EXPECT_EQ(chart.viewStart(), 0);
    EXPECT_EQ(chart.viewCount(), 80);
    EXPECT_EQ(chart.hoverIndex(), -1) << "a zoom step clears the hover";
    chartWheel(&chart, QPointF(plot.left(), midY), -120);
    EXPECT_EQ(chart.viewCount(), 0) << "one step out from 80 of 100 is the whole series";
    picture(&chart);
    chartWheel(&chart, QPointF(chart.plotRect().right(), midY), 120);
    EXPECT_EQ(chart.viewStart(), 20);
    EXPECT_EQ(chart.viewCount(), 80);
    for (int i = 0; i < 20; ++i)
        chartWheel(&chart, QPointF(plot.center().x(), midY), 120);
    EXPECT_EQ(chart.viewCount(), 8) << "9 steps in gives 7.2, raised to 8";

    // Sideways scrolling is taken and changes nothing; outside the chart the wheel is not taken.
    const int start = chart.viewStart();
    chartWheel(&chart, QPointF(plot.center().x(), midY), 0, 120);
    EXPECT_EQ(chart.viewStart(), start);
    EXPECT_EQ(chart.viewCount(), 8);
    chartWheel(&chart, QPointF(plot.center().x(), 5), -120);
    EXPECT_EQ(chart.viewCount(), 8);
    QTest::mouseDClick(&chart, Qt::LeftButton, {}, plot.center().toPoint());
    EXPECT_EQ(chart.viewCount(), 0);
    EXPECT_EQ(chart.viewStart(), 0);
}

TEST_F(Chart, TheWheelNeedsSixteenPointsAndTheHitAreaReachesTwoPixelsOut) {
    chart.resize(800, 300);
    for (const int n : {15, 16}) {
        chart.onFetched(chartJson(chartSeries(n)));
        picture(&chart);
        chartWheel(&chart, chart.chartRect().center(), 120);
        EXPECT_EQ(chart.viewCount() != 0, n == 16) << n;
        chart.shotSetView(0, 0);
    }
    picture(&chart);
    const QRect c = chart.chartRect();
    chartHover(&chart, QPointF(c.center().x(), c.top() - 2));
    EXPECT_NE(chart.hoverIndex(), -1);
    chartHover(&chart, QPointF(c.center().x(), c.top() - 3));
    EXPECT_EQ(chart.hoverIndex(), -1);
    chartHover(&chart, QPointF(c.center().x(), c.bottom() + 2));
    EXPECT_NE(chart.hoverIndex(), -1);
}

// A hover index left past the end of a series that shrank names no point: the chart is drawn as
// if nothing were hovered.
TEST_F(Chart, AHoverPastASeriesThatShrankDrawsNothing) {
    chart.resize(800, 300);
    chart.onFetched(chartJson(chartSeries(60)));
    picture(&chart);
    chartHover(&chart, QPointF(chart.plotRect().right(), chart.plotRect().center().y()));
    ASSERT_EQ(chart.hoverIndex(), 59);
    FredIndicatorWindow plain(nullptr, QStringLiteral("/api/panels/x"), QStringLiteral("UNEMPLOYMENT RATE"));
    plain.resize(800, 300);
    plain.onFetched(chartJson(chartSeries(60)));
    EXPECT_NE(picture(&chart), picture(&plain)) << "the hover is drawn";

    chart.onFetched(chartJson(chartSeries(20)));
    plain.onFetched(chartJson(chartSeries(20)));
    EXPECT_EQ(chart.hoverIndex(), 59);
    EXPECT_EQ(picture(&chart), picture(&plain));
}

TEST_F(Chart, TheTableOfPrintsByWidthAndTheFooterByHeight) {
    chart.onFetched(chartJson(chartSeries(40, {{"sub", "Monthly"}, {"avg", 11.0}})));
    struct Case {
        int width;
        int table;
    };
    for (const Case c : {Case{619, 0}, Case{620, 186}, Case{743, 186}, Case{744, 186}, Case{1200, 250}}) {
        chart.resize(c.width, 300);
        picture(&chart);
        EXPECT_EQ(chart.tableWidth(), c.table) << c.width;
    }
    chart.resize(1200, 300);
    const testing_support::RecordedTexts texts = recordedTexts(&chart);
    EXPECT_TRUE(texts.contains(QStringLiteral("PRINT")));
    EXPECT_TRUE(texts.contains(QStringLiteral("latest")));
    EXPECT_TRUE(texts.contains(QString(QChar(0x2212)) + QStringLiteral("1")));
    EXPECT_TRUE(texts.says(QStringLiteral("of 40 prints"))) << texts.all().join('|').toStdString();

    chart.resize(700, 167);
    picture(&chart);
    EXPECT_EQ(chart.chartRect().bottom(), 167 - 3);
    EXPECT_FALSE(paints(&chart, QStringLiteral("hover for value")));
    chart.resize(700, 168);
    picture(&chart);
    EXPECT_EQ(chart.chartRect().bottom(), 168 - 16 - 3);
    EXPECT_TRUE(paints(&chart, QStringLiteral("hover for value")));
}

TEST_F(Chart, ASinglePointPaintsNoChartAndSwitchesHoverOff) {
    chart.resize(700, 300);
    chart.onFetched(chartJson(chartSeries(1)));
    picture(&chart);
    EXPECT_LT(chart.chartRect().right(), chart.chartRect().left());
    chartHover(&chart, QPointF(300, 200));
    EXPECT_EQ(chart.hoverIndex(), -1);
}

// Moving the pointer over the chart redraws only the readout over the kept chart: the pictures
// are those drawn whole, and the chart is drawn once for a whole sweep of the pointer, again
// after a new reply.
TEST_F(Chart, HoverStepsDrawTheReadoutOverTheKeptChart) {
    chart.resize(1000, 360);
    QJsonArray extras;
    for (int e = 0; e < 3; ++e)
        extras.append(QJsonObject{{"label", QStringLiteral("C%1").arg(e)}, {"spark", chartRamp(200, 9 + e, 0.4)}});
    chart.onFetched(chartJson(chartSeries(200, {{"extras", extras}, {"primary_label", "Headline"}})));
    picture(&chart);
    const QRectF plot = chart.plotRect();
    for (int step = 0; step < 6; ++step) {
        chartHover(&chart, QPointF(plot.left() + plot.width() * step / 5.0, plot.center().y()));
        const QImage kept = picture(&chart);
        PaintStamps::bypassedRef() = true;
        chart.shotSetView(chart.viewStart(), chart.viewCount()); // marks the picture stale
        const QImage whole = picture(&chart);
        PaintStamps::bypassedRef() = false;
        EXPECT_EQ(kept, whole) << step;
    }
    EXPECT_EQ(chart.stamps().renders(), 1) << "one chart for the whole sweep";
    chart.onFetched(chartJson(chartSeries(200)));
    chartHover(&chart, QPointF(plot.center().x() + 3, plot.center().y()));
    picture(&chart);
    EXPECT_EQ(chart.stamps().renders(), 2) << "a new reply draws the chart afresh";
    EXPECT_EQ(chart.stamps().size(), 1);
}

namespace {

// The chart in the trader's language, set back to English however the case ends.
class ChartInLocale : public Chart {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        Chart::TearDown();
    }
};

// One date per point, `days` apart from the first; a month apart when `days` is 0.
QJsonArray chartDates(int n, QDate first, int days) {
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append((days == 0 ? first.addMonths(i) : first.addDays(qint64(i) * days)).toString(Qt::ISODate));
    return a;
}

} // namespace

TEST_F(ChartInLocale, TheServicesClosedWordsAreReadInTheTradersLanguage) {
    // A compare chart as the service sends it: the legend names, the cadence and adjustment of
    // the sub line, the average label, the change code and the year over year.
    QJsonObject more{{"primary_label", "Headline"},
                     {"sub", "Monthly · seasonally adjusted"},
                     {"avg_label", "3M AVG"},
                     {"avg", 11.0},
                     {"yoy_pct", -0.4},
                     {"mom", 12},
                     {"mom_str", "+12 MoM"},
                     {"extras", QJsonArray{QJsonObject{{"label", "Compare 1"}, {"spark", chartRamp(40, 8)}}}}};
    chart.onFetched(chartJson(chartSeries(40, more)));
    chart.resize(900, 520);
    const struct {
        const char* code;
        std::vector<const char*> shown;
        std::vector<const char*> english; // what must not be painted as it came
    } cases[] = {
        {"ja",
         {"総合", "比較 1", "月次", "季節調整済み", "3ヶ月平均", "前年比", "前月比 +12"},
         {"Headline", "Compare", "Monthly", "seasonally", "AVG", "YoY", "MoM"}},
        {"de",
         {"Gesamt", "Vergleich 1", "Monatlich", "saisonbereinigt", "Ø 3M"},
         {"Headline", "Compare", "Monthly", "seasonally", "AVG"}},
        {"ar",
         {"الرئيسي", "مقارنة", "شهري", "معدّل موسمياً", "متوسط", "على أساس سنوي", "على أساس شهري"},
         {"Headline", "Compare", "Monthly", "seasonally", "AVG", "YoY", "MoM"}},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        const testing_support::RecordedTexts texts = recordedTexts(&chart);
        const QString all = texts.all().join('|');
        for (const char* word : c.shown)
            EXPECT_TRUE(texts.says(QString::fromUtf8(word))) << c.code << ": " << word << " in " << all.toStdString();
        for (const char* word : c.english)
            EXPECT_FALSE(texts.says(QString::fromUtf8(word))) << c.code << ": " << word << " in " << all.toStdString();
    }
}

TEST_F(ChartInLocale, APrintsPeriodIsPaintedWholeInItsColumn) {
    // A monthly series names its prints by month where the language writes dates long (English
    // keeps the day); a weekly one by day, in a column as wide as the language's longest date.
    const struct {
        const char* code;
        const char* sub;
        int days;
        const char* format;
    } cases[] = {
        {"ja", "Monthly · seasonally adjusted", 0, "MMM yy"},   {"ar", "Monthly · seasonally adjusted", 0, "MMM yy"},
        {"ja", "Weekly · seasonally adjusted", 7, "d MMM yy"},  {"de", "Weekly · seasonally adjusted", 7, "d MMM yy"},
        {"ar", "Weekly · seasonally adjusted", 7, "d MMM yy"},  {"fr", "Weekly · seasonally adjusted", 7, "d MMM yy"},
        {"en", "Monthly · seasonally adjusted", 0, "d MMM yy"},
    };
    const QDate first(2023, 8, 1);
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        FredIndicatorWindow shown(nullptr, QStringLiteral("/api/panels/x"), QStringLiteral("JAPAN CURRENT ACCT"));
        shown.onFetched(chartJson(chartSeries(40, {{"sub", c.sub}, {"spark_dates", chartDates(40, first, c.days)}})));
        shown.resize(900, 520);
        const QDate newest = c.days == 0 ? first.addMonths(39) : first.addDays(39 * c.days);
        const QString label = uiDate(newest, QString::fromLatin1(c.format));
        ASSERT_EQ(shown.shortLabels().value(39), label) << c.code;
        const testing_support::RecordedTexts texts = recordedTexts(&shown);
        if (qEnvironmentVariableIsSet("QUORVANE_I18N_SHOT_DIR"))
            picture(&shown).save(qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR") +
                                 QStringLiteral("/fred-periods-%1-%2.png").arg(QLatin1String(c.code)).arg(c.days));
        // Right-to-left runs are recorded in the order they are laid, so the label is looked
        // for word by word.
        for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(texts.says(word)) << c.code << ": " << word.toStdString() << " of " << label.toStdString()
                                          << " in " << texts.all().join('|').toStdString();
        for (const QString& t : texts.all())
            EXPECT_FALSE(t.contains(QChar(0x2026))) << c.code << ": an elided text " << t.toStdString();
    }
}

TEST_F(ChartInLocale, TheEmptyStateSaysWhyInTheTradersLanguage) {
    const QString tooLarge = PanelDataFetcher::tooLargeText(PanelDataFetcher::kDefaultMaxBodyBytes);
    const struct {
        const char* code;
        QString error; // empty: no failure yet
        const char* shown;
    } cases[] = {
        {"ja", tooLarge, "データフィードを表示できませんでした: 応答が大きすぎます (8 MB超)"},
        {"de", tooLarge, "Daten-Feed kann nicht angezeigt werden: Antwort zu groß (über 8 MB)"},
        {"ja", QStringLiteral("timeout"), "データフィードに接続できませんでした"},
        {"en", tooLarge, "Couldn't show the data feed: reply too large (over 8 MB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        FredIndicatorWindow failed(nullptr, QStringLiteral("/api/panels/x"), QStringLiteral("HUGE"));
        failed.onFetchFailed(c.error);
        failed.resize(600, 300);
        EXPECT_TRUE(paints(&failed, QString::fromUtf8(c.shown))) << paintedTexts(&failed).join('|').toStdString();
        if (QByteArray(c.code) != "en")
            EXPECT_FALSE(paints(&failed, QStringLiteral("Couldn't"))) << paintedTexts(&failed).join('|').toStdString();
    }
}

// Without dates the table counts the prints back from the latest: its head names a release of the
// figure, not a trade on the tape.
TEST_F(ChartInLocale, TheUndatedTableIsHeadedByTheRelease) {
    const struct {
        const char* code;
        const char* head;
        const char* trade; // the tape's word, which the head must not say
    } cases[] = {{"ja", "発表", "約定"}, {"zh", "公布", "成交"}, {"ar", "الإصدار", "تنفيذ"}};
    chart.onFetched(chartJson(chartSeries(40)));
    chart.resize(1200, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        const testing_support::RecordedTexts texts = recordedTexts(&chart);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.head))) << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.says(QString::fromUtf8(c.trade))) << texts.all().join('|').toStdString();
    }
}

namespace {

// The first and last columns of a picture's band whose pixels pass `ink`; {-1, -1} when none does.
std::pair<int, int> columnsOf(const QImage& image, const QRect& band, const std::function<bool(const QColor&)>& ink) {
    int first = -1, last = -1;
    for (int y = std::max(band.top(), 0); y <= std::min(band.bottom(), image.height() - 1); ++y)
        for (int x = std::max(band.left(), 0); x <= std::min(band.right(), image.width() - 1); ++x)
            if (ink(image.pixelColor(x, y))) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// A pixel of the colour's own hue at most of its strength: a line of 1.6 px spreads over two rows.
bool ofHue(const QColor& c, const QColor& colour) {
    const double scale = double(c.value()) / std::max(colour.value(), 1);
    return scale >= 0.7 && scale <= 1.1 && std::abs(c.red() - colour.red() * scale) <= 24 &&
           std::abs(c.green() - colour.green() * scale) <= 24 && std::abs(c.blue() - colour.blue() * scale) <= 24;
}

} // namespace

// An Arabic desk reads the compare chart from the right: the key from the plot's right edge with
// the headline's swatch and name first, rightmost (the value scale stays at the plot's right and
// time runs left to right), the table of prints at the panel's left with each print's period at
// its right, and the count of prints shown under it at the table's right end, where its rows
// start; an English desk has each at the left.
TEST_F(ChartInLocale, AnArabicDeskReadsTheKeyThePrintsAndTheirCountFromTheRight) {
    QJsonArray extras;
    for (int e = 0; e < 2; ++e)
        extras.append(
            QJsonObject{{"label", QStringLiteral("Compare %1").arg(e + 1)}, {"spark", chartRamp(60, 4 - e, 0.1)}});
    const QByteArray reply = chartJson(chartSeries(60, {{"primary_label", "Headline"},
                                                        {"sub", "Monthly · seasonally adjusted"},
                                                        {"spark_dates", chartDates(60, QDate(2022, 1, 1), 0)},
                                                        {"extras", extras}}));
    for (const char* code : {"ar", "en"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        const bool arabic = qstrcmp(code, "ar") == 0;
        // Opened on the desk: its dates are written in the desk's language when the prints arrive.
        FredIndicatorWindow shown(nullptr, QStringLiteral("/api/panels/x"), QStringLiteral("BIZ LOAN DELINQ"));
        shown.onFetched(reply);
        shown.resize(900, 520);
        const QImage shot = picture(&shown);
        const testing_support::RecordedTexts texts = recordedTexts(&shown);
        const QString all = texts.all().join('|');
        const QRectF plot = shown.plotRect();
        ASSERT_FALSE(plot.isEmpty());
        const auto run = [&](const QString& text, double from, double to) -> const testing_support::RecordedText* {
            for (const testing_support::RecordedText& t : texts.texts())
                if (t.text.trimmed() == text && t.pos.y() >= from && t.pos.y() <= to)
                    return &t;
            ADD_FAILURE() << text.toStdString() << " among " << all.toStdString();
            return nullptr;
        };

        // The key: its first item's name and swatch next to the plot's edge the desk reads from.
        const auto* headline = run(macro::shownLineName(QStringLiteral("Headline")), plot.top(), plot.top() + 16);
        ASSERT_NE(headline, nullptr);
        const double headlineCentre = headline->pos.x() + headline->width / 2;
        int others = 0;
        for (const testing_support::RecordedText& t : texts.texts()) {
            if (&t == headline || t.pos.y() < plot.top() || t.pos.y() > plot.top() + 16 || t.pos.x() < plot.left() ||
                t.pos.x() > plot.right())
                continue;
            ++others;
            EXPECT_EQ(headlineCentre > t.pos.x() + t.width / 2, arabic)
                << "the headline's name at " << headlineCentre << ", " << t.text.toStdString() << " at " << t.pos.x();
        }
        EXPECT_GE(others, 2) << "the compare lines' names in the key";
        // The swatch, in the headline's colour at full strength, stands before the name as the desk
        // reads: right of it in Arabic, within the plot.
        const int nameLeft = int(headline->pos.x()), nameRight = int(headline->pos.x() + headline->width);
        const QRect swatchRoom =
            arabic ? QRect(QPoint(nameRight, int(plot.top()) + 5), QPoint(nameRight + 18, int(plot.top()) + 11))
                   : QRect(QPoint(nameLeft - 18, int(plot.top()) + 5), QPoint(nameLeft, int(plot.top()) + 11));
        const auto [swatchFirst, swatchLast] =
            columnsOf(shot, swatchRoom, [](const QColor& c) { return ofHue(c, kLong); });
        ASSERT_GE(swatchFirst, 0) << "no swatch beside the headline's name";
        if (arabic)
            EXPECT_LE(plot.right() - swatchLast, 12)
                << "the swatch ends " << plot.right() - swatchLast << " px from the plot's right";
        else
            EXPECT_LE(swatchFirst - plot.left(), 12)
                << "the swatch starts " << swatchFirst - plot.left() << " px into the plot";

        // The table of prints beside the chart, its newest print's period at the side it reads from.
        const int width = shown.tableWidth();
        ASSERT_GT(width, 0);
        const QRect table = arabic ? QRect(10, 0, width, 520) : QRect(900 - width - 10, 0, width, 520);
        EXPECT_EQ(shown.chartRect().center().x() > 450, arabic) << "the chart beside the table";
        const QString newest = shown.shortLabels().last();
        const testing_support::RecordedText* period = nullptr;
        for (const testing_support::RecordedText& t : texts.texts())
            if (newest.contains(t.text.trimmed()) && t.text.trimmed().size() >= 2 && t.pos.x() >= table.left() &&
                t.pos.x() < table.right() && (!period || t.pos.y() < period->pos.y()))
                period = &t;
        ASSERT_NE(period, nullptr) << newest.toStdString() << " among " << all.toStdString();
        const double periodCentre = period->pos.x() + period->width / 2;
        EXPECT_EQ(periodCentre > table.center().x(), arabic) << "the newest period at " << periodCentre;

        // The count of prints shown under the rows, in its dimmed colour, starts at the table's
        // reading edge.
        const QString count = QString::number(shown.spark().size());
        const testing_support::RecordedText* counted = nullptr;
        for (const testing_support::RecordedText& t : texts.texts())
            if (t.text.contains(count) && t.pos.x() >= table.left() && t.pos.x() < table.right() && t.pos.y() > 400)
                counted = &t;
        ASSERT_NE(counted, nullptr) << "the count among " << all.toStdString();
        const QRect footer(QPoint(table.left(), int(counted->pos.y()) - 10),
                           QPoint(table.right(), int(counted->pos.y()) + 2));
        const auto [inkFirst, inkLast] =
            columnsOf(shot, footer, [](const QColor& c) { return c.value() > kBg.value() + 48; });
        ASSERT_GE(inkFirst, 0) << "no ink on the count's line";
        if (arabic)
            EXPECT_LE(table.right() - inkLast, 6)
                << "the count ends " << table.right() - inkLast << " px from the table's right";
        else
            EXPECT_LE(inkFirst - table.left(), 6)
                << "the count starts " << inkFirst - table.left() << " px into the table";
        if (const QString path = shotPath(QStringLiteral("fred-compare-%1.png").arg(QLatin1String(code)));
            !path.isEmpty())
            shot.save(path);
    }
}

// The language can be switched while the chart is open: its prints' periods and its time axis are
// written again in the desk's new language at the next paint, not kept from the reply.
TEST_F(ChartInLocale, ALanguageSwitchWritesTheDatesAgainInTheNewLanguage) {
    setCurrentLocale(QStringLiteral("en"));
    chart.onFetched(chartJson(chartSeries(
        40, {{"sub", "Monthly · seasonally adjusted"}, {"spark_dates", chartDates(40, QDate(2023, 8, 1), 0)}})));
    chart.resize(900, 520);
    const QDate newest(2026, 11, 1), first(2023, 8, 1);
    const struct {
        const char* code;
        const char* period; // the newest print's, as the language writes it
    } cases[] = {{"ar", "MMM yy"}, {"ja", "MMM yy"}, {"en", "d MMM yy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        const testing_support::RecordedTexts texts = recordedTexts(&chart);
        const QString all = texts.all().join('|');
        for (const QString& label :
             {uiDate(newest, QString::fromLatin1(c.period)), uiDate(first, QStringLiteral("MMM yyyy"))})
            for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(texts.says(word))
                    << word.toStdString() << " of " << label.toStdString() << " in " << all.toStdString();
        if (qstrcmp(c.code, "en") != 0)
            EXPECT_FALSE(texts.says(QStringLiteral("Nov")) || texts.says(QStringLiteral("Aug")))
                << "an English month in " << all.toStdString();
        EXPECT_EQ(chart.shortLabels().last(), uiDate(newest, QString::fromLatin1(c.period)));
    }
}
