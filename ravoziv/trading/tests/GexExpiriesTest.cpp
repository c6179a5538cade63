// The gamma-by-expiry panel: the per-expiry read parsed nearest first with today's expiry named
// 0DTE, absent walls as dashes, the status through good, empty, bad and failed answers from a
// loopback service, the symbol it follows through the catalog, and its painting checked by
// pixels (share bars, the net sign's colour, a panel too short for rows); a picture in both
// themes.
#include "trading/panels/GexExpiriesWindow.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "ReadingOrder.h"
#include "PanelShots.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/CatalogRegistration.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/SymbolBus.h"
#include "trading/panels/TradingPanels.h"

using namespace quorvane;
using testkit::HttpReply;

namespace {

const QTimeZone& gexNy() {
    static const QTimeZone ny(QByteArrayLiteral("America/New_York"));
    return ny;
}

// 2026-09-08 12:00 New York.
const int64_t kGexNow = QDateTime(QDate(2026, 9, 8), QTime(12, 0), gexNy()).toMSecsSinceEpoch();

int64_t gexExpiry(int daysAhead) {
    return QDateTime(QDate(2026, 9, 8).addDays(daysAhead), QTime(16, 0), gexNy()).toMSecsSinceEpoch();
}

// Listed far, today, tomorrow: the panel sorts them.
QByteArray gexFixture() {
    return QStringLiteral(R"({"symbol":"ES","expiries":[
        {"exp_ms":%1,"net_gex":2.1e9,"share_pct":46.7,"call_wall":6700,"put_wall":6500,"flip":6590.25},
        {"exp_ms":%2,"net_gex":1.2e9,"share_pct":41.3,"call_wall":6650,"put_wall":6580,"flip":6610.5},
        {"exp_ms":%3,"net_gex":-3e8,"share_pct":12.0,"call_wall":6700,"put_wall":null,"flip":null}]})")
        .arg(gexExpiry(24))
        .arg(gexExpiry(0))
        .arg(gexExpiry(1))
        .toUtf8();
}

// The panel's own painting, reachable from the test without its widget's minimum size.
struct ExposedGexPanel : GexExpiriesWindow {
    void paintInto(QPainter& p, const QRect& r) { paintContent(p, r); }
};

class GexExpiries : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        service.setReply(QStringLiteral("/api/gex/public"), HttpReply::withStatus(404));
        fixedNowMsRef() = kGexNow;
    }
    void TearDown() override { fixedNowMsRef() = 0; }

    static QImage render(GexExpiriesWindow& w, QSize size) {
        w.resize(size);
        w.ensureContentCache(1.0);
        return w.contentCache().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static bool near(const QColor& a, const QColor& b, int tolerance = 40) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <=
               tolerance;
    }
    static int countIn(const QImage& img, const QRect& r, const QColor& c, int tolerance = 40) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += near(img.pixelColor(x, y), c, tolerance) ? 1 : 0;
        return n;
    }
    // Accent pixels of the share bar along its middle line, from its start at x 150.
    static int barWidth(const QImage& img, int rowTop) {
        int w = 0;
        while (150 + w < img.width() && img.pixelColor(150 + w, rowTop + 8) == kAccent)
            ++w;
        return w;
    }
    // The first row's top: the header band, the top line, the banner and the column titles.
    static int firstRowTop() { return 22 + 51 + 15; }

    testkit::Sandbox sandbox;
    testkit::HttpService service;
};

