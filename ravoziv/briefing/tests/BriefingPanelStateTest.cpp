// The briefing panels against a real loopback service, one table of panels by replies: a good
// document (from the stand-in's own generators where it has one) is shown; a reply that is not
// an object, one that carries the service's "error", and an HTTP failure after the fetcher's
// retries each keep the rows under the panel's stale word; a document whose keys have the wrong
// types keeps the rows or replaces them as the panel's rule says, and never crashes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <memory>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "Sandbox.h"
#include "StandinBreadth.h"
#include "StandinDocuments.h"
#include "StandinMarket.h"
#include "StandinMovers.h"
#include "StandinWires.h"
#include "briefing/CorrelationNetworkWindow.h"
#include "briefing/DailyBriefingWindow.h"
#include "briefing/MarketInternalsWindow.h"
#include "briefing/MorningPacketFixture.h"
#include "briefing/MorningPacketWindow.h"
#include "briefing/NewsAlerterWindow.h"
#include "briefing/SymbolProfileWindow.h"
#include "briefing/TradeIdeaWindow.h"
#include "briefing/VolSurface3DWindow.h"
#include "briefing/YieldSpreadWindow.h"
#include "engine_bridge/EngineHandle.h"
#include "TraderLook.h"
#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "panels/tests/DataPanelTestKit.h"
#include "render/dense.h"
#include "render/tests/TextRecorder.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

int64_t docNow() {
    static const int64_t now = QDateTime::currentMSecsSinceEpoch();
    return now;
}

// The stand-in's equities at one instant; built only by the rows that read them.
const QList<standin::EquitySnapshot>& equities() {
    static const QList<standin::EquitySnapshot> snapshots = [] {
        standin::MarketOptions options;
        options.startNs = (docNow() - 3600000) * 1000000;
        standin::Market market(options);
        standin::EquityBoard board(market);
        return board.snapshots(docNow());
    }();
    return snapshots;
}

using Document = QByteArray (*)();
QByteArray moversDoc() { return standin::marketMoversJson(equities()); }
QByteArray screenerDoc() { return standin::stockScreenerJson(equities(), docNow()); }
QByteArray earningsDoc() { return standin::earningsCalendarJson(docNow()); }
QByteArray econDoc() { return standin::econCalendarJson(docNow()); }
QByteArray todayDoc() { return standin::todaysCalendarJson(docNow()); }
QByteArray newsDoc() { return standin::newsJson({7, docNow()}); }
QByteArray correlationDoc() { return standin::correlationMatrixJson({7, docNow()}); }
QByteArray fundamentalsDoc() {
    return standin::fundamentalsJson({7, docNow(), QUrlQuery(QStringLiteral("symbol=AAPL"))});
}
QByteArray spreadsDoc() { return standin::yieldSpreadsJson({7, docNow()}); }
QByteArray surfaceDoc() {
    QJsonArray strikes;
    QJsonArray grid;
    for (int k = 0; k < 9; ++k)
        strikes.append(560 + 10 * k);
    for (int r = 0; r < 4; ++r) {
        QJsonArray row;
        for (int k = 0; k < 9; ++k)
            row.append(18 + r + 0.5 * std::abs(k - 4));
        grid.append(row);
    }
    return QJsonDocument(
               QJsonObject{
                   {"spot", 600.5}, {"strikes", strikes}, {"dtes", QJsonArray{7, 14, 30, 60}}, {"iv_grid", grid}})
        .toJson(QJsonDocument::Compact);
}

// The pinned clock and the desk's display clock put back when a test ends, however it ends.
struct DeskClockBack {
    ~DeskClockBack() {
        fixedNowMsRef() = 0;
        setDisplayClock(DisplayTzMode::Exchange, {});
    }
};

EngineHandle& sharedEngine() {
    static EngineHandle engine;
    return engine;
}

struct StateRow {
    const char* key;
    std::function<QWidget*()> make;
    const char* path;                                // the reply under test
    QList<std::pair<const char*, Document>> replies; // every path the panel asks, good
    std::function<int(QWidget*)> rows;
    QString dataText;  // painted only while rows are held
    QString staleWord; // painted after a failure with rows held
    QByteArray wrongTypes;
    bool wrongTypesKeep; // the rows stay (true) or the reply's empty lists replace them
    std::function<void(QWidget*)> ask;
};

template <typename W>
W* as(QWidget* w) {
    return static_cast<W*>(w);
}

