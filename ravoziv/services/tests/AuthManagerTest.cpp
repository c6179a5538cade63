// The signed-in session against the kit's HTTP service on loopback: the refresh request as it
// goes out, the schedule drawn from the token's expiry, the retries and the two-refusal
// sign-out, the throttle, sign-out while a refresh is out, and pasted codes.
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "HttpService.h"
#include "PlayedKeychain.h"
#include "Sandbox.h"
#include "services/AuthManager.h"
#include "services/AuthToken.h"
#include "services/keychain.h"

#include <tuple>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

constexpr qint64 kNowSec = 1900000000; // the tests' wall clock

QString jwtWith(const QJsonObject& payload) {
    const QByteArray body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
           QString::fromLatin1(body.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".c2lnbmF0dXJl");
}
QString jwtExpiringAt(qint64 expSec) { return jwtWith(QJsonObject{{"exp", double(expSec)}, {"sub", "u1"}}); }

class MemoryKeychain : public keychain::Store {
public:
    QHash<QString, QString> entries;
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

// A keychain that answers from the loop of whichever thread asked, and notes which threads read
// each entry.
class AnsweringKeychain : public keychain::Backend {
public:
    explicit AnsweringKeychain(QHash<QString, QString> stored) : m_entries(std::move(stored)) {}
    QList<QThread*> readersOf(const QString& key) const {
        QMutexLocker lock(&m_mutex);
        return m_readers.values(key);
    }
    QStringList entryNames() const {
        QMutexLocker lock(&m_mutex);
        QStringList names = m_entries.keys();
        names.sort();
        return names;
    }
    // A keyring that is locked refuses every removal.
    void setRefusingRemovals(bool refusing) {
        QMutexLocker lock(&m_mutex);
        m_refusingRemovals = refusing;
    }
    void start(keychain::JobKind kind, const QString& key, const QString& secret,
               std::function<void(const keychain::JobResult&)> done) override {
        QMutexLocker lock(&m_mutex);
        keychain::JobResult r;
        if (kind == keychain::JobKind::Read) {
            m_readers.insert(key, QThread::currentThread());
            if (m_entries.contains(key))
                r.text = m_entries.value(key);
            else
                r.code = 1;
        } else if (kind == keychain::JobKind::Write) {
            m_entries.insert(key, secret);
        } else if (m_refusingRemovals) {
            r.code = 2;
            r.errorString = QStringLiteral("the collection is locked");
        } else {
            r.code = m_entries.remove(key) ? 0 : 1;
        }
        testkit::answerOnThisThread(std::move(done), r);
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_entries;
    QMultiHash<QString, QThread*> m_readers;
    bool m_refusingRemovals = false;
};

class AuthManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        keychain::setStoreForTesting(&keys);
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_API_URL", service.baseUrl().toUtf8());
        sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
        pinClocks(auth);
    }
    // Time passes on both clocks as nowMs moves; the machine's clock is set by wallStepMs alone.
    void pinClocks(AuthManager& a) {
        a.setClockForTesting([this] { return nowMs + wallStepMs; });
        a.setSteadyClockForTesting([this] { return nowMs; });
    }
    void TearDown() override {
        keychain::setStoreForTesting(nullptr);
        setCurrentAuthToken(QString());
    }
    // Restores a session holding a refresh token, which asks for a fresh token at once.
    void restoreWithRefresh(const QString& refresh = QStringLiteral("refresh-one")) {
        keys.entries.insert(AuthManager::kAccessEntry, jwtExpiringAt(kNowSec + 30));
        keys.entries.insert(AuthManager::kRefreshEntry, refresh);
        auth.loadFromKeychain();
    }
    bool waitForRefreshes(int n) {
        return service.waitForRequests(n, 5000) && QTest::qWaitFor([&] { return !auth.refreshInFlight(); }, 5000);
    }

    Sandbox sandbox;
    MemoryKeychain keys;
    HttpService service;
    AuthManager auth;
    qint64 nowMs = kNowSec * 1000;
    qint64 wallStepMs = 0;
};

