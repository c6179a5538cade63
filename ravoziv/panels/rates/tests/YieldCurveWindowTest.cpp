// The yield curve panel: the tenor parser, the reading of good, malformed and hostile documents,
// the crumb file, the reveal's length and its pictures at pinned phases, the clock stopping at
// the end of a run, the press that flips the change pane between one week and one day, the move
// word and the hover read-out.
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMouseEvent>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "PaintedPlaces.h"
#include "RatesTestKit.h"
#include "StandinDocuments.h"
#include "panels/rates/YieldCurveWindow.h"
#include "render/PaintStamps.h"
#include "panels/tests/DataPanelTestKit.h"
#include "core/Translation.h"
#include "core/Theme.h"
#include "core/numtext.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;

namespace {

QJsonObject pt(const QString& tenor, double yield, double d1 = 0, double w1 = 0) {
    return QJsonObject{{"tenor", tenor}, {"yield_pct", yield}, {"change_bps", d1}, {"change_1w_bps", w1}};
}

QJsonObject ghost(const QString& label, int points) {
    QJsonArray ps;
    const char* tenors[] = {"Y30", "M3", "Y2", "Y10", "Y5"};
    for (int i = 0; i < points; ++i)
        ps.append(QJsonObject{{"tenor", tenors[i]}, {"yield_pct", 4.0 + 0.1 * i}});
    return QJsonObject{{"label", label}, {"points", ps}};
}

QByteArray standinCurve() { return standin::yieldCurveJson({7, kNowMs}); }

void press(QWidget* panel) {
    const QPointF at(200, 200);
    QMouseEvent e(QEvent::MouseButtonPress, at, panel->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &e);
}

void hoverAt(QWidget* panel, double x) {
    const QPointF at(x, 200);
    QMouseEvent e(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &e);
}

// A key tenor card's value: the only 12-point text that is a bare yield.
bool cardValueShown(QWidget* panel, const QString& value) {
    const testing_support::RecordedTexts texts = recordedTexts(panel);
    for (const testing_support::RecordedText& t : texts.texts())
        if (t.text == value && t.font.pointSize() == 12)
            return true;
    return false;
}

QStringList crumbs(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class YieldCurve : public RatesPanel {};

TEST_F(YieldCurve, TenorTextsGiveMonthsAndLabels) {
    struct Case {
        const char* text;
        bool ok;
        double months;
        const char* label;
    };
    const Case cases[] = {
        {"Y10", true, 120, "10Y"}, {"m3", true, 3, "3M"},    {"M1.5", true, 1.5, "1M"}, {"y30", true, 360, "30Y"},
        {"10Y", false, 0, ""},     {"Y0", false, 0, ""},     {"Y-2", false, 0, ""},     {"W4", false, 0, ""},
        {"Y", false, 0, ""},       {"", false, 0, ""},       {"Ynan", false, 0, ""},    {"Yinf", false, 0, ""},
        {"Y1e400", false, 0, ""},  {"Y1e300", false, 0, ""}, {"M 3", true, 3, "3M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double months = -7;
        QString label = QStringLiteral("kept");
        EXPECT_EQ(YieldCurveWindow::parseTenor(QString::fromLatin1(c.text), &months, &label), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(months, c.months);
            EXPECT_EQ(label, QString::fromLatin1(c.label));
        } else {
            EXPECT_EQ(months, -7) << "a failed parse leaves its outputs";
            EXPECT_EQ(label, "kept");
        }
    }
}

TEST_F(YieldCurve, ADocumentIsReadWholeAndOrdered) {
    YieldCurveWindow panel(nullptr);
    QJsonObject noWeek = pt("Y2", 3.9, 2);
    noWeek.remove("change_1w_bps");
    const QJsonObject reply{
        {"country", "us"},
        {"points", QJsonArray{pt("Y30", 4.6), pt("M3", 4.3), noWeek, pt("y10", 4.1), pt("30Y", 9.9)}},
        {"spreads", QJsonObject{{"two_ten", "20"}, {"three_month_ten", -18}, {"five_thirty", 30}}},
        {"forwards", QJsonObject{{"one_one", 3.7}}},
        {"spread_history", QJsonArray{1, QJsonValue(), 3}},
        {"history", QJsonArray{ghost("A", 4), ghost("short", 3), ghost("B", 5), ghost("C", 4)}},
    };
    panel.onFetched(doc(reply));
    ASSERT_EQ(panel.points().size(), 4) << "a tenor with its digits first is dropped";
    const double months[] = {3, 24, 120, 360};
    const char* labels[] = {"3M", "2Y", "10Y", "30Y"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(panel.points()[i].months, months[i]);
        EXPECT_EQ(panel.points()[i].label, labels[i]);
    }
    EXPECT_EQ(panel.points()[1].change1w, 0) << "a missing weekly change is 0, not NaN";
    EXPECT_EQ(panel.points()[1].change1d, 2);
    EXPECT_TRUE(std::isnan(panel.twoTen())) << "a spread sent as text is no number";
    EXPECT_EQ(panel.threeMonthTen(), -18);
    EXPECT_TRUE(std::isnan(panel.twoTenChange1d()));
    EXPECT_TRUE(std::isnan(panel.fiveFive()));
    EXPECT_EQ(panel.oneOne(), 3.7);
    ASSERT_EQ(panel.spreadHistory().size(), 3);
    EXPECT_EQ(panel.spreadHistory()[0], 1);
    EXPECT_TRUE(std::isnan(panel.spreadHistory()[1])) << "a day without a spread is unknown, not 0 bps";
    EXPECT_EQ(panel.spreadHistory()[2], 3);
    ASSERT_EQ(panel.ghosts().size(), 3) << "a ghost of three points is dropped";
    EXPECT_EQ(panel.ghosts()[0].label, "C");
    EXPECT_EQ(panel.ghosts()[1].label, "B");
    EXPECT_EQ(panel.ghosts()[2].label, "A");
    for (const auto& g : panel.ghosts())
        EXPECT_TRUE(std::is_sorted(g.points.begin(), g.points.end()));
    EXPECT_EQ(panel.statusText(), "LIVE");
    panel.resize(900, 520);
    EXPECT_TRUE(paints(&panel, "US YIELD CURVE"));
}

// A tenor without a print is a gap in the curve, not a yield of 0 %: the service sends the
// tenors that did not trade that day as null (or leaves the yield out, or writes "N/A"), and
// read as 0 the 10-year plunged the curve to the chart's floor, stretched the axis down to
// 0.00 and carded the 10Y at 0.00. An earlier curve leaves such a point out as well.
TEST_F(YieldCurve, ATenorWithoutAPrintIsAGapNotAZeroYield) {
    const QJsonValue blanks[] = {QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined),
                                 QJsonValue(QStringLiteral("N/A"))};
    for (const QJsonValue& blank : blanks) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{blank}).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject tenYear = pt("Y10", 0, 3, 5);
        tenYear.remove("yield_pct");
        if (!blank.isUndefined())
            tenYear.insert("yield_pct", blank);
        QJsonArray earlier;
        for (const char* t : {"M3", "Y2", "Y5", "Y20", "Y30"})
            earlier.append(QJsonObject{{"tenor", t}, {"yield_pct", 4.2}});
        QJsonArray shortOfFour = earlier;
        shortOfFour.removeLast();
        shortOfFour.removeLast();
        earlier.append(tenYear);
        shortOfFour.append(tenYear);
        YieldCurveWindow panel(nullptr);
        panel.resize(900, 520);
        panel.onFetched(
            doc(QJsonObject{{"points", QJsonArray{pt("M3", 4.3), pt("Y2", 3.9), pt("Y5", 3.95), tenYear, pt("Y20", 4.4),
                                                  pt("Y30", 4.5)}},
                            {"history", QJsonArray{QJsonObject{{"label", "1M AGO"}, {"points", earlier}},
                                                   QJsonObject{{"label", "3M AGO"}, {"points", shortOfFour}}}}}));
        ASSERT_EQ(panel.points().size(), 5);
        for (const auto& point : panel.points())
            EXPECT_NE(point.label, "10Y");
        ASSERT_EQ(panel.ghosts().size(), 1) << "four prints of five are still an earlier curve; three are not";
        EXPECT_EQ(panel.ghosts()[0].points.size(), 5);
        panel.pinTraceForTest(1.0);
        EXPECT_FALSE(paints(&panel, "0.00")) << "no axis label, card or pill at 0 %";
        EXPECT_TRUE(paints(&panel, "3.90")) << "the 2Y card";
    }
}