const StateRow kRows[] = {
    {"morningPacket",
     [] { return new MorningPacketWindow(nullptr, nullptr, nullptr); },
     MorningPacketWindow::kCalendarPath,
     {{MorningPacketWindow::kCalendarPath, &econDoc}},
     [](QWidget* w) { return int(as<MorningPacketWindow>(w)->packet().events.size()); },
     QStringLiteral("TODAY'S CALENDAR"),
     QStringLiteral("CAL STALE"),
     R"({"events":"soon"})",
     true,
     [](QWidget* w) { as<MorningPacketWindow>(w)->fetchCalendar(); }},
    {"dailyBriefing",
     [] { return new DailyBriefingWindow(nullptr); },
     DailyBriefingWindow::kMoversPath,
     {{DailyBriefingWindow::kMoversPath, &moversDoc},
      {DailyBriefingWindow::kEarningsPath, &earningsDoc},
      {DailyBriefingWindow::kCalendarPath, &todayDoc}},
     [](QWidget* w) { return int(as<DailyBriefingWindow>(w)->gappers().size()); },
     QStringLiteral("Gap "),
     QStringLiteral("STALE"),
     R"({"rows":{"symbol":"X"}})",
     true,
     [](QWidget* w) { as<DailyBriefingWindow>(w)->refreshFeeds(); }},
    {"tradeIdea",
     [] { return new TradeIdeaWindow(&sharedEngine(), nullptr); },
     TradeIdeaWindow::kMoversPath,
     {{TradeIdeaWindow::kMoversPath, &moversDoc}, {TradeIdeaWindow::kEarningsPath, &earningsDoc}},
     [](QWidget* w) { return int(as<TradeIdeaWindow>(w)->heldGapperIdeas().size()); },
     QStringLiteral("LONG break"),
     QStringLiteral("FEEDS STALE"),
     R"({"rows":[{"symbol":7,"gap_pct":"big"}]})",
     false,
     [](QWidget* w) { as<TradeIdeaWindow>(w)->refreshFeeds(); }},
    {"marketInternals",
     [] { return new MarketInternalsWindow(nullptr); },
     MarketInternalsWindow::kPath,
     {{MarketInternalsWindow::kPath, &screenerDoc}},
     [](QWidget* w) { return as<MarketInternalsWindow>(w)->priced(); },
     QStringLiteral("US LARGE CAPS"),
     QStringLiteral("STALE"),
     R"({"stocks":[{"changePercent":"up","volume":"lots"}],"marketState":5})",
     true,
     [](QWidget* w) { as<MarketInternalsWindow>(w)->refresh(); }},
    {"newsAlerter",
     [] { return new NewsAlerterWindow(nullptr); },
     NewsAlerterWindow::kPath,
     {{NewsAlerterWindow::kPath, &newsDoc}},
     [](QWidget* w) { return as<NewsAlerterWindow>(w)->totalCount(); },
     QStringLiteral("Matches: "),
     QStringLiteral("Matches: "),
     R"({"headlines":[{"id":5,"title":["x"]}]})",
     true,
     [](QWidget* w) { as<NewsAlerterWindow>(w)->refresh(); }},
    {"symbolProfile",
     [] { return new SymbolProfileWindow(nullptr, nullptr); },
     SymbolProfileWindow::kPath,
     {{SymbolProfileWindow::kPath, &fundamentalsDoc}},
     [](QWidget* w) { return as<SymbolProfileWindow>(w)->hasData() ? 1 : 0; },
     QStringLiteral("VALUATION"),
     QStringLiteral("STALE - "),
     R"({"overview":[1],"valuation":"x","consensus":{"current_price":"12"}})",
     false,
     [](QWidget* w) { as<SymbolProfileWindow>(w)->refresh(); }},
    {"yieldSpread",
     [] { return new YieldSpreadWindow(nullptr); },
     YieldSpreadWindow::kPath,
     {{YieldSpreadWindow::kPath, &spreadsDoc}},
     [](QWidget* w) { return int(as<YieldSpreadWindow>(w)->tenTwo().size()); },
     QStringLiteral("10Y-3M"),
     QStringLiteral("STALE"),
     R"({"points":{"s10y2y":1},"as_of":3})",
     false,
     [](QWidget* w) { as<YieldSpreadWindow>(w)->refresh(); }},
    {"volSurface3D",
     [] { return new VolSurface3DWindow(nullptr, nullptr); },
     VolSurface3DWindow::kPath,
     {{VolSurface3DWindow::kPath, &surfaceDoc}},
     [](QWidget* w) { return int(as<VolSurface3DWindow>(w)->surface().days.size()); },
     QStringLiteral("strikes near the money"),
     QStringLiteral("STALE"),
     R"({"strikes":"many","dtes":{"a":7},"iv_grid":5})",
     false,
     [](QWidget* w) { as<VolSurface3DWindow>(w)->refresh(); }},
    {"corrNet",
     [] { return new CorrelationNetworkWindow(nullptr); },
     CorrelationNetworkWindow::kPath,
     {{CorrelationNetworkWindow::kPath, &correlationDoc}},
     [](QWidget* w) { return int(as<CorrelationNetworkWindow>(w)->rowOrder().size()); },
     QStringLiteral("MARKET COUPLING"),
     QStringLiteral("STALE"),
     R"({"symbols":{"symbol":"ES"},"cells":"x"})",
     true,
     [](QWidget* w) { as<CorrelationNetworkWindow>(w)->refresh(); }},
};

