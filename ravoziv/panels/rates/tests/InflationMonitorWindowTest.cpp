// The inflation monitor: reading the document into the fixed table of measures (good, malformed
// and hostile bodies), the target, the reveal's length and when it runs, the banner's rate, the
// stacking of the value chips, the gap colours and the value range around the target.
#include <QJsonArray>
#include <QTimer>

#include <cmath>

#include "LocaleScope.h"
#include "RatesTestKit.h"
#include "StandinDocuments.h"
#include "core/Translation.h"
#include "panels/rates/InflationMonitorWindow.h"
#include "panels/tests/DataPanelTestKit.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;

namespace {

// Builds one entry of the reply's series array. An empty list still gives an entry with an empty
// points array, which is how a measure without any prints is sent. A double cannot stand for a
// null month, so the gap test below builds its own points.
QJsonObject series(const QString& id, const QList<double>& values) {
    QJsonArray points;
    for (double v : values)
        points.append(QJsonObject{{"yoy_pct", v}});
    return QJsonObject{{"id", id}, {"points", points}};
}

// A full reply from which the panel reads five measures; the tests below rely on that number for
// their sizes and for the length of the trace.
QByteArray standinMeasures() { return standin::inflationMonitorJson({5, kNowMs}); }

// The ids in the order the panel holds its measures, so one comparison covers both which are kept
// and how they are sorted.
QStringList ids(const InflationMonitorWindow& panel) {
    QStringList out;
    for (const auto& m : panel.measures())
        out << m.id;
    return out;
}

} // namespace

class InflationMonitor : public RatesPanel {};

// The reply sends its series in a mixed order, with one that has no points, one id the table does
// not know and CPI twice. What remains has to follow the panel's own order, whatever order the
// service used.
TEST_F(InflationMonitor, TheMeasureTableDecidesWhatIsShownAndInWhichOrder) {
    InflationMonitorWindow panel(nullptr);
    panel.onFetched(doc(QJsonObject{
        {"target_yoy", 2.5},
        {"series", QJsonArray{series("PPI", {1.0, 1.5}), series("CORE_CPI", {}), series("GOLD", {9.0}),
                              series("CPI", {3.0}), series("CORE_PCE", {2.0, 2.6}), series("CPI", {3.1, 3.2})}},
    }));
    // The extra parentheses keep the commas of the braced list from being taken as separate macro
    // arguments.
    EXPECT_EQ(ids(panel), (QStringList{"CORE_PCE", "CPI", "PPI"}));
    EXPECT_EQ(panel.measures()[1].values, (QList<double>{3.1, 3.2})) << "a repeated id replaces the earlier one";
    EXPECT_EQ(panel.measures()[0].label, "CORE PCE");
    // Pen width and opacity are not in the reply; they come from the panel's table along with the
    // label.
    EXPECT_EQ(panel.measures()[0].penWidth, 2.2);
    EXPECT_EQ(panel.measures()[2].alpha, 135);
    EXPECT_EQ(panel.target(), 2.5);
    EXPECT_EQ(panel.statusText(), "LIVE");

    // For this panel an empty object is a valid reply without series, so the measures go and the
    // status is NO DATA, not an error that keeps the chart.
    panel.onFetched("{}");
    EXPECT_EQ(panel.statusText(), "NO DATA");
    EXPECT_TRUE(panel.measures().isEmpty());
    EXPECT_EQ(panel.target(), 2.5) << "no target in the reply keeps the last";
    // A target of the wrong type is treated unlike an absent one: "3" replaces the 2.5 held so far
    // with the default, and is not converted to 3.
    panel.onFetched(R"({"target_yoy":"3"})");
    EXPECT_EQ(panel.target(), 2.0) << "a target that is no number is the usual 2";
}