// The title names the curve's country as the trader's press writes it; a code the service sends
// ("US", "JPN") stays a code.
TEST_F(YieldCurve, TheTitleNamesTheCountryInTheTradersLanguage) {
    struct Case {
        const char* code;
        const char* country; // null: the stand-in's own
        const char* title;
    };
    const Case cases[] = {
        {"ja", nullptr, "US イールドカーブ"},         {"ja", "Japan", "日本 イールドカーブ"},
        {"ja", "JPN", "JPN イールドカーブ"},          {"ar", "Japan", "منحنى عائد اليابان"},
        {"ar", "Germany", "منحنى عائد ألمانيا"}, {"de", "Euro area", "EURORAUM ZINSKURVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + (c.country ? c.country : "stand-in"));
        QJsonObject reply = QJsonDocument::fromJson(standinCurve()).object();
        if (c.country)
            reply.insert("country", QString::fromUtf8(c.country));
        sandbox.setEnv("QUORVANE_LOCALE", {});
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(c.code));
        YieldCurveWindow panel(nullptr);
        panel.onFetched(doc(reply));
        panel.resize(900, 520);
        const bool titled = paints(&panel, QString::fromUtf8(c.title));
        const QString all = paintedTexts(&panel).join('|');
        setCurrentLocale(QStringLiteral("en"));
        i18n_testing::resetProcessState();
        EXPECT_TRUE(titled) << all.toStdString();
    }
}