// Runs the ask and waits until the path had `requests` more requests and nothing is on the wire.
bool askAndWait(const StateRow& row, QWidget* panel, testkit::HttpService& service, int requests) {
    const QString path = QString::fromLatin1(row.path);
    const int before = int(service.requestsFor(path).size());
    row.ask(panel);
    if (!QTest::qWaitFor([&] { return int(service.requestsFor(path).size()) >= before + requests; }, 10000))
        return false;
    return answered(panel) && QTest::qWaitFor([&] { return !requestOnTheWire(panel); }, 5000);
}

} // namespace

// One case per panel, so the table grows without any one case running long.
class BriefingPanelState : public ::testing::TestWithParam<const StateRow*> {};

TEST_P(BriefingPanelState, KeepsItsRowsThroughFailedRepliesAndSaysSo) {
    {
        const StateRow& row = *GetParam();
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        for (const auto& [path, doc] : row.replies)
            backend.service.setReply(QString::fromLatin1(path), testkit::HttpReply::json(doc()));
        std::unique_ptr<QWidget> panel(row.make());
        shortRetries(panel.get());
        panel->resize(1000, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return row.rows(panel.get()) > 0; }, 10000)) << "a good document is shown";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !requestOnTheWire(panel.get()); }, 10000));
        const int held = row.rows(panel.get());
        EXPECT_TRUE(paints(panel.get(), row.dataText)) << paintedTexts(panel.get()).join('|').toStdString();
        if (row.staleWord != row.dataText)
            EXPECT_FALSE(paints(panel.get(), row.staleWord));
        picture(panel.get()).save(shotPath(QStringLiteral("briefing-%1.png").arg(QLatin1String(row.key))));

        struct Bad {
            const char* what;
            testkit::HttpReply reply;
            int requests;
        };
        const Bad bad[] = {
            {"not an object", testkit::HttpReply::json("[1,2,3]"), 1},
            {"the service's error", testkit::HttpReply::json(R"({"error":"upstream down"})"), 1},
            {"an HTTP failure", testkit::HttpReply::json(R"({"detail":"boom"})", 500), 4},
        };
        const QString path = QString::fromLatin1(row.path);
        const QByteArray good = row.replies.first().second();
        for (const Bad& b : bad) {
            SCOPED_TRACE(b.what);
            backend.service.setReply(path, b.reply);
            ASSERT_TRUE(askAndWait(row, panel.get(), backend.service, b.requests));
            EXPECT_EQ(row.rows(panel.get()), held) << "the rows stay";
            EXPECT_TRUE(paints(panel.get(), row.dataText));
            EXPECT_TRUE(paints(panel.get(), row.staleWord)) << paintedTexts(panel.get()).join('|').toStdString();
            backend.service.setReply(path, testkit::HttpReply::json(good));
            ASSERT_TRUE(askAndWait(row, panel.get(), backend.service, 1));
            EXPECT_GT(row.rows(panel.get()), 0);
            if (row.staleWord != row.dataText)
                EXPECT_FALSE(paints(panel.get(), row.staleWord)) << "a good reply clears the failure";
        }

        backend.service.setReply(path, testkit::HttpReply::json(row.wrongTypes));
        ASSERT_TRUE(askAndWait(row, panel.get(), backend.service, 1));
        if (row.wrongTypesKeep)
            EXPECT_EQ(row.rows(panel.get()), held);
        else
            EXPECT_EQ(row.rows(panel.get()), 0);
        EXPECT_FALSE(picture(panel.get()).isNull());
    }
}

std::vector<const StateRow*> stateRows() {
    std::vector<const StateRow*> rows;
    for (const StateRow& r : kRows)
        rows.push_back(&r);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryBriefingPanel, BriefingPanelState, ::testing::ValuesIn(stateRows()),
                         [](const ::testing::TestParamInfo<const StateRow*>& info) {
                             return std::string(info.param->key);
                         });

