// Connect from the connections window of a real main window, one page at a time, against a
// counterparty on 127.0.0.1: the broker's REST service, its stream, the venue's WebSocket, the
// loopback tastytrade, a MetaTrader terminal. The trader fills the page and presses Connect;
// the status line must then say connected, or say what is wrong: credentials refused, nothing
// listening, a certificate not trusted, a host that never answers. Secrets reach only the
// keychain.
#include "Deadlines.h"
#include "HttpService.h"
#include "LoopbackPorts.h"
#include "ShellWindows.h"
#include "TastytradePeer.h"
#include "TerminalWorld.h"
#include "TestCertificates.h"
#include "WsGateway.h"
#include "data/crypto/CryptoDepthSession.h"
#include "shell/AppCore.h"
#include "shell/ConnectionStatusBar.h"
#include "shell/ShellHost.h"
#include "trading/connections/ConnectionsWindow.h"
#include "trading/connections/ConnectionsWiring.h"
#include "trading/sessions/BrokerHosts.h"
#include "trading/sessions/BrokerSessions.h"
#include "trading/sessions/TastytradeSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace quorvane;
using testkit::HttpReply;
using testkit::WsGateway;

namespace {

// How a case's counterparty behaves.
enum class Peer { Answers, AnswersOverTls, RefusesCredentials, NotListening, UntrustedCertificate, Silent };

bool answers(Peer p) { return p == Peer::Answers || p == Peer::AnswersOverTls; }

const char* peerName(Peer p) {
    switch (p) {
    case Peer::Answers:
        return "answers";
    case Peer::AnswersOverTls:
        return "answers over TLS";
    case Peer::RefusesCredentials:
        return "refuses the credentials";
    case Peer::NotListening:
        return "nothing listening";
    case Peer::UntrustedCertificate:
        return "certificate not trusted";
    case Peer::Silent:
        return "never answers";
    }
    return "";
}

// A loopback port nothing listens on.
quint16 ccDeadPort() { return testkit::portNothingListensOn(); }

// A certificate authority made for this run. Trusted, it is added to the process's default TLS
// settings (which every client made afterwards starts from) until it goes out of scope.
struct RunPki {
    testkit::TestPki pki = testkit::makeTestPki();
    std::optional<QSslConfiguration> before;
    void trust() {
        before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = *before;
        trusting.addCaCertificates(QSslCertificate::fromData(pki.caCertPem));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~RunPki() {
        if (before)
            QSslConfiguration::setDefaultConfiguration(*before);
    }
};

// The loopback HTTP service in the shape a case asks for: plain, TLS under this run's trusted
// CA, or TLS under a CA the process does not trust. Its address, or a closed port's.
struct RestPeer {
    RunPki ca;
    testkit::HttpService http;
    QString base;
    explicit RestPeer(Peer p) {
        if (p == Peer::AnswersOverTls)
            ca.trust();
        if (p == Peer::AnswersOverTls || p == Peer::UntrustedCertificate)
            http.setTls(ca.pki.serverCertPem, ca.pki.serverKeyPem);
        http.start();
        base = p == Peer::NotListening ? QStringLiteral("http://127.0.0.1:%1").arg(ccDeadPort()) : http.baseUrl();
    }
};

// A main window over the world's core, its status line recorded.
struct ConnectDesk {
    explicit ConnectDesk(testkit::TerminalWorld& world)
        : core(&world.engine, &world.dispatcher), windowOwner(testkit::makeShellWindow(&core, nullptr, true)),
          window(*windowOwner) {
        QObject::connect(window.statusBar(), &QStatusBar::messageChanged, [this](const QString& text) {
            if (!text.isEmpty())
                said << text;
        });
    }
    // Opens the connections window on a page, fills it and presses the primary button. The
    // window's own result line when it stayed open (a refusal of the form), else empty.
    QString connect(int page, const std::function<void(ConnectionsWindow&)>& fill) {
        std::unique_ptr<ConnectionsWindow> cw = makeConnectionsWindow(window);
        cw->findChild<QComboBox*>(QStringLiteral("brokerCombo"))->setCurrentIndex(page);
        fill(*cw);
        cw->findChild<QPushButton*>(QStringLiteral("primaryButton"))->click();
        // An IBKR connect ends later, off the GUI thread, by the window's limit at the latest.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !cw->isConnecting(); }, IbkrSession::connectLimitMs() + 5000));
        if (cw->result() == QDialog::Accepted)
            return {};
        auto* line = cw->findChild<QLabel*>(QStringLiteral("resultLine"));
        return line && !line->text().isEmpty() ? line->text() : QStringLiteral("(the window stayed open)");
    }
    // The first status message that starts with the text, waited for.
    QString saidStartingWith(const QString& start, int ms = testkit::kMustHappenMs) {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString& s : std::as_const(said))
                    if (s.startsWith(start)) {
                        found = s;
                        return true;
                    }
                return false;
            },
            ms);
        return found;
    }
    int led(const QString& key) const {
        return window.connectionBar() ? window.connectionBar()->feeds().value(key).state : -1;
    }
    AppCore core;
    const std::unique_ptr<ShellHost> windowOwner;
    ShellHost& window;
    QStringList said;
};

void ccType(ConnectionsWindow& w, const char* field, const QString& text) {
    auto* edit = w.findChild<QLineEdit*>(QLatin1String(field));
    ASSERT_NE(edit, nullptr) << field;
    edit->setText(text);
    emit edit->textEdited(text);
}

// A Client Portal gateway someone is logged in to: it answers the keep-alive, nothing else.
void ccLoggedInGateway(testkit::FakeBroker& gateway) {
    gateway.on_http([](const testkit::BrokerRequest& r) {
        if (r.target.ends_with("/tickle"))
            return testkit::BrokerReply{
                200, R"({"session":"s","iserver":{"authStatus":{"authenticated":true,"connected":true}}})", {}};
        return testkit::BrokerReply{404, "{}"};
    });
}