TEST_F(YieldCurve, MalformedAndHostileDocumentsNeverBreakTheCurve) {
    struct Case {
        QByteArray body;
        QString status; // after a good curve is held
        int points;     // what the panel then holds
    };
    const Case cases[] = {
        {"not json", QStringLiteral("STALE \u2014 bad json"), 11},
        {"[]", QStringLiteral("STALE \u2014 bad json"), 11},
        {"42", QStringLiteral("STALE \u2014 bad json"), 11},
        {standinCurve().left(50), QStringLiteral("STALE \u2014 bad json"), 11},
        {"{}", QStringLiteral("NO DATA"), 0},
        {R"({"points":"Y10","spreads":[1,2],"forwards":7,"history":{"a":1},"spread_history":"x"})",
         QStringLiteral("NO DATA"), 0},
        {R"({"points":[1,"Y10",null,{"tenor":5},{"tenor":"Y"},{"tenor":["Y10"]},{"tenor":"Y10","yield_pct":"4"},{"tenor":"Y5","yield_pct":4}]})",
         QStringLiteral("LIVE"), 1},
        {R"({"points":[{"tenor":"Y1e308","yield_pct":4},{"tenor":"M0.000001","yield_pct":4}],"history":[{"points":[{"tenor":"Y1","yield_pct":4},{"tenor":"Y1","yield_pct":4},{"tenor":"Y1","yield_pct":4},{"tenor":"Y1","yield_pct":4}]}]})",
         QStringLiteral("LIVE"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.left(60).toStdString());
        YieldCurveWindow panel(nullptr);
        panel.resize(900, 520);
        panel.onFetched(standinCurve());
        ASSERT_EQ(panel.points().size(), 11);
        panel.onFetched(c.body);
        EXPECT_EQ(panel.statusText(), c.status);
        EXPECT_EQ(panel.points().size(), c.points);
        panel.pinTraceForTest(1.0);
        EXPECT_FALSE(picture(&panel).isNull());
        for (double phase : {0.2, 0.6}) {
            panel.pinTraceForTest(phase);
            EXPECT_FALSE(picture(&panel).isNull());
        }
    }
    // The first failure with nothing held says OFFLINE, and the body says it too.
    YieldCurveWindow empty(nullptr);
    empty.resize(900, 520);
    EXPECT_EQ(empty.statusText(), "Connecting\u2026");
    empty.onFetched("[1]");
    EXPECT_EQ(empty.statusText(), "OFFLINE \u2014 bad json");
    EXPECT_EQ(recordedTexts(&empty).all().count("OFFLINE \u2014 bad json"), 2) << "header and body";
    empty.onFetched("{}");
    EXPECT_TRUE(paints(&empty, "Awaiting yield-curve data\u2026"));
    EXPECT_FALSE(paints(&empty, "2s10s"));
}

TEST_F(YieldCurve, TheFirstAnswerTracesOnceAndLeavesCrumbs) {
    const QString file = sandbox.path("yc-trace.txt");
    sandbox.setEnv("QUORVANE_YC_TRACE", file.toUtf8());
    {
        YieldCurveWindow panel(nullptr);
        panel.onFetched(standinCurve());
        EXPECT_DOUBLE_EQ(panel.traceRun().durationMs(), 2222) << "1980 + 22 per point";
        EXPECT_DOUBLE_EQ(panel.traceRun().progress(), 0);
        EXPECT_TRUE(panel.traceRun().timerActive());
        panel.onFetched(standinCurve());
        EXPECT_EQ(crumbs(file), QStringList{"START run=2222ms points=11 visible=0"}) << "later answers trace nothing";

        // The clock runs to the end and stops there; the last tick is always written.
        fixedNowMsRef() = kNowMs + 2222;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.traceRun().timerActive(); }));
        EXPECT_EQ(panel.traceRun().progress(), 1.0);
        EXPECT_TRUE(panel.traceRun().settled());
        EXPECT_EQ(crumbs(file).last(), "tick t=1.00");
    }
    {
        YieldCurveWindow panel(nullptr);
        panel.onFetched("{}");
        EXPECT_DOUBLE_EQ(panel.traceRun().durationMs(), 1980) << "an empty first answer still traces";
        EXPECT_EQ(crumbs(file).last(), "START run=1980ms points=0 visible=0");
    }
    // A path that cannot be opened is silent.
    sandbox.setEnv("QUORVANE_YC_TRACE", sandbox.path("no/such/folder/trace.txt").toUtf8());
    YieldCurveWindow panel(nullptr);
    panel.onFetched(standinCurve());
    EXPECT_FALSE(QFile::exists(sandbox.path("no/such/folder/trace.txt")));
}

// The earlier curves are named where the desk starts reading them: an English desk at the short
// end, after each line's first point, an Arabic desk at the long end, before its last; the plot
// keeps its tenors from the left either way.
TEST_F(YieldCurve, EachEarlierCurveIsNamedAtTheEndTheDeskReadsFirst) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        YieldCurveWindow panel(nullptr);
        panel.resize(900, 560);
        panel.onFetched(standinCurve());
        fixedNowMsRef() = kNowMs + int64_t(panel.traceRun().durationMs()) + 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.traceRun().settled(); }));
        fixedNowMsRef() = kNowMs;
        ASSERT_GE(panel.ghosts().size(), 2);
        const testkit::PaintedPage page = testkit::paintedPage(&panel);
        QList<QRectF> names;
        for (const YieldCurveWindow::Ghost& g : panel.ghosts()) {
            const auto it = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                         [&](const testkit::PaintedRun& r) { return r.text == g.label; });
            ASSERT_NE(it, page.runs.cend()) << g.label.toStdString();
            EXPECT_EQ(it->box.center().x() > panel.width() / 2.0, arabic)
                << g.label.toStdString() << " at " << it->box.center().x();
            // Inside the plot, clear of the value scale at its right.
            EXPECT_LT(it->box.right(), panel.width() - 62) << g.label.toStdString();
            for (const QRectF& other : names)
                EXPECT_FALSE(other.intersects(it->box)) << g.label.toStdString() << " meets another name";
            names << it->box;
        }
    }
}

