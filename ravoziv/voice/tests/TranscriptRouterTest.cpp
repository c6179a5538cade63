// The transcript router: the twenty-three spoken requests and their slots, normalisation, the
// edges of the symbol pattern and of fuzzy scoring (never a trade command), the threshold, the
// three signals and a router that outlives its engine.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "VoiceCommandFixture.h"
#include "voice/TranscriptRouter.h"
#include "voice/VoiceEngine.h"

using namespace quorvane;

namespace {

struct RouterRig {
    testkit::VoiceCommandScope scope;
    std::unique_ptr<VoiceEngine> engine = std::make_unique<VoiceEngine>();
    TranscriptRouter router{engine.get()};
    RouterRig() {
        engine->setSymbolUniverse(voicecommands::selfCheckUniverse());
        router.setFuzzyThreshold(82);
    }
};

} // namespace

TEST(TranscriptRouter, TheTwentyThreeRequests) {
    RouterRig rig;
    for (const voicecommands::RouteCheck& r : voicecommands::selfCheckRoutes()) {
        const TranscriptRouteResult res = rig.router.resolve(QString::fromUtf8(r.heard));
        const std::string why = std::string(r.heard) + " -> " + res.commandId.toStdString() + " key '" +
                                res.matchedPhrase.toStdString() + "' score " + std::to_string(res.score);
        if (!r.id) {
            EXPECT_FALSE(res.matched) << why;
            continue;
        }
        ASSERT_TRUE(res.matched) << why;
        EXPECT_EQ(res.commandId.toStdString(), r.id) << why;
        EXPECT_EQ(res.args.value("action").toString().toStdString(), r.action) << why;
        EXPECT_EQ(res.args.value("symbol").toString().toStdString(), r.symbol) << why;
        EXPECT_EQ(res.args.contains("symbol"), *r.symbol != 0) << why;
        EXPECT_EQ(res.args.value("timeframe").toString().toStdString(), r.timeframe) << why;
        EXPECT_EQ(res.args.contains("timeframe"), *r.timeframe != 0) << why;
        EXPECT_EQ(res.args.value("detached").toBool(), r.detached) << why;
    }
}

TEST(TranscriptRouter, NormalisationExactPatternAndFuzzyEdges) {
    EXPECT_EQ(TranscriptRouter::normalize("pull up the dom please"), "open dom");
    EXPECT_EQ(TranscriptRouter::normalize("show me the hourly chart for GC"), "open hourly chart gc");
    EXPECT_EQ(TranscriptRouter::normalize("Risk & Reward, now!"), "risk and reward");
    EXPECT_EQ(TranscriptRouter::normalize("open the watch list floating"), "open watchlist detached");
    EXPECT_EQ(TranscriptRouter::normalize("nasdaq's"), "nasdaq s");
    EXPECT_EQ(TranscriptRouter::normalize(QString::fromUtf8("caf\u00e9 heat map")), "caf heatmap");
    EXPECT_EQ(TranscriptRouter::normalize("uh um please"), "");

    RouterRig rig;
    TranscriptRouteResult r = rig.router.resolve("open watchlist");
    EXPECT_EQ(r.score, 100);
    EXPECT_EQ(r.matchedPhrase, "open watchlist");
    r = rig.router.resolve("open NQ watchlist");
    EXPECT_EQ(r.matchedPhrase, "open watchlist") << "won on the secondary score";
    EXPECT_EQ(r.score, 100);
    r = rig.router.resolve("save the workspace");
    EXPECT_EQ(r.normalized, "save workspace");
    EXPECT_EQ(r.matchedPhrase, "workspace save");
    r = rig.router.resolve("open NQ dom");
    EXPECT_EQ(r.matchedPhrase, "<default-panel>");
    EXPECT_FALSE(r.args.contains("detached"));
    r = rig.router.resolve("focus the NQ chart");
    EXPECT_EQ(r.args.value("action").toString(), "focus");
    EXPECT_EQ(r.commandId, "view.panel.chartCanvas");
    r = rig.router.resolve("the dow");
    EXPECT_EQ(r.args.value("symbol").toString(), "YM") << "the single word acts once 'the' is gone";
    r = rig.router.resolve("s and p five hundred chart");
    EXPECT_EQ(r.args.value("symbol").toString(), "ES");
    EXPECT_EQ(r.matchedPhrase, "<default-panel>") << "the longer alias goes first, nothing is left over";
    r = rig.router.resolve("daily");
    EXPECT_FALSE(r.matched);
    EXPECT_EQ(r.score, 0) << "a timeframe alone leaves nothing to score";
    r = rig.router.resolve("uh");
    EXPECT_FALSE(r.matched);
    EXPECT_EQ(r.normalized, "");

    // Trade commands: exact only, and only while enabled; fuzzy matching never fires one.
    r = rig.router.resolve("flatten all positions");
    EXPECT_FALSE(r.matched && r.commandId.startsWith("trade."));
    rig.engine->setTradeVerbsEnabled(true);
    r = rig.router.resolve("flatten all positions");
    EXPECT_TRUE(r.matched);
    EXPECT_EQ(r.commandId, "trade.flattenAll");
    EXPECT_EQ(r.args.value("action").toString(), "exec");
    for (const char* probe : {"flatten", "flatten all", "arm", "flatten the chart"}) {
        r = rig.router.resolve(QLatin1String(probe));
        EXPECT_FALSE(r.matched && rig.engine->isTradeCommandId(r.commandId))
            << probe << " -> " << r.commandId.toStdString();
    }
    r = rig.router.resolve("flatten");
    EXPECT_EQ(r.score, 100) << "the best candidate is the trade phrase, refused";
}

