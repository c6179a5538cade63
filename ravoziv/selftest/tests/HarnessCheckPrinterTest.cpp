// The shared verdict printer: report-file rules, failure counting and the summary shapes.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "selftest/HarnessCheckPrinter.h"

using namespace quorvane;
using Mode = HarnessCheckPrinter::ReportFile;

// Checks the verdict printer through its public calls: a table pins which switch values name a
// report file, one test follows the counters into the summaries, and the rest read report files
// back from a testkit::Sandbox. File expectations compare the whole content, so a missing, extra
// or reordered line fails as well as a wrong one.
TEST(HarnessCheckPrinter, ReportPathRules) {
    struct Case {
        const char* value;
        Mode mode;
        const char* path;
    };
    // The two "report.txt" rows pin the difference between the modes: the same bare name is no
    // path when appending and a path when replacing.
    const Case cases[] = {
        {"1", Mode::AppendWhenPathLike, ""},
        {"", Mode::AppendWhenPathLike, ""},
        {"report.txt", Mode::AppendWhenPathLike, ""},
        {"/tmp/r.txt", Mode::AppendWhenPathLike, "/tmp/r.txt"},
        {"C:\\r.txt", Mode::AppendWhenPathLike, "C:\\r.txt"},
        {"1", Mode::ReplaceUnlessOne, ""},
        {"", Mode::ReplaceUnlessOne, ""},
        {"report.txt", Mode::ReplaceUnlessOne, "report.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HarnessCheckPrinter::reportPathFor(QString::fromLatin1(c.value), c.mode), QLatin1String(c.path))
            << c.value;
}

TEST(HarnessCheckPrinter, CountsFailuresAndWritesTheSummaryShapes) {
    // The value "1" names no file, so this printer writes to standard error only.
    HarnessCheckPrinter printer(QStringLiteral("chartpoll"), QStringLiteral("1"));
    EXPECT_TRUE(printer.check(true, QStringLiteral("first poll is always due")));
    EXPECT_EQ(printer.prefixSummary(), QStringLiteral("chartpoll: ALL PASS (0 failure(s))"));
    // The call operator forwards to check(), so this failure counts like the others.
    EXPECT_FALSE(printer(false, QStringLiteral("second poll waits")));
    printer.check(false, QStringLiteral("third"), QStringLiteral("got 3"));
    printer.check(true, QStringLiteral("fourth"));
    EXPECT_EQ(printer.failures(), 2);
    EXPECT_EQ(printer.exitCode(), 2);
    EXPECT_EQ(printer.prefixSummary(), QStringLiteral("chartpoll: FAILED (2 failure(s))"));
    EXPECT_EQ(printer.failsSummary(QStringLiteral("CHARTPOLLTEST")), QStringLiteral("CHARTPOLLTEST fails=2"));
    // Four checks with two failures give 4 - 2 = 2 passed. The name comes from the argument, not
    // from the printer's prefix.
    EXPECT_EQ(printer.passedSummary(QStringLiteral("LEVELSTEST")), QStringLiteral("LEVELSTEST: 2/4 passed"));
}

TEST(HarnessCheckPrinter, PathValueAppendsEachVerdictLine) {
    testkit::Sandbox sandbox;
    // The earlier content must survive, which shows that the first verdict does not truncate the
    // file.
    const QString path = sandbox.writeFile(QStringLiteral("report.txt"), "earlier run\n");
    HarnessCheckPrinter printer(QStringLiteral("tablecopy"), path);
    printer.check(true, QStringLiteral("copies the selection"));
    printer.check(false, QStringLiteral("defuses formulas"));
    EXPECT_EQ(testkit::Sandbox::readFile(path),
              QByteArray("earlier run\ntablecopy: PASS copies the selection\ntablecopy: FAIL defuses formulas\n"));
}

TEST(HarnessCheckPrinter, ReplacedReportHoldsOnlyThisRun) {
    testkit::Sandbox sandbox;
    const QString path = sandbox.writeFile(QStringLiteral("report.txt"), "earlier run\n");
    HarnessCheckPrinter printer(QStringLiteral("sfxbundle"), path, Mode::ReplaceUnlessOne);
    printer.check(true, QStringLiteral("bundle opens"));
    // The first verdict emptied the file, so this second line must be appended or the verdict
    // would be lost.
    printer.line(printer.prefixSummary());
    EXPECT_EQ(testkit::Sandbox::readFile(path),
              QByteArray("sfxbundle: PASS bundle opens\nsfxbundle: ALL PASS (0 failure(s))\n"));

    EXPECT_TRUE(HarnessCheckPrinter::replaceReportFile(path, "whole report\n"));
    EXPECT_EQ(testkit::Sandbox::readFile(path), QByteArray("whole report\n"));
    // "1" names no file, so this returns false before anything is opened.
    EXPECT_FALSE(HarnessCheckPrinter::replaceReportFile(QStringLiteral("1"), "x"));
    // Opening a file does not create its missing parent folders, so the open fails and the call
    // returns false.
    EXPECT_FALSE(HarnessCheckPrinter::replaceReportFile(sandbox.path(QStringLiteral("no/such/dir/r.txt")), "x"));
}

TEST(HarnessCheckPrinter, ACheckWithoutItsSubsystemIsAFailureSayingNotBuilt) {
    testkit::Sandbox sandbox;
    // Nothing is written to this path beforehand, so the first appended line has to create the
    // file.
    const QString path = sandbox.root() + QStringLiteral("/blackbox.txt");
    HarnessCheckPrinter printer(QStringLiteral("blackbox"), path);
    printer.check(true, QStringLiteral("context carries the traded symbol"));
    printer.notBuilt(QStringLiteral("screenshots round-trip"), QStringLiteral("trade journal store"));
    // notBuilt() raises both counters: one pass and one unbuilt check make two checks and one
    // failure.
    EXPECT_EQ(printer.failures(), 1);
    EXPECT_EQ(printer.checks(), 2);
    EXPECT_EQ(printer.prefixSummary(), QStringLiteral("blackbox: FAILED (1 failure(s))"));
    EXPECT_EQ(testkit::Sandbox::readFile(path),
              QByteArray("blackbox: PASS context carries the traded symbol\n"
                         "blackbox: FAIL screenshots round-trip: not built (trade journal store)\n"));
}
