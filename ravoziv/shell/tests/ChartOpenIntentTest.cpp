// Chart-open requests read from typed or spoken sentences.
#include "shell/ChartOpenIntent.h"

#include <gtest/gtest.h>

using namespace quorvane;

// Each sentence is checked for all three results, because they are independent: a request can open
// a chart and still name no symbol or no timeframe.
TEST(ChartOpenIntent, Sentences) {
    // An empty symbol or timeframe means that the sentence named none the parser accepts.
    struct Row {
        const char* text;
        bool open;
        const char* symbol;
        const char* timeframe;
    };
    // The near misses matter most. "45 minute" must not be read as 5 minutes, nor "11 min" as 1
    // minute or "130m" as 30m. "reopen" is not the word "open", so it requests nothing, while the
    // plural "charts" counts. "es" in lower case opens a chart without a symbol, and of two
    // capitalised symbols the first is taken.
    const Row rows[] = {
        {"open a 1 minute ES chart", true, "ES", "1m"},
        {"show me the NQ chart", true, "NQ", ""},
        {"pull up a 5 min chart on the nasdaq", true, "NQ", "5m"},
        {"what is the price of ES", false, "", ""},
        {"open the DOM", false, "", ""},
        {"open a 30 minute ES chart", true, "ES", "30m"},
        {"open a 30m ES chart", true, "ES", "30m"},
        {"open a 30-minute ES chart", true, "ES", "30m"},
        {"open a 15 minutes ES chart", true, "ES", "15m"},
        {"open a 4 hour ES chart", true, "ES", "4h"},
        {"show me the 4h NQ chart", true, "NQ", "4h"},
        {"open the weekly ES chart", true, "ES", "1W"},
        {"pull up a 1w NQ chart", true, "NQ", "1W"},
        {"open the daily ES chart", true, "ES", "1D"},
        {"open the hourly NQ chart", true, "NQ", "1h"},
        {"show the hour chart for ES", true, "ES", "1h"},
        {"open the ES chart, 24h session", true, "ES", ""},
        {"open the ES chart with 130m of volume", true, "ES", ""},
        // Whole words only: longer numbers and words that merely contain a unit name no timeframe.
        {"open a 45 minute ES chart", true, "ES", ""},
        {"open a 24 hour ES chart", true, "ES", ""},
        {"open a 11 min ES chart", true, "ES", ""},
        {"show me today's ES chart", true, "ES", ""},
        {"reopen the ES chart", false, "", ""},
        {"open the charts for ES", true, "ES", ""},
        // Symbols: aliases beat capitals, longer aliases beat shorter, lower case only via aliases.
        {"open the s and p chart", true, "ES", ""},
        {"bring up the nasdaq one hundred chart", true, "NQ", ""},
        {"let me see the crude oil chart daily", true, "CL", "1D"},
        {"go to the es chart", true, "", ""},
        {"display a chart of something obscure", true, "", ""},
        {"open the AAPL chart then NQ", true, "AAPL", ""},
        {"", false, "", ""},
    };
    for (const Row& r : rows) {
        const ChartOpenIntent intent = parseChartOpenIntent(QString::fromUtf8(r.text));
        // The sentence is attached to each check, since the rows share these lines and a failure
        // would not otherwise say which one broke.
        EXPECT_EQ(intent.open, r.open) << r.text;
        EXPECT_EQ(intent.symbol.toStdString(), r.symbol) << r.text;
        EXPECT_EQ(intent.timeframe.toStdString(), r.timeframe) << r.text;
    }
}
