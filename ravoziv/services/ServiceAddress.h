// Where the service backend is and where a credential may travel to it. Below every client
// of the service, so the account service and the data requests share one rule.
#pragma once

#include <QString>

class QUrl;

namespace quorvane {

// QUORVANE_BACKEND_URL when set and not empty (used unchanged), else the built-in address.
QString serviceBaseUrl();
// The built-in service address used when QUORVANE_BACKEND_URL is not set.
QString defaultServiceBaseUrl();
// The named variable when set and not empty (QUORVANE_API_URL, QUORVANE_WEB_URL), else the
// service base address.
QString serviceAddressFrom(const char* variable);

// A credential (bearer or refresh token) may travel only where it cannot be read off the wire:
// over TLS (https, wss), or to this machine's loopback interface.
bool bearerAllowedFor(const QUrl& url);

} // namespace quorvane
