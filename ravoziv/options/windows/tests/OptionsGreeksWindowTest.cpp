// The greeks panel: its 30 s refresh fetches only while visible and leaves the chain in the
// shared snapshot store under the chain's own underlying; the near-money leg per strike
// around the engine's at-the-money row, the mark rule, and an engine error shown as text.
#include "LocaleScope.h"
#include "options/windows/OptionsGreeksWindow.h"

#include "OptionsWindowsTestKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "render/tests/TextRecorder.h"
#include "data/SnapshotStore.h"
#include "shell/SymbolBus.h"

#include "HttpService.h"
#include "RequestsOut.h"
#include "TerminalWorld.h"
#include "TraderLook.h"

#include <QDateTime>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <iterator>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::optwintest;
using testkit::HttpReply;

namespace {

// Strikes 95 to 110 around 101; the 100 put has bid 0 and ask 2, the 95 put only a last price.
QByteArray nearMoneyChain(const char* underlying) {
    return QByteArray(R"({"underlying":")") + underlying + R"(","underlying_price":101,"expiries":["2099-01-16"],)"
           R"("selected_expiry":0,"entries":[)"
           R"({"strike":95,"put_bid":0,"put_ask":0,"put_last":1.5,"put_iv":25,"put_delta":-0.2,"put_gamma":0.01,)"
           R"("put_theta":-0.1,"put_vega":0.2,"call_bid":6,"call_ask":7},)"
           R"({"strike":100,"call_bid":2,"call_ask":3,"call_iv":21,"call_delta":0.55,"call_gamma":0.04,)"
           R"("call_theta":-0.3,"call_vega":0.4,"put_bid":0,"put_ask":2},)"
           R"({"strike":105,"call_bid":0.5,"call_ask":1.5,"call_iv":19,"call_delta":0.3,"call_gamma":0.03,)"
           R"("call_theta":-0.2,"call_vega":0.3},)"
           R"({"strike":110,"call_bid":0.1,"call_ask":0.3,"call_iv":18,"call_delta":0.1,"call_gamma":0.01,)"
           R"("call_theta":-0.05,"call_vega":0.1}]})";
}

class OptionsGreeksWindowTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        SnapshotStore::instance().clear();
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
    }
    void TearDown() override {
        SnapshotStore::instance().clear();
        applyTheme(Theme::Dark);
    }
};

QImage renderGreeks(OptionsGreeksWindow& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    w.render(&img);
    return img;
}

} // namespace

TEST_F(OptionsGreeksWindowTest, RefreshesEveryThirtySecondsOnlyWhileVisibleAndKeepsThePayloadInTheStore) {
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    service.setReply("/api/panels/options-chain", HttpReply::json(nearMoneyChain("spx")));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("SPX"));
    OptionsGreeksWindow w(&engine, &bus);
    ASSERT_TRUE(service.waitForRequests(1, 5000)) << "the window fetches once when it is made";
    EXPECT_EQ(service.requests().front().target, "/api/panels/options-chain?symbol=SPX");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.hasData(); }, 5000));
    EXPECT_FALSE(SnapshotStore::instance().rawOptionsChainJson("SPX").isEmpty())
        << "a lower-case underlying is stored under its upper-case name";
    EXPECT_EQ(w.rows().size(), 4);

    auto* timer = w.findChild<QTimer*>("greeksTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 30000);
    EXPECT_TRUE(timer->isActive());
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(testkit::requestsOut(w), 0) << "hidden: the timer does not fetch";
    EXPECT_EQ(service.requestCount(), 1) << "hidden: the timer does not fetch";

    w.show();
    ASSERT_TRUE(service.waitForRequests(2, 5000)) << "showing fetches";
    QMetaObject::invokeMethod(timer, "timeout");
    ASSERT_TRUE(service.waitForRequests(3, 5000)) << "visible: the timer fetches";

    // A second window on the same symbol reads the stored chain without a fetch of its own.
    OptionsGreeksWindow second(nullptr, &bus);
    EXPECT_TRUE(second.hasData());
}