TEST_F(AuthManagerTest, TheRefreshTimerFollowsTheTokensExpiry) {
    struct Case {
        const char* name;
        QString token;
        int delayMs;
    };
    const Case cases[] = {
        {"600 s left", jwtExpiringAt(kNowSec + 600), 480000},
        {"100 s left", jwtExpiringAt(kNowSec + 100), 30000},
        {"48 h left", jwtExpiringAt(kNowSec + 48 * 3600), 86400000},
        {"no exp", jwtWith(QJsonObject{{"sub", "u1"}}), 240000},
        {"expired", jwtExpiringAt(kNowSec - 5), 240000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auth.signInWithTokens(c.token, QStringLiteral("refresh"), 900);
        ASSERT_NE(auth.refreshTimer(), nullptr);
        EXPECT_TRUE(auth.refreshTimer()->isActive());
        EXPECT_EQ(auth.refreshTimer()->interval(), c.delayMs);
        EXPECT_EQ(AuthManager::refreshDelayMs(AuthManager::jwtExpiry(c.token), kNowSec), c.delayMs);
    }
    // A machine clock an hour behind the service's: the token's 15 minutes count from its issue,
    // not until its expiry read on this clock (which came 58 minutes after it had lapsed). One
    // whose clock is ahead refreshes at the soonest.
    for (const auto& [name, skewSec, delayMs] : {std::tuple{"clock behind", 3600, 780000},
                                                 std::tuple{"clock ahead", -3600, 240000}}) {
        SCOPED_TRACE(name);
        const qint64 issued = kNowSec + skewSec;
        auth.signInWithTokens(jwtWith(QJsonObject{{"iat", double(issued)}, {"exp", double(issued + 900)}}),
                              QStringLiteral("refresh"), 900);
        EXPECT_EQ(auth.refreshTimer()->interval(), delayMs);
    }
    // Without a refresh token nothing is scheduled.
    AuthManager bare;
    bare.scheduleRefreshFromAccessToken(jwtExpiringAt(kNowSec + 600));
    EXPECT_EQ(bare.refreshTimer(), nullptr);
}

TEST_F(AuthManagerTest, ARefreshSendsTheCookieAndInstallsTheNewTokenAndRotatedCookie) {
    const QString fresh = jwtExpiringAt(kNowSec + 900);
    HttpReply ok = HttpReply::json(QJsonDocument(QJsonObject{{"access_token", fresh}}).toJson());
    ok.headers.append(
        std::pair<QByteArray, QByteArray>("Set-Cookie", "refresh_token=refresh-two; Path=/api/auth; HttpOnly; Secure"));
    service.setReply("/api/auth/refresh", ok);
    QSignalSpy refreshed(&auth, &AuthManager::accessTokenRefreshed);
    QSignalSpy tokens(&auth, &AuthManager::tokenChanged);
    restoreWithRefresh();
    ASSERT_TRUE(waitForRefreshes(1));

    const auto request = service.requestsFor("/api/auth/refresh").first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("cookie"), "refresh_token=refresh-one");
    EXPECT_EQ(request.header("user-agent"), "quorvane-desktop");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_FALSE(request.hasHeader("authorization")) << "no bearer on the refresh";
    EXPECT_TRUE(request.body.isEmpty());

    EXPECT_EQ(auth.accessToken(), fresh);
    EXPECT_EQ(currentAuthToken(), fresh);
    EXPECT_EQ(keys.entries.value(AuthManager::kAccessEntry), fresh);
    EXPECT_EQ(keys.entries.value(AuthManager::kRefreshEntry), "refresh-two") << "the rotated cookie is kept";
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(tokens.count(), 2) << "restored, then refreshed";
    EXPECT_TRUE(auth.authSettled());
    EXPECT_EQ(auth.refreshTimer()->interval(), 780000);

    // The next refresh carries the rotated cookie.
    nowMs += 10 * 60 * 1000;
    auth.refreshNow();
    ASSERT_TRUE(waitForRefreshes(2));
    EXPECT_EQ(service.requestsFor("/api/auth/refresh").last().header("cookie"), "refresh_token=refresh-two");
}

