// Service base address and bearer header; see ServiceRequest.h.
#include "data/ServiceRequest.h"

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "services/AuthToken.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QSet>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace quorvane {

// Picks the host a request goes to and decides whether the user's token may travel with it. The
// environment variable is read afresh on each check, and while it names a loopback host, feeds
// without a usable setting fall back to the service's own address. Service requests are built in
// one pass: address, query, headers, then the bearer, which is left off when nobody is signed in
// or the URL may not carry it.
bool serviceIsLoopback() {
    const QString env = qEnvironmentVariable("QUORVANE_BACKEND_URL");
    if (env.isEmpty())
        return false;
    const QString host = QUrl(env).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString defaultFeedHost(const QString& builtIn) {
    if (!serviceIsLoopback())
        return builtIn;
    QString base = serviceBaseUrl();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString feedHostSetting(const char* settingKey, const QString& builtIn) {
    QString value = livesettings::value(QLatin1String(settingKey)).toString().trimmed();
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    if (value.isEmpty())
        return defaultFeedHost(builtIn);
    if (!value.contains(QLatin1String("://")))
        return QStringLiteral("https://") + value;
    const QString scheme = QUrl(value).scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        return value;
    static QSet<QString> warned;
    if (!warned.contains(QLatin1String(settingKey))) {
        warned.insert(QLatin1String(settingKey));
        logFormatted(LogLevel::Warn, "ServiceRequest: {} refused (scheme {}), using the default host", settingKey,
                     scheme.toStdString());
    }
    return defaultFeedHost(builtIn);
}

bool attachBearer(QNetworkRequest& request) {
    const QString token = currentAuthToken();
    if (token.isEmpty())
        return false;
    // Checked against the request's own URL, so the URL must be set before this call.
    if (!bearerAllowedFor(request.url())) {
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            logFormatted(LogLevel::Warn, "ServiceRequest: bearer token withheld from plain-http host {}",
                         request.url().host().toStdString());
        return false;
    }
    request.setRawHeader("Authorization", QByteArray("Bearer ") + token.toUtf8());
    // A redirect is followed only where the token may go: the reply reader lets one within the
    // service's own origin go on and refuses one to another host, which Qt would have sent the
    // token to as well.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    return true;
}

QNetworkRequest serviceJsonGet(const QString& path, const QUrlQuery& query, const QString& userAgent, int timeoutMs) {
    QUrl url(serviceBaseUrl() + path);
    // Replaces any query already in the path, so parameters have to come through the query
    // argument.
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setRawHeader("Accept", "application/json");
    // The result is dropped on purpose: without a token the request still goes out, just
    // unauthenticated.
    attachBearer(request);
    // Qt counts this from the last bytes moved, so a slow but steady reply may take longer; 0
    // turns it off.
    request.setTransferTimeout(timeoutMs);
    return request;
}

} // namespace quorvane
