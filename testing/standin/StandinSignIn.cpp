// The stand-in's sign-in page and token refresh; see StandinSignIn.h.
#include "StandinSignIn.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include "HttpService.h"

namespace quorvane::standin {

namespace {

// Issues access tokens and single-use refresh tokens, and encodes token parts as unpadded
// base64url JSON. Signing in makes one of each and returns them in a redirect or on a page;
// refreshing takes the refresh token from the cookie and trades it for a new pair. Both paths
// share the in-memory set of live refresh tokens, so a token works only while it is in that set.
QByteArray ssPart(const QJsonObject& o) {
    return QJsonDocument(o)
        .toJson(QJsonDocument::Compact)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray ssRefreshCookie(const QByteArray& cookieHeader) {
    for (const QByteArray& part : cookieHeader.split(';')) {
        const QByteArray kv = part.trimmed();
        // The literal's size counts its terminating zero: 15 less 1 skips the 14 characters up to
        // the value.
        if (kv.startsWith("refresh_token="))
            return kv.mid(int(sizeof("refresh_token=") - 1));
    }
    return {};
}

} // namespace

// A clock set by a test replaces the system time, which makes expiry times predictable.
int64_t StandinSignIn::nowSec() const { return m_nowSec ? m_nowSec() : QDateTime::currentSecsSinceEpoch(); }

QString StandinSignIn::accessToken(const QString& subject, int lifetimeSec) const {
    const QByteArray header = ssPart(QJsonObject{{"alg", "none"}, {"typ", "JWT"}});
    // With the clock at 1000 and a lifetime of 900, "exp" is 1900; a negative lifetime yields a
    // token that has already expired.
    const QByteArray payload =
        ssPart(QJsonObject{{"sub", subject}, {"exp", double(nowSec() + lifetimeSec)}, {"iss", "quorvane-standin"}});
    return QString::fromLatin1(header + '.' + payload + ".standin");
}

QString StandinSignIn::newRefreshToken() {
    const QString token = QStringLiteral("standin-refresh-") + QUuid::createUuid().toString(QUuid::Id128);
    // Recorded before it is handed out, since refresh() accepts only tokens found in this set.
    m_refreshTokens.insert(token);
    return token;
}

testkit::HttpReply StandinSignIn::signInPage(const testkit::HttpRequestRecord& request) {
    const QString access = accessToken(QStringLiteral("standin-trader"), kAccessLifetimeSec);
    const QString refresh = newRefreshToken();
    const QString redirect = request.queryItem(QStringLiteral("redirect"));
    QUrl callback(redirect.isEmpty() ? QStringLiteral("http://127.0.0.1/") : redirect + QStringLiteral("/"));
    QUrlQuery q;
    // Values are encoded before they enter the query: a plus sign travels as %2B, where a bare one
    // could be read back as a space.
    q.addQueryItem(QStringLiteral("access"), QString::fromLatin1(QUrl::toPercentEncoding(access)));
    q.addQueryItem(QStringLiteral("refresh"), QString::fromLatin1(QUrl::toPercentEncoding(refresh)));
    q.addQueryItem(QStringLiteral("state"),
                   QString::fromLatin1(QUrl::toPercentEncoding(request.queryItem(QStringLiteral("state")))));
    q.addQueryItem(QStringLiteral("ttl"), QString::number(kAccessLifetimeSec));
    callback.setQuery(q);
    const QByteArray address = callback.toEncoded();
    // The code a trader pastes when the browser cannot reach the terminal: the whole address
    // (which carries the refresh token too) or the access code alone.
    testkit::HttpReply reply;
    // The address is HTML-escaped because its query holds ampersands and the caller's state text;
    // the browser shows the original characters again.
    reply.body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Quorvane stand-in sign-in</title></head>"
                 "<body><h1>Signed in to the stand-in</h1><p>Paste this address into the terminal's sign-in gate:</p>"
                 "<pre id=\"address\">" +
                 QString::fromUtf8(address).toHtmlEscaped().toUtf8() + "</pre><p>or this code:</p><pre id=\"code\">" +
                 access.toUtf8() + "</pre></body></html>";
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
    reply.headers.append(std::pair<QByteArray, QByteArray>("Cache-Control", "no-store"));
    // The redirect keeps the page as its body and only adds the status and the target.
    if (!redirect.isEmpty()) {
        reply.status = 302;
        reply.headers.append(std::pair<QByteArray, QByteArray>("Location", address));
    }
    return reply;
}

testkit::HttpReply StandinSignIn::refresh(const testkit::HttpRequestRecord& request) {
    const QString presented = QString::fromUtf8(ssRefreshCookie(request.header("cookie")));
    // The order matters: remove() both checks and spends the token, so a request that is not a
    // POST must fail before reaching it. Presenting the same token twice gets 401 the second time.
    if (request.method != "POST" || presented.isEmpty() || !m_refreshTokens.remove(presented))
        return testkit::HttpReply::json(R"({"error":"refresh token not recognised"})", 401);
    const QString rotated = newRefreshToken();
    testkit::HttpReply reply = testkit::HttpReply::json(
        QJsonDocument(QJsonObject{{"access_token", accessToken(QStringLiteral("standin-trader"), kAccessLifetimeSec)}})
            .toJson(QJsonDocument::Compact));
    // The replacement token travels only in this cookie; the JSON body holds just the access
    // token.
    reply.headers.append(std::pair<QByteArray, QByteArray>(
        "Set-Cookie", "refresh_token=" + rotated.toUtf8() + "; Path=/api/auth; HttpOnly; SameSite=Strict"));
    return reply;
}

} // namespace quorvane::standin