TEST_F(OptionsGreeksWindowTest, TheEmptyTableSaysWhyNoChainIsShown) {
    // A refusal, or a chain without strikes, is said as such, not as a broker to connect; a
    // window made before any answer, and one on another symbol since, still asks for one.
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("AAPL"));
    const auto paintedTexts = [](OptionsGreeksWindow& w) {
        testing_support::TextRecorder recorder(640, 320);
        {
            QPainter p(&recorder);
            w.render(&p);
        }
        return recorder.snapshot().all().join('|');
    };
    for (const AbsentChain& c : absentAaplChains()) {
        SCOPED_TRACE(c.name);
        if (QLatin1String(c.name) == QLatin1String("unreadable"))
            continue; // the engine's refusal has its own line under the empty state
        const QString title = QString::fromLatin1(c.title).toUpper();
        SnapshotStore::instance().clear();
        service.setReply("/api/panels/options-chain", c.reply);
        const int asked = service.requestCount();
        OptionsGreeksWindow w(&engine, &bus);
        w.resize(640, 320);
        EXPECT_TRUE(paintedTexts(w).contains("NO OPTIONS FEED")) << "nothing heard yet";
        ASSERT_TRUE(service.waitForRequests(asked + 1, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return paintedTexts(w).contains(title); }, 5000))
            << paintedTexts(w).toStdString();
        EXPECT_TRUE(paintedTexts(w).contains(QLatin1String(c.bodyPart))) << paintedTexts(w).toStdString();
        EXPECT_FALSE(paintedTexts(w).contains("Connect an options broker"));

        bus.setSymbol(QStringLiteral("MSFT"));
        EXPECT_TRUE(paintedTexts(w).contains("NO OPTIONS FEED")) << "another symbol: nothing heard of it yet";
        bus.setSymbol(QStringLiteral("AAPL"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return paintedTexts(w).contains(title); }, 5000));
    }
    // The service answers after a refusal, with a chain the engine cannot read: the window no
    // longer says the service gave nothing.
    SnapshotStore::instance().clear();
    service.setReply("/api/panels/options-chain", testkit::HttpReply::withStatus(404));
    OptionsGreeksWindow w(&engine, &bus);
    w.resize(640, 320);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintedTexts(w).contains("OPTIONS CHAIN UNAVAILABLE"); }, 5000));
    const AbsentChain unreadable = absentAaplChains().back();
    ASSERT_EQ(QLatin1String(unreadable.name), QLatin1String("unreadable"));
    service.setReply("/api/panels/options-chain", unreadable.reply);
    const int asked = service.requestCount();
    w.fetchChain();
    ASSERT_TRUE(service.waitForRequests(asked + 1, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !paintedTexts(w).contains("OPTIONS CHAIN UNAVAILABLE"); }, 5000))
        << paintedTexts(w).toStdString();
}

TEST_F(OptionsGreeksWindowTest, NearMoneyLegPerStrikeAroundTheAtmRow) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ABC"));
    OptionsGreeksWindow w(&engine, &bus);
    EXPECT_FALSE(w.hasData());
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("ABC", nearMoneyChain("ABC")));
    ASSERT_EQ(w.rows().size(), 4);
    struct Expect {
        double strike;
        bool isCall;
        double mark;
        double iv;
        bool isAtm;
    } expected[] = {{95, false, 1.5, 0.25, false}, {100, true, 2.5, 0.21, true}, {105, true, 1.0, 0.19, false},
                    {110, true, 0.2, 0.18, false}};
    for (int i = 0; i < 4; ++i) {
        const auto& r = w.rows()[i];
        EXPECT_EQ(r.strike, expected[i].strike) << i;
        EXPECT_EQ(r.isCall, expected[i].isCall) << i;
        EXPECT_NEAR(r.mark, expected[i].mark, 1e-12) << i;
        EXPECT_NEAR(r.iv, expected[i].iv, 1e-12) << i;
        EXPECT_EQ(r.isAtm, expected[i].isAtm) << i;
    }
    EXPECT_DOUBLE_EQ(w.rows()[1].delta, 0.55);
    EXPECT_DOUBLE_EQ(w.rows()[0].delta, -0.2);
    EXPECT_DOUBLE_EQ(w.spot(), 101);
    EXPECT_GT(w.daysToExpiry(), 1000);
    EXPECT_TRUE(w.titleText().startsWith(QString::fromUtf8("GREEKS  ABC   \u00b7   S=101.00   \u00b7   ")));
    EXPECT_TRUE(w.titleText().endsWith(" DTE"));

    // The put with bid 0 and ask 2 marks at 1.00 once 100 is no longer the reference.
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson(
        "ABC", QByteArray(nearMoneyChain("ABC")).replace("\"underlying_price\":101", "\"underlying_price\":104")));
    EXPECT_EQ(w.rows()[1].isCall, false);
    EXPECT_NEAR(w.rows()[1].mark, 1.0, 1e-12);

    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("ABC", nearMoneyChain("ABC")));
    w.resize(640, 320);
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        const QImage img = renderGreeks(w);
        img.save(shotPath(theme == Theme::Dark ? "options_greeks_dark.png" : "options_greeks_light.png"));
        const int c = (640 - 20) / 8;
        // The at-the-money row (k = 1) has its band; the put row above it is painted in the short colour.
        const QColor band = theme == Theme::Light ? kBorder : QColor(0x1e, 0x2a, 0x34);
        EXPECT_TRUE(colourNear(img.pixel(10 + 8 * c - 3, 66 + 22 + 2), band, 6)) << int(theme);
        EXPECT_GT(countNear(img, QRect(10 + c, 68, c, 21), kShort, 60), 5) << "95 shows the put";
        EXPECT_GT(countNear(img, QRect(10 + c, 68 + 22, c, 21), kLong, 60), 5) << "100 shows the call";
        EXPECT_GT(countNear(img, QRect(10, 68 + 22, c, 21), kAccent, 60), 5) << "the starred ATM strike";
    }
}

