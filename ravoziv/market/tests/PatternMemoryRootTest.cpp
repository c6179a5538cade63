// The pattern memory's root: dated contracts fold onto their root, other symbols stay themselves.
#include "market/PatternMemoryRoot.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(PatternMemoryRoot, ContractsFoldOntoTheirRoot) {
    struct Case {
        const char* symbol;
        const char* root;
    };
    const Case cases[] = {
        {"ES", "ES"},      {"ESZ5", "ES"},     {" /esz25 ", "ES"}, {"6E", "6E"},           {"6EU5", "6E"}, {"ZN", "ZN"},
        {"MNQH26", "MNQ"}, {"FDAXZ5", "FDAX"}, {"AAPL", "AAPL"},   {"btc-usd", "BTC-USD"}, {"", ""},       {" / ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patternMemoryRoot(QString::fromLatin1(c.symbol)).toStdString(), c.root) << c.symbol;
}
