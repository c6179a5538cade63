// One GET against a running stand-in for the stand-in's own tests: the status and the body,
// waiting in the event loop so the in-process server can answer.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <utility>

#include "WsGateway.h"

namespace quorvane::standintest {

inline std::pair<int, QByteArray> fetchFrom(QNetworkAccessManager& nam, const QString& url) {
    QNetworkReply* reply = nam.get(QNetworkRequest{QUrl(url)});
    testkit::WsGateway::waitFor([&] { return reply->isFinished(); }, 10000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return {status, body};
}

} // namespace quorvane::standintest
