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

#include "services/ReplyReader.h"

namespace quorvane::testkit {

// With a path, only the requests for that path (the query aside).
inline int requestsOut(const QObject& root, const QString& path = QString()) {
    int n = 0;
    for (const QNetworkReply* r : root.findChildren<QNetworkReply*>())
        if (r->isRunning() && (path.isEmpty() || r->request().url().path() == path))
            ++n;
    return n;
}

// The requests under `root` whose end its sender has not heard yet: still on the network, or
// finished with the body still being read or parsed on the reader's pool. Once this is 0 every
// answer asked for so far has been handed to its taker. A reply its sender dropped is owed to
// nobody and is not counted, though it stays a child until its deferred delete runs; a reply
// read without the reader counts only while it is on the network.
inline int requestsOwed(const QObject& root) {
    int n = 0;
    for (const QNetworkReply* r : root.findChildren<QNetworkReply*>())
        if (r->isRunning() || replyreader::pending(r))
            ++n;
    return n;
}

} // namespace quorvane::testkit
