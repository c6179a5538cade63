// Switch selection over a chain of rows: first set switch in chain order wins within the stage
// it belongs to; a set switch this build does not carry, and switch-like names no chain lists,
// are refused.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/SelfTestDispatch.h"
#include "app/switches/SelfTestSwitch.h"
#include "selftest/HarnessExit.h"

using namespace quorvane;

namespace {

// Gives each row of the test chain a run that is not null. The tests here only check which row is
// picked and never call it.
int runNothing(const SelfTestRun&) { return 0; }

// Deliberately out of order: the chain order is the row's number, not its place in the array.
constexpr SelfTestSwitch kChain[] = {
    {14, "QUORVANE_SFXBUNDLE", &runNothing},           {1, "QUORVANE_SIGNER_SELFTEST", &runNothing},
    {13, "QUORVANE_CRASHSTORE_SELFTEST", &runNothing}, {30, "QUORVANE_PANELSHOT", &runNothing},
    {28, "QUORVANE_CONNECTIONSSHOT", &runNothing},     {161, "QUORVANE_SPLASHSHOT", &runNothing},
};

// The closure takes the set over by move, so it carries its own names and stays valid after the
// parameter is gone. No test has to touch the real environment.
EnvIsSet setOf(std::set<std::string> names) {
    return [names = std::move(names)](const char* name) { return names.count(name) > 0; };
}

// A null row, meaning no switch was picked, becomes the text "none", so a case table can expect it
// like any other name and a mismatch prints readable names.
const char* nameOf(const SelfTestSwitch* row) { return row ? row->name : "none"; }

} // namespace

