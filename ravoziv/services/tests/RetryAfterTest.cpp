#include "services/RetryAfter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quorvane;

// What a host's Retry-After gives: whole seconds only; anything else (the date form, a fraction,
// a negative or no value) leaves the wait to the caller's own rule rather than to a guess.
TEST(RetryAfter, ReadsWholeSecondsAndNothingElse) {
    const struct {
        const char* header;
        std::optional<qint64> seconds;
    } cases[] = {
        {"120", 120},
        {" 7 \t", 7},
        {"0", 0},
        {"86400000", 86400000},
        {"", std::nullopt},
        {"-3", std::nullopt},
        {"1.5", std::nullopt},
        {"30s", std::nullopt},
        {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(retryAfterSeconds(QByteArray(c.header)), c.seconds) << c.header;
}

TEST(RetryAfter, TheSentenceRoundsTheWaitUpToWholeSeconds) {
    const struct {
        qint64 waitMs;
        const char* says;
    } cases[] = {
        {30000, "; OANDA asked for fewer requests, so the next one goes in 30 s"},
        {29001, "; OANDA asked for fewer requests, so the next one goes in 30 s"},
        {1, "; OANDA asked for fewer requests, so the next one goes in 1 s"},
        {0, "; OANDA asked for fewer requests, so the next one goes in 0 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fewerRequestsText(QStringLiteral("OANDA"), c.waitMs), QString::fromUtf8(c.says)) << c.waitMs;
}
