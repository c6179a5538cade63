// The slow-event warning: only deliveries over 300 ms, with the receiver's class or "null".
#include <QTimer>
#include <gtest/gtest.h>

#include "app/TimedApplication.h"

using namespace quorvane;

TEST(TimedApplication, SlowEventLine) {
    QTimer receiver;
    // A null `line` expects no warning at all; otherwise the whole text must match.
    struct Case {
        qint64 ms;
        const QObject* receiver;
        int type;
        const char* line;
    };
    // 300 and 301 straddle the limit, so a comparison that let 300 through fails the first row.
    const Case cases[] = {
        {300, &receiver, 1, nullptr},
        {0, nullptr, 1, nullptr},
        {301, &receiver, 1, "SLOW EVENT 301ms: receiver=QTimer eventType=1"},
        {350, nullptr, 43, "SLOW EVENT 350ms: receiver=null eventType=43"},
    };
    // A missing warning becomes empty text here, so it fails its row without throwing.
    for (const Case& c : cases) {
        const auto line = TimedApplication::slowEventLine(c.ms, c.receiver, c.type);
        if (!c.line)
            EXPECT_FALSE(line.has_value()) << c.ms;
        else
            EXPECT_EQ(line.value_or(""), c.line);
    }
}

// The flag outlives this test, so it must start off and is switched off again at the end.
TEST(TimedApplication, TimingFlagIsProcessWide) {
    EXPECT_FALSE(TimedApplication::eventTimingEnabled());
    TimedApplication::setEventTimingEnabled(true);
    EXPECT_TRUE(TimedApplication::eventTimingEnabled());
    TimedApplication::setEventTimingEnabled(false);
}