// Each body arrives at a panel that already shows five measures. A body that is not a JSON object
// leaves them in place and marks them STALE, while an object is believed even when its contents
// are unusable and so clears the chart.
TEST_F(InflationMonitor, MalformedAndHostileBodiesKeepTheChart) {
    struct Case {
        QByteArray body;
        QString status;
        int measures;
    };
    // Cutting the good reply at 80 bytes stands for a broken transfer. In the last case one number
    // is enough to keep the measure, and that number is 1e308, so the scaling of the chart has to
    // cope with a value close to the largest double.
    const Case cases[] = {
        {"[]", QStringLiteral("STALE \u2014 bad json"), 5},
        {"nope", QStringLiteral("STALE \u2014 bad json"), 5},
        {"\"series\"", QStringLiteral("STALE \u2014 bad json"), 5},
        {standinMeasures().left(80), QStringLiteral("STALE \u2014 bad json"), 5},
        {R"({"series":{"CPI":[1]}})", QStringLiteral("NO DATA"), 0},
        {R"({"series":[1,null,"CPI",{"id":5,"points":[{"yoy_pct":1}]},{"id":"CPI","points":"x"}]})",
         QStringLiteral("NO DATA"), 0},
        {R"({"series":[{"id":"CPI","points":[null,"1",{"yoy_pct":"2"},{"yoy_pct":1e308}]}]})", QStringLiteral("LIVE"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.left(60).toStdString());
        InflationMonitorWindow panel(nullptr);
        panel.resize(900, 520);
        panel.onFetched(standinMeasures());
        ASSERT_EQ(panel.measures().size(), 5);
        panel.onFetched(c.body);
        EXPECT_EQ(panel.statusText(), c.status);
        EXPECT_EQ(panel.measures().size(), c.measures);
        // Painted once in the middle of the reveal and once at its end, since a bad value could
        // upset either drawing state.
        for (double phase : {0.3, 1.0}) {
            panel.pinTraceForTest(phase);
            EXPECT_FALSE(picture(&panel).isNull());
        }
    }
    // With no earlier data to keep, the same bad body reads OFFLINE and not STALE.
    InflationMonitorWindow first(nullptr);
    first.resize(900, 520);
    first.onFetched("[]");
    EXPECT_EQ(first.statusText(), "OFFLINE \u2014 bad json");
    EXPECT_EQ(recordedTexts(&first).all().count("OFFLINE \u2014 bad json"), 2) << "header and body";
}

// Follows the reveal through one life of the panel: nothing to draw, the first data, a later reply
// and a show. Each step relies on the state the step before it left.
TEST_F(InflationMonitor, OnlyTheFirstDataTracesAndEveryShowReplays) {
    InflationMonitorWindow panel(nullptr);
    panel.resize(900, 520);
    panel.onFetched("{}");
    EXPECT_FALSE(panel.traceRun().timerActive()) << "no data, no trace";
    // The empty reply above must not have used up the first reveal. With one measure the length is
    // 1500 + 80 = 1580 ms.
    panel.onFetched(doc(QJsonObject{{"series", QJsonArray{series("CPI", {3.0, 3.1})}}}));
    EXPECT_DOUBLE_EQ(panel.traceRun().durationMs(), 1580);
    EXPECT_TRUE(panel.traceRun().timerActive());
    // The trace reads the fixed clock, so moving that clock to the exact end finishes it without a
    // real wait. The event loop still has to run for the timer to notice and stop itself.
    fixedNowMsRef() = kNowMs + 1580;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.traceRun().timerActive(); }));
    EXPECT_EQ(panel.traceRun().progress(), 1.0) << "the clock stops at the end";

    // This reply brings five measures where there was one, and even so it must appear at once and
    // not be traced.
    panel.onFetched(standinMeasures());
    EXPECT_FALSE(panel.traceRun().timerActive()) << "a second reply traces nothing";
    // The replay takes its length from the measures held now: 1500 + 5 * 80 = 1900 ms.
    panel.show();
    EXPECT_TRUE(panel.traceRun().timerActive()) << "a show replays";
    EXPECT_DOUBLE_EQ(panel.traceRun().durationMs(), 1900) << "1500 + 80 per measure";
    panel.hide();

    // Fifteen minutes between asks.
    bool fifteen = false;
    // The timer is found by its interval, 15 * 60 * 1000 = 900000 ms. It has to be active although
    // the panel was just hidden, so hiding does not stop the ticks.
    for (const QTimer* t : panel.findChildren<QTimer*>())
        fifteen = fifteen || (t->interval() == 900000 && t->isActive());
    EXPECT_TRUE(fifteen);
}

