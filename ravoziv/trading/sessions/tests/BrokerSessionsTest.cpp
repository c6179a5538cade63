// The window's broker sessions behind the connections requests: one session per kind, the
// LED and the feed memory set once at creation, IBKR and tastytrade replaced only for another
// account or login, the feed call-outs, the state and error texts, and requests that make no
// session while a keychain entry is missing.
#include "LocaleScope.h"
#include "Sandbox.h"
#include "data/crypto/CryptoDepthSession.h"
#include "data/crypto/CryptoTradeSession.h"
#include "services/keychain.h"
#include "trading/sessions/BrokerSessions.h"
#include "trading/sessions/IronbeamSession.h"
#include "trading/sessions/OandaSession.h"
#include "trading/sessions/TastytradeSession.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace quorvane;

namespace {

struct BsKeychain : keychain::Store {
    std::map<QString, QString> entries;
    std::optional<QString> read(const QString& key, QString*) override {
        const auto it = entries.find(key);
        return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool write(const QString& key, const QString& secret, QString*) override {
        entries[key] = secret;
        return true;
    }
    BsKeychain() { keychain::setStoreForTesting(this); }
    ~BsKeychain() override { keychain::setStoreForTesting(nullptr); }
};

struct BsWorld {
    testkit::Sandbox box;
    BsKeychain keys;
    QObject window;
    QStringList leds, messages, callOuts;
    BrokerSessions* sessions = nullptr;
    BsWorld() {
        BrokerSessions::Hooks h;
        h.led = [this](const QString& k, const QString& l, const QString& s) { leds << k + "|" + l + "|" + s; };
        h.message = [this](const QString& t, int ms) { messages << QStringLiteral("%1 (%2)").arg(t).arg(ms); };
        h.announce = [this](const QString& l, int c) { callOuts << QStringLiteral("%1:%2").arg(l).arg(c); };
        sessions = new BrokerSessions(nullptr, std::move(h), &window);
    }
};

} // namespace

TEST(BrokerSessions, OneSessionPerKindAndReplacementRules) {
    BsWorld w;
    IronbeamSession* ib = w.sessions->ensureIronbeamSession();
    EXPECT_EQ(w.sessions->ensureIronbeamSession(), ib);
    EXPECT_EQ(w.leds, QStringList{"ironbeam|IRONBEAM|Connecting\u2026"}) << "the LED is set once, at creation";
    EXPECT_EQ(ib->parent(), &w.window);

    IbkrSession* a = w.sessions->ensureIbkrSession({"https://127.0.0.1:5000/v1/api", "DU1", "NASDAQ"});
    EXPECT_EQ(w.sessions->ensureIbkrSession({"https://127.0.0.1:6000/x", "DU1", "ARCA"}), a)
        << "same account: the held session, whatever the gateway";
    QPointer<IbkrSession> old(a);
    IbkrSession* b = w.sessions->ensureIbkrSession({"https://127.0.0.1:5000/v1/api", "DU2", "NASDAQ"});
    EXPECT_NE(b, a);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull()) << "the replaced session goes after the event loop";

    TastytradeSession* t = w.sessions->ensureTastytradeSession(" me ", "pw1");
    EXPECT_EQ(w.sessions->ensureTastytradeSession("me", "other"), t);
    EXPECT_NE(w.sessions->ensureTastytradeSession("you", "pw1"), t);
    EXPECT_EQ(w.leds.count("ibkr|IBKR|Connecting\u2026"), 2);
}

