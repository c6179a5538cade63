// The account in a real window against the local stand-in: nobody signed in, the gate stands;
// the browser (played by the test, following the stand-in's redirect as a browser does) signs
// in through the stand-in's page; the token then rides every request and the stream; the menu
// signs out and in; and two refused refreshes end the session and bring the gate back.
#include <QAction>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "Deadlines.h"
#include "HttpService.h"
#include "LocaleScope.h"
#include "PlayedKeychain.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "StandinServer.h"
#include "StandinService.h"
#include "WsGateway.h"
#include "account/AccountWiring.h"
#include "market/SteadyClock.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "data/ServiceRequest.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "services/AuthManager.h"
#include "services/AuthToken.h"
#include "services/RavozivSignIn.h"
#include "services/keychain.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"
#include "shell/windows/LoginGate.h"
#include "shell/windows/SignInGateWiring.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

class EmptyKeychain : public keychain::Store {
public:
    QHash<QString, QString> entries;
    EmptyKeychain() { keychain::setStoreForTesting(this); }
    ~EmptyKeychain() override { keychain::setStoreForTesting(nullptr); }
    std::optional<QString> read(const QString& key, QString*) override {
        return entries.contains(key) ? std::optional<QString>(entries.value(key)) : std::nullopt;
    }
    bool write(const QString& key, const QString& secret, QString*) override {
        entries.insert(key, secret);
        return true;
    }
    bool remove(const QString& key, QString*) override {
        entries.remove(key);
        return true;
    }
};

// A browser: follows the sign-in page's redirect to the terminal's listener and keeps the
// page it ends on.
struct PlayedBrowser {
    QNetworkAccessManager network;
    QByteArray lastPage;
    QUrl lastUrl;
    int opened = 0;
    bool open(const QUrl& url) {
        ++opened;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            lastPage = reply->readAll();
            lastUrl = reply->url();
            reply->deleteLater();
        });
        return true;
    }
};

// A sandbox with an empty keychain and the stand-in as the service and the stream, the live
// refresh off: what a desk of these tests starts on.
struct StandinSandbox {
    Sandbox sandbox;
    EmptyKeychain keys;
    std::unique_ptr<standin::StandinServer> server = standin::startStandinService(sandbox);
    StandinSandbox() {
        if (!server)
            return;
        sandbox.setEnv("QUORVANE_WS_URL", server->gatewayUrl().toUtf8());
        sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", "1");
    }
};

// The code the stand-in's sign-in page shows when it has no redirect to send the browser to.
QString codeOnTheStandinsPage(const QString& backendUrl) {
    QNetworkAccessManager network;
    QNetworkReply* page = network.get(QNetworkRequest(QUrl(backendUrl + "/ravoziv-auth")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->isFinished(); }, 5000));
    const QByteArray html = page->readAll();
    page->deleteLater();
    const int a = html.indexOf("<pre id=\"code\">") + 15;
    return QString::fromUtf8(html.mid(a, html.indexOf("</pre>", a) - a));
}

// A core with the sign-in gate and the account service registered, as the entry builds them;
// the shared token is cleared when it goes, so the next test starts signed out.
struct AccountCore {
    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core{&engine, &dispatcher};
    AccountCore() {
        registerSignInGate(core);
        registerAccount(core);
    }
    ~AccountCore() { setCurrentAuthToken(QString()); }
};

// The window of such a core with its menus, as a trader nobody signed in to meets it: the gate up.
struct SignedOutDesk {
    AccountCore account;
    std::unique_ptr<ShellHost> window;
    LoginGate* gate = nullptr;
    SignedOutDesk() {
        menus::registerMenus(account.core);
        window = testkit::makeShellWindow(&account.core, nullptr, false);
        window->show();
        gate = signInGateOf(*window);
    }
    bool gateUp() const { return QTest::qWaitFor([&] { return gate->isVisible(); }, 3000); }
};

