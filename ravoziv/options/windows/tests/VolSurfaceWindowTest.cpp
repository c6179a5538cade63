// The volatility surface: futures roots and their contracts ask for their fund's surface and
// say so in the title; the strike x DTE grid by its pixels (heat, spot row, missing cells);
// refusals and failures keep the last grid.
#include "LocaleScope.h"
#include "options/windows/VolSurfaceWindow.h"

#include "OptionsWindowsTestKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "render/dense.h"
#include "render/tests/TextRecorder.h"
#include "shell/SymbolBus.h"

#include "HttpService.h"
#include "RequestsOut.h"
#include "TerminalWorld.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::optwintest;
using testkit::HttpReply;

namespace {

// One iv_grid row per expiry and one column per strike: [20,22,25] is 7 days and [18,0,24] is 30
// days. The 0 at strike 450, 30 days, stands for a missing value, so the real range is 18 to 25,
// and the spot of 451 falls nearest to 450. The pixel checks further down rest on these numbers.
const QByteArray kSurface = R"({"spot":451,"strikes":[440,450,460],"dtes":[7,30],)"
                            R"("iv_grid":[[20,22,25],[18,0,24]]})";

// Expected colours are sampled from dense::heatCell itself instead of being written as RGB
// literals, so a retuned heat scale does not break the tests. The black fill gives the paint a
// defined ground, and the painter ends before the pixel is read.
QColor heatAt(double t) {
    QImage one(4, 4, QImage::Format_ARGB32);
    one.fill(Qt::black);
    QPainter p(&one);
    dense::heatCell(p, one.rect(), t);
    p.end();
    return one.pixelColor(1, 1);
}

// Paints the content onto a recording device of the window's own size, so a test can ask for
// labels as strings with their positions. The window need not be shown for this.
testing_support::RecordedTexts surfaceTexts(VolSurfaceWindow& w) {
    testing_support::TextRecorder recorder(w.width(), w.height());
    QPainter p(&recorder);
    w.paintContentOnto(p);
    p.end();
    return recorder.snapshot();
}

// The cache is built at a pixel ratio of 1.0, so image coordinates equal widget coordinates and
// the cell arithmetic in the tests can index pixels directly.
QImage renderSurface(VolSurfaceWindow& w) {
    w.ensureContentCache(1.0);
    return w.contentCache().toImage();
}

class VolSurfaceWindowTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
    }
    // The theme is shared by the whole process, so it goes back to dark here even if a test stops
    // while the light one is applied.
    void TearDown() override { applyTheme(Theme::Dark); }
};

} // namespace

