// Connection life of the public depth stream; see CryptoDepthSession.h.
#include "data/crypto/CryptoDepthSession.h"
#include "core/UrlQueryValue.h"
#include "services/SharedNetworkAccess.h"

#include "core/Logging.h"
#include "data/StreamSilence.h"
#include "data/WebSocketLimits.h"
#include "data/crypto/CryptoBookParse.h"
#include "data/crypto/CryptoInflate.h"
#include "data/crypto/CryptoSubscribe.h"
#include "services/ReplyReader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWebSocket>

#include <utility>

namespace quorvane {

namespace {

int& cdsOpenDeadlineMs() {
    static int ms = CryptoDepthSession::kOpenDeadlineMs;
    return ms;
}

} // namespace

void CryptoDepthSession::setOpenDeadlineForTesting(int ms) { cdsOpenDeadlineMs() = ms > 0 ? ms : kOpenDeadlineMs; }

CryptoDepthSession::CryptoDepthSession(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QJsonObject>("QJsonObject");
    CryptoDepthFeed::Sink sink;
    sink.book = [this](const QString& symbol, const QJsonObject& book) {
        // The wait for books runs until every symbol has one: a mistyped second symbol beside a
        // streaming first is as empty a ladder as a whole silent stream.
        if (m_firstBook && m_firstBook->isActive() && symbolsWithoutBook().isEmpty())
            m_firstBook->stop();
        // A book after all (a quiet symbol's first change): the row that was told otherwise is live.
        if (m_saidNoBook) {
            m_saidNoBook = false;
            emit statusChanged(QStringLiteral("Live"));
        }
        if (m_connected && m_reconnectDelayMs != kFirstReconnectMs && !(m_steady && m_steady->isActive())) {
            if (!m_steady) {
                m_steady = new QTimer(this);
                m_steady->setSingleShot(true);
                connect(m_steady, &QTimer::timeout, this, [this] {
                    if (m_connected)
                        m_reconnectDelayMs = kFirstReconnectMs;
                });
            }
            m_steady->start(kSteadyMs / m_clockDivisor);
        }
        emit marketDepthReceived(symbol, book);
    };
    sink.send = [this](const QString& text) { sendText(text); };
    sink.greeting = [this] { sendGreetingSubscribe(); };
    sink.error = [this](const QString& text) { emit errorOccurred(text); };
    sink.halt = [this](const QString& text) {
        emit booksHalted();
        emit errorOccurred(text);
    };
    // A broken sequence is repaired the way a drop is: the whole route again, books from empty.
    // The trader is told, since the ladder's book was wrong from the lost update on.
    // On the reconnect series, so a stream that breaks again as soon as it is back is not
    // called again at once, over and over. The socket ends on the next turn: this runs inside
    // its own frame.
    const auto reconnectSoon = [this](const QString& said) {
        emit booksHalted();
        emit errorOccurred(said);
        const quint64 route = m_route;
        QTimer::singleShot(0, this, [this, route] {
            if (route != m_route)
                return;
            dropSocket();
            scheduleReconnect();
        });
    };
    sink.resync = [reconnectSoon](const QString& why) {
        reconnectSoon(QStringLiteral("%1: the book missed an update and is rebuilt from a fresh snapshot").arg(why));
    };
    sink.reconnect = reconnectSoon;
    m_feed.setSink(std::move(sink));
}

CryptoDepthSession::~CryptoDepthSession() {
    if (m_socket)
        m_socket->disconnect(this);
}

bool CryptoDepthSession::runDepthSelfTest(QString* report) { return cryptodepth::runDepthSelfTest(report); }

QString CryptoDepthSession::wsUrl() const { return cryptosub::wsUrl(m_venue, m_symbols, m_kucoinAddress); }

int CryptoDepthSession::keepaliveIntervalMs() const {
    return m_keepalive && m_keepalive->isActive() ? m_keepalive->interval() : 0;
}

QNetworkAccessManager* CryptoDepthSession::network() {
    if (!m_network)
        m_network = new OutsideNetworkAccess(this);
    return m_network;
}

void CryptoDepthSession::connectExchange(Exchange venue, const QList<QString>& symbols) {
    // A connect made by the trader says the missing contract sizes again; a reconnect does not.
    m_saidSizes.clear();
    openRoute(venue, symbols);
}

void CryptoDepthSession::openRoute(Exchange venue, const QList<QString>& symbols) {
    QList<QString> accepted;
    for (const QString& s : symbols) {
        const QString n = cryptovenue::normaliseSymbol(venue, s);
        if (!n.isEmpty())
            accepted.append(n);
    }
    // Refused, the request changes nothing: the stream that runs goes on being read as its own
    // venue's, and connected again after a drop.
    if (accepted.isEmpty()) {
        emit errorOccurred(QStringLiteral("no symbols"));
        return;
    }
    m_venue = venue;
    m_feed.setVenue(venue);
    m_symbols = std::move(accepted);
    ++m_route;
    m_feed.reset();
    emit statusChanged(QStringLiteral("Connecting…"));
    const CryptoDepthVenueRow* row = cryptovenue::depthVenue(venue);
    const CryptoPrep prep = row ? row->prep : CryptoPrep::None;
    if (prep == CryptoPrep::ContractList || prep == CryptoPrep::ContractListThenBullet)
        fetchContractInfo();
    else if (prep == CryptoPrep::BookSnapshot)
        fetchDepthSnapshot();
    else
        openWebSocket();
}

void CryptoDepthSession::fetchContractInfo() {
    fetchContractLists(cryptovenue::contractListPaths(m_venue, m_symbols), {});
}

void CryptoDepthSession::fetchContractLists(QStringList paths, QStringList failures) {
    if (paths.isEmpty()) {
        sayMissingContractSizes(failures.join(QStringLiteral("; ")));
        if (m_venue == KuCoin)
            fetchKucoinBullet();
        else
            openWebSocket();
        return;
    }
    QNetworkRequest req(QUrl(cryptovenue::restHost(m_venue) + paths.takeFirst()));
    req.setTransferTimeout(10000);
    const quint64 route = m_route;
    const Exchange venue = m_venue;
    replyreader::readParsed(
        network()->get(req), ReplyKind::BrokerRest, this,
        [venue](const QByteArray& body) { return CryptoDepthFeed::readContractSizes(venue, body); },
        [this, route, paths, failures](const ReplyEnd& end, const QHash<QString, double>& sizes) mutable {
            if (route != m_route)
                return;
            if (end.ok()) {
                m_feed.addContractSizes(sizes);
            } else {
                logFormatted(LogLevel::Warn, "CryptoDepthSession: contract list failed: {}",
                             end.errorText.toStdString());
                failures.append(end.errorText);
            }
            fetchContractLists(std::move(paths), std::move(failures));
        });
}

void CryptoDepthSession::sayMissingContractSizes(const QString& failure) {
    // This venue's books count contracts; without a contract's size its ladder would show, say,
    // 22450 where 2.245 coins rest, and nothing would tell the trader the unit is not the coin.
    QStringList missing;
    for (const QString& s : std::as_const(m_symbols))
        if (cryptovenue::countsContracts(m_venue, s) && !m_feed.contractSizes().contains(s))
            missing.append(s);
    if (missing.isEmpty())
        return;
    const CryptoDepthVenueRow* row = cryptovenue::depthVenue(m_venue);
    const QString why = failure.isEmpty() ? QStringLiteral("not in its contract list")
                                          : QStringLiteral("its contract list could not be read: %1").arg(failure);
    const QString text = QStringLiteral("%1 gave no contract size for %2 (%3) — sizes are shown in contracts, not coins")
                             .arg(row ? QString::fromUtf8(row->displayName) : QStringLiteral("The venue"),
                                  missing.join(QStringLiteral(", ")), why);
    // Every step of a reconnect series reads the list again: the same words after each drop
    // would only bury the status line.
    if (text == m_saidSizes)
        return;
    m_saidSizes = text;
    emit noticeOccurred(text);
}

void CryptoDepthSession::fetchKucoinBullet() {
    QNetworkRequest req(QUrl(cryptovenue::restHost(KuCoin) + QStringLiteral("/api/v1/bullet-public")));
    req.setTransferTimeout(10000);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const quint64 route = m_route;
    replyreader::readParsed(
        network()->post(req, QByteArray()), ReplyKind::BrokerRest, this,
        [](const QByteArray& body) { return QJsonDocument::fromJson(body).object(); },
        [this, route](const ReplyEnd& end, const QJsonObject& answer) {
            if (route != m_route)
                return;
            const QJsonObject data = end.ok() ? answer.value(QLatin1String("data")).toObject() : QJsonObject();
            const QString token = data.value(QLatin1String("token")).toString();
            const QString endpoint = data.value(QLatin1String("instanceServers"))
                                         .toArray()
                                         .at(0)
                                         .toObject()
                                         .value(QLatin1String("endpoint"))
                                         .toString();
            if (!token.isEmpty() && !endpoint.isEmpty())
                m_kucoinAddress = endpoint + QStringLiteral("?token=") + token + QStringLiteral("&connectId=") +
                                  QUuid::createUuid().toString(QUuid::WithoutBraces);
            openWebSocket();
        });
}

void CryptoDepthSession::fetchDepthSnapshot() {
    const QString host = cryptovenue::restHost(m_venue);
    const quint64 route = m_route;
    for (const QString& symbol : std::as_const(m_symbols)) {
        // The symbol is as the trader typed it (trimmed): a "&" or "#" in it must not reach the
        // venue as another parameter or cut the request short.
        const QString value = urlQueryValue(symbol);
        const QString path = m_venue == Woo ? QStringLiteral("/v3/public/orderbook?symbol=%1&maxLevel=50").arg(value)
                                            : QStringLiteral("/api/v1/depth?symbol=%1").arg(value);
        QNetworkRequest req(QUrl(host + path));
        req.setTransferTimeout(10000);
        replyreader::readParsed(
            network()->get(req), ReplyKind::BrokerRest, this,
            [](const QByteArray& body) { return QJsonDocument::fromJson(body).object(); },
            [this, route, symbol](const ReplyEnd& end, const QJsonObject& snapshot) {
                if (route != m_route || !end.ok())
                    return;
                m_feed.applySnapshotReply(symbol, snapshot);
            });
    }
    openWebSocket();
}

void CryptoDepthSession::stopWatching() {
    m_connected = false;
    m_saidNoBook = false;
    for (QTimer* t : {m_keepalive, m_openDeadline, m_steady, m_firstBook})
        if (t)
            t->stop();
    if (m_silence)
        m_silence->stop();
}

void CryptoDepthSession::dropSocket() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // The old socket's disconnect no longer reaches the session, so nothing else clears this.
    stopWatching();
}

