// The stand-in's equity screens, wires and calendars: the movers and the penny lists computed
// from its simulated equities, the expiration calendar against the exchange rule, earnings on
// trading days, and every path answered over loopback as the panels read it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTime>

#include <chrono>
#include <cmath>

#include "StandinMarket.h"
#include "StandinMovers.h"
#include "StandinServer.h"
#include "StandinBreadth.h"
#include "StandinWires.h"
#include "WsGateway.h"
#include "market/NewYorkClock.h"
#include "market/OptionsExpirations.h"
#include "market/UsMarketCalendar.h"

using namespace quorvane;
using namespace quorvane::standin;

namespace {

// A body that is not a JSON object fails the test here, showing its first 200 bytes, but does not
// stop it: the caller gets an empty object and its own assertions take over.
QJsonObject parsed(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    EXPECT_TRUE(doc.isObject()) << body.left(200).toStdString();
    return doc.object();
}

// Qt numbers the days from Monday as 1 to Sunday as 7, so anything up to 5 is a weekday; the
// calendar then takes out the holidays.
bool tradingDay(const QDate& d) { return d.dayOfWeek() <= 5 && !isUsMarketHoliday(d.year(), d.month(), d.day()); }

// A Wednesday at 11:00 New York, the session well under way.
int64_t midSessionMs() { return newYorkMs(QDate(2026, 12, 16), QTime(11, 0)); }

} // namespace

TEST(StandinScreens, MoversComeFromTheSimulatedEquities) {
    MarketOptions options;
    // The market starts an hour before the snapshot, at 10:00 New York. Milliseconds times a
    // million are the nanoseconds the option takes.
    options.startNs = (midSessionMs() - 3600000) * 1000000;
    Market market(options);
    EquityBoard board(market);
    const QList<EquitySnapshot> equities = board.snapshots(midSessionMs());
    ASSERT_EQ(equities.size(), qsizetype(equityListings().size()));
    int pennies = 0;
    for (const EquitySnapshot& e : equities) {
        SCOPED_TRACE(e.symbol.toStdString());
        // Both prices are asserted before the change is worked out from them, so a zero close
        // stops the test instead of feeding the division.
        ASSERT_GT(e.last, 0);
        ASSERT_GT(e.prevClose, 0);
        // The change is a fraction, not a percentage: 102 against a close of 100 is 0.02.
        EXPECT_NEAR(e.change, e.last / e.prevClose - 1.0, 1e-12);
        EXPECT_GT(e.volume, 0);
        EXPECT_GT(e.rvol, 0.05) << "against its own average day";
        EXPECT_LT(e.rvol, 20);
        pennies += e.last < 10 ? 1 : 0;
    }
    EXPECT_GE(pennies, 10);

    const QJsonArray rows = parsed(marketMoversJson(equities)).value("rows").toArray();
    ASSERT_EQ(rows.size(), equities.size());
    // Rows are ranked by the size of the move whatever its sign, so -5 comes before 3. Equal moves
    // may stand in either order.
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_GE(std::fabs(rows[i - 1].toObject().value("change_pct").toDouble()),
                  std::fabs(rows[i].toObject().value("change_pct").toDouble()));
    for (const char* key : {"symbol", "last_price", "change_pct", "gap_pct", "volume", "rvol", "hit_52w_hi"})
        EXPECT_TRUE(rows[0].toObject().contains(QLatin1String(key))) << key;

    const QJsonObject penny = parsed(pennyScannerJson(equities, midSessionMs()));
    // JSON numbers are read as doubles, which hold a millisecond timestamp exactly, so the two can
    // be compared for equality.
    EXPECT_EQ(penny.value("as_of_ms").toDouble(), double(midSessionMs()));
    // One penny list and what its rows must satisfy: the test a row has to pass, and the field the
    // list is sorted by. A null orderKey leaves the order unchecked.
    struct List {
        const char* key;
        std::function<bool(const QJsonObject&)> keep;
        const char* orderKey;
        int direction; // +1 largest first, -1 smallest first
    };
    const List lists[] = {
        {"gainers", [](const QJsonObject& o) { return o.value("chg_pct").toDouble() > 0; }, "chg_pct", 1},
        {"losers", [](const QJsonObject& o) { return o.value("chg_pct").toDouble() < 0; }, "chg_pct", -1},
        {"lowfloat", [](const QJsonObject& o) { return o.value("float").toDouble() < 20e6; }, "chg_pct", 1},
        {"most_active", [](const QJsonObject&) { return true; }, nullptr, 0},
        {"premarket", [](const QJsonObject&) { return true; }, nullptr, 0},
        {"runners", [](const QJsonObject& o) { return o.value("rvol").toDouble() >= 1.5; }, "rvol", 1},
    };
    // Counts rows over the six lists, because a list with no rows passes the loop below without a
    // check. With at most ten rows each, the total cannot exceed 60.
    int shown = 0;
    for (const List& list : lists) {
        SCOPED_TRACE(list.key);
        const QJsonArray rows = penny.value(QLatin1String(list.key)).toArray();
        EXPECT_LE(rows.size(), 10);
        shown += int(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonObject o = rows[i].toObject();
            EXPECT_LT(o.value("price").toDouble(), 10.0);
            EXPECT_TRUE(list.keep(o));
            // Multiplying by the direction lets one comparison serve both orders: for losers, -8
            // before -3 becomes 8 >= 3. The first row has no predecessor to compare.
            if (list.orderKey && i > 0)
                EXPECT_GE(list.direction * rows[i - 1].toObject().value(QLatin1String(list.orderKey)).toDouble(),
                          list.direction * o.value(QLatin1String(list.orderKey)).toDouble());
        }
    }
    EXPECT_GT(shown, 20);
}