TEST(TranscriptRouter, ThresholdSignalsAndALostEngine) {
    RouterRig rig;
    rig.router.setFuzzyThreshold(120);
    EXPECT_EQ(rig.router.fuzzyThreshold(), 100);
    rig.router.setFuzzyThreshold(-5);
    EXPECT_EQ(rig.router.fuzzyThreshold(), 0);
    rig.router.setFuzzyThreshold(82);

    QSignalSpy commands(&rig.router, &TranscriptRouter::commandRecognized);
    QSignalSpy low(&rig.router, &TranscriptRouter::lowConfidence);
    QSignalSpy esc(&rig.router, &TranscriptRouter::escalateToLlm);
    rig.router.routeTranscript("open watchlist");
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.at(0).at(0).toString(), "view.panel.watchlist");
    rig.router.routeTranscript("asdf");
    rig.router.routeTranscript("uh");
    rig.router.routeTranscript("  What   is the Weather today ");
    ASSERT_EQ(low.size(), 2);
    EXPECT_EQ(low.at(1).at(0).toString(), "uh");
    ASSERT_EQ(esc.size(), 1);
    EXPECT_EQ(esc.at(0).at(0).toString(), "What is the Weather today") << "as heard, single-spaced";
    rig.router.routeTranscript("");
    EXPECT_EQ(low.size(), 3);
    EXPECT_EQ(low.at(2).at(0).toString(), "");

    rig.engine.reset();
    const TranscriptRouteResult gone = rig.router.resolve("open watchlist");
    EXPECT_FALSE(gone.matched);
    EXPECT_TRUE(gone.normalized.isEmpty());
    rig.router.routeTranscript("open watchlist");
    rig.router.routeTranscript("open");
    EXPECT_EQ(esc.size(), 2);
    EXPECT_EQ(low.size(), 4);
    EXPECT_EQ(commands.size(), 1);
}

// A sentence runs a command only when it is a phrase of the table whole (its words in any order):
// the nearest phrase to ordinary speech is no command, however near. A panel whose bracketed name
// is one word ("Oil & Energy Desk (sheet)") once took every request holding that word at a full
// token-set score; a title that starts with a word the synonyms rewrite is looked up as said.
TEST(TranscriptRouter, RunsOnlyAPhraseItHeardWhole) {
    QList<VoiceCommand> commands = voicecommands::selfCheckCommands();
    commands.append({"view.panel.oilSheet", "Macro: Toggle Oil & Energy Desk (sheet)", "Macro", ""});
    testkit::VoiceCommandScope scope(commands);
    VoiceEngine engine;
    engine.setSymbolUniverse(voicecommands::selfCheckUniverse());
    TranscriptRouter router(&engine);

    const TranscriptRouteResult cheat = router.resolve("show hotkey cheat sheet");
    EXPECT_TRUE(cheat.matched);
    EXPECT_EQ(cheat.commandId, "help.hotkeyCheatSheet") << cheat.matchedPhrase.toStdString();
    EXPECT_EQ(cheat.matchedPhrase, "show hotkey cheat sheet");
    EXPECT_EQ(router.resolve("open sheet").commandId, "view.panel.oilSheet");
    EXPECT_EQ(router.resolve("show the sheet").commandId, "view.panel.oilSheet") << "the synonym still serves";

    struct Near {
        const char* said;
        const char* nearest; // the command a fuzzy match would have run
    };
    const Near sentences[] = {
        {"close the door please", "view.panel.domV2"},
        {"open the spread sheet", "view.panel.oilSheet"},
        {"save the workspace for later", "workspace.save"},
        {"quit it", "file.quit"},
        {"file the quit notice", "file.quit"},
        {"pull up the net liquidity numbers", "view.panel.netLiquidity"},
        {"focus on the journal board meeting", "view.panel.journal"},
        {"close NQ watchlist tab", "view.panel.watchlist"},
    };
    for (const Near& s : sentences) {
        const TranscriptRouteResult r = router.resolve(QString::fromUtf8(s.said));
        EXPECT_FALSE(r.matched) << s.said << " ran " << r.commandId.toStdString() << " by '"
                                << r.matchedPhrase.toStdString() << "' at " << r.score << " (nearest " << s.nearest
                                << ")";
    }
    // The same words in another order are the phrase.
    EXPECT_EQ(router.resolve("save workspace").commandId, "workspace.save");
    EXPECT_EQ(router.resolve("quit file").commandId, "file.quit");
}

