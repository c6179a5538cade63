// The chain runner against a fake terminal: a shell script that lists a one-row chain and
// behaves as that row's case says. Each case is run through the real runner (processes, homes,
// timeouts, the report file) and must end with its verdict and the target's result.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include "ChainRunner.h"
#include "ChainTable.h"

using namespace quorvane::chain;

namespace {

// Gives back the path it was handed, so a caller can put the result straight into a config field;
// if the file cannot be opened it gives back an empty string instead. An existing file at that
// path is replaced, since the open truncates it.
QString writeScript(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(text.toUtf8());
    // Closing comes before the script can be started: it flushes what QFile still buffers, and
    // Linux refuses to execute a file that is open for writing.
    f.close();
    // This sets the whole permission set, not just one bit. Without the owner's execute bit the
    // system would not start the file as a program and its #! line would never be read.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A terminal whose chain is the one row `name` (built or not) and whose run is `body`.
QString fakeTerminal(const QString& dir, const char* name, bool built, const char* body) {
    // With name QUORVANE_FAKETEST and built true, the listing call prints "7", the name,
    // "after-services" and "built", split by tabs, and exits 0 before the body is reached. A call
    // with another first argument falls through to the body. The three texts go into one arg()
    // call, which fills all places in a single pass, so a %1 inside a body would stay as written.
    // The doubled backslashes leave \t and \n for the shell's printf to turn into a tab and a line
    // end.
    return writeScript(dir + QStringLiteral("/fake-terminal"),
                       QStringLiteral("#!/bin/sh\n"
                                      "if [ \"$1\" = \"--list-selftest-chain\" ]; then\n"
                                      "  printf '7\\t%1\\tafter-services\\t%2\\n'\n"
                                      "  exit 0\n"
                                      "fi\n"
                                      "%3\n")
                           .arg(QString::fromLatin1(name),
                                built ? QStringLiteral("built") : QStringLiteral("not-built"),
                                QString::fromUtf8(body)));
}

// The two printed addresses are plain text that nothing here listens on; the last case of the
// first test compares against exactly these ports, so change both together. exec puts sleep in the
// shell's place, so the process that was started is the one that stays up, and ending it leaves no
// child behind.
QString fakeStandin(const QString& dir) {
    return writeScript(dir + QStringLiteral("/fake-standin"),
                       QStringLiteral("#!/bin/sh\n"
                                      "echo QUORVANE_BACKEND_URL=http://127.0.0.1:40001\n"
                                      "echo QUORVANE_WS_URL=ws://127.0.0.1:40002\n"
                                      "exec sleep 60\n"));
}

// One run and what must come of it. What the terminal lists (`built`) and what the table expects
// (`spec.expect`) are set apart from each other, so a case can make them disagree: a row listed as
// built with Expect::NotBuilt is the "now built" case.
struct Case {
    const char* what;
    // Goes only into the listing line; the body runs the same whatever it says.
    bool built;
    // Shell text, of one or more lines, that sets both the output and the exit code the runner has
    // to judge.
    const char* body;
    ChainRowSpec spec;
    Verdict verdict;
    const char* problem; // a part of the row's problem; empty: the verdict is the table's
};

// The refusal is two things together, this line on stderr and exit code 3. A case below prints the
// line but exits 1 and must fail with "wrong code"; another exits 3 without the line and must fail
// as well. The row name and number repeat what fakeTerminal lists.
constexpr char kRefuse[] =
    "echo 'selftest: FAIL QUORVANE_FAKETEST is not built in this version (chain row 7); no later "
    "switch runs in its place' >&2; exit 3";

} // namespace

// Each case gets a folder, a fake terminal and a one-row table of its own, goes through one full
// run, and is then checked four ways: the verdict, whether the whole target is ok, whether the
// row's home was kept, and the report on disk.
TEST(ChainRunner, EachKindOfRowGetsItsVerdictAndTheTargetItsResult) {
    // Every row that runs names a line that proves it ran; most fake rows print this one.
    constexpr ReportRule kRan{"^fake: PASS one$"};
    // The spec fields are named in the order they are declared, which C++ demands of such
    // initializers. A rule's second value is how many matching lines are wanted; left out it is 1,
    // as the "1 wanted" texts show. The tally cases show how a partial row is judged: one
    // not-built check printed and "FAILED (1 failure(s)" agree, so the row is Partial; the same
    // one check under "FAILED (2 failure(s))" leaves one failure without a name, so the row fails.
    const Case cases[] = {
        {"pass",
         true,
         "echo 'fake: PASS one'; exit 0",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Pass,
         ""},
        {"fail",
         true,
         "echo 'fake: PASS one'; echo 'fake: FAIL two' >&2; exit 1",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Fail,
         "built row failed: fake: FAIL two"},
        {"a pass line quoting the word FAIL is a pass",
         true,
         "echo 'fake: PASS 4 docks after 3 adds (the old code = 1 = FAIL)'; exit 0",
         {.name = "QUORVANE_FAKETEST", .lines = {{"^fake: PASS 4 docks "}}},
         Verdict::Pass,
         ""},
        {"a PASSED tally quoting the word FAILED is a pass",
         true,
         "echo 'fake: PASS one'; echo 'fake: PASSED (0 failure(s); the old code FAILED)'; exit 0",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Pass,
         ""},
        {"ASSERT FAIL: the verdict word decides",
         true,
         "echo 'fake ASSERT FAIL: sums (want PASS)'; exit 1",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Fail,
         "built row failed: fake ASSERT FAIL: sums"},
        {"FAILED is a failure as FAIL is",
         true,
         "echo 'fake: PASS one'; echo 'fake: FAILED -> /nowhere/x.png'; exit 1",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Fail,
         "built row failed: fake: FAILED -> /nowhere/x.png"},
        {"a failure printed by a run that ends 0 fails and says so",
         true,
         "echo 'fake: PASS one'; echo 'fake: FAILED -> /nowhere/x.png' >&2; exit 0",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Fail,
         "built row failed: exit 0 after a failure: fake: FAILED -> /nowhere/x.png"},
        {"exit code without a FAIL line",
         true,
         "echo 'fake: PASS one'; exit 4",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Fail,
         "exit 4 without a FAIL line"},
        {"crash", true, "kill -SEGV $$", {.name = "QUORVANE_FAKETEST", .lines = {kRan}}, Verdict::Fail, "crashed"},
        {"refused as not built",
         false,
         kRefuse,
         {.name = "QUORVANE_FAKETEST", .expect = Expect::NotBuilt},
         Verdict::NotBuilt,
         ""},
        {"not built, not refused (a silent pass)",
         false,
         "exit 0",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::NotBuilt},
         Verdict::Fail,
         "not-built row not refused"},
        {"not built, refusal line with another code",
         false,
         "echo 'selftest: FAIL QUORVANE_FAKETEST is not built in this version (chain row 7)' >&2; exit 1",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::NotBuilt},
         Verdict::Fail,
         "wrong code"},
        {"a shot's exit 3 is no refusal",
         true,
         "echo 'fake: PASS one'; echo 'panelshot: grab returned a null/degenerate image'; exit 3",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Fail,
         "exit 3 without a FAIL line"},
        {"now built: update the table",
         true,
         "exit 0",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::NotBuilt},
         Verdict::Pass,
         "now built: update the table"},
        {"partial as the table says",
         true,
         "echo 'fake: PASS one'; echo 'fake: FAIL round trip: not built (trade journal store)'; exit 1",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::Partial, .notBuilt = {"round trip"}, .lines = {kRan}},
         Verdict::Partial,
         ""},
        {"partial with a tally that counts just the not-built check",
         true,
         "echo 'fake: PASS one'; echo 'fake: FAIL round trip: not built (trade journal store)'\n"
         "echo 'fake: FAILED (1 failure(s), 22 utterances)'; exit 1",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::Partial, .notBuilt = {"round trip"}, .lines = {kRan}},
         Verdict::Partial,
         ""},
        {"partial whose tally counts a failure it never named",
         true,
         "echo 'fake: PASS one'; echo 'fake: FAIL round trip: not built (trade journal store)'\n"
         "echo 'fake: FAILED (2 failure(s))'; exit 2",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::Partial, .notBuilt = {"round trip"}, .lines = {kRan}},
         Verdict::Fail,
         "built row failed: fake: FAILED (2 failure(s)) (1 not-built check(s) printed, the rest unnamed)"},
        {"partial drifting",
         true,
         "echo 'fake: PASS one'; echo 'fake: FAIL round trip: not built (trade journal store)'\n"
         "echo 'fake: FAIL shots: not built (x)'; exit 2",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::Partial, .notBuilt = {"round trip"}, .lines = {kRan}},
         Verdict::Partial,
         "PARTIAL drifted"},
        {"partial with a real failure",
         true,
         "echo 'fake: FAIL round trip: not built (trade journal store)'; echo 'fake: FAIL sums'; exit 2",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::Partial, .notBuilt = {"round trip"}, .lines = {kRan}},
         Verdict::Fail,
         "built row failed: fake: FAIL sums"},
        {"partial now fully built",
         true,
         "echo 'fake: PASS one'; exit 0",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::Partial, .notBuilt = {"round trip"}, .lines = {kRan}},
         Verdict::Pass,
         "every check is built now"},
        {"partial ending with another exit code than the table's",
         true,
         "echo 'fake: PASS one'; echo 'fake: FAIL round trip: not built (trade journal store)'; exit 2",
         {.name = "QUORVANE_FAKETEST",
          .expect = Expect::Partial,
          .notBuilt = {"round trip"},
          .lines = {kRan},
          .exitCode = 1},
         Verdict::Fail,
         "exit 2, the table wants 1"},
        {"timeout",
         true,
         "exec sleep 30",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}, .timeoutSec = 1},
         Verdict::Timeout,
         "built row failed"},
        {"skip as the table says",
         true,
         "echo 'gpu: no OpenGL'; exit 2",
         {.name = "QUORVANE_FAKETEST",
          .expect = Expect::Skip,
          .skipCode = 2,
          .reason = "no GL",
          .lines = {{"^gpu: no OpenGL$"}}},
         Verdict::Skip,
         ""},
        {"skip that says why",
         true,
         "echo 'MACUPDATETEST FAIL not running from an app bundle' >&2; exit 1",
         {.name = "QUORVANE_FAKETEST",
          .expect = Expect::Skip,
          .skipCode = 1,
          .reason = "no app bundle",
          .lines = {{"^MACUPDATETEST FAIL not running from an app bundle$"}}},
         Verdict::Skip,
         ""},
        {"a failure ending with the skip code is no skip",
         true,
         "echo 'MACUPDATETEST FAIL hdiutil timed out' >&2; exit 1",
         {.name = "QUORVANE_FAKETEST",
          .expect = Expect::Skip,
          .skipCode = 1,
          .reason = "no app bundle",
          .lines = {{"^MACUPDATETEST FAIL not running from an app bundle$"}}},
         Verdict::Fail,
         "without the skip's reason"},
        {"skip row that now passes",
         true,
         "exit 0",
         {.name = "QUORVANE_FAKETEST",
          .expect = Expect::Skip,
          .skipCode = 2,
          .reason = "no GL",
          .lines = {{"^gpu: no OpenGL$"}}},
         Verdict::Pass,
         "update the table"},
        {"excluded is never run",
         true,
         "touch \"$HOME/../../../../ran\"; exit 1",
         {.name = "QUORVANE_FAKETEST", .expect = Expect::Excluded, .reason = "needs the internet"},
         Verdict::Excluded,
         ""},
        {"measured report complete, budget missed",
         true,
         "printf 'FAIL p95=80ms\\nrow 1\\nrow 2\\n' > \"$QUORVANE_FAKETEST\"; exit 1",
         {.name = "QUORVANE_FAKETEST",
          .value = "@HOME@/bench.txt",
          .judge = Judge::Measured,
          .report = "bench.txt",
          .lines = {{"^row [0-9]$", 2}, {"^(PASS|FAIL) p95="}}},
         Verdict::Pass,
         ""},
        {"measured report missing a line",
         true,
         "printf 'PASS p95=8ms\\nrow 1\\n' > \"$QUORVANE_FAKETEST\"; exit 0",
         {.name = "QUORVANE_FAKETEST",
          .value = "@HOME@/bench.txt",
          .judge = Judge::Measured,
          .report = "bench.txt",
          .lines = {{"^row [0-9]$", 2}, {"^(PASS|FAIL) p95="}}},
         Verdict::Fail,
         "report incomplete"},
        {"measured report never written",
         true,
         "exit 0",
         {.name = "QUORVANE_FAKETEST", .judge = Judge::Measured, .report = "bench.txt", .lines = {{"^row"}}},
         Verdict::Fail,
         "no report bench.txt"},
        {"a pass line the table asks for is missing",
         true,
         "echo 'fake: PASS one'; exit 0",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan, {"fake: PASS two"}}},
         Verdict::Fail,
         "report incomplete: 0 line(s) of /fake: PASS two/, 1 wanted"},
        {"a run that prints nothing fails its row",
         true,
         "exit 0",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Fail,
         "report incomplete: 0 line(s) of /^fake: PASS one$/, 1 wanted"},
        {"the files a row must leave",
         true,
         "echo 'fake: PASS one'; printf png > shot.png; printf png > shot-2.png; exit 0",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}, .files = {{"shot*.png", 2}}},
         Verdict::Pass,
         ""},
        {"a shot that says it saved a picture it never wrote",
         true,
         "echo 'fake: PASS one'; : > shot.png; exit 0",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}, .files = {{"shot.png"}}},
         Verdict::Fail,
         "output missing: 0 non-empty file(s) like shot.png in the row's home, 1 wanted"},
        {"a row that writes beside the terminal",
         true,
         "echo 'fake: PASS one'; echo figures >> \"$(dirname \"$0\")/result.txt\"; exit 0",
         {.name = "QUORVANE_FAKETEST", .lines = {kRan}},
         Verdict::Pass,
         "wrote beside the terminal"},
        {"isolated: own home, TMPDIR, XDG folders, no caller switch, fixtures copied",
         true,
         "case \"$TMPDIR\" in \"$HOME\"/*) ;; *) echo 'fake: FAIL tmpdir'; exit 1;; esac\n"
         "[ \"$XDG_CONFIG_HOME\" = \"$HOME/config\" ] || { echo 'fake: FAIL xdg'; exit 1; }\n"
         "[ \"$(pwd)\" = \"$HOME\" ] || { echo 'fake: FAIL cwd'; exit 1; }\n"
         "[ -z \"${QUORVANE_LEAKEDTEST+x}\" ] || { echo 'fake: FAIL leaked'; exit 1; }\n"
         "[ -f \"$HOME/fixture.txt\" ] || { echo 'fake: FAIL fixture'; exit 1; }\n"
         "[ \"$QUORVANE_BACKEND_URL\" = http://127.0.0.1:9 ] || { echo 'fake: FAIL backend'; exit 1; }\n"
         "[ \"$QUORVANE_FAKETEST_OPTION\" = \"$HOME/x\" ] || { echo 'fake: FAIL option'; exit 1; }\n"
         "echo 'fake: PASS one'; exit 0",
         {.name = "QUORVANE_FAKETEST",
          .options = {"QUORVANE_FAKETEST_OPTION=@HOME@/x"},
          .fixtures = {"fixture.txt"},
          .lines = {kRan}},
         Verdict::Pass,
         ""},
        {"the stand-in's addresses reach the row that needs it",
         true,
         "[ \"$QUORVANE_BACKEND_URL\" = http://127.0.0.1:40001 ] || { echo 'fake: FAIL backend'; exit 1; }\n"
         "[ \"$QUORVANE_WS_URL\" = ws://127.0.0.1:40002 ] || { echo 'fake: FAIL gateway'; exit 1; }\n"
         "echo 'fake: PASS one'; exit 0",
         {.name = "QUORVANE_FAKETEST", .standin = true, .lines = {kRan}},
         Verdict::Pass,
         ""},
    };
    // Set in this process, where a started child would inherit it unless the runner takes it out.
    // The isolated case tests ${QUORVANE_LEAKEDTEST+x}, which is non-empty even for a variable set
    // to nothing, so it has to be gone and not just blank.
    qputenv("QUORVANE_LEAKEDTEST", "1");
    for (const Case& c : cases) {
        // Adds the case's name to every failure reported in this pass of the loop; the checks
        // below are shared by all cases and would not tell which one broke.
        SCOPED_TRACE(c.what);
        // Removed at the end of each pass, together with the scripts, the output folder and any
        // home the runner kept, so no case sees the files of the one before.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Left empty on purpose of the check: the isolated case only asks with -f whether its copy
        // exists. Every case has the file here, but only that one names it in its fixtures.
        QFile fixture(dir.filePath(QStringLiteral("fixture.txt")));
        ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
        fixture.close();
        RunnerConfig config;
        // The script lies directly in the case's folder, so the case that appends to "$(dirname
        // "$0")/result.txt" writes there, beside the terminal and outside its own home.
        config.terminal = fakeTerminal(dir.path(), c.spec.name, c.built, c.body);
        config.standin = fakeStandin(dir.path());
        // The fixture name in the table is relative, and this is the folder where the file was
        // just made.
        config.sourceDir = dir.path();
        config.outDir = dir.filePath(QStringLiteral("out"));
        config.defaultTimeoutSec = 20;
        // The span only points at the case's spec and copies nothing, so the spec must outlive the
        // run; `cases` lives until the test ends.
        config.table = std::span<const ChainRowSpec>(&c.spec, 1);
        const ChainResult result = ChainRunner(config).run();

        // Must stop the test when it fails, because first() on an empty list is not allowed. Rows
        // that are excluded or not built count too: they also have to leave one outcome.
        ASSERT_EQ(result.rows.size(), 1);
        const RowOutcome& row = result.rows.first();
        // Compared as text so that a mismatch prints the two verdict words; the row's detail is
        // added to show why the runner decided so.
        EXPECT_EQ(verdictText(row.verdict), verdictText(c.verdict)) << row.detail.toStdString();
        // The verdict alone does not settle whether the target passes. "Now built: update the
        // table" is Verdict::Pass with a problem, so the target must fail; the measured report
        // with "FAIL p95=80ms" and exit 1 is complete, has no problem, and the target passes.
        const bool wantOk = QByteArray(c.problem).isEmpty();
        EXPECT_EQ(result.ok(), wantOk) << result.problems.join(u'\n').toStdString();
        if (!wantOk) {
            EXPECT_TRUE(row.problem.contains(QString::fromUtf8(c.problem))) << row.problem.toStdString();
        }
        // The home of a row that did as the table says goes; a failing one stays for a look.
        const QString home = result.runDir + QStringLiteral("/rows/007-faketest");
        // Only the start of the run folder's name is fixed, as each run picks its own ending.
        // Inside it the home's name is the listed number padded to three digits and the switch's
        // name in lower case without its prefix: row 7, QUORVANE_FAKETEST, gives 007-faketest.
        EXPECT_TRUE(result.runDir.startsWith(config.outDir + QStringLiteral("/run-"))) << result.runDir.toStdString();
        // A verdict other than Fail or Timeout can still keep the home: the drifting partial row
        // ends as Partial, but its problem is not empty, so its home has to stay as well.
        const bool failed = row.verdict == Verdict::Fail || row.verdict == Verdict::Timeout || !wantOk;
        // An excluded row has no process to work in a home, so nothing is asked about its folder;
        // the check on `ran` covers it instead.
        if (c.spec.expect != Expect::Excluded) {
            EXPECT_EQ(QFileInfo::exists(home), failed);
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ran"))));
        // The report on disk is the one returned, names the row and adds up.
        QFile report(result.reportPath);
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QByteArray text = report.readAll();
        EXPECT_EQ(text, result.reportText);
        // checkReport gives back a list of complaints, so empty means it agrees. The expected row
        // is built by hand from the number, name and built state that fakeTerminal printed; its
        // third field is left at its default.
        EXPECT_TRUE(checkReport(text, {ListedRow{7, QStringLiteral("QUORVANE_FAKETEST"), {}, c.built}}).isEmpty());
        EXPECT_TRUE(text.contains(wantOk ? "result: PASS" : "result: FAIL")) << text.constData();
    }
    // Taken out again so that tests run later in this process, and the children they start, do not
    // inherit it.
    qunsetenv("QUORVANE_LEAKEDTEST");
}

