// The age a data panel's status gives its last answer ("LIVE · 12s") is a duration: with the
// machine's clock set forward an hour after an answer it read "LIVE · 3600s" until the next one,
// and set back an hour it lost its age (a difference of minus an hour is no age to show) and
// stayed so for the hour. Real panels over a real loopback service, on the machine's own clock,
// the clock stepped the way a time service or a trader steps it.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>

#include "DataPanelTestKit.h"
#include "MachineClock.h"
#include "ServedPanelRows.h"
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

} // namespace
