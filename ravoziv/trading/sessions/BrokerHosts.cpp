#include "trading/sessions/BrokerHosts.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

namespace quorvane {

QUrl brokerHostBase(const QString& name, const QString& publishedDefault, QString* why) {
    QString text = QSettings().value(QStringLiteral("brokerHosts/%1").arg(name), publishedDefault).toString().trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http") && scheme != QLatin1String("wss") &&
         scheme != QLatin1String("ws"))) {
        if (why)
            *why = QStringLiteral("the address set for %1 is not usable").arg(name);
        return {};
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        const QHostAddress host(url.host());
        const bool loopback = url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
        if (!loopback) {
            if (why)
                *why = QStringLiteral("the address set for %1 is not encrypted; only https is used off this machine")
                           .arg(name);
            return {};
        }
    }
    return url;
}

QNetworkReply* sendBrokerRequest(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& method,
                                 const QByteArray& body) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(15000);
    if (method == "GET")
        return network.get(request);
    if (method == "POST")
        return network.post(request, body);
    if (method == "PUT")
        return network.put(request, body);
    if (method == "DELETE" && body.isEmpty())
        return network.deleteResource(request);
    return network.sendCustomRequest(request, method, body);
}

} // namespace quorvane
