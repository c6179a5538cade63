// The analytics figures of small books a trader has, each worked out by hand from the textbook
// definitions (net after commissions, R = net over the money at risk to the planned stop,
// profit factor = gross win over gross loss, drawdown from a peak that starts at zero, a
// zero-net trade neither a win nor a loss and never a break in a run), booked through the real
// store on a real journal file.
#include "JournalTestKit.h"

#include "journal/BookAnalytics.h"
#include "journal/EdgeAnalytics.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct HandFill {
    const char* side;
    int qty;
    double price;
    double fee;
};

struct HandTrip {
    const char* symbol;
    double stop; // 0: no bracket stop
    std::vector<HandFill> fills;
};

struct HandFigures {
    int closed, wins, losses;
    double net, grossWin, grossLoss;
    double avgWinR, avgLossR; // NaN: none
    double expectancyR;       // NaN: no trade with R
    int noR;
    double maxDrawdown;
    int longestWin, longestLoss;
    double profitFactor; // of the book's one symbol row; NaN: no row or neither wins nor losses
    std::array<int, 8> buckets;
};

struct HandBook {
    const char* name;
    std::vector<HandTrip> trips;
    HandFigures want;
};

// 2024-06-04 14:00 UTC, a Tuesday, a minute per fill.
qint64 at(int minute) {
    return QDateTime(QDate(2024, 6, 4), QTime(14, 0), QTimeZone::utc()).toMSecsSinceEpoch() + minute * 60000LL;
}

const std::vector<HandBook>& handBooks() {
    static const std::vector<HandBook> books = {
        {"no trades", {}, {0, 0, 0, 0, 0, 0, kNone, kNone, kNone, 0, 0, 0, 0, kNone, {}}},
        // ES 50 a point: 2 points on one lot = 100, less 4.50 = 95.50; risk 2 points = 100 → 0.955R.
        {"one ES winner with a stop",
         {{"ES", 4998, {{"BUY", 1, 5000, 2.25}, {"SELL", 1, 5002, 2.25}}}},
         {1, 1, 0, 95.5, 95.5, 0, 0.955, kNone, 0.955, 0, 0, 1, 0, kInf, {0, 0, 0, 0, 1, 0, 0, 0}}},
        // Three winners, no loss: no division by zero, an unbounded ratio.
        {"only winners",
         {{"ES", 0, {{"BUY", 1, 5000, 0}, {"SELL", 1, 5001, 0}}},
          {"ES", 0, {{"SELL", 1, 5010, 0}, {"BUY", 1, 5008, 0}}},
          {"ES", 0, {{"BUY", 2, 5000, 0}, {"SELL", 2, 5000.25, 0}}}},
         {3, 3, 0, 175, 175, 0, kNone, kNone, kNone, 3, 0, 3, 0, kInf, {}}},
        // MNQ 2 a point. Short 2 from 18000 out at 18005: -20, fees 4 × 0.50 → -22; risk
        // 10 points × 2 lots × 2 = 40 → -0.55R. Long 1 from 18000 out at 17990: -20 - 1 = -21,
        // no stop. The first trade is a loss, so the fall is from the zero the book starts at.
        {"only losers, the first trade a loss",
         {{"MNQ", 18010, {{"SELL", 2, 18000, 1.0}, {"BUY", 2, 18005, 1.0}}},
          {"MNQ", 0, {{"BUY", 1, 18000, 0.5}, {"SELL", 1, 17990, 0.5}}}},
         {2, 0, 2, -43, 0, 43, kNone, -0.55, -0.55, 1, 43, 0, 2, 0.0, {0, 0, 0, 1, 0, 0, 0, 0}}},
        // +50, 0, +50, -100, +50: the scratch keeps the first run of wins going (2); the
        // cumulative net 50, 50, 100, 0, 50 falls 100 from its peak; 150 / 100 = 1.5.
        {"a scratch between wins",
         {{"ES", 0, {{"BUY", 1, 5000, 0}, {"SELL", 1, 5001, 0}}},
          {"ES", 0, {{"BUY", 1, 5000, 0}, {"SELL", 1, 5000, 0}}},
          {"ES", 0, {{"BUY", 1, 5000, 0}, {"SELL", 1, 5001, 0}}},
          {"ES", 0, {{"BUY", 1, 5000, 0}, {"SELL", 1, 4998, 0}}},
          {"ES", 0, {{"BUY", 1, 5000, 0}, {"SELL", 1, 5001, 0}}}},
         {5, 3, 1, 50, 150, 100, kNone, kNone, kNone, 5, 100, 2, 1, 1.5, {}}},
        // MES 5 a point, three lots out in two parts: 1 × 4 + 2 × 1 points = 30, fees 6 × 0.62
        // = 3.72 → 26.28, one round trip; risk 2 points × 3 lots × 5 = 30 → 0.876R.
        {"one MES position scaled out in two parts",
         {{"MES", 4498, {{"BUY", 3, 4500, 1.86}, {"SELL", 1, 4504, 0.62}, {"SELL", 2, 4501, 1.24}}}},
         {1, 1, 0, 26.28, 26.28, 0, 0.876, kNone, 0.876, 0, 0, 1, 0, kInf, {0, 0, 0, 0, 1, 0, 0, 0}}},
        // Scaled in at 5000 and 5002 (average 5001), stop 4999: 2 points × 2 lots × 50 = 200 at
        // risk; out at 5003 makes 3 + 1 points × 50 = 200 → exactly 1R.
        {"an ES position scaled in, out at one R",
         {{"ES", 4999, {{"BUY", 1, 5000, 0}, {"BUY", 1, 5002, 0}, {"SELL", 2, 5003, 0}}}},
         {1, 1, 0, 200, 200, 0, 1.0, kNone, 1.0, 0, 0, 1, 0, kInf, {0, 0, 0, 0, 0, 1, 0, 0}}},
        // A scratch alone: no win rate, no profit factor, no streak, no fall.
        {"only a scratch",
         {{"CL", 69.9, {{"BUY", 1, 70, 0}, {"SELL", 1, 70, 0}}}},
         {1, 0, 0, 0, 0, 0, kNone, kNone, 0.0, 0, 0, 0, 0, kNone, {0, 0, 0, 0, 1, 0, 0, 0}}},
    };
    return books;
}

