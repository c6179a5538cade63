// Account session of a crypto trading venue; see CryptoTradeSession.h.
#include "data/crypto/CryptoTradeSession.h"

#include "core/Logging.h"
#include "core/Translation.h"
#include "data/crypto/CryptoAccountReplies.h"
#include "data/crypto/CryptoRestCall.h"
#include "services/ReplyReader.h"
#include "services/RetryAfter.h"
#include "services/SharedNetworkAccess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace quorvane {
namespace {

// Keeps one venue account up to date by polling its private REST endpoints and turning the replies
// into signals. connectVenue stores the credentials, clears the state of the connect before it and
// starts a timer on pollOnce, which asks for balance and positions. Both go through restSend,
// which stamps, signs and sends a request and later judges its reply with venueError and
// onTrouble. Those verdicts come back to the polls as shared state: a pause on the steady clock, a
// stop for a refused key, or a new clock offset. A fetch needs connectVenue first, since signing
// uses the venue and credentials it stored.
struct AccountPaths {
    CryptoVenue venue;
    // Also the verb of the positions request, which has no column of its own: a venue added here
    // must take both requests with the same one.
    const char* balanceMethod;
    const char* balancePath;
    // Written without the question mark, which restSend adds when the signed query is not empty.
    const char* balanceQuery;
    const char* positionsPath;
    const char* positionsQuery;
};

// One row for each venue, found by ctsPaths. The queries narrow what is seen: Bybit positions are
// the linear contracts settled in USDT, and Deribit's summary and positions are those in BTC.
constexpr AccountPaths kAccountPaths[] = {
    {CryptoVenue::Bybit, "GET", "/v5/account/wallet-balance", "accountType=UNIFIED", "/v5/position/list",
     "category=linear&settleCoin=USDT"},
    {CryptoVenue::Okx, "GET", "/api/v5/account/balance", "", "/api/v5/account/positions", ""},
    {CryptoVenue::Binance, "GET", "/fapi/v2/balance", "", "/fapi/v2/positionRisk", ""},
    {CryptoVenue::Kraken, "POST", "/0/private/Balance", "", "/0/private/OpenPositions", ""},
    {CryptoVenue::Deribit, "GET", "/api/v2/private/get_account_summary", "currency=BTC&extended=true",
     "/api/v2/private/get_positions", "currency=BTC"},
};

// Returns null for a venue without a row; both fetch methods then fall back to GET with an empty
// path and query.
const AccountPaths* ctsPaths(CryptoVenue v) {
    for (const AccountPaths& p : kAccountPaths)
        if (p.venue == v)
            return &p;
    return nullptr;
}

// Kraken takes a request only with a nonce above every one the key has used, also in an earlier
// run: the last one is kept, so a clock set back between runs (a fast clock corrected) does not
// have every request refused until the clock catches up.
bool ctsNonceMustRise(CryptoVenue v) { return v == CryptoVenue::Kraken; }
// The mark belongs to the venue, not to an API key, so all keys of one venue share it. A key may
// then start higher than it needs to, which does no harm where a nonce only has to rise.
QString ctsNonceKey(CryptoVenue v) {
    return QStringLiteral("cryptoTrade/%1_last_nonce").arg(CryptoSigner::info(v).slug);
}

} // namespace

CryptoTradeSession::CryptoTradeSession(QObject* parent) : QObject(parent) {
    // Lets a queued connection carry the QJsonObject argument of the update signals.
    qRegisterMetaType<QJsonObject>("QJsonObject");
}

// The secret and the passphrase are wiped through CryptoSecret, the other two are ordinary Qt
// values. The timer and the network object are children of this one, so QObject deletes them after
// this body has run.
CryptoTradeSession::~CryptoTradeSession() {
    m_secret.wipe();
    m_passphrase.wipe();
    m_apiKey.clear();
    m_symbols.clear();
}