// Days to expiry as a trader counts them, for a chain expiring on Friday 15 January 2027: the
// chain names the date by its midnight UTC, and the options trade to 16:00 New York that day
// (21:00 UTC in winter). New York's dates count, so Thursday evening is 1 DTE; over a weekend
// before a Monday expiry (25 January) the count runs down by the calendar, to 0 on Monday.
TEST_F(OptionsGreeksWindowTest, DaysToExpiryCountNewYorksDatesUpToTheClose) {
    const auto utc = [](int day, int hour, int minute) { return utcMs(2027, 1, day, hour, minute); };
    const struct Case {
        const char* what;
        qint64 now;
        int dte; // -1: expired, the title says so in place of a DTE
        const char* expiry = "2027-01-15";
    } cases[] = {
        {"Wednesday 18:00 in New York", utc(13, 23, 0), 2},
        {"Thursday 16:30, after that day's close", utc(14, 21, 30), 1},
        {"Thursday 20:30, past midnight UTC", utc(15, 1, 30), 1},
        {"Friday 10:00, expiry day", utc(15, 15, 0), 0},
        {"Friday 15:59", utc(15, 20, 59), 0},
        {"Friday 16:00, expired", utc(15, 21, 0), -1},
        {"Friday 16:30 before a Monday expiry", utc(22, 21, 30), 3, "2027-01-25"},
        {"Saturday noon", utc(23, 17, 0), 2, "2027-01-25"},
        {"Sunday 20:00, past midnight UTC", utc(25, 1, 0), 1, "2027-01-25"},
        {"Monday 09:30", utc(25, 14, 30), 0, "2027-01-25"},
    };
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ABC"));
    OptionsGreeksWindow w(&engine, &bus);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray chain = QByteArray(nearMoneyChain("ABC")).replace("2099-01-16", c.expiry);
        w.setClockForTest([now = c.now] { return now; });
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("ABC", chain));
        ASSERT_TRUE(w.hasData());
        EXPECT_EQ(w.daysToExpiry(), c.dte);
        const QString title = w.titleText();
        if (c.dte >= 0)
            EXPECT_TRUE(title.endsWith(QStringLiteral("   \u00b7   %1 DTE").arg(c.dte))) << title.toStdString();
        else
            // The service quotes the day's chain on after the close: its greeks are the last ones
            // worked out, of options that trade no more.
            EXPECT_TRUE(title.endsWith(QStringLiteral("   \u00b7   expired %1").arg(QLatin1String(c.expiry))))
                << title.toStdString();
    }
}

