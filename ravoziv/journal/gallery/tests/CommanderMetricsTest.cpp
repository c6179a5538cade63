// The commander metrics on New York dates: time on the tape per date, streaks from the newest
// trade, the top setup's tie rule and the tag scores.
#include "journal/gallery/CommanderMetrics.h"

#include "market/JournalRecords.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>

using namespace quorvane;

namespace {

// Milliseconds of a UTC wall-clock time.
qint64 utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
}

// Fields not set here must keep counting as unlinked, unplanned and unrated: the tests build on a
// plain trip and set just what each case needs.
RoundTripTrade trip(qint64 id, qint64 openMs, qint64 closeMs) {
    RoundTripTrade t;
    t.id = id;
    t.openMs = openMs;
    t.closeMs = closeMs;
    return t;
}

} // namespace

TEST(CommanderMetrics, AnEmptyListGivesTheEmptyRecord) {
    // A tag score goes in with no trades, so the zero discipline score shows that a score counts
    // through tagged trades and not by being listed.
    const CommanderMetrics m = computeCommanderMetrics({}, {{1, 5}});
    EXPECT_EQ(m.roundTrips, 0);
    EXPECT_EQ(m.daysOnTape, 0);
    EXPECT_EQ(m.hoursOnTape, 0);
    EXPECT_EQ(m.avgHoldMs, 0);
    EXPECT_FALSE(m.firstDay.isValid());
    EXPECT_FALSE(m.lastDay.isValid());
    EXPECT_TRUE(m.topSetup.isEmpty());
    EXPECT_EQ(m.disciplineScore, 0);
}

TEST(CommanderMetrics, TimeOnTheTapeCountsNewYorkDates) {
    // Winter: New York is UTC-5. Summer (July): UTC-4.
    struct Case {
        const char* label;
        QList<RoundTripTrade> trades;
        int days;
        double hours;
        QDate first;
        // The last date is the newest close's and need not agree with `days`: the trade from 23:30
        // to 00:30 ends on 7 January, yet only 6 January counts as a day on the tape.
        QDate last;
    };
    // The times are UTC and the results New York. In the three-trade row 03:00 UTC on the 7th is
    // 22:00 on the 6th, so the date runs from 15:00 to 22:00, 7 hours, although no trade has any
    // length of its own.
    const Case cases[] = {
        {"15:30 to 16:10 New York",
         {trip(1, utc(2026, 1, 6, 20, 30), utc(2026, 1, 6, 21, 10))},
         1,
         40.0 / 60,
         QDate(2026, 1, 6),
         QDate(2026, 1, 6)},
        {"09:30-09:40 and 15:50-16:00: the span, not the sum",
         {trip(1, utc(2026, 1, 6, 14, 30), utc(2026, 1, 6, 14, 40)),
          trip(2, utc(2026, 1, 6, 20, 50), utc(2026, 1, 6, 21, 0))},
         1,
         6.5,
         QDate(2026, 1, 6),
         QDate(2026, 1, 6)},
        {"23:30 to 00:30 counts to midnight of its start date",
         {trip(1, utc(2026, 1, 7, 4, 30), utc(2026, 1, 7, 5, 30))},
         1,
         0.5,
         QDate(2026, 1, 6),
         QDate(2026, 1, 7)},
        {"20:00, 21:00 UTC and 03:00 UTC next day are one New York date",
         {trip(1, utc(2026, 1, 6, 20, 0), utc(2026, 1, 6, 20, 0)),
          trip(2, utc(2026, 1, 6, 21, 0), utc(2026, 1, 6, 21, 0)),
          trip(3, utc(2026, 1, 7, 3, 0), utc(2026, 1, 7, 3, 0))},
         1,
         7.0,
         QDate(2026, 1, 6),
         QDate(2026, 1, 6)},
        {"summer time: 13:30 UTC is 09:30 New York",
         {trip(1, utc(2026, 7, 7, 13, 30), utc(2026, 7, 7, 14, 30))},
         1,
         1.0,
         QDate(2026, 7, 7),
         QDate(2026, 7, 7)},
        {"no open time: a day but no hours",
         {trip(1, 0, utc(2026, 1, 6, 15, 0))},
         1,
         0,
         QDate(2026, 1, 6),
         QDate(2026, 1, 6)},
        {"two dates",
         {trip(1, utc(2026, 1, 6, 15, 0), utc(2026, 1, 6, 16, 0)),
          trip(2, utc(2026, 1, 8, 15, 0), utc(2026, 1, 8, 15, 30))},
         2,
         1.5,
         QDate(2026, 1, 6),
         QDate(2026, 1, 8)},
    };
    for (const Case& c : cases) {
        const CommanderMetrics m = computeCommanderMetrics(c.trades, {});
        EXPECT_EQ(m.roundTrips, c.trades.size()) << c.label;
        EXPECT_EQ(m.daysOnTape, c.days) << c.label;
        // Hours are compared with a tolerance because a fraction such as 40.0 / 60 has no exact
        // binary value.
        EXPECT_NEAR(m.hoursOnTape, c.hours, 1e-9) << c.label;
        EXPECT_EQ(m.firstDay, c.first) << c.label;
        EXPECT_EQ(m.lastDay, c.last) << c.label;
    }
    // Holding time: only trades with both times count, divided by every trade.
    const CommanderMetrics hold = computeCommanderMetrics(
        {trip(1, 0, utc(2026, 1, 6, 15, 0)), trip(2, utc(2026, 1, 6, 15, 0), utc(2026, 1, 6, 15, 10))}, {});
    // The second trade was held 10 minutes, 600,000 ms; the first has no open time and adds
    // nothing, but still divides: 600,000 / 2 = 300,000.
    EXPECT_DOUBLE_EQ(hold.avgHoldMs, 300000.0);
}

