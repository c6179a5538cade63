// The loopback feed server; see LocalDataServer.h. Debian's Qt HTTP server cannot bound a
// head's size or lines, the open connections or a connection's time, so the head is read here.
#include "localfeed/LocalDataServer.h"

#include "core/LiveSettings.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"

#include "core/Logging.h"
#include "localfeed/AlertWebhook.h"
#include "localfeed/CollectionGate.h"
#include "localfeed/LocalFeeds.h"
#include "localfeed/LocalMarketCache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace quorvane {

namespace {

// Answers small HTTP requests on the loopback port with JSON snapshots taken from registered
// feeds. applyPreferences opens or closes the listener; an accepted socket gets an entry in
// m_clients and a deadline, onReadyRead gathers its head, and handleRequest applies the rate cap,
// has readHead judge the head and picks the answer. A feed's producer runs at the time of the
// request, and envelopeOf wraps its result with age and availability. respond closes the
// connection after one answer. It all runs on the thread that owns the server, so a slow producer
// holds up that thread.
const QString kLdsServerName = QStringLiteral("quorvane-desktop-local-feed");
const char* const kLdsEnabledKey = "localfeed/enabled";
const char* const kLdsPortKey = "localfeed/port";

// Where the head ends: the first blank line, CR LF form first.
qsizetype ldsBlankLine(const QByteArray& head, qsizetype* length) {
    qsizetype at = head.indexOf("\r\n\r\n");
    if (at >= 0) {
        *length = 4;
        return at;
    }
    // Bare line feeds are accepted as well, for simple clients typed by hand. A result of -1 means
    // the head is not complete yet.
    at = head.indexOf("\n\n");
    *length = 2;
    return at;
}

// ASCII digits only, and at least one. This keeps forms such as a leading plus or spaces away from
// toUInt, which is more lenient.
bool ldsAllDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QJsonArray ldsArray(const QStringList& names) {
    QJsonArray out;
    for (const QString& n : names)
        out.append(n);
    return out;
}

} // namespace

LocalDataServer& LocalDataServer::instance() {
    static LocalDataServer server;
    return server;
}

// The built-in feed is registered here, so it exists before the first listen. Its producer reads
// the cache when it is called and takes the time from nowMs, as the envelope does.
LocalDataServer::LocalDataServer() {
    registerFeed(
        QStringLiteral("quotes"), [this] { return produceQuotesFeed(LocalMarketCache::instance(), nowMs()); },
        kQuotesStaleAfterMs);
}

// Off, and on kDefaultPort, until something is stored. The setters write the setting alone; the
// listener changes when applyPreferences runs.
bool LocalDataServer::prefEnabled() { return livesettings::value(QLatin1String(kLdsEnabledKey), false).toBool(); }
int LocalDataServer::prefPort() { return livesettings::value(QLatin1String(kLdsPortKey), kDefaultPort).toInt(); }
void LocalDataServer::setPrefEnabled(bool on) { QSettings().setValue(QLatin1String(kLdsEnabledKey), on); }
void LocalDataServer::setPrefPort(int port) { QSettings().setValue(QLatin1String(kLdsPortKey), port); }

// Compares upper-case names exactly. parseRequestLine has raised the method by then, so a request
// written "get" passes.
bool LocalDataServer::isReadOnlyMethod(const QString& method) {
    return method == QLatin1String("GET") || method == QLatin1String("HEAD");
}

// m_clock replaces the wall clock when it is set, and then drives the rate window, the uptime and
// the feed ages together.
int64_t LocalDataServer::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