void CryptoDepthSession::openWebSocket() {
    dropSocket();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    capIncomingMessages(*m_socket);
    connect(m_socket, &QWebSocket::connected, this, &CryptoDepthSession::onConnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &CryptoDepthSession::onTextMessage);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &CryptoDepthSession::onBinaryMessage);
    connect(m_socket, &QWebSocket::disconnected, this, &CryptoDepthSession::onDisconnected);
    // The reason of a failed or dropped stream (refused, a certificate not trusted, closed by
    // the venue) is said; the disconnect that follows turns the row "Offline" and reconnects.
    QWebSocket* socket = m_socket;
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket](QAbstractSocket::SocketError) {
                if (socket == m_socket)
                    emit errorOccurred(socket->errorString());
            });
    if (!m_openDeadline) {
        m_openDeadline = new QTimer(this);
        m_openDeadline->setSingleShot(true);
        connect(m_openDeadline, &QTimer::timeout, this, &CryptoDepthSession::giveUpOpening);
    }
    m_openDeadline->start(cdsOpenDeadlineMs());
    m_socket->open(QUrl(wsUrl()));
}

void CryptoDepthSession::giveUpOpening() {
    if (!m_socket || m_connected)
        return;
    emit errorOccurred(noAnswerText(m_socket->requestUrl().host(), cdsOpenDeadlineMs()));
    // Detached first, so this socket's own disconnect cannot schedule a second reconnect.
    dropSocket();
    onDisconnected();
}