// The refresh cookie is the whole session: a refresh answer that sends it on to another
// address (another port here, as another host or plain http would be) must not carry the cookie
// there nor take a token from there, and a redirect loop within the service ends.
TEST_F(AuthManagerTest, ARefreshSentOnElsewhereLeavesTheCookieBehind) {
    HttpService elsewhere;
    ASSERT_TRUE(elsewhere.start());
    elsewhere.setReply("/api/auth/refresh",
                       HttpReply::json(QJsonDocument(QJsonObject{{"access_token", jwtExpiringAt(kNowSec + 900)}})
                                           .toJson()));
    const auto sentOn = [](const QString& to, int status) {
        HttpReply r = HttpReply::withStatus(status);
        r.headers.append({"Location", to.toUtf8()});
        return r;
    };
    struct Case {
        const char* name;
        HttpReply answer;
    };
    const Case cases[] = {
        {"307 to another port", sentOn(elsewhere.baseUrl() + "/api/auth/refresh", 307)},
        {"302 to another port", sentOn(elsewhere.baseUrl() + "/api/auth/refresh", 302)},
        {"308 back to itself", sentOn(service.baseUrl() + "/api/auth/refresh", 308)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.setReply("/api/auth/refresh", c.answer);
        const qsizetype before = service.requestsFor("/api/auth/refresh").size();
        const qsizetype elsewhereBefore = elsewhere.requestsFor("/api/auth/refresh").size();
        nowMs += 10 * 60 * 1000; // past the throttle of the refresh before
        if (before == 0)
            restoreWithRefresh();
        else
            auth.refreshNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.requestsFor("/api/auth/refresh").size() > before; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !auth.refreshInFlight(); }, 10000)) << "the refresh never ended";
        for (const auto& r : elsewhere.requestsFor("/api/auth/refresh").mid(elsewhereBefore))
            EXPECT_FALSE(r.header("cookie").contains("refresh-one")) << "the cookie went to another address";
        EXPECT_NE(auth.accessToken(), jwtExpiringAt(kNowSec + 900)) << "a token from elsewhere was taken";
    }
}

// The start reads the session ahead while it builds the window; the restore later finds the
// stored session, says so in the order it always has, and refreshes it with the stored cookie.
TEST_F(AuthManagerTest, ASessionReadAheadAtTheStartIsTheOneRestoredAndRefreshed) {
    const QString stored = jwtExpiringAt(kNowSec + 30);
    AnsweringKeychain keychainOfTheStart(
        {{AuthManager::kAccessEntry, stored}, {AuthManager::kRefreshEntry, QStringLiteral("refresh-ahead")}});
    keychain::setStoreForTesting(nullptr);
    keychain::setBackendForTesting(&keychainOfTheStart);
    service.setReply("/api/auth/refresh",
                     HttpReply::json(QJsonDocument(QJsonObject{{"access_token", jwtExpiringAt(kNowSec + 900)}}).toJson()));
    QStringList said;
    QObject::connect(&auth, &AuthManager::tokenChanged, [&](const QString& t) { said << "token " + t; });
    QObject::connect(&auth, &AuthManager::signedInChanged, [&](bool in) { said << (in ? "signed in" : "signed out"); });

    AuthManager::readStoredSessionAhead();
    auth.loadFromKeychain();
    EXPECT_EQ(auth.accessToken(), stored);
    EXPECT_EQ(currentAuthToken(), stored);
    ASSERT_GE(said.size(), 2);
    EXPECT_EQ(said.mid(0, 2), QStringList({"token " + stored, "signed in"}));
    for (const char* entry : {AuthManager::kAccessEntry, AuthManager::kRefreshEntry}) {
        SCOPED_TRACE(entry);
        const QList<QThread*> readers = keychainOfTheStart.readersOf(QLatin1String(entry));
        ASSERT_EQ(readers.size(), 1) << "read once, ahead";
        EXPECT_NE(readers.first(), QThread::currentThread()) << "off the window's thread";
    }
    ASSERT_TRUE(waitForRefreshes(1));
    EXPECT_EQ(service.requestsFor("/api/auth/refresh").first().header("cookie"), "refresh_token=refresh-ahead");
    keychain::setBackendForTesting(nullptr);
}

