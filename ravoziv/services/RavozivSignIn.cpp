// The loopback listener of the browser sign-in and its small answer pages.
#include "services/RavozivSignIn.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QHostAddress>
#include <QPointer>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <memory>

#include "core/Logging.h"
#include "services/LoopbackPeer.h"
#include "services/ServiceAddress.h"

namespace quorvane {

namespace {

// Runs one browser sign-in attempt over a loopback port. start creates a random state, listens,
// arms a timeout and opens the sign-in page with the port and state in its address. The browser
// then calls back; onNewConnection screens each connection and gathers its first line, and
// handleRequestLine decides what it means. An attempt ends once, by success, error, timeout or
// abandonment, with m_finished guarding against a second ending and cleanup closing the listener.
const char kPageStyle[] =
    "html,body{height:100%;margin:0}body{background:#020202;color:#f0f0f0;font-family:ui-monospace,Menlo,Consolas,"
    "monospace;display:flex;align-items:center;justify-content:center}.card{max-width:420px;padding:40px;text-align:"
    "center;border:1px solid #1a1a1a}h1{font-size:15px;letter-spacing:.12em;text-transform:uppercase;color:#ff6b35;"
    "margin:0 0 16px}p{font-size:13px;line-height:1.6;color:#9a9a9a;margin:0}";

// Title and text go into the page unescaped, so callers must pass text that is already valid HTML;
// those here pass fixed strings. Giving all three values to one arg call keeps percent signs in
// the inserted text from being taken as markers.
QString pageShell(const QString& title, const QString& text) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Quorvane Ravoziv</title>"
                          "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><style>%1</style>"
                          "</head><body><div class=\"card\"><h1>%2</h1><p>%3</p></div></body></html>")
        .arg(QString::fromLatin1(kPageStyle), title, text);
}

const QString kFailedTitle = QStringLiteral("SIGN-IN FAILED");

} // namespace

RavozivSignIn::RavozivSignIn(QObject* parent) : QObject(parent) {}

// Goes straight to cleanup, so destroying a running attempt emits neither signedIn nor failed.
RavozivSignIn::~RavozivSignIn() { cleanup(); }

// Zero before start and again after cleanup, so a nonzero value means a listener exists and has a
// port.
quint16 RavozivSignIn::port() const { return m_server ? m_server->serverPort() : 0; }

