// The sector screenshot switches as real processes: the rotation table from a fixture judged by
// its ink and its answered sectors, the missing-fixture line, an answer without sectors, and the
// six trace pictures at their pinned phases.
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "TerminalProcess.h"
#include "app/switches/SectorShotSwitches.h"

using quorvane::testkit::Sandbox;
using namespace quorvane::apptest;
using namespace quorvane::switches;

namespace {

// The macro has to expand to a quoted string, because the compiler joins it to the path after it.
// The fixture is thus found under the source root whatever directory the test runs in.
const QString kFixture = QStringLiteral(QUORVANE_SOURCE_ROOT "/testing/selftest/fixtures/sector-rotation.json");

} // namespace

// Calls the switches' helpers directly in this process, so the parsing and naming rules are
// checked without starting a terminal.
TEST(SectorShot, SizesAndPictureNames) {
    struct SizeCase {
        const char* text;
        QSize size;
    };
    // Only text with exactly two parts around the x replaces the default of 960x340: "1200" has
    // one part and "1x2x3" has three, so both fall back. A part that is no number becomes 0
    // instead of falling back, hence 800x0 for "800xabc".
    for (const SizeCase& c : {SizeCase{"", {960, 340}}, SizeCase{"1200", {960, 340}}, SizeCase{"800x300", {800, 300}},
                              SizeCase{"800xabc", {800, 0}}, SizeCase{"1x2x3", {960, 340}}})
        EXPECT_EQ(sectorShotSize(QString::fromLatin1(c.text)), c.size) << c.text;
    // The phase goes into the name as a percentage, 0.2 as t20 and 1.0 as t100, placed after the
    // panel's tag and before the suffix.
    EXPECT_EQ(sectorTracePicture("/h/s.png", "grid", 0.2), "/h/s_grid_t20.png");
    EXPECT_EQ(sectorTracePicture("/h/s.PNG", "rot", 0.5), "/h/s.PNG_rot_t50.png") << "only a lower-case suffix goes";
    EXPECT_EQ(sectorTracePicture("/h/s", "rot", 1.0), "/h/s_rot_t100.png");
}

TEST(SectorShot, TheRotationTableFromTheFixturePasses) {
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("sector.png"));
    const ProcessResult result = runTerminal(
        terminalEnvironment("offscreen", {{"QUORVANE_SECTORSHOT", path}, {"QUORVANE_SECTORSHOT_JSON", kFixture}}));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    // The match stops at "whitefrac=", so the measured share itself is not pinned; the count of
    // answered sectors is.
    EXPECT_TRUE(result.standardError.contains("sectorshot: PASS sectors=11/11 whitefrac="))
        << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("(960x340) -> %1\n").arg(path).toUtf8()));
    EXPECT_EQ(QImage(path).size(), QSize(960, 340));

    // A fixture that cannot be read is said, and the empty table is still saved, judged and failed.
    const QString empty = sandbox.path(QStringLiteral("empty.png"));
    // The size asked for differs from the default, so the checks on 700x300 below also show that
    // the size switch is obeyed when the fixture fails.
    const ProcessResult missing = runTerminal(
        terminalEnvironment("offscreen", {{"QUORVANE_SECTORSHOT", empty},
                                          {"QUORVANE_SECTORSHOT_JSON", sandbox.path(QStringLiteral("none.json"))},
                                          {"QUORVANE_SECTORSHOT_SIZE", QStringLiteral("700x300")}}));
    EXPECT_TRUE(missing.standardError.contains("sectorshot: fixture open FAILED: "))
        << missing.standardError.constData();
    EXPECT_TRUE(missing.standardError.contains("sectorshot: FAIL sectors=0/11 ")) << missing.standardError.constData();
    EXPECT_TRUE(missing.standardError.contains("(700x300)")) << missing.standardError.constData();
    EXPECT_EQ(missing.exitCode, 1);
    // QImage gives a null image of size 0x0 for a file it cannot load, so comparing sizes also
    // proves that the picture was written and can be decoded.
    EXPECT_EQ(QImage(empty).size(), QSize(700, 300));
}

// The table's frame, headers and names carry ink of their own: an answer without sectors (`{}`)
// or garbage must fail both shots, not pass as a picture of an empty table.
TEST(SectorShot, AnAnswerWithoutSectorsFailsBothShots) {
    Sandbox sandbox;
    // Three ways to have no sectors: an object without the key, an empty list and text that does
    // not parse. All must end in the same count of 0/11 and exit code 1.
    for (const char* body : {"{}", "{\"sectors\": []}", "not json"}) {
        const QString fixture = sandbox.writeFile(QStringLiteral("answer.json"), body);
        const ProcessResult table = runTerminal(
            terminalEnvironment("offscreen", {{"QUORVANE_SECTORSHOT", sandbox.path(QStringLiteral("s.png"))},
                                              {"QUORVANE_SECTORSHOT_JSON", fixture}}));
        EXPECT_EQ(table.exitCode, 1) << body << "\n" << table.standardError.constData();
        EXPECT_TRUE(table.standardError.contains("sectorshot: FAIL sectors=0/11 ")) << table.standardError.constData();
        const ProcessResult trace = runTerminal(
            terminalEnvironment("offscreen", {{"QUORVANE_SECTORTRACESHOT", sandbox.path(QStringLiteral("t.png"))},
                                              {"QUORVANE_SECTORTRACESHOT_JSON", fixture}}));
        EXPECT_EQ(trace.exitCode, 1) << body << "\n" << trace.standardError.constData();
        EXPECT_TRUE(
            trace.standardError.contains("sectortraceshot: FAIL the fixture gave no sector (grid 0, rotation 0)\n"))
            << trace.standardError.constData();
        // The trace shot has to fail before it saves its first picture. The sandbox is shared by
        // all three bodies, so a picture left by one would fail the later passes too.
        EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("t_grid_t20.png")))) << body;
    }
}

TEST(SectorShot, TraceShotSavesBothPanelsAtThreePhases) {
    Sandbox sandbox;
    const QString base = sandbox.path(QStringLiteral("trace.png"));
    const ProcessResult result = runTerminal(terminalEnvironment(
        "offscreen", {{"QUORVANE_SECTORTRACESHOT", base}, {"QUORVANE_SECTORTRACESHOT_JSON", kFixture}}));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains("sectortraceshot: PASS 6 pictures, grid 11 sectors, rotation 11 rows\n"))
        << result.standardError.constData();
    // These are the phases 0.2, 0.5 and 1.0 as they appear in the names; three phases for each of
    // two panels make the 6 pictures reported above.
    for (const char* phase : {"20", "50", "100"}) {
        EXPECT_EQ(QImage(sandbox.path(QStringLiteral("trace_grid_t%1.png").arg(QLatin1String(phase)))).size(),
                  QSize(900, 330))
            << phase;
        EXPECT_EQ(QImage(sandbox.path(QStringLiteral("trace_rot_t%1.png").arg(QLatin1String(phase)))).size(),
                  QSize(760, 420))
            << phase;
    }
    // The pinned phases are different pictures of the same answer.
    EXPECT_NE(QImage(sandbox.path(QStringLiteral("trace_grid_t20.png"))),
              QImage(sandbox.path(QStringLiteral("trace_grid_t100.png"))));

    // The first run's pictures still lie at this base path, so their presence would prove nothing
    // here; only the exit code and the message are judged.
    const ProcessResult noJson = runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_SECTORTRACESHOT", base}}));
    EXPECT_EQ(noJson.exitCode, 1);
    EXPECT_TRUE(noJson.standardError.contains("sectortraceshot: FAIL no json\n")) << noJson.standardError.constData();
}