// Against a real service: built or ticked while hidden it asks nothing, a show asks at once and
// a tick while shown asks again, always the one document.
TEST_F(InflationMonitor, ItAsksTheServiceOnlyWhileShown) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(InflationMonitorWindow::kPath);
    // The reply is ready before the panel is built, so a request sent too early would be answered
    // and noticed, not lost.
    backend.service.setReply(path, testkit::HttpReply::json(standinMeasures()));
    InflationMonitorWindow panel(nullptr);
    panel.resize(900, 520);
    EXPECT_FALSE(requestOnTheWire(&panel)) << "built hidden, it asked";
    panel.refresh();
    EXPECT_FALSE(requestOnTheWire(&panel)) << "a tick while hidden asked";

    // Nothing but the show itself may cause this first request; refresh is not called here.
    panel.show();
    ASSERT_TRUE(backend.service.waitForRequests(1));
    ASSERT_TRUE(answered(&panel));
    EXPECT_EQ(panel.measures().size(), 5);
    panel.refresh();
    // The service counts from its start, so 2 means one request for the show and one for the tick.
    ASSERT_TRUE(backend.service.waitForRequests(2));
    ASSERT_TRUE(answered(&panel));

    panel.hide();
    panel.refresh();
    EXPECT_FALSE(requestOnTheWire(&panel)) << "a tick after the panel was hidden asked";
    // The exact total confirms that none of the three hidden steps sent anything that arrived
    // late.
    ASSERT_EQ(backend.service.requests().size(), 2);
    // The whole target is compared, so a query added to the path would fail here as well.
    for (const testkit::HttpRequestRecord& r : backend.service.requests())
        EXPECT_EQ(r.target, path);
}

// A month a measure has not printed (core PCE comes out weeks after CPI; a withdrawn print) is a
// null in its points: the line breaks there, and the banner, the measure's figure, its gap and
// its chip read its newest print, never a 0 % that reads 2 points under target and pulls the scale
// down to zero.
TEST_F(InflationMonitor, AMonthWithoutAPrintIsAGapNotAZero) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    // Takes JSON values and not doubles, so that a null can stand among the numbers.
    const auto points = [](std::initializer_list<QJsonValue> values) {
        QJsonArray a;
        for (const QJsonValue& v : values)
            a.append(QJsonObject{{"yoy_pct", v}});
        return a;
    };
    const QJsonValue missing(QJsonValue::Null);
    // The two gaps differ in kind: core PCE lacks its newest month, which decides what counts as
    // latest, and CPI lacks one in the middle, which decides where its line breaks.
    backend.service.setReply(
        QString::fromLatin1(InflationMonitorWindow::kPath),
        testkit::HttpReply::json(doc(QJsonObject{
            {"target_yoy", 2.0},
            {"series", QJsonArray{QJsonObject{{"id", "CORE_PCE"}, {"points", points({2.7, 2.8, 2.9, missing})}},
                                  QJsonObject{{"id", "CPI"}, {"points", points({3.0, missing, 3.2, 3.3})}}}}})));
    InflationMonitorWindow panel(nullptr);
    panel.resize(900, 520);
    panel.show();
    ASSERT_TRUE(backend.service.waitForRequests(1));
    ASSERT_TRUE(answered(&panel));
    ASSERT_EQ(panel.measures().size(), 2);
    // The newest print is found by stepping back over the missing month, so the gap to the target
    // is 2.9 - 2.0 = 0.9.
    EXPECT_DOUBLE_EQ(panel.measures()[0].latest(), 2.9);
    // The missing month keeps its place in the list as a NaN. Dropping it would move the later
    // prints one month back and join the line across the gap.
    EXPECT_TRUE(std::isnan(panel.measures()[1].values[1]));
    // Holds the reveal at its end, so what is painted no longer depends on the clock.
    panel.pinTraceForTest(1.0);
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.says("YoY 2.9% VS 2% TARGET")) << texts.all().join('|').toStdString();
    EXPECT_EQ(texts.all().count("2.9%"), 2) << "the figure and the chip";
    ASSERT_TRUE(texts.contains("+0.9"));
    EXPECT_TRUE(sameColour(texts.find("+0.9")->colour, kShort)) << "above target";
    EXPECT_EQ(texts.all().count("3.3%"), 2);
    // "0.0%" and "-2.0" are the figure and the gap that a month read as zero would give; "0.0" and
    // "1.0" are labels of a scale pulled down to reach it.
    for (const char* zero : {"0.0%", "-2.0", "0.0", "1.0"})
        EXPECT_FALSE(texts.contains(zero)) << zero << ": a missing month read as 0";
}

