// Picking the catalog panel a request names.
#include "shell/PanelKeyMatch.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QList<std::pair<QString, QString>> catalog() {
    return {
        {"liquidityHeatmap", "Liquidity Heatmap"},
        {"gexLevels", "View: Toggle GEX Levels"},
        {"domV2", "DOM V2 (Multi-lane depth ladder)"},
        {"econCalendar", "Economic Calendar"},
        {"volTerm", "Vol Term Structure"},
        {"chinaCredit", "China Credit Impulse"},
        {"dollarIndex", "Dollar Index"},
        {"germanBunds", "German Bund Yields"},
        {"ppiSurprise", "Producer Prices Surprise"},
        {"equityIndex", "Equity Index Monitor"},
    };
}

} // namespace

TEST(PanelKeyMatch, Requests) {
    struct Row {
        const char* request;
        const char* key;
    };
    const Row rows[] = {
        {"open the heatmap", "liquidityHeatmap"},
        {"liquidity heatmap", "liquidityHeatmap"},
        {"Show my HEAT map", ""}, // "map" begins no title word
        {"open the heat", "liquidityHeatmap"},
        {"open the panel please", ""}, // stop words only
        {"", ""},
        {"heatmap zebra", ""},           // one word matches, the other nowhere
        {"yuan credit", "chinaCredit"},  // synonym group 2
        {"usd index", "dollarIndex"},    // synonym group 1
        {"germany bund", "germanBunds"}, // synonym group 6, whole word "german"
        {"germany", "germanBunds"},      // not "index" or "ladder" through "de"
        {"ppi", "ppiSurprise"},          // synonym group 20
        {"dom ladder", "domV2"},
        {"vol term", "volTerm"},
        {"index", "dollarIndex"}, // two titles match; the shorter wins
    };
    const auto cat = catalog();
    for (const Row& r : rows)
        EXPECT_EQ(bestPanelKeyPure(cat, QString::fromUtf8(r.request)).toStdString(), r.key) << r.request;
}

TEST(PanelKeyMatch, EqualLengthsKeepCatalogOrder) {
    const QList<std::pair<QString, QString>> cat{{"first", "Alpha Flow"}, {"second", "Alpha Flux"}};
    EXPECT_EQ(bestPanelKeyPure(cat, "alpha"), "first");
}

TEST(PanelKeyMatch, TokenMatchesWholeWordsAndSynonyms) {
    struct Row {
        const char* token;
        const char* title;
        bool match;
    };
    const Row rows[] = {
        {"heat", "liquidity heatmap", true},
        {"map", "liquidity heatmap", false},
        {"yuan", "china credit", true},
        {"germany", "equity index monitor", false},
        {"us", "status board", false},
        {"us", "us rates", true},
        {"it", "italy spreads", true}, // prefix of a title word
        {"italian", "it debt", true},
        {"Heat", "liquidity heatmap", false}, // case-sensitive
        {"", "anything", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(panelTokenMatches(r.token, r.title), r.match) << r.token << " / " << r.title;
}

TEST(PanelKeyMatch, NonAsciiLettersFormWords) {
    const QList<std::pair<QString, QString>> cat{{"zurich", "Zürich Desk"}};
    EXPECT_EQ(bestPanelKeyPure(cat, QString::fromUtf8("open zürich")), "zurich");
}
