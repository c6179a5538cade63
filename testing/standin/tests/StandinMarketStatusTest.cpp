// The stand-in's market status: open on a weekday morning with the close at 17:00 New York
// next, closed on a Saturday with the Sunday 18:00 open next, and the daily break.
#include "StandinMarketStatus.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

TEST(StandinMarketStatus, SessionAndNextChange) {
    const struct {
        int64_t nowMs;
        const char* state;
        const char* detail;
        int64_t nextMs;
    } cases[] = {
        // Tuesday 2025-12-16 11:00 New York (16:00 UTC): open, closes at 17:00 New York.
        {1765900800000, "open", "CME Globex open", 1765922400000},
        // The same day 17:30 New York: the daily break, open again at 18:00.
        {1765924200000, "closed", "CME Globex daily break", 1765926000000},
        // Saturday 2025-12-20 12:00 New York: closed until Sunday 18:00 New York (23:00 UTC).
        {1766250000000, "closed", "CME Globex closed", 1766358000000},
    };
    for (const auto& c : cases) {
        const QJsonObject o = QJsonDocument::fromJson(standin::marketStatusJson(c.nowMs)).object();
        EXPECT_EQ(o.value("state").toString(), QLatin1String(c.state)) << c.nowMs;
        EXPECT_EQ(o.value("detail").toString(), QLatin1String(c.detail)) << c.nowMs;
        EXPECT_EQ(qint64(o.value("next_change_ms").toDouble()), c.nextMs) << c.nowMs;
        EXPECT_EQ(o.value("data_state").toString(), QStringLiteral("live"));
    }
}

} // namespace
