// The stand-in's account service: the web sign-in page that hands a session back to the
// terminal's loopback listener (or shows a code to paste), and the token refresh that rotates
// the refresh cookie. Tokens are signed web tokens of the stand-in's own, unsigned.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

namespace quorvane::testkit {
struct HttpReply;
struct HttpRequestRecord;
} // namespace quorvane::testkit

namespace quorvane::standin {

class StandinSignIn {
public:
    static constexpr int kAccessLifetimeSec = 15 * 60;

    // "/ravoziv-auth": with "redirect", 302 to it with "access", "refresh", "state" and "ttl";
    // without, a page that shows the code to paste.
    testkit::HttpReply signInPage(const testkit::HttpRequestRecord& request);
    // "/api/auth/refresh": a known "refresh_token" cookie gets a fresh access token and a new
    // cookie (the old one stops working); anything else 401.
    testkit::HttpReply refresh(const testkit::HttpRequestRecord& request);

    // Every refresh token handed out so far stops working.
    void forgetSessions() { m_refreshTokens.clear(); }
    // An access token for `subject` expiring `lifetimeSec` from now.
    QString accessToken(const QString& subject, int lifetimeSec) const;
    void setClock(std::function<int64_t()> nowSec) { m_nowSec = std::move(nowSec); }

private:
    QString newRefreshToken();
    int64_t nowSec() const;

    QSet<QString> m_refreshTokens;
    std::function<int64_t()> m_nowSec;
};

} // namespace quorvane::standin
