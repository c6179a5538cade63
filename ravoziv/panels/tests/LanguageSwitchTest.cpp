// Data panels that compose words from a reply (the peers' median row and its count, the
// screener's line when no screen is applied) or hold words written when they were built (a
// scanner's filter choices), switched from English to German and then to Arabic
// while open: each paints what the same panel opened on that desk paints, in the same places.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "LanguageSwitch.h"
#include "StandinDocuments.h"
#include "StandinWires.h"
#include "panels/filings/StockScreenerWindow.h"
#include "panels/research/PeerComparisonWindow.h"
#include "panels/research/tests/ResearchTestKit.h"
#include "panels/scanners/EarningsCalendarWindow.h"
#include "panels/scanners/PreMarketScannerWindow.h"
#include "panels/scanners/tests/ScannerTestKit.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

const standin::DocumentClock kSwitchClock{3, researchtest::kNowMs};

template <typename Panel>
std::unique_ptr<QWidget> openedAt900(Panel* panel) {
    panel->resize(900, 560);
    return std::unique_ptr<QWidget>(panel);
}

struct SwitchedPanel {
    const char* name;
    testkit::OpenedPanel open;
};

const SwitchedPanel kSwitchedPanels[] = {
    {"peerComparison",
     [] {
         auto* panel = new PeerComparisonWindow(nullptr, nullptr);
         panel->onFetched(standin::peerComparisonJson(kSwitchClock));
         return openedAt900(panel);
     }},
    {"stockScreener",
     [] {
         auto* panel = new StockScreenerWindow(nullptr, nullptr);
         panel->onRows(standin::filingScreenerJson(kSwitchClock));
         return openedAt900(panel);
     }},
    // The filter bar's choices, written when the bar was built.
    {"earningsCalendar",
     [] {
         auto* panel = new EarningsCalendarWindow();
         panel->onFetched(standin::earningsCalendarJson(researchtest::kNowMs));
         return openedAt900(panel);
     }},
    {"preMarketScanner",
     [] {
         auto* panel = new PreMarketScannerWindow();
         panel->onFetched(scannertest::goodReply(panel->feed()->spec(), 6));
         return openedAt900(panel);
     }},
};

class LanguageSwitch : public ::testing::TestWithParam<SwitchedPanel> {
protected:
    void SetUp() override { fixedNowMsRef() = researchtest::kNowMs; }
    void TearDown() override { fixedNowMsRef() = 0; }
};

TEST_P(LanguageSwitch, APanelOpenAcrossASwitchPaintsAsOneOpenedOnThatDesk) {
    EXPECT_TRUE(testkit::followsEachSwitch(GetParam().open, {QStringLiteral("de"), QStringLiteral("ar")}, true));
}

INSTANTIATE_TEST_SUITE_P(Panels, LanguageSwitch, ::testing::ValuesIn(kSwitchedPanels),
                         [](const ::testing::TestParamInfo<SwitchedPanel>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