// With both feeds' answers the ideas' texts fit their rooms at the size the panel opens at, in
// English, Arabic and the languages whose words run longer: the closing note, drawn whole into
// its line, was cut mid-word at the right edge in French, Italian, Portuguese and Spanish, and the
// score's head at its column's edges in Spanish.
TEST(TradeIdeaTexts, NoTextIsCutOrRunsIntoAnotherInAnyLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    for (const char* locale : {"en", "ar", "de", "fr", "it", "pt", "es"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        const testkit::TraderLook look;
        TradeIdeaWindow panel(&sharedEngine(), nullptr);
        panel.resize(900, 520);
        panel.onGappersFetched(moversDoc());
        panel.onEarningsFetched(earningsDoc());
        ASSERT_TRUE(paints(&panel, QStringLiteral("LONG break")) || !panel.heldGapperIdeas().isEmpty());
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(&panel));
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}

// The service's earnings calendar lists the reports of the last days too (days below zero, shown
// "reported" on the calendar): the briefing's earnings column, opened at its own size against
// that document, starts with today's report and never lists one that is already out.
TEST(DailyBriefingEarnings, TheReportsAlreadyOutAreLeftOut) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QByteArray earnings = earningsDoc();
    backend.service.setReply(QString::fromLatin1(DailyBriefingWindow::kMoversPath),
                             testkit::HttpReply::json(moversDoc()));
    backend.service.setReply(QString::fromLatin1(DailyBriefingWindow::kEarningsPath),
                             testkit::HttpReply::json(earnings));
    backend.service.setReply(QString::fromLatin1(DailyBriefingWindow::kCalendarPath),
                             testkit::HttpReply::json(todayDoc()));
    QStringList reported;
    QStringList upcoming;
    for (const QJsonValue& v : QJsonDocument::fromJson(earnings).object().value(QLatin1String("entries")).toArray())
        (v[QLatin1String("days_to_report")].toInt() < 0 ? reported : upcoming)
            .append(v[QLatin1String("symbol")].toString());
    ASSERT_FALSE(reported.isEmpty()) << "the document lists reports already out";

    DailyBriefingWindow panel(nullptr);
    shortRetries(&panel);
    panel.resize(panel.minimumSize());
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.earnings().isEmpty(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestOnTheWire(&panel); }, 10000));
    QStringList shown;
    for (const DailyBriefingWindow::EarningRow& r : panel.earnings())
        shown.append(r.symbol);
    EXPECT_EQ(shown, upcoming.mid(0, 5)) << shown.join(',').toStdString();
    for (const QString& symbol : reported)
        EXPECT_FALSE(shown.contains(symbol)) << symbol.toStdString();
}

// A release, a tag or a symbol from the service with a line break, tab or control character in it
// reads on its row's one line in the briefing's columns, its words apart.
TEST(DailyBriefingTexts, ALineBreakInAReleaseStaysOnItsRow) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    DailyBriefingWindow panel(nullptr);
    panel.resize(panel.minimumSize());
    panel.onEconFetched(R"({"events":[{"time":"08:30","event":"CPI\nYear\tover\u2028year\u0007","impact":"high"}]})");
    panel.onGappersFetched(R"({"rows":[{"symbol":"GAP\r\nX","gap_pct":0.03}]})");
    ASSERT_EQ(panel.events().size(), 1);
    EXPECT_EQ(panel.events().front().event, QStringLiteral("CPI Year over year"));
    const QStringList texts = paintedTexts(&panel);
    EXPECT_TRUE(texts.contains(QStringLiteral("CPI Year over year"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("GAP X"))) << texts.join('|').toStdString();
}