// What the chart places by its tenors and yields stands where every desk has it, and the report
// the mirror scan reads says so: the tenors under the plot, the earlier curves' names at their
// ends, the scale, the tenor cards, the end pill, the history's span and the change pane's
// figures; the strip's captions and the header are laid against the panel, read from the right
// on an Arabic desk.
TEST_F(YieldCurve, WhatTheChartPlacesByItsTenorsIsMarkedAsItsAxis) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        YieldCurveWindow panel(nullptr);
        panel.resize(900, 560);
        panel.show();
        panel.onFetched(standinCurve());
        fixedNowMsRef() = kNowMs + int64_t(panel.traceRun().durationMs()) + 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.traceRun().settled(); }));
        fixedNowMsRef() = kNowMs;
        ASSERT_FALSE(panel.ghosts().isEmpty());
        const QList<testkit::PlacedRun> runs = testkit::placedRuns(&panel);
        QStringList onAxis{QStringLiteral("1M"), QStringLiteral("30Y"), QStringLiteral("18M"),
                           numtext::asprintf("%.2f", panel.points().last().yield)};
        for (const YieldCurveWindow::Ghost& g : panel.ghosts())
            onAxis << g.label;
        QStringList all;
        for (const testkit::PlacedRun& r : runs)
            all << r.text.trimmed() + QLatin1Char('@') + r.place;
        for (const QString& text : onAxis) {
            const QStringList places = testkit::placesOf(runs, text);
            ASSERT_FALSE(places.isEmpty()) << text.toStdString() << " among " << all.join('|').toStdString();
            EXPECT_EQ(places, QStringList(places.size(), QStringLiteral("axis"))) << text.toStdString();
        }
        // The change pane's figures, signed, at their tenors' bars.
        int changes = 0;
        for (const testkit::PlacedRun& r : runs)
            if (r.box.top() > panel.height() - 70 && r.box.top() < panel.height() - 25 &&
                QRegularExpression(QStringLiteral("^[+-]\\d+$")).match(r.text.trimmed()).hasMatch()) {
                ++changes;
                EXPECT_EQ(r.place.toStdString(), "axis") << r.text.toStdString();
            }
        EXPECT_GT(changes, 0) << all.join('|').toStdString();
        EXPECT_EQ(testkit::placesOf(runs, QStringLiteral("3M10Y")), QStringList{QStringLiteral("panel")});
        EXPECT_EQ(testkit::placesOf(runs, tr_("IMPLIED FORWARD")), QStringList{QStringLiteral("panel")});
    }
}

// The 2s10s history's span ("18M") stands in a corner of the history's box that neither its line
// nor its end dot passes through, on either desk: a history ending at its high put the dot and
// the line's newest stretch over the span in the top corner, where it always stood.
TEST_F(YieldCurve, TheHistorysSpanSharesItsCornerWithNeitherItsLineNorItsEndDot) {
    const QJsonObject standin = QJsonDocument::fromJson(standinCurve()).object();
    QJsonArray rising, falling;
    for (int i = 0; i < 18; ++i) {
        rising.append(4.0 * i);
        falling.append(68.0 - 4.0 * i);
    }
    const struct {
        const char* name;
        QJsonValue history;
    } cases[] = {{"the stand-in's", standin.value("spread_history")},
                 {"ending at its high", rising},
                 {"ending at its low", falling}};
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(arabic ? "ar, " : "en, ") + c.name);
            QJsonObject answer = standin;
            answer.insert("spread_history", c.history);
            YieldCurveWindow panel(nullptr);
            panel.resize(900, 520);
            panel.onFetched(doc(answer));
            fixedNowMsRef() = kNowMs + int64_t(panel.traceRun().durationMs()) + 1;
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel.traceRun().settled(); }));
            fixedNowMsRef() = kNowMs;
            const testkit::PaintedPage page = testkit::paintedPage(&panel);
            const auto span = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                           [](const testkit::PaintedRun& r) { return r.text == QLatin1String("18M"); });
            ASSERT_NE(span, page.runs.cend());
            const QImage shot = picture(&panel);
            // The span's own ink is never brighter than its muted pen; the line is, and the dot
            // has the long or the short colour.
            int foreign = 0;
            const QRect box = span->box.toAlignedRect().intersected(shot.rect());
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QRgb px = shot.pixel(x, y);
                    foreign += qGray(px) > qGray(kTextMuted.rgb()) + 40 || nearColour(px, kLong, 90) ||
                               nearColour(px, kShort, 90);
                }
            EXPECT_EQ(foreign, 0) << "the span at " << box.x() << "," << box.y();
        }
    }
}

