// The start-up profile: steps are named as the enumerations spell them, and a step inside
// another is logged under its parent's path with the parent's self time net of it.
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <thread>

#include "Sandbox.h"
#include "core/Logging.h"
#include "core/StartupProfile.h"

using namespace quorvane;

namespace {

// Count is an ordinary enumerator to the name lookup: it has the value 2, so an index sequence of
// three reaches it and it gets a name like the two steps before it.
enum class ProfiledStep { BeginSession, BuildSkeleton, Count };

} // namespace

TEST(StartupProfile, EnumeratorsAreNamedAsWritten) {
    constexpr auto names = startupprofile::enumeratorNames<ProfiledStep>(std::make_index_sequence<3>());
    EXPECT_EQ(names[0], "BeginSession");
    EXPECT_EQ(names[1], "BuildSkeleton");
    EXPECT_EQ(names[2], "Count");
}

TEST(StartupProfile, NestedStepsLogTheirPathAndSelfTime) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_LOG_LEVEL", "debug");
    initLogging();
    startupprofile::timed("construction", "BuildSkeleton", [] {
        // The sleep lasts at least 30 ms and is the outer step's whole body, so it sets a floor
        // for the inner time and leaves the outer step almost no time of its own.
        startupprofile::timed("skeleton", "MenuBar", [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
    });
    // Logging is shut down before the file is read, so the check does not depend on when lines
    // reach the disk.
    shutdownLogging();
    const QString log = QString::fromUtf8(testkit::Sandbox::readFile(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs/ravoziv.log")));
    const QRegularExpression inner(
        QStringLiteral(R"(Startup step: construction\.BuildSkeleton/skeleton\.MenuBar ([0-9.]+) ms \(self ([0-9.]+) ms\))"));
    // This cannot match the inner step's line: it wants a space straight after BuildSkeleton,
    // where that line has a slash.
    const QRegularExpression outer(
        QStringLiteral(R"(Startup step: construction\.BuildSkeleton ([0-9.]+) ms \(self ([0-9.]+) ms\))"));
    const QRegularExpressionMatch in = inner.match(log);
    const QRegularExpressionMatch out = outer.match(log);
    ASSERT_TRUE(in.hasMatch()) << log.toStdString();
    ASSERT_TRUE(out.hasMatch()) << log.toStdString();
    EXPECT_LT(in.capturedStart(), out.capturedStart()) << "a step is logged when it ends";
    EXPECT_GE(in.captured(1).toDouble(), 30.0);
    EXPECT_EQ(in.captured(1), in.captured(2)) << "a step with no inner steps is all self time";
    EXPECT_GE(out.captured(1).toDouble(), in.captured(1).toDouble());
    // With an outer total of 30.4 ms and an inner of 30.2 ms the self time is 0.2; a self time
    // that still held the inner step would be 30.4 and fail.
    EXPECT_LT(out.captured(2).toDouble(), 30.0) << "the inner step's time is not the outer's own";
}