// The economic events are the day's calendar. A blank answer during the day keeps them (a
// flicker of the service is no news), but on the next day, a Saturday with no release, Friday's
// CPI no longer reads as one of today's events.
TEST(DailyBriefingEvents, YesterdaysReleasesLeaveWithTheDay) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const DeskClockBack clockBack;
    const QDate friday(2027, 1, 8);
    fixedNowMsRef() = newYorkMs(friday, QTime(7, 0));
    DailyBriefingWindow panel(nullptr);
    panel.resize(panel.minimumSize());
    const QByteArray cpi = R"({"events":[{"time":"08:30","event":"CPI","impact":"high"}]})";
    const QByteArray none = R"({"events":[]})";
    panel.onGappersFetched(R"({"rows":[{"symbol":"GAP","gap_pct":0.03}]})");
    struct Step {
        QDate day;
        QTime at;
        const QByteArray* reply;
        bool cpiShown;
    };
    const Step steps[] = {
        {friday, QTime(7, 0), &cpi, true},
        {friday, QTime(15, 0), &none, true},             // the same day: kept
        {friday.addDays(1), QTime(0, 30), &none, false}, // Saturday just after midnight in New York
        {friday.addDays(3), QTime(7, 0), &cpi, true},    // Monday's own release
        {friday.addDays(3), QTime(23, 59), &none, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.day.toString(Qt::ISODate).toStdString() + " " + s.at.toString().toStdString());
        fixedNowMsRef() = newYorkMs(s.day, s.at);
        panel.onEconFetched(*s.reply);
        EXPECT_EQ(panel.events().size(), s.cpiShown ? 1 : 0);
        EXPECT_EQ(paints(&panel, QStringLiteral("None scheduled")), !s.cpiShown);
    }
}

// The header's date is the desk's: on a New York desk at 21:00 on a Friday it is still Friday
// (already Saturday in UTC), and on a Tokyo desk at 08:00 on a Saturday it is Saturday (still
// Friday in UTC). The machine's own zone cannot be both, so one case or the other names it.
static void expectTheDesksDayInTheHeader(const std::function<std::unique_ptr<QWidget>(const QDate& deskDay)>& open,
                                         const std::function<void(QWidget*)>& alsoCheck = {}) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const DeskClockBack clockBack;
    const struct {
        DisplayTzMode mode;
        const char* zone;
        QDateTime at;
        QDate deskDay;
        const char* date;
    } cases[] = {
        {DisplayTzMode::Exchange, "", QDateTime(QDate(2027, 1, 9), QTime(2, 0), QTimeZone::utc()), QDate(2027, 1, 8),
         "Fri Jan 8"},
        {DisplayTzMode::Custom, "Asia/Tokyo", QDateTime(QDate(2027, 1, 8), QTime(23, 0), QTimeZone::utc()),
         QDate(2027, 1, 9), "Sat Jan 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        setDisplayClock(c.mode, c.zone);
        fixedNowMsRef() = c.at.toMSecsSinceEpoch();
        const std::unique_ptr<QWidget> panel = open(c.deskDay);
        const QStringList texts = paintedTexts(panel.get());
        const bool dated = std::any_of(texts.begin(), texts.end(),
                                       [&](const QString& t) { return t.endsWith(QLatin1String(c.date)); });
        EXPECT_TRUE(dated) << texts.join('|').toStdString();
        if (alsoCheck)
            alsoCheck(panel.get());
    }
}

TEST(DailyBriefingHeader, TheDateIsTheDesksDay) {
    expectTheDesksDayInTheHeader([](const QDate&) {
        auto panel = std::make_unique<DailyBriefingWindow>(nullptr);
        panel->resize(panel->minimumSize());
        panel->onGappersFetched(R"({"rows":[{"symbol":"GAP","gap_pct":0.03}]})");
        return std::unique_ptr<QWidget>(std::move(panel));
    });
}

// The morning packet names the day it prepares in its header, the calendar's state beside it.
TEST(MorningPacketHeader, TheDateIsTheDesksDay) {
    expectTheDesksDayInTheHeader(
        [](const QDate& deskDay) {
            auto panel = std::make_unique<MorningPacketWindow>(nullptr, nullptr, nullptr);
            panel->resize(1280, 760);
            panel->onCalendarFetched(packetfixture::calendarJson(deskDay, fixedNowMsRef()));
            return std::unique_ptr<QWidget>(std::move(panel));
        },
        [](QWidget* w) {
            // The calendar reads the same day as the header: the desk's two releases (one high) are
            // today's, none dropped as past, none of tomorrow's counted in.
            const auto& p = static_cast<MorningPacketWindow*>(w)->packet();
            EXPECT_EQ(p.eventsToday, 2);
            EXPECT_EQ(p.highEventsToday, 1);
            EXPECT_EQ(p.events.size(), 6);
        });
}

