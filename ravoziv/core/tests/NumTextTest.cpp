// Figure texts: a value that is no number (NaN, either infinity, or a finite sum that overflows)
// writes the missing mark whatever the format; every finite value writes exactly what printf and
// QString::number write, so routing a figure through the guard changes nothing that was right.
#include <gtest/gtest.h>

#include <QString>

#include <limits>

#include "core/numtext.h"
#include "core/RunningMean.h"

using namespace quorvane;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(NumText, NoNumberWritesTheMissingMarkAndEveryNumberWritesAsBefore) {
    EXPECT_EQ(numtext::missing(), QStringLiteral("\u2014"));
    struct Row {
        double value;
        const char* format;
        QString expected; // empty: the same as QString::asprintf
    };
    volatile double huge = 1e308; // summed at run time, as a panel sums its replies' numbers
    const double overflow = huge + huge;
    const Row rows[] = {
        {kNan, "%+.2f%%", numtext::missing()},
        {kInf, "%+.0f", numtext::missing()},
        {-kInf, "%.1f bps", numtext::missing()},
        {overflow, "%+.1f%%", numtext::missing()},
        {overflow - overflow, "%.2f", numtext::missing()},
        {1.25, "%+.2f%%", {}},
        {-0.4, "%+.2f%%", {}},
        {0.0, "%+.1f", {}},
        {1e308, "%.0e", {}},
        {std::numeric_limits<double>::max(), "%+.3g", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        const QString expected = r.expected.isEmpty() ? QString::asprintf(r.format, r.value) : r.expected;
        EXPECT_EQ(numtext::asprintf(r.format, r.value), expected);
        EXPECT_EQ(numtext::number(r.value, 'f', 2),
                  r.expected.isEmpty() ? QString::number(r.value, 'f', 2) : numtext::missing());
        EXPECT_EQ(numtext::orMissing(r.value, [] { return QStringLiteral("shown"); }),
                  r.expected.isEmpty() ? QStringLiteral("shown") : numtext::missing());
    }
    // One value that is no number among several marks the whole figure; integers, characters and
    // texts are always written.
    EXPECT_EQ(numtext::asprintf("%s %d %+.1f", "AMC", 3, 2.5), QStringLiteral("AMC 3 +2.5"));
    EXPECT_EQ(numtext::asprintf("%.1f-%.1f", 1.0, kNan), numtext::missing());
    EXPECT_TRUE(numtext::finite(1, 'x', "text", 2.0f, 3.0));
    EXPECT_FALSE(numtext::finite(1, float(kInf)));
}

TEST(RunningMean, StaysFiniteWhereASumWouldOverflowAndLeavesOutNoNumber) {
    struct Row {
        const char* name;
        std::initializer_list<double> values;
        double mean;
        int count;
    };
    const double max = std::numeric_limits<double>::max();
    const Row rows[] = {
        {"nothing", {}, 0.0, 0},
        {"plain", {1.0, 2.0, 6.0}, 3.0, 3},
        {"two of 1e308", {1e308, 1e308}, 1e308, 2},
        {"the largest, twice", {max, max}, max, 2},
        {"1e308 against -1e308", {1e308, -1e308}, 0.0, 2},
        {"no number left out", {4.0, kNan, kInf, -kInf, 8.0}, 6.0, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RunningMean mean;
        for (double v : r.values)
            mean.add(v);
        EXPECT_EQ(mean.count, r.count);
        EXPECT_TRUE(std::isfinite(mean.value));
        EXPECT_DOUBLE_EQ(mean.value, r.mean);
    }
}

} // namespace