// Can be called again at no cost: with the same port and a running listener nothing is closed and
// the counters stay. A new port closes the old listener first, with its open connections.
void LocalDataServer::applyPreferences() {
    const bool on = prefEnabled();
    const int wanted = prefPort();
    // Done before the first return, so collection follows the switches on each path through here,
    // including a refused port.
    refreshCollectionGate();
    if (!on) {
        // An error is kept only while there is no listener, so stop and the test below do not both
        // signal. The error is cleared before stop, so a slot reading the status finds plain
        // "off".
        const bool hadError = !m_lastError.isEmpty();
        m_lastError.clear();
        stop();
        if (hadError)
            emit statusChanged();
        return;
    }
    if (!portIsBindable(wanted)) {
        // A refused port also ends a listener on the old one, so the status does not show a server
        // that the settings no longer ask for.
        stop();
        m_lastError = tr_("Port %1 isn't one I'll bind. Pick something between %2 and %3.")
                          .arg(wanted)
                          .arg(kMinPort)
                          .arg(kMaxPort);
        emit statusChanged();
        return;
    }
    if (m_server && m_port == wanted)
        return;
    stop();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &LocalDataServer::onNewConnection);
    // Pending connections beyond the cap are still taken and closed at once, so the kernel's
    // queue never holds them for a client that then waits.
    if (m_server->listen(QHostAddress(QHostAddress::LocalHost), quint16(wanted))) {
        // Read back from the socket, because Host headers are compared with the port really bound.
        m_port = m_server->serverPort();
        m_lastError.clear();
        // The counters begin again with each new listener, so served, refused and uptime in the
        // health answer cover the same span. A window start of 0 means that no rate window is
        // open.
        m_startedAtMs = nowMs();
        m_served = 0;
        m_refused = 0;
        m_rateWindowStartMs = 0;
        m_rateWindowCount = 0;
        logFormatted(LogLevel::Info, "LocalDataServer: read-only feed listening on 127.0.0.1:{} ({} feeds)", m_port,
                     m_feeds.size());
    } else {
        // Taken before the server object is let go, since the text belongs to it.
        const QString error = m_server->errorString();
        m_lastError = tr_("I couldn't open 127.0.0.1:%1 — %2. Something else is probably on that port; "
                          "pick another one.")
                          .arg(wanted)
                          .arg(error);
        logFormatted(LogLevel::Warn, "LocalDataServer: listen failed on 127.0.0.1:{} — {}", wanted,
                     error.toStdString());
        m_server->deleteLater();
        // The null pointer is what statusLine, baseUrl and the test above read as not listening.
        m_server = nullptr;
        m_port = 0;
    }
    emit statusChanged();
}

// Closes open connections at once, answers in progress included, and then the listener. Calling it
// when nothing runs is harmless and sends no signal.
void LocalDataServer::stop() {
    // Aborting a socket can lead back to the handler that removes it from m_clients, so the loop
    // goes over a copy of the keys and the map is emptied first. A late onReadyRead then finds no
    // entry and returns.
    const QList<QTcpSocket*> sockets = m_clients.keys();
    m_clients.clear();
    for (QTcpSocket* socket : sockets) {
        socket->abort();
        // The disconnected signal may already have asked for deletion; Qt allows deleteLater to be
        // called twice.
        socket->deleteLater();
    }
    const bool wasListening = m_server != nullptr;
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    m_port = 0;
    if (wasListening) {
        logFormatted(LogLevel::Info, "LocalDataServer: stopped");
        emit statusChanged();
    }
}

QString LocalDataServer::baseUrl() const {
    return m_server ? QStringLiteral("http://127.0.0.1:%1").arg(m_port) : QString();
}

// Shown in the settings page only: in the trader's language, as is the refusal it may carry.
QString LocalDataServer::statusLine() const {
    // A loopback port is open to every account on this machine, not only to the trader's own
    // programs: the line says so.
    if (m_server)
        return tr_("Serving read-only JSON on %1 — %2, %3. Any program of any account on this machine can read it.")
            .arg(baseUrl(), trCountArg("%1 feed", "%1 feeds", qint64(m_feeds.size())),
                 trCountArg("%1 request answered", "%1 requests answered", qint64(m_served)));
    // With no listener, a kept error explains why, such as a refused port or a failed listen.
    return m_lastError.isEmpty() ? tr_("Off. Nothing is listening.") : m_lastError;
}

// Sorted here so that the index and the 404 answer list feeds in a steady order, whatever order
// the container keeps.
QStringList LocalDataServer::feedNames() const {
    QStringList names = m_feeds.keys();
    std::sort(names.begin(), names.end());
    return names;
}

// A second registration under the same name replaces the first. A feed called "health" could not
// be reached, because that path is answered before the lookup, and neither could a name that
// begins or ends with a slash.
void LocalDataServer::registerFeed(const QString& name, std::function<LocalFeedResult()> producer, int staleAfterMs) {
    if (name.isEmpty() || !producer)
        return;
    // A negative limit becomes 0, which the index leaves out.
    m_feeds.insert(name, Feed{std::move(producer), std::max(staleAfterMs, 0)});
}