TEST(AccountEndToEnd, SignInThroughTheStandinCarryTheTokenAndSignOutAfterTwoRefusals) {
    Sandbox sandbox;
    EmptyKeychain keys;
    standin::StandinOptions options;
    options.verbose = false;
    standin::StandinServer server(options);
    ASSERT_TRUE(server.start());
    for (const char* name : {"QUORVANE_BACKEND_URL", "QUORVANE_API_URL", "QUORVANE_WEB_URL"})
        sandbox.setEnv(name, server.backendUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_URL", server.gatewayUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
    sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
    PlayedBrowser browser;
    setSignInBrowserForTesting([&](const QUrl& url) { return browser.open(url); });
    struct Reset {
        ~Reset() {
            setSignInBrowserForTesting(nullptr);
            setCurrentAuthToken(QString());
        }
    } reset;
    QStringList streamTokens;
    QObject::connect(&server.gateway(), &testkit::WsGateway::connectionOpened, &server, [&](int c) {
        streamTokens << QUrlQuery(server.gateway().requestUrl(c)).queryItemValue("token", QUrl::FullyDecoded);
    });

    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core(&engine, &dispatcher);
    registerSignInGate(core);
    registerAccount(core);
    menus::registerMenus(core);
    auto window = testkit::makeShellWindow(&core, nullptr, false);
    window->show();
    AuthManager* auth = authManagerOf(&core);
    ASSERT_NE(auth, nullptr);
    LoginGate* gate = signInGateOf(*window);
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->isVisible(); }, 3000)) << "nobody is signed in";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !streamTokens.isEmpty(); }, 10000));
    EXPECT_EQ(streamTokens.first(), QString()) << "the stream starts as a guest";

    // Sign in through the stand-in's page.
    QTest::mouseClick(gate->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return auth->isSignedIn(); }, 10000));
    EXPECT_EQ(browser.opened, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.lastPage.isEmpty(); }, 5000));
    EXPECT_TRUE(browser.lastPage.contains("<h1>SIGNED IN</h1>")) << browser.lastPage.constData();
    EXPECT_EQ(browser.lastUrl.host(), "127.0.0.1");
    EXPECT_FALSE(gate->isVisible());
    const QString token = auth->accessToken();
    EXPECT_GT(AuthManager::jwtExpiry(token), 0);
    EXPECT_EQ(currentAuthToken(), token);
    EXPECT_TRUE(keys.entries.value(AuthManager::kRefreshEntry).startsWith("standin-refresh-"));

    // Every request to the service carries it, and the stream reconnects with it.
    QNetworkRequest fetch(QUrl(serviceBaseUrl() + "/api/panels/batch-quote?symbols=ES"));
    ASSERT_TRUE(attachBearer(fetch));
    EXPECT_EQ(fetch.rawHeader("Authorization"), "Bearer " + token.toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamTokens.contains(token); }, 10000))
        << "the stream client takes the new token";

    // Two refusals in a row: the stand-in forgets every session, two refreshes are refused.
    server.signIn().forgetSessions();
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 5 * 60 * 1000;
    auth->setClockForTesting([later] { return later; }); // past the two minutes after sign-in
    auth->setSteadyClockForTesting([] { return steadyClockMs() + 5 * 60 * 1000; });
    auth->refreshNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->refreshInFlight(); }, 5000));
    EXPECT_TRUE(auth->isSignedIn()) << "one refusal is asked again first";
    auth->refreshNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->isSignedIn(); }, 5000));
    EXPECT_TRUE(currentAuthToken().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return gate->isVisible(); }, 3000)) << "the gate is back";
    EXPECT_TRUE(keys.entries.isEmpty());
    // The gate says the service ended the session, not the browser attempt's old words.
    const QString ended = QStringLiteral("the service no longer accepts it");
    EXPECT_TRUE(gate->statusLabel()->text().contains(ended)) << gate->statusLabel()->text().toStdString();
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(ended));

    // Signed in again and out from the menu: the gate comes back with nothing of the last end.
    auth->setClockForTesting(nullptr);
    auth->setSteadyClockForTesting(nullptr);
    QTest::mouseClick(gate->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return auth->isSignedIn(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gate->isVisible(); }, 3000));
    menus::findEntry(window->menuBar(), "Sign &out")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->isVisible(); }, 3000));
    EXPECT_TRUE(gate->statusLabel()->text().isEmpty()) << gate->statusLabel()->text().toStdString();
    EXPECT_EQ(window->statusBar()->currentMessage(), "Signed out — sign in to continue");
}

