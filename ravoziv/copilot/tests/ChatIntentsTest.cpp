// The chat intents' vocabulary as tables: edit distance within a bound, forecast phrasing and
// typos, the instrument a request names (aliases, the universe, capitals, the word after "for",
// "on", "of"), topic routing with its tolerances, overview cues, the correlated baskets by complex
// and the board for an instrument with the forecast preference.
#include <gtest/gtest.h>

#include "copilot/ChatIntents.h"
#include "core/WorkspacePresets.h"

using namespace quorvane;
using namespace quorvane::chatintents;

// The bound is inclusive: "kitten" to "sitting" takes three edits, so it passes at 3 and fails at
// 2. Against an empty string the distance is the other's length, hence "abc" needs 3. A bound of 0
// asks for equality, and case counts as a difference, so "Oil" does not match "oil".
TEST(ChatIntents, EditDistanceWithinABound) {
    const struct {
        const char *a, *b;
        int k;
        bool within;
    } rows[] = {{"forcast", "forecast", 2, true},
                {"footprint", "forecast", 2, false},
                {"", "abc", 3, true},
                {"", "abc", 2, false},
                {"abc", "", 3, true},
                {"crud", "crude", 1, true},
                {"oils", "oil", 0, false},
                {"oil", "oil", 0, true},
                {"Oil", "oil", 0, false},
                {"premarket", "pre-market", 2, true},
                {"kitten", "sitting", 3, true},
                {"kitten", "sitting", 2, false}};
    for (const auto& r : rows)
        EXPECT_EQ(levenshteinWithin(QString::fromUtf8(r.a), QString::fromUtf8(r.b), r.k), r.within)
            << r.a << " / " << r.b << " within " << r.k;
}

// Phrasing is matched whatever its case, and typos must survive: "forcast" is one edit from
// "forecast", while the swapped letters in "anaylsis" make it two plain edits from "analysis".
TEST(ChatIntents, ForecastRequests) {
    for (const char* yes : {"give me a forcast for XLK", "forecast ES", "what's the analyis on NQ", "outlok for gold",
                            "set me up on CL", "where is it going", "anaylsis on NQ", "BREAK IT DOWN", "my setup"})
        EXPECT_TRUE(isForecastIntent(QString::fromUtf8(yes))) << yes;
    // Naming an instrument is not enough to ask for a forecast, and neither is a bare topic word
    // such as "rates", which topic routing handles instead.
    for (const char* no :
         {"how's ES looking", "price of NQ", "open the GEX panel", "what is a footprint", "sets", "rates"})
        EXPECT_FALSE(isForecastIntent(QString::fromUtf8(no))) << no;
}

// A symbol of the universe is found in lower case too, and of two the later one is expected here:
// "es and nq" gives NQ. A word outside both tables has to look like a ticker: "AAPL2" does, but
// mixed-case "Aapl" and seven-letter "TOOLONG" give an empty result.
TEST(ChatIntents, TheInstrumentARequestNames) {
    const QHash<QString, QString> aliases = {{"crude", "CL"}, {"nasdaq", "NQ"}};
    const QStringList universe = {"ES", "NQ", "CL", "GC", "XLK"};
    const struct {
        const char* text;
        const char* symbol;
    } rows[] = {{"what's the outlook for crude", "CL"},
                {"anaylsis on NQ", "NQ"},
                {"SET ME UP ON THE ES", "THE"},
                {"set me up", ""},
                {"es and nq", "NQ"},
                {"es and nq for gc", "GC"},
                {"look at nasdaq of xlk", "XLK"},
                {"AAPL2 ok", "AAPL2"},
                {"Aapl", ""},
                {"TOOLONG word", ""}};
    // QString treats null and empty as equal, so the rows without a symbol accept either.
    for (const auto& r : rows)
        EXPECT_EQ(extractForecastSymbol(QString::fromUtf8(r.text), aliases, universe), QString::fromUtf8(r.symbol))
            << r.text;
}

