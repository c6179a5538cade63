// The age a data panel's status gives its last answer ("LIVE · 12s") is a duration: with the
// machine's clock set forward an hour after an answer it read "LIVE · 3600s" until the next one,
// and set back an hour it lost its age (a difference of minus an hour is no age to show) and
// stayed so for the hour. Real panels over a real loopback service, on the machine's own clock,
// the clock stepped the way a time service or a trader steps it. An answer first aged an hour
// after the clock was set back (a panel behind another in its dock) reads its whole age.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>

#include "DataPanelTestKit.h"
#include "MachineClock.h"
#include "ServedPanelRows.h"
#include "panels/economy/ConfidenceHeatmapWindow.h"
#include "panels/macro/MetricsPanelWindow.h"
#include "panels/rates/FxSwapLinesWindow.h"
#include "panels/rates/TreasuryAuctionsWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

// The age in seconds the panel's "LIVE · Ns" says, or -1 when it paints none.
int paintedAgeSeconds(QWidget* panel) {
    static const QRegularExpression age(QStringLiteral("LIVE \u00b7 (\\d+)s"));
    for (const QString& text : paintedTexts(panel))
        if (const QRegularExpressionMatch m = age.match(text); m.hasMatch())
            return m.captured(1).toInt();
    return -1;
}

class FreshnessClockStep : public ::testing::TestWithParam<ServedPanelRow> {
protected:
    void SetUp() override {
        if (!testkit::machineClockCanStep())
            GTEST_SKIP() << "the machine clock cannot be stepped here";
        fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    }
};

TEST_P(FreshnessClockStep, TheAgeOfTheLastAnswerIgnoresAStepOfTheMachineClock) {
    const ServedPanelRow& row = GetParam();
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(row.path);
    backend.service.setReply(path, testkit::HttpReply::json(row.good({3, fixedOrWallNowMs()})));

    std::unique_ptr<QWidget> panel(row.make());
    panel->resize(900, 520);
    ASSERT_TRUE(answerAfter(panel.get(), [&] { panel->show(); }));
    ASSERT_TRUE(answered(panel.get()));
    const int fresh = paintedAgeSeconds(panel.get());
    ASSERT_GE(fresh, 0) << paintedTexts(panel.get()).join('|').toStdString();

    // The age goes on from where it was, give or take the seconds a loaded machine takes here.
    for (const int64_t stepMs : {int64_t(3600000), int64_t(-3600000), int64_t(-86400000)}) {
        SCOPED_TRACE(stepMs);
        const testkit::MachineClockStep step(stepMs);
        const int aged = paintedAgeSeconds(panel.get());
        EXPECT_GE(aged, fresh) << paintedTexts(panel.get()).join('|').toStdString();
        EXPECT_LT(aged, fresh + 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, FreshnessClockStep, ::testing::ValuesIn(kServedPanelRows),
                         [](const ::testing::TestParamInfo<ServedPanelRow>& info) { return std::string(info.param.key); });

// The panels of each way a panel dates its answers: its own stamp, the shared feed state, the
// freshness base, the list of metrics; and a few of the single ones.
const ServedPanelRow kOwnStampRows[] = {
    kServedPanelRows[0],
    kServedPanelRows[1],
    kServedPanelRows[2],
    {"fxSwapLines", [] { return new FxSwapLinesWindow(nullptr); }, FxSwapLinesWindow::kPath, &standin::fxSwapLinesJson,
     QString()},
    {"treasuryAuctions", [] { return new TreasuryAuctionsWindow(nullptr); }, TreasuryAuctionsWindow::kPath,
     &standin::treasuryAuctionsJson, QString()},
    {"confidenceHeatmap", [] { return new ConfidenceHeatmapWindow(nullptr); }, ConfidenceHeatmapWindow::kPath,
     &standin::confidenceHeatmapJson, QString()},
    {"energy",
     [] { return new MetricsPanelWindow(nullptr, QStringLiteral("/api/panels/energy"), QStringLiteral("ENERGY"), 3600000); },
     "/api/panels/energy", &standin::energyMetricsJson, QString()},
};

class AnswerAgedAfterTheClockWentBack : public FreshnessClockStep {};

// An answer lands in a panel behind another in its dock; a few moments on a time service sets the
// machine's clock back an hour, and the laptop sleeps the hour through while a panel in view is
// painted now and then. The panel brought forward reads the answer an hour old. Dated by the span
// of the wall clock it fell in, it read seconds old, as if it had just come.
TEST_P(AnswerAgedAfterTheClockWentBack, ReadsItsWholeAge) {
    const ServedPanelRow& row = GetParam();
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    backend.service.setReply(QString::fromLatin1(row.path), testkit::HttpReply::json(row.good({3, fixedOrWallNowMs()})));

    std::unique_ptr<QWidget> inView(row.make());
    inView->resize(900, 520);
    ASSERT_TRUE(answerAfter(inView.get(), [&] { inView->show(); }));
    std::unique_ptr<QWidget> behind(row.make());
    behind->resize(900, 520);
    ASSERT_TRUE(answerAfter(behind.get(), [&] {
        behind->show();
        behind->hide();
    }));

    const testkit::MachineClockStep back(-3600000);
    for (int minutes = 0; minutes < 60; minutes += 10) {
        testkit::machineSleeps(600000);
        ASSERT_GE(paintedAgeSeconds(inView.get()), (minutes + 10) * 60);
    }
    const int aged = paintedAgeSeconds(behind.get());
    EXPECT_GE(aged, 3600) << paintedTexts(behind.get()).join('|').toStdString();
    EXPECT_LT(aged, 3600 + 60);
}

INSTANTIATE_TEST_SUITE_P(Panels, AnswerAgedAfterTheClockWentBack, ::testing::ValuesIn(kOwnStampRows),
                         [](const ::testing::TestParamInfo<ServedPanelRow>& info) { return std::string(info.param.key); });

} // namespace