// A Client Portal gateway that holds every request until the test wakes it (within a bound,
// so the broker's thread always ends), then answers as one someone is logged in to.
void ccHeldGateway(testkit::FakeBroker& gateway, std::atomic<bool>& wake) {
    gateway.on_http([&wake](const testkit::BrokerRequest& r) {
        for (int i = 0; i < 2000 && !wake; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (r.target.ends_with("/tickle"))
            return testkit::BrokerReply{
                200, R"({"session":"s","iserver":{"authStatus":{"authenticated":true,"connected":true}}})", {}};
        return testkit::BrokerReply{404, "{}"};
    });
}

void ccTick(ConnectionsWindow& w, const char* box, bool on) {
    auto* b = w.findChild<QCheckBox*>(QLatin1String(box));
    ASSERT_NE(b, nullptr) << box;
    b->setChecked(on);
}

// Fills the IBKR page for an account at the gateway, the book of AAPL by its contract id.
std::function<void(ConnectionsWindow&)> ccIbkrFill(const QString& url, const char* account) {
    return [url, account](ConnectionsWindow& w) {
        ccType(w, "ibkrAccount", QString::fromLatin1(account));
        ccType(w, "ibkrGateway", url);
        ccType(w, "ibkrSymbol", QStringLiteral("AAPL"));
        ccType(w, "ibkrConid", QStringLiteral("265598"));
    };
}

// The connections window on the IBKR page, filled for an account at the gateway.
std::unique_ptr<ConnectionsWindow> ccIbkrPage(ConnectDesk& desk, const QString& url, const char* account) {
    std::unique_ptr<ConnectionsWindow> cw = makeConnectionsWindow(desk.window);
    cw->findChild<QComboBox*>(QStringLiteral("brokerCombo"))->setCurrentIndex(ConnectionsWindow::Ibkr);
    ccIbkrFill(url, account)(*cw);
    return cw;
}

// The IBKR page of a real main window, Connect pressed for DU8 against a gateway that holds
// every request until the test wakes it (as it goes at the latest).
struct HeldIbkrConnect {
    explicit HeldIbkrConnect(testkit::TerminalWorld& world) : desk(world) {
        ccHeldGateway(gateway, wake);
        url = QString::fromStdString(gateway.url("/v1/api"));
        cw = ccIbkrPage(desk, url, "DU8");
        line = cw->findChild<QLabel*>(QStringLiteral("resultLine"));
        primary = cw->findChild<QPushButton*>(QStringLiteral("primaryButton"));
        primary->click();
    }
    ~HeldIbkrConnect() { wake = true; }
    std::atomic<bool> wake{false};
    testkit::FakeBroker gateway;
    ConnectDesk desk;
    QString url;
    std::unique_ptr<ConnectionsWindow> cw;
    QLabel* line = nullptr;
    QPushButton* primary = nullptr;
};

class ConnectHandlers : public testkit::TerminalFixture {
protected:
    // Every case starts under the terminal's own bounds: one that names no peer meets peers
    // that answer, and a shortened bound would outrun an answer a loaded machine is slow with.
    void TearDown() override {
        setBrokerRequestTimeoutForTesting(0);
        CryptoDepthSession::setOpenDeadlineForTesting(0);
        TastytradeSession::setConnectLimitForTesting(0);
    }
    // Only a silent peer is meant to run into the bound, so only it gets the short one; a peer
    // that answers is never outrun by it, however slow a loaded machine makes its answer.
    static void boundFor(Peer p) {
        const int ms = p == Peer::Silent ? 400 : 120000;
        setBrokerRequestTimeoutForTesting(ms);
        CryptoDepthSession::setOpenDeadlineForTesting(ms);
        TastytradeSession::setConnectLimitForTesting(ms);
    }
    // A secret typed into a page is in the keychain and nowhere else: no setting, no file.
    void expectOnlyInKeychain(const QString& secret, const QString& entry) {
        EXPECT_EQ(keychain::readPassword(entry).value_or(QString()), secret) << entry.toStdString();
        QSettings settings;
        for (const QString& key : settings.allKeys())
            EXPECT_FALSE(settings.value(key).toString().contains(secret)) << key.toStdString();
        EXPECT_EQ(sandbox.fileHolding(secret.toUtf8()), QString());
    }
};

} // namespace

// OANDA, Alpaca and Ironbeam talk to a REST service: each page against each behaviour.
TEST_F(ConnectHandlers, RestBrokersSayConnectedOrWhatIsWrong) {
    struct Broker {
        const char* name;
        int page;
        const char* hostSetting;
        const char* connected;  // the status line when it is up
        const char* errorStart; // the status line's start when it is not
        const char* secretEntry;
        QString secret;
        HttpReply refusal; // the service's answer to credentials it does not take
        std::function<void(testkit::HttpService&)> answer;
        std::function<void(ConnectionsWindow&)> fill;
        const char* refusedWords; // what the refusal of the credentials says
    };
    const QString oandaToken = QStringLiteral("oanda-Secret-7781");
    const QString alpacaSecret = QStringLiteral("alpaca-Secret-5521");
    const QString ironPassword = QStringLiteral("iron-Secret-3390");
    WsGateway ironStream;
    ASSERT_TRUE(ironStream.listen());
    const Broker brokers[] = {
        {"OANDA", ConnectionsWindow::Oanda, "brokerHosts/oanda_practice", "OANDA: Live", "OANDA error — ",
         "oanda-practice-token", oandaToken,
         HttpReply::json(R"({"errorMessage":"Insufficient authorization to perform request."})", 401),
         [](testkit::HttpService& http) {
             http.setReply("/v3/accounts/101-A/summary",
                           HttpReply::json(R"({"account":{"NAV":"100012.5","currency":"USD"}})"));
             http.setReply("/v3/accounts/101-A/openPositions", HttpReply::json(R"({"positions":[]})"));
         },
         [&](ConnectionsWindow& w) {
             ccType(w, "oandaToken", oandaToken);
             ccType(w, "oandaAccount", QStringLiteral("101-A"));
             ccTick(w, "oandaPractice", true);
         },
         "Insufficient authorization to perform request."},
        {"Alpaca", ConnectionsWindow::Alpaca, "brokerHosts/alpaca_paper", "Alpaca: Live", "Alpaca error — ",
         "alpaca-paper-api-secret", alpacaSecret, HttpReply::json(R"({"message":"request is not authorized"})", 401),
         [](testkit::HttpService& http) {
             http.setReply("/v2/account", HttpReply::json(R"({"equity":"1000","currency":"USD"})"));
             http.setReply("/v2/positions", HttpReply::json("[]"));
         },
         [&](ConnectionsWindow& w) {
             ccType(w, "alpacaKey", QStringLiteral("PKTEST1"));
             ccType(w, "alpacaSecret", alpacaSecret);
             ccTick(w, "alpacaPaper", true);
         },
         "request is not authorized"},
        {"Ironbeam", ConnectionsWindow::Ironbeam, "brokerHosts/ironbeam_demo", "Futures data: Live",
         "Futures data error — ", "ironbeam-password", ironPassword,
         HttpReply::json(R"({"error":"invalid credentials"})", 401),
         [](testkit::HttpService& http) {
             http.setReply("/v2/auth", HttpReply::json(R"({"token":"tok-Secret-1"})"));
             http.setReply("/v2/stream/create", HttpReply::json(R"({"streamId":"st-1"})"));
             http.setDefaultReply(HttpReply::json("{}"));
         },
         [&](ConnectionsWindow& w) {
             ccType(w, "ironUser", QStringLiteral("trader"));
             ccType(w, "ironPassword", ironPassword);
             ccType(w, "ironApiKey", QStringLiteral("key-Secret-2"));
             ccTick(w, "ironDemo", true);
             ccType(w, "ironSymbols", QStringLiteral("XCME:ES.Z25"));
         },
         "Host requires authentication"},
    };
    const Peer peers[] = {Peer::Answers,      Peer::AnswersOverTls,       Peer::RefusesCredentials,
                          Peer::NotListening, Peer::UntrustedCertificate, Peer::Silent};
    for (const Broker& b : brokers) {
        for (const Peer p : peers) {
            SCOPED_TRACE(std::string(b.name) + ", " + peerName(p));
            boundFor(p);
            RestPeer peer(p);
            if (p == Peer::RefusesCredentials) {
                peer.http.setDefaultReply(b.refusal);
            } else if (p == Peer::Silent) {
                HttpReply late = HttpReply::json("{}");
                late.delayMs = 3000;
                peer.http.setDefaultReply(late);
            } else {
                b.answer(peer.http);
            }
            QSettings().setValue(QString::fromUtf8(b.hostSetting), peer.base);
            QSettings().setValue(QStringLiteral("brokerHosts/ironbeam_demo_stream"), ironStream.baseUrl());
            ConnectDesk desk(world);
            ASSERT_EQ(desk.connect(b.page, b.fill), QString()) << "the page was refused";
            if (answers(p)) {
                EXPECT_EQ(desk.saidStartingWith(QString::fromUtf8(b.connected)), QString::fromUtf8(b.connected))
                    << desk.said.join(" | ").toStdString();
                EXPECT_EQ(desk.saidStartingWith(QString::fromUtf8(b.errorStart), 0), QString());
            } else {
                const QString error = desk.saidStartingWith(QString::fromUtf8(b.errorStart));
                ASSERT_FALSE(error.isEmpty()) << desk.said.join(" | ").toStdString();
                const QString why = error.mid(QString::fromUtf8(b.errorStart).size());
                switch (p) {
                case Peer::RefusesCredentials:
                    EXPECT_TRUE(why.contains(QString::fromUtf8(b.refusedWords))) << why.toStdString();
                    break;
                case Peer::NotListening:
                    EXPECT_EQ(why, QStringLiteral("Connection refused"));
                    break;
                case Peer::UntrustedCertificate:
                    EXPECT_TRUE(why.startsWith(QLatin1String("SSL handshake failed"))) << why.toStdString();
                    break;
                case Peer::Silent:
                    EXPECT_EQ(why, QStringLiteral("no answer from 127.0.0.1 within 0.4 s"));
                    break;
                case Peer::Answers:
                case Peer::AnswersOverTls:
                    break;
                }
                EXPECT_EQ(desk.saidStartingWith(QString::fromUtf8(b.connected), 0), QString());
            }
            expectOnlyInKeychain(b.secret, QString::fromUtf8(b.secretEntry));
            if (b.page == ConnectionsWindow::Ironbeam)
                expectOnlyInKeychain(QStringLiteral("key-Secret-2"), QStringLiteral("ironbeam-api-key"));
            QSettings().remove(QString::fromUtf8(b.hostSetting));
        }
    }
}

