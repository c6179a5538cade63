// The signed-in bearer token, shared by every service request. Read afresh per request.
#pragma once

#include <QString>

namespace quorvane {

// A copy of the current bearer token; empty when nobody is signed in.
QString currentAuthToken();
// Replaces the token (the account manager calls this on sign-in, refresh and sign-out).
void setCurrentAuthToken(const QString& token);

} // namespace quorvane
