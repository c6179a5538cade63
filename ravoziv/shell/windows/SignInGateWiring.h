// The sign-in gate in the main window: wired by the start-up wiring and made when it first has
// to stand (or is asked for), shown while an account service says nobody is signed in and
// hidden once somebody is. The account service lives in
// a later subsystem and reaches the gate through SignInService, which it fills on the core;
// while no service is there the gate stays hidden, so a terminal without a way to sign in is
// never locked behind it.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quorvane {

class AppCore;
class LoginGate;
class ShellHost;

class SignInService : public QObject {
    Q_OBJECT
public:
    // The core's service, made on first use as a child of the core.
    static SignInService& of(AppCore& core);
    static SignInService* find(const AppCore* core);

    // Filled by the account subsystem; the gate shows only when isSignedIn is set.
    std::function<bool()> isSignedIn;
    // The browser sign-in; its failures come back through failed().
    std::function<void()> startBrowserSignIn;
    // A pasted code or loopback address: empty when signed in, else the reason it was refused.
    std::function<QString(const QString& code)> signInWithManualCode;
    // Asks the service for a fresh token (a refused stream, a refused gamma fetch).
    std::function<void()> refreshNow;
    // A token arrived through a sign-in or a refresh in this run.
    std::function<bool()> authSettled;

    bool available() const { return bool(isSignedIn); }

signals:
    // The signed-in state changed: the gate follows.
    void signedInChanged();
    // A browser sign-in failed with this reason.
    void failed(const QString& reason);
    // The bearer token was set, refreshed or cleared: token-bound data is asked for again.
    void tokenChanged(const QString& token);

private:
    explicit SignInService(QObject* parent);
};

// Fills the start-up wiring's sign-in position (the service's signals reach the window) and the
// status bar's gate position (the gate made and shown, or left unmade, once the event loop runs).
void registerSignInGate(AppCore& core);

// The window's gate, made hidden and connected the first time it is asked for; null before
// the start-up wiring ran.
LoginGate* signInGateOf(ShellHost& window);
// The gate if it was made, never making it: whether a gate stands over the desk.
LoginGate* madeSignInGateOf(const ShellHost& window);

} // namespace quorvane