// The trader signs out while the keyring is locked: the keychain keeps the session's entries.
// Later starts neither restore that session nor ask the service for it, and the first one whose
// keychain takes the removal carries the sign-out out.
TEST_F(AuthManagerTest, ASignOutTheKeychainRefusedIsCarriedOutByALaterStart) {
    AnsweringKeychain keyring({});
    keychain::setStoreForTesting(nullptr);
    keychain::setBackendForTesting(&keyring);
    struct Reset {
        ~Reset() { keychain::setBackendForTesting(nullptr); }
    } reset;
    const QStringList sessionEntries{AuthManager::kAccessEntry, AuthManager::kRefreshEntry}; // sorted
    const auto pending = [] { return QSettings().value(AuthManager::kSignOutPendingKey, false).toBool(); };
    const QString token = jwtExpiringAt(kNowSec + 900);
    auth.signInWithTokens(token, QStringLiteral("refresh-one"), 900);
    ASSERT_EQ(keyring.entryNames(), sessionEntries);

    keyring.setRefusingRemovals(true);
    auth.clearToken();
    EXPECT_FALSE(auth.isSignedIn());
    EXPECT_EQ(keyring.entryNames(), sessionEntries) << "the locked keyring kept them";
    EXPECT_TRUE(pending());

    struct Start {
        const char* name;
        bool keyringLocked;
        QStringList entriesAfter;
    };
    const Start starts[] = {{"the keyring still locked", true, sessionEntries}, {"the keyring unlocked", false, {}}};
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        keychain::forgetThisRunForTesting();
        keyring.setRefusingRemovals(start.keyringLocked);
        AuthManager next;
        pinClocks(next);
        next.loadFromKeychain();
        EXPECT_FALSE(next.isSignedIn());
        EXPECT_TRUE(currentAuthToken().isEmpty());
        EXPECT_FALSE(next.refreshInFlight()) << "the signed-out session is not renewed";
        EXPECT_EQ(keyring.entryNames(), start.entriesAfter);
        EXPECT_EQ(pending(), start.keyringLocked);
    }
    EXPECT_EQ(service.requestCount(), 0);

    // A new sign-in is restored as ever.
    auth.signInWithTokens(token, QStringLiteral("refresh-two"), 900);
    keychain::forgetThisRunForTesting();
    AuthManager afterSignIn;
    pinClocks(afterSignIn);
    afterSignIn.loadFromKeychain();
    EXPECT_EQ(afterSignIn.accessToken(), token);
}

TEST_F(AuthManagerTest, RefusalsRetryAndOnlyTwoInARowSignOut) {
    service.queueReplies("/api/auth/refresh", {HttpReply::withStatus(401), HttpReply::withStatus(500),
                                               HttpReply::withStatus(401), HttpReply::withStatus(401)});
    QSignalSpy signedIn(&auth, &AuthManager::signedInChanged);
    restoreWithRefresh();
    ASSERT_TRUE(waitForRefreshes(1));
    EXPECT_TRUE(auth.isSignedIn());
    EXPECT_EQ(auth.refreshTimer()->interval(), 30000) << "first 401: asked again in 30 s";

    auth.refreshNow();
    ASSERT_TRUE(waitForRefreshes(2));
    EXPECT_TRUE(auth.isSignedIn()) << "a 500 between two 401s does not reset the count";
    EXPECT_EQ(auth.refreshTimer()->interval(), 60000);

    auth.refreshNow();
    ASSERT_TRUE(waitForRefreshes(3));
    EXPECT_FALSE(auth.isSignedIn()) << "401, 500, 401 signs out";
    EXPECT_TRUE(currentAuthToken().isEmpty());
    EXPECT_FALSE(keys.entries.contains(AuthManager::kAccessEntry));
    EXPECT_FALSE(keys.entries.contains(AuthManager::kRefreshEntry));
    EXPECT_FALSE(auth.refreshTimer()->isActive());
    ASSERT_GE(signedIn.count(), 2);
    EXPECT_FALSE(signedIn.last().at(0).toBool());
}

TEST_F(AuthManagerTest, ASuccessWithACookieButNoTokenKeepsTheCookieAndRetries) {
    HttpReply noToken = HttpReply::json(R"({"ok":true})");
    noToken.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "refresh_token=refresh-rotated; Path=/"));
    service.setReply("/api/auth/refresh", noToken);
    restoreWithRefresh();
    ASSERT_TRUE(waitForRefreshes(1));
    EXPECT_EQ(keys.entries.value(AuthManager::kRefreshEntry), "refresh-rotated");
    EXPECT_EQ(auth.refreshTimer()->interval(), 60000);
    EXPECT_FALSE(auth.authSettled());
}

