// The two pieces of an HTTP/1.1 request that come from its URL: the request target and the
// Host header, written once for every hand-rolled request the terminal sends (the plain
// stream's upgrade, the venues' REST calls).
#pragma once

#include <QByteArray>
#include <QUrl>

namespace quorvane::http {

// The path and query as sent on the request line; an empty path is "/".
inline QByteArray requestTarget(const QUrl& url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    return target;
}

// The Host header's value: an IPv6 literal in brackets, and the URL's own port unless it is
// `impliedPort` (the scheme's port the peer assumes when none is written; -1 writes any port).
inline QByteArray hostHeader(const QUrl& url, int impliedPort = -1) {
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() > 0 && url.port() != impliedPort)
        host += ':' + QByteArray::number(url.port());
    return host;
}

} // namespace quorvane::http