// A session whose token lapsed while the machine slept, its refresh not yet run: the panels the
// service refuses ask the session for a fresh token, once for all of them, and their one retry
// each carries it and gets the answer.
TEST(AccountEndToEnd, PanelsTheServiceRefusesGetTheirAnswersWithOneRefreshedToken) {
    Sandbox sandbox;
    EmptyKeychain keys;
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    for (const char* name : {"QUORVANE_BACKEND_URL", "QUORVANE_API_URL"})
        sandbox.setEnv(name, service.baseUrl().toUtf8());
    sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
    const auto token = [](const char* name, qint64 expiry) {
        const QByteArray claims = QJsonDocument(QJsonObject{{"sub", name}, {"exp", expiry}})
                                      .toJson(QJsonDocument::Compact)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(claims) + QStringLiteral(".c2ln");
    };
    const qint64 nowSec = QDateTime::currentSecsSinceEpoch();
    const QString lapsed = token("u1", nowSec - 60), fresh = token("u1", nowSec + 900);
    service.setReply("/api/auth/refresh",
                     testkit::HttpReply::json(QJsonDocument(QJsonObject{{"access_token", fresh}}).toJson()));
    service.setHandler("/api/panels/flow", [fresh](const testkit::HttpRequestRecord& r) {
        return r.header("authorization") == "Bearer " + fresh.toUtf8() ? testkit::HttpReply::json(R"({"rows":[]})")
                                                                       : testkit::HttpReply::withStatus(401);
    });
    AccountCore account;
    AuthManager* auth = authManagerOf(&account.core);
    ASSERT_NE(auth, nullptr);
    // Signed in an hour ago; the token's refresh was due while the machine slept.
    auth->setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch() + 3600 * 1000; });
    auth->setSteadyClockForTesting([] { return steadyClockMs() + 3600 * 1000; });
    auth->signInWithTokens(lapsed, QStringLiteral("refresh-one"), 900);
    auth->setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch() + 2 * 3600 * 1000; });
    auth->setSteadyClockForTesting([] { return steadyClockMs() + 2 * 3600 * 1000; });
    ASSERT_EQ(currentAuthToken(), lapsed);

    std::vector<std::unique_ptr<PanelDataFetcher>> panels;
    int answered = 0;
    for (int i = 0; i < 8; ++i) {
        panels.push_back(std::make_unique<PanelDataFetcher>());
        QObject::connect(panels.back().get(), &PanelDataFetcher::fetched, [&answered] { ++answered; });
        panels.back()->fetch(QStringLiteral("/api/panels/flow"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 8; }, testkit::kMustHappenMs));
    EXPECT_EQ(currentAuthToken(), fresh);
    EXPECT_EQ(service.requestsFor("/api/auth/refresh").size(), 1);
    EXPECT_EQ(service.requestsFor("/api/panels/flow").size(), 16);
}

TEST(AccountEndToEnd, TheMenuSignsOutAndAPastedCodeFromTheStandinSignsIn) {
    StandinSandbox world;
    ASSERT_NE(world.server, nullptr);
    const auto& server = world.server;
    SignedOutDesk desk;
    const auto& window = desk.window;
    LoginGate* gate = desk.gate;
    ASSERT_TRUE(desk.gateUp());

    // The stand-in's page without a redirect shows the code to paste.
    const QString code = codeOnTheStandinsPage(server->backendUrl());
    ASSERT_EQ(code.count('.'), 2);
    QTest::mouseClick(gate->codeToggleButton(), Qt::LeftButton);
    gate->codeField()->setText(code);
    QTest::mouseClick(gate->useCodeButton(), Qt::LeftButton);
    EXPECT_FALSE(gate->isVisible());
    EXPECT_EQ(currentAuthToken(), code);

    QAction* signOut = menus::findEntry(window->menuBar(), "Sign &out");
    ASSERT_NE(signOut, nullptr);
    EXPECT_TRUE(signOut->isEnabled());
    EXPECT_FALSE(signOut->property("i18nToolTip").isValid()) << "no longer waiting";
    signOut->trigger();
    EXPECT_TRUE(currentAuthToken().isEmpty());
    EXPECT_EQ(window->statusBar()->currentMessage(), "Signed out — sign in to continue");
    EXPECT_TRUE(QTest::qWaitFor([&] { return gate->isVisible(); }, 3000));
    EXPECT_TRUE(menus::findEntry(window->menuBar(), "Sign in to &Quorvane…")->isEnabled());
}