// The mark of each quote shape, worked from the quotes by hand: a two-sided quote marks at its
// middle, an offer with no bid at half the offer (the middle of 0 and the ask), a bid with no
// offer at the bid (never below what is bid), and no quote at the last price. A crossed quote
// (bid 2.50 over an ask of 1.50) is no market: it marks at the last price as the strategy builder
// prices no leg at its middle, and with no last it has no mark; a locked quote is a market.
TEST_F(OptionsGreeksWindowTest, EachShapeOfQuoteMarksWhereItsMarketSays) {
    struct Case {
        double bid, ask, last, mark;
    } cases[] = {{2, 3, 0, 2.5},   {0, 2, 1.7, 1.0},   {4.8, 0, 4.0, 4.8}, {4.8, 0, 0, 4.8},
                 {0, 0, 1.5, 1.5}, {2.5, 1.5, 1.8, 1.8}, {2.5, 1.5, 0, 0},  {2, 2, 1.7, 2}};
    QByteArray chain = R"({"underlying":"ABC","underlying_price":100,"expiries":["2099-01-16"],)"
                       R"("selected_expiry":0,"entries":[)";
    for (size_t i = 0; i < std::size(cases); ++i)
        chain += QStringLiteral(R"(%1{"strike":%2,"call_bid":%3,"call_ask":%4,"call_last":%5,"call_iv":20})")
                     .arg(i ? "," : "")
                     .arg(100 + int(i))
                     .arg(cases[i].bid)
                     .arg(cases[i].ask)
                     .arg(cases[i].last)
                     .toUtf8();
    chain += "]}";
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ABC"));
    OptionsGreeksWindow w(&engine, &bus);
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("ABC", chain));
    ASSERT_EQ(w.rows().size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(w.rows()[qsizetype(i)].isCall) << i;
        EXPECT_NEAR(w.rows()[qsizetype(i)].mark, cases[i].mark, 1e-12)
            << "bid " << cases[i].bid << " ask " << cases[i].ask << " last " << cases[i].last;
    }
    // The crossed leg that never traded reads missing, not a contract quoted at 0.00.
    w.resize(640, 320);
    testing_support::TextRecorder recorder(640, 320);
    {
        QPainter p(&recorder);
        w.render(&p);
    }
    const QStringList texts = recorder.snapshot().all();
    EXPECT_FALSE(texts.contains(QStringLiteral("0.00"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("\u2014"))) << texts.join('|').toStdString();
    renderGreeks(w).save(shotPath("options_greeks_quote_shapes.png"));
}

TEST_F(OptionsGreeksWindowTest, RowsThatDoNotFitAreNotDrawn) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("TALL"));
    OptionsGreeksWindow w(&engine, &bus);
    ChainDoc d;
    d.underlying = QStringLiteral("TALL");
    d.price = 100;
    for (int i = 0; i < 15; ++i)
        d.strikes.push_back({100.0 + i, 3, 3});
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("TALL", chainJson(d)));
    ASSERT_EQ(w.rows().size(), 15);
    w.resize(640, 320);
    const QImage img = renderGreeks(w);
    const int c = (640 - 20) / 8;
    // Every row shows a call; the type column is painted in the long colour down to row 10.
    EXPECT_GT(countNear(img, QRect(10 + c, 68 + 22 * 10, c, 21), kLong, 60), 5) << "row 10 starts at 288 <= 298";
    EXPECT_EQ(countNear(img, QRect(10 + c, 68 + 22 * 11, c, 10), kLong, 60), 0) << "row 11 would start at 310";
}

TEST_F(OptionsGreeksWindowTest, ALongChainShowsTheRowsAroundTheMoney) {
    // A fund's chain lists 200 strikes, 400 to 599; a 320-pixel table has room for 11 rows. The
    // trader sees the 11 about the at-the-money strike, as far as the chain reaches either side.
    const struct {
        double spot;
        int firstShown, lastShown;
    } cases[] = {{583.2, 578, 588}, {401, 400, 410}, {598.6, 589, 599}, {0, 400, 410}};
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("WIDE"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spot);
        ChainDoc d;
        d.underlying = QStringLiteral("WIDE");
        d.price = c.spot;
        for (int k = 400; k < 600; ++k)
            d.strikes.push_back({double(k), 3, 3});
        OptionsGreeksWindow w(&engine, &bus);
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("WIDE", chainJson(d)));
        ASSERT_EQ(w.rows().size(), 200);
        w.resize(640, 320);
        testing_support::TextRecorder recorder(640, 320);
        {
            QPainter p(&recorder);
            w.render(&p);
        }
        if (c.spot == 583.2)
            renderGreeks(w).save(shotPath("greeks_long_chain.png"));
        const testing_support::RecordedTexts painted = recorder.snapshot();
        QList<int> shown;
        for (const auto& t : painted.texts()) {
            bool number = false;
            const int k = t.text.trimmed().remove(QChar(0x2605)).trimmed().toInt(&number);
            if (number && k >= 400 && k < 600 && t.pos.x() < 10 + (640 - 20) / 8)
                shown.append(k);
        }
        ASSERT_EQ(shown.size(), 11) << painted.all().join('|').toStdString();
        EXPECT_EQ(shown.front(), c.firstShown);
        EXPECT_EQ(shown.back(), c.lastShown);
        if (c.spot > 0)
            EXPECT_TRUE(painted.says(QString::fromUtf8("\u2605 %1").arg(qRound(c.spot)))) << "the ATM row is on screen";
    }
}