void LocalDataServer::onNewConnection() {
    // One signal may stand for several waiting connections, so the loop takes them until none is
    // left.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        if (!socket->peerAddress().isLoopback()) {
            ++m_refused;
            logFormatted(LogLevel::Warn, "LocalDataServer: refused a non-loopback peer {} — dropping",
                         socket->peerAddress().toString().toStdString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // An entry stays in m_clients until its socket is destroyed, so connections that are
        // answered but still closing count toward the cap.
        if (m_clients.size() >= kMaxConnections) {
            ++m_refused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The entry has to exist before data is handled, as onReadyRead ignores sockets it does
        // not find here.
        m_clients.insert(socket, Connection{});
        // Qt's own buffer stays as small as the head cap; the rest waits in the kernel.
        socket->setReadBufferSize(kMaxHeadBytes + 1);
        // One deadline for the whole head, counted from the accept: restarting it on every byte
        // would let a client that trickles a byte now and then hold a slot for hours.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        // The timer is a child of the socket, so it goes away with it and cannot abort a deleted
        // one.
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(kHeadDeadlineMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A finished connection takes three steps: disconnected asks for deletion, deletion emits
        // destroyed, and destroyed frees the slot in m_clients. In that last handler the pointer
        // serves as a key and is not followed.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_clients.remove(socket); });
    }
}

// May run several times for one request, as the head can arrive in pieces that are gathered in the
// entry. Once the request is answered, later bytes are ignored, so a connection gets one answer.
void LocalDataServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_clients.find(socket);
    if (it == m_clients.end() || it->answered)
        return;
    // Reads up to one byte past the cap, which tells a head that is too long from one that just
    // fits. With 100 bytes held, it may take the cap minus 99 more.
    it->head.append(socket->read(kMaxHeadBytes + 1 - it->head.size()));
    // Checked before looking for the blank line, so bytes sent after the head count too. The
    // connection is cut without an answer.
    if (it->head.size() > kMaxHeadBytes) {
        ++m_refused;
        socket->abort();
        socket->deleteLater();
        return;
    }
    qsizetype blankLength = 0;
    const qsizetype at = ldsBlankLine(it->head, &blankLength);
    // Not complete yet: the next readyRead continues, unless the deadline comes first.
    if (at < 0)
        return;
    // The deadline keeps running: a client that never reads its answer is cut at the same time.
    it->answered = true;
    // Cuts off the blank line and whatever follows it, so a request body is not looked at.
    const QByteArray head = it->head.left(at);
    it->head.clear();
    handleRequest(socket, head);
}

void LocalDataServer::handleRequest(QTcpSocket* socket, const QByteArray& head) {
    const int64_t now = nowMs();
    // The window has a fixed start and lasts 1000 ms. Begun at 5000, it still holds a request at
    // 5999, and one at 6000 opens a new window. A clock set back closes it as well, so a jump
    // cannot leave the cap shut for long.
    const bool windowOpen =
        m_rateWindowStartMs != 0 && now >= m_rateWindowStartMs && now - m_rateWindowStartMs < 1000;
    // The cap comes before parsing, so malformed requests use it up too. A request refused here
    // does not raise the window's count.
    if (windowOpen && m_rateWindowCount >= kRatePerSecond) {
        ++m_refused;
        static const QByteArray body =
            QByteArrayLiteral("{\"error\":\"Slow down — this runs on the terminal's UI thread and I cap it at 20 "
                              "requests a second.\",\"limitPerSecond\":20}");
        // The head has not been parsed at this point, so HEAD is recognised from the raw text. The
        // retry time of one second matches the window's length.
        respond(socket, 429, "Too Many Requests", body, head.startsWith("HEAD "), "Retry-After: 1\r\n");
        return;
    }
    if (!windowOpen) {
        m_rateWindowStartMs = now;
        m_rateWindowCount = 0;
    }
    ++m_rateWindowCount;

    const HeadVerdict verdict = readHead(head, m_port);
    // Status 0 means the head was accepted; other values are the HTTP status to send.
    if (verdict.status != 0) {
        ++m_refused;
        QJsonObject body{{QStringLiteral("error"), verdict.error}};
        QByteArray extra;
        // A 405 has to name the allowed methods in its Allow header, and the body repeats the
        // method that was refused.
        if (verdict.status == 405) {
            body.insert(QStringLiteral("method"), verdict.method);
            extra = "Allow: GET, HEAD\r\n";
        }
        respondJson(socket, verdict.status, verdict.reason, body, verdict.headOnly, extra);
        return;
    }
    const bool headOnly = verdict.headOnly;
    // Counts requests whose head was accepted, so a 404 or a 503 below is included and the health
    // answer counts itself.
    ++m_served;
    if (verdict.path.isEmpty() || verdict.path == QLatin1String("/")) {
        respondJson(socket, 200, "OK", buildIndex(), headOnly);
        return;
    }
    if (verdict.path == QLatin1String("/health")) {
        respondJson(socket, 200, "OK", buildHealth(), headOnly);
        return;
    }
    QString name = verdict.path;
    // Slashes are stripped at both ends, so "/quotes" and "/quotes/" find the same feed.
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    while (name.endsWith(u'/'))
        name.chop(1);
    // The feed found here is used by reference while its producer runs, so a producer must not
    // register feeds.
    const auto feed = m_feeds.constFind(name);
    if (feed == m_feeds.cend()) {
        respondJson(socket, 404, "Not Found",
                    QJsonObject{{QStringLiteral("error"), QStringLiteral("There is no feed called \"%1\".").arg(name)},
                                {QStringLiteral("feeds"), ldsArray(feedNames())}},
                    headOnly);
        return;
    }
    bool ok = false;
    // The envelope is sent in both cases. When the feed has nothing to show, the status is 503 and
    // the body carries the reason.
    const QByteArray envelope = buildFeedEnvelopeJson(name, feed.value(), &ok);
    if (ok)
        respond(socket, 200, "OK", envelope, headOnly);
    else
        respond(socket, 503, "Service Unavailable", envelope, headOnly);
}

// Judges the head without touching the socket or the counters. The first failed test decides the
// status; the method is tested last, so a 405 goes only to a request that was correctly addressed.
LocalDataServer::HeadVerdict LocalDataServer::readHead(const QByteArray& head, quint16 port) {
    HeadVerdict v;
    const auto refuse = [&v](int status, const char* reason, const QString& error) {
        v.status = status;
        v.reason = reason;
        v.error = error;
        return v;
    };
    const QList<QByteArray> lines = head.split('\n');
    // The limit includes the request line itself.
    if (lines.size() > kMaxHeadLines)
        return refuse(431, "Request Header Fields Too Large", QStringLiteral("too many header lines"));
    const ParsedRequestLine request = parseRequestLine(QString::fromUtf8(lines.value(0)).trimmed());
    if (!request.ok)
        return refuse(400, "Bad Request", QStringLiteral("malformed request line"));
    v.method = request.method;
    v.path = request.path;
    // Set before the Host and method tests, so a refused HEAD request is also answered without a
    // body.
    v.headOnly = request.method == QLatin1String("HEAD");
    int hosts = 0;
    QString host;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Header names are compared in lower case, and a line without a name before its colon is
        // passed over.
        if (line.isEmpty() || colon < 1 || line.left(colon).toLower() != "host")
            continue;
        // The first value is kept and further ones are only counted, since two Host headers leave
        // it open which one is meant.
        if (hosts++ == 0)
            host = QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    if (hosts == 0)
        return refuse(400, "Bad Request", QStringLiteral("No Host header."));
    if (hosts > 1)
        return refuse(400, "Bad Request", QStringLiteral("More than one Host header."));
    // A browser puts the name it was given into Host. A page opened under another name that
    // happens to resolve to this machine is turned away here, even though its connection comes
    // from loopback.
    if (!hostHeaderIsLoopback(host, port))
        return refuse(421, "Misdirected Request",
                      QStringLiteral("This feed only answers requests addressed to 127.0.0.1 on its own port."));
    if (!isReadOnlyMethod(request.method))
        return refuse(405, "Method Not Allowed",
                      QStringLiteral("This feed is read-only. It answers GET and HEAD and nothing else."));
    return v;
}

// Writes one complete answer and ends the connection. The extra headers go in as they are, so each
// one passed must end with its own CR LF.
void LocalDataServer::respond(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body,
                              bool headOnly, const QByteArray& extraHeaders) {
    if (!socket)
        return;
    QByteArray out;
    out.reserve(256 + (headOnly ? 0 : body.size()));
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: application/json; charset=utf-8\r\n";
    // HEAD announces the length that GET would send, as HTTP lets it, while the body itself is
    // left out below.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Connection: close\r\n";
    out += extraHeaders;
    out += "\r\n";
    if (!headOnly)
        out += body;
    socket->write(out);
    socket->flush();
    // Closes once the written bytes have gone out, where abort would discard them. The
    // disconnected signal then has the socket deleted.
    socket->disconnectFromHost();
}

void LocalDataServer::respondJson(QTcpSocket* socket, int status, const QByteArray& reason, const QJsonObject& object,
                                  bool headOnly, const QByteArray& extraHeaders) {
    respond(socket, status, reason, QJsonDocument(object).toJson(QJsonDocument::Compact), headOnly, extraHeaders);
}

// Splits "GET /quotes?x=1 HTTP/1.1" into the method GET, the path "/quotes" and the query "x=1".
// The result stays empty with ok false unless all tests pass, so a caller sees no half-filled
// request.
LocalDataServer::ParsedRequestLine LocalDataServer::parseRequestLine(const QString& input) {
    ParsedRequestLine r;
    const QString line = input.trimmed();
    if (line.isEmpty() || line.size() > kMaxRequestLine)
        return r;
    const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
    // Method and target are enough; the version may be missing.
    if (parts.size() < 2)
        return r;
    const QString method = parts[0].toUpper();
    // Letters only. A method with a digit or a hyphen makes the line malformed and gives a 400,
    // while an unknown word of letters goes on to the 405.
    for (const QChar c : method)
        if (!((c >= u'A' && c <= u'Z') || (c.unicode() > 127 && c.isLetter())))
            return r;
    const QString& target = parts[1];
    // Excludes a full url or a bare "*" as the target, so the path can be matched with feed names
    // directly.
    if (!target.startsWith(u'/'))
        return r;
    QString path = target;
    QString query;
    // Cut before decoding, so an encoded question mark stays part of the path and does not start a
    // query.
    if (const qsizetype q = target.indexOf(u'?'); q >= 0) {
        query = target.mid(q + 1);
        path = target.left(q);
    }
    // Decoded before the next test, so that dots written as %2e%2e are caught too.
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.contains(QLatin1String("..")))
        return r;
    if (parts.size() >= 3 && !parts[2].startsWith(QLatin1String("HTTP/")))
        return r;
    r.ok = true;
    r.method = method;
    r.path = path;
    r.query = query;
    return r;
}