// The comparison goes both ways: a listed row without a table entry is a problem, and so is an
// entry the listing lacks. The first half asks tableProblems directly, the second sends the same
// kind of gap through a whole run.
TEST(ChainRunner, TheTwoListsMustNameTheSameRows) {
    // The entries need their line rules: a listed row that runs and requires no line is a
    // complaint of its own and would upset the count of three below.
    const ChainRowSpec table[] = {{.name = "QUORVANE_FAKETEST", .lines = {{"^fake: PASS one$"}}},
                                  {.name = "QUORVANE_GHOSTTEST", .lines = {{"^ghost: PASS one$"}}}};
    // Row 7 is in both lists. Rows 8 and 9 are both missing from the table but differ in being
    // built, which gives them different wording.
    const QList<ListedRow> listing = {{7, QStringLiteral("QUORVANE_FAKETEST"), {}, true},
                                      {8, QStringLiteral("QUORVANE_NEWTEST"), {}, true},
                                      {9, QStringLiteral("QUORVANE_FUTURETEST"), {}, false}};
    const QStringList problems = tableProblems(listing, table);
    EXPECT_TRUE(problems.contains(QStringLiteral("built row without a CI entry: QUORVANE_NEWTEST")));
    EXPECT_TRUE(problems.contains(QStringLiteral("chain row without a CI entry: QUORVANE_FUTURETEST")));
    EXPECT_TRUE(problems.contains(QStringLiteral("the CI table names QUORVANE_GHOSTTEST, which the chain lacks")));
    // With the three messages found above, a count of three also proves that the matching row,
    // QUORVANE_FAKETEST, brought no complaint.
    EXPECT_EQ(problems.size(), 3);

    // Through the runner: the built row without an entry is not run and fails the target.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RunnerConfig config;
    // This script does not look at its arguments: it prints the two-row listing and exits 0
    // however it is called. Started for row 7 it therefore prints no "fake: PASS one", and the
    // checks below ask only about row 8 and the target.
    config.terminal = writeScript(dir.filePath(QStringLiteral("t")),
                                  QStringLiteral("#!/bin/sh\nprintf '7\\tQUORVANE_FAKETEST\\tafter-services\\tbuilt\\n"
                                                 "8\\tQUORVANE_NEWTEST\\tafter-services\\tbuilt\\n'\nexit 0\n"));
    config.outDir = dir.filePath(QStringLiteral("out"));
    // A length of 1 keeps just the first entry, so QUORVANE_GHOSTTEST is left out here and the
    // only gap between the lists is QUORVANE_NEWTEST.
    config.table = std::span<const ChainRowSpec>(table, 1);
    const ChainResult result = ChainRunner(config).run();
    // Two outcomes from a table of one entry: a listed row without an entry still gets its place
    // in the result, second here, and the NoEntry verdict.
    ASSERT_EQ(result.rows.size(), 2);
    EXPECT_EQ(result.rows.at(1).verdict, Verdict::NoEntry);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.problems.contains(QStringLiteral("built row without a CI entry: QUORVANE_NEWTEST")));
}

