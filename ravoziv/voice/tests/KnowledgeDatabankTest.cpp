// The knowledge databank: the compiled-in facts and how questions find them (every content word
// in the title or aliases, ties to the shorter title), panel keys after normalisation, and the
// file: what it must hold to replace the compiled-in facts, the facts it drops, and the fallback.
#include <QFile>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/VoiceAssistant.h"

using namespace quorvane;

namespace {

// Returns the id rather than the index, so the table below does not depend on the order of the
// facts. A negative index means no match and becomes an empty string, which is how the rows write
// "nothing".
QString idFor(const QList<DatabankFact>& facts, const char* question) {
    const int at = KnowledgeDatabank::matchIndexPure(facts, QString::fromUtf8(question));
    return at < 0 ? QString() : facts.at(at).id;
}

} // namespace

TEST(KnowledgeDatabank, SeedFactsAndQuestions) {
    const QList<DatabankFact> seeds = KnowledgeDatabank::seedFacts();
    ASSERT_EQ(seeds.size(), 32);
    EXPECT_EQ(seeds.first().id, "dom");
    EXPECT_EQ(seeds.last().id, "how_paper");
    for (const DatabankFact& f : seeds) {
        EXPECT_FALSE(f.title.isEmpty()) << f.id.toStdString();
        EXPECT_FALSE(f.fact.isEmpty()) << f.id.toStdString();
        // Neither field is filled in the compiled-in facts, which is why a panel key finds nothing
        // until a file supplies one.
        EXPECT_TRUE(f.panelKey.isEmpty() && f.spoken.isEmpty()) << f.id.toStdString();
        // Each compiled-in fact is passed through the rail, so new wording that it would refuse
        // fails here with the fact's id.
        bool refused = false;
        VoiceAssistant::applyHonestyRail(f.fact, &refused);
        EXPECT_FALSE(refused) << "a fact the rail would refuse: " << f.id.toStdString();
    }
    // Index 21 is a fixed position: inserting or removing a fact ahead of it moves this check to
    // another one.
    EXPECT_EQ(seeds.at(21).aliases,
              (QStringList{"game film", "film room", "film", "watch myself", "review my session"}));
    EXPECT_TRUE(seeds.at(21).fact.contains(QStringLiteral("session — the book"))) << "the em dashes are kept";

    // The expected ids depend on all the facts together. A new title or alias can add a second
    // match for an existing question and change which one wins.
    const struct {
        const char* question;
        const char* id; // empty: nothing
    } rows[] = {
        {"footprint", "footprint"},
        {"depth ladder", "dom"},
        {"what is gamma exposure", "gex"},
        {"explain cumulative delta", "delta"},
        {"what is delta", "greeks"},  // both score, the shorter title wins
        {"value area", "value_area"}, // title "Value Area" beats the alias of "Volume Profile"
        {"the", ""},                  // stop words only
        {"what is it", ""},
        {"footprint imbalance", ""}, // no single fact holds both
        {"xyzzy frobnitz quux", ""},
        {"what is vwap", "vwap"},
        {"how do I arm", "how_arm"},
        {"tell me about the tape", "time_sales"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(idFor(seeds, r.question), QString::fromUtf8(r.id)) << r.question;
}

TEST(KnowledgeDatabank, FileReplacesOrFallsBack) {
    testkit::Sandbox sandbox;
    KnowledgeDatabank& bank = KnowledgeDatabank::instance();
    // Each call overwrites the same file and returns how many facts the bank holds afterwards, so
    // 32 means the compiled-in ones are in force.
    const auto load = [&](const QByteArray& bytes) {
        return bank.loadFromFile(sandbox.writeFile(QStringLiteral("databank.json"), bytes));
    };
    // None of the five loads from here on follows a successful one, so they show that the
    // compiled-in facts are in use, not what a bad file does to facts loaded earlier.
    EXPECT_EQ(load("[]"), 32) << "an empty array leaves the compiled-in facts";
    EXPECT_EQ(load(R"({"facts": []})"), 32);
    EXPECT_EQ(load("{not json"), 32);
    // The entry is complete, with a title and a fact, but it sits under a key other than "facts"
    // and so does not count.
    EXPECT_EQ(load(R"({"other": [{"title": "T", "fact": "F"}]})"), 32);
    EXPECT_EQ(bank.loadFromFile(sandbox.path("missing.json")), 32);

    // Six entries, of which three are usable: one lacks a fact, one lacks a title and one is not
    // an object. The others are kept even where an optional field has the wrong type.
    const int n = load(R"({"facts": [
        {"id": "panel_ticket", "title": "Ticket", "fact": "The order ticket.", "panelKey": "order_entry",
         "aliases": [7, "order slip", null], "spoken": "The ticket.", "common_trap": "Not armed."},
        {"id": "panel_other", "title": "Other Ticket", "fact": "Second.", "panelKey": "Order Entry"},
        {"id": "no_fact", "title": "Dropped"},
        {"id": "no_title", "fact": "Dropped too"},
        "not an object",
        {"id": "macro", "title": "Macro Dashboard", "fact": "Cross-asset board.", "panelKey": "macro", "aliases": "x"}
    ], "version": 3})");
    EXPECT_EQ(n, 3) << "a file with a usable fact replaces the compiled-in ones entirely";
    // "order_entry", "Order Entry" and "order-entry" normalise to the same key, so two facts in
    // the file compete for it and their order in the file decides.
    const DatabankFact* ticket = bank.factForPanelKey(QStringLiteral("order-entry"));
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(ticket->id, "panel_ticket") << "the first fact of a key answers it";
    // Compares pointers, so both spellings must reach the same stored fact and not merely an equal
    // one.
    EXPECT_EQ(bank.factForPanelKey(QStringLiteral("Order Entry")), ticket);
    EXPECT_EQ(ticket->aliases, QStringList{"order slip"}) << "only string aliases are kept";
    EXPECT_EQ(ticket->spoken, "The ticket.");
    EXPECT_EQ(ticket->commonTrap, "Not armed.");
    const DatabankFact* macro = bank.factForPanelKey(QStringLiteral("MACRO"));
    ASSERT_NE(macro, nullptr);
    EXPECT_TRUE(macro->aliases.isEmpty()) << "aliases of the wrong type read as none";
    // Normalising drops the dashes and leaves an empty key, which must find no fact.
    EXPECT_EQ(bank.factForPanelKey(QStringLiteral("--")), nullptr);
    // "explain" does not have to match; "order" and "slip" are both found in the ticket's alias.
    ASSERT_NE(bank.lookup(QStringLiteral("explain the order slip")), nullptr);
    EXPECT_EQ(bank.lookup(QStringLiteral("footprint")), nullptr) << "the compiled-in facts are gone with a file";
    EXPECT_EQ(KnowledgeDatabank::notFoundReply(), "I don't have information on that yet.");
    EXPECT_EQ(KnowledgeDatabank::normalizeKey(QStringLiteral("Liquidity Heatmap")), "liquidityheatmap");
    EXPECT_EQ(KnowledgeDatabank::normalizeKey(QStringLiteral("liquidity-heatmap")), "liquidityheatmap");

    // Without a file beside the executable the bank starts from the compiled-in facts.
    bank.resetForTest();
    EXPECT_EQ(bank.facts().size(), 32);
    EXPECT_EQ(bank.factForPanelKey(QStringLiteral("footprint")), nullptr) << "no compiled-in fact has a panel key";
    // The bank is one shared instance, so the facts loaded here must not be left for tests that
    // run later.
    bank.resetForTest();
}