TEST_F(OptionsGreeksWindowTest, EngineErrorIsShownAsText) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("BAD"));
    OptionsGreeksWindow w(&engine, &bus);
    w.resize(640, 320);
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("BAD", nearMoneyChain("BAD")));
    ASSERT_EQ(w.rows().size(), 4);
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson(
        "BAD", R"({"underlying":"BAD","entries":[{"strike":"not a number"}]})"));
    EXPECT_TRUE(w.rows().isEmpty()) << "an engine error clears the table";
    EXPECT_FALSE(w.hasData());
    EXPECT_TRUE(w.engineError().startsWith("EngineError(")) << w.engineError().toStdString();
    const QImage img = renderGreeks(w);
    img.save(shotPath("options_greeks_engine_error.png"));
    const int u = (320 - 1 - 35) / 2;
    EXPECT_GT(countNear(img, QRect(20, u + 80, 600, 40), kShort, 60), 10) << "the engine's words under the empty state";
    EXPECT_GT(countNear(img, QRect(0, u + 10, 640, 24), QColor(0xc8, 0xcc, 0xd2), 60), 10) << "NO OPTIONS FEED";
}

// The title names the underlying's price and the days left, the footer the vega and the table's
// head the mark price, in the trader's words, as the strategy builder does.
TEST_F(OptionsGreeksWindowTest, TheTitleNamesTheSpotInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* spot;
        const char* daysLeft;
        const char* vega;
        const char* mark;
    } cases[] = {{"ja", "\u539f\u8cc7\u7523 101.00", "\u6b8b\u65e5\u6570 ", "\u30d9\u30ac", "\u30de\u30fc\u30af"},
                 {"de", "Kurs 101.00", " DTE", "Vega", "Mark"},
                 {"ar", "\u0633\u0639\u0631 \u0627\u0644\u0623\u0635\u0644 101.00", " DTE", "\u0641\u064a\u063a\u0627",
                  "\u0633\u0639\u0631 \u0627\u0644\u062a\u0642\u064a\u064a\u0645"}};
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("ABC", nearMoneyChain("ABC")));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ABC"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        OptionsGreeksWindow w(&engine, &bus);
        ASSERT_TRUE(w.hasData());
        EXPECT_TRUE(w.titleText().contains(QString::fromUtf8(c.spot))) << w.titleText().toStdString();
        EXPECT_FALSE(w.titleText().contains(QLatin1String("S="))) << w.titleText().toStdString();
        EXPECT_TRUE(w.titleText().contains(QString::fromUtf8(c.daysLeft))) << w.titleText().toStdString();
        // The footer names the greek as the desk says it.
        w.resize(700, 360);
        testing_support::TextRecorder recorder(700, 360);
        {
            QPainter p(&recorder);
            w.render(&p);
        }
        const testing_support::RecordedTexts painted = recorder.snapshot();
        EXPECT_TRUE(painted.says(QString::fromUtf8(c.vega))) << painted.all().join('|').toStdString();
        EXPECT_FALSE(painted.says(QStringLiteral("vega"))) << painted.all().join('|').toStdString();
        EXPECT_TRUE(painted.says(QString::fromUtf8(c.mark))) << painted.all().join('|').toStdString();
    }
}