TEST(VolSurfaceChainSymbolTest, FuturesRootsAndContractsMapToTheirFund) {
    // A contract is a known root, a month letter and a one or two digit year, with an optional
    // dot, and blanks and case are ignored: " mnqh26 " reads as MNQ, H, 26 and gives QQQ. A four
    // digit year, a letter that is no month (A), a leading dot or a month without a year comes
    // back unchanged. M2KU5 guards a root that itself contains a digit.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"ES", "SPY"},        {"MES", "SPY"},    {"ESZ5", "SPY"},     {"ES.Z25", "SPY"},
                 {" mnqh26 ", "QQQ"},  {"YM", "DIA"},     {"M2KU5", "IWM"},    {"AAPL", "AAPL"},
                 {"ESZ2025", "ESZ2025"}, {"ESA5", "ESA5"}, {".ES", ".ES"},     {"RTYZ", "RTYZ"}};
    for (const auto& c : cases)
        EXPECT_EQ(volSurfaceChainSymbolFor(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(VolSurfaceWindowTest, EsIsRequestedAsSpyAndTheTitleSaysSo) {
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    service.setReply("/api/panels/vol-surface", HttpReply::json(kSurface));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ES"));
    VolSurfaceWindow w(&engine, &bus);
    // Two counts are needed: the first sees a request the window has sent, the second one that has
    // reached the server. Either alone could miss an early fetch.
    EXPECT_EQ(testkit::requestsOut(w), 0) << "hidden: no fetch";
    EXPECT_EQ(service.requestCount(), 0) << "hidden: no fetch";
    w.resize(700, 300);
    w.show();
    ASSERT_TRUE(service.waitForRequests(1, 5000));
    EXPECT_EQ(service.requests().front().target, "/api/panels/vol-surface?symbol=SPY");
    EXPECT_EQ(w.titleText(), QString::fromUtf8("VOL SURFACE \u2014 SPY \u00b7 proxy for ES"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.strikes().size() == 3; }, 5000));

    bus.setSymbol(QStringLiteral("MES"));
    // Checked straight after setSymbol, with no event loop turn between, so the title and the grid
    // must react inside the symbol change itself.
    EXPECT_EQ(w.strikes().size(), 3) << "the same fund: the grid stays";
    EXPECT_EQ(w.titleText(), QString::fromUtf8("VOL SURFACE \u2014 SPY \u00b7 proxy for MES"));
    bus.setSymbol(QStringLiteral("AAPL"));
    EXPECT_TRUE(w.strikes().isEmpty()) << "another chain clears the grid at once";
    EXPECT_EQ(w.titleText(), QString::fromUtf8("VOL SURFACE \u2014 AAPL"));
    // Two requests in total, the second for AAPL, also proves that the move from ES to MES asked
    // for nothing: a refetch would have taken the second place with SPY.
    ASSERT_TRUE(service.waitForRequests(2, 5000));
    EXPECT_EQ(service.requests().back().target, "/api/panels/vol-surface?symbol=AAPL");
}

TEST_F(VolSurfaceWindowTest, TheOldFundsLateAnswerStaysOffAHiddenWindow) {
    // The trader moves from ES to AAPL while the surface sits behind another tab, with the SPY
    // surface still on its way: SPY's grid must not come up titled AAPL.
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    HttpReply slow = HttpReply::json(kSurface);
    // The delay holds SPY's answer back long enough for the window to be hidden and the symbol
    // changed before it lands.
    slow.delayMs = 300;
    service.setReply("/api/panels/vol-surface", slow);
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ES"));
    VolSurfaceWindow w(&engine, &bus);
    w.resize(700, 300);
    w.show();
    ASSERT_TRUE(service.waitForRequests(1, 5000));
    w.hide();
    bus.setSymbol(QStringLiteral("AAPL"));
    // Confirms the premise: if the answer had already arrived, the empty grid checked below would
    // prove nothing about late answers.
    EXPECT_EQ(testkit::requestsOut(w, QStringLiteral("/api/panels/vol-surface")), 1) << "SPY's answer still out";
    // The grid is examined once no request is owed any more; checked earlier, it would be empty
    // merely because nothing had come in yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(w) == 0; }, 5000));
    EXPECT_TRUE(w.strikes().isEmpty()) << "the SPY grid came in under AAPL";
    EXPECT_EQ(w.titleText(), QString::fromUtf8("VOL SURFACE \u2014 AAPL"));

    // Shown again, it asks for AAPL's own.
    w.show();
    ASSERT_TRUE(service.waitForRequests(2, 5000));
    // The server gives the same body for both symbols, so the request's target is what shows whose
    // surface was asked for.
    EXPECT_EQ(service.requests().back().target, "/api/panels/vol-surface?symbol=AAPL");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.strikes().size() == 3; }, 5000));
}