// A day the 2s10s history has no spread for (a null, a blank, a text) is a gap in the sparkline:
// read as 0 bps the line plunged from +60 to the zero line and back, a false dive. With the gap the
// history's picture only loses ink against the same history held whole; it never gains any.
TEST_F(YieldCurve, ADayWithoutASpreadIsAGapInTheHistoryNotAPlungeToZero) {
    const auto shot = [](const QJsonArray& history) {
        YieldCurveWindow panel(nullptr);
        panel.resize(900, 520);
        panel.onFetched(doc(QJsonObject{{"points", QJsonArray{pt("M3", 4.3), pt("Y2", 3.9), pt("Y10", 4.5), pt("Y30", 4.6)}},
                                        {"spreads", QJsonObject{{"two_ten", 60}}},
                                        {"spread_history", history}}));
        panel.pinTraceForTest(1.0);
        return picture(&panel);
    };
    QJsonArray whole, gapped;
    for (int i = 0; i < 18; ++i) {
        whole.append(60);
        gapped.append(i == 6 ? QJsonValue(QJsonValue::Null)
                      : i == 7 ? QJsonValue(QStringLiteral("N/A"))
                      : i == 8 ? QJsonValue(QString())
                               : QJsonValue(60));
    }
    const QImage held = shot(whole), withGap = shot(gapped);
    ASSERT_EQ(held.size(), withGap.size());
    int gained = 0, lost = 0;
    for (int y = 0; y < held.height(); ++y)
        for (int x = 0; x < held.width(); ++x) {
            const int a = qGray(held.pixel(x, y)), b = qGray(withGap.pixel(x, y));
            gained += b > a + 40;
            lost += a > b + 40;
        }
    EXPECT_EQ(gained, 0) << "the gap drew ink the whole history does not have";
    EXPECT_GT(lost, 0) << "the gap left the line unbroken";
}

// Each earlier curve's name reads on a plate of the plot's ground on either desk: the curves run
// together at their ends (where an Arabic desk names them) and cross their starts (where an
// English one does), and a line over a name's letters left it unreadable. Above and below the
// letters, inside the name's box, only the ground shows.
TEST_F(YieldCurve, EachEarlierCurvesNameStandsClearOfTheLines) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        YieldCurveWindow panel(nullptr);
        panel.resize(900, 520);
        panel.onFetched(standinCurve());
        fixedNowMsRef() = kNowMs + int64_t(panel.traceRun().durationMs()) + 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.traceRun().settled(); }));
        fixedNowMsRef() = kNowMs;
        ASSERT_GE(panel.ghosts().size(), 4);
        const testkit::PaintedPage page = testkit::paintedPage(&panel);
        const QImage shot = picture(&panel);
        const QFontMetrics metrics(uiFont(8));
        int crossed = 0;
        for (const YieldCurveWindow::Ghost& g : panel.ghosts()) {
            const auto it = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                         [&](const testkit::PaintedRun& r) { return r.text == g.label; });
            ASSERT_NE(it, page.runs.cend()) << g.label.toStdString();
            // The box is the line's height; the names' letters (digits, "M", a sign) stand
            // between the capitals' top and the baseline.
            const QRect box = it->box.toAlignedRect().adjusted(2, 1, -2, -1);
            const int baseline = int(std::floor(it->box.top() + metrics.ascent()));
            const int capTop = int(std::ceil(it->box.top() + metrics.ascent() - metrics.capHeight()));
            for (int y = box.top(); y <= box.bottom(); ++y) {
                if (y >= capTop - 1 && y <= baseline + 1)
                    continue;
                for (int x = box.left(); x <= box.right(); ++x)
                    crossed += !nearColour(shot.pixel(x, y), kBgChart, 30);
            }
        }
        EXPECT_EQ(crossed, 0);
    }
}

TEST_F(YieldCurve, APinnedScreenshotRunHoldsItsPhaseWithoutAClock) {
    const QString file = sandbox.path("yc-pinned.txt");
    sandbox.setEnv("QUORVANE_YC_TRACE", file.toUtf8());
    sandbox.setEnv("QUORVANE_PANELSHOT", "1");
    sandbox.setEnv("QUORVANE_PANELSHOT_ANIM_T", "0.5");
    YieldCurveWindow panel(nullptr);
    panel.onFetched(standinCurve());
    EXPECT_DOUBLE_EQ(panel.traceRun().progress(), 0.5);
    EXPECT_FALSE(panel.traceRun().timerActive());
    EXPECT_TRUE(crumbs(file).isEmpty()) << "a pinned run writes no START line";
}

TEST_F(YieldCurve, PhasesOfTheRevealArePicturesOfTheirOwn) {
    YieldCurveWindow panel(nullptr);
    panel.resize(1000, 560);
    panel.onFetched(standinCurve());
    QList<QImage> shots;
    for (double phase : {0.15, 0.5, 1.0}) {
        panel.pinTraceForTest(phase);
        shots.append(picture(&panel));
    }
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_NE(shots[1], shots[2]);
    EXPECT_NE(shots[0], shots[2]);
    // Early on the ghosts are still drawing (their labels wait for them) and the key tenors'
    // cards have not left the first point; settled, both are out.
    const QString card2y = QString::asprintf("%.2f", panel.points()[4].yield);
    panel.pinTraceForTest(0.15);
    EXPECT_FALSE(paints(&panel, "-1M"));
    EXPECT_FALSE(cardValueShown(&panel, card2y));
    panel.pinTraceForTest(1.0);
    for (const char* text : {"3M10Y", "2s10s", "5s30s", "18M", "2Y", "10Y", "-1M", "-24M"})
        EXPECT_TRUE(paints(&panel, QString::fromLatin1(text))) << text;
    EXPECT_TRUE(cardValueShown(&panel, card2y));
}

