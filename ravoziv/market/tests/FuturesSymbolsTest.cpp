// Futures roots: ES, NQ, CL and the Eurex FDAX count; stocks and ETFs do not.
#include "market/FuturesSymbols.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(FuturesSymbols, RootsAndContracts) {
    for (const char* s : {"ES", "NQ", "CL", "FDAX", " es ", "ESZ5", "MESH25", "6EM24", "SILH6"})
        EXPECT_TRUE(isFuturesSymbol(s)) << s;
    for (const char* s : {"XLK", "AAPL", "", "BTCUSD", "FDAXZ5", "SPY"})
        EXPECT_FALSE(isFuturesSymbol(s)) << s;
}

TEST(FuturesSymbols, ContractCodes) {
    struct Row {
        const char* symbol;
        bool contract;
    };
    const Row rows[] = {
        {"ES", true},    {" es ", true},  {"ESZ5", true},    {"ESZ25", true},  {"ESZ", false},    {"ESZ255", false},
        {"ESA5", false}, {"SILH6", true}, {"FDAX", true},    {"FDAXZ5", true}, {"FESXH26", true}, {"FDAXA5", false},
        {"AAPL", false}, {"", false},     {"BTCUSD", false}, {"6EM24", true},  {"DXZ5", true},
        {"SILZ5", true}, {"6EM5", true},  {"FDAXZ24", true}, {"CLX", false},   {"VXX", false},    {"DXCM", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isFuturesContractSymbol(r.symbol), r.contract) << r.symbol;
    EXPECT_TRUE(isEurexSymbol(" fdax "));
    EXPECT_FALSE(isEurexSymbol("FDAXZ5"));
}

TEST(FuturesSymbols, TradeSymbolMatches) {
    struct Row {
        const char* wanted;
        const char* traded;
        bool match;
    };
    const Row rows[] = {
        {"ES", "ES", true},        {"ES", "es", true},       {"ES", "ESZ5", true}, {"ES", "ESM6", true},
        {"ES", "NQ", false},       {"AA", "AAPL", false},    {"", "ES", false},    {"ES", "", false},
        {"BTC-PERP", "BTC", true}, {"ES", "ESZ2025", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tradeSymbolMatches(r.wanted, r.traded), r.match) << r.wanted << " " << r.traded;
}

// The quarterly index roll: a contract is the front one from the day after the previous
// quarter's roll date (eight days before its third Friday, a Thursday) to its own roll date,
// both included. March 2026's third Friday is the 20th (roll Thursday 12 March), June's the
// 19th (roll 11 June), December 2026's the 18th (roll 10 December).
TEST(FuturesSymbols, TheFrontQuarterlyContractAndItsRoll) {
    struct Row {
        const char* contract;
        const char* root;
        QDate day;
        bool front;
    };
    const Row rows[] = {
        {"ESH26", "ES", QDate(2026, 1, 5), true},   {"ESH6", "ES", QDate(2026, 1, 5), true},
        {"esh26", "es", QDate(2026, 3, 12), true},  {"ESH26", "ES", QDate(2026, 3, 13), false},
        {"ESM26", "ES", QDate(2026, 3, 13), true},  {"ESM26", "ES", QDate(2026, 1, 5), false},
        {"ESZ6", "ES", QDate(2026, 12, 10), true},  {"ESZ6", "ES", QDate(2026, 12, 11), false},
        {"ESH7", "ES", QDate(2026, 12, 11), true},  {"ESH27", "ES", QDate(2026, 12, 29), true},
        {"ESH36", "ES", QDate(2026, 1, 5), false},  {"MNQH26", "MNQ", QDate(2026, 2, 2), true},
        {"MNQH26", "NQ", QDate(2026, 2, 2), false}, {"NQH26", "ES", QDate(2026, 2, 2), false},
        {"ESH26", "ESH", QDate(2026, 2, 2), false}, {"ESH26", "ESH26", QDate(2026, 2, 2), false},
        {"CLH26", "CL", QDate(2026, 2, 2), false},  {"ESX26", "ES", QDate(2026, 2, 2), false},
        {"ESH2A", "ES", QDate(2026, 2, 2), false},  {"ESH26", "ES", QDate(), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isFrontQuarterlyContractOf(QString::fromLatin1(r.contract), QString::fromLatin1(r.root), r.day),
                  r.front)
            << r.contract << " of " << r.root << " on " << r.day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(frontQuarterlyContract(QStringLiteral("ES"), QDate(2026, 12, 10)), QStringLiteral("ESZ6"));
    EXPECT_EQ(frontQuarterlyContract(QStringLiteral("ES"), QDate(2026, 12, 11)), QStringLiteral("ESH7"));
    EXPECT_EQ(frontQuarterlyContract(QStringLiteral("M2K"), QDate(2026, 6, 12)), QStringLiteral("M2KU6"));
    EXPECT_TRUE(frontQuarterlyContract(QStringLiteral("es"), QDate(2026, 1, 5)).isEmpty()) << "exact roots only";
    EXPECT_TRUE(frontQuarterlyContract(QStringLiteral("CL"), QDate(2026, 1, 5)).isEmpty());
}