// The trader gives up on a sign-in tab and signs in another way: through a second attempt from
// the menu, or with a code pasted into the gate. The tab given up on comes back later with the
// state it was sent: it finds nobody listening, the session stays the one signed in, and no
// attempt is left to report a time-out minutes after the trader signed in.
TEST(AccountEndToEnd, ASignInTabGivenUpOnSignsNothingInWhenItComesBack) {
    StandinSandbox world;
    ASSERT_NE(world.server, nullptr);
    const auto& server = world.server;
    world.sandbox.setEnv("QUORVANE_WEB_URL", server->backendUrl().toUtf8());
    PlayedBrowser browser;
    QList<QUrl> pages;
    bool follow = false;
    setSignInBrowserForTesting([&](const QUrl& url) {
        pages << url;
        return follow ? browser.open(url) : true; // a tab the trader closes at once
    });
    struct Reset {
        ~Reset() { setSignInBrowserForTesting(nullptr); }
    } reset;
    SignedOutDesk desk;
    const auto& window = desk.window;
    LoginGate* gate = desk.gate;
    AuthManager* auth = authManagerOf(&desk.account.core);
    ASSERT_TRUE(desk.gateUp());
    QAction* signIn = menus::findEntry(window->menuBar(), "Sign in to &Quorvane…");
    QAction* signOut = menus::findEntry(window->menuBar(), "Sign &out");
    ASSERT_NE(signIn, nullptr);
    ASSERT_NE(signOut, nullptr);

    const std::pair<const char*, std::function<void()>> otherWays[] = {
        {"a second attempt from the menu",
         [&] {
             follow = true;
             signIn->trigger();
         }},
        {"a pasted code",
         [&] {
             if (!gate->codeField()->isVisible())
                 QTest::mouseClick(gate->codeToggleButton(), Qt::LeftButton);
             gate->codeField()->setText(codeOnTheStandinsPage(server->backendUrl()));
             QTest::mouseClick(gate->useCodeButton(), Qt::LeftButton);
         }},
    };
    for (const auto& [name, signInAnotherWay] : otherWays) {
        SCOPED_TRACE(name);
        follow = false;
        pages.clear();
        QTest::mouseClick(gate->signInButton(), Qt::LeftButton);
        ASSERT_EQ(pages.size(), 1);
        const QUrlQuery givenUp(pages.first());
        const QUrl listener(givenUp.queryItemValue("redirect", QUrl::FullyDecoded));
        ASSERT_EQ(listener.host(), "127.0.0.1");

        signInAnotherWay();
        ASSERT_TRUE(QTest::qWaitFor([&] { return auth->isSignedIn(); }, 10000));
        const QString session = currentAuthToken();
        for (const RavozivSignIn* attempt : auth->findChildren<RavozivSignIn*>())
            EXPECT_TRUE(attempt->isFinished()) << "an attempt still waits, to time out later";

        // The tab comes back with its state and a session of its own.
        QTcpSocket tab;
        tab.connectToHost(QHostAddress::LocalHost, quint16(listener.port()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab.state() != QAbstractSocket::ConnectingState &&
                                                 tab.state() != QAbstractSocket::HostLookupState; },
                                    testkit::kMustHappenMs));
        if (tab.state() == QAbstractSocket::ConnectedState) {
            tab.write("GET /?access=other.session.token&refresh=other-refresh&state=" +
                      givenUp.queryItemValue("state").toUtf8() + " HTTP/1.1\r\n\r\n");
            QTest::qWaitFor([&] { return tab.state() == QAbstractSocket::UnconnectedState; }, testkit::kMustHappenMs);
        }
        EXPECT_EQ(tab.error(), QAbstractSocket::ConnectionRefusedError);
        EXPECT_EQ(currentAuthToken(), session);

        signOut->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->isVisible(); }, 3000));
    }
}