TEST_F(YieldCurve, APressFlipsTheChangePaneAndReplays) {
    const QString file = sandbox.path("yc-press.txt");
    sandbox.setEnv("QUORVANE_YC_TRACE", file.toUtf8());
    YieldCurveWindow panel(nullptr);
    panel.resize(900, 520);
    press(&panel);
    EXPECT_FALSE(panel.oneDayMode()) << "a press on an empty panel does nothing";
    EXPECT_TRUE(crumbs(file).isEmpty());

    panel.onFetched(standinCurve());
    panel.pinTraceForTest(1.0);
    EXPECT_TRUE(paints(&panel, "1-WEEK CHANGE, BASIS POINTS - CLICK THE PANE TO SWITCH"));
    press(&panel);
    EXPECT_TRUE(panel.oneDayMode());
    EXPECT_DOUBLE_EQ(panel.traceRun().progress(), 0) << "the press replays the trace";
    EXPECT_TRUE(panel.traceRun().timerActive());
    panel.pinTraceForTest(1.0);
    EXPECT_TRUE(paints(&panel, "1-DAY CHANGE"));
    press(&panel);
    panel.pinTraceForTest(1.0);
    EXPECT_FALSE(panel.oneDayMode());
    EXPECT_TRUE(paints(&panel, "1-WEEK CHANGE"));
    EXPECT_EQ(crumbs(file).filter("START run=").size(), 3);
}