// Needs a loopback address or localhost together with the very port that is open. A header without
// a port is refused, because the default port is not assumed.
bool LocalDataServer::hostHeaderIsLoopback(const QString& value, quint16 port) {
    // Port 0 means nothing is listening, so no header can match it.
    if (port == 0)
        return false;
    const QString host = value.trimmed();
    if (host.isEmpty())
        return false;
    QString address;
    QString portText;
    if (host.startsWith(u'[')) {
        // For "[::1]:9000" the bracket closes at 4, the colon must stand at 5, the address is the
        // three characters between the brackets and the port text starts at 6.
        const qsizetype close = host.indexOf(u']');
        if (close < 0 || host.mid(close + 1, 1) != QLatin1String(":"))
            return false;
        address = host.mid(1, close - 1);
        portText = host.mid(close + 2);
    } else {
        // For "localhost:9000" the colon is at 9, which leaves the name on the left and the port
        // on the right. A missing colon or an empty name is refused.
        const qsizetype colon = host.lastIndexOf(u':');
        if (colon < 1)
            return false;
        address = host.left(colon);
        portText = host.mid(colon + 1);
    }
    bool ok = false;
    // The digits are checked first. A number too large for toUInt comes back as 0 with ok false,
    // and so cannot equal the port.
    if (!ldsAllDigits(portText) || portText.toUInt(&ok, 10) != port || !ok)
        return false;
    // The name is compared by hand, since setAddress below parses literal addresses alone.
    if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress ip;
    return ip.setAddress(address) && ip.isLoopback();
}