// A trader who connected a broker once and started the terminal again leaves the secret blank:
// the page says the keychain holds it, Connect goes out with it, and the broker hears the same
// credentials as the first time. Nothing of it is in the settings or a file.
TEST_F(ConnectHandlers, ASecretSavedOnceIsOfferedBackAfterARestart) {
    const QString oandaToken = QStringLiteral("oanda-Secret-4410");
    const QString alpacaSecret = QStringLiteral("alpaca-Secret-8812");
    const QString ttPassword = QString::fromLatin1(testkit::TastytradePeer::kPassword);
    testkit::HttpService rest;
    ASSERT_TRUE(rest.start());
    rest.setReply("/v3/accounts/101-A/summary", HttpReply::json(R"({"account":{"NAV":"100012.5","currency":"USD"}})"));
    rest.setReply("/v3/accounts/101-A/openPositions", HttpReply::json(R"({"positions":[]})"));
    rest.setReply("/v2/account", HttpReply::json(R"({"equity":"1000","currency":"USD"})"));
    rest.setReply("/v2/positions", HttpReply::json("[]"));
    QSettings().setValue(QStringLiteral("brokerHosts/oanda_practice"), rest.baseUrl());
    QSettings().setValue(QStringLiteral("brokerHosts/alpaca_paper"), rest.baseUrl());
    testkit::FakeBroker::Options plain;
    plain.tls = false;
    testkit::TastytradePeer tasty(plain);
    QSettings().setValue(QStringLiteral("brokerHosts/tastytrade"), QString::fromStdString(tasty.base_url()));
    int signInsAfterFirstRun = 0;

    const struct {
        const char* name;
        int page;
        const char* connected;
        std::function<void(ConnectionsWindow&)> fill;
        std::vector<const char*> blankFields; // what the second start leaves blank
        std::function<bool()> brokerHeardTheSecret;
        QString secret;
        const char* entry;
    } cases[] = {
        {"OANDA", ConnectionsWindow::Oanda, "OANDA: Live",
         [&](ConnectionsWindow& w) {
             ccType(w, "oandaToken", oandaToken);
             ccType(w, "oandaAccount", QStringLiteral("101-A"));
         },
         {"oandaToken"},
         [&] {
             const auto asks = rest.requestsFor(QStringLiteral("/v3/accounts/101-A/summary"));
             return !asks.isEmpty() && asks.last().header("Authorization") == "Bearer " + oandaToken.toUtf8();
         },
         oandaToken, "oanda-practice-token"},
        {"Alpaca", ConnectionsWindow::Alpaca, "Alpaca: Live",
         [&](ConnectionsWindow& w) {
             ccType(w, "alpacaKey", QStringLiteral("PKTEST1"));
             ccType(w, "alpacaSecret", alpacaSecret);
         },
         {"alpacaKey", "alpacaSecret"},
         [&] {
             const auto asks = rest.requestsFor(QStringLiteral("/v2/account"));
             return !asks.isEmpty() && asks.last().header("APCA-API-KEY-ID") == "PKTEST1" &&
                    asks.last().header("APCA-API-SECRET-KEY") == alpacaSecret.toUtf8();
         },
         alpacaSecret, "alpaca-paper-api-secret"},
        {"Tastytrade", ConnectionsWindow::Tastytrade, "Options data: connected",
         [&](ConnectionsWindow& w) {
             ccType(w, "ttLogin", QString::fromLatin1(testkit::TastytradePeer::kLogin));
             ccType(w, "ttPassword", ttPassword);
             ccType(w, "ttSymbol", QString());
         },
         // The second run signed in again with the stored password: under load a sign-in may be
         // retried, so the count is read against the first run's, not as an exact 2.
         {"ttPassword"}, [&] { return tasty.sign_ins() > signInsAfterFirstRun; }, ttPassword, "tastytrade-password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ConnectDesk first(world);
            ASSERT_EQ(first.connect(c.page, c.fill), QString());
            ASSERT_EQ(first.saidStartingWith(QString::fromUtf8(c.connected)), QString::fromUtf8(c.connected))
                << first.said.join(" | ").toStdString();
        }
        signInsAfterFirstRun = tasty.sign_ins();
        // The terminal quits; what this run kept in memory goes with it.
        keychain::forgetThisRunForTesting();
        ConnectDesk again(world);
        std::unique_ptr<ConnectionsWindow> cw = makeConnectionsWindow(again.window);
        cw->findChild<QComboBox*>(QStringLiteral("brokerCombo"))->setCurrentIndex(c.page);
        for (const char* field : c.blankFields) {
            auto* edit = cw->findChild<QLineEdit*>(QLatin1String(field));
            ASSERT_NE(edit, nullptr) << field;
            EXPECT_TRUE(edit->text().isEmpty()) << field << ": a stored secret is never shown back";
            EXPECT_EQ(edit->placeholderText(), QStringLiteral("stored in keychain — leave blank to keep it")) << field;
        }
        cw->findChild<QPushButton*>(QStringLiteral("primaryButton"))->click();
        ASSERT_EQ(cw->result(), QDialog::Accepted)
            << cw->findChild<QLabel*>(QStringLiteral("resultLine"))->text().toStdString();
        EXPECT_EQ(again.saidStartingWith(QString::fromUtf8(c.connected)), QString::fromUtf8(c.connected))
            << again.said.join(" | ").toStdString();
        EXPECT_TRUE(QTest::qWaitFor(c.brokerHeardTheSecret, testkit::kMustHappenMs));
        expectOnlyInKeychain(c.secret, QString::fromUtf8(c.entry));
    }
}

