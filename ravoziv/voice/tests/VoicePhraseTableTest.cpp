// The voice phrase table: title cleaning, the forms each command contributes, symbol and chart
// timeframe phrases, trade commands kept out until enabled (by the one trade rule), collisions,
// the universe's normalisation, the hot words, the spoken aliases and the absent grammar engine.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "VoiceCommandFixture.h"
#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"

using namespace quorvane;

namespace {

// Members are built in the order they are declared, so the command scope is in place before the
// engine exists and outlives it on the way out. Swapping the two would let the engine be built
// before its commands are set. Both constructors give the engine the same symbol list, so tests
// that pass their own commands still get symbol phrases.
struct Engine {
    testkit::VoiceCommandScope scope;
    VoiceEngine engine;
    Engine() { engine.setSymbolUniverse(voicecommands::selfCheckUniverse()); }
    Engine(QList<VoiceCommand> commands) : scope(std::move(commands)) {
        engine.setSymbolUniverse(voicecommands::selfCheckUniverse());
    }
};

// Drops the success flag of resolvePhrase and hands back only the id, so an unknown phrase shows
// up as an empty string and one comparison covers both outcomes. The args pointer may be left out
// when only the id matters.
QString idOf(const VoiceEngine& engine, const char* phrase, QVariantMap* args = nullptr) {
    QString id;
    engine.resolvePhrase(QString::fromUtf8(phrase), &id, args);
    return id;
}

} // namespace

// Each row pins one cleaning step or its limit. "View: Toggle DOM V2 (Multi-lane depth ladder)"
// loses its prefix, its verb, its version and its bracket and ends as "dom". A droppable word
// survives when nothing else is left: "Risk & Sizing Panel" loses "panel", but "Panel" alone stays
// "panel" and "Toggle" stays "toggle". Only a title that is all brackets, or empty, gives an empty
// phrase.
TEST(VoicePhraseTable, CleansTitlesAsATraderSaysThem) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"View: Toggle Watchlist", "watchlist"},
        {"View: Toggle Chart V3", "chart"},
        {"View: Toggle DOM V2 (Multi-lane depth ladder)", "dom"},
        {"Workspace: Save", "save"},
        {"Help: Show Hotkey Cheat Sheet", "show hotkey cheat sheet"},
        {"Navigate: Go to Symbol\u2026", "go to symbol"},
        {"Macro: Toggle Net Liquidity (Fed B/S \u2212 TGA \u2212 RRP)", "net liquidity"},
        {"Risk & Sizing Panel", "risk and sizing"},
        {"Panel", "panel"},
        {"View: v Levels 2024", "v levels"},
        {"TOGGLE  GEX", "gex"},
        {"Toggle", "toggle"},
        {"(all brackets)", ""},
        {"", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(VoiceEngine::cleanPhrase(QString::fromUtf8(r.in)).toStdString(), r.out) << r.in;
}