// A row that requires no line of its output passes when its switch silently does nothing.
TEST(ChainRunner, EveryRowThatRunsNamesALineThatProvesIt) {
    // A table entry and whether tableProblems must complain that it requires no line of its
    // output.
    struct Row {
        ChainRowSpec spec;
        bool flagged;
    };
    // A wanted count of 0 forbids a line, so C's only rule would hold for an empty output and C is
    // flagged, while D adds a line that must appear. Naming a not-built check (E) or a skip code
    // and reason (F) is no substitute for a required line. G and H are exempt because neither is
    // expected to run its test.
    const Row rows[] = {
        {{.name = "QUORVANE_ATEST"}, true},
        {{.name = "QUORVANE_BTEST", .lines = {{"^b: PASS one$"}}}, false},
        {{.name = "QUORVANE_CTEST", .lines = {{"FAIL", 0}}}, true}, // forbids lines, proves nothing
        {{.name = "QUORVANE_DTEST", .lines = {{"FAIL", 0}, {"^d: 0 failure\\(s\\)$"}}}, false},
        {{.name = "QUORVANE_ETEST", .expect = Expect::Partial, .notBuilt = {"x"}}, true},
        {{.name = "QUORVANE_FTEST", .expect = Expect::Skip, .skipCode = 2, .reason = "no GL"}, true},
        {{.name = "QUORVANE_GTEST", .expect = Expect::NotBuilt}, false}, // its refusal line is the proof
        {{.name = "QUORVANE_HTEST", .expect = Expect::Excluded, .reason = "never run"}, false},
    };
    for (const Row& row : rows) {
        // The listing is made to agree with the entry, so that the missing line is the only thing
        // left to complain about.
        const bool built = row.spec.expect != Expect::NotBuilt;
        const QList<ListedRow> listing = {{1, QString::fromLatin1(row.spec.name), {}, built}};
        const QStringList problems = tableProblems(listing, std::span<const ChainRowSpec>(&row.spec, 1));
        const QString problem =
            QStringLiteral("the CI table's %1 requires no line of its output").arg(QLatin1String(row.spec.name));
        EXPECT_EQ(problems.contains(problem), row.flagged)
            << row.spec.name << ": " << problems.join(u'|').toStdString();
        // The check above finds the expected message; the count makes sure no other complaint came
        // with it, nor one where none is due.
        EXPECT_EQ(problems.size(), row.flagged ? 1 : 0) << row.spec.name;
    }
}

