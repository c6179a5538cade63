// The macro desk's screenshot switches: the indicator chart from a fixture with its zoom and
// hover, which fails on a picture it cannot save and on a fixture that is no series; the macro sheet from a folder of
// series fixtures, from one bulk table or from nothing; and the feeding of series fixtures, where a
// missing one never shifts the next series into its row.
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "TerminalProcess.h"
#include "app/switches/MacroShotSwitches.h"
#include "panels/macro/MacroSheetWindow.h"

using quorvane::testkit::Sandbox;
using namespace quorvane;
using namespace quorvane::apptest;
using namespace quorvane::switches;

namespace {

const QString kFixtures = QStringLiteral(QUORVANE_SOURCE_ROOT "/testing/selftest/fixtures");

} // namespace

TEST(MacroShot, SizesAndSeriesFixtureNames) {
    EXPECT_EQ(macroShotSize(QString(), QSize(360, 150)), QSize(360, 150));
    EXPECT_EQ(macroShotSize(QStringLiteral("900x420"), QSize(360, 150)), QSize(900, 420));
    EXPECT_EQ(macroShotSize(QStringLiteral("900"), QSize(1000, 400)), QSize(1000, 400));
    EXPECT_EQ(macroSeriesFixture(QStringLiteral("/f"), QStringLiteral("/api/panels/natgas-price")),
              QStringLiteral("/f/natgas-price.json"));
}

TEST(MacroShot, TheChartFromItsFixtureZoomedAndHovered) {
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("fred.png"));
    const ProcessResult result = runTerminal(terminalEnvironment(
        "offscreen", {{"QUORVANE_FREDSHOT", path},
                      {"QUORVANE_FREDSHOT_JSON", kFixtures + QStringLiteral("/unemployment-rate.json")},
                      {"QUORVANE_FREDSHOT_SIZE", QStringLiteral("900x420")},
                      {"QUORVANE_FREDSHOT_ZOOM", QStringLiteral("20:30")},
                      {"QUORVANE_FREDSHOT_HOVER", QStringLiteral("300,250")}}));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains("fredshot: PASS fixture read: 60 point(s), LIVE\n"))
        << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("fredshot: saved -> %1\n").arg(path).toUtf8()))
        << result.standardError.constData();
    const QImage zoomed(path);
    EXPECT_EQ(zoomed.size(), QSize(900, 420));

    const QString whole = sandbox.path(QStringLiteral("fred-whole.png"));
    runTerminal(terminalEnvironment("offscreen",
                                    {{"QUORVANE_FREDSHOT", whole},
                                     {"QUORVANE_FREDSHOT_JSON", kFixtures + QStringLiteral("/unemployment-rate.json")},
                                     {"QUORVANE_FREDSHOT_SIZE", QStringLiteral("900x420")}}));
    EXPECT_NE(QImage(whole), zoomed) << "the zoom and the hover change the picture";

    // A picture that cannot be saved is said, and fails the run.
    const QString nowhere = sandbox.path(QStringLiteral("no/such/folder/fred.png"));
    const ProcessResult failed = runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_FREDSHOT", nowhere}}));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.standardError.contains("fredshot: FAILED -> ")) << failed.standardError.constData();
}

// A fixture that is no series (garbage, an empty object, a missing file) would picture an empty
// chart: the run says so and fails, though the picture itself is saved.
TEST(MacroShot, TheChartFailsOnAFixtureThatIsNoSeries) {
    Sandbox sandbox;
    struct Case {
        const char* what;
        const char* body; // nullptr: no file at all
        const char* line;
    };
    const Case cases[] = {
        {"garbage", "{\"spark\": [1, 2", "is not a series (OFFLINE: "},
        {"an empty object", "{}", "is not a series (OFFLINE: "},
        {"no file", nullptr, "cannot be read"},
    };
    for (const Case& c : cases) {
        const QString fixture = c.body ? sandbox.writeFile(QStringLiteral("series.json"), c.body)
                                       : sandbox.path(QStringLiteral("none.json"));
        const QString picture = sandbox.path(QStringLiteral("fred.png"));
        const ProcessResult r = runTerminal(
            terminalEnvironment("offscreen", {{"QUORVANE_FREDSHOT", picture}, {"QUORVANE_FREDSHOT_JSON", fixture}}));
        EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.standardError.constData();
        EXPECT_TRUE(r.standardError.contains(
            QStringLiteral("fredshot: FAIL fixture %1 %2").arg(fixture, QLatin1String(c.line)).toUtf8()))
            << c.what << "\n"
            << r.standardError.constData();
        EXPECT_FALSE(r.standardError.contains("fredshot: PASS")) << c.what;
        EXPECT_TRUE(r.standardError.contains("fredshot: saved -> ")) << c.what;
    }
}

