// The contract table of the futures roots, with and without contract codes, and the values the
// instrument functions give for options and symbols that are no contract.
#include <gtest/gtest.h>

#include <limits>

#include <QString>

#include "market/FuturesSymbols.h"
#include "market/Instruments.h"

using namespace quorvane;

// Every root the terminal offers, against the exchanges' published specifications: tick size,
// what a tick and a point are worth, the exchange. Typed here apart from the table it checks.
TEST(Instruments, EveryOfferedRootCarriesItsExchangesContractValues) {
    struct Root {
        const char* root;
        double tick;
        double tickValue;
        double point;
        const char* exchange;
    };
    const Root roots[] = {
        {"ES", 0.25, 12.5, 50, "CME"},           {"MES", 0.25, 1.25, 5, "CME"},
        {"NQ", 0.25, 5, 20, "CME"},              {"MNQ", 0.25, 0.5, 2, "CME"},
        {"RTY", 0.1, 5, 50, "CME"},              {"M2K", 0.1, 0.5, 5, "CME"},
        {"YM", 1, 5, 5, "CBOT"},                 {"MYM", 1, 0.5, 0.5, "CBOT"},
        {"NKD", 5, 25, 5, "CME"},                {"CL", 0.01, 10, 1000, "NYMEX"},
        {"MCL", 0.01, 1, 100, "NYMEX"},          {"QM", 0.025, 12.5, 500, "NYMEX"},
        {"NG", 0.001, 10, 10000, "NYMEX"},       {"QG", 0.005, 12.5, 2500, "NYMEX"},
        {"RB", 0.0001, 4.2, 42000, "NYMEX"},     {"HO", 0.0001, 4.2, 42000, "NYMEX"},
        {"GC", 0.1, 10, 100, "COMEX"},           {"MGC", 0.1, 1, 10, "COMEX"},
        {"SI", 0.005, 25, 5000, "COMEX"},        {"SIL", 0.005, 5, 1000, "COMEX"},
        {"HG", 0.0005, 12.5, 25000, "COMEX"},    {"PL", 0.1, 5, 50, "NYMEX"},
        {"PA", 0.5, 50, 100, "NYMEX"},           {"ZB", 0.03125, 31.25, 1000, "CBOT"},
        {"UB", 0.03125, 31.25, 1000, "CBOT"},    {"ZN", 0.015625, 15.625, 1000, "CBOT"},
        {"ZF", 0.0078125, 7.8125, 1000, "CBOT"}, {"ZT", 0.00390625, 7.8125, 2000, "CBOT"},
        {"ZC", 0.25, 12.5, 50, "CBOT"},          {"ZS", 0.25, 12.5, 50, "CBOT"},
        {"ZW", 0.25, 12.5, 50, "CBOT"},          {"ZO", 0.25, 12.5, 50, "CBOT"},
        {"ZL", 0.01, 6, 600, "CBOT"},            {"ZM", 0.1, 10, 100, "CBOT"},
        {"HE", 0.025, 10, 400, "CME"},           {"LE", 0.025, 10, 400, "CME"},
        {"GF", 0.025, 12.5, 500, "CME"},         {"6E", 0.00005, 6.25, 125000, "CME"},
        {"6B", 0.0001, 6.25, 62500, "CME"},      {"6J", 0.0000005, 6.25, 12500000, "CME"},
        {"6A", 0.00005, 5, 100000, "CME"},       {"6C", 0.00005, 5, 100000, "CME"},
        {"6S", 0.00005, 6.25, 125000, "CME"},    {"6M", 0.00001, 5, 500000, "CME"},
        {"6N", 0.00005, 5, 100000, "CME"},       {"DX", 0.005, 5, 1000, "ICE"},
        {"VX", 0.05, 50, 1000, "CFE"},           {"FDAX", 1, 25, 25, "EUREX"},
        {"FDXM", 1, 5, 5, "EUREX"},              {"FDXS", 1, 1, 1, "EUREX"},
        {"FESX", 1, 10, 10, "EUREX"},            {"FGBL", 0.01, 10, 1000, "EUREX"},
        // The CME roots a trader meets beside them: the ultra ten-year note, three-month SOFR and
        // thirty-day fed funds (their non-spot ticks), the micro currencies, micro bitcoin, Brent,
        // hard red winter wheat and micro copper.
        {"TN", 0.015625, 15.625, 1000, "CBOT"},  {"SR3", 0.005, 12.5, 2500, "CME"},
        {"ZQ", 0.005, 20.835, 4167, "CBOT"},     {"M6E", 0.0001, 1.25, 12500, "CME"},
        {"M6B", 0.0001, 0.625, 6250, "CME"},     {"M6A", 0.0001, 1, 10000, "CME"},
        {"MBT", 5, 0.5, 0.1, "CME"},             {"BZ", 0.01, 10, 1000, "NYMEX"},
        {"KE", 0.25, 12.5, 50, "CBOT"},          {"MHG", 0.0005, 1.25, 2500, "COMEX"},
    };
    ASSERT_EQ(std::size(roots), futuresContracts().size()) << "a row here for every row of the table";
    for (const Root& r : roots) {
        const QString root = QString::fromLatin1(r.root);
        SCOPED_TRACE(r.root);
        const FuturesContract* c = futuresContractFor(root);
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->tickValue, r.tickValue);
        EXPECT_DOUBLE_EQ(c->tickSize * c->pointValue, c->tickValue) << "a tick is worth its share of a point";
        EXPECT_STREQ(c->exchange, r.exchange);
        EXPECT_STREQ(c->currency, root.startsWith(QLatin1Char('F')) ? "EUR" : "USD");
        for (const QString& s : {root, root + QStringLiteral("Z5"), root + QStringLiteral("H25"),
                                 QStringLiteral("  ") + root.toLower() + QStringLiteral("m6 ")}) {
            EXPECT_DOUBLE_EQ(tickSizeForSymbol(s), r.tick) << s.toStdString();
            EXPECT_DOUBLE_EQ(contractMultiplier(s), r.point) << s.toStdString();
            EXPECT_EQ(futuresContractFor(s), c) << s.toStdString();
        }
        for (const QString& s : {root + QStringLiteral("A5"), root + QStringLiteral("Z2025"),
                                 root + QStringLiteral("Z"), root + QStringLiteral("ZZ5")}) {
            EXPECT_EQ(futuresContractFor(s), nullptr) << s.toStdString();
            EXPECT_DOUBLE_EQ(tickSizeForSymbol(s), 0.01) << s.toStdString();
        }
    }
    // Every root the terminal trades as a futures contract has its row: none is left to a guess.
    for (const char* root : futuresRoots())
        EXPECT_NE(futuresContractFor(QString::fromLatin1(root)), nullptr) << root;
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
        {"SILZ5", 0.005, 1000},
        {"SIL", 0.005, 1000},
        {"ESA5", 0.01, 1},
        {"CLZ2025", 0.01, 1},
        {"AAPL", 0.01, 1},
        {"BTC-PERP", 0.01, 1},
        {"ZBM5", 0.03125, 1000},
        {"6JU5", 0.0000005, 12500000},
        {"NKDZ5", 5, 5},
        {"ES_CALL_5000", 0.01, 50},
        {"ESZ5_CALL_5000", 0.01, 100},
        {"SPY_PUT_400", 0.01, 100},
        {"_CALL_ES", 0.01, 1},
        {"", 0.01, 1},
        {"   ", 0.01, 1},
        {"ZT", 0.00390625, 2000},
        {"UBU5", 0.03125, 1000},
        {"6AZ5", 0.00005, 100000},
        {"MYMZ5", 1, 0.5},
        {"ESZ\u0665", 0.25, 50},
    };
    for (const Case& c : cases) {
        const QString s = QString::fromUtf8(c.symbol);
        EXPECT_DOUBLE_EQ(tickSizeForSymbol(s), c.tick) << c.symbol;
        EXPECT_DOUBLE_EQ(contractMultiplier(s), c.multiplier) << c.symbol;
    }
}