// Spaces, hyphens, dots and underscores are removed and the case is lowered first, so
// "Access-Token" becomes "accesstoken" and "api_key" becomes "apikey".
bool LocalDataServer::isCredentialKey(const QString& key) {
    QString k;
    k.reserve(key.size());
    for (const QChar c : key)
        if (c != u' ' && c != u'-' && c != u'.' && c != u'_')
            k.append(c.toLower());
    if (k.isEmpty())
        return false;
    // These match anywhere in the key, so "tokenCount" is caught as well: a field too many is
    // preferred to one too few.
    static const char* const kParts[] = {"token",  "secret", "password",   "passwd",     "apikey",
                                         "bearer", "jwt",    "credential", "privatekey", "email"};
    for (const char* part : kParts)
        if (k.contains(QLatin1String(part)))
            return true;
    // These match the whole key, because they also occur inside harmless words: "session" is
    // caught while "sessionHigh" is kept, and "auth" does not catch "author".
    static const char* const kWhole[] = {"auth",    "cookie",    "cookies", "access",  "session",    "sessionid",
                                         "refresh", "license",   "licence", "licensekey", "authorization"};
    for (const char* whole : kWhole)
        if (k == QLatin1String(whole))
            return true;
    return false;
}

// The object form of the envelope. A feed that delivered ready-made text has it parsed and put in
// place of the null that envelopeOf left under "data".
QJsonObject LocalDataServer::buildFeedEnvelope(const QString& name, const Feed& feed, bool* ok) const {
    QByteArray text;
    QJsonObject env = envelopeOf(name, feed, ok, &text);
    if (!text.isEmpty()) {
        LocalFeedResult written;
        written.dataJson = text;
        env.insert(QStringLiteral("data"), written.payload());
    }
    return env;
}