TEST(StandinScreens, ExpirationsFollowTheExchangeRule) {
    using namespace std::chrono;
    const int64_t now = midSessionMs();
    const QJsonArray events = parsed(opexJson(now)).value("events").toArray();
    // Besides asking for a full calendar, this guards the fixed reads of events[0] and events[1]
    // at the end.
    ASSERT_GE(events.size(), 12);
    // Days are counted from the New York date, so the expected distance does not depend on the
    // machine's time zone.
    const QDate today = newYorkDate(now);
    QDate previous;
    for (const QJsonValue& v : events) {
        const QJsonObject e = v.toObject();
        const QDate date = QDate::fromString(e.value("date").toString(), Qt::ISODate);
        SCOPED_TRACE(e.value("date").toString().toStdString());
        ASSERT_TRUE(date.isValid());
        EXPECT_GE(date, today);
        EXPECT_EQ(e.value("days").toInt(), today.daysTo(date));
        // The first event has no predecessor, which the invalid default date marks. Two events may
        // share a date.
        if (previous.isValid())
            EXPECT_GE(date, previous) << "soonest first";
        previous = date;
        const year_month ym{year{date.year()}, month{unsigned(date.month())}};
        const year_month_day ymd{year{date.year()}, month{unsigned(date.month())}, day{unsigned(date.day())}};
        const QString kind = e.value("kind").toString();
        // Volatility contracts settle by their own rule; the other kinds are held to the monthly
        // options date.
        if (kind == QLatin1String("vix")) {
            // The settlement of this month's contract, or of next month's when it falls early.
            EXPECT_TRUE(vixExpiration(ym) == ymd || vixExpiration(ym + months{1}) == ymd);
        } else {
            EXPECT_EQ(monthlyOptionsExpiration(ym), ymd);
            // Comparing two booleans catches both mistakes: a quad label in an ordinary month, and
            // another label in a quarterly one.
            EXPECT_EQ(kind == QLatin1String("quad"), isQuarterlyExpirationMonth(ym.month())) << kind.toStdString();
        }
    }
    // 18 December 2026 is the quarter's third Friday.
    EXPECT_EQ(events[0].toObject().value("date").toString(), "2026-12-16");
    EXPECT_EQ(events[0].toObject().value("kind").toString(), "vix");
    EXPECT_EQ(events[1].toObject().value("date").toString(), "2026-12-18");
    EXPECT_EQ(events[1].toObject().value("kind").toString(), "quad");
}