// The trader's own venue account (Bybit's testnet here): the row and the status line follow the
// account session, Live when the venue answers, the venue's own words when it refuses the key.
// A refusal once the account is live (its positions here, answered after its wallet) is said,
// and the row stays live: the account polls on, and only the session's own state takes it down.
TEST_F(ConnectHandlers, AVenueAccountSaysLiveOrWhatTheVenueRefused) {
    const QByteArray positionsListed = R"({"retCode":0,"result":{"list":[]}})";
    const struct {
        const char* name;
        QByteArray wallet;
        QByteArray positions;
        const char* said;
        int led;
    } cases[] = {
        {"answers", R"({"retCode":0,"retMsg":"OK","result":{"list":[]}})", positionsListed, "Crypto account: Live", 1},
        {"refuses the key", R"({"retCode":10003,"retMsg":"API key is invalid."})", positionsListed,
         "Crypto account error — API key is invalid. (10003); Bybit does not take this API key (mistyped, deleted "
         "or expired, or not from this address): nothing more is sent until the account is connected again",
         3},
        {"refuses its positions once live", R"({"retCode":0,"retMsg":"OK","result":{"list":[]}})",
         R"({"retCode":10005,"retMsg":"Permission denied for positions."})",
         "Crypto account error — Permission denied for positions. (10005)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestPeer venue(Peer::AnswersOverTls);
        venue.http.setReply("/v5/market/time",
                            HttpReply::json(R"({"retCode":0,"result":{"timeSecond":"1","timeNano":"1000000000"}})"));
        venue.http.setReply("/v5/account/wallet-balance", HttpReply::json(c.wallet));
        HttpReply positions = HttpReply::json(c.positions);
        positions.delayMs = 300; // the wallet's answer, which makes the account live, comes first
        venue.http.setReply("/v5/position/list", positions);
        QSettings().setValue(QStringLiteral("cryptoTrade/bybit_rest_test"), venue.base);
        ConnectDesk desk(world);
        ASSERT_EQ(desk.connect(ConnectionsWindow::CryptoTrade,
                               [](ConnectionsWindow& w) {
                                   w.findChild<QComboBox*>(QStringLiteral("tradeVenue"))->setCurrentIndex(0);
                                   ccType(w, "tradeApiKey", QStringLiteral("bybit-key"));
                                   ccType(w, "tradeSecret", QStringLiteral("bybit-Secret-6620"));
                                   ccTick(w, "tradeTestnet", true);
                               }),
                  QString());
        const QString said = QString::fromUtf8(c.said);
        EXPECT_EQ(desk.saidStartingWith(said), said) << desk.said.join(" | ").toStdString();
        if (desk.window.connectionBar())
            EXPECT_EQ(desk.led(QStringLiteral("crypto-trade")), c.led);
        expectOnlyInKeychain(QStringLiteral("bybit-Secret-6620"), QStringLiteral("bybit-testnet-api-secret"));
        QSettings().remove(QStringLiteral("cryptoTrade/bybit_rest_test"));
    }
}

// A page whose secret the keychain does not hold says so in its broker's words and makes no
// session.
TEST_F(ConnectHandlers, ARequestWithoutItsSecretSaysWhichIsMissing) {
    ConnectDesk desk(world);
    std::unique_ptr<ConnectionsWindow> cw = makeConnectionsWindow(desk.window);
    const struct {
        std::function<void()> request;
        const char* words;
    } cases[] = {
        {[&] { emit cw->oandaConnectRequested(QStringLiteral("101-A"), false, {}); },
         "OANDA: no token found in keychain"},
        {[&] { emit cw->alpacaConnectRequested(true, {}); }, "Alpaca: no keys found in keychain"},
        {[&] { emit cw->tastytradeConnectRequested(QStringLiteral("me"), QStringLiteral("SPY")); },
         "Tastytrade: no password found in keychain"},
        {[&] { emit cw->ironbeamConnectRequested(QStringLiteral("me"), true, {}); },
         "Ironbeam: no password or API key found in keychain"},
    };
    for (const auto& c : cases) {
        c.request();
        EXPECT_EQ(desk.window.statusBar()->currentMessage(), QString::fromUtf8(c.words));
    }
}

// The public depth of a venue over its WebSocket: no credentials, so the failures are the
// transport's.
TEST_F(ConnectHandlers, CryptoDataSaysLiveOrWhatIsWrong) {
    const Peer peers[] = {Peer::Answers, Peer::AnswersOverTls, Peer::NotListening, Peer::UntrustedCertificate,
                          Peer::Silent};
    for (const Peer p : peers) {
        SCOPED_TRACE(peerName(p));
        boundFor(p);
        RunPki ca;
        WsGateway venue;
        QTcpServer silent; // takes the connection and never answers the upgrade
        QString host;
        switch (p) {
        case Peer::Answers:
            ASSERT_TRUE(venue.listen());
            host = venue.baseUrl();
            break;
        case Peer::AnswersOverTls:
        case Peer::UntrustedCertificate:
            if (p == Peer::AnswersOverTls)
                ca.trust();
            ASSERT_TRUE(venue.listenTls(ca.pki.serverCertPem, ca.pki.serverKeyPem));
            host = venue.baseUrl();
            break;
        case Peer::NotListening:
            host = QStringLiteral("ws://127.0.0.1:%1").arg(ccDeadPort());
            break;
        case Peer::Silent:
            ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
            host = QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort());
            break;
        case Peer::RefusesCredentials:
            break;
        }
        QSettings().setValue(QStringLiteral("cryptoVenues/binance_ws"), host);
        ConnectDesk desk(world);
        ASSERT_EQ(desk.connect(ConnectionsWindow::CryptoMarketData,
                               [](ConnectionsWindow& w) {
                                   w.findChild<QComboBox*>(QStringLiteral("cryptoVenue"))->setCurrentIndex(0);
                                   ccType(w, "cryptoSymbols", QStringLiteral("BTCUSDT"));
                               }),
                  QString());
        if (answers(p)) {
            EXPECT_EQ(desk.saidStartingWith(QStringLiteral("Crypto data: Live")), QStringLiteral("Crypto data: Live"))
                << desk.said.join(" | ").toStdString();
            EXPECT_TRUE(venue.waitForConnections(1));
            EXPECT_EQ(desk.led(QStringLiteral("crypto-data")), desk.window.connectionBar() ? 1 : -1);
            continue;
        }
        const QString error = desk.saidStartingWith(QStringLiteral("Crypto data error — "));
        ASSERT_FALSE(error.isEmpty()) << desk.said.join(" | ").toStdString();
        const QString why = error.mid(QStringLiteral("Crypto data error — ").size());
        if (p == Peer::NotListening)
            EXPECT_EQ(why, QStringLiteral("Connection refused"));
        else if (p == Peer::UntrustedCertificate)
            EXPECT_FALSE(why.isEmpty());
        else
            EXPECT_EQ(why, QStringLiteral("no answer from 127.0.0.1 within 0.4 s"));
        EXPECT_EQ(desk.saidStartingWith(QStringLiteral("Crypto data: Live"), 0), QString());
        EXPECT_TRUE(desk.saidStartingWith(QStringLiteral("Crypto data: Offline")).size() > 0)
            << desk.said.join(" | ").toStdString();
        QSettings().remove(QStringLiteral("cryptoVenues/binance_ws"));
    }
}