// Runs against the default command list of the fixture, so changes to that list can move the
// expectations here, above all the phrase count at the end.
TEST(VoicePhraseTable, FormsOfPanelsAndOtherCommands) {
    Engine e;
    const auto& table = e.engine.phraseTable();
    for (const char* p : {"watchlist", "open watchlist", "close watchlist", "focus journal board", "net liquidity",
                          "workspace save", "file quit", "show hotkey cheat sheet", "help show hotkey cheat sheet",
                          "go to symbol", "navigation go to symbol", "open order entry", "nq dom", "es watchlist"})
        EXPECT_TRUE(table.contains(QLatin1String(p))) << p;
    // A command that is not a panel and has a one-word name is reachable only with its category:
    // "workspace save" and "file quit" are in the table, bare "save" and "quit" are not. The trade
    // phrases are missing because nothing here has enabled trade verbs, which also pins that they
    // start disabled.
    for (const char* p : {"quit", "save", "flatten all positions", "trade flatten all positions", "trade arm"})
        EXPECT_FALSE(table.contains(QLatin1String(p))) << p;

    // The ladder's bracket has four words: no alias, only the six forms of its title.
    QStringList dom;
    // Phrases that carry a symbol, such as "nq dom", also lead to this command, so they are
    // filtered out to leave just the forms made from the title.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it->commandId == QLatin1String("view.panel.domV2") && !it->args.contains(QStringLiteral("symbol")))
            dom << it.key();
    // Sorted so that the comparison does not depend on the order in which the table is walked.
    dom.sort();
    EXPECT_EQ(dom,
              QStringList({"close dom", "dom", "focus dom", "open dom", "open dom detached", "open dom floating"}));

    // One map is reused for the look-ups below, so these checks also need each look-up to replace
    // what the last one left: "close dom" must not keep the detached flag that "open dom floating"
    // set.
    QVariantMap args;
    EXPECT_EQ(idOf(e.engine, "open dom floating", &args), "view.panel.domV2");
    EXPECT_EQ(args.value("detached").toBool(), true);
    EXPECT_EQ(args.value("action").toString(), "open");
    EXPECT_EQ(idOf(e.engine, "close dom", &args), "view.panel.domV2");
    EXPECT_EQ(args.value("action").toString(), "close");
    // A missing key also converts to false, so this holds whether the form stores the flag as
    // false or leaves it out.
    EXPECT_EQ(args.value("detached").toBool(), false);
    EXPECT_EQ(idOf(e.engine, "focus journal board", &args), "view.panel.journal");
    EXPECT_EQ(args.value("action").toString(), "focus");
    EXPECT_EQ(idOf(e.engine, "workspace save", &args), "workspace.save");
    EXPECT_EQ(args.value("action").toString(), "exec");
    EXPECT_EQ(idOf(e.engine, "nq dom", &args), "view.panel.domV2");
    // The phrase is spoken in lower case, but the argument carries the symbol as the universe
    // spells it.
    EXPECT_EQ(args.value("symbol").toString(), "NQ");
    EXPECT_EQ(idOf(e.engine, "chart es one minute", &args), "view.panel.chartCanvas");
    EXPECT_EQ(args.value("symbol").toString(), "ES");
    EXPECT_EQ(args.value("timeframe").toString(), "1m");
    EXPECT_EQ(idOf(e.engine, "chart nq weekly", &args), "view.panel.chartCanvas");
    EXPECT_EQ(args.value("timeframe").toString(), "1w");
    // Look-up ignores case and surplus spaces, so callers need not tidy the text first.
    EXPECT_EQ(idOf(e.engine, "  Open   Watchlist "), "view.panel.watchlist");
    EXPECT_EQ(idOf(e.engine, "open the watchlist"), "") << "fillers are the router's";
    EXPECT_EQ(idOf(e.engine, "destroy the terminal"), "");
    EXPECT_TRUE(e.engine.collisions().isEmpty()) << e.engine.collisions().join("; ").toStdString();
    // One phrase per symbol and panel (six panels), and eight chart timeframes per symbol.
    int symbolPhrases = 0;
    // The bool from contains adds 0 or 1, which makes the sum a count of phrases with a symbol.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        symbolPhrases += it->args.contains(QStringLiteral("symbol"));
    // With eleven symbols this is 66 panel phrases plus 88 chart phrases, 154 in all. A new panel
    // in the fixture, a new symbol or a new timeframe changes the total.
    EXPECT_EQ(symbolPhrases, 11 * 6 + 11 * 8);
}

TEST(VoicePhraseTable, TitleAliasesFromBrackets) {
    // Bracket text is split at the slashes and each piece is judged alone, so the four-word piece
    // is dropped while "depth" and "tape" beside it stay. The second title has two bracket groups,
    // and both contribute aliases.
    Engine e({{"view.panel.book", "View: Toggle Order Book (Depth / Tape / A B C D)", "View", ""},
              {"view.panel.gex", "GEX (Gamma) (Dealer Gamma Levels / GEX)", "View", ""}});
    const auto& table = e.engine.phraseTable();
    for (const char* p : {"order book", "depth", "open depth", "tape", "open tape", "gex", "gamma", "open gamma",
                          "dealer gamma levels", "open dealer gamma levels"})
        EXPECT_TRUE(table.contains(QLatin1String(p))) << p;
    EXPECT_FALSE(table.contains(QStringLiteral("a b c d"))) << "four words is not an alias";
    // Aliases do get the "open" form, as checked above, but not the detached one, which keeps the
    // table smaller.
    EXPECT_FALSE(table.contains(QStringLiteral("open depth detached"))) << "detached forms are the title's only";
}

