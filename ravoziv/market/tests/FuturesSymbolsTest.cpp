// Futures roots: ES, NQ, CL and the Eurex FDAX count; stocks and ETFs do not.
#include "market/FuturesSymbols.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(FuturesSymbols, RootsAndContracts) {
    for (const char* s : {"ES", "NQ", "CL", "FDAX", " es ", "ESZ5", "MESH25", "6EM24", "SILH6"})
        EXPECT_TRUE(isFuturesSymbol(s)) << s;
    for (const char* s : {"XLK", "AAPL", "", "BTCUSD", "FDAXZ5", "SPY", "KEY", "TNA", "ESPR", "CLSK"})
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
        {"ESX26", "ES", QDate(2026, 2, 2), false},  {"ESH2A", "ES", QDate(2026, 2, 2), false},
        {"ESH26", "ES", QDate(), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isFrontContractOf(QString::fromLatin1(r.contract), QString::fromLatin1(r.root), r.day), r.front)
            << r.contract << " of " << r.root << " on " << r.day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(frontQuarterlyContract(QStringLiteral("ES"), QDate(2026, 12, 10)), QStringLiteral("ESZ6"));
    EXPECT_EQ(frontQuarterlyContract(QStringLiteral("ES"), QDate(2026, 12, 11)), QStringLiteral("ESH7"));
    EXPECT_EQ(frontQuarterlyContract(QStringLiteral("M2K"), QDate(2026, 6, 12)), QStringLiteral("M2KU6"));
    EXPECT_TRUE(frontQuarterlyContract(QStringLiteral("es"), QDate(2026, 1, 5)).isEmpty()) << "exact roots only";
    EXPECT_TRUE(frontQuarterlyContract(QStringLiteral("CL"), QDate(2026, 1, 5)).isEmpty())
        << "the trading plant's mapping keeps to the index roots";
}

// Every other root by its own listing cycle and roll, worked out from the exchanges' rules:
// crude's last day three business days before the 25th of the month before (CLF27: the 25th of
// December 2026 is Christmas, so four before it, Monday the 21st); gold's even months, rolled the
// business day before first notice (the month before's last business day); the Treasuries'
// quarters the same way; the currencies two business days before the third Wednesday; natural
// gas three business days before the month; the Bund two days before its 10th; VIX the
// Wednesday thirty days before the next month's third Friday; three-month SOFR into its reference
// quarter; bitcoin the month's last Friday; hogs the tenth business day.
TEST(FuturesSymbols, EveryRootRollsByItsOwnCycle) {
    struct Row {
        const char* contract;
        const char* root;
        QDate day;
        bool front;
    };
    const Row rows[] = {
        {"CLF27", "CL", QDate(2026, 12, 21), true},     {"CLG27", "CL", QDate(2026, 12, 21), false},
        {"CLG7", "CL", QDate(2026, 12, 22), true},      {"CLG27", "CL", QDate(2027, 1, 5), true},
        {"clg27", "cl", QDate(2027, 1, 20), true},      {"CLG27", "CL", QDate(2027, 1, 21), false},
        {"CLH27", "CL", QDate(2027, 1, 21), true},      {"MCLG27", "MCL", QDate(2027, 1, 20), false},
        {"MCLG27", "MCL", QDate(2027, 1, 19), true},    {"CLH26", "CL", QDate(2026, 2, 2), true},
        {"GCZ26", "GC", QDate(2026, 11, 27), true},     {"GCG27", "GC", QDate(2026, 11, 27), false},
        {"GCG27", "GC", QDate(2026, 11, 28), true},     {"GCG27", "GC", QDate(2027, 1, 28), true},
        {"GCG27", "GC", QDate(2027, 1, 29), false},     {"GCJ27", "GC", QDate(2027, 1, 29), true},
        {"GCH27", "GC", QDate(2027, 1, 5), false},      {"ZNH27", "ZN", QDate(2027, 2, 25), true},
        {"ZNH27", "ZN", QDate(2027, 2, 26), false},     {"ZNM27", "ZN", QDate(2027, 2, 26), true},
        {"ZNG27", "ZN", QDate(2027, 1, 5), false},      {"6EH27", "6E", QDate(2027, 3, 15), true},
        {"6EH27", "6E", QDate(2027, 3, 16), false},     {"NGG27", "NG", QDate(2027, 1, 27), true},
        {"NGG27", "NG", QDate(2027, 1, 28), false},     {"FGBLH27", "FGBL", QDate(2027, 3, 8), true},
        {"FGBLH27", "FGBL", QDate(2027, 3, 9), false},  {"VXF27", "VX", QDate(2027, 1, 20), true},
        {"VXF27", "VX", QDate(2027, 1, 21), false},     {"SR3H27", "SR3", QDate(2027, 5, 10), true},
        {"SR3M27", "SR3", QDate(2027, 5, 10), false},   {"MBTF27", "MBT", QDate(2027, 1, 29), true},
        {"MBTG27", "MBT", QDate(2027, 1, 29), false},   {"HEG27", "HE", QDate(2027, 2, 12), true},
        {"HEG27", "HE", QDate(2027, 2, 15), false},     {"HEJ27", "HE", QDate(2027, 2, 15), true},
        {"XYZG27", "XYZ", QDate(2027, 1, 5), false},    {"CLG27", "GC", QDate(2027, 1, 5), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isFrontContractOf(QString::fromLatin1(r.contract), QString::fromLatin1(r.root), r.day), r.front)
            << r.contract << " of " << r.root << " on " << r.day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(frontContract(QStringLiteral("CL"), QDate(2027, 1, 5)), QStringLiteral("CLG7"));
    EXPECT_EQ(frontContract(QStringLiteral("GC"), QDate(2027, 1, 5)), QStringLiteral("GCG7"));
    EXPECT_EQ(frontContract(QStringLiteral("ZN"), QDate(2027, 1, 5)), QStringLiteral("ZNH7"));
    // Every tabled root has a front contract on any day.
    for (const char* root : futuresRoots())
        EXPECT_FALSE(frontContract(QString::fromLatin1(root), QDate(2027, 1, 5)).isEmpty()) << root;
}

// A symbol written as a dated contract is one, tabled or not; stocks, coins and options are not.
TEST(FuturesSymbols, WhatLooksLikeADatedContract) {
    struct Row {
        const char* symbol;
        bool dated;
    };
    const Row rows[] = {
        {"XYZZ5", true}, {"SR1H26", true}, {" zrh6 ", true}, {"ESZ5", true},  {"ZR", false},
        {"AAPL", false}, {"TN", false},    {"BTC-PERP", false}, {"ES_CALL_5000", false}, {"Z5", false},
        {"12H6", false}, {"ABCDEZ5", false}, {"", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(looksLikeDatedContract(QString::fromLatin1(r.symbol)), r.dated) << r.symbol;
}