TEST_F(GexExpiries, ParsedNearestFirstWithLabelsAndDashes) {
    const QList<GexExpiriesWindow::Expiry> list = GexExpiriesWindow::parseExpiries(gexFixture());
    ASSERT_EQ(list.size(), 3);
    EXPECT_LT(list[0].exp_ms, list[1].exp_ms);
    EXPECT_LT(list[1].exp_ms, list[2].exp_ms);
    EXPECT_EQ(GexExpiriesWindow::expiryLabel(list[0].exp_ms, kGexNow), QStringLiteral("Sep 8 \u00b7 0DTE"));
    EXPECT_EQ(GexExpiriesWindow::expiryLabel(list[1].exp_ms, kGexNow), QStringLiteral("Sep 9"));
    // At 21:00 New York it is already the 9th in UTC; the day is New York's, still the expiry's.
    EXPECT_EQ(GexExpiriesWindow::expiryLabel(gexExpiry(0), gexExpiry(0) + 5 * 3600000),
              QStringLiteral("Sep 8 \u00b7 0DTE"));
    EXPECT_EQ(GexExpiriesWindow::expiryLabel(gexExpiry(0), gexExpiry(0) + 9 * 3600000), QStringLiteral("Sep 8"));

    GexExpiriesWindow w;
    w.onFetched(gexFixture());
    const QStringList rows = w.rowsForTest();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].contains(QLatin1String("CW 6650.00"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QLatin1String("FLIP 6610.50"))) << rows[0].toStdString();
    for (const char* dash : {"PW -", "FLIP -", "| - |"})
        EXPECT_TRUE(rows[1].contains(QLatin1String(dash))) << rows[1].toStdString() << " lacks " << dash;
    EXPECT_EQ(w.status(), QStringLiteral("LIVE"));

    // Records without a positive time are dropped; missing or non-numeric numbers read 0.
    const auto odd = GexExpiriesWindow::parseExpiries(
        R"({"expiries":[{"exp_ms":0,"share_pct":5},{"exp_ms":5,"share_pct":"x"},{"exp_ms":-3,"share_pct":9},
                        {"exp_ms":7.9}, 3]})");
    ASSERT_EQ(odd.size(), 2);
    EXPECT_EQ(odd[0].exp_ms, 5);
    EXPECT_EQ(odd[0].share_pct, 0.0);
    EXPECT_EQ(odd[1].exp_ms, 7);
}

TEST_F(GexExpiries, StatusThroughAnswers) {
    GexExpiriesWindow w;
    w.pollTimer()->stop();
    EXPECT_EQ(w.status(), QStringLiteral("Loading\u2026"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.status() == QLatin1String("OFFLINE"); }, 5000))
        << "a refused request before any data";
    EXPECT_FALSE(w.hasData());

    const struct {
        const char* reply; // null: a failed request
        bool dataBefore;
        const char* status;
        bool dataAfter;
        int rowsAfter;
        const char* error;
    } cases[] = {
        {"{}", false, "OFFLINE", false, 0, "bad json"},
        {"[1]", true, "STALE", true, 3, "bad json"},
        {R"({"symbol":"ES","levels":[]})", false, "NO DATA", false, 0, ""},
        {R"({"symbol":"ES","expiries":[]})", true, "NO DATA", false, 0, ""},
        {nullptr, true, "STALE", true, 3, "timeout"},
        {nullptr, false, "OFFLINE", false, 0, "timeout"},
    };
    for (const auto& c : cases) {
        GexExpiriesWindow p;
        p.pollTimer()->stop();
        if (c.dataBefore)
            p.onFetched(gexFixture());
        if (c.reply)
            p.onFetched(QByteArray(c.reply));
        else
            p.onFetchFailed(QStringLiteral("timeout"));
        EXPECT_EQ(p.status(), QString::fromLatin1(c.status)) << (c.reply ? c.reply : "failure");
        EXPECT_EQ(p.hasData(), c.dataAfter) << (c.reply ? c.reply : "failure");
        EXPECT_EQ(p.rowsForTest().size(), c.rowsAfter) << (c.reply ? c.reply : "failure");
        EXPECT_EQ(p.lastError(), QString::fromLatin1(c.error)) << (c.reply ? c.reply : "failure");
    }
}