TEST_F(VolSurfaceWindowTest, StrikeByDteGridByPixels) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("SPY"));
    VolSurfaceWindow w(&engine, &bus);
    w.resize(700, 300);
    // The body is handed straight to the reply handler, so this test needs neither a server nor a
    // visible window.
    w.onSurface(kSurface);
    ASSERT_EQ(w.ivGrid().size(), 2);
    const QRect rect(0, 0, 700, 300);
    const int rh = w.rowHeight(rect), cw = w.columnWidth(rect);
    EXPECT_EQ(rh, 22);
    // This makes 606 / 2 = 303 pixels for each of the two expiry columns. The probes below start
    // from x = 84 and y = 39, so the first one lands at (92, 42).
    EXPECT_EQ(cw, (699 - 93) / 2);
    const QImage img = renderSurface(w);
    img.save(shotPath("vol_surface_dark.png"));
    // Rows run from the highest strike down: 460, 450, 440 at y = 39, 61, 83.
    auto cellPixel = [&](int column, int row) { return img.pixel(84 + column * cw + 8, 39 + row * rh + 3); };
    EXPECT_TRUE(colourNear(cellPixel(0, 0), heatAt(1.0), 12)) << "25 is the top of the range";
    // The bottom is 18 and not 0, which shows that the missing value is left out of the range.
    // Strike 450 at 7 days then sits at (22 - 18) / 7, about 0.57; counting the zero would give 22
    // / 25 = 0.88.
    EXPECT_TRUE(colourNear(cellPixel(1, 2), heatAt(0.0), 12)) << "18 is the bottom";
    EXPECT_TRUE(colourNear(cellPixel(0, 1), heatAt((22 - 18) / 7.0), 12));
    EXPECT_TRUE(colourNear(cellPixel(1, 1), kBg, 6)) << "a missing value is not painted as a heat cell";
    EXPECT_GT(countNear(img, QRect(10, 39 + rh, 70, rh), kAccent, 60), 5) << "the 450 row is the spot row";
    // The same probe one row higher, over the 460 label, must find no accent at all, so the
    // highlight belongs to the spot row alone.
    EXPECT_EQ(countNear(img, QRect(10, 39, 70, rh), kAccent, 30), 0);

    applyTheme(Theme::Light);
    // The cached picture still holds the dark colours; marking it dirty makes the next render
    // paint again under the light theme.
    w.markContentDirty();
    renderSurface(w).save(shotPath("vol_surface_light.png"));
    applyTheme(Theme::Dark);

    // A grid of one value paints every cell at the middle of the heat scale.
    w.onSurface(R"({"spot":0,"strikes":[1,2],"dtes":[5],"iv_grid":[[30,30]]})");
    // With 30 in both cells the lowest and highest values coincide, so the usual (value - low) /
    // (high - low) would divide by zero; 0.5 is the agreed answer.
    const QImage flat = renderSurface(w);
    EXPECT_TRUE(colourNear(flat.pixel(84 + 8, 39 + 3), heatAt(0.5), 12));
}

TEST_F(VolSurfaceWindowTest, StrikeLabelsNameTheListedStrike) {
    // Whole strikes from a thousand up drop their decimals; a half or quarter strike keeps its
    // fraction; below a thousand every strike shows its cents.
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("XYZ"));
    VolSurfaceWindow w(&engine, &bus);
    w.resize(700, 300);
    w.onSurface(R"({"spot":0,"strikes":[452.5,1000,2812.5,2812.25],"dtes":[7],"iv_grid":[[20,21,22,23]]})");
    const testing_support::RecordedTexts texts = surfaceTexts(w);
    for (const char* label : {"452.50", "1000", "2812.5", "2812.25"})
        EXPECT_TRUE(texts.contains(QLatin1String(label))) << label << ": " << texts.all().join('|').toStdString();
    // Catches a label rounded to a whole number, which would name a strike that is not in the
    // list.
    EXPECT_FALSE(texts.contains(QStringLiteral("2813")));
}

