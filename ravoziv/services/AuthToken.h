// The signed-in bearer token, shared process-wide under a lock. Held in memory only;
// never logged or written anywhere.
#pragma once

class QString;

namespace quorvane {

// A copy of the current bearer token; empty when nobody is signed in.
QString currentAuthToken();
// Replaces the token (an empty text signs out). Called by the account service.
void setCurrentAuthToken(const QString& token);

} // namespace quorvane