// The engine's tastytrade client signs in against the loopback tastytrade.
TEST_F(ConnectHandlers, TastytradeSignsInOrSaysWhyNot) {
    const QString password = QString::fromLatin1(testkit::TastytradePeer::kPassword);
    const Peer peers[] = {Peer::Answers, Peer::RefusesCredentials, Peer::NotListening, Peer::UntrustedCertificate,
                          Peer::Silent};
    for (const Peer p : peers) {
        SCOPED_TRACE(peerName(p));
        boundFor(p);
        testkit::FakeBroker::Options plain;
        plain.tls = p == Peer::UntrustedCertificate;
        testkit::TastytradePeer peer(plain);
        peer.refuse_sign_in(p == Peer::RefusesCredentials);
        // The session's bound on the sign-in, shortened for this peer alone.
        if (p == Peer::Silent)
            peer.broker().on_http([](const testkit::BrokerRequest&) {
                testkit::BrokerReply r;
                r.silent = true;
                return r;
            });
        const QString base = p == Peer::NotListening ? QStringLiteral("http://127.0.0.1:%1").arg(ccDeadPort())
                                                     : QString::fromStdString(peer.base_url());
        QSettings().setValue(QStringLiteral("brokerHosts/tastytrade"), base);
        ConnectDesk desk(world);
        ASSERT_EQ(desk.connect(ConnectionsWindow::Tastytrade,
                               [&](ConnectionsWindow& w) {
                                   ccType(w, "ttLogin", QString::fromLatin1(testkit::TastytradePeer::kLogin));
                                   ccType(w, "ttPassword", password);
                                   ccType(w, "ttSymbol", QString());
                               }),
                  QString());
        // The window closed on Connect while the service was still silent: the terminal runs on
        // and the status line says how long the sign-in may take.
        if (p == Peer::Silent)
            EXPECT_EQ(desk.window.statusBar()->currentMessage(),
                      QStringLiteral("Signing in to tastytrade — gives up after 0.4 s"));
        if (p == Peer::Answers) {
            EXPECT_EQ(desk.saidStartingWith(QStringLiteral("Options data: connected")),
                      QStringLiteral("Options data: connected"))
                << desk.said.join(" | ").toStdString();
            EXPECT_EQ(peer.sign_ins(), 1);
        } else {
            const QString error = desk.saidStartingWith(QStringLiteral("Options sign-in failed — "));
            ASSERT_FALSE(error.isEmpty()) << desk.said.join(" | ").toStdString();
            if (p == Peer::Silent)
                EXPECT_LT(desk.said.indexOf(QStringLiteral("Signing in to tastytrade — gives up after 0.4 s")),
                          desk.said.indexOf(error))
                    << "the sign-in held the window until it failed: " << desk.said.join(" | ").toStdString();
            EXPECT_FALSE(error.contains(password));
            EXPECT_FALSE(error.contains(QLatin1String(testkit::TastytradePeer::kLogin)));
            if (p == Peer::RefusesCredentials)
                EXPECT_TRUE(error.contains(QLatin1String("401"))) << error.toStdString();
            else if (p == Peer::NotListening)
                EXPECT_TRUE(error.contains(QLatin1String("refused"), Qt::CaseInsensitive)) << error.toStdString();
            else if (p == Peer::UntrustedCertificate)
                EXPECT_TRUE(error.contains(QLatin1String("certificate"), Qt::CaseInsensitive)) << error.toStdString();
            else
                EXPECT_TRUE(error.contains(QLatin1String("did not answer the sign-in within 0.4 s")) ||
                            error.contains(QLatin1String("timed out"), Qt::CaseInsensitive) ||
                            error.contains(QLatin1String("timeout"), Qt::CaseInsensitive) ||
                            error.contains(QLatin1String("deadline"), Qt::CaseInsensitive))
                    << error.toStdString();
        }
        expectOnlyInKeychain(password, QStringLiteral("tastytrade-password"));
        QSettings().remove(QStringLiteral("brokerHosts/tastytrade"));
    }
}