TEST_F(VolSurfaceWindowTest, RefusalsAndFailuresKeepTheLastGrid) {
    // With neither an engine nor a bus the window must still work: it falls back to ES, and so to
    // SPY's chain.
    VolSurfaceWindow w(nullptr, nullptr);
    EXPECT_EQ(w.symbol(), "ES");
    EXPECT_EQ(w.chainSymbol(), "SPY");
    w.onSurface(kSurface);
    const struct {
        const char* name;
        QByteArray body;
        const char* error;
    } cases[] = {{"not json", "<html>", "bad json"},
                 {"refusal", R"({"error":"symbol not covered"})", "symbol not covered"}};
    for (const auto& c : cases) {
        // Each bad body arrives over a good grid: the error text changes while the three strikes
        // stay. A refusal shows the server's own words, an unreadable body a fixed text.
        w.onSurface(c.body);
        EXPECT_EQ(w.errorText(), QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(w.strikes().size(), 3) << c.name;
    }
    w.onSurfaceFailed("timeout");
    EXPECT_EQ(w.errorText(), "timeout");
    EXPECT_EQ(w.ivGrid().size(), 2);
    // Two expiries but a single grid row, so the shape does not match. The reply is still readable
    // JSON without an error, so it clears the earlier "timeout" and raises the warming-up flag.
    w.onSurface(R"({"data_state":"warming_up","strikes":[1,2],"dtes":[5,6],"iv_grid":[[30,30]]})");
    EXPECT_TRUE(w.errorText().isEmpty());
    EXPECT_TRUE(w.warmingUp());
    w.resize(700, 300);
    const QImage img = renderSurface(w);
    EXPECT_TRUE(colourNear(img.pixel(84 + 8, 39 + 3), kBg, 6)) << "a grid of the wrong shape shows the empty state";
}

// The expiry heads count days as the trader's language writes them (Arabic with the form its
// count takes); the English "7d" is never painted there.
TEST_F(VolSurfaceWindowTest, TheExpiryHeadsCountDaysInTheTradersLanguage) {
    // The locale is shared by the process; this guard puts English back when the test's scope
    // ends, also on an early return.
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* week;
        const char* month;
    } cases[] = {{"ja", "7\u65e5", "30\u65e5"},
                 {"de", "7T", "30T"},
                 {"ar", "\u0623\u064a\u0627\u0645", "\u064a\u0648\u0645\u064b\u0627"}};
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("SPY"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The locale is set before the window is built, and each case gets a new window, so no
        // text from the previous language can linger.
        setCurrentLocale(QString::fromLatin1(c.locale));
        VolSurfaceWindow w(&engine, &bus);
        w.resize(700, 300);
        w.onSurface(kSurface);
        const testing_support::RecordedTexts texts = surfaceTexts(w);
        const std::string seen = texts.all().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.week))) << seen;
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.month))) << seen;
        for (const char* english : {"7d", "30d"})
            EXPECT_FALSE(texts.says(QString::fromLatin1(english))) << english << " in " << seen;
    }
}

// An Arabic desk reads the grid from the right: the strikes at the right edge, then the nearest
// expiry, the farthest at the left; an English desk the other way round.
TEST_F(VolSurfaceWindowTest, AnArabicDeskReadsTheGridFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* week;  // a piece of the 7-day head
        const char* month; // a piece of the 30-day head
    } cases[] = {{"en", "7d", "30d"}, {"ar", "\u0623\u064a\u0627\u0645", "\u064a\u0648\u0645\u064b\u0627"}};
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("SPY"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        VolSurfaceWindow w(&engine, &bus);
        w.resize(700, 300);
        w.onSurface(kSurface);
        const testing_support::RecordedTexts texts = surfaceTexts(w);
        // Gives the horizontal centre of the first recorded text containing the piece. A piece
        // that is not found records a failure and yields 0, so the test goes on and the message
        // lists what was painted.
        const auto centre = [&](const QString& piece) {
            for (const auto& t : texts.texts())
                if (t.text.contains(piece))
                    return t.pos.x() + t.width / 2;
            ADD_FAILURE() << piece.toStdString() << " among " << texts.all().join(QLatin1Char('|')).toStdString();
            return 0.0;
        };
        const double strike = centre(tr_("STRIKE")), week = centre(QString::fromUtf8(c.week)),
                     month = centre(QString::fromUtf8(c.month)), row = centre(QStringLiteral("450.00"));
        const bool arabic = qstrcmp(c.locale, "ar") == 0;
        // One comparison serves both directions: in Arabic the left side must be true, in English
        // false. The strike heading, the two expiries and a strike label are compared by their
        // centres.
        EXPECT_EQ(strike > week, arabic) << strike << " / " << week;
        EXPECT_EQ(week > month, arabic) << week << " / " << month;
        EXPECT_EQ(row > w.width() / 2.0, arabic) << "the strike at " << row;
    }
}