// An Arabic desk reads the greeks from the right: the strikes' column at the right edge with the
// type beside it, and each figure as an English desk writes it (the put's delta "-0.200" with its
// minus in front), in the column the turned table puts it.
TEST_F(OptionsGreeksWindowTest, AnArabicDeskReadsTheTableFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ABC"));
    QImage pictures[2];
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        const testkit::TraderLook look;
        OptionsGreeksWindow w(&engine, &bus);
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("ABC", nearMoneyChain("ABC")));
        ASSERT_EQ(w.rows().size(), 4);
        w.resize(640, 320);
        // Painted as the window's backing store paints it, with a painter in the widget's own
        // direction (a painter begun on an image has none).
        QImage img(w.size(), QImage::Format_ARGB32);
        {
            QPainter p(&img);
            p.setLayoutDirection(w.layoutDirection());
            w.render(&p);
        }
        pictures[arabic] = img;
    }
    const int c = (640 - 20) / 8;
    const auto cell = [c](int column, int row, bool arabic) {
        return QRect(arabic ? 10 + (7 - column) * c : 10 + column * c, 68 + 22 * row, c, 21);
    };
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        EXPECT_GT(countNear(pictures[arabic], cell(1, 0, arabic), kShort, 60), 5) << "95 shows the put";
        EXPECT_GT(countNear(pictures[arabic], cell(0, 1, arabic), kAccent, 60), 5) << "the starred ATM strike";
    }
    // The put's mark, IV, delta, gamma, theta and vega, pixel for pixel as on an English desk.
    for (int column = 2; column < 8; ++column)
        EXPECT_EQ(pictures[1].copy(cell(column, 0, true)), pictures[0].copy(cell(column, 0, false)))
            << "column " << column;
}

// The ATM star leads its strike where the row is read from: left of "100" on an English desk,
// right of it on an Arabic one, whose strikes' column stands at the right edge.
TEST_F(OptionsGreeksWindowTest, TheAtmStarLeadsItsStrikeOnEitherDesk) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ABC"));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        const testkit::TraderLook look;
        OptionsGreeksWindow w(&engine, &bus);
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("ABC", nearMoneyChain("ABC")));
        w.resize(640, 320);
        testing_support::TextRecorder recorder(640, 320);
        {
            QPainter p(&recorder);
            p.setLayoutDirection(w.layoutDirection());
            w.render(&p);
        }
        const testing_support::RecordedTexts painted = recorder.snapshot();
        const testing_support::RecordedText *star = nullptr, *strike = nullptr;
        for (const auto& t : painted.texts()) {
            if (t.colour != kAccent)
                continue;
            if (t.text.contains(QChar(0x2605)))
                star = &t;
            if (t.text.contains(QStringLiteral("100")))
                strike = &t;
        }
        ASSERT_TRUE(star && strike) << painted.all().join('|').toStdString();
        const double starX = star->pos.x();
        if (arabic)
            EXPECT_GE(starX, strike->pos.x() + strike->width - 0.5) << "the star stands right of its strike";
        else
            EXPECT_LE(starX, strike->pos.x()) << "the star stands left of its strike";
    }
}

// The last row the table draws may reach into the footer's band (a 320-pixel window draws row 10
// from 288 to 309, the footer sits from 302): at every height of a row's period the footer reads
// as it does under a one-row table, not drawn through the row's figures.
TEST_F(OptionsGreeksWindowTest, TheFooterReadsTheSameWhateverRowReachesIntoItsBand) {
    const testkit::TraderLook look;
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("TALL"));
    ChainDoc tall;
    tall.underlying = QStringLiteral("TALL");
    tall.price = 100;
    for (int i = 0; i < 30; ++i)
        tall.strikes.push_back({100.0 + i, 3, 3});
    ChainDoc one = tall;
    one.strikes.resize(1);
    const auto footerAt = [&](const ChainDoc& d, int h) {
        OptionsGreeksWindow w(&engine, &bus);
        EXPECT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("TALL", chainJson(d)));
        w.resize(640, h);
        return renderGreeks(w).copy(0, h - 18, 640, 18);
    };
    int reached = 0;
    for (int h = 320; h < 342; ++h) {
        SCOPED_TRACE(h);
        const int lastRow = (h - 22 - 68) / 22;
        reached += 68 + 22 * lastRow + 21 >= h - 18;
        EXPECT_TRUE(footerAt(tall, h) == footerAt(one, h));
    }
    EXPECT_GT(reached, 0) << "some heights put a row into the footer's band";
}

