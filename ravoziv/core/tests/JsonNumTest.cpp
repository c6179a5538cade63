// Whole numbers of JSON replies and files: what reads as a whole number or a count, and what
// reads as none (a text, a fraction, out of range, a negative count).
#include "core/jsonnum.h"

#include <QJsonValue>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace quorvane;

TEST(JsonNum, WholeNumbersAndCounts) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        const char* name;
        QJsonValue value;
        std::optional<int> whole;
        std::optional<int> count;
    } cases[] = {
        {"zero", QJsonValue(0), 0, 0},
        {"a count", QJsonValue(42), 42, 42},
        {"a whole double", QJsonValue(7.0), 7, 7},
        {"negative", QJsonValue(-3), -3, std::nullopt},
        {"the largest int", QJsonValue(double(kMax)), kMax, kMax},
        {"the smallest int", QJsonValue(double(kMin)), kMin, std::nullopt},
        {"past the largest", QJsonValue(double(kMax) + 1), std::nullopt, std::nullopt},
        {"past the smallest", QJsonValue(double(kMin) - 1), std::nullopt, std::nullopt},
        {"huge", QJsonValue(1e300), std::nullopt, std::nullopt},
        {"a fraction", QJsonValue(2.5), std::nullopt, std::nullopt},
        {"a number as text", QJsonValue(QStringLiteral("3")), std::nullopt, std::nullopt},
        {"null", QJsonValue(QJsonValue::Null), std::nullopt, std::nullopt},
        {"missing", QJsonValue(QJsonValue::Undefined), std::nullopt, std::nullopt},
        {"a flag", QJsonValue(true), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonnum::whole(c.value), c.whole);
        EXPECT_EQ(jsonnum::count(c.value), c.count);
    }
}
