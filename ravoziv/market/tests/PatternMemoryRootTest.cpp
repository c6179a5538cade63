// The pattern memory's root: the four index futures, their dated contracts and their micros
// fold onto the full-size root; every other symbol has none.
#include "market/PatternMemoryRoot.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(PatternMemoryRoot, IndexFuturesFoldOntoTheirRootAndOthersHaveNone) {
    struct Case {
        const char* symbol;
        const char* root;
    };
    // "ES" followed by an Arabic-Indic five has no month code before its digit: no root.
    const Case cases[] = {
        {"ES", "ES"},     {"MESZ6", "ES"},  {"/NQ", "NQ"},      {"M2K", "RTY"},   {"YMZ26", "YM"}, {" /esz25 ", "ES"},
        {"RTYH6", "RTY"}, {"MNQU25", "NQ"}, {"MYM", "YM"},      {"M2KM6", "RTY"}, {"CL", ""},      {"BTCUSD", ""},
        {"ESZ2026", ""},  {"AAPL", ""},     {"6EU5", ""},       {"", ""},         {" / ", ""},     {"ESA5", ""},
        {"NQZ", ""},      {"Z5", ""},       {"ES\xd9\xa5", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patternMemoryRoot(QString::fromUtf8(c.symbol)).toStdString(), c.root) << c.symbol;
    // A digit is any decimal digit Unicode knows: an Arabic-Indic year is stripped too.
    EXPECT_EQ(patternMemoryRoot(QString::fromUtf8("ESZ\xd9\xa5")), QStringLiteral("ES"));
}
