// The sign-in gate's places in the window's tables; see SignInGateWiring.h.
#include "shell/windows/SignInGateWiring.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/ShownText.h"
#include "shell/windows/LoginGate.h"

namespace quorvane {

namespace {

constexpr char kSignInServiceName[] = "signInService";
// Set on the window by the start-up wiring: from then on the gate is made when first needed.
constexpr char kGateWiredProp[] = "signInGateWired";

// The gate and what its buttons do. Every widget is polished and styled whether it shows or
// not, so it is made only once somebody has to sign in (or asks for it), never for a desk that
// is signed in or has no account service.
LoginGate* sgMake(ShellHost& w) {
    auto* gate = new LoginGate(&w);
    gate->hide();
    QPointer<ShellHost> window(&w);
    QObject::connect(gate, &LoginGate::quitRequested, qApp, &QCoreApplication::quit);
    QObject::connect(gate, &LoginGate::signInRequested, gate, [window, gate] {
        SignInService* service = window ? SignInService::find(window->core()) : nullptr;
        if (!service || !service->startBrowserSignIn) {
            gate->setError(tr_("Signing in is not available in this build."));
            return;
        }
        if (window && window->statusBar())
            window->statusBar()->showMessage(tr_("Opening your browser to sign in to Quorvane…"), 5000);
        service->startBrowserSignIn();
    });
    QObject::connect(gate, &LoginGate::manualCodeSubmitted, gate, [window, gate](const QString& code) {
        SignInService* service = window ? SignInService::find(window->core()) : nullptr;
        if (!service || !service->signInWithManualCode) {
            gate->setError(tr_("Signing in is not available in this build."));
            return;
        }
        const QString refusal = service->signInWithManualCode(code);
        if (!refusal.isEmpty())
            gate->setError(refusal);
    });
    return gate;
}

// Shown and raised while the service says nobody is signed in, hidden otherwise.
void sgFollowService(ShellHost& window) {
    const SignInService* service = SignInService::find(window.core());
    const bool stands = service && service->available() && !service->isSignedIn();
    LoginGate* gate = stands ? signInGateOf(window) : madeSignInGateOf(window);
    if (!gate)
        return;
    if (stands) {
        // Coming back after a session ended, it starts afresh: the words the last attempt left
        // ("A browser window opened…") are not about this one.
        if (!gate->isVisible())
            gate->setError(QString());
        gate->setWaiting(false);
        gate->show();
        gate->raise();
    } else {
        gate->hide();
    }
}

} // namespace

SignInService::SignInService(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kSignInServiceName)); }

SignInService& SignInService::of(AppCore& core) {
    if (SignInService* s = find(&core))
        return *s;
    return *new SignInService(&core);
}

SignInService* SignInService::find(const AppCore* core) {
    return core ? core->findChild<SignInService*>(QLatin1String(kSignInServiceName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

LoginGate* madeSignInGateOf(const ShellHost& window) {
    return window.findChild<LoginGate*>(QStringLiteral("loginGate"), Qt::FindDirectChildrenOnly);
}

LoginGate* signInGateOf(ShellHost& window) {
    if (LoginGate* gate = madeSignInGateOf(window))
        return gate;
    return window.property(kGateWiredProp).toBool() ? sgMake(window) : nullptr;
}

void registerSignInGate(AppCore& core) {
    ShellTables& t = core.tables();
    t.wire.fill(WireStep::SignIn, [](ShellHost& w) {
        if (w.property(kGateWiredProp).toBool())
            return;
        w.setProperty(kGateWiredProp, true);
        QPointer<ShellHost> window(&w);
        SignInService& service = SignInService::of(*w.core());
        QObject::connect(&service, &SignInService::signedInChanged, &w, [window] {
            if (window)
                sgFollowService(*window);
        });
        QObject::connect(&service, &SignInService::failed, &w, [window](const QString& reason) {
            if (!window)
                return;
            if (window->statusBar())
                window->statusBar()->showMessage(tr_("Sign-in failed: %1").arg(shellShownText(reason)), 6000);
            if (LoginGate* g = madeSignInGateOf(*window); g && g->isVisible())
                g->setError(tr_("Sign-in failed: %1 — try again.").arg(shellShownText(reason)));
        });
    });
    // Decided once the event loop runs, after a stored sign-in had its chance to load.
    t.statusBar.fill(StatusBarStep::SignInGate, [](ShellHost& w, QStatusBar*) {
        QTimer::singleShot(0, &w, [window = QPointer<ShellHost>(&w)] {
            if (window)
                sgFollowService(*window);
        });
    });
}

} // namespace quorvane
