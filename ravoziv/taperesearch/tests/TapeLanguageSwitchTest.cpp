// The tape research panels compose their rule line and their refusals when a run ends or a reply
// fails; switched from English to German and then to Arabic while open, each paints what the same
// panel opened on that desk paints, in the same places.
#include "taperesearch/tests/TapeResearchKit.h"

#include "HttpService.h"
#include "LanguageSwitch.h"
#include "Sandbox.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"
#include "taperesearch/PatternMemoryWindow.h"
#include "taperesearch/ResearchFixtures.h"
#include "taperesearch/WindTunnelWindow.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Tue 2026-09-22 14:30:30 UTC, as the tunnel's own tests pin it.
constexpr int64_t kSwitchNowMs = 1790001030000;

struct SwitchedTapePanel {
    const char* name;
    testkit::OpenedPanel open;
};

std::unique_ptr<QWidget> tunnelRun(const QString& timeframe, bool readShort) {
    auto w = std::make_unique<WindTunnelWindow>();
    w->resize(1100, 720);
    w->setBenchForTest(research::rsiBench(), 1, QStringLiteral("ES"), timeframe);
    w->setBarsForTest(research::waveBars(3000));
    w->setSpecForTest(0, 0, 70, -1, !readShort);
    w->run();
    const bool ended = researchtest::pumpFor(
        [&] { return w->state() == WindTunnelWindow::Done || w->state() == WindTunnelWindow::NoAnswer; }, 20000);
    return ended ? std::unique_ptr<QWidget>(std::move(w)) : nullptr;
}

const SwitchedTapePanel kSwitchedTape[] = {
    // The report's rule line: the study's line, its trigger and "read short" as asked.
    {"windTunnelReport", [] { return tunnelRun(QStringLiteral("1m"), true); }},
    // A refusal that names the chart's timeframe.
    {"windTunnelRefusal", [] { return tunnelRun(QStringLiteral("3m"), false); }},
};

class TapeLanguageSwitch : public ::testing::TestWithParam<SwitchedTapePanel> {
protected:
    void SetUp() override { fixedNowMsRef() = kSwitchNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

TEST_P(TapeLanguageSwitch, APanelOpenAcrossASwitchPaintsAsOneOpenedOnThatDesk) {
    EXPECT_TRUE(testkit::followsEachSwitch(GetParam().open, {QStringLiteral("de"), QStringLiteral("ar")}, true));
}

INSTANTIATE_TEST_SUITE_P(Panels, TapeLanguageSwitch, ::testing::ValuesIn(kSwitchedTape),
                         [](const ::testing::TestParamInfo<SwitchedTapePanel>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// The pattern memory's refusal of a moment past the recorded tape names the tape's last minute in
// the desk's words; the note is written when the 422 comes.
TEST_F(TapeLanguageSwitch, ThePatternMemorysTapeEdgeNoteFollowsTheSwitch) {
    testkit::Sandbox box;
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    box.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    setCurrentAuthToken({});
    const int64_t askedMs = kSwitchNowMs - 86400000;
    const QJsonObject edge{{"reason", "past_tape_edge"}, {"asOf", double(askedMs / 1000 - 3600)}};
    service.setReply(QStringLiteral("/api/chart/similar"),
                     testkit::HttpReply::json(QJsonDocument(edge).toJson(QJsonDocument::Compact), 422));
    EXPECT_TRUE(testkit::followsEachSwitch(
        [askedMs] {
            auto w = std::make_unique<PatternMemoryWindow>();
            w->resize(1000, 640);
            w->query(QStringLiteral("ES"), askedMs, {});
            if (!researchtest::pumpFor([&] { return w->phase() == PatternMemoryWindow::Failed; }, 5000))
                return std::unique_ptr<QWidget>();
            return std::unique_ptr<QWidget>(std::move(w));
        },
        {QStringLiteral("de"), QStringLiteral("ar")}, true));
}