// Two runs over one output folder (two ctest runs of one build) each work in a run folder of
// their own; a run removes the folders of runs that have ended, never one still going.
TEST(ChainRunner, RunsOverOneOutputFolderNeverShareOrEmptyEachOther) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    // A run going on now: its folder holds a lock this process keeps.
    const QString live = out + QStringLiteral("/run-live00");
    ASSERT_TRUE(QDir().mkpath(live + QStringLiteral("/rows/007-faketest")));
    QLockFile liveLock(live + QStringLiteral("/.run.lock"));
    // Turns off judging a lock by its age for this object; an existing lock then counts as stale
    // only when its owner is found to be gone.
    liveLock.setStaleLockTime(0);
    // Does not wait, since nobody else can hold a lock in a folder made just now. The lock is held
    // until `liveLock` goes out of scope, which is after both runs and all checks, and before
    // `dir` is removed, as locals are destroyed in reverse order.
    ASSERT_TRUE(liveLock.tryLock(0));
    // A run that crashed: its lock names a process of this machine that is gone.
    const QString crashed = out + QStringLiteral("/run-crash0");
    ASSERT_TRUE(QDir().mkpath(crashed + QStringLiteral("/rows")));
    QFile crashedLock(crashed + QStringLiteral("/.run.lock"));
    ASSERT_TRUE(crashedLock.open(QIODevice::WriteOnly));
    // Follows the layout QLockFile writes: process id, application name and host name, one to a
    // line. The id lies far above the highest one Linux hands out, so no process has it. The host
    // name has to be this machine's, because QLockFile can only look up a process id on its own
    // host.
    crashedLock.write(QByteArray("2147483646\nquorvane-selftest-chain\n") + QSysInfo::machineHostName().toUtf8() +
                      '\n');
    // Flushes the text, so the runner reads a whole lock file and not an empty one.
    crashedLock.close();

    const ChainRowSpec spec{.name = "QUORVANE_FAKETEST", .lines = {{"^fake: PASS one$"}}};
    RunnerConfig config;
    // Prints its pass line but exits 1 without a FAIL line, so the row fails in both runs. That is
    // needed here: a row that passed would have its home removed, and the check on the second
    // run's home would have nothing to find.
    config.terminal = fakeTerminal(dir.path(), spec.name, true, "echo 'fake: PASS one'; exit 1");
    config.outDir = out;
    config.table = std::span<const ChainRowSpec>(&spec, 1);
    // The runs go one after the other over the same folder. The first has ended when the second
    // starts, so its folder is due for removal, while the live one is still locked during both.
    const ChainResult first = ChainRunner(config).run();
    const ChainResult second = ChainRunner(config).run();
    // An empty path would make the later check that the first folder is gone say nothing, so the
    // test stops here if the run got no folder.
    ASSERT_FALSE(first.runDir.isEmpty());
    EXPECT_NE(first.runDir, second.runDir);
    EXPECT_TRUE(QFileInfo(live + QStringLiteral("/rows/007-faketest")).isDir()) << "a live run's home was removed";
    EXPECT_FALSE(QFileInfo::exists(crashed)) << "a crashed run's folder stays";
    EXPECT_FALSE(QFileInfo::exists(first.runDir)) << "the second run keeps the first run's folder";
    // The failing row's home of the last run stays for a look, and the report is that run's.
    EXPECT_TRUE(QFileInfo(second.runDir + QStringLiteral("/rows/007-faketest")).isDir());
    QFile report(second.reportPath);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // Both runs use one output folder, so this shows that the file the second result points to
    // holds the second run's text.
    EXPECT_EQ(report.readAll(), second.reportText);
}