// A dollar sum becomes units only where one unit's dollar worth is known: a euro contract's
// points and a root the table does not hold have none.
TEST(Instruments, OneUnitIsWorthItsPointValueInDollarsOrNothingKnown) {
    const struct {
        const char* symbol;
        double price;
        double dollars; // < 0: none
        const char* currency;
    } cases[] = {
        {"ES", 5000, 250000, "USD"},     {"esz5", 5000, 250000, "USD"}, {"CL", 80, 80000, "USD"},
        {"AAPL", 200, 200, "USD"},       {"BTC", 60000, 60000, "USD"},  {"6E", 1.08, 135000, "USD"},
        {"FDAX", 18000, -1, "EUR"},      {"FESXZ5", 5000, -1, "EUR"},   {"FDAX_CALL_18000", 100, -1, "EUR"},
        {"ES_CALL_5000", 20, 1000, "USD"}, {"ZRH6", 100, -1, ""},
        // A calendar spread of one root moves a point of its root a point; a spread of two roots
        // has no one point value.
        {"CLM6-CLN6", 0.35, 350, "USD"}, {"ESZ6-ESH7", 10, 500, "USD"}, {"CLM6-HOM6", 0.5, -1, ""},
    };
    for (const auto& c : cases) {
        const QString s = QString::fromLatin1(c.symbol);
        EXPECT_EQ(priceCurrency(s), QString::fromLatin1(c.currency)) << c.symbol;
        const std::optional<double> v = dollarValueOfUnit(s, c.price);
        EXPECT_EQ(v.has_value(), c.dollars >= 0) << c.symbol;
        if (v && c.dollars >= 0)
            EXPECT_DOUBLE_EQ(*v, c.dollars) << c.symbol;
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

// A money figure of a future the table does not hold would come from a guessed tick and point
// value; shares, coins, options and tabled contracts keep theirs.
TEST(Instruments, OnlyAFutureOfAnUntabledRootIsUnpriced) {
    const struct {
        const char* symbol;
        bool unpriced;
    } cases[] = {
        {"ZRH6", true},   {" zrh6 ", true},   {"XYZZ5", true},  {"SR1H26", true}, {"ESZ5", false},
        {"ES", false},    {"MESH25", false},  {"AAPL", false},  {"SPY", false},   {"BTC-PERP", false},
        {"ES_CALL_5000", false}, {"SPY_PUT_400", false}, {"ESA5", false}, {"", false}, {"ZR", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUnpricedFuture(QString::fromLatin1(c.symbol)), c.unpriced) << c.symbol;
}

// What a market may print: above zero, below it only where it trades there (crude, a spread),
// never zero, a value that is no number or an infinity (minus infinity read as crude's price).
TEST(Instruments, AMarketPriceIsAFigureTheMarketCanPrint) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double price;
        bool crude, share; // CL, AAPL
    } cases[] = {
        {72.05, true, true},   {-37.63, true, false}, {0.0, false, false}, {-0.0, false, false},
        {nan, false, false},   {inf, false, false},   {-inf, false, false}, {1e-9, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(isMarketPriceOf(c.price, QStringLiteral("CL")), c.crude);
        EXPECT_EQ(isMarketPriceOf(c.price, QStringLiteral("AAPL")), c.share);
        EXPECT_EQ(isMarketPrice(c.price, true), c.crude);
        EXPECT_EQ(isMarketPrice(c.price, false), c.share);
    }
}