// A signed-in trader starts a browser sign-in (another account, say) and the session's own
// refresh lands while the browser is still open: the attempt goes on listening, and its tab,
// when it comes back, signs the new session in.
TEST(AccountEndToEnd, ARefreshWhileTheBrowserSignInWaitsLeavesTheAttemptListening) {
    StandinSandbox world;
    ASSERT_NE(world.server, nullptr);
    const auto& server = world.server;
    for (const char* name : {"QUORVANE_API_URL", "QUORVANE_WEB_URL"})
        world.sandbox.setEnv(name, server->backendUrl().toUtf8());
    world.sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
    PlayedBrowser browser;
    QList<QUrl> pages;
    setSignInBrowserForTesting([&](const QUrl& url) {
        pages << url;
        return pages.size() == 1 ? browser.open(url) : true;
    });
    struct Reset {
        ~Reset() { setSignInBrowserForTesting(nullptr); }
    } reset;
    SignedOutDesk desk;
    AuthManager* auth = authManagerOf(&desk.account.core);
    ASSERT_TRUE(desk.gateUp());
    QTest::mouseClick(desk.gate->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return auth->isSignedIn(); }, 10000));

    menus::findEntry(desk.window->menuBar(), "Sign in to &Quorvane…")->trigger();
    ASSERT_EQ(pages.size(), 2);
    const QUrlQuery waiting(pages.last());
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 5 * 60 * 1000;
    auth->setClockForTesting([later] { return later; }); // past the two minutes after sign-in
    auth->setSteadyClockForTesting([] { return steadyClockMs() + 5 * 60 * 1000; });
    QSignalSpy refreshed(auth, &AuthManager::accessTokenRefreshed);
    auth->refreshNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() == 1; }, 5000)) << "the session was renewed";

    QTcpSocket tab;
    tab.connectToHost(QHostAddress::LocalHost,
                      quint16(QUrl(waiting.queryItemValue("redirect", QUrl::FullyDecoded)).port()));
    ASSERT_TRUE(tab.waitForConnected(testkit::kMustHappenMs)) << "the attempt still listens";
    tab.write("GET /?access=another.account.token&refresh=another-refresh&state=" +
              waiting.queryItemValue("state").toUtf8() + " HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentAuthToken() == "another.account.token"; }, testkit::kMustHappenMs));
}

// A desk whose system keychain is not there (no secret service on the session): the trader signs
// in through the browser and works, is told the sign-in lasts this run only and why, and neither
// token lands in a file or a setting. When the keychain takes the session again after a refresh,
// the next start finds it.
TEST(AccountEndToEnd, AKeychainThatRefusesTheSessionIsSaidAndNothingIsStoredInTheClear) {
    Sandbox sandbox;
    struct Keychain : keychain::Backend {
        std::atomic<bool> refuses{true};
        QHash<QString, QString> entries; // touched on the keychain's thread only
        void start(keychain::JobKind kind, const QString& key, const QString& secret,
                   std::function<void(const keychain::JobResult&)> done) override {
            testkit::answerOnThisThread(std::move(done),
                                        testkit::playedKeychainAnswer(entries, refuses, kind, key, secret));
        }
    } keys;
    keychain::forgetThisRunForTesting();
    keychain::setBackendForTesting(&keys);
    PlayedBrowser browser;
    setSignInBrowserForTesting([&](const QUrl& url) { return browser.open(url); });
    struct Reset {
        ~Reset() {
            setSignInBrowserForTesting(nullptr);
            keychain::setBackendForTesting(nullptr);
            keychain::forgetThisRunForTesting();
        }
    } reset;
    std::unique_ptr<standin::StandinServer> server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    for (const char* name : {"QUORVANE_API_URL", "QUORVANE_WEB_URL"})
        sandbox.setEnv(name, server->backendUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_URL", server->gatewayUrl().toUtf8());
    sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());

    QString access, refresh;
    {
        SignedOutDesk desk;
        AuthManager* auth = authManagerOf(&desk.account.core);
        ASSERT_TRUE(desk.gateUp());
        QTest::mouseClick(desk.gate->signInButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return auth->isSignedIn(); }, 10000));
        EXPECT_FALSE(desk.gate->isVisible()) << "the trader works on";
        const QString said = desk.window->statusBar()->currentMessage();
        EXPECT_TRUE(said.contains("for this run only")) << said.toStdString();
        EXPECT_TRUE(said.contains("No keychain service available")) << said.toStdString();
        access = auth->accessToken();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.lastPage.isEmpty(); }, 5000));
        refresh = QUrlQuery(browser.lastUrl).queryItemValue("refresh", QUrl::FullyDecoded);
        ASSERT_FALSE(access.isEmpty());
        ASSERT_FALSE(refresh.isEmpty());
        QSettings().sync();
        for (const QString& secret : {access, refresh})
            EXPECT_EQ(sandbox.fileHolding(secret.toUtf8()), QString()) << "a token in the clear";

        // The keychain is back: the refreshed session is kept there, and the trader is no longer
        // told it lasts this run only.
        keys.refuses = false;
        const qint64 later = QDateTime::currentMSecsSinceEpoch() + 5 * 60 * 1000;
        auth->setClockForTesting([later] { return later; });
        auth->setSteadyClockForTesting([] { return steadyClockMs() + 5 * 60 * 1000; });
        QSignalSpy refreshed(auth, &AuthManager::accessTokenRefreshed);
        auth->refreshNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() == 1; }, 5000));
        EXPECT_FALSE(auth->sessionKeptThisRunOnly());
    }
    // A new start (this run's memory went with the process) finds the session in the keychain.
    keychain::forgetThisRunForTesting();
    SignedOutDesk next;
    AuthManager* auth = authManagerOf(&next.account.core);
    EXPECT_TRUE(QTest::qWaitFor([&] { return auth->isSignedIn(); }, 5000));
    EXPECT_FALSE(auth->sessionKeptThisRunOnly());
}

