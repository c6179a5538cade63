// The macro dashboard: one batch request for the seventeen instruments, rows updated in place,
// the STALE mark, flash decay, row heights, the painted values and clicks, and the panel
// against the stand-in's quotes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "ScannerTestKit.h"
#include "StandinServer.h"
#include "StandinService.h"
#include "core/Theme.h"
#include "core/numtext.h"
#include "panels/scanners/MacroDashboardWindow.h"
#include "render/tests/TextRecorder.h"
#include "services/AuthToken.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::scannertest;
using testkit::HttpReply;
using testkit::HttpService;

namespace {

// The change fields are derived here, so a test gives only the prices: 6000 against a close of
// 5900 yields a change of 100 and about 1.69 %. A close of 0 sets the percentage to 0 instead of
// dividing by zero, while the change still comes out as the whole last.
QJsonObject quote(const char* symbol, double last, double prev, double high, double low) {
    return {{"symbol", symbol}, {"last", last},  {"prev_close", prev}, {"change", last - prev},
            {"change_pct", prev > 0 ? (last / prev - 1) * 100 : 0}, {"open", prev}, {"high", high}, {"low", low}};
}

// The window sends a request as soon as it is constructed, so SetUp has to put the service's
// address into the environment before a test creates one. Members are destroyed in reverse order:
// the service goes first, while the sandbox still stands.
class MacroDashboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        // With no quotes in the default reply, the panel's own requests cannot alter rows that a
        // test fills through onQuotes.
        service.setDefaultReply(HttpReply::json(R"({"quotes":[]})"));
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
    }
    testkit::Sandbox sandbox;
    HttpService service;
};

} // namespace

TEST_F(MacroDashboardTest, QuotesUpdateRowsInPlaceAndFlashesDecay) {
    MacroDashboardWindow w(nullptr, nullptr);
    // Construction alone triggers the request. The wait has to succeed before front() is called,
    // since that needs a non-empty list.
    ASSERT_TRUE(service.waitForRequests(1));
    const auto asked = service.requests().front();
    EXPECT_EQ(asked.path, "/api/panels/batch-quote");
    // The order asked for is also the row order, and the tests index rows by it: DXY is 0, SPX 7,
    // VIX 10 and GC 11.
    EXPECT_EQ(asked.queryItem("symbols"), "DXY,EUR,JPY,GBP,5Y,10Y,30Y,SPX,NDX,RUT,VIX,GC,SI,HG,WTI,BTC,ETH");
    EXPECT_EQ(w.joinedSymbols().split(',').size(), 17);

    w.onQuotes(json(QJsonObject{{"quotes", QJsonArray{quote("DXY", 104, 103.5, 105, 103), quote("GC", 0, 10, 1, 0)}}}));
    EXPECT_TRUE(w.rows()[0].hasData);
    EXPECT_EQ(w.rows()[0].flash, 0.0) << "the first quote never flashes";
    EXPECT_FALSE(w.rows()[11].hasData) << "a last of 0 leaves the row";
    // The flash compares with the last shown before, not with the close: 103.9 is still above the
    // close of 103.5 but below 104, so the direction is -1.
    w.onQuotes(json(QJsonObject{{"quotes", QJsonArray{quote("DXY", 103.9, 103.5, 105, 103)}}}));
    EXPECT_EQ(w.rows()[0].flash, 1.0);
    EXPECT_EQ(w.rows()[0].flashDir, -1);
    // Each tick multiplies the flash by 0.55. The eighth leaves 0.00837; the ninth would leave
    // about 0.0046, which is cut to exactly 0 so that the decay comes to an end.
    const double expected[] = {0.55, 0.3025, 0.166375, 0.09150625, 0.0503284375, 0.027680640625, 0.01522435234375,
                               0.0083733937890625, 0.0};
    for (double e : expected) {
        w.onTick();
        EXPECT_NEAR(w.rows()[0].flash, e, 1e-12);
    }
    w.onQuotes("nonsense");
    EXPECT_EQ(w.errorText(), "bad json");
    EXPECT_DOUBLE_EQ(w.rows()[0].last, 103.9) << "a bad reply keeps the rows";
    w.onQuotes("{}");
    EXPECT_TRUE(w.errorText().isEmpty()) << "an object clears the mark, quotes or not";

    // Row heights of the panel heights.
    EXPECT_EQ(MacroDashboardWindow::rowHeightFor(320), 14);
    // The painting tests below use a panel 420 high, which is why they reckon with rows of 17.
    EXPECT_EQ(MacroDashboardWindow::rowHeightFor(420), 17);
    EXPECT_EQ(MacroDashboardWindow::rowHeightFor(500), 22);
    EXPECT_EQ(signedFixed(1.5, 2), "+1.50");
    // The minus is U+2212, not the ASCII hyphen, so comparing with a plain "-0.25" would fail.
    EXPECT_EQ(signedFixed(-0.25, 2), QString(QChar(0x2212)) + "0.25");
    // A negative number of decimals counts as none.
    EXPECT_EQ(signedFixed(3, -1), "+3");
}

