// The signed-in bearer token, shared process-wide under a lock. Held in memory only;
// never logged or written anywhere.
#pragma once

#include <cstdint>
#include <functional>

class QString;

namespace quorvane {

// A copy of the current bearer token; empty when nobody is signed in.
QString currentAuthToken();
// Replaces the token (an empty text signs out). Called by the account service.
void setCurrentAuthToken(const QString& token);

// Tells the account service that the service refused the current token (an HTTP 401 or 403),
// so that it fetches a fresh one before the refused requests are sent again. Asked at most
// once in kTokenRefusedQuietMs: a desk of panels refused at once asks once. Called on the GUI
// thread; true when the handler was asked.
inline constexpr int64_t kTokenRefusedQuietMs = 30000;
bool reportTokenRefused();
// What a refusal asks (the account service's refresh); nothing is asked until one is set.
// An empty function takes it away. The clock is the wall clock in ms unless a test gives one.
void setTokenRefusedHandler(std::function<void()> handler, std::function<int64_t()> clock = {});

} // namespace quorvane
