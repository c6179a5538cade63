// Rows of the CI table broken on purpose against the real terminal: each row's subject is
// broken the way a trader's machine or a bad answer could break it (a picture folder that is a
// file, a cut-off or empty fixture, a window left out of the shot), only through what the switch
// already reads, and the runner must fail exactly that row, with a reason one can act on. The
// same rows unbroken pass, so it is the break that fails them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "ChainRunner.h"
#include "ChainTable.h"

using namespace quorvane::chain;

namespace {

// Copied into a broken row's home; "@HOME@/empty-answer.json/<picture>" is then a folder that
// is a file, which no account can write into.
constexpr char kEmptyAnswer[] = "testing/selftest/tests/fixtures/empty-answer.json";
constexpr char kCutOffSeries[] = "testing/selftest/tests/fixtures/cut-off-series.json";

struct Break {
    const char* what;
    const char* row;
    const char* value;   // replaces the row's value when set
    const char* option;  // "NAME=value": replaces the row's option NAME, or is added
    const char* fixture; // replaces the row's fixtures when set
    int exitCode;        // how the broken switch must end
    const char* reason;  // what the runner must say of the row
};

const Break kBreaks[] = {
    // Shots that printed "FAILED" over a picture they could not save and still ended 0.
    {"the chart's picture folder is a file", "QUORVANE_CHARTV3SHOT", "@HOME@/empty-answer.json/chartv3shot.png",
     nullptr, kEmptyAnswer, 1, "built row failed: chartv3shot: FAILED -> "},
    {"the splash pictures' folder is a file", "QUORVANE_SPLASHSHOT", "@HOME@/empty-answer.json/splash", nullptr,
     kEmptyAnswer, 5, "built row failed: splash[refined] FAILED: "},
    // Output files that cannot be written.
    {"the wall board's picture folder is a file", "QUORVANE_WALLBOARDSHOT", "@HOME@/empty-answer.json/wallboard.png",
     nullptr, kEmptyAnswer, 1, "built row failed: WALLBOARDSHOT: FAIL could not write "},
    {"the spotlight's picture folder is a file", "QUORVANE_SPOTLIGHTSHOT", "@HOME@/empty-answer.json/spotlight.png",
     nullptr, kEmptyAnswer, 1, "built row failed: SPOTLIGHTSHOT: FAIL could not write "},
    {"the journal's picture folder is a file", "QUORVANE_JOURNALSHOT", "@HOME@/empty-answer.json/journalshot.png",
     nullptr, kEmptyAnswer, 3, "built row failed: journalshot: FAILED -> "},
    {"the replay scorecard's picture folder is a file", "QUORVANE_RETRADETEST", "@HOME@/empty-answer.json/retrade.png",
     nullptr, kEmptyAnswer, 1, "built row failed: retrade: FAIL could not write "},
    {"the expiries' picture folder is a file", "QUORVANE_GEXEXPTEST", "@HOME@/empty-answer.json/gexexp.png", nullptr,
     kEmptyAnswer, 1, "built row failed: gexexp: FAIL could not write "},
    {"the ladder figures' folder is a file", "QUORVANE_DOMLOADTEST", nullptr,
     "QUORVANE_DOMLOADTEST_OUT=@HOME@/empty-answer.json/domloadtest_result.txt", kEmptyAnswer, 1,
     "built row failed: DOMLOADTEST: FAIL could not append to "},
    // Fixtures that are no answer.
    {"a cut-off series", "QUORVANE_FREDSHOT", nullptr, "QUORVANE_FREDSHOT_JSON=@HOME@/cut-off-series.json",
     kCutOffSeries, 1, "/cut-off-series.json is not a series (OFFLINE: "},
    {"a sector answer of {}", "QUORVANE_SECTORSHOT", nullptr, "QUORVANE_SECTORSHOT_JSON=@HOME@/empty-answer.json",
     kEmptyAnswer, 1, "built row failed: sectorshot: FAIL sectors=0/11 "},
    {"a sector trace of {}", "QUORVANE_SECTORTRACESHOT", nullptr,
     "QUORVANE_SECTORTRACESHOT_JSON=@HOME@/empty-answer.json", kEmptyAnswer, 1,
     "built row failed: sectortraceshot: FAIL the fixture gave no sector (grid 0, rotation 0)"},
    // A run that passes what it did but silently leaves out part of its subject: the two windows
    // once reported "not built" are not shot, so the row's required lines are short.
    {"two windows left out of the dialog shot", "QUORVANE_DIALOGSHOT", nullptr,
     "QUORVANE_DIALOGSHOT_NAME=data_sources,strategy_builder,news_feed,positions,log_viewer,walkforward", nullptr, 0,
     "built row failed: report incomplete: 6 line(s) of /^dialogshot\\[(data_sources|"},
};

const ChainRowSpec* tableRow(const char* name) {
    for (const ChainRowSpec& spec : ciChainTable()) {
        if (QByteArray(spec.name) == name)
            return &spec;
    }
    return nullptr;
}

ChainRowSpec broken(const ChainRowSpec& row, const Break& b) {
    ChainRowSpec spec = row;
    if (b.value)
        spec.value = b.value;
    if (b.option) {
        const QByteArray name = QByteArray(b.option).split('=').first() + '=';
        int slot = 0;
        while (slot < kMaxOptions && spec.options[slot] && !QByteArray(spec.options[slot]).startsWith(name))
            ++slot;
        if (slot < kMaxOptions)
            spec.options[slot] = b.option;
    }
    if (b.fixture) {
        for (const char*& fixture : spec.fixtures)
            fixture = nullptr;
        spec.fixtures[0] = b.fixture;
    }
    return spec;
}

RunnerConfig configFor(const QTemporaryDir& dir, const QString& out, std::span<const ChainRowSpec> table) {
    RunnerConfig config;
    config.terminal = QStringLiteral(QUORVANE_EXE_PATH);
    config.sourceDir = QStringLiteral(QUORVANE_SOURCE_ROOT);
    config.outDir = dir.filePath(out);
    config.jobs = 2;
    config.defaultTimeoutSec = 120;
    config.table = table;
    for (const Break& b : kBreaks)
        config.only.append(QString::fromLatin1(b.row));
    return config;
}

} // namespace

