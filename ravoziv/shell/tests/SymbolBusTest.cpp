// The global symbol bus and the known-symbol list behind chat and voice requests.
#include "shell/SymbolBus.h"

#include "market/CryptoSymbols.h"
#include "market/SymbolUniverse.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvane;

TEST(SymbolBus, EmitsOnlyOnACanonicalChange) {
    SymbolBus bus;
    EXPECT_TRUE(bus.symbol().isEmpty());
    QSignalSpy spy(&bus, &SymbolBus::symbolChanged);
    // Seven inputs give three signals. " es" becomes ES and the second "ES" changes nothing; the
    // empty and blank inputs are ignored rather than clearing the symbol; "btcusdt" becomes
    // BTC-PERP, which the next input repeats; "eth/usd" becomes ETH-PERP.
    const char* inputs[] = {" es", "ES", "", "   ", "btcusdt", "BTC-PERP", "eth/usd"};
    for (const char* s : inputs)
        bus.setSymbol(s);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), "ES");
    EXPECT_EQ(spy.at(1).at(0).toString(), "BTC-PERP");
    EXPECT_EQ(spy.at(2).at(0).toString(), "ETH-PERP");
    // The first clear emits an empty symbol, the second finds nothing to change.
    bus.clear();
    bus.clear();
    EXPECT_TRUE(bus.symbol().isEmpty());
    ASSERT_EQ(spy.count(), 4);
    EXPECT_TRUE(spy.at(3).at(0).toString().isEmpty());
    bus.setSymbol("ETH-PERP");
    EXPECT_EQ(spy.count(), 5) << "after clear the same symbol is a change again";
}

TEST(SymbolBus, UniverseIsCanonicalAndUnique) {
    const QStringList& all = symbolUniverse();
    // Equal addresses: each call returns a reference to one and the same list.
    EXPECT_EQ(&all, &symbolUniverse());
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    for (const char* s : {"ES", "NQ", "CL", "BRK.B", "SPY", "AAPL"})
        EXPECT_TRUE(all.contains(s)) << s;
    // Canonicalising a listed symbol must give it back unchanged.
    for (const QString& s : all)
        EXPECT_EQ(canonicalUserSymbol(s), s) << s.toStdString();
}
