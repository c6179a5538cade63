// Ranked command search: the fixed rules, the tiers, the use boost inside a tier and the
// spans the palette highlights.
#include <gtest/gtest.h>

#include <rapidfuzz/fuzz.hpp>

#include "Sandbox.h"
#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/CommandSearch.h"

using namespace quorvane;

namespace {

// A fixed clock for both recording and ranking: uses are zero days old, so a boost depends on the
// count alone.
constexpr int64_t kNow = 1780000000000;

class CommandSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg().clearForTest();
        freq().clear();
        freq().setFilePathForTest(sandbox.path(QStringLiteral("data/command_frecency.json")));
        freq().setClock([] { return kNow; });
    }
    void TearDown() override {
        reg().clearForTest();
        freq().clear();
        freq().setClock({});
        freq().setFilePathForTest({});
    }
    static CommandRegistry& reg() { return CommandRegistry::instance(); }
    static CommandFrecency& freq() { return CommandFrecency::instance(); }
    // No shortcut and no action: search looks at id, title and category scope only, and these
    // commands are never run.
    static void add(const char* id, const char* title, const char* category = "Tools") {
        reg().registerCommand(
            Command{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(category), QString(), {}});
    }
    // Keeps the ranking order of the hits, so comparing the list checks order as well as
    // membership.
    static QStringList idsFor(const char* query, SearchScope scope = SearchScope::All) {
        QStringList out;
        for (const RankedCommand& r : reg().rankedSearch(QString::fromUtf8(query), scope))
            out << r.command.id;
        return out;
    }

    testkit::Sandbox sandbox;
};

} // namespace

TEST_F(CommandSearchTest, RulesAndTiers) {
    struct Row {
        const char* query;
        const char* id;
        const char* title;
        double minScore; // match score before tiers
        double maxScore;
        int tier;
    };
    // Equal bounds mean a rule with a fixed score; a range means that the score depends on the
    // text. In the first row the area "Macro: " and the word "Toggle " are taken off, so "credit"
    // meets the start of "Credit Board (table)" and scores 96. The leaf is the part of the id
    // after the last dot, and case is ignored: "commandl" matches the start of "commandLine".
    const Row rows[] = {
        // Title prefix, after the area and "Toggle ".
        {"credit", "view.panel.menu.creditBoard", "Macro: Toggle Credit Board (table)", 96, 96, 3},
        // Leaf prefix although the title has none of it.
        {"commandl", "app.commandLine", "App: Open the mnemonic bar", 90, 100, 3},
        // Title substring whose leftmost letters are scattered; long enough that the fuzzy
        // ratio stays below the rule.
        {"ump", "tools.farEnd", "Tools: under map then a jump to the far end of the list", 82, 82, 2},
        // Leaf substring only.
        {"ump", "tools.bigJumpNow", "Tools: Zzz", 78, 78, 2},
        // Letters in order, scattered over a long title: compactness near its base.
        {"xyz", "tools.scatter", "Tools: x then a long stretch of words then y and finally z here", 68, 72, 1},
    };
    for (const Row& r : rows) {
        reg().clearForTest();
        add(r.id, r.title);
        // The bare match score is worked out first and then compared with what the registry
        // returns for the same text.
        const double m =
            command_search::matchScore(QString::fromUtf8(r.query), QString::fromUtf8(r.title), QString::fromUtf8(r.id));
        EXPECT_GE(m, r.minScore) << r.query << " / " << r.title;
        EXPECT_LE(m, r.maxScore) << r.query << " / " << r.title;
        EXPECT_EQ(command_search::tierOf(m), r.tier) << r.query;
        const QList<RankedCommand> hits = reg().rankedSearch(QString::fromUtf8(r.query), SearchScope::All);
        ASSERT_EQ(hits.size(), 1) << r.query;
        // No use is recorded here, so the rank is tier * 1000 plus the match score: "credit" gives
        // 3 * 1000 + 96 = 3096.
        EXPECT_DOUBLE_EQ(hits[0].score, r.tier * 1000 + m) << r.query;
    }
    // The values just under a border: 89.999 is not yet tier 3 and 67.999 not yet tier 1. Tier 0
    // can still hold hits, since the cut-off tested further down is 58.
    EXPECT_EQ(command_search::tierOf(89.999), 2);
    EXPECT_EQ(command_search::tierOf(67.999), 0);
}