void CryptoDepthSession::onConnected() {
    m_connected = true;
    if (m_openDeadline)
        m_openDeadline->stop();
    emit statusChanged(QStringLiteral("Live"));
    if (m_venue != Binance && m_venue != Dydx && m_venue != KuCoin)
        sendSubscribe();
    if (!m_keepalive) {
        m_keepalive = new QTimer(this);
        connect(m_keepalive, &QTimer::timeout, this, &CryptoDepthSession::sendKeepalive);
    }
    m_keepalive->start(kKeepaliveMs / m_clockDivisor);
    if (!m_silence)
        m_silence = new StreamSilence(this, [this] { giveUpSilent(); });
    m_silence->watch(m_socket, kSilenceMs / m_clockDivisor);
    if (symbolsWithoutBook().isEmpty())
        return;
    if (!m_firstBook) {
        m_firstBook = new QTimer(this);
        m_firstBook->setSingleShot(true);
        connect(m_firstBook, &QTimer::timeout, this, &CryptoDepthSession::sayNoBook);
    }
    m_firstBook->start(m_firstBookMs);
}

QStringList CryptoDepthSession::symbolsWithoutBook() const {
    // The books are keyed by the symbol each venue names in its frames, which is the session's
    // own upper-cased (Bitfinex: trimmed) form of what the trader typed.
    QStringList missing;
    for (const QString& s : m_symbols)
        if (!m_feed.books().contains(s) && !missing.contains(s))
            missing.append(s);
    return missing;
}