TEST_F(MacroDashboardTest, HiddenItDoesNotPollAndShownItPollsAtOnce) {
    MacroDashboardWindow w(nullptr, nullptr);
    ASSERT_TRUE(service.waitForRequests(1));
    // Drops the request made by the constructor, so that the counts below belong to the ticks
    // alone.
    service.clearRequests();
    // 25 ticks are more than one polling period of twenty, so the silence cannot be a poll that
    // was merely not due yet.
    for (int i = 0; i < 25; ++i)
        w.onTick();
    EXPECT_EQ(testkit::requestsOut(w), 0);
    EXPECT_EQ(service.requestCount(), 0);
    w.show();
    ASSERT_TRUE(service.waitForRequests(1));
    service.clearRequests();
    // The request made on showing may still be out, so the baseline is read here and not assumed
    // to be zero.
    const int out = testkit::requestsOut(w);
    // Showing starts the count afresh: if the 25 hidden ticks counted towards it, a poll would
    // fall due before the twentieth tick.
    for (int i = 0; i < 19; ++i)
        w.onTick();
    EXPECT_EQ(testkit::requestsOut(w), out) << "the twentieth tick asks";
    EXPECT_EQ(service.requestCount(), 0) << "the twentieth tick asks";
    w.onTick();
    EXPECT_TRUE(service.waitForRequests(1));
}

TEST_F(MacroDashboardTest, PaintedRowsAndClicks) {
    SymbolBus bus;
    MacroDashboardWindow w(nullptr, &bus);
    w.resize(600, 420);
    w.show();
    // VIX has a close of 0, for which quote() still sends a change of 15. The panel has to leave
    // the change columns empty on account of the close, whatever the change field says.
    w.onQuotes(json(QJsonObject{{"quotes", QJsonArray{quote("SPX", 6000, 5900, 6010, 5890), quote("VIX", 15, 0, 15, 15)}}}));
    // A ratio of 1.0 makes one picture pixel equal one widget pixel, so the row rectangles can be
    // used directly on the image. They are read after this painting.
    w.ensureContentCache(1.0);
    const QImage picture = w.contentCache().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray out = qgetenv("QUORVANE_MACRO_PNG"); !out.isEmpty())
        picture.save(QString::fromLocal8Bit(out));
    const QRect spx = w.rows()[7].rect;
    ASSERT_FALSE(spx.isNull());
    EXPECT_EQ(spx.height(), 17);
    // At a width of 600 the change columns lie between x = 276 and x = 405. These fractions have
    // to follow the panel's own column layout.
    const int P3 = int(600 * 0.675), P1 = int(600 * 0.46);
    EXPECT_GT(pixelsOf(picture, QRect(P1, spx.top(), P3 - P1, spx.height()), kLong, 40), 5) << "a rise in the long colour";
    EXPECT_EQ(pixelsOf(picture, QRect(P1, w.rows()[10].rect.top(), P3 - P1, 17), kLong, 40), 0)
        << "no previous close: no change columns";
    QTest::mouseClick(&w, Qt::LeftButton, {}, spx.center());
    EXPECT_EQ(bus.symbol(), "SPX");
    // With lines of 17, y = 22 falls five pixels into the second line.
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(20, 17 + 5));
    EXPECT_EQ(bus.symbol(), "SPX") << "a group band takes no click";
}

// Where the last stands in its day's range (the right-hand column): a range wider than a double
// spans (a hostile quote, -1e308 to 1e308) places it nowhere and shows the missing mark, not a
// percentage rounded from NaN; a real range shows its percentage.
TEST_F(MacroDashboardTest, ARangeWiderThanADoubleSpansPlacesTheLastNowhere) {
    MacroDashboardWindow w(nullptr, nullptr);
    w.resize(600, 420);
    // For VIX, high minus low and last minus low both overflow to infinity, and infinity divided
    // by infinity is NaN.
    w.onQuotes(json(QJsonObject{
        {"quotes", QJsonArray{quote("SPX", 6000, 5900, 6010, 5890), quote("VIX", 1e308, 14, 1e308, -1e308)}}}));
    testing_support::TextRecorder recorder(600, 420);
    {
        // The inner scope ends the painter before the recording is read.
        QPainter p(&recorder);
        w.paintContentOnto(p);
    }
    // The text painted rightmost on a row's line is its range position.
    const auto positionOf = [&](int row) {
        // Row rectangles are looked up after the painting. A text's position is lifted four pixels
        // before the hit test, so that a baseline near the row's lower edge still counts for this
        // row.
        const QRect r = w.rows()[size_t(row)].rect;
        QString shown;
        double right = -1;
        for (const testing_support::RecordedText& t : recorder.snapshot().texts())
            if (r.contains(t.pos.toPoint() - QPoint(0, 4)) && t.pos.x() > right) {
                right = t.pos.x();
                shown = t.text;
            }
        return shown;
    };
    // (6000 - 5890) / (6010 - 5890) = 110 / 120 = 91.7 %, rounded to 92.
    EXPECT_EQ(positionOf(7).toStdString(), "92") << "SPX at 6000 in 5890-6010";
    EXPECT_EQ(positionOf(10), numtext::missing()) << "VIX in a range of no scale";
}