// A desk in German whose browser does not open: the gate says so in German, with the address to
// visit in the field that holds it whole, as an English desk reads it in English. A tab that
// comes back without its tokens is said in the desk's language too.
TEST(AccountEndToEnd, ABrowserThatDoesNotOpenIsSaidInTheDesksLanguageWithTheAddress) {
    StandinSandbox world;
    ASSERT_NE(world.server, nullptr);
    world.sandbox.setEnv("QUORVANE_WEB_URL", world.server->backendUrl().toUtf8());
    QList<QUrl> pages;
    bool opens = false;
    setSignInBrowserForTesting([&](const QUrl& url) {
        pages << url;
        return opens;
    });
    struct Reset {
        ~Reset() { setSignInBrowserForTesting(nullptr); }
    } reset;
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* said;
        const char* noTokens;
    } desks[] = {
        {"en", "Couldn't open your browser. Visit ", "missing tokens in callback"},
        {"de", "Ihr Browser ließ sich nicht öffnen.", "dem Rückruf fehlen die Anmeldeschlüssel"},
        {"ja", "ブラウザを開けませんでした。", "ブラウザからの応答にトークンがありません"},
    };
    for (const auto& d : desks) {
        SCOPED_TRACE(d.code);
        setCurrentLocale(QString::fromLatin1(d.code));
        SignedOutDesk desk;
        ASSERT_TRUE(desk.gateUp());
        opens = false;
        QTest::mouseClick(desk.gate->signInButton(), Qt::LeftButton);
        const QString shown = desk.gate->statusLabel()->text();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(d.said))) << shown.toStdString();
        EXPECT_TRUE(desk.gate->addressField()->text().startsWith(world.server->backendUrl() + "/ravoziv-auth?redirect="))
            << desk.gate->addressField()->text().toStdString();

        // The browser opens this time, and its tab comes back with the state but no refresh token.
        opens = true;
        pages.clear();
        QTest::mouseClick(desk.gate->signInButton(), Qt::LeftButton);
        ASSERT_EQ(pages.size(), 1);
        const QUrlQuery page(pages.first());
        QTcpSocket tab;
        tab.connectToHost(QHostAddress::LocalHost,
                          quint16(QUrl(page.queryItemValue("redirect", QUrl::FullyDecoded)).port()));
        ASSERT_TRUE(tab.waitForConnected(testkit::kMustHappenMs));
        tab.write("GET /?access=a.b.c&refresh=&state=" + page.queryItemValue("state").toUtf8() + " HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return desk.gate->statusLabel()->text().contains(QString::fromUtf8(d.noTokens)); },
            testkit::kMustHappenMs))
            << desk.gate->statusLabel()->text().toStdString();
    }
}

} // namespace
