// The account in the window: one AuthManager on the application core fills the sign-in
// gate's service, restores the session before the stream starts, hands every token change to
// the stream and to what depends on it, asks for a fresh token when the stream or a chart is
// refused, and brings "Sign in to &Quorvane…" and "Sign &out" to life.
#pragma once

#include <functional>

class QUrl;

namespace quorvane {

class AppCore;
class AuthManager;

void registerAccount(AppCore& core);

// The core's session, or null before registerAccount.
AuthManager* authManagerOf(const AppCore* core);

// What opens the browser for a sign-in; tests play the browser (null: the desktop's).
void setSignInBrowserForTesting(std::function<bool(const QUrl&)> opener);

} // namespace quorvane