TEST(VoicePhraseTable, ABracketPieceOfOneLetterIsNoAlias) {
    // The piece "S-1" must not leave a bare "s" behind, since a single letter is too easily heard
    // by chance. Digits inside a word are kept, so "424B4" and "DEFM14A" still become aliases.
    Engine e({{"view.panel.menu.ipo", "&IPO / M&A Pipeline (S-1 / 424B4 / DEFM14A)", "Panels", ""}});
    const auto& table = e.engine.phraseTable();
    EXPECT_TRUE(table.contains(QStringLiteral("defm14a")));
    EXPECT_TRUE(table.contains(QStringLiteral("open 424b4")));
    for (const char* p : {"s", "open s", "close s"})
        EXPECT_FALSE(table.contains(QLatin1String(p))) << p;
}

TEST(VoicePhraseTable, TradeCommandsOnlyWhileEnabledByTheOneRule) {
    // Each row probes a different edge of the rule. "Trade.Upper" sits in category Misc, so the
    // category alone does not decide and the id's case does not matter. "ladder.arm" counts as
    // trading while "desk.armchair" does not, so "arm" has to be a whole word. The order entry
    // panel only opens a view and stays available.
    Engine e({{"trade.flattenAll", "Trade: FLATTEN ALL positions (emergency close)", "Trade", ""},
              {"Trade.Upper", "Trade: Shout", "Misc", ""},
              {"desk.orderTicket", "Desk: Send Order Ticket", "Desk", ""},
              {"risk.flattenEverything", "Risk: Kill Switch", "Risk", ""},
              {"ladder.arm", "Ladder: Live Gate", "Ladder", ""},
              {"desk.armchair", "Desk: Armchair View", "Desk", ""},
              {"view.panel.orderEntry", "View: Toggle Order Entry", "View", ""},
              {"view.panel.tradeLog", "View: Trade Log", "trade", ""}});
    // Lists each command that owns at least one phrase, once and sorted. It asks for the table
    // afresh on every call, and that request rebuilds a stale table, so the checks below need no
    // explicit rebuild after the switch is flipped.
    const auto traded = [&] {
        QStringList ids;
        for (const auto& b : e.engine.phraseTable())
            if (!ids.contains(b.commandId))
                ids << b.commandId;
        ids.sort();
        return ids;
    };
    EXPECT_EQ(traded(), QStringList({"desk.armchair", "view.panel.orderEntry"}));
    // The table was built by the call just above; asking before it would find the engine stale.
    EXPECT_TRUE(e.engine.isStale() == false);
    e.engine.setTradeVerbsEnabled(true);
    EXPECT_TRUE(e.engine.isStale());
    // All eight commands have phrases now, the six trade ones included.
    EXPECT_EQ(traded().size(), 8);
    QVariantMap args;
    EXPECT_EQ(idOf(e.engine, "flatten all positions", &args), "trade.flattenAll");
    EXPECT_EQ(args.value("action").toString(), "exec");
    EXPECT_EQ(idOf(e.engine, "trade flatten all positions"), "trade.flattenAll");
    e.engine.setTradeVerbsEnabled(false);
    EXPECT_EQ(traded(), QStringList({"desk.armchair", "view.panel.orderEntry"}));
    // Trade verbs are off again at this point, yet the rule still names these ids: what counts as
    // a trade command does not depend on whether trading by voice is enabled.
    for (const char* id :
         {"view.panel.tradeLog", "Trade.Upper", "desk.orderTicket", "risk.flattenEverything", "ladder.arm"})
        EXPECT_TRUE(e.engine.isTradeCommandId(QLatin1String(id))) << id;
    // "view.panel.flatten" is not in the command list above, so the rule can answer from an id
    // alone. It also shows that a panel id may contain a trading word without counting as a trade,
    // unlike "risk.flattenEverything".
    for (const char* id : {"desk.armchair", "view.panel.orderEntry", "view.panel.flatten"})
        EXPECT_FALSE(e.engine.isTradeCommandId(QLatin1String(id))) << id;
}