// Needs no process: a listing is parsed from text, a result is put together by hand from its rows,
// and formatReport's output goes to checkReport, first as written and then damaged in two ways.
TEST(ChainRunner, ListingAndReportShapes) {
    // Four lines give two rows. The one without tabs is dropped, and so is row 3, whose last field
    // is neither "built" nor "not-built". Row 2 comes before row 1 in the text, so the checks
    // below also show that the rows are put in order of their numbers.
    const QList<ListedRow> rows = parseListing("2\tQUORVANE_BTEST\tbefore-services\tnot-built\n"
                                               "garbage line\n"
                                               "1\tQUORVANE_ATEST\tbefore-services\tbuilt\n"
                                               "3\tQUORVANE_CTEST\tafter-look\tmaybe\n");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).name, QStringLiteral("QUORVANE_ATEST"));
    EXPECT_TRUE(rows.at(0).built);
    EXPECT_FALSE(rows.at(1).built);

    ChainResult result;
    for (const ListedRow& row : rows) {
        RowOutcome o;
        o.row = row;
        // One row of each kind, so the totals must be rows=2 with pass=1 and not-built=1.
        o.verdict = row.built ? Verdict::Pass : Verdict::NotBuilt;
        result.rows.append(o);
    }
    const QByteArray report = formatReport(result);
    EXPECT_TRUE(checkReport(report, rows).isEmpty()) << report.constData();
    // The space at the end belongs to the check: without it "not-built=10" would match as well.
    EXPECT_TRUE(report.contains("totals: rows=2 pass=1 partial=0 not-built=1 "));
    // A report that lost a row, or whose totals do not add up, is refused.
    QByteArray lost = report;
    // Every mention of the row is renamed, so the report still has as many rows but lacks one that
    // was listed.
    lost.replace(QByteArray("QUORVANE_BTEST"), QByteArray("QUORVANE_XTEST"));
    EXPECT_FALSE(checkReport(lost, rows).isEmpty());
    // Starts again from the good report, so the wrong total is the only damage. With pass=2 the
    // sum is 2 + 1 = 3 against rows=2.
    QByteArray badSum = report;
    badSum.replace(QByteArray("pass=1"), QByteArray("pass=2"));
    EXPECT_FALSE(checkReport(badSum, rows).isEmpty());
}