TEST(BrokerSessions, StatesErrorsAndCallOuts) {
    BsWorld w;
    IronbeamSession* ib = w.sessions->ensureIronbeamSession();
    for (const char* s : {"Connecting\u2026", "Live", "Offline", "Live", "Reconnecting\u2026", "Live", "gibberish"})
        emit ib->statusChanged(QString::fromUtf8(s));
    EXPECT_EQ(w.callOuts, (QStringList{"IRONBEAM:0", "IRONBEAM:1", "IRONBEAM:2", "IRONBEAM:1"}));
    EXPECT_EQ(w.messages.value(0), QStringLiteral("Futures data: Connecting\u2026 (4000)"));
    emit ib->errorOccurred("no streamId");
    EXPECT_EQ(w.leds.last(), QStringLiteral("ironbeam|IRONBEAM|Offline"));
    EXPECT_EQ(w.messages.last(), QStringLiteral("Futures data error — no streamId (6000)"));

    // Without a client the IBKR error handler reads the feed as offline.
    IbkrSession* k = w.sessions->ensureIbkrSession({"https://127.0.0.1:5000/v1/api", "DU1", ""});
    emit k->errorOccurred("ws_recv_error: peer closed");
    EXPECT_EQ(w.leds.last(), QStringLiteral("ibkr|IBKR|Offline"));
    EXPECT_EQ(w.messages.last(), QStringLiteral("Market depth error — ws_recv_error: peer closed (6000)"));
    // The option-chain driver's failures come on the same topic: they are no depth error.
    emit k->errorOccurred("options: snapshot failed: api error: 401 — not authenticated");
    EXPECT_EQ(w.messages.last(),
              QStringLiteral("Options data error — options: snapshot failed: api error: 401 — not authenticated (6000)"));

    OandaSession* o = w.sessions->ensureOandaSession();
    emit o->accountUpdate(QJsonObject{{"balance", "1000.5"}, {"currency", "EUR"}});
    EXPECT_EQ(w.messages.last(), QStringLiteral("OANDA NAV: 1000.5 EUR (5000)"));
    const int before = w.messages.size();
    emit o->accountUpdate(QJsonObject{{"currency", "EUR"}});
    EXPECT_EQ(w.messages.size(), before) << "no amount, no message";
}

