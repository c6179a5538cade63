/*
 * Listens on the loopback address for one terminal at a time and speaks JSON objects with it, one
 * per line. A client first has to send a hello with the expected token; live_ records that this
 * happened, and until then no data line is passed on. Afterwards each line is routed by its "t"
 * field to a signal. When the client leaves, the server keeps listening, so the terminal can dial
 * in again. autoListen() starts the same path from saved settings, and runSelfTest() drives it
 * over real local sockets.
 */
#include "trading/sessions/MtBridgeSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace quorvane {

namespace {

// Equal texts in time that does not depend on where they first differ.
bool mtTokenEquals(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // The sizes are folded in first because the shorter text is padded with zero bytes below:
    // without this, "ab" would equal "ab" followed by a zero byte.
    unsigned diff = static_cast<unsigned>(x.size() ^ y.size());
    const qsizetype n = std::max(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i)
        diff |=
            static_cast<unsigned char>(i < x.size() ? x[i] : 0) ^ static_cast<unsigned char>(i < y.size() ? y[i] : 0);
    return diff == 0;
}

} // namespace

MtBridgeSession::MtBridgeSession(QObject* parent) : QObject(parent) { qRegisterMetaType<QJsonObject>(); }

MtBridgeSession::~MtBridgeSession() {
    live_ = false;
    if (client_) {
        // Detached before the abort, so onDisconnected() does not run and emit a status during
        // destruction.
        client_->disconnect(this);
        client_->abort();
        client_->deleteLater();
        client_ = nullptr;
    }
    if (server_)
        server_->close();
    lineBuffer_.clear();
}

// Gives the port really bound, or 0 when nothing is listening.
quint16 MtBridgeSession::listeningPort() const { return server_ && server_->isListening() ? server_->serverPort() : 0; }

// May be called again to change port, token or symbols: the new values replace the old ones and
// the server is bound afresh. Returns false, after errorOccurred, when the port cannot be bound.
bool MtBridgeSession::listen(quint16 port, const QString& token, const QStringList& symbols) {
    expectedToken_.setText(token);
    wantedSymbols_.clear();
    for (const QString& s : symbols) {
        // " eurusd " becomes "EURUSD", and blank entries are left out.
        const QString t = s.trimmed().toUpper();
        if (!t.isEmpty())
            wantedSymbols_ << t;
    }
    // A client still connected from before loses its live state too: its next line must be a hello
    // with the new token, or it is refused.
    live_ = false;
    if (!server_) {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, &MtBridgeSession::onNewConnection);
    }
    // QTcpServer refuses to listen while it is already listening, so the old binding has to go
    // first.
    if (server_->isListening())
        server_->close();
    // Bound to the loopback address, so programs on other machines cannot reach the port.
    if (!server_->listen(QHostAddress::LocalHost, port)) {
        emit errorOccurred(QStringLiteral("cannot bind 127.0.0.1:%1 — %2").arg(port).arg(server_->errorString()));
        return false;
    }
    emit statusChanged(QStringLiteral("Listening"));
    return true;
}

void MtBridgeSession::onNewConnection() {
    QTcpSocket* s = server_ ? server_->nextPendingConnection() : nullptr;
    if (!s)
        return;
    // The first connection keeps the place and a newcomer is closed at once. That is why a silent
    // first connection needs the deadline below: it would otherwise keep the terminal out for
    // good.
    if (client_) {
        s->abort();
        s->deleteLater();
        return;
    }
    client_ = s;
    // A half line from an earlier client must not be joined to this one's first bytes.
    lineBuffer_.clear();
    connect(s, &QTcpSocket::readyRead, this, &MtBridgeSession::onReadyRead);
    connect(s, &QTcpSocket::disconnected, this, &MtBridgeSession::onDisconnected);
    if (!helloDeadline_) {
        helloDeadline_ = new QTimer(this);
        helloDeadline_->setSingleShot(true);
        connect(helloDeadline_, &QTimer::timeout, this, [this] {
            // The timer is not stopped by a good hello or by a disconnect, so a late shot has to
            // find out here that there is nothing to close.
            if (!client_ || live_)
                return;
            emit errorOccurred(QStringLiteral("a connection to 127.0.0.1:%1 gave no token within %2 s — closed, so "
                                              "your terminal's EA can connect")
                                   .arg(listeningPort())
                                   .arg(helloDeadlineMs_ / 1000.0));
            // onDisconnected() then frees the place, as it does for any other lost client.
            client_->abort();
        });
    }
    // Starting a running timer again gives a new client the full time, whatever was left from the
    // one before.
    helloDeadline_->start(helloDeadlineMs_);
}

