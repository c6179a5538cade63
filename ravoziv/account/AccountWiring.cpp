// The account's positions in the window's tables; see AccountWiring.h.
#include "account/AccountWiring.h"

#include <QPointer>
#include <QStatusBar>
#include <QUrl>

#include "core/Translation.h"
#include "data/LiveChartFetcher.h"
#include "data/WsStreamClient.h"
#include "services/AuthManager.h"
#include "services/AuthToken.h"
#include "services/RavozivSignIn.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/menus/MenuBar.h"
#include "shell/windows/LoginGate.h"
#include "shell/windows/SignInGateWiring.h"

namespace quorvane {

namespace {

constexpr char kAuthManagerName[] = "authManager";

std::function<bool(const QUrl&)>& awBrowser() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

// The window the account talks to (status messages, the refetch); the last one built.
QPointer<ShellHost>& awWindow() {
    static QPointer<ShellHost> window;
    return window;
}

void awStatus(const QString& text, int ms) {
    if (ShellHost* w = awWindow(); w && w->statusBar())
        w->statusBar()->showMessage(text, ms);
}

// What the trader is told when the keychain did not take the session: signed in now, signed
// out at the next start, and why. Shown longer than a plain sign-in: it changes the next start.
constexpr int kThisRunOnlyMs = 20000;
QString awThisRunOnlyText(const AuthManager* auth) {
    return tr_("Signed in for this run only — the system keychain did not keep the sign-in (%1), so the next start "
               "asks you to sign in again.")
        .arg(auth->keptReason());
}

void awSignedInStatus(const AuthManager* auth, const QString& plain, int ms) {
    if (auth->sessionKeptThisRunOnly())
        awStatus(awThisRunOnlyText(auth), kThisRunOnlyMs);
    else if (!plain.isEmpty())
        awStatus(plain, ms);
}

// The browser attempts still waiting end without an outcome. Left listening, an attempt the
// trader gave up on would sign the session in again, over the newer one, when its tab came
// back, and report its time-out minutes after the trader had signed in.
void awAbandonAttempts(AuthManager* auth) {
    for (RavozivSignIn* earlier : auth->findChildren<RavozivSignIn*>(Qt::FindDirectChildrenOnly)) {
        if (earlier->isFinished())
            continue;
        earlier->abandon();
        earlier->deleteLater();
    }
}

// One browser sign-in attempt; its outcome goes to the session or back to the gate.
void awStartBrowserSignIn(AuthManager* auth, SignInService* service) {
    // One attempt at a time: a trader who asks again has given up on the earlier tab.
    awAbandonAttempts(auth);
    auto* attempt = new RavozivSignIn(auth);
    if (awBrowser())
        attempt->setOpener(awBrowser());
    QObject::connect(attempt, &RavozivSignIn::signedIn, auth,
                     [auth, attempt](const QString& access, const QString& refresh, int ttl) {
                         auth->signInWithTokens(access, refresh, ttl);
                         awSignedInStatus(auth, tr_("Signed in to Quorvane — the data feed is reconnecting."), 5000);
                         attempt->deleteLater();
                     });
    QObject::connect(attempt, &RavozivSignIn::failed, auth, [service, attempt](const QString& reason) {
        // The attempt's reason is English (it is logged); the gate shows it translated, the
        // address to visit put into the translated sentence.
        const QString page = attempt->unopenedPage();
        emit service->failed(page.isEmpty() ? tr_(reason) : tr_(RavozivSignIn::kBrowserDidNotOpen).arg(page));
        attempt->deleteLater();
    });
    attempt->start();
}

} // namespace

AuthManager* authManagerOf(const AppCore* core) {
    return core ? core->findChild<AuthManager*>(QLatin1String(kAuthManagerName), Qt::FindDirectChildrenOnly) : nullptr;
}

void setSignInBrowserForTesting(std::function<bool(const QUrl&)> opener) { awBrowser() = std::move(opener); }

void registerAccount(AppCore& core) {
    if (authManagerOf(&core))
        return;
    menus::claimEntry(core, QStringLiteral("Sign in to &Quorvane…"));
    menus::claimEntry(core, QStringLiteral("Sign &out"));
    auto* auth = new AuthManager(&core);
    auth->setObjectName(QLatin1String(kAuthManagerName));
    SignInService* service = &SignInService::of(core);
    service->isSignedIn = [auth] { return auth->isSignedIn(); };
    service->signInWithManualCode = [auth](const QString& code) {
        const QString refusal = auth->signInWithManualCode(code);
        // Signed in with a pasted code while a browser attempt still waits: that attempt is over.
        // (A refresh of the session is no reason: a trader signing in anew waits for the browser.)
        if (refusal.isEmpty()) {
            awAbandonAttempts(auth);
            awSignedInStatus(auth, QString(), 0);
        }
        return refusal.isEmpty() ? refusal : tr_(refusal);
    };
    service->startBrowserSignIn = [auth, service] { awStartBrowserSignIn(auth, service); };
    service->refreshNow = [auth] { auth->refreshNow(); };
    service->authSettled = [auth] { return auth->authSettled(); };
    QObject::connect(auth, &AuthManager::signedInChanged, service, &SignInService::signedInChanged);
    QObject::connect(auth, &AuthManager::tokenChanged, service, &SignInService::tokenChanged);
    // A panel the service refused asks for a fresh token before its one retry (once for a desk of them).
    // The newest account service answers; one that is gone asks nothing.
    static QPointer<AuthManager> refusedBy;
    refusedBy = auth;
    setTokenRefusedHandler([] {
        if (AuthManager* a = refusedBy.data())
            a->refreshNow();
    });
    // A chart served the delayed form where the live one was due: its token went stale.
    if (LiveChartFetcher* charts = core.chartFetcher())
        QObject::connect(charts, &LiveChartFetcher::authStale, auth, &AuthManager::refreshNow);

    ShellTables& t = core.tables();
    // The session is restored before the stream client is seeded, and the client starts with it.
    t.wire.fill(WireStep::StreamToken, [auth](ShellHost& w) {
        awWindow() = &w;
        if (!auth->property("restored").toBool()) {
            auth->setProperty("restored", true);
            auth->loadFromKeychain();
        }
        if (WsStreamClient* client = w.streamClient(); client && !auth->accessToken().isEmpty())
            QMetaObject::invokeMethod(client, "setAuthToken", Qt::QueuedConnection,
                                      Q_ARG(QString, auth->accessToken()));
    });
    t.wire.fill(WireStep::TokenChanges, [auth](ShellHost& w) {
        QPointer<ShellHost> window(&w);
        if (WsStreamClient* client = w.streamClient())
            QObject::connect(auth, &AuthManager::tokenChanged, client, &WsStreamClient::setAuthToken,
                             Qt::QueuedConnection);
        QObject::connect(auth, &AuthManager::signedInChanged, &w, [window](bool signedIn) {
            if (!window)
                return;
            if (!signedIn)
                window->markAuthRefetchPending();
            else if (window->isStartupComplete())
                window->runAuthSettledRefetch();
        });
        // A refresh whose rotated token the keychain no longer takes: the session still runs,
        // but the next start will not find it.
        QObject::connect(auth, &AuthManager::sessionKeptThisRunOnlyChanged, &w, [auth](bool thisRunOnly) {
            if (thisRunOnly && auth->isSignedIn())
                awStatus(awThisRunOnlyText(auth), kThisRunOnlyMs);
        });
        // Signed out by the service, not by the trader: the gate that came back says why.
        QObject::connect(auth, &AuthManager::sessionRefusedByService, &w, [window] {
            if (!window)
                return;
            const QString why = tr_("Your Quorvane session has ended — the service no longer accepts it. Sign in "
                                    "again to continue.");
            awStatus(why, 10000);
            if (LoginGate* gate = madeSignInGateOf(*window))
                gate->setError(why);
        });
        QObject::connect(auth, &AuthManager::accessTokenRefreshed, &w, [window] {
            if (window && window->isStartupComplete())
                window->runAuthSettledRefetch();
        });
        menus::bringEntryToLife(w, QStringLiteral("Sign in to &Quorvane…"), [auth, window] {
            if (!window)
                return;
            awStatus(tr_("Opening your browser to sign in to Quorvane…"), 5000);
            if (SignInService* s = SignInService::find(window->core()); s && s->startBrowserSignIn)
                s->startBrowserSignIn();
        });
        menus::bringEntryToLife(w, QStringLiteral("Sign &out"), [auth] {
            auth->clearToken();
            awStatus(tr_("Signed out — sign in to continue"), 4000);
        });
    });
    // The stream's gateway refused the token, or handed the session a new role.
    t.authRejected.fill(AuthRejectedReceiver::TokenRefresh, [auth](ShellHost&) { auth->refreshNow(); });
    t.roleChanged.fill(RoleChangedReceiver::TokenRefresh, [auth](ShellHost&) { auth->refreshNow(); });
}

} // namespace quorvane
