// The market monitor's recorded sessions: only whole sessions are listed, whatever the hour the
// suite runs at, and a window asked past what is recorded comes back empty at its start.
#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include "StandinMarket.h"
#include "StandinMonitor.h"
#include "market/NewYorkClock.h"

namespace quorvane::standin {
namespace {

QStringList listed(int64_t nowMs) {
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(monitorSessionsJson(nowMs)).object().value("sessions").toArray())
        out << v.toString();
    return out;
}

TEST(StandinMonitor, ListsOnlyWholeSessions) {
    struct Case {
        QDate date;
        QTime time;
        const char* first;
    };
    const Case cases[] = {
        {{2026, 12, 17}, {9, 0}, "20261216"},   // before the open
        {{2026, 12, 17}, {10, 0}, "20261216"},  // trading: not yet recorded whole
        {{2026, 12, 17}, {15, 59}, "20261216"}, // a minute before the close
        {{2026, 12, 17}, {16, 0}, "20261217"},  // closed
        {{2026, 12, 19}, {12, 0}, "20261218"},  // Saturday
        {{2026, 12, 28}, {11, 0}, "20261224"},  // Monday after the Christmas holiday
    };
    for (const Case& c : cases) {
        const QStringList sessions = listed(newYorkMs(c.date, c.time));
        ASSERT_EQ(sessions.size(), 5) << c.date.toString().toStdString() << " " << c.time.toString().toStdString();
        EXPECT_EQ(sessions.front(), QString::fromLatin1(c.first))
            << c.date.toString().toStdString() << " " << c.time.toString().toStdString();
        EXPECT_FALSE(sessions.contains(QStringLiteral("20261225")));
    }
}

TEST(StandinMonitor, AWindowPastWhatIsRecordedIsEmptyAtItsStart) {
    MarketOptions options;
    Market market(options);
    const int64_t now = newYorkMs({2026, 12, 17}, {10, 0}); // 30 minutes into the session
    const QJsonObject past =
        QJsonDocument::fromJson(monitorWindowJson("20261217", 8'190'000, 8'250'000, market, now)).object();
    EXPECT_TRUE(past.value("prints").toArray().isEmpty());
    EXPECT_EQ(past.value("to").toDouble(), 8'190'000.0);
}

} // namespace
} // namespace quorvane::standin
