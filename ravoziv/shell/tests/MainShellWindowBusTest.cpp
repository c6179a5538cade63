// The window's buses: symbols and timeframes are stored in canonical form and signalled only
// when the stored value really changes.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "shell/CrosshairBus.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"

using namespace quorvane;

namespace {

struct BusCase {
    const char* start; // value set first (nullptr: a new bus)
    const char* input;
    const char* stored;
    bool emits;
};

} // namespace

TEST(MainShellWindowBus, SymbolBusCanonicalisesAndEmitsOnlyOnChange) {
    const BusCase cases[] = {
        {nullptr, "  es ", "ES", true},
        {"ES", "ES", "ES", false},
        {"ES", "es", "ES", false},
        {nullptr, "btcusdt", "BTC-PERP", true},
        {nullptr, "BTC/USD", "BTC-PERP", true},
        {nullptr, "btc-perp", "BTC-PERP", true},
        {"BTC-PERP", "btcusdt", "BTC-PERP", false},
        {nullptr, "DOGEUSDT", "DOGEUSDT", true},
        {"NQ", "", "NQ", false},
        {"NQ", "   ", "NQ", false},
        {nullptr, "", "", false},
    };
    for (const BusCase& c : cases) {
        SymbolBus bus;
        if (c.start)
            bus.setSymbol(QString::fromUtf8(c.start));
        QSignalSpy spy(&bus, &SymbolBus::symbolChanged);
        bus.setSymbol(QString::fromUtf8(c.input));
        EXPECT_EQ(bus.symbol(), QString::fromUtf8(c.stored)) << c.input;
        ASSERT_EQ(spy.count(), c.emits ? 1 : 0) << c.input;
        if (c.emits)
            EXPECT_EQ(spy.at(0).at(0).toString(), bus.symbol());
    }
}

// Known tokens take their canonical spelling; custom minutes and bar modes are kept as given;
// a text no feed serves leaves the bus where it was, also one a blank away from a token.
TEST(MainShellWindowBus, TimeframeBusCanonicalisesKnownTokensAndRefusesWhatNoFeedServes) {
    const BusCase cases[] = {
        {nullptr, "1m", "1m", false},  {nullptr, "1M", "1m", false},   {nullptr, "5M", "5m", true},
        {nullptr, "1mn", "1MN", true}, {nullptr, "vol", "VOL", true},  {nullptr, "1d", "1D", true},
        {nullptr, "2h", "2h", true},   {nullptr, " 5m", "1m", false},  {nullptr, "", "1m", false},
        {"4h", "4H", "4h", false},     {"4h", "7 weeks", "4h", false}, {nullptr, "45m", "45m", true},
        {nullptr, "R2", "R2", true},   {"4h", "R0", "4h", false},
    };
    for (const BusCase& c : cases) {
        TimeframeBus bus;
        if (c.start)
            bus.setTimeframe(QString::fromUtf8(c.start));
        QSignalSpy spy(&bus, &TimeframeBus::timeframeChanged);
        bus.setTimeframe(QString::fromUtf8(c.input));
        EXPECT_EQ(bus.timeframe(), QString::fromUtf8(c.stored)) << c.input;
        ASSERT_EQ(spy.count(), c.emits ? 1 : 0) << c.input;
        if (c.emits)
            EXPECT_EQ(spy.at(0).at(0).toString(), bus.timeframe());
    }
}

TEST(MainShellWindowBus, BusesAreSlotsReachableByNameAndCrosshairStartsAtNone) {
    SymbolBus symbols;
    TimeframeBus timeframes;
    ASSERT_TRUE(QMetaObject::invokeMethod(&symbols, "setSymbol", Q_ARG(QString, QStringLiteral("gc"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(&timeframes, "setTimeframe", Q_ARG(QString, QStringLiteral("15M"))));
    EXPECT_EQ(symbols.symbol(), QStringLiteral("GC"));
    EXPECT_EQ(timeframes.timeframe(), QStringLiteral("15m"));

    CrosshairBus crosshair;
    EXPECT_EQ(crosshair.position(), -1.0);
    QSignalSpy spy(&crosshair, &CrosshairBus::positionChanged);
    emit crosshair.positionChanged(0.25);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDouble(), 0.25);
}