// The text form, used for answers. Ready-made rows are spliced in as they stand, which spares
// parsing and writing them a second time.
QByteArray LocalDataServer::buildFeedEnvelopeJson(const QString& name, const Feed& feed, bool* ok) const {
    QByteArray payload;
    QByteArray out = QJsonDocument(envelopeOf(name, feed, ok, &payload)).toJson(QJsonDocument::Compact);
    // Empty when the feed is unavailable or gave its data as an object; the envelope is complete
    // in both cases.
    if (payload.isEmpty())
        return out;
    // The envelope's keys are written sorted and "data" is the only top-level key of that name;
    // inside a string every quote is escaped, so this text can only be that key and its null.
    static const QByteArray placeholder = QByteArrayLiteral("\"data\":null");
    const qsizetype at = out.indexOf(placeholder);
    if (at < 0)
        return out;
    // The placeholder has 11 characters, the last four being null. Replacement therefore starts at
    // its position plus 7, and the key and colon stay.
    out.replace(at + placeholder.size() - 4, 4, payload);
    return out;
}

// Builds the envelope both forms share. textPayload is set only for a feed that wrote its own
// text, so the caller must pass an empty, non-null array.
QJsonObject LocalDataServer::envelopeOf(const QString& name, const Feed& feed, bool* ok,
                                        QByteArray* textPayload) const {
    // One reading of the clock serves as the generation time and as the end point of the age.
    const int64_t now = nowMs();
    QJsonObject env{{QStringLiteral("server"), kLdsServerName},
                    {QStringLiteral("schema"), 1},
                    {QStringLiteral("feed"), name},
                    {QStringLiteral("readOnly"), true},
                    {QStringLiteral("generatedAtMs"), qint64(now)}};
    LocalFeedResult r;
    if (feed.producer)
        r = feed.producer();
    else
        r.reason = QStringLiteral("Nothing has wired this feed yet.");
    // An unavailable feed sends its reason and no "data" key, so a reader cannot mistake an empty
    // result for a quiet market.
    if (!r.available) {
        env.insert(QStringLiteral("available"), false);
        env.insert(QStringLiteral("reason"), r.reason.isEmpty() ? QStringLiteral("This feed has nothing to show and "
                                                                                 "didn't say why — treat that as a bug.")
                                                                : r.reason);
        if (ok)
            *ok = false;
        return env;
    }
    env.insert(QStringLiteral("available"), true);
    if (!r.asOfBasis.isEmpty())
        env.insert(QStringLiteral("asOfBasis"), r.asOfBasis);
    if (!r.excluded.isEmpty())
        env.insert(QStringLiteral("excluded"), ldsArray(r.excluded));
    // Without a known time the age is null and flagged as unknown; counting from zero would give
    // an age of decades.
    if (r.asOfMs < 1) {
        env.insert(QStringLiteral("asOfMs"), QJsonValue::Null);
        env.insert(QStringLiteral("ageMs"), QJsonValue::Null);
        env.insert(QStringLiteral("ageUnknown"), true);
    } else {
        stampAge(env, r.asOfMs, now, feed.staleAfterMs);
    }
    // A negative count means the feed gave none, while 0 is a real count and is sent.
    if (r.count >= 0)
        env.insert(QStringLiteral("count"), r.count);
    int removed = 0;
    if (!r.dataJson.isEmpty()) {
        // The feed wrote its rows itself and left credential-shaped keys out as it went.
        removed = r.redacted;
        // Holds the place for the text. Both callers look for this key, so the null must be
        // written even though it will be replaced.
        env.insert(QStringLiteral("data"), QJsonValue::Null);
        *textPayload = r.dataJson;
    } else {
        // Object data is walked here, and keys that look like credentials are taken out and
        // counted in removed.
        env.insert(QStringLiteral("data"), redactWalk(r.data, removed, 0));
    }
    // Logged for each answer that needed it, with the feed's name, so that its producer can be
    // found.
    if (removed > 0)
        logFormatted(LogLevel::Warn,
                     "LocalDataServer: redaction net stripped {} credential-shaped key(s) from feed '{}' — fix the "
                     "provider",
                     removed, name.toStdString());
    if (ok)
        *ok = true;
    return env;
}