TEST(CiChainTable, RowsBrokenOnPurposeFailWithTheirReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<ChainRowSpec> rows;
    std::vector<ChainRowSpec> broke;
    for (const Break& b : kBreaks) {
        const ChainRowSpec* row = tableRow(b.row);
        ASSERT_NE(row, nullptr) << b.row;
        rows.push_back(*row);
        broke.push_back(broken(*row, b));
    }

    // Unbroken, the sample passes as the table says.
    const ChainResult whole = ChainRunner(configFor(dir, QStringLiteral("whole"), rows)).run();
    EXPECT_TRUE(whole.ok()) << whole.reportText.constData();
    ASSERT_EQ(whole.rows.size(), std::size(kBreaks)) << whole.reportText.constData();

    const ChainResult result = ChainRunner(configFor(dir, QStringLiteral("broken"), broke)).run();
    EXPECT_FALSE(result.ok());
    ASSERT_EQ(result.rows.size(), std::size(kBreaks)) << result.reportText.constData();
    for (const Break& b : kBreaks) {
        SCOPED_TRACE(b.what);
        const auto outcome = std::find_if(result.rows.cbegin(), result.rows.cend(),
                                          [&b](const RowOutcome& o) { return o.row.name == QLatin1String(b.row); });
        ASSERT_NE(outcome, result.rows.cend());
        EXPECT_EQ(verdictText(outcome->verdict), verdictText(Verdict::Fail)) << outcome->detail.toStdString();
        EXPECT_EQ(outcome->exitCode, b.exitCode) << outcome->detail.toStdString();
        EXPECT_TRUE(outcome->problem.contains(QString::fromUtf8(b.reason))) << outcome->problem.toStdString();
        // The target names the row and why; the row's home stays for a look.
        EXPECT_TRUE(result.problems.contains(QStringLiteral("%1: %2").arg(outcome->row.name, outcome->problem)));
        EXPECT_TRUE(QFileInfo(outcome->home).isDir()) << outcome->home.toStdString();
    }
    EXPECT_TRUE(result.reportText.contains("result: FAIL")) << result.reportText.constData();
}
