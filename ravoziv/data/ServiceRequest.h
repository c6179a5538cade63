// What every request to the service backend shares: the base address and the bearer header.
#pragma once

#include <QString>

#include "services/ServiceAddress.h"

class QNetworkRequest;
class QUrl;
class QUrlQuery;

namespace quorvane {

// True when QUORVANE_BACKEND_URL names a service on this machine (the local stand-in).
bool serviceIsLoopback();
// The address a public market-data feed uses when none is configured: its own built-in host,
// or the service itself while that is a loopback one, so a local run never reaches past
// this machine.
QString defaultFeedHost(const QString& builtIn);
// The base address (scheme and host, no path) of a public source read from this machine: the
// trader's setting under settingKey when it holds one, else defaultFeedHost(builtIn). A set
// value without a scheme is taken over HTTPS; one with a scheme other than http or https is
// refused (logged once per key) and the default is used instead.
QString feedHostSetting(const char* settingKey, const QString& builtIn);

// serviceBaseUrl, defaultServiceBaseUrl and bearerAllowedFor (the stream gateway's rule too)
// live in services/ServiceAddress.h.

// Adds "Authorization: Bearer <token>" when a user is signed in and the request's URL
// may carry it. The token is read afresh on every call. Returns whether it was added.
bool attachBearer(QNetworkRequest& request);

// A JSON GET of the service: the base address, the path and query, the caller's User-Agent,
// "Accept: application/json", the bearer where it may travel and a transfer limit.
QNetworkRequest serviceJsonGet(const QString& path, const QUrlQuery& query, const QString& userAgent, int timeoutMs);

} // namespace quorvane