TEST(SelfTestDispatch, StagesFollowTheServicesAndTheLook) {
    // The orders sit on both sides of each boundary, 27 and 28, then 160 and 161, so a limit that
    // is off by one fails here.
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
    // The picks must follow the order numbers, not the array: CRASHSTORE (13) beats SFXBUNDLE
    // (14), and CONNECTIONSSHOT (28) beats PANELSHOT (30), though each winner stands later in
    // kChain. A set switch of another stage counts as not set, so PANELSHOT alone gives "none"
    // before the services.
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

// The QUORVANE_ prefix and a TEST or SHOT ending are not enough: FIX_TEST, DECKSHOT and EULASHOT
// have both and must still be turned down. SFXBUNDLE is a chain row yet not switch-like, so a
// name's form cannot stand in for the chain list.
TEST(SelfTestDispatch, SwitchLikeNames) {
    const std::pair<const char*, bool> cases[] = {
        {"QUORVANE_PANELSHOT", true},       {"QUORVANE_JOURNALTEST", true},
        {"QUORVANE_SIGNER_SELFTEST", true}, {"QUORVANE_PANELSHOT_SIZE", false},
        {"QUORVANE_SFXBUNDLE", false},      {"QUORVANE_SPLASH_SHOT", false}, // the splash child's own option
        {"QUORVANE_QUIT_AFTER_MS", false},  {"OTHER_TEST", false},
        {"QUORVANE_FIX_TEST", false},       {"QUORVANE_DECKSHOT", false},
        {"QUORVANE_EULASHOT", false}, // an option of the normal start
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(looksLikeSwitch(QString::fromLatin1(name)), expected) << name;
}

TEST(SelfTestDispatch, RefusalGoesByTheFullChainList) {
    struct Case {
        const char* what;
        QStringList environment;
        // No value lets the start go on; a value is the exit code of the refusal.
        std::optional<int> refused;
    };
    const std::optional<int> kRefused = harness::kExitUnknownSwitch;
    const Case cases[] = {
        {"nothing set", {QStringLiteral("HOME")}, std::nullopt},
        {"an unknown switch-like name", {QStringLiteral("HOME"), QStringLiteral("QUORVANE_NOPETEST")}, kRefused},
        {"a listed switch that ends in neither TEST nor SHOT and is not built",
         {QStringLiteral("QUORVANE_LAZYDOCK")},
         kRefused},
        {"another one", {QStringLiteral("QUORVANE_LEAKSOAK")}, kRefused},
        {"a built switch", {QStringLiteral("QUORVANE_SPLASHSHOT")}, std::nullopt},
        {"an unknown name is refused beside a built switch, in either order",
         {QStringLiteral("QUORVANE_NOPETEST"), QStringLiteral("QUORVANE_SPLASHSHOT")},
         kRefused},
        {"and after it",
         {QStringLiteral("QUORVANE_CRASHSTORE_SELFTEST"), QStringLiteral("QUORVANE_NOPETEST")},
         kRefused},
        {"an unbuilt switch earlier in the chain is not skipped for a built later one",
         {QStringLiteral("QUORVANE_SPLASHSHOT"), QStringLiteral("QUORVANE_CRASHSTORE_SELFTEST"),
          QStringLiteral("QUORVANE_CRYPTOAGG_SELFTEST")},
         kRefused},
        {"an unbuilt switch later in the chain does not stop a built earlier one",
         {QStringLiteral("QUORVANE_LAZYDOCK"), QStringLiteral("QUORVANE_CRASHSTORE_SELFTEST")},
         std::nullopt},
        {"an option variable alone", {QStringLiteral("QUORVANE_PANELSHOT_SIZE")}, std::nullopt},
    };
    // kChain plays the part of the built rows, so LAZYDOCK, LEAKSOAK and CRYPTOAGG_SELFTEST count
    // as listed but not built, whatever the real build carries. An unknown switch-like name
    // refuses wherever it stands; among listed names the earliest in the chain decides, not the
    // first in the environment.
    for (const Case& c : cases)
        EXPECT_EQ(refuseSwitches(fullSelfTestChain(), kChain, c.environment), c.refused) << c.what;

    const QStringList names{QStringLiteral("QUORVANE_NOPETEST"), QStringLiteral("QUORVANE_NOPETEST"),
                            QStringLiteral("QUORVANE_PANELSHOT"), QStringLiteral("QUORVANE_LAZYDOCK")};
    // The repeated unknown name is reported once. PANELSHOT and LAZYDOCK are both listed, so
    // neither appears, though kChain carries only the first.
    EXPECT_EQ(unknownSwitchNames(names, fullSelfTestChain()), QStringList{QStringLiteral("QUORVANE_NOPETEST")});
}

TEST(SelfTestDispatch, FirstSetChainSwitchIgnoresStagesAndBuilds) {
    EXPECT_EQ(firstSetChainSwitch(fullSelfTestChain(), setOf({})), nullptr);
    // LEAKSOAK (109) comes before SPLASHSHOT (161) and wins, although the two belong to different
    // stages.
    const SelfTestChainName* first =
        firstSetChainSwitch(fullSelfTestChain(), setOf({"QUORVANE_SPLASHSHOT", "QUORVANE_LEAKSOAK"}));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "QUORVANE_LEAKSOAK");
    EXPECT_EQ(first->order, 109);
}

TEST(SelfTestDispatch, FullChainHoldsEveryRowOnceInOrder) {
    const auto full = fullSelfTestChain();
    std::set<std::string> names;
    int expectedOrder = 1;
    for (const SelfTestChainName& row : full) {
        // Counting up from 1 catches a gap, a repeat or a swap; with the last order at 161 below,
        // the list has exactly 161 rows.
        EXPECT_EQ(row.order, expectedOrder++) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_TRUE(std::string(row.name).rfind("QUORVANE_", 0) == 0) << row.name;
    }
    EXPECT_EQ(full.back().order, 161);
    EXPECT_STREQ(full.back().name, "QUORVANE_SPLASHSHOT");
    // Index 159 is order 160, the last row before the stage that follows the look.
    EXPECT_STREQ(full[159].name, "QUORVANE_ASRMODELSYNCTEST");
}

TEST(SelfTestDispatch, BuildChainIsOrderedAndUnique) {
    const auto chain = selfTestChain();
    ASSERT_FALSE(chain.empty());
    std::set<std::string> names;
    int previous = 0;
    for (const SelfTestSwitch& row : chain) {
        // Orders must rise strictly but may leave gaps, since a build need not carry every row: 13
        // then 28 passes, 13 then 13 fails.
        EXPECT_GT(row.order, previous) << row.name;
        previous = row.order;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_NE(row.run, nullptr) << row.name;
        bool listedAtItsPlace = false;
        // Order and name must match in the same row of the full chain; a known name under another
        // row's number fails.
        for (const SelfTestChainName& place : fullSelfTestChain())
            listedAtItsPlace |= place.order == row.order && std::string(place.name) == row.name;
        EXPECT_TRUE(listedAtItsPlace) << row.name;
    }
}