TEST_F(GexExpiries, AsksTheServiceForItsSymbolAndFollowsTheWindowsSymbol) {
    service.setReply(QStringLiteral("/api/gex/public?symbol=ES"), HttpReply::json(gexFixture()));
    service.setReply(QStringLiteral("/api/gex/public?symbol=NQ"), HttpReply::json(R"({"symbol":"NQ"})"));
    AppCore core(nullptr, nullptr);
    buildPanelCatalog(core);
    registerTradingPanels(core);
    const PanelRow* row = core.panels().find(QStringLiteral("gexExpiries"));
    ASSERT_NE(row, nullptr);
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    std::unique_ptr<QWidget> made(row->factory(core, nullptr));
    auto* w = qobject_cast<GexExpiriesWindow*>(made.get());
    ASSERT_NE(w, nullptr) << "the catalog builds the panel, not its placeholder";
    EXPECT_EQ(w->pollTimer()->interval(), 60000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->status() == QLatin1String("LIVE"); }, 5000));
    EXPECT_EQ(w->rowsForTest().size(), 3);

    // Blank-padded lower case of the same symbol changes nothing.
    const int asked = service.requestsFor("/api/gex/public").size();
    w->setGexSymbol(QStringLiteral("  es "));
    EXPECT_EQ(w->status(), QStringLiteral("LIVE"));
    EXPECT_EQ(w->rowsForTest().size(), 3);

    // The window's symbol moves: the panel clears, loads and fetches for the new symbol.
    core.symbolBus()->setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(w->symbol(), QStringLiteral("NQ"));
    EXPECT_EQ(w->status(), QStringLiteral("Loading\u2026"));
    EXPECT_TRUE(w->rowsForTest().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->status() == QLatin1String("NO DATA"); }, 5000));
    EXPECT_EQ(service.requestsFor("/api/gex/public").size(), asked + 1);
    EXPECT_EQ(service.requestsFor("/api/gex/public").back().target, QStringLiteral("/api/gex/public?symbol=NQ"));

    // A symbol with no gamma leaves the panel where it was.
    core.symbolBus()->setSymbol(QStringLiteral("ZZZZ-NOGAMMA"));
    EXPECT_EQ(w->symbol(), QStringLiteral("NQ"));
}

TEST_F(GexExpiries, PaintsBarsSignsAndShortPanels) {
    const QByteArray doc = QStringLiteral(R"({"expiries":[
        {"exp_ms":%1,"net_gex":-1,"share_pct":0,"call_wall":6700},
        {"exp_ms":%2,"net_gex":0,"share_pct":150,"put_wall":6500},
        {"exp_ms":%3,"net_gex":5,"share_pct":50,"flip":6600}]})")
                               .arg(gexExpiry(0))
                               .arg(gexExpiry(1))
                               .arg(gexExpiry(2))
                               .toUtf8();
    ExposedGexPanel w;
    w.pollTimer()->stop();
    w.onFetched(doc);
    const QImage img = render(w, QSize(560, 260));
    const int y0 = firstRowTop();
    EXPECT_EQ(barWidth(img, y0), 1) << "a share of 0 still shows a pixel";
    EXPECT_EQ(barWidth(img, y0 + 17), 44) << "a share above 100 fills the bar";
    EXPECT_EQ(barWidth(img, y0 + 34), 22);
    // The net column: the negative expiry in the short colour, exactly 0 in the long colour.
    EXPECT_GT(countIn(img, QRect(200, y0 + 2, 30, 13), kShort), 3);
    EXPECT_EQ(countIn(img, QRect(200, y0 + 2, 30, 13), kLong), 0);
    EXPECT_GT(countIn(img, QRect(200, y0 + 19, 30, 13), kLong), 3);
    EXPECT_EQ(countIn(img, QRect(200, y0 + 19, 30, 13), kShort), 0);
    // The top expiry's share is written large in the accent colour.
    EXPECT_GT(countIn(img, QRect(10, 28, 60, 26), kAccent, 30), 10);

    // Too short for any row (a row needs 47 pixels under its top): header, top line, banner,
    // titles and footer, no bar. Painted straight into an image, below the widget's minimum.
    QImage shortImg(380, 130, QImage::Format_RGB32);
    {
        QPainter p(&shortImg);
        w.paintInto(p, shortImg.rect());
    }
    EXPECT_EQ(barWidth(shortImg, y0), 0);
    EXPECT_GT(countIn(shortImg, QRect(10, 28, 60, 26), kAccent, 30), 10);
    EXPECT_GT(countIn(shortImg, QRect(10, 130 - 30, 360, 29), kTextDimmed, 60), 5) << "the footer is painted";

    // Without data the body says why, and nothing of the table is drawn.
    GexExpiriesWindow empty;
    empty.pollTimer()->stop();
    empty.onFetchFailed(QStringLiteral("timeout"));
    const QImage none = render(empty, QSize(560, 260));
    EXPECT_EQ(barWidth(none, y0), 0);
    EXPECT_EQ(countIn(none, QRect(0, 28, 560, 30), kAccent), 0);

    // The pictures, in both themes: the cached content is repainted in each theme's colours.
    w.onFetched(gexFixture());
    w.resize(560, 260);
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        panelshots::look(theme);
        w.markContentDirty();
        const QImage shot = w.grab().toImage();
        EXPECT_EQ(shot.pixelColor(3, 150), kBg) << "the panel paints its own background";
        panelshots::keep(shot, QStringLiteral("gex-expiries-%1.png").arg(theme == Theme::Dark ? "dark" : "light"));
    }
    panelshots::reset();
}