// Wall clock, for request stamps and the venue offset. Pauses are kept on steadyNowMs instead, and
// readings of the two must not be compared with each other.
qint64 CryptoTradeSession::nowMs() const { return m_now ? m_now() : QDateTime::currentMSecsSinceEpoch(); }

qint64 CryptoTradeSession::steadyNowMs() const { return m_steadyNow(); }

// Made on first use and then kept for the life of the session, which owns it as parent.
QNetworkAccessManager* CryptoTradeSession::network() {
    if (!m_network)
        m_network = new OutsideNetworkAccess(this);
    return m_network;
}

QString CryptoTradeSession::masked(QString text) const {
    // A venue that echoes the request back in its error must not put a credential on screen.
    return maskedSecrets(std::move(text), {m_apiKey, m_passphrase.text()}, {m_secret.bytes()});
}

// Both texts are masked separately, since either may quote the venue. With no `shown`, the signal
// carries the same text as the log.
void CryptoTradeSession::reportError(const QString& text, const QString& shown) {
    const QString safe = masked(text);
    logFormatted(LogLevel::Warn, "CryptoTradeSession: {}", safe.toStdString());
    emit errorOccurred(shown.isEmpty() ? safe : masked(shown));
}

// A value that isVenue does not know gets no refusal here, even with testnet set.
QString CryptoTradeSession::connectRefusal(CryptoVenue venue, bool testnet) {
    const CryptoVenueInfo info = CryptoSigner::info(venue);
    // Asked for a test account, the venue would be reached live with real keys.
    if (testnet && CryptoSigner::isVenue(venue) && !info.hasTestnet)
        return tr_("%1 has no test network. Nothing was sent; choose the live network to connect this account.")
            .arg(info.displayName);
    return {};
}

// May be called again on a running session. Requests still out are not cancelled; they carry the
// number of their own connect round, by which their replies are told apart.
void CryptoTradeSession::connectVenue(CryptoVenue venue, const QString& apiKey, const QByteArray& secret,
                                      const QString& passphrase, bool testnet, const QList<QString>& symbols) {
    const CryptoVenueInfo info = CryptoSigner::info(venue);
    // Checked before any member changes, so after a refusal an earlier connection goes on polling
    // with its own credentials.
    if (const QString refusal = connectRefusal(venue, testnet); !refusal.isEmpty()) {
        emit errorOccurred(refusal);
        return;
    }
    m_apiKey = apiKey;
    m_secret.set(secret);
    m_passphrase.setText(passphrase);
    // A known venue without a test network was refused above, so the second condition matters only
    // for values isVenue rejects.
    m_testnet = testnet && info.hasTestnet;
    m_symbols.clear();
    for (const QString& s : symbols) {
        // " btcusdt " is kept as "BTCUSDT" and a blank entry is dropped. Order and duplicates stay
        // as given.
        const QString n = s.trimmed().toUpper();
        if (!n.isEmpty())
            m_symbols.append(n);
    }
    // A reconnect to the same venue keeps its pause: connecting again is no way around a limit.
    if (venue != m_venue) {
        // A pause one venue asked for says nothing about another.
        m_pausedUntilMs = 0;
        m_limitPauseMs = 0;
    }
    m_venue = venue;
    if (ctsNonceMustRise(venue)) {
        m_nonceMark = QSettings().value(ctsNonceKey(venue)).toLongLong();
        // The larger of the two wins, as this run may already have gone past the stored mark. With
        // 1000000 stored and nothing sent yet, the next nonce is at least 1000001. A missing
        // setting reads as 0.
        m_lastNonce = qMax(m_lastNonce, m_nonceMark);
    }
    // With this false, the first good balance reply announces "Live" again.
    m_live = false;
    m_balanceFailures = 0;
    ++m_connectRound;
    m_balanceOut = m_positionsOut = false;
    // The credentials may be new, so the stop set by a refused key is lifted; the timer onTrouble
    // stopped is started again below.
    m_keyRefused = false;
    network();
    emit statusChanged(QStringLiteral("Connecting…"));
    // pollOnce will send nothing during a pause, so the wait is told here. Seconds are rounded up:
    // 1500 ms left reads as 2 s, and 1 ms as 1 s, not 0.
    if (const qint64 now = steadyNowMs(); m_pausedUntilMs > now) {
        // The log keeps the English; the status line reads in the desk's language.
        const qint64 seconds = (m_pausedUntilMs - now + 999) / 1000;
        reportError(
            QStringLiteral("%1 asked for fewer requests; the next one goes in %2 s").arg(info.displayName).arg(seconds),
            tr_("%1 asked for fewer requests; the next one goes in %2 s").arg(info.displayName).arg(seconds));
    }
    // Bybit checks a request's timestamp against its own time, so its first poll waits for the
    // clock read. For the others the clock is read only after a reply complains about it.
    if (venue == CryptoVenue::Bybit)
        readVenueClock([this] { pollOnce(); });
    else
        pollOnce();
    // Made and connected once: a second connection would run pollOnce twice a tick. The start
    // below restarts the interval, so the next tick is a full one away.
    if (!m_poll) {
        m_poll = new QTimer(this);
        m_poll->setObjectName(QStringLiteral("cryptoTradePoll"));
        connect(m_poll, &QTimer::timeout, this, &CryptoTradeSession::pollOnce);
    }
    m_poll->start(m_pollMs);
}