// The redirect tells the page which port to call, and the state has to come back unchanged. The
// machine id is sent only as the hex SHA-256 of a fixed prefix plus the id; an empty id leaves the
// device item out altogether.
QUrl RavozivSignIn::signInPageUrl(quint16 port, const QString& state, const QByteArray& machineId) {
    QUrl url(serviceAddressFrom("QUORVANE_WEB_URL") + QStringLiteral("/ravoziv-auth"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("redirect"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    query.addQueryItem(QStringLiteral("state"), state);
    if (!machineId.isEmpty()) {
        const QByteArray device =
            QCryptographicHash::hash(QByteArrayLiteral("quorvane-ravoziv:") + machineId, QCryptographicHash::Sha256)
                .toHex();
        query.addQueryItem(QStringLiteral("device"), QString::fromLatin1(device));
    }
    url.setQuery(query);
    return url;
}

// The length must count UTF-8 bytes, not characters: "Waiting for sign-in…" has 20 characters but
// takes 22 bytes, and a short count would cut the page. Failure pages also go out with status 200.
QByteArray RavozivSignIn::response(const QString& title, const QString& text) {
    const QByteArray body = pageShell(title, text).toUtf8();
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: "
                             "no-store\r\nConnection: close\r\nContent-Length: ") +
           QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n") + body;
}

// For "GET /?access=a&refresh=b&state=s&ttl=3600 HTTP/1.1" the second word is parsed as an address
// and its items are decoded. Another method, or a line with fewer than two words, returns before
// isGet is set.
RavozivSignIn::Callback RavozivSignIn::readRequestLine(const QString& line) {
    Callback c;
    const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() < 2 || parts[0] != QLatin1String("GET"))
        return c;
    c.isGet = true;
    const QUrlQuery query(QUrl(QStringLiteral("http://127.0.0.1") + parts[1]));
    if (!query.hasQueryItem(QStringLiteral("access")))
        return c;
    // Set when the item is present, even as "access=" with no value; handleRequestLine then treats
    // that as an incomplete answer rather than an unrelated request.
    c.hasAccess = true;
    c.access = query.queryItemValue(QStringLiteral("access"), QUrl::FullyDecoded);
    c.refresh = query.queryItemValue(QStringLiteral("refresh"), QUrl::FullyDecoded);
    c.state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    bool ok = false;
    const int ttl = query.queryItemValue(QStringLiteral("ttl"), QUrl::FullyDecoded).toInt(&ok);
    // A missing, non-numeric or overflowing ttl becomes 0, which the receiver of signedIn has to
    // expect. A negative number is passed on as it is.
    c.ttl = ok ? ttl : 0;
    return c;
}

// Connect to failed before calling this, because it can be emitted from inside start when the port
// or the browser does not open. m_finished is not reset, so a new attempt needs a new object.
void RavozivSignIn::start() {
    m_state = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &RavozivSignIn::onNewConnection);
    // Port 0 lets the system pick a free one, which is why the page address is built only after
    // listening has succeeded.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        // The macro marks the text for translation, but the signal carries the untranslated source
        // string.
        finishWithError(QStringLiteral(QT_TR_NOOP("Couldn't open a local sign-in port.")));
        return;
    }
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &RavozivSignIn::onTimeout);
    m_timer->start(m_timeoutMs);
    // An id set explicitly wins even when it is empty, which leaves the device out of the address.
    const QByteArray machineId = m_machineIdSet ? m_machineId : QSysInfo::machineUniqueId();
    const QUrl page = signInPageUrl(m_server->serverPort(), m_state, machineId);
    logFormatted(LogLevel::Info, "RavozivSignIn: listening on 127.0.0.1:{}, opening browser", m_server->serverPort());
    const bool opened = m_opener ? m_opener(page) : QDesktopServices::openUrl(page);
    if (!opened) {
        // Stored before the failure is signalled, so a slot handling failed can already read it.
        // The fully encoded form can be pasted into a browser as it stands.
        m_unopenedPage = page.toString(QUrl::FullyEncoded);
        finishWithError(QString::fromLatin1(kBrowserDidNotOpen).arg(m_unopenedPage));
    }
}