// Tolerance differs by word: "crud" reaches "crude" by one edit, yet "oils", just as close to
// "oil", must route nowhere. A specific topic beats the general one, so "macro oil" opens the oil
// desk although "macro" routes by itself.
TEST(ChatIntents, TopicsCuesBasketsAndBoards) {
    const struct {
        const char* text;
        const char* preset; // empty: no row
        const char* label;
    } rows[] = {{"pull up the rates desk", "rates-desk", "Rates desk"},
                {"give me an overview of macro oil", "oil-desk", "Oil & Energy desk"},
                {"macro energy", "energy-desk", "Energy desk"},
                {"enrgy", "energy-desk", "Energy desk"},
                {"the yield curve", "rates-desk", "Rates desk"},
                {"premarket", "morning-brief", "Morning Brief prep board"},
                {"pre-market prep", "", ""}, // "pre" and "market": neither row 4 nor row 5
                {"oils", "", ""},
                {"crud", "oil-desk", "Oil & Energy desk"},
                {"how's ES looking", "", ""},
                {"natural gas please", "energy-desk", "Energy desk"}};
    for (const auto& r : rows) {
        // The marker text shows whether the call wrote the label: on a miss the caller's string
        // must stay as it was.
        QString label = QStringLiteral("untouched");
        EXPECT_EQ(routeTopicPreset(QString::fromUtf8(r.text), &label), QString::fromUtf8(r.preset)) << r.text;
        // An empty preset starts with the terminating zero, so the condition is false and the
        // marker is expected.
        EXPECT_EQ(label, *r.preset ? QString::fromUtf8(r.label) : QStringLiteral("untouched")) << r.text;
    }
    for (const char* yes : {"overview of oil", "macro oil", "pull up rates", "Show Me the board"})
        EXPECT_TRUE(hasOverviewCue(QString::fromUtf8(yes))) << yes;
    // "oil" is a topic but no cue. The chat relies on that difference: a topic alone, such as
    // "rates", does not open a desk there.
    EXPECT_FALSE(hasOverviewCue(QStringLiteral("price of oil")));

    // The instrument comes first, followed by the rest of its complex without a repeat: "nq" gives
    // NQ, ES, YM, RTY, VIX. MCL is not a member of its own complex, so all four energy contracts
    // follow it, five in all.
    const struct {
        const char* instrument;
        QStringList basket;
    } baskets[] = {{"ES", {"ES", "NQ", "YM", "RTY", "VIX"}},
                   {"nq", {"NQ", "ES", "YM", "RTY", "VIX"}},
                   {"CL", {"CL", "NG", "RB", "HO"}},
                   {"MCL", {"MCL", "CL", "NG", "RB", "HO"}},
                   {"GC", {"GC", "SI", "HG", "PL"}},
                   {"ZN", {"ZN", "ZB", "ZF", "ZT"}},
                   {"AAPL", {"AAPL", "ES", "NQ", "YM", "RTY", "VIX"}},
                   {"HOOD", {"HOOD", "CL", "NG", "RB", "HO"}},
                   {"PLTR", {"PLTR", "GC", "SI", "HG", "PL"}},
                   {"DXCM", {"DXCM", "6E", "6B", "6J", "DX"}},
                   {"ZS", {"ZS", "ZC", "ZW"}}};
    // List equality includes the order, so a reshuffled basket fails as well.
    for (const auto& b : baskets)
        EXPECT_EQ(correlatedBasket(QString::fromUtf8(b.instrument)), b.basket) << b.instrument;

    EXPECT_TRUE(isFuturesSymbol("ES") && isFuturesSymbol("FDAX") && !isFuturesSymbol("XLK"));
    // With no preference the board depends on the instrument: the future CL gets the pre-market
    // board, the stock AAPL the analysis one.
    EXPECT_EQ(instrumentPrepBoard("CL", QString()), "pre-market-prep");
    EXPECT_EQ(instrumentPrepBoard("AAPL", QString()), "analysis");
    EXPECT_EQ(instrumentPrepBoard("AAPL", "footprint"), "footprint") << "a preference that names a preset";
    EXPECT_EQ(instrumentPrepBoard("CL", "no-such-preset"), "pre-market-prep") << "one that does not is ignored";
}

// Routing returns plain string keys, so renaming a preset would still compile and leave a topic
// pointing at nothing; this test catches that. It does not check which desk a word opens, and a
// new topic word is covered only once it is added to the list.
TEST(ChatIntents, EveryTopicRoutesToAWorkspacePreset) {
    for (
        const char* word :
        {"yield curve", "central bank", "smart money", "pre market", "market pulse", "natural gas",  "emerging markets",
         "crude",       "brent",        "gasoline",    "petroleum",  "oil",          "natgas",       "electricity",
         "power",       "energy",       "treasuries",  "yields",     "rates",        "bonds",        "credit",
         "spreads",     "currencies",   "currency",    "forex",      "dollar",       "liquidity",    "volatility",
         "options",     "greeks",       "payrolls",    "employment", "labor",        "jobs",         "earnings",
         "crypto",      "bitcoin",      "inflation",   "consumer",   "policy",       "systemic",     "positioning",
         "insider",     "sovereign",    "fiscal",      "grains",     "soybean",      "geopolitical", "sanctions",
         "macro"}) {
        // The label is left out here, so routing has to work without one.
        const QString preset = routeTopicPreset(QString::fromUtf8(word));
        EXPECT_TRUE(isWorkspacePresetKey(preset)) << word << " -> " << preset.toStdString();
    }
}