void MtBridgeSession::onReadyRead() {
    auto* s = qobject_cast<QTcpSocket*>(sender());
    // Data from a socket that is no longer the client is ignored.
    if (!s || s != client_)
        return;
    lineBuffer_ += s->readAll();
    qsizetype nl;
    // TCP keeps no message borders, so one read may hold several lines or part of one; an
    // unfinished tail waits in the buffer for the next read. The client is compared on every round
    // because handling a line can end the connection, and the rest must not be handled then.
    while (client_ == s && (nl = lineBuffer_.indexOf('\n')) >= 0) {
        const QByteArray line = lineBuffer_.left(nl);
        lineBuffer_.remove(0, nl + 1);
        if (!line.trimmed().isEmpty())
            handleLine(line);
    }
    // Checked after the complete lines are taken out, so it measures only the unfinished one. It
    // bounds the memory a sender can fill without ever ending a line.
    if (client_ == s && lineBuffer_.size() > kMaxLineBytes) {
        lineBuffer_.clear();
        emit errorOccurred(QStringLiteral("MetaTrader bridge sent a line longer than 1 MiB — connection closed"));
        s->abort();
    }
}

void MtBridgeSession::onDisconnected() {
    auto* s = qobject_cast<QTcpSocket*>(sender());
    // A late signal from some other socket must not clear the present client.
    if (s && s != client_)
        return;
    live_ = false;
    if (client_)
        client_->deleteLater();
    client_ = nullptr;
    lineBuffer_.clear();
    // The status follows the server, not the client: as long as it listens, the terminal may dial
    // in again.
    emit statusChanged(server_ && server_->isListening() ? QStringLiteral("Listening") : QStringLiteral("Offline"));
}