// A phrase two commands would say names each of them with its category before it; the first in
// display order keeps the bare phrase too, and every form of the other one stays its own.
TEST(VoicePhraseTable, ASharedPhraseGetsEachCommandsCategory) {
    // Display order is not the order of this list: gexTable is written first, yet fedTable keeps
    // the bare "table", and ecbTable, written last, keeps "hicp" ahead of fedTable.
    Engine e({{"view.panel.gexTable", "View: Toggle Gamma Levels (Table)", "Options", ""},
              {"view.panel.fedTable", "View: Toggle Fed Balance (Table / HICP)", "Macro", ""},
              {"view.panel.ecbTable", "View: Toggle ECB Watch (HICP)", "Europe", ""}});
    // A shared phrase that the category can tell apart is not reported as a collision.
    EXPECT_TRUE(e.engine.collisions().isEmpty()) << e.engine.collisions().join("; ").toStdString();
    EXPECT_EQ(idOf(e.engine, "table"), "view.panel.fedTable") << "the first in display order keeps the bare phrase";
    EXPECT_EQ(idOf(e.engine, "macro table"), "view.panel.fedTable");
    EXPECT_EQ(idOf(e.engine, "options table"), "view.panel.gexTable");
    EXPECT_EQ(idOf(e.engine, "open options table"), "view.panel.gexTable") << "after the verb";
    EXPECT_EQ(idOf(e.engine, "open macro table"), "view.panel.fedTable");
    EXPECT_EQ(idOf(e.engine, "hicp"), "view.panel.ecbTable");
    EXPECT_EQ(idOf(e.engine, "europe hicp"), "view.panel.ecbTable");
    EXPECT_EQ(idOf(e.engine, "macro hicp"), "view.panel.fedTable");
    EXPECT_EQ(idOf(e.engine, "gamma levels"), "view.panel.gexTable") << "titles that differ stay as they are";

    // One title twice: the later panel takes the name in its brackets; commands of one category
    // and one name take what their titles say before the colon.
    Engine twice({{"view.panel.cpFin", "View: Toggle CP Rate (Fin)", "Liquidity", ""},
                  {"view.panel.cpNonfin", "View: Toggle CP Rate (Nonfin)", "Liquidity", ""},
                  {"panel.dom.gex", "DOM: Toggle gamma (GEX) overlay", "Panel", ""},
                  {"panel.tpo.gex", "TPO: Toggle gamma (GEX) overlay", "Panel", ""}});
    EXPECT_TRUE(twice.engine.collisions().isEmpty()) << twice.engine.collisions().join("; ").toStdString();
    EXPECT_EQ(idOf(twice.engine, "cp rate"), "view.panel.cpFin");
    // Both titles clean to "cp rate" and both commands are in Liquidity, so the category cannot
    // separate them. The later one is told apart by its bracket word placed after the name, and
    // the verb forms follow suit.
    EXPECT_EQ(idOf(twice.engine, "open cp rate nonfin"), "view.panel.cpNonfin");
    EXPECT_EQ(idOf(twice.engine, "close cp rate nonfin"), "view.panel.cpNonfin");
    // Here name, bracket and category are all the same, which leaves only the text before the
    // colon, "DOM" or "TPO", to go in front of the name.
    EXPECT_EQ(idOf(twice.engine, "dom gamma"), "panel.dom.gex");
    EXPECT_EQ(idOf(twice.engine, "tpo gamma"), "panel.tpo.gex");
}