void expectSame(double got, double want, const char* what) {
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << what << ": missing, got " << got;
    else if (std::isinf(want))
        EXPECT_TRUE(std::isinf(got) && got > 0) << what << ": unbounded, got " << got;
    else
        EXPECT_NEAR(got, want, 1e-9) << what;
}

} // namespace

TEST(BookFiguresByHand, EachBooksStatisticsMatchTheHandWorkedFigures) {
    for (const HandBook& book : handBooks()) {
        SCOPED_TRACE(book.name);
        StoreWorld w;
        int minute = 0;
        for (const HandTrip& trip : book.trips) {
            if (trip.stop > 0)
                w.store->recordBracket(QString::fromLatin1(trip.symbol), trip.stop, 0, QStringLiteral("LIVE"));
            for (const HandFill& f : trip.fills)
                ASSERT_TRUE(w.fill(trip.symbol, f.side, f.qty, f.price, at(minute++), "LIVE", f.fee));
        }
        const HandFigures& want = book.want;
        const TradeFilter all;
        const AnalyticsStats a = w.store->analyticsStats(all);
        EXPECT_EQ(a.totals.closed, want.closed);
        EXPECT_EQ(a.totals.wins, want.wins);
        EXPECT_EQ(a.totals.losses, want.losses);
        expectSame(a.totals.net, want.net, "net");
        expectSame(a.totals.grossWin, want.grossWin, "gross win");
        expectSame(a.totals.grossLoss, want.grossLoss, "gross loss");
        expectSame(a.avgWinR, want.avgWinR, "average winning R");
        expectSame(a.avgLossR, want.avgLossR, "average losing R");
        expectSame(a.totals.countR > 0 ? a.totals.sumR / a.totals.countR : kNone, want.expectancyR, "expectancy");
        EXPECT_EQ(a.noR, want.noR);
        expectSame(a.maxDrawdown, want.maxDrawdown, "drawdown");
        EXPECT_EQ(a.longestWinStreak, want.longestWin);
        EXPECT_EQ(a.longestLossStreak, want.longestLoss);

        const QList<EdgeRow> rows = w.store->edgeRowsBySymbol(all);
        ASSERT_EQ(rows.size(), book.trips.empty() ? 0 : 1);
        if (!rows.isEmpty()) {
            expectSame(rows.first().profitFactor, want.profitFactor, "profit factor");
            expectSame(rows.first().avgR, want.expectancyR, "the row's average R");
        }

        const RHistogram h = w.store->rHistogram(all);
        for (int b = 0; b < 8; ++b)
            EXPECT_EQ(h.bins[size_t(b)], want.buckets[size_t(b)])
                << "bucket " << RHistogram::bucketLabel(b).toStdString();
        EXPECT_EQ(h.noR, want.noR);
    }
}

// The calendar day of a trade is the New York date of its close on the desk clock a new trader
// starts with, worked out here from each instant's own offset: a trade held over midnight is
// the next day's, and the nights around both daylight-saving changes fall on the dates New
// York's wall clock showed (a fixed offset puts two of them on the wrong day).
TEST(BookFiguresByHand, TheCalendarDayIsNewYorksDateOfTheClose) {
    const auto utc = [](int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc()).toMSecsSinceEpoch();
    };
    const struct {
        const char* what;
        qint64 openMs, closeMs;
        QDate day;
    } trips[] = {
        // 23:50 EDT on 4 June to 00:10 EDT on 5 June (UTC−4).
        {"held over midnight", utc(2024, 6, 5, 3, 50), utc(2024, 6, 5, 4, 10), QDate(2024, 6, 5)},
        // 23:30 EST on 9 March (UTC−5), the night before the clocks go forward.
        {"the night before spring forward", utc(2024, 3, 10, 4, 20), utc(2024, 3, 10, 4, 30), QDate(2024, 3, 9)},
        // 00:30 EDT on 11 March (UTC−4): at the winter offset it would read 23:30 on the 10th.
        {"the first night of summer time", utc(2024, 3, 11, 4, 20), utc(2024, 3, 11, 4, 30), QDate(2024, 3, 11)},
        // 23:30 EST on 3 November (UTC−5): at the summer offset it would read 00:30 on the 4th.
        {"the first night of winter time", utc(2024, 11, 4, 4, 20), utc(2024, 11, 4, 4, 30), QDate(2024, 11, 3)},
    };
    StoreWorld w;
    for (const auto& t : trips) {
        ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, t.openMs)) << t.what;
        ASSERT_TRUE(w.fill("ES", "SELL", 1, 5001, t.closeMs)) << t.what;
    }
    const QMap<QDate, DayAggregate> days = w.store->dayAggregates(TradeFilter{});
    for (const auto& t : trips) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(days.contains(t.day)) << t.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(days.value(t.day).trades, 1);
        EXPECT_DOUBLE_EQ(days.value(t.day).net, 50);
    }
    EXPECT_EQ(days.size(), 4);
}