TEST(StandinScreens, EarningsFallOnTradingDaysAroundToday) {
    // A Friday before a weekend and a holiday-bound week.
    for (const QDate& day : {QDate(2026, 12, 16), QDate(2026, 12, 18), QDate(2026, 12, 19)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        // Eight in the morning, before the opening bell. The three dates are a Wednesday, a Friday
        // and a Saturday.
        const int64_t now = newYorkMs(day, QTime(8, 0));
        const QJsonArray entries = parsed(earningsCalendarJson(now)).value("entries").toArray();
        ASSERT_GE(entries.size(), 8);
        // Holds the day offsets seen so far; a second entry with the same offset would be a tie.
        QSet<int> days;
        bool today = false;
        bool reported = false;
        for (const QJsonValue& v : entries) {
            const QJsonObject e = v.toObject();
            const QDate date = QDate::fromString(e.value("report_date").toString(), Qt::ISODate);
            const int d = e.value("days_to_report").toInt();
            EXPECT_EQ(d, day.daysTo(date));
            // Today's entry is exempt because the Saturday case needs one as well, and that is no
            // trading day.
            if (d != 0)
                EXPECT_TRUE(tradingDay(date)) << e.value("symbol").toString().toStdString();
            EXPECT_FALSE(days.contains(d)) << "no ties: the panel's sort is unstable";
            days.insert(d);
            today = today || d == 0;
            reported = reported || d < 0;
        }
        EXPECT_TRUE(today);
        EXPECT_TRUE(reported);
    }
}

TEST(StandinScreens, EveryPathAnswersAnObjectWithRowsOverLoopback) {
    StandinOptions options;
    options.verbose = false;
    StandinServer server(options);
    ASSERT_TRUE(server.start());
    QNetworkAccessManager nam;
    // A path is paired with the array that must not come back empty in its answer.
    const std::pair<const char*, const char*> paths[] = {
        {"/api/panels/market-movers", "rows"},
        {"/api/panels/penny-scanner", "gainers"},
        {"/api/panels/halts", "halts"},
        {"/api/panels/catalysts", "events"},
        {"/api/panels/corp-actions-feed", "rows"},
        {"/api/panels/ipo-pipeline", "rows"},
        {"/api/panels/fda-catalysts", "events"},
        {"/api/panels/trial-setbacks", "rows"},
        {"/api/panels/intel-screen", "signals"},
        {"/api/panels/earnings-calendar", "entries"},
        {"/api/panels/prediction-markets", "contracts"},
        {"/api/panels/opex", "events"},
        {"/api/stocks/screener", "stocks"},
        {"/api/panels/macro-indices", "indices"},
    };
    for (const auto& [path, key] : paths) {
        SCOPED_TRACE(path);
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(server.backendUrl() + QLatin1String(path))));
        // Requests are asynchronous, so nothing is read before the reply has finished. A minute is
        // allowed for it.
        ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return reply->isFinished(); }, 60000));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QJsonObject o = parsed(reply->readAll());
        EXPECT_FALSE(o.value(QLatin1String(key)).toArray().isEmpty());
        reply->deleteLater();
    }
}

// The screener's 52-week marks hold the day's price; its sectors are the screener's words; the
// funds stay out. The indices follow their funds and the volatility index.
TEST(StandinScreens, TheScreenerAndHeadlineIndicesComeFromTheMarket) {
    MarketOptions options;
    options.startNs = (midSessionMs() - 3600000) * 1000000;
    Market market(options);
    EquityBoard board(market);
    const QList<EquitySnapshot> equities = board.snapshots(midSessionMs());
    const QJsonArray stocks = parsed(stockScreenerJson(equities, midSessionMs())).value("stocks").toArray();
    ASSERT_GE(stocks.size(), 20);
    const QStringList screenerSectors = {"Technology", "Energy", "Communication Services", "Consumer Cyclical",
                                         "Basic Materials", "Financials"};
    for (const QJsonValue& v : stocks) {
        const QJsonObject o = v.toObject();
        SCOPED_TRACE(o.value("symbol").toString().toStdString());
        EXPECT_NE(o.value("symbol").toString(), "SPY");
        EXPECT_TRUE(screenerSectors.contains(o.value("sector").toString()));
        // A price standing at its own 52-week mark is allowed, hence the inclusive comparisons.
        EXPECT_GE(o.value("fiftyTwoWeekHigh").toDouble(), o.value("price").toDouble());
        EXPECT_LE(o.value("fiftyTwoWeekLow").toDouble(), o.value("price").toDouble());
        EXPECT_GT(o.value("fiftyTwoWeekLow").toDouble(), 0);
    }
    const QJsonArray indices = parsed(macroIndicesJson(equities, market, midSessionMs())).value("indices").toArray();
    QStringList names;
    for (const QJsonValue& v : indices) {
        names << v.toObject().value("symbol").toString();
        EXPECT_GT(v.toObject().value("last_price").toDouble(), 0);
    }
    // The order counts as well as the names, since the check below reads indices[0] as SPX.
    EXPECT_EQ(names, (QStringList{"SPX", "NDX", "RUT", "VIX", "DXY"}));
    // The SPX change is expected at ten times the point change of SPY: a rise of 1.25 gives 12.5,
    // with 0.02 of tolerance.
    for (const EquitySnapshot& e : equities)
        if (e.symbol == "SPY")
            EXPECT_NEAR(indices[0].toObject().value("change").toDouble(), (e.last - e.prevClose) * 10, 0.02);
}