TEST(VoicePhraseTable, CollisionsKeepTheFirstAndWarnOnce) {
    // Static because a message handler is a plain function pointer, so the lambda cannot capture a
    // local. It is set back to zero on the next line because a static keeps its value if the test
    // runs again in the same process.
    static int warnings = 0;
    warnings = 0;
    // Installed before the engine is made so that warnings from the first table build are counted.
    // The handler is global to the process and passes nothing on, so the previous one is kept and
    // put back at the end.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            // Tied to the opening words of the engine's warning; rewording that message would
            // leave the count at zero.
            if (type == QtWarningMsg && m.startsWith(QLatin1String("voice: phrase collision")))
                ++warnings;
        });
    // Two commands of one title and one category: nothing tells them apart.
    Engine e({{"desk.alpha", "Desk: Reset Blotter", "Desk", ""}, {"desk.beta", "Desk: Reset Blotter", "Desk", ""}});
    EXPECT_EQ(idOf(e.engine, "reset blotter"), "desk.alpha") << "the first in display order keeps it";
    ASSERT_FALSE(e.engine.collisions().isEmpty());
    // Adding the category does not help here, as both commands would say "desk reset blotter". The
    // entry names the phrase, then the command that keeps it, then the one that loses it.
    EXPECT_EQ(e.engine.collisions().first(), "'desk reset blotter': desk.alpha shadows desk.beta");
    const int first = warnings;
    EXPECT_GT(first, 0);
    const qsizetype count = e.engine.collisions().size();
    // Forces a second build with nothing changed. The collision list must come out the same size
    // rather than doubled, while the warnings already given are remembered across builds.
    e.engine.rebuildPhraseTable();
    EXPECT_EQ(e.engine.collisions().size(), count) << "the list is refilled";
    EXPECT_EQ(warnings, first) << "no second warning for the same text";
    qInstallMessageHandler(previous);
}

// A desk's table is every symbol with every panel: thousands of phrases. Those that say the
// same thing hold one argument map between them rather than a map of their own each, and a
// look-up still hands back its own values.
TEST(VoicePhraseTable, PhrasesOfOneMeaningShareOneArgumentMap) {
    Engine e;
    const auto& table = e.engine.phraseTable();
    // Returns a copy, which does not disturb the test: copying a QVariantMap shares its data until
    // one side is changed, so two copies still reveal whether the table's maps are one. A missing
    // phrase is reported as a failure and gives an empty map, so the end iterator is not
    // dereferenced.
    const auto argsOf = [&table](const char* phrase) {
        const auto it = table.constFind(QLatin1String(phrase));
        EXPECT_NE(it, table.constEnd()) << phrase;
        return it == table.constEnd() ? QVariantMap() : it->args;
    };
    const struct {
        const char* a;
        const char* b;
    } alike[] = {
        {"nq dom", "nq watchlist"},         {"es dom", "es journal board"},
        {"dom", "open watchlist"},          {"open dom detached", "open watchlist floating"},
        {"close dom", "close watchlist"},   {"focus dom", "focus journal board"},
        {"workspace save", "file quit"},
    };
    // The pairs belong to different commands, so sharing goes by the arguments and not by the
    // command. "dom" matches "open watchlist" because a bare panel name means open, and "detached"
    // matches "floating" because both set the same flag.
    for (const auto& r : alike)
        EXPECT_TRUE(argsOf(r.a).isSharedWith(argsOf(r.b))) << r.a << " / " << r.b;
    // A different symbol is a different meaning, so these two must not share.
    EXPECT_FALSE(argsOf("nq dom").isSharedWith(argsOf("es dom")));
    EXPECT_EQ(argsOf("es dom").value("symbol").toString(), "ES");
    EXPECT_EQ(argsOf("nq watchlist").value("symbol").toString(), "NQ");

    QVariantMap mine;
    ASSERT_EQ(idOf(e.engine, "nq dom", &mine), "view.panel.domV2");
    // Writing to a shared map detaches it first, so only the caller's copy becomes ES. The table's
    // map, which "nq watchlist" also uses, must still say NQ.
    mine.insert(QStringLiteral("symbol"), QStringLiteral("ES"));
    EXPECT_EQ(argsOf("nq watchlist").value("symbol").toString(), "NQ") << "a caller's change stays its own";
}