TEST_F(InflationMonitor, TheBannerCarriesTheFirstMeasuresRate) {
    // In order: id, label, pen width, opacity and values. The caption uses the last value, and
    // 2.84 is written with one decimal as 2.8.
    InflationMonitorWindow::Series core{"CORE_PCE", "CORE PCE", 2.2, 255, {2.4, 2.84}};
    EXPECT_EQ(InflationMonitorWindow::bannerCaption({core}, 2.0), "GAP TO TARGET - YoY 2.8% VS 2% TARGET");
    EXPECT_EQ(InflationMonitorWindow::bannerCaption({}, 2.0), "GAP TO TARGET - VS 2% TARGET")
        << "never a percent sign around nothing";

    InflationMonitorWindow panel(nullptr);
    panel.resize(900, 520);
    panel.onFetched(standinMeasures());
    panel.pinTraceForTest(1.0);
    // The expected rate is taken from the panel's own first measure, so the test does not depend
    // on the numbers in the generated reply.
    const double latest = panel.measures().first().values.last();
    EXPECT_TRUE(paints(&panel, QString::asprintf("YoY %.1f%% VS 2%% TARGET", latest)));
    EXPECT_FALSE(paints(&panel, "YoY % VS"));
}

// Chips whose values lie close together are moved apart so that their centres are at least 28
// apart, and the whole column has to end above the bottom.
TEST_F(InflationMonitor, ValueChipsStackAndLiftAboveTheBottom) {
    struct Case {
        QList<double> heights;
        double bottom;
        QList<double> centres;
    };
    // Stacking goes by height, but the result keeps the order of the input: 100, 110, 105 are
    // placed as 100, 105, 110, become 100, 128, 156 and return as 100, 156, 128. In the fourth
    // case the stack would run from 470 to 582. Its last centre may be no lower than 480 - 13 =
    // 467, so all five are lifted by 115 and the first lands at 355.
    const Case cases[] = {
        {{100, 300, 200}, 480, {100, 300, 200}},
        {{100, 100}, 480, {100, 128}},
        {{100, 110, 105}, 480, {100, 156, 128}},
        {{470, 471, 472, 473, 474}, 480, {355, 383, 411, 439, 467}},
        {{}, 480, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<double>(c.heights.begin(), c.heights.end())));
        EXPECT_EQ(InflationMonitorWindow::chipCentres(c.heights, c.bottom), c.centres);
    }
}

// The target line's caption reads in the trader's language.
TEST_F(InflationMonitor, TheTargetLineReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* caption;
    } cases[] = {{"ja", "目標 2%"}, {"de", "2%-ZIEL"}, {"fr", "CIBLE 2%"}, {"en", "2% TARGET"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        InflationMonitorWindow panel(nullptr);
        panel.resize(900, 520);
        // The reply has no target and the panel has had none before, so the 2 in each caption is
        // the default.
        panel.onFetched(doc(QJsonObject{{"series", QJsonArray{series("CPI", {2.2, 2.3, 2.3})}}}));
        panel.pinTraceForTest(1.0);
        const testing_support::RecordedTexts texts = recordedTexts(&panel);
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.caption))) << texts.all().join('|').toStdString();
    }
}