// When the venue has no clock path or a read is already out, `then` runs at once with the offset
// as it stands.
void CryptoTradeSession::readVenueClock(std::function<void()> then) {
    const char* path = cryptoaccount::clockPath(m_venue);
    if (!path || m_clockReadOut) {
        if (then)
            then();
        return;
    }
    m_clockReadOut = true;
    // The reply may arrive after a connect to another venue. Its time is then dropped, but `then`
    // still runs.
    const CryptoVenue venue = m_venue;
    QNetworkRequest req(QUrl(CryptoSigner::restHost(venue, m_testnet) + QLatin1String(path)));
    // Without a time-out a stalled reply would leave m_clockReadOut set, and every later read
    // would be skipped.
    req.setTransferTimeout(m_timeoutMs);
    replyreader::readParsed(
        network()->get(req), ReplyKind::BrokerRest, this,
        [](const QByteArray& body) { return QJsonDocument::fromJson(body).object(); },
        [this, venue, then = std::move(then)](const ReplyEnd& end, const QJsonObject& answer) {
            m_clockReadOut = false;
            // 0 stands for no usable time and leaves the offset as it was.
            const qint64 venueMs = end.ok() ? cryptoaccount::venueTimeMs(venue, answer) : 0;
            if (venueMs != 0 && venue == m_venue) {
                // Positive when the venue is ahead: venue 10000 and local 8000 give 2000, which
                // restSend adds to its own clock.
                const qint64 offset = venueMs - nowMs();
                if (offset != m_clockOffsetMs)
                    logFormatted(LogLevel::Info, "CryptoTradeSession: {} clock is {} ms from this one",
                                 CryptoSigner::info(venue).slug.toStdString(), offset);
                m_clockOffsetMs = offset;
            }
            if (then)
                then();
        });
}

void CryptoTradeSession::pollOnce() {
    // A skipped tick is not made up for; the timer simply asks again at the next one.
    if (m_keyRefused || m_pausedUntilMs > steadyNowMs())
        return;
    // The two requests are held back separately, so slow positions do not delay the balance.
    if (!m_balanceOut)
        fetchBalance();
    if (!m_positionsOut)
        fetchPositions();
}

