// What every request to the service backend shares: the base address and the bearer header.
#pragma once

#include <QString>

class QNetworkRequest;
class QUrl;

namespace quorvane {

// QUORVANE_BACKEND_URL when set and not empty (used unchanged), else the built-in address.
QString serviceBaseUrl();
// The built-in service address used when QUORVANE_BACKEND_URL is not set.
QString defaultServiceBaseUrl();

// True when QUORVANE_BACKEND_URL names a service on this machine (the local stand-in).
bool serviceIsLoopback();
// The address a public market-data feed uses when none is configured: its own built-in host,
// or the service itself while that is a loopback one, so a local run never reaches past
// this machine.
QString defaultFeedHost(const QString& builtIn);

// The bearer token may travel only where it cannot be read off the wire: over TLS (https,
// wss), or to this machine's loopback interface. The stream gateway uses the same rule.
bool bearerAllowedFor(const QUrl& url);

// Adds "Authorization: Bearer <token>" when a user is signed in and the request's URL
// may carry it. The token is read afresh on every call. Returns whether it was added.
bool attachBearer(QNetworkRequest& request);

} // namespace quorvane