TEST_F(YieldCurve, TheMoveLineReadsTheTwoAndTenYearDays) {
    struct Case {
        double d2, d10;
        const char* word;
    };
    const Case cases[] = {{1, 3, "Bear steepening"}, {-1, -3, "Bull steepening"}, {-2, 1, "Steepening"},
                          {2, -1, "Flattening"},     {3, 1, "Flattening"},        {0, 0, "Stable"},
                          {-1, 0, "Steepening"},     {-3, -1, "Steepening"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_STREQ(YieldCurveWindow::moveWord(c.d2, c.d10), c.word);
        YieldCurveWindow panel(nullptr);
        panel.resize(900, 520);
        panel.onFetched(doc(QJsonObject{
            {"points", QJsonArray{pt("M3", 4.3), pt("Y2", 3.9, c.d2, 9), pt("Y10", 4.1, c.d10, -9), pt("Y30", 4.5)}}}));
        panel.pinTraceForTest(1.0);
        EXPECT_TRUE(paints(&panel, QString::fromLatin1(c.word)));
        // A tenor that did not move reads "0.0bps", without the plus of a rise.
        EXPECT_TRUE(paints(&panel, numtext::asprintf("\u0394"
                                                     "10Y %+.1fbps",
                                                     c.d10)));
    }
    // A tenor the curve lacks has no change to read: "--", and no move is named from the other
    // alone (the 2Y up 5 with the 10Y missing read "+0.0bps" and "Flattening").
    struct Gap {
        QJsonArray points;
        const char* two;
        const char* ten;
    };
    // A tenor held with a yield but no day's change reads the same as one the curve lacks.
    QJsonObject tenNoChange = pt("Y10", 4.1);
    tenNoChange.insert("change_bps", QJsonValue(QJsonValue::Null));
    QJsonObject twoNoChange = pt("Y2", 3.9);
    twoNoChange.remove("change_bps");
    // "\u0394" is the delta that opens each part; a universal name is four hex digits.
    const Gap gaps[] = {
        {QJsonArray{pt("M3", 4.3), pt("Y2", 3.9, 5), tenNoChange, pt("Y30", 4.5, 5)}, "\u03942Y +5.0bps",
         "\u039410Y --"},
        {QJsonArray{pt("M3", 4.3), twoNoChange, pt("Y10", 4.1, -2), pt("Y30", 4.5, 5)}, "\u03942Y --",
         "\u039410Y -2.0bps"},
        {QJsonArray{pt("M3", 4.3), pt("Y2", 3.9, 5), pt("Y30", 4.5, 5)}, "\u03942Y +5.0bps", "\u039410Y --"},
        {QJsonArray{pt("M3", 4.3), pt("Y10", 4.1, -2), pt("Y30", 4.5, 5)}, "\u03942Y --", "\u039410Y -2.0bps"},
        {QJsonArray{pt("M3", 4.3), pt("Y30", 4.5, 5)}, "\u03942Y --", "\u039410Y --"},
    };
    for (const Gap& g : gaps) {
        SCOPED_TRACE(g.ten);
        YieldCurveWindow panel(nullptr);
        panel.resize(900, 520);
        panel.onFetched(doc(QJsonObject{{"points", g.points}}));
        panel.pinTraceForTest(1.0);
        EXPECT_TRUE(paints(&panel, QString::fromUtf8(g.two)));
        EXPECT_TRUE(paints(&panel, QString::fromUtf8(g.ten)));
        for (const char* word : {"Bear steepening", "Bull steepening", "Steepening", "Flattening", "Stable"})
            EXPECT_FALSE(paints(&panel, QString::fromLatin1(word))) << word;
    }
}

TEST_F(YieldCurve, TheHoverReadsThePointUnderTheCursorInsideThePlotOnly) {
    YieldCurveWindow panel(nullptr);
    panel.resize(900, 520);
    panel.onFetched(
        doc(QJsonObject{{"points", QJsonArray{pt("M3", 4.3, 0, 0), pt("Y2", 3.9, 1, -4), pt("Y30", 4.5)}}}));
    panel.pinTraceForTest(1.0);
    hoverAt(&panel, 5);
    EXPECT_FALSE(paints(&panel, "prior"));
    // The 2-year point sits at ln(24/3)/ln(360/3) of the plot's width.
    const double x2 = 10 + std::log(8.0) / std::log(120.0) * (900 - 72);
    hoverAt(&panel, x2 + 3);
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_TRUE(texts.says("2Y  3.90%"));
    EXPECT_TRUE(texts.says("1w -4bps  \u00b7  prior 3.94%"));
    hoverAt(&panel, 900 - 50);
    EXPECT_FALSE(paints(&panel, "prior"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&panel, &leave);
    EXPECT_EQ(panel.hoverX(), -1);
}

TEST_F(YieldCurve, SpreadTilesSayInvertedAndTheDaysChange) {
    YieldCurveWindow panel(nullptr);
    panel.resize(900, 520);
    const QJsonArray curve{pt("M3", 4.3), pt("Y2", 3.9), pt("Y10", 4.1), pt("Y30", 4.5)};
    panel.onFetched(
        doc(QJsonObject{{"points", curve}, {"spreads", QJsonObject{{"two_ten", -35}, {"two_ten_change_1d", 2}}}}));
    panel.pinTraceForTest(1.0);
    testing_support::RecordedTexts texts = recordedTexts(&panel);
    ASSERT_TRUE(texts.contains("-35 bps"));
    EXPECT_TRUE(sameColour(texts.find("-35 bps")->colour, kShort));
    EXPECT_TRUE(texts.contains("INVERTED"));
    EXPECT_FALSE(texts.contains("+2 1d")) << "an inverted 2s10s shows no day's change";
    EXPECT_EQ(texts.all().count("--"), 3) << "3M10Y, 5s30s and the forward have no number";

    panel.onFetched(doc(QJsonObject{{"points", curve}, {"spreads", QJsonObject{{"two_ten_change_1d", -3}}}}));
    texts = recordedTexts(&panel);
    ASSERT_TRUE(texts.contains("-3 1d")) << "a NaN 2s10s still shows its change";
    EXPECT_TRUE(sameColour(texts.find("-3 1d")->colour, kShort));
    EXPECT_FALSE(texts.contains("INVERTED"));
}

// A deeply inverted curve (3M10Y near -130 bps as in 2023) or a steep one: each tile's mark
// ("INVERTED", the 2s10s day's change) is read whole inside its tile, apart from the figure it
// stands by and clear of the 2s10s history, at the panel's smallest size and at a wide one. Laid
// at a fixed offset, "-130 bps" ran into "INV" cut short, and the 2s10s "INVERTED" lay under the
// history's red area and its "18M".
TEST_F(YieldCurve, EachSpreadTilesMarkStandsWholeBesideItsFigure) {
    const QJsonArray curve{pt("M3", 5.5), pt("Y2", 4.9), pt("Y10", 4.2), pt("Y30", 4.4)};
    QJsonArray history;
    for (int i = 0; i < 30; ++i)
        history.append(-80 + 3 * i);
    struct Case {
        const char* name;
        QJsonObject spreads;
        QStringList marks;
    };
    const Case cases[] = {
        {"deeply inverted",
         {{"three_month_ten", -130}, {"two_ten", -108}, {"five_thirty", -45}},
         {"INVERTED", "INVERTED", "INVERTED"}},
        {"steep, with the day's change", {{"two_ten", 128}, {"two_ten_change_1d", 12}}, {"+12 1d"}},
    };
    for (const int width : {560, 900}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at width " << width);
            YieldCurveWindow panel(nullptr);
            panel.resize(width, 380);
            panel.onFetched(doc(QJsonObject{{"points", curve}, {"spreads", c.spreads}, {"spread_history", history}}));
            panel.pinTraceForTest(1.0);
            const testing_support::RecordedTexts texts = recordedTexts(&panel);
            // The strip's texts, each with its extent.
            QList<std::pair<QString, QRectF>> strip;
            for (const testing_support::RecordedText& t : texts.texts()) {
                const QFontMetricsF fm(t.font);
                const QRectF extent(t.pos.x(), t.pos.y() - fm.ascent(), t.width, fm.ascent() + fm.descent());
                if (extent.top() >= 38 && extent.bottom() <= 84)
                    strip.append({t.text, extent});
            }
            const double inner = width - 20;
            const double tileLeft[4] = {
                10, 10 + std::trunc(0.21 * inner), 10 + std::trunc(0.21 * inner) + std::trunc(0.34 * inner),
                10 + std::trunc(0.21 * inner) + std::trunc(0.34 * inner) + std::trunc(0.21 * inner)};
            const double history2s10s = tileLeft[1] + 128;
            const bool historyShown = std::trunc(0.34 * inner) >= 179;
            int marksSeen = 0;
            for (const auto& [text, extent] : strip) {
                if (!c.marks.contains(text))
                    continue;
                ++marksSeen;
                const int tile = int(std::upper_bound(std::begin(tileLeft), std::end(tileLeft), extent.left()) -
                                     std::begin(tileLeft)) -
                                 1;
                const double tileRight = tile < 3 ? tileLeft[tile + 1] : width - 10;
                EXPECT_GE(extent.left(), tileLeft[tile]) << text.toStdString();
                EXPECT_LE(extent.right(), tileRight - 1) << text.toStdString() << " runs out of its tile";
                if (tile == 1 && historyShown)
                    EXPECT_LE(extent.right(), history2s10s - 2) << text.toStdString() << " lies under the history";
                for (const auto& [other, otherExtent] : strip)
                    if (&other != &text && other != QLatin1String("18M") &&
                        extent.intersects(otherExtent.adjusted(-3, 0, 3, 0)))
                        ADD_FAILURE() << text.toStdString() << " runs into " << other.toStdString();
            }
            EXPECT_EQ(marksSeen, c.marks.size());
        }
    }
}

// Curves a desk meets (a deep inversion, double-digit forwards, negative yields, one tenor), at
// the panel's smallest width and a wide one, in both panes: no text is cut by its room or runs
// into another. A 5y5y of 10.50% ran into its "5y5y   1y1y" line, and the first tenor's bar
// number lost its sign to the panel's edge ("+10" read "10").
TEST_F(YieldCurve, NoTextIsCutOrRunsIntoAnotherWhateverTheCurve) {
    const QJsonArray curve{pt("M1", 5.4, 2, 10),   pt("M3", 5.5, 1, 8),     pt("Y2", 4.9, -3, -12),
                           pt("Y5", 4.3, -4, -15), pt("Y10", 4.2, -5, -20), pt("Y30", 4.4, -2, -9)};
    const QJsonArray negative{pt("M3", -0.6, -1, -12), pt("Y2", -0.7, -1, -3), pt("Y10", 0.1, 2, 4),
                              pt("Y30", 0.5, 1, 3)};
    const struct {
        const char* name;
        QJsonObject document;
    } cases[] = {
        {"deep inversion",
         {{"points", curve},
          {"spreads", QJsonObject{{"three_month_ten", -189}, {"two_ten", -108}, {"five_thirty", -45}}}}},
        {"double-digit forwards",
         {{"points", curve},
          {"spreads", QJsonObject{{"two_ten", 250}, {"two_ten_change_1d", -22}}},
          {"forwards", QJsonObject{{"one_one", 12.34}, {"five_five", 10.5}}}}},
        {"negative yields", {{"country", "JP"}, {"points", negative}}},
        {"one tenor", {{"points", QJsonArray{pt("Y10", 4.2, -3, -12)}}}},
    };
    for (const int width : {560, 900}) {
        for (const auto& c : cases) {
            YieldCurveWindow panel(nullptr);
            panel.resize(width, 380);
            panel.onFetched(doc(c.document));
            for (const char* pane : {"1-week", "1-day"}) {
                SCOPED_TRACE(testing::Message() << c.name << " at width " << width << ", " << pane);
                panel.pinTraceForTest(1.0);
                const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(&panel));
                EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
                press(&panel);
            }
        }
    }
}