// Figures a quote left out are no measured zeros: SPX quoted with its close but no change read
// "+0.00" and "+0.00%" in the rise's blue, VIX quoted with a high and no low showed a low of 0.00
// and placed its last at 94 % of a range from zero, and VIX 0.0006 under its close (-0.004 %)
// wrote "0.00%" in the fall's red.
TEST_F(MacroDashboardTest, FiguresAQuoteLeftOutAreMissingNotZero) {
    // Written out by hand because quote() fills in every field. Here the reply also travels the
    // whole way through the service instead of going straight to onQuotes.
    service.setDefaultReply(HttpReply::json(
        R"({"quotes":[{"symbol":"SPX","last":6000,"prev_close":5900,"change":null,"change_pct":"n/a"},)"
        R"({"symbol":"VIX","last":15,"prev_close":15.0006,"change":-0.0006,"change_pct":-0.004,"high":16}]})"));
    MacroDashboardWindow w(nullptr, nullptr);
    w.resize(600, 420);
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.rows()[7].hasData && w.rows()[10].hasData; }, 30000));
    testing_support::TextRecorder recorder(600, 420);
    {
        QPainter p(&recorder);
        w.paintContentOnto(p);
    }
    const testing_support::RecordedTexts texts = recorder.snapshot();
    const auto rowTexts = [&](int row) {
        const QRect r = w.rows()[size_t(row)].rect;
        QList<testing_support::RecordedText> in;
        for (const testing_support::RecordedText& t : texts.texts())
            if (r.contains(t.pos.toPoint() - QPoint(0, 4)))
                in << t;
        return in;
    };
    const auto joined = [](const QList<testing_support::RecordedText>& row) {
        QStringList all;
        for (const auto& t : row)
            all << t.text;
        return all.join('|').toStdString();
    };
    const auto spx = rowTexts(7);
    int marks = 0;
    for (const auto& t : spx) {
        EXPECT_FALSE(t.text.contains(QLatin1String("0.00"))) << joined(spx);
        marks += t.text == numtext::missing();
    }
    // SPX has no high or low either, so a count of exactly two also means that those columns add
    // no mark of their own.
    EXPECT_EQ(marks, 2) << "change and percent: " << joined(spx);
    const auto vix = rowTexts(10);
    // -0.0006 and -0.004 both round to zero and take the colour of an unchanged value. The high of
    // 16 is not shown without its low, and 94 would be 15 / 16 of a range starting at zero.
    const struct {
        const char* text;
        bool shown;
    } cases[] = {{"0.00", true}, {"0.00%", true}, {"16.00", false}, {"94", false}};
    for (const auto& c : cases) {
        const auto at = std::find_if(vix.begin(), vix.end(), [&](const auto& t) { return t.text == QLatin1String(c.text); });
        EXPECT_EQ(at != vix.end(), c.shown) << c.text << " in " << joined(vix);
        // A text that was not found has already been reported above; this guard keeps the end
        // iterator from being dereferenced.
        if (at != vix.end())
            EXPECT_EQ(at->colour, kLong) << c.text;
    }
    EXPECT_EQ(std::count_if(vix.begin(), vix.end(), [](const auto& t) { return t.text == QLatin1String("0.00"); }), 1)
        << "the change, and no low of 0.00: " << joined(vix);
}

TEST_F(MacroDashboardTest, ComesUpAgainstTheStandin) {
    // Has to come before the window, which asks for quotes on construction. The handle is held
    // until the test ends.
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    MacroDashboardWindow w(nullptr, nullptr);
    w.resize(600, 420);
    w.show();
    // The 60 seconds are only a ceiling: the wait returns as soon as all the rows have data.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(w.rows().begin(), w.rows().end(), [](const auto& r) { return r.hasData; }); }, 60000));
    w.ensureContentCache(1.0);
    if (const QByteArray out = qgetenv("QUORVANE_MACRO_PNG"); !out.isEmpty())
        w.contentCache().toImage().save(QString::fromLocal8Bit(out) + "-standin.png");
    EXPECT_TRUE(w.errorText().isEmpty());
}