void CryptoDepthSession::sayNoBook() {
    if (!m_connected)
        return;
    const QStringList missing = symbolsWithoutBook();
    if (missing.isEmpty())
        return;
    const CryptoDepthVenueRow* row = cryptovenue::depthVenue(m_venue);
    const QString name = row ? QString::fromUtf8(row->displayName) : QStringLiteral("The venue");
    const QString text =
        QStringLiteral("%1 sent no book for %2 in %3 s — check that it lists %4 (renamed or delisted?)")
            .arg(name, missing.join(QStringLiteral(", ")), QString::number(kFirstBookMs / 1000),
                 missing.size() == 1 ? QStringLiteral("this symbol") : QStringLiteral("these symbols"));
    logFormatted(LogLevel::Warn, "CryptoDepthSession: {} {}", row ? row->slug : "?", text.toStdString());
    if (!m_feed.books().isEmpty()) {
        // The stream is live for the others: said, without calling the whole feed offline.
        emit noticeOccurred(text);
        return;
    }
    // A stream that brings no book at all is no feed, connected or not: its state says so
    // (an error alone is no drop), then the reason; its first book makes it live again.
    m_saidNoBook = true;
    emit statusChanged(QStringLiteral("Offline"));
    emit errorOccurred(text);
}

void CryptoDepthSession::giveUpSilent() {
    if (!m_socket || !m_connected)
        return;
    const CryptoDepthVenueRow* row = cryptovenue::depthVenue(m_venue);
    const QString text = QStringLiteral("no data from %1 for %2 s; the stream is connected again")
                             .arg(m_socket->requestUrl().host())
                             .arg(kSilenceMs / 1000);
    logFormatted(LogLevel::Warn, "CryptoDepthSession: {} {}", row ? row->slug : "?", text.toStdString());
    emit errorOccurred(text);
    // Detached first, so this socket's own disconnect cannot schedule a second reconnect.
    dropSocket();
    onDisconnected();
}

void CryptoDepthSession::sendText(const QString& text) {
    if (m_socket)
        m_socket->sendTextMessage(text);
}

void CryptoDepthSession::sendSubscribe() {
    for (const QString& m : cryptosub::subscribeOnConnect(m_venue, m_symbols, QDateTime::currentMSecsSinceEpoch()))
        sendText(m);
}

void CryptoDepthSession::sendGreetingSubscribe() {
    for (const QString& m : cryptosub::subscribeOnGreeting(m_venue, m_symbols, QDateTime::currentMSecsSinceEpoch()))
        sendText(m);
}

void CryptoDepthSession::sendKeepalive() {
    if (!m_socket || !m_connected)
        return;
    m_socket->ping(QByteArray());
    const QString text = cryptosub::keepaliveText(m_venue, QDateTime::currentMSecsSinceEpoch());
    if (!text.isEmpty())
        m_socket->sendTextMessage(text);
}

void CryptoDepthSession::onTextMessage(const QString& text) { m_feed.onText(text); }

void CryptoDepthSession::onBinaryMessage(const QByteArray& bytes) {
    if (m_venue != Htx)
        return;
    QByteArray text;
    const cryptodepth::InflateResult r = cryptodepth::inflateFrame(bytes, text);
    if (r == cryptodepth::InflateResult::TooLarge) {
        logFormatted(LogLevel::Warn, "CryptoDepthSession: htx frame of {} bytes inflates past {} bytes, dropped",
                     bytes.size(), cryptodepth::kInflateCapBytes);
        return;
    }
    if (r != cryptodepth::InflateResult::Ok)
        return;
    m_feed.onObject(QJsonDocument::fromJson(text).object());
}

void CryptoDepthSession::onDisconnected() {
    stopWatching();
    emit statusChanged(QStringLiteral("Offline"));
    if (m_symbols.isEmpty())
        return;
    scheduleReconnect();
}

void CryptoDepthSession::scheduleReconnect() {
    const int wait = m_reconnectDelayMs;
    m_reconnectDelayMs = qMin(m_reconnectDelayMs * 2, kMaxReconnectMs);
    const quint64 route = m_route;
    QTimer::singleShot(wait / m_clockDivisor, this, [this, route] {
        // A connect made by hand meanwhile already runs its own route.
        if (route == m_route)
            openRoute(m_venue, QList<QString>(m_symbols));
    });
}

} // namespace quorvane
