// The narrator's and the tape reader's worked checks, run whole: each names its failing cases.
#include <QStringList>

#include <gtest/gtest.h>

#include "voice/narration/ShipWatchChecks.h"
#include "voice/tape/TapeReplay.h"

using namespace quorvane;

namespace {

// Gathers results for the runners below: it counts the cases and keeps a "name - detail" entry for
// a failure.
struct Tally {
    int cases = 0;
    QStringList failed;
    void operator()(bool pass, const QString& name, const QString& detail) {
        ++cases;
        if (!pass)
            failed << name + QStringLiteral(" - ") + detail;
    }
};

} // namespace

TEST(WorkedChecks, NarratorChecksAllPass) {
    Tally tally;
    // std::ref makes the runner write into this tally even if it copies its callback; a copy would
    // leave the failed list here empty.
    const int failures = narrationcheck::runShipWatchChecks(std::ref(tally));
    // A failure that is counted but not reported, or the reverse, shows up here.
    EXPECT_EQ(failures, tally.failed.size());
    EXPECT_TRUE(tally.failed.isEmpty()) << tally.failed.join(QLatin1Char('\n')).toStdString();
}

TEST(WorkedChecks, TapeReaderCasesAllPass) {
    Tally tally;
    const int failures = tape::runSelftest(std::ref(tally));
    EXPECT_EQ(failures, tally.failed.size());
    EXPECT_TRUE(tally.failed.isEmpty()) << tally.failed.join(QLatin1Char('\n')).toStdString();
}