// Called by restSend for failed replies that carry an HTTP status and come from the venue now
// connected. The text returned begins with "; " because it is appended to the venue's own message.
QString CryptoTradeSession::onTrouble(int httpStatus, const QByteArray& retryAfter, const QJsonObject& reply,
                                      bool sameConnect) {
    const QString name = CryptoSigner::info(m_venue).displayName;
    switch (cryptoaccount::troubleOf(m_venue, httpStatus, reply)) {
    case cryptoaccount::Trouble::None:
        return {};
    // The refused request is not sent again; the polls after the clock reply are signed with the
    // new offset.
    case cryptoaccount::Trouble::Clock:
        // Every request would be refused the same way until the clocks agree.
        readVenueClock({});
        return QStringLiteral("; this computer's clock is off from %1's, so its time is read and the next request "
                              "carries it")
            .arg(name);
    case cryptoaccount::Trouble::Signature:
        return QStringLiteral("; %1 refused the request's signature: check that the secret saved for this API key "
                              "is the one %1 gave with it%2")
            .arg(name, m_venue == CryptoVenue::Okx ? QStringLiteral(", and the passphrase") : QString());
    case cryptoaccount::Trouble::Nonce:
        return QStringLiteral("; %1 has seen a higher nonce for this API key, so another program may be using the "
                              "same key: give each program a key of its own")
            .arg(name);
    case cryptoaccount::Trouble::Key:
        // Asked again every few seconds, the venue would refuse each request the same way and
        // may lock the key or the address out for the failed logins. A reply to a connect since
        // replaced says nothing about the key now in use, and a key the venue took since the
        // connect is left to the failure count, as any other refusal of a live account.
        if (sameConnect && !m_live) {
            // The flag is needed besides the stopped timer, because a clock read still out may
            // call pollOnce when it ends.
            m_keyRefused = true;
            if (m_poll)
                m_poll->stop();
        }
        return QStringLiteral("; %1 does not take this API key (mistyped, deleted or expired, or not from this "
                              "address): nothing more is sent until the account is connected again")
            .arg(name);
    case cryptoaccount::Trouble::RateLimit:
        break;
    }
    // A wait the venue names is used as it is. Only without one does the doubling below apply: 30,
    // 60, 120, 240, 480 and then 600 seconds.
    qint64 wait = cryptoaccount::askedWaitMs(m_venue, retryAfter, reply, nowMs(), m_clockOffsetMs);
    if (wait <= 0) {
        m_limitPauseMs = m_limitPauseMs > 0 ? qMin(m_limitPauseMs * 2, kLongestLimitPauseMs) : kFirstLimitPauseMs;
        wait = m_limitPauseMs;
    }
    // The wait is read against the wall clock (a venue names a ban's end as a time); it is kept
    // on the steady clock, so a clock set back after it neither stretches nor ends it.
    const qint64 now = steadyNowMs();
    // A shorter wait never cuts a longer one: after 60 s from the balance reply, 5 s from the
    // positions reply changes nothing. The text below therefore tells what is really left.
    m_pausedUntilMs = qMax(m_pausedUntilMs, now + wait);
    return fewerRequestsText(name, m_pausedUntilMs - now);
}

void CryptoTradeSession::fetchBalance() {
    const AccountPaths* p = ctsPaths(m_venue);
    // Set before the call, because restSend completes inside it when signing fails. Set
    // afterwards, the flag would stay up and block the balance polls until the next connect.
    m_balanceOut = true;
    restSend(p ? p->balanceMethod : "GET", p ? QString::fromLatin1(p->balancePath) : QString(),
             p ? QByteArray(p->balanceQuery) : QByteArray(), {},
             [this, round = m_connectRound](const QJsonObject& reply, bool ok) {
                 if (round == m_connectRound)
                     m_balanceOut = false;
                 onBalanceDone(reply, ok);
             });
}

