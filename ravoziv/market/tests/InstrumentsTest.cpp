// Tick sizes and point values of the futures roots, with and without contract codes.
#include <gtest/gtest.h>

#include <QString>

#include "market/Instruments.h"

using namespace quorvane;

TEST(Instruments, TickSizesOfAllRootsAloneAndWithContractCodes) {
    struct Root {
        const char* root;
        double tick;
    };
    const Root roots[] = {
        {"ES", 0.25},      {"MES", 0.25},  {"NQ", 0.25},   {"MNQ", 0.25},   {"YM", 1},        {"MYM", 1},
        {"RTY", 0.1},      {"M2K", 0.1},   {"CL", 0.01},   {"MCL", 0.01},   {"NG", 0.001},    {"GC", 0.1},
        {"MGC", 0.1},      {"SI", 0.005},  {"HG", 0.0005}, {"ZB", 0.03125}, {"ZN", 0.015625}, {"6E", 0.00005},
        {"6J", 0.0000005}, {"6B", 0.0001}, {"NKD", 5},     {"FDAX", 1},     {"FESX", 1},      {"FGBL", 0.01},
    };
    ASSERT_EQ(std::size(roots), 24u);
    for (const Root& r : roots) {
        const QString root = QString::fromLatin1(r.root);
        for (const QString& s : {root, root + QStringLiteral("Z5"), root + QStringLiteral("H25"),
                                 QStringLiteral("  ") + root.toLower() + QStringLiteral("m6 ")})
            EXPECT_DOUBLE_EQ(tickSizeForSymbol(s), r.tick) << s.toStdString();
        for (const QString& s : {root + QStringLiteral("A5"), root + QStringLiteral("Z2025"),
                                 root + QStringLiteral("Z"), root + QStringLiteral("ZZ5")})
            EXPECT_DOUBLE_EQ(tickSizeForSymbol(s), 0.01) << s.toStdString();
    }
}

TEST(Instruments, Table) {
    struct Case {
        const char* symbol;
        double tick;
        double multiplier;
    };
    const Case cases[] = {
        {" es ", 0.25, 50},
        {"ESZ5", 0.25, 50},
        {"ESZ25", 0.25, 50},
        {"MESH25", 0.25, 5},
        {"SILZ5", 0.01, 1000},
        {"SIL", 0.01, 1000},
        {"ESA5", 0.01, 1},
        {"CLZ2025", 0.01, 1},
        {"AAPL", 0.01, 1},
        {"BTC-PERP", 0.01, 1},
        {"ZBM5", 0.03125, 1000},
        {"6JU5", 0.0000005, 12500000},
        {"NKDZ5", 5, 1},
        {"ES_CALL_5000", 0.01, 50},
        {"ESZ5_CALL_5000", 0.01, 100},
        {"SPY_PUT_400", 0.01, 100},
        {"_CALL_ES", 0.01, 1},
        {"", 0.01, 1},
        {"   ", 0.01, 1},
        {"ZT", 0.01, 2000},
        {"UBU5", 0.01, 1000},
        {"6AZ5", 0.01, 100000},
        {"MYMZ5", 1, 0.5},
        {"ESZ\u0665", 0.25, 50},
    };
    for (const Case& c : cases) {
        const QString s = QString::fromUtf8(c.symbol);
        EXPECT_DOUBLE_EQ(tickSizeForSymbol(s), c.tick) << c.symbol;
        EXPECT_DOUBLE_EQ(contractMultiplier(s), c.multiplier) << c.symbol;
    }
}

TEST(Instruments, AnOptionSymbolNamesItsUnderlyingByItsRoot) {
    const struct {
        const char* symbol;
        const char* underlying;
    } cases[] = {
        {"ES_CALL_7450", "ES"},
        {"AAPL_PUT_200_260116", "AAPL"},
        {"ES", "ES"},
        {"BTC_USD", "BTC_USD"},
        {"es_call_7450", "es_call_7450"},
        {"_CALL_5", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(optionUnderlyingSymbol(QString::fromLatin1(c.symbol)), QString::fromLatin1(c.underlying)) << c.symbol;
}