// A sign-in refused for what the trader gave (a mistyped password, a host setting that points
// nowhere), mended, and Connect again with the same login: the sign-in goes out with what is
// given now, not with what was refused.
TEST_F(ConnectHandlers, ATastytradeSignInMendedAfterARefusalIsTheOneSignedIn) {
    const QString right = QString::fromLatin1(testkit::TastytradePeer::kPassword);
    struct Case {
        const char* name;
        QString firstPassword;
        bool firstHostDead;
        const char* firstError;
    };
    const Case cases[] = {
        {"a mistyped password", QStringLiteral("pw-Secret-9912"), false, "401"},
        {"a host that does not answer", right, true, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boundFor(Peer::Answers);
        testkit::FakeBroker::Options plain;
        plain.tls = false;
        testkit::TastytradePeer peer(plain);
        const QString base = QString::fromStdString(peer.base_url());
        QSettings().setValue(QStringLiteral("brokerHosts/tastytrade"),
                             c.firstHostDead ? QStringLiteral("http://127.0.0.1:%1").arg(ccDeadPort()) : base);
        ConnectDesk desk(world);
        const auto fill = [](const QString& password) {
            return [password](ConnectionsWindow& w) {
                ccType(w, "ttLogin", QString::fromLatin1(testkit::TastytradePeer::kLogin));
                ccType(w, "ttPassword", password);
                ccType(w, "ttSymbol", QString());
            };
        };
        ASSERT_EQ(desk.connect(ConnectionsWindow::Tastytrade, fill(c.firstPassword)), QString());
        const QString refused = desk.saidStartingWith(QStringLiteral("Options sign-in failed — "));
        ASSERT_TRUE(refused.contains(QLatin1String(c.firstError), Qt::CaseInsensitive))
            << desk.said.join(" | ").toStdString();
        const int signInsRefused = peer.sign_ins();

        QSettings().setValue(QStringLiteral("brokerHosts/tastytrade"), base);
        desk.said.clear();
        ASSERT_EQ(desk.connect(ConnectionsWindow::Tastytrade, fill(right)), QString());
        EXPECT_EQ(desk.saidStartingWith(QStringLiteral("Options data: connected")),
                  QStringLiteral("Options data: connected"))
            << desk.said.join(" | ").toStdString();
        EXPECT_EQ(desk.saidStartingWith(QStringLiteral("Options sign-in failed"), 0), QString())
            << desk.said.join(" | ").toStdString();
        EXPECT_EQ(peer.sign_ins(), signInsRefused + 1);
        BrokerSessions* sessions = findBrokerSessions(desk.window);
        ASSERT_NE(sessions, nullptr);
        ASSERT_NE(sessions->tastytradeSession(), nullptr);
        EXPECT_TRUE(sessions->tastytradeSession()->isOnline());
        expectOnlyInKeychain(right, QStringLiteral("tastytrade-password"));
        QSettings().remove(QStringLiteral("brokerHosts/tastytrade"));
    }
}

// The MetaTrader bridge listens for the trader's terminal: the terminal's greeting with the
// token makes it live, a wrong token is refused, a port in use is said.
TEST_F(ConnectHandlers, MetaTraderListensAndSaysWhoItRefused) {
    const QString token = ConnectionsWindow::generateBridgeToken();
    const struct {
        const char* name;
        QByteArray greeting; // what the terminal says first; empty: the port is taken
        const char* words;
    } cases[] = {
        {"the terminal's token", "{\"t\":\"hello\",\"token\":\"" + token.toUtf8() + "\"}\n", "MetaTrader: Live"},
        {"a wrong token", "{\"t\":\"hello\",\"token\":\"0000\"}\n",
         "MetaTrader bridge error — rejected connection (bad/missing token)"},
        {"no token", "{\"t\":\"hello\"}\n", "MetaTrader bridge error — rejected connection (bad/missing token)"},
        {"port in use", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer taken;
        std::optional<ConnectDesk> desk;
        quint16 port = 0;
        const auto open = [&] {
            desk.emplace(world);
            return desk->connect(ConnectionsWindow::MetaTrader, [&](ConnectionsWindow& w) {
                ccType(w, "mtPort", QString::number(port));
                ccType(w, "mtToken", token);
                ccType(w, "mtSymbols", QStringLiteral("EURUSD"));
            });
        };
        const auto bindFailure = [&] {
            return QStringLiteral("MetaTrader bridge: couldn't bind 127.0.0.1:%1 (port in use?)").arg(port);
        };
        if (c.greeting.isEmpty()) {
            ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
            port = taken.serverPort();
            ASSERT_EQ(open(), QString());
            EXPECT_EQ(desk->saidStartingWith(bindFailure()), bindFailure()) << desk->said.join(" | ").toStdString();
            continue;
        }
        // A free port is only free when it is picked: tests running beside this one open ports
        // of their own, and one may take it before the bridge binds. Such a port is said as in
        // use, and the case goes on with another.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = testkit::portToListenOn();
            ASSERT_GE(port, 1024);
            ASSERT_EQ(open(), QString());
            if (desk->saidStartingWith(bindFailure(), 0).isEmpty())
                break;
        }
        const QString listening =
            QStringLiteral("MetaTrader bridge listening on 127.0.0.1:%1 — start the EA in your terminal").arg(port);
        ASSERT_EQ(desk->saidStartingWith(listening), listening) << desk->said.join(" | ").toStdString();
        QTcpSocket terminal;
        terminal.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(terminal.waitForConnected(5000));
        terminal.write(c.greeting);
        terminal.flush();
        EXPECT_EQ(desk->saidStartingWith(QString::fromUtf8(c.words)), QString::fromUtf8(c.words))
            << desk->said.join(" | ").toStdString();
        expectOnlyInKeychain(token, QStringLiteral("mt-bridge-token"));
    }
}

// The IBKR card follows the live engine session the window is given: it goes live with the
// gateway's stream, shows the reconnecting state while the gateway is gone and live again when
// it is back, and Disconnect ends the stream. A gateway that cannot be reached keeps the
// window open with the engine's reason, and the card shows it.
TEST_F(ConnectHandlers, TheIbkrCardFollowsTheEngineSessionAndDisconnectEndsIt) {
    testkit::FakeBroker gateway;
    ccLoggedInGateway(gateway);
    ConnectDesk desk(world);
    const auto fill = [](const QString& url) {
        return [url](ConnectionsWindow& w) {
            ccType(w, "ibkrAccount", QStringLiteral("du1"));
            ccType(w, "ibkrGateway", url);
            ccType(w, "ibkrSymbol", QStringLiteral("AAPL"));
            ccType(w, "ibkrConid", QStringLiteral("265598"));
        };
    };
    const auto card = [](ConnectionsWindow& w) {
        return w.findChild<QLabel*>(QStringLiteral("ibkrValue"))->text() + QLatin1Char('|') +
               w.findChild<QLabel*>(QStringLiteral("ibkrDetail"))->text();
    };

    // Nothing at the gateway's address: the window stays open and says why, and so does the card.
    const QString dead = QStringLiteral("https://127.0.0.1:%1/v1/api").arg(ccDeadPort());
    {
        std::unique_ptr<ConnectionsWindow> cw = makeConnectionsWindow(desk.window);
        fill(dead)(*cw);
        cw->findChild<QPushButton*>(QStringLiteral("primaryButton"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->isConnecting(); }, IbkrSession::connectLimitMs() + 5000));
        EXPECT_NE(cw->result(), QDialog::Accepted);
        const QString line = cw->findChild<QLabel*>(QStringLiteral("resultLine"))->text();
        EXPECT_TRUE(line.startsWith(QStringLiteral("Connect failed — quorvane_ibkr_client_new: ")))
            << line.toStdString();
        EXPECT_TRUE(card(*cw).startsWith(QStringLiteral("OFFLINE|LAST ERROR: quorvane_ibkr_client_new: ")))
            << card(*cw).toStdString();
        EXPECT_TRUE(desk.window.statusBar()->currentMessage().startsWith(
            QStringLiteral("Market depth connect failed — quorvane_ibkr_client_new: ")));
    }

    // A new account and a gateway that answers: the request is accepted and the stream opens.
    // The engine session is replaced only for another account, so this one is new.
    const QString url = QString::fromStdString(gateway.url("/v1/api"));
    ASSERT_EQ(desk.connect(ConnectionsWindow::Ibkr,
                           [&](ConnectionsWindow& w) {
                               fill(url)(w);
                               ccType(w, "ibkrAccount", QStringLiteral("DU7"));
                           }),
              QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.open_websockets() == 1; }, 10000));

    // The next opening shows the live session on its card.
    std::unique_ptr<ConnectionsWindow> cw = makeConnectionsWindow(desk.window);
    auto* disconnect = cw->findChild<QPushButton*>(QStringLiteral("disconnectButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(*cw) == QStringLiteral("LIVE|STREAMING — DU7"); }, 10000))
        << card(*cw).toStdString();
    EXPECT_TRUE(disconnect->isEnabled());

    // The gateway goes away: the card says the engine is connecting again, and the Disconnect
    // button goes grey with it.
    gateway.set_refusing(true);
    gateway.drop_all();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(*cw) == QStringLiteral("CONNECTING|"); }, 10000))
        << card(*cw).toStdString();
    EXPECT_FALSE(disconnect->isEnabled());
    // Back: the engine's own reconnect makes it live again.
    gateway.set_refusing(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(*cw) == QStringLiteral("LIVE|STREAMING — DU7"); }, 20000))
        << card(*cw).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnect->isEnabled(); }, 3000));

    // Disconnect: the stream ends, the card, the window's line, the status bar and the
    // connection row all say so.
    disconnect->click();
    EXPECT_EQ(cw->findChild<QLabel*>(QStringLiteral("resultLine"))->text(), QStringLiteral("Disconnected."));
    EXPECT_EQ(card(*cw), QStringLiteral("OFFLINE|"));
    EXPECT_FALSE(disconnect->isEnabled());
    EXPECT_EQ(desk.window.statusBar()->currentMessage(), QStringLiteral("Market depth disconnected"));
    if (desk.window.connectionBar())
        EXPECT_EQ(desk.led(QStringLiteral("ibkr")), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gateway.open_websockets() == 0; }, 10000));
}

// A symbol the engine cannot resolve without its contract id, with the Conid field left blank
// (the field says blank resolves a listed stock): the gateway link comes up but no book can
// ever come, so the window stays open and says why, the status bar too. Connect again with the
// contract id subscribes on the same link.
TEST_F(ConnectHandlers, AnIbkrSymbolThatCannotBeResolvedIsSaidAndTheContractIdMendsIt) {
    testkit::FakeBroker gateway;
    ccLoggedInGateway(gateway);
    std::mutex m;
    std::vector<std::string> heard;
    gateway.on_ws_text([&](const std::string& text) {
        std::lock_guard lock(m);
        heard.push_back(text);
        return std::vector<std::string>{};
    });
    const auto heardText = [&](const std::string& t) {
        std::lock_guard lock(m);
        return std::find(heard.begin(), heard.end(), t) != heard.end();
    };
    ConnectDesk desk(world);
    const QString url = QString::fromStdString(gateway.url("/v1/api"));
    const auto fill = [&](const QString& conid) {
        return [&, conid](ConnectionsWindow& w) {
            ccType(w, "ibkrAccount", QStringLiteral("DU5"));
            ccType(w, "ibkrGateway", url);
            ccType(w, "ibkrSymbol", QStringLiteral("COST"));
            ccType(w, "ibkrConid", conid);
        };
    };
    const QString why = QStringLiteral(
        "quorvane_ibkr_subscribe_depth: subscribe_depth: conid required (or pass a known equity symbol so it can "
        "be resolved)");
    EXPECT_EQ(desk.connect(ConnectionsWindow::Ibkr, fill(QString())), QStringLiteral("Connect failed — ") + why);
    EXPECT_EQ(desk.saidStartingWith(QStringLiteral("IBKR depth not subscribed")),
              QStringLiteral("IBKR depth not subscribed — ") + why);
    // The link itself is up, which the engine's own status may say afterwards.
    EXPECT_EQ(desk.saidStartingWith(QStringLiteral("Market depth connect failed")),
              QStringLiteral("Market depth connect failed — ") + why);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.open_websockets() == 1; }, 10000));

    // The contract id: accepted on the link already open, and the gateway hears the book request.
    EXPECT_EQ(desk.connect(ConnectionsWindow::Ibkr, fill(QStringLiteral("272997"))), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return heardText("sbd+DU5+272997+NASDAQ"); }, 10000));
    EXPECT_EQ(gateway.open_websockets(), 1);
}