// A far-out leg's greeks a hair below zero read 0.000, never a negative zero; a figure that is
// below zero at its decimals keeps its sign.
TEST_F(OptionsGreeksWindowTest, AFigureThatRoundsToNothingHasNoSign) {
    const testkit::TraderLook look;
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("FAR"));
    const QByteArray chain =
        R"({"underlying":"FAR","underlying_price":101,"expiries":["2099-01-16"],"selected_expiry":0,"entries":[)"
        R"({"strike":50,"put_bid":0,"put_ask":0.004,"put_iv":60,"put_delta":-0.0002,"put_gamma":-0.00001,)"
        R"("put_theta":-0.0004,"put_vega":-0.0001},)"
        R"({"strike":60,"put_bid":0.01,"put_ask":0.03,"put_iv":55,"put_delta":-0.0012,"put_gamma":0.00002,)"
        R"("put_theta":-0.0021,"put_vega":0.0004},)"
        R"({"strike":100,"call_bid":2,"call_ask":3,"call_iv":21,"call_delta":0.55,"call_gamma":0.04,)"
        R"("call_theta":-0.3,"call_vega":0.4}]})";
    OptionsGreeksWindow w(&engine, &bus);
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("FAR", chain));
    ASSERT_EQ(w.rows().size(), 3);
    ASSERT_FALSE(w.rows()[1].isCall) << "the 60 strike shows its put";
    w.resize(640, 320);
    testing_support::TextRecorder recorder(640, 320);
    {
        QPainter p(&recorder);
        w.render(&p);
    }
    const testing_support::RecordedTexts painted = recorder.snapshot();
    const QStringList texts = painted.all();
    for (const QString& t : texts)
        EXPECT_FALSE(QRegularExpression(QStringLiteral("^[-\u2212]0\\.0*$")).match(t).hasMatch()) << t.toStdString();
    for (const char* shown : {"0.000", "0.0000", "0.00", "-0.001", "-0.002"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(shown))) << shown << " in " << texts.join('|').toStdString();
}

// Strikes listed with one side only: above the money the 110 strike has no call (only a put),
// below it the 90 strike has no put; the 105 call is quoted but its volatility is not given.
// Their figures read as missing, never as a contract quoted at 0.00 and 0.0 %.
TEST_F(OptionsGreeksWindowTest, ALegTheStrikeIsNotListedWithReadsMissing) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ONE"));
    const QByteArray chain =
        R"({"underlying":"ONE","underlying_price":100,"expiries":["2099-01-16"],"selected_expiry":0,"entries":[)"
        R"({"strike":90,"call_bid":10,"call_ask":11,"call_iv":25,"call_delta":0.9},)"
        R"({"strike":100,"call_bid":2,"call_ask":3,"call_iv":21,"call_delta":0.55,"call_gamma":0.04,)"
        R"("call_theta":-0.3,"call_vega":0.4},)"
        R"({"strike":105,"call_bid":1,"call_ask":1.2,"call_delta":0.3,"call_gamma":0.03},)"
        R"({"strike":110,"put_bid":9,"put_ask":10,"put_iv":23,"put_delta":-0.8}]})";
    OptionsGreeksWindow w(&engine, &bus);
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("ONE", chain));
    ASSERT_EQ(w.rows().size(), 4);
    const bool listed[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.rows()[i].listed, listed[i]) << i;
    w.resize(640, 320);
    testing_support::TextRecorder recorder(640, 320);
    {
        QPainter p(&recorder);
        w.render(&p);
    }
    const QStringList texts = recorder.snapshot().all();
    const QString dash = QString::fromUtf8("\u2014");
    // Two unlisted legs of six figures each, and the 105 call's volatility with the theta and vega
    // the feed worked out without one: 0.000 would be a call that neither decays nor moves with
    // its volatility.
    EXPECT_EQ(texts.count(dash), 2 * 6 + 3) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("0.0%"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("0.000"))) << texts.join('|').toStdString();
    for (const char* shown : {"2.50", "21.0%", "0.550", "1.10", "0.300"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(shown))) << shown << " in " << texts.join('|').toStdString();
    renderGreeks(w).save(shotPath("options_greeks_one_sided.png"));
}