// What the status line says of a feed is in the trader's language, the feed's state word too;
// the connection row's light still reads the English state.
TEST(BrokerSessions, TheStatusLineSaysAFeedsStateInTheTradersLanguage) {
    i18n_testing::EnglishAfterScope english;
    const struct {
        const char* locale;
        const char* live;
        const char* reconnecting;
        const char* error;
    } cases[] = {
        {"de", "Futures-Daten: Live (4000)", "OANDA: Verbinde neu… (4000)", "OANDA-Fehler — no answer (6000)"},
        {"fr", "Données futures : En direct (4000)", "OANDA : Reconnexion… (4000)", "Erreur OANDA — no answer (6000)"},
        {"ja", "先物データ: リアルタイム (4000)", "OANDA: 再接続中… (4000)", "OANDA エラー — no answer (6000)"},
        {"ar", "بيانات العقود الآجلة: مباشر (4000)", "OANDA: جارٍ إعادة الاتصال… (4000)",
         "خطأ في OANDA — no answer (6000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        BsWorld w;
        IronbeamSession* ib = w.sessions->ensureIronbeamSession();
        emit ib->statusChanged(QStringLiteral("Live"));
        EXPECT_EQ(w.messages.last(), QString::fromUtf8(c.live));
        EXPECT_EQ(w.leds.last(), QStringLiteral("ironbeam|IRONBEAM|Live"));
        emit w.sessions->ensureOandaSession()->statusChanged(QStringLiteral("Reconnecting\u2026"));
        EXPECT_EQ(w.messages.last(), QString::fromUtf8(c.reconnecting));
        emit w.sessions->ensureOandaSession()->errorOccurred(QStringLiteral("no answer"));
        EXPECT_EQ(w.messages.last(), QString::fromUtf8(c.error));
        // An engine's own word is said as it came.
        emit ib->statusChanged(QStringLiteral("gibberish"));
        EXPECT_TRUE(w.messages.last().endsWith(QStringLiteral(": gibberish (4000)"))) << w.messages.last().toStdString();
    }
}

// One symbol among several that brings no book is said on the status line while the crypto
// row stays as the stream is, and so is any error while the stream is live; a stream with no
// book at all says it is offline, with its reason.
TEST(BrokerSessions, ACryptoSymbolWithoutABookIsSaidWithoutTurningTheRowOff) {
    BsWorld w;
    QSettings().setValue("cryptoVenues/bybit_ws", "ws://127.0.0.1:9"); // refused at once
    ASSERT_TRUE(w.sessions->requestCryptoData(CryptoDepthSession::Bybit, {"BTCUSDT", "ETHUSDTX"}));
    CryptoDepthSession* depth = w.window.findChild<CryptoDepthSession*>();
    ASSERT_NE(depth, nullptr);
    emit depth->statusChanged(QStringLiteral("Live"));
    const QStringList leds = w.leds;
    emit depth->noticeOccurred(QStringLiteral("Bybit sent no book for ETHUSDTX in 15 s"));
    EXPECT_EQ(w.messages.last(), QStringLiteral("Crypto data error — Bybit sent no book for ETHUSDTX in 15 s (6000)"));
    EXPECT_EQ(w.leds, leds) << "the light is left as the stream is";
    emit depth->errorOccurred(QStringLiteral("Bybit refused a subscription"));
    EXPECT_EQ(w.messages.last(), QStringLiteral("Crypto data error — Bybit refused a subscription (6000)"));
    EXPECT_EQ(w.leds, leds) << "an error on a live stream is no drop";
    emit depth->statusChanged(QStringLiteral("Offline"));
    emit depth->errorOccurred(QStringLiteral("Bybit sent no book for BTCUSDT, ETHUSDTX in 15 s"));
    EXPECT_EQ(w.leds.last(), QStringLiteral("crypto-data|CRYPTO|Offline"));
    EXPECT_EQ(w.messages.last(), QStringLiteral("Crypto data error — Bybit sent no book for BTCUSDT, ETHUSDTX in 15 s (6000)"));
}

// Kraken has no test network: asked for one, the request is refused and said before anything
// is touched, and the Kraken account that runs keeps its light.
TEST(BrokerSessions, ACryptoAccountRequestTheVenueCannotServeLeavesTheRunningOne) {
    BsWorld w;
    QSettings().setValue("cryptoTrade/kraken_rest", "https://127.0.0.1:9"); // refused at once
    w.keys.entries["kraken-api-secret"] = "c2VjcmV0";
    w.keys.entries["kraken-testnet-api-secret"] = "c2VjcmV0";
    ASSERT_TRUE(w.sessions->requestCryptoTrade("kraken", "key", false, {}));
    CryptoTradeSession* account = w.window.findChild<CryptoTradeSession*>();
    ASSERT_NE(account, nullptr);
    emit account->statusChanged(QStringLiteral("Live"));
    const QStringList leds = w.leds;

    EXPECT_FALSE(w.sessions->requestCryptoTrade("kraken", "key", true, {}));
    EXPECT_EQ(w.leds, leds) << "the light of the account that runs was changed";
    EXPECT_TRUE(w.messages.last().startsWith(QStringLiteral("Crypto account error — Kraken has no test network")))
        << w.messages.last().toStdString();
    EXPECT_FALSE(account->usesTestnet());
}

// The refusal reaches the status line in the desk's language, the venue's name as it is.
TEST(BrokerSessions, ACryptoAccountRefusalReadsInTheDesksLanguage) {
    const i18n_testing::EnglishAfterScope english;
    const struct {
        const char* locale;
        const char* shown;
    } cases[] = {
        {"de", "Fehler Krypto-Konto — Kraken hat kein Testnetz. Es wurde nichts gesendet"},
        {"ja", "Kraken にはテストネットワークがありません。"},
        {"ar", "لا توجد لدى Kraken شبكة اختبار."},
    };
    for (const auto& c : cases) {
        BsWorld w;
        setCurrentLocale(QString::fromLatin1(c.locale));
        w.keys.entries["kraken-testnet-api-secret"] = "c2VjcmV0";
        EXPECT_FALSE(w.sessions->requestCryptoTrade("kraken", "key", true, {}));
        ASSERT_FALSE(w.messages.isEmpty()) << c.locale;
        EXPECT_TRUE(w.messages.last().contains(QString::fromUtf8(c.shown)))
            << c.locale << ": " << w.messages.last().toStdString();
    }
}

TEST(BrokerSessions, RequestsNeedTheirKeychainEntries) {
    BsWorld w;
    EXPECT_FALSE(w.sessions->requestOanda("7", true, {}));
    EXPECT_FALSE(w.sessions->requestTastytrade("me", "SPY"));
    EXPECT_FALSE(w.sessions->requestAlpaca(true, {}));
    EXPECT_FALSE(w.sessions->requestIronbeam("trader", true, {}));
    EXPECT_TRUE(w.leds.isEmpty()) << "no session was made";
    EXPECT_TRUE(w.window.findChildren<OandaSession*>().isEmpty());
    w.keys.entries["ironbeam-password"] = "pw";
    EXPECT_FALSE(w.sessions->requestIronbeam("trader", true, {})) << "the API key is needed too";
    EXPECT_TRUE(w.window.findChildren<IronbeamSession*>().isEmpty());

    // With the entry the session is made and connects (to a host that is refused at once).
    QSettings().setValue("brokerHosts/oanda_practice", "http://127.0.0.1:9");
    w.keys.entries["oanda-practice-token"] = "tok";
    EXPECT_TRUE(w.sessions->requestOanda("7", true, {}));
    EXPECT_EQ(w.window.findChildren<OandaSession*>().size(), 1);
}