// The banner over the gaps reads whole in the trader's language: the comparison with the target
// too, not an English "VS" between translated words.
TEST_F(InflationMonitor, TheGapBannerReadsWhollyInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    // The same series in each language, so the captions differ by their wording alone.
    const InflationMonitorWindow::Series core{"CORE_PCE", "CORE PCE", 2.2, 255, {2.4, 2.84}};
    const struct {
        const char* locale;
        const char* withRate;
        const char* withoutRate;
    } cases[] = {
        {"en", "GAP TO TARGET - YoY 2.8% VS 2% TARGET", "GAP TO TARGET - VS 2% TARGET"},
        {"ja", "目標との差 - 前年比 2.8%（目標 2%）", "目標との差 - 目標 2% 対比"},
        {"ko", "목표와의 격차 - 전년비 2.8% (목표 2%)", "목표와의 격차 - 목표 2% 대비"},
        {"zh", "距目标差距 - 同比 2.8%（目标 2%）", "距目标差距 - 较 2% 目标"},
        {"de", "ABSTAND ZUM ZIEL - YoY 2.8% GGÜ. 2%-ZIEL", "ABSTAND ZUM ZIEL - GGÜ. 2%-ZIEL"},
        {"ar", "الفجوة عن الهدف - سنويًا 2.8% مقابل هدف 2%", "الفجوة عن الهدف - مقابل هدف 2%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(InflationMonitorWindow::bannerCaption({core}, 2.0), QString::fromUtf8(c.withRate));
        EXPECT_EQ(InflationMonitorWindow::bannerCaption({}, 2.0), QString::fromUtf8(c.withoutRate));
    }
    // And the panel paints it so.
    setCurrentLocale(QStringLiteral("ja"));
    // Built after the locale is set, so this checks the painted banner and not just the static
    // helper.
    InflationMonitorWindow panel(nullptr);
    panel.resize(900, 520);
    panel.onFetched(doc(QJsonObject{{"series", QJsonArray{series("CORE_PCE", {2.4, 2.84})}}}));
    panel.pinTraceForTest(1.0);
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.says(QString::fromUtf8("目標との差"))) << texts.all().join('|').toStdString();
    EXPECT_FALSE(texts.says(QStringLiteral("VS"))) << texts.all().join('|').toStdString();
}

// Newest values at the target and just above it show where the colour of a gap changes and how the
// scale is laid around the target.
TEST_F(InflationMonitor, GapsRangeAndPhases) {
    InflationMonitorWindow panel(nullptr);
    panel.resize(900, 520);
    // Core PCE ends at 2.0 and CPI at 2.3, so against the default target of 2 the gaps are 0.0 and
    // 0.3. The first still carries a plus sign but has the colour of a measure that is not above
    // target.
    panel.onFetched(
        doc(QJsonObject{{"series", QJsonArray{series("CORE_PCE", {2.1, 2.2, 2.0}), series("CPI", {2.2, 2.3, 2.3})}}}));
    panel.pinTraceForTest(1.0);
    testing_support::RecordedTexts texts = recordedTexts(&panel);
    ASSERT_TRUE(texts.contains("+0.0"));
    EXPECT_TRUE(sameColour(texts.find("+0.0")->colour, kLong)) << "at the target is not above it";
    ASSERT_TRUE(texts.contains("+0.3"));
    EXPECT_TRUE(sameColour(texts.find("+0.3")->colour, kShort));
    // The lowest value and the target are both 2.0, and 0.2 less gives the 1.8 at the foot of the
    // scale. At the top, 2.3 plus 0.2 is 2.5, which the 2.6 label covers.
    for (const char* tick : {"1.8", "2.0", "2.6"})
        EXPECT_TRUE(texts.contains(tick)) << tick << " the range holds the target with a margin of 0.2";
    EXPECT_TRUE(texts.contains("2% TARGET"));

    panel.onFetched(standinMeasures());
    QList<QImage> shots;
    // The same data is painted early, halfway and at the end. Neighbouring pictures must differ,
    // or the phase would have no effect on the drawing.
    for (double phase : {0.1, 0.5, 1.0}) {
        panel.pinTraceForTest(phase);
        shots.append(picture(&panel));
    }
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_NE(shots[1], shots[2]);
    panel.pinTraceForTest(0.5);
}
