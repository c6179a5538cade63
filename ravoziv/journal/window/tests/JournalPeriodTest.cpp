// The period switch both journal windows share: where each period starts, in the caller's own
// zone, including a day whose midnight a daylight-saving change skips.
#include "journal/window/JournalPeriod.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

TEST(JournalPeriod, EachPeriodStartsWhereTheSwitchSays) {
    const QTimeZone newYork("America/New_York");
    // Sao Paulo moved its clocks from 00:00 to 01:00 on 4 Nov 2018: that day has no midnight.
    const QTimeZone saoPaulo("America/Sao_Paulo");
    ASSERT_TRUE(newYork.isValid());
    ASSERT_TRUE(saoPaulo.isValid());
    const QDateTime nyNow(QDate(2024, 6, 12), QTime(15, 45), newYork);
    const QDateTime spNow(QDate(2018, 11, 4), QTime(15, 0), saoPaulo);
    const QDateTime utcNow(QDate(2024, 3, 1), QTime(0, 30), Qt::UTC);

    struct Case {
        const char* name;
        int period;
        QDateTime now;
        QDateTime start; // invalid: no lower bound
    };
    const Case cases[] = {
        {"today, New York", 0, nyNow, QDateTime(QDate(2024, 6, 12), QTime(0, 0), newYork)},
        {"7D, New York", 1, nyNow, QDateTime(QDate(2024, 6, 5), QTime(15, 45), newYork)},
        {"30D, New York", 2, nyNow, QDateTime(QDate(2024, 5, 13), QTime(15, 45), newYork)},
        {"all, New York", 3, nyNow, QDateTime()},
        {"today without a midnight", 0, spNow, QDateTime(QDate(2018, 11, 4), QTime(1, 0), saoPaulo)},
        {"today, UTC, just after midnight", 0, utcNow, QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC)},
        {"30D across a leap day", 2, utcNow, QDateTime(QDate(2024, 1, 31), QTime(0, 30), Qt::UTC)},
        {"below the switch", -1, nyNow, QDateTime()},
        {"past the switch", kJournalPeriodCount, nyNow, QDateTime()},
    };
    for (const Case& c : cases) {
        const QDateTime got = journalPeriodStart(c.period, c.now);
        EXPECT_EQ(got.isValid(), c.start.isValid()) << c.name;
        if (c.start.isValid())
            EXPECT_EQ(got.toMSecsSinceEpoch(), c.start.toMSecsSinceEpoch())
                << c.name << ": " << got.toString(Qt::ISODate).toStdString();
    }
    EXPECT_STREQ(kJournalPeriodLabels[kJournalPeriodAll], "ALL");
}

} // namespace
