// The requests a part of the terminal has on the network right now. A request leaves through a
// QNetworkReply that its sender holds (a child of the sender or of its fetcher) from the moment
// the call that decided to send returns, so reading this straight after a call shows whether
// the call asked anything, with no wait for the service to hear it.
#pragma once

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

namespace quorvane::testkit {

// With a path, only the requests for that path (the query aside).
inline int requestsOut(const QObject& root, const QString& path = QString()) {
    int n = 0;
    for (const QNetworkReply* r : root.findChildren<QNetworkReply*>())
        if (r->isRunning() && (path.isEmpty() || r->request().url().path() == path))
            ++n;
    return n;
}

} // namespace quorvane::testkit