// A reply that leaves its list out, or sends it as null, says nothing of the day: the morning
// packet's calendar and the briefing's movers, reports and releases keep what they held and say
// the feed is stale; before any good answer the packet's calendar is not loaded, never a day
// with no releases.
TEST(BriefingSections, AListLeftOutIsNoEmptyList) {
    const QByteArray leftOut[] = {R"({})", R"({"events":null,"rows":null,"entries":null})"};
    for (const QByteArray& reply : leftOut) {
        SCOPED_TRACE(reply.toStdString());
        BackendOnLoopback backend;
        ASSERT_TRUE(backend.started);
        const QString calendar = QString::fromLatin1(MorningPacketWindow::kCalendarPath);
        backend.service.setReply(calendar, testkit::HttpReply::json(reply));
        MorningPacketWindow packet(nullptr, nullptr, nullptr);
        shortRetries(&packet);
        packet.resize(1280, 760);
        packet.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.service.requestsFor(calendar).isEmpty(); }, 10000));
        ASSERT_TRUE(answered(&packet));
        EXPECT_FALSE(packet.packet().calendarLoaded);
        EXPECT_FALSE(paints(&packet, QStringLiteral("No market-moving releases today")))
            << paintedTexts(&packet).join('|').toStdString();
        backend.service.setReply(calendar, testkit::HttpReply::json(econDoc()));
        packet.fetchCalendar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return packet.packet().calendarLoaded; }, 10000));
        const int held = int(packet.packet().events.size());
        ASSERT_GT(held, 0);
        backend.service.setReply(calendar, testkit::HttpReply::json(reply));
        packet.fetchCalendar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints(&packet, QStringLiteral("CAL STALE")); }, 10000))
            << paintedTexts(&packet).join('|').toStdString();
        EXPECT_EQ(int(packet.packet().events.size()), held) << "the calendar stays";

        const std::pair<const char*, Document> feeds[] = {{DailyBriefingWindow::kMoversPath, &moversDoc},
                                                          {DailyBriefingWindow::kEarningsPath, &earningsDoc},
                                                          {DailyBriefingWindow::kCalendarPath, &todayDoc}};
        for (const auto& [path, doc] : feeds)
            backend.service.setReply(QString::fromLatin1(path), testkit::HttpReply::json(doc()));
        DailyBriefingWindow briefing(nullptr);
        shortRetries(&briefing);
        briefing.resize(briefing.minimumSize());
        briefing.show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !briefing.gappers().isEmpty() && !briefing.earnings().isEmpty() && !briefing.events().isEmpty(); },
            10000));
        ASSERT_TRUE(answered(&briefing));
        ASSERT_FALSE(paints(&briefing, QStringLiteral("STALE")));
        for (const auto& feed : feeds) {
            // Named apart from the pair: the waits below capture the path, which a structured
            // binding cannot be under every compiler this builds with.
            const char* const path = feed.first;
            const Document doc = feed.second;
            SCOPED_TRACE(path);
            backend.service.setReply(QString::fromLatin1(path), testkit::HttpReply::json(reply));
            const int before = int(backend.service.requestsFor(QString::fromLatin1(path)).size());
            briefing.refreshFeeds();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return int(backend.service.requestsFor(QString::fromLatin1(path)).size()) > before; }, 10000));
            ASSERT_TRUE(answered(&briefing));
            EXPECT_TRUE(paints(&briefing, QStringLiteral("STALE"))) << paintedTexts(&briefing).join('|').toStdString();
            EXPECT_FALSE(briefing.gappers().isEmpty());
            EXPECT_FALSE(briefing.earnings().isEmpty());
            EXPECT_FALSE(briefing.events().isEmpty());
            backend.service.setReply(QString::fromLatin1(path), testkit::HttpReply::json(doc()));
            briefing.refreshFeeds();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !paints(&briefing, QStringLiteral("STALE")); }, 10000))
                << "a good reply clears the failure";
        }

        // The trade ideas read the same movers and earnings documents.
        TradeIdeaWindow ideas(&sharedEngine(), nullptr);
        shortRetries(&ideas);
        ideas.resize(ideas.minimumSize());
        ideas.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ideas.heldGapperIdeas().isEmpty(); }, 10000));
        ASSERT_TRUE(answered(&ideas));
        ASSERT_FALSE(paints(&ideas, QStringLiteral("FEEDS STALE")));
        const qsizetype gappersHeld = ideas.heldGapperIdeas().size();
        const qsizetype earningsHeld = ideas.heldEarningsIdeas().size();
        for (const char* path : {TradeIdeaWindow::kMoversPath, TradeIdeaWindow::kEarningsPath}) {
            SCOPED_TRACE(path);
            const QString wire = QString::fromLatin1(path);
            const QByteArray good = qstrcmp(path, TradeIdeaWindow::kMoversPath) == 0 ? moversDoc() : earningsDoc();
            backend.service.setReply(wire, testkit::HttpReply::json(reply));
            const int before = int(backend.service.requestsFor(wire).size());
            ideas.refreshFeeds();
            ASSERT_TRUE(QTest::qWaitFor([&] { return int(backend.service.requestsFor(wire).size()) > before; }, 10000));
            ASSERT_TRUE(answered(&ideas));
            EXPECT_TRUE(paints(&ideas, QStringLiteral("FEEDS STALE"))) << paintedTexts(&ideas).join('|').toStdString();
            EXPECT_EQ(ideas.heldGapperIdeas().size(), gappersHeld);
            EXPECT_EQ(ideas.heldEarningsIdeas().size(), earningsHeld);
            backend.service.setReply(wire, testkit::HttpReply::json(good));
            ideas.refreshFeeds();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !paints(&ideas, QStringLiteral("FEEDS STALE")); }, 10000))
                << "a good reply clears the failure";
        }
    }
}