void RavozivSignIn::onNewConnection() {
    if (!m_server)
        return;
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Any account on this computer can reach the port, and the state travels in the
        // browser's command line, which every account can read: a process of another account
        // could sign this trader into an account of its choosing. Only this account's are heard.
        const LoopbackPeerOwner owner = loopbackPeerOwner(*socket);
        // Unknown is let through, since on a system without the socket table every connection
        // would otherwise be refused; the state check then decides alone.
        if (owner.peer == LoopbackPeer::OtherUser || owner.peer == LoopbackPeer::NotListed) {
            if (owner.peer == LoopbackPeer::OtherUser)
                logFormatted(LogLevel::Warn,
                             "RavozivSignIn: refused a connection from a process of another account (uid {})",
                             owner.uid);
            else
                logFormatted(LogLevel::Warn,
                             "RavozivSignIn: refused a connection whose process the system does not list");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Outlives the listener: a connection accepted before the attempt ended is still answered.
        socket->setParent(this);
        // A request line may arrive in pieces, "GET /?acc" and then the rest, so the bytes are
        // collected across readyRead calls. Both values are shared because the lambdas outlive
        // this function.
        auto buffer = std::make_shared<QByteArray>();
        auto heard = std::make_shared<bool>(false);
        QPointer<QTcpSocket> guard(socket);
        // Without a limit of its own a connection that never sends its line would be held, an
        // open socket each, for as long as the terminal runs.
        QTimer::singleShot(m_requestLineLimitMs, socket, [guard, heard] {
            // Once the line has been heard the timer leaves the socket alone, so it cannot cut off
            // an answer being sent.
            if (guard && !*heard)
                guard->abort();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, guard, buffer, heard] {
            if (!guard)
                return;
            buffer->append(guard->readAll());
            const qsizetype lf = buffer->indexOf('\n');
            if (lf >= 0) {
                const QString line = QString::fromUtf8(buffer->left(lf));
                // One request per connection: what follows is never read.
                buffer->clear();
                *heard = true;
                disconnect(guard, &QTcpSocket::readyRead, this, nullptr);
                handleRequestLine(guard, line);
            } else if (buffer->size() > kMaxLineBytes) {
                // Reached only while no line end has come, so the limit bounds how much an
                // unfinished line can hold in memory.
                buffer->clear();
                guard->abort();
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// The checks run from cheapest claim to strongest: ended attempt, kind of request, state, then
// tokens. Only a request with the right state can end the attempt.
void RavozivSignIn::handleRequestLine(QTcpSocket* socket, const QString& line) {
    if (m_finished) {
        // A tab that comes back after the attempt ended learns how it ended.
        if (m_succeeded)
            respondAndClose(socket, QStringLiteral("SIGNED IN"), QStringLiteral("You can close this tab."));
        else
            respondAndClose(socket, kFailedTitle,
                            QStringLiteral("This sign-in has ended. Start sign-in again from the desktop app."));
        return;
    }
    const Callback c = readRequestLine(line);
    // Browsers also ask for things such as a site icon; those requests get a neutral page and the
    // attempt goes on.
    if (!c.isGet || !c.hasAccess) {
        respondAndClose(socket, QStringLiteral("QUORVANE RAVOZIV"), QStringLiteral("Waiting for sign-in…"));
        return;
    }
    if (c.state != m_state) {
        // Anyone on this machine can reach the port; a wrong state is turned away and the
        // attempt waits on for the real browser until its time runs out.
        respondAndClose(socket, kFailedTitle,
                        QStringLiteral("Security check failed. Start sign-in again from the desktop app."));
        logFormatted(LogLevel::Warn, "RavozivSignIn: state nonce mismatch — callback ignored");
        return;
    }
    // The state already matched, so this is the awaited answer with a part missing, and waiting
    // longer would not help.
    if (c.access.isEmpty() || c.refresh.isEmpty()) {
        respondAndClose(socket, kFailedTitle, QStringLiteral("The sign-in response was incomplete. Try again."));
        finishWithError(QStringLiteral(QT_TR_NOOP("missing tokens in callback")));
        return;
    }
    // Both flags are set before the signal, so a slot that calls abandon finds the attempt already
    // over. Cleanup still runs after the emit, so a slot must not delete this object directly;
    // deleteLater works.
    m_finished = true;
    m_succeeded = true;
    respondAndClose(socket, QStringLiteral("SIGNED IN"),
                    QStringLiteral("Quorvane Ravoziv is connected. You can close this tab and return to the app."));
    logFormatted(LogLevel::Info, "RavozivSignIn: callback received, signing in");
    emit signedIn(c.access, c.refresh, c.ttl);
    cleanup();
}

void RavozivSignIn::respondAndClose(QTcpSocket* socket, const QString& title, const QString& text) {
    if (!socket)
        return;
    socket->write(response(title, text));
    socket->flush();
    // Closes only after the bytes still queued have been written, where abort would drop them.
    socket->disconnectFromHost();
}

// The first ending wins; later calls return without a signal. As with success, failed is emitted
// before cleanup, so the object must survive its slots.
void RavozivSignIn::finishWithError(const QString& reason) {
    if (m_finished)
        return;
    m_finished = true;
    logFormatted(LogLevel::Warn, "RavozivSignIn: {}", reason.toStdString());
    emit failed(reason);
    cleanup();
}

// Ends the attempt without emitting failed. m_succeeded stays false, so a tab that returns on a
// connection already accepted is told to start again.
void RavozivSignIn::abandon() {
    if (m_finished)
        return;
    m_finished = true;
    logFormatted(LogLevel::Info, "RavozivSignIn: attempt abandoned for a newer one");
    cleanup();
}

void RavozivSignIn::onTimeout() {
    if (!m_finished)
        finishWithError(QStringLiteral(QT_TR_NOOP("Sign-in timed out. Try again.")));
}

// May run more than once, as the destructor calls it after an ending already has. Accepted sockets
// belong to this object, not to the server, so closing the listener leaves their answers to
// finish.
void RavozivSignIn::cleanup() {
    if (m_timer)
        m_timer->stop();
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
}

} // namespace quorvane