// A gateway address mended after a failed connect (the port was wrong): Connect again for the
// same account reaches the address now on the page, not the one that failed.
TEST_F(ConnectHandlers, AGatewayAddressMendedAfterAFailedConnectIsTheOneConnected) {
    testkit::FakeBroker gateway;
    ccLoggedInGateway(gateway);
    ConnectDesk desk(world);
    const QString dead = QStringLiteral("https://127.0.0.1:%1/v1/api").arg(ccDeadPort());
    const QString failed = desk.connect(ConnectionsWindow::Ibkr, ccIbkrFill(dead, "DU5"));
    ASSERT_TRUE(failed.startsWith(QStringLiteral("Connect failed — quorvane_ibkr_client_new: ")))
        << failed.toStdString();
    const QString url = QString::fromStdString(gateway.url("/v1/api"));
    EXPECT_EQ(desk.connect(ConnectionsWindow::Ibkr, ccIbkrFill(url, "DU5")), QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return gateway.open_websockets() == 1; }, 10000));
    BrokerSessions* sessions = findBrokerSessions(desk.window);
    ASSERT_NE(sessions, nullptr);
    EXPECT_EQ(sessions->ibkrSession()->config().gatewayUrl, url);
    EXPECT_TRUE(sessions->ibkrSession()->hasClient());
}

// Another account on the same gateway: the session of the one before goes, and its last word
// ("disconnected", said as it is destroyed) is no word about the new one, whose row stays lit.
TEST_F(ConnectHandlers, SwitchingTheIbkrAccountLeavesTheNewSessionLit) {
    testkit::FakeBroker gateway;
    ccLoggedInGateway(gateway);
    ConnectDesk desk(world);
    if (!desk.window.connectionBar())
        GTEST_SKIP() << "this window has no connection row";
    const QString url = QString::fromStdString(gateway.url("/v1/api"));
    const auto fill = [&](const char* account) {
        return [&, account](ConnectionsWindow& w) {
            ccType(w, "ibkrAccount", QString::fromLatin1(account));
            ccType(w, "ibkrGateway", url);
            ccType(w, "ibkrSymbol", QStringLiteral("AAPL"));
        };
    };
    ASSERT_EQ(desk.connect(ConnectionsWindow::Ibkr, fill("DU5")), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.open_websockets() == 1; }, 10000));
    ASSERT_EQ(desk.led(QStringLiteral("ibkr")), 1);
    ASSERT_EQ(desk.connect(ConnectionsWindow::Ibkr, fill("DU6")), QString());
    // The first account's stream ends with its session, after the event loop has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.open_websockets() == 1 && gateway.upgrades().size() == 2; },
                                10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(0);
    EXPECT_EQ(desk.led(QStringLiteral("ibkr")), 1);
    EXPECT_FALSE(desk.said.contains(QStringLiteral("Market depth: disconnected"))) << desk.said.join('\n').toStdString();
}

// A gateway that accepts the connection and then says nothing. The terminal stays live while
// the engine waits: the window and the status line say how long the connect may take, Cancel
// gives it up and leaves the window open, and a client the engine makes after the cancel (the
// gateway wakes up) is closed unused. Left alone, the connect ends at the limit with the reason.
TEST_F(ConnectHandlers, AGatewayThatNeverAnswersHoldsTheConnectNotTheTerminal) {
    HeldIbkrConnect held(world);
    std::atomic<bool>& wake = held.wake;
    testkit::FakeBroker& gateway = held.gateway;
    ConnectDesk& desk = held.desk;
    const QString& url = held.url;
    ConnectionsWindow* cw = held.cw.get();
    QLabel* line = held.line;
    QPushButton* primary = held.primary;

    // The click came back while the gateway is still silent.
    EXPECT_TRUE(cw->isConnecting());
    EXPECT_EQ(line->text(), QStringLiteral("Connecting to the IBKR gateway — gives up after 25 s. Cancel stops it."));
    EXPECT_EQ(desk.window.statusBar()->currentMessage(),
              QStringLiteral("Connecting to the IBKR gateway — gives up after 25 s"));
    EXPECT_FALSE(primary->isEnabled()) << "a second Connect while the first runs";
    // Another page and back: no Connect there either while this one runs, and its line stays.
    auto* brokers = cw->findChild<QComboBox*>(QStringLiteral("brokerCombo"));
    for (const int page : {int(ConnectionsWindow::Fix), int(ConnectionsWindow::Ibkr)}) {
        brokers->setCurrentIndex(page);
        EXPECT_FALSE(primary->isEnabled()) << "page " << page << "'s Connect while the IBKR connect runs";
        EXPECT_EQ(line->text(),
                  QStringLiteral("Connecting to the IBKR gateway — gives up after 25 s. Cancel stops it."));
    }
    EXPECT_EQ(cw->findChild<QLabel*>(QStringLiteral("ibkrValue"))->text(), QStringLiteral("CONNECTING"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gateway.requests().empty(); }, 10000));

    // Cancel: the window stays, says so, and can connect again.
    const qsizetype saidBeforeCancel = desk.said.size();
    cw->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_FALSE(cw->isConnecting());
    EXPECT_NE(cw->result(), QDialog::Accepted);
    EXPECT_EQ(line->text(), QStringLiteral("Connect cancelled — not connected to the gateway."));
    EXPECT_EQ(desk.window.statusBar()->currentMessage(), QStringLiteral("IBKR connect cancelled"));
    EXPECT_TRUE(primary->isEnabled());
    EXPECT_EQ(cw->findChild<QLabel*>(QStringLiteral("ibkrValue"))->text(), QStringLiteral("OFFLINE"));

    // The gateway answers after all: the client the engine makes is closed, never taken. The
    // gateway counts the stream's upgrade before its socket, so "no stream open" alone may be
    // seen while the engine is still making the client; the session's own word that the given-up
    // connect is back is what the next Connect waits on (until then it is refused, and says why).
    wake = true;
    BrokerSessions* sessions = findBrokerSessions(desk.window);
    ASSERT_NE(sessions, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gateway.upgrades().empty(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sessions->ibkrSession()->givenUpConnectOut(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gateway.open_websockets() == 0; }, 10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sessions->ibkrSession()->hasClient());
    const QStringList afterCancel = desk.said.mid(saidBeforeCancel);
    EXPECT_FALSE(afterCancel.contains(QStringLiteral("Market depth: connected")))
        << "the given-up client's own status was taken for the session's: "
        << afterCancel.join(QStringLiteral(" | ")).toStdString();
    EXPECT_NE(desk.led(QStringLiteral("ibkr")), 1) << "a cancelled connect lit the row";

    // Silent again and left alone: the connect ends at the limit (shortened here) with the reason.
    wake = false;
    IbkrSession::setConnectLimitForTesting(800);
    primary->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->isConnecting(); }, 10000));
    IbkrSession::setConnectLimitForTesting(0);
    const QString why = QStringLiteral("the gateway at %1 did not answer within 0.8 s").arg(url);
    EXPECT_EQ(line->text(), QStringLiteral("Connect failed — ") + why);
    EXPECT_EQ(desk.saidStartingWith(QStringLiteral("Market depth connect failed")),
              QStringLiteral("Market depth connect failed — ") + why);
    EXPECT_FALSE(sessions->ibkrSession()->hasClient());
    wake = true;
}