TEST(VoicePhraseTable, UniverseAndStaleness) {
    testkit::VoiceCommandScope scope;
    VoiceEngine engine;
    EXPECT_TRUE(engine.isStale());
    // Four entries come down to two: " es" is trimmed and put in capitals, "ES" is then a
    // duplicate, and the empty string is dropped. The first appearance sets the order.
    engine.setSymbolUniverse({" es", "ES", "nq", ""});
    EXPECT_EQ(engine.symbolUniverse(), QStringList({"ES", "NQ"}));
    engine.ensurePhraseTableBuilt();
    EXPECT_FALSE(engine.isStale());
    // Compared after normalising, so a list that means the same does not cost a rebuild.
    engine.setSymbolUniverse({"ES", "NQ"});
    EXPECT_FALSE(engine.isStale()) << "the same list leaves it built";
    // The flag is already off, so setting it to off again must not discard the table either.
    engine.setTradeVerbsEnabled(false);
    EXPECT_FALSE(engine.isStale());
    engine.setSymbolUniverse({});
    EXPECT_TRUE(engine.isStale());
    // Reading the table rebuilds it with the empty universe, which has to remove the symbol
    // phrases of the earlier build.
    for (const auto& b : engine.phraseTable())
        EXPECT_FALSE(b.args.contains(QStringLiteral("symbol")));

    // A second command list for the engine made after it, this time without a chart. Timeframe
    // phrases belong to the chart command, so none may appear, while the plain symbol and panel
    // pair still does.
    testkit::VoiceCommandScope noChart({{"view.panel.watchlist", "View: Toggle Watchlist", "View", ""}});
    VoiceEngine plain;
    plain.setSymbolUniverse({"ES"});
    for (const auto& b : plain.phraseTable())
        EXPECT_FALSE(b.args.contains(QStringLiteral("timeframe")));
    EXPECT_TRUE(plain.phraseTable().contains(QStringLiteral("es watchlist")));

    // Out-of-range values are clamped to 0 to 1 rather than refused: 1.7 becomes 1.0 and -0.2
    // becomes 0.0.
    engine.setConfidenceThreshold(1.7);
    EXPECT_EQ(engine.confidenceThreshold(), 1.0);
    engine.setConfidenceThreshold(-0.2);
    EXPECT_EQ(engine.confidenceThreshold(), 0.0);
    // NaN slips through ordinary range comparisons, and once stored it would equal nothing, so the
    // check that follows would fail.
    engine.setConfidenceThreshold(std::nan(""));
    EXPECT_EQ(engine.confidenceThreshold(), 0.0);
}

