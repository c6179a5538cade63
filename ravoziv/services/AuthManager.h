// The signed-in session with the service: a short-lived access token (a signed web token whose
// payload carries "exp") and a long-lived refresh token, both kept in the keychain. The access
// token is the bearer of every request (currentAuthToken) and of the stream; it is refreshed
// before it expires and after a refusal, and two refusals in a row sign the user out.
#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "market/SteadyClock.h"

class QNetworkAccessManager;
class QTimer;

namespace quorvane {

struct ReplyEnd;

class AuthManager : public QObject {
    Q_OBJECT
public:
    explicit AuthManager(QObject* parent = nullptr);
    ~AuthManager() override;

    // Keychain entries of the session.
    static constexpr char kAccessEntry[] = "quorvane-data-token";
    static constexpr char kRefreshEntry[] = "quorvane-refresh-token";
    // Set (in the settings, never a secret) when a sign-out could not remove the stored session
    // from the keychain: the next start removes it then and does not restore it.
    static constexpr char kSignOutPendingKey[] = "auth/signOutPending";

    // Starts reading the stored session's entries on the keychain's own thread, so that
    // loadFromKeychain, later in the start, finds them read.
    static void readStoredSessionAhead();

    // The pasted text: empty when it signed the user in, else the sentence that says why not.
    QString signInWithManualCode(const QString& text);
    // The "exp" claim of a signed web token in seconds since the epoch; 0 when unreadable.
    static qint64 jwtExpiry(const QString& token);
    // The "role" claim of a signed web token, trimmed; empty when it has none. A role change on
    // the stream asks for a refresh, and the new token carries the new role.
    static QString jwtRole(const QString& token);
    QString role() const { return jwtRole(m_access); }
    // The delay of the next refresh for a token expiring at `expiry` (seconds) seen at `nowSec`.
    static int refreshDelayMs(qint64 expiry, qint64 nowSec);
    void scheduleRefreshFromAccessToken(const QString& token);
    void persistRefreshToken();

    QString accessToken() const { return m_access; }
    bool isSignedIn() const { return !m_access.isEmpty(); }
    bool authSettled() const { return m_settled; }
    bool hasRefreshToken() const { return !m_refresh.isEmpty(); }
    bool refreshInFlight() const { return m_inFlight != nullptr; }
    QTimer* refreshTimer() const { return m_timer; }
    // True while the keychain did not take the session's tokens: they are kept in this run's
    // memory only, so the next start is signed out. The keychain's reason is in keptReason().
    bool sessionKeptThisRunOnly() const { return !m_accessRefused.isNull() || !m_refreshRefused.isNull(); }
    QString keptReason() const { return !m_accessRefused.isNull() ? m_accessRefused : m_refreshRefused; }

    // The refresh address: QUORVANE_API_URL, else the service base, + "/api/auth/refresh".
    static QString refreshUrl();
    // Tests set the wall clock (ms since the epoch) the schedule reads against a token's expiry...
    void setClockForTesting(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // ...and the steady clock (ms, never set back) the throttle measures two minutes on: a wall
    // clock set back an hour would hold a due refresh an hour, and the session lapse meanwhile.
    void setSteadyClockForTesting(std::function<qint64()> clock) { m_steady.set(std::move(clock)); }

signals:
    void tokenChanged(const QString& token);
    void signedInChanged(bool signedIn);
    void accessTokenRefreshed();
    // The keychain stopped taking the session's tokens (they last this run only); said once
    // until the keychain takes them again.
    void sessionKeptThisRunOnlyChanged(bool thisRunOnly);
    // The service refused to renew the session twice in a row: the trader was signed out by it,
    // not by a choice of their own, and is told so.
    void sessionRefusedByService();

public slots:
    // False when the keychain did not take the change (a removal it refused).
    bool setToken(const QString& token);
    void signInWithTokens(const QString& accessToken, const QString& refreshToken, int lifetimeSec);
    void clearToken();
    void loadFromKeychain();
    void refreshNow();

private:
    void onRefreshEnded(const ReplyEnd& end, const std::optional<QString>& parsedAccess);
    qint64 nowMs() const;
    qint64 steadyNowMs() const;
    void ensureTimer();
    void armTimer(int ms);
    void abandonInFlight();
    // False when the keychain kept the entry it was asked to remove.
    bool dropRefreshToken();
    bool forgetStoredSession();
    // Stores one of the session's tokens and follows where the keychain kept it.
    // `refused` is the entry's own reason, m_accessRefused or m_refreshRefused.
    void storeSessionEntry(const char* entry, QString& refused, const QString& secret);
    static void setSignOutPending(bool pending);

    QString m_access;
    QString m_refresh;
    QNetworkAccessManager* m_network = nullptr;
    QTimer* m_timer = nullptr;
    QPointer<QNetworkReply> m_inFlight;
    bool m_settled = false;
    qint64 m_lastTokenMs = 0; // on the steady clock, 0 before the first token
    int m_rejections = 0;
    bool m_forceNext = false;
    std::function<qint64()> m_clock;
    SteadyClockSeam m_steady;
    // Null while the keychain holds the session (or there is none); else why it did not take it.
    QString m_accessRefused; // the reason per entry, null when that entry is in the keychain
    QString m_refreshRefused;
};

} // namespace quorvane