// A title that holds a word the router takes for filler ("Go to Symbol", "Reset to defaults") is a
// phrase as it was said: without the filler it matched no phrase and the command had no voice.
TEST(TranscriptRouter, APhraseHoldingAFillerWordIsHeardAsSaid) {
    QList<VoiceCommand> commands = voicecommands::selfCheckCommands();
    commands.append({"workspace.reset", "Workspace: Reset to defaults", "Workspace", ""});
    commands.append({"chart.copySnapshot", "Chart: Copy Snapshot to Clipboard", "Chart", ""});
    testkit::VoiceCommandScope scope(commands);
    VoiceEngine engine;
    engine.setSymbolUniverse(voicecommands::selfCheckUniverse());
    TranscriptRouter router(&engine);
    const struct {
        const char* said;
        const char* command;
    } cases[] = {
        {"go to symbol", "nav.symbolSwitcher"},
        {"Go to symbol.", "nav.symbolSwitcher"},
        {"workspace reset to defaults", "workspace.reset"},
        {"reset to defaults", "workspace.reset"},
        {"copy snapshot to clipboard", "chart.copySnapshot"},
    };
    for (const auto& c : cases) {
        const TranscriptRouteResult r = router.resolve(QString::fromUtf8(c.said));
        EXPECT_TRUE(r.matched) << c.said;
        EXPECT_EQ(r.commandId.toStdString(), c.command) << c.said;
    }
}

// Words the recogniser hears for one another: a request holding the word heard for another
// ("dollar" for "dom", "bonds" and "pound" for each other) that is another command with the other
// word names it, so the voice desk asks for a yes before running it; the word it is heard for
// runs as it is, and a sentence stays no command. Where the words as heard reach a command only
// by scoring and the other reading is the symbol pattern ("open NQ dollar" for "open NQ dom"),
// the yes is asked for the other reading: a trader who said "open NQ dom" is asked about the NQ
// ladder, not about the dollar panel.
TEST(TranscriptRouter, NearPairsNameWhatTheTraderMayHaveSaid) {
    QList<VoiceCommand> commands = voicecommands::selfCheckCommands();
    commands.append({"view.panel.dollarIndexAff", "Macro: Toggle Dollar (Advanced)", "Macro", ""});
    testkit::VoiceCommandScope scope(commands);
    VoiceEngine engine;
    engine.setSymbolUniverse(voicecommands::selfCheckUniverse());
    TranscriptRouter router(&engine);
    const struct {
        const char* said;
        const char* command; // "" when none
        const char* soundsLike;
    } cases[] = {
        {"open NQ dollar", "view.panel.domV2", "open nq dollar"},
        {"NQ dollar", "view.panel.dollarIndexAff", "nq dom"}, // both readings are phrases: the heard one is asked
        {"dollar", "view.panel.dollarIndexAff", "dom"},
        {"close dollar", "view.panel.dollarIndexAff", "close dom"},
        {"open NQ dom", "view.panel.domV2", ""},
        {"open pound chart", "view.panel.chartCanvas", "open bonds chart"},
        {"open bonds chart", "view.panel.chartCanvas", "open pound chart"},
        {"open watchlist", "view.panel.watchlist", ""},
        {"the dollar is strong this morning", "", ""},
    };
    for (const auto& c : cases) {
        const TranscriptRouteResult r = router.resolve(QString::fromUtf8(c.said));
        EXPECT_EQ(r.matched, *c.command != 0) << c.said;
        EXPECT_EQ(r.commandId.toStdString(), c.command) << c.said;
        EXPECT_EQ(r.soundsLike.toStdString(), c.soundsLike) << c.said;
        EXPECT_EQ(r.waitsForYes(), *c.soundsLike != 0 || QString::fromUtf8(c.said).startsWith("close")) << c.said;
    }
}