// Matching runs on the shortened title, but the spans have to index the title as shown. "Macro: "
// and "Toggle " are seven characters each, so the first letter of "Credit" is at 14. The blanks
// around the query are dropped first.
TEST_F(CommandSearchTest, CreditSpansIndexTheFullTitle) {
    add("view.panel.menu.creditBoard", "Macro: Toggle Credit Board (table)", "Panels");
    const QList<RankedCommand> hits = reg().rankedSearch(QStringLiteral("  credit "), SearchScope::All);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].spans, (QList<int>{14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(hits[0].command.title.mid(14, 6), "Credit");

    reg().clearForTest();
    add("tools.whole", "Whole title here");
    const QList<RankedCommand> whole = reg().rankedSearch(QStringLiteral("title"), SearchScope::All);
    ASSERT_EQ(whole.size(), 1);
    EXPECT_EQ(whole[0].spans, (QList<int>{6, 7, 8, 9, 10})) << "no area: offset 0";
}

TEST_F(CommandSearchTest, AreaAndToggleAreNeverMatchedAndCutOffHolds) {
    add("view.panel.menu.creditBoard", "Macro: Toggle Credit Board (table)", "Panels");
    add("view.panel.footprint", "Orderflow: Toggle Footprint", "Panels");
    add("app.settings", "Edit: Preferences (Settings)", "Edit");
    EXPECT_TRUE(idsFor("toggle").isEmpty());
    EXPECT_TRUE(idsFor("macro").isEmpty());
    EXPECT_TRUE(idsFor("orderflow").isEmpty());
    EXPECT_TRUE(idsFor("   ").isEmpty());
    // Fifty uses bring the boost near its top, 50 / 54, and still do not lift a command that does
    // not match.
    for (int i = 0; i < 50; ++i)
        freq().recordUse(QStringLiteral("app.settings"));
    EXPECT_TRUE(idsFor("qqqq").isEmpty()) << "use never makes a non-hit a hit";
    // Everything returned clears the cut-off.
    for (const char* q : {"f", "pr", "set", "board", "xyzzy"})
        for (const RankedCommand& r : reg().rankedSearch(QString::fromUtf8(q), SearchScope::All))
            EXPECT_GE(std::fmod(r.score, 1000.0) - 40.0 * freq().boost(r.command.id, kNow), 58.0 - 1e-9) << q;
}

TEST_F(CommandSearchTest, UseReordersOnlyWithinATier) {
    add("tools.farEnd", "Tools: under map then a jump to the far end of the list"); // 82, tier 2
    add("tools.jumper", "Tools: Jumper");                                           // contiguous "ump" 92, tier 3
    add("tools.jumpy", "Tools: Jumpy");                                             // 92, tier 3
    // A hundred uses add 40 * 100 / 104, about 38.5, which brings farEnd to roughly 2120. The
    // unused tier 3 commands stand at 3092, so it stays last.
    for (int i = 0; i < 100; ++i)
        freq().recordUse(QStringLiteral("tools.farEnd"));
    EXPECT_EQ(idsFor("ump"), (QStringList{"tools.jumper", "tools.jumpy", "tools.farEnd"})) << "equal scores by title";
    // One use adds 40 * 0.2 = 8, enough to decide between two equal matches and turn the title
    // order round.
    freq().recordUse(QStringLiteral("tools.jumpy"));
    EXPECT_EQ(idsFor("ump"), (QStringList{"tools.jumpy", "tools.jumper", "tools.farEnd"}));
}

TEST_F(CommandSearchTest, PanelScopeAndFuzzyOnlyHits) {
    add("view.panel.gex", "Options: Toggle Gamma Exposure", "Panels");
    add("view.panel.menu.gammaProfile", "Options: Toggle Gamma Profile", "Panels");
    add("options.gammaReport", "Options: Gamma report", "Options");
    // The third command matches "gamma" as well but its id does not start with "view.panel.", so
    // panel scope leaves it out.
    EXPECT_EQ(idsFor("gamma", SearchScope::Panels).size(), 2);
    for (const QString& id : idsFor("gamma", SearchScope::Panels))
        EXPECT_TRUE(id.startsWith("view.panel.")) << id.toStdString();
    EXPECT_EQ(idsFor("gamma").size(), 3);

    // A transposition is no subsequence: the hit comes from the fuzzy ratio and has no spans.
    reg().clearForTest();
    add("tools.journal", "Tools: Journal");
    const QList<RankedCommand> hits = reg().rankedSearch(QStringLiteral("jorunal"), SearchScope::All);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_TRUE(hits[0].spans.isEmpty());
    // Recomputes the ratio on the lower-case title without its area, with no cut-off, so the
    // expected value follows the library and is not a fixed number. It is used unchanged as the
    // match score and also picks the tier.
    const double bare = rapidfuzz::fuzz::WRatio(std::string("jorunal"), std::string("journal"), 0.0);
    EXPECT_DOUBLE_EQ(hits[0].score, command_search::tierOf(bare) * 1000 + bare);
}

// Each letter takes the first match after the one before: "aa" in "banana" gives 1 and 3, never 5.
// It is all or nothing, so "abd" in "abc" returns an empty list and not the two letters that were
// found.
TEST(SubsequenceSpans, GreedyLeftmostCaseBlind) {
    EXPECT_EQ(subsequenceSpans("AbC", "xaxbxc"), (QList<int>{1, 3, 5}));
    EXPECT_EQ(subsequenceSpans("aa", "banana"), (QList<int>{1, 3}));
    EXPECT_TRUE(subsequenceSpans("abd", "abc").isEmpty());
    EXPECT_TRUE(subsequenceSpans("", "abc").isEmpty());
}