// A connect given up (Cancel) whose engine call is still out, the gateway holding its answer:
// the client the engine makes for it after all would speak on the same events as a live one's,
// which carry no mark of their client. So no other connect starts meanwhile, for this account
// or another: the window says why and for how long at most. Once it is back, Connect goes live.
TEST_F(ConnectHandlers, AConnectGivenUpMustComeBackBeforeAnotherStarts) {
    HeldIbkrConnect held(world);
    testkit::FakeBroker& gateway = held.gateway;
    ConnectDesk& desk = held.desk;
    ConnectionsWindow* cw = held.cw.get();
    QLabel* line = held.line;
    QPushButton* primary = held.primary;
    ASSERT_TRUE(cw->isConnecting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gateway.requests().empty(); }, 10000));
    cw->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    ASSERT_FALSE(cw->isConnecting());

    const struct {
        const char* account;
        const char* start;
        const char* end;
    } refusals[] = {
        {"DU8", "Connect failed — the connect given up is still waiting for the broker's answer (",
         " s at most) — connect again then"},
        {"DU9", "Connect failed — the connect given up for account DU8 is still waiting for the gateway's answer (",
         " s at most) — connect again then"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.account);
        ccType(*cw, "ibkrAccount", QString::fromLatin1(r.account));
        primary->click();
        EXPECT_FALSE(cw->isConnecting()) << "a connect started beside the one given up";
        EXPECT_TRUE(line->text().startsWith(QString::fromUtf8(r.start)) &&
                    line->text().endsWith(QString::fromUtf8(r.end)))
            << line->text().toStdString();
        EXPECT_TRUE(desk.window.statusBar()->currentMessage().startsWith(
            QStringLiteral("Market depth connect failed — the connect given up")))
            << desk.window.statusBar()->currentMessage().toStdString();
        EXPECT_TRUE(primary->isEnabled());
    }

    // The gateway answers: the given-up client is closed unused; then Connect (DU9) goes live.
    held.wake = true;
    BrokerSessions* sessions = findBrokerSessions(desk.window);
    ASSERT_NE(sessions, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sessions->ibkrSession()->givenUpConnectOut(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gateway.open_websockets() == 0; }, 10000));
    primary->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cw->isConnecting(); }, IbkrSession::connectLimitMs() + 5000));
    EXPECT_EQ(cw->result(), QDialog::Accepted) << line->text().toStdString();
    ASSERT_TRUE(sessions->ibkrSession()->hasClient());
    EXPECT_EQ(sessions->ibkrSession()->accountId(), QStringLiteral("DU9"));
    if (desk.window.connectionBar())
        EXPECT_TRUE(QTest::qWaitFor([&] { return desk.led(QStringLiteral("ibkr")) == 1; }, 10000));
}

// Disconnect asked of the sessions while the connect runs (the window's own button is off
// then; any other caller reaches the sessions): the connect is given up first, so a gateway
// that answers afterwards brings no live session behind a row that said offline.
TEST_F(ConnectHandlers, ADisconnectWhileConnectingGivesTheConnectUp) {
    HeldIbkrConnect held(world);
    testkit::FakeBroker& gateway = held.gateway;
    ConnectDesk& desk = held.desk;
    ConnectionsWindow* cw = held.cw.get();
    ASSERT_TRUE(cw->isConnecting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gateway.requests().empty(); }, 10000));
    BrokerSessions* sessions = findBrokerSessions(desk.window);
    ASSERT_NE(sessions, nullptr);
    EXPECT_TRUE(sessions->disconnectIbkr());
    EXPECT_FALSE(cw->isConnecting());
    EXPECT_EQ(cw->findChild<QLabel*>(QStringLiteral("resultLine"))->text(),
              QStringLiteral("Connect cancelled — not connected to the gateway."));
    EXPECT_EQ(desk.window.statusBar()->currentMessage(), QStringLiteral("Market depth disconnected"));

    const qsizetype saidBefore = desk.said.size();
    held.wake = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gateway.upgrades().empty(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sessions->ibkrSession()->isConnecting() && !sessions->ibkrSession()->givenUpConnectOut(); },
        30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gateway.open_websockets() == 0; }, 10000));
    EXPECT_FALSE(sessions->ibkrSession()->hasClient()) << "the connect went live after the disconnect";
    EXPECT_FALSE(desk.said.mid(saidBefore).contains(QStringLiteral("Market depth: connected")))
        << desk.said.mid(saidBefore).join(QStringLiteral(" | ")).toStdString();
    EXPECT_NE(desk.led(QStringLiteral("ibkr")), 1);
}

// A sign-in the service holds, then Connect with another login: the first login's client, made
// after all, would speak as the new one's. The new login waits, said on the status line.
TEST_F(ConnectHandlers, AnotherTastytradeLoginWaitsForTheSignInUnderWay) {
    testkit::FakeBroker::Options plain;
    testkit::TastytradePeer peer(plain);
    peer.broker().on_http([](const testkit::BrokerRequest&) {
        testkit::BrokerReply r;
        r.silent = true;
        return r;
    });
    QSettings().setValue(QStringLiteral("brokerHosts/tastytrade"), QString::fromStdString(peer.base_url()));
    ConnectDesk desk(world);
    const auto fill = [](const char* login) {
        return [login](ConnectionsWindow& w) {
            ccType(w, "ttLogin", QString::fromLatin1(login));
            ccType(w, "ttPassword", QString::fromLatin1(testkit::TastytradePeer::kPassword));
            ccType(w, "ttSymbol", QString());
        };
    };
    ASSERT_EQ(desk.connect(ConnectionsWindow::Tastytrade, fill(testkit::TastytradePeer::kLogin)), QString());
    ASSERT_EQ(desk.window.statusBar()->currentMessage(),
              QStringLiteral("Signing in to tastytrade — gives up after 25 s"));
    ASSERT_EQ(desk.connect(ConnectionsWindow::Tastytrade, fill("second-login")), QString());
    const QString said = desk.window.statusBar()->currentMessage();
    EXPECT_TRUE(said.startsWith(
                    QStringLiteral("Options sign-in failed — the sign-in of the login before is still under way (")) &&
                said.endsWith(QStringLiteral(" s at most) — connect again then")))
        << said.toStdString();
    BrokerSessions* sessions = findBrokerSessions(desk.window);
    ASSERT_NE(sessions, nullptr);
    ASSERT_NE(sessions->tastytradeSession(), nullptr);
    EXPECT_EQ(sessions->tastytradeSession()->login(), QString::fromLatin1(testkit::TastytradePeer::kLogin));
    EXPECT_TRUE(sessions->tastytradeSession()->isConnecting());
    sessions->tastytradeSession()->cancelConnect();
    QSettings().remove(QStringLiteral("brokerHosts/tastytrade"));
}