// Messages are not queued: without a connected client they are dropped. Compact JSON escapes line
// breaks inside strings, so the added one is the only one and marks the end of the message.
void MtBridgeSession::send(const QJsonObject& message) {
    if (!client_ || client_->state() != QAbstractSocket::ConnectedState)
        return;
    client_->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void MtBridgeSession::handleLine(const QByteArray& line) {
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    // Anything but a JSON object becomes an empty one, so its "t" is empty: before the hello that
    // is refused, and afterwards it is ignored.
    const QJsonObject o = doc.isObject() ? doc.object() : QJsonObject();
    const QString t = o.value(QStringLiteral("t")).toString();
    if (!live_) {
        // The token must be a JSON string; a number or a missing field is refused before any
        // comparison.
        if (t == QLatin1String("hello") && o.value(QStringLiteral("token")).isString() &&
            mtTokenEquals(o.value(QStringLiteral("token")).toString(), expectedToken_.text())) {
            // Set before the signal below, so a slot that asks isLive() gets true. The welcome is
            // sent first and the subscription after it, and both quotes and depth get the same
            // symbol list.
            live_ = true;
            send(QJsonObject{{QStringLiteral("t"), QStringLiteral("welcome")},
                             {QStringLiteral("ok"), true},
                             {QStringLiteral("proto"), 1}});
            emit statusChanged(QStringLiteral("Live"));
            const QJsonArray syms = QJsonArray::fromStringList(wantedSymbols_);
            send(QJsonObject{{QStringLiteral("t"), QStringLiteral("subscribe")},
                             {QStringLiteral("quotes"), syms},
                             {QStringLiteral("depth"), syms}});
            return;
        }
        // Whatever arrives first without being a valid hello ends here, even a well-formed data
        // line.
        send(QJsonObject{{QStringLiteral("t"), QStringLiteral("welcome")},
                         {QStringLiteral("ok"), false},
                         {QStringLiteral("reason"), QStringLiteral("bad token")}});
        emit errorOccurred(QStringLiteral("rejected connection (bad/missing token)"));
        // Tested again because a slot on the signal above may have ended the connection.
        // disconnectFromHost() still sends what is waiting, so the refusal goes out before the
        // close; abort() would discard it.
        if (client_)
            client_->disconnectFromHost();
        return;
    }
    const QString sym = o.value(QStringLiteral("sym")).toString();
    if (t == QLatin1String("depth")) {
        emit marketDepthReceived(sym, o);
    } else if (t == QLatin1String("tick")) {
        emit tickReceived(sym, o);
    } else if (t == QLatin1String("account")) {
        emit accountUpdate(o);
    } else if (t == QLatin1String("positions")) {
        // One signal per position. An item that is not an object is still announced, as an empty
        // object.
        for (const QJsonValue& v : o.value(QStringLiteral("items")).toArray())
            emit positionUpdate(v.isObject() ? v.toObject() : QJsonObject());
    } else if (t == QLatin1String("order_result")) {
        emit orderUpdate(o);
    }
}

// Decides from the saved texts alone and opens nothing. The checks run in order: no port means the
// bridge is not set up, so tell stays off; a bad port or a missing token is a mistake the user
// should hear of, so tell is set. Only a plan with listen set may be used to bind.
MtBridgeSession::AutoListen MtBridgeSession::planAutoListen(const QString& portText, const QString& tokenText) {
    AutoListen plan;
    const QString p = portText.trimmed();
    if (p.isEmpty()) {
        plan.message = QStringLiteral("MetaTrader bridge not set up - nothing to listen on");
        return plan;
    }
    bool ok = false;
    const int port = p.toInt(&ok, 10);
    // Checked while still an int: 70000 narrowed to 16 bits would become 4464 and pass for a
    // proper port.
    if (!ok || port < 1024 || port > 65535) {
        plan.tell = true;
        plan.message = QStringLiteral(
            "MetaTrader bridge: the saved port is not 1024-65535 - open Broker Connections > MetaTrader and Save");
        return plan;
    }
    plan.port = static_cast<quint16>(port);
    if (tokenText.trimmed().isEmpty()) {
        plan.tell = true;
        plan.message = QStringLiteral("MetaTrader bridge: no saved token - open Broker Connections > MetaTrader, "
                                      "Generate, Save, and paste the token into the EA");
        return plan;
    }
    plan.listen = true;
    return plan;
}

QString MtBridgeSession::autoListen(MtBridgeSession* session, const QString& portText, const QString& tokenText,
                                    const QStringList& symbols, bool* listening) {
    // Set to false first, so that every early return leaves a definite answer.
    if (listening)
        *listening = false;
    const AutoListen plan = planAutoListen(portText, tokenText);
    if (!session || !plan.listen)
        return plan.message;
    // The token is trimmed, so a space or line break saved along with it does not make the
    // terminal's hello fail.
    if (session->listen(plan.port, tokenText.trimmed(), symbols)) {
        if (listening)
            *listening = true;
        return QStringLiteral("MetaTrader bridge listening on 127.0.0.1:%1").arg(plan.port);
    }
    return QStringLiteral("MetaTrader bridge: couldn't bind 127.0.0.1:%1 - %2")
        .arg(plan.port)
        .arg(session->server_ ? session->server_->errorString() : QString());
}

namespace {

// Lets the event loop run until the condition holds. The limit counts rounds, not time:
// processEvents() returns early when nothing is pending, and 10 ms is only the cap on a round. The
// condition is tested once more after the last round.
bool mtWait(int passes, const std::function<bool()>& done) {
    for (int i = 0; i < passes; ++i) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// A port free right now on 127.0.0.1 (the self-test must not collide with anything else).
quint16 mtFreePort() {
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes when the function returns, which frees the
    // port for the caller.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool mtSendLine(QTcpSocket& c, const QJsonObject& o) {
    c.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    // waitForBytesWritten() also answers false when nothing is left to write, so an empty buffer
    // counts as sent.
    return c.waitForBytesWritten(1000) || c.bytesToWrite() == 0;
}

} // namespace

// Runs five checks, writes one PASS or FAIL line for each and a final result, and returns true
// only if all passed. Both ends of each connection live on this thread, so the session gets its
// turn only while mtWait() runs the event loop.
bool MtBridgeSession::runSelfTest(QString* report) {
    QString out;
    bool all = true;
    auto line = [&](const QString& label, bool pass, const QString& extra = {}) {
        all = all && pass;
        out += label.arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL")) + extra + QLatin1Char('\n');
    };
    {
        MtBridgeSession s;
        const quint16 port = mtFreePort();
        const bool listening = s.listen(port, QStringLiteral("vqa508"), {QStringLiteral("EURUSD")});
        QString depthSym;
        int bids = -1;
        connect(&s, &MtBridgeSession::marketDepthReceived, [&](const QString& sym, const QJsonObject& d) {
            depthSym = sym;
            bids = static_cast<int>(d.value(QStringLiteral("bids")).toArray().size());
        });
        QTcpSocket c;
        c.connectToHost(QHostAddress::LocalHost, port);
        const bool connected = c.waitForConnected(2000);
        mtSendLine(c, {{"t", "hello"}, {"token", "vqa508"}, {"mt", 5}, {"proto", 1}});
        mtWait(200, [&] { return s.isLive(); });
        QByteArray reply;
        mtWait(200, [&] {
            reply += c.readAll();
            return reply.contains('\n');
        });
        mtSendLine(c, {{"t", "depth"},
                       {"sym", "EURUSD"},
                       {"bids", QJsonArray{QJsonObject{{"price", 1.08433}, {"size", 33}}}},
                       {"asks", QJsonArray{QJsonObject{{"price", 1.08436}, {"size", 12}}}}});
        mtWait(200, [&] { return !depthSym.isEmpty(); });
        // The reply may already hold the subscribe message as well; the welcome is its first line.
        const QJsonObject welcome = QJsonDocument::fromJson(reply.left(reply.indexOf('\n'))).object();
        line(QStringLiteral("[1] handshake + welcome + depth route: %1"),
             listening && connected && s.isLive() && welcome.value(QStringLiteral("ok")).toBool() &&
                 depthSym == QLatin1String("EURUSD") && bids == 1);
    }
    {
        MtBridgeSession s;
        const quint16 port = mtFreePort();
        s.listen(port, QStringLiteral("vqa508"), {});
        QTcpSocket c;
        c.connectToHost(QHostAddress::LocalHost, port);
        c.waitForConnected(2000);
        mtSendLine(c, {{"t", "hello"}, {"token", "VQA508"}, {"proto", 1}});
        // The condition is never true, so all 60 rounds run and a wrongly accepted hello has time
        // to show. The token sent differs from the expected one only in case, which must be enough
        // to refuse it.
        mtWait(60, [] { return false; });
        line(QStringLiteral("[2] bad token rejected: %1"), !s.isLive());
    }
    {
        const AutoListen a = planAutoListen({}, QStringLiteral("t"));
        const AutoListen b = planAutoListen(QStringLiteral("9070"), {});
        const AutoListen c = planAutoListen(QStringLiteral("80"), QStringLiteral("t"));
        const AutoListen d = planAutoListen(QStringLiteral(" 9070 "), QStringLiteral("t"));
        line(QStringLiteral("[3] launch plan (unset quiet, no token told, bad port told, saved = listen): %1"),
             !a.listen && !a.tell && !b.listen && b.tell && b.message.contains(QLatin1String("token")) && !c.listen &&
                 c.tell && d.listen && d.port == 9070);
    }
    {
        MtBridgeSession s;
        QStringList states;
        connect(&s, &MtBridgeSession::statusChanged, [&](const QString& st) { states << st; });
        const QString portText = QString::number(mtFreePort());
        bool listening = false;
        const QString text = autoListen(&s, portText, QStringLiteral("wjm4"), {QStringLiteral("XAUUSD")}, &listening);
        const quint16 port = s.listeningPort();
        bool c1 = false, live1 = false, back = false, c2 = false, live2 = false;
        QByteArray r1, r2;
        {
            QTcpSocket c;
            c.connectToHost(QHostAddress::LocalHost, port);
            c1 = c.waitForConnected(2000);
            mtSendLine(c, {{"t", "hello"}, {"token", "wjm4"}, {"proto", 1}});
            live1 = mtWait(200, [&] { return s.isLive(); });
            mtWait(200, [&] {
                r1 += c.readAll();
                return r1.contains("subscribe");
            });
            c.disconnectFromHost();
        }
        // The second dial must wait for this: while the session still holds the first client, it
        // would turn the new one away.
        back = mtWait(200,
                      [&] { return !s.isLive() && !states.isEmpty() && states.last() == QLatin1String("Listening"); });
        {
            QTcpSocket c;
            c.connectToHost(QHostAddress::LocalHost, port);
            c2 = c.waitForConnected(2000);
            mtSendLine(c, {{"t", "hello"}, {"token", "wjm4"}, {"proto", 1}});
            live2 = mtWait(200, [&] { return s.isLive(); });
            // The welcome and the subscription may arrive in separate reads, so the bytes are
            // gathered until the second is there.
            mtWait(200, [&] {
                r2 += c.readAll();
                return r2.contains("subscribe");
            });
        }
        const bool pass = listening && text.contains(QStringLiteral("listening on 127.0.0.1:") + portText) && c1 &&
                          live1 && r1.contains("\"ok\":true") && r1.contains("XAUUSD") && back && c2 && live2 &&
                          r2.contains("\"ok\":true") && r2.contains("subscribe");
        line(QStringLiteral("[4] start on launch + EA redial re-handshakes: %1"), pass,
             pass ? QString()
                  : QStringLiteral(" (listening=%1 c1=%2 live1=%3 back=%4 c2=%5 live2=%6 line=%7)")
                        .arg(int(listening))
                        .arg(int(c1))
                        .arg(int(live1))
                        .arg(int(back))
                        .arg(int(c2))
                        .arg(int(live2))
                        .arg(text));
        MtBridgeSession busy;
        // Starts as true so that the check also proves autoListen() clears it. The session from
        // the fourth check still holds the port, so this bind has to fail.
        bool busyListening = true;
        const QString busyText = autoListen(&busy, QString::number(port), QStringLiteral("wjm4"), {}, &busyListening);
        const bool busyPass =
            !busyListening && busyText.contains(QStringLiteral("couldn't bind 127.0.0.1:%1").arg(port));
        line(QStringLiteral("[5] busy port named at launch: %1"), busyPass,
             busyPass ? QString() : QStringLiteral(" (%1)").arg(busyText));
    }
    out += QStringLiteral("RESULT: %1\n").arg(all ? QStringLiteral("ALL PASS") : QStringLiteral("FAILURES"));
    if (report)
        *report = out;
    return all;
}

} // namespace quorvane
