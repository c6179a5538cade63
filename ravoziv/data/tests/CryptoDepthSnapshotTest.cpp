// The depth snapshot a venue's book starts from, asked of a loopback service standing in for the
// venue's REST host: the symbol goes as the trader typed it.
#include "data/crypto/CryptoDepthSession.h"

#include "HttpService.h"
#include "Sandbox.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;

// A symbol typed with "&" or "#" in it was pasted into the query: the venue was asked for the
// part before it, with the rest as another parameter or cut off. Each is asked for whole.
TEST(CryptoDepthSnapshot, TheSymbolIsAskedForAsTyped) {
    const char* typed[] = {"BTC_USDC&PERP", "ETH#2", "SOL+PERP"};
    for (const char* symbol : typed) {
        SCOPED_TRACE(symbol);
        testkit::Sandbox sandbox;
        HttpService service;
        ASSERT_TRUE(service.start());
        service.setReply(QStringLiteral("/api/v1/depth"), HttpReply::json(R"({"bids":[],"asks":[]})"));
        QSettings().setValue(QStringLiteral("cryptoVenues/backpack_rest"), service.baseUrl());
        CryptoDepthSession session;
        session.connectExchange(CryptoDepthSession::Backpack, {QString::fromLatin1(symbol)});
        ASSERT_TRUE(service.waitForRequests(1));
        const auto asked = service.requestsFor(QStringLiteral("/api/v1/depth"));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.front().queryItem(QStringLiteral("symbol")), QString::fromLatin1(symbol))
            << asked.front().target.toStdString();
    }
}
