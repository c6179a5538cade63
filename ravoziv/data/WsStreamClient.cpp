// Gateway stream client: connection life, subscriptions, keep-alive, token rotation, and
// the frame handler that feeds the tick and trade rings.
#include "data/WsStreamClient.h"

#include "data/ServiceRequest.h"

#include <QMetaMethod>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUtf8StringView>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define QUORVANE_WS_TSC 1
#else
#define QUORVANE_WS_TSC 0
#endif

#include "core/Logging.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "data/GatewayFrameReader.h"
#include "data/StreamSocket.h"
#include "data/TickCoalescer.h"
#include "data/TickEvent.h"
#include "data/TradeBus.h"
#include "data/WireTime.h"

namespace quorvane {
namespace {

// A text the gateway wrote, fit for one log line: controls become blanks and it is cut short.
std::string peerWords(const QString& text, qsizetype most) {
    QString out = text.left(most);
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    return out.trimmed().toStdString();
}

const char kDefaultGateway[] = "wss://stream.quorvane.com";

QJsonObject jwtPayload(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return {};
    const QByteArray raw =
        QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

// Sizes at or beyond 2^64 cannot become an unsigned 64-bit count.
constexpr double kMaxTradeSize = 18446744073709551616.0;

// The fast frame reader is compiled for SSE4.2 and carry-less multiply; older processors
// read every frame with the reference reader.
bool wsFastReaderRuns() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul");
#else
    return true;
#endif
}

// A symbol is a few bytes: compared in place, eight at a time, without a call into the C
// library's compare, which costs more than the comparison itself.
inline bool wsSameBytes(const char* a, const char* b, size_t n) noexcept {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Symbols seen on one connection are few; a flood of distinct ones only restarts the cache.
constexpr qsizetype kMaxInternedSymbols = 4096;

#if QUORVANE_WS_TSC
// Whether the time-stamp counter is cheaper to read than the wall clock, measured once: a virtual
// machine may trap the counter, and then every frame asks the clock. The quickest of a few rounds
// counts, as the first reads of either are slow.
bool wsCounterIsCheap() {
    static const bool cheap = [] {
        constexpr int kReads = 64;
        uint64_t sink = 0;
        qint64 counterNs = std::numeric_limits<qint64>::max(), clockNs = counterNs;
        QElapsedTimer timer;
        for (int round = 0; round < 4; ++round) {
            timer.start();
            for (int i = 0; i < kReads; ++i)
                sink += __rdtsc();
            counterNs = std::min(counterNs, timer.nsecsElapsed());
            timer.start();
            for (int i = 0; i < kReads; ++i)
                sink += static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
            clockNs = std::min(clockNs, timer.nsecsElapsed());
        }
        asm volatile("" : : "r"(sink));
        return counterNs * 2 < clockNs;
    }();
    return cheap;
}
#endif

} // namespace

WsStreamClient::WsStreamClient(TickCoalescer* coalescer, QObject* parent)
    : QObject(parent), m_coalescer(coalescer),
      m_reader(wsFastReaderRuns() ? std::make_unique<GatewayFrameReader>() : nullptr) {
    qRegisterMetaType<QJsonObject>("QJsonObject");
    qRegisterMetaType<DepthBookPtr>("quorvane::DepthBookPtr");
    m_reconnectDelayMs = m_timings.reconnectInitialMs;
#if QUORVANE_WS_TSC
    m_reuseArrival = wsCounterIsCheap();
    m_arrivalTicks = __rdtsc() - (uint64_t(1) << 62); // no reading yet: far in the past
#endif
}

WsStreamClient::~WsStreamClient() = default;

void WsStreamClient::setTimings(const Timings& timings) {
    m_timings = timings;
    m_reconnectDelayMs = timings.reconnectInitialMs;
}

int64_t WsStreamClient::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

int64_t WsStreamClient::steadyNowMs() const { return m_steady(); }

// Frames come in bursts, handled back to back microseconds apart, and a clock call costs a
// fifth of a short trade frame. A reading taken less than kArrivalReuseTicks of the processor's
// time-stamp counter ago (at most a tenth of a millisecond at the 1 GHz and more such counters
// run at) stands for the frames after it; the stamps are in milliseconds. A counter that went
// back (another core's) or far ahead asks the clocks again.
void WsStreamClient::noteFrameArrival() {
    if (m_clock || m_steady.isSet()) {
        m_lastRecvMs = nowMs();
        m_lastRecvSteadyMs = steadyNowMs();
        return;
    }
#if QUORVANE_WS_TSC
    if (m_reuseArrival) {
        constexpr uint64_t kArrivalReuseTicks = 100000;
        const uint64_t ticks = __rdtsc();
        if (ticks - m_arrivalTicks >= kArrivalReuseTicks) {
            m_arrivalTicks = ticks;
            m_arrivalMs = QDateTime::currentMSecsSinceEpoch();
            m_arrivalSteadyMs = steadyNowMs();
        }
        m_lastRecvMs = m_arrivalMs;
        m_lastRecvSteadyMs = m_arrivalSteadyMs;
        return;
    }
#endif
    m_lastRecvMs = QDateTime::currentMSecsSinceEpoch();
    m_lastRecvSteadyMs = steadyNowMs();
}

QString WsStreamClient::gatewayBaseUrl() {
    const QString env = qEnvironmentVariable("QUORVANE_WS_URL");
    return env.isEmpty() ? QString::fromLatin1(kDefaultGateway) : env;
}

QString WsStreamClient::effectiveToken() const {
    return m_authToken.isEmpty() ? qEnvironmentVariable("QUORVANE_WS_TOKEN") : m_authToken;
}

bool WsStreamClient::tokenMayTravel(const QUrl& url) { return bearerAllowedFor(url); }

QUrl WsStreamClient::connectUrl() const {
    QUrl url(gatewayBaseUrl() + QStringLiteral("/ws"));
    const QString token = effectiveToken();
    if (token.isEmpty())
        return url;
    if (!tokenMayTravel(url)) {
        if (!m_tokenWithheldLogged) {
            m_tokenWithheldLogged = true;
            logFormatted(
                LogLevel::Info,
                "WsStreamClient: token withheld — {} is plain ws:// to a non-loopback host; connecting as guest",
                url.host().toStdString());
        }
        return url;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    url.setQuery(query);
    return url;
}

WsStreamClient::FrameClass WsStreamClient::classifyServerFrame(const QJsonObject& frame) {
    const QString channel = frame.value(QLatin1String("channel")).toString();
    if (channel.startsWith(QLatin1String("depth:")))
        return FrameClass::Depth;
    if (channel.startsWith(QLatin1String("trades:")))
        return FrameClass::Trades;
    if (channel == QLatin1String("_system"))
        return frame.value(QLatin1String("event")).toString() == QLatin1String("session_expired")
                   ? FrameClass::AuthRejected
                   : FrameClass::Other;
    const QString type = frame.value(QLatin1String("type")).toString();
    if (type == QLatin1String("error"))
        return frame.value(QLatin1String("message"))
                       .toString()
                       .contains(QLatin1String("expired token"), Qt::CaseInsensitive)
                   ? FrameClass::AuthRejected
                   : FrameClass::Other;
    if (type == QLatin1String("authenticated"))
        return FrameClass::AuthOk;
    return FrameClass::Other;
}

bool WsStreamClient::shouldRecover(int64_t nowMs, int64_t lastAttemptMs, int64_t cooldownMs, int attempts,
                                   int maximum) {
    return attempts < maximum && nowMs - lastAttemptMs >= cooldownMs;
}

QString WsStreamClient::jwtSubClaim(const QString& token) {
    return jwtPayload(token).value(QLatin1String("sub")).toString();
}

QString WsStreamClient::stableJwtClaims(const QString& token) {
    QJsonObject payload = jwtPayload(token);
    if (payload.isEmpty()) {
        // An empty object still has stable claims ("{}"); only undecodable tokens have none.
        const QStringList parts = token.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        if (parts.size() < 2)
            return {};
        const QByteArray raw = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
        if (!QJsonDocument::fromJson(raw).isObject())
            return {};
    }
    for (const char* key : {"iat", "exp", "nbf", "jti", "auth_time"})
        payload.remove(QLatin1String(key));
    // QJsonObject keeps its members sorted by key, so the compact text is canonical.
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// Chicago's break (Friday from 16:00, Saturday, Sunday before 17:00, 16:00 to 17:00 on other
// days) is New York's weekend close and daily break one hour later on the wall clock. A US market
// holiday counts as closed too, as the feed's idle notice has it: on Christmas Day the books are
// quiet all day, and a quiet book taken for a stale one reconnected every half minute.
bool WsStreamClient::cmeSessionClosed(int64_t epochMs) {
    const int64_t utcSec = epochMs >= 0 ? epochMs / 1000 : -((-epochMs + 999) / 1000);
    return isFuturesMarketClosed(utcSec, isUsMarketHoliday);
}

// ---------------------------------------------------------------------------------------
// Connection life

void WsStreamClient::start() {
    if (m_socket) {
        if (m_stopped) {
            m_stopped = false;
            m_staleTimer->start();
            m_socket->open(connectUrl());
        }
        return;
    }
    m_stopped = false;
    m_socket = new StreamSocket(this);
    m_socket->setOpenTimeout(m_timings.openTimeoutMs);
    connect(m_socket, &StreamSocket::connected, this, &WsStreamClient::onConnected);
    connect(m_socket, &StreamSocket::disconnected, this, &WsStreamClient::onDisconnected);
    connect(m_socket, &StreamSocket::textMessageReceived, this, &WsStreamClient::onTextFrame);
    connect(m_socket, &StreamSocket::pong, this, &WsStreamClient::onPong);

    m_pingTimer = new QTimer(this);
    m_pingTimer->setInterval(m_timings.pingMs);
    connect(m_pingTimer, &QTimer::timeout, this, &WsStreamClient::onPingTick);
    m_wsPingTimer = new QTimer(this);
    m_wsPingTimer->setInterval(m_timings.wsPingMs);
    connect(m_wsPingTimer, &QTimer::timeout, this, &WsStreamClient::onWsPingTick);
    m_staleTimer = new QTimer(this);
    m_staleTimer->setInterval(m_timings.staleCheckMs);
    connect(m_staleTimer, &QTimer::timeout, this, &WsStreamClient::onStaleCheck);
    m_staleTimer->start();
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &WsStreamClient::doReconnect);

    const QUrl url = connectUrl();
    logFormatted(LogLevel::Info, "WsStreamClient: connecting to {} ({})",
                 (gatewayBaseUrl() + QStringLiteral("/ws")).toStdString(), url.hasQuery() ? "authed" : "guest");
    m_socket->open(url);
}

void WsStreamClient::stop() {
    // A stopped client stays stopped even while its thread keeps running: the disconnect
    // that follows must not schedule a reconnect.
    m_stopped = true;
    for (QTimer* t : {m_pingTimer, m_wsPingTimer, m_staleTimer, m_reconnectTimer})
        if (t)
            t->stop();
    closeSocket();
}

void WsStreamClient::closeSocket() {
    if (m_socket)
        m_socket->close();
}

void WsStreamClient::onConnected() {
    m_connected = true;
    m_delayBeforeConnect = m_reconnectDelayMs;
    m_reconnectDelayMs = m_timings.reconnectInitialMs;
    m_lastRecvMs = nowMs();
    m_lastRecvSteadyMs = steadyNowMs();
    m_connectedAtMs = m_lastRecvSteadyMs;
    m_connectionCarriedData = false;
    m_refusalsSaid.clear();
    m_unusableSaid = 0;
    m_pingSentMs = 0;
    m_pingTimer->start();
    if (m_timings.wsPingMs > 0)
        m_wsPingTimer->start();
    logFormatted(LogLevel::Info, "WsStreamClient: connected ({} symbols)", m_symbols.size());

    for (const QString& s : std::as_const(m_symbols))
        sendChannel("subscribe", QStringLiteral("trades:") + s);
    for (auto it = m_tradeRefs.cbegin(); it != m_tradeRefs.cend(); ++it)
        if (!m_symbols.contains(it.key()))
            sendChannel("subscribe", QStringLiteral("trades:") + it.key());
    for (auto it = m_depthRefs.cbegin(); it != m_depthRefs.cend(); ++it)
        sendChannel("subscribe", QStringLiteral("depth:") + it.key());
    // The user channel needs the session's token; a guest connection does not ask for it.
    const QString subject = tokenMayTravel(QUrl(gatewayBaseUrl())) ? jwtSubClaim(effectiveToken()) : QString();
    if (!subject.isEmpty())
        sendChannel("subscribe", QStringLiteral("user:") + subject);
    emit connectionStateChanged(true);
}

void WsStreamClient::onDisconnected() {
    const bool wasConnected = m_connected;
    m_connected = false;
    if (m_flowing) {
        m_flowing = false;
        emit dataFlowing(false);
    }
    if (m_pingTimer) {
        m_pingTimer->stop();
        m_wsPingTimer->stop();
    }
    if (m_stopped) {
        if (wasConnected)
            emit connectionStateChanged(false);
        return;
    }
    // A gateway that takes the upgrade and closes at once (full, refusing the session, restarting
    // in a loop) would otherwise be asked again every second, each time re-subscribing and
    // refetching every symbol's bars.
    if (wasConnected && !m_connectionCarriedData && steadyNowMs() - m_connectedAtMs < m_timings.reconnectMaxMs)
        m_reconnectDelayMs = std::max(m_reconnectDelayMs, m_delayBeforeConnect);
    if (wasConnected) {
        if (const quint16 code = m_socket ? m_socket->peerCloseCode() : 0; code != 0)
            logFormatted(LogLevel::Warn, "WsStreamClient: the gateway closed the stream ({}{}{})", code,
                         m_socket->peerCloseReason().isEmpty() ? "" : ": ",
                         peerWords(m_socket->peerCloseReason(), 123));
        logFormatted(LogLevel::Info, "WsStreamClient: disconnected — reconnecting in {}ms", m_reconnectDelayMs);
        emit connectionStateChanged(false);
    } else {
        emit connectFailed();
    }
    m_reconnectTimer->start(m_reconnectDelayMs);
    m_reconnectDelayMs = std::min(m_reconnectDelayMs * 2, m_timings.reconnectMaxMs);
}

void WsStreamClient::doReconnect() {
    if (m_stopped || !m_socket)
        return;
    m_socket->open(connectUrl());
}

void WsStreamClient::onPong(quint64 elapsedMs, const QByteArray&) {
    m_lastPongMs = steadyNowMs();
    m_pingSentMs = 0;
    emit rttMeasured(static_cast<double>(elapsedMs));
}

void WsStreamClient::onPingTick() {
    if (m_connected)
        sendFrame(QJsonObject{{QStringLiteral("type"), QStringLiteral("ping")}});
}

// One ping at a time: a pong carries no word of which ping it answers, and the socket times it
// from the ping sent last, so a ping sent while another waits on a slow link would show a round
// trip of 1.5 s as 0.5 s. A pong that never comes frees the next ping once pongs count as stale.
void WsStreamClient::onWsPingTick() {
    if (!m_connected)
        return;
    const int64_t now = steadyNowMs();
    if (m_pingSentMs != 0 && now - m_pingSentMs <= m_timings.pongFreshMs)
        return;
    m_pingSentMs = now;
    m_socket->ping(QByteArray());
}

void WsStreamClient::onStaleCheck() {
    if (!m_connected)
        return;
    const int64_t now = steadyNowMs();
    if (m_flowing && now - m_lastTradeMs > m_timings.tradeQuietMs) {
        m_flowing = false;
        emit dataFlowing(false);
    }
    const int64_t sinceData = now - m_lastRecvSteadyMs;
    const bool pongFresh = m_lastPongMs != 0 && now - m_lastPongMs <= m_timings.pongFreshMs;
    if (sinceData > m_timings.hardSilentMs || (!pongFresh && sinceData > m_timings.silentMs)) {
        logFormatted(LogLevel::Info, "WsStreamClient: stale ({}ms no data, pongFresh={}) — reconnecting", sinceData,
                     pongFresh);
        emit staleDetected();
        closeSocket();
        return;
    }
    if (!pongFresh || m_depthRefs.isEmpty() || m_lastDepthMs == 0 || now - m_lastDepthMs <= m_timings.depthQuietMs)
        return;
    // Whether every book is of a futures exchange, asked of the symbol itself: a point value
    // tells nothing (a spread of two roots and FDXS have one of 1, as a share has), and an
    // option, a share's too, is not open while the futures are closed.
    bool allFutures = true;
    for (auto it = m_depthRefs.cbegin(); it != m_depthRefs.cend() && allFutures; ++it)
        allFutures = tradesOnAFuturesExchange(it.key()) || optionUnderlyingSymbol(it.key()) != it.key();
    if (allFutures && cmeSessionClosed(nowMs())) {
        if (!m_depthQuietLogged) {
            m_depthQuietLogged = true;
            logFormatted(LogLevel::Info, "WsStreamClient: depth quiet gated — market closed ({} subs)",
                         m_depthRefs.size());
        }
        m_lastDepthMs = now;
        return;
    }
    logFormatted(LogLevel::Info, "WsStreamClient: depth stale ({}ms, {} subs) — reconnecting", now - m_lastDepthMs,
                 m_depthRefs.size());
    m_lastDepthMs = now;
    emit staleDetected();
    closeSocket();
}

// ---------------------------------------------------------------------------------------
// Subscriptions

void WsStreamClient::sendFrame(const QJsonObject& frame) {
    if (!m_connected || !m_socket)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void WsStreamClient::sendChannel(const char* type, const QString& channel) {
    if (!m_connected || !m_socket)
        return;
    // "type" before "channel", as the gateway documents the frame.
    const QByteArray text = QByteArray("{\"type\":\"") + type + "\",\"channel\":" +
                            QJsonDocument(QJsonArray{channel}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + "}";
    m_socket->sendTextMessage(QString::fromUtf8(text));
}

void WsStreamClient::subscribeSymbol(const QString& symbol) {
    if (symbol.isEmpty() || m_symbols.contains(symbol))
        return;
    m_symbols.append(symbol);
    if (m_tradeRefs.value(symbol, 0) <= 0)
        sendChannel("subscribe", QStringLiteral("trades:") + symbol);
}

void WsStreamClient::unsubscribeSymbol(const QString& symbol) {
    if (!m_symbols.removeOne(symbol))
        return;
    if (m_tradeRefs.value(symbol, 0) <= 0)
        sendChannel("unsubscribe", QStringLiteral("trades:") + symbol);
}

void WsStreamClient::acquireTradeRef(const QString& symbol) {
    int& count = m_tradeRefs[symbol];
    if (++count == 1 && !m_symbols.contains(symbol))
        sendChannel("subscribe", QStringLiteral("trades:") + symbol);
}

void WsStreamClient::releaseTradeRef(const QString& symbol) {
    auto it = m_tradeRefs.find(symbol);
    if (it == m_tradeRefs.end())
        return;
    if (it.value() <= 1) {
        m_tradeRefs.erase(it);
        if (!m_symbols.contains(symbol))
            sendChannel("unsubscribe", QStringLiteral("trades:") + symbol);
    } else {
        --it.value();
    }
}

void WsStreamClient::acquireDepthRef(const QString& symbol) {
    int& count = m_depthRefs[symbol];
    if (++count == 1)
        sendChannel("subscribe", QStringLiteral("depth:") + symbol);
    acquireTradeRef(symbol);
}

void WsStreamClient::releaseDepthRef(const QString& symbol) {
    auto it = m_depthRefs.find(symbol);
    if (it == m_depthRefs.end())
        return;
    if (it.value() <= 1) {
        m_depthRefs.erase(it);
        sendChannel("unsubscribe", QStringLiteral("depth:") + symbol);
    } else {
        --it.value();
    }
    releaseTradeRef(symbol);
}

void WsStreamClient::subscribeDepth(const QString& symbol) {
    if (!symbol.isEmpty())
        acquireDepthRef(symbol);
}

void WsStreamClient::unsubscribeDepth(const QString& symbol) {
    if (!symbol.isEmpty())
        releaseDepthRef(symbol);
}

void WsStreamClient::setDepthSymbol(const QString& symbol) {
    if (symbol == m_depthSymbol)
        return;
    if (!m_depthSymbol.isEmpty())
        releaseDepthRef(m_depthSymbol);
    m_depthSymbol = symbol;
    m_depthFlowLogged = false;
    if (!symbol.isEmpty())
        acquireDepthRef(symbol);
}

// ---------------------------------------------------------------------------------------
// Token rotation and auth recovery

void WsStreamClient::setAuthToken(const QString& token) {
    if (m_authRecoveryPending) {
        m_authRecoveryPending = false;
        m_authToken = token;
        logFormatted(LogLevel::Info,
                     "WsStreamClient: auth recovery — reconnecting with refreshed token (re-subscribe on connect)");
        closeSocket();
        return;
    }
    if (token == m_authToken)
        return;
    const QString oldClaims = stableJwtClaims(m_authToken);
    m_authToken = token;
    if (!m_socket)
        return;
    const QString newClaims = stableJwtClaims(token);
    if (!newClaims.isEmpty() && newClaims == oldClaims) {
        if (m_connected && tokenMayTravel(QUrl(gatewayBaseUrl()))) {
            sendFrame(QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("type"), QStringLiteral("auth")}});
            logFormatted(LogLevel::Info,
                         "WsStreamClient: auth token rotated (same entitlements) — feed kept, in-place re-auth sent");
        } else {
            logFormatted(LogLevel::Info, "WsStreamClient: auth token rotated (same entitlements) — feed kept");
        }
        return;
    }
    logFormatted(LogLevel::Info, "WsStreamClient: auth token {} — reconnecting", token.isEmpty() ? "cleared" : "set");
    closeSocket();
}

void WsStreamClient::maybeRecoverAuth(bool sessionExpiredEvent) {
    if (sessionExpiredEvent && !m_sessionExpiredSeen) {
        m_sessionExpiredSeen = true;
        emit sessionExpired();
    }
    const int64_t now = steadyNowMs();
    const int64_t lastRecover = m_lastRecoverMs != 0 ? m_lastRecoverMs : now - m_timings.recoverCooldownMs;
    if (!shouldRecover(now, lastRecover, m_timings.recoverCooldownMs, m_recoverAttempts, kMaxAuthRecover))
        return;
    m_lastRecoverMs = now;
    ++m_recoverAttempts;
    m_authRecoveryPending = true;
    logFormatted(
        LogLevel::Info,
        "WsStreamClient: live feed DENIED (session likely expired) — refreshing token + reconnecting (attempt {}/{})",
        m_recoverAttempts, kMaxAuthRecover);
    emit authRejected();
}

// ---------------------------------------------------------------------------------------
// Frames

void WsStreamClient::onTextMessage(const QString& text) {
    noteFrameArrival();
    if (m_referenceOnly || !m_reader || !m_reader->read(QStringView(text), m_frame)) {
        ++m_referenceReads;
        if (!GatewayFrameReader::readReference(text, m_frame)) {
            noteUnusable(Unusable::NotAnObject);
            return;
        }
    }
    handleFrame(text);
}

// The socket's bytes go to the reader as they are: decoded to UTF-16 on the way, as Qt's own
// socket hands a message over, they were only narrowed back for simdjson.
void WsStreamClient::onTextFrame(const QByteArray& utf8) {
    noteFrameArrival();
    if (m_referenceOnly || !m_reader || !m_reader->read(QByteArrayView(utf8), m_frame)) {
        ++m_referenceReads;
        if (!GatewayFrameReader::readReference(utf8, m_frame)) {
            noteUnusable(Unusable::NotAnObject);
            return;
        }
    }
    handleFrame(QUtf8StringView(utf8));
}

void WsStreamClient::handleFrame(QAnyStringView text) {
    GatewayFrame& frame = m_frame;
    switch (frame.cls) {
    case FrameClass::AuthOk:
        return;
    case FrameClass::AuthRejected:
        maybeRecoverAuth(frame.sessionExpiredEvent);
        return;
    case FrameClass::Depth:
    case FrameClass::Trades:
        m_connectionCarriedData = true;
        m_recoverAttempts = 0;
        m_sessionExpiredSeen = false;
        break;
    case FrameClass::Other:
        if (frame.route == GatewayFrame::Route::None)
            noteRefusal(text);
        break;
    }
    switch (frame.route) {
    case GatewayFrame::Route::Depth:
        handleDepth(frame, text);
        break;
    case GatewayFrame::Route::User:
        handleUser(frame);
        break;
    case GatewayFrame::Route::Trades:
        handleTrade(frame);
        break;
    case GatewayFrame::Route::None:
        break;
    }
}

const WsStreamClient::InternedSymbol& WsStreamClient::internSymbol(std::string_view utf8) {
    if (m_lastSymbol && size_t(m_lastSymbolKey.size()) == utf8.size() &&
        wsSameBytes(m_lastSymbolKey.constData(), utf8.data(), utf8.size()))
        return *m_lastSymbol;
    const QByteArray probe = QByteArray::fromRawData(utf8.data(), static_cast<qsizetype>(utf8.size()));
    auto it = m_symbolCache.find(probe);
    if (it == m_symbolCache.end()) {
        if (m_symbolCache.size() >= kMaxInternedSymbols)
            m_symbolCache.clear();
        InternedSymbol symbol;
        symbol.text = QString::fromUtf8(probe);
        symbol.tag = TradeBus::symbolTag(symbol.text);
        symbol.belowZero = canTradeBelowZero(symbol.text);
        it = m_symbolCache.insert(QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size())), symbol);
    }
    m_lastSymbolKey = it.key();
    m_lastSymbol = &it.value();
    return *m_lastSymbol;
}

void WsStreamClient::handleDepth(GatewayFrame& frame, QAnyStringView text) {
    m_lastDepthMs = m_lastRecvSteadyMs;
    m_depthQuietLogged = false;
    if (frame.symbol.empty())
        return;
    const QString symbol = frame.haveData ? frame.symbolText : internSymbol(frame.symbol).text;
    if (!m_depthFlowLogged) {
        m_depthFlowLogged = true;
        logFormatted(LogLevel::Info, "WsStreamClient: depth book flowing ({}: {} bids / {} asks)", symbol.toStdString(),
                     frame.bidCount, frame.askCount);
    }
    // The data object as Qt's JSON is built only for someone who listens for it.
    static const QMetaMethod rawSignal = QMetaMethod::fromSignal(&WsStreamClient::depthReceived);
    if (isSignalConnected(rawSignal)) {
        if (frame.haveData)
            emit depthReceived(symbol, frame.data);
        else {
            const QByteArray utf8 = text.visit([](auto view) -> QByteArray {
                if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
                    return QByteArray::fromRawData(reinterpret_cast<const char*>(view.data()), view.size());
                else
                    return view.toString().toUtf8();
            });
            emit depthReceived(symbol, QJsonDocument::fromJson(utf8).object().value(QLatin1String("data")).toObject());
        }
    }
    // Levels below zero stay only for a market that trades there, as prints do (handleTrade).
    if (frame.book.belowZero &&
        !(frame.haveData ? canTradeBelowZero(frame.symbolText) : internSymbol(frame.symbol).belowZero))
        dropDepthBelowZero(frame.book);
    auto book = std::make_shared<const DepthBook>(std::move(frame.book));
    if (book->rejectedLevels)
        m_rejectedSizes.fetch_add(book->rejectedLevels, std::memory_order_relaxed);
    emit depthBookReceived(symbol, book);
}

void WsStreamClient::noteRefusal(QAnyStringView text) {
    // Error frames are rare and read no further than the classification needs; only one that
    // can be an error is read again here, for its message.
    const QString whole = text.toString();
    if (!whole.contains(QLatin1String("\"error\"")))
        return;
    const QJsonObject o = QJsonDocument::fromJson(whole.toUtf8()).object();
    if (o.value(QLatin1String("type")).toString() != QLatin1String("error"))
        return;
    const QString message = o.value(QLatin1String("message")).toString();
    if (m_refusalsSaid.contains(message))
        return;
    if (m_refusalsSaid.size() >= 16)
        return; // a gateway answering every frame with a new text is said sixteen times a connection
    m_refusalsSaid.append(message);
    logFormatted(LogLevel::Warn, "WsStreamClient: the gateway refused a request — {}",
                 message.isEmpty() ? std::string("(no message)") : peerWords(message, 200));
}

void WsStreamClient::noteUnusable(Unusable kind) {
    if (m_unusableSaid & uint8_t(kind))
        return;
    m_unusableSaid |= uint8_t(kind);
    logFormatted(LogLevel::Warn, "WsStreamClient: the gateway sent {} — ignored",
                 kind == Unusable::NotAnObject ? "a frame that is not a JSON object"
                                               : "a trade print without a usable symbol, price or side");
}

void WsStreamClient::handleUser(const GatewayFrame& frame) {
    if (!frame.roleChanged)
        return;
    logFormatted(LogLevel::Info, "WsStreamClient: role_changed push ({} -> {}, source={}) — requesting token refresh",
                 frame.oldRole.toStdString(), frame.newRole.toStdString(), frame.source.toStdString());
    emit roleChanged();
}

void WsStreamClient::handleTrade(const GatewayFrame& frame) {
    if (frame.symbol.empty()) {
        noteUnusable(Unusable::TradeWithoutPrint);
        return;
    }
    // A price at or below zero is a broken print, except where the contract trades there: crude
    // printed -37.63 and calendar spreads go through zero, and a feed that dropped those prints
    // froze every window of such a market at its last price above zero.
    const double price = frame.price;
    if (!std::isfinite(price) || price == 0.0) {
        noteUnusable(Unusable::TradeWithoutPrint);
        return;
    }
    if (price < 0.0 &&
        !(frame.haveData ? canTradeBelowZero(frame.symbolText) : internSymbol(frame.symbol).belowZero))
        return;
    const double size = frame.size;
    if (frame.side == GatewayFrame::NoSide) {
        noteUnusable(Unusable::TradeWithoutPrint);
        return;
    }
    const bool buy = frame.side == GatewayFrame::Buy;
    if (!std::isfinite(size) || size < 0.0 || size >= kMaxTradeSize) {
        m_rejectedSizes.fetch_add(1, std::memory_order_relaxed);
        return;
    }

    if (m_coalescer) {
        // Written where it is queued: built here and copied in, the event would be read back
        // whole right after being written in parts.
        const int64_t timeNs = m_lastRecvMs * 1000000;
        m_coalescer->emplaceOrDrop([&](TickEvent& ev) noexcept {
            ev.assign(TickEvent::kTrade, buy ? 0 : 1, timeNs, price, static_cast<uint64_t>(size), frame.symbol);
        });
    }
    // The reference reader hands on the symbol exactly as Qt's JSON read it.
    const InternedSymbol* interned = frame.haveData ? nullptr : &internSymbol(frame.symbol);
    if (m_tradeBus) {
        if (interned)
            m_tradeBus->pushTrade(interned->tag, price, size, buy, frame.tradeTimeUs);
        else
            m_tradeBus->pushTrade(frame.symbolText, price, size, buy, frame.tradeTimeUs);
    } else {
        emit tradeReceived(interned ? interned->text : frame.symbolText, price, size, buy);
    }
    m_lastTradeMs = m_lastRecvSteadyMs;
    if (!m_flowing) {
        m_flowing = true;
        logFormatted(LogLevel::Info, "WsStreamClient: live trades flowing ({} @ {})",
                     (interned ? interned->text : frame.symbolText).toStdString(), price);
        emit dataFlowing(true);
    }
}

} // namespace quorvane