TEST(MacroShot, TheSheetFromSeriesFixturesABulkTableOrNothing) {
    Sandbox sandbox;
    const QString oil = sandbox.path(QStringLiteral("oil.png"));
    const ProcessResult fed = runTerminal(terminalEnvironment(
        "offscreen", {{"QUORVANE_MACROSHEETSHOT", oil}, {"QUORVANE_MACROSHEET_DIR", kFixtures + "/oil-desk"}}));
    EXPECT_EQ(fed.exitCode, 0) << fed.standardError.constData();
    EXPECT_TRUE(fed.standardError.contains("macrosheetshot: PASS fed=11 ")) << fed.standardError.constData();
    EXPECT_EQ(QImage(oil).size(), QSize(1000, 400));

    const QString bulk = sandbox.path(QStringLiteral("bulk.png"));
    const ProcessResult table = runTerminal(terminalEnvironment(
        "offscreen", {{"QUORVANE_MACROSHEETSHOT", bulk},
                      {"QUORVANE_MACROSHEET_BULK", kFixtures + QStringLiteral("/eia-refining-table.json")},
                      {"QUORVANE_MACROSHEET_SIZE", QStringLiteral("1100x380")}}));
    EXPECT_EQ(table.exitCode, 0) << table.standardError.constData();
    EXPECT_TRUE(table.standardError.contains("macrosheetshot: PASS fed=1 ")) << table.standardError.constData();
    EXPECT_TRUE(table.standardError.contains("(1100x380)"));

    // A folder that holds none of the series: one line per series, and a failure whatever ink.
    QDir().mkpath(sandbox.path(QStringLiteral("empty")));
    const ProcessResult none = runTerminal(
        terminalEnvironment("offscreen", {{"QUORVANE_MACROSHEETSHOT", sandbox.path(QStringLiteral("none.png"))},
                                          {"QUORVANE_MACROSHEET_DIR", sandbox.path(QStringLiteral("empty"))},
                                          {"QUORVANE_MACROSHEET_DESK", QStringLiteral("fx")}}));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.standardError.count("macrosheetshot: MISSING "), 12) << none.standardError.constData();
    EXPECT_TRUE(none.standardError.contains("macrosheetshot: FAIL fed=0 ")) << none.standardError.constData();
}

// Without the missing series passed as failed, every later fixture would land one row early.
TEST(MacroShot, AMissingSeriesFixtureLeavesEveryOtherOnItsOwnRow) {
    qputenv("QUORVANE_MACROSHEETSHOT", "shot.png");
    Sandbox sandbox;
    const QDir from(kFixtures + "/oil-desk");
    for (const QString& name : from.entryList({QStringLiteral("*.json")}))
        if (name != QLatin1String("crude-imports.json"))
            QFile::copy(from.filePath(name), sandbox.path(name));
    MacroSheetWindow sheet(nullptr, QStringLiteral("OIL & ENERGY DESK"), QStringLiteral("EIA"),
                           MacroSheetWindow::oilDesk());
    QStringList missing;
    EXPECT_EQ(feedSeriesFixtures(sheet, sandbox.root(), &missing), 10);
    EXPECT_EQ(missing, QStringList{sandbox.path(QStringLiteral("crude-imports.json"))});
    EXPECT_FALSE(sheet.rows()[1].hasData);
    EXPECT_EQ(sheet.rows()[1].error, QStringLiteral("no fixture"));
    QFile exports(from.filePath(QStringLiteral("crude-exports.json")));
    ASSERT_TRUE(exports.open(QIODevice::ReadOnly));
    MacroSheetWindow alone(nullptr, QStringLiteral("T"), QStringLiteral("S"),
                           QList<MacroSheetWindow::SeriesDef>{{{}, {}, {}, {}}});
    alone.onFetched(exports.readAll());
    EXPECT_DOUBLE_EQ(sheet.rows()[2].value, alone.rows()[0].value) << "the exports row holds the exports series";
    qunsetenv("QUORVANE_MACROSHEETSHOT");
}
