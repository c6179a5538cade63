// The session's token life: restore, browser and pasted sign-in, scheduled refresh, retries,
// sign-out. Log lines name what happened, never a token.
#include "services/AuthManager.h"
#include "services/SharedNetworkAccess.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Logging.h"
#include "services/AuthToken.h"
#include "services/ReplyReader.h"
#include "services/ServiceAddress.h"
#include "services/keychain.h"

namespace quorvane {

namespace {

constexpr qint64 kThrottleMs = 120000;
constexpr int kRetryMs = 60000;
constexpr int kFirstRejectRetryMs = 30000;
constexpr int kNoExpiryDelayMs = 240000;
constexpr int kTransferTimeoutMs = 15000;

// The manager neither sends nor keeps a cookie on its own: the refresh token goes on the
// request by hand and the rotated one is read from the reply by hand.
class NoopCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

bool amLiveRefreshOff() {
    for (const char* name : {"QUORVANE_NO_LIVE_REFRESH", "QUORVANE_CHARTOPENTEST", "QUORVANE_KEYGLASSTEST",
                             "QUORVANE_TICKGLASSTEST", "QUORVANE_PRESETWS", "QUORVANE_GEXLIVE"})
        if (qEnvironmentVariableIsSet(name))
            return true;
    return false;
}

bool amLoopbackHost(const QString& host) {
    const QString h = host.toLower();
    return h == QLatin1String("127.0.0.1") || h == QLatin1String("localhost") || h == QLatin1String("::1");
}

} // namespace

AuthManager::AuthManager(QObject* parent) : QObject(parent) {}

AuthManager::~AuthManager() { abandonInFlight(); }

qint64 AuthManager::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

qint64 AuthManager::steadyNowMs() const { return m_steady(); }

QString AuthManager::refreshUrl() {
    return serviceAddressFrom("QUORVANE_API_URL") + QStringLiteral("/api/auth/refresh");
}

namespace {

// The claims of a signed web token, unverified: only its own expiry and the role it names are
// read from it, and neither grants anything the service does not check again.
QJsonObject amJwtClaims(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return {};
    const QByteArray payload = QByteArray::fromBase64(parts[1].toUtf8(), QByteArray::Base64UrlEncoding);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

} // namespace

qint64 AuthManager::jwtExpiry(const QString& token) {
    const QJsonValue exp = amJwtClaims(token).value(QLatin1String("exp"));
    if (!exp.isDouble())
        return 0;
    const double d = std::trunc(exp.toDouble());
    // Past the range of a 64-bit count the claim is as unreadable as a missing one.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
        return 0;
    return qint64(d);
}

QString AuthManager::jwtRole(const QString& token) {
    return amJwtClaims(token).value(QLatin1String("role")).toString().trimmed();
}

int AuthManager::refreshDelayMs(qint64 expiry, qint64 nowSec) {
    const qint64 remaining = expiry > 0 ? expiry - nowSec : 0;
    if (remaining < 1)
        return kNoExpiryDelayMs;
    if (remaining > 86520)
        return 86400000;
    return int(std::max<qint64>(remaining, 150) * 1000 - 120000);
}

void AuthManager::ensureTimer() {
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &AuthManager::refreshNow);
}

void AuthManager::armTimer(int ms) {
    ensureTimer();
    m_timer->start(ms);
}

void AuthManager::scheduleRefreshFromAccessToken(const QString& token) {
    if (m_refresh.isEmpty())
        return;
    const qint64 expiry = jwtExpiry(token);
    qint64 now = nowMs() / 1000;
    // The expiry is on the service's clock. On a machine whose clock is behind it, the token
    // issued just now reads as living longer by the difference, and the refresh came only after
    // it had lapsed (every panel refused in between): its life is counted from its issue instead.
    // A clock ahead only makes the refresh come sooner, and is left as it reads.
    const QJsonValue iat = amJwtClaims(token).value(QLatin1String("iat"));
    if (iat.isDouble() && expiry > 0) {
        const double issued = std::trunc(iat.toDouble());
        if (issued > double(now) && issued < double(expiry))
            now = qint64(issued);
    }
    armTimer(refreshDelayMs(expiry, now));
}

void AuthManager::storeSessionEntry(const char* entry, QString& refused, const QString& secret) {
    const bool was = sessionKeptThisRunOnly();
    refused = QString();
    if (!secret.isEmpty()) {
        QString why;
        if (keychain::storePassword(QLatin1String(entry), secret, &why) != keychain::Kept::Keychain)
            refused = why.isEmpty() ? QStringLiteral("the keychain did not answer") : why;
    }
    if (was == sessionKeptThisRunOnly())
        return;
    if (!was)
        logFormatted(LogLevel::Warn, "AuthManager: the keychain did not take the session ({}); it lasts this run only",
                     keptReason().toStdString());
    emit sessionKeptThisRunOnlyChanged(!was);
}

void AuthManager::persistRefreshToken() {
    if (m_refresh.isEmpty())
        keychain::deletePassword(QLatin1String(kRefreshEntry));
    storeSessionEntry(kRefreshEntry, m_refreshRefused, m_refresh);
}

bool AuthManager::setToken(const QString& token) {
    m_access = token.trimmed();
    setCurrentAuthToken(m_access);
    bool kept = true;
    if (m_access.isEmpty())
        kept = keychain::deletePassword(QLatin1String(kAccessEntry));
    storeSessionEntry(kAccessEntry, m_accessRefused, m_access);
    logFormatted(LogLevel::Info, "AuthManager: token {}", m_access.isEmpty() ? "cleared (signed out)" : "set");
    emit tokenChanged(m_access);
    return kept;
}

void AuthManager::setSignOutPending(bool pending) {
    QSettings settings;
    if (pending == settings.value(QLatin1String(kSignOutPendingKey), false).toBool())
        return;
    if (pending)
        settings.setValue(QLatin1String(kSignOutPendingKey), true);
    else
        settings.remove(QLatin1String(kSignOutPendingKey));
    settings.sync();
}

bool AuthManager::forgetStoredSession() {
    const bool refreshGone = keychain::deletePassword(QLatin1String(kRefreshEntry));
    const bool accessGone = keychain::deletePassword(QLatin1String(kAccessEntry));
    return refreshGone && accessGone;
}

void AuthManager::signInWithTokens(const QString& accessToken, const QString& refreshToken, int lifetimeSec) {
    Q_UNUSED(lifetimeSec); // the schedule follows the token's own expiry
    // A refresh still out for the previous session must not overwrite the new one.
    abandonInFlight();
    // The new session is the one to restore, whatever an earlier sign-out left in the keychain.
    setSignOutPending(false);
    m_refresh = refreshToken.trimmed();
    m_lastTokenMs = steadyNowMs();
    m_forceNext = false;
    persistRefreshToken();
    setToken(accessToken);
    logFormatted(LogLevel::Info, "AuthManager: signed in through the browser hand-off");
    emit signedInChanged(true);
    m_settled = true;
    emit accessTokenRefreshed();
    scheduleRefreshFromAccessToken(m_access);
}

// The refusals are English; the sign-in gate's wiring shows them translated.
QString AuthManager::signInWithManualCode(const QString& text) {
    // Neither a sign-in code nor the loopback address holds white space: a code that a mail or a
    // chat wrapped across lines comes back with a break or blanks inside. Left in, they were read
    // past (the expiry still decodes) and the token was stored with them, so the desk counted as
    // signed in while the service refused every request it carried.
    QString pasted;
    pasted.reserve(text.size());
    for (const QChar ch : text) {
        if (!ch.isSpace())
            pasted.append(ch);
    }
    if (pasted.isEmpty())
        return QStringLiteral(QT_TR_NOOP("Paste the sign-in code first — the field was empty."));
    QString code = pasted;
    QString refresh;
    const bool looksLikeAddress = pasted.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                                  pasted.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (looksLikeAddress) {
        const QUrl url(pasted);
        if (!amLoopbackHost(url.host()))
            return QStringLiteral(
                QT_TR_NOOP("That's a web address, not a sign-in code. Copy the whole http://127.0.0.1… "
                           "address the browser ended on — or paste the code itself."));
        const QUrlQuery query(url);
        code = query.queryItemValue(QStringLiteral("access"), QUrl::FullyDecoded);
        refresh = query.queryItemValue(QStringLiteral("refresh"), QUrl::FullyDecoded);
        if (code.isEmpty())
            return QStringLiteral(QT_TR_NOOP("That address carries no sign-in code — copy the FULL address from the "
                                             "browser's address bar, everything after the ? included."));
    }
    if (code.split(QLatin1Char('.'), Qt::KeepEmptyParts).size() != 3)
        return QStringLiteral(
            QT_TR_NOOP("That doesn't look like a sign-in code. Paste the whole code, exactly as issued — "
                       "it has two dots in it."));
    const qint64 expiry = jwtExpiry(code);
    if (expiry == 0)
        return QStringLiteral(
            QT_TR_NOOP("I can't read that code — it looks incomplete or altered. Paste it exactly as issued."));
    if (nowMs() / 1000 >= expiry)
        return QStringLiteral(QT_TR_NOOP("That code has expired — sign-in codes only live about 15 minutes. Start the "
                                         "browser sign-in again, or ask me for a fresh one."));
    if (!refresh.trimmed().isEmpty()) {
        logFormatted(LogLevel::Info, "AuthManager: manual code accepted (callback address with refresh token)");
        signInWithTokens(code, refresh, 0);
        return {};
    }
    // A bare code is a session of its own: the previous refresh token would otherwise renew
    // the old session over it at the next refresh.
    dropRefreshToken();
    setSignOutPending(false);
    setToken(code);
    emit signedInChanged(true);
    m_settled = true;
    emit accessTokenRefreshed();
    logFormatted(LogLevel::Info, "AuthManager: signed in with a pasted code");
    return {};
}

bool AuthManager::dropRefreshToken() {
    abandonInFlight();
    m_refresh.clear();
    if (m_timer)
        m_timer->stop();
    const bool gone = keychain::deletePassword(QLatin1String(kRefreshEntry));
    storeSessionEntry(kRefreshEntry, m_refreshRefused, m_refresh);
    return gone;
}

void AuthManager::clearToken() {
    const bool refreshGone = dropRefreshToken();
    m_lastTokenMs = 0;
    m_forceNext = false;
    const bool accessGone = setToken(QString());
    // The keychain may refuse a removal (locked, or not answering): the session would then come
    // back at the next start, on a desk the trader signed out of. The mark says it must not.
    if (!refreshGone || !accessGone) {
        logFormatted(LogLevel::Warn, "AuthManager: the keychain kept the signed-out session; the next start removes "
                                     "it and does not restore it");
        setSignOutPending(true);
    }
    emit signedInChanged(false);
}

void AuthManager::readStoredSessionAhead() {
    keychain::readAhead({QLatin1String(kAccessEntry), QLatin1String(kRefreshEntry)});
}

void AuthManager::loadFromKeychain() {
    if (QSettings().value(QLatin1String(kSignOutPendingKey), false).toBool()) {
        const bool forgotten = forgetStoredSession();
        logFormatted(LogLevel::Info, "AuthManager: the last sign-out left the session in the keychain — {}",
                     forgotten ? "removed now, not restored" : "still kept there, not restored");
        if (forgotten)
            setSignOutPending(false);
        return;
    }
    const std::optional<QString> access = keychain::readPassword(QLatin1String(kAccessEntry));
    const std::optional<QString> refresh = keychain::readPassword(QLatin1String(kRefreshEntry));
    if (refresh && !refresh->trimmed().isEmpty())
        m_refresh = refresh->trimmed();
    if (access && !access->trimmed().isEmpty()) {
        m_access = access->trimmed();
        setCurrentAuthToken(m_access);
        logFormatted(LogLevel::Info, "AuthManager: Quorvane token loaded from keychain");
        emit tokenChanged(m_access);
        emit signedInChanged(true);
    }
    if (!m_refresh.isEmpty())
        refreshNow();
}

void AuthManager::refreshNow() {
    if (m_refresh.isEmpty() || m_inFlight)
        return;
    if (amLiveRefreshOff())
        return;
    const qint64 now = steadyNowMs();
    if (!m_forceNext && m_lastTokenMs != 0 && now - m_lastTokenMs < kThrottleMs) {
        // Asked again for the time left, unless something sooner is already set: a refresh
        // the throttle turns away must still happen, or the session lapses unseen.
        const int left = int(kThrottleMs - (now - m_lastTokenMs));
        if (!m_timer || !m_timer->isActive() || m_timer->remainingTime() > left)
            armTimer(left);
        return;
    }
    m_forceNext = false;
    const QUrl url(refreshUrl());
    if (!bearerAllowedFor(url)) {
        logFormatted(LogLevel::Warn, "AuthManager: refresh withheld — {} is plain http to another machine",
                     url.host().toStdString());
        return;
    }
    if (!m_network) {
        m_network = new OutsideNetworkAccess(this);
        m_network->setCookieJar(new NoopCookieJar(m_network));
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("User-Agent", "quorvane-desktop");
    const QNetworkCookie cookie(QByteArrayLiteral("refresh_token"), m_refresh.toUtf8());
    request.setRawHeader("Cookie", cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    // The cookie is the whole session, and Qt sends it on with a redirect to any address: the
    // reply reader lets one within the service's own origin go on and refuses the others.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    m_inFlight = m_network->post(request, QByteArray());
    // The token is read out of the answer on the reader's pool; an empty text when there is none.
    replyreader::readParsed(
        m_inFlight, ReplyKind::SignIn, this,
        [](const QByteArray& body) {
            const QJsonDocument doc = QJsonDocument::fromJson(body);
            return doc.isObject() ? std::optional<QString>(doc.object().value(QLatin1String("access_token")).toString())
                                  : std::nullopt;
        },
        [this](const ReplyEnd& end, const std::optional<QString>& access) { onRefreshEnded(end, access); });
}

void AuthManager::abandonInFlight() {
    if (!m_inFlight)
        return;
    QNetworkReply* reply = m_inFlight;
    m_inFlight = nullptr;
    replyreader::drop(reply);
}

void AuthManager::onRefreshEnded(const ReplyEnd& end, const std::optional<QString>& parsedAccess) {
    QNetworkReply* reply = end.reply;
    // Only the reply of the refresh this session sent counts; an abandoned one changes nothing.
    if (reply != m_inFlight)
        return;
    m_inFlight = nullptr;
    const int status = end.httpStatus;
    if (!end.ok() || status != 200) {
        if (status == 401) {
            const int before = m_rejections++;
            if (before >= 1) {
                logFormatted(LogLevel::Warn, "AuthManager: refresh rejected (401) twice — signing out");
                m_rejections = 0;
                clearToken();
                emit sessionRefusedByService();
            } else {
                logFormatted(LogLevel::Warn,
                             "AuthManager: refresh rejected (401) once — asking again in 30 s before signing out");
                m_forceNext = true;
                armTimer(kFirstRejectRetryMs);
            }
        } else {
            logFormatted(LogLevel::Warn, "AuthManager: refresh failed (status {}); retry 60s", status);
            armTimer(kRetryMs);
        }
        return;
    }
    m_rejections = 0;
    if (parsedAccess) {
        const QString& access = *parsedAccess;
        const auto cookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        for (const QNetworkCookie& c : cookies) {
            if (c.name() == "refresh_token") {
                const QString rotated = QString::fromUtf8(c.value()).trimmed();
                if (!rotated.isEmpty()) {
                    m_refresh = rotated;
                    persistRefreshToken();
                }
                break;
            }
        }
        if (!access.trimmed().isEmpty()) {
            m_lastTokenMs = steadyNowMs();
            setToken(access);
            emit signedInChanged(true);
            m_settled = true;
            emit accessTokenRefreshed();
            scheduleRefreshFromAccessToken(m_access);
            logFormatted(LogLevel::Info, "AuthManager: access token refreshed");
            return;
        }
    }
    logFormatted(LogLevel::Warn, "AuthManager: refresh 200 but no access_token in body; retry 60s");
    armTimer(kRetryMs);
}

} // namespace quorvane