// The calendar's release times are New York's; the briefing shows them on the desk's clock, as the
// header's date: a London desk reads CPI's 08:30 as 13:30, and 12:30 in the weeks New York is on
// summer time alone. A time that is no time shows the dash, a word stays as sent.
TEST(DailyBriefingEvents, AReleaseTimeIsOnTheDesksClock) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const DeskClockBack clockBack;
    const QByteArray reply =
        R"({"events":[{"time":"08:30","event":"CPI","impact":"high"},)"
        R"({"time":"25:61","event":"PPI","impact":"high"},{"time":"TBD","event":"Fed Speech","impact":"medium"}]})";
    const struct {
        const char* zone; // null: the exchange clock
        QDate day;
        const char* cpiAt;
    } cases[] = {
        {nullptr, QDate(2027, 3, 17), "08:30"},
        {"Europe/London", QDate(2027, 3, 3), "13:30"},
        {"Europe/London", QDate(2027, 3, 17), "12:30"}, // New York on summer time, London not yet
        {"Europe/London", QDate(2027, 4, 7), "13:30"},
        {"Europe/London", QDate(2027, 11, 3), "12:30"}, // London back on winter time, New York not yet
        {"Asia/Tokyo", QDate(2027, 1, 6), "22:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone ? c.zone : "exchange") + " " + c.day.toString(Qt::ISODate).toStdString());
        if (c.zone)
            setDisplayClock(DisplayTzMode::Custom, c.zone);
        else
            setDisplayClock(DisplayTzMode::Exchange, {});
        fixedNowMsRef() = newYorkMs(c.day, QTime(7, 0));
        DailyBriefingWindow panel(nullptr);
        panel.resize(panel.minimumSize());
        panel.onEconFetched(reply);
        ASSERT_EQ(panel.events().size(), 3);
        const QStringList texts = paintedTexts(&panel);
        EXPECT_TRUE(texts.contains(QLatin1String(c.cpiAt))) << texts.join('|').toStdString();
        if (QLatin1String(c.cpiAt) != QLatin1String("08:30"))
            EXPECT_FALSE(texts.contains(QStringLiteral("08:30"))) << "New York's hour as the desk's";
        EXPECT_FALSE(texts.contains(QStringLiteral("25:61")));
        EXPECT_TRUE(texts.contains(QStringLiteral("\u2014"))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("TBD")));
    }
}