// The reveal keeps the parts of its picture that stopped moving (and the lines and fades still
// moving draw most of themselves from what they kept): every frame of the trace, played in order,
// is pixel for pixel the frame drawn whole, on screens of pixel ratio 1 and 2, in both panes,
// with the cursor over the chart, and again after a press replays it.
TEST_F(YieldCurve, TheTraceFramesFromKeptPartsAreTheFramesDrawnWhole) {
    const auto frameOf = [](YieldCurveWindow& panel, double dpr) {
        QImage frame((QSizeF(panel.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(dpr);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        panel.paintContentOnto(p);
        return frame;
    };
    struct Case {
        QSize size;
        double dpr;
        bool flipped;
    };
    for (const Case c : {Case{{700, 420}, 1.0, false}, Case{{700, 420}, 2.0, true}, Case{{1200, 800}, 2.0, false}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3%4")
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .arg(c.dpr)
                         .arg(c.flipped ? " flipped" : "")
                         .toStdString());
        YieldCurveWindow panel(nullptr);
        panel.resize(c.size);
        panel.onFetched(standinCurve());
        if (c.flipped) {
            press(&panel);
            hoverAt(&panel, c.size.width() * 0.55);
        }
        const int steps = c.size.width() > 1000 ? 8 : 24;
        int different = 0;
        for (int step = 0; step <= steps; ++step) {
            panel.pinTraceForTest(double(step) / steps);
            const QImage kept = frameOf(panel, c.dpr);
            PaintStamps::bypassedRef() = true;
            const QImage whole = frameOf(panel, c.dpr);
            PaintStamps::bypassedRef() = false;
            different += kept == whole ? 0 : 1;
        }
        EXPECT_EQ(different, 0);
        EXPECT_GT(panel.stamps().size(), 5) << "the settled parts were kept";
    }
}
