// The service base address and the rule for where a credential may go; see ServiceAddress.h.
#include "services/ServiceAddress.h"

#include <QHostAddress>
#include <QUrl>

namespace quorvane {

QString defaultServiceBaseUrl() { return QStringLiteral("https://api.quorvane.com"); }

QString serviceBaseUrl() {
    const QString env = qEnvironmentVariable("QUORVANE_BACKEND_URL");
    return env.isEmpty() ? defaultServiceBaseUrl() : env;
}

QString serviceAddressFrom(const char* variable) {
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty())
        base = serviceBaseUrl();
    // Runs on the fallback address too and drops every trailing slash, so a path that starts with
    // one can be appended without doubling it.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

bool bearerAllowedFor(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
        scheme.compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0)
        return true;
    const QString host = url.host();
    // Matched by name because QHostAddress parses only numeric addresses.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // No name is looked up here: a numeric loopback address passes, while any other host name
    // gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace quorvane