// Works like fetchBalance, but a failure does not count towards "Reconnecting…"; restSend has
// already reported it.
void CryptoTradeSession::fetchPositions() {
    const AccountPaths* p = ctsPaths(m_venue);
    m_positionsOut = true;
    restSend(p ? p->balanceMethod : "GET", p ? QString::fromLatin1(p->positionsPath) : QString(),
             p ? QByteArray(p->positionsQuery) : QByteArray(), {},
             [this, round = m_connectRound](const QJsonObject& reply, bool ok) {
                 if (round == m_connectRound)
                     m_positionsOut = false;
                 if (ok)
                     emit positionUpdate(reply);
             });
}

// Only balance replies decide whether the account counts as live.
void CryptoTradeSession::onBalanceDone(const QJsonObject& reply, bool ok) {
    if (ok) {
        m_balanceFailures = 0;
        if (!m_live) {
            m_live = true;
            emit statusChanged(QStringLiteral("Live"));
        }
        emit walletUpdate(reply);
        return;
    }
    // The old value is compared, so the third failure in a row (0, 1, 2) ends "Live". Clearing
    // m_live keeps the status from being sent again on the fourth. Before the first success no
    // failure changes the status.
    const qint32 previous = m_balanceFailures++;
    if (previous >= 2 && m_live) {
        m_live = false;
        emit statusChanged(QStringLiteral("Reconnecting…"));
    }
}

// Venues can report an error in the body of an HTTP 200, so this is asked for every reply. A body
// that is not JSON arrives as an empty object and counts as no error here; the HTTP status then
// decides.
bool CryptoTradeSession::venueError(const QJsonObject& reply, QString* message) const {
    QString text;
    bool error = false;
    switch (m_venue) {
    case CryptoVenue::Bybit: {
        // Reads a number or numeric text alike; a missing code gives 0, which is success.
        const qint64 code = reply.value(QLatin1String("retCode")).toVariant().toLongLong();
        if (code != 0) {
            error = true;
            const QJsonValue m = reply.value(QLatin1String("retMsg"));
            text = (m.isString() ? m.toString() : QStringLiteral("error")) + QStringLiteral(" (%1)").arg(code);
        }
        break;
    }
    case CryptoVenue::Okx: {
        // OKX sends the code as text; a number is taken too. A missing code is success, but null
        // becomes empty text and counts as an error.
        const QJsonValue c = reply.value(QLatin1String("code"));
        const QString code = c.isUndefined() ? QStringLiteral("0")
                             : c.isDouble()  ? QString::number(c.toInteger())
                                             : c.toString();
        if (code != QLatin1String("0")) {
            error = true;
            text = reply.value(QLatin1String("msg")).toString() + QStringLiteral(" (%1)").arg(code);
        }
        break;
    }
    case CryptoVenue::Binance:
        // Only negative codes are errors: -1021 is one, 200 is not.
        if (reply.contains(QLatin1String("code")) && reply.value(QLatin1String("code")).toInteger() < 0) {
            error = true;
            text = reply.value(QLatin1String("msg")).toString() +
                   QStringLiteral(" (%1)").arg(reply.value(QLatin1String("code")).toInteger());
        }
        break;
    case CryptoVenue::Kraken: {
        // Kraken sends this list with good replies too, empty then, so its length decides. Only
        // the first entry is passed on.
        const QJsonArray e = reply.value(QLatin1String("error")).toArray();
        if (!e.isEmpty()) {
            error = true;
            text = e.at(0).toString();
        }
        break;
    }
    case CryptoVenue::Deribit:
        if (reply.contains(QLatin1String("error"))) {
            error = true;
            const QJsonValue m = reply.value(QLatin1String("error")).toObject().value(QLatin1String("message"));
            text = m.isString() ? m.toString() : QStringLiteral("error");
        }
        break;
    }
    // Without an error the caller's string is left untouched, and null may be passed for it.
    if (error && message)
        *message = text;
    return error;
}

