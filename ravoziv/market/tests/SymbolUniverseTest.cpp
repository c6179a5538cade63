// The built-in symbol table, the ranked symbol search with learned remote symbols, and the
// canonical form every user-named symbol takes.
#include <gtest/gtest.h>

#include "market/CryptoSymbols.h"
#include "market/SymbolUniverse.h"

using namespace quorvane;

namespace {

class SymbolUniverseTest : public ::testing::Test {
protected:
    void SetUp() override { symbol_testing::resetLearned(); }
    void TearDown() override { symbol_testing::resetLearned(); }
};

} // namespace

TEST_F(SymbolUniverseTest, UniverseIsTheSortedTable) {
    const QStringList& all = symbolUniverse();
    ASSERT_EQ(all.size(), 69);
    EXPECT_EQ(all.mid(0, 6), (QStringList{"6B", "6E", "6J", "AAPL", "ADBE", "AMD"}));
    // Plain code-unit order puts the Dow and the two Treasury futures after the last stock.
    EXPECT_EQ(all.mid(all.size() - 4), (QStringList{"XOM", "YM", "ZB", "ZN"}));
    EXPECT_EQ(searchSymbols(QStringLiteral("  \t")), all);
    EXPECT_EQ(searchSymbols(QString()), all);
    for (const QString& s : all)
        EXPECT_FALSE(symbolDescription(s).isEmpty()) << s.toStdString();
}

TEST_F(SymbolUniverseTest, RankedSearchTable) {
    struct Row {
        const char* query;
        QStringList hits;
    };
    const Row rows[] = {
        {"gold", {"GC", "GLD"}},
        {"es", {"ES", "FESX", "6J", "AMD", "CRM", "TSLA", "XLP", "XLU"}},
        {" Es ", {"ES", "FESX", "6J", "AMD", "CRM", "TSLA", "XLP", "XLU"}},
        {"XL", {"XLB", "XLE", "XLF", "XLI", "XLK", "XLP", "XLU", "XLV", "XLY"}},
        {"ETF", {"DIA", "GLD", "HYG", "IWM", "QQQ", "SLV", "SPY", "TLT", "USO", "NFLX"}},
        {"6", {"6B", "6E", "6J"}},
        {"btc", {}},
        {"qzxj", {}},
        {"nfx", {"NFLX"}},
        {"brk.b", {"BRK.B"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(searchSymbols(QString::fromUtf8(r.query)), r.hits) << r.query;

    // One character never matches by subsequence: only rules 0 to 4.
    EXPECT_EQ(searchSymbols(QStringLiteral("E")).size(), 54);
    EXPECT_TRUE(searchSymbols(QStringLiteral("apple")).contains("AAPL"));
    EXPECT_TRUE(searchSymbols(QStringLiteral("nasdaq")).contains("NQ"));
}

TEST_F(SymbolUniverseTest, RemoteSymbolsOnlyForTheCurrentQuery) {
    mergeRemoteSymbols({{QStringLiteral(" btcx "), QStringLiteral("first")},
                        {QStringLiteral("BTCX"), QStringLiteral("Bitcoin Tracker")},
                        {QStringLiteral("  "), QStringLiteral("blank")},
                        {QStringLiteral("es"), QStringLiteral("learned ES")}});
    EXPECT_EQ(remoteSymbolCount(), 2);
    EXPECT_EQ(symbolDescription(QStringLiteral("btcx")), "Bitcoin Tracker");

    setRemoteResults(QStringLiteral(" btc "), {QStringLiteral("BTCX"), QStringLiteral("BTCX2")});
    EXPECT_EQ(searchSymbols(QStringLiteral("  btc ")), (QStringList{"BTCX", "BTCX2"}));
    EXPECT_TRUE(searchSymbols(QStringLiteral("bt")).isEmpty()) << "a shorter query is another query";

    setRemoteResults(QStringLiteral("gold"), {QStringLiteral("GLD"), QStringLiteral("IAU")});
    EXPECT_EQ(searchSymbols(QStringLiteral("Gold")), (QStringList{"GC", "GLD", "IAU"})) << "no duplicates";

    // The table is asked case-blind but blank-sensitive; the learned store after trimming.
    EXPECT_EQ(symbolDescription(QStringLiteral("es")), "E-mini S&P 500");
    EXPECT_EQ(symbolDescription(QStringLiteral(" ES ")), "learned ES");
    EXPECT_EQ(symbolDescription(QStringLiteral("nope")), "");
}

TEST(CanonicalUserSymbol, CryptoReductionEdges) {
    // The canonical table itself is covered with the symbol rules; these are the two-pass
    // and idempotence cases the palette and the symbol bus rely on.
    EXPECT_TRUE(isCryptoSymbol(QStringLiteral("BTCUSDTPERP")));
    EXPECT_FALSE(isKnownCryptoBase(QStringLiteral("BTCUSDTPERP")));
    EXPECT_EQ(canonicalUserSymbol(QStringLiteral("BTCUSDTPERP")), "BTCUSDTPERP");
    EXPECT_FALSE(isCryptoSymbol(QStringLiteral("XBTUSD")));
    for (const char* s : {"USD", "USDT", "PERP", "EUR"})
        EXPECT_EQ(cryptoBaseAsset(QString::fromLatin1(s)), s);
    for (const char* s : {"BTC-PERP", "ES", "eth/usd", "  sol  "}) {
        const QString once = canonicalUserSymbol(QString::fromLatin1(s));
        EXPECT_EQ(canonicalUserSymbol(once), once) << s;
    }
}