TEST_F(AuthManagerTest, AThrottledRefreshIsArmedForTheTimeLeft) {
    auth.signInWithTokens(jwtExpiringAt(kNowSec + 3600), QStringLiteral("refresh"), 3600);
    EXPECT_EQ(auth.refreshTimer()->interval(), 3480000);
    nowMs += 30000;
    auth.refreshNow(); // the stream says its token was refused, half a minute after sign-in
    // The throttle turns the call away before anything is posted.
    EXPECT_FALSE(auth.refreshInFlight()) << "inside the two minutes after a sign-in";
    EXPECT_TRUE(auth.findChildren<QNetworkReply*>().isEmpty()) << "inside the two minutes after a sign-in";
    EXPECT_TRUE(auth.refreshTimer()->isActive());
    EXPECT_EQ(auth.refreshTimer()->interval(), 90000) << "asked again once the two minutes are up";
    // A sooner shot already set is left alone.
    auth.refreshTimer()->start(1000);
    auth.refreshNow();
    EXPECT_EQ(auth.refreshTimer()->interval(), 1000);
}

// The machine's clock set after a refresh (a time service, a trader fixing it, a laptop waking)
// moves neither end of the two minutes: set back an hour, a refresh asked three minutes on is
// posted, not held till the clock comes round again while the session lapses; set forward an
// hour, one asked half a minute on still waits out the rest of the two minutes.
TEST_F(AuthManagerTest, AClockSetAfterARefreshLeavesTheThrottleTwoMinutes) {
    struct Case {
        const char* name;
        qint64 stepMs;
        qint64 passedMs;
        bool posted;
    };
    const Case cases[] = {
        {"set back an hour, three minutes on", -3600000, 180000, true},
        {"set forward an hour, half a minute on", 3600000, 30000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auth.signInWithTokens(jwtExpiringAt(nowMs / 1000 + 3600), QStringLiteral("refresh"), 3600);
        const int before = service.requestCount();
        wallStepMs += c.stepMs;
        nowMs += c.passedMs;
        auth.refreshNow();
        EXPECT_EQ(auth.refreshInFlight(), c.posted);
        if (c.posted) {
            ASSERT_TRUE(waitForRefreshes(before + 1));
        } else {
            ASSERT_TRUE(auth.refreshTimer()->isActive());
            EXPECT_EQ(auth.refreshTimer()->interval(), 120000 - c.passedMs) << "asked again once the two minutes are up";
        }
        wallStepMs = 0;
    }
}

TEST_F(AuthManagerTest, SigningOutWhileARefreshIsOutStaysSignedOut) {
    HttpReply slow =
        HttpReply::json(QJsonDocument(QJsonObject{{"access_token", jwtExpiringAt(kNowSec + 900)}}).toJson());
    slow.delayMs = 200;
    service.setReply("/api/auth/refresh", slow);
    restoreWithRefresh();
    ASSERT_TRUE(service.waitForRequests(1));
    ASSERT_TRUE(auth.refreshInFlight());
    QSignalSpy signedIn(&auth, &AuthManager::signedInChanged);
    auth.clearToken();
    EXPECT_FALSE(auth.refreshInFlight());
    // The refresh that was out is aborted on the spot: no reply of the session is still running,
    // so no late answer can sign it in again.
    for (QNetworkReply* reply : auth.findChildren<QNetworkReply*>())
        EXPECT_FALSE(reply->isRunning());
    EXPECT_FALSE(auth.isSignedIn());
    EXPECT_TRUE(currentAuthToken().isEmpty());
    ASSERT_EQ(signedIn.count(), 1);
    EXPECT_FALSE(signedIn.first().at(0).toBool());
    EXPECT_FALSE(keys.entries.contains(AuthManager::kAccessEntry));
}

TEST_F(AuthManagerTest, WithLiveRefreshOffARestoredSessionKeepsItsTokenAndAsksNothing) {
    sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", "1");
    restoreWithRefresh();
    // Live refresh off turns the restore's refresh away before anything is posted.
    EXPECT_FALSE(auth.refreshInFlight());
    EXPECT_TRUE(auth.findChildren<QNetworkReply*>().isEmpty());
    EXPECT_TRUE(auth.isSignedIn());
    EXPECT_EQ(auth.accessToken(), jwtExpiringAt(kNowSec + 30));
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_FALSE(auth.authSettled()) << "a restored token is not a settled one";
}

TEST_F(AuthManagerTest, PastedTextIsReadOrRefusedWithItsSentence) {
    const QString good = jwtExpiringAt(kNowSec + 600);
    const QString enc = QString::fromLatin1(QUrl::toPercentEncoding(good));
    struct Case {
        const char* name;
        QString text;
        QString refusalStart; // empty: accepted
        bool keepsRefresh;
    };
    const Case cases[] = {
        {"empty", "   ", "Paste the sign-in code first", false},
        {"web address", "https://quorvane.com/ravoziv-auth?access=" + enc, "That's a web address, not a sign-in code",
         false},
        {"loopback without code", "http://127.0.0.1:5000/?state=x", "That address carries no sign-in code", false},
        {"no dots", "abc", "That doesn't look like a sign-in code", false},
        {"two parts", "abc.def", "That doesn't look like a sign-in code", false},
        {"no exp", jwtWith(QJsonObject{{"sub", "u"}}), "I can't read that code", false},
        {"expired", jwtExpiringAt(kNowSec - 1), "That code has expired", false},
        {"capital loopback address with refresh", "HTTP://LOCALHOST:41234/?access=" + enc + "&refresh=pasted-refresh",
         QString(), true},
        {"bare code", "  " + good + "  ", QString(), false},
        // Wrapped by a mail or a chat: the breaks and blanks inside are no part of the code.
        {"code wrapped across lines", good.left(20) + "\n " + good.mid(20, 30) + " \r\n\t" + good.mid(50), QString(),
         false},
        {"address wrapped across lines",
         "http://127.0.0.1:41234/?access=" + enc.left(25) + "\n" + enc.mid(25) + "&refresh=pasted-\nrefresh", QString(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auth.signInWithTokens(jwtExpiringAt(kNowSec + 3600), QStringLiteral("earlier-refresh"), 0);
        const QString before = auth.accessToken();
        const QString refusal = auth.signInWithManualCode(c.text);
        if (!c.refusalStart.isEmpty()) {
            EXPECT_TRUE(refusal.startsWith(c.refusalStart)) << refusal.toStdString();
            EXPECT_EQ(auth.accessToken(), before) << "a refusal changes nothing";
            EXPECT_EQ(keys.entries.value(AuthManager::kRefreshEntry), "earlier-refresh");
            continue;
        }
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_EQ(auth.accessToken(), good);
        EXPECT_EQ(currentAuthToken(), good);
        if (c.keepsRefresh) {
            EXPECT_EQ(keys.entries.value(AuthManager::kRefreshEntry), "pasted-refresh");
            EXPECT_TRUE(auth.refreshTimer()->isActive());
        } else {
            // A bare code is a session of its own: the earlier refresh token cannot renew over it.
            EXPECT_FALSE(auth.hasRefreshToken());
            EXPECT_FALSE(keys.entries.contains(AuthManager::kRefreshEntry));
            EXPECT_FALSE(auth.refreshTimer()->isActive());
        }
    }
    // Any host but the three loopback names is a web address, whatever its query holds.
    EXPECT_TRUE(auth.signInWithManualCode("http://127.0.0.2/?access=" + enc).startsWith("That's a web address"));
    EXPECT_TRUE(auth.signInWithManualCode("http://[::1]:9/?access=" + enc).isEmpty());
}

TEST(AuthManagerJwt, TheExpiryReaderTakesOnlyANumericExpInAnObject) {
    struct Case {
        const char* name;
        QString token;
        qint64 expiry;
    };
    const auto part = [](const QByteArray& json) {
        return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    const Case cases[] = {
        {"plain", "h." + part(R"({"exp":1700000000})") + ".s", 1700000000},
        {"fraction truncated", "h." + part(R"({"exp":1700000000.9})") + ".s", 1700000000},
        {"padded",
         "h." + QString::fromLatin1(QByteArray(R"({"exp":12})").toBase64(QByteArray::Base64UrlEncoding)) + ".s", 12},
        {"two parts are enough", "h." + part(R"({"exp":5})"), 5},
        {"one part", part(R"({"exp":5})"), 0},
        {"exp as text", "h." + part(R"({"exp":"5"})") + ".s", 0},
        {"array", "h." + part(R"([5])") + ".s", 0},
        {"not json", "h." + part("exp=5") + ".s", 0},
        {"huge", "h." + part(R"({"exp":1e300})") + ".s", 0},
        {"empty", QString(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AuthManager::jwtExpiry(c.token), c.expiry) << c.name;
}

} // namespace