TEST(CommanderMetrics, StreaksCountBackFromTheNewestClose) {
    // Given in a shuffled order; newest first the links read linked, linked, not, linked.
    QList<RoundTripTrade> trades;
    const bool linked[] = {true, false, true, true}; // oldest first
    for (int i = 0; i < 4; ++i) {
        RoundTripTrade t = trip(10 + i, utc(2026, 1, 6, 15, i), utc(2026, 1, 6, 15, 30 + i));
        if (linked[i]) {
            t.playbookSnapshotId = 3;
            t.playbookNodeId = 2;
            t.plannedStop = 4990;
        }
        trades.prepend(t);
    }
    // Unlinked by either half of the link.
    RoundTripTrade halfLinked = trip(1, utc(2026, 1, 5, 15, 0), utc(2026, 1, 5, 15, 1));
    halfLinked.playbookSnapshotId = 3;
    trades.append(halfLinked);
    const CommanderMetrics m = computeCommanderMetrics(trades, {});
    EXPECT_EQ(m.playbookTagged, 3);
    // The closes at 15:33 and 15:32 are linked and 15:31 is not, which stops the streak at 2; the
    // 15:30 trade still counts in the total of 3.
    EXPECT_EQ(m.playbookStreak, 2);
    EXPECT_EQ(m.riskPlanned, 3);
    EXPECT_EQ(m.riskStreak, 2);
    // Equal close times fall back to the id: the higher id is the newest.
    RoundTripTrade a = trip(5, 1, 1000), b = trip(4, 1, 1000);
    a.plannedStop = 1;
    // Only id 5 has a stop, so the streak is 1 when it is read as the newest and would be 0 if id
    // 4 were. Giving the pair in both orders keeps list order from deciding.
    EXPECT_EQ(computeCommanderMetrics({a, b}, {}).riskStreak, 1);
    EXPECT_EQ(computeCommanderMetrics({b, a}, {}).riskStreak, 1);
}

TEST(CommanderMetrics, TopSetupTagScoresAndWriteUps) {
    auto linkedAs = [](qint64 id, const char* label) {
        RoundTripTrade t = trip(id, id * 1000, id * 1000 + 500);
        t.playbookSnapshotId = 1;
        t.playbookNodeId = 1;
        t.playbookLabel = QString::fromLatin1(label);
        return t;
    };
    // Two labels with two trades each: the one that sorts first, whatever the order given;
    // upper-case letters sort before lower-case.
    const QList<RoundTripTrade> tie = {linkedAs(1, "pullback"), linkedAs(2, "Pullback"), linkedAs(3, "pullback"),
                                       linkedAs(4, "Pullback")};
    // The given order starts with `pullback` and the reversed one with `Pullback`, so taking the
    // first or the last label met would fail one of the passes.
    for (QList<RoundTripTrade> order : {tie, QList<RoundTripTrade>(tie.crbegin(), tie.crend())}) {
        const CommanderMetrics m = computeCommanderMetrics(order, {});
        EXPECT_EQ(m.topSetup, QStringLiteral("Pullback"));
        EXPECT_EQ(m.topSetupCount, 2);
    }

    RoundTripTrade tagged = trip(1, 1000, 2000);
    tagged.tagIds = {7, 7, 8, 9, 99};
    RoundTripTrade blank = trip(2, 3000, 4000);
    blank.note = QStringLiteral("   \n");
    RoundTripTrade rated = blank;
    rated.id = 3;
    rated.rating = 1;
    RoundTripTrade written = trip(4, 5000, 6000);
    written.note = QStringLiteral(" gave it back ");
    const CommanderMetrics m = computeCommanderMetrics({tagged, blank, rated, written}, {{7, -2}, {8, 0}, {9, 3}});
    EXPECT_EQ(m.disciplineScore, -1) << "-2 twice, 0, +3; a tag missing from the scores is nothing";
    // Marks count tags by the sign of their score: tag 7 twice is two mistakes, tag 9 one patient
    // mark; tag 8 scores 0 and joins neither.
    EXPECT_EQ(m.mistakeMarks, 2);
    EXPECT_EQ(m.patientMarks, 1);
    // The copy of the blank trade counts for its rating and the last one for its note; the tagged
    // trade shows that tags alone are no write-up.
    EXPECT_EQ(m.journaled, 2) << "a blank note with rating 0 is not written up";
    EXPECT_TRUE(m.topSetup.isEmpty());
    EXPECT_EQ(m.topSetupCount, 0);
}