QJsonObject LocalDataServer::buildIndex() const {
    QJsonArray feeds;
    for (const QString& name : feedNames()) {
        QJsonObject f{{QStringLiteral("name"), name}, {QStringLiteral("path"), QStringLiteral("/") + name}};
        // A limit of 0 means that none was given, so the key is left out.
        if (const int stale = m_feeds.value(name).staleAfterMs; stale > 0)
            f.insert(QStringLiteral("staleAfterMs"), stale);
        feeds.append(f);
    }
    return QJsonObject{
        {QStringLiteral("server"), kLdsServerName},
        {QStringLiteral("schema"), 1},
        {QStringLiteral("readOnly"), true},
        {QStringLiteral("boundTo"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), m_port},
        {QStringLiteral("about"), QStringLiteral("Read-only snapshots of what this terminal already holds. GET and HEAD "
                                                 "only; nothing here can change anything, and no payload ever carries "
                                                 "a token.")},
        {QStringLiteral("feeds"), feeds},
        {QStringLiteral("health"), QStringLiteral("/health")},
    };
}

// Describes the server and the alert webhook together, so one request shows whether alerts are
// leaving the terminal.
QJsonObject LocalDataServer::buildHealth() const {
    const int64_t now = nowMs();
    QString version = QCoreApplication::applicationVersion();
    // The version compiled in stands in when the application has not set one.
    if (version.isEmpty())
        version = QStringLiteral(QUORVANE_APP_VERSION);
    const AlertWebhook& hook = AlertWebhook::instance();
    // JSON numbers are doubles, so the 64-bit counters are converted; they stay exact up to 2^53.
    QJsonObject webhook{{QStringLiteral("enabled"), AlertWebhook::prefEnabled()},
                        {QStringLiteral("queued"), hook.queuedCount()},
                        {QStringLiteral("sent"), double(hook.sentCount())},
                        {QStringLiteral("failed"), double(hook.failedCount())},
                        {QStringLiteral("dropped"), double(hook.droppedCount())}};
    if (!hook.lastError().isEmpty())
        webhook.insert(QStringLiteral("lastError"), hook.lastError());
    // Before a first start there is no time to report, and start and uptime are sent as null
    // instead of 0.
    const bool started = m_startedAtMs >= 1;
    return QJsonObject{
        {QStringLiteral("server"), kLdsServerName},
        {QStringLiteral("schema"), 1},
        {QStringLiteral("appVersion"), version},
        {QStringLiteral("boundTo"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), m_port},
        {QStringLiteral("readOnly"), true},
        {QStringLiteral("startedAtMs"), started ? QJsonValue(qint64(m_startedAtMs)) : QJsonValue()},
        {QStringLiteral("uptimeMs"), started ? QJsonValue(qint64(now - m_startedAtMs)) : QJsonValue()},
        {QStringLiteral("served"), double(m_served)},
        {QStringLiteral("refused"), double(m_refused)},
        {QStringLiteral("feeds"), ldsArray(feedNames())},
        {QStringLiteral("alertWebhook"), webhook},
    };
}

} // namespace quorvane