TEST(VoicePhraseTable, AliasesTimeframesAndHotWords) {
    const auto& aliases = VoiceEngine::symbolAliases();
    // This count is used again in the hot word total below; adding an alias means changing both.
    EXPECT_EQ(aliases.size(), 42);
    const struct {
        const char* phrase;
        const char* symbol;
    } rows[] = {{"nasdaq", "NQ"},    {"the nasdaq", "NQ"}, {"mass that's", "NQ"}, {"s and p five hundred", "ES"},
                {"spooz", "ES"},     {"e s", "ES"},        {"the dow", "YM"},     {"r t y", "RTY"},
                {"crude oil", "CL"}, {"g c", "GC"},        {"silver", "SI"},      {"the long bond", "ZB"},
                {"ten years", "ZN"}, {"euro", "6E"},       {"pound", "6B"},       {"yen", "6J"},
                {"q q q", "QQQ"},    {"s p y", "SPY"}};
    // A phrase that is not an alias yields an empty string here, so a missing row fails with a
    // readable difference.
    for (const auto& r : rows)
        EXPECT_EQ(aliases.value(QLatin1String(r.phrase)).toStdString(), r.symbol) << r.phrase;
    // Key look-up is case-sensitive, so a key with a capital letter would not be found from
    // lower-case speech.
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it)
        EXPECT_EQ(it.key(), it.key().toLower());

    const auto frames = VoiceEngine::spokenTimeframes();
    // Stops the test here on a wrong size, because first and last must not be called on an empty
    // list.
    ASSERT_EQ(frames.size(), 8);
    EXPECT_EQ(frames.first(), qMakePair(QStringLiteral("one minute"), QStringLiteral("1m")));
    EXPECT_EQ(frames.last(), qMakePair(QStringLiteral("weekly"), QStringLiteral("1w")));

    VoiceEngine engine;
    engine.setSymbolUniverse({"ES", "nq", "ES"});
    const QStringList words = engine.hotwordPhrases();
    // Symbols lead the list, without the duplicate ES and in lower case, although the universe
    // itself holds them in capitals.
    EXPECT_EQ(words.mid(0, 2), QStringList({"es", "nq"}));
    // Two symbols, the 42 aliases, 14 further words and the eight timeframes make 66. The
    // timeframes close the list, which is why the last word is "weekly".
    EXPECT_EQ(words.size(), 2 + 42 + 14 + 8);
    // Present although trade verbs are not enabled on this engine: the hot words do not follow
    // that switch.
    EXPECT_TRUE(words.contains("flatten"));
    EXPECT_TRUE(words.contains("four hour"));
    EXPECT_EQ(words.last(), "weekly");
}

TEST(VoicePhraseTable, TheGrammarRecogniserIsAbsentHere) {
    VoiceEngine engine;
    QSignalSpy states(&engine, &VoiceEngine::stateChanged);
    EXPECT_EQ(engine.state(), VoiceEngine::Idle);
    QString why;
    // The probe gives its reason through the pointer and leaves the state alone; it is
    // beginListening below that moves the engine to the failed state.
    EXPECT_FALSE(engine.probeSapiGrammar(&why));
    EXPECT_EQ(why, "SAPI is Windows-only");
    EXPECT_EQ(engine.state(), VoiceEngine::Idle) << "probing never starts listening";
    EXPECT_FALSE(engine.sapiGrammarReady());
    EXPECT_FALSE(engine.beginListening());
    EXPECT_FALSE(engine.beginListening());
    // Two failed starts give one signal, as the second finds the state already at 3. The assert
    // also protects the access to the first signal on the next line.
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.at(0).at(0).toInt(), 3);
    EXPECT_EQ(engine.lastError(), "SAPI is Windows-only");
    engine.endListening();
    EXPECT_EQ(states.size(), 1) << "from state 3 nothing is emitted";
    EXPECT_EQ(engine.state(), 3);
}

// What the recogniser is told to listen for: every phrase of the table, except that a symbol
// before a panel other than the chart and the ladder comes only after its verb (the bare pairs
// are thousands of short phrases that ordinary speech fell onto); the router still places the
// bare pair, and tickers are written in capitals for the recogniser to spell.
TEST(VoicePhraseTable, TheRecogniserHearsASymbolBeforeAnyOtherPanelAfterItsVerb) {
    Engine e;
    // A separate list drawn up for the recogniser, so leaving a phrase out here does not remove it
    // from the phrase table.
    const QStringList heard = e.engine.recognitionPhrases();
    for (const char* kept : {"hey quorvane", "open watchlist", "net liquidity", "ES dom", "open ES dom",
                             "chart ES one minute", "open ES net liquidity", "focus NQ watchlist", "yes"})
        EXPECT_TRUE(heard.contains(QString::fromUtf8(kept))) << kept;
    // The lower-case spelling is checked as well, so that a bare pair cannot get in merely by
    // missing the change to capitals.
    for (const char* left : {"ES net liquidity", "NQ watchlist", "es net liquidity"})
        EXPECT_FALSE(heard.contains(QString::fromUtf8(left))) << left;
    // The pair left out of the recogniser's list still resolves, which keeps it usable when the
    // words arrive some other way.
    EXPECT_EQ(idOf(e.engine, "es net liquidity"), "view.panel.netLiquidity");
}