void CryptoTradeSession::restSend(const QByteArray& method, const QString& path, const QByteArray& query,
                                  const QByteArray& body, Completion completion) {
    network();
    const qint64 timestamp = nowMs() + m_clockOffsetMs;
    // Rises by at least one even within a millisecond or after the clock steps back: two requests
    // at 5000 get 5000 and 5001. It is used up even if signing fails below.
    const qint64 nonce = qMax(nowMs() + m_clockOffsetMs, m_lastNonce + 1);
    m_lastNonce = nonce;
    const SignedRequest s = CryptoSigner::signRest(m_venue, m_apiKey, m_secret.bytes(), m_passphrase.text(), method,
                                                   path.toUtf8(), query, body, timestamp, nonce);
    if (!s.error.isEmpty()) {
        reportError(s.error);
        // Runs before restSend returns, unlike the network case, so callers must have their state
        // ready first.
        if (completion)
            completion({}, false);
        return;
    }
    if (ctsNonceMustRise(m_venue) && nonce >= m_nonceMark) {
        // Ten minutes of nonces ahead: the next start begins above every one sent before it.
        m_nonceMark = nonce + 10 * 60 * 1000;
        // Stored before the request goes out, so the mark is ahead of the nonce by the time the
        // venue sees it.
        QSettings().setValue(ctsNonceKey(m_venue), m_nonceMark);
    }
    // Query, headers and body are taken from the signed request rather than the arguments, as the
    // venue checks the signature against what it receives.
    QString address = CryptoSigner::restHost(m_venue, m_testnet) + path;
    if (!s.query.isEmpty())
        address += u'?' + QString::fromUtf8(s.query);
    QList<std::pair<QByteArray, QByteArray>> headers = s.headers;
    if (!s.contentType.isEmpty())
        headers.append(std::pair<QByteArray, QByteArray>("Content-Type", s.contentType));
    // OKX picks demo trading by this header.
    if (m_venue == CryptoVenue::Okx && m_testnet)
        headers.append(std::pair<QByteArray, QByteArray>("x-simulated-trading", "1"));
    // Anything but GET and DELETE goes out as POST, and only a POST carries the body.
    const QByteArray verb = (method == "DELETE" || method == "GET") ? method : QByteArray("POST");
    const QByteArray payload = verb == "POST" ? s.body : QByteArray();
    // Send time, venue and round are captured now, because the session may have moved on to
    // another connect when the reply comes.
    CryptoRestCall::send(this, verb, QUrl(address), headers, payload, m_timeoutMs,
                         [this, sentAt = steadyNowMs(), venue = m_venue, round = m_connectRound,
                          completion = std::move(completion)](const CryptoRestCall::Result& res) {
                             const QJsonObject object = QJsonDocument::fromJson(res.body).object();
                             // No HTTP status: the request never reached the venue (refused, TLS, time-out).
                             const bool transportError = res.status == 0;
                             QString venueText;
                             const bool venueFailed = venueError(object, &venueText);
                             const bool badStatus = transportError || res.status < 200 || res.status > 299;
                             const bool ok = !badStatus && !venueFailed;
                             // A venue left since says nothing about the one now connected.
                             const QString note = !ok && !transportError && venue == m_venue
                                                      ? onTrouble(res.status, res.retryAfter, object, round == m_connectRound)
                                                      : QString();
                             if (badStatus) {
                                 // The venue's own words come first, then the transport error,
                                 // then the bare status: a 403 with an HTML page reads "HTTP 403".
                                 QString message;
                                 if (venueFailed && !venueText.isEmpty())
                                     message = venueText;
                                 else if (transportError)
                                     message = res.error;
                                 else
                                     message = QStringLiteral("HTTP %1").arg(res.status);
                                 reportError(message + note);
                             } else if (venueFailed) {
                                 reportError(venueText + note);
                             } else if (sentAt >= m_pausedUntilMs) {
                                 // Taken after the pause was over: the next limit starts short again.
                                 m_limitPauseMs = 0;
                             }
                             if (completion)
                                 completion(object, ok);
                         });
}

} // namespace quorvane
