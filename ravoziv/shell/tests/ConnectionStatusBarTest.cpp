// The per-feed lamp row: lamp states from state words, the combined state of a set of feeds,
// and the captions and tooltips of feeds that report again.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>

#include "shell/ConnectionStatusBar.h"

using namespace quorvane;

TEST(ConnectionStatusBar, StateWordsPickTheLamp) {
    const struct {
        const char* text;
        int state;
    } cases[] = {
        {"Live", 1},          {"Connected", 1},   {"reconnected", 1},       {"Disconnected", 3},     {"Offline", 3},
        {"socket error", 3},  {"Connecting…", 2}, {"listening on 9001", 2}, {"Market depth: ok", 3}, {"", 3},
        {"LIVE (delayed)", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionStatusBar::ledStateFor(QString::fromUtf8(c.text)), c.state) << c.text;
}

TEST(ConnectionStatusBar, AggregateTakesTheBestKnownFeed) {
    ConnectionStatusBar row;
    EXPECT_EQ(row.aggregateState({}), 0);
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr")}), 0) << "feeds that never reported are ignored";
    row.setStatus(QStringLiteral("ibkr"), QStringLiteral("IBKR"), QStringLiteral("Offline"));
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr")}), 3);
    row.setStatus(QStringLiteral("tastytrade"), QStringLiteral("TASTY"), QStringLiteral("Connecting…"));
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr"), QStringLiteral("tastytrade")}), 2);
    row.setStatus(QStringLiteral("crypto-data"), QStringLiteral("CRYPTO"), QStringLiteral("Live"));
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr"), QStringLiteral("tastytrade")}), 2)
        << "only the named feeds count";
    row.setStatus(QStringLiteral("ibkr"), QStringLiteral("IBKR"), QStringLiteral("Connected"));
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr"), QStringLiteral("tastytrade")}), 1);
}

TEST(ConnectionStatusBar, FeedsKeepTheirFirstCaptionAndPlace) {
    ConnectionStatusBar row;
    row.setStatus(QStringLiteral("mt"), QStringLiteral("mt5"), QStringLiteral("Offline"));
    row.setStatus(QStringLiteral("oanda"), QStringLiteral("Oanda"), QStringLiteral("Live"));
    row.setStatus(QStringLiteral("mt"), QStringLiteral("MetaTrader"), QStringLiteral("Live"));
    EXPECT_EQ(row.feedOrder(), (QStringList{QStringLiteral("mt"), QStringLiteral("oanda")}));
    const ConnectionStatusBar::Feed mt = row.feeds().value(QStringLiteral("mt"));
    EXPECT_EQ(mt.label->text(), QStringLiteral("MT5"));
    EXPECT_EQ(mt.label->toolTip(), QStringLiteral("MetaTrader — Live"));
    EXPECT_EQ(mt.led->toolTip(), mt.label->toolTip());
    EXPECT_EQ(mt.state, 1);
    EXPECT_EQ(mt.led->grab().toImage().pixel(4, 4) & 0xffffff, 0x22c55eu);
    EXPECT_FALSE(mt.droppedOnce) << "a drop inside the start-up grace does not count";
}