// The packet's releases ahead are told apart by their day: in every desk language each row's day
// reads whole at the size the packet opens at, where a German desk read "Do. 1…" for Thursday the
// 18th and the 25th alike and a French one "jeu. …".
TEST(MorningPacketCalendar, TheDayOfAReleaseAheadReadsWholeInEveryLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const DeskClockBack clockBack;
    const QDate today(2027, 3, 17);
    fixedNowMsRef() = newYorkMs(today, QTime(7, 0));
    for (const LocaleInfo& locale : kLocales) {
        SCOPED_TRACE(locale.code);
        setCurrentLocale(QLatin1String(locale.code));
        const testkit::TraderLook look;
        MorningPacketWindow packet(nullptr, nullptr, nullptr);
        packet.resize(packet.minimumSize());
        packet.onCalendarFetched(packetfixture::calendarJson(today, fixedNowMsRef()));
        QStringList days;
        for (const MorningPacketWindow::CalendarEvent& e : packet.packet().events)
            if (!e.today)
                days.append(uiDate(e.date, QStringLiteral("ddd d")));
        ASSERT_FALSE(days.isEmpty());
        // The painter draws a text in runs of one script ("18", "日", " ", "周四"), an Arabic one
        // in the order it reads on screen: each word of the day is looked for on the page.
        const QString painted = paintedTexts(&packet).join(QString());
        for (const QString& day : days)
            for (const QString& word : day.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(painted.contains(word)) << day.toStdString() << " in " << painted.toStdString();
        picture(&packet).save(shotPath(QStringLiteral("morning-packet-ahead-%1.png").arg(QLatin1String(locale.code))));
    }
}

// The packet's event-day note is set smaller where its lines would run past its room at the size
// the packet opens at: in German its last line sat under the positions' banner, cut off.
TEST(MorningPacketEdge, TheEventDayNoteStaysInItsRoomInEveryLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const DeskClockBack clockBack;
    const QDate today(2027, 3, 17);
    fixedNowMsRef() = newYorkMs(today, QTime(7, 0));
    const QString note = QStringLiteral(
        "Your event-day P&L ('CPI days, last 6') needs PAST release dates \u2014 the calendar feed is upcoming-only "
        "today. This section stays honestly empty until that feed extension lands.");
    for (const LocaleInfo& locale : kLocales) {
        SCOPED_TRACE(locale.code);
        setCurrentLocale(QLatin1String(locale.code));
        const testkit::TraderLook look;
        MorningPacketWindow packet(nullptr, nullptr, nullptr);
        packet.resize(packet.minimumSize());
        packet.onCalendarFetched(packetfixture::calendarJson(today, fixedNowMsRef()));
        const QString shownNote = dense::noteTranslation(note);
        const QString banner = dense::noteTranslation(QStringLiteral("OPEN POSITIONS \u00b7 JOURNAL"));
        const QString heading = dense::noteTranslation(QStringLiteral("YOUR EDGE ON EVENT DAYS"));
        const testing_support::RecordedTexts texts = recordedTexts(&packet);
        // The tiles' "OPEN POSITIONS" at the top reads as part of the banner too: the banner is the lowest.
        double bannerTop = 0;
        double headingFoot = packet.height();
        double noteTop = packet.height();
        double noteFoot = 0;
        for (const testing_support::RecordedText& t : texts.texts()) {
            const QFontMetricsF fm(t.font);
            if (banner.contains(t.text.trimmed()) && t.text.trimmed().size() > 2)
                bannerTop = std::max(bannerTop, t.pos.y() - fm.ascent());
            // A Japanese heading comes in runs of one script; it is the middle row's first line.
            else if (!t.text.trimmed().isEmpty() && heading.contains(t.text.trimmed()) && t.pos.y() > packet.height() / 2)
                headingFoot = std::min(headingFoot, t.pos.y() + fm.descent());
            // The tiles and the footer's note share words with it ("イベント", "カレンダー").
            else if (t.text.trimmed().size() > 3 && shownNote.contains(t.text.trimmed()) &&
                     t.pos.y() > packet.height() / 2 && t.pos.y() < packet.height() - 21)
            {
                noteTop = std::min(noteTop, t.pos.y() - fm.ascent());
                noteFoot = std::max(noteFoot, t.pos.y() + fm.descent());
            }
        }
        ASSERT_GT(noteFoot, 0) << texts.all().join('|').toStdString();
        ASSERT_LT(headingFoot, packet.height()) << texts.all().join('|').toStdString();
        // The room ends a few pixels above the banner below it.
        EXPECT_LE(noteFoot, bannerTop - 7) << texts.all().join('|').toStdString();
        EXPECT_GE(noteTop, headingFoot) << texts.all().join('|').toStdString();
        picture(&packet).save(shotPath(QStringLiteral("morning-packet-edge-%1.png").arg(QLatin1String(locale.code))));
    }
}

// At the packet's usual width the footer's note reads whole in every desk language.
TEST(MorningPacketEdge, TheFooterNoteReadsWholeAtTheUsualWidth) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://127.0.0.1:9");
    const DeskClockBack clockBack;
    const QDate today(2027, 3, 17);
    fixedNowMsRef() = newYorkMs(today, QTime(7, 0));
    for (const LocaleInfo& locale : kLocales) {
        SCOPED_TRACE(locale.code);
        setCurrentLocale(QLatin1String(locale.code));
        const testkit::TraderLook look;
        MorningPacketWindow packet(nullptr, nullptr, nullptr);
        packet.resize(1280, 760);
        packet.onCalendarFetched(packetfixture::calendarJson(today, fixedNowMsRef()));
        for (const testing_support::RecordedText& t : recordedTexts(&packet).texts())
            if (t.pos.y() > packet.height() - 21)
                EXPECT_FALSE(t.text.endsWith(QChar(0x2026))) << t.text.toStdString();
        picture(&packet).save(shotPath(QStringLiteral("morning-packet-footer-%1.png").arg(QLatin1String(locale.code))));
    }
}