// An Arabic desk reads the panel from the right: the top share written large at the right edge,
// the table's expiry column at the right and the flip at the left, each share bar growing
// leftwards from its start and each net sign in its turned column, in its colour.
TEST_F(GexExpiries, AnArabicDeskReadsThePanelFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const QSize size(560, 260);
    const int W = size.width();
    const int y0 = firstRowTop();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        ExposedGexPanel w;
        w.pollTimer()->stop();
        w.onFetched(gexFixture());
        const QImage img = render(w, size);
        // Column x of the English picture, where this desk puts it.
        const auto at = [&](int x) { return arabic ? W - 1 - x : x; };
        const auto box = [&](int left, int top, int width, int height) {
            return arabic ? QRect(W - left - width, top, width, height) : QRect(left, top, width, height);
        };
        // Today's expiry is first (41.3%, 18 of the bar's 44 pixels), tomorrow's second and short.
        int bar = 0;
        while (bar < 60 && img.pixelColor(at(150 + bar), y0 + 8) == kAccent)
            ++bar;
        EXPECT_EQ(bar, 18) << "the bar grows from its start the way the row reads";
        EXPECT_GT(countIn(img, box(200, y0 + 19, 30, 13), kShort), 3) << "tomorrow's net sign";
        EXPECT_EQ(countIn(img, box(200, y0 + 19, 30, 13), kLong), 0);
        EXPECT_GT(countIn(img, box(10, 28, 60, 26), kAccent, 30), 10) << "the top share written large";
        const std::optional<double> apart = testkit::headsApart(&w, tr_("EXPIRY"), tr_("FLIP"));
        ASSERT_TRUE(apart.has_value());
        EXPECT_EQ(*apart > 0, arabic) << "the expiry column " << *apart << " px from the flip's";
    }
}

// Every head and the closing note show whole on either desk and where words are longer, at the
// size the panel opens at (and nothing cut at a narrow one, where the note takes two lines): the
// net sign's head ("الصافي", "LÍQUIDO"), wider than its column, lost its last letters; the note
// keeps its wrap through the mirrored alignment.
TEST_F(GexExpiries, EveryHeadAndTheNoteShowWholeOnEitherDesk) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "ar", "pt", "de"}) {
        setCurrentLocale(QLatin1String(locale));
        for (const QSize size : {QSize(900, 520), QSize(560, 260)}) {
            SCOPED_TRACE(std::string(locale) + " " + std::to_string(size.width()));
            GexExpiriesWindow w;
            w.pollTimer()->stop();
            w.onFetched(gexFixture());
            w.resize(size);
            const testkit::PaintedPage page = testkit::paintedPage(&w);
            ASSERT_FALSE(page.runs.isEmpty());
            EXPECT_EQ(testkit::misfitRuns(page), QStringList());
            // Narrower, a long head may be elided; at the opening size each reads whole.
            if (size.width() < 900)
                continue;
            for (const char* head : {"EXPIRY", "SHARE", "NET", "CALL WALL", "PUT WALL", "FLIP"}) {
                const QString shown = tr_(head);
                EXPECT_TRUE(std::any_of(page.runs.cbegin(), page.runs.cend(),
                                        [&](const testkit::PaintedRun& r) { return r.text.trimmed() == shown; }))
                    << head << " shown whole";
            }
        }
    }
}

} // namespace
