// Switch selection over a chain of rows: first set switch in chain order wins within the stage
// it belongs to; switch-like variables this build does not carry are refused.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/SelfTestDispatch.h"
#include "app/switches/SelfTestSwitch.h"
#include "selftest/HarnessExit.h"

using namespace quorvane;

namespace {

int runNothing(const SelfTestRun&) { return 0; }

// Deliberately out of order: the chain order is the row's number, not its place in the array.
constexpr SelfTestSwitch kChain[] = {
    {14, "QUORVANE_SFXBUNDLE", &runNothing},           {1, "QUORVANE_SIGNER_SELFTEST", &runNothing},
    {13, "QUORVANE_CRASHSTORE_SELFTEST", &runNothing}, {30, "QUORVANE_PANELSHOT", &runNothing},
    {28, "QUORVANE_CONNECTIONSSHOT", &runNothing},     {161, "QUORVANE_SPLASHSHOT", &runNothing},
};

EnvIsSet setOf(std::set<std::string> names) {
    return [names = std::move(names)](const char* name) { return names.count(name) > 0; };
}

const char* nameOf(const SelfTestSwitch* row) { return row ? row->name : "none"; }

} // namespace

TEST(SelfTestDispatch, StagesFollowTheServicesAndTheLook) {
    const std::pair<int, SwitchStage> cases[] = {{1, SwitchStage::BeforeServices},
                                                 {27, SwitchStage::BeforeServices},
                                                 {28, SwitchStage::AfterServices},
                                                 {160, SwitchStage::AfterServices},
                                                 {161, SwitchStage::AfterLook}};
    for (const auto& [order, stage] : cases)
        EXPECT_EQ(stageOfOrder(order), stage) << order;
}

TEST(SelfTestDispatch, FirstSetSwitchInChainOrderWins) {
    struct Case {
        std::set<std::string> set;
        SwitchStage stage;
        const char* expected;
    };
    const Case cases[] = {
        {{}, SwitchStage::BeforeServices, "none"},
        {{"QUORVANE_SIGNER_SELFTEST", "QUORVANE_SPLASHSHOT"}, SwitchStage::BeforeServices, "QUORVANE_SIGNER_SELFTEST"},
        {{"QUORVANE_SFXBUNDLE", "QUORVANE_CRASHSTORE_SELFTEST"},
         SwitchStage::BeforeServices,
         "QUORVANE_CRASHSTORE_SELFTEST"},
        {{"QUORVANE_PANELSHOT", "QUORVANE_CONNECTIONSSHOT"}, SwitchStage::AfterServices, "QUORVANE_CONNECTIONSSHOT"},
        {{"QUORVANE_PANELSHOT"}, SwitchStage::BeforeServices, "none"},
        {{"QUORVANE_SPLASHSHOT"}, SwitchStage::AfterServices, "none"},
        {{"QUORVANE_SPLASHSHOT"}, SwitchStage::AfterLook, "QUORVANE_SPLASHSHOT"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(nameOf(firstSetSwitch(kChain, c.stage, setOf(c.set))), c.expected);
}

TEST(SelfTestDispatch, SwitchLikeNames) {
    const std::pair<const char*, bool> cases[] = {
        {"QUORVANE_PANELSHOT", true},       {"QUORVANE_JOURNALTEST", true},
        {"QUORVANE_SIGNER_SELFTEST", true}, {"QUORVANE_PANELSHOT_SIZE", false},
        {"QUORVANE_SFXBUNDLE", false},      {"QUORVANE_SPLASH_SHOT", false}, // the splash child's own option
        {"QUORVANE_QUIT_AFTER_MS", false},  {"OTHER_TEST", false},
        {"QUORVANE_FIX_TEST", false},       {"QUORVANE_DECKSHOT", false},
        {"QUORVANE_EULASHOT", true},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(looksLikeSwitch(QString::fromLatin1(name)), expected) << name;
}

TEST(SelfTestDispatch, UnknownSwitchesAreRefusedUnlessAKnownOneIsSet) {
    const QStringList unknownOnly{QStringLiteral("HOME"), QStringLiteral("QUORVANE_NOPETEST"),
                                  QStringLiteral("QUORVANE_NOPETEST")};
    EXPECT_EQ(unknownSwitchNames(unknownOnly, kChain), QStringList{QStringLiteral("QUORVANE_NOPETEST")});
    EXPECT_EQ(refuseUnknownSwitches(kChain, unknownOnly), std::optional<int>(harness::kExitUnknownSwitch));

    const QStringList withKnown{QStringLiteral("QUORVANE_NOPETEST"), QStringLiteral("QUORVANE_SPLASHSHOT")};
    EXPECT_FALSE(refuseUnknownSwitches(kChain, withKnown).has_value());
    EXPECT_FALSE(refuseUnknownSwitches(kChain, {QStringLiteral("QUORVANE_PANELSHOT_SIZE")}).has_value());
}

TEST(SelfTestDispatch, BuildChainIsOrderedAndUnique) {
    const auto chain = selfTestChain();
    ASSERT_FALSE(chain.empty());
    std::set<std::string> names;
    int previous = 0;
    for (const SelfTestSwitch& row : chain) {
        EXPECT_GT(row.order, previous) << row.name;
        previous = row.order;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_NE(row.run, nullptr) << row.name;
    }
}
